// Sprites per frame on the offscreen driver (1024x600 screen target): N textured 32x32
// demo sprites, alpha blended, queued by the main-thread side and drawn by the render
// side's sprite layer. BM_SpriteRender times the render side (layer draw + glFinish, the
// render thread's share); BM_SpriteIssue the render side's CPU for the layer's draw alone
// (the calling thread's CPU time up to the draw's return: the quads built, sent and set up,
// the driver's vertex work, not the rasteriser threads' fill), with the queue cut into runs
// of `runs_of` quads by a blend change every so many, as the HUD's layers are (3 to 4 quads a
// run); BM_SpriteQueue the main thread's queuing. The summary line gives
// the sprites drawn within 4 ms of render time, interpolated between the measured counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/file.h"
#include "base/rand.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/target.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {
bool g_ready = false;
std::string g_root;
std::map<int, double> g_render_us;  // sprites -> median render time

bool start() {
    if (g_ready) return true;
    char tmpl[] = "/tmp/qvd-sprbench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_root = tmpl;
    fs_init(g_root.c_str(), g_root.c_str());
    const std::filesystem::path p = std::filesystem::path(g_root) / "opt" / "rom" / "2d" / "spr_bench.bin";
    std::filesystem::create_directories(p.parent_path());
    const auto bytes = spr_write_bank(spr_demo_common());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PlatWindowDesc d;
    d.width = 1024;
    d.height = 600;
    if (!plat_window_open(d) || !plat_gl_make_current_main()) return false;
    screen_init(8);
    renderer_setup();
    spr_banks_reset();
    spr_queue_clear();
    if (!spr_set_bank_path(2, "rom/2d/spr_bench.bin") || !spr_load_bank(2)) return false;
    g_ready = true;
    return true;
}

void queue(int n, int runs_of = 0) {
    SprDraw r;
    spr_draw_init(&r);
    r.program = 0;
    for (int i = 0; i < n; ++i) {
        if (runs_of > 0) r.blend = i / runs_of % 2 ? 4 : 0;
        r.sprite_id = spr_make_id(2, game_rand() % 4);  // square, disc, frame, bars
        r.pos[0] = float(game_rand() % 1000);
        r.pos[1] = float(game_rand() % 580);
        r.color = 0xC0000000u | ((uint32_t(game_rand()) << 9 ^ uint32_t(game_rand())) & 0xFFFFFFu);
        r.priority = float(5 + i % 11);  // all in the first sprite layer
        spr_draw(&r);
    }
}

void prepare_target() {
    rt_set_current(rt_get(RT_SCREEN));
    glViewport(0, 0, 1024, 600);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 600, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

double thread_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Each iteration draws the layer once: timed to its closing finish (the fill included), or
// with `cpu_only` as the drawing thread's CPU up to the draw's return.
void time_layer(benchmark::State& state, int runs_of, bool cpu_only) {
    if (!start()) {
        state.SkipWithError("no GL window");
        return;
    }
    const int n = int(state.range(0));
    spr_queue_reset();
    queue(n, runs_of);
    spr_frame_swap();
    spr_queue_reset();
    prepare_target();
    for (int i = 0; i < 5; ++i) spr_render_layer(0);  // warm-up
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_s();
        spr_render_layer(0);
        const double cpu = thread_cpu_s() - c0;
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(cpu_only ? cpu : std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["sprites"] = n;
    rt_set_current(nullptr);
}

void BM_SpriteRender(benchmark::State& state) { time_layer(state, 0, false); }
void BM_SpriteIssue(benchmark::State& state) { time_layer(state, int(state.range(1)), true); }

void BM_SpriteQueue(benchmark::State& state) {
    if (!start()) {
        state.SkipWithError("no GL window");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        spr_queue_reset();
        queue(n);
    }
    spr_queue_reset();
}

BENCHMARK(BM_SpriteRender)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)
    ->Arg(4096)->Arg(5120)->Iterations(100)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpriteIssue)->UseManualTime()->Unit(benchmark::kMicrosecond)->Args({400, 4})->Args({400, 0})
    ->Args({2048, 4})->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpriteQueue)->Unit(benchmark::kMicrosecond)->Arg(1024)->Arg(5120);

class Keep : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const std::string name = r.run_name.str();
            if (name.rfind("BM_SpriteRender/", 0) != 0) continue;
            const int n = std::atoi(name.c_str() + 16);
            g_render_us[n] = r.GetAdjustedRealTime();  // microseconds (the unit above)
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Keep reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Sprites within 4 ms: linear between the two counts around 4000 us.
    double within = -1;
    int prev_n = 0;
    double prev_us = 0;
    for (const auto& [n, us] : g_render_us) {
        if (us >= 4000) {
            within = prev_n + (4000 - prev_us) * (n - prev_n) / (us - prev_us);
            break;
        }
        prev_n = n;
        prev_us = us;
    }
    if (within < 0 && !g_render_us.empty()) {
        const auto& [n, us] = *g_render_us.rbegin();
        std::printf("sprites within 4 ms of render time: more than %d (%d take %.0f us; the queue holds %d)\n", n, n, us,
                    SPR_NODES);
    } else if (within >= 0) {
        std::printf("sprites within 4 ms of render time: about %.0f\n", within);
    }
    if (plat_window_is_open()) {
        spr_banks_reset();
        renderer_teardown();
        plat_window_close();
    }
    std::error_code ec;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
    return 0;
}
