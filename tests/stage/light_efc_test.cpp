// Light effects: the definition file, lookups with level fallback, starts, fades,
// restarts and node classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "base/bytes.h"
#include "base/file.h"
#include "render/camera/camera.h"
#include "stage/light_efc.h"
#include "render/scnlight.h"

namespace {

void bytes_put(std::vector<uint8_t>& v, size_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); }

LightEfcDef def(int16_t in, int16_t out, int16_t pulse_kind = 0, int16_t period = 0) {
    LightEfcDef d{};
    d.fade_in = in;
    d.fade_out = out;
    d.pulse_kind = pulse_kind;
    d.pulse_period = period;
    for (int k = 0; k < 6; ++k) d.target[k] = 1;
    d.target[6] = 0.5f;
    d.target[7] = 10;
    return d;
}

class LightEfc : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_lefc_XXXXXX";
        dir = mkdtemp(tmpl);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        // Ids 0..1013: id 2 has a level-0 variant-0 definition 1 (fade in 4, out 4);
        // id 3 definition 2 (no fade-in); id 4 only level 2 (definition 3, pulse kind 3);
        // id 1012 (weapon kind 1010) definition 1.
        std::vector<std::vector<uint16_t>> index(1014, std::vector<uint16_t>(12, 0));
        index[2][0] = 1;
        index[3][0] = 2;
        index[4][8] = 3;
        index[1012][0] = 1;
        const std::vector<LightEfcDef> defs = {def(0, 0), def(4, 4), def(0, 3), def(2, 2, 3, 8)};
        const std::vector<uint8_t> file = light_efc_write(index, defs);
        std::filesystem::create_directories(dir + "/opt/rom");
        std::ofstream(dir + "/opt/rom/light_efc.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        lights_task_init();
        light_efc_init();
        ASSERT_TRUE(light_efc_running());
    }
    void TearDown() override {
        light_efc_exit();
        std::filesystem::remove_all(dir);
    }
    static LightEfcRequest request(int32_t id, uint32_t flags = 0) {
        LightEfcRequest r{};
        r.weapon_kind = -1;
        r.def_id = id;
        r.flags = flags;
        r.intensity = 1;
        r.cls = 0;
        return r;
    }
};

TEST_F(LightEfc, LookupFallsBackToLowerLevels) {
    EXPECT_NE(light_efc_lookup(2, 2, 0), nullptr);  // level 2 -> level 0
    EXPECT_EQ(light_efc_lookup(1, 4, 0), nullptr);  // only level 2 exists
    EXPECT_NE(light_efc_lookup(2, 4, 0), nullptr);
    for (int bad : {0, -1, 1014, 5000}) EXPECT_EQ(light_efc_lookup(0, bad, 0), nullptr) << bad;
    EXPECT_EQ(light_efc_lookup(3, 2, 0), nullptr);
    EXPECT_EQ(light_efc_lookup(0, 2, 4), nullptr);
    uint32_t h = 0;
    LightEfcRequest r = request(0);
    r.weapon_kind = 1010;  // id 1012
    light_efc_start(r, &h, 0);
    EXPECT_NE(h, 0u);
    r.weapon_kind = 1011;
    uint32_t h2 = 7;
    light_efc_start(r, &h2, 0);
    EXPECT_EQ(h2, 0u);
}

TEST_F(LightEfc, FadeInHoldFadeOutThenFree) {
    uint32_t h = 0;
    light_efc_start(request(2), &h, 0);
    const LightEfcNode* n = light_efc_find(h);
    ASSERT_NE(n, nullptr);
    const LightRecord* l = light_get(n->light);
    light_efc_update(1);
    EXPECT_TRUE(l->flags & SCNLIGHT_ACTIVE);
    EXPECT_EQ(l->p.type, LIGHT_POINT);
    EXPECT_NEAR(l->p.diffuse[0], 0.25f, 1e-5f);  // a quarter of the way after one of four frames
    int frames = 1;
    while (light_efc_find(h) && frames < 50) {
        light_efc_update(1);
        ++frames;
    }
    EXPECT_EQ(light_efc_find(h), nullptr);
    EXPECT_FALSE(l->flags & SCNLIGHT_ACTIVE);
    EXPECT_EQ(light_efc_active_count(), 0);
    EXPECT_LT(frames, 15);
}

TEST_F(LightEfc, NoFadeInJumpsAndStartsFadingOutAtOnce) {
    uint32_t h = 0;
    light_efc_start(request(3), &h, 0);
    light_efc_update(1);
    const LightEfcNode* n = light_efc_find(h);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->flags & 8);  // fading out
    EXPECT_NEAR(n->current[7], 10.f * 2.f / 3.f, 1e-4f);  // the target, then one step of three out
}

TEST_F(LightEfc, RestartDuringFadeOutContinuesFromTheCurrentValues) {
    uint32_t h = 0;
    light_efc_start(request(2), &h, 0);
    for (int i = 0; i < 6; ++i) light_efc_update(1);
    const LightEfcNode* n = light_efc_find(h);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->flags & 8);
    const float now = n->current[0];
    EXPECT_GT(now, 0.f);
    uint32_t h2 = 0;
    light_efc_start(request(2), &h2, h);
    EXPECT_EQ(h2, h);
    EXPECT_TRUE(n->flags & 4);
    EXPECT_FLOAT_EQ(n->current[0], now);
    // With a forced restart the values start from 0 again.
    light_efc_start(request(2, 1u << 14), &h2, h);
    EXPECT_FLOAT_EQ(n->current[0], 0.f);
}

