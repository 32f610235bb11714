// Bot roles: permissions balance a team, all roles forbidden gives role 0, the fixed
// weights, the robot state of co-operative battles; counted lists and 2D normalising.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bot/bot_manager.h"
#include "bot/script/bot_role.h"
#include "core/battlesetup.h"

namespace {

struct RoleFixture : ::testing::Test {
    GameRuleRecord saved;
    void SetUp() override {
        saved = battle_setup().rule;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.flags = 0;
        for (int i = 0; i < BOT_POOL; ++i) *bot_work_at(i) = BotWork{};
    }
    void TearDown() override {
        battle_setup().rule = saved;
        for (int i = 0; i < BOT_POOL; ++i) *bot_work_at(i) = BotWork{};
    }
    // Deploys n bots on team 0 one after the other and returns their roles.
    std::vector<int> deploy(int n) {
        std::vector<int> roles;
        for (int i = 0; i < n; ++i) {
            BotWork* w = bot_work_at(i);
            w->flags = BOT_ASSIGNED;
            w->player = i;
            w->self.team = 0;
            w->role = -1;
            roles.push_back(bot_assign_role(w));
        }
        return roles;
    }
};

TEST_F(RoleFixture, ForbiddenRolesBalanceTheOthers) {
    battle_setup().rule.flags = (1u << 24) | (1u << 25);   // roles 1 and 2 forbidden
    // The third bot finds both below their share and draws between them; the fourth evens
    // the team out.
    const std::vector<int> r = deploy(4);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 3);
    EXPECT_EQ(std::count(r.begin(), r.end(), 0), 2);
    EXPECT_EQ(std::count(r.begin(), r.end(), 3), 2);
}

TEST_F(RoleFixture, AllRolesForbiddenGiveRoleZero) {
    battle_setup().rule.flags = 0xFu << 23;
    EXPECT_EQ(deploy(3), (std::vector<int>{0, 0, 0}));
}

TEST_F(RoleFixture, FixedWeightsFillTheTeam) {
    // weights 3, 1, 3, 2 in the order 0, 2, 3, 1
    EXPECT_EQ(deploy(4), (std::vector<int>{0, 2, 3, 1}));
    BotWork* w = bot_work_at(0);
    bot_assign_role(w);
    EXPECT_EQ(w->prev_role, 0);
}

TEST(BotLists, CountedListsAndNormalising) {
    const int32_t list[] = {3, 7, 9, 11, 13};
    EXPECT_TRUE(bot_list_contains(list, 11));
    EXPECT_FALSE(bot_list_contains(list, 13));   // beyond the count
    EXPECT_FALSE(bot_list_contains(nullptr, 1));
    float v[2] = {3, 4}, z[2] = {0, 0};
    vec2_normalise(v);
    vec2_normalise(z);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0.8f);
    EXPECT_EQ(z[0], 0.0f);
}

}  // namespace
