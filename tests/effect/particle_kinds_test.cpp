// Particle kinds: curves, the table sines, quad corners of the sprite and streak kinds,
// strip and point vertices, and model placement, built from a hand-set evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect/particle_internal.h"

namespace {

struct KindCase : ::testing::Test {
    SubEmitterDef rec{};
    ParticleFrames frames;
    Mat4 ident;
    EmitterInstance in{};
    Particle p{};
    float frame0[8] = {0, 1, 0, 0, 1, 0, 1, 1};  // corners 0..3: (u, v)
    void SetUp() override {
        particle_sincos_init();
        mat_identity(ident);
        rec.child[0] = rec.child[1] = -1;
        in.record = &rec;
        in.matrix = &ident;
        in.frames = &frames;
        p.prev = p.next = -1;
        std::memset(&particle_eval, 0, sizeof particle_eval);
        particle_eval.frame[0] = frame0;
        particle_eval.frame[1] = frame0;
        for (float& c : particle_eval.C) c = 1;
    }
    void set(float* d, float x, float y, float z) { d[0] = x, d[1] = y, d[2] = z; }
    // Builds one particle of `kind` in format 3 (position, colour, uv0: 9 floats a vertex).
    void build(int kind, float* out) {
        rec.kind = uint8_t(kind);
        in.kind = &particle_kind_table[kind];
        in.kind->builders[3](in, p, out);
    }
};

TEST(ParticleCurves, TableValues) {
    struct Case {
        int curve;
        float t, want;
    } cases[] = {{0, 0.7f, 0}, {1, 0.3f, 0.3f}, {2, 0.5f, 1}, {3, 0.5f, 0}, {4, 0.5f, 0.25f}, {5, 0.5f, 0.75f},
                 {8, 0.5f, 1.0f / 256}, {11, 1, 1}, {12, 0.05f, 0.5f}, {12, 0.1f, 1}, {12, 1, 1 - 0.9f * 1.1111112f},
                 {14, 0.05f, 0.0625f}, {15, 0.95f, 1 - 0.05f * 9.999998f}, {16, 0.45f, 0.25f}};
    for (const Case& c : cases) EXPECT_NEAR(particle_curve(c.curve, c.t), c.want, 2e-6) << c.curve << " " << c.t;
}

TEST(ParticleSines, IndexRuleAndTable) {
    particle_sincos_init();
    struct Case {
        float angle;
        int want;
    } cases[] = {{0, 0}, {float(2 * M_PI), 0}, {-0.01f, 0}, {-0.05f, 254}, {float(M_PI), 128}, {float(M_PI / 2), 64}};
    for (const Case& c : cases) EXPECT_EQ(particle_sincos_index(c.angle), c.want) << c.angle;
    EXPECT_NEAR(particle_sincos_table[64][0], 1.0f, 1e-6);
    EXPECT_NEAR(particle_sincos_table[64][1], 0.0f, 1e-6);
    EXPECT_EQ(particle_sincos_index(NAN), 0);
}

TEST(ParticleColour, CurvesAndOvershoot) {
    SubEmitterDef rec{};
    rec.colour_curve = 2;  // 1 at mid-life
    rec.alpha_curve = 1;
    EmitterInstance in{};
    in.record = &rec;
    Particle p{};
    for (int k = 0; k < 4; ++k) p.colour_start[k] = 8160;
    p.colour_delta[0] = 8160;   // overshoots to 2.0
    p.colour_delta[3] = -8160;  // fades to 0 without wrapping
    particle_eval_colour(in, p, 0.5f);
    EXPECT_NEAR(particle_eval.C[0], 2.0f, 1e-4);
    EXPECT_NEAR(particle_eval.C[1], 1.0f, 1e-4);
    EXPECT_NEAR(particle_eval.C[3], 0.5f, 1e-3);
    particle_eval_colour(in, p, 0.999f);
    EXPECT_NEAR(particle_eval.C[3], 0.001f, 1e-3);
}

TEST_F(KindCase, QuadCornersByKind) {
    float out[4 * 9];
    struct Corner {
        float x, y, z;
    };
    struct Case {
        const char* name;
        int kind;
        Corner want[4];
    };
    // Screen sprite with angle 0 and size (2, 4) at P = (1, 1, -10).
    set(particle_eval.P, 1, 1, -10);
    set(particle_eval.S, 2, 4, 1);
    build(1, out);
    const Case sprite{"screen sprite", 1, {{0, 3, -10}, {0, -1, -10}, {2, -1, -10}, {2, 3, -10}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[9 * i], sprite.want[i].x, 1e-5) << sprite.name << i;
        EXPECT_NEAR(out[9 * i + 1], sprite.want[i].y, 1e-5) << sprite.name << i;
        EXPECT_NEAR(out[9 * i + 2], sprite.want[i].z, 1e-5) << sprite.name << i;
        EXPECT_EQ(out[9 * i + 7], frame0[2 * i]);
        EXPECT_EQ(out[9 * i + 8], frame0[2 * i + 1]);
        EXPECT_EQ(out[9 * i + 6], 1.0f);  // colour alpha
    }
    // Origin streak: the particle has travelled 10 units from its spawn point along +x.
    struct Streak {
        float sy, reach;
    } streaks[] = {{4, 4}, {0, 10}, {20, 10}};
    for (const Streak& s : streaks) {
        set(p.spawn, -10, 0, -10);
        set(particle_eval.P, 0, 0, -10);
        set(particle_eval.S, 1, s.sy, 1);
        build(12, out);
        // Backward corners: 1 and 2 at the particle, 0 and 3 reach back toward the spawn point.
        EXPECT_NEAR(out[9 * 1], 0, 1e-5) << s.sy;
        EXPECT_NEAR(out[9 * 0], -s.reach, 1e-5) << s.sy;
        EXPECT_NEAR(std::fabs(out[9 * 2 + 1] - out[9 * 1 + 1]), 1.0f, 1e-5) << s.sy;  // full width across
    }
    // Motion streak: nothing on the frame it is born, then from one step back, S.y steps long.
    p.age = 0;
    set(particle_eval.local, 0, 0, -10);
    set(particle_eval.P, 0, 0, -10);
    set(particle_eval.V, 1, 0, 0);
    set(particle_eval.S, 1, 2, 1);
    build(4, out);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[9 * (i / 3) + i % 3], 0.0f);
    p.age = 3;
    build(4, out);
    EXPECT_NEAR(out[9 * 1], -1.0f, 1e-5);  // base at the previous position
    EXPECT_NEAR(out[9 * 0], 1.0f, 1e-5);   // reaches S.y = 2 steps ahead of it
}

