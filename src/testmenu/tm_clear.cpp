// HDD DATA CLEAR ("THDC") and BACKUP DATA CLEAR ("TBUC"): a confirmation, the erase
// (testmenu/dataclear.h), one second, then COMPLETED, or FAILED with the first error; the HDD
// clear also lists what it removed in each folder.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "base/heap.h"
#include "base/task.h"
#include "testmenu/dataclear.h"
#include "testmenu/testmenu.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

namespace {

// The row numbers are used directly: 0 and 1 start an erase, 2 cancels, 3 is the result.
// kHddFailed differs in row 3 alone, so the tables can be swapped without touching the hidden
// flags.
const TestMenuRow kHddRows[] = {
    {0, 2, "YES (HDD ALL CLEAR)"}, {0, 2, "YES (CLEAR)"}, {0, 2, "NO  (CANCEL)"}, {0, 2, "COMPLETED"}, {0, 0, nullptr}};
const TestMenuRow kHddFailed[] = {
    {0, 2, "YES (HDD ALL CLEAR)"}, {0, 2, "YES (CLEAR)"}, {0, 2, "NO  (CANCEL)"}, {0, 2, "FAILED"}, {0, 0, nullptr}};
// One YES row here, so cancel is row 1 and the result row 2.
const TestMenuRow kBackupRows[] = {{0, 2, "YES (CLEAR)"}, {0, 2, "NO  (CANCEL)"}, {0, 2, "COMPLETED"}, {0, 0, nullptr}};
const TestMenuRow kBackupFailed[] = {{0, 2, "YES (CLEAR)"}, {0, 2, "NO  (CANCEL)"}, {0, 2, "FAILED"}, {0, 0, nullptr}};

constexpr int kReportLines = 4;

// `state` is 0 for the question, 1 for the pause after the erase and 2 for the result. `unlock`
// counts the direction presses that bring up the hidden HDD row.
struct ClearWork {
    int32_t state, countdown, unlock;
    TestMenuState list;
    uint8_t failed;
    char error[96];   // the first error of a failed clear
    int32_t report_count;
    char report[kReportLines][64];   // what the HDD clear removed, folder by folder
};
static_assert(std::is_trivially_copyable_v<ClearWork>);

// Copies the result into fixed arrays, since ClearWork must stay trivially copyable and cannot
// hold the result's strings. Longer text is cut to fit.
void keep_result(ClearWork* w, const DataClearResult& r) {
    w->failed = !r.completed;
    std::snprintf(w->error, sizeof w->error, "%s", r.first_error.c_str());
    w->report_count = 0;
    for (const DataClearFolder& f : r.folders) {
        // Folders beyond the fourth are left out of the report.
        if (w->report_count == kReportLines) break;
        // Only a leading "./" is removed, so "./log" becomes LOG. toupper needs the unsigned char
        // cast, as a negative char is outside its range.
        std::string name = f.path.rfind("./", 0) == 0 ? f.path.substr(2) : f.path;
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        std::snprintf(w->report[w->report_count++], sizeof w->report[0], "%s: %d REMOVED%s", name.c_str(), f.removed,
                      f.failed ? " (NOT ALL)" : "");
    }
}

// States 1 and 2, shared by both pages; `done_row` is the COMPLETED row.
void after_erase(ClearWork* w, int done_row) {
    if (w->state == 1) {
        // The test button is ignored during the countdown. When it ends, the result row is
        // unhidden and the next press closes the page.
        if (--w->countdown <= 0) {
            w->state = 2;
            w->list.hidden[done_row] = 0;
        }
    } else if (w->state == 2 && test_input_decide()) {
        close_current_task();
    }
}

// In state 1 only the rows are drawn, with no cursor or footer, as there is nothing to choose.
void draw_clear(ClearWork* w, const char* title) {
    test_text_reset();
    test_draw_title(title);
    w->list.first_row = 13;
    w->list.width = 10;
    test_menu_draw_items(&w->list);
    if (w->state == 0) {
        test_menu_draw_cursor(&w->list);
        test_draw_footer_select();
    } else if (w->state == 2) {
        if (w->failed) test_draw_centred(w->error, 0, 24);
        // Report lines go on rows 27, 29, 31 and 33, below the error on row 24.
        for (int i = 0; i < w->report_count && i < kReportLines; ++i) test_draw_centred(w->report[i], 0, 27 + 2 * i);
        test_draw_footer_exit();
    }
}

// ---- HDD DATA CLEAR ----

void hdd_clear_init(void* p) {
    ClearWork* w = static_cast<ClearWork*>(p);
    std::memset(w, 0, sizeof *w);
    // The cursor starts on NO, so a stray press cancels. Row 0 stays hidden until unlocked and row
    // 3 until the erase is done.
    tm_list_setup(&w->list, kHddRows, 4, 2, 13, 10);
    w->list.hidden[0] = w->list.hidden[3] = 1;
}

void hdd_clear_update(void* p) {
    ClearWork* w = static_cast<ClearWork*>(p);
    if (w->state != 0) {
        after_erase(w, 3);
        return;
    }
    const int dir = test_input_direction();
    if (dir != 0) {
        // Counts direction presses made while either system bit is held; one made without them
        // starts the count again. The test is "greater than", so a setting of 5 takes six presses.
        // A row once shown stays shown.
        if (test_input_sys_held(0x4 | 0x100)) ++w->unlock;
        else w->unlock = 0;
        if (w->unlock > test_menu_settings().hdd_all_unlock) w->list.hidden[0] = 0;
    }
    // Runs after the unlock, so the press that reveals row 0 can already land on it: from row 2,
    // row 3 is hidden and the cursor wraps to 0.
    test_menu_move_cursor(&w->list, dir);
    if (!test_input_decide()) return;
    const int row = w->list.cursor;
    if (row == 2) {
        close_current_task();
        return;
    }
    if (row != 0 && row != 1) return;
    // The erase runs inside this update, and its result is kept before the pause starts. Row 0
    // asks for the full clear, row 1 for the normal one.
    keep_result(w, hdd_data_clear(row == 0));
    if (w->failed) w->list.rows = kHddFailed;
    w->state = 1;
    w->countdown = tm_frames(1.0f);
    // Leaves the chosen YES row alone on screen, with the result row joining it after the pause.
    w->list.hidden[row == 0 ? 1 : 0] = 1;
    w->list.hidden[2] = 1;
}

void hdd_clear_draw(void* p) { draw_clear(static_cast<ClearWork*>(p), "HDD DATA CLEAR"); }

// ---- BACKUP DATA CLEAR ----

void backup_clear_init(void* p) {
    ClearWork* w = static_cast<ClearWork*>(p);
    std::memset(w, 0, sizeof *w);
    tm_list_setup(&w->list, kBackupRows, 3, 1, 13, 10);
    // The result row stays hidden, so the cursor can reach just YES and NO; it starts on NO.
    w->list.hidden[2] = 1;
}

void backup_clear_update(void* p) {
    ClearWork* w = static_cast<ClearWork*>(p);
    if (w->state != 0) {
        after_erase(w, 2);
        return;
    }
    test_menu_move_cursor(&w->list, test_input_direction());
    if (!test_input_decide()) return;
    if (w->list.cursor == 1) {
        close_current_task();
        return;
    }
    // With NO handled above and row 2 hidden, only YES gets here.
    keep_result(w, backup_data_clear());
    if (w->failed) w->list.rows = kBackupFailed;
    w->state = 1;
    w->countdown = tm_frames(1.0f);
    w->list.hidden[1] = 1;
}

void backup_clear_draw(void* p) { draw_clear(static_cast<ClearWork*>(p), "BACKUP DATA CLEAR"); }

}  // namespace

TaskInfo* hdd_clear_open() {
    return tm_open_page(make_tag('T', 'H', 'D', 'C'), sizeof(ClearWork), hdd_clear_init, hdd_clear_update, dbg_screen_wake_parent,
                        hdd_clear_draw);
}
TaskInfo* backup_clear_open() {
    return tm_open_page(make_tag('T', 'B', 'U', 'C'), sizeof(ClearWork), backup_clear_init, backup_clear_update,
                        dbg_screen_wake_parent, backup_clear_draw);
}
