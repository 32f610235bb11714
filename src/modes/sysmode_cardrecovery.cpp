// Card recovery mode: the "MMCR" state machine and its screen text, over the card task,
// the cabinet's backup store and the title server's card commands.
#include "modes/cardrecovery.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardbuild.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/cardrecover.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/savestore.h"
#include "core/frametiming.h"
#include "core/inputbanks.h"
#include "modes/sysmode.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "render/render_core.h"

namespace {

// Runs a numbered state machine, one pass per update, that takes an inserted card through reading
// and classification. It then either writes the cabinet's backup back onto the card or, for a
// blank card with the reissue key held, asks the title server for data to reissue it. Card writes
// and server requests start in one state and are polled in later updates, so a slow answer never
// blocks the frame. Drawing only builds text from the same work record, reached through g_work,
// which is set at init and cleared at exit.
const uint32_t TAG_MMCR = make_tag("MMCR");
CardRecoveryWork* g_work = nullptr;
// The receive calls' result for "no answer yet". Zero means received, and every other value is
// taken as a failure.
constexpr int kPending = -128;

// The position is the message number: mmcr_pick_message returns it and message() is called with it
// (0 and 1), so moving an entry changes what those calls show.
const char* const kMessages[10] = {
    "アクセスに失敗しました",
    "書き込みに失敗しました",
    "カードが２枚挿入されています",
    "カードが認識できません",
    "バージョンの違うカードです",
    "このカードのバックアップデータはありません",
    "このカードは復旧できません",
    "データのバージョンが違うため復旧できません",
    "ほかのサテライトでプレイされたため復旧できません",
    "システムデータが壊れています",
};
const char* const kCardStates[4] = {"正常なカード", "データ壊れカード", "新規カード", "更新済みカード"};
// The trailing space stands in for the separator, which is why add_entry's format for a missing
// entry has none before "NAME:".
const char kNoEntry[] = "-------------------- ";

// ---- the card task, the backup store and the title server ----
const GameInput& first_input() {
    // Zeroed fallback: while bank 0 is missing, both bit words read as 0 and no button appears
    // pressed or held.
    static const GameInput none{};
    const GameInput* g = game_input_bank(0);
    return g ? *g : none;
}
uint32_t trigger_bits() { return first_input().trigger; }
uint32_t on_bits() { return first_input().on; }
bool reissue_keys() { return (on_bits() & 0x400u) != 0; }
bool entry_bit() { return (card_task_flags() & cardflag::ENTRY) != 0; }
// The "no card entry" mark of the end menu is the card task's entry bit.
void set_entry_bit(bool on) { card_task_set_entry(on); }
bool card_reading() { return card_is_reading(0); }
bool card_data() { return card_get_data_count(0) > 0; }
bool card_blank() { return card_is_blank(0); }
bool two_blocks() { return card_get_data_count(0) >= 2; }
uint32_t card_status_bits() { return card_get_block_status(-1); }
// The cast turns bit 31 into the sign, so a status of 0x80000000 or above tests as negative in
// mmcr_pick_message.
int card_status_word() { return int(card_status_bits()); }   // negative: no card data
// Folds the card service's classes into this mode's results. Another format and another game share
// one result, so both end in message 7; an unlisted class becomes CR_MATCH_OTHER and is then
// explained by the status bits.
int classify() {
    switch (card_classify()) {
    case CARD_CLASS_MATCH: return CR_MATCH_OK;
    case CARD_CLASS_NO_RECORD: return CR_MATCH_NO_RECORD;
    case CARD_CLASS_OTHER_FORMAT:
    case CARD_CLASS_OTHER_GAME: return CR_MATCH_OTHER_VERSION;
    case CARD_CLASS_OTHER_CABINET: return CR_MATCH_OTHER_CABINET;
    default: return CR_MATCH_OTHER;
    }
}
void eject() { card_request_eject(0); }
bool card_busy() { return card_is_busy(0); }
bool card_idle() {
    const CardSlot* s = card_get_slot(0);
    return s && s->state == CS_IDLE;
}
// A card being read, or read and still in the reader (an eject clears the slot's mark).
bool new_card() {
    const CardSlot* s = card_get_slot(0);
    return card_reading() || (s && s->state == CS_IDLE && (s->flags & cardflag::ACCEPTED));
}
bool write_error() { return card_write_failed(0); }
// Returns 0 when the slot has no record, so callers get a number in either case and must not read
// 0 as a real card.
uint32_t card_id() {
    CardRecord r;
    return card_get_record(0, r) ? card_rec_u32(r, cardofs::CARD_ID) : 0;
}
// The title server's answers, kept between the request and the reissue.
NuplCardInfo g_info;
NuplCarddataResult g_data;
PlayerSaveRecord g_info_save;
void send_cardinfo() {
    // The card's record has to reach the save slot first, because the request is built from the
    // slot's record on the lines below.
    card_record_to_save_slot();
    // Static because the request only holds a pointer to these bytes; they stay in place after the
    // function returns.
    static PlayerSaveRecord copy;
    copy = save_slot_record();
    NuplCardinfoRequest q{};
    q.card = copy.b;
    q.access_number = card_id();
    nupl_send_cardinfo(q);
}
// Polled once per update in state 7. The result is initialised again on each call, so the save
// pointer has to be set after that, and it is taken away again once the call is over.
int cardinfo_answer() {
    card_info_result_init(g_info);
    g_info.save = g_info_save.b;
    const int r = nupl_recv_cardinfo(&g_info);
    g_info.save = nullptr;
    return r == kPending ? CR_PENDING : r == 0 ? CR_RECEIVED : CR_FAILED;
}
void send_carddata() {
    static CardRecord rec;
    card_get_record(0, rec);
    NuplCarddataRequest q{};
    q.card_id = card_id();
    q.access_number = q.card_id;
    q.card = rec.b;
    nupl_send_carddata(q);
}
int carddata_answer() {
    const int r = nupl_recv_carddata(&g_data);
    return r == kPending ? CR_PENDING : r == 0 ? CR_RECEIVED : CR_FAILED;
}
// The received data onto the card as a reissued card, then its write.
void write_reissue(int version) {
    CardRecord server;
    // The reissue works on a local copy, which leaves g_data.card as the server sent it.
    std::memcpy(server.b, g_data.card, sizeof server.b);
    if (card_reissue_record(server, card_id(), version)) card_request_write(0, nullptr, false);
}
// Tells the server how the offer ended: entry_result is 1 after a completed write and 0 when the
// operator declined. State 12 calls it before the eject, while the record and card id can still be
// read from the slot.
void report_reissue(bool reissued) {
    static CardRecord rec;
    card_get_record(0, rec);
    NuplReissued q{};
    q.card_id = card_id();
    q.access_number = q.card_id;
    q.card = rec.b;
    q.entry_result = reissued ? 1u : 0u;
    nupl_send_reissued(q);
}
// The exit: an idle slot starts its eject and forgets the card's data.
void exit_eject() {
    // A slot in any other state is left alone, so leaving the mode does not cut into a read or
    // write in progress.
    if (!card_idle()) return;
    eject();
    card_clear_data(0);
}
void clear_colour_black() {
    game_display.clear_color[0] = game_display.clear_color[1] = game_display.clear_color[2] = 0.0f;
    game_display.clear_color[3] = 1.0f;
}
// The backup store's entry (0..9) and the card in the reader for the screen: the access
// code and the pilot name; false when the entry is missing or no code can be made.
bool backup_entry(int index, char code[21], char* name, int room) {
    PlayerSaveRecord rec;
    uint32_t id = 0;
    if (!save_store_entry(index, rec, id)) return false;
    // The code is made in a local buffer and copied only on success, so on failure the caller's
    // code and name stay as they were.
    char full[21];
    if (card_make_access_code(id, full) != 0) return false;
    std::memcpy(code, full, 21);
    std::snprintf(name, size_t(room), "%s", save_get_name(rec).c_str());
    return true;
}
bool card_entry(char code[21], char* name, int room) {
    CardRecord r;
    if (!card_get_record(0, r)) return false;
    char full[21];
    if (card_make_access_code(card_rec_u32(r, cardofs::CARD_ID), full) != 0) return false;
    std::memcpy(code, full, 21);
    std::snprintf(name, size_t(room), "%s", card_record_name(r).c_str());
    return true;
}

// Converts to update counts, dropping the fraction: at a nominal_fps of 59.94, 5 seconds gives 299
// updates.
int seconds(int n) { return int(nominal_fps * float(n)); }

// Changes only the state number. mmcr_update sees the change after run_state and resets step and
// choice, so a state can rely on starting at step 0; the timer is not reset and each state sets
// its own.
void go(CardRecoveryWork* w, int state) { w->state = state; }
// Enters state 5 with a fixed message. A plain go(w, 5) leaves message at -1, which makes state 5
// work out the reason itself.
void message(CardRecoveryWork* w, int m) {
    w->message = m;
    w->state = 5;
}

// A yes/no question: -1 while open, else 1 yes / 0 no. `card_needed`: the answer is
// no once the card data is gone.
int ask(CardRecoveryWork* w, bool card_needed) {
    // The 30 second limit starts on the question's first update. Choice is 0 at that point, so
    // pressing decide without moving the cursor answers no.
    if (w->step == 0) {
        w->timer = seconds(30);
        w->step = 1;
    }
    uint32_t trig = trigger_bits();
    if ((trig & MMCR_BTN_PREV) && w->choice > 0) --w->choice;
    if ((trig & MMCR_BTN_NEXT) && w->choice < 1) ++w->choice;
    // Tested before the timer and the card, so a decision made on the very update the time runs
    // out still counts. The cursor has already moved, so next and decide pressed together answer
    // yes.
    if (trig & MMCR_BTN_DECIDE) return w->choice;
    if (w->timer <= 0 || (card_needed && !card_data())) return 0;
    return -1;
}

// Shared ending of states 3, 5 and 12: a new card goes straight to reading, otherwise the timer
// leads back to the insert prompt. The message returns to -1 both ways, or the next card's failure
// would show this card's text.
void wait_next_card(CardRecoveryWork* w) {
    if (new_card()) {
        w->message = -1;
        go(w, 1);
    } else if (w->timer <= 0) {
        w->message = -1;
        go(w, 0);
    }
}

void run_state(CardRecoveryWork* w) {
    switch (w->state) {
    case 0: {
        uint32_t on = on_bits(), trig = trigger_bits();
        // Jump must be held while decide is newly pressed. This is tested before the card, so the
        // exit menu wins when both happen in one update.
        if ((on & MMCR_BTN_JUMP) && (trig & MMCR_BTN_DECIDE)) {
            go(w, 4);
        } else if (new_card()) {
            // The card task marks a card accepted only once it has read it, so every card
            // goes through the reading state and its classification before any question.
            go(w, 1);
        }
        break;
    }
    case 1:
        if (w->step == 0) {
            // Nothing is judged until the read is over; the record, block count and class below
            // describe the finished read.
            if (card_reading()) break;
            // A read with two data blocks (two cards) is never written to.
            if (card_data() && !two_blocks() && classify() == CR_MATCH_OK) {
                // Keeps the "read succeeded" text up for a second before the question; state_text
                // picks that text from step 1.
                w->timer = seconds(1);
                // The reissue key is looked at only here, on the update the read ends, so it must
                // be held at that moment. Without it a blank card goes to the message state.
                w->step = 1;
            } else if (card_blank() && reissue_keys()) {
                go(w, 6);
            } else {
                go(w, 5);
            }
        } else if (w->timer <= 0) {
            go(w, 2);
        }
        break;
    case 2: {
        int a = ask(w, true);
        // No, a time-out and a removed card all arrive here as 0 and end in an eject without any
        // write.
        if (a == 0) {
            eject();
            go(w, 0);
        } else if (a == 1) {
            go(w, 3);
        }
        break;
    }
    case 3:
        if (w->step == 0) {
            // A write that cannot start is reported like one that failed, and step 1 is never
            // entered, so nothing waits for a write that does not exist.
            if (!card_backup_write_start()) message(w, 1);
            else w->step = 1;
        } else if (w->step == 1) {
            // The eject has to wait for the write to end; requested earlier, it would compete with
            // the write for the card.
            if (card_busy()) break;
            eject();
            if (write_error()) {
                message(w, 1);
            } else {
                w->timer = seconds(5);
                w->step = 2;
            }
        } else {
            wait_next_card(w);
        }
        break;
    case 4: {
        // Cleared on the menu's first update only. Answering no sets it again, and answering yes
        // closes the task, whose exit restores the value saved at init.
        if (w->step == 0) set_entry_bit(false);
        int a = ask(w, false);
        if (a == 1) {
            close_current_task();
        } else if (a == 0) {
            set_entry_bit(true);
            go(w, 0);
        }
        break;
    }
    case 5:
        if (w->step == 0) {
            // The reason is read from the card's state, so it must be picked before the eject
            // below. Step 1 then runs in this same update, which means picking and ejecting share
            // one pass.
            if (w->message == -1) w->message = mmcr_pick_message();
            w->step = 1;
        }
        if (w->step == 1) {
            w->timer = seconds(5);
            eject();
            w->step = 2;
        } else {
            wait_next_card(w);
        }
        break;
    case 6:
        send_cardinfo();
        go(w, 7);
        break;
    case 7: {
        int r = cardinfo_answer();
        if (r == CR_RECEIVED) {
            w->cardinfo_status = int32_t(g_info.card_status);
            w->cardinfo_version = int32_t(g_info.card_version_index);
            // Only status 7 leads to the reissue offer; any other answer goes to the message
            // state. The version index is kept in the work because write_reissue needs it several
            // states later.
            go(w, w->cardinfo_status == 7 ? 8 : 5);
        } else if (r == CR_FAILED) {
            go(w, 5);
        }
        break;
    }
    case 8: {
        // Reset for each offer, or declining after an earlier successful reissue would be shown
        // and reported as a success.
        if (w->step == 0) w->reissued = 0;
        int a = ask(w, true);
        if (a == 1) go(w, 9);
        else if (a == 0) go(w, 12);
        break;
    }
    case 9:
        send_carddata();
        go(w, 10);
        break;
    case 10: {
        int r = carddata_answer();
        if (r == CR_RECEIVED) {
            write_reissue(w->cardinfo_version);
            go(w, 11);
        } else if (r == CR_FAILED) {
            // A failed download ends in message 0 without a report to the server; only state 12
            // sends one.
            message(w, 0);
        }
        break;
    }
    case 11:
        if (card_busy()) break;
        if (write_error()) {
            message(w, 1);
        } else {
            w->reissued = 1;
            go(w, 12);
        }
        break;
    case 12:
        if (w->step == 0) {
            report_reissue(w->reissued != 0);
            eject();
            w->timer = seconds(5);
            w->step = 1;
        } else {
            wait_next_card(w);
        }
        break;
    // An unknown state number falls back to waiting for a card.
    default:
        go(w, 0);
        break;
    }
}

const char* state_text(const CardRecoveryWork* w, bool* question) {
    *question = false;
    switch (w->state) {
    case 0: return "復旧するカードを１枚挿入してください\n（ジャンプ＋ダッシュボタンで終了メニューへ）";
    case 1: return w->step == 0 ? "読み込み中です" : "読み込みに成功しました";
    case 2: *question = true; return "バックアップデータをカードに書き込みますか？\n\n";
    case 3: return w->step < 2 ? "書き込み中です\n\n" : "書き込みに成功しました\n\n";
    case 4: *question = true; return "カード復旧モードを終了しますか？\n\n";
    case 5: return mmcr_message_text(w->message);
    case 6: case 7: return "読み込み中です.";
    case 8: *question = true; return "カードの再発行が可能です。カードを再発行しますか？\n\n";
    case 9: case 10: case 11: return "カードを再発行中です\n\n";
    case 12: return w->reissued ? "カードの再発行に成功しました\n\n" : "カードの再発行をキャンセルしました\n\n";
    default: return "";
    }
}

// Tests in order of precedence, so bits 0x48 give 3 (already updated) although 0x40 alone gives 0
// (normal). With none of the three bits set the card counts as damaged, index 1.
int card_state_index(uint32_t bits) {
    if (bits & 0x8u) return 3;
    if (bits & 0x1u) return 2;
    return (bits & 0x40u) ? 0 : 1;
}

// Appends printf text to out, keeping it terminated.
void add(char* out, int room, int* n, const char* fmt, const char* a = "", const char* b = "") {
    if (*n >= room - 1) return;
    // snprintf returns the length the whole text needs, not what fitted, hence the clamp below:
    // with room 10, n 6 and k 8 the sum is 14 and n becomes 9, the terminator's place.
    int k = std::snprintf(out + *n, size_t(room - *n), fmt, a, b);
    if (k > 0) *n = (*n + k >= room) ? room - 1 : *n + k;
}

// "ID:<masked code> NAME:<name>" or the dashes of a missing entry.
void add_entry(char* out, int room, int* n, bool ok, char code[21], char name[64]) {
    if (!ok) {
        add(out, room, n, "ID:%sNAME:%s\n", kNoEntry, kNoEntry);
        return;
    }
    char masked[21];
    // Both arrays arrive as plain pointers, so the buffers must really hold 21 and 64 bytes; the
    // forced ends bound the reads below.
    code[20] = 0;
    name[63] = 0;
    mask_access_code(code, masked);
    add(out, room, n, "ID:%s NAME:%s\n", masked, name);
}

}  // namespace


