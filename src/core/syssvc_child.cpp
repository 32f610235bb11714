// Child processes of the system services: started directly from a command line
// split at spaces (no shell, no inherited descriptors beyond the standard three),
// polled with a time-out, and reaped for their exit code.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/syssvc.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

// Exit codes of children whose wait succeeded, kept until they are reaped.
std::map<int64_t, uint32_t> g_exited;

// 1 exited (code stored), 0 still running, -1 failed.
int poll_exit(int64_t pid) {
    if (g_exited.count(pid)) return 1;
    uint32_t code = 0;
    int r = plat_process_poll(pid, &code);
    if (r == 1) g_exited[pid] = code;
    return r;
}

}  // namespace

bool child_run(ChildProcess* p, const char* command_line) {
    if (!p || !command_line || p->state == 1) return false;
    char line[256];
    std::strncpy(line, command_line, sizeof line - 1);
    line[sizeof line - 1] = '\0';
    std::vector<char*> argv;
    for (char* tok = std::strtok(line, " "); tok; tok = std::strtok(nullptr, " ")) argv.push_back(tok);
    if (argv.empty()) return false;
    argv.push_back(nullptr);
    int64_t pid = plat_process_spawn(argv.data());
    if (pid < 0) return false;
    p->process = pid;
    p->exit_code = 0;
    p->state = 1;
    return true;
}

int child_wait(ChildProcess* p, int milliseconds) {
    if (!p) return -1;
    if (p->state == 2) return 1;
    if (p->state != 1 || p->process <= 0) return -1;
    uint64_t end = plat_usec() + uint64_t(milliseconds > 0 ? milliseconds : 0) * 1000u;
    for (;;) {
        int r = poll_exit(p->process);
        if (r != 0) return r;
        if (plat_usec() >= end) return 0;
        plat_sleep_us(1000);
    }
}

bool child_reap(ChildProcess* p) {
    if (!p || p->state != 1) return false;
    p->state = 3;
    if (poll_exit(p->process) == 1) {
        p->exit_code = g_exited[p->process];
        p->state = 2;
    }
    g_exited.erase(p->process);
    p->process = 0;
    return true;
}
