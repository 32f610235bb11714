/*
 * Builds scene data in memory and plays it through the real AutoScene task. Tests assemble an
 * AsScene from the item and event builders, serialise it to a file under a temporary root, then
 * step the task system by hand, so time passes only when update() is called. The part routines
 * only bump the shared g_scene counters.
 */
#include "scene_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "attract/cutscene_ops.h"
#include "base/file.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "hud/feed.h"
#include "effect/efc_scene.h"
#include "effect/effect.h"

SceneCounters g_scene;

namespace {
void part_init(AutoSceneWork*) { ++g_scene.part_init; }
void part_exec(AutoSceneWork*) { ++g_scene.part_exec; }
void part_exit(AutoSceneWork*) { ++g_scene.part_exit; }
}  // namespace

AsEvent as_event(int frame, int kind, int value, std::vector<int32_t> args) {
    AsEvent e;
    e.frame = frame;
    e.kind = kind;
    e.value = value;
    e.args = std::move(args);
    return e;
}

// args[0] is a zero that holds the string's place; the text itself travels in str4. Extra
// arguments therefore start at args[1]: more = {7, 8} gives args {0, 7, 8}.
AsEvent as_event_str(int frame, int kind, int value, const std::string& s, std::vector<int32_t> more) {
    AsEvent e = as_event(frame, kind, value, {0});
    e.args.insert(e.args.end(), more.begin(), more.end());
    e.str4 = s;
    e.has_str4 = true;
    return e;
}

AsScene as_scene(int frames) {
    AsScene s;
    s.flags = AS_FLAG_SOUND_NAMES;
    s.frame_count = frames;
    s.frame_rate = 60.0f;
    s.name = "S010A";
    s.has_name = true;
    return s;
}

AsItem as_event_item(std::vector<AsEvent> events) {
    AsItem it;
    it.kind = 3;
    it.has_events = true;
    it.events = std::move(events);
    return it;
}

AsItem as_camera_item(int id) {
    AsItem it;
    it.kind = AS_ITEM_CAMERA;
    it.camera.id = id;
    it.camera.aperture = 1.417f;
    const float v[8] = {0, 2, 10, 0, 0, 0, 0, 35};
    for (float x : v) it.camera.curves.push_back(as_curve_const(x));
    return it;
}

// The cast yields null for effects of other types, which are skipped, so an index here is not an
// index into the manager's list.
std::vector<int> scene_effect_ids() {
    std::vector<int> ids;
    for (int i = 0; i < effect_count(); ++i)
        if (auto* e = dynamic_cast<EfcAs*>(effect_listed(i))) ids.push_back(e->args.emitter);
    return ids;
}

void SceneTest::SetUp() {
    // The counters are global and would otherwise carry over from the previous test.
    g_scene = SceneCounters{};
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/qvd-attract-XXXXXX";
    root = mkdtemp(tmpl);
    fs_init(root.c_str(), root.c_str());
    frame_step_scale = 1;
    frame_speed_factor = 1;
    hud_set_overlay_opacity(1.0f);
    mtx_init();
    task_system_init();
    // Count the part routines of every group.
    for (int g = 0; g < AUTOSCENE_PART_GROUPS; ++g) autoscene_install_part_group(g, part_init, part_exec, nullptr, part_exit);
    autoscene_create_task();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(autoscene_work(), nullptr);
}

void SceneTest::TearDown() {
    // Tasks are closed while the file root still exists.
    close_all_tasks();
    frame_step_scale = 1;
    frame_speed_factor = 1;
    hud_set_overlay_opacity(1.0f);
    game_flow().stage_id = 0;
    // With an error code remove_all reports failure instead of throwing, so a leftover directory
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void SceneTest::write(int id, const AsScene& s) { write_bytes(id, as_scene_write(s)); }

void SceneTest::write_bytes(int id, const std::vector<uint8_t>& bytes) {
    write_rom(std::string("rom/as/") + autoscene_scene_file(id), bytes);
}

void SceneTest::write_rom(const std::string& rel, const std::vector<uint8_t>& bytes) {
    // rel must stay relative: an absolute path would replace the root in this join.
    const std::filesystem::path p = std::filesystem::path(root) / "opt" / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the data is flushed before the
    // next update; an existing file is truncated.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SceneTest::update(int n) {
    for (int i = 0; i < n; ++i) run_tasks();
}
