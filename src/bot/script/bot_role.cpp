// Bot roles (bot_role.h). A bot's team-mates are the bots of this pool on its team.
#include "bot/script/bot_role.h"

#include <cmath>

#include "base/rand.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_id.h"

namespace {

// Roles by the robot state 0..7 of an enemy member.
constexpr int kRoleByRobotState[8] = {0, 0, 0, 1, 2, 3, 0, 0};

// Team-side presets: role values of the ten entries per preset group, for the team with the
// side flag and for the other. (Our own values: defenders with the flag, attackers without.)
constexpr int8_t kSideRoles[2][10] = {
    {0, 2, 0, 3, 1, 0, 2, 3, 0, 2},   // the other team
    {1, 3, 1, 0, 2, 1, 3, 0, 1, 3},   // the team with the side flag
};

bool present_bot(const BotWork* w) { return w && (w->flags & BOT_ASSIGNED) && w->player >= 0; }

// The bot's place among the bots of its team, and role counts of its team-mates.
int team_census(const BotWork* me, int counts[4], int* total) {
    int place = 0;
    *total = 0;
    for (int r = 0; r < 4; ++r) counts[r] = 0;
    for (int i = 0; i < BOT_POOL; ++i) {
        const BotWork* w = bot_work_at(i);
        if (!present_bot(w) || w->self.team != me->self.team) continue;
        if (w == me) break;
        ++place;
    }
    for (int i = 0; i < BOT_POOL; ++i) {
        const BotWork* w = bot_work_at(i);
        if (!present_bot(w) || w == me || w->self.team != me->self.team) continue;
        if (w->role >= 0 && w->role < 4) ++counts[w->role], ++*total;
    }
    return place;
}

int weighted_pick(const int weights[4], const int counts[4], int n, int sum, const int order[4]) {
    for (int k = 0; k < 4; ++k) {
        const int r = order[k];
        if (weights[r] <= 0) continue;
        if (counts[r] == 0 || counts[r] < int(float(weights[r]) * float(n) / float(sum))) return r;
    }
    return -1;
}

}  // namespace

int bot_shared_draw(uint32_t& x) {
    x = x * 1103515245u + 12345u;
    return int((x >> 16) & 0x7FFF);
}

int bot_team_side_role(int group, bool side_flag, int entry) {
    (void)group;   // one table serves every preset group
    return entry >= 0 && entry < 10 ? kSideRoles[side_flag ? 1 : 0][entry] : 0;
}

bool bot_list_contains(const int32_t* list, int32_t key) {
    if (!list || list[0] <= 0) return false;
    for (int32_t i = 1; i <= list[0] && i <= 4096; ++i)
        if (list[i] == key) return true;
    return false;
}

void vec2_normalise(float v[2]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (l != 0.0f) v[0] /= l, v[1] /= l;
}

int bot_assign_role(BotWork* bot) {
    if (!bot) return 0;
    const GameRuleRecord& rule = battle_setup().rule;
    const bool coop = is_coop_battle();
    const BotTeamBlock* tb = bot_team_block(bot->self.team == 1 ? 1 : 0);
    const bool side = tb && tb->side_flag;
    int counts[4], total = 0;
    const int place = team_census(bot, counts, &total);
    int role = 0;
    const uint32_t forbid = (rule.flags >> 23) & 0xFu;
    if (forbid && (!coop || side)) {
        int w[4] = {2, 1, 1, 2};
        int sum = 0, permitted = 0, only = 0;
        for (int r = 0; r < 4; ++r) {
            if (forbid & (1u << r)) w[r] = 0;
            sum += w[r];
            if (w[r]) ++permitted, only = r;
        }
        if (sum != 0) {
            static const int kOrder[4] = {0, 1, 2, 3};
            role = weighted_pick(w, counts, 1 + total, sum, kOrder);
            if (role < 0) {
                if (permitted == 1) {
                    role = only;
                } else {
                    int k = game_rand() % permitted;
                    for (int r = 0; r < 4; ++r)
                        if (w[r] && k-- == 0) role = r;
                }
            }
        }
    } else {
        const int state = coop ? ene_get_robot_state(bot->self.enemy_link) : -1;
        if (coop && state >= 0 && state <= 7) {
            role = kRoleByRobotState[state];
        } else if (rule.battle_kind == kBattleKindFrontLine) {
            int order[10];
            for (int i = 0; i < 10; ++i) order[i] = i;
            uint32_t x = bot_manager_seed();
            for (int k = 0; k < 9; ++k) {
                const int j = k + bot_shared_draw(x) % (10 - k);
                const int t = order[k];
                order[k] = order[j], order[j] = t;
            }
            role = bot_team_side_role(0, side, order[place % 10]);
        } else if (is_aether_battle_kind(rule.battle_kind)) {
            role = game_rand() & 3;
        } else {
            static const int kW[4] = {3, 1, 3, 2};
            static const int kOrder[4] = {0, 2, 3, 1};
            role = weighted_pick(kW, counts, total + 1, 9, kOrder);
            if (role < 0) role = 0;
        }
    }
    bot->prev_role = bot->role;
    bot->role = role;
    return role;
}
