// A fake control-point task and stage for the bot core: points with positions, radii,
// flags and owners, base areas per player, points held, the clock and sent messages.
// install() points the bot stage links at this record; uninstall() clears them.
#pragma once
#include <array>
#include <vector>

#include "bot/bot_links.h"

struct FakeBotStage {
    struct Point {
        float pos[3] = {};
        float radius = 10.0f;
        uint32_t flags = 0;
        int owner = -1;
    };
    std::vector<Point> points;
    std::array<int, 24> base_area{};       // team whose base area holds player p, -1 none
    int held[2] = {};
    bool attacked[2] = {};
    float time_left = 300.0f;
    std::vector<std::array<int, 3>> sent;  // (from, to, kind)

    FakeBotStage() { base_area.fill(-1); }
    void install();
    static void uninstall();
};
