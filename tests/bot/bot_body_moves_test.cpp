// Body moves during an attack: the long tackle's widening cone, the button, dash and jump
// actions by table, the vertical dive's count of enemies below, and the step that fires one
// move or waits.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot_enemy_members.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "bot_test_stage.h"
#include "support/test_controllers.h"
#include "support/test_players.h"
#include "movectrl/robctrl.h"
#include "player/player_work.h"

namespace {

constexpr float kDeg = 0.017453292f;
constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u, kAction = 0x20000u;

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
};


class BodyMovesTest : public ::testing::Test {
protected:
    TestPlayers players;
    TestControllers robots{players, 8};  // on the ground until a test lifts one
    BotTestStage stage;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    PadAction act;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        stage.points.resize(1);
        stage.points[0].pos[2] = 50;   // ahead of the robot (it faces -z... placed per test)
        stage.install();
        for (int p = 0; p < 8; ++p) {
            PlayerWork& w = players.records[size_t(p)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.team = p < 4 ? 0 : 1;
            w.state = 5;
            w.life = w.life_max = 100;
        }
        bot_team_data_reset();
        reset();
        game_srand(3);
    }
    void TearDown() override {
        BotTestStage::uninstall();
    }
    void reset() {
        self = BotSelfState{};
        self.player = 0;
        self.state = 5;
        self.boost_gauge = 1.0f;
        view = BotKnowledgeView{};
        c = BotActionContext{};
        c.player = -1;   // the eye point is the robot's position
        c.self = &self;
        c.view = &view;
        c.skill_row = 7;
        c.frame_inc = 1;
        c.flags = BCTX_TARGET;
        for (BotCommand& k : act.cmds) k = BotCommand{};   // the pads point at these records
    }
    // An attack target d metres away, `deg` degrees off the robot's facing (-z).
    void target_at(float d, float deg) {
        c.target_kind = 0;
        c.target_pos[0] = -d * std::sin(deg * kDeg);
        c.target_pos[1] = 0;
        c.target_pos[2] = -d * std::cos(deg * kDeg);
        c.target_dist = d;
        c.aim_cos = std::cos(deg * kDeg);
    }
};

TEST_F(BodyMovesTest, LongTackleConeWidensAsTheTargetNears) {
    struct Row {
        int variant;
        float dist, deg;
        bool effective;
    } rows[] = {
        {6, 40, 14, true},  {6, 40, 16, false}, {6, 22.5f, 21, true}, {6, 22.5f, 24.5f, false},
        {6, 5, 29, true},   {6, 3, 29, true},   {6, 5, 31, false},    {6, 41, 0, false},
        {0, 15, 14, true},  {0, 16, 0, false},  {0, 5, 29, true},
    };
    for (const Row& r : rows) {
        reset();
        self.dash_action = 2;
        self.dash_variant = r.variant;
        target_at(r.dist, r.deg);
        EXPECT_EQ(bot_long_tackle_effective(c), r.effective) << r.variant << " " << r.dist << " m " << r.deg << " deg";
    }
    // Not free: no target, no energy, a busy body, or another dash kind.
    reset();
    self.dash_action = 2;
    target_at(10, 0);
    ASSERT_TRUE(bot_long_tackle_effective(c));
    c.flags = 0;
    EXPECT_FALSE(bot_long_tackle_effective(c));
    c.flags = BCTX_TARGET;
    self.boost_gauge = 0;
    EXPECT_FALSE(bot_long_tackle_effective(c));
    self.boost_gauge = 1;
    self.action_class = 7;
    EXPECT_FALSE(bot_long_tackle_effective(c));
    self.action_class = 0;
    c.danger_hold = 5;
    EXPECT_FALSE(bot_long_tackle_effective(c));
}

