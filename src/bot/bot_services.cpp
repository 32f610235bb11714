// The bots' services for other subsystems.
#include "bot/bot_services.h"

#include "bot/bot_core.h"
#include "bot/bot_manager.h"

namespace {

// The key under which team notices reach a bot's queues until the communication table
// names one.
constexpr int kTeamNoticeKey = 0;

// Gives null for a record that fails validation, and the callers here treat null as "no such bot".
BotWork* assigned(int bot) {
    BotWork* w = bot_work_at(bot);
    return bot_work_validate(w);
}

// Walks the whole pool and takes the first valid record whose player matches. The null for no
// match goes on to the stuck counters as it is.
BotWork* driving(PlayerId player) {
    for (int i = 0; i < BOT_POOL; ++i)
        if (BotWork* w = assigned(i); w && w->player == player) return w;
    return nullptr;
}

class RealBotServices : public NullBotServices {
public:
    int bot_strike_point(int bot, Vec3& out) override {
        float p[3];
        const int r = bot_work_get_aim_point(assigned(bot), p);
        // Height is left out: out.y keeps the caller's value, and out is not touched at all unless
        // the result is 1.
        if (r == 1) out.x = p[0], out.z = p[2];
        return r;
    }
    void bot_team_notice(int bot, PlayerId owner, int value, int team_flag) override {
        if (BotWork* w = assigned(bot)) bot_chat_push(kTeamNoticeKey, w, owner, value, team_flag);
    }
    bool bot_chat_receive(PlayerId player, int key, PlayerId sender, int value, int team_flag) override {
        // The leading :: is needed: without it the name would find this method again and recurse
        // without end.
        return ::bot_chat_receive(player, key, sender, value, team_flag);
    }
    int bot_stuck_ticks(PlayerId player, int* xz) override {
        const BotWork* w = driving(player);
        int32_t h = -1;
        const int32_t s = ::bot_stuck_ticks(w, &h);
        if (xz) *xz = h;
        return s;
    }
};

NullBotServices g_null;
BotServices* g_installed = nullptr;

}  // namespace

// Falls back to the null version, so callers need no check before start-up installs one.
BotServices& bot_services() { return g_installed ? *g_installed : g_null; }
void install_bot_services(BotServices* s) { g_installed = s; }
BotServices& bot_services_real() {
    static RealBotServices s;
    return s;
}
