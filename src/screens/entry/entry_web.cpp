// Entry modes 7 and 8: web-service registration and re-issue.
#include "screens/entry/entry_web.h"

#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "hud/popup.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "ui2d/txt.h"
#include "screens/entry/entry_notice.h"
#include "screens/entry/entry_sub.h"
#include "screens/entry/server_card.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// Runs two state machines, web registration and card re-issue, each advanced by one step per
// update. Both share states 0 to 3, where the player is asked Yes or No; Yes leads to the server
// step in state 4, No to a branch that sends a cancellation. Failures store a notice code and pass
// through a popup before rejoining the common ending, which asks for the card check through
// pending_mode and closing. The popup, notice code, message text and progress bits live in
// CardEntryWork, so begin has to reset them before the first update and end has to let go of the
// popup.
constexpr int32_t kCueYes = 0x100CE, kCueNo = 0x100C0, kCueDone = 0x100C4;
constexpr int32_t kPending = -128;

// Null both without entry work and without a server record; callers still have to test info
// themselves, as it can be null on its own.
const ServerCardInfo* server_card() {
    const CardEntryWork* w = card_entry_work();
    return w ? w->server_card : nullptr;
}

bool send_reissued(bool confirm) {
    const ServerCardInfo* c = server_card();
    CardRecord rec;
    if (!c || !c->info || card_write_suppressed() || !card_get_record(0, rec)) return false;
    // A card whose re-issue write failed is sealed for the rest of its insertion, but the
    // server must still hear that the re-issue is cancelled.
    if (!card_is_usable(0) && (confirm || !card_write_failed(0))) return false;
    NuplReissued req{};
    req.card_id = c->info->card_id;
    req.access_number = c->info->card_id;
    req.card = rec.b;
    req.entry_result = confirm ? 1 : 0;
    return screens_imports().send_reissued(req) >= 0;
}

bool send_carddata() {
    const ServerCardInfo* c = server_card();
    CardRecord rec;
    if (!c || !c->info || !card_get_record(0, rec)) return false;
    NuplCarddataRequest req{};
    req.card_id = c->info->card_id;
    req.access_number = c->info->card_id;
    req.card = rec.b;
    return screens_imports().send_carddata(req) >= 0;
}

// Fills `out` only when the result is 0. While pending or after a refusal it keeps its defaults,
// so the caller has to look at the result first.
int recv_carddata(EntryCardData& out) {
    NuplCarddataResult r{};
    const int rc = screens_imports().recv_carddata(&r);
    if (rc == 0) {
        out.version_index = r.card_version_index;
        std::memcpy(out.card, r.card, sizeof out.card);
        out.text = r.update_text;
    }
    return rc;
}

// Writes the re-issued record to the card; false when the write did not start.
bool write_card(const EntryCardData& d) {
    const ServerCardInfo* c = server_card();
    CardRecord rec;
    // Copies the smaller of the two sizes, so neither array is overrun if their lengths differ.
    std::memcpy(rec.b, d.card, sizeof d.card < sizeof rec.b ? sizeof d.card : sizeof rec.b);
    if (!c || !c->info) return false;
    // Has to succeed before the write is requested: card_request_write is not handed the record,
    // so this is the one step here that passes on the new contents.
    if (!card_reissue_record(rec, c->info->card_id, int(d.version_index))) return false;
    return card_request_write(0, nullptr, true, nullptr);
}

// The registration's card-side step.
void register_card() {
    // Without a server card record the registration call is still made, with 0 as the guid.
    const ServerCardInfo* c = server_card();
    uint8_t id[32] = {};
    card_register_orvix(c && c->info ? c->info->web_guid : 0, id);
}

// Save slot 0 carries the registration bit.
bool registered() {
    const uint8_t id[32] = {};
    return card_register_check(id, 0);
}


// Asks the window to close and remove itself, then drops the pointer without deleting anything. A
// null popup is a no-op, so end can call this after a state has already released the window.
void release_popup(CardEntryWork* w) {
    if (!w->popup) return;
    w->popup->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    w->popup = nullptr;
}

