// The game task (task 41) and the 28 top-level game modes of one credit. Each mode
// is a handler called once per frame with the game-flow state; handlers keep their
// progress in `phase` (0 first call, 64 main wait, 65..67 follow-ups, 96 leave).
#pragma once
#include <cstdint>

struct GameFlowState;

enum GameMode {
    GAME_INIT, WARNING, INFORMATION, EVENT, ENTRY, ENTRY_WAIT, PLAYMODE_SELECT, SELECT, CUSTOMIZE,
    TUTORIAL, LOBBY, LOADING, GAME_SETTING, GAME_START, GAME_LOOP, GAME_CLEAR, CONTINUE, GAMEOVER,
    RESULT, RETRY, STAFFROLL, ENDING, NAME_ENTRY, RANKING, PASSWORD, CARD_PROMOTION, GAME_RECORD,
    GAME_EXIT, GAME_MODE_COUNT
};

constexpr int GAME_TASK_ID = 41;

const char* game_mode_name(int mode);

namespace game {
int change_mode(int mode, GameFlowState* g = nullptr);
}

void game_task_open();
bool game_task_is_running();
int next_mode_after_entry(GameFlowState* g);
void next_mode_after_play(GameFlowState* g);

// What the game modes ask of the screens and subsystems around them. Each call names
// an operation; queries return their answer, actions return 0. With no hook installed
// actions do nothing and queries answer 0, except GM_Q_* queries that say "done",
// which answer 1 so that a credit can run through without its screens.
enum GmOp {
    GM_OVERLAY_REQUEST,        // a: item, b: style
    GM_OVERLAY_CREDIT,         // a: 1 credit runs / 0 not
    GM_OVERLAY_CREDIT_DISPLAY, // a: on/off
    GM_OVERLAY_RESULT_DISPLAY,
    GM_OVERLAY_DISPLAY_MODE,   // a: mode
    GM_OPEN_SCREEN,            // a: four-letter tag
    GM_CLOSE_SCREEN,           // a: four-letter tag
    GM_CREDIT_START,           // bookkeeping starts a credit
    GM_CREDIT_END,             // bookkeeping closes a credit
    GM_PLAYTIME_FEED,          // a: mask
    GM_CARD_INIT,              // card and save data at GAME_INIT; returns 1 when the card is usable
    GM_CARD_NEW_INFO,          // query: the card data says new information waits
    GM_CARD_STORE,             // rebuild the card record, store save slot 0, refresh the card task
    GM_CARD_EJECT,
    GM_CARD_SLOT_BUSY,         // query
    GM_CARD_RECORD_KEPT,       // query: the card task reports its record-kept bit
    GM_CARD_RESULT_WRITE,
    GM_CARD_BATTLE_MARK,       // a: on/off
    GM_PLAYER_ID,              // query
    GM_PLAYER_THEME,           // query
    GM_PLAYER_MARK_SESSION,    // a: on/off
    GM_PLAYERS_RESET,
    GM_ENEMY_RESET,
    GM_BATTLE_RECORD_CLEAR,
    GM_GAMEPOINT_UPDATE,
    GM_LAYOUT_LOAD_THEME,      // a: theme
    GM_LAYOUT_FREE_THEME,      // a: theme
    GM_EVENT_BANNERS,          // a: 1 active events / 0 kept list
    GM_MUSIC,                  // a: track (0 stop, -1 fade)
    GM_SOUND_STOP,
    GM_TOUCH_RESET,
    GM_WIPE_START,             // a: kind
    GM_Q_WIPE_COVERED,         // query: the screen is covered
    GM_Q_WIPE_RUNNING,
    GM_TARGET_MARKERS,         // a: 1 prepare / 0 release
    GM_NET_POP_SENDERS,
    GM_NET_PUSH_LOCAL,
    GM_NET_LEAVE_LOBBY,        // a, b
    GM_NET_ABORT_BYTE,         // query
    GM_NET_GAME_SERVER_DECIDED,// query: the battle is already decided
    GM_NET_LOBBY_WORD,         // query
    GM_LOBBY_OPEN,
    GM_GSLD_OPEN,              // a: theme
    GM_GSLD_CLOSE,
    GM_MSGLINES,               // a: 1 show / 0 hide / -1 clear
    GM_HUD_WORD,               // a: 1 set bit 31 / 0 clear
    GM_REPORT_PLAY_START,
    GM_OPEN_BATTLE_TASKS,
    GM_Q_OBJSETS_BUSY,         // query
    GM_TITLE_MODEIN,           // the mode-in command without a card
    GM_CLEAR_TEXT_LAYERS,
    GM_SCORE_REVERSAL,
    GM_COUNT_PLAY,             // the day's play counted
    GM_Q_OPEN_EVENTS,          // query: the player's open events (stats-block slots known to gen_param)
};

using GmHook = int (*)(int op, int a, int b);
void game_mode_set_hook(GmHook hook);

// The handlers, exposed for tests.
using GameModeHandlerFn = void (*)(GameFlowState* g);
GameModeHandlerFn game_mode_handler(int mode);
void game_task_update_state(GameFlowState* g);  // one frame of the game task
