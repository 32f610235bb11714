// The card-entry task: init, the per-frame count-down, switch and status copy, the exit
// that gives the card back when no credit was started, and the mode factory.
#include "screens/entry/card_entry.h"

#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "hud/msg_window.h"
#include "hud/overlay_info.h"
#include "hud/popup.h"
#include "hud/wipe.h"
#include "netservice/nupl_cardcmds.h"
#include "platform/script.h"
#include "render/render_core.h"
#include "screens/entry/card_check.h"
#include "screens/entry/entry_chara.h"
#include "screens/entry/entry_gp.h"
#include "screens/entry/entry_name.h"
#include "screens/entry/entry_pin.h"
#include "screens/entry/entry_sub.h"
#include "screens/entry/entry_web.h"
#include "screens/entry/server_card.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "render/spr.h"

// Runs the entry as a chain of mode objects that share one CardEntryWork. Init queues the card
// check. Each update then counts the time down, waits for a closing wipe to cover the screen, lets
// screen_switch_step swap modes through entry_mode_create, and runs the current one. A mode picks
// its successor by writing pending_mode and closing, or returns true to finish the entry. What it
// leaves in the status block, window and voice fields is passed on after its update, in the same
// frame. Exit undoes what init set up, with the mode released before the data it works on.
uint32_t entry_elapsed_start_usec = 0;
// Sum of the frame-to-frame differences taken in card_entry_update; card_entry_exit books it and
// sets it back to zero.
float entry_elapsed_ms = 0.0f;

namespace {

// Layout bank per mode; 55 keeps the bank that is loaded.
constexpr int kModeBanks[ENTRY_MODE_COUNT] = {11, 11, 12, 12, 12, 11, 12, 12, 12, 11, 55};
// Held from init to exit whatever mode runs. No entry of kModeBanks is 18, so a mode switch never
// frees it.
constexpr int kCommonLayoutBank = 18;
constexpr int kCommonSpriteBank = 64;

// One shorter than the mode count because the finished mode has no object; an index has to be
// checked against ENTRY_FINISHED before it is used here.
EntryModeMaker g_makers[ENTRY_MODE_COUNT - 1];
// Has to stay above g_makers_init: globals of one file are constructed in order, and that
// constructor already fills this vector.
std::vector<EntryCharaVoice> g_voices;

void builtin_makers() {
    // Clears every slot first, so a reset also drops the makers added through entry_mode_register;
    // they have to be registered again afterwards.
    for (EntryModeMaker& m : g_makers) m = nullptr;
    g_makers[ENTRY_CHECK_CARD] = entry_check_card_make;
    g_makers[ENTRY_GAME_POINT] = entry_gp_make;
    g_makers[ENTRY_SELECT_CHARA] = entry_select_chara_make;
    g_makers[ENTRY_NAME_ENTRY] = entry_name_entry_make;
    g_makers[ENTRY_PASSWORD] = entry_password_make;
    g_makers[ENTRY_ORVIX_REGIST] = entry_orvix_make;
    g_makers[ENTRY_REISSUE] = entry_reissue_make;
    // The card-writing modes (4, 5, 9) are the results' (entry_write_register, at start-up).
    EntryCharaVoice rows[ENTRY_CHARA_ROWS];
    entry_chara_voice_rows(rows);
    entry_set_chara_voices(rows, ENTRY_CHARA_ROWS);
}
struct MakersInit {
    MakersInit() { builtin_makers(); }
} g_makers_init;

CardEntryWork* work_of(void* p) { return static_cast<CardEntryWork*>(p); }

// Both the closed and the reset state count as idle here, and so does a missing window. The mode's
// count-down relies on this.
bool msgwin_busy(const MsgWindow* m) {
    return m && m->state != MSGWIN_CLOSED && m->state != MSGWIN_RESET;
}

void close_popup(CardEntryWork* w) {
    if (!w->popup) return;
    // The flags only ask the popup to close and remove itself. The pointer is dropped at once, so
    // nothing reaches it through the work block afterwards.
    w->popup->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    w->popup = nullptr;
}

void release_bank(int bank) {
    // Skips -1, which exit leaves behind, and 55, the keep-the-bank value. The banks that get
    // through from kModeBanks are 11 and 12, with sprite banks 13 and 14.
    if (bank < 0 || bank > 54) return;
    aet_free_bank(bank);
    spr_free_bank(entry_sprite_bank_of(bank));
}
void load_bank(int bank) {
    if (bank < 0 || bank > 54) return;
    aet_load_bank(bank);
    spr_load_bank(entry_sprite_bank_of(bank));
}

}  // namespace

