// Lifts and gas clouds on the way: the lift choice over a small mesh, the riding state
// machine by table, the lift marks of the arrival check, the nearest gas unit, its escape
// offset, the free point and the step that leaves a gas cloud.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "base/objhandle.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "support/test_players.h"
#include "player/player_work.h"
#include "stgobj/stgobj.h"
#include "bot_test_steps.h"

namespace {

using bottest::flat;

struct PadAction : BotAction {
    BotCommand cmds[4] = {};
    PadAction() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
};

// The stage's lift stops (position, far end: the ends of its lines) and its lifts (moving
// floors at their position, named by their key), in the stage objects' records.
struct Stop {
    Vec3 a, b;
};
void set_stops(const std::vector<Stop>& stops) {
    std::vector<StgLine>& lines = BotTestStage::stage_objects().lines;
    lines.clear();
    for (const Stop& s : stops) {
        StgLine l;
        l.end[0].attach = s.a;
        l.end[1].attach = s.b;
        lines.push_back(l);
    }
}
struct FieldLift {
    Vec3 p;
    int id;
};
void set_lifts(const std::vector<FieldLift>& lifts) {
    std::vector<StgObject>& objects = BotTestStage::stage_objects().objects;
    objects.clear();
    for (const FieldLift& f : lifts) {
        StgObject o;
        o.kind = 5;
        o.pos = f.p;
        o.owner_key = f.id;
        objects.push_back(o);
    }
}
// The lifts being ridden (moving floors 5 and 9 of the stage objects): their vertical
// movement and platform height.
void lift_now(float vy, float platform_y) {
    std::vector<StgObject>& objects = BotTestStage::stage_objects().objects;
    for (int32_t id : {5, 9}) {
        StgObject* o = stgobj_find_object(id);
        if (!o) {
            StgObject n;
            n.kind = 5;
            n.owner_key = id;
            objects.push_back(n);
            o = &objects.back();
        }
        o->floor_velocity = Vec3{0, vy, 0};
        o->floor_matrix.m[3] = 0, o->floor_matrix.m[7] = platform_y, o->floor_matrix.m[11] = 0;
    }
}

class LiftGasTest : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestStage stage;
    BotNaviSet set;
    std::unique_ptr<BotNavi> navi;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    PadAction act;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        game_srand(5);
        stage.points.resize(1);
        stage.install();
        lift_now(0, 0);
        const NaviWriteSet ws = navi_triangulate(0, 0, 100, 100, 10, flat, nullptr);
        const std::vector<uint8_t> img = navi_write_mesh(ws);
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
        PlayerWork& pw = players.records[0];
        pw.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
        pw.team = 0, pw.state = 5, pw.life = pw.life_max = 100;
        self.player = 0, self.team = 0, self.state = 5;
        place(10, 0, 10);
        c.player = 0;
        c.self = &self;
        c.view = &view;
        c.frame_inc = 1;
    }
    void TearDown() override {
        bot_navi_setup_on(nullptr);
        BotTestStage::uninstall();
    }
    // The set-up marks the lifts' cells; the navigation object is built over the marked set.
    void build_navi() {
        bot_navi_setup_on(&set);
        navi.reset(bot_navi_create(NAVI_KIND_MESH));
        navi->setup(&set);
        c.navi = navi.get();
    }
    void place(float x, float y, float z) {
        self.position[0] = x, self.position[1] = y, self.position[2] = z;
        players.records[0].pos = Vec3{x, y, z};
    }
    int32_t cell_at(float x, float z) {
        const float p[3] = {x, 0, z};
        int32_t cell = -1;
        navi->locate(p, 0, &cell);
        return cell;
    }
};

// ---- lifts ----

TEST_F(LiftGasTest, LiftChoiceTakesTheNearestLiftWhoseFarEndLeadsToTheDestination) {
    // The nearest lift's far end lies off the mesh; of the other two the nearer one wins.
    set_stops({{{12, 0, 12}, {500, 10, 500}}, {{30, 0, 30}, {60, 0, 60}}, {{70, 0, 70}, {80, 0, 80}}});
    build_navi();
    float out[3] = {-1, -1, -1};
    EXPECT_EQ(bot_lift_choice(c, out), -1) << "no destination";
    c.flags |= BCTX_DEST;
    c.dest_pos[0] = 90, c.dest_pos[2] = 90;
    EXPECT_EQ(bot_lift_choice(c, out), 1);
    EXPECT_FLOAT_EQ(out[0], 30);
    EXPECT_FLOAT_EQ(out[2], 30);
    // Only a far end off the mesh: none.
    set_stops({{{12, 0, 12}, {500, 10, 500}}});
    EXPECT_EQ(bot_lift_choice(c, out), -1);
}

