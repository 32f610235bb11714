// The scene light state: which scene light entry the scene uses now (the default entry
// unless a change is pending), and the follow point that a vehicle ridden by this cabinet's
// player hands over. One task (id 32) keeps it; the blocks exist before start-up. Main thread.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct TaskInfo;

constexpr int SCENE_LIGHT_TASK_ID = 32;
constexpr int SCENE_LIGHT_TASK_PRIORITY = 5;
constexpr uint32_t SCENE_LIGHT_RIDDEN = 0x8;  // flag bit 3: this cabinet's player rides a vehicle

struct SceneLightStateEntry {
    uint32_t word = 0;  // 0: the default entry
};

struct SceneLightState {
    bool active = false;
    int32_t pending = 0;        // frames a change still waits; counted down by the task
    uint32_t current_word = 0;  // the word of the current entry
    const SceneLightStateEntry* current = nullptr;
    const SceneLightStateEntry* next = nullptr;  // the entry a pending change switches to
    Vec3 follow_pos{};
    bool follow_on = false;
    uint32_t flags = 0;
};

TaskInfo* scene_light_open();
SceneLightState& scene_light_state();
const SceneLightStateEntry& scene_light_default_entry();

bool scene_light_active();
int scene_light_pending();
// Clears the current entry and points it back at the default entry.
void scene_light_reset();
// A change of entry that takes effect after `frames` (0 or less: at once); a null entry is
// the default entry.
void scene_light_request(const SceneLightStateEntry* entry, int frames);

// The follow point: dropped by the refresh (a vehicle not ridden by this cabinet's player),
// set and switched on with the ridden flag by the vehicle this cabinet's player rides.
void scene_light_follow_refresh();
void scene_light_follow_set(const Vec3& pos);

// Task callbacks.
void scene_light_init();
void scene_light_update();
void scene_light_exit();
