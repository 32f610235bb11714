// Card recovery mode: the "MMCR" state machine and its screen text.
#include "core/cardrecovery.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "core/frametiming.h"
#include "base/heap.h"
#include "core/sysmode.h"
#include "base/task.h"

namespace {

// Runs a per-frame state machine that reads an IC card, offers to write its backup or have its
// data reissued, and builds the matching screen text. The task calls mmcr_init, then mmcr_update
// each frame, then mmcr_exit, and the card, input and server are reached through one hook that is
// either told to act or polled for an answer. Every wait is therefore spread over frames, with
// state and step remembering the position. Drawing reads the same work block through g_work, which
// is set between init and exit.
const uint32_t TAG_MMCR = make_tag("MMCR");
CrHook g_hook = nullptr;
// Held by value, so the caller's struct need not outlive cardrecovery_set_hook; its function
// pointers may be null and are tested before use.
CardRecoveryData g_data{};
CardRecoveryWork* g_work = nullptr;

// The order is part of the logic: mmcr_pick_message and the message() calls refer to these texts
// by index.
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
// Twenty dashes match the width of a full access code, and the trailing space stands in for the
// separator that the format in add_entry leaves out.
const char kNoEntry[] = "-------------------- ";

// Without a hook every query answers 0, so the machine sees no buttons and no card and rests in
// state 0.
int call(int op, int a = 0, int b = 0) { return g_hook ? g_hook(op, a, b) : 0; }
// Converts to update counts, since mmcr_update takes one off the timer per call; at a nominal 60
// fps, seconds(5) is 300.
int seconds(int n) { return int(nominal_fps * float(n)); }

// Leaves step and choice alone: mmcr_update clears them once it sees that the state differs, so a
// new state starts at step 0 on the next frame.
void go(CardRecoveryWork* w, int state) { w->state = state; }
// Enters state 5 with a fixed text; a plain go(w, 5) leaves message at -1 and lets state 5 pick
// one from the card's condition.
void message(CardRecoveryWork* w, int m) {
    w->message = m;
    w->state = 5;
}

// A yes/no question: -1 while open, else 1 yes / 0 no. `card_needed`: the answer is
// no once the card data is gone.
int ask(CardRecoveryWork* w, bool card_needed) {
    if (w->step == 0) {
        w->timer = seconds(30);
        w->step = 1;
    }
    uint32_t trig = uint32_t(call(CRQ_TRIGGER));
    // choice starts at 0 on entering a state, so pressing decide without moving the cursor answers
    // no.
    if ((trig & MMCR_BTN_PREV) && w->choice > 0) --w->choice;
    if ((trig & MMCR_BTN_NEXT) && w->choice < 1) ++w->choice;
    // Tested before the timeout, so a press on the very last frame still counts.
    if (trig & MMCR_BTN_DECIDE) return w->choice;
    if (w->timer <= 0 || (card_needed && !call(CRQ_CARD_DATA))) return 0;
    return -1;
}

// Clearing message on both ways out matters: a leftover index would make the next visit to state 5
// repeat the old text instead of picking a new one.
void wait_next_card(CardRecoveryWork* w) {
    if (call(CRQ_CARD_READING)) {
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
        uint32_t on = uint32_t(call(CRQ_ON)), trig = uint32_t(call(CRQ_TRIGGER));
        if ((on & MMCR_BTN_JUMP) && (trig & MMCR_BTN_DECIDE)) {
            go(w, 4);
        } else if (call(CRQ_CARD_ACCEPTED)) {
            // A card may already have been read by the time it is seen here; its data then leads
            // straight to the question of state 2.
            if (call(CRQ_CARD_READING)) go(w, 1);
            else if (call(CRQ_CARD_DATA)) go(w, 2);
        }
        break;
    }
    case 1:
        if (w->step == 0) {
            if (call(CRQ_CARD_READING)) break;
            if (call(CRQ_CARD_DATA) && call(CRQ_CLASSIFY) == CR_MATCH_OK) {
                // Step 1 exists to show the success text for a second before the question appears.
                w->timer = seconds(1);
                w->step = 1;
            } else if (call(CRQ_CARD_BLANK) && call(CRQ_REISSUE_KEYS)) {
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
        if (a == 0) {
            call(CR_EJECT);
            go(w, 0);
        } else if (a == 1) {
            go(w, 3);
        }
        break;
    }
    case 3:
        if (w->step == 0) {
            // A non-zero answer means the write never started, so there is no busy phase to wait
            // for.
            if (call(CR_WRITE_BACKUP) != 0) message(w, 1);
            else w->step = 1;
        } else if (w->step == 1) {
            if (call(CRQ_CARD_BUSY)) break;
            // The card goes out whether or not the write succeeded; the error is looked at
            // afterwards and just decides which text follows.
            call(CR_EJECT);
            if (call(CRQ_WRITE_ERROR)) {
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
        // Must come before ask(), which moves step to 1; this way the bit is cleared once, not on
        // every frame of the question.
        if (w->step == 0) call(CR_SLOT_ENTRY_BIT, 0);
        int a = ask(w, false);
        if (a == 1) {
            // The slot bit is not touched on this path, because mmcr_exit puts back the value
            // saved at the start.
            close_current_task();
        } else if (a == 0) {
            call(CR_SLOT_ENTRY_BIT, 1);
            go(w, 0);
        }
        break;
    }
    case 5:
        if (w->step == 0) {
            // The choice has to be made before the eject below, as it depends on queries about the
            // card still in the reader.
            if (w->message == -1) w->message = mmcr_pick_message();
            w->step = 1;
        }
        // A second if, not an else, so picking the text and ejecting happen in the same frame.
        if (w->step == 1) {
            w->timer = seconds(5);
            call(CR_EJECT);
            w->step = 2;
        } else {
            wait_next_card(w);
        }
        break;
    case 6:
        call(CR_COPY_TO_SAVE_SLOT);
        call(CR_SEND_CARDINFO);
        go(w, 7);
        break;
    case 7: {
        int r = call(CRQ_CARDINFO);
        if (r == CR_RECEIVED) {
            w->cardinfo_status = call(CRQ_CARDINFO_STATUS);
            w->cardinfo_version = call(CRQ_CARDINFO_VERSION);
            // A pending answer matches neither branch, so the query is repeated next frame. Any
            // status other than 7 ends in the error state, with the text picked from the card.
            go(w, w->cardinfo_status == 7 ? 8 : 5);
        } else if (r == CR_FAILED) {
            go(w, 5);
        }
        break;
    }
    case 8: {
        // Cleared before the question so that declining, which also leads to state 12, reports 0
        // and shows the cancelled text.
        if (w->step == 0) w->reissued = 0;
        int a = ask(w, true);
        if (a == 1) go(w, 9);
        else if (a == 0) go(w, 12);
        break;
    }
    case 9:
        call(CR_SEND_CARDDATA);
        go(w, 10);
        break;
    case 10: {
        int r = call(CRQ_CARDDATA);
        if (r == CR_RECEIVED) {
            // Uses the version kept from the state 7 answer, so this state relies on having come
            // through 7.
            call(CR_WRITE_REISSUE, w->cardinfo_version);
            go(w, 11);
        } else if (r == CR_FAILED) {
            message(w, 0);
        }
        break;
    }
    case 11:
        if (call(CRQ_CARD_BUSY)) break;
        if (call(CRQ_WRITE_ERROR)) {
            message(w, 1);
        } else {
            // Set after the write has finished without an error, so state 12 reports success for a
            // completed card and not for a mere request.
            w->reissued = 1;
            go(w, 12);
        }
        break;
    case 12:
        if (w->step == 0) {
            call(CR_REPORT_REISSUE, w->reissued);
            call(CR_EJECT);
            w->timer = seconds(5);
            w->step = 1;
        } else {
            wait_next_card(w);
        }
        break;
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

// Gives an index into kCardStates, with the bits tested by priority: 0x48 gives 3 although 0x40 is
// set, 0x40 alone gives 0, and no bits at all give 1.
int card_state_index(uint32_t bits) {
    if (bits & 0x8u) return 3;
    if (bits & 0x1u) return 2;
    return (bits & 0x40u) ? 0 : 1;
}

// Appends printf text to out, keeping it terminated.
void add(char* out, int room, int* n, const char* fmt, const char* a = "", const char* b = "") {
    if (*n >= room - 1) return;
    int k = std::snprintf(out + *n, size_t(room - *n), fmt, a, b);
    // snprintf returns the length it wanted, not what it stored, so the position is clamped to the
    // terminator. With room 16, position 10 and a 9-character text, 19 becomes 15, and later calls
    // return at once.
    if (k > 0) *n = (*n + k >= room) ? room - 1 : *n + k;
}

// "ID:<masked code> NAME:<name>" or the dashes of a missing entry.
void add_entry(char* out, int room, int* n, bool ok, char code[21], char name[64]) {
    if (!ok) {
        add(out, room, n, "ID:%sNAME:%s\n", kNoEntry, kNoEntry);
        return;
    }
    char masked[21];
    code[20] = 0;
    name[63] = 0;
    mask_access_code(code, masked);
    add(out, room, n, "ID:%s NAME:%s\n", masked, name);
}

}  // namespace

void cardrecovery_set_hook(CrHook hook, const CardRecoveryData* data) {
    g_hook = hook;
    g_data = data ? *data : CardRecoveryData{};
}

void mask_access_code(const char* code, char out[21]) {
    size_t n = code ? strnlen(code, 20) : 0;
    // For a 20-character code, indexes 0 to 15 become stars and 16 to 19 are copied. A null code
    // yields an empty string.
    for (size_t i = 0; i < n; ++i) out[i] = (i + 4 < n) ? '*' : code[i];
    out[n] = 0;
}

const char* mmcr_message_text(int index) { return (index >= 0 && index < 10) ? kMessages[index] : ""; }

// The first match wins, from the broadest cause to the narrowest: unreadable card, two cards,
// backup mismatch, status bits, then the reader's result. Status bits 0x410000 give 9, for
// example, because the 0x350000 mask is tested before 0x400000.
int mmcr_pick_message() {
    if (!call(CRQ_CARD_DATA) || call(CRQ_CARD_STATUS_WORD) < 0) return 0;
    if (call(CRQ_TWO_BLOCKS)) return 2;
    switch (call(CRQ_CLASSIFY)) {
    case CR_MATCH_NO_RECORD: return 5;
    case CR_MATCH_OTHER_VERSION: return 7;
    case CR_MATCH_OTHER_CABINET: return 8;
    // CR_MATCH_OK and CR_MATCH_OTHER say nothing about the cause, so the status bits decide.
    default: break;
    }
    uint32_t bits = uint32_t(call(CRQ_CARD_STATUS_BITS));
    if (bits & 0x350000u) return 9;
    if (bits & 0x10A0000u) return 4;
    if (bits & 0x400000u) return 3;
    if (bits & 0x2000000u) return 0;
    switch (call(CRQ_READER_RESULT)) {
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
    // Zero would be a valid message index, so the cleared block needs -1 here to mean none.
    w->message = -1;
    // Remembered because state 4 changes the bit; mmcr_exit writes this value back.
    w->entry_bit = call(CRQ_ENTRY_BIT) ? 1 : 0;
    call(CR_CLEAR_COLOUR, 0x000000FF);
    g_work = w;
    log_print(12, "card recovery: start\n");
}

void mmcr_update(void* work) {
    auto* w = static_cast<CardRecoveryWork*>(work);
    // Counted down before the state runs, so a timer set during this frame keeps its full length
    // until the next one.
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
    if (call(CRQ_CARD_IDLE)) call(CR_EJECT_START);
    call(CR_SLOT_ENTRY_BIT, w->entry_bit);
    // Clears the pointer if it still names this block, leaving another task's work in place.
    if (g_work == w) g_work = nullptr;
    log_print(12, "card recovery: end\n");
}

void mmcr_draw(void*) {
    // Title and state text centred at heights 100 and 150 (x -1: centred), the backup
    // list at (512, 300), the card's data at (40, 300).
    char text[2048];
    for (int part = 0; part < 4; ++part) {
        mmcr_screen_part(part, text, int(sizeof text));
        // Part 3 is empty outside states 2 and 3. mmcr_screen_part empties the shared buffer
        // first, so the previous part's text is not drawn again.
        if (!text[0]) continue;
        static const int kX[4] = {-1, -1, 512, 40}, kY[4] = {100, 150, 300, 300};
        screen_draw_text(kX[part], kY[part], text);
    }
}

const CardRecoveryWork* mmcr_work() { return g_work; }

// Returns the length without the terminator. out must hold at least one byte; with no task open it
// becomes an empty string.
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
            // Formatted apart because add() passes strings alone; "[00] " takes five characters of
            // the eight.
            std::snprintf(num, sizeof num, "[%02d] ", i);
            add(out, room, &n, "%s", num);
            char code[21] = {}, name[64] = {};
            add_entry(out, room, &n, g_data.backup_entry && g_data.backup_entry(i, code, name, int(sizeof name)),
                      code, name);
        }
        break;
    case 3:
        if (w->state == 2 || w->state == 3) {
            add(out, room, &n, "＜ＩＣカードデータ＞\n\n\n");
            add(out, room, &n, "STAT:%s\n", kCardStates[card_state_index(uint32_t(call(CRQ_CARD_STATUS_BITS)))]);
            char code[21] = {}, name[64] = {};
            add_entry(out, room, &n, g_data.card_entry && g_data.card_entry(code, name, int(sizeof name)), code, name);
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
    // Each part starts on the previous one's terminator, and the loop stops when just the final
    // terminator still fits.
    for (int part = 0; part < 4 && n < room - 1; ++part) n += mmcr_screen_part(part, out + n, room - n);
    return n;
}
