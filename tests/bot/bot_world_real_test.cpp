// The real world providers of the behaviour library and the robot values a bot's self
// state takes from its movement controller.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_runner.h"
#include "bot/bot_stage.h"
#include "bot/bot_work.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "bot/bot_world_real.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "movectrl/robctrl.h"
#include "objective/plant.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"
#include "support/test_markers.h"
#include "bot_test_stage.h"

namespace {

TEST(BotRobotValues, ActionKindsDashFramesAndHoverByTable) {
    struct Row {
        const char* what;
        int boost_type, boost_style, second_jump;
        float dash_time_mul;
        int dash_duration, jump_max;
        bool hover;
    } rows[] = {
        {"plain dash, longer by the assembly", 1, 0, 1, 1.5f, 15, 2, true},
        {"forward dash", 5, 0, 2, 1.0f, 30, 1, false},
        {"action dash of style 1", 3, 1, 3, 1.0f, 19, 1, false},
        {"action dash", 2, 6, 4, 1.0f, 16, 1, false},
        {"a broken time factor reads 1", 1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 10, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RobCtrlAssembly a;
        a.boost_type = r.boost_type, a.boost_style = r.boost_style, a.second_jump_kind = r.second_jump;
        a.dash_time_mul = r.dash_time_mul;
        a.special_kind = 2, a.special_arg = 7;
        RobCtrl c;
        c.assembly = &a;
        c.on_ground = 1;
        c.hover_frames = 9;
        BotSelfState s;
        bot_self_robot_values(&c, s);
        EXPECT_EQ(s.dash_action, r.boost_type);
        EXPECT_EQ(s.dash_variant, r.boost_style);
        EXPECT_EQ(s.jump_action, r.second_jump);
        EXPECT_EQ(s.button_action, 2);
        EXPECT_EQ(s.button_variant, 7);
        EXPECT_EQ(s.dash_duration, r.dash_duration);
        EXPECT_EQ(s.jump_max, r.jump_max);
        EXPECT_EQ((s.status & 0x80000u) != 0, r.hover);
        EXPECT_EQ(s.hover_param > 0, r.hover);
        if (r.hover) {
            EXPECT_NEAR(s.hover_ratio, 9.0f / 45.0f, 1e-6f);
        }
    }
}

TEST(BotRobotValues, AirborneHeightJumpsAndGauge) {
    RobCtrlAssembly a;
    a.second_jump_kind = 1;
    RobCtrl c;
    c.assembly = &a;
    c.on_ground = 0;
    c.pos = Vec3{0, 7, 0};
    c.ground_point = Vec3{0, 2, 0};
    c.vert_speed = -0.1f;
    c.energy = 0.25f, c.energy_max = 1.0f;
    BotSelfState s;
    bot_self_robot_values(&c, s);
    EXPECT_TRUE(s.status & BSELF_AIRBORNE);
    EXPECT_FLOAT_EQ(s.height, 5.0f);
    EXPECT_FLOAT_EQ(s.vertical_speed, -0.1f);
    EXPECT_EQ(s.jump_count, 1);
    EXPECT_FLOAT_EQ(s.boost_gauge, 0.25f);
    c.second_jump = 1;   // the double jump
    bot_self_robot_values(&c, s);
    EXPECT_EQ(s.jump_count, 2);
    // Landed: no height, no jumps, the airborne bit cleared; an empty or broken gauge is 0.
    c.on_ground = 1;
    c.energy_max = 0;
    bot_self_robot_values(&c, s);
    EXPECT_FALSE(s.status & BSELF_AIRBORNE);
    EXPECT_EQ(s.height, 0.0f);
    EXPECT_EQ(s.jump_count, 0);
    EXPECT_EQ(s.boost_gauge, 0.0f);
    c.energy_max = 1, c.energy = std::numeric_limits<float>::infinity();
    bot_self_robot_values(&c, s);
    EXPECT_EQ(s.boost_gauge, 0.0f);
    // No controller: the state stays as it was.
    s.dash_action = 42;
    bot_self_robot_values(nullptr, s);
    EXPECT_EQ(s.dash_action, 42);
}

TEST(BotRobotValues, ADoubleJumpRobotCanHoverUntilItsLimit) {
    RobCtrlAssembly a;
    a.second_jump_kind = 1;
    RobCtrl c;
    c.assembly = &a;
    c.energy = c.energy_max = 1.0f;
    BotSelfState s;
    BotActionContext ctx;
    ctx.self = &s;
    bot_self_robot_values(&c, s);
    EXPECT_TRUE(bot_can_hover(ctx));
    c.hover_frames = 45;   // at the hover limit
    bot_self_robot_values(&c, s);
    EXPECT_FALSE(bot_can_hover(ctx));
    c.hover_frames = 0;
    a.second_jump_kind = 2;   // an air stamp robot does not hover
    bot_self_robot_values(&c, s);
    EXPECT_FALSE(bot_can_hover(ctx));
}

class BotWorldProviders : public ::testing::Test {
protected:
    EneGroupTable table;
    void SetUp() override {
        EneGroup g;
        g.members = {{1, 0, 0, 2}, {1, 0, 3, 1}, {1, 0, 4, 0}};
        table.groups = {g};
        ene_set_current_group_table(&table);
    }
    void TearDown() override { ene_set_current_group_table(nullptr); }
    static int32_t member(int m) { return ene_make_id(0, 1, 1, 0, 0, m); }
};

TEST_F(BotWorldProviders, EnemyMembersBehindALink) {
    struct Row {
        int32_t link;
        int state, subtype;
        bool ready, line_test;
    } rows[] = {
        {member(0), 0, 2, true, false},
        {member(1), 3, 1, false, true},
        {member(2), 4, 0, false, false},
        {-1, -1, -1, false, true},          // not tied to a member: no enemy of the manager's
        {member(9), -1, -1, false, false},  // a member past the group
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.link);
        EXPECT_EQ(bot_enemy_member_state(r.link), r.state);
        EXPECT_EQ(bot_enemy_member_subtype(r.link), r.subtype);
        EXPECT_EQ(bot_enemy_member_ready(r.link), r.ready);
        EXPECT_EQ(bot_line_danger_self_test(r.link), r.line_test);
    }
}

TEST_F(BotWorldProviders, WithoutTheirModulesTheProvidersAnswerNone) {
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 10}, out[3];
    EXPECT_FALSE(bot_lift_motion(5, a, out));
    EXPECT_FALSE(bot_world_fire_line_blocked(a, b, 10, 3, -1, 0));
    EXPECT_FALSE(bot_muzzle_point(0, out));
    EXPECT_FALSE(bot_muzzle_point(-3, out));
    EXPECT_FALSE(bot_team_stage_entry(0, out));
    EXPECT_FALSE(bot_team_stage_entry(7, out));
    EXPECT_FALSE(bot_boss_plant(12));
    EXPECT_FALSE(bot_world_enemy_request_active(-1));
    BotVehicleSeat seat;
    EXPECT_FALSE(bot_world_vehicle_seat(0, &seat));
    BotUnitInfo unit;
    EXPECT_EQ(bot_world_unit_count(), 0);
    EXPECT_FALSE(bot_world_unit(0, &unit));
    EXPECT_FALSE(bot_world_stage_point(0, out));
    float g = 0;
    EXPECT_FALSE(bot_world_ground_height(a, &g));
    EXPECT_FALSE(bot_world_lower_onto_bodies(member(0), out));
    BotProbeHit hit;
    EXPECT_FALSE(bot_world_probe(a, b, 0.5f, 0, &hit));
    EXPECT_FALSE(bot_world_static_probe(a, b, 0.5f));
    bool active = true;
    EXPECT_EQ(bot_world_unit_probe(a, b, &active), -1);
    EXPECT_FALSE(active);
    EXPECT_FALSE(bot_ground_probe(a, nullptr));
    EXPECT_FALSE(bot_ground_probe_ready());
    EXPECT_FALSE(bot_world_line_blocked(a, b));
    EXPECT_FALSE(bot_world_boss_position(out));
    BotCoopEnemy coop;
    EXPECT_FALSE(bot_coop_enemy(&coop));
    EXPECT_EQ(bot_world_gas_count(), 0);
}

