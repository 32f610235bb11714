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

// What the pages read of neighbours that have no direct call here. Every entry may be
// null: the stand-in answer is given in its comment.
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
struct TestMenuLinks {
    bool (*touch_present)() = nullptr;                     // false
    bool (*touch_state)(TestMenuTouch* out) = nullptr;     // false (no touch)
    void (*card_test_bit)(bool on) = nullptr;              // nothing
    void (*net_restart_session)() = nullptr;
    bool (*net_authenticated)() = nullptr;                 // false
    int (*net_link_level)() = nullptr;                     // 0
    void (*net_start_gs_check)() = nullptr;
    bool (*net_gs_linked)() = nullptr;                     // false
    bool (*net_start_local_gs_check)() = nullptr;          // false: no network task
    int (*net_local_gs_state)() = nullptr;                 // 0 (NG)
    int (*auth_state)() = nullptr;                         // 0 not started, 1 succeeded, 2 failed
    bool (*extend_image_ready)() = nullptr;                // false
    int (*extend_install_state)(float* progress) = nullptr;  // -1: no network task
    void (*extend_install_request)() = nullptr;
    bool (*download_status)(TestMenuDownload* out) = nullptr;  // false
    uint32_t (*data_version_announced)() = nullptr;        // 0
    uint32_t (*data_version_installed)() = nullptr;        // 0
    const char* (*main_board_id)() = nullptr;              // "N/A"
    void (*touch_reload)() = nullptr;                      // the pointer settings changed
};
void test_menu_set_links(const TestMenuLinks& links);
const TestMenuLinks& test_menu_links();
