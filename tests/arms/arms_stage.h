// Weapons tests on the demo stage's collision: the field meshes written by the project's
// own writer into a temporary root, and player 3's robot as a sphere at (0, 1, -20).
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arms_fixture.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "stage/colworld.h"
#include "stage/fldcol.h"
#include "stage/fldcol_write.h"

class ArmsStage : public ArmsFixture {
protected:
    std::string dir;
    std::filesystem::path old_cwd;
    ColWorld world;
    ColBody* field = nullptr;
    ColBody* robot = nullptr;

    void write_bytes(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    void SetUp() override {
        ArmsFixture::SetUp();
        char tmpl[] = "/tmp/qvd_arms_XXXXXX";
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::ifstream in(std::string(QVD_SOURCE_DIR) + "/data/fld/test.txt");
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<FldWriteMesh> meshes;
        std::string err;
        ASSERT_TRUE(fldcol_parse_text(text.str(), meshes, err)) << err;
        write_bytes("rom/fld/fld_test.bin", fldcol_write_file(meshes));
        DbhdEntries names;
        for (size_t i = 0; i < meshes.size(); ++i) names.emplace_back(meshes[i].name, int32_t(2u << 16 | uint32_t(i)));
        write_bytes("rom/fld/flddb.bin", dbhd_write_hashed(names, 2));
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));  // the demo field
        // Player 3's robot: a sphere of radius 1 at (0, 1, -20).
        ASSERT_TRUE(colbody_create(&robot, 0, 1, -20, 1, 1, nullptr));
        colbody_set_owner(&robot, obj_handle_make(OBJ_KIND_PLAYER, 3));
        colbody_set_transform(nullptr, &robot, nullptr, nullptr);
        players.records[3].flags |= pflag::ENTERED;
        players.records[3].team = 1;
    }
    void TearDown() override {
        colbody_destroy(&robot);
        colbody_destroy(&field);
        colworld_attach(nullptr);
        fldcol_shutdown();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
        ArmsFixture::TearDown();
    }
};

