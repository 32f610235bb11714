// The target-info list of a full battle, per frame: 24 robots moving and 64 objects (16
// machines, 32 items, 8 control points, 8 plants) placed, faded and queued (the task's
// update and draw passes) as the battle runs them each frame; the main thread's share of
// a 16.7 ms frame. Queue only: no GL, the sprite banks are not loaded; the layouts are
// the demo art written into a scratch root.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/base_imports.h"
#include "base/file.h"
#include "base/geom_project.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "hud/tgif.h"
#include "hud/tgif_art.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"

namespace {

// An identity view with a focal length of 900 on a 1280 x 768 screen.
void camera(GeomCamera* out) {
    *out = GeomCamera{};
    out->focal = 900;
    out->width = 1280;
    out->height = 768;
}

Vec3 g_points[128];
int g_frame = 0;


void world(int frame) {
    for (int i = 0; i < 128; ++i) {
        const float a = 0.01f * float(frame) + float(i);
        const float r = 20.0f + float(i % 16) * 25.0f;
        g_points[i] = {r * std::cos(a), 0.0f, -30.0f - r * std::fabs(std::sin(a))};
    }
}

void BM_TargetInfoFrame(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "qvd_tgif_bench";
    std::filesystem::create_directories(root / "opt" / "rom" / "2d");
    {
        const std::vector<uint8_t> bytes = aet_write(tgif_art_layout_bank({}));
        std::ofstream(root / "opt" / "rom" / "2d" / kAetBankNames[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs_init(root.c_str(), root.c_str());
    mtx_init();
    aet_banks_reset();
    aet_load_bank(2);
    task_system_init();
    void (*saved_camera)(GeomCamera*) = base_imports().camera;
    base_imports().camera = camera;
    // The list reads handles' points from their owners, which hold no records here: each
    // frame writes every entry's world point itself below.
    tgif_task_open();
    world(0);
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.life = 0.8f;
    d.item_sprite = -1;
    d.robot.candidate = d.robot.locked = d.robot.released = -1;
    d.robot.request_icon = d.robot.targeted_player = -1;
    for (int i = 0; i < 24; ++i) {
        d.team = i % 2;
        d.display_flags = TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN | (i == 0 ? TGIF_DF_OWN : 0u);
        tgif_set_target(TGIF_ROBOT, i, &d);
    }
    d.display_flags = TGIF_DF_SHOWN;
    for (int i = 0; i < 16; ++i) tgif_set_target(TGIF_MACHINE, 24 + i, &d);
    for (int i = 0; i < 32; ++i) tgif_set_target(TGIF_SUPPORT_ITEM, 40 + i, &d);
    for (int i = 0; i < 8; ++i) tgif_set_target(TGIF_CONTROL_POINT, 72 + i, &d);
    for (int i = 0; i < 8; ++i) tgif_set_target(TGIF_PLANT, 80 + i, &d);
    for (auto _ : state) {
        world(++g_frame);
        for (int i = 0; i < tgif_count(); ++i) {
            TargetInfo* e = tgif_entry(i);
            const Vec3& p = g_points[e->id & 0x7F];
            e->desc.world_point[0] = p.x, e->desc.world_point[1] = p.y, e->desc.world_point[2] = p.z;
        }
        tgif_task_update(nullptr);
        spr_queue_reset();
        tgif_task_draw(nullptr);
        spr_frame_swap();
    }
    state.counters["entries"] = double(tgif_count());
    close_all_tasks();
    base_imports().camera = saved_camera;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_TargetInfoFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
