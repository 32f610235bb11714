// The General results page and the rematch choice.
#include "hud/wipe.h"
#include "result/results/rslt_general.h"

#include <algorithm>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "result/result_imports.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "score/score_tables.h"
#include "screens/gameseq/gsrw.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kFlowInLobby = 0x400000;
constexpr uint32_t kRegionOff = 0x20;

int follow_up() { return game_flow().notice_kind; }
// Kinds 0, 1, 3 and 4 carry the offer. Kind 2 gets neither the offer nor an error icon, and kinds
// from 5 up get the icon instead.
bool offered() {
    const int k = follow_up();
    return k < 5 && k != 2;
}

// Can be called repeatedly: the flag is cleared before the lobby is left, so the call from end()
// does nothing once a cancel has already left the room.
void leave_room() {
    GameFlowState& g = game_flow();
    if (!(g.flags & kFlowInLobby)) return;
    g.flags &= ~kFlowInLobby;
    result_imports().leave_lobby();
}

void setup_window(AetSlot& s, const char* comp, float prio) {
    aet_obj_setup_segment_loop(0x120001, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", prio);
    s.flags = 3;
}

// The loop flag has to go first so that the closing segment plays through once and slot_done can
// see it finish. Slots that were never set up are passed over, so callers need not know which
// windows were opened.
void close_segment(AetSlot& s) {
    if (!s.obj || !(s.obj->flags & AET_OBJ_SETUP)) return;
    s.obj->flags &= ~AET_OBJ_LOOP;
    aet_obj_set_segment(&s.obj, "loop_end", nullptr);
    aet_obj_resume(&s.obj);
}

// An empty, failed or never set up slot counts as done, otherwise state 2 of update would wait
// forever for a window that cannot finish.
bool slot_done(AetSlot& s) {
    return !s.obj || s.obj->failed || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj);
}

}  // namespace

uint32_t rslt_error_icon_sprite(int kind) {
    switch (kind) {
    case 8: return 0x40014A;
    case 9: return 0x40014C;
    case 10: {
        const GameFlowState& g = game_flow();
        // The sub type is bits 12 to 15 of the event code: 0x3000 gives 3, which can be live,
        // while 0x2000 gives 2 and always takes 0x40014D.
        const int sub = (g.event_code >> 12) & 0xF;
        const bool live = g.play_type == 6 && sub != 2 && sub != 5;
        return live && is_aether_battle() ? 0x40014E : 0x40014D;
    }
    case 11: return 0x400150;
    case 12: return 0x40014B;
    case 13: case 14: return 0x40014F;
    default: return 0x400149;
    }
}

bool rslt_cb_countdown(SprDraw* s, uintptr_t seconds) {
    const int v = int(intptr_t(seconds));
    if (v < 0) return true;  // "--": no digits
    rslt_draw_digits(s, std::min(v, 99), "%02d");
    return true;
}

bool rslt_cb_difficulty_icon(SprDraw* s, uintptr_t level) {
    static const uint32_t k[4] = {0x20155, 0x20154, 0x20157, 0x20156};
    // Anything past the table takes its last entry; a negative level cast to unsigned is huge and
    // lands there too.
    rslt_draw_sprite_shifted(s, k[std::min<uintptr_t>(level, 3)], 0);
    return true;
}

bool rslt_cb_error_icon(SprDraw* s, uintptr_t kind) {
    rslt_draw_sprite_shifted(s, rslt_error_icon_sprite(int(kind)), 0);
    return true;
}

void RsltModeGeneral::begin(RsltWork* w) {
    w->limit_frames = 600;
    w->lock_frames = 60;
    const bool offer = offered();
    // Without an offer the page starts in the waiting state and the frame's next button is brought
    // up at once; with one, that button waits until the choice window has closed.
    state = offer ? 0 : 3;
    // Both buttons get a neutral state and their objects even without an offer, because update,
    // draw and end handle them unconditionally.
    for (RsltButton* b : {&rematch_btn, &cancel_btn}) {
        b->state = -1;
        b->region = nullptr;
        b->decide = 0;
        aet_obj_ensure(&b->face.obj);
        aet_obj_ensure(&b->black.obj);
    }
    if (offer) {
        rslt_button_setup(1, &rematch_btn, "btn_rematch", "btn_black_rematch", "t_04");
        rslt_button_setup(0, &cancel_btn, "btn_cancel", "btn_black_cancel", "t_03");
        rslt_button_restart(&rematch_btn, 2);
        rslt_button_restart(&cancel_btn, 2);
    } else {
        rslt_button_restart(&w->frame.next, 2);
    }
    w->frame.hide_frame = 0;
    if (w->frame.op_region) w->frame.op_region->attr |= kRegionOff;
    if (w->myrank.details_region) w->myrank.details_region->attr |= kRegionOff;
    aet_obj_create_array(slots, 6);
    const int k = follow_up();
    if (offer) {
        setup_window(slots[0], "rematch_win", 21.0f);
        setup_window(slots[1], "time_base2", 21.0f);
        if (k == 4) setup_window(slots[2], "btn_mission", 21.0f);
    }
    if (k >= 5) {
        // Over the record window (20): its class columns reach the screen's bottom for rooms of
        // twelve a side, so no place of the page stays clear of it.
        setup_window(slots[3], "btn_black_error", 21.0f);
        aet_node_set_callback("error_DM", &slots[3].obj, rslt_cb_error_icon, uintptr_t(k));
    }
    if (is_coop_battle()) {
        aet_obj_setup_segment_loop(0x20064, AET_OBJ_LOOP, &slots[4].obj, "rematch_difficulty", nullptr, "loop_st",
                                   "loop_st", "loop_end", 8.0f);
        aet_node_set_callback("difficulty_DM", &slots[4].obj, rslt_cb_difficulty_icon, uintptr_t(coop_difficulty()));
        // Kind 3 also shows the band from this player's own stats beside the battle's difficulty.
        if (k == 3) {
            PlayerStats st;
            pdata_get_stats(st);
            aet_obj_setup_segment_loop(0x20064, AET_OBJ_LOOP, &slots[5].obj, "rematch_info", nullptr, "loop_st",
                                       "loop_st", "loop_end", 8.0f);
            aet_node_set_callback("difficulty_DM", &slots[5].obj, rslt_cb_difficulty_icon,
                                  uintptr_t(pdata_get_grade_band(st.b)));
        }
    }
    gsrw_open(0);
}