void mask_access_code(const char* code, char out[21]) {
    // At most 20 characters are read, and null gives an empty string. The last four stay visible:
    // "123456" becomes "**3456", and a code of four or fewer is copied unchanged.
    size_t n = code ? strnlen(code, 20) : 0;
    for (size_t i = 0; i < n; ++i) out[i] = (i + 4 < n) ? '*' : code[i];
    out[n] = 0;
}

const char* mmcr_message_text(int index) { return (index >= 0 && index < 10) ? kMessages[index] : ""; }

// Goes from the most basic cause to the most specific, and the first match wins. Missing data
// comes first because the later tests need a record, and two blocks come before the class, which
// describes a single card.
int mmcr_pick_message() {
    if (!card_data() || card_status_word() < 0) return 0;
    if (two_blocks()) return 2;
    switch (classify()) {
    case CR_MATCH_NO_RECORD: return 5;
    case CR_MATCH_OTHER_VERSION: return 7;
    case CR_MATCH_OTHER_CABINET: return 8;
    default: break;
    }
    uint32_t bits = card_status_bits();
    // The order of these masks decides when several bits are set: 0x410000 matches here through
    // 0x10000 and gives 9, although 0x400000 alone would give 3.
    if (bits & 0x350000u) return 9;
    if (bits & 0x10A0000u) return 4;
    if (bits & 0x400000u) return 3;
    if (bits & 0x2000000u) return 0;
    switch (card_reader_result()) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 3;
    default: return 6;
    }
}