TEST_F(LightEfc, PulseKind3StaysNearFull) {
    uint32_t h = 0;
    light_efc_start(request(4, 2u << 18), &h, 0);
    for (int i = 0; i < 2; ++i) {
        light_efc_update(0.25f);
        const LightEfcNode* n = light_efc_find(h);
        ASSERT_NE(n, nullptr);
        if (n->current[0] > 0) {
            const float f = n->output[0] / n->current[0];
            EXPECT_GE(f, 0.875f - 1e-5f);
            EXPECT_LE(f, 1.f + 1e-5f);
        }
    }
}

TEST_F(LightEfc, ClassNodes) {
    uint32_t a = 0, b = 0, c = 0;
    LightEfcRequest r = request(2);
    r.cls = 1;
    r.flags = 5;
    light_efc_start(r, &a, 0);
    EXPECT_EQ(a >> 24, 5u);
    r.def_id = 3;
    light_efc_start(r, &b, 0);  // the same fixed node, taken over
    EXPECT_EQ(b, a);
    r.flags = 25;  // past the class's 20 nodes: a free node of 54..206
    light_efc_start(r, &c, 0);
    EXPECT_EQ(c >> 24, 54u);
}

// A camera at the origin looking down -z: 640 x 480, focal 100, no side planes.
struct TestCamera {
    Camera cam{};
    Camera* saved = camera_table.current;
    TestCamera() {
        for (int i = 0; i < 16; ++i) cam.view[i] = (i % 5 == 0) ? 1.f : 0.f;
        cam.focal = 100;
        cam.near_plane = 0.1f;
        cam.far_plane = 1000;
        cam.width = 640;
        cam.height = 480;
        camera_table.current = &cam;
    }
    ~TestCamera() { camera_table.current = saved; }
};

TEST_F(LightEfc, FrameLightsBySelectionAndCoverage) {
    TestCamera camera;
    // Seven effects just in front of the eye, each nearer (more important) than the next;
    // the last is kept whatever its coverage.
    uint32_t h[7] = {};
    for (int k = 0; k < 7; ++k) {
        LightEfcRequest r = request(2, k == 6 ? 1u << 15 : 0u);
        r.position[2] = -1.f - 0.01f * float(k);
        light_efc_start(r, &h[k], 0);
    }
    light_efc_update(1);
    uint8_t light[7];
    for (int k = 0; k < 7; ++k) light[k] = uint8_t(light_efc_find(h[k])->light);
    const float eye[3] = {0, 0, 0};
    light_frame_copy();  // an empty frame list
    light_select(eye, 0xffffffffu, 2, false);
    ASSERT_EQ(light_frame_list().count, 2u);
    EXPECT_EQ(light_frame_list().index[0], light[0]);
    EXPECT_EQ(light_frame_list().index[1], light[1]);
    light_select(eye, 0x2u, 5, false);  // group 0 only: not in the mask
    EXPECT_EQ(light_frame_list().count, 2u);
    // Into the current set: the first empty extra slot only.
    light_set_current(LightSet{0, SCNLIGHT_NONE, 9, 0});
    light_select(eye, 1u, 3, true);
    EXPECT_EQ(light_current_set().extra1, light[0]);
    EXPECT_EQ(light_current_set().extra2, 9);
    // Every light covers the whole screen: past five screens the sixth is culled, the
    // seventh kept by its keep bit.
    light_frame_copy();
    light_efc_draw();  // selects the frame's lights
    lights_task_draw();
    EXPECT_EQ(light_frame_list().count, 7u);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(bool(light_get(light[k])->flags & SCNLIGHT_CULLED), k == 5) << k;
    EXPECT_EQ(light_frame_list_render().count, 2u);  // the copy of the frame before
    light_frame_copy();
    EXPECT_EQ(light_frame_list_render().count, 7u);
    EXPECT_EQ(light_frame_list().count, 0u);
    // Nothing drawing: the pool is not copied, but the frame list still is and the next starts.
    light_frame_push(light[3]);
    light_frame_copy(false);
    ASSERT_EQ(light_frame_list_render().count, 1u);
    EXPECT_EQ(light_frame_list_render().index[0], light[3]);
    EXPECT_EQ(light_frame_list().count, 0u);
}

TEST(LightEfcFile, BadFilesAreRefused) {
    std::vector<std::vector<uint16_t>> index(3, std::vector<uint16_t>(12, 0));
    index[1][0] = 2;
    const std::vector<uint8_t> good = light_efc_write(index, {def(1, 1), def(1, 1), def(1, 1)});
    LightEfcFile f;
    std::string err;
    ASSERT_TRUE(light_efc_parse(good.data(), good.size(), f, err)) << err;
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"id count past the table", 4, 100000, 0},
        {"index table offset past the end", 8, 0xfffffff0u, 0},
        {"definition array past the end", 16, uint32_t(good.size() - 40), 0},
        {"truncated definitions", 0, 0, 30},
        {"header only", 0, 0, good.size() - 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.cut) bad.resize(bad.size() - c.cut);
        else bytes_put(bad, c.at, c.value);
        EXPECT_FALSE(light_efc_parse(bad.data(), bad.size(), f, err)) << c.name;
        EXPECT_TRUE(f.defs.empty()) << c.name;
    }
}

}  // namespace
