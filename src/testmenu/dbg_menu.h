// The debug mode menu (task 82, system mode 15) and what every debug test screen
// shares: the exit request, opening a screen under the menu and waking the menu again.
// The menu exists only in builds with the developers' screens (QVD_DEBUG_SCREENS).
#pragma once
#include <cstdint>

struct TaskInfo;
using TaskFunc = void (*)(void* work);

constexpr int DEBUG_MENU_ROWS = 20;
extern const char* const debug_menu_rows[DEBUG_MENU_ROWS];

bool debug_menu_built();    // false in builds without the developers' screens
void debug_menu_open();     // system mode 15's enter step
bool debug_menu_is_open();  // polled by mode 15 each frame
int debug_menu_cursor();    // -1 when the menu is not open

// SELECT newly pressed on the debug pad with its START held (or the second system pad's
// bit 0 held), or SHIFT+F6 newly pressed on the keyboard.
bool dbg_exit_pressed();
void dbg_screen_update_exit(void* work);  // a bare screen's update
// Every screen's exit ends with dbg_screen_wake_parent (testmenu/tm_frame.h); screens with
// child tasks end with dbg_screen_exit, which closes them first.
void dbg_screen_exit(void* work);

// A debug test screen: task 80 with a tag (or a small number) as its unique id.
struct DbgScreenSpec {
    int32_t uid;
    int priority;
    bool reopen;   // re-open style: replaces a live screen and sleeps its first frame
    int work_size;
    TaskFunc init, update, exit, draw;
};
TaskInfo* dbg_screen_open(const DbgScreenSpec& spec);

// The menu's openers (rows 0..18).
TaskInfo* obj_test_open();
TaskInfo* spr_test_open();
TaskInfo* avt_test_open();
TaskInfo* oso_test_open();
TaskInfo* efc_test_open();
TaskInfo* fld_test_open();
TaskInfo* mot_test_open();
TaskInfo* asv_test_open();
TaskInfo* col_test_open();
TaskInfo* snd_test_open();
TaskInfo* mov_test_open();
TaskInfo* stg_test_open();
TaskInfo* fnt_test_open();
TaskInfo* msg_test_open();
TaskInfo* emb_test_open();
TaskInfo* hmp_test_open();
TaskInfo* net_test_open();
TaskInfo* usr_test_open();
