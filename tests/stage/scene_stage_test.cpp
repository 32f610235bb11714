// Stage sets: the checked file reader, loading and references, culling, occlusion by
// occluder quads, instanced groups, baked shadow tiles, volumes and tints.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/dbhd.h"
#include "core/core_imports.h"
#include "render/objdraw.h"
#include "render/objdraw_internal.h"
#include "support/objset_fixture.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "stage/scene_stage.h"
#include "stage/scene_stage_write.h"
#include "stage/stage_imports.h"
#include "support/scoped_imports.h"

namespace {

ScnsWriteObject at(const char* name, float x, float y, float z, uint16_t bits = 0) {
    ScnsWriteObject o;
    o.name = name;
    o.matrix[3] = x;
    o.matrix[7] = y;
    o.matrix[11] = z;
    o.bits = bits;
    return o;
}

// A square occluder facing the camera (which looks down -z from the origin).
ScnsOccluder square(float half, float cx, float cz) {
    ScnsOccluder q;
    q.normal = {0, 0, 1};
    q.corner[0] = {cx - half, -half, cz};
    q.corner[1] = {cx + half, -half, cz};
    q.corner[2] = {cx + half, half, cz};
    q.corner[3] = {cx - half, half, cz};
    return q;
}

class StageSets : public ObjSetFixture {
protected:
    DbhdEntries objdb_entries() override { return {{"box_a", 0x0}, {"box_b", 0x1}}; }
    void SetUp() override {
        ObjSetFixture::SetUp();
        // Textures for the baked shadow tiles: the dummy and box_b's own.
        write_bytes("rom/objset/texdb.bin",
                    dbhd_write_hashed({{"white", 0x100}, {"st_cmn_sdwdummy", 0x101}, {"box_b_sdw", 0x100}}, 2));
        objset_term();
        objset_init();
        ASSERT_TRUE(objset_load(0));
        objdraw_reset();
        screen_init(1);  // 640 x 480
        camera_task_init(nullptr);
        camera_select(0);
        const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
        camera_set_eye_target(eye, target, 0);
        camera_update(camera_table.current);
    }
    void TearDown() override {
        while (scnstg_reference_count() > 0) scnstg_dest();
        objset_free(0);
        screen_init(0);
        ObjSetFixture::TearDown();
    }
    void write_set(int index, const std::vector<ScnsWriteObject>& objects, const std::vector<ScnsVolume>& volumes = {}) {
        write_bytes(scnstg_file_name(index), scnstg_write(objects, volumes));
    }
    bool load(std::initializer_list<int> list) {
        const std::vector<int> v(list);
        return scnstg_load(v.data(), int(v.size()));
    }
    void frame() {
        objdraw_reset();
        scnstg_update();
        scnstg_draw();
    }
};

TEST(StageSetFile, NamesAndRefusedFiles) {
    EXPECT_STREQ(scnstg_file_name(1), "rom/stg/stg_test02.bin");
    EXPECT_STREQ(scnstg_file_name(94), "rom/stg/stg_toch03.bin");
    EXPECT_STREQ(scnstg_file_name(48), "rom/stg/stg_toch00.bin");
    EXPECT_EQ(scnstg_file_name(0), nullptr);
    EXPECT_EQ(scnstg_file_name(95), nullptr);

    ScnsWriteObject o = at("box_a", 1, 2, 3, 0x41);
    o.occluders = {square(1, 0, -5)};
    o.has_tile_size = true;
    o.tile_size[0] = 0.25f;
    o.tile_size[1] = 0.5f;
    ScnsVolume v{};
    v.mask = 3;
    const std::vector<uint8_t> good = scnstg_write({o}, {v});
    ScnsFile f;
    std::string err;
    ASSERT_TRUE(scnstg_parse(good.data(), good.size(), f, err)) << err;
    ASSERT_EQ(f.objects.size(), 1u);
    EXPECT_EQ(f.objects[0].name, "box_a");
    EXPECT_EQ(f.objects[0].bits, 0x41);
    EXPECT_FLOAT_EQ(f.objects[0].matrix[7], 2);
    ASSERT_EQ(f.objects[0].occluders.size(), 1u);
    EXPECT_FLOAT_EQ(f.objects[0].occluders[0].corner[2].x, 1);
    EXPECT_FLOAT_EQ(f.objects[0].tile_size[1], 0.5f);
    EXPECT_EQ(f.volumes.size(), 1u);

    // Offsets of the good file's parts, found through its header and placed object.
    const uint32_t placed = bytes::get_u32le(&good[4]);
    const uint32_t block = bytes::get_u32le(&good[placed + 72]);
    const uint32_t name = bytes::get_u32le(&good[placed + 76]);
    const uint32_t tile = bytes::get_u32le(&good[placed + 84]);
    struct Case {
        const char* what;
        size_t at;  // a word to overwrite (or the size to cut to when `cut`)
        uint32_t value;
        bool cut;
    };
    const uint32_t size = uint32_t(good.size());
    const Case cases[] = {
        {"header cut", 20, 0, true},
        {"object count past the end", 0, 0x10000000, false},
        {"objects offset past the end", 4, size - 40, false},
        {"volume count past the end", 8, 1000, false},
        {"records past the end", 16, 1000, false},
        {"occluder block past the end", placed + 72, size - 4, false},
        {"occluder count past the end", block, 0x01000000, false},
        {"occluder offset past the end", block + 4, size - 30, false},
        {"name past the end", placed + 76, size + 10, false},
        {"tile size past the end", placed + 84, size - 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.cut) bad.resize(c.at);
        else bytes::put_u32le(&bad[c.at], c.value);
        EXPECT_FALSE(scnstg_parse(bad.data(), bad.size(), f, err)) << c.what;
        EXPECT_TRUE(f.objects.empty()) << c.what;
    }
    // A name that runs to the end of the file without its terminator.
    std::vector<uint8_t> bad = good;
    bad.resize(name + 3);
    bytes::put_u32le(&bad[placed + 84], 0);
    (void)tile;
    EXPECT_FALSE(scnstg_parse(bad.data(), bad.size(), f, err));
    EXPECT_EQ(err, "object name not ended");
}

TEST_F(StageSets, LoadSkipsIndexZeroAndCountsReferences) {
    write_set(2, {at("box_a", 0, 0, -20), at("box_b", 3, 0, -20), at("nothing", 0, 0, -20)});
    EXPECT_FALSE(load({}));
    EXPECT_FALSE(load({0, 5}));  // 5 has no file
    EXPECT_FALSE(scnstg_loaded());
    ASSERT_TRUE(load({0, 2}));
    EXPECT_EQ(scnstg_object_count(), 3);
    EXPECT_EQ(scnstg_object(0)->placed->id, 0x0);
    EXPECT_EQ(scnstg_object(1)->placed->id, 0x1);
    EXPECT_EQ(scnstg_object(2)->placed->id, -1);  // not in the dictionary: never drawn
    EXPECT_EQ(scnstg_object(0)->state, 5u);
    ASSERT_TRUE(load({2}));  // a second load only counts
    EXPECT_EQ(scnstg_reference_count(), 2);
    scnstg_dest();
    EXPECT_TRUE(scnstg_loaded());
    scnstg_dest();
    EXPECT_FALSE(scnstg_loaded());
    EXPECT_EQ(scnstg_object_count(), 0);
}

// 50 equal objects with equal flags are drawn in groups of 48 and 2; another object
// makes a group of its own.
TEST_F(StageSets, EqualObjectsDrawInGroupsOf48) {
    std::vector<ScnsWriteObject> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(at("box_a", float(i % 10) - 4.5f, float(i / 10) - 2, -40));
    objects.push_back(at("box_b", 0, 0, -20));
    write_set(1, objects);
    ASSERT_TRUE(load({1}));
    frame();
    EXPECT_EQ(scnstg_visible_count(), 51);
    const ObjDrawCounters c = objdraw_counters();
    EXPECT_EQ(c.entries, 3u);
    EXPECT_EQ(c.nodes, 51u);
    EXPECT_EQ(objdraw_list_size(0, 4), 3);
    // The drawing state is back at its defaults.
    EXPECT_EQ(objdraw_state.view_sphere[3], 0.f);
    EXPECT_EQ(objdraw_state.lod_request, 5);
    EXPECT_FLOAT_EQ(objdraw_state.cull_size, 1.6f);
    EXPECT_EQ(objdraw_state.entry_cb, nullptr);
    // Hidden and switchable objects.
    scnstg_show_switchable(false);  // none of these is switchable
    frame();
    EXPECT_EQ(scnstg_visible_count(), 51);
}

TEST_F(StageSets, OccluderHidesWhatLiesBehindIt) {
    ScnsWriteObject wall = at("box_a", 0, 0, -10);
    wall.occluders = {square(3, 0, -11)};
    write_set(1, {wall, at("box_b", 0, 0, -20), at("box_b", 9, 0, -20), at("box_a", 0, 0, -5, SCNS_SWITCHABLE)});
    ASSERT_TRUE(load({1}));
    frame();
    EXPECT_FALSE(scnstg_object(0)->state & 0x10);
    EXPECT_TRUE(scnstg_object(1)->state & 0x10);   // straight behind the quad
    EXPECT_FALSE(scnstg_object(2)->state & 0x10);  // beside its frustum
    EXPECT_FALSE(scnstg_object(3)->state & 0x10);  // in front of it
    EXPECT_EQ(scnstg_visible_count(), 3);
    // The same test for other draws, in view space (the camera is at the origin).
    const float behind[3] = {0, 0, -20}, beside[3] = {9, 0, -20}, front[3] = {0, 0, -5};
    EXPECT_TRUE(scnstg_occludes(behind, 1));
    EXPECT_FALSE(scnstg_occludes(behind, 6));  // wider than the quad's frustum there
    EXPECT_FALSE(scnstg_occludes(beside, 1));
    EXPECT_FALSE(scnstg_occludes(front, 0.5f));
    float quads[SCNSTG_OCCLUDER_CORNERS * 3 + 12];
    EXPECT_EQ(scnstg_get_occluder_quads(quads, SCNSTG_OCCLUDER_CORNERS + 4), 4);
    EXPECT_FLOAT_EQ(quads[2], -11);
    // Behind the camera: full tile masks.
    uint32_t cols = 0, rows = 0;
    const float back[3] = {0, 0, 5};
    scnstg_tile_masks(back, 1, &cols, &rows);
    EXPECT_EQ(cols, 0xffffffffu);
    EXPECT_EQ(rows, 0xffffffffu);
    const float centre[3] = {0, 0, -30};
    scnstg_tile_masks(centre, 0.5f, &cols, &rows);
    EXPECT_TRUE(cols & (1u << 15) || cols & (1u << 16));
    EXPECT_LT(__builtin_popcount(cols), 4);
    // A sphere over the whole view covers every tile, the edge ones included; a middling
    // one a single run of tiles.
    scnstg_tile_masks(centre, 1000, &cols, &rows);
    EXPECT_EQ(cols, 0xffffffffu);
    EXPECT_EQ(rows, 0xffffffffu);
    scnstg_tile_masks(centre, 4, &cols, &rows);
    ASSERT_NE(cols, 0u);
    const uint32_t run = cols >> __builtin_ctz(cols);
    EXPECT_EQ(run & (run + 1), 0u) << std::hex << cols;
    EXPECT_GT(__builtin_popcount(cols), 1);
    // Hiding the switchable object removes it from the next frame.
    scnstg_show_switchable(false);
    frame();
    EXPECT_EQ(scnstg_visible_count(), 2);
    scnstg_show_switchable(true);
    frame();
    EXPECT_EQ(scnstg_visible_count(), 3);
}

TEST_F(StageSets, BakedShadowTilesNeedTheirTexture) {
    ScnsWriteObject a = at("box_a", -2, 0, -20, SCNS_BAKED_TILE), b = at("box_b", 2, 0, -20, SCNS_BAKED_TILE);
    ScnsWriteObject c = at("box_b", 6, 0, -20, SCNS_BAKED_TILE | SCNS_NO_TILE_TEXTURE);
    a.has_tile_size = b.has_tile_size = true;
    a.tile_size[0] = a.tile_size[1] = b.tile_size[0] = b.tile_size[1] = 0.125f;
    write_set(1, {a, b, c});
    ASSERT_TRUE(load({1}));
    EXPECT_FALSE(scnstg_object(0)->draw & 0x40);  // no "box_a_sdw": drawn without the tile
    EXPECT_TRUE(scnstg_object(1)->draw & 0x40);
    EXPECT_TRUE(scnstg_object(2)->draw & 0x40);  // keeps its tile, no replacement registered
    frame();
    EXPECT_EQ(scnstg_visible_count(), 3);
    // Both box_b objects keep equal flags: one group; box_a (no tile) another.
    EXPECT_EQ(objdraw_counters().entries, 2u);
}

// The occlusion prune names removed instances by their place before any removal: the
// tile vectors left are those of the instances kept.
TEST_F(StageSets, PrunedInstancesLeaveTheirTileVectors) {
    std::vector<ScnsWriteObject> objects;
    for (int i = 0; i < 3; ++i) {
        ScnsWriteObject o = at("box_b", float(i) - 1, 0, -20, SCNS_BAKED_TILE);
        o.tile_col = uint8_t(i + 1);
        o.has_tile_size = true;
        o.tile_size[0] = o.tile_size[1] = 1;
        objects.push_back(o);
    }
    write_set(1, objects);
    ASSERT_TRUE(load({1}));
    frame();
    objdraw_swap();  // the frame's queue to the render side
    ASSERT_EQ(objdraw_render_list_size(0, 4), 1);
    const ObjDrawEntry* e = objdraw_detail::g_queue[objdraw_detail::g_game_slot ^ 1].main[4][0];
    ASSERT_NE(e->callbacks, nullptr);
    float tiles[12][4];
    ASSERT_EQ(scnstg_group_tiles(e->callback_word, tiles, 12), 3);
    const float first = tiles[0][0], second = tiles[1][0], third = tiles[2][0];
    e->callbacks->before(e->callback_word, 0);
    e->callbacks->before(e->callback_word, 1);  // the second as it stood before the first went
    ASSERT_EQ(scnstg_group_tiles(e->callback_word, tiles, 12), 1);
    EXPECT_FLOAT_EQ(tiles[0][0], third);
    EXPECT_NE(tiles[0][0], first);
    EXPECT_NE(tiles[0][0], second);
    objdraw_swap();
}

TEST_F(StageSets, VolumesAnswerByMask) {
    ScnsVolume v{};
    v.mask = 0x4;
    // The box -1..1 on every axis.
    const float planes[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    std::memcpy(v.plane, planes, sizeof planes);
    write_set(1, {at("box_a", 0, 0, -20)}, {v});
    const float in[3] = {0.5f, 0, -0.5f}, out[3] = {2, 0, 0};
    EXPECT_FALSE(scnstg_point_in_volume(in, 0x4));  // nothing loaded
    ASSERT_TRUE(load({1}));
    EXPECT_TRUE(scnstg_point_in_volume(in, 0x4));
    EXPECT_TRUE(scnstg_point_in_volume(in, 0x6));
    EXPECT_FALSE(scnstg_point_in_volume(in, 0x1));
    EXPECT_FALSE(scnstg_point_in_volume(out, 0x4));
}

TEST_F(StageSets, TintsFollowTheSidesAndTheirCores) {
    write_set(1, {at("box_a", 0, 0, -20, 0x10)});
    ASSERT_TRUE(load({1}));
    EXPECT_EQ(scnstg_object(0)->draw & 0x180, 0x80u);  // tint set 1
    static int side = 0;
    static bool open[2] = {false, false};
    ScopedImports<StageImports> imp(stage_imports());
    ScopedImports<CoreImports> core(core_imports());
    core->own_team = [] { return side; };
    imp->core_open = [](int s) { return open[s]; };
    imp->team_colour = [](int, float colour[8], float* weight) {
        const float red[8] = {1, 0, 0, 1, 0, 0, 0, 0};
        std::memcpy(colour, red, sizeof red);
        *weight = 0.8f;
    };
    scnstg_update();
    const float* own = scnstg_tint_set(1);
    const float* other = scnstg_tint_set(2);
    EXPECT_FLOAT_EQ(own[1], 0);
    EXPECT_FLOAT_EQ(own[8], 0.2f);  // the weight quartered
    EXPECT_FLOAT_EQ(other[0], 3.f);
    EXPECT_FLOAT_EQ(other[1], 1.f);  // the renderer's line width
    EXPECT_FLOAT_EQ(other[8], 0.5f);
    open[0] = true;
    scnstg_update();
    EXPECT_FLOAT_EQ(scnstg_tint_set(1)[1], 1);
    EXPECT_FLOAT_EQ(scnstg_tint_set(1)[8], 0);
    side = 1;  // the own side's set is the other one now
    open[0] = false;
    scnstg_update();
    EXPECT_FLOAT_EQ(scnstg_tint_set(2)[8], 0.2f);
    EXPECT_FLOAT_EQ(scnstg_tint_set(1)[8], 0.5f);
    side = -1;
    scnstg_update();
    EXPECT_FLOAT_EQ(scnstg_tint_set(1)[8], 0);
    EXPECT_FLOAT_EQ(scnstg_tint_set(2)[8], 0);
    // A tinted group draws with the set's colour as its colour override and a block for
    // its entry callbacks.
    side = 0;
    scnstg_update();
    objdraw_reset();
    scnstg_draw();
    EXPECT_EQ(objdraw_counters().entries, 1u);
    EXPECT_FALSE(objdraw_state.has_colour);  // cleared after the group
}

}  // namespace
