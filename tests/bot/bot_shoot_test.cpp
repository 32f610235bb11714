// Shooting: the burst clock on the bot manager's ticks, single shots every other step, the
// line-of-fire, team-mate and pitch refusals, the default bursts of charge arms, shooting
// to repair, the arms change's rules and the assault charger's release.
#include <gtest/gtest.h>

#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "bot_enemy_members.h"
#include "base/objhandle.h"
#include "bot_test_arms.h"
#include "bot_test_world.h"
#include "bot_test_robot.h"
#include "support/test_players.h"
#include "player/player_work.h"

namespace {

constexpr uint32_t kFire = 0x200u, kModeButton = 0x400u;

struct PadAction : BotAction {
    BotCommand cmds[4] = {};
    PadAction() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
    void next_step() {
        cmds[2] = cmds[0], cmds[3] = cmds[1];
        cmds[0] = cmds[1] = BotCommand{};
    }
    bool fired() const { return cmds[0].buttons & kFire; }
};


class ShootTest : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestArms arms;   // arms 10, the held one: a ranged class, no charge
    BotTestRobot robot{arms, players.records[0]};  // shows the arms slot asked for
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    PadAction act;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        task_system_init();
        ASSERT_NE(bot_task_open(), nullptr);
        TaskInfo* t = open_task(0, TASK_TID_TAGGED, int32_t(make_tag("CTPT")), 1);
        ASSERT_NE(t, nullptr);
        t->update = [](void*) {};
        run_tasks();
        run_tasks();
        for (int p = 0; p < 8; ++p) {
            PlayerWork& w = players.records[size_t(p)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.team = p < 4 ? 0 : 1;
            w.state = 5;
            w.life = w.life_max = 100;
            w.pos = Vec3{100.0f + float(p) * 10.0f, 0, 100};   // out of the way
        }
        bot_team_data_reset();
        self = BotSelfState{};
        self.player = 0;
        self.team = 0;
        self.state = 5;
        self.arms_slot = 0;
        self.arms_id = 10;
        self.slot_arms_ids[0] = 10;
        c = BotActionContext{};
        c.player = 0;
        c.self = &self;
        c.view = &view;
        c.skill_row = 0;   // bursts of 10 ticks in 120
        c.frame_inc = 1;
        // An enemy 20 m ahead (the robot faces -z), aimed at.
        c.flags = BCTX_TARGET | BCTX_AIMED_CONE;
        c.target_kind = BTK_ENEMY;
        c.target_id = 5;
        c.target_pos[2] = -20;
        c.target_dist = 20;
        c.aim_cos = 1;
    }
    void TearDown() override {
        close_all_tasks();
        battle_setup().rule.battle_kind = 0;
    }
    // One step: the pads move on, the manager's clock advances a tick, then the shot.
    template <class F>
    int step(F&& shot) {
        act.next_step();
        run_tasks();
        return shot();
    }
};

TEST_F(ShootTest, BurstsAlternateInTheFirstTicksOfEveryCycle) {
    std::vector<int> fired;
    for (int t = 0; t < 360; ++t)
        if (step([&] { return bot_shoot(&act, c, 120, 10, false, false); }) == 1) {
            EXPECT_TRUE(act.fired());
            fired.push_back(t);
        }
    ASSERT_FALSE(fired.empty());
    // Single shots every other step in the first 10 ticks of a cycle, then quiet.
    std::vector<int> offsets;
    for (int t : fired) offsets.push_back((t - fired[0]) % 121);
    for (int o : offsets) EXPECT_TRUE(o < 10 && o % 2 == 0) << o;
    EXPECT_GE(fired.size(), 10u);
    EXPECT_LE(fired.size(), 15u);
}