bool RsltModeGeneral::update(RsltWork* w) {
    RsltButton& next = w->frame.next;
    bool leave = false;
    // Running out of time during the offer counts as pressing cancel: the switch below picks up
    // state 2 in this same frame. Later on it leaves the page, but not while a button is still in
    // state 2.
    if (w->limit_frames <= 0) {
        if (state == 0) {
            cancel_btn.state = 2;
            cancel_btn.face.r3 = 0;
        } else if (next.state != 2 && rematch_btn.state != 2 && cancel_btn.state != 2) {
            leave = true;
        }
    }
    if (next.state == 3) leave = true;
    switch (state) {
    case 0:
        if (leave) {
            state = 3;
            break;
        }
        if (rematch_btn.state == 2) {
            w->rematch = 1;
            rslt_button_retire(&cancel_btn, w->lock_frames > 0);
            state = 1;
        }
        if (cancel_btn.state == 2) {
            rslt_button_retire(&rematch_btn, w->lock_frames > 0);
            state = 1;
        }
        break;
    // Waits for the chosen button to reach state 3. The room is left only here for a cancel, so a
    // rematch keeps its place in the lobby.
    case 1:
        if (leave) {
            state = 3;
        } else if (w->rematch ? rematch_btn.state == 3 : cancel_btn.state == 3) {
            if (!w->rematch) leave_room();
            state = 2;
        }
        break;
    case 2:
        if (leave) {
            state = 3;
        } else if (slot_done(slots[0])) {
            // The choice window has gone, so the next button comes up with a fresh 60-frame lock.
            rslt_button_restart(&next, 0);
            w->lock_frames = 60;
            if (w->rematch) w->myrank.rematch_timer_start = 1;
            state = 3;
        }
        break;
    case 3:
        // Also reached when the offer was cut short, so every button is retired and a chosen
        // rematch still gets its timer started. Zeroing the limit makes the countdown read 0
        // during the wipe.
        if (leave) {
            gsrw_request();
            rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
            rslt_button_retire(&rematch_btn, w->lock_frames > 0);
            rslt_button_retire(&cancel_btn, w->lock_frames > 0);
            if (w->rematch) w->myrank.rematch_timer_start = 1;
            w->limit_frames = 0;
            state = 4;
        }
        break;
    case 4: {
        // Polled every frame; the page is over once the wipe no longer reports itself busy.
        if (!wipe_cover(1)) state = 5;
        break;
    }
    default:
        break;
    }
    // Runs once per page, since repeating it would restart the closing segments each frame.
    // Testing the state instead of a transition also covers a jump straight from 0 to 3.
    if (state > 1 && !closing) {
        close_segment(slots[0]);
        close_segment(slots[1]);
        close_segment(slots[2]);
        closing = 1;
    }
    if (slots[1].obj && (slots[1].obj->flags & AET_OBJ_SETUP)) {
        // Whole seconds, rounded down: 90 frames show 1 and the last 59 show 0. The -1 draws no
        // digits.
        const int secs = w->no_countdown ? -1 : std::max(0, int(float(w->limit_frames) * (1.0f / 60.0f)));
        aet_node_set_callback("count_DM", &slots[1].obj, rslt_cb_countdown, uintptr_t(intptr_t(secs)));
    }
    for (AetSlot& s : slots)
        if (s.obj) aet_obj_update(s.obj);
    // Buttons step after the switch, so a press made here is acted on in the next frame.
    rslt_button_update(&rematch_btn, w);
    rslt_button_update(&cancel_btn, w);
    return state == 5;
}

void RsltModeGeneral::end(RsltWork* w) {
    // Catches pages that ended without a choice or without an offer; only a rematch stays in the
    // room.
    if (!w->rematch) leave_room();
    aet_obj_free_array(slots, 6);
    rslt_button_release(&rematch_btn);
    rslt_button_release(&cancel_btn);
    gsrw_close();
}

void RsltModeGeneral::draw(RsltWork*) {
    // Slot 2 is left out here and drawn last, so that it lies over the two buttons.
    for (int i : {0, 1, 3, 4, 5})
        if (slots[i].obj && (slots[i].flags & AET_SLOT_DRAW)) aet_obj_draw(slots[i].obj);
    rslt_button_draw(&rematch_btn);
    rslt_button_draw(&cancel_btn);
    if (slots[2].obj && (slots[2].flags & AET_SLOT_DRAW)) aet_obj_draw(slots[2].obj);
}
