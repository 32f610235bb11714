// The frame cost of a full particle pool: 32768 live particles updated (emission, ageing)
// and built into vertices (evaluation and the sprite builder), against the 16.7 ms of a
// 60 Hz frame. Prints the figures; fails only when a frame takes longer than a second.
#include <chrono>
#include <cstdio>
#include <vector>

#include "fx_fixture.h"

namespace {

TEST_F(FxTest, BenchmarkFullPoolUpdateAndBuild) {
    SubEmitterDef r = fx_plain_record();
    r.flags = 0;  // frustum test on: every particle is evaluated fully
    r.life = 30000;
    r.rate = 1024;  // 32 instances fill the pool in one frame
    r.speed = 6;
    r.spread[0] = r.spread[1] = r.spread[2] = 40;
    r.size_curve = 5;
    r.colour_curve = 1;
    r.alpha_curve = 2;
    r.spin[0] = 3;
    r.colour_end = 0x00FF8000u;
    use({fx_def({r})});
    const float pos[3] = {0, 0, -50};
    EmitterParams p;
    emitter_params_init(&p, 0);
    p.position = pos;
    p.spawn_cull = 0;
    for (int i = 0; i < 32; ++i) ASSERT_NE(instance_create_by_number(0, 0, 0, p), 0u);
    frames(1);
    ASSERT_EQ(live(), PARTICLE_MAX);
    ParticleSystem& s = particle_sys();
    for (int i = 0; i < PARTICLE_INSTANCES; ++i)
        if (s.instances[i].flags & PI_ALIVE) s.instances[i].flags |= PI_PAUSED;  // keep the pool full, no churn

    std::vector<float> out(size_t(PARTICLE_MAX) * 4 * 9);
    const EffectDrawState* material = s.batches[s.frames[0].batch].material;
    constexpr int kFrames = 20;
    double update_ms = 0, build_ms = 0;
    int built = 0;
    for (int f = 0; f < kFrames; ++f) {
        auto t0 = std::chrono::steady_clock::now();
        particle_update();
        auto t1 = std::chrono::steady_clock::now();
        particle_snapshot_take(s.snap);
        int n = 0;
        for (int i = 0; i < PARTICLE_INSTANCES; ++i) {
            EmitterInstance& in = s.instances[i];
            if (!(in.flags & PI_ALIVE)) continue;
            n += particle_build_instance(material, in, out.data() + size_t(n) * 9, PARTICLE_MAX * 4 - n);
        }
        auto t2 = std::chrono::steady_clock::now();
        update_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        build_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        built = n;
    }
    EXPECT_EQ(live(), PARTICLE_MAX);
    EXPECT_EQ(built, PARTICLE_MAX * 4);
    const double u = update_ms / kFrames, b = build_ms / kFrames;
    std::printf("particles %d: update %.2f ms, build %.2f ms, total %.2f ms per frame (%.0f%% of 16.7 ms)\n",
                live(), u, b, u + b, (u + b) / (1000.0 / 60.0) * 100.0);
    EXPECT_LT(u + b, 1000.0);
}

}  // namespace
