// Test environment of the platform start-up, update and system services: a
// fresh storage root, every kulib module closed, the stand-in local processes
// in-process unless a test serves one process from a loopback handler.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "card/opsetting.h"
#include "core/core_imports.h"
#include "core/globals.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "core/core_imports.h"
#include "venue/updsvc.h"
#include "kulib/kulib.h"
#include "kulib/pcp.h"
#include "kulib/pcp_standin.h"
#include "platform/board.h"
#include "platform/paths.h"

// Gives each test a private temporary directory as storage root and keeps process-wide state from
// leaking between tests: SetUp() resets the modules, ports and paths before the test body, and
// TearDown() stops the servers and restores the operator settings. A test that wants its own
// replies calls serve() with a handler, which can build its text with answer().
struct PlatSvcEnv : ::testing::Test {
    std::string root;
    // Copied when the fixture is constructed, before SetUp() changes startup_mode, so TearDown()
    // can restore the whole set.
    const OperatorSetting saved_settings = operator_settings();
    PcpServer* servers[int(PcpProcess::Count)] = {};

    void SetUp() override {
        // mkdtemp writes the chosen name into its argument, so this must be a writable array.
        char tmpl[] = "/tmp/qvd-platsvc-XXXXXX";
        root = mkdtemp(tmpl);
        plat_set_storage_root(root);
        ku_test_reset_all();
        pcp_standin_reset();
        board_set_settings(BoardSettings{});
        for (int i = 0; i < int(PcpProcess::Count); ++i) pcp_set_port(PcpProcess(i), 0);
        launch_block_reset();
        plat_state = PlatState{};
        update_services_reset();
        core_imports_reset();
        operator_settings().startup_mode = 0;  // a client cabinet unless a test says otherwise
        globals::data_root() = ".";
        globals::ram_folder() = "./ram";
        globals::extend_root() = "./extend";
    }
    void TearDown() override {
        ku_test_reset_all();
        for (auto& s : servers) {
            pcp_server_stop(s);
            s = nullptr;
        }
        for (int i = 0; i < int(PcpProcess::Count); ++i) pcp_set_port(PcpProcess(i), 0);
        core_imports_reset();
        operator_settings() = saved_settings;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Serves process p from a handler: it gets the request's command and returns
    // the answer's wire text, or "" to let the stand-in answer.
    void serve(PcpProcess p, std::function<std::string(const PcpMessage&)> h) {
        servers[int(p)] = pcp_server_start(p, [p, h](const std::string& wire) {
            PcpMessage req;
            size_t used = 0;
            if (pcp_decode(wire.data(), wire.size(), &req, &used) == PcpParse::Complete) {
                std::string a = h(req);
                if (!a.empty()) return a;
            }
            return pcp_standin_handle(p, wire);
        });
        // A failed ASSERT_NE leaves only serve(), and the process's port then stays as it was.
        ASSERT_NE(servers[int(p)], nullptr);
        pcp_set_port(p, pcp_server_port(servers[int(p)]));
    }

    static std::string answer(const std::string& command, const std::string& result,
                              std::initializer_list<std::pair<const char*, std::string>> kv = {}) {
        PcpMessage m;
        m.response = true;
        m.command = command;
        m.set("result", result);
        for (const auto& p : kv) m.set(p.first, p.second);
        return pcp_encode(m);
    }

    std::string host(const std::string& rel) const { return root + "/" + rel; }
    static void touch(const std::string& path, const std::string& text = "x") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    static bool exists(const std::string& path) {
        std::error_code ec;
        // symlink_status doesn't follow links, so a dangling link counts as present; an error
        // gives false instead of throwing.
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }
    // A file that can't be opened reads as "", the same as an empty one; exists() tells the two
    // apart.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