TEST_F(LiftGasTest, TheRoutesRecordedLiftAndItsMarksStartTheRide) {
    set_lifts({{{35, 0, 35}, 77}});
    build_navi();
    const int32_t lift_cell = cell_at(35, 35);
    ASSERT_GE(lift_cell, 0);
    // A route through the lift's cell uses the lift the set-up recorded there.
    c.flags |= BCTX_DEST;
    c.dest_pos[0] = 90, c.dest_pos[2] = 90;
    c.route.cells = {cell_at(10, 10), lift_cell, cell_at(90, 90)};
    float out[3] = {};
    EXPECT_EQ(bot_lift_choice(c, out), 77);
    EXPECT_FLOAT_EQ(out[0], 35);
    // Reaching the waypoint before the lift's cell on a route going up waits for the lift.
    struct Row {
        uint32_t route_flags;   // bits 1..2: the lift mode
        int state;
    } rows[] = {{0x2, 1}, {0x4, 4}, {0x0, 0}};
    for (const Row& r : rows) {
        c.flags = BCTX_DEST | BCTX_ROUTE;
        c.route.flags = r.route_flags;
        c.route_index = 1;
        c.lift_state = 0, c.lift_id = -1;
        c.waypoint[0] = self.position[0], c.waypoint[1] = 0, c.waypoint[2] = self.position[2];
        c.waypoint_radius = 2;
        bot_check_arrival(c);
        EXPECT_EQ(c.lift_state, r.state) << r.route_flags;
        EXPECT_EQ(c.lift_id, r.state ? 77 : -1);
    }
}

TEST_F(LiftGasTest, LiftRidingByTable) {
    struct Row {
        const char* what;
        uint32_t mode;          // route lift mode
        int state, dir;         // before
        float vy, platform_y;   // the lift
        bool on;                // the robot hangs on it
        int state_after, dir_after;
    } rows[] = {
        {"no lift on the route ends the ride", 0, 3, 1, 0.5f, 0, true, 0, 0},
        {"boards going up once the platform is down at the bot", 1, 1, 0, -0.5f, -1, false, 2, 2},
        {"waits while the platform is above the bot", 1, 1, 0, -0.5f, 3, false, 1, 2},
        {"waits while the platform is high above", 1, 1, 0, -0.5f, 9, false, 1, 2},
        {"a stopped platform near the bot boards", 1, 1, 0, 0, 4, false, 2, 0},
        {"boarding ends on the lift", 1, 2, 1, 0.5f, 0, true, 3, 1},
        {"riding up: stopped at the top gets off", 1, 3, 1, 0, 1, true, 7, 4},
        {"riding up: fell off waits again", 1, 3, 1, 0.5f, 20, false, 1, 1},
        {"waits for a lift going down", 2, 4, 0, 0.5f, 0, false, 4, 1},
        {"boards once it moves down", 2, 4, 1, -0.5f, 0, false, 5, 2},
        {"riding down: stopped at the bottom gets off", 2, 6, 2, 0, -1, true, 7, 3},
        {"riding down: a stop far from the bot goes on", 2, 6, 2, 0, -20, true, 6, 3},
        {"getting off: still on it", 1, 7, 4, 0, 0, true, 7, 4},
        {"getting off: done", 1, 7, 4, 0, 0, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.route.flags = r.mode << 1;
        c.lift_state = r.state, c.lift_dir = r.dir, c.lift_id = 5;
        lift_now(r.vy, r.platform_y);
        self.lift_id = r.on ? 5 : -1;
        bot_lift_riding(c);
        EXPECT_EQ(c.lift_state, r.state_after);
        EXPECT_EQ(c.lift_dir, r.dir_after);
    }
}

TEST_F(LiftGasTest, LiftRidingStartsOnTheLiftTheRobotHangsOnAndGivesUpASilentLift) {
    struct Row {
        uint32_t mode;
        float vy, platform_y;
        int state, dir;
    } rows[] = {
        {1, 0.5f, 0, 3, 1},    // moving up: ride up
        {2, -0.5f, 0, 6, 2},   // moving down: ride down
        {1, 0, 20, 3, 3},      // stopped far from the waypoint's height
        {2, 0, 2, 6, 4},       // stopped near it
    };
    for (const Row& r : rows) {
        c.route.flags = r.mode << 1;
        c.lift_state = 0, c.lift_dir = 0, c.lift_id = -1;
        c.waypoint[1] = 0;
        lift_now(r.vy, r.platform_y);
        self.lift_id = 9;
        bot_lift_riding(c);
        EXPECT_EQ(c.lift_id, 9);
        EXPECT_EQ(c.lift_state, r.state) << r.mode << " " << r.vy;
        EXPECT_EQ(c.lift_dir, r.dir) << r.mode << " " << r.vy;
    }
    // Not hanging on anything: nothing starts.
    self.lift_id = -1;
    c.lift_state = 0, c.lift_id = -1, c.lift_dir = 2;
    bot_lift_riding(c);
    EXPECT_EQ(c.lift_state, 0);
    EXPECT_EQ(c.lift_dir, 0);
    // A lift that answers nothing would keep the bot waiting for ever: given up.
    BotTestStage::stage_objects().objects.clear();
    c.route.flags = 1u << 1;
    c.lift_state = 1, c.lift_id = 5;
    bot_lift_riding(c);
    EXPECT_EQ(c.lift_state, 0);
    EXPECT_EQ(c.lift_id, -1);
}

// ---- gas ----

// The stage's vents stand at the origin: variant 3 a sphere of radius 30, variant 0 a box
// (-6, 3, -1.25)..(6, 9, 1.25), variant 2 a box (-3, -1, -1.5)..(3, 8, 12).
TEST_F(LiftGasTest, NearestGasMeasuresSpheresToTheirCentreAndBoxesToTheBox) {
    float d = 0;
    EXPECT_EQ(bot_nearest_gas(self, &d), -1);
    BotTestStage::add_gas(3);
    BotTestStage::add_gas(0);
    const struct {
        float x, y, z;
        int unit;
        float d2;
    } rows[] = {
        {10, 0, 10, 1, 16 + 9 + 76.5625f},   // the box's face is nearer than the sphere's centre
        {0, 0, 0, 0, 0},                     // at the sphere's centre, 3 below the box
        {0, 20, 0, 1, 121},                  // 11 above the box, 20 above the centre
        {-20, 0, 0, 1, 196 + 9},             // 14 beside and 3 below the box, 20 from the centre
        {0, -10, 0, 0, 100},                 // 13 below the box
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.z);
        place(r.x, r.y, r.z);
        EXPECT_EQ(bot_nearest_gas(self, &d), r.unit);
        EXPECT_FLOAT_EQ(d, r.d2);
    }
}

