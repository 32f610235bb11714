// The live game-settings block: a few tuning values the general parameters can override
// (tuning entries of kind 7, sub-indexes 43..99 as positions 0..56). Reset from the
// defaults before the kind-7 entries are applied. Main thread only.
#pragma once
#include <cstdint>

struct GameSettingsBlock {
    int16_t rule_base = 50;          // position 0: read by the game-rule builder
    int16_t setting_a = 40;          // 1: the client game-setting screens
    int16_t flow_value = 20;         // 2: the game flow and the client game-setting screens
    uint8_t prize_part_draws = 2;    // 18: further avatar-part picks of the event prize exchange
    uint8_t prize_paint_draws = 1;   // 19: further paint picks of the event prize exchange
    int16_t setting_b = 30;          // 20: the client game-setting screens
    uint8_t forced_ends_per_day = 1; // 21: the daily limit of forced ends
    uint8_t score_a = 10;            // 26: scoring
    uint8_t score_b = 16;            // 27: scoring
    int16_t pdata_value = 1;         // 56: the player data
};

GameSettingsBlock& game_settings_block();
void game_settings_reset();
// Stores a kind-7 tuning value at its position; negative values are ignored, positions
// without a field are accepted and change nothing. Always true.
bool gen_param_set_game_value(int position, float value);
