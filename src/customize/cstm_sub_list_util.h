// Small slot steps shared by the sub-monitor's item list, its rows and the category select.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

namespace cstm_list_util {

constexpr uint32_t kLayout = 0x90006;
constexpr float kDepth = 19.0f;

inline bool bit(uint32_t w, int b) { return (w >> b) & 1u; }
// A slot's state word and spare word.
inline int state(const AetSlot& s) { return int(s.r0); }
inline void set_state(AetSlot& s, int v) { s.r0 = float(v); }
inline int spare(const AetSlot& s) { return int(s.r1); }
inline void set_spare(AetSlot& s, int v) { s.r1 = float(v); }
inline void set_loop(AetObj* o, bool on) {
    if (!o) return;
    if (on)
        o->flags |= AET_OBJ_LOOP;
    else
        o->flags &= ~AET_OBJ_LOOP;
}
inline void show(AetSlot& s, bool on) { aet_obj_set_visible(&s.obj, on); }
inline void place(AetSlot& s, float x, float y) {
    if (s.obj) s.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
    aet_obj_set_pos(&s.obj, x, y, 0);
}
inline void set_depth(AetSlot& s, float depth) {
    AetParam p;
    if (!aet_obj_get_params(&p, &s.obj)) return;
    p.priority = depth;
    aet_obj_set_params(&p, &s.obj);
}
// Sets a slot up with a composition of the robot layout, from `start` to `end` (null: the
// composition's ends), visible, drawn and updated.
inline void setup(AetSlot& s, const char* comp, const char* start = nullptr, const char* end = nullptr,
                  bool loop = true, float depth = kDepth) {
    if (!comp) return;
    const bool placed = s.obj && (s.obj->flags & AET_OBJ_ANCHOR_CENTRE);
    float pos[3] = {};
    if (placed) pos[0] = s.obj->pos[0], pos[1] = s.obj->pos[1];
    if (!aet_obj_setup_comp(kLayout, 0, &s.obj, comp, depth)) return;
    if (start || end) aet_obj_set_segment(&s.obj, start, end);
    set_loop(s.obj, loop);
    show(s, true);
    if (placed) place(s, pos[0], pos[1]);
    s.flags = AET_SLOT_DRAW | 0x2u;
}
inline void update_all(AetSlot* slots, int n) {
    for (int i = 0; i < n; ++i)
        if (slots[i].obj && (slots[i].flags & 0x2u)) aet_obj_update(slots[i].obj);
}

}  // namespace cstm_list_util

// The centre of a region node of the robot layout, truncated to whole pixels; false (and
// the outputs untouched) when the layout lacks it.
bool cstm_list_region_centre(const char* name, float* x, float* y);
