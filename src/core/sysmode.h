// The system-mode manager (task 1): the top of the cabinet's behaviour. It runs
// one system mode at a time (boot check, start-up notice, idle, attract, card
// entry, the game, test and debug menus, card recovery, the matching-server
// view and the error screen) from a table of enter functions, and turns a
// pending system error into the error screen. Also here: the error-text table,
// the error screen "MMIE", the small screens "MMSW", "MMRT", "MMNW" and the
// unused-game-points prompt "MMGP". Main thread only.
// Not here: the screens' drawing (a draw hook) and the neighbours the modes ask
// (overlay, card task, network, attract pages, sound, bookkeeping): a hook.
#pragma once
#include <cstdint>

enum SysMode {
    SM_BOOT, SM_NOTICE, SM_AFTER_GAME, SM_IDLE, SM_ATTRACT, SM_ATTRACT_ID, SM_ATTRACT_MOVIE,
    SM_CARD_ENTRY, SM_GAME, SM_CLOSED_9, SM_CLOSED_10, SM_CARD_RECOVERY, SM_UNUSED_12,
    SM_TEST_MENU, SM_ERROR, SM_DEBUG_MENU, SM_UNUSED_16, SM_NET_VIEW, SM_COUNT
};

constexpr int SYSMODE_TASK_ID = 1;
constexpr int TEST_MENU_TASK_ID = 79;
constexpr int DEBUG_MENU_TASK_ID = 82;

struct SystemModeState;
using SysModeFn = void (*)(SystemModeState* s);

struct SystemModeState {
    int32_t mode;
    int32_t request;
    int32_t deferred;
    int32_t defer_frames;
    int32_t countdown;
    uint8_t attract_step;
    uint8_t notice_shown;
    uint8_t error_after_credit;
    SysModeFn enter, update, exit, draw;
};

SystemModeState& sysmode_state();
int sysmode_mode();  // the current system mode
const char* sysmode_name(int mode);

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

// What the modes ask of their neighbours. Queries (SMQ_*) return their answer;
// actions return 0. With no hook installed sysmode_default_answer stands in:
// nothing is pressed or wanted, settings read their defaults, and the screens
// that are not built yet report "finished" after a few seconds so that the
// cabinet cycles idle and attract.
enum SmOp {
    SM_OVERLAY_HOLD,             // info_overlay_hold, every frame of modes 0 and 1
    SM_OVERLAY_ITEM,             // a: item, b: style
    SM_OVERLAY_DISPLAY_MODE,     // a: mode
    SMQ_OVERLAY_BLOCKING,
    SMQ_CLOSING_ALLOWS_PLAY,     // default 1
    SMQ_POPUP_OPEN,
    SMQ_TOUCH,
    SM_CARD_ENTRY_BIT,           // a: 1 set / 0 clear bit 2 of the card task's state word
    SM_SAVE_SLOT_MODE,           // a: the save slot's mode byte (1 also sets the record index -1)
    SMQ_CARD_PRESENT,            // bit 10 of the card task's state word
    SMQ_RECOVERY_KEYS,           // the card task reports the recovery key combination
    SMQ_PLAYER_STATE,            // the current player data's state word
    SMQ_PLAYER_STATUS,           // and its status word
    SMQ_STARTUP_MODE,            // operator setting: 0 SATELLITE, 1 SERVER, 2 TITLE SERVER, 3 LIVE
    SMQ_CABINET_VARIANT,         // default: from the board's region byte
    SMQ_VIEW_WANTED,             // the network code asks for the matching-server view
    SM_NET_RESET_MATCH_SLOT,
    SM_NET_CLEAR_PENDING_MATCH,
    SMQ_NET_MATCH_OFFER,         // state of the network task's match offer
    SM_NET_ACCEPT_MATCH,
    SMQ_NET_STATUS,              // the network status word
    SM_SERVICE_ERROR_CLEAR,      // clears the network service's error word
    SMQ_IO_STATUS,               // default: the input layer's io_board_status
    SM_IO_STATUS_CLEAR,
    SM_ATTRACT_ADVANCE,          // a: attract_step; returns the pages started (default 1)
    SM_ATTRACT_STOP,
    SMQ_ATTRACT_PAGE,            // a: step; the attract page table's entry
    SMQ_ATTRACT_DONE,            // the attract task has finished
    SM_ID_OVERLAY_OPEN,          // a: system mode
    SMQ_ID_OVERLAY_IDLE,
    SM_OPEN_CARD_ENTRY,          // task 65
    SMQ_ENTRY_RESULT,            // 0 running, 1 play, 2 back to idle
    SM_OPEN_TEST_MENU,           // task 79
    SM_OPEN_DEBUG_MENU,          // task 82
    SM_OPEN_NET_VIEW,            // "NTVW"
    SMQ_NET_VIEW_DONE,
    SMQ_ATTRACT_BUTTON,          // bit 8 of trigger, input bank 0, first record
    SM_SOUND_PREV_CARD_ENTRY,    // a: 1 when the previous mode was card entry
    SM_SOUND_STOP,
    SM_BOOKKEEP_ATTRACT_TIME,    // a: seconds to add (saturating); commits the backup records
    SM_CLEAR_COLOUR,             // a: RGBA8 0xRRGGBBAA
    SM_SPRITE_BANK,              // a: bank, b: 1 load / 0 free
    SM_LAYOUT_BANK,              // a: bank, b: 1 load / 0 free
    SMQ_LAYOUT_ANIM_DONE,        // the after-game animation 0x30001 has ended
    SMQ_AFTER_GAME_SKIP,         // the game-point state's after-game skip bit
    SM_MOVIE_PLAY,               // a: movie, b: volume in per cent
    SMQ_MOVIE_PLAYING,
    SM_MOVIE_END,
    SMQ_ATTRACT_SOUND,           // operator setting: attract sound on (default 1)
    SMQ_OPERATOR_KEYS,           // the operator key combination
    SMQ_UNUSED_GP,               // unused game points left from the previous play
    SM_POPUP_OPEN,               // a: flags, b: kind
    SMQ_POPUP_RESULT,            // -1 while the window is open, else the answer
    SM_OPEN_SIDE_TASKS,          // the ranking fetch and nickname tasks
    SM_OP_COUNT
};
using SmHook = int (*)(int op, int a, int b);
void sysmode_set_hook(SmHook hook);
int sysmode_default_answer(int op, int a, int b);
int sysmode_call(int op, int a = 0, int b = 0);
// Frames after which a stand-in screen reports "finished".
constexpr int SYSMODE_STANDIN_FRAMES = 300;
// The stand-in screens' length: SYSMODE_STANDIN_FRAMES, or QVD_TEST_STANDIN_FRAMES
// (1..3600) from the environment, a setting for the end-to-end tests only.
int sysmode_standin_frames();

// A system screen's text: the printer's font 10 in 12-pixel cells from (x, y); x -1 centres
// each line on the screen.
void screen_draw_text(int x, int y, const char* text);

// Opens a tagged screen task (tid 80) as a child of the current task.
struct TaskInfo;
TaskInfo* open_tagged_task(uint32_t tag, int priority, int work_size);
bool tagged_task_alive(uint32_t tag);
