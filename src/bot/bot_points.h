// The hand-placed point sets of a stage, read from "rom/bot/": where bots snipe, hide and
// drop bombs. Loaded at the bot manager's begin and freed at its end.
#pragma once
#include <cstdint>
#include <string>

struct BotPoint {
    int32_t index = 0;     // position in the file
    int32_t kind = 0;      // column 0
    float point[3] = {};
    float aim[3] = {};     // sniping and hiding points only
};
enum BotPointSet { BOT_POINTS_SNIPE, BOT_POINTS_HIDE, BOT_POINTS_BOMB, BOT_POINT_SETS };
constexpr int BOT_POINTS_MAX = 1024;   // points read from one file

void bot_points_load();   // the current stage's three files
void bot_points_load_stage(int stage);
void bot_points_release();
// Parses one file's text into set `which` (tests; the loader reads the files with it).
int bot_points_parse(BotPointSet which, const std::string& text);
int bot_points_count(BotPointSet which);
// The i-th point of a set, none outside it or while the bot manager is inactive.
const BotPoint* bot_snipe_point(int i);
const BotPoint* bot_hide_point(int i);
const BotPoint* bot_bomb_point(int i);
