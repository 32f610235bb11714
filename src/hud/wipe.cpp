// The screen wipe task.
#include "hud/wipe.h"

#include "base/task.h"
#include "base/task_open.h"
#include "core/frame_clock.h"
#include "sound/sound.h"

namespace {
// Gives null while the task is absent, not active or already closing, so the calls that go through
// it do nothing or answer false instead of touching its work.
WipeWork* find_work() {
    TaskInfo* t = find_task(kWipeTaskId);
    if (!t || !(t->flags & TASK_ACTIVE) || (t->flags & TASK_CLOSING)) return nullptr;
    return static_cast<WipeWork*>(t->work);
}
}  // namespace

const char* wipe_comp_name(int kind) {
    switch (kind) {
    case 1: return "kirikae";
    case 2: return "kirikae_cust";
    default: return "wipe01";
    }
}

void wipe_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(WipeWork)), kWipeTaskId, kWipeTaskId, 8,
                                 {wipe_init, wipe_update, wipe_exit, wipe_draw});
    if (!t) return;
}

WipeWork* wipe_work() { return find_work(); }

void wipe_start(int kind) {
    WipeWork* w = find_work();
    if (!w) return;
    w->state = WIPE_START;
    w->kind = kind;
}

// The first poll starts the wipe and answers true. Later polls answer true until the state is
// COVERED, then false. A caller must stop polling after that false: a poll during the uncovering
// answers true again, and one in the idle state starts another wipe.
bool wipe_cover(int kind) {
    WipeWork* w = find_work();
    if (!w) return false;
    if (w->state == WIPE_IDLE) {
        wipe_start(kind);
        return true;
    }
    return w->state != WIPE_COVERED;
}

bool wipe_is_covered() {
    WipeWork* w = find_work();
    return w && w->state == WIPE_COVERED;
}

bool wipe_is_active() {
    WipeWork* w = find_work();
    return w && w->state != WIPE_IDLE && w->state != 5;
}

void wipe_delay_draw() {
    // At one frame per update this skips two advances and the third goes through, since
    // wipe_update tests the hold before it reduces it.
    if (WipeWork* w = find_work()) w->hold = 2;
}

void wipe_init(void* p) {
    auto* w = static_cast<WipeWork*>(p);
    if (!w->composition) w->composition = aet_obj_create();
    w->layer = 25.0f;
    w->hold = 0;
}

void wipe_update(void* p) {
    auto* w = static_cast<WipeWork*>(p);
    if (w->state == WIPE_START) {
        aet_obj_setup_segment(kWipeLayout, 0, &w->composition, wipe_comp_name(w->kind), nullptr, "point", w->layer);
        w->state = WIPE_COVERING;
        snd_se_request_delayed(kWipeCue, kWipeCueDelay);
    }
    if (w->state == WIPE_COVERING) {
        // A missing composition counts as finished, so the wipe cannot hang on it. COVERED set
        // here passes over the else branch and lasts until the next update, which gives a polling
        // screen its moment to swap.
        if (!w->composition || aet_obj_is_finished(&w->composition)) w->state = WIPE_COVERED;
    } else if (w->state == WIPE_COVERED) {
        // Plays the second half, from the marker on, where the start played up to it.
        aet_obj_set_segment(&w->composition, "point", nullptr);
        w->state = WIPE_UNCOVERING;
    }
    if (w->state == WIPE_UNCOVERING) {
        if (!w->composition || aet_obj_is_finished(&w->composition)) {
            w->state = 0;
            aet_obj_stop(&w->composition);
        }
    }
    if (w->state != WIPE_IDLE && w->hold <= 0 && w->composition) aet_obj_update(w->composition);
    if (w->hold > 0) w->hold -= frames_elapsed();
}

void wipe_exit(void* p) {
    auto* w = static_cast<WipeWork*>(p);
    AetObj* o = w->composition;
    w->composition = nullptr;
    aet_obj_release(&o);
}

void wipe_draw(void* p) {
    auto* w = static_cast<WipeWork*>(p);
    if (w->state != WIPE_IDLE && w->composition) aet_obj_draw(w->composition);
}
