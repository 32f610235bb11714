// A scene player on a virtual clock: scene files written with our writer into a fresh file
// root as rom/as/<catalogue name>, the AutoScene task opened in a fresh task system, the
// real effect manager, the part routines counting their calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract/as_file.h"
#include "attract/as_work.h"
#include "support/effect_probe.h"

struct SceneCounters {
    int part_init = 0, part_exec = 0, part_exit = 0;
};
extern SceneCounters g_scene;

// The effect ids of every scene effect the effect manager lists (dead ones included), in
// spawn order.
std::vector<int> scene_effect_ids();

AsEvent as_event(int frame, int kind, int value, std::vector<int32_t> args = {});
AsEvent as_event_str(int frame, int kind, int value, const std::string& s, std::vector<int32_t> more = {});
// A scene of `frames` frames at 60 per second, sound names on, with no items.
AsScene as_scene(int frames);
// An item of kind 3 (events only) carrying `events`.
AsItem as_event_item(std::vector<AsEvent> events);
// A camera of id `id` with eight constant curves (eye at z = 10, look at the origin, 35 mm).
AsItem as_camera_item(int id);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `s` as scene `id`'s file.
    void write(int id, const AsScene& s);
    void write_bytes(int id, const std::vector<uint8_t>& bytes);
    // Writes a file the file layer reads as `rel` ("rom/...").
    void write_rom(const std::string& rel, const std::vector<uint8_t>& bytes);
    void update(int n = 1);
    AutoSceneWork* w() { return autoscene_work(); }
    ScopedEffects effects;  // the real effect manager
    std::string root;  // a fresh file root per test
};