void voice(CardEntryWork* w, int32_t v) {
    snd_play_voice_exclusive(v);
    w->status.talk_time = float(adx_get_voice_length(v));
}

// A failed open is not reported to the caller. The states that follow depend on window_answer's
// `missing` value when there is no window to answer.
void open_notice(CardEntryWork* w, uint32_t flags, PopupTextCallback cb, uintptr_t value, float priority) {
    if (popup_open(&w->popup, 8, flags, 10.0f)) {
        popup_set_text_callback(&w->popup, cb, value);
        popup_set_priority(&w->popup, priority);
    }
}

// The answer of an open window: -1 none yet (the cursor goes to its default when it timed
// out); a missing window answers `missing`.
int window_answer(CardEntryWork* w, int missing) {
    // The question passes No as `missing`, so a lost window never counts as consent; the notices
    // pass OK, so they move on instead of waiting for a window that is not there.
    if (!w->popup) return missing;
    const int r = popup_get_result(&w->popup);
    // The negative result is still returned on this call; an answer that follows the cursor move
    // is picked up by a later update.
    if (r < 0 && popup_is_timed_out(&w->popup)) popup_set_cursor(&w->popup, 4);
    return r;
}

bool sub_idle(const CardEntryWork* w, uint32_t bit) { return !w->sub || !(w->sub->busy & bit); }

// State 0 of both modes: yes, or no (a touched yes wins; the time running out is no).
int question_touch(CardEntryWork* w, TouchRegion* yes, TouchRegion* no) {
    if (scr_region_pressed(yes)) return 1;
    if (scr_region_pressed(no) || w->time_left < 1) return 2;
    return 0;
}

}  // namespace

// Sends the player record held with the server card, not slot 0's record as the re-issue senders
// do. An unusable card blocks the confirmation and the cancellation alike.
bool entry_web_send_netentry(bool confirm) {
    const ServerCardInfo* c = server_card();
    if (!c || !c->info || !c->player || !card_is_usable(0)) return false;
    NuplNetentry req{};
    req.card = c->player->b;
    req.access_number = c->info->card_id;
    req.guid = c->info->web_guid;
    req.time = c->info->web_time;
    req.entry_result = confirm ? 1 : 0;
    return screens_imports().send_netentry(req) >= 0;
}

EntryModeBase* entry_orvix_make() { return new EntryModeWeb(false); }
EntryModeBase* entry_reissue_make() { return new EntryModeWeb(true); }

void EntryModeWeb::begin(CardEntryWork* w) {
    touch_region_create(&yes, ENTRY_WEB_LAYOUT, "t_yes");
    touch_region_create(&no, ENTRY_WEB_LAYOUT, "t_no");
    if (yes) yes->attr |= TOUCH_ATTR_NO_FRONT;
    if (no) no->attr |= TOUCH_ATTR_NO_FRONT;
    // 60.0 * 20 gives 1200. This class only reads the value after setting it: question_touch takes
    // anything below 1 as No.
    w->time_left = int32_t(60.0 * 20);
    w->status.balloon = reissue_ ? 15 : 12;
    voice(w, reissue_ ? 0x44015633 : 0x44015629);
    // Only the re-issue fills and shows this text. A message left from an earlier card would
    // otherwise pass the text[0] test in state 15 and be shown again.
    if (reissue_) std::memset(w->text, 0, sizeof w->text);
    state = notice_kind = 0;
    yes_chosen = succeeded = hold = 0;
    // Clears the six bits this mode reports: 0x1 Yes branch, 0x2 No branch, 0x4 error notice, 0x8
    // finished, 0x10 yes_chosen and 0x20 succeeded.
    w->status.progress_bits &= ~0x3Fu;
}

