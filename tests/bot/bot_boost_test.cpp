// Boost, jump, stance and dodge: the assault charger's dash pattern frame by frame, the
// boost pulse, the technique dispatch by skill row, jumps in a jump sequence, standing up
// where crouching is not possible, the forced heading and the special dodge's slow strafe.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "base/objhandle.h"
#include "bot_test_world.h"
#include "bot_test_robot.h"
#include "support/test_players.h"
#include "player/player_work.h"

namespace {

constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u;


struct PadAction : BotAction {
    BotCommand cmds[4] = {};
    PadAction() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
};

class BoostTest : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestArms arms;
    BotTestRobot robot{arms, players.records[0]};  // shows the arms slot asked for
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    PadAction act;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        bot_team_data_reset();
        for (int p = 0; p < 2; ++p) {
            PlayerWork& w = players.records[size_t(p)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.team = p;
            w.state = 5;
        }
        self.player = 0;
        self.state = 5;
        self.boost_gauge = 1.0f;
        c.player = 0;
        c.self = &self;
        c.view = &view;
        c.frame_inc = 1;
        game_srand(5);
    }
    // The runner's part of a step: the pads move on, the timers count down.
    void next_step() {
        act.cmds[2] = act.cmds[0], act.cmds[3] = act.cmds[1];
        act.cmds[0] = act.cmds[1] = BotCommand{};
        c.boost_timer = c.boost_timer > int32_t(c.frame_inc) ? c.boost_timer - int32_t(c.frame_inc) : 0;
        c.jump_hold = c.jump_hold > int32_t(c.frame_inc) ? c.jump_hold - int32_t(c.frame_inc) : 0;
    }
    bool boosted() const { return act.cmds[0].buttons & kBoost; }
    // A ground robot with the assault charger in its special slot.
    void charger() {
        self.robot_class = 0;
        self.slot_arms_kinds[3] = 26;
        self.slot_arms_ids[3] = 300;
    }
    // Runs of equal press states: "P18" pressed 18 steps, "-8" quiet 8 steps.
    std::string runs(const std::vector<bool>& v) {
        std::string out;
        for (size_t i = 0; i < v.size();) {
            size_t j = i;
            while (j < v.size() && v[j] == v[i]) ++j;
            out += (v[i] ? "P" : "-") + std::to_string(j - i) + " ";
            i = j;
        }
        return out;
    }
};

TEST_F(BoostTest, ChargerDashPressesEighteenFramesThenSixOnTheSpecialThenRestsEight) {
    charger();
    std::vector<bool> pressed;
    size_t asked_at = 0;
    for (int t = 0; t < 40; ++t) {
        next_step();
        bot_charger_dash_a(c, &act, 0.0f, 0.95f);
        pressed.push_back(boosted());
        if (robot.requested() >= 0 && !asked_at) asked_at = pressed.size();
    }
    // The rest is the 8 frames of its timer and the step that ends it.
    EXPECT_EQ(runs(pressed).substr(0, 7), "P24 -9 ") << runs(pressed);
    EXPECT_EQ(asked_at, 19u);   // the special slot is asked for after 18 frames of boost
    EXPECT_EQ(robot.requested(), 3);
    // Not a charger robot: the boost hold instead (one press, then held back while held).
    c = BotActionContext{};
    c.player = 0, c.self = &self, c.view = &view, c.frame_inc = 1;
    for (BotCommand& k : act.cmds) k = BotCommand{};
    self.slot_arms_kinds[3] = 20;
    pressed.clear();
    for (int t = 0; t < 4; ++t) {
        next_step();
        bot_charger_dash_a(c, &act, 0.0f, 0.95f);
        pressed.push_back(boosted());
    }
    EXPECT_EQ(runs(pressed), "P1 -1 P1 -1 ");
}