const char* entry_mode_name(int32_t mode) {
    static const char* const kNames[ENTRY_MODE_COUNT] = {
        "entry check card", "entry game point", "entry select chara", "entry name entry",
        "entry regist",     "entry update card", "entry password",    "entry orvix regist",
        "entry reissue",    "entry version up", "entry finished"};
    return mode >= 0 && mode < ENTRY_MODE_COUNT ? kNames[mode] : "entry none";
}

int entry_sprite_bank_of(int layout_bank) {
    switch (layout_bank) {
    case 11: return 13;
    case 12: return 14;
    case 18: return 64;
    default: return -1;
    }
}

void entry_status_clear_mode_fields(EntryStatus& s) {
    // Saves the block, zeroes it all and puts the kept fields back, so a field added to
    // EntryStatus is cleared by default. One that must outlive a mode switch needs its own line
    // here.
    EntryStatus keep = s;
    std::memset(&s, 0, sizeof s);
    s.mode = keep.mode;
    s.time_left = keep.time_left;
    s.talk_time = keep.talk_time;
    s.balloon = keep.balloon;
    std::memcpy(s.keypad_digits, keep.keypad_digits, sizeof s.keypad_digits);
    std::memcpy(s.digits_entered, keep.digits_entered, sizeof s.digits_entered);
    s.four_digits = keep.four_digits;
}

// ---- Server card record.
ServerCardInfo* server_card_create() {
    // The record owns both parts, which start zeroed; server_card_free deletes them together with
    // it.
    ServerCardInfo* c = new ServerCardInfo;
    c->info = new NuplCardInfo{};
    c->player = new PlayerSaveRecord{};
    return c;
}
void server_card_free(ServerCardInfo*& card) {
    // Takes the pointer by reference and nulls it, so a second call does nothing.
    if (!card) return;
    delete card->info;
    delete card->player;
    delete card;
    card = nullptr;
}

// ---- Modes.
void entry_mode_register(int32_t number, EntryModeMaker maker) {
    if (number < 0 || number >= ENTRY_MODE_COUNT - 1) return;
    g_makers[number] = maker;
}
void entry_modes_reset() { builtin_makers(); }

// Clamps the number, then swaps banks only when the new mode needs a different one: going from
// mode 0 to 2 frees 11 and loads 12, while 2 to 3 keeps 12 loaded. Without a work block the object
// is still made, but no bank changes.
EntryModeBase* entry_mode_create(CardEntryWork* w, int32_t number) {
    if (number < 0) number = 0;
    if (number > ENTRY_FINISHED) number = ENTRY_FINISHED;
    const int bank = kModeBanks[number];
    if (w && bank != 55 && bank != w->layout_bank) {
        release_bank(w->layout_bank);
        w->layout_bank = bank;
        load_bank(bank);
    }
    // The finished test must come first, since g_makers has no slot 10. A null result is normal,
    // which is why update and draw test w->mode.
    if (number == ENTRY_FINISHED || !g_makers[number]) return nullptr;
    EntryModeBase* m = g_makers[number]();
    if (m) m->work = w;
    return m;
}

// ---- Task.
bool card_entry_task_open() {
    if (task_is_alive(CARD_ENTRY_TASK)) return false;
    TaskInfo* t = open_task_with(int(sizeof(CardEntryWork)), CARD_ENTRY_TASK, CARD_ENTRY_TASK, 6,
                                 {card_entry_init, card_entry_update, card_entry_exit, card_entry_draw},
                                 "card entry", LOG_STAMP | LOG_SEV_ERROR);
    if (!t) return false;
    return true;
}

CardEntryWork* card_entry_work() {
    TaskInfo* t = find_task(CARD_ENTRY_TASK);
    if (!t || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING))) return nullptr;
    return static_cast<CardEntryWork*>(t->work);
}

int32_t card_entry_result() {
    const CardEntryWork* w = card_entry_work();
    if (!w) return 2;
    // Looks at current_mode and not pending_mode, so a finish still waiting behind the closing
    // wipe gives 0.
    if (w->current_mode != ENTRY_FINISHED) return 0;
    return pdata_get_game_points() > 0.0f ? 1 : 2;
}

int32_t card_entry_get_mode() {
    const CardEntryWork* w = card_entry_work();
    if (!w) return -1;
    return w->pending_mode != -1 ? w->pending_mode : w->current_mode;
}

