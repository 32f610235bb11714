// The respawn choice of a downed bot: the defence rule, the battle-kind rules, the general
// rule of the knowledge view and the tactic, and resupply; on a row of three points with
// both teams' cores.
#include <gtest/gtest.h>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "bot_test_stage.h"
#include "objective/ctpt.h"
#include "objective/ctpt_pods.h"
#include "support/test_points.h"
#include "support/test_players.h"

namespace {


class RespawnTest : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestStage stage;
    BotWork work;
    BotKnowledgeView view;
    BotKnowEntry enemy, friend_entry;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        // Points 0, 1 own at x 0 and 100, 2 the foe's at 200; the cores beyond them, not
        // counted among the points a team holds. The team's base is point 1.
        // Cores: team 0 at point 3, team 1 at point 4; team 0's respawn spot is point 0.
        const float xs[5] = {0, 100, 200, -100, 300};
        const int owners[5] = {0, 0, 1, -1, -1};
        stage.points.resize(5);
        for (int i = 0; i < 5; ++i) {
            stage.points[size_t(i)].pos[0] = xs[i];
            stage.points[size_t(i)].radius = 5;
            stage.points[size_t(i)].owner = owners[i];
        }
        stage.points[0].base_team = 0;
        stage.points[3].owner = 0, stage.points[3].core = true;
        stage.points[4].owner = 1, stage.points[4].core = true;
        stage.install();
        bot_team_data_reset();
        bot_team_block(0)->base_point = 1;
        bot_team_block(0)->has_base = 1;
        work = BotWork{};
        work.player = 0;
        work.self.player = 0;
        work.self.work = &work;
        work.self.team = 0;
        work.self.state = 4;
        work.self.position[0] = 120;
        work.runner.ctx.self = &work.self;
        work.runner.ctx.view = &view;
        work.runner.ctx.player = 0;
        view = BotKnowledgeView{};
        enemy = BotKnowEntry{};
        friend_entry = BotKnowEntry{};
        game_srand(5);
    }
    void TearDown() override {
        BotTestStage::uninstall();
        test_points_close();
        battle_setup().rule.battle_kind = 0;
    }
    BotActionContext& ctx() { return work.runner.ctx; }
    int choose() {
        work.respawn_spot = work.respawn_marker = -1;
        return bot_select_respawn_point(ctx());
    }
    void aware_enemy_at(float x) {
        enemy.position[0] = x;
        enemy.value = 0.9f;
        view.var[BV_FIND_ENEMY_ALL].value = 1;
        view.var[BV_FIND_ENEMY_ALL].entry = &enemy;
    }
};

TEST_F(RespawnTest, AChoiceAlreadyMadeStands) {
    work.respawn_marker = 77;
    EXPECT_EQ(bot_select_respawn_point(ctx()), 1);
    EXPECT_EQ(work.respawn_marker, 77);
    EXPECT_EQ(work.respawn_spot, -1);
}

TEST_F(RespawnTest, TheGeneralRuleByTable) {
    struct Row {
        const char* what;
        int defence, attack, resupply, tactic;
        float enemy_x, friend_x;   // an aware enemy (and a friend) near the base; 0: none
        int spot;
    } rows[] = {
        {"defending the base: the team's respawn spot", 1, 0, 0, 0, 0, 0, 0},
        {"a defending tactic does the same", 0, 0, 0, 5, 0, 0, 0},
        {"attacking: the own point nearest the enemy core", 0, 1, 0, 0, 0, 0, 1},
        {"an attacking tactic does the same", 0, 0, 0, 3, 0, 0, 1},
        {"an enemy at the base: the point nearest to it", 0, 0, 0, 0, 150, 0, 1},
        {"an enemy nearer the base than the point nearest it: the core", 0, 0, 0, 0, 40, 0, 3},
        {"resupply without a pod: the core", 0, 0, 1, 0, 0, 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        view = BotKnowledgeView{};
        view.var[BV_DEFENCE_BASE].value = r.defence;
        view.var[BV_ATTACK_BASE].value = r.attack;
        view.var[BV_RESUPPLY_ENABLE].value = r.resupply;
        ctx().tactic = r.tactic;
        if (r.enemy_x != 0) aware_enemy_at(r.enemy_x);
        EXPECT_EQ(choose(), 1);
        EXPECT_EQ(work.respawn_spot, r.spot);
        EXPECT_EQ(work.respawn_marker, -1);
    }
}

TEST_F(RespawnTest, AFriendNearerTheBaseLeavesTheDefenceToIt) {
    aware_enemy_at(40);   // alone, it sends the bot to the core
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(work.respawn_spot, 3);
    friend_entry.position[0] = 95;
    view.var[BV_FIND_FRIEND_ALL].value = 1;
    view.var[BV_FIND_FRIEND_ALL].entry = &friend_entry;
    // The defence rule leaves it: the general rule picks one of the own points (the own core,
    // owned by the team, among them), not always the core.
    int points = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(choose(), 1);
        EXPECT_TRUE(work.respawn_spot == 0 || work.respawn_spot == 1 || work.respawn_spot == 3) << work.respawn_spot;
        points += work.respawn_spot != 3;
    }
    EXPECT_GT(points, 0);
    enemy.value = 0.4f;   // an enemy the bot is barely aware of is no threat to the base
    view.var[BV_FIND_FRIEND_ALL].value = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(choose(), 1);
        EXPECT_TRUE(work.respawn_spot == 0 || work.respawn_spot == 1) << work.respawn_spot;
    }
}

TEST_F(RespawnTest, ResupplyTakesTheNearestFriendlyPodsPoint) {
    static BotKnowEntry pod;
    pod = BotKnowEntry{};
    pod.valid = 1, pod.id = 55, pod.team = 0;
    pod.position[0] = 110;
    view.var[BV_FIND_REPAIRPOD].value = 1;
    view.var[BV_FIND_REPAIRPOD].entry = &pod;
    view.var[BV_RESUPPLY_ENABLE].value = 1;
    // The control points' repair pod of machine 55, at point 1.
    ControlPointTaskWork* cw = ctpt_work();
    ASSERT_NE(cw, nullptr);
    PointPod real;
    real.pod_machine = 55;
    real.pod_point = 1;
    cw->pods.push_back(real);
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(work.respawn_spot, 1);
    cw->pods.back().pod_point = -1;   // a pod that belongs to no point: the core
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(work.respawn_spot, 3);
}

TEST_F(RespawnTest, FrontLineBattlesComeBackAtTheFrontOrBehindIt) {
    battle_setup().rule.battle_kind = 2;
    view.var[BV_ATTACK_BASE].value = 0;
    struct Row {
        const char* what;
        int front, front_owner;
        bool base;
        int spot;
    } rows[] = {
        {"an own front point", 1, 0, true, 1},
        {"a lost front point: its own-side neighbour", 1, 1, true, 0},
        {"no base: the own-side neighbour", 1, 0, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bot_team_data().front_point = r.front;
        stage.points[size_t(r.front)].owner = r.front_owner;
        stage.install();
        bot_team_block(0)->has_base = r.base;
        bot_team_block(0)->base_point = r.base ? 1 : -1;
        EXPECT_EQ(choose(), 1);
        EXPECT_EQ(work.respawn_spot, r.spot);
        stage.points[size_t(r.front)].owner = 0;
        stage.install();
    }
}

TEST_F(RespawnTest, EveryoneForHimselfComesBackAtAnyPoint) {
    battle_setup().rule.battle_kind = 5;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(choose(), 1);
        EXPECT_GE(work.respawn_spot, 0);
        EXPECT_LT(work.respawn_spot, 5);
    }
}

}  // namespace
