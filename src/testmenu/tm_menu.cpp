// The test menu task (79) and the GAME TEST MENU screen ("TMNU"): the main list, its
// visibility rules, the hidden row, the EXIT rule with its restart notice.
#include <cstring>
#include <string>
#include <type_traits>

#include "base/config.h"
#include "base/heap.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/version.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "input/input.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "testmenu/lifecycle.h"
#include "testmenu/testmenu.h"
#include "testmenu/testmenu_imports.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

namespace {

// Runs the test menu as two tasks: an outer one that loads the unlock counts, keeps the extend
// image install requested and prints the cabinet's role, and a tagged screen with the main list.
// The screen opens pages through a table indexed by cursor row. The outer task lives as long as
// its first child is active, so closing the screen ends the menu. At open the screen takes a
// snapshot of the operator settings; EXIT compares the close schedule with it, and the STARTUP
// MODE page reads it back. The switch combinations at the end decide what a TEST press means.
constexpr uint32_t kTagTMNU = make_tag('T', 'M', 'N', 'U');

// Rows follow the order of TestMenuItem, whose values index the hidden and dimmed arrays as well
// as kOpeners; a new row needs an entry in all three places.
const TestMenuRow kMainRows[] = {
    {0, 2, "BOOKKEEPING"},          {0, 2, "INPUT TEST"},
    {0, 2, "OUTPUT TEST"},          {0, 2, "GAME ASSIGNMENTS"},
    {0, 2, "CLOSE SETTING"},        {0, 2, "STARTUP MODE SETTING"},
    {0, 2, "CARD READ/WRITE TEST"}, {0, 2, "NETWORK TEST"},
    {0, 2, "GAME VERSION STATUS"},  {0, 2, "MOVE STICK ADJUSTMENT"},
    {0, 2, "TOUCH PANEL ADJUSTMENT"}, {0, 2, "POINTER ADJUSTMENT"},
    {0, 2, "GAME INFORMATION"},     {0, 2, "HDD DATA CLEAR"},
    {0, 2, "BACKUP DATA CLEAR"},    {0, 2, "EXIT"},
    {0, 0, nullptr},
};

// One opener for each row before EXIT, in row order. A missing entry would be a null pointer that
// the cursor can reach.
TaskInfo* (*const kOpeners[TM_EXIT])() = {
    bk_page_open,        input_test_open,    output_test_open,   assign_page_open, close_page_open,
    startup_page_open,   card_test_open,     net_page_open,      version_status_open, stick_adjust_open,
    touch_adjust_open,   pointer_adjust_open, info_page_open,    hdd_clear_open,   backup_clear_open,
};

struct MenuWork {
    TestMenuState list;
    // Direction steps counted while decide is held, for revealing GAME INFORMATION.
    int32_t hold;
    // Set by the first decide on EXIT; from then on the cursor is frozen and the next decide
    // closes the screen.
    uint8_t exiting;
    // Replaces the list with the restart notice.
    uint8_t notice;
    // Settings as they were when the menu opened, before a page could change them.
    uint8_t snapshot[OP_SETTING_SIZE];
};
static_assert(std::is_trivially_copyable_v<MenuWork>);

struct TaskWork {
    uint8_t server_role;   // SERVER or TITLE SERVER when the menu opened
    uint8_t one;
};

TestMenuSettings g_settings;

bool server_mode(int mode) { return mode == STARTUP_SERVER || mode == STARTUP_TITLE_SERVER; }

// Finds the screen by its tag among the tasks and skips one that is closing or inactive, so
// callers have to handle null.
MenuWork* menu_work() {
    for (TaskInfo* t = task_head(); t; t = t->next)
        if (t->tid == TASK_TID_TAGGED && uint32_t(t->uid) == kTagTMNU && (t->flags & TASK_ACTIVE) &&
            !(t->flags & TASK_CLOSING))
            return static_cast<MenuWork*>(t->work);
    return nullptr;
}

// Accepts 1 to 1000. A missing key, or a value such as 0 or 1001, gives the fallback, which for
// the callers here is the value already in force.
int config_count(const char* key, int fallback) {
    if (!config_has_key(config_holder(), key, 0)) return fallback;
    std::string s;
    config_get_string(config_holder(), s, key, 0);
    const int v = config_parse_int(s.c_str());
    return v >= 1 && v <= 1000 ? v : fallback;
}

// Defaults restored from a broken record, or fields put back into range at load.
bool settings_were_reset() {
    return backup_record_status(BACKUP_ID_OP_SETTING) == backup::Status::Defaulted || op_setting_range_fixes() > 0;
}

void test_menu_screen_init(void* w) {
    MenuWork* m = static_cast<MenuWork*>(w);
    std::memset(m, 0, sizeof *m);
    op_setting_snapshot(m->snapshot);
    tm_list_setup(&m->list, kMainRows, TM_ITEM_COUNT, TM_EXIT, 10, 18);
    test_menu_apply_visibility(&m->list);
}

void test_menu_screen_update(void* w) {
    MenuWork* m = static_cast<MenuWork*>(w);
    TestMenuState& l = m->list;
    const int dir = test_input_menu_direction();
    // Reveals the hidden row: decide stays held while direction steps are counted, and letting go
    // resets the count. The comparison is strict, so an unlock value of 10 needs 11 steps.
    if (l.hidden[TM_GAME_INFO]) {
        if (!test_input_decide_held()) m->hold = 0;
        else if (dir != 0) ++m->hold;
        if (m->hold > g_settings.info_unlock) l.hidden[TM_GAME_INFO] = 0;
    }
    const OperatorSetting& op = operator_settings();
    const bool card_system = (op.flags & 1) != 0;
    // The row lights up once the card system is on and the card task reports bit 0x2. After that
    // only switching the card system off dims it again; losing the bit does not.
    if (l.dimmed[TM_CARD_TEST]) {
        if (card_system && (card_task_flags() & 0x2)) l.dimmed[TM_CARD_TEST] = 0;
    } else if (!card_system) {
        l.dimmed[TM_CARD_TEST] = 1;
    }
    // One way: the row stays lit once a panel has been seen, until the visibility rules run again.
    if (l.dimmed[TM_TOUCH_ADJUST] && testmenu_imports().touch_present()) l.dimmed[TM_TOUCH_ADJUST] = 0;
    // Worked out anew on each update, so a changed startup mode takes effect without reopening the
    // menu.
    l.hidden[TM_CLOSE_SETTING] = !server_mode(op.startup_mode);
    if (!m->exiting) test_menu_move_cursor(&l, dir);
    if (!test_input_decide()) return;
    // Reached when the restart notice is on screen: this decide confirms it and ends the menu.
    if (m->exiting) {
        close_current_task();
        return;
    }
    if (l.cursor >= 0 && l.cursor < TM_EXIT) {
        kOpeners[l.cursor]();   // a page that cannot open leaves the menu as it was
        return;
    }
    m->exiting = 1;
    // The close schedule matters if the cabinet was a server at open or is one now. Byte 48 of the
    // snapshot is read as the startup mode at open.
    if (server_mode(m->snapshot[48]) || server_mode(op.startup_mode)) {
        uint8_t now[OP_SETTING_SIZE];
        op_setting_snapshot(now);
        // The schedule starts at byte 108 of the setting record. Changing it and changing it back
        // compares equal, so no notice appears.
        if (std::memcmp(now + 108, m->snapshot + 108, OP_CLOSE_SCHEDULE_SIZE) != 0) {
            m->notice = 1;
            return;
        }
    }
    close_current_task();
}

void test_menu_screen_draw(void* w) {
    MenuWork* m = static_cast<MenuWork*>(w);
    test_text_reset();
    test_draw_title("GAME TEST MENU");
    if (!m->notice) {
        if (settings_were_reset()) test_draw_centred("SETTINGS RESTORED TO DEFAULTS (BACKUP DATA ERROR)", 0, 7);
        m->list.first_row = 10;
        m->list.column = 0;
        m->list.width = 18;
        test_menu_draw_items(&m->list);
        test_menu_draw_cursor(&m->list);
        test_draw_footer_select();
        txt_locate(screen_width() - 2 * txt_get_char_width(), screen_height() - 2 * txt_get_char_height());
        // Right alignment is switched on for the version text alone and cleared afterwards, so it
        // does not carry over into other text.
        txt_set_flags(TXT_RIGHT);
        tm_printf("%s", version_title_text());
        txt_set_flags(0);
        return;
    }
    txt_set_size(20, 20);
    txt_locate_cell(12, 7);
    txt_set_spacing(0, 5);
    static const char* const kLines[] = {
        "TEST MODE の設定が変更されました。\n",
        "TEST MODE を抜けた後、HALOPEAK ロゴ表示画面で\n",
        "電源を落としてください。\n",
        "その後、全てのサテライトの電源を落とし、\n",
        "全筐体を再起動してください。\n",
        "\n",
        "（再起動についてはサービスマニュアルをご参照ください）\n",
        "\n",
        "TEST MODE の設定変更を反映させるためには、\n",
        "全筐体の電源再投入が必要です。\n",
        "上記以外の手順では、\n",
        "変更内容が反映されない場合があります。\n",
    };
    for (const char* line : kLines) tm_printf("%s", line);
    // The notice uses its own size and line spacing, so the text state is reset before the footer
    // is drawn.
    test_text_reset();
    test_draw_footer_exit();
}

// ---- task 79 ----

void test_menu_keep_network_check(const TaskWork* w) {
    if (!w || w->server_role) return;
    const TestmenuImports& im = testmenu_imports();
    if (im.extend_image_ready()) return;
    float progress = 0;
    const int st = im.extend_install_state(&progress);
    if (st == 0 || st > 12) im.extend_install_request();
}

void test_menu_task_init(void* w) {
    TaskWork* tw = static_cast<TaskWork*>(w);
    // The current setting is its own fallback, so a key that is absent or out of range changes
    // nothing.
    g_settings.info_unlock = config_count("TestMenuInfoUnlock", g_settings.info_unlock);
    g_settings.hdd_all_unlock = config_count("TestMenuHddUnlock", g_settings.hdd_all_unlock);
    g_settings.cabinet_unlock = config_count("TestMenuCabinetUnlock", g_settings.cabinet_unlock);
    // If no task can be had there is no child screen, and the next update closes this task as
    // well.
    TaskInfo* t = open_task(sizeof(MenuWork), TASK_TID_TAGGED, int32_t(kTagTMNU), 6);
    if (t) {
        t->flags |= TASK_SCREEN;
        t->init = test_menu_screen_init;
        t->update = test_menu_screen_update;
        t->draw = test_menu_screen_draw;
    }
    // Fixed at open: a mode changed inside the menu does not alter whether this session requests
    // the install.
    tw->server_role = server_mode(operator_settings().startup_mode) ? 1 : 0;
    tw->one = 1;
    for (float& c : game_display.clear_color) c = 0;   // a plain black screen
    test_menu_card_test_bit(false);
}

void test_menu_task_update(void* w) {
    test_menu_keep_network_check(static_cast<TaskWork*>(w));
    TaskInfo* self = task_current();
    TaskInfo* c = self ? self->first_child : nullptr;
    // The menu ends through its child: when the screen is gone, closing or inactive, this task
    // closes too.
    if (!c || (c->flags & TASK_CLOSING) || !(c->flags & TASK_ACTIVE)) close_current_task();
}

void test_menu_task_exit(void*) {
    // A nonzero test mode becomes -1 on leaving, while 0 is kept as it is.
    if (launch_block.test_mode != 0) launch_block.test_mode = -1;
    bookkeeping_set_power_on_mark(launch_block.tick_count);
}

void test_menu_task_draw(void*) {
    const OperatorSetting& op = operator_settings();
    static const char* const kRoles[] = {"SATELLITE", "SERVER", "TITLE SERVER", "LIVE"};
    // The bound protects the table from a damaged mode value, which is then shown as SATELLITE.
    const char* role = op.startup_mode < 4 ? kRoles[op.startup_mode] : "SATELLITE";
    test_text_reset();
    txt_locate(screen_width() - txt_get_char_width(), txt_get_char_height());
    txt_set_flags(TXT_RIGHT);
    // The first two modes carry a cabinet number, as in "SERVER: 03"; the others print the role
    // alone.
    if (op.startup_mode <= STARTUP_SERVER) tm_printf("%s: %02d ", role, int(op.satellite_id));
    else tm_printf("%s ", role);
    txt_set_flags(0);
}

}  // namespace