void card_entry_init(void* p) {
    CardEntryWork* w = work_of(p);
    // No current mode and a pending card check make the first update perform the first switch;
    // closing is 0, so it waits for no wipe.
    w->current_mode = -1;
    w->pending_mode = ENTRY_CHECK_CARD;
    w->resume_state = -1;
    w->mode = nullptr;
    w->closing = 0;
    // Thirty seconds in frames, 1800 at 60 frames per second. A mode may set its own time in its
    // begin.
    w->time_left = int32_t(nominal_fps * 30.0f);
    w->snap_time = 0;
    w->hold_time = 0;
    w->input_lock = int32_t(nominal_fps * 4.0f);
    w->forced_rename = 0;
    w->new_registration = 0;
    w->name[0] = 0;
    w->pin_verified = 0;
    w->card_pin = 0;
    w->after_pin_mode = -1;
    w->after_pin_check_state = -1;
    w->card_watch = 0;
    w->last_card_state = 0;
    w->first_check = 1;
    w->card_checked = 0;
    w->message_shown = 0;
    w->server_card = server_card_create();
    *w->server_card->player = save_slot_record();
    w->voice_wanted = 0;
    w->voice_chara = 0;
    w->voice_turn = 0;
    const float grey = 0.49803922f;
    game_display.clear_color[0] = game_display.clear_color[1] = game_display.clear_color[2] = grey;
    game_display.clear_color[3] = 1.0f;
    aet_load_bank(kCommonLayoutBank);
    spr_load_bank(kCommonSpriteBank);
    // Matches the bank of the card check, so the first entry_mode_create finds it loaded and
    // leaves it alone.
    w->layout_bank = 11;
    load_bank(11);
    pdata_reset_play();
    // Stamped here so that the first update adds only the time since init.
    entry_elapsed_start_usec = scr_now_usec();
    entry_elapsed_ms = 0.0f;
    scr_touch_menu_input(true);
    info_overlay_get(1);  // the overlay shows its credit block while the entry runs
    pdata_current().status |= PDATA_ENTRY_RUNNING;
    std::memset(&w->status, 0, sizeof w->status);
    entry_sub_create(&w->status, &w->sub);
    msgwin_create(&w->msgwin);
    w->popup = nullptr;
    w->notice_code = -1;
    std::memset(w->text, 0, sizeof w->text);
    scr_se(ENTRY_CUE_START);
    snd_bgm_play(ENTRY_MUSIC);
}

void card_entry_update(void* p) {
    CardEntryWork* w = work_of(p);
    // Runs down even while windows or a wipe stop the mode's time.
    if (w->input_lock > 0) --w->input_lock;
    if (w->status.talk_time > 0.0f) w->status.talk_time -= frame_time_factor();
    const bool popup_busy = popup_is_busy();
    // The mode's time stands still while a message window or popup is up, while the mode asks for
    // a hold, and during the closing wipe.
    if (w->time_left > 0 && !msgwin_busy(w->msgwin) && !popup_busy && !w->hold_time && !w->closing) {
        if (w->snap_time) {
            const int32_t second = int32_t(nominal_fps);
            // Drops the started second instead of counting: at 60 frames per second 1799 becomes
            // 1740, and 1740 stays as it is.
            int32_t t = w->time_left - w->time_left % second;
            w->time_left = t < 0 ? 0 : t;
        } else {
            --w->time_left;
        }
    }
    // Both are requests for one frame. The mode's update runs further down, so what it sets acts
    // on the next frame's count, and it has to set them again each frame to keep the effect.
    w->hold_time = 0;
    w->snap_time = 0;
    if (w->closing) {
        // While closing is set, neither the switch nor the mode's update runs; the old mode is
        // only drawn until the wipe covers it.
        if (!wipe_is_active()) {
            wipe_start(1);
            // Without a wipe to wait for, the screen counts as covered at once.
            if (!wipe_is_active()) w->closing = 0;
        } else if (wipe_is_covered()) {
            w->closing = 0;
        }
    }
    if (!w->closing) {
        // Between the old mode's end and the new one's begin: no voice line of the old mode
        // goes on into the next, and nothing it wrote into the status stays.
        auto make = [](CardEntryWork* work, int32_t number) {
            adx_stop_voices();
            // Must come before the new mode's begin, or it would wipe what begin writes, such as
            // the balloon.
            entry_status_clear_mode_fields(work->status);
            return entry_mode_create(work, number);
        };
        if (screen_switch_step(ScreenOwner::CardEntry, w->mode, w->current_mode, w->pending_mode, w, make, false)) {
            // Cleared only after the switch, so the value is still there while the new mode is
            // being made.
            w->resume_state = -1;
            log_print(13, "card entry: mode %d (%s)\n", int(w->current_mode), entry_mode_name(w->current_mode));
            plat_script_state_entered(entry_mode_name(w->current_mode));
        }
        if (w->mode && w->mode->update(w)) {
            // Overrides any pending_mode the mode wrote itself; a mode that wants another
            // successor has to return false.
            w->pending_mode = ENTRY_FINISHED;
            w->closing = 1;
        }
    }
    // A watched card that is gone resets the entry. entry_reset_card clears card_watch, so this
    // happens once per watch.
    if (w->card_watch && !card_is_in_use(0) && w->mode) entry_reset_card(w->mode, true);
    // Written after the mode's update, so the sub-monitor gets the mode and time of this same
    // frame.
    w->status.mode = w->current_mode;
    w->status.time_left = w->time_left;
    if (w->sub) {
        entry_sub_set_status(w->sub, w->status);
        entry_sub_update(w->sub);
    }
    if (w->msgwin) msgwin_update(w->msgwin);
    entry_voice_update(w);
    const uint32_t now = scr_now_usec();
    // Unsigned subtraction stays right when the microsecond counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    const uint32_t diff = now - entry_elapsed_start_usec;
    entry_elapsed_start_usec = now;
    entry_elapsed_ms += float(diff) * 0.001f;
}

