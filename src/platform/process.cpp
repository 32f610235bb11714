// posix_spawn and waitpid behind plat_process_*.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int64_t plat_process_spawn(char* const argv[]) {
    if (!argv || !argv[0]) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);   // no inherited descriptors
#endif
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? int64_t(pid) : -1;
}

int plat_process_poll(int64_t pid, uint32_t* code) {
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r = ::waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0) return 0;
    if (r != pid_t(pid)) return -1;
    uint32_t c = 0xFFFFFFFFu;
    if (WIFEXITED(status)) c = uint32_t(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) c = 128u + uint32_t(WTERMSIG(status));
    if (code) *code = c;
    return 1;
}
