// Robot set-up presets of the bots: the parts and colours, arms, pilot appearance, chips and
// tokens a bot's robot is built from, written into a set-up block the player set-up reads.
#pragma once
#include <cstdint>

struct BotRobotSetup {
    uint16_t parts[4][2] = {};     // (part id, colour id)
    int32_t appearance = 0;        // index into the 70 pilot appearances
    uint16_t arms[16] = {};        // four groups of four
    uint16_t chips[16] = {};
    int32_t chip_count = 0;
    uint32_t tokens[8][2] = {};
};

constexpr int BOT_PRESET_ROWS = 8;
constexpr int BOT_PRESET_GROUPS = 8;
constexpr int BOT_APPEARANCES = 70;

// Fills parts, arms and appearance (co-operative battles also chips and tokens).
void bot_setup_robot(BotRobotSetup* block, int variant, int player, int group, int row);
// Fixed (row, variant) pairs 0..17; other indexes leave the block unchanged.
void bot_setup_robot_by_index(int index, BotRobotSetup* block);
void bot_setup_robot_attract(int variant, BotRobotSetup* block);
// The preset group of a bot type 0..45 (runs of five; 35..45 group 7).
int bot_preset_group_of_type(int type);
