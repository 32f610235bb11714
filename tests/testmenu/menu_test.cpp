// The GAME TEST MENU: rows by startup mode, cursor walks, the hidden row, the page
// protocol and the EXIT rule with its restart notice.
#include <gtest/gtest.h>

#include "core/launch.h"
#include "testmenu/tm_pages.h"
#include "tm_rig.h"

namespace {

TestMenuState& list() {
    TestMenuState* l = test_menu_screen_list();
    EXPECT_NE(l, nullptr);
    static TestMenuState none{};
    return l ? *l : none;
}

// Moves the cursor with SERVICE to a row (at most one turn).
bool go_to(MenuRig& r, int row) {
    for (int i = 0; i < 20 && list().cursor != row; ++i) r.tap(kService);
    return list().cursor == row;
}

std::vector<int> visible_rows() {
    std::vector<int> v;
    for (int i = 0; i < TM_ITEM_COUNT; ++i)
        if (!list().hidden[i]) v.push_back(i);
    return v;
}

}  // namespace

TEST(TestMenu, RowsByStartupMode) {
    struct Case {
        int mode;
        std::vector<int> shown;
    } cases[] = {
        {STARTUP_SATELLITE,
         {TM_BOOKKEEPING, TM_INPUT_TEST, TM_OUTPUT_TEST, TM_ASSIGNMENTS, TM_STARTUP_MODE, TM_CARD_TEST,
          TM_NETWORK_TEST, TM_STICK_ADJUST, TM_TOUCH_ADJUST, TM_HDD_CLEAR, TM_BACKUP_CLEAR, TM_EXIT}},
        {STARTUP_SERVER,
         {TM_BOOKKEEPING, TM_INPUT_TEST, TM_OUTPUT_TEST, TM_ASSIGNMENTS, TM_CLOSE_SETTING, TM_STARTUP_MODE,
          TM_CARD_TEST, TM_NETWORK_TEST, TM_VERSION_STATUS, TM_STICK_ADJUST, TM_TOUCH_ADJUST, TM_HDD_CLEAR,
          TM_BACKUP_CLEAR, TM_EXIT}},
        {STARTUP_TITLE_SERVER,
         {TM_INPUT_TEST, TM_ASSIGNMENTS, TM_CLOSE_SETTING, TM_STARTUP_MODE, TM_NETWORK_TEST, TM_HDD_CLEAR,
          TM_BACKUP_CLEAR, TM_EXIT}},
        {STARTUP_LIVE,
         {TM_INPUT_TEST, TM_ASSIGNMENTS, TM_STARTUP_MODE, TM_NETWORK_TEST, TM_HDD_CLEAR, TM_BACKUP_CLEAR, TM_EXIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MenuRig r(c.mode);
        EXPECT_EQ(visible_rows(), c.shown);
        EXPECT_TRUE(r.shows("GAME TEST MENU"));
        EXPECT_EQ(list().cursor, TM_EXIT);
    }
}

TEST(TestMenu, CursorWrapsAndSkipsDimmedRows) {
    MenuRig r(STARTUP_SATELLITE);
    // CARD SYSTEM is on by default but no reader is ready: the card test stays dimmed.
    ASSERT_TRUE(list().dimmed[TM_CARD_TEST]);
    r.tap(kService);
    EXPECT_EQ(list().cursor, TM_BOOKKEEPING);
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        r.tap(kService);
        seen.push_back(list().cursor);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), int(TM_CARD_TEST)), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), int(TM_TOUCH_ADJUST)), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), int(TM_CLOSE_SETTING)), 0);
    // A list where nothing else is selectable keeps the cursor where it is.
    TestMenuState one;
    static const TestMenuRow rows[] = {{0, 2, "A"}, {0, 2, "B"}, {0, 2, "C"}, {0, 0, nullptr}};
    tm_list_setup(&one, rows, 3, 1, 10, 0);
    one.dimmed[0] = 1;
    one.hidden[2] = 1;
    EXPECT_EQ(test_menu_move_cursor(&one, 1), 1);
    EXPECT_EQ(test_menu_move_cursor(&one, -5), 1);
}