TEST_F(ShootTest, HoldWithoutACycleFiresEveryStepEvenUnaimed) {
    c.flags = BCTX_TARGET;
    self.status = 0x400u;   // the arms shoot at an explicit target
    for (int t = 0; t < 5; ++t) {
        players.records[0].target_handle = 0xFFFFFFFFu;
        EXPECT_EQ(step([&] { return bot_shoot(&act, c, 0, 0, true, false); }), 1);
        EXPECT_TRUE(act.fired());
        EXPECT_EQ(players.records[0].target_handle, 5u) << t;  // the player's shot target
    }
}

TEST_F(ShootTest, RefusalsByTable) {
    struct Row {
        const char* what;
        float mate[3];       // team-mate 1's position (far away: none in the way)
        bool blocked;        // a body on the line of fire
        float pitch;         // aim pitch
        uint32_t status;
        bool free_fire;
        int result;
    } rows[] = {
        {"clear", {100, 0, 100}, false, 0, 0, false, 1},
        {"mate ahead", {0, 0, -10}, false, 0, 0, false, -1},
        {"mate ahead beyond the reach", {0, 0, -29}, false, 0, 0, false, 1},
        {"mate ahead within the reach", {0, 0, -28}, false, 0, 0, false, -1},
        {"mate to the side", {8, 0, -10}, false, 0, 0, false, 1},
        {"mate on the robot", {0, 0, 0}, false, 0, 0, false, -1},
        {"free fire past a mate", {0, 0, -10}, false, 0, 0, true, 1},
        {"body on the line", {100, 0, 100}, true, 0, 0, false, -1},
        {"60 degrees below", {100, 0, 100}, false, -1.0472f, 0, false, -1},
        {"60 degrees below, explicit target", {100, 0, 100}, false, -1.0472f, 0x400u, false, 1},
        {"80 degrees above", {100, 0, 100}, false, 1.396f, 0, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        players.records[1].pos = Vec3{r.mate[0], r.mate[1], r.mate[2]};
        // Another robot's body halfway from the shooter (its record at 100, 0, 100) to the target.
        BotTestBodies bodies;
        if (r.blocked) bodies.sphere(Vec3{50, 0, 40}, 1.5f, obj_handle_make(OBJ_KIND_PLAYER, 6));
        c.aim_pitch = r.pitch;
        self.status = r.status;
        c.shot_start = 0;
        c.flags &= ~0x2u;
        EXPECT_EQ(step([&] { return bot_shoot(&act, c, 120, 10, false, r.free_fire); }), r.result);
        EXPECT_EQ(act.fired(), r.result == 1);
    }
    // A defender target (flag bit 2 of its entry) is shot past a mate.
    players.records[1].pos = Vec3{0, 0, -10};
    c.aim_pitch = 0;
    self.status = 0;
    // (The bot task's team step counts the entries again each frame: the flag goes on after it.)
    EXPECT_EQ(step([&] {
                  bot_team_data().player[5].flags |= BPE_IN_OTHER_BASE;
                  return bot_shoot(&act, c, 120, 10, false, false);
              }),
              1);
}

TEST_F(ShootTest, BusyOrRidingBotsDoNotShoot) {
    struct Row {
        int action_class, arms_kind, ride_state;
        uint32_t status;
        int result;
    } rows[] = {
        {0, 0, 0, 0, 1}, {2, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {6, 0, 0, 0, 1}, {0, 0, 2, 0, 0},
        {0, 44, 0, 0, 0}, {0, 44, 0, 0x40000u, 1}, {1, 44, 0, 0x40000u, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.action_class << " kind " << r.arms_kind << " ride " << r.ride_state);
        self.action_class = r.action_class, self.arms_kind = r.arms_kind, self.ride_state = r.ride_state;
        self.status = r.status;
        c.shot_start = 0;
        c.flags &= ~0x2u;
        EXPECT_EQ(step([&] { return bot_shoot(&act, c, 120, 10, false, false); }), r.result);
    }
    // The held slot cannot shoot: reported as a shot.
    self = BotSelfState{};
    self.player = 0, self.arms_slot = 1;
    c.player = 30;  // a robot the player code has no record of: only its slot 0 can be used
    EXPECT_EQ(bot_shoot(&act, c, 120, 10, false, false), 1);
}

TEST_F(ShootTest, AimModeArmsSwitchTheModeForAGoodTarget) {
    self.arms_kind = 5;
    // A good target with the mode off: the mode button, no shot.
    EXPECT_EQ(step([&] { return bot_shoot(&act, c, 120, 10, false, false); }), 0);
    EXPECT_TRUE(act.cmds[1].buttons & kModeButton);
    self.status |= 0x800u;   // the mode is on now
    EXPECT_EQ(step([&] { return bot_shoot(&act, c, 120, 10, false, false); }), 1);
    // The target moves off 30 degrees at 40 m: the mode goes off again.
    c.aim_cos = 0.866f, c.target_dist = 40;
    EXPECT_EQ(step([&] { return bot_shoot(&act, c, 120, 10, false, false); }), 0);
    EXPECT_TRUE(act.cmds[1].buttons & kModeButton);
}

TEST_F(ShootTest, ChargeArmsFireContinuouslyAtACoreAndChargeAtOtherObjects) {
    arms[10].flags = 0x8u;
    arms.install();
    c.target_kind = BTK_ENEMY_CORE;
    int shots = 0;
    for (int t = 0; t < 30; ++t) shots += step([&] { return bot_shoot_default(c, &act); }) == 1;
    EXPECT_EQ(shots, 30);   // every step
    // A danger item with a charge time of 0.5 s: bursts of 60 + 30 ticks in 80 + 30,
    // single shots every other step.
    arms[10].flags = 0x4000u;
    arms[10].charge_hold = 0.5f;
    arms.install();
    c.target_kind = BTK_DANGER_ITEM;
    c.flags = BCTX_TARGET | BCTX_AIMED_CONE;
    c.shot_start = 0;
    std::vector<int> fired;
    for (int t = 0; t < 220; ++t)
        if (step([&] { return bot_shoot_default(c, &act); }) == 1) fired.push_back(t);
    ASSERT_FALSE(fired.empty());
    int first_cycle = 0;
    for (int t : fired) first_cycle += t - fired[0] < 110;
    EXPECT_EQ(first_cycle, 45);
}

TEST_F(ShootTest, ShootingToRepairByArmsKind) {
    struct Row {
        int kind, ride_state;
        bool special_active;
        int first, second;   // results of two steps in a row
        bool pause;
    } rows[] = {
        {31, 2, false, 1, 1, false},   // a passenger repairs by riding
        {31, 0, false, 1, 0, false},   // single shots
        {32, 0, true, 1, 1, false},    // the special repairs
        {32, 0, false, 1, 0, true},    // free single shots, then a pause
        {51, 0, false, 1, 0, false},
        {20, 0, false, 1, 1, false},   // continuous
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind);
        self.arms_kind = r.kind, self.ride_state = r.ride_state;
        self.special_kind = 0;
        self.status = r.special_active ? 0x2000u : 0u;
        c.shot_start = 0, c.repair_pause = 0;
        c.flags &= ~0x2u;
        EXPECT_EQ(step([&] { return bot_shoot_to_repair(c, &act); }), r.first);
        EXPECT_EQ(step([&] { return bot_shoot_to_repair(c, &act); }), r.second);
        EXPECT_EQ(c.repair_pause == 120, r.pause);
    }
}

TEST_F(ShootTest, ArmsChangeByTable) {
    struct Row {
        bool coop;
        int member_state, slot;
        uint32_t status;
        bool no_record;                // the player code has no record of the robot
        int held, result, requested;   // requested slot, -1 none
    } rows[] = {
        {false, -1, 2, 0, false, 0, 0, 2},
        {false, -1, 0, 0, false, 0, 1, -1},          // already held
        {true, 4, 0, 0, false, 3, 0, 1},             // an enemy member in state 4: the sub slot
        {true, 4, 2, 0, false, 1, 1, -1},
        {true, 2, 2, 0, false, 0, 0, 2},
        {false, 4, 2, 0, false, 0, 0, 2},            // not a co-operative battle
        {false, -1, 1, 1u << 26, false, 0, -1, -1},  // the slot's unusable bit
        {false, -1, 0, 1u << 25, false, 3, 0, 0},    // ... never for the main slot
        {false, -1, 3, 0, true, 0, -1, -1},      // the player code refuses the slot
        {false, -1, 4, 0, false, 0, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "coop " << r.coop << " member " << r.member_state << " slot " << r.slot);
        battle_setup().rule.battle_kind = r.coop ? 3 : 0;
        // The robot's enemy link names a member in the row's state (-1: no member there).
        TestEnemyMembers members;
        if (r.member_state >= 0) members.set({{1, 0, r.member_state, 0}});
        self.enemy_link = TestEnemyMembers::link(0);
        self.status = r.status;
        self.arms_slot = r.held;
        c.player = r.no_record ? 30 : 0;
        robot.clear();
        EXPECT_EQ(bot_change_arms(c, r.slot), r.result);
        EXPECT_EQ(robot.requested(), r.requested);
    }
}

TEST_F(ShootTest, TheChargerIsReleasedWhileInUse) {
    struct Row {
        int special_id;
        uint32_t flags2, ctx_flags;
        bool requested;
    } rows[] = {
        {300, 0x4u, 0, true},               // a charger in use
        {300, 0, 0, false},                 // not in use
        {218, 0x4u, 0, false},              // the flight special keeps it
        {218, 0x4u, 0x4000000u, true},      // ... unless its glide stopped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.special_id << " " << r.flags2 << " " << r.ctx_flags);
        self.slot_arms_kinds[3] = 26;
        self.slot_arms_ids[3] = r.special_id;
        players.records[0].flags2 = r.flags2;
        c.flags = BCTX_TARGET | r.ctx_flags;
        robot.clear();
        bot_release_charger(c);
        EXPECT_EQ(robot.requested() == 3, r.requested);
    }
    // Another special kind is never released.
    self.slot_arms_kinds[3] = 20;
    c.flags = BCTX_TARGET;
    players.records[0].flags2 = 0x4u;
    robot.clear();
    bot_release_charger(c);
    EXPECT_EQ(robot.requested(), -1);
}

TEST_F(ShootTest, RunningAwayDropsItsSubArmsOnceTheCountdownIsOut) {
    c.flags = 0;   // nothing targeted
    self.slot_arms_kinds[1] = 16;
    self.slot_arms_ids[1] = 1011;   // no aim row: the default shot answers at once
    struct Row {
        const char* what;
        int kind;
        uint32_t flags, status;
        int held, timer;
        bool asks_slot1;
        int timer_after_lo, timer_after_hi;
    } rows[] = {
        {"due, slot 0 in hand: take slot 1", 16, 0, 0, 0, 0, true, 0, 0},
        {"due, slot 1 in hand: drop and wind up", 16, 0, 0, 1, 0, false, 180, 360},
        {"counting down", 50, 0, 0, 0, 30, false, 29, 29},
        {"a target: no drop", 16, BCTX_TARGET, 0, 0, 0, false, 0, 0},
        {"other sub arms: no drop", 20, 0, 0, 0, 0, false, 0, 0},
        {"slot 1 unusable by the rule: no drop", 82, 0, 1u << 26, 0, -5, false, -5, -5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        robot.clear();
        c.flags = r.flags;
        self.status = r.status;
        self.slot_arms_kinds[1] = r.kind;
        self.arms_slot = r.held;
        self.arms_id = self.slot_arms_ids[r.held];
        c.timer = r.timer;
        bot_runaway_drop_sub_arms(c, &act);
        EXPECT_EQ(robot.requested() == 1, r.asks_slot1);
        EXPECT_GE(c.timer, r.timer_after_lo);
        EXPECT_LE(c.timer, r.timer_after_hi);
    }
}

}  // namespace