void mmcr_open() {
    TaskInfo* t = open_tagged_task(TAG_MMCR, 6, int(sizeof(CardRecoveryWork)));
    if (!t) return;
    t->init = mmcr_init;
    t->update = mmcr_update;
    t->exit = mmcr_exit;
    t->draw = mmcr_draw;
}

bool mmcr_alive() { return tagged_task_alive(TAG_MMCR); }

void mmcr_init(void* work) {
    auto* w = static_cast<CardRecoveryWork*>(work);
    std::memset(w, 0, sizeof *w);
    // Must follow the clearing, since 0 is itself a valid message number and only -1 means none
    // chosen.
    w->message = -1;
    w->entry_bit = entry_bit() ? 1 : 0;
    clear_colour_black();
    g_work = w;
    log_print(12, "card recovery: start\n");
}

void mmcr_update(void* work) {
    auto* w = static_cast<CardRecoveryWork*>(work);
    // Counted down before the state runs, so a timer set in this update is first reduced in the
    // next one.
    if (w->timer > 0) --w->timer;
    const int state0 = w->state;
    run_state(w);
    if (w->state != state0) {
        w->step = 0;
        w->choice = 0;
    }
}

void mmcr_exit(void* work) {
    auto* w = static_cast<CardRecoveryWork*>(work);
    exit_eject();
    // Puts back the value found at init, whatever the exit menu did to the bit meanwhile.
    set_entry_bit(w->entry_bit != 0);
    if (g_work == w) g_work = nullptr;
    log_print(12, "card recovery: end\n");
}

