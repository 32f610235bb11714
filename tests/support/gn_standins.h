// The game network's stand-in servers (gnstand) on loopback with free ports, and the
// headless test cabinets (gncab) that end-to-end tests run against them. Each test
// gives its cabinets their own numbers (cabinet K binds 127.0.0.(10+K)), so tests
// that run at the same time never share an address.
#pragma once
#include <cstdio>
#include "support/test_paths.h"
#include <string>
#include <utility>
#include <vector>

#include "support/piped_child.h"

struct GnProc : PipedChild {
    bool spawn(const char* tool, std::vector<std::string> args) {
        args.insert(args.begin(), tool);
        return start(std::move(args));
    }
};

struct GnStandIns : GnProc {
    unsigned match = 0, ping = 0, dist = 0;
    // Starts gnstand on free ports and reads them from its "listening" line.
    bool open(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--match-port", "0", "--ping-port", "0", "--dist-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string line;
        return spawn((test_binary_dir() + "/gnstand").c_str(), std::move(args)) && wait_line("listening", &line) &&
               std::sscanf(line.c_str(), "listening match=%u ping=%u dist=%u", &match, &ping, &dist) == 3;
    }
    // Starts a test cabinet against these servers.
    bool cabinet(GnProc& p, int number, std::vector<std::string> extra) const {
        std::vector<std::string> args{"--cabinet", std::to_string(number), "--match-port", std::to_string(match),
                                      "--ping-port", std::to_string(ping)};
        args.insert(args.end(), extra.begin(), extra.end());
        return p.spawn((test_binary_dir() + "/gncab").c_str(), std::move(args));
    }
};
