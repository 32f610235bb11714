// The system-mode manager (task 1): the top of the cabinet's behaviour. It runs
// one system mode at a time (boot check, start-up notice, idle, attract, card
// entry, the game, test and debug menus, card recovery, the matching-server
// view and the error screen) from a table of enter functions, and turns a
// pending system error into the error screen. Also here: the error-text table,
// the error screen "MMIE", the small screens "MMSW", "MMRT", "MMNW" and the
// unused-game-points prompt "MMGP". Main thread only.
// The modes call the subsystems they ask (overlay, card task, network, attract pages,
// sound, bookkeeping) directly. Not here: the screens' drawing (a draw hook).
#pragma once
#include <cstdint>

#include "core/modes.h"

// The developers' way into the debug menu (system mode 15): taken between credits, never
// over the boot check, a game or the test menu.
void sysmode_open_debug_menu();
const char* sysmode_name(int mode);
// The flow stops in the boot mode once the boot check is done (no idle, attract or game
// after it), for a test view that owns the screen.
void sysmode_hold_after_boot();

void mode_manager_open();
void mode_manager_init(void* work);
void mode_manager_update(void* work);
void mode_manager_exit(void* work);
void mode_manager_draw(void* work);

bool system_error_check();
bool can_start_game();
bool card_entry_wanted();
bool attract_requested();
bool network_match_accept();
bool view_wanted_now();
bool recovery_keys();

// Error table rows; flags bit 0 the sub-code must match, bit 1 show the sub-code,
// bit 2 title "Caution".
struct ErrorTextRow {
    const char* text;
    uint16_t code;
    int16_t state;
    int16_t sub;
    uint16_t flags;
};
constexpr uint16_t ERR_ROW_MATCH_SUB = 1, ERR_ROW_SHOW_SUB = 2, ERR_ROW_CAUTION = 4;
// Copies the matching row (the default "Unknown Application Error" 1000 when none
// matches) into out; true when a row matched.
bool error_lookup(ErrorTextRow* out, int state, int sub);
const ErrorTextRow* error_table();   // ends with a row of code 65535
// The error detail for code 20 from the network status word.
int error_net_detail(uint32_t net_status);

// The error screen's state, read by tests and the draw hook.
struct ErrorScreenWork {
    int32_t state;
    int32_t detail;
    int32_t frames;
    ErrorTextRow row;
    char text[160];   // "Error 0913\n\nGame Program Not Found on Storage Device"
};
const ErrorScreenWork* error_screen_work();   // null while "MMIE" is not open
void error_screen_draw(const ErrorScreenWork* e);  // the screen's text, as its draw pass does

// The unused-game-points prompt.
bool mmgp_request();
int mmgp_flags();
// The game-point purchase is shown (the prompt then asks for a start with the unused
// points); false without the prompt.
bool unused_gp_mark_purchase();
// The operator accepted a start with the unused game points.
bool unused_gp_start_requested();

// The operator's key combinations the modes watch: the service switch held with dash
// opens the card recovery mode; with action it asks for the unused-game-points prompt.
bool recovery_key_combo();
bool operator_gp_keys();


// Opens a tagged screen task (tid 80) as a child of the current task.
struct TaskInfo;
TaskInfo* open_tagged_task(uint32_t tag, int priority, int work_size);
bool tagged_task_alive(uint32_t tag);
