// Bot services for callers' tests: writable answers, and the notices and chat messages
// received, in order.
#pragma once
#include <array>
#include <vector>

#include "bot/bot_services.h"

class FakeBotServices : public NullBotServices {
public:
    int strike_result = -1;
    Vec3 strike_point{0, 0, 0};
    std::vector<std::array<int, 4>> notices;   // (bot, owner, value, team flag)
    std::vector<std::array<int, 5>> chats;     // (player, key, sender, value, team flag)

    int bot_strike_point(int bot, Vec3& out) override {
        if (bot < 0 || bot >= 24) return -1;
        if (strike_result == 1) out = strike_point;
        return strike_result;
    }
    void bot_team_notice(int bot, PlayerId owner, int value, int team_flag) override {
        notices.push_back({bot, owner, value, team_flag});
    }
    bool bot_chat_receive(PlayerId player, int key, PlayerId sender, int value, int team_flag) override {
        if (key < 0 || key > 417) return false;
        chats.push_back({player, key, sender, value, team_flag});
        return true;
    }
};
