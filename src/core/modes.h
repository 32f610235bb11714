// The system and game modes as the layers below the front end name them: the system modes
// and the record of the current one (answered here, core/gameflow.cpp), the game modes of a
// credit and the tasks' ids. The modes themselves (src/modes/) are front end.
#pragma once
#include <cstdint>

enum SysMode {
    SM_BOOT, SM_NOTICE, SM_AFTER_GAME, SM_IDLE, SM_ATTRACT, SM_ATTRACT_ID, SM_ATTRACT_MOVIE,
    SM_CARD_ENTRY, SM_GAME, SM_CLOSED_9, SM_CLOSED_10, SM_CARD_RECOVERY, SM_UNUSED_12,
    SM_TEST_MENU, SM_ERROR, SM_DEBUG_MENU, SM_UNUSED_16, SM_NET_VIEW, SM_COUNT
};

constexpr int SYSMODE_TASK_ID = 1;
constexpr int STARTCHECK_TASK_ID = 2;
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

enum GameMode {
    GAME_INIT, WARNING, INFORMATION, EVENT, ENTRY, ENTRY_WAIT, PLAYMODE_SELECT, SELECT, CUSTOMIZE,
    TUTORIAL, LOBBY, LOADING, GAME_SETTING, GAME_START, GAME_LOOP, GAME_CLEAR, CONTINUE, GAMEOVER,
    RESULT, RETRY, STAFFROLL, ENDING, NAME_ENTRY, RANKING, PASSWORD, CARD_PROMOTION, GAME_RECORD,
    GAME_EXIT, GAME_MODE_COUNT
};

constexpr int GAME_TASK_ID = 41;
