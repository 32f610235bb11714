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
#include "model/scnobj.h"
#include "model/robdata_write.h"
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

// In a down the boss is a co-operative team's front, at the place a robot boards it: the
// census puts the front there, and a bot attacking (tactic 3) that asks for a control point is
// sent to the front instead; aboard, or with the boss up, the control point stands.
TEST(BotBossTarget, TheDownedBossIsTheFrontAndTheAttackGoesToItsBoardingPlace) {
    TestPlayers players;
    BotTestStage stage;
    stage.points.resize(2);
    stage.install();
    battle_setup().rule.battle_kind = 3;
    game_flow().play_type = 0;
    bot_team_data_reset();
    // A boss model with its entry 16 in front of its origin.
    std::vector<OsoWriteDesc> descs(1);
    descs[0].name = "OSODEMO_BOSS";
    OsoWriteNode root, entry;
    root.name = "ROOT", entry.name = "ENTRY01";
    entry.pos[2] = 16.0f;
    root.children = {entry};
    descs[0].entries.emplace_back(0, std::vector<OsoWriteNode>{root});
    const std::vector<uint8_t> f = oso_file_write(descs);
    ASSERT_TRUE(oso_install_file(6, f.data(), f.size()));
    const bool pool = !oso_pool_ready();
    if (pool) oso_pool_init();
    const Vec3 origin{30, 0, -20};
    OsoHandle h = oso_create(0x600000u, &origin, nullptr);
    ASSERT_NE(h, 0u);
    oso_update_instance(oso_get_instance(h), 1.0f);
    ene_boss_create_and_setup(BossSetup{});
    BossRecord* b = ene_boss();
    ASSERT_NE(b, nullptr);
    b->model = h;
    b->entry_node = oso_find_node(h, "ENTRY01");
    ASSERT_GT(b->entry_node, 0);

    auto work = std::make_unique<BotWork>();
    BotSelfState self;
    self.player = 0, self.team = 0;
    self.work = work.get();
    BotKnowledgeView view;
    BotActionContext c;
    c.player = 0;
    c.self = &self;
    c.view = &view;
    struct Case {
        const char* name;
        int state, tactic;
        bool aboard;
        bool to_boss;
    } cases[] = {
        {"down, attacking", 4, 3, false, true},
        {"down (flagged), attacking", 5, 3, false, true},
        {"down, aboard", 4, 3, true, false},
        {"down, another tactic", 4, 1, false, false},
        {"up, attacking", 3, 3, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        b->state = k.state;
        bot_team_data().team[0].has_base = 1;   // the census keeps the battle start's base
        bot_team_census();
        const BotTeamData& td = bot_team_data();
        if (k.state == 4 || k.state == 5) {
            EXPECT_EQ(td.front_point, -1);
            EXPECT_NEAR(td.front_pos[0], 30.0f, 1e-3f);
            EXPECT_NEAR(td.front_pos[2], -4.0f, 1e-3f);
        } else {
            EXPECT_GE(td.front_point, 0) << "a control point is the front while the boss stands";
        }
        work->d.tactic = k.tactic;   // the bot's choice of this tick
        view.var[BV_STAY_AT_ENEMY_BASE].value = k.aboard ? 1 : 0;
        c.flags &= ~BCTX_DEST;
        bot_resolve_destination(BTK_ENEMY_CP, -1, c);
        EXPECT_EQ(c.dest_kind, k.to_boss ? int(BTK_FRONT_POINT) : int(BTK_ENEMY_CP));
        if (k.to_boss) {
            EXPECT_TRUE(c.flags & BCTX_DEST);
            EXPECT_NEAR(c.dest_pos[0], 30.0f, 1e-3f);
            EXPECT_NEAR(c.dest_pos[2], -4.0f, 1e-3f);
        }
    }

    b->model = 0;
    b->entry_node = 0;
    ene_boss_task_exit();
    oso_destroy(&h);
    if (pool) oso_pool_exit();
    bot_team_data_reset();
    battle_setup().rule.battle_kind = 0;
    BotTestStage::uninstall();
}

}  // namespace
