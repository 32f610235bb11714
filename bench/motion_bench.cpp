// Bones posed per millisecond: an 88-bone skeleton of the demo generator playing a walk
// while fading in from a stand (two motions blended), evaluated frame after frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/mtxstack.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/skeleton.h"

namespace {

void BM_PoseBlended88(benchmark::State& state) {
    std::string err;
    MotBoneImage bones;
    const std::vector<uint8_t> b = mot_bone_write({mot_demo_skeleton(1, 88)});
    mot_bone_parse(b.data(), b.size(), bones, err);
    MotionSetImage set;
    motion_set_parse(motion_set_write({mot_demo_motion(88, 30, 2, 0.02f), mot_demo_motion(88, 40, 25, 0.1f)}), set,
                     err);
    mtx_init();
    Skeleton* sk = skel_create(&bones.skeletons[0], 1);
    skel_bind_motion(&set.motions[0], sk);
    eval_setup(0, 0, 0, 0, -1);
    skel_eval(sk, 7.0f);  // the stand pose the blend starts from
    skel_bind_motion(&set.motions[1], sk);
    float t = 0.0f;
    int64_t frames = 0;
    for (auto _ : state) {
        eval_setup(EVAL_BLEND | (frames % 40 == 0 ? uint32_t(EVAL_CAPTURE) : 0u), 0.5f, 0, 0, -1);
        skel_eval(sk, t);
        t += 1.0f;
        if (t > 40.0f) t -= 40.0f;  // the walk loops: its channels rewind
        ++frames;
        benchmark::DoNotOptimize(sk->bones[87].world.m[3]);
    }
    state.counters["bones_per_ms"] =
        benchmark::Counter(double(frames) * 88.0 / 1000.0, benchmark::Counter::kIsRate);
    skel_free(sk);
}
BENCHMARK(BM_PoseBlended88);

}  // namespace

BENCHMARK_MAIN();
