// pcpd: the board's local processes as a stand-alone stand-in on 127.0.0.1.
// Usage: pcpd [port-base]  (default 40100). Process i (master 0, storage 1,
// network 2, fetcher 3, deliverer 4, catcher 5, install 6) listens on base + i.
// Run the game with QVD_PCP_PORT_BASE set to the same base. Ends on SIGINT/SIGTERM.
#include <cstdio>
#include <cstdlib>

#include "kulib/pcp_standin.h"
#include "platform/clock.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    long base = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 40100;
    if (base < 1024 || base + int(PcpProcess::Count) > 65535) {
        std::fprintf(stderr, "pcpd: port base %ld out of range\n", base);
        return 2;
    }
    PcpServer* servers[int(PcpProcess::Count)] = {};
    for (int i = 0; i < int(PcpProcess::Count); ++i) {
        servers[i] = pcp_server_start(PcpProcess(i), {}, int(base) + i);
        if (!servers[i]) {
            std::fprintf(stderr, "pcpd: cannot listen on 127.0.0.1:%ld\n", base + i);
            for (int k = 0; k < i; ++k) pcp_server_stop(servers[k]);
            return 1;
        }
        std::printf("pcpd: %s on 127.0.0.1:%d\n", pcp_process_name(PcpProcess(i)), pcp_server_port(servers[i]));
    }
    std::fflush(stdout);
    plat_install_quit_signals();
    while (!plat_quit_signalled()) plat_sleep_us(100000);
    for (PcpServer* s : servers) pcp_server_stop(s);
    return 0;
}
