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
// Slots 0 and 1 of the EP screens: the looping gauge base and the EP plate under it, paused.
void gauge_base(AetSlot* slots, uint32_t layout);
// The sum of the five best EP of a 16-byte event entry.
int ep_sum(const uint8_t entry[16]);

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
    // The missing-results notice as states first..first+2, one step a frame: open, answered
    // or timed out, gone (then the countdown is 0 and the button active); then state `after`.
    void notice_steps(SevsWork* w, int first, int after);
    // The leaving states first and first+1: when the countdown has run out the button
    // leaves; once its animation has finished the screen accepts (state first+2, true in
    // that frame).
    bool leave_steps(SevsWork* w, int first);
    // The end: the notice and the window gone, the slots freed, the voices stopped.
    void release(AetSlot* slots, int n);

private:
    int notice_step(SevsWork* w, int step);
};
