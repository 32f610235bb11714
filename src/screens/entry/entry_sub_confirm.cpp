// The PIN keypad and the registration / re-issue confirmation of the entry's touch screen.
#include "screens/entry/entry_sub_confirm.h"

#include <algorithm>
#include <cstdio>

#include "core/frametiming.h"
#include "hud/overlay_env.h"
#include "ui2d/aet.h"

namespace {

// The same value as the common frame's base; the cancel button uses the panel's 20 instead.
constexpr float kPrio = 7.0f;
constexpr float kCancelPrio = 20.0f;
// Text alignment bits of the text printer: centred horizontally, at the bottom.
constexpr uint32_t kAlignCentre = 0x1;
constexpr uint32_t kAlignBottom = 0x10;

// Called from the destructors, for slots that may never have received an object.
void slot_free(AetSlot& s) { aet_obj_release(&s.obj); }
void slot_step(AetSlot& s) {
    if ((s.flags & 2) && s.obj) aet_obj_update(s.obj);
}
void slot_draw(AetSlot& s) {
    if (s.obj) aet_obj_draw(s.obj);
}
// Set-up helpers: the slot counts as set up (drawn and stepped) only when its object exists.
bool play_loop(AetSlot& s, uint32_t layout, const char* comp, float prio) {
    s.flags = 3;
    if (!aet_obj_setup_comp(layout, 0, &s.obj, comp, prio)) return false;
    s.obj->flags |= AET_OBJ_LOOP;
    return true;
}
// Plays once from the start up to the given label; no loop flag is set, so the object rests there
// until another segment is chosen.
bool play_to(AetSlot& s, uint32_t layout, const char* comp, const char* end, float prio) {
    s.flags = 3;
    return aet_obj_setup_segment(layout, 0, &s.obj, comp, nullptr, end, prio);
}
bool intro_loop(AetSlot& s, uint32_t layout, const char* comp, float prio) {
    s.flags = 3;
    return hud_loop_in(&s.obj, layout, comp, prio);
}
// Intro, then it holds at "loop_st".
bool intro_stop(AetSlot& s, uint32_t layout, const char* comp, float prio) {
    s.flags = 3;
    return aet_obj_setup_segment(layout, 0, &s.obj, comp, nullptr, "loop_st", prio);
}
// A segment change on an object whose set-up failed would clear its finished state for
// good (it never steps again), so a waiting screen would hang: such objects are left alone.
bool usable(AetObj* const* slot) { return slot && *slot && !(*slot)->failed; }
void play_out(AetObj** slot) {
    if (usable(slot)) hud_play_out(slot);
}
void play_segment(AetObj** slot, const char* start, const char* end) {
    if (usable(slot)) hud_play_segment(slot, start, end);
}
// Goes over to the body between "loop_st" and "loop_end" and sets the loop flag, which objects
// made by play_to or intro_stop do not have yet.
void loop_body(AetSlot& s) {
    if (!usable(&s.obj)) return;
    aet_obj_set_segment_loop(&s.obj, "loop_st", "loop_end", "loop_st", "loop_end");
    s.obj->flags |= AET_OBJ_LOOP;
}

// Starts from the current node's parameters, so whatever is not set here still comes from the
// layout.
AetNodeParams text_params(float size, uint32_t colour, uint32_t align) {
    AetNode* n = aet_current_node();
    AetNodeParams p = n ? n->params : AetNodeParams{};
    p.font = 10;
    p.size = size;
    p.color = colour;
    p.align = align;
    return p;
}

// 0 stands for the registration and 1 for the re-issue. Clamping keeps each table lookup below in
// range, whatever index comes in.
int32_t clamp_index(int32_t i) { return std::clamp(i, 0, 1); }

// Puts the number together byte by byte, lowest first, so neither the block's alignment nor the
// machine's byte order matters: 0A 00 00 00 gives 10.
int32_t read_le32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
// Field k (0..8) of the application time: eight in the identification block, the ninth
// is the word.
int32_t time_field(const EntryStatus& s, int k) {
    // Field k starts at byte 4 * k, so field 5 covers bytes 20..23. The fields run as in std::tm:
    // seconds, minutes, hours, day, month from 0, year from 1900.
    if (k < 8) return read_le32(s.card_id_block + 4 * k);
    return s.card_id_word;
}

// Four names per text index, in the order running, done, cancel running, cancel done.
// confirm_status_comp and result_index both count on this order.
const char* const kStatusComps[8] = {
    "orvix_regist", "orvix_registed", "orvix_regist_cancel", "orvix_regist_canceled",
    "card_reissue", "card_reissued",  "card_reissue_cancel", "card_reissue_canceled",
};
// Region i is a place on the pad, not a digit: the digit shown there comes from keypad_digits[i].
const char* const kKeyRegions[10] = {"t_a", "t_b", "t_c", "t_d", "t_e", "t_f", "t_g", "t_h", "t_i", "t_j"};

}  // namespace