TestMenuSettings& test_menu_settings() { return g_settings; }

// The pointer leads into the screen's work block, so fetch it again for each use instead of
// keeping it.
TestMenuState* test_menu_screen_list() {
    MenuWork* m = menu_work();
    return m ? &m->list : nullptr;
}

// Starts from a common base and then adjusts it for the mode. It also hides GAME INFORMATION and
// dims the card and touch rows again; the screen's update lifts the dimming on a later frame if
// the conditions hold. A null list is accepted.
void test_menu_apply_visibility(TestMenuState* l) {
    if (!l) return;
    l->hidden[TM_GAME_INFO] = 1;
    l->dimmed[TM_CARD_TEST] = 1;
    l->dimmed[TM_TOUCH_ADJUST] = 1;
    l->hidden[TM_POINTER_ADJUST] = 1;
    l->hidden[TM_VERSION_STATUS] = 1;
    for (int i : {TM_OUTPUT_TEST, TM_CLOSE_SETTING, TM_CARD_TEST, TM_STICK_ADJUST, TM_BOOKKEEPING}) l->hidden[i] = 0;
    const int mode = operator_settings().startup_mode;
    // Server is the one mode that shows GAME VERSION STATUS.
    if (mode == STARTUP_SERVER) {
        l->hidden[TM_VERSION_STATUS] = 0;
    } else if (mode == STARTUP_TITLE_SERVER || mode == STARTUP_LIVE) {
        l->hidden[TM_OUTPUT_TEST] = 1;
        if (mode == STARTUP_LIVE) l->hidden[TM_CLOSE_SETTING] = 1;
        for (int i : {TM_CARD_TEST, TM_STICK_ADJUST, TM_TOUCH_ADJUST, TM_POINTER_ADJUST, TM_BOOKKEEPING})
            l->hidden[i] = 1;
    } else {
        l->hidden[TM_CLOSE_SETTING] = 1;
    }
}

