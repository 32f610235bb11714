// Objects drawn per frame: N boxes of the demo robot set queued with put_obj_immediate
// (meshes) or put_obj (the set's display lists),
// drawn by kind 0 on the offscreen driver (1024x600) and finished with glFinish; the
// render side's time per frame (queue hand-over, sorting, materials, draws). The figure
// is the largest N whose frame stays within 8 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/dbhd.h"
#include "base/file.h"
#include "render/objdraw.h"
#include "model/objfile_write.h"
#include "render/objset.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"

namespace {
// Set only at the end of a start() that succeeded; later benchmarks then share the one window, GL
// state and loaded set.
bool g_ready = false;
constexpr int kBones = 88;

// Creates the missing parent directories, then writes the bytes in binary mode below the root's
// opt directory.
void write(const std::string& root, const std::string& rel, const std::vector<uint8_t>& b) {
    const std::filesystem::path p = root + "/opt/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Writes a one-set object database to a temporary root, opens the window and loads the set. The
// files must be written before objset_init and objset_load, and a GL context must be current
// before the renderer setup and the gl calls.
bool start() {
    if (g_ready) return true;
    char tmpl[] = "/tmp/qvd_objbench_XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs_init(root.c_str(), (root + "/extend").c_str());
    std::vector<ObjWriteObject> objs;
    DbhdEntries names;
    for (int k = 0; k < kBones; ++k) {
        ObjWriteObject o;
        o.name = "bone" + std::to_string(k);
        // Large enough to enclose the box even if 0.08 is its half-size: the corner would then lie
        // 0.08 * sqrt(3), about 0.139, from the centre.
        o.sphere[3] = 0.14f;
        o.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.08f, 0.08f, 0.08f));
        o.material_textures = {0};
        objs.push_back(o);
        names.emplace_back(o.name, k);
    }
    write(root, "rom/objset/objset.bin", objset_table_write({"robot"}));
    write(root, "rom/objset/robot_obj.bin", objfile_write(objs));
    write(root, "rom/objset/robot_tex.bin", objtex_write(1, {}));
    write(root, "rom/objset/objdb.bin", dbhd_write_hashed(names, 2));
    PlatWindowDesc d;
    d.width = 1024;
    d.height = 600;
    if (!plat_window_open(d) || !plat_gl_make_current_main()) return false;
    screen_init(8);
    renderer_setup();
    objset_init();
    objset_register_set(0);  // display lists for put_obj
    if (!objset_load(0)) return false;
    glViewport(0, 0, 1024, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At distance 8 this shows x from -8 to 8 and y from -4.8 to 4.8, so the grid of boxes below,
    // within 4 of the centre, lies inside the view.
    glFrustum(-0.1, 0.1, -0.06, 0.06, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A fourth component of 0 makes the light directional. GL transforms it by the current
    // modelview matrix, here the identity.
    const float dir[4] = {0.3f, 1, 0.5f, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    g_ready = true;
    return true;
}

template <bool kLists>
void BM_ObjectsPerFrame(benchmark::State& state) {
    if (!start()) {
        state.SkipWithError("no GL window");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Queuing is kept out of the figure; the clock runs only for the draw and its finish.
        state.PauseTiming();
        objdraw_reset();
        objdraw_state.view_sphere[3] = 0;
        objdraw_state.skip_stage_test = true;
        for (int i = 0; i < n; ++i) {
            float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            // Boxes fill a grid of 40 columns and 25 rows, with the translation in elements 3, 7
            // and 11. Box 45 is in column 5, row 1, at x = -3, y = -2.3, z = -8. After 1000 boxes
            // the grid would repeat one unit further back.
            m[3] = float(i % 40) * 0.2f - 4.f;
            m[7] = float((i / 40) % 25) * 0.2f - 2.5f;
            m[11] = -8.f - float(i / 1000);
            objdraw_set_matrix(m);
            objdraw_state.view_sphere[0] = m[3];
            objdraw_state.view_sphere[1] = m[7];
            objdraw_state.view_sphere[2] = m[11];
            objdraw_state.view_sphere[3] = 0.14f;
            if (kLists) put_obj(i % kBones);
            else put_obj_immediate(i % kBones);
        }
        // Hands the queued objects to the drawing side, so it must come before objdraw_draw_kind.
        objdraw_swap();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Waits for the clear to complete, so that its cost does not run into the timed part.
        glFinish();
        state.ResumeTiming();
        objdraw_draw_kind(0, 0, false);
        // Without this wait the time could end while GL work is still pending.
        glFinish();
        state.PauseTiming();
        objdraw_swap();
        state.ResumeTiming();
    }
    state.counters["objects"] = n;
}
// Wall time is used because waiting in glFinish need not show up as CPU time of the calling
// thread.
BENCHMARK(BM_ObjectsPerFrame<false>)->Name("BM_ObjectsPerFrame")->Arg(10)->Arg(20)->Arg(40)->Arg(60)->Arg(80)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjectsPerFrame<true>)->Name("BM_ObjectsPerFrameLists")->Arg(40)->Arg(60)->Arg(80)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