// ---- Texts and node callbacks.
void confirm_text_a(char* out, size_t size, int32_t index, const EntryStatus& s) {
    if (!out || size == 0) return;
    static const char* const kFormats[2] = {
        "このカードは、現在Orvixへ登録申請されています。\n申請日時： %04d/%02d/%02d %02d:%02d:%02d",
        "このカードは、現在カード再発行先に申請されています。\n申請日時： %04d/%02d/%02d %02d:%02d:%02d",
    };
    // Widened before the offsets so a hostile card cannot overflow the sums.
    const long long year = (long long)time_field(s, 5) + 1900, month = (long long)time_field(s, 4) + 1;
    // The clamps bring year and month back into int range before the cast and limit their printed
    // width. A stored month of 0 prints as 01. Longer output is cut at size by snprintf.
    std::snprintf(out, size, kFormats[clamp_index(index)], int(std::clamp<long long>(year, -9999, 99999)),
                  int(std::clamp<long long>(month, -99, 999)), time_field(s, 3), time_field(s, 2), time_field(s, 1),
                  time_field(s, 0));
}
const char* confirm_title_b(int32_t index) {
    return clamp_index(index) == 0 ? "Orvixに登録してもよろしいですか？" : "再発行手続きを行ってもよろしいですか？";
}
// Both confirmations share this warning, so the index is not used.
const char* confirm_text_b(int32_t) { return "！！注意！！\n不明な点がある場合は、「いいえ」を選択してください。"; }
const char* confirm_status_comp(int32_t index, int32_t step) {
    if (step < 0 || step > 3) return "";
    // Index 1 with step 2 gives entry 6, "card_reissue_cancel".
    return kStatusComps[clamp_index(index) * 4 + step];
}

bool confirm_cb_text_a(SprDraw* node, uintptr_t screen) {
    // The argument is the screen object itself, so the text follows its current text_index and
    // status. The frame that holds the callback is released in the screen's destructor and so does
    // not outlive it.
    const EntrySubConfirm* c = reinterpret_cast<const EntrySubConfirm*>(screen);
    if (!node || !c || !c->source) return true;
    char text[256];
    confirm_text_a(text, sizeof text, c->text_index, *c->source);
    AetNodeParams p = text_params(20.0f, 0xFFFFFFFFu, kAlignCentre);
    p.spacing_y = 10.0f;
    aet_node_draw_text(&p, text, node);
    return true;
}
bool confirm_cb_title_b(SprDraw* node, uintptr_t screen) {
    const EntrySubConfirm* c = reinterpret_cast<const EntrySubConfirm*>(screen);
    if (!node || !c) return true;
    AetNodeParams p = text_params(20.0f, 0xFFFFFFFFu, kAlignCentre);
    p.spacing_y = 10.0f;
    aet_node_draw_text(&p, confirm_title_b(c->text_index), node);
    return true;
}
bool confirm_cb_text_b(SprDraw* node, uintptr_t screen) {
    const EntrySubConfirm* c = reinterpret_cast<const EntrySubConfirm*>(screen);
    if (!node || !c) return true;
    AetNodeParams p = text_params(20.0f, 0xFFFF0000u, kAlignCentre);
    p.spacing_y = 10.0f;
    aet_node_draw_text(&p, confirm_text_b(c->text_index), node);
    return true;
}
bool pin_cb_star(SprDraw* node, uintptr_t entered_digit) {
    // Points at one place of the monitor's status block, so a digit entered or cleared there shows
    // in the next draw without a new binding.
    const int32_t* d = reinterpret_cast<const int32_t*>(entered_digit);
    // An empty place shows nothing; the digit itself is never drawn.
    if (!node || !d || *d == -1) return true;
    const AetNodeParams p = text_params(60.0f, 0xFFFFFFFFu, kAlignCentre | kAlignBottom);
    aet_node_draw_text(&p, "*", node);
    return true;
}
bool pin_cb_digit(SprDraw* node, uintptr_t key_digit) {
    const int32_t* d = reinterpret_cast<const int32_t*>(key_digit);
    if (!node || !d) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(*d));
    const AetNodeParams p = text_params(26.0f, 0xFFFFFFFFu, kAlignCentre | kAlignBottom);
    aet_node_draw_text(&p, text, node);
    return true;
}