void test_menu_task_open() {
    // The same id serves as task id and tag, and test_menu_is_running looks the task up by it.
    TaskInfo* t = open_task_with(sizeof(TaskWork), TEST_MENU_TID, TEST_MENU_TID, 6,
                                 {test_menu_task_init, test_menu_task_update, test_menu_task_exit,
                                  test_menu_task_draw});
    if (!t) return;
}

bool test_menu_is_running() {
    TaskInfo* t = find_task(TEST_MENU_TID);
    return t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_CLOSING);
}

bool test_switch_pressed() { return (tm_left_pad().pressed & 0x4) || (tm_push().pressed & 0x1); }

// Refuses while 0x400 or both 0x100 and 0x200 are held, because those belong to the two
// combinations below. At most one of the three functions is true for a press: with 0x100 alone it
// is this one, with 0x500 it is none.
bool test_mode_requested() {
    const uint32_t h = tm_left_pad().held;
    if (((h & 0x300) == 0x300) || (h & 0x400)) return false;
    return test_switch_pressed();
}

bool test_action_combination() {
    const uint32_t h = tm_left_pad().held;
    return (h & 0x400) && !(h & 0x100) && !(h & 0x200) && test_switch_pressed();
}

// Also needs the card task's bit 0x2, so the combination does nothing until that bit is set.
bool test_card_combination() {
    const uint32_t h = tm_left_pad().held;
    return (card_task_flags() & 0x2) && (h & 0x300) == 0x300 && !(h & 0x400) && test_switch_pressed();
}

// The buffer must hold OP_SETTING_SIZE bytes. On false it is left untouched, so check the result
// before using it.
bool test_menu_get_setting_snapshot(uint8_t* out) {
    MenuWork* m = menu_work();
    if (!m || !out) return false;
    std::memcpy(out, m->snapshot, OP_SETTING_SIZE);
    return true;
}
