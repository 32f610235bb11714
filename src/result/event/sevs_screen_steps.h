// Steps the event screens share (inside result/event only): slot state words, set-ups, and
// the result screens' award window, missing-results notice, voice line and the frame-flag
// steps around the award window and the next button's leaving.
#pragma once
#include <cstdint>

#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"

struct PopupWindow;
struct SeedAwardWindow;

namespace sevs {

inline bool has(const AetSlot& s) { return s.obj && (s.obj->flags & AET_OBJ_SETUP); }
// A missing or failed object counts as finished.
inline bool finished(AetSlot& s) { return !has(s) || s.obj->failed || aet_obj_is_finished(&s.obj); }
inline int state_of(const AetSlot& s) { return int(s.r0); }
inline void set_state(AetSlot& s, int v) { s.r0 = float(v); }
void se(int32_t cue);
// Set up paused (whole composition, priority 7).
void paused(AetSlot& s, uint32_t layout, const char* comp);
// Intro then loop: from the start to "loop_st", then "loop_st".."loop_end" (priority 7).
void intro_loop(AetSlot& s, uint32_t layout, const char* comp);
void step_slots(AetSlot* slots, int n);
void draw_slots(AetSlot* slots, int n);
int frames();  // whole frames of this update

}  // namespace sevs

// The result screens' common parts.
class SevsAwardScreen : public SEVSBase {
public:
    ~SevsAwardScreen() override;

protected:
    SeedAwardWindow* seed = nullptr;
    PopupWindow* notice = nullptr;

    void open_seed();
    bool seed_idle() const;
    void update_seed();
    void draw_seed();
    void drop();  // the notice closed, the window ended and freed
    // The voice line on a free stream; the operator talks for its length, muted or not.
    static void voice(SevsWork* w, int32_t id);
    // The award step: the button stays off while the window shows, unless latched.
    void award_flags();
    // After the window: the button active again (restarted when latched).
    void after_window();
    // The missing-results notice, one step a frame from 0: open, answered or timed out,
    // gone (then the countdown is 0 and the button active). The next step; 3 when done.
    int notice_step(SevsWork* w, int step);
    // The leaving steps: when the countdown has run out the button leaves; once its
    // animation has finished the screen accepts. Each true in the frame it acts.
    bool end_when_counted(const SevsWork* w);
    bool accept_when_left();
};