// ---- The keypad.
EntrySubPassword::~EntrySubPassword() {
    slot_free(frame);
    slot_free(effect);
    for (Button& b : buttons) {
        slot_free(b.body);
        slot_free(b.cover);
    }
    for (Key& k : keys) {
        slot_free(k.body);
        slot_free(k.cover);
    }
}

// Sets up all parts of the pad. The callbacks receive addresses inside sub->status, which stay
// valid because the monitor outlives its sub screen and entry_sub_set_status overwrites the block
// in place.
void EntrySubPassword::begin(EntrySubMonitor* sub) {
    static const char* const kStars[4] = {"num1_DM", "num2_DM", "num3_DM", "num4_DM"};
    if (intro_stop(frame, ENTRY_PIN_LAYOUT, "code_waku", kPrio))
        for (int i = 0; i < 4; ++i)
            aet_node_set_callback(kStars[i], &frame.obj, pin_cb_star, uintptr_t(&sub->status.digits_entered[i]));
    // The effect is set up (from its first frame) by each touch of a digit key.
    effect.flags = 3;
    // The decide and correct keys stop at "on"; a press later plays them from "on" to "off".
    play_to(buttons[0].body, ENTRY_PIN_LAYOUT, "code_btn_kettei", "on", kPrio);
    play_to(buttons[0].cover, ENTRY_PIN_LAYOUT, "code_btn_kettei_black", "on", kPrio);
    // The cancel button is set up at the panel's priority, since draw_late draws its body over the
    // panel.
    intro_loop(buttons[1].body, ENTRY_PIN_LAYOUT, "btn_cancel", kCancelPrio);
    intro_loop(buttons[1].cover, ENTRY_PIN_LAYOUT, "btn_cancel_black", kCancelPrio);
    play_to(buttons[2].body, ENTRY_PIN_LAYOUT, "code_btn_teisei", "on", kPrio);
    play_to(buttons[2].cover, ENTRY_PIN_LAYOUT, "code_btn_teisei_black", "on", kPrio);
    for (int i = 0; i < 10; ++i) {
        Key& k = keys[i];
        int32_t c[2] = {0, 0};
        aet_get_region(c, ENTRY_PIN_LAYOUT, kKeyRegions[i], AET_OBJ_ANCHOR_CENTRE);
        k.x = c[0];
        k.y = c[1];
        if (play_loop(k.body, ENTRY_PIN_LAYOUT, "code_btn_s", kPrio)) {
            // All ten keys use the same composition, so each is moved to the centre of its region.
            aet_obj_set_pos(&k.body.obj, float(k.x), float(k.y), 0.0f);
            aet_node_set_callback("txt_DM", &k.body.obj, pin_cb_digit, uintptr_t(&sub->status.keypad_digits[i]));
        }
        if (play_loop(k.cover, ENTRY_PIN_LAYOUT, "code_btn_s_black", kPrio)) {
            aet_obj_set_pos(&k.cover.obj, float(k.x), float(k.y), 0.0f);
            aet_obj_set_visible(&k.cover.obj, false);
        }
    }
    frame_step = 0;
    // Has to be set here and not earlier: entry_sub_update zeroes the busy word just before it
    // calls begin.
    sub->busy |= ENTRY_SUB_BUSY_KEYPAD;
}