// A zako unit's hit body on the fire line: the zako aimed at is no obstacle to its own shot
// (an enemy's id is its handle, negative as a signed id), another one is.
TEST_F(BotWorldProviders, TheAimedZakoDoesNotBlockItsOwnFireLine) {
    ColWorld world;
    colworld_attach(&world);
    ColBody* body = nullptr;
    const int32_t zako = ene_make_id(0, 1, 1, 0, 0, 0), other = ene_make_id(0, 1, 1, 0, 0, 1);
    ASSERT_LT(zako, 0);
    // The two spheres a zako's model carries (the second one the shot lines test).
    ASSERT_TRUE(colbody_create(&body, 0.0f, 1.4f, 0.0f, 1.3f, 8u));
    ASSERT_TRUE(colbody_create(&body, 0.0f, 1.4f, 0.0f, 0.9f, 16u));
    colbody_set_owner(&body, uint32_t(zako));
    const Vec3 at{0, 0, -10};   // placed as a shown unit's body is
    colbody_set_matrix(&at, nullptr, &body);
    colbody_update_shapes(body, false);
    const float from[3] = {0, 1.4f, 0}, to[3] = {0, 1.4f, -20};
    EXPECT_FALSE(bot_world_fire_line_blocked(from, to, BTK_DANGER_ZAKO, zako, -1, 0));
    EXPECT_FALSE(bot_world_fire_line_blocked(from, to, BTK_DANGER_ENEMY_OBJECT, zako, -1, 0));
    EXPECT_TRUE(bot_world_fire_line_blocked(from, to, BTK_DANGER_ZAKO, other, -1, 0));
    EXPECT_TRUE(bot_world_fire_line_blocked(from, to, BTK_ENEMY, 3, -1, 0));
    colbody_destroy(&body);
    colworld_attach(nullptr);
}

