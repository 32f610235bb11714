// The behaviour library: aim geometry, arrival and its timer, strafing per bot, danger
// avoidance, the catapult decision, refused kinds and arms, and finite outputs over many
// random situations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "bot_enemy_members.h"
#include "base/objhandle.h"
#include "enemy/ene_event.h"
#include "enemy/object/ene_obj.h"
#include "field/marker.h"
#include "stgobj/stgobj.h"
#include "support/demo_field.h"
#include "bot_test_arms.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "support/test_players.h"
#include "player/player_work.h"

namespace {

struct TestAction : BotAction {
    BotCommand cmds[4] = {};
    TestAction() {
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

class BehaveTest : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestStage stage;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        stage.points.resize(3);
        stage.points[0].owner = 0;
        stage.points[1].pos[0] = 200, stage.points[1].owner = 1;
        stage.points[2].pos[0] = 100;
        stage.install();
        for (int p = 0; p < 8; ++p) {
            PlayerWork& w = players.records[size_t(p)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.flags2 = pflag2::IN_HITS;
            w.team = p < 4 ? 0 : 1;
            w.state = 5;
            w.life = w.life_max = 100;
            w.pos = Vec3{float(p) * 10, 0, 0};
        }
        bot_team_data_reset();
        reset_context();
        game_srand(7);
    }
    void TearDown() override {
        BotTestStage::uninstall();
    }
    void reset_context() {
        self = BotSelfState{};
        self.player = 0;
        self.team = 0;
        view = BotKnowledgeView{};
        c = BotActionContext{};
        c.player = -1;   // the eye point is the robot's position
        c.self = &self;
        c.view = &view;
        c.skill_row = 7;
        c.frame_inc = 1;
    }
};

bool finite(float v) { return std::isfinite(v); }

// ---- aim geometry ----

TEST_F(BehaveTest, AimGeometryByTable) {
    struct Row {
        float target[3];
        float dist, pitch, yaw, cos, side, pitch_err;
    } rows[] = {
        {{0, 0, -10}, 10, 0, 0, 1, 0, 0},
        {{10, 0, 0}, 10, 0, -1.5707964f, 0, 1, 0},
        {{-10, 0, 0}, 10, 0, 1.5707964f, 0, -1, 0},
        {{0, 10, -10}, 14.142136f, 0.7853982f, 0, 1, 0, 0.7853982f},
        {{0, -5, 0}, 5, -1.5707964f, 3.1415927f, 1, 0, -1.5707964f},   // straight below: the facing stands in
        {{0, 0, 10}, 10, 0, 3.1415927f, -1, 0, 0},
    };
    for (const Row& r : rows) {
        reset_context();
        c.flags = BCTX_TARGET;
        c.target_kind = 0;
        for (int i = 0; i < 3; ++i) c.target_pos[i] = r.target[i];
        bot_aim_geometry(c);
        SCOPED_TRACE(testing::Message() << r.target[0] << "," << r.target[1] << "," << r.target[2]);
        EXPECT_NEAR(c.target_dist, r.dist, 1e-4);
        EXPECT_NEAR(c.aim_pitch, r.pitch, 1e-4);
        EXPECT_NEAR(std::fabs(c.aim_yaw), std::fabs(r.yaw), 1e-4);
        EXPECT_NEAR(c.aim_cos, r.cos, 1e-4);
        EXPECT_NEAR(c.aim_side, r.side, 1e-4);
        EXPECT_NEAR(c.aim_pitch_err, r.pitch_err, 1e-4);
        const float D = r.dist;
        EXPECT_NEAR(c.aim_cos_tol, D / std::sqrt(D * D + 0.04f), 1e-5);
        EXPECT_NEAR(c.aim_pitch_tol, std::acos(D / std::sqrt(D * D + 0.04f)), 1e-4);
        EXPECT_TRUE(c.flags & BCTX_AIM_DONE);
    }
}

// A robot walking aslant faces (aims) another way than its body: the aim is measured along
// the facing, where its shots go, and the steering along the body, the frame the controller
// reads the move stick in. A point straight along the facing is on the aim and off the body.
TEST_F(BehaveTest, TheAimFollowsTheFacingAndTheSteeringTheBody) {
    const float yaw = 0.5f;  // the facing turned left of the body
    const float ahead[3] = {-10 * std::sin(yaw), 0, -10 * std::cos(yaw)};
    const struct {
        const char* name;
        float facing, body;
        float aim_cos, steer_cos;
    } kCases[] = {{"facing aslant", yaw, 0, 1, std::cos(yaw)}, {"body aslant", 0, yaw, std::cos(yaw), 1}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        reset_context();
        self.facing_rotation[1] = k.facing;
        self.body_rotation[1] = k.body;
        c.flags = BCTX_TARGET | BCTX_DEST;
        c.target_kind = 0;
        for (int i = 0; i < 3; ++i) c.target_pos[i] = c.waypoint[i] = ahead[i];
        bot_aim_geometry(c);
        bot_steer_geometry(c);
        EXPECT_NEAR(c.aim_cos, k.aim_cos, 1e-4);
        EXPECT_NEAR(c.steer_cos, k.steer_cos, 1e-4);
    }
}

TEST_F(BehaveTest, AimGeometryAtTheEyePointPassesEverySightingTest) {
    c.flags = BCTX_TARGET;
    c.target_kind = 0;
    bot_aim_geometry(c);
    EXPECT_EQ(c.target_dist, 0.0f);
    EXPECT_EQ(c.aim_pitch, 0.0f);
    EXPECT_EQ(c.aim_yaw, 0.0f);
    EXPECT_EQ(c.aim_cos_tol, 0.0f);
    EXPECT_NEAR(c.aim_pitch_tol, 1.5707964f, 1e-6);
    EXPECT_TRUE(bot_is_sighting(c, false));
    // A second call in the same step changes nothing.
    c.target_pos[0] = 50;
    bot_aim_geometry(c);
    EXPECT_EQ(c.target_dist, 0.0f);
}

TEST_F(BehaveTest, AimLagTrailsAMovingTargetAndSurvivesAStepWithoutTicks) {
    // Player 1 stands 10 m ahead; last step's aim point was 1 m nearer: skill row 7 follows by half.
    players.records[1].pos = Vec3{0, 0, -10};
    for (uint32_t inc : {1u, 0u, 2u}) {
        reset_context();
        c.flags = BCTX_TARGET;
        c.target_kind = BTK_FRIEND;
        c.target_id = 1;
        c.target_pos[2] = -9;
        c.frame_inc = inc;
        bot_aim_geometry(c);
        SCOPED_TRACE(inc);
        const float expect = inc == 2 ? -9.75f : -9.5f;   // no ticks counts as one tick
        EXPECT_NEAR(c.target_pos[2], expect, 1e-5);
        EXPECT_TRUE(finite(c.aim_cos) && finite(c.aim_cos_tol) && finite(c.aim_pitch_tol));
        EXPECT_TRUE(c.flags & BCTX_AIM_MOVED);
    }
}

TEST_F(BehaveTest, ArcingElevationEndsAtItsLimitForAnUnreachablePoint) {
    const float from[3] = {0, 0, 0}, far[3] = {0, 900, -5000};
    // A slow shell cannot reach 5 km: six corrections of 10 degrees end at the 70-degree limit.
    const float y = bot_arc_aim_height(from, 4.0f, far, 0.5f, 9);
    EXPECT_NEAR(y, 4.0f + std::tan(70.0f / 57.29578f) * 5000.0f, 1.0f);
    // Level ground 30 m away: the shell drops about 5 m on the way, so the lob aims above the point.
    const float near[3] = {0, 4, -30};
    const float y2 = bot_arc_aim_height(from, 4.0f, near, 0.5f, 9);
    EXPECT_GT(y2, 4.0f);
    EXPECT_TRUE(finite(y2));
    // A fast shell hits it straight.
    EXPECT_NEAR(bot_arc_aim_height(from, 4.0f, near, 5.0f, 9), 4.0f, 1e-3);
}

// ---- arrival and its timer ----

TEST_F(BehaveTest, ArrivalFramesByTable) {
    struct Row {
        float dist, speed;
        int32_t frames;
    } rows[] = {{30, 1, 40}, {0, 1, 0}, {10, 0, 0}, {10, -1, 0}, {10, 1e-9f, 0}, {7.4f, 1, 9}, {1e30f, 1, 2000000000}};
    for (const Row& r : rows) EXPECT_EQ(bot_arrival_frames(r.dist, r.speed), r.frames) << r.dist << " " << r.speed;
    EXPECT_EQ(bot_arrival_frames(std::nanf(""), 1), 0);
}

TEST_F(BehaveTest, ArrivalTimerByTable) {
    struct Row {
        int32_t timer;
        bool armed;
        uint32_t inc;
        float waypoint_y;
        bool result;
        int32_t timer_after;
    } rows[] = {
        {3, true, 1, 0, true, 3},      // just armed: the first check only clears the bit
        {3, false, 1, 0, true, 2},
        {3, false, 3, 0, false, 0},    // reaches 0: missed
        {0, false, 1, 0, false, 0},    // nothing left
        {300, false, 1, 10, false, 0}, // 10 m above and almost straight up: missed with time left
        {300, false, 0, 0, true, 300}, // a step without ticks counts nothing
    };
    for (const Row& r : rows) {
        reset_context();
        c.flags = BCTX_DEST | (r.armed ? BCTX_ARRIVAL : 0u);
        c.arrival_timer = r.timer;
        c.frame_inc = r.inc;
        c.waypoint[1] = r.waypoint_y;
        c.waypoint[2] = r.waypoint_y > 0 ? -1.0f : -5.0f;
        SCOPED_TRACE(testing::Message() << r.timer << " " << r.armed << " " << r.inc << " " << r.waypoint_y);
        EXPECT_EQ(bot_check_arrival_timer(c), r.result);
        EXPECT_EQ(c.arrival_timer, r.timer_after);
        EXPECT_FALSE(c.flags & BCTX_ARRIVAL);
    }
    // No destination, or riding a lift: always in time.
    reset_context();
    EXPECT_TRUE(bot_check_arrival_timer(c));
    c.flags = BCTX_DEST;
    c.lift_state = 3;
    EXPECT_TRUE(bot_check_arrival_timer(c));
}

TEST_F(BehaveTest, ArrivalByDestinationKind) {
    struct Row {
        int kind;
        float dest_z;
        bool arrived;
    } rows[] = {
        {BTK_FRIEND_CORE, -39, true},   // a core counts within 40 m (its final waypoint radius is 30)
        {BTK_FRIEND_CORE, -41, false},
        {BTK_POINT, -41, false},        // the waypoint far away: not yet
    };
    for (const Row& r : rows) {
        reset_context();
        c.flags = BCTX_DEST;
        c.dest_kind = r.kind;
        c.dest_pos[2] = r.dest_z;
        c.waypoint[2] = r.dest_z;
        c.waypoint_radius = 2;
        EXPECT_EQ(bot_check_arrival(c), r.arrived) << r.kind << " " << r.dest_z;
        EXPECT_EQ(bool(c.flags & BCTX_DEST), !r.arrived);
    }
    // Reaching the final waypoint of a plain point ends the route and arrives.
    reset_context();
    c.flags = BCTX_DEST;
    c.route_index = 1;   // past the final waypoint of an empty route
    c.waypoint_radius = 2;
    c.waypoint[2] = -1;
    EXPECT_TRUE(bot_check_arrival(c));
    EXPECT_FALSE(c.flags & BCTX_DEST);
}

// ---- strafing ----

TEST_F(BehaveTest, StrafeValuesBelongToEachBot) {
    // Two bots in the same situation, stepped in either order, give the same pads.
    auto run = [&](bool a_first) {
        BotSelfState sa, sb;
        BotActionContext a, b;
        for (BotActionContext* x : {&a, &b}) {
            x->flags = BCTX_TARGET;
            x->target_pos[2] = -20;
            x->frame_inc = 1;
        }
        a.self = &sa, b.self = &sb;
        TestAction pa, pb;
        std::vector<float> out;
        for (int step = 0; step < 6; ++step) {
            pa.next_step(), pb.next_step();
            a.flags &= ~BCTX_AIM_DONE, b.flags &= ~BCTX_AIM_DONE;
            if (a_first) bot_strafe_approach(a, &pa), bot_strafe_approach(b, &pb);
            else bot_strafe_approach(b, &pb), bot_strafe_approach(a, &pa);
            out.push_back(pa.cmds[0].value[0]);
            out.push_back(pa.cmds[0].value[1]);
            out.push_back(pb.cmds[0].value[0]);
        }
        return out;
    };
    const std::vector<float> ab = run(true), ba = run(false);
    ASSERT_EQ(ab.size(), ba.size());
    for (size_t i = 0; i < ab.size(); ++i) EXPECT_FLOAT_EQ(ab[i], ba[i]) << i;
    // The near strafe on the positive side settles between -0.2 and -0.4.
    EXPECT_LE(ab[ab.size() - 3], -0.2f + 1e-5f);
    EXPECT_GE(ab[ab.size() - 3], -0.4f - 1e-5f);
}

// ---- danger ----

TEST_F(BehaveTest, DangerAvoidancePicksTheSafeSide) {
    static BotKnowEntry danger[2];
    danger[0] = BotKnowEntry{};
    danger[0].type = 3;   // a bombard marker of display class 4, 10 m to the bot's right
    danger[0].sub = 4;
    danger[0].position[0] = 10;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = danger;
    ASSERT_TRUE(bot_danger_vector(c));
    EXPECT_NEAR(c.danger_depth, 40.0f, 1e-4);   // radius 50 (40 + 10), 10 m inside
    EXPECT_NEAR(c.escape_vec[0], -40.0f, 1e-3);
    EXPECT_NEAR(c.escape_vec[2], 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(c.danger_weight, 10.0f);
    // Two dangers: the depth is the deeper one's, the direction their weighted sum.
    danger[1] = danger[0];
    danger[1].position[0] = 0, danger[1].position[2] = 45;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 2;
    reset_context();
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 2;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = danger;
    ASSERT_TRUE(bot_danger_vector(c));
    EXPECT_NEAR(c.danger_depth, 40.0f, 1e-4);
    EXPECT_LT(c.escape_vec[0], 0.0f);
    EXPECT_LT(c.escape_vec[2], 0.0f);
    EXPECT_NEAR(c.escape_vec[0], c.escape_vec[2], 1e-3);
    // Out of reach: no danger.
    reset_context();
    danger[0].position[0] = 60;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = danger;
    EXPECT_FALSE(bot_danger_vector(c));
    EXPECT_EQ(c.escape_vec[0], 0.0f);
}

TEST_F(BehaveTest, CoopDangerRulesAndTheMarkersRadiusByTable) {
    static BotKnowEntry danger[2];
    danger[0] = BotKnowEntry{};
    danger[0].type = 1;   // a bullet 5 m away, radius 20: weight 0.75
    danger[0].value = 20, danger[0].value2 = 10000;
    danger[0].position[0] = 5;
    danger[1] = BotKnowEntry{};
    danger[1].type = 3;   // a danger marker 35 m away: weight 10
    danger[1].sub = 4;
    danger[1].position[0] = -35;
    TestEnemyMembers members;
    // The enemy manager's request for point 2: an appearance event due there.
    auto set_request = [](bool on) {
        ene_situation_free();
        if (!on) return;
        ene_situation_reset(nullptr);
        ene_situation_set_now(1000);
        EneEvent e;
        e.key = 1;
        e.type = ENE_EV_APPEARANCE;
        e.control_point = 2;
        e.request_state = 2;
        e.start = 500;
        ene_event_apply(e);
    };
    struct Row {
        const char* what;
        bool coop, side_switch, ready, stay, request;
        int point_owner;
        float radius;
        float weight;
    } rows[] = {
        {"not co-operative", false, true, false, false, false, -1, 40, 10.75f},
        {"switch off", true, false, false, false, false, -1, 40, 10.75f},
        {"no ready member, not staying: no bullets", true, true, false, false, false, -1, 40, 10},
        {"a ready member", true, true, true, false, false, -1, 40, 10.75f},
        {"staying at a point without a request", true, true, false, true, false, -1, 40, 10},
        {"staying at the other side's requested point: no markers", true, true, false, true, true, 1, 40, 0.75f},
        {"staying at an own requested point", true, true, false, true, true, 0, 40, 10.75f},
        {"a smaller marker radius leaves the marker out", false, true, false, false, false, -1, 20, 0.75f},
        {"a broken radius is 40 m", false, true, false, false, false, -1, -1, 10.75f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_context();
        // The robot's enemy link names a ready member (type 0, state 0) or one in state 2.
        members.set({{1, 0, r.ready ? 0 : 2, 0}});
        self.enemy_link = TestEnemyMembers::link(0);
        battle_setup().rule.battle_kind = r.coop ? 3 : 0;
        bot_team_data().team[0].side_flag = r.side_switch;
        set_request(r.request);
        EXPECT_EQ(bot_world_enemy_request_active(2), r.request);
        marker_param_table[0].blast_radius = r.radius;   // the battle's marker parameters
        marker_params_ready = true;
        stage.points[2].owner = r.point_owner;
        stage.install();
        view.var[BV_STAY_AT_CP].value = r.stay;
        view.var[BV_STAY_AT_CP].arg = 2;
        view.var[BV_FIND_DANGER_ITEM_ALL].value = 2;
        view.var[BV_FIND_DANGER_ITEM_ALL].entry = danger;
        EXPECT_EQ(bot_danger_vector(c), r.weight > 0);
        EXPECT_NEAR(c.danger_weight, r.weight, 1e-4);
    }
    set_request(false);
    marker_reset_params();
    battle_setup().rule.battle_kind = 0;
}

TEST_F(BehaveTest, LineWeaponEnemiesCountWhileTheEnemyManagersTestHolds) {
    static BotKnowEntry enemy;
    enemy = BotKnowEntry{};
    enemy.player = 4;   // holds line arms and is marked; its line passes 5 m from the bot
    enemy.kind = 80, enemy.mark = 0x8u, enemy.value = 1, enemy.value2 = 1, enemy.valid = 1, enemy.life = 1;
    players.records[4].pos = Vec3{5, 0, 20};
    // The robot's enemy link: none, or members of the enemy manager's group table in a state.
    TestEnemyMembers members({{1, 0, 1, 0}, {1, 0, 3, 0}, {1, 0, 4, 0}});
    struct Row {
        const char* what;
        int32_t link;
        bool danger;
    } rows[] = {
        {"tied to no member: counts", -1, true},
        {"a member in state 1: counts", TestEnemyMembers::link(0), true},
        {"a member in state 3: counts", TestEnemyMembers::link(1), true},
        {"a member in state 4: left out", TestEnemyMembers::link(2), false},
        {"a link to no member: left out", TestEnemyMembers::link(9), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_context();
        self.enemy_link = r.link;
        view.var[BV_FIND_ENEMY_ALL].value = 1;
        view.var[BV_FIND_ENEMY_ALL].entry = &enemy;
        EXPECT_EQ(bot_danger_vector(c), r.danger);
    }
}

TEST_F(BehaveTest, ATargetThatWatchesTheBotAimsAtItUnlessABodyStandsBetween) {
    players.records[4].pos = Vec3{0, 0, -10};
    players.records[4].view_angles = Vec3{0, 3.1415927f, 0};   // turned to the bot
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        reset_context();
        // A machine's body halfway along the line from the bot's eye to the target.
        BotTestBodies bodies;
        if (blocked) bodies.sphere(Vec3{0, 0, -5}, 1.5f, obj_handle_make(OBJ_KIND_MACHINE, 6));
        c.flags = BCTX_TARGET;
        c.target_kind = BTK_ENEMY;
        c.target_id = 4;
        c.target_pos[2] = -10;
        for (int t = 0; t < 25; ++t) {
            c.flags &= ~BCTX_AIM_DONE;
            bot_aim_geometry(c);
        }
        EXPECT_EQ((c.flags & BCTX_AIMED) != 0, !blocked);
    }
}

TEST_F(BehaveTest, AnArcingShotAimsAtTheGroundUnderItsPoint) {
    players.records[1].pos = Vec3{0, 10, -30};   // a target standing on a ledge 10 m up
    auto aim_y = [&](bool probe, float target_y) {
        reset_context();
        self.arms_kind = 9, self.arms_id = 10;
        // A floor at height 0 under the whole stage, or no field collision at all.
        TestField field;
        std::string err;
        if (probe) {
            EXPECT_TRUE(field.open("part floor 16\nbox -100 -1 -100 100 0 100\n", &err)) << err;
        }
        players.records[1].pos.y = target_y;
        c.flags = BCTX_TARGET;
        c.target_kind = BTK_FRIEND;
        c.target_id = 1;
        c.target_pos[1] = 10, c.target_pos[2] = -30;
        bot_aim_geometry(c);
        field.close();
        return c.target_pos[1];
    };
    // The ground found under the point is aimed at as if the target stood 0.5 m above it.
    EXPECT_FLOAT_EQ(aim_y(true, 10), aim_y(false, 0.5f));
    EXPECT_NE(aim_y(true, 10), aim_y(false, 10));
}

TEST_F(BehaveTest, AnEnemyObjectsDestinationIsLoweredOntoTheBodiesBelow) {
    static BotKnowEntry object;
    object = BotKnowEntry{};
    object.type = 6, object.id = 44;   // an enemy object 20 m up
    object.position[0] = 10, object.position[1] = 20;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = &object;
    // The object in the enemy list, a field object's body below it with its top 3 m up.
    ene_obj_list_init();
    ASSERT_NE(ene_obj_list(), nullptr);
    EneObj o;
    o.id = 44;
    ASSERT_TRUE(ene_obj_add(*ene_obj_list(), o));
    EneObj* live = ene_find_object(ene_obj_list(), 44);
    ASSERT_NE(live, nullptr);
    live->state = 1;   // in play
    live->matrix.m[3] = 10, live->matrix.m[7] = 20, live->matrix.m[11] = 0;
    BotTestBodies bodies;
    bodies.sphere(Vec3{10, 2, 0}, 1.0f, obj_handle_make(OBJ_KIND_FIELD_OBJECT, 1));
    EXPECT_TRUE(bot_target_choose_destination(BTK_DANGER_ENEMY_OBJECT, c));
    EXPECT_NEAR(c.dest_pos[1], 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c.dest_pos[0], 10.0f);
    // An object the enemy list does not hold stays where it is.
    ene_obj_list_term();
    reset_context();
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = &object;
    EXPECT_TRUE(bot_target_choose_destination(BTK_DANGER_ENEMY_OBJECT, c));
    EXPECT_FLOAT_EQ(c.dest_pos[1], 20.0f);
}

TEST_F(BehaveTest, APlayerTargetsLiftAndCatapultComeFromItsRecord) {
    PlayerWork& w = players.records[5];
    w.lift_id = 7, w.catapult_id = 9;
    struct Row {
        int kind, state;
        int32_t lift, catapult;
    } rows[] = {
        {BTK_ENEMY, 12, 7, -1}, {BTK_ENEMY, 13, -1, 9}, {BTK_FRIEND, 12, 7, -1}, {BTK_HUMAN_FRIEND, 13, -1, 9},
        {BTK_ENEMY, 5, -1, -1}, {BTK_ENEMY_CP, 12, -1, -1}, {BTK_EXHAUST_FRIEND, 12, -1, -1},
    };
    for (const Row& r : rows) {
        w.state = r.state;
        EXPECT_EQ(bot_player_hanging_lift(r.kind, 5), r.lift) << r.kind << " " << r.state;
        EXPECT_EQ(bot_player_riding_catapult(r.kind, 5), r.catapult) << r.kind << " " << r.state;
    }
    EXPECT_EQ(bot_player_hanging_lift(BTK_ENEMY, 24), -1);
    EXPECT_EQ(bot_player_riding_catapult(BTK_ENEMY, -3), -1);
}

TEST_F(BehaveTest, ALongBulletCountsAlongItsPath) {
    static BotKnowEntry bullet;
    bullet = BotKnowEntry{};
    bullet.type = 1;
    bullet.sub = 11;
    bullet.value = 3;        // its own radius
    bullet.value2 = 10000;   // its power
    bullet.position[0] = 12, bullet.position[2] = -50;
    bullet.facing[0] = 12, bullet.facing[2] = 50;   // passes 12 m to the right
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = &bullet;
    ASSERT_TRUE(bot_danger_vector(c));
    EXPECT_NEAR(c.danger_depth, 1.0f, 1e-4);
    EXPECT_LT(c.escape_vec[0], 0.0f);
}

TEST_F(BehaveTest, EscapeChoiceTakesTheNearestPointAwayFromTheDanger) {
    static BotKnowEntry danger;
    danger = BotKnowEntry{};
    danger.type = 3;
    danger.sub = 5;
    danger.position[0] = 170;   // 10 m to the right of the bot standing at x = 160
    self.position[0] = 160;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = &danger;
    int kind = -1;
    int32_t id = -1;
    ASSERT_TRUE(bot_escape_choice(c, &kind, &id));
    EXPECT_EQ(kind, BTK_CP);
    EXPECT_EQ(id, 2);   // the point at x = 100; the nearer one at x = 200 lies behind the danger
    reset_context();    // no danger: no choice
    self.position[0] = 160;
    EXPECT_FALSE(bot_escape_choice(c, &kind, &id));
}

// ---- catapult ----

// The stage's one launcher at C throwing to L in `cost` frames.
struct CatapultWorld {
    static float C[3], L[3];
    static int cost;
    static void install() {
        std::vector<StgLauncher>& l = BotTestStage::stage_objects().launchers;
        l.assign(1, StgLauncher{});
        l[0].pos = Vec3{C[0], C[1], C[2]};
        l[0].aim_pos = Vec3{L[0], L[1], L[2]};
        l[0].aim_frames = cost;
    }
};
float CatapultWorld::C[3], CatapultWorld::L[3];
int CatapultWorld::cost = 0;

TEST_F(BehaveTest, CatapultDecisionByTable) {
    struct Row {
        const char* what;
        float target_z, cat[3], land_z;
        int cost;
        bool skip, dest_is_cat;
        int expect;
    } rows[] = {
        {"long trip, catapult ahead", -300, {0, 0, -20}, -290, 0, false, false, 0},
        {"target within 100 m", -99, {0, 0, -20}, -95, 0, false, false, -1},
        {"catapult 81 m away", -300, {0, 0, -81}, -290, 0, false, false, -1},
        {"catapult behind", -300, {0, 0, 60}, -290, 0, false, false, -1},
        {"catapult slightly behind, within the 2500 rule", -300, {3, 0, 2}, -290, 0, false, false, 0},
        {"flight no shorter than walking", -300, {0, 0, -20}, -290, 89500, false, false, -1},
        {"catapult given up on", -300, {0, 0, -20}, -290, 0, true, false, -1},
        {"already going to the catapult", -300, {0, 0, -20}, -290, 0, false, true, -1},
    };
    BotTestSpeed speed(players.records[0], 1.0f);
    for (const Row& r : rows) {
        reset_context();
        c.player = 0;
        for (int k = 0; k < 3; ++k) CatapultWorld::C[k] = r.cat[k];
        CatapultWorld::L[0] = 0, CatapultWorld::L[1] = 0, CatapultWorld::L[2] = r.land_z;
        CatapultWorld::cost = r.cost;
        CatapultWorld::install();
        bot_team_data().front_pos[0] = 0, bot_team_data().front_pos[2] = r.target_z;
        if (r.skip) c.catapult_skip_count = 1, c.catapult_skip[0] = 0;
        if (r.dest_is_cat) c.flags |= BCTX_DEST, c.dest_kind = BTK_CATAPULT, c.dest_id = 0;
        EXPECT_EQ(bot_should_use_catapult(c, BTK_FRONT_POINT, 0), r.expect) << r.what;
    }
}

TEST_F(BehaveTest, CatapultChanceGrowsWithTheSavedTime) {
    // A shorter trip (estimate below 1800) takes the catapult only when the flight saves
    // more than half the walk.
    CatapultWorld::C[0] = 0, CatapultWorld::C[1] = 0, CatapultWorld::C[2] = -5;
    CatapultWorld::L[0] = 0, CatapultWorld::L[1] = 0, CatapultWorld::L[2] = -115;
    // A speed of 3 m a frame: a 120 m trip is an estimate of 1600.
    BotTestSpeed speed(players.records[0], 3.0f);
    c.player = 0;
    bot_team_data().front_pos[2] = -120;
    CatapultWorld::cost = 0;   // total 2 + 0 + 2: r far above 3, always taken
    CatapultWorld::install();
    int taken = 0;
    for (int i = 0; i < 50; ++i) taken += bot_should_use_catapult(c, BTK_FRONT_POINT, 0) == 0;
    EXPECT_EQ(taken, 50);
    CatapultWorld::cost = 758;   // r about 2.1: seldom
    CatapultWorld::install();
    taken = 0;
    for (int i = 0; i < 200; ++i) taken += bot_should_use_catapult(c, BTK_FRONT_POINT, 0) == 0;
    EXPECT_LT(taken, 60);
    EXPECT_GT(taken, 0);
}

// ---- arms evaluation ----

TEST_F(BehaveTest, ArmsScoreByTable) {
    BotTestArms arms;   // arms 10 of range kind 10, the others of kind 1
    arms[10].arms_class = 10;
    arms.install();
    auto arm = [&] {
        reset_context();
        self.arms_slot = 0;
        self.slot_arms_ids[1] = 10;   // range kind 10, range 20..100 m (not held: no 10 m bonus)
        self.slot_arms_kinds[1] = 1;
    };
    struct Row {
        float dist;
        float score;
    } rows[] = {{19, -1}, {20, 0}, {25, 0.5f}, {30, 1}, {65, 0.5f}, {100, 0}, {140, 0}};
    for (const Row& r : rows) {
        arm();
        c.flags = BCTX_TARGET;
        c.target_pos[2] = -r.dist;
        EXPECT_NEAR(bot_arms_score(c, 1), r.score, 1e-4) << r.dist;
    }
    // A slot of kind 16 never; under caution a slot flagged in the arms-status word never.
    arm();
    c.flags = BCTX_TARGET;
    c.target_pos[2] = -30;
    self.slot_arms_kinds[1] = 16;
    EXPECT_EQ(bot_arms_score(c, 1), -1.0f);
    self.slot_arms_kinds[1] = 1;
    self.arms_status = 1u << (4 + 1);
    EXPECT_NEAR(bot_arms_score(c, 1), 1.0f, 1e-4);   // no caution: the flag does not matter
    c.flags |= BCTX_AIMED;
    EXPECT_EQ(bot_arms_score(c, 1), -1.0f);
    // Without a target and without a found enemy: 0.
    arm();
    EXPECT_EQ(bot_arms_score(c, 1), 0.0f);
}

// ---- refused input ----

TEST_F(BehaveTest, KindsOutsideTheTablesAndArmsOutsideTheTableAreRefused) {
    float p[3] = {1, 2, 3};
    int32_t id = 77;
    for (int kind : {-1, 45, 1000, -2147483647}) {
        EXPECT_FALSE(bot_target_find_nearest(kind, c, self.position, p, &id));
        EXPECT_FALSE(bot_target_position(kind, c, 0, p));
        EXPECT_FALSE(bot_target_is_enemy(kind, 0, 0));
        EXPECT_FALSE(bot_target_is_valid(kind, c, 0));
        EXPECT_EQ(bot_target_vital(kind, 0), 0.0f);
        c.flags = BCTX_TARGET;
        c.target_kind = 10;
        EXPECT_TRUE(bot_set_attack_target(kind, c, -1));
        EXPECT_EQ(c.target_kind, 10);   // the slot keeps its kind
        EXPECT_FALSE(bot_target_choose_destination(kind, c));
    }
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(id, 77);
    for (int arms : {-1, 1011, 5000}) {
        self.slot_arms_ids[0] = arms;
        self.slot_arms_kinds[0] = 1;
        EXPECT_EQ(bot_arms_score(c, 0), -1.0f) << arms;
    }
    EXPECT_EQ(bot_arms_score(c, 4), -1.0f);
    EXPECT_EQ(bot_world_arms(5000).blast, 0.0f);
}

TEST_F(BehaveTest, TeamRulesOfPlayersAndControlPoints) {
    // Player 5 is on team 1, point 1 is team 1's, point 2 is neutral.
    EXPECT_TRUE(bot_target_is_enemy(BTK_ENEMY, 5, 0));
    EXPECT_FALSE(bot_target_is_friend(BTK_ENEMY, 5, 0));
    EXPECT_TRUE(bot_target_is_friend(BTK_FRIEND, 1, 0));
    EXPECT_TRUE(bot_target_is_enemy(BTK_ENEMY_CP, 1, 0));
    EXPECT_FALSE(bot_target_is_enemy(BTK_CP, 2, 0));   // neutral is never the other team
    EXPECT_FALSE(bot_target_is_friend(BTK_CP, 2, 0));
    battle_setup().rule.battle_kind = 5;
    EXPECT_TRUE(bot_target_is_friend(BTK_CP, 2, 0));   // alone: a neutral point is everyone's
    EXPECT_FALSE(bot_target_is_enemy(BTK_CP, 2, 0));
    EXPECT_TRUE(bot_target_is_enemy(BTK_FRIEND, 1, 0));   // alone: any other player
    battle_setup().rule.battle_kind = 0;
    BotLineRecord line;
    const float pt[3] = {1, 0, 1};
    EXPECT_EQ(bot_line_side(line, pt), 0);   // A = B: every point is on the line
}

// ---- finite outputs ----

TEST_F(BehaveTest, NoOutputIsNanOrInfiniteOverRandomSituations) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-300, 300), ang(-7, 7), unit(0, 1);
    static BotKnowEntry enemies[4], dangers[4];
    TestAction act;
    const float special[] = {0.0f, 1e-7f, -1e-7f, 30000.0f, -30000.0f};
    for (int n = 0; n < 10000; ++n) {
        reset_context();
        auto pick = [&](float v) { return rng() % 13 == 0 ? special[rng() % 5] : v; };
        for (int i = 0; i < 3; ++i) {
            self.position[i] = pick(pos(rng));
            self.body_rotation[i] = pick(ang(rng));
            self.facing_rotation[i] = pick(ang(rng));
            self.velocity[i] = pick(pos(rng) * 0.01f);
            c.target_pos[i] = rng() % 7 == 0 ? self.position[i] : pick(pos(rng));
            c.waypoint[i] = rng() % 7 == 0 ? self.position[i] : pick(pos(rng));
            c.dest_pos[i] = pick(pos(rng));
        }
        c.frame_inc = rng() % 4;
        c.skill_row = int(rng() % 9) - 1;
        c.flags = BCTX_TARGET | BCTX_DEST;
        static const int kinds[] = {0, 1, 2, 4, 5, 10, 13, 14, 35, 38, 25, 26, 99};
        c.target_kind = kinds[rng() % 13];
        c.target_id = int(rng() % 10) - 1;
        c.dest_kind = kinds[rng() % 13];
        c.seen_cos = unit(rng) * 2 - 1, c.seen_side = unit(rng) - 0.5f;
        c.strafe = unit(rng) * 2 - 1;
        self.status = rng();
        self.arms_kind = int(rng() % 120);
        self.arms_id = int(rng() % 1100) - 40;
        for (int s = 0; s < 4; ++s) self.slot_arms_ids[s] = int(rng() % 1100) - 40, self.slot_arms_kinds[s] = int(rng() % 120);
        for (int i = 0; i < 4; ++i) {
            enemies[i] = BotKnowEntry{};
            enemies[i].player = int(rng() % 8);
            enemies[i].valid = 1, enemies[i].life = unit(rng), enemies[i].value = 1, enemies[i].value2 = 1;
            enemies[i].mark = rng();
            dangers[i] = BotKnowEntry{};
            dangers[i].type = int(rng() % 6);
            dangers[i].sub = rng() % 2 ? 11 : 4;
            dangers[i].value = pick(unit(rng) * 20), dangers[i].value2 = pick(unit(rng) * 1e5f);
            for (int k = 0; k < 3; ++k)
                enemies[i].position[k] = pick(pos(rng)), dangers[i].position[k] = rng() % 5 ? pick(pos(rng)) : self.position[k],
                dangers[i].facing[k] = pick(pos(rng));
        }
        view.var[BV_FIND_ENEMY_ALL].value = 4, view.var[BV_FIND_ENEMY_ALL].entry = enemies;
        view.var[BV_FIND_DANGER_ITEM_ALL].value = 4, view.var[BV_FIND_DANGER_ITEM_ALL].entry = dangers;
        act.next_step();
        bot_aim_target(c, &act);
        bot_aim_destination(c, &act);
        bot_strafe_leave(c, &act);
        bot_danger_vector(c);
        float scores = 0;
        for (int s = 0; s < 4; ++s) scores += bot_arms_score(c, s);
        const float vals[] = {c.target_pos[0], c.target_pos[1], c.target_pos[2], c.aim_pitch, c.aim_yaw, c.aim_pitch_err,
                              c.aim_cos, c.aim_side, c.aim_cos_tol, c.aim_pitch_tol, c.target_dist, c.turn_command,
                              c.steer_cos, c.steer_side, c.steer_pitch_err, c.escape_vec[0], c.escape_vec[1],
                              c.escape_vec[2], c.danger_depth, c.danger_weight, c.strafe, scores,
                              act.cmds[0].value[0], act.cmds[0].value[1], act.cmds[1].value[0], act.cmds[1].value[1]};
        for (size_t i = 0; i < sizeof vals / sizeof vals[0]; ++i)
            ASSERT_TRUE(finite(vals[i])) << "situation " << n << " value " << i << " = " << vals[i];
        ASSERT_GE(bot_arrival_frames(std::sqrt(c.waypoint[0] * c.waypoint[0]), unit(rng) - 0.5f), 0);
    }
}

}  // namespace