TEST(TestMenu, HiddenInformationRowUnlock) {
    // The operator keeps TEST held from the press that entered test mode.
    MenuRig r(STARTUP_SATELLITE, false);
    r.frame(kTest);
    test_menu_task_open();
    r.frame(kTest);
    r.frame(kTest);
    const int n = test_menu_settings().info_unlock;
    for (int i = 0; i < n; ++i) r.frame(kTest), r.frame(kTest | kService);
    EXPECT_TRUE(list().hidden[TM_GAME_INFO]) << "one press short";
    r.frame(kTest), r.frame(kTest | kService);
    EXPECT_FALSE(list().hidden[TM_GAME_INFO]);
    r.frame();
    EXPECT_TRUE(r.shows("GAME INFORMATION"));
    // It stays through a page visit.
    ASSERT_TRUE(go_to(r, TM_INPUT_TEST));
    r.tap(kTest);
    ASSERT_NE(r.page("TINP"), nullptr);
    r.tap(kTest);
    EXPECT_NE(r.page("TINP"), nullptr) << "TEST alone does not leave INPUT TEST";
    r.frame(kTest | kService);
    r.frame();
    r.frame();
    EXPECT_EQ(r.page("TINP"), nullptr);
    EXPECT_FALSE(list().hidden[TM_GAME_INFO]);
    // GAME INFORMATION opens and closes on TEST.
    ASSERT_TRUE(go_to(r, TM_GAME_INFO));
    r.tap(kTest);
    r.frame();
    EXPECT_TRUE(r.shows("GAME TITLE\r STEEL HARROW"));
    EXPECT_TRUE(r.shows("COUNTRY\r JAPAN"));
    r.tap(kTest);
    r.frame();
    EXPECT_EQ(r.page("TGAI"), nullptr);
}

TEST(TestMenu, PageSleepsTheMenuAndWakesItOnClose) {
    MenuRig r(STARTUP_SATELLITE);
    ASSERT_TRUE(go_to(r, TM_BOOKKEEPING));
    r.tap(kTest);
    r.frame();
    ASSERT_NE(r.page("TBKP"), nullptr);
    EXPECT_TRUE(r.shows("BOOKKEEPING  (1/4)"));
    EXPECT_FALSE(r.shows("GAME TEST MENU")) << "the sleeping menu is not drawn";
    for (int i = 0; i < 4; ++i) r.tap(kTest);
    r.frame();
    EXPECT_EQ(r.page("TBKP"), nullptr);
    EXPECT_TRUE(r.shows("GAME TEST MENU"));
    EXPECT_EQ(list().cursor, TM_BOOKKEEPING);
}

TEST(TestMenu, ExitRuleAndRestartNotice) {
    {
        // SATELLITE: EXIT closes at once even with a changed close schedule.
        MenuRig r(STARTUP_SATELLITE);
        operator_settings().close_everyday = 0x1400;
        r.tap(kTest);
        r.frame();
        EXPECT_FALSE(test_menu_is_running());
    }
    {
        // SERVER with only assignments changed: no notice.
        MenuRig r(STARTUP_SERVER);
        operator_settings().advertise_sound = 0;
        r.tap(kTest);
        r.frame();
        EXPECT_FALSE(test_menu_is_running());
    }
    {
        MenuRig r(STARTUP_SERVER);
        const int32_t saved = launch_block.test_mode;
        launch_block.test_mode = 1;
        operator_settings().close_everyday = 0x1400;
        r.tap(kTest);
        EXPECT_TRUE(test_menu_is_running());
        EXPECT_TRUE(r.shows("TEST MODE の設定が変更されました。"));
        EXPECT_TRUE(r.shows("PRESS TEST BUTTON TO EXIT"));
        r.tap(kService);   // the cursor no longer moves
        EXPECT_EQ(list().cursor, TM_EXIT);
        r.tap(kTest);
        r.frame();
        EXPECT_FALSE(test_menu_is_running());
        EXPECT_EQ(launch_block.test_mode, -1) << "leaving test mode";
        launch_block.test_mode = saved;
    }
}

TEST(TestMenu, ModePredicates) {
    MenuRig r(STARTUP_SATELLITE, false);
    struct Case {
        uint32_t left_held, left_pressed;
        bool requested, action;
    } cases[] = {
        {0x4, 0x4, true, false},             // TEST
        {0x4 | 0x300, 0x4, false, false},    // with JUMP and DASH: the card combination's
        {0x4 | 0x400, 0x4, false, true},     // with ACTION
        {0x4 | 0x500, 0x4, false, false},    // ACTION and JUMP
        {0x4, 0, false, false},              // held, not pressed
    };
    for (const auto& c : cases) {
        r.left.held = c.left_held;
        r.left.pressed = c.left_pressed;
        EXPECT_EQ(test_mode_requested(), c.requested) << std::hex << c.left_held;
        EXPECT_EQ(test_action_combination(), c.action) << std::hex << c.left_held;
    }
    uint8_t snap[OP_SETTING_SIZE];
    EXPECT_FALSE(test_menu_get_setting_snapshot(snap)) << "no menu screen";
}
