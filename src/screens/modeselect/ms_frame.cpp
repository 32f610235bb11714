// The mode-select screens' shared frame and operator.
#include "screens/modeselect/ms_frame.h"

#include "card/card_services.h"
#include "core/gameflow.h"
#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_callbacks.h"

namespace {

constexpr uint32_t kFrameLayout = 0x120001;
constexpr uint32_t kCardPlay = 0x1000000;
constexpr float kPriority = 7.0f;

// A composition the layout lacks leaves the slot empty, so nothing waits for it.
void loop(AetSlot& s, const char* comp) {
    // Both segment pairs are the same, so the part plays from loop_st to loop_end and repeats from
    // there. It stays in that loop until something sets another segment, as the closing code in
    // ms_frame_update does with loop_end to end.
    if (!aet_obj_setup_segment_loop(kFrameLayout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end",
                                    kPriority)) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
}

// The sprite id travels inside the callback argument itself, so there is no storage that must
// outlive the layout object.
bool title_sprite_cb(SprDraw* s, uintptr_t id) {
    if (s) aet_node_draw_sprite(nullptr, s, uint32_t(id));
    return true;
}

}  // namespace

void ms_frame_begin(MsFrame& f, AetSlot* slots, ModeSelectWork* w, int balloon, uint32_t title_sprite, int voice_frames) {
    f = MsFrame{};
    f.s = slots;
    // With null slots f.s stays null: ms_frame_update then returns at once and
    // ms_frame_operator_closed reports true, so a screen without a frame never waits for it.
    if (!slots) return;
    static const char* const kComps[MS_FRAME_SLOTS] = {"hedda_base", "time_base",  "mugen",    "title_base",
                                                       "ope01_loop", "ope01_talk", nullptr,    "hukidasi",
                                                       nullptr,      nullptr,      "title_text"};
    // The table follows the order of MsFrameSlot. The null entries are the touch, warning and
    // consumption slots, which ms_frame_update fills when they are needed.
    for (int i = 0; i < MS_FRAME_SLOTS; ++i)
        if (kComps[i]) loop(slots[i], kComps[i]);
    if (slots[MS_FRAME_BALLOON].obj)
        aet_node_set_callback("hukidasi_DM", &slots[MS_FRAME_BALLOON].obj, aet_cb_balloon_text, uintptr_t(balloon));
    if (slots[MS_FRAME_TITLE_TEXT].obj)
        aet_node_set_callback("title_txt_DM", &slots[MS_FRAME_TITLE_TEXT].obj, title_sprite_cb, uintptr_t(title_sprite));
    f.voice_left = float(voice_frames > 0 ? voice_frames : 0);
    // This first step already takes one frame off voice_left, so a voice_frames of 1 ends as 0 and
    // the talk starts out hidden.
    ms_frame_update(f, w, false, false);
}

void ms_frame_update(MsFrame& f, ModeSelectWork* w, bool op_touched, bool may_close) {
    AetSlot* s = f.s;
    if (!s || !w) return;
    // The callback argument carries the value, so it is set again on each update. Clamping at 0
    // keeps a negative time from turning into a huge unsigned number.
    if (s[MS_FRAME_TIME].obj)
        aet_node_set_callback("count_DM", &s[MS_FRAME_TIME].obj, aet_cb_seconds, uintptr_t(w->select_time > 0 ? w->select_time : 0));
    if (s[MS_FRAME_MUGEN].obj) aet_obj_set_visible(&s[MS_FRAME_MUGEN].obj, w->timer_hold2 != 0);
    // The operator talks while her voice plays; the talk pauses at its end and hides.
    if (f.voice_left > 0) f.voice_left -= 1.0f;
    if (AetSlot& talk = s[MS_FRAME_OPE_TALK]; talk.obj) {
        const bool talking = f.voice_left > 0;
        if (talking)
            aet_obj_resume(&talk.obj);
        else
            aet_obj_pause(&talk.obj);
        aet_obj_set_visible(&talk.obj, talking);
    }
    AetSlot& touch = s[MS_FRAME_OPE_TOUCH];
    if (op_touched) {
        if (aet_obj_setup_comp(kFrameLayout, 0, &touch.obj, "ope01_touch", kPriority))
            touch.flags |= AET_SLOT_DRAW;
    }
    // The touch reaction plays once. Releasing it at its end empties the slot and stops its
    // drawing until the next touch.
    if (touch.obj && aet_obj_is_finished(&touch.obj)) {
        aet_obj_release(&touch.obj);
        touch.flags &= ~uint32_t(AET_SLOT_DRAW);
    }
    // The countdown warning, hidden while the time is held.
    countdown_warning_step(s[MS_FRAME_WARNING], f.countdown, float(w->select_time) * (1.0f / 60.0f));
    if (s[MS_FRAME_WARNING].obj) aet_obj_set_visible(&s[MS_FRAME_WARNING].obj, !w->timer_hold);
    // The consumption notice once the free time has run out.
    AetSlot& cons = s[MS_FRAME_CONSUMPTION];
    // An empty slot counts as closed, so a notice whose composition could not be set up does not
    // hold the state machine in a closing state.
    const bool closed = !cons.obj || aet_obj_is_finished(&cons.obj);
    // The step returns an action only on the call where its state changes, so each loop or closing
    // segment is started once and not on every frame.
    switch (ms_consumption_step(f.consumption, w->timer_hold != 0, w->select_time <= 0,
                                (game_flow().flags & kCardPlay) != 0, pdata_get_free_time(), closed)) {
    case MS_CONS_PLAY_SST: loop(cons, "cons_sst"); break;
    case MS_CONS_PLAY_GP: loop(cons, "cons_gp"); break;
    case MS_CONS_CLOSE_SST:
    case MS_CONS_CLOSE:
        if (cons.obj) aet_obj_set_segment(&cons.obj, "loop_end", "end");
        break;
    default: break;
    }
    // The closing parts, once.
    if (w->timer_hold && may_close && !f.closing) {
        f.closing = true;
        for (int i : {MS_FRAME_HEADER, MS_FRAME_TIME, MS_FRAME_MUGEN, MS_FRAME_TITLE, MS_FRAME_OPE_LOOP, MS_FRAME_BALLOON})
            if (s[i].obj) aet_obj_set_segment(&s[i].obj, "loop_end", "end");
    }
}

bool ms_frame_operator_closed(const MsFrame& f) {
    if (!f.s) return true;
    AetObj* const* o = &f.s[MS_FRAME_OPE_LOOP].obj;
    // While the operator exists this stays false until closing is set, so a caller that waits on
    // it must also pass may_close to ms_frame_update during the timer hold.
    return !*o || (f.closing && (aet_obj_is_finished(o) || !aet_obj_is_active(o)));
}