TEST_F(BodyMovesTest, ButtonActionsByTable) {
    struct Row {
        int kind, variant;
        float dist, deg;
        bool effective;
    } rows[] = {
        {9, 0, 4, 0, false}, {9, 0, 16, 0, false}, {9, 0, 10, 0, true}, {9, 0, 10, 20, false},
        {4, 0, 12, 0, false}, {4, 2, 12, 0, true}, {5, 2, 12, 0, false}, {5, 0, 9, 10, true},
        {8, 0, 4, 120, true},  {8, 0, 6, 0, false}, {10, 0, 4, 0, true}, {10, 0, 6, 0, false},
        {1, 0, 4, 0, false},   // crouching is no attack move
    };
    for (const Row& r : rows) {
        reset();
        self.button_action = r.kind;
        self.button_variant = r.variant;
        target_at(r.dist, r.deg);
        c.target_dist = 0, c.aim_cos = 0;   // the test refreshes the geometry itself
        EXPECT_EQ(bot_button_action_effective(c), r.effective) << r.kind << " " << r.dist << " m " << r.deg << " deg";
    }
    // High in the air only the dive counts.
    reset();
    self.button_action = 10;
    self.status = 0x100u | BSELF_AIRBORNE;
    self.height = 6;
    target_at(4, 0);
    EXPECT_FALSE(bot_button_action_effective(c));
}

TEST_F(BodyMovesTest, DashActionsByPitchAndTheNearPointBehind) {
    struct Row {
        int kind;
        float dist, deg, pitch_deg;
        bool effective;
    } rows[] = {
        {2, 10, 0, 0, true},   {2, 16, 0, 0, false},  {2, 10, 0, 11, false}, {2, 10, 0, -11, false},
        {3, 4, 0, 0, false},   {3, 10, 0, -9, true},  {3, 10, 0, 11, false},
        {4, 20, 0, -60, true}, {4, 20, 0, 11, false}, {4, 9, 0, 0, false},   {4, 20, 6, 0, false},
        {1, 10, 0, 0, false},
    };
    for (const Row& r : rows) {
        reset();
        self.dash_action = r.kind;
        self.body_rotation[0] = r.pitch_deg * kDeg;
        target_at(r.dist, r.deg);
        EXPECT_EQ(bot_dash_action_effective(c), r.effective)
            << r.kind << " " << r.dist << " m " << r.deg << " deg pitch " << r.pitch_deg;
    }
    // The player's near point behind the robot holds the dash back; ahead it does not.
    reset();
    self.dash_action = 2;
    target_at(10, 0);
    bot_team_data().player[0].near_point = 0;
    stage.points[0].pos[2] = 50;   // behind: the robot faces -z
    stage.install();
    EXPECT_FALSE(bot_dash_action_effective(c));
    stage.points[0].pos[2] = -50;
    stage.install();
    EXPECT_TRUE(bot_dash_action_effective(c));
}

TEST_F(BodyMovesTest, JumpActionsByTable) {
    struct Row {
        int kind;
        float dist, deg;
        bool airborne;
        int jumps;
        bool effective;
    } rows[] = {
        {2, 15, 25, false, 0, true},  {2, 9, 0, false, 0, false},  {2, 15, 35, false, 0, false},
        {3, 8, 160, false, 0, true},  {4, 8, 180, false, 0, true}, {3, 11, 180, false, 0, false},
        {3, 8, 140, false, 0, false}, {2, 15, 0, true, 2, false},  {2, 15, 0, true, 1, true},
    };
    for (const Row& r : rows) {
        reset();
        self.jump_action = r.kind;
        self.jump_max = 1;
        self.jump_count = r.jumps;
        if (r.airborne) self.status |= BSELF_AIRBORNE;
        target_at(r.dist, r.deg);
        EXPECT_EQ(bot_jump_action_effective(c), r.effective) << r.kind << " " << r.dist << " m " << r.deg << " deg";
    }
}

TEST_F(BodyMovesTest, VerticalDiveCountsEnemiesBelowAndTheTargetTwice) {
    BotKnowEntry e[2];
    for (int i = 0; i < 2; ++i) {
        e[i].valid = 1, e[i].value = 1, e[i].value2 = 1, e[i].player = 4 + i;
        players.records[size_t(4 + i)].pos = Vec3{3.0f * float(i + 1), 2, 0};
    }
    view.var[BV_FIND_ENEMY_ALL].value = 2;
    view.var[BV_FIND_ENEMY_ALL].entry = e;
    self.button_action = 7;
    self.position[1] = 5, self.height = 5;   // 5 m above the ground at 0
    self.status = BSELF_AIRBORNE;
    c.flags = BCTX_TARGET | 0x1000000u;
    c.target_kind = BTK_ENEMY, c.target_id = 9;
    EXPECT_TRUE(bot_vertical_dive_effective(c)) << "two enemies below";
    view.var[BV_FIND_ENEMY_ALL].value = 1;
    EXPECT_FALSE(bot_vertical_dive_effective(c)) << "one enemy, not the target";
    c.target_id = 4;
    EXPECT_TRUE(bot_vertical_dive_effective(c)) << "the target counts twice";
    players.records[4].pos = Vec3{3, -0.5f - 4.0f, 0};   // below the ground's 4 m margin
    EXPECT_FALSE(bot_vertical_dive_effective(c));
    players.records[4].pos = Vec3{11, 2, 0};             // beyond 10 m
    EXPECT_FALSE(bot_vertical_dive_effective(c));
    players.records[4].pos = Vec3{3, 2, 0};
    c.flags &= ~0x1000000u;
    EXPECT_FALSE(bot_vertical_dive_effective(c)) << "the dive not allowed";
}

