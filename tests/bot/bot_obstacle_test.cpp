// The obstacle handling of a moving bot by table, on a real field and collision world: what
// the two probes hit (object, surface, slope), the third probe over a planned way and the
// stage-unit line decide between a jump, a step aside, a reset destination and nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/objhandle.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_runner.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"
#include "support/test_players.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "bot_test_steps.h"

namespace {

using bottest::StepAction;

constexpr uint32_t kJump = 0x8000u;

// What stands ahead of the robot (at the origin facing -z): parts of a field in the collision
// writer's text form, each part a mesh body of the collision world owned by its handle, and
// spheres only the lines see (the probes sweep the meshes).
struct Part {
    std::string text;
    uint32_t owner = BotTestBodies::kStage;
};
struct Ball {
    Vec3 at;
    float radius;
    uint32_t owner;
};
constexpr const char* kNothing = "box 90 0 90 92 2 92\n";   // far away
// A tall object 1 m wide of the probe's way: a low block and a high one with room between
// (the static probe over a planned way passes 5.1 m up); x0 0.3 puts it on the right.
std::string tall(float x0 = -2, float x1 = 2) {
    const std::string xs[2] = {std::to_string(x0), std::to_string(x1)};
    return "box " + xs[0] + " 0 -3.5 " + xs[1] + " 3 -2.5\nbox " + xs[0] + " 7.5 -3.5 " + xs[1] + " 12 -2.5\n";
}

class ObstacleTest : public ::testing::Test {
public:
    TestPlayers players;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    StepAction act;
    BotTestField field;
    std::vector<ColBody*> balls;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        BotTestStage::stage_objects().launchers.resize(4);   // the stage units 0..3
    }
    void TearDown() override {
        clear_balls();
        field.close();
        BotTestStage::uninstall();
    }
    void clear_balls() {
        for (ColBody*& b : balls) colbody_destroy(&b);
        balls.clear();
    }
    void reset() {
        c = BotActionContext{};
        c.player = 0, c.self = &self, c.view = &view, c.frame_inc = 1;
        self = BotSelfState{};
        self.player = 0;
        self.boost_gauge = 1.0f;
        self.move_vector[2] = -1;   // walking forward: the probes look along -z
        for (BotCommand& k : act.cmds) k = BotCommand{};
        act.cmds[0].value[1] = -1;
    }
    void build(const std::vector<Part>& parts, const std::vector<Ball>& spheres = {}) {
        clear_balls();
        std::string text;
        std::vector<uint32_t> owners;
        int n = 0;
        for (const Part& p : parts) text += "part p" + std::to_string(n++) + " 16\n" + p.text, owners.push_back(p.owner);
        if (parts.empty()) text = std::string("part far 16\n") + kNothing, owners = {BotTestBodies::kStage};
        std::string err;
        ASSERT_TRUE(field.open(text, &err, owners)) << err;
        for (const Ball& b : spheres) {
            ColBody* body = nullptr;
            ASSERT_TRUE(colbody_create(&body, 0.0f, 0.0f, 0.0f, b.radius, 8u | 16u));
            colbody_set_owner(&body, b.owner);
            colbody_set_matrix(&b.at, nullptr, &body);
            colbody_update_shapes(body, false);
            balls.push_back(body);
        }
    }
};