TEST_F(LiftGasTest, GasEscapeInsideAndAboutToEnter) {
    float off[3] = {};
    BotTestStage::add_gas(3);
    BotTestStage::set_gas(3, 2);
    // Inside the sphere: the robot's forward axis (0, 0, 1) turned by its yaw.
    self.body_rotation[1] = 1.5707963f;
    ASSERT_TRUE(bot_gas_escape(self, off));
    EXPECT_NEAR(off[0], 1, 1e-5);
    EXPECT_NEAR(off[2], 0, 1e-5);
    // Warning counts as venting; a safe unit is no danger.
    BotTestStage::set_gas(3, 1);
    EXPECT_TRUE(bot_gas_escape(self, off));
    BotTestStage::set_gas(3, 0);
    EXPECT_FALSE(bot_gas_escape(self, off));
    // Outside, 1 m from a venting box's face, running into it at 2 m a frame: back from the
    // point ahead.
    BotTestStage::add_gas(2);
    BotTestStage::set_gas(2, 2);
    place(4, 0, 5);
    self.velocity[0] = -2;
    ASSERT_TRUE(bot_gas_escape(self, off));
    EXPECT_FLOAT_EQ(off[0], 2);
    EXPECT_FLOAT_EQ(off[2], 0);
    // Running away from it: nothing.
    self.velocity[0] = 2;
    EXPECT_FALSE(bot_gas_escape(self, off));
    // The danger vector counts the gas as one danger 10 deep.
    self.velocity[0] = -2;
    ASSERT_TRUE(bot_danger_vector(c));
    EXPECT_FLOAT_EQ(c.danger_depth, 10);
    EXPECT_NEAR(c.escape_vec[0], 10, 1e-4);
}

