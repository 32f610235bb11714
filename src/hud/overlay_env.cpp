/*
 * Gives the HUD widgets one place to reach sound, tasks, credits, frame timing and layout objects,
 * mostly through thin forwards. Cues go either to an installed sink or to the sound layer, and the
 * looping cues share a table of 16 handles on top of that choice. The layout helpers work
 * together: a composition is started as a loop, then played out with the loop flag cleared, then
 * polled until it is done.
 */
#include "hud/overlay_env.h"

#include "base/task.h"

#include "card/card_services.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "core/launch.h"
#include "kulib/credit.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/touch.h"

namespace {
std::function<void(int32_t, uint32_t)> g_sink;
}

void hud_cue(int32_t cue, uint32_t flags) {
    if (g_sink) {
        g_sink(cue, flags);
        return;
    }
    snd_se_request(cue, 1.0f, flags, 0.0f, 0.0f);
}

void hud_set_cue_sink(std::function<void(int32_t, uint32_t)> sink) { g_sink = std::move(sink); }

bool hud_error_pending() { return launch_block.error_code != 0; }
bool hud_gp_purchase_allowed() { return (op_setting_flags() & 0x8u) != 0; }
int hud_gp_credit_state() { return kuCreditGetCostState(0, 4); }
int hud_game_points() { return int(pdata_get_game_points()); }

int hud_frames_elapsed() {
    const int n = int(frame_step_scale);
    // The step scale is truncated, so 2.9 gives 2 and 0.5 would give 0; the minimum of 1 keeps
    // countdowns moving.
    return n < 1 ? 1 : n;
}

float hud_frame_rate() { return nominal_fps > 0 ? nominal_fps : 60.0f; }
int hud_frames(float seconds) { return int(hud_frame_rate() * seconds); }

TaskInfo* hud_task_open_now(int tid, int priority, TaskFunc init, TaskFunc update, TaskFunc exit, TaskFunc draw) {
    TaskInfo* t = open_task(16, tid, tid, priority);
    // A record no longer waiting for its init is returned as it is, with its callbacks untouched
    // and no second init.
    if (t && (t->flags & TASK_INIT_PENDING)) {
        t->init = init;
        t->update = update;
        t->exit = exit;
        t->draw = draw;
        task_init_now(t);
    }
    return t;
}
bool hud_sprite_bank_ready(int bank) { return spr_bank_sprite_count(bank) > 0; }

bool hud_loop_in(AetObj** slot, uint32_t layout, const char* comp, float priority) {
    if (!aet_obj_setup_segment_loop(layout, 0, slot, comp, nullptr, "loop_st", "loop_st", "loop_end", priority))
        return false;
    (*slot)->flags |= AET_OBJ_LOOP;
    return true;
}

// The loop flag is cleared first so that the closing segment plays once.
bool hud_play_out(AetObj** slot) {
    if (!slot || !*slot) return false;
    (*slot)->flags &= ~uint32_t(AET_OBJ_LOOP);
    return aet_obj_set_segment(slot, "loop_end", nullptr);
}

bool hud_play_segment(AetObj** slot, const char* start, const char* end) {
    if (!slot || !*slot) return false;
    (*slot)->flags &= ~uint32_t(AET_OBJ_LOOP);
    return aet_obj_set_segment(slot, start, end);
}

// A stopped, never set-up or failed (layout missing) object counts as done too.
bool hud_obj_done(AetObj* const* slot) {
    return !slot || !*slot || (*slot)->flags == 0 || (*slot)->failed || aet_obj_is_finished(slot);
}

bool hud_region_completed(const TouchRegion* r) {
    return r && (r->state & TOUCH_RELEASED) && (r->prev_state & TOUCH_HELD_INSIDE);
}

namespace {
SoundRequest* g_loops[16] = {};
int32_t g_loop_cues[16] = {};
}  // namespace

int hud_cue_loop_start(int32_t cue) {
    for (int i = 0; i < 16; ++i) {
        // Both arrays are checked because under a sink no request exists and only the cue marks
        // the handle as taken.
        if (g_loops[i] || g_loop_cues[i]) continue;
        g_loop_cues[i] = cue;
        if (g_sink) {
            g_sink(cue, HUD_CUE_LOOP);
            return i;
        }
        g_loops[i] = snd_se_request(cue, 1.0f, SND_PROTECTED, 0.0f, 0.0f);
        if (g_loops[i]) snd_handle_hold(g_loops[i]);
        return i;
    }
    return -1;
}

void hud_cue_loop_stop(int& handle) {
    if (handle < 0 || handle >= 16) {
        handle = -1;
        return;
    }
    // The sink needs the cue, so this comes before the entry is cleared.
    if (g_sink) g_sink(g_loop_cues[handle], HUD_CUE_STOP);
    if (g_loops[handle]) snd_handle_release(&g_loops[handle]);  // stops it, then lets go
    g_loops[handle] = nullptr;
    g_loop_cues[handle] = 0;
    handle = -1;
}

void hud_cue_loop_volume(int handle, float volume) {
    if (handle < 0 || handle >= 16 || !g_loop_cues[handle]) return;
    // Clamping keeps the percentage within 0..100, clear of the flag bits it is combined with. A
    // volume of 0.756 is sent as 76.
    volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    if (g_sink) {
        g_sink(g_loop_cues[handle], HUD_CUE_VOLUME | uint32_t(volume * 100.0f + 0.5f));
        return;
    }
    if (g_loops[handle]) snd_handle_set_volume_pan(g_loops[handle], volume, 0.0f);
}