TEST_F(BoostTest, PulseBoostsThirteenFramesRestsTwelveAndReportsEachRestart) {
    std::vector<bool> pressed;
    std::vector<int> restarts;
    for (int t = 0; t < 75; ++t) {
        next_step();
        if (bot_boost_pulse(c, &act)) restarts.push_back(t);
        pressed.push_back(boosted());
    }
    EXPECT_EQ(runs(pressed), "P13 -12 P13 -12 P13 -12 ");
    EXPECT_EQ(restarts, (std::vector<int>{12, 37, 62}));
}

TEST_F(BoostTest, TechniquePatternsBySkillRow) {
    struct Row {
        const char* what;
        int skill_row;
        bool no_pattern, charger;
        uint32_t frame_inc;
        bool first, second;   // boost in two steps in a row
    } rows[] = {
        {"plain", 0, false, false, 1, true, true},
        {"boost hold", 4, false, false, 1, true, false},
        {"boost hold, no pattern asked", 4, true, false, 1, true, true},
        {"dash a", 6, false, true, 1, true, true},
        {"dash b", 5, false, true, 1, true, false},
        {"dash a on a slow frame becomes dash b", 6, false, true, 8, true, false},
        {"dash a without a charger: the hold", 6, false, false, 1, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c = BotActionContext{};
        c.player = 0, c.self = &self, c.view = &view;
        c.skill_row = r.skill_row;
        c.frame_inc = r.frame_inc;
        for (BotCommand& k : act.cmds) k = BotCommand{};
        self.slot_arms_kinds[3] = 0;
        if (r.charger) charger();
        next_step();
        bot_boost(c, &act, 0.0f, 0.95f, r.no_pattern);
        EXPECT_EQ(boosted(), r.first);
        next_step();
        bot_boost(c, &act, 0.0f, 0.95f, r.no_pattern);
        EXPECT_EQ(boosted(), r.second);
    }
}

TEST_F(BoostTest, JumpsAndStance) {
    // Chance 0: never a jump, but the answer is 1.
    for (int t = 0; t < 10; ++t) {
        next_step();
        EXPECT_EQ(bot_jump(c, &act, 20, 0.0f), 1);
        EXPECT_FALSE(act.cmds[0].buttons & kJump);
    }
    // Chance 1 jumps and holds the button for the hold time.
    next_step();
    EXPECT_EQ(bot_jump(c, &act, 3, 1.0f), 1);
    EXPECT_TRUE(act.cmds[0].buttons & kJump);
    int held = 0;
    for (int t = 0; t < 6; ++t) {
        next_step();
        EXPECT_EQ(bot_jump(c, &act, 3, 1.0f), 1);
        if (!(act.cmds[0].buttons & kJump)) break;
        ++held;
    }
    EXPECT_EQ(held, 2);   // the press and two more frames, then released
    // In the middle of its jump sequence a robot with a jump action answers 0.
    next_step();
    next_step();
    self.jump_action = 2, self.jump_max = 2, self.jump_count = 1;
    EXPECT_EQ(bot_jump(c, &act, 3, 1.0f), 0);
    self.jump_count = 3;
    EXPECT_EQ(bot_jump(c, &act, 3, 1.0f), 1);
    // Too little energy.
    self.jump_count = 0;
    self.boost_gauge = 0.3f;
    for (BotCommand& k : act.cmds) k = BotCommand{};
    EXPECT_EQ(bot_jump(c, &act, 3, 1.0f), 0);
    // Standing up on a lift (no crouching there) presses boost.
    self.button_action = 1;
    c.pose = 1;
    self.lift_id = 4;
    next_step();
    bot_stand(c, &act);
    EXPECT_TRUE(boosted());
    self.lift_id = -1;
    next_step();
    bot_stand(c, &act);
    EXPECT_TRUE(act.cmds[0].buttons & 0x20000u);
}

TEST_F(BoostTest, AForcedHeadingSteersOnceAndKeepsTheWaypoint) {
    c.flags = BCTX_DEST;
    c.waypoint[2] = -50;   // straight ahead (the robot faces -z)
    c.heading_override = 1;
    c.heading_angle = 1.5707963f;   // a quarter turn
    next_step();
    bot_boost(c, &act, 0.0f, 0.95f, true);
    EXPECT_GT(std::fabs(act.cmds[0].value[0]), 4.0f);   // a full sideways stick
    EXPECT_FLOAT_EQ(c.waypoint[2], -50.0f);
    EXPECT_FLOAT_EQ(c.waypoint[0], 0.0f);
    EXPECT_TRUE(boosted());
}

TEST_F(BoostTest, SpecialDodgeChangesTheStrafeEverySixtyFrames) {
    self.slot_arms_kinds[3] = 26;
    self.slot_arms_ids[3] = 300;   // class 2
    self.status = 0x2000u;         // the special is active
    c.flags = BCTX_TARGET;
    c.target_pos[2] = -30;
    int changes = 0;
    float last = 0;
    for (int t = 0; t < 180; ++t) {
        next_step();
        bot_dodge(c, &act, true);
        const float s = act.cmds[0].value[0];
        if (s != last) ++changes;
        last = s;
        EXPECT_LE(act.cmds[0].value[1], 0.0f);   // always forwards
    }
    EXPECT_EQ(changes, 3);
    // A plain dodge changes it every step.
    self.slot_arms_kinds[3] = 0;
    self.status = 0;
    changes = 0;
    for (int t = 0; t < 10; ++t) {
        next_step();
        bot_dodge(c, &act, false);
        const float s = act.cmds[0].value[0];
        if (s != last) ++changes;
        last = s;
    }
    EXPECT_EQ(changes, 10);
}

TEST_F(BoostTest, FarObstaclesAreJumpedOnlyWhenLowAndSteppedAroundWhenTall) {
    // The far probes look 10 m ahead: the low one 5 m up with radius 6, the high one 20 m up
    // with radius 2. A low obstacle is a crate 8 m ahead, a tall one a machine reaching 22 m
    // up there.
    struct Row {
        bool low, high, airborne;
        float gauge;
        bool result, jumped, turned;
    } rows[] = {
        {true, false, false, 1.0f, true, true, false},    // a low obstacle: jump
        {false, false, false, 1.0f, false, false, false}, // nothing ahead
        {true, true, false, 1.0f, false, false, true},    // tall: step aside
        {true, false, true, 1.0f, false, false, false},   // in the air: no new jump
        {true, false, false, 0.3f, false, false, false},  // too little boost gauge
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.low << r.high << r.airborne << " " << r.gauge);
        c = BotActionContext{};
        c.player = 0, c.self = &self, c.view = &view, c.frame_inc = 1;
        for (BotCommand& k : act.cmds) k = BotCommand{};
        act.cmds[0].value[1] = -1;   // forward
        self.move_vector[2] = -1;
        self.status = r.airborne ? BSELF_AIRBORNE : 0u;
        self.boost_gauge = r.gauge;
        BotTestField field;
        // (Without a low obstacle the crate stands well away.)
        std::string text = r.low ? "part crate 16\nbox -2 0 -9 2 2 -7\n" : "part crate 16\nbox 90 0 90 92 2 92\n";
        std::vector<uint32_t> owners = {BotTestBodies::kStage};
        if (r.high) text += "part machine 16\nbox -2 2 -9 2 22 -7\n", owners.push_back(obj_handle_make(OBJ_KIND_MACHINE, 2));
        std::string err;
        ASSERT_TRUE(field.open(text, &err, owners)) << err;
        EXPECT_EQ(bot_jump_far_obstacle(&act, c), r.result);
        EXPECT_EQ(bool(act.cmds[0].buttons & kJump), r.jumped);
        EXPECT_EQ(act.cmds[0].value[1] != -1.0f, r.turned);
        if (r.jumped) {
            EXPECT_EQ(c.jump_hold, 46);
            EXPECT_EQ(c.flags & 0x900000u, 0x900000u);
        }
    }
}

}  // namespace