// The robots' movement bodies (owner 0x90000000, a sphere round each robot's lower body)
// stand for no object: the muzzle and the aim point sit inside the shooter's and the
// target's own, and neither blocks the shot; a robot's hit body on the line does.
TEST_F(BotWorldProviders, MovementBodiesDoNotBlockTheFireLine) {
    ColWorld world;
    colworld_attach(&world);
    ColBody* moves[2] = {};
    const Vec3 feet[2] = {{0, 0, 0}, {0, 0, 30}};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(colbody_create(&moves[k], 0.0f, 1.5f, 0.0f, 1.0f, 16u));   // as the controller registers it
        colbody_set_owner(&moves[k], 0x90000000u);
        colbody_set_matrix(&feet[k], nullptr, &moves[k]);
        colbody_update_shapes(moves[k], false);
    }
    const float from[3] = {0.2f, 1.0f, 0.3f}, to[3] = {0.0f, 0.9f, 30.0f};
    EXPECT_FALSE(bot_world_fire_line_blocked(from, to, BTK_ENEMY, 4, -1, 3));
    ColBody* mate = nullptr;
    ASSERT_TRUE(colbody_create(&mate, 0.0f, 1.0f, 0.0f, 0.8f, 16u));
    colbody_set_owner(&mate, obj_handle_make(OBJ_KIND_PLAYER, 5));
    const Vec3 between{0, 0, 15};
    colbody_set_matrix(&between, nullptr, &mate);
    colbody_update_shapes(mate, false);
    EXPECT_TRUE(bot_world_fire_line_blocked(from, to, BTK_ENEMY, 4, -1, 3));
    colbody_destroy(&mate);
    for (ColBody*& b : moves) colbody_destroy(&b);
    colworld_attach(nullptr);
}