void card_entry_draw(void* p) {
    CardEntryWork* w = work_of(p);
    if (w->mode) w->mode->draw(w);
    if (w->sub) entry_sub_draw(w->sub);
    if (w->msgwin) msgwin_draw(w->msgwin);
}

void card_entry_exit(void* p) {
    CardEntryWork* w = work_of(p);
    info_overlay_get(0);
    PlayerData& pd = pdata_current();
    pd.status &= ~PDATA_ENTRY_RUNNING;
    // Converting a float outside the range of uint32_t is undefined, so a sum of 4.0e9 or more,
    // like one that is not positive, is booked as 0.
    uint32_t ms = entry_elapsed_ms > 0.0f && entry_elapsed_ms < 4.0e9f ? uint32_t(entry_elapsed_ms) : 0;
    bk_add_entry_time(&ms);
    entry_elapsed_ms = 0.0f;
    // No credit was started: the entry's music stops and the card goes back.
    if (!(pdata_get_game_points() > 0.0f) || (pd.state & 0x40)) {
        snd_bgm_stop(0);
        // The session is closed before the eject is requested, the same order as in
        // entry_reset_card.
        if (card_is_in_use(0)) card_session_close();
        card_slot_set_hold(0, false);
        card_request_eject(0);
        pdata_clear_entry();
    }
    release_bank(w->layout_bank);
    w->layout_bank = -1;
    aet_free_bank(kCommonLayoutBank);
    spr_free_bank(kCommonSpriteBank);
    // Goes before the server card, sub-monitor and window are freed, because the mode is handed
    // the work block and can still reach them.
    screen_object_release(w->mode, w);
    server_card_free(w->server_card);
    card_slot_set_flag(0, true);
    wipe_delay_draw();
    scr_touch_menu_input(false);
    if (w->sub) {
        entry_sub_exit(w->sub);
        entry_sub_destroy(w->sub);
        w->sub = nullptr;
    }
    close_popup(w);
    if (w->msgwin) msgwin_release(&w->msgwin);
}

void entry_reset_card(EntryModeBase*, bool notify_server) {
    CardEntryWork* w = card_entry_work();
    // Session, slot and player data are handled even when the task is not running; only the work
    // fields need w. The cue plays only if a card is still in use.
    if (card_is_in_use(0)) {
        scr_se(ENTRY_CUE_RESET_CARD);
        if (notify_server) card_session_close();
    } else if (notify_server && (card_session().state == CARD_SESSION_OPEN || card_session().state == CARD_SESSION_WAITING)) {
        // A card pulled out after the title server answered for it: the server holds it
        // still and is told it is released (after the answer to a send still out).
        card_session_close();
    }
    card_request_eject(0);
    if (w) {
        w->card_watch = 0;
        w->card_pin = 0;
        w->pin_verified = 0;
        w->last_card_state = 0;
        w->card_checked = 0;
        w->message_shown = 0;
        w->server_values[0] = w->server_values[1] = 0;
    }
    // Wipes the player's working data and the save slot's record, so anything worth keeping must
    // be stored before this call.
    pdata_reset_play();
    save_record_init(save_slot_record());
}

void entry_set_chara_voices(const EntryCharaVoice* rows, int count) {
    // Replaces the old rows rather than adding to them; null or a count of zero leaves no voices
    // at all.
    g_voices.clear();
    if (rows && count > 0) g_voices.assign(rows, rows + count);
}

void entry_voice_update(CardEntryWork* w) {
    if (!w || !w->voice_wanted) return;
    // The request is used up even when no row matches the character, so it is not tried again next
    // frame.
    w->voice_wanted = 0;
    for (const EntryCharaVoice& row : g_voices) {
        if (row.chara != w->voice_chara) continue;
        // Remainders keep their sign in C++, so -3 gives -3 and is lifted to 2. Turn 4 plays the
        // fifth voice and stores 5, which comes round to 0 next time. The turn is not tied to a
        // character, so changing character goes on in the cycle.
        int32_t turn = w->voice_turn % 5;
        if (turn < 0) turn += 5;
        snd_play_voice_exclusive(row.voices[turn]);
        w->voice_turn = turn + 1;
        break;
    }
}
