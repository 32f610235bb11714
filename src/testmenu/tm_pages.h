// The test menu's page openers (each a child of the GAME TEST MENU screen) and what
// the pages share with the menu screen.
#pragma once
#include <cstdint>

struct TaskInfo;
struct TestMenuState;

// The card test holds the card task's test bit (bit 2 of its work word, the same bit that
// marks card entry enabled) from its start until it ejects the card.
void test_menu_card_test_bit(bool on);

TaskInfo* bk_page_open();
TaskInfo* input_test_open();
TaskInfo* output_test_open();
TaskInfo* assign_page_open();
TaskInfo* close_page_open();
TaskInfo* startup_page_open();
TaskInfo* card_test_open();
TaskInfo* net_page_open();
TaskInfo* version_status_open();
TaskInfo* stick_adjust_open();
TaskInfo* touch_adjust_open();
TaskInfo* pointer_adjust_open();
TaskInfo* info_page_open();
TaskInfo* hdd_clear_open();
TaskInfo* backup_clear_open();

// The menu screen's rows and its visibility rules (run at open and when the
// STARTUP MODE SETTING page closes).
enum TestMenuItem {
    TM_BOOKKEEPING, TM_INPUT_TEST, TM_OUTPUT_TEST, TM_ASSIGNMENTS, TM_CLOSE_SETTING, TM_STARTUP_MODE,
    TM_CARD_TEST, TM_NETWORK_TEST, TM_VERSION_STATUS, TM_STICK_ADJUST, TM_TOUCH_ADJUST, TM_POINTER_ADJUST,
    TM_GAME_INFO, TM_HDD_CLEAR, TM_BACKUP_CLEAR, TM_EXIT, TM_ITEM_COUNT
};
void test_menu_apply_visibility(TestMenuState* m);
// The running menu screen's list (null when the screen is not open).
TestMenuState* test_menu_screen_list();
// The text page update shared by GAME INFORMATION and GAME VERSION STATUS.
void info_page_update(void* work);
