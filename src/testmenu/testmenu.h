// The operator's test menu: the task that system mode 13 opens, the GAME TEST MENU
// screen and its pages. Entry points for the mode manager and the input hook, the
// links to neighbours the menu reads, and the menu's own settings. Main thread only.
#pragma once
#include <cstdint>

constexpr int TEST_MENU_TID = 79;

// Opened by system mode 13's enter step (task 79, priority 6).
void test_menu_task_open();
// Task 79 exists, is active and is not closing.
bool test_menu_is_running();
// TEST pressed this frame (left pad 0x4 or the board's TEST push switch).
bool test_switch_pressed();
// The input hook enters test mode on this: not while JUMP and DASH or ACTION are held.
bool test_mode_requested();
bool test_action_combination();
bool test_card_combination();
// The operator setting record as it was when the menu opened (144 bytes).
bool test_menu_get_setting_snapshot(uint8_t* out);

// Counts of the hidden unlocks (presses of a direction while a decide input is held).
// Read from the configuration keys "TestMenuInfoUnlock", "TestMenuHddUnlock" and
// "TestMenuCabinetUnlock" (1..1000) when the menu opens.
struct TestMenuSettings {
    int info_unlock = 10;      // GAME INFORMATION row
    int hdd_all_unlock = 10;   // YES (HDD ALL CLEAR)
    int cabinet_unlock = 50;   // CABINET ID up to 32
};
TestMenuSettings& test_menu_settings();

// What the pages read of the touch-panel device and the software download (their entries
// in testmenu_imports.h).
struct TestMenuTouch {
    bool touching;        // held this frame
    bool began;           // touch began this frame
    float raw_x, raw_y;   // raw panel coordinates 0..4095
};
struct TestMenuDownload {   // the platform's software download status
    bool valid = false, has_info = false;
    int32_t status = 0;
    uint32_t installed_version = 0, current_version = 0, download_version = 0;
    int slot_count = 0, slot_index = 0, state = 0;
    int order[6] = {}, release[6] = {};   // year, month, day, hour, minute, second
    uint32_t done = 0, total = 0;
};
