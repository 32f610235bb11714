// The obstacle handling of a moving bot by table: what the two probes hit (object, surface,
// slope), the third probe over a planned way and the stage-unit query decide between a
// jump, a step aside, a reset destination and nothing.
#include <gtest/gtest.h>

#include <cmath>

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
#include "support/test_players.h"
#include "bot_test_steps.h"

namespace {

using bottest::StepAction;

constexpr uint32_t kJump = 0x8000u;

struct Hit {
    bool on = false;
    uint32_t kind = OBJ_KIND_NONE;
    int32_t id = -1;
    int field_kind = -1;
    uint32_t surface = 0;
    float slope = 0;
    float x = 0;   // the hit's x (the robot stands at the origin facing -z)
};
Hit g_low, g_high;
bool g_static_blocked = false;
int32_t g_unit = -1;
bool g_unit_active = false;

bool probe(const float from[3], const float to[3], float radius, int, BotProbeHit* out) {
    const bool low = from[1] < 5.0f || radius > 5.0f;   // near low 1.5 m, far low radius 6
    const Hit& h = low ? g_low : g_high;
    if (!h.on) return false;
    *out = BotProbeHit{};
    out->point[0] = h.x, out->point[1] = from[1], out->point[2] = to[2];
    out->handle = obj_handle_make(h.kind, 1);
    out->id = h.id;
    out->field_kind = h.field_kind;
    out->surface = h.surface;
    out->slope = h.slope;
    return true;
}

class ObstacleTest : public ::testing::Test {
public:
    TestPlayers players;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    StepAction act;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        BotWorldLinks w;
        w.probe = probe;
        w.static_probe = [](const float*, const float*, float) { return g_static_blocked; };
        w.unit_probe = [](const float*, const float*, bool* active) {
            *active = g_unit_active;
            return g_unit;
        };
        bot_set_world_links(w);
    }
    void TearDown() override {
        bot_set_world_links({});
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
        g_low = g_high = Hit{};
        g_static_blocked = false;
        g_unit = -1, g_unit_active = false;
    }
};

TEST_F(ObstacleTest, NearHandlingByWhatTheProbesHit) {
    const Hit wall{true};                                          // the stage itself
    const Hit ramp{true, OBJ_KIND_NONE, -1, -1, 0x10u, 0.785f};    // ground type, 45 degrees
    const Hit step{true, OBJ_KIND_NONE, -1, -1, 0x10u, 0.52f};     // ground type, 30 degrees
    const Hit machine_right{true, OBJ_KIND_MACHINE, 4, -1, 0, 0, 0.5f};
    const Hit machine_left{true, OBJ_KIND_MACHINE, 4, -1, 0, 0, -0.5f};
    const Hit plain_cp{true, OBJ_KIND_CONTROL_POINT, 0x160001, -1, 0, 0, 0.5f};
    const Hit gate_cp{true, OBJ_KIND_CONTROL_POINT, 0x16000d, -1, 0, 0, 0.5f};
    const Hit lift_object{true, OBJ_KIND_FIELD_OBJECT, 9, 5, 0, 0, 0.5f};
    const Hit kind7{true, 7u, 3, -1, 0, 0, 0.5f};
    const Hit enemy{true, OBJ_KIND_ENEMY, 2, -1, 0, 0, 0.5f};
    const Hit roof{true, OBJ_KIND_NONE, -1, -1, 0x10u, 0.2f};      // a ground-type surface above
    struct Row {
        const char* what;
        Hit low, high;
        bool route = false, static_blocked = false;
        int32_t unit = -1;
        bool unit_active = false;
        int dest_kind = 0;
        int32_t dest_id = -1;
        bool result, jumped;
        float v0, v1;   // pad 0 afterwards
    } rows[] = {
        {"a low wall is jumped", step, {}, false, false, -1, false, 0, -1, true, true, 0, -1},
        {"a gentle ramp is walked up", ramp, {}, false, false, -1, false, 0, -1, true, false, 0, -1},
        {"a tall machine on the right: step left", machine_right, machine_right, false, false, -1, false, 0, -1, false, false, -1, 0},
        {"a tall machine on the left: step right", machine_left, machine_left, false, false, -1, false, 0, -1, false, false, 1, 0},
        {"a control-point object is stepped around", wall, plain_cp, false, false, -1, false, 0, -1, false, false, -1, 0},
        {"the two named control-point objects are not", wall, gate_cp, false, false, -1, false, 0, -1, false, false, 0, -1},
        {"a kind-5 field object is not", wall, lift_object, false, false, -1, false, 0, -1, false, false, 0, -1},
        {"kinds not listed give the step up", wall, enemy, false, false, -1, false, 0, -1, false, false, 0, -1},
        {"a tall stage wall gives the step up", wall, wall, false, false, -1, false, 0, -1, false, false, 0, -1},
        {"a planned way with room above: jumped", wall, wall, true, false, -1, false, 0, -1, true, true, 0, -1},
        {"a planned way without room above: aside", machine_right, machine_right, true, true, -1, false, 0, -1, false, false, -1, 0},
        {"a ground-type surface above does not count", step, roof, false, false, -1, false, 0, -1, true, true, 0, -1},
        {"another running stage unit ahead: jump", {}, {}, false, false, 3, true, 0, -1, true, true, 0, -1},
        {"the stage unit the way goes on: no jump", {}, {}, false, false, 3, true, BTK_STAGE_UNIT, 3, true, false, 0, -1},
        {"a stage unit at rest: no jump", {}, {}, false, false, 3, false, 0, -1, true, false, 0, -1},
        {"a kind-7 obstacle without destination", wall, kind7, false, false, -1, false, 0, -1, false, false, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        g_low = r.low, g_high = r.high;
        g_static_blocked = r.static_blocked;
        g_unit = r.unit, g_unit_active = r.unit_active;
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
        EXPECT_FLOAT_EQ(act.cmds[0].value[0], r.v0);
        EXPECT_FLOAT_EQ(act.cmds[0].value[1], r.v1);
    }
}

TEST_F(ObstacleTest, AKindSevenObstacleResetsTheDestination) {
    reset();
    g_low = Hit{true};
    g_high = Hit{true, 7u, 3, -1, 0, 0, 0.5f};
    c.flags |= BCTX_DEST;
    c.dest_kind = BTK_ENEMY_CP, c.dest_id = 1;
    EXPECT_FALSE(bot_jump_hurdle(&act, c));
    EXPECT_FALSE(c.flags & BCTX_DEST);   // reset: without navigation data it cannot be set again
    EXPECT_FLOAT_EQ(act.cmds[0].value[1], -1.0f);
}

TEST_F(ObstacleTest, FarProbesStepAroundKindFiveAndIgnoreGroundTypeLowHits) {
    reset();
    g_low = Hit{true, OBJ_KIND_NONE, -1, -1, 0x10u, 0.0f};   // ground type: no obstacle for the far probe
    EXPECT_FALSE(bot_jump_far_obstacle(&act, c));
    EXPECT_FALSE(act.cmds[0].buttons & kJump);
    reset();
    g_low = Hit{true};
    g_high = Hit{true, OBJ_KIND_FIELD_OBJECT, 9, 5, 0, 0, 0.5f};
    EXPECT_FALSE(bot_jump_far_obstacle(&act, c));
    EXPECT_FLOAT_EQ(act.cmds[0].value[0], -1.0f);   // stepped around
}

}  // namespace
