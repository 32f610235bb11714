// A storage root with a small object-set table written by our writers: set 0 "boxes"
// (two boxes, the second unknown to objdb.bin), set 1 an empty row, set 2 "nofiles"
// (no files), set 3 "badidx" (a submesh naming a material it does not have).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "model/objfile_write.h"
#include "render/objset.h"

class ObjSetFixture : public ::testing::Test {
protected:
    std::string dir;

    static ObjWriteObject box(const std::string& name, float half) {
        ObjWriteObject o;
        o.name = name;
        o.sphere[3] = half * 1.7320508f;
        o.box[0] = o.box[1] = o.box[2] = half;
        o.meshes.push_back(obj_box_mesh({0, 0, 0}, half, half, half));
        o.material_textures = {0};
        return o;
    }

    void write_bytes(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    // Hooks for a test's own objects before the files are written.
    virtual std::vector<ObjWriteObject> boxes_objects() { return {box("box_a", 1.f), box("box_b", 0.5f)}; }
    virtual DbhdEntries objdb_entries() { return {{"box_a", 0x0}, {"bad_box", 0x30000}}; }

    void SetUp() override {
        char tmpl[] = "/tmp/qvd_objset_XXXXXX";
        dir = mkdtemp(tmpl);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        write_bytes("rom/objset/objset.bin", objset_table_write({"boxes", "", "nofiles", "badidx"}));
        write_bytes("rom/objset/boxes_obj.bin", objfile_write(boxes_objects()));
        write_bytes("rom/objset/boxes_tex.bin", objtex_write(2, {0x100, 0x101}));
        ObjWriteObject bad = box("bad_box", 1.f);
        bad.meshes[0].submeshes[0].material = 3;
        write_bytes("rom/objset/badidx_obj.bin", objfile_write({bad}));
        write_bytes("rom/objset/badidx_tex.bin", objtex_write(1, {}));
        write_bytes("rom/objset/objdb.bin", dbhd_write_hashed(objdb_entries(), 2));
        write_bytes("rom/objset/texdb.bin", dbhd_write_hashed({{"white", 0x100}}, 2));
        objset_init();
    }
    void TearDown() override {
        objset_term();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