// The rows check that the bot steps aside; the side is the next test's.
TEST_F(ObstacleTest, NearHandlingByWhatTheProbesHit) {
    const uint32_t machine = obj_handle_make(OBJ_KIND_MACHINE, 4), enemy = obj_handle_make(OBJ_KIND_ENEMY, 2);
    const uint32_t plain_cp = obj_handle_make(OBJ_KIND_CONTROL_POINT, 0x160001);
    const uint32_t gate_cp = obj_handle_make(OBJ_KIND_CONTROL_POINT, 0x16000d);
    const uint32_t field_object = obj_handle_make(OBJ_KIND_FIELD_OBJECT, 9);
    const uint32_t unit3 = obj_handle_make(OBJ_KIND_STGOBJ_UNIT, 3);
    const Ball on_unit_line{Vec3{0, 0.5f, -1}, 0.3f, unit3};   // below the low probe's sweep
    struct Row {
        const char* what;
        std::vector<Part> parts;
        std::vector<Ball> balls;
        float mv_x = 0;   // the move vector's x (1: along +x; else -z)
        bool route = false;
        int dest_kind = 0;
        int32_t dest_id = -1;
        bool result, jumped, aside;   // aside: pad 0 turned to a side, else still forward
    } rows[] = {
        {"a low wall is jumped, ground type or not", {{"box -2 0 -3.5 2 3 -2.5 11\n"}}, {}, 0, false, 0, -1, true, true, false},
        {"a 45-degree ground-type ramp is walked up", {{"ramp 1 -2 5 2 4 11\n"}}, {}, 1, false, 0, -1, true, false, false},
        {"a steep ground-type ramp is jumped; its upper part is no tall obstacle", {{"ramp 1 -2 2 2 20 11\n"}}, {}, 1,
         false, 0, -1, true, true, false},
        {"a tall machine: step aside", {{tall(0.3f, 3), machine}}, {}, 0, false, 0, -1, false, false, true},
        {"a control-point object is stepped around", {{tall(0.3f, 3), plain_cp}}, {}, 0, false, 0, -1, false, false, true},
        {"the two named control-point objects are not", {{tall(0.3f, 3), gate_cp}}, {}, 0, false, 0, -1, false, false, false},
        {"a field object is stepped around", {{tall(0.3f, 3), field_object}}, {}, 0, false, 0, -1, false, false, true},
        {"kinds not listed give the step up", {{tall(), enemy}}, {}, 0, false, 0, -1, false, false, false},
        {"a tall stage wall without a destination: nothing", {{tall()}}, {}, 0, false, 0, -1, false, false, false},
        {"a planned way with room above: jumped", {{tall(), machine}}, {}, 0, true, 0, -1, true, true, false},
        {"a planned way without room above: aside", {{tall(0.3f, 3), machine}, {"box -2 4.5 -2 2 5.5 -1\n"}}, {}, 0, true, 0,
         -1, false, false, true},
        {"another running stage unit ahead: jump", {}, {on_unit_line}, 0, false, 0, -1, true, true, false},
        {"the stage unit the way goes on: no jump", {}, {on_unit_line}, 0, false, BTK_STAGE_UNIT, 3, true, false, false},
        {"a unit past the stage's units: no jump", {}, {{on_unit_line.at, 0.3f, obj_handle_make(OBJ_KIND_STGOBJ_UNIT, 4)}},
         0, false, 0, -1, true, false, false},
        {"another body on the line: no jump", {}, {{on_unit_line.at, 0.3f, machine}}, 0, false, 0, -1, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        ASSERT_NO_FATAL_FAILURE(build(r.parts, r.balls));
        if (r.mv_x != 0) self.move_vector[0] = r.mv_x, self.move_vector[2] = 0;
        if (r.route) {
            c.flags |= BCTX_ROUTE;
            c.route.cells = {0, 1};
        }
        c.dest_kind = r.dest_kind, c.dest_id = r.dest_id;
        EXPECT_EQ(bot_jump_hurdle(&act, c), r.result);
        EXPECT_EQ((act.cmds[0].buttons & kJump) != 0, r.jumped);
        if (r.jumped) {
            EXPECT_EQ(c.jump_hold, 46);
        }
        EXPECT_FLOAT_EQ(std::fabs(act.cmds[0].value[0]), r.aside ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(act.cmds[0].value[1], r.aside ? 0.0f : -1.0f);
    }
}

// The probe answers where its sphere touched the obstacle, so the bot steps away from the
// side the obstacle stands on: a tall machine right of the way sends it left, one left of the
// way right, near or far.
TEST_F(ObstacleTest, ATallObstacleIsSteppedAroundAwayFromItsSide) {
    const uint32_t machine = obj_handle_make(OBJ_KIND_MACHINE, 4);
    const struct {
        float x0, x1, stick_x;
    } sides[] = {{0.3f, 3.0f, -1.0f}, {-3.0f, -0.3f, 1.0f}};
    for (const auto& k : sides) {
        SCOPED_TRACE(k.x0);
        reset();
        ASSERT_NO_FATAL_FAILURE(build({{tall(k.x0, k.x1), machine}}));
        EXPECT_FALSE(bot_jump_hurdle(&act, c));
        EXPECT_FLOAT_EQ(act.cmds[0].value[0], k.stick_x);
        EXPECT_FLOAT_EQ(act.cmds[0].value[1], 0.0f);
        reset();
        const std::string x0 = std::to_string(k.x0), x1 = std::to_string(k.x1);
        ASSERT_NO_FATAL_FAILURE(build({{"box -2 0 -9 2 2 -7\n"},
                                       {"box " + x0 + " 2 -9 " + x1 + " 22 -7\n", machine}}));
        EXPECT_FALSE(bot_jump_far_obstacle(&act, c));
        EXPECT_FLOAT_EQ(act.cmds[0].value[0], k.stick_x);
        EXPECT_FLOAT_EQ(act.cmds[0].value[1], 0.0f);
    }
}

TEST_F(ObstacleTest, ATallStageWallResetsTheDestination) {
    reset();
    ASSERT_NO_FATAL_FAILURE(build({{tall()}}));
    c.flags |= BCTX_DEST;
    c.dest_kind = BTK_ENEMY_CP, c.dest_id = 1;
    EXPECT_FALSE(bot_jump_hurdle(&act, c));
    EXPECT_FALSE(c.flags & BCTX_DEST);   // reset: without navigation data it cannot be set again
    EXPECT_FLOAT_EQ(act.cmds[0].value[1], -1.0f);
}

TEST_F(ObstacleTest, FarProbesStepAroundFieldObjectsAndIgnoreGroundTypeLowHits) {
    reset();
    ASSERT_NO_FATAL_FAILURE(build({{"box -2 0 -9 2 2 -7 11\n"}}));   // ground type: no obstacle for the far probe
    EXPECT_FALSE(bot_jump_far_obstacle(&act, c));
    EXPECT_FALSE(act.cmds[0].buttons & kJump);
    reset();
    ASSERT_NO_FATAL_FAILURE(
        build({{"box -2 0 -9 2 2 -7\n"}, {"box 0.3 2 -9 3 22 -7\n", obj_handle_make(OBJ_KIND_FIELD_OBJECT, 9)}}));
    EXPECT_FALSE(bot_jump_far_obstacle(&act, c));
    EXPECT_FLOAT_EQ(std::fabs(act.cmds[0].value[0]), 1.0f);   // stepped around
    EXPECT_FLOAT_EQ(act.cmds[0].value[1], 0.0f);
}

}  // namespace
