// The enemy core of a co-operative battle is the boss: a bot on the boss side finds it under
// the boss's enemy id, and that id locates the team's front point, as the target tables ask.
#include <gtest/gtest.h>

#include <memory>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/bot_world_real.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "bot_test_stage.h"
#include "support/test_players.h"

namespace {

TEST(BotBossTarget, TheBossSideFindsTheBossByItsIdAndThatIdLocatesTheFrontPoint) {
    TestPlayers players;
    BotTestStage stage;
    stage.points.resize(2);
    stage.install();
    battle_setup().rule.battle_kind = 3;
    game_flow().play_type = 0;
    bot_team_data_reset();
    bot_team_data().team[0].side_flag = 1;
    bot_team_data().front_pos[0] = 11, bot_team_data().front_pos[2] = -4;
    ene_boss_create_and_setup(BossSetup{});
    ASSERT_NE(ene_boss(), nullptr);
    ASSERT_NE(ene_boss()->motion, nullptr);
    Mat4& pose = ene_boss()->motion->pose;   // where the boss stands
    pose.m[3] = 50, pose.m[7] = 8, pose.m[11] = 60;

    auto work = std::make_unique<BotWork>();
    work->d.boss_side = true;
    BotSelfState self;
    self.player = 0, self.team = 0;
    self.work = work.get();
    BotKnowledgeView view;
    BotActionContext c;
    c.player = -1;
    c.self = &self;
    c.view = &view;

    float p[3] = {};
    int32_t id = -1;
    ASSERT_TRUE(bot_target_find_nearest(BTK_ENEMY_CORE, c, self.position, p, &id));
    EXPECT_EQ(uint32_t(id), BOSS_HANDLE);
    EXPECT_FLOAT_EQ(p[0], 50.0f);
    EXPECT_FLOAT_EQ(p[2], 60.0f);
    ASSERT_TRUE(bot_target_position(BTK_ENEMY_CORE, c, id, p));
    EXPECT_FLOAT_EQ(p[0], 11.0f);
    EXPECT_FLOAT_EQ(p[2], -4.0f);
    // The choice keeps the boss's id in the slot: it is no "none chosen".
    EXPECT_TRUE(bot_target_choose_destination(BTK_ENEMY_CORE, c));
    EXPECT_EQ(uint32_t(c.dest_id), BOSS_HANDLE);
    EXPECT_FLOAT_EQ(c.dest_pos[0], 50.0f);
    // Off the boss side the front point with id 0.
    work->d.boss_side = false;
    ASSERT_TRUE(bot_target_find_nearest(BTK_ENEMY_CORE, c, self.position, p, &id));
    EXPECT_EQ(id, 0);
    EXPECT_FLOAT_EQ(p[0], 11.0f);

    ene_boss_task_exit();
    bot_team_data_reset();
    battle_setup().rule.battle_kind = 0;
    BotTestStage::uninstall();
}

}  // namespace
