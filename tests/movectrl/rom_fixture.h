// A storage root in a temporary folder with the working folder moved into it, so the
// start-up loaders read rom/ files a test writes; torn down afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"

class RomFixture : public ::testing::Test {
protected:
    std::string dir;
    std::filesystem::path old_cwd;

    void SetUp() override {
        char tmpl[] = "/tmp/qvd_movectrl_XXXXXX";
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    void write_rom(const std::string& name, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/rom/" + name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};
