// The scene light state task and its two blocks (the state and the default entry).
#include "render/scene_light.h"

#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "render/lifecycle.h"

namespace {
// Both blocks are built before start-up, so the state can be read before the task opens.
SceneLightStateEntry g_default;
SceneLightState g_state;

// The word is copied here, so a later change to the entry's own word shows up in current_word only
// at the next switch.
void point_at(const SceneLightStateEntry* e) {
    g_state.current = e ? e : &g_default;
    g_state.current_word = g_state.current->word;
}
}  // namespace

SceneLightState& scene_light_state() { return g_state; }
const SceneLightStateEntry& scene_light_default_entry() { return g_default; }

bool scene_light_active() { return g_state.active; }
int scene_light_pending() { return g_state.pending; }

void scene_light_reset() {
    g_state.current_word = 0;
    g_state.current = &g_default;
}

// The entry is kept by pointer, so it must outlive its use as the next or current entry. A new
// request replaces the one still waiting, and one with 0 frames or less also cancels it.
void scene_light_request(const SceneLightStateEntry* entry, int frames) {
    if (frames <= 0) {
        g_state.pending = 0;
        g_state.next = nullptr;
        point_at(entry);
        return;
    }
    g_state.next = entry;
    g_state.pending = frames;
}

// Only the switch and the flag are cleared; follow_pos keeps its last value, so check follow_on
// before reading it.
void scene_light_follow_refresh() {
    g_state.follow_on = false;
    g_state.flags &= ~SCENE_LIGHT_RIDDEN;
}

void scene_light_follow_set(const Vec3& pos) {
    g_state.follow_pos = pos;
    g_state.follow_on = true;
    g_state.flags |= SCENE_LIGHT_RIDDEN;
}

void scene_light_init() {
    g_state = SceneLightState{};
    g_state.active = true;
    scene_light_reset();
}

void scene_light_update() {
    if (!g_state.active || g_state.pending <= 0) return;
    // With frames = 2 the first update takes pending to 1 and returns, and the second takes it to
    // 0 and switches.
    if (--g_state.pending > 0) return;
    point_at(g_state.next);
    g_state.next = nullptr;
}

void scene_light_exit() {
    // Once inactive, updates return early, so a delayed request would wait until the next init,
    // which clears it.
    g_state.active = false;
    g_state.pending = 0;
    g_state.next = nullptr;
    scene_light_reset();
}

TaskInfo* scene_light_open() {
    TaskInfo* t = open_task_with(0, SCENE_LIGHT_TASK_ID, SCENE_LIGHT_TASK_ID, SCENE_LIGHT_TASK_PRIORITY,
                                 {[](void*) { scene_light_init(); }, [](void*) { scene_light_update(); },
                                  [](void*) { scene_light_exit(); }, nullptr}, "scene light", 11);
    if (!t) return nullptr;
    return t;
}

void scene_light_task_open() { scene_light_open(); }
