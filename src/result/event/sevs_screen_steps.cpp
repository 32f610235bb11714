// Steps the event screens share.
#include "result/result_imports.h"
#include "result/event/sevs_screen_steps.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/log.h"
#include "core/frametiming.h"
#include "hud/popup.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"

namespace {

// Supplies the event screens with slot helpers and gives SevsAwardScreen its multi-frame steps.
// Those steps keep no position of their own: notice_steps and leave_steps work on the screen's
// state number, counted from a first value the caller picks, so a screen must reserve those
// numbers. The award window and the notice belong to the screen and are let go through drop. A
// missing window, notice or frame counts as finished, so a failed creation does not hold a screen
// up.
constexpr const char* kMissingText =
    "サーバーから正しく結果を取得できませんでした。\n今回のプレイでは、結果判定を行いません。\n"
    "（結果判定が行われるまで、次のイベントには参加できません。） ";

void missing_text(SprDraw* box, uintptr_t) { rslt_cb_text(box, uintptr_t(kMissingText)); }

}  // namespace

namespace sevs {

void se(int32_t cue) {
    scr_se(cue);
}

void paused(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_comp(layout, 0, &s.obj, comp, 7.0f);
    aet_obj_pause(&s.obj);
    s.flags = 3;
}

void intro_loop(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_segment_loop(layout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", 7.0f);
    s.flags = 3;
}

// A slot is stepped by flag 2 and drawn by AET_SLOT_DRAW, independently of each other. Unlike
// draw_slots, this does not look at the object's failed mark.
void step_slots(AetSlot* slots, int n) {
    for (int i = 0; i < n; ++i)
        if ((slots[i].flags & 2) && slots[i].obj) aet_obj_update(slots[i].obj);
}

void draw_slots(AetSlot* slots, int n) {
    for (int i = 0; i < n; ++i)
        if ((slots[i].flags & AET_SLOT_DRAW) && slots[i].obj && !slots[i].obj->failed) aet_obj_draw(slots[i].obj);
}

// Rounds to the nearest whole frame, halves upward: 0.4 gives 0, 1.5 gives 2, and a negative scale
// gives 0, so a countdown is never raised by it.
int frames() {
    const int s = int(std::lround(frame_step_scale));
    return s < 0 ? 0 : s;
}

}  // namespace sevs

SevsAwardScreen::~SevsAwardScreen() { drop(); }

void SevsAwardScreen::open_seed() {
    if (!seed_window_create(&seed)) seed = nullptr;
}

// No window counts as idle, so a screen waiting on this goes on when open_seed has failed.
bool SevsAwardScreen::seed_idle() const { return !seed || seed->state == 0; }

void SevsAwardScreen::update_seed() {
    if (seed) seed_window_update(seed);
}

void SevsAwardScreen::draw_seed() {
    if (seed) seed_window_draw(seed);
}

// The window is ended, then destroyed, then deleted. Clearing the pointer lets release and the
// destructor both call this without freeing it twice.
void SevsAwardScreen::drop() {
    if (notice) popup_close(&notice);
    if (seed) {
        seed_window_end(seed);
        seed_window_destroy(seed);
        delete seed;
        seed = nullptr;
    }
}

void SevsAwardScreen::voice(SevsWork* w, int32_t id) {
    const ResultImports& l = result_imports();
    l.voice_play(id);
    w->talk_time = float(std::max(0, l.voice_length(id)));
}

void SevsAwardScreen::award_flags() {
    if (!frame) return;
    if (!(frame->flags & SEVS_F_LATCHED)) frame->flags |= SEVS_F_INACTIVE | SEVS_F_DIM;
    frame->flags |= SEVS_F_ACCEPTED;
}

void SevsAwardScreen::after_window() {
    if (!frame) return;
    if (frame->flags & SEVS_F_LATCHED) frame->flags |= SEVS_F_START;
    frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM | SEVS_F_ACCEPTED);
}

// Returns the step to be in next, with 3 meaning gone. A failed opening goes to step 2, which ends
// at once when there is no notice. A timeout only moves the cursor; the step changes on a later
// call, once the popup reports a result or closes.
int SevsAwardScreen::notice_step(SevsWork* w, int step) {
    switch (step) {
    case 0:
        if (!popup_open(&notice, 8, 0x21101, 10.0f)) {
            log_print(11, "sevs: the missing-results notice could not be opened\n");
            return 2;
        }
        popup_set_text_callback(&notice, missing_text, 0);
        popup_set_priority(&notice, 8.0f);
        return 1;
    case 1:
        if (!notice || popup_get_result(&notice) == 0 || notice->state >= 3) return 2;
        if (popup_is_timed_out(&notice)) popup_set_cursor(&notice, 4);
        return 1;
    default:
        if (!notice || notice->state == 4) {
            if (notice) popup_close(&notice);
            w->countdown = 0;
            if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
            return 3;
        }
        return 2;
    }
}

// With first 5 and after 9, state 6 runs step 1; a return of 2 gives state 7, and 3 gives state 9.
// Call it only in states first to first+2, since other numbers fall into the closing step.
void SevsAwardScreen::notice_steps(SevsWork* w, int first, int after) {
    const int next = notice_step(w, state - first);
    state = next == 3 ? after : first + next;
}

// Looks at the countdown and not at SEVS_F_PRESSED. Even without a frame it takes two calls,
// because the first only moves the state on.
bool SevsAwardScreen::leave_steps(SevsWork* w, int first) {
    if (state == first) {
        if (w->countdown > 0) return false;
        if (frame) frame->flags |= SEVS_F_END;
        state = first + 1;
        return false;
    }
    if (state != first + 1 || (frame && !(frame->flags & SEVS_F_DONE))) return false;
    if (frame) frame->flags |= SEVS_F_ACCEPTED;
    state = first + 2;
    return true;
}

void SevsAwardScreen::release(AetSlot* slots, int n) {
    drop();
    aet_obj_free_array(slots, n);
    adx_stop_voices();
}

void sevs::gauge_base(AetSlot* slots, uint32_t layout) {
    aet_obj_setup_comp(layout, AET_OBJ_LOOP, &slots[0].obj, "gauge_base", 7.0f);
    slots[0].flags = 3;
    paused(slots[1], layout, "get_ep_under");
}

// Bytes 14 and 15 are left out. The largest sum, 5 * 65535 = 327675, fits an int.
int sevs::ep_sum(const uint8_t entry[16]) {
    int sum = 0;
    for (int i = 0; i < 5; ++i) sum += bytes::get_u16le(entry + 4 + 2 * size_t(i));
    return sum;
}