TEST_F(BodyMovesTest, TryingAMoveFiresOneOrWaits) {
    // An effective dash presses boost once and records it.
    self.dash_action = 2;
    target_at(10, 0);
    ASSERT_TRUE(bot_try_body_action(c, &act));
    EXPECT_TRUE(act.cmds[0].buttons & kBoost);
    EXPECT_EQ(c.own_buttons & kBoost, kBoost);
    EXPECT_EQ(c.own_buttons_log & kBoost, kBoost);
    // A button action comes first.
    reset();
    self.dash_action = 2;
    self.button_action = 10;
    target_at(4, 0);
    ASSERT_TRUE(bot_try_body_action(c, &act));
    EXPECT_TRUE(act.cmds[0].buttons & kAction);
    EXPECT_FALSE(act.cmds[0].buttons & kBoost);
    // An effective jump action presses jump.
    reset();
    self.jump_action = 2;
    target_at(15, 0);
    ASSERT_TRUE(bot_try_body_action(c, &act));
    EXPECT_TRUE(act.cmds[0].buttons & kJump);
    // Tied to an enemy member of subtype 0 or 2: nothing.
    reset();
    self.dash_action = 2;
    TestEnemyMembers members({{1, 0, 0, 2}});   // a ready member of subtype 2
    self.enemy_link = TestEnemyMembers::link(0);
    target_at(10, 0);
    EXPECT_FALSE(bot_try_body_action(c, &act));
    EXPECT_EQ(act.cmds[0].buttons, 0u);
    // In a melee action: the bot keeps aiming and waits 180 to 360 frames.
    reset();
    self.action_class = 11;
    target_at(10, 0);
    EXPECT_TRUE(bot_try_body_action(c, &act));
    EXPECT_GE(c.body_action_cooldown, 180);
    EXPECT_LE(c.body_action_cooldown, 360);
    // With nothing effective the idle draw sets a wait of 300 frames within a few hundred steps,
    // and a waiting bot fires nothing until it has run down.
    reset();
    target_at(50, 0);
    int steps = 0;
    while (c.body_action_cooldown == 0 && steps < 2000) {
        EXPECT_FALSE(bot_try_body_action(c, &act));
        ++steps;
    }
    ASSERT_EQ(c.body_action_cooldown, 300) << "after " << steps << " steps";
    self.dash_action = 2;
    target_at(10, 0);
    for (int i = 0; i < 299; ++i) ASSERT_FALSE(bot_try_body_action(c, &act)) << i;
    EXPECT_TRUE(bot_try_body_action(c, &act));
}

