// Small steps every results page and window takes (inside result/ only): whether an
// animation slot is done, a touch region switched off and on and asked, the frame's ticks.
#pragma once
#include "core/frametiming.h"
#include "screens/screens_env.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace rsltui {

// A slot that holds nothing set up (or a failed object) counts as finished.
inline bool obj_done(const AetSlot& s) {
    return !s.obj || s.obj->failed || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj);
}
// A region switched off takes no hits and reads as not pressed.
inline void region_enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on)
        r->attr &= ~uint32_t(TOUCH_ATTR_NO_HITS);
    else
        r->attr |= TOUCH_ATTR_NO_HITS;
}
inline bool region_pressed(const TouchRegion* r) {
    return r && !(r->attr & TOUCH_ATTR_NO_HITS) && scr_region_pressed(r);
}
// Whole ticks the current frame stands for.
inline int elapsed() { return int(frame_step_scale); }

}  // namespace rsltui
