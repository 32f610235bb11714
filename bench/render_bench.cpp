// Render-thread time per frame on the offscreen driver (1024x600 logical screen): an
// empty frame (the frame body and its pass sequence with nothing to draw) and the same
// with a full-screen pass chain after it (clear the main target, copy it to the screen
// copy, halve it down to 64x37 and add it back, then present). Times are the render
// thread's own, each frame finished with glFinish.
#include <benchmark/benchmark.h>

#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/render_core.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/target.h"

namespace {
bool g_ready = false;

void no_passes() {}

void pass_chain() {
    RenderTarget* screen = rt_get(RT_SCREEN);
    rt_set_current(screen);
    glClearColor(0.3f, 0.4f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screen_copy_reset();
    screen_copy_once();
    const int chain[] = {RT_ACCUM_640X480, RT_ACCUM_320X240, RT_ACCUM_160X120, RT_ACCUM_80X60, RT_ACCUM_40X30};
    for (int i = 1; i < 5; ++i) screen_pass_copy(rt_get(chain[i]), &rt_get(chain[i - 1])->tex);
    ScreenPass p;
    screen_pass_init(&p);
    p.target = screen;
    p.flags = 1u | 8u;  // keep, add
    p.input_count = 1;
    p.inputs[0].texture = &rt_get(RT_ACCUM_40X30)->tex;
    screen_pass(&p);
    rt_set_current(nullptr);
    screen_present();
}

void (*g_after)() = no_passes;

void frame_finished() {
    render_core_frame();
    g_after();
    glFinish();
}

bool start(void (*passes)()) {
    if (!g_ready) {
        PlatWindowDesc d;
        d.width = 1024;
        d.height = 600;
        if (!plat_window_open(d) || !plat_gl_make_current_main()) return false;
        screen_init(8);
        renderer_setup();
        g_ready = true;
    }
    g_after = passes;
    // The frame is measured without the swap and its pacing.
    RenderImports& h = render_imports();
    h.thread_attach = plat_gl_make_current_render;
    h.thread_setup = [] {};
    h.thread_frame = frame_finished;
    h.thread_present = [] {};
    h.thread_detach = plat_gl_release_current;
    plat_gl_release_current();
    const bool ok = render_thread_launch();
    plat_gl_make_current_main();
    return ok;
}

void run(benchmark::State& state, void (*passes)()) {
    if (!start(passes)) {
        state.SkipWithError("no GL window");
        return;
    }
    for (int i = 0; i < 5; ++i) {  // warm-up
        render_thread_sync();
        render_thread_kick();
    }
    for (auto _ : state) {
        render_thread_sync();
        render_frame_swap();
        render_thread_kick();
        render_thread_sync();
        state.SetIterationTime(double(render_thread_frame_us()) * 1e-6);
    }
    render_thread_stop();
}

void BM_RenderEmptyFrame(benchmark::State& state) { run(state, no_passes); }
void BM_RenderFullScreenPassChain(benchmark::State& state) { run(state, pass_chain); }
BENCHMARK(BM_RenderEmptyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);
BENCHMARK(BM_RenderFullScreenPassChain)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);
}  // namespace

BENCHMARK_MAIN();