TEST_F(BodyMovesTest, GlideKeepsTheRobotBetweenItsHeights) {
    self.slot_arms_kinds[3] = 26;   // the assault-charger kind in the special slot
    self.slot_arms_ids[3] = 218;   // a flight special (class 4)
    self.status = BSELF_AIRBORNE | 0x10000u;
    ASSERT_EQ(bot_special_class(c), 4);
    struct Row {
        float height, vertical_speed;
        int timer;
        bool pressed;
        int timer_min, timer_max;   // after the step
    } rows[] = {
        {2, 0, 0, true, 0, 0},       // below the low height: thrust
        {8, -1, 0, true, 30, 60},    // falling below the high height: thrust for 30..60 frames
        {12, -1, 10, true, 9, 9},    // the thrust runs on above it
        {12, -1, 0, false, 0, 0},    // above: let it fall
        {8, 1, 0, false, 0, 0},      // rising between the heights: nothing
    };
    for (const Row& r : rows) {
        self.height = r.height;
        self.vertical_speed = r.vertical_speed;
        c.glide_timer = r.timer;
        for (BotCommand& k : act.cmds) k = BotCommand{};
        EXPECT_EQ(bot_special_glide(c, &act, 3, 10), r.pressed) << r.height << " " << r.vertical_speed;
        EXPECT_EQ(bool(act.cmds[0].buttons & kJump), r.pressed);
        EXPECT_GE(c.glide_timer, r.timer_min);
        EXPECT_LE(c.glide_timer, r.timer_max);
    }
    // Arms 217 and 797 glide at half the heights.
    self.slot_arms_ids[3] = 797;
    self.height = 2, self.vertical_speed = 1, c.glide_timer = 0;
    EXPECT_FALSE(bot_special_glide(c, &act, 3, 10));
    // Standing on a control-point object stops the glide and says so in the flags.
    self.slot_arms_ids[3] = 218;
    self.footing = int32_t(0x40000001u);
    EXPECT_FALSE(bot_special_glide(c, &act, 3, 10));
    EXPECT_TRUE(c.flags & 0x4000000u);
    self.footing = -1;
    EXPECT_TRUE(bot_special_glide(c, &act, 3, 10));
    EXPECT_FALSE(c.flags & 0x4000000u);
    // Disabled by the script, or another special: no glide.
    c.flags |= 0x8000000u;
    EXPECT_FALSE(bot_special_glide(c, &act, 3, 10));
    c.flags &= ~0x8000000u;
    self.slot_arms_ids[3] = 300;
    EXPECT_NE(bot_special_class(c), 4);
    EXPECT_FALSE(bot_special_glide(c, &act, 3, 10));
    self.slot_arms_kinds[3] = 0;
    EXPECT_EQ(bot_special_class(c), 0);
}

