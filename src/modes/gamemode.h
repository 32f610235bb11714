// The game task (task 41) and the 28 top-level game modes of one credit. Each mode
// is a handler called once per frame with the game-flow state; handlers keep their
// progress in `phase` (0 first call, 64 main wait, 65..67 follow-ups, 96 leave).
#pragma once
#include <cstdint>

#include "core/modes.h"

struct GameFlowState;


const char* game_mode_name(int mode);

namespace game {
int change_mode(int mode, GameFlowState* g = nullptr);
}

void game_task_open();
bool game_task_is_running();
int next_mode_after_entry(GameFlowState* g);
void next_mode_after_play(GameFlowState* g);

// A take-over's seeding: this cabinet's game setting (rule, option, master flags) with the
// battle clock to the battle server it now hosts (nothing without one).
void game_replay_setting_to_server();

// The handlers, exposed for tests.
using GameModeHandlerFn = void (*)(GameFlowState* g);
GameModeHandlerFn game_mode_handler(int mode);
void game_task_update_state(GameFlowState* g);  // one frame of the game task
