// pcpd: the board's local processes as a stand-alone stand-in on 127.0.0.1.
// Usage: pcpd [port-base [program-pid]]  (default 40100). Process i (master 0,
// storage 1, network 2, fetcher 3, deliverer 4, catcher 5, install 6) listens on
// base + i. Run the game with QVD_PCP_PORT_BASE set to the same base. Clients are
// served independently. The reset request is taken only from the program served:
// a link of this user, and of program-pid when given. Ends on SIGINT/SIGTERM.
#include <cstdio>
#include <cstdlib>

#include "kulib/pcp_standin.h"
#include "platform/clock.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    plat_install_quit_signals();
    long base = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 40100;
    if (base < 1024 || base + int(PcpProcess::Count) > 65535) {
        std::fprintf(stderr, "pcpd: port base %ld out of range\n", base);
        return 2;
    }
    long served = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (served < 0 || served > 0x7FFFFFFF) {
        std::fprintf(stderr, "pcpd: program id %ld out of range\n", served);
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
        pcp_server_serve_pid(servers[i], int(served));
        std::printf("pcpd: %s on 127.0.0.1:%d\n", pcp_process_name(PcpProcess(i)), pcp_server_port(servers[i]));
    }
    std::fflush(stdout);
    while (!plat_quit_signalled()) plat_sleep_us(100000);
    for (PcpServer* s : servers) pcp_server_stop(s);
    return 0;
}
