// CARD READ/WRITE TEST ("TCAD") and NETWORK TEST ("TNET").
#include <cstring>
#include <type_traits>

#include "base/heap.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "testmenu/testmenu.h"
#include "testmenu/testmenu_imports.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

namespace {

// ---- CARD READ/WRITE TEST ----

const TestMenuRow kCardRows[] = {{0, 2, "CARD READ TEST"}, {0, 2, "CARD WRITE TEST"}, {0, 2, "EXIT"}, {0, 0, nullptr}};
// A read test goes START, WAIT, READING, then OK or FAILED; a write test adds WRITING after a good
// read. LEAVE goes back to the list from any of them.
enum { CS_START, CS_WAIT, CS_READING, CS_WRITING, CS_OK, CS_FAILED, CS_LEAVE };

// `mode` is 0 in the list, 1 for the read test and 2 for the write test; `step` counts only while
// mode is not 0. `elapsed` is in frames, and `blocks` keeps the count from the read so the write
// can be compared with it.
struct CardWork {
    TestMenuState list;
    int32_t mode, step, frames, elapsed, blocks;
    uint32_t card_id;   // the card the read test read (the write goes back only to it)
};
// card_test_init zeroes the struct with memset, so it must stay trivially copyable.
static_assert(std::is_trivially_copyable_v<CardWork>);

void test_bit(bool on) { test_menu_card_test_bit(on); }

}  // namespace

void test_menu_card_test_bit(bool on) { card_task_set_entry(on); }

