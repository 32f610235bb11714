// Stage objects drawn on a small offscreen target: the stage-object task places a door and a
// moving floor from the layout; their scene objects drawn through the object queue show the
// door raised once its field object reports it open and the floor's step where the scene
// clock puts it. Frames are written as PPM files when QVD_DUMP_DIR is set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/gameflow.h"
#include "support/gl_env.h"
#include "support/gl_target.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "render/objdraw.h"
#include "model/objfile_write.h"
#include "render/objset.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "model/colworld.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"
#include "objective/plant.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj.h"
#include "ui2d/layout_file.h"

namespace {

// The shared test window, with the buffer entry points these drawings need.
bool gl3d() { return gl_test_ready() && gle.GenBuffers && gle.GenRenderbuffersEXT; }

constexpr int kSide = 64;

std::vector<uint8_t> record(int kind, Vec3 pos, int link) {
    std::vector<uint8_t> r(48, 0);
    const int tmpl = 0;
    std::memcpy(r.data(), &kind, 4);
    std::memcpy(r.data() + 4, &pos, 12);
    std::memcpy(r.data() + 32, &tmpl, 4);
    std::memcpy(r.data() + 40, &link, 4);
    return r;
}

OsoWriteNode mesh_node(const char* name, float sx, float sy) {
    OsoWriteNode n;
    n.name = name;
    n.mesh = "box_a";
    n.flags = 0x40;  // drawn as a mesh node
    n.scale[0] = sx;
    n.scale[1] = sy;
    return n;
}

class StgObjGl : public ::testing::Test {
protected:
    std::string dir;
    GLuint fbo = 0, rb[2] = {0, 0};
    ColWorld world;

