// A child process for tests whose standard output is read through a pipe; stopped
// (SIGTERM, then reaped) however the test ends.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct PipedChild {
    pid_t pid = -1;
    FILE* out = nullptr;
    PipedChild() = default;
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;
    ~PipedChild() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out) std::fclose(out);
    }
    // Starts args[0] (a path) with the rest as its arguments.
    bool start(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        const bool ok = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (!ok) {
            pid = -1;
            close(fds[0]);
            return false;
        }
        out = fdopen(fds[0], "r");
        return out != nullptr;
    }
    // Reads lines until one contains `what`; false at the end of the output.
    bool wait_line(const char* what, std::string* line = nullptr) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, out) != nullptr) {
            if (std::strstr(buf, what) != nullptr) {
                if (line != nullptr) *line = buf;
                return true;
            }
        }
        return false;
    }
    // Reaps the child; its exit status, or -1 when it did not exit normally.
    int wait_exit() {
        int st = 0;
        if (waitpid(pid, &st, 0) < 0) return -1;
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};