// The stage unit a short line meets is the nearest body on it only: a robot's body in front
// hides the unit, one behind does not; without launchers, or with a body naming a launcher the
// stage does not have, there is no unit.
TEST_F(BotWorldProviders, TheUnitProbeNamesTheNearestBodyOnlyWhenItIsALauncher) {
    ColWorld world;
    colworld_attach(&world);
    auto sphere = [](ColBody*& b, uint32_t owner, float z) {
        ASSERT_TRUE(colbody_create(&b, 0.0f, 0.0f, 0.0f, 0.5f, 16u));
        colbody_set_owner(&b, owner);
        const Vec3 at{0, 1, z};
        colbody_set_matrix(&at, nullptr, &b);
        colbody_update_shapes(b, false);
    };
    ColBody* unit = nullptr;
    sphere(unit, obj_handle_make(OBJ_KIND_STGOBJ_UNIT, 1), -5.0f);
    const float along[3] = {0, 1, 0}, to[3] = {0, 1, -10}, beside[3] = {3, 1, -10};
    struct Row {
        const char* what;
        int launchers;
        float robot_z;   // 0: no robot body
        const float* end;
        int32_t unit;
    } rows[] = {
        {"the unit alone on the line", 2, 0.0f, to, 1},
        {"a robot in front of it", 2, -2.0f, to, -1},
        {"a robot behind it", 2, -8.0f, to, 1},
        {"the line passes beside it", 2, 0.0f, beside, -1},
        {"the stage has no launchers", 0, 0.0f, to, -1},
        {"the body names a launcher past the stage's", 1, 0.0f, to, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BotTestStage::stage_objects().launchers.assign(size_t(r.launchers), StgLauncher{});
        ColBody* robot = nullptr;
        if (r.robot_z != 0.0f) sphere(robot, obj_handle_make(OBJ_KIND_PLAYER, 3), r.robot_z);
        bool active = r.unit < 0;
        EXPECT_EQ(bot_world_unit_probe(along, r.end, &active), r.unit);
        EXPECT_EQ(active, r.unit >= 0);
        if (robot) colbody_destroy(&robot);
    }
    BotTestStage::uninstall();
    colbody_destroy(&unit);
    colworld_attach(nullptr);
}

TEST_F(BotWorldProviders, EnemySideObjectsComeFromTheEnemyListsAndMarkersFromTheFieldEquipment) {
    BotObjectInfo o;
    EXPECT_FALSE(bot_world_object(BOT_OBJ_ZAKO, member(0), &o));   // no zako list, no enemy task
    EXPECT_FALSE(bot_world_object(BOT_OBJ_ENEMY, member(0), &o));
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_ZAKO), 0);
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_ENEMY), 0);
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_ITEM), 0);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_ZAKO, 0), -1);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_ENEMY, -1), -1);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_KINDS, 0, &o));   // no such family
    TestMarkers markers;
    MarkerDamageArea area;
    area.kind = 3;   // the marker's state, unarmed
    area.pos = Vec3{4, 0, 9};
    markers.set({area});
    ASSERT_EQ(bot_world_source_count(BOT_OBJ_MARKER), 1);
    const int32_t key = bot_world_source_key(BOT_OBJ_MARKER, 0);
    ASSERT_TRUE(bot_world_object(BOT_OBJ_MARKER, key, &o));
    EXPECT_FLOAT_EQ(o.position[0], 4.0f);
    EXPECT_FLOAT_EQ(o.position[2], 9.0f);
    EXPECT_EQ(o.state, 3);
    EXPECT_TRUE(o.in_use);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_MARKER, key + 1, &o));
}

TEST_F(BotWorldProviders, PlantsByTheirKeys) {
    task_system_init();
    plant_task_open();
    run_tasks();
    ASSERT_TRUE(plant_task_live());
    const int32_t key = plant_set(2, 1, 1, 0, false);
    BotObjectInfo o;
    ASSERT_TRUE(bot_world_object(BOT_OBJ_PLANT, key, &o));
    EXPECT_EQ(o.kind, 2);   // the kind the key carries
    EXPECT_EQ(o.team, 1);
    EXPECT_FLOAT_EQ(o.life_ratio, 1.0f);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_PLANT, key + 1, &o));
    EXPECT_FALSE(bot_world_object(BOT_OBJ_PLANT, 12, &o));   // not a plant key
    ASSERT_EQ(bot_world_source_count(BOT_OBJ_PLANT), 1);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_PLANT, 0), key);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_PLANT, 1), -1);
    close_all_tasks();
    EXPECT_FALSE(bot_world_object(BOT_OBJ_PLANT, key, &o));
}

}  // namespace

// The self state's body turns with the controller's body (the move stick's frame); its facing
// (from the record's view angles, the aim) and the look's pitch are left as they were.
TEST(BotRobotValues, TheBodyIsTheControllersAndTheFacingStays) {
    RobCtrlAssembly a;
    RobCtrl c;
    c.assembly = &a;
    c.rot = Vec3{0.0f, 1.25f, 0.0f};
    c.aim_rot = Vec3{0.0f, 0.75f, 0.0f};
    BotSelfState s;
    s.facing_rotation[0] = s.body_rotation[0] = 0.1f;
    s.facing_rotation[1] = s.body_rotation[1] = 0.75f;
    bot_self_robot_values(&c, s);
    EXPECT_FLOAT_EQ(s.body_rotation[1], 1.25f);
    EXPECT_FLOAT_EQ(s.facing_rotation[1], 0.75f);
    EXPECT_FLOAT_EQ(s.body_rotation[0], 0.1f);
    c.rot.y = std::nanf("");
    bot_self_robot_values(&c, s);
    EXPECT_FLOAT_EQ(s.body_rotation[1], 1.25f) << "a yaw that is not a number is not taken";
}
