// Entry mode 6: the PIN keypad's main side.
#include "screens/entry/entry_pin.h"

#include <cstdio>

#include "base/log.h"
#include "card/card_services.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "hud/popup.h"
#include "ui2d/txt.h"
#include "screens/entry/entry_notice.h"
#include "screens/entry/entry_sub.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kCueDigit = 0x101CF, kCueShort = 0x100BF, kCueEnter = 0x100CE, kCueCancel = 0x100C0,
                  kCueCorrect = 0x101D0;
constexpr int32_t kVoice = 0x4401561F;
// The digit on each key by key index, in rows from the top: key 0 is 7 and key 9 is 0.
constexpr int32_t kKeypad[10] = {7, 8, 9, 4, 5, 6, 1, 2, 3, 0};
// The order must match the PIN_KEY_ constants: update scans the first three regions as enter,
// cancel and correct, and the digit keys follow.
const char* const kRegionNames[13] = {"t_kettei", "t_cancel", "t_teisei", "t_a", "t_b", "t_c", "t_d",
                                      "t_e",      "t_f",      "t_g",      "t_h", "t_i", "t_j"};
enum PinAnswer { PIN_RIGHT = 0, PIN_WRONG = 1, PIN_LOCKED = 2, PIN_NONE = 3 };

void release_popup(CardEntryWork* w) {
    // Does nothing without a popup, so phase 4 and end can both call it. The window is flagged to
    // close and remove itself, and the work then forgets it.
    if (!w->popup) return;
    w->popup->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    w->popup = nullptr;
}

uint32_t card_id() { return save_rec_u32(save_slot_record(), cardofs::CARD_ID); }

// The card module compares the digits with the digest the card item keeps in save slot 0 and
// counts the wrong tries on the card across insertions; the digits are wiped by the check.
PinAnswer check_pin(int (&digits)[4]) {
    // Any result other than the three named ones becomes PIN_NONE, which update treats as a
    // refusal.
    switch (card_check_pin(save_slot_record(), card_id(), digits)) {
    case PinResult::Ok: return PIN_RIGHT;
    case PinResult::Wrong: return PIN_WRONG;
    case PinResult::Locked: return PIN_LOCKED;
    default: return PIN_NONE;
    }
}

int card_tries_left() { return card_pin_tries_left(card_id()); }

}  // namespace

EntryModeBase* entry_password_make() { return new EntryModePassword; }

void entry_pin_clear_digits(EntryStatus& s) {
    // -1 marks an empty place, because 0 is a digit that can be entered.
    for (int32_t& d : s.digits_entered) d = -1;
    s.four_digits = 0;
}

void EntryModePassword::begin(CardEntryWork* w) {
    for (int i = 0; i < 13; ++i) {
        touch_region_create(&regions[i], ENTRY_PIN_LAYOUT, kRegionNames[i]);
        if (regions[i]) regions[i]->attr |= TOUCH_ATTR_NO_FRONT;
    }
    phase = 0;
    entered = failed = 0;
    verified = locked = 0;
    // The clear PIN is never kept by the entry: the card module checks its digest.
    w->card_pin = 0;
    // -1 - (-1800) gives 1799. This mode does not renew it after a wrong PIN, so all tries share
    // the one time.
    w->time_left = -1 - int32_t(60.0 * -30.0);
    // The status holds the key layout, and update takes the entered digit from it, so the value
    // entered is the value published for that key.
    for (int k = 0; k < 10; ++k) w->status.keypad_digits[k] = kKeypad[k];
    entry_pin_clear_digits(w->status);
    w->status.balloon = 11;
    snd_play_voice_exclusive(kVoice);
    w->status.talk_time = float(adx_get_voice_length(kVoice));
}

