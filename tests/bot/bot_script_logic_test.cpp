// The scripted logic in the bot core: the demo data's planner picks the attack state for a
// bot that found an enemy, the runner starts the attack script, the script drives the
// behaviour library; and the demo file romtool wrote loads.
#include <algorithm>
#include "support/test_paths.h"

#include "bot/script/bot_data.h"
#include "bot/script/bot_demo.h"
#include "bot/script/bot_planner.h"
#include "bot/script/bot_script.h"
#include "bot/script/bot_script_logic.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot_fixture.h"
#include "fake_bot_behaviour.h"

namespace {

// The scripted planner's choice for a bot of this view: its state and the first action it
// installs.
void expect_plan(BotWork& work, int32_t state, int32_t action) {
    BotPlanner planner;
    planner.bot = &work;
    bot_planner_bind(&planner);
    ASSERT_TRUE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(planner.current_state, state);
    ASSERT_FALSE(planner.installed.empty());
    EXPECT_EQ(planner.installed[0], action);
}

class ScriptedBots : public BotCoreFixture {
protected:
    FakeBotBehaviour beh;
    void SetUp() override {
        BotCoreFixture::SetUp();
        use_bot_logic(nullptr);   // the scripted planner
        use_bot_behaviour(&beh);
        bot_data_install(bot_data_demo());
    }
    void TearDown() override {
        bot_data_unload();
        use_bot_behaviour(nullptr);
        BotCoreFixture::TearDown();
    }
    bool called(const std::string& c) const {
        const auto a = beh.actions();
        return std::find(a.begin(), a.end(), c) != a.end();
    }
};

TEST_F(ScriptedBots, AnEnemyInSightRunsTheAttackScript) {
    beh.effects[BotRoutine::SELECT_ATTACK_TARGET] = [](const BotCall& c) { c.board->flags |= BCTX_TARGET; };
    beh.answers[BotRoutine::ATTACK_OPTIMUM] = 1;
    BotWork* w = bot(0);
    bot_knowledge_damaged(&w->knowledge, 4);   // an enemy hurt the bot: the enemy set finds it
    bot_work_decide(w);
    BotPlanner* p = bot_script_planner(w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->current_state, 3);
    EXPECT_EQ(p->installed, (std::vector<int32_t>{2, 0}));
    EXPECT_TRUE(called("SELECT_ATTACK_TARGET 10"));   // init
    EXPECT_TRUE(called("ATTACK_OPTIMUM 15"));         // exec: the arms that suit the distance
    EXPECT_EQ(w->runner.result, 1);                   // done: the plan has ended
    EXPECT_EQ(w->runner.script, nullptr);
}

TEST_F(ScriptedBots, WithoutEnemiesTheBotHeadsForAPoint) {
    BotWork* w = bot(1);
    bot_work_decide(w);
    EXPECT_EQ(bot_script_planner(w)->current_state, 4);   // the stage has control points
    EXPECT_TRUE(called("SET_DESTINATION 13 -1"));
    EXPECT_EQ(w->runner.result, 2);   // no destination was set: the plan fails
    beh.effects[BotRoutine::SET_DESTINATION] = [](const BotCall& c) { c.board->flags |= BCTX_DEST; };
    bot_work_decide(w);                 // replans after the failure
    EXPECT_EQ(w->runner.result, 0);     // walking there
    EXPECT_NE(w->runner.script, nullptr);
    EXPECT_TRUE(called("MOVE_TO_DESTINATION"));
}

// The demo data's choice by what the bot sees: a danger target (in co-operative battles the
// zako units) is fought ahead of players and points, an enemy in sight ahead of points; a
// danger is fled only when there is nothing to fight and no point to take (fleeing first,
// every armed robot facing a bot across the field sent it away: the bots never met). A worn
// bot with its side's repair pod in reach takes to the pod unless a danger target or an enemy
// is in sight (a pod never mends, so a bot that put the pod first stopped fighting). A team-
// mate's call is carried out before the enemy in sight is fought, after a danger target and
// the pod.
TEST(BotDataDemo, WhatIsInSightIsFoughtBeforeADangerIsFled) {
    bot_data_install(bot_data_demo());
    struct Row {
        int danger, danger_target, enemy, role, repair, request;
        int32_t state, action;
    } rows[] = {
        {0, 1, 0, 0, 0, 0, 6, 6}, {0, 1, 1, 0, 0, 0, 6, 6}, {1, 1, 0, 0, 0, 0, 6, 6}, {0, 0, 1, 0, 0, 0, 3, 2},
        {1, 0, 1, 0, 0, 0, 3, 2}, {1, 0, 0, 0, 0, 0, 1, 3}, {0, 1, 0, 3, 0, 0, 6, 6}, {1, 0, 0, 3, 0, 0, 1, 3},
        {0, 0, 1, 0, 2, 0, 7, 7}, {1, 0, 0, 3, 2, 0, 7, 7}, {0, 0, 0, 0, 2, 0, 7, 7}, {0, 1, 0, 0, 2, 0, 6, 6},
        {0, 0, 1, 0, 1, 0, 3, 2},
        {0, 0, 1, 0, 0, 1, 10, 10}, {1, 0, 0, 3, 0, 2, 10, 10}, {0, 1, 1, 0, 0, 1, 6, 6}, {0, 0, 1, 0, 2, 1, 7, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "danger " << r.danger << " target " << r.danger_target << " enemy " << r.enemy
                                        << " role " << r.role << " repair " << r.repair << " request " << r.request);
        BotWork work;
        work.role = r.role;
        work.view.var[BV_REQUEST].value = r.request;
        work.view.var[BV_DANGER].value = r.danger;
        work.view.var[BV_FIND_DANGER_ITEM].value = r.danger_target;
        work.view.var[BV_FIND_ENEMY].value = r.enemy;
        work.view.var[BV_REPAIR_ENABLE].value = r.repair;
        expect_plan(work, r.state, r.action);
    }
    bot_data_unload();
}

// The Aether battles' choices: a transfer gate to go to (carrying Aether, or the last two
// minutes) comes before the enemy in sight and after a team-mate's call; an erupting
// sprinkler after the enemy in sight and before the points.
TEST(BotDataDemo, TheGateComesBeforeTheFightAndTheEruptionAfterIt) {
    bot_data_install(bot_data_demo());
    struct Row {
        int gate, emitter, enemy, request;
        int32_t state, action;
    } rows[] = {
        {1, 0, 0, 0, 11, 11}, {2, 0, 1, 0, 11, 11}, {2, 2, 0, 0, 11, 11}, {1, 0, 0, 1, 10, 10},
        {0, 2, 0, 0, 12, 12}, {0, 2, 1, 0, 3, 2},   {0, 1, 0, 0, 4, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "gate " << r.gate << " emitter " << r.emitter << " enemy " << r.enemy
                                        << " request " << r.request);
        BotWork work;
        work.view.var[BV_FIND_GATE].value = r.gate;
        work.view.var[BV_FIND_EMITTER].value = r.emitter;
        work.view.var[BV_FIND_ENEMY].value = r.enemy;
        work.view.var[BV_REQUEST].value = r.request;
        work.view.var[BV_EXIST_CP].value = 1;
        expect_plan(work, r.state, r.action);
    }
    bot_data_unload();
}

// Role 2 snipes: with sniping points it takes one in place of a control point, the enemy in
// sight too (its action fires on it from the point); without any, or in another role, it goes
// for the points. Hit (in the last 3 s) with the enemy in sight, it fights back first; hit by
// none it sees, no new plan is made (state -1: the running one goes on).
TEST(BotDataDemo, TheSnipersTakeTheSnipingPointsBeforeTheFightInSight) {
    bot_data_install(bot_data_demo());
    struct Row {
        int role, snipe, enemy, hit;
        int32_t state, action;
    } rows[] = {{2, 5, 0, 0, 13, 13}, {2, 5, 1, 0, 13, 13}, {2, 0, 1, 0, 3, 2}, {2, 0, 0, 0, 4, 1},
                {0, 5, 0, 0, 4, 1},   {3, 5, 0, 0, 4, 1},   {2, 5, 1, 1, 14, 14}, {2, 5, 0, 1, -1, 0},
                {0, 5, 1, 1, 3, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "role " << r.role << " points " << r.snipe << " enemy " << r.enemy << " hit " << r.hit);
        BotWork work;
        work.role = r.role;
        work.view.var[BV_SNIPEPOINT].value = r.snipe;
        work.view.var[BV_FIND_ENEMY].value = r.enemy;
        work.view.var[BV_DAMAGED].value = r.hit;
        work.view.var[BV_EXIST_CP].value = 1;
        if (r.state >= 0) {
            expect_plan(work, r.state, r.action);
            continue;
        }
        BotPlanner planner;
        planner.bot = &work;
        bot_planner_bind(&planner);
        EXPECT_FALSE(bot_planner_update(&planner, false, false));
    }
    bot_data_unload();
}

// A friend that needs mending (found only by a bot whose special slot holds repair arms) is
// mended by a bot of any role, before a danger and the enemy in sight; the boss's core comes
// first. Role and loadout are drawn apart: held to role 3, the repair guns of the other roles'
// support loadouts never mended anyone.
TEST(BotDataDemo, ABotWithRepairArmsMendsAFriendWhateverItsRole) {
    bot_data_install(bot_data_demo());
    struct Row {
        int role, enemy, danger_target, core;
        int32_t state, action;
    } rows[] = {{0, 0, 0, 0, 2, 4}, {1, 1, 0, 0, 2, 4}, {2, 1, 1, 0, 2, 4}, {3, 1, 0, 0, 2, 4}, {0, 1, 0, 1, 9, 9}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "role " << r.role << " enemy " << r.enemy << " danger target " << r.danger_target
                                        << " core " << r.core);
        BotWork work;
        work.role = r.role;
        work.view.var[BV_FIND_FRIEND_EXHAUST].value = 2;
        work.view.var[BV_FIND_ENEMY].value = r.enemy;
        work.view.var[BV_FIND_DANGER_ITEM].value = r.danger_target;
        work.view.var[BV_STAY_AT_ENEMY_BASE].value = r.core;
        work.view.var[BV_EXIST_CP].value = 1;
        expect_plan(work, r.state, r.action);
    }
    bot_data_unload();
}

TEST(BotDataDemoFile, TheDemoFileLoads) {
    bot_script_registry_create();
    bot_data_load_from((test_binary_dir() + "/rom/bot/bot_data.bin").c_str());
    EXPECT_EQ(bot_script_count(), 13);
    EXPECT_EQ(bot_data().states.size(), 15u);
    for (int i = 0; i < bot_script_count(); ++i) {
        BotActionScript* s = bot_action_script(i);
        ASSERT_NE(s, nullptr);
        void* args[2] = {nullptr, nullptr};
        BotCallStatus st = BOT_CALL_OK;
        // Every demo script defines its three functions (called here without a board: they fail).
        bot_script_call("exec", bot_script_state(i), args, 2, true, &st);
        EXPECT_EQ(st, BOT_CALL_ERROR) << i;
    }
    bot_data_unload();
    EXPECT_EQ(bot_script_count(), 0);
}

}  // namespace
