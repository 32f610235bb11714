// Test helpers shared by the suites that run the stand-in title server: running a
// program to its end, and the stand-in as a child whose standard output is read.
#pragma once
#include <signal.h>
#include "support/test_paths.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/piped_child.h"

extern char** environ;

// Runs a program (looked up on PATH) with one extra environment entry; its exit code,
// or -1 when it could not run or did not exit.
inline int run_program(std::vector<std::string> args, const char* env_extra = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    std::string extra = env_extra ? env_extra : "";
    if (env_extra) envp.push_back(extra.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int st = 0;
    if (waitpid(pid, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The stand-in title server answering authentication on auth_addr; stopped however
// the test ends. `out` reads its standard output ("listening on ..." first).
struct StandInChild : PipedChild {
    bool spawn(const char* auth_addr) {
        return spawn_args({"--data", test_source_dir() + "/tools/nsstand/data", "--auth", auth_addr});
    }
    // The stand-in on a free port with the given options.
    bool spawn_args(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {test_binary_dir() + "/nsstand", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return start(std::move(args));
    }
};