// Phase 0 waits for the sub side, 1 reads the keypad, 2 opens the wrong-PIN popup, 3 waits for its
// answer, 4 for its closing, 5 hands the result to the entry and 6 idles. The return value is
// always false: the mode ends through w->closing.
bool EntryModePassword::update(CardEntryWork* w) {
    EntryStatus& st = w->status;
    // These four are signals for a single update and are cleared before the keys are read.
    st.pressed = st.no_pressed = st.decided = st.cancelled = 0;
    switch (phase) {
    case 0:
        // Without a sub side there is nothing to wait for; otherwise bit 0 of busy holds the
        // keypad back.
        if (!w->sub || !(w->sub->busy & 0x1)) phase = 1;
        break;
    case 1: {
        // The time-out does not leave the case, so a key pressed in this same update still counts:
        // a right PIN entered now is accepted.
        if (w->time_left < 1) phase = 5;
        // At most one digit is taken per update, and after the fourth the digit keys are ignored
        // until the places are cleared.
        for (int k = 0; k < 10 && entered < 4; ++k) {
            if (!scr_region_pressed(regions[PIN_KEY_DIGIT0 + k])) continue;
            st.digits_entered[entered++] = st.keypad_digits[k];
            scr_se(kCueDigit);
            st.pressed = 1;
            break;
        }
        st.four_digits = entered == 4;
        int key = -1;
        for (int k = 0; k < 3 && key < 0; ++k)
            if (scr_region_pressed(regions[k])) key = k;
        if (key == PIN_KEY_ENTER) {
            // Too few digits give a sound and nothing else: no try is used and the digits stay.
            if (entered < 4) {
                scr_se(kCueShort);
                break;
            }
            scr_se(kCueEnter);
            st.decided = 1;
            int digits[4];
            for (int i = 0; i < 4; ++i) digits[i] = st.digits_entered[i];
            // The entered digits are gone once checked, whatever the answer.
            entry_pin_clear_digits(st);
            entered = 0;
            const int answer = check_pin(digits);
            for (int& d : digits) d = 0;
            if (answer == PIN_RIGHT) {
                verified = 1;
                phase = 5;
            } else if (answer == PIN_WRONG || answer == PIN_LOCKED) {
                ++failed;
                locked = answer == PIN_LOCKED;
                // The count is read after the check, so it already includes this try. With 1 left
                // the popup says so and the keypad returns; with 0 the card is treated as locked
                // even if the answer was only "wrong".
                tries_left = locked ? 0 : card_tries_left();
                if (tries_left <= 0) locked = 1;
                log_print(13, "entry: wrong PIN (%d tries left)\n", tries_left);
                phase = 2;
            } else {
                // A card without a PIN never reaches this mode: refused rather than let in.
                log_print(11, "entry: PIN asked of a card without a PIN; card returned\n");
                phase = 5;
            }
        } else if (key == PIN_KEY_CANCEL) {
            // verified is still 0 here, so phase 5 takes the refusing path and resets the card.
            phase = 5;
            scr_se(kCueCancel);
            st.cancelled = 1;
        } else if (key == PIN_KEY_CORRECT) {
            scr_se(kCueCorrect);
            st.no_pressed = 1;
            entered = 0;
            entry_pin_clear_digits(st);
        }
        break;
    }
    case 2:
        if (popup_open(&w->popup, 8, 0x2101, 10.0f)) {
            // The number of tries itself travels in the user value, not an address; 0 selects the
            // text for a card that can no longer be used.
            popup_set_text_callback(&w->popup, entry_txt_wrong_pin, uintptr_t(locked ? 0 : tries_left));
            popup_set_priority(&w->popup, 8.0f);
        }
        phase = 3;
        break;
    case 3:
        // A missing popup counts as answered, so the phase does not wait for a window that is not
        // there.
        if (!w->popup || popup_get_result(&w->popup) == POPUP_ANSWER_OK) {
            phase = 4;
            scr_se(kCueEnter);
        } else if (popup_is_timed_out(&w->popup)) {
            // A time-out moves the cursor but does not leave the phase; that still takes an OK
            // result.
            popup_set_cursor(&w->popup, 4);
        }
        break;
    case 4:
        if (popup_is_closed(&w->popup)) {
            release_popup(w);
            // The phase changes only after the popup has closed, so the player sees the message
            // before a locked card is refused or the empty keypad returns.
            phase = locked ? 5 : 1;
            entered = 0;
            entry_pin_clear_digits(st);
        }
        break;
    case 5:
        entry_pin_clear_digits(st);
        entered = 0;
        // Written for both outcomes, so an earlier result cannot remain in the work.
        w->pin_verified = verified;
        if (verified) {
            w->pending_mode = w->after_pin_mode;
            // A negative check state means there is none to resume, and resume_state is left as it
            // is.
            if (w->after_pin_check_state >= 0) w->resume_state = w->after_pin_check_state;
        } else {
            // Without a verified PIN the entry goes back to the card check, and the card is reset.
            w->pending_mode = ENTRY_CHECK_CARD;
            entry_reset_card(this, true);
        }
        w->closing = 1;
        // Phase 6 does nothing, so the result is handed over and the card reset just once.
        phase = 6;
        break;
    default:
        break;
    }
    return false;
}

void EntryModePassword::end(CardEntryWork* w) {
    adx_stop_voices();
    for (TouchRegion*& r : regions) touch_region_destroy(&r);
    entry_pin_clear_digits(w->status);
    // The mode may end while the message is still open; the popup must not stay behind in the
    // work.
    release_popup(w);
}

void entry_wrong_pin_lines(int left, char* out, int cap) {
    // With no room for even the terminator nothing is written. Otherwise snprintf cuts the text to
    // cap bytes, terminator included.
    if (!out || cap <= 0) return;
    if (left > 0)
        std::snprintf(out, size_t(cap), "暗証番号が違います。\n\n！！注意！！\nあと%d回まで入力できます。\n\n", left);
    else
        std::snprintf(out, size_t(cap), "暗証番号が違います。\n\n！！注意！！\nこのカードを使用することはできません。\n\n");
}

void entry_txt_wrong_pin(SprDraw* box, uintptr_t left) {
    // Returning before entry_text_begin keeps begin and end paired.
    if (!box) return;
    entry_text_begin(box, 20);
    // The alpha is taken once, after the printer is set up for the box, and is kept through black
    // and red: alpha alone is black.
    const uint32_t alpha = txt_get_color() & 0xFF000000u;
    txt_set_color(alpha);
    txt_printf("暗証番号が違います。\n\n");
    txt_set_color(alpha | 0xFF0000u);
    txt_printf("！！注意！！\n");
    // The cast back to int lets a negative count read as negative, so it gets the refusal line, as
    // 0 does.
    if (int(left) > 0)
        txt_printf("あと%d回まで入力できます。\n", int(left));
    else
        txt_printf("このカードを使用することはできません。\n");
    txt_printf("\n");
    entry_text_end();
}