bool EntryModeWeb::update(CardEntryWork* w) {
    EntryStatus& st = w->status;
    // Cleared before the state machine runs, so a press is reported for exactly one update.
    st.pressed = st.no_pressed = 0;
    const bool r = reissue_ ? update_reissue(w) : update_regist(w);
    // Rebuilt after the state machine, so a change to either field shows in the same update. The
    // lower four bits are set by the states and stay set until the next begin.
    st.progress_bits = (st.progress_bits & ~0x30u) | (yes_chosen ? 0x10u : 0) | (succeeded ? 0x20u : 0);
    // Once a No or an answered confirmation sets `hold`, hold_time is forced back to 1 on every
    // later update of this mode.
    if (hold) w->hold_time = 1;
    return r;
}

// Steps 0..3 of both modes: the Yes/No question, the confirmation notice (text `confirm`)
// and its answer; No leads to `no_state`, Yes to step 4.
void EntryModeWeb::ask(CardEntryWork* w, int confirm, int no_state) {
    EntryStatus& st = w->status;
    switch (state) {
    case 0: {
        const int t = question_touch(w, yes, no);
        if (t == 1) {
            st.pressed = 1;
            state = 1;
            scr_se(kCueYes);
        } else if (t == 2) {
            st.no_pressed = 1;
            hold = 1;
            state = no_state;
            scr_se(kCueNo);
        }
        break;
    }
    case 1:
        open_notice(w, 0x2206, entry_txt_confirm, uintptr_t(confirm), 8.0f);
        state = 2;
        break;
    case 2: {
        const int a = window_answer(w, POPUP_ANSWER_NO);
        if (a == POPUP_ANSWER_YES) {
            yes_chosen = 1;
            scr_se(kCueYes);
        } else if (a == POPUP_ANSWER_NO) {
            scr_se(kCueNo);
        }
        if (a == POPUP_ANSWER_YES || a == POPUP_ANSWER_NO) {
            hold = 1;
            state = 3;
        }
        break;
    }
    default:
        // State 3. The pointer is kept until the window has finished closing; only then does the
        // answer pick the branch: 4 after Yes, otherwise 6 for registration or 7 for re-issue.
        if (popup_is_closed(&w->popup)) {
            release_popup(w);
            state = yes_chosen ? 4 : no_state;
        }
        break;
    }
}

// Yes runs through states 4, 5, 14, 8, 9, 13 and 15; No joins at 8 by way of 6 and 7. Any failure
// goes through the notice in 10 to 12 and then also to 8, so the card check follows every outcome.
bool EntryModeWeb::update_regist(CardEntryWork* w) {
    EntryStatus& st = w->status;
    switch (state) {
    case 0:
    case 1:
    case 2:
    case 3:
        ask(w, 1, 6);
        break;
    case 4:
        st.progress_bits |= 0x1;
        // Registers before the save is sent, so that the save going out comes after the change to
        // the card's registration.
        register_card();
        card_session_send_save();
        st.balloon = 13;
        voice(w, 0x4401562A);
        wait = 120;
        state = 5;
        break;
    case 5:
        // Holds the step for 120 updates even if the session answers sooner. The 120th update
        // brings the counter to 0 and goes straight on to the session test.
        if (wait > 0) --wait;
        if (wait > 0 || card_session().state != CARD_SESSION_OPEN) break;
        if (card_session().success != 0) {
            // Success is shown once the title server has answered the confirmation.
            const bool sent = entry_web_send_netentry(true);
            answer_wait = ENTRY_WEB_ANSWER_FRAMES;
            state = sent ? 14 : 10;
            if (!sent) {
                log_print(11, "entry: web registration confirmation not sent\n");
                w->notice_code = 13;
            }
        } else {
            w->notice_code = 12;
            state = 10;
        }
        break;
    case 14: {
        const int rc = screens_imports().recv_netentry();
        // Only pending polls use up the limit. Starting from 1200, 1199 of them wait; the 1200th
        // reaches 0 and falls through with the pending code, which is then handled as a refusal.
        if (rc == kPending && --answer_wait > 0) break;
        if (rc == 0) {
            succeeded = 1;
            scr_se(kCueDone);
            state = 8;
        } else {
            log_print(11, "entry: web registration not confirmed (%d)\n", rc);
            w->notice_code = 13;
            state = 10;
        }
        break;
    }
    case 6: {
        st.progress_bits |= 0x2;
        if (registered()) card_unregister_orvix();
        const bool sent = entry_web_send_netentry(false);
        st.balloon = 14;
        voice(w, 0x4401562C);
        wait = 120;
        answer_wait = ENTRY_WEB_ANSWER_FRAMES;
        state = sent ? 7 : 10;
        if (!sent) w->notice_code = 13;
        break;
    }
    case 7: {
        // Unlike state 5, all 120 counted updates leave here and polling starts on the 121st. The
        // hold therefore takes nothing from answer_wait.
        if (wait > 0) {
            --wait;
            break;
        }
        const int rc = screens_imports().recv_netentry();
        if (rc == kPending && --answer_wait > 0) break;
        if (rc == 0) {
            scr_se(kCueDone);
            state = 8;
        } else {
            w->notice_code = 13;
            state = 10;
        }
        break;
    }
    case 8:
        st.progress_bits |= 0x8;
        state = 9;
        break;
    case 9:
        // Bit 0x8 was raised one state earlier; the card is reset only once the sub screen no
        // longer reports itself busy, or at once if there is no sub screen.
        if (sub_idle(w, 0x2)) {
            entry_reset_card(this, true);
            state = 13;
        }
        break;
    case 10:
        st.progress_bits |= 0x4;
        open_notice(w, 0x21101, entry_popup_notice, uintptr_t(w->notice_code), 21.0f);
        // The code was passed to the window by value, so clearing it here does not change the
        // notice on show.
        w->notice_code = -1;
        state = 11;
        break;
    case 11:
        if (window_answer(w, POPUP_ANSWER_OK) == POPUP_ANSWER_OK) state = 12;
        break;
    case 12:
        if (popup_is_closed(&w->popup)) {
            release_popup(w);
            entry_reset_card(this, true);
            state = 8;
        }
        break;
    case 13:
        w->pending_mode = ENTRY_CHECK_CARD;
        w->closing = 1;
        // State 15 has no case, so the mode idles from here and the request is made only once.
        state = 15;
        break;
    default:
        break;
    }
    return false;
}

