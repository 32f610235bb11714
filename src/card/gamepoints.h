// Game points and the cabinet id: the game-points block and task, and the current
// player's points as the game flow reads them.
#pragma once
#include <cstdint>

// The game-points block: the work of the game-points task (task 6).
struct GamePointsBlock {
    int32_t cabinet_id;
    int64_t start_time;     // seconds since 1970 when the block was set up
    uint32_t state;         // bit 0: after-game screen skipped; bit 1: game points ran out (the continue notice's time over)
    uint32_t updates;       // settlements run in this play
};
constexpr uint32_t GP_STATE_AFTER_GAME_SKIP = 0x1;
constexpr uint32_t GP_STATE_RAN_OUT = 0x2;
constexpr int GAME_POINTS_TASK_ID = 6;

GamePointsBlock& game_point_state();
// -1 derives the id from the operator settings (0 when the start-up mode is 2 or
// more, else the cabinet number minus 1). Sets the block up and returns the id.
int game_points_reset(int cabinet_id);
void game_points_task_open();

// The current player's game points truncated to an int; 1 while no card's player is
// loaded (so a play without a card never "runs out").
int game_points_current();
// Settles the game points of the current play (SELECT, GAME_SETTING).
void game_points_update();


// The slice's part of the subsystem initialisation: loads the backup store, sets
// `launch_block.cabinet_id` from game_points_reset (the "-id=" option, or the
// operator settings when it is -1). Returns what backup_setup returns.
int card_backup_init();