void mmcr_draw(void*) {
    // Title and state text centred at heights 100 and 150 (x -1: centred), the backup
    // list at (512, 300), the card's data at (40, 300).
    char text[2048];
    for (int part = 0; part < 4; ++part) {
        mmcr_screen_part(part, text, int(sizeof text));
        if (!text[0]) continue;
        static const int kX[4] = {-1, -1, 512, 40}, kY[4] = {100, 150, 300, 300};
        screen_draw_text(kX[part], kY[part], text);
    }
}

const CardRecoveryWork* mmcr_work() { return g_work; }

// Returns the length written without the terminator. Bad arguments give 0 and leave out alone,
// while a closed mode gives 0 and an empty string.
int mmcr_screen_part(int part, char* out, int room) {
    if (!out || room <= 0) return 0;
    out[0] = 0;
    const CardRecoveryWork* w = g_work;
    if (!w) return 0;
    int n = 0;
    bool question = false;
    const char* st = state_text(w, &question);
    switch (part) {
    case 0:
        add(out, room, &n, "＜カード復旧モード＞\n");
        break;
    case 1:
        add(out, room, &n, "%s\n", st);
        if (question) {
            add(out, room, &n, "%sはい\n", w->choice == 1 ? ">" : " ");
            add(out, room, &n, "%sいいえ\n", w->choice == 0 ? ">" : " ");
        }
        break;
    case 2:
        add(out, room, &n, "＜バックアップデータ＞\n\n\n");
        for (int i = 0; i < 10; ++i) {
            char num[8];
            std::snprintf(num, sizeof num, "[%02d] ", i);
            add(out, room, &n, "%s", num);
            char code[21] = {}, name[64] = {};
            // backup_entry fills the two buffers through pointers, and add_entry reads them only
            // once it runs, so the order in which the arguments are evaluated does not matter.
            add_entry(out, room, &n, backup_entry(i, code, name, int(sizeof name)),
                      code, name);
        }
        break;
    case 3:
        if (w->state == 2 || w->state == 3) {
            add(out, room, &n, "＜ＩＣカードデータ＞\n\n\n");
            add(out, room, &n, "STAT:%s\n", kCardStates[card_state_index(card_status_bits())]);
            char code[21] = {}, name[64] = {};
            add_entry(out, room, &n, card_entry(code, name, int(sizeof name)), code, name);
        }
        break;
    default:
        break;
    }
    return n;
}

int mmcr_screen_text(char* out, int room) {
    if (!out || room <= 0) return 0;
    out[0] = 0;
    int n = 0;
    // Each part begins on the previous part's terminator, which joins them into one string; the
    // loop stops once only the terminator's place is left.
    for (int part = 0; part < 4 && n < room - 1; ++part) n += mmcr_screen_part(part, out + n, room - n);
    return n;
}
