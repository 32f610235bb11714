// Shared cut-scene operations: the rotation in the object's own frame, the view presets,
// the release of a held effect, the field-object lookup and the scene effect record.
#include "attract/cutscene_ops.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "effect/effect.h"
#include "effect/efc_damage.h"
#include "support/effect_probe.h"

namespace {

Mat4 sample() {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 0.25f * float(i) - 1.5f;
    return m;
}

TEST(CutsceneOps, RotateXyzSkipsZeroAnglesBitForBit) {
    for (float zero : {0.0f, -0.0f}) {
        Mat4 m = sample();
        const Mat4 before = m;
        mtx_rotate_xyz(m, zero, zero, zero);
        EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << zero;
    }
}

TEST(CutsceneOps, RotateXyzPostMultipliesXThenYThenZ) {
    const float ax = 0.3f, ay = -1.1f, az = 2.0f;
    Mat4 m = sample();
    mtx_rotate_xyz(m, ax, ay, az);
    Mat4 want = sample();
    mat_rot_x(want, ax);  // M * Rx
    mat_rot_y(want, ay);  // then * Ry
    mat_rot_z(want, az);  // then * Rz
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want.m[i], 1e-5f) << i;
    // A quarter turn about z maps the object's x axis onto its y axis.
    Mat4 r;
    mat_identity(r);
    mtx_rotate_xyz(r, 0.0f, 0.0f, 1.5707964f);
    Vec3 out{};
    mat_transform_dir(r, Vec3{1, 0, 0}, out);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
}

TEST(CutsceneOps, ViewPresetsClampTheIndex) {
    const struct {
        int index;
        float first, second;
    } cases[] = {{-5, 200, 100}, {0, 200, 100}, {1, FLT_MAX, 200}, {2, FLT_MAX, 150}, {7, FLT_MAX, 150}};
    for (const auto& c : cases) {
        ViewPreset p{};
        get_view_preset(c.index, &p);
        EXPECT_EQ(p.v[0], c.first) << c.index;
        EXPECT_EQ(p.v[1], c.second) << c.index;
    }
    ViewPreset p{};
    get_view_preset(0, &p);
    EXPECT_EQ(p.v[4], 30.0f);
    get_view_preset(2, &p);
    EXPECT_EQ(p.v[4], 0.0f);
}

TEST(CutsceneOps, EffectKillRefOnlyWithEffectsRunning) {
    uint32_t ref = 42;
    effect_kill_ref(ref);  // no effect manager: the reference keeps its value
    EXPECT_EQ(ref, 42u);
    ScopedEffects effects;
    EfcDamageArgs a;
    a.owner_kind = 2;  // a cut-scene robot actor
    a.owner = 0;
    ref = efc_spawn_damage(a);
    ASSERT_NE(live_effect<EfcDamage>(ref), nullptr);
    const uint32_t kept = ref;
    effect_kill_ref(ref);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(live_effect<EfcDamage>(kept), nullptr);
    effect_kill_ref(ref);  // an empty reference: nothing
    EXPECT_EQ(ref, 0u);
}

int g_aether_object = 7;
TEST(CutsceneOps, AetherLookupAndEffectRecord) {
    void* out = &g_aether_object;
    EXPECT_EQ(aether_lookup(3, &out), nullptr);  // no field-object task
    EXPECT_EQ(out, nullptr);
    cutscene_set_aether_finder([](int32_t key) -> void* { return key == 3 ? &g_aether_object : nullptr; });
    EXPECT_EQ(aether_lookup(3, &out), &g_aether_object);
    EXPECT_EQ(out, &g_aether_object);
    EXPECT_EQ(aether_lookup(4, &out), nullptr);
    cutscene_set_aether_finder(nullptr);
    const EfcAsArgs a;
    EXPECT_EQ(a.base_word0, 2);
    EXPECT_EQ(a.base_word2, 3);
    EXPECT_EQ(a.flag_word, 641);
    EXPECT_EQ(a.colour[3], 1.0f);
    EXPECT_EQ(a.scale, 1.0f);
    EXPECT_EQ(a.flag[1], 0);
}

}  // namespace