void EntrySubPassword::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    // Runs once, when the frame's intro has reached its hold point: the busy bit goes, which tells
    // the main side that the pad is open, and the frame starts to loop.
    if (frame_step == 0 && hud_obj_done(&frame.obj)) {
        sub->busy &= ~uint32_t(ENTRY_SUB_BUSY_KEYPAD);
        loop_body(frame);
        frame_step = 1;
    }
    // Set up anew on each press, so quick presses restart the effect from its first frame.
    if (st.pressed) aet_obj_setup_comp(ENTRY_PIN_LAYOUT, 0, &effect.obj, "code_btn_s_ef", kPrio);
    if (st.decided) {
        play_segment(&buttons[0].body.obj, "on", "off");
        play_segment(&buttons[0].cover.obj, "on", "off");
    }
    // Body and cover get the same segment change, so they stay in step with each other.
    if (st.cancelled)
        for (AetSlot* s : {&buttons[1].body, &buttons[1].cover})
            if (usable(&s->obj)) {
                aet_obj_set_segment_loop(&s->obj, "loop_end", nullptr, "loop_st", "loop_end");
                s->obj->flags |= AET_OBJ_LOOP;
            }
    // On this screen no_pressed means the correct key; the confirmation screen reads the same
    // field as its "no" button.
    if (st.no_pressed) {
        play_segment(&buttons[2].body.obj, "on", "off");
        play_segment(&buttons[2].cover.obj, "on", "off");
    }
    slot_step(frame);
    slot_step(effect);
    for (Button& b : buttons) {
        slot_step(b.body);
        slot_step(b.cover);
    }
    for (Key& k : keys) {
        slot_step(k.body);
        slot_step(k.cover);
    }
}

void EntrySubPassword::draw(EntrySubMonitor* sub) {
    slot_draw(frame);
    slot_draw(effect);
    // The decide key is greyed until the four digits are in.
    aet_obj_set_visible(&buttons[0].cover.obj, !sub->status.four_digits);
    for (Button& b : buttons) {
        slot_draw(b.body);
        slot_draw(b.cover);
    }
    for (Key& k : keys) {
        slot_draw(k.body);
        slot_draw(k.cover);
    }
}

// Draws the cancel button's body once more, after the frame's panel, which would otherwise cover
// it.
void EntrySubPassword::draw_late(EntrySubMonitor*) { slot_draw(buttons[1].body); }

// ---- The confirmation.
EntrySubConfirm::~EntrySubConfirm() {
    for (AetSlot& s : frame) slot_free(s);
    slot_free(status);
    for (Button& b : buttons) {
        slot_free(b.body);
        slot_free(b.cover);
    }
}

void EntrySubConfirm::begin(EntrySubMonitor* sub) {
    // One class serves both confirmations: mode 8 is the re-issue, any other mode the
    // registration. Text, title and status plates all follow from this index.
    text_index = sub->status.mode == 8 ? 1 : 0;
    // A pointer, not a copy, so the application time that is drawn follows the monitor's status
    // block.
    source = &sub->status;
    if (intro_loop(frame[0], ENTRY_CONFIRM_LAYOUT, "confirm_waku", kPrio)) {
        // The three callbacks get this object's address, so the object must not be moved while the
        // frame exists.
        aet_node_set_callback("txtA_DM", &frame[0].obj, confirm_cb_text_a, uintptr_t(this));
        aet_node_set_callback("titleB_DM", &frame[0].obj, confirm_cb_title_b, uintptr_t(this));
        aet_node_set_callback("txtB_DM", &frame[0].obj, confirm_cb_text_b, uintptr_t(this));
    }
    intro_loop(frame[1], ENTRY_CONFIRM_LAYOUT, text_index == 0 ? "confirm_title_orvix" : "confirm_title_card_app",
               kPrio);
    static const char* const kButtons[2][2] = {{"btn_yes", "btn_yes_black"}, {"btn_no", "btn_no_black"}};
    for (int i = 0; i < 2; ++i) {
        play_loop(buttons[i].body, ENTRY_CONFIRM_LAYOUT, kButtons[i][0], kPrio);
        if (play_loop(buttons[i].cover, ENTRY_CONFIRM_LAYOUT, kButtons[i][1], kPrio))
            aet_obj_set_visible(&buttons[i].cover.obj, false);
        buttons[i].step = 0;
    }
    // Stays 0 until a pressed button has finished its animation, so progress bits alone cannot
    // make the frame leave.
    ready = 0;
    finish = 0;
    // -1 means that no status plate has been shown yet.
    result_index = -1;
    status_step = 0;
    hold = 0.0f;
}