TEST_F(LiftGasTest, VentsHiddenFromTheBotsAreNoDanger) {
    float off[3] = {};
    BotTestStage::add_gas(4);   // a sphere of radius 12 the bots never see
    BotTestStage::set_gas(4, 2);
    place(0, 0, 0);
    EXPECT_EQ(bot_nearest_gas(self, nullptr), 0);
    EXPECT_FALSE(bot_gas_escape(self, off));
    EXPECT_FALSE(bot_leave_gas(c, &act));
}

TEST_F(LiftGasTest, FreePointTurnsInEighthsAndLeavesThePointAloneWhenAllAreBlocked) {
    const float dir[3] = {0, 0, -1};
    float out[3] = {-7, -7, -7};
    bot_free_point(out, self, dir, 12);
    EXPECT_FLOAT_EQ(out[0], 10);
    EXPECT_FLOAT_EQ(out[2], -2);
    // Machines' bodies 6 m from the bot (at 10, 0, 10) in the eighths counted from -z
    // anticlockwise seen from above, as the yaw turns, at the lines' height (1.5 m up).
    BotTestBodies bodies;
    auto block = [&](int eighth) {
        const float a = float(eighth) * 0.78539816f;
        bodies.sphere(Vec3{10 - 6 * std::sin(a), 1.5f, 10 - 6 * std::cos(a)}, 2.0f, obj_handle_make(OBJ_KIND_MACHINE, 8));
    };
    // Straight ahead and the first turn blocked: the second turn (90 degrees) 30 m away.
    block(0), block(1);
    bot_free_point(out, self, dir, 12);
    EXPECT_NEAR(out[0], -20, 1e-4);
    EXPECT_NEAR(out[2], 10, 1e-4);
    for (int e = 2; e < 8; ++e) block(e);
    out[0] = out[1] = out[2] = -7;
    bot_free_point(out, self, dir, 12);
    EXPECT_FLOAT_EQ(out[0], -7);
    EXPECT_FLOAT_EQ(out[1], -7);
    EXPECT_FLOAT_EQ(out[2], -7);
}

TEST_F(LiftGasTest, LeaveGasSetsAWayOutOnceThenMovesAlongIt) {
    BotTestStage::add_gas(3);
    BotTestStage::set_gas(3, 2);
    // Shallow (1.5 m inside the sphere's edge): not worth a detour.
    place(28.5f, 0, 0);
    EXPECT_FALSE(bot_leave_gas(c, &act));
    EXPECT_FALSE(c.flags & BCTX_DEST);
    // Deep (4 m): the free point e + 2 out along the way out becomes the waypoint.
    place(26, 0, 0);
    ASSERT_TRUE(bot_leave_gas(c, &act));
    EXPECT_TRUE(c.flags & BCTX_DEST);
    EXPECT_FLOAT_EQ(c.gas_escape[0], 26);
    EXPECT_FLOAT_EQ(c.gas_escape[2], 0);
    EXPECT_NEAR(c.waypoint[0], 32, 1e-4);
    EXPECT_NEAR(c.waypoint[1], 0, 1e-4);
    EXPECT_NEAR(c.waypoint[2], 0, 1e-4);
    // The next step moves instead of choosing again.
    c.waypoint[0] = 99;
    ASSERT_TRUE(bot_leave_gas(c, &act));
    EXPECT_FLOAT_EQ(c.waypoint[0], 99);
    EXPECT_NE(act.cmds[0].value[0] * act.cmds[0].value[0] + act.cmds[0].value[1] * act.cmds[0].value[1], 0.0f);
    // The cloud gone: leaving ends.
    BotTestStage::set_gas(3, 0);
    EXPECT_FALSE(bot_leave_gas(c, &act));
    EXPECT_FLOAT_EQ(c.gas_escape[0], 0);
    EXPECT_FLOAT_EQ(c.gas_escape[2], 0);
}

TEST_F(LiftGasTest, TheGotoLeavesAGasCloudFirst) {
    build_navi();
    BotTestStage::add_gas(3);
    BotTestStage::set_gas(3, 2);
    // At (10, 0, 10), 14.14 m from the centre: out along the diagonal, 15.86 + 2 m.
    EXPECT_EQ(bot_goto(c, &act, BTK_CP, 0), -1);
    EXPECT_NEAR(c.waypoint[0], 22.6274f, 1e-3);
    EXPECT_NEAR(c.waypoint[2], 22.6274f, 1e-3);
    // Out of the cloud the goto runs again.
    BotTestStage::set_gas(3, 0);
    EXPECT_NE(bot_goto(c, &act, BTK_CP, 0), -1);
}

}  // namespace
