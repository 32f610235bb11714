// What other subsystems use of the bots: one interface, a null version (no bot task: every
// answer neutral) and the real one the start-up installs. Callers use bot_services().x();
// tests install FakeBotServices (tests/fakes/fake_bot_services.h). A bot is named by its
// record's number in the bot pool (the player record's bot_index); -1 or a number outside
// 0..23 gives the neutral answer.
#pragma once
#include "core/neighbour_types.h"

class BotServices {
public:
    virtual ~BotServices() = default;
    // -1 without a strike request, 0 while no point is chosen, 1 with the point.
    virtual int bot_strike_point(int bot, Vec3& out) = 0;
    // Tells a bot about a team notice from `owner`.
    virtual void bot_team_notice(int bot, PlayerId owner, int value, int team_flag) = 0;
    // A communication message for the bot driving `player`; false when it has none or the key is not 0..417.
    virtual bool bot_chat_receive(PlayerId player, int key, PlayerId sender, int value, int team_flag) = 0;
    // The runner's stuck counters of the bot driving `player`; -1 when it has none.
    virtual int bot_stuck_ticks(PlayerId player, int* xz) = 0;
};

class NullBotServices : public BotServices {
public:
    int bot_strike_point(int, Vec3&) override { return -1; }
    void bot_team_notice(int, PlayerId, int, int) override {}
    bool bot_chat_receive(PlayerId, int, PlayerId, int, int) override { return false; }
    int bot_stuck_ticks(PlayerId, int* xz) override {
        if (xz) *xz = -1;
        return -1;
    }
};

BotServices& bot_services();
void install_bot_services(BotServices* s);   // null restores the null one
BotServices& bot_services_real();