// Yes runs through states 4, 5, 6 and 15: fetch the record, write the card, confirm, wait. No runs
// through 7 and 8. Failures and the server's message share the window in 11 to 13, told apart by
// notice_kind, and every path ends in 9, 10 and 14.
bool EntryModeWeb::update_reissue(CardEntryWork* w) {
    EntryStatus& st = w->status;
    switch (state) {
    case 0:
    case 1:
    case 2:
    case 3:
        ask(w, 2, 7);
        break;
    case 4:
        st.progress_bits |= 0x1;
        if (!send_carddata()) {
            notice_kind = 4;
            w->notice_code = 14;
            state = 11;
            break;
        }
        st.balloon = 16;
        voice(w, 0x44015634);
        answer_wait = ENTRY_WEB_ANSWER_FRAMES;
        state = 5;
        break;
    case 5: {
        EntryCardData data;
        const int rc = recv_carddata(data);
        if (rc == kPending && --answer_wait > 0) break;
        if (rc != 0) {
            notice_kind = 4;
            w->notice_code = 14;
            state = 11;
            break;
        }
        // Keeps one byte for the terminator; a longer message is cut to the buffer size less one.
        const size_t n = data.text.size() < sizeof w->text - 1 ? data.text.size() : sizeof w->text - 1;
        std::memcpy(w->text, data.text.data(), n);
        w->text[n] = 0;
        if (!write_card(data)) {
            notice_kind = 4;
            w->notice_code = 12;
            state = 11;
            break;
        }
        state = 6;
        break;
    }
    case 6:
        // Has to come before the failure test, since the outcome is not settled while the card is
        // busy.
        if (card_is_busy(0)) break;
        if (card_write_failed(0)) {
            // The server's record was moved before the card write: take it back.
            const bool sent = send_reissued(false);
            log_print(11, "entry: re-issue card write failed; cancellation %s\n", sent ? "sent" : "not sent");
            notice_kind = 4;
            w->notice_code = 12;
            state = 11;
        } else {
            const bool sent = send_reissued(true);
            // Runs whether or not the confirmation went out, because the card already holds the
            // new record by now.
            card_record_to_save_slot();
            answer_wait = ENTRY_WEB_ANSWER_FRAMES;
            if (sent) {
                state = 15;
            } else {
                notice_kind = 4;
                w->notice_code = 15;
                state = 11;
            }
        }
        break;
    case 15: {
        const int rc = screens_imports().recv_reissued();
        if (rc == kPending && --answer_wait > 0) break;
        if (rc == 0) {
            succeeded = 1;
            // With a message to show, the finishing sound is put off until state 13, after its
            // window has closed.
            if (w->text[0]) {
                notice_kind = 1;
                state = 11;
            } else {
                scr_se(kCueDone);
                state = 9;
            }
        } else {
            log_print(11, "entry: re-issue not confirmed (%d)\n", rc);
            notice_kind = 4;
            w->notice_code = 15;
            state = 11;
        }
        break;
    }
    case 7: {
        st.progress_bits |= 0x2;
        const bool sent = send_reissued(false);
        st.balloon = 17;
        voice(w, 0x44015636);
        wait = 120;
        answer_wait = ENTRY_WEB_ANSWER_FRAMES;
        // Nothing sent (card writes suppressed or no usable card): nothing to wait for.
        state = sent ? 8 : 9;
        break;
    }
    case 8: {
        if (wait > 0) {
            --wait;
            break;
        }
        const int rc = screens_imports().recv_reissued();
        if (rc == kPending && --answer_wait > 0) break;
        if (rc == 0) {
            scr_se(kCueDone);
            state = 9;
        } else {
            notice_kind = 4;
            w->notice_code = 15;
            state = 11;
        }
        break;
    }
    case 9:
        st.progress_bits |= 0x8;
        state = 10;
        break;
    case 10:
        if (sub_idle(w, 0x2)) state = 14;
        break;
    case 11:
        if (notice_kind == 1) {
            // Passes the address of w->text, not a copy, so the text has to stay unchanged while
            // the window is open. Bit 0x4 is left alone here because this is not an error.
            open_notice(w, 0x21101, entry_popup_plain, reinterpret_cast<uintptr_t>(w->text), 21.0f);
        } else {
            st.progress_bits |= 0x4;
            open_notice(w, 0x21101, entry_popup_notice, uintptr_t(w->notice_code), 21.0f);
            w->notice_code = -1;
        }
        state = 12;
        break;
    case 12:
        if (window_answer(w, POPUP_ANSWER_OK) == POPUP_ANSWER_OK) state = 13;
        break;
    case 13:
        if (popup_is_closed(&w->popup)) {
            release_popup(w);
            if (notice_kind == 1) scr_se(kCueDone);
            state = 9;
        }
        break;
    case 14:
        entry_reset_card(this, true);
        w->pending_mode = ENTRY_CHECK_CARD;
        w->closing = 1;
        state = 16;
        break;
    default:
        break;
    }
    return false;
}

// Can run from whichever state the mode has reached, including one with a question or notice still
// open.
void EntryModeWeb::end(CardEntryWork* w) {
    adx_stop_voices();
    touch_region_destroy(&yes);
    touch_region_destroy(&no);
    release_popup(w);
}

void entry_txt_confirm(SprDraw* box, uintptr_t kind) {
    if (!box) return;
    entry_text_begin(box, 18);
    // Keeps the current alpha and replaces only the colour, so the text fades with its box:
    // 0x80FFFFFF becomes 0x80000000 for the question and 0x80FF0000 for the warning.
    const uint32_t alpha = txt_get_color() & 0xFF000000u;
    txt_set_color(alpha);
    if (kind == 1) txt_printf("本当に登録してもよろしいですか？\n");
    if (kind == 2) txt_printf("本当に再発行してもよろしいですか？\n");
    txt_printf("\n");
    txt_set_color(alpha | 0xFF0000u);
    txt_printf("！！注意！！\n不明な点がある場合は、「いいえ」を選択してください。\n\n");
    entry_text_end();
}