namespace {

// The card id of the block the card task chose (or the first), 0 without a card.
uint32_t current_card_id() {
    // A `current` outside 0 and 1 falls back to block 0, which keeps the index within the two
    // blocks looked at here.
    const CardSlot* s = card_get_slot(0);
    if (!s || s->record_count <= 0) return 0;
    const int b = s->current >= 0 && s->current < 2 ? s->current : 0;
    return s->block[b].card_id;
}

// True while the card work is still going on. Flag 0x10 ends the wait even if the slot still
// reports busy, so the test cannot hang on it.
bool slot_waiting() { return card_is_busy(0) && !(card_task_flags() & 0x10); }

// Three rows with the cursor on row 2, EXIT, so a test button press right after opening leaves
// without touching a card.
void card_test_init(void* p) {
    CardWork* w = static_cast<CardWork*>(p);
    std::memset(w, 0, sizeof *w);
    tm_list_setup(&w->list, kCardRows, 3, 2, 10, 12);
}

void card_test_update(void* p) {
    CardWork* w = static_cast<CardWork*>(p);
    // Counts in every mode, as the draw uses it to blink the progress text.
    ++w->frames;
    if (w->mode == 0) {
        test_menu_move_cursor(&w->list, test_input_direction());
        if (!test_input_decide()) return;
        if (w->list.cursor == 2) close_current_task();
        else {
            // Row 0 gives mode 1 (read) and row 1 gives mode 2 (write). The test itself starts on
            // the next update.
            w->mode = w->list.cursor + 1;
            w->step = CS_START;
        }
        return;
    }
    switch (w->step) {
    case CS_START:
        // Card entry is switched on before the wait for a card, and every way out of the test
        // switches it off again.
        test_bit(true);
        w->step = CS_WAIT;
        break;
    case CS_WAIT:
        // The card is looked at before the button, so a card that arrives in the same frame as a
        // press is still tested.
        if (card_is_in_use(0)) {
            w->step = CS_READING;
            w->elapsed = 0;
        } else if (test_input_decide()) {
            w->step = CS_LEAVE;
        }
        break;
    case CS_READING: {
        // Counted before the busy check, so the frame in which the work ends is included. The
        // count runs on through CS_WRITING, so a write test reports reading and writing together.
        ++w->elapsed;
        if (slot_waiting()) break;
        w->blocks = card_get_data_count(0);
        w->card_id = current_card_id();
        // Failure is the default; just the two success branches below replace it.
        w->step = CS_FAILED;
        // A good read needs at least one block and status bit 0x2 clear.
        const bool read_ok = w->blocks > 0 && !(card_get_slot_status(0) & 0x2);
        // The read test is over here, so the card goes out whatever the result. A write test keeps
        // the card in the slot for CS_WRITING; if the write cannot be started, the step stays
        // FAILED and CS_LEAVE does the ejecting.
        if (w->mode == 1) {
            if (read_ok) w->step = CS_OK;
            card_request_eject(0);
            test_bit(false);
        } else if (read_ok && card_request_test_write()) {
            w->step = CS_WRITING;
        }
        break;
    }
    case CS_WRITING:
        ++w->elapsed;
        if (slot_waiting()) break;
        // The card task reads the block back after writing it; the test passes only
        // when that read-back matched, on the same card, with all its blocks.
        w->step = (card_get_data_count(0) == w->blocks && !(card_get_slot_status(0) & 0x4) &&
                   current_card_id() == w->card_id)
                      ? CS_OK
                      : CS_FAILED;
        // Ejected after the comparison above, which still needs the slot's data.
        card_request_eject(0);
        test_bit(false);
        break;
    case CS_OK:
    case CS_FAILED:
        if (test_input_decide()) w->step = CS_LEAVE;
        break;
    // Clears up for every path, including a wait given up without a card and a write that never
    // started; after a finished test the eject and the entry switch are simply repeated. Mode 0
    // brings the list back.
    case CS_LEAVE:
    default:
        w->mode = 0;
        card_request_eject(0);
        test_bit(false);
        break;
    }
}

void card_test_draw(void* p) {
    CardWork* w = static_cast<CardWork*>(p);
    test_text_reset();
    test_draw_title("CARD READ/WRITE TEST");
    if (w->mode == 0) {
        // Same row and width as in card_test_init, so the rows and the cursor share one block
        // origin.
        w->list.first_row = 10;
        w->list.width = 12;
        test_menu_draw_items(&w->list);
        test_menu_draw_cursor(&w->list);
        test_draw_footer_select();
        return;
    }
    const bool read = w->mode == 1;
    test_draw_centred(read ? "- CARD READ TEST -" : "- CARD WRITE TEST -", 0, 10);
    switch (w->step) {
    case CS_START:
    case CS_WAIT:
        test_draw_centred("STEEL HARROW専用のICカードを挿入してください。", 0, 15);
        test_draw_centred("データを損失する恐れがありますので、\n大切なカードは使用しないでください。", 0, 18);
        test_draw_footer_exit();
        break;
    case CS_READING:
    case CS_WRITING:
        // Blinks on a cycle of 60 updates: shown for counts 0 to 45, hidden for 46 to 59.
        if (w->frames % 60 <= 45)
            test_draw_centred(read ? "ICカードの読み込みをテストしています。" : "ICカードの書き込みをテストしています。", 0, 15);
        break;
    case CS_OK:
        test_draw_centred(read ? "正常に読み込みが終了しました。" : "正常に書き込みが終了しました。", 0, 15);
        test_text_reset();
        // Frames over the frame rate give seconds: 150 frames at 60 per second print as 2.5. The
        // division is in float because tm_frame_rate returns one.
        test_draw_centred_printf(0, 20, "所要時間　 :\x1b-4\x1d%.1f秒\nテスト枚数 :\x1b-4\x1d%d枚\n",
                                 double(w->elapsed / tm_frame_rate()), w->blocks);
        test_draw_footer_exit();
        break;
    case CS_FAILED:
        test_draw_centred(read ? "正常に読み込めませんでした。" : "正常に書き込めませんでした。", 0, 15);
        test_draw_centred_printf(0, 20, "所要時間　 　:\x1b-4\x1d%.1f秒\n", double(w->elapsed / tm_frame_rate()));
        test_draw_footer_exit();
        break;
    default: break;
    }
}

// ---- NETWORK TEST ----

const TestMenuRow kNetRows[] = {{0, 2, "CONNECT TEST"}, {0, 2, "EXIT"}, {0, 0, nullptr}};

// `mode` is 0 in the list, 1 while testing, 2 when all four checks passed and 3 otherwise. The
// tens of `step` name the check (10 to 40) and the units its phase: 0 starts it, 1 polls it.
// `timeout` and `min_display` are in frames.
struct NetWork {
    int32_t mode;
    TestMenuState list;
    int32_t step, timeout, min_display, frames;
    int32_t result[4];   // 0 OK, 1 NG, 2 NA
};
static_assert(std::is_trivially_copyable_v<NetWork>);

void net_page_init(void* p) {
    NetWork* w = static_cast<NetWork*>(p);
    std::memset(w, 0, sizeof *w);
    tm_list_setup(&w->list, kNetRows, 2, 1, 10, 10);
}

void net_page_update(void* p) {
    NetWork* w = static_cast<NetWork*>(p);
    const TestmenuImports& L = testmenu_imports();
    // Whole frames per second, used to turn the time limits below into frames.
    const int F = int(tm_frame_rate());
    // Both timers run down before the step is handled and stop at 0, so a poll reads 0 as "time is
    // up" or "shown long enough".
    if (w->timeout > 0) --w->timeout;
    if (w->min_display > 0) --w->min_display;
    if (w->mode == 0) {
        test_menu_move_cursor(&w->list, test_input_direction());
        if (!test_input_decide()) return;
        if (w->list.cursor == 1) close_current_task();
        else {
            w->mode = 1;
            w->step = 0;
        }
        return;
    }
    // A finished or aborted test goes back to the list on a press; the page itself closes only
    // through the EXIT row.
    if (w->mode != 1) {
        if (test_input_decide()) w->mode = 0;
        return;
    }
    ++w->frames;
    // An abort keeps the checks already finished and marks the running one and those after it NA.
    // At step 21, k is 2, so result[0] stays and results 1 to 3 become 2. Step 50 makes the draw
    // show all four rows.
    if (w->step < 50 && test_input_exit_combination()) {
        const int k = w->step / 10;
        for (int n = 1; n <= 4; ++n)
            if (k <= n) w->result[n - 1] = 2;
        w->step = 50;
        w->mode = 3;
        return;
    }
    // Stores a result once it is known and tells whether it is. Success is tested first, so a link
    // that comes up in the very frame the time runs out still counts as OK; while neither holds,
    // the old result stays.
    auto decided = [&](int check, bool ok, bool failed) {
        if (ok) w->result[check] = 0;
        else if (failed) w->result[check] = 1;
        return ok || failed;
    };
    switch (w->step) {
    case 0:
        // Set afresh for each run. The first three start as NA, since checks 2 and 3 are skipped
        // when the first fails; the last one always runs, so it starts as NG.
        w->result[0] = w->result[1] = w->result[2] = 2;
        w->result[3] = 1;
        w->step = 10;
        w->frames = 0;
        break;
    case 10:
        L.net_restart_session();
        // At 60 frames per second this is 120 frames on screen at least and 18000 frames to
        // succeed.
        w->min_display = 2 * F;
        w->timeout = 300 * F;
        w->step = 11;
        break;
    case 11: {
        const bool done = decided(0, L.net_authenticated(), w->timeout == 0);
        // A quick answer still waits out the two seconds, so each line can be read before the next
        // check starts.
        if (done && w->min_display == 0) w->step = 20;
        break;
    }
    case 20:
        w->min_display = 2 * F;
        w->timeout = 120 * F;
        w->step = 21;
        break;
    case 21: {
        // Without authentication there is nothing to poll: `done` stays true, the result stays NA
        // and the step ends after its two seconds.
        bool done = true;
        if (w->result[0] == 0) done = decided(1, L.net_link_level() != 0, w->timeout == 0);
        if (done && w->min_display == 0) w->step = 30;
        break;
    }
    case 30:
        L.net_start_gs_check();
        w->min_display = 2 * F;
        w->timeout = 120 * F;
        w->step = 31;
        break;
    case 31: {
        // Depends on the first check, not the second, so a failed upload check does not stop this
        // one.
        bool done = true;
        if (w->result[0] == 0) done = decided(2, L.net_gs_linked(), w->timeout == 0);
        if (done && w->min_display == 0) w->step = 40;
        break;
    }
    case 40:
        w->min_display = 2 * F;
        w->timeout = 300 * F;
        L.net_start_local_gs_check();
        w->step = 41;
        break;
    case 41: {
        // State 1 means still running, 2 is a pass and any other value a failure. The time limit
        // is tested first and gives NG whatever the state. This check does not look at result[0],
        // so it runs even without authentication.
        const int st = L.net_local_gs_state();
        bool done = true;
        if (w->timeout == 0) w->result[3] = 1;
        else if (st == 1) done = false;
        else w->result[3] = st == 2 ? 0 : 1;
        if (done && w->min_display == 0) w->step = 50;
        break;
    }
    case 50:
    default: {
        // NA counts as not passed, so a skipped check also leads to mode 3.
        bool all = true;
        for (int r : w->result) all = all && r == 0;
        w->mode = all ? 2 : 3;
        break;
    }
    }
}

void net_page_draw(void* p) {
    NetWork* w = static_cast<NetWork*>(p);
    test_text_reset();
    test_draw_title("NETWORK TEST");
    if (w->mode == 0) {
        w->list.first_row = 10;
        w->list.width = 10;
        test_menu_draw_items(&w->list);
        test_menu_draw_cursor(&w->list);
        test_draw_footer_select();
        return;
    }
    test_draw_centred("- CONNECT TEST -", 0, 10);
    if (w->mode == 1) {
        static const char* const kDots[] = {".", ". .", ". . ."};
        // Each dot pattern lasts three quarters of a second: at 60 frames per second, frames 0 to
        // 44 show one dot, 45 to 89 two and 90 to 134 three. A period of 0 is replaced by 1 before
        // dividing.
        const int period = int(tm_frame_rate() * 0.75f);
        test_draw_centred_printf(0, 18, "\x02ネットワークの接続テスト中です %s", kDots[(w->frames / (period > 0 ? period : 1)) % 3]);
        test_draw_footer_text("PRESS TEST AND SERVICE BUTTON TO ABORT");
    } else {
        test_draw_centred("\x02ネットワークの接続テストを終了しました。", 0, 18);
        test_draw_footer_exit();
    }
    static const char* const kNames[] = {"ARC.HUB AUTH        ", "ARC.HUB UPLOAD      ", "ARC.HUB GAME SERVER ",
                                         "LOCAL GAME SERVER   "};
    static const char* const kResults[] = {"OK", "NG", "NA"};
    test_text_block_origin(17, 0, 26);
    tm_set_tab(15);
    // A check's row appears once it has started and its result once the next one has. At step 21,
    // row 1 shows its result, row 2 an empty one, and rows 3 and 4 are not drawn.
    const int k = w->step / 10;
    for (int n = 1; n <= 4; ++n) {
        if (k < n) break;
        const int r = w->result[n - 1];
        // A value outside 0 to 2 shows as NG instead of reading past kResults.
        tm_printf("%s\r... %s\n", kNames[n - 1], k > n ? kResults[r >= 0 && r <= 2 ? r : 1] : "");
    }
    tm_set_tab(0);
}

}  // namespace

TaskInfo* card_test_open() {
    return tm_open_page(make_tag('T', 'C', 'A', 'D'), sizeof(CardWork), card_test_init, card_test_update,
                        dbg_screen_wake_parent, card_test_draw);
}
TaskInfo* net_page_open() {
    return tm_open_page(make_tag('T', 'N', 'E', 'T'), sizeof(NetWork), net_page_init, net_page_update, dbg_screen_wake_parent,
                        net_page_draw);
}