TEST_F(KindCase, StripAndPointVertices) {
    float out[2 * 9];
    // Trail seen broadside: full alpha; the pair straddles P across the direction of travel.
    set(particle_eval.strip_prev, -1, 0, -10);
    set(particle_eval.P, 0, 0, -10);
    set(particle_eval.S, 2, 1, 1);
    p.prev = 0;  // it has a predecessor
    build(13, out);
    EXPECT_NEAR(particle_eval.C[3], 1.0f, 1e-5);
    EXPECT_NEAR(std::hypot(out[0] - out[9], out[1] - out[10]), 2.0f, 1e-4);
    EXPECT_NEAR(out[0] + out[9], 0.0f, 1e-4);
    EXPECT_NEAR(particle_eval.strip_prev[0], 0.0f, 1e-6);  // the strip moves on
    // Seen end-on: the trail fades out.
    set(particle_eval.strip_prev, 0, 0, -9);
    particle_eval.C[3] = 1;
    build(13, out);
    EXPECT_NEAR(particle_eval.C[3], 0.0f, 1e-5);
    // Point in format 3: one vertex, u carries size x.
    set(particle_eval.S, 5, 1, 1);
    particle_eval.C[3] = 1;
    build(8, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], -10.0f);
    EXPECT_EQ(out[7], 5.0f);
    EXPECT_EQ(out[8], 0.0f);
    // The strip quads: b, b+1, b+3, b+2 per segment.
    uint16_t idx[8];
    EXPECT_EQ(particle_strip_indices(6, idx, 10), 8);
    const uint16_t want[8] = {10, 11, 13, 12, 12, 13, 15, 14};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(idx[i], want[i]);
}

TEST_F(KindCase, ModelPlacement) {
    Mat4 m;
    set(particle_eval.local, 1, 2, 3);
    set(particle_eval.S, 1, 1, 1);
    rec.kind = 2;
    particle_kind_table[2].model(in, p, m);  // default: a pure translation
    for (int i = 0; i < 16; ++i) {
        const float want = i == 3 ? 1 : i == 7 ? 2 : i == 11 ? 3 : (i % 5 == 0 ? 1 : 0);
        EXPECT_NEAR(m.m[i], want, 1e-6) << i;
    }
    // Axis up with direction +z: local +y turns onto +z.
    set(p.dir, 0, 0, 1);
    particle_kind_table[11].model(in, p, m);
    EXPECT_NEAR(m.m[1], 0, 1e-6);
    EXPECT_NEAR(m.m[5], 0, 1e-6);
    EXPECT_NEAR(m.m[9], 1, 1e-6);
    // Along velocity at rest: unturned.
    set(particle_eval.V, 0, 0, 0);
    particle_kind_table[9].model(in, p, m);
    EXPECT_NEAR(m.m[0], 1, 1e-6);
    EXPECT_NEAR(m.m[10], 1, 1e-6);
}

}  // namespace
