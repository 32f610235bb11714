// The shared machinery of the test menu's screens: static menu lists and their state,
// the input conventions, the text helpers and the page-opening protocol.
#pragma once
#include <cstdint>
#include <string>

struct TaskInfo;
struct PadState;
struct PushSwitches;

struct TestMenuRow {
    int16_t column;        // cells from the block's left edge
    int16_t advance;       // rows added after this row (2, or 3 before a gap)
    const char* text;      // null ends the list
};

constexpr int TM_MAX_ITEMS = 30;
struct TestMenuState {
    const TestMenuRow* rows;
    int16_t first_row;
    int16_t column;
    uint8_t hidden[TM_MAX_ITEMS];
    uint8_t unselectable[TM_MAX_ITEMS];
    uint8_t dimmed[TM_MAX_ITEMS];
    int32_t width;
    int32_t cursor;
    int32_t count;
};
void tm_list_setup(TestMenuState* m, const TestMenuRow* rows, int count, int cursor, int first_row, int width);
inline void tm_hide(TestMenuState* m, int i, bool on) { if (i >= 0 && i < TM_MAX_ITEMS) m->hidden[i] = on; }
inline void tm_dim(TestMenuState* m, int i, bool on) { if (i >= 0 && i < TM_MAX_ITEMS) m->dimmed[i] = on; }

// ---- lists ----
void test_menu_draw_items(const TestMenuState* m);
void test_menu_draw_cursor(const TestMenuState* m);
int test_menu_move_cursor(TestMenuState* m, int step);
void test_menu_locate_value(const TestMenuState* m, int row);

// ---- input ----
// Tests drive the screens through their own pad records (null: the input layer's).
struct TmInputTable {
    PadState* sys;
    PadState* right;
    PadState* left;
    const PushSwitches* push;
};
void tm_set_input(const TmInputTable* table);
int test_input_direction();
int test_input_menu_direction();   // the main menu's rule: without the repeat word
bool test_input_decide();
bool test_input_decide_held();
bool test_input_exit_combination();
int test_input_value_step();       // +1 decide, sys repeat 0x40 +1, 0x80 -1
bool test_input_sys_held(uint32_t bits);
uint32_t test_input_sys_repeat();
const PadState& tm_sys_pad();
const PadState& tm_right_pad();
const PadState& tm_left_pad();
const PushSwitches& tm_push();
bool tm_service_held();
bool tm_test_held();

// ---- text ----
void test_text_reset();
void test_text_dim(bool on);
void test_text_block_origin(int first_row, int column, int width);
void test_draw_title(const char* text);
void test_draw_centred(const char* text, float dx, float row);
void test_draw_centred_printf(float dx, float row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void test_draw_footer_text(const char* text);
void test_draw_footer_select();
void test_draw_footer_exit();
void test_draw_footer_continue();
const char* test_on_off_text(bool on);
// Every page prints through these, so a test can read what a frame printed.
void tm_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void tm_set_tab(int characters);
void tm_text_capture(std::string* out);   // null stops capturing

// ---- pages ----
// Opens a page (task 80 with the tag) as a child of the running menu screen and puts
// the menu to sleep; null when no task record is free (the menu stays awake).
using TmFunc = void (*)(void*);
TaskInfo* tm_open_page(uint32_t tag, int work_size, TmFunc init, TmFunc update, TmFunc exit, TmFunc draw);
void dbg_screen_wake_parent(void* work);
float tm_frame_rate();   // frames per second
int tm_frames(float seconds);