void EntrySubConfirm::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    const uint32_t bits = st.progress_bits;
    // Counts in frames scaled by the frame time factor: at a factor of 1, the 120 set below last
    // 120 updates.
    if (hold > 0.0f) hold -= frame_time_factor();
    // Leaves once, when the main side has started working and the button's animation is over.
    // Playing frame[0] out is what later lets the status steps go past 1.
    if (!finish && ready && (bits & (CONFIRM_YES_RUNNING | CONFIRM_NO_RUNNING))) {
        finish = 1;
        for (AetSlot& f : frame) play_out(&f.obj);
        for (Button& b : buttons) {
            play_segment(&b.body.obj, "point", nullptr);
            play_out(&b.cover.obj);
        }
    }
    const bool pressed[2] = {st.pressed != 0, st.no_pressed != 0};
    for (int i = 0; i < 2; ++i) {
        Button& b = buttons[i];
        // A press plays the button to "point" and withdraws ready; when the segment is done, ready
        // is set and the body loops again. As the leaving check stands above, it sees ready in the
        // next update at the earliest.
        if (b.step == 0 && pressed[i]) {
            play_segment(&b.body.obj, "loop_end", "point");
            ready = 0;
            b.step = 1;
        } else if (b.step == 1 && hud_obj_done(&b.body.obj)) {
            ready = 1;
            loop_body(b.body);
            b.step = 0;
        }
    }
    // The plates move on only while one of these bits is set; with all three clear, status_step
    // stays where it is.
    if (bits & (CONFIRM_YES_RUNNING | CONFIRM_NO_RUNNING | CONFIRM_DONE)) {
        // Worked out again in each update, so CONFIRM_NO_RUNNING has to stay set until the done
        // plate is up, or the plate of the "yes" side would be chosen.
        const int32_t k_base = (bits & CONFIRM_NO_RUNNING) ? 2 : 0;
        switch (status_step) {
        case 0:
            // Tells the main side that a result is still being shown; cleared at step 20 when the
            // last plate has gone.
            sub->busy |= ENTRY_SUB_BUSY_RESULT;
            status_step = 1;
            [[fallthrough]];
        case 1:
            // Waits until the confirmation frame has played out, so the plate does not appear over
            // it.
            if (hud_obj_done(&frame[0].obj)) {
                // For a refused re-issue this is 1 * 4 + 2 = 6; the done plate at step 10 then
                // makes it 7, "card_reissue_canceled".
                result_index = text_index * 4 + k_base;
                play_loop(status, ENTRY_STATUS_LAYOUT, confirm_status_comp(text_index, k_base), kPrio);
                status_step = 2;
            }
            break;
        case 2: {
            // The values are the steps to go to. A failure wins over done and goes straight to 20,
            // so no done plate is shown; with neither bit the step stays at 2.
            const int32_t next = (bits & CONFIRM_FAILED) ? 20 : (bits & CONFIRM_DONE) ? 10 : 2;
            if (next != status_step) {
                play_out(&status.obj);
                status_step = next;
            }
            break;
        }
        case 10:
            // The running plate has to finish leaving first, because the done plate is set up in
            // the same slot.
            if (hud_obj_done(&status.obj)) {
                result_index = text_index * 4 + k_base + 1;
                hold = 120.0f;
                play_loop(status, ENTRY_STATUS_LAYOUT, confirm_status_comp(text_index, k_base + 1), kPrio);
                status_step = 11;
            }
            break;
        case 11:
            // The plate has been up for the hold time; step 20 then waits for it to leave.
            if (hold <= 0.0f) {
                play_out(&status.obj);
                status_step = 20;
            }
            break;
        case 20:
            if (hud_obj_done(&status.obj)) {
                sub->busy &= ~uint32_t(ENTRY_SUB_BUSY_RESULT);
                // No case handles 21, so the sequence rests here and the busy bit stays clear.
                status_step = 21;
            }
            break;
        default:
            break;
        }
    }
    // Stepped after the decisions, so a plate or segment chosen in this update starts moving at
    // once.
    for (AetSlot& f : frame) slot_step(f);
    slot_step(status);
    for (Button& b : buttons) {
        slot_step(b.body);
        slot_step(b.cover);
    }
}

void EntrySubConfirm::draw(EntrySubMonitor*) {
    for (AetSlot& f : frame) slot_draw(f);
    for (Button& b : buttons) {
        slot_draw(b.body);
        slot_draw(b.cover);
    }
    // Drawn last, over the frame and the buttons.
    slot_draw(status);
}

// Must run before the monitor switches to modes 6..8, as a mode without a maker gets no sub
// screen. Modes 7 and 8 share a class, which tells them apart in begin by the status block's mode.
void entry_sub_confirm_register() {
    entry_sub_register(6, [](int32_t) -> EntrySubMode* { return new EntrySubPassword(); });
    entry_sub_register(7, [](int32_t) -> EntrySubMode* { return new EntrySubConfirm(); });
    entry_sub_register(8, [](int32_t) -> EntrySubMode* { return new EntrySubConfirm(); });
}