    void write_bytes(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    void SetUp() override {
        if (!gl3d()) return;
        char tmpl[] = "/tmp/qvd_stggl_XXXXXX";
        dir = mkdtemp(tmpl);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        ObjWriteObject box;
        box.name = "box_a";
        box.sphere[3] = 0.87f;
        box.box[0] = box.box[1] = box.box[2] = 0.5f;
        box.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.5f, 0.5f, 0.5f));
        box.material_textures = {0};
        write_bytes("rom/objset/objset.bin", objset_table_write({"boxes"}));
        write_bytes("rom/objset/boxes_obj.bin", objfile_write({box}));
        write_bytes("rom/objset/boxes_tex.bin", objtex_write(1, {0x100}));
        write_bytes("rom/objset/objdb.bin", dbhd_write_hashed({{"box_a", 0x0}}, 2));
        write_bytes("rom/objset/texdb.bin", dbhd_write_hashed({{"white", 0x100}}, 2));
        objset_init();
        ASSERT_TRUE(objset_load(0));
        mtx_init();
        task_system_init();
        plant_task_open();  // the doors' and floors' plants
        colworld_attach(&world);
        // The door panel rises 3 units as "open0" plays; the floor's step rises 3 units over
        // 4 seconds of the scene clock.
        OsoWriteNode panel = mesh_node("DOOR", 2, 2);
        panel.channels.push_back({1, 0, {{0, 0, 0, 0}, {1, 3, 0, 0}, {2, 0, 0, 0}}});
        OsoWriteDesc door;
        door.name = "OSOCMN_DOOR_A";
        door.entries.push_back(
            {0, {panel}, {"default0", "default1", "open0", "close0"}, {{0, 0, 0}, {0, 1, 1}, {0, 0, 1}, {0, 1, 2}}});
        OsoWriteNode step = mesh_node("STEP_1", 2, 0.5f);
        step.channels.push_back({1, 0, {{0, 0, 0.75f, 0.75f}, {4, 3, 0.75f, 0.75f}}});
        OsoWriteNode base;
        base.name = "BASE";
        base.children.push_back(step);
        OsoWriteDesc floor;
        floor.name = "OSOCMN_ELEV_A";
        floor.entries.push_back({0, {base}, {"default0"}, {{0, 0, 4}}});
        const std::vector<uint8_t> img = oso_file_write({door, floor});
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"osocmn_door_a", int32_t(2u << 20)},
                                                            {"osocmn_elev_a", int32_t(2u << 20 | 1u << 8)}},
                                                           2));
        oso_dict_free();
        ASSERT_TRUE(oso_dict_load());
        oso_pool_init();
        // Door on the left, floor on the right, both 10 units ahead of the eye.
        std::vector<LayoutWStage> stages(2);
        stages[1].lists[3] = {record(4, {-1.5f, -1.5f, -10}, 1), record(5, {1.5f, -2.0f, -10}, 2)};
        const std::vector<uint8_t> lay = layout_write(stages);
        ASSERT_TRUE(layout_file_set(lay.data(), lay.size()));
        game_flow().stage_id = 1;
        scn_timer_set(0, 0, 0);
        // Target.
        // One white light from the eye, no ambient.
        const float dir[4] = {0.3f, 0.4f, 1, 0};
        ASSERT_TRUE(gl_test_lit_target(kSide, &fbo, rb, 40, dir));
    }
    void TearDown() override {
        if (!gl3d()) return;
        close_all_tasks();
        stage_imports() = stage_imports_defaults();
        game_flow().stage_id = 0;
        layout_file_free();
        oso_pool_exit();
        oso_dict_free();
        colworld_attach(nullptr);
        gl_test_lit_target_free(&fbo, rb);
        objset_term();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Draws every instance of the set through the object queue; the frame read back.
    std::vector<uint8_t> frame(const std::string& tag) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        objdraw_reset();
        for (const StgObject& o : stgobj_work()->objects) {
            // No camera here: a view sphere around the scene stands in for the camera test.
            objdraw_state.view_sphere[2] = -10;
            objdraw_state.view_sphere[3] = 30;
            oso_draw_now(o.oso_handle);
        }
        objdraw_swap();
        objdraw_draw_kind(0, 0, false);
        objdraw_swap();
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (const char* d = std::getenv("QVD_DUMP_DIR")) {
            FILE* f = std::fopen((std::string(d) + "/stgobj_" + tag + ".ppm").c_str(), "wb");
            if (f) {
                std::fprintf(f, "P6 %d %d 255\n", kSide, kSide);
                for (int y = kSide - 1; y >= 0; --y)
                    for (int x = 0; x < kSide; ++x) std::fwrite(&px[(size_t(y) * kSide + size_t(x)) * 4], 1, 3, f);
                std::fclose(f);
            }
        }
        return px;
    }
    // The highest row (from the bottom) in a column range that is not background; -1 none.
    static int top_row(const std::vector<uint8_t>& px, int x0, int x1) {
        for (int y = kSide - 1; y >= 0; --y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
                if (!(p[0] < 8 && p[1] < 8 && p[2] > 120 && p[2] < 136)) return y;
            }
        return -1;
    }
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) {
            stgobj_update(stgobj_work());
            stgobj_floor_step(nullptr);
            for (const StgObject& o : stgobj_work()->objects)
                if (o.kind != 5) oso_update_instance(oso_get_instance(o.oso_handle), 1.0f);
        }
    }
};

TEST_F(StgObjGl, DoorRisesWhenOpenAndTheFloorFollowsTheSceneClock) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(stgobj_object_count(), 2);
    const int32_t door_key = stgobj_work()->objects[0].owner_key;
    PlantRecord* door = plant_find(door_key);
    ASSERT_NE(door, nullptr);
    door->vital = door->vital_max = 100;
    door->flags |= PLF_SET;
    run_frames(2);
    const std::vector<uint8_t> shut = frame("shut");
    const int door_shut = top_row(shut, 0, 30), floor_low = top_row(shut, 34, 64);
    ASSERT_GE(door_shut, 0) << "the door is not drawn";
    ASSERT_GE(floor_low, 0) << "the floor is not drawn";
    door->action_flag = 1;  // the game server's relayed activation: a player stands at it
    scn_timer_set(4000, 0, 0);
    run_frames(90);
    const std::vector<uint8_t> open = frame("open");
    const int door_open = top_row(open, 0, 30), floor_high = top_row(open, 34, 64);
    // 3 units at 10 units' distance on a 64-pixel, 1-unit-wide view at the near plane 1:
    // about 19 pixels.
    EXPECT_GT(door_open - door_shut, 12);
    EXPECT_GT(floor_high - floor_low, 12);
}

}  // namespace