TEST_F(BodyMovesTest, HoverHoldsTheBandAboveTheGround) {
    struct Row {
        const char* what;
        bool can;            // hover status and values
        int mode;            // hover_mode
        bool airborne;
        float y, vy;
        uint32_t extra;      // more status bits
        bool pressed;
    } rows[] = {
        {"cannot hover", false, 0, false, 0, 0, 0, false},
        {"the script forbids it", true, 1, false, 0, 0, 0, false},
        // The hover is the second jump, taken in the air: from the ground a press was a plain
        // jump, a hop on the spot.
        {"on the ground: no take-off", true, 0, false, 0, 0, 0, false},
        {"falling above the top: let it fall", true, 0, true, 25, -1, 0, false},
        {"falling below the top: hold", true, 0, true, 8, -1, 0, true},
        {"rising inside the band", true, 0, true, 15, 1, 0, true},
        {"rising above the band", true, 0, true, 21, 1, 0, false},
        {"rising above the band, status 0x100: 20 m more", true, 0, true, 21, 1, 0x100u, true},
        {"mode 2 while falling in the air", true, 2, true, 8, -1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        self.status = (r.can ? 0x80000u : 0u) | (r.airborne ? BSELF_AIRBORNE : 0u) | r.extra;
        self.hover_param = 1, self.hover_ratio = 0.5f;
        c.hover_mode = r.mode;
        self.position[1] = r.y, self.height = r.y;   // the ground at 0
        self.vertical_speed = r.vy;
        EXPECT_EQ(bot_hover(c, &act, 10, 20, false), r.pressed);
        EXPECT_EQ(bool(act.cmds[0].buttons & kJump), r.pressed);
    }
    // In the first jump with the button held from the take-off it lets go once, so that the
    // next press starts the second jump, the hover; in that one it holds the button.
    reset();
    self.status = 0x80000u | BSELF_AIRBORNE;
    self.hover_param = 1, self.hover_ratio = 0.5f;
    self.position[1] = self.height = 5;
    self.jump_count = 1;
    act.cmds[2].buttons = kJump;
    EXPECT_TRUE(bot_hover(c, &act, 10, 20, false));
    EXPECT_FALSE(act.cmds[0].buttons & kJump) << "let go once";
    act.next_step();
    EXPECT_TRUE(bot_hover(c, &act, 10, 20, false));
    EXPECT_TRUE(act.cmds[0].buttons & kJump) << "a new press in the air";
    act.next_step();
    self.jump_count = 2;
    EXPECT_TRUE(bot_hover(c, &act, 10, 20, false));
    EXPECT_TRUE(act.cmds[0].buttons & kJump) << "held through the hover";
    // Falling above the top: it keeps hovering level with an enemy player in the air.
    auto falling_at_15 = [&] {
        reset();
        self.status = 0x80000u | BSELF_AIRBORNE;
        self.hover_param = 1, self.hover_ratio = 0.5f;
        self.position[1] = self.height = 15;
        self.vertical_speed = -1;
        c.target_kind = 10, c.target_id = 5;
        c.target_pos[0] = 100;   // far: the heights are not scaled
    };
    falling_at_15();
    EXPECT_FALSE(bot_hover(c, &act, 10, 30, true));
    falling_at_15();
    players.records[5].pos = Vec3{100, 15, 0};
    robots[5].on_ground = 0;
    EXPECT_TRUE(bot_hover(c, &act, 10, 30, true)) << "the target is in the air";
    falling_at_15();
    EXPECT_FALSE(bot_hover(c, &act, 10, 30, false)) << "only near the target";
    // The gauge must cover the danger; a kind-39 special adds its gauge times the item value.
    struct Gauge {
        float item_value;
        bool special, pressed;
    } gauges[] = {{0, false, false}, {10000, true, false}, {100000, true, true}, {100000, false, false}};
    for (const Gauge& g : gauges) {
        SCOPED_TRACE(testing::Message() << "item " << g.item_value << " special " << g.special);
        falling_at_15();
        c.flags |= 0x200000u;   // the danger vector of this step: depth 5, weight 10
        c.danger_depth = 5, c.danger_weight = 10;
        self.hover_cost = 0.1f;   // needs 1.0
        self.boost_gauge = 0.5f;
        self.slot_arms_kinds[3] = 39;
        self.special_gauge = 1;
        self.hover_item_value = g.item_value;
        if (g.special) self.status |= 0x2000u;   // the special is active
        EXPECT_EQ(bot_hover(c, &act, 20, 30, false), g.pressed);
    }
    // A robot that can hover stands above a danger field.
    reset();
    c.danger_hold = 10;
    EXPECT_TRUE(bot_in_danger_field(c));
    self.status = 0x80000u;
    self.hover_param = 1, self.hover_ratio = 0.5f;
    EXPECT_FALSE(bot_in_danger_field(c));
}

TEST_F(BodyMovesTest, AceTackleHandsTheEnemyToTheMovementController) {
    RobCtrl ctrl;   // player 0's movement controller takes the target
    players.records[0].robctrl = &ctrl;
    struct Row {
        int special_kind;      // slot 3's arms kind
        int activation;        // how the special is activated
        uint32_t status;
        float gauge;
        int target_kind;
        bool handed, boosted;
    } rows[] = {
        {26, 2, 0x10000u, 1, 10, true, true},
        {26, 2, 0x10000u, 1, 13, false, true},   // not an enemy player: boost only
        {26, 2, 0, 1, 10, false, false},         // the special is not active
        {26, 2, 0x10000u, 0, 10, false, false},  // no special gauge
        {20, 2, 0x10000u, 1, 10, false, false},  // not the assault charger
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.special_kind << " " << r.status << " " << r.gauge << " " << r.target_kind);
        reset();
        c.player = 0;
        ctrl.target_handle = -1, ctrl.special_arg = -1;
        self.slot_arms_kinds[3] = r.special_kind;
        self.slot_arms_ids[3] = 218;   // a class-4 special
        self.special_kind = r.activation;
        self.status = r.status;
        self.special_gauge = r.gauge;
        c.target_kind = r.target_kind;
        c.target_id = int32_t(0x30000005u);
        bot_ace_tackle(c, &act, true);
        EXPECT_EQ(ctrl.target_handle == 5, r.handed);
        if (r.handed) {
            EXPECT_EQ(ctrl.special_arg, 2);
        }
        EXPECT_EQ(bool(act.cmds[0].buttons & kBoost), r.boosted);
        EXPECT_EQ(bool(c.own_buttons & kBoost), r.boosted);
    }
}

}  // namespace
