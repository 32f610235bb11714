// Child processes of the system services: started directly from a command line
// split at spaces (no shell, no inherited descriptors beyond the standard three),
// polled with a time-out, and reaped for their exit code.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/syssvc.h"
#include "platform/clock.h"

extern char** environ;

namespace {

// Exit codes of children whose wait succeeded, kept until they are reaped.
std::map<int64_t, uint32_t> g_exited;

uint32_t code_of(int status) {
    if (WIFEXITED(status)) return uint32_t(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + uint32_t(WTERMSIG(status));
    return 0xFFFFFFFFu;
}

// 1 exited (code stored), 0 still running, -1 failed.
int poll_exit(int64_t pid) {
    if (g_exited.count(pid)) return 1;
    int status = 0;
    pid_t r = ::waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0) return 0;
    if (r == pid_t(pid)) {
        g_exited[pid] = code_of(status);
        return 1;
    }
    return -1;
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
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);   // no inherited descriptors
#endif
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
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
