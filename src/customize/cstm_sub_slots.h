// Slot steps the sub-monitor's modes share: a slot's step word, its depth, looping and
// centred placement, and the buttons' usual segment plays.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

namespace cstm_sub_slots {

inline int step_of(const AetSlot& s) { return int(s.r0); }
inline void set_step(AetSlot& s, int v) { s.r0 = float(v); }
inline void set_depth(AetSlot& s, float depth) {
    AetParam p;
    if (!aet_obj_get_params(&p, &s.obj)) return;
    p.priority = depth;
    aet_obj_set_params(&p, &s.obj);
}
inline void set_loop(AetObj* o, bool on) {
    if (!o) return;
    if (on) o->flags |= AET_OBJ_LOOP;
    else o->flags &= ~AET_OBJ_LOOP;
}
inline void place(AetObj** o, float x, float y) {
    if (*o) (*o)->flags |= AET_OBJ_ANCHOR_CENTRE;
    aet_obj_set_pos(o, x, y, 0);
}
// The decide / back / done buttons: the "pressed" tail once, then the idle loop again.
inline void two_state_button(AetSlot& s, bool pressed) {
    if (step_of(s) == 0) {
        if (!pressed) return;
        aet_obj_set_segment(&s.obj, "loop_end", "end");
        set_loop(s.obj, false);
        set_step(s, 1);
    } else if (!s.obj || aet_obj_is_finished(&s.obj)) {
        aet_obj_set_segment_loop(&s.obj, "loop_st", "loop_end", "loop_st", "loop_end");
        set_loop(s.obj, true);
        set_step(s, 0);
    }
}
// An arrow replays "on" to the end, then loops start to "on".
inline void replay_arrow(AetSlot& s) {
    aet_obj_set_segment_loop(&s.obj, "on", nullptr, nullptr, "on");
    set_loop(s.obj, true);
}
inline void replay_cursor(AetSlot& s) {
    aet_obj_set_segment_loop(&s.obj, nullptr, "loop_st", "loop_st", "loop_end");
    set_loop(s.obj, true);
}
// Highlight buttons: the chosen one plays `on`.."on_end" and loops "on_end".."end"; the
// others return from the start to `on`.
inline void highlight(AetSlot& s, const char* on) {
    aet_obj_set_segment_loop(&s.obj, on, "on_end", "on_end", nullptr);
    set_loop(s.obj, true);
    set_step(s, 1);
}
inline void unhighlight(AetSlot& s, const char* on) {
    if (step_of(s) != 1) return;
    aet_obj_set_segment(&s.obj, nullptr, on);
    set_loop(s.obj, false);
    set_step(s, 0);
}

}  // namespace cstm_sub_slots

// The centre of region node `name` of a layout's "region" composition, truncated to whole
// pixels; false (and the outputs untouched) when the layout lacks it.
bool cstm_region_centre(uint32_t layout, const char* name, float* x, float* y);
