// A storage root holding the demo stage's collision files (written by our writer from
// data/fld/), with field collision started on it; torn down afterwards.
#pragma once
#include <filesystem>
#include "support/test_paths.h"
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/dbhd.h"
#include "base/file.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

inline std::string demo_text() {
    std::ifstream in(test_source_dir() + "/data/fld/test.txt");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<FldWriteMesh> demo_meshes() {
    std::vector<FldWriteMesh> m;
    std::string err;
    EXPECT_TRUE(fldcol_parse_text(demo_text(), m, err)) << err;
    return m;
}

class FldFixture : public ::testing::Test {
protected:
    std::string dir;
    std::filesystem::path old_cwd;

    void SetUp() override {
        char tmpl[] = "/tmp/qvd_stage_XXXXXX";
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        // The files for slot 2 are on disk before collision starts.
        write_slot("test", demo_meshes(), 2);
        fldcol_init();
    }
    void TearDown() override {
        // Collision stops while its files still exist. Brute force is switched off too, so that a
        // test which turned it on does not change the next one.
        fldcol_shutdown();
        fldcol_set_brute_force(false);
        // The process leaves the folder before it is deleted, or later tests would run in a
        // directory that is gone.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    void write_bytes(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // Writes rom/fld/fld_<name>.bin and a flddb.bin naming its parts for the slot.
    void write_slot(const std::string& name, const std::vector<FldWriteMesh>& meshes, int slot) {
        // Part i of the slot gets the value slot << 16 | i, so part 1 of slot 2 is 0x20001. The
        // dictionary is rewritten on each call and afterwards names just the last slot's parts.
        write_bytes("rom/fld/fld_" + name + ".bin", fldcol_write_file(meshes));
        DbhdEntries names;
        for (size_t i = 0; i < meshes.size(); ++i)
            names.emplace_back(meshes[i].name, int32_t(uint32_t(slot) << 16 | uint32_t(i)));
        write_bytes("rom/fld/flddb.bin", dbhd_write_hashed(names, 2));
    }
    // A body of the demo stage's part (slot 2), unplaced.
    uint32_t demo_body(int part = 0, uint32_t owner = 0xFFFFFFFFu) {
        // EXPECT does not stop the test: a failed creation is recorded and 0 still goes back to
        // the caller.
        const uint32_t h = fldcol_body_create_part(2, part, owner);
        EXPECT_NE(h, 0u);
        return h;
    }
};
