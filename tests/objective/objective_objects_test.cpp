// The object accessors answer for the stage objectives' objects: control points and the
// cores behind them, the recon facilities of the stage information and the plant
// registry's field objects; a point or record that is not there fails.
#include <gtest/gtest.h>

#include "field/objaccess.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective_fixture.h"

namespace {

using ObjectiveObjects = ObjectiveFixture;

TEST_F(ObjectiveObjects, ControlPointsAndTheirCoresAnswerTheObjectAccessors) {
    open_points();
    ASSERT_GE(ctpt_work()->point_count, 3);
    for (int n = 0; n < ctpt_work()->point_count; ++n) {
        const ObjHandle h = obj_handle_make(OBJ_KIND_CONTROL_POINT, uint32_t(n));
        Vec3 want{};
        ASSERT_TRUE(ctpt_get_point_position(n, want));
        Vec3 p{};
        ASSERT_TRUE(obj_handle_position(h, &p)) << n;
        EXPECT_FLOAT_EQ(p.x, want.x) << n;
        EXPECT_FLOAT_EQ(p.z, want.z) << n;
        EXPECT_EQ(obj_handle_team(h), ctpt_get_point_team(n)) << n;
        ASSERT_TRUE(obj_handle_aim_point(h, 1, &p)) << n;
        EXPECT_FLOAT_EQ(p.y, want.y + 6.0f) << "the aim point stands above the point";
    }
    // A point's base handle aims at the core of the team that holds it.
    for (int team = 0; team < 2; ++team) {
        const int n = ctpt_get_core(team);
        ASSERT_GE(n, 0);
        Vec3 core{}, p{};
        ASSERT_TRUE(ctpt_get_core_position(team, core));
        ASSERT_TRUE(obj_handle_aim_point(obj_handle_make(OBJ_KIND_CONTROL_POINT_BASE, uint32_t(n)), 0, &p));
        EXPECT_FLOAT_EQ(p.x, core.x);
        EXPECT_FLOAT_EQ(p.z, core.z);
    }
    // The owner changes with the gauge: the accessors follow.
    conquest(3, 1.0f);
    EXPECT_EQ(obj_handle_team(obj_handle_make(OBJ_KIND_CONTROL_POINT, 3)), ctpt_get_point_team(3));
    EXPECT_EQ(ctpt_get_point_team(3), 0);
    Vec3 p{};
    EXPECT_FALSE(obj_handle_position(obj_handle_make(OBJ_KIND_CONTROL_POINT, 40), &p));
    ctpt_task_close();
    EXPECT_FALSE(obj_handle_position(obj_handle_make(OBJ_KIND_CONTROL_POINT, 0), &p)) << "no task";
}

// A recon facility by its stage-information handle: its team is its objective's owner, its
// aim points stand 5.3 m and 7.2 m above it, its part matrices are its model's nodes. The
// demo's facilities ride on no stage object, so what is asked of that object fails, the
// out values cleared; without a facility model there is no part matrix.
TEST_F(ObjectiveObjects, ReconFacilitiesAnswerByTheirStageInformationHandles) {
    open_points();
    frame();
    StageInfoTaskWork* w = stage_info_work();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->facility_count, 2);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const ReconFacility& f = w->facilities[n];
        const ObjHandle h = f.handle;
        ASSERT_EQ(h, 0xC1800000u | uint32_t(n));
        EXPECT_EQ(obj_handle_team(h), stage_info_entry(f.objective)->owner);
        Vec3 p{};
        ASSERT_TRUE(obj_handle_aim_point(h, 1, &p));
        EXPECT_FLOAT_EQ(p.y, f.pos.y + 5.3f);
        EXPECT_FLOAT_EQ(p.x, f.pos.x);
        ASSERT_TRUE(obj_handle_aim_point(h, 3, &p));
        EXPECT_FLOAT_EQ(p.y, f.pos.y + 7.2f);
        // The part matrices are the model's nodes: this fixture loads no facility model.
        ASSERT_EQ(f.model, 0u);
        Mat4 m;
        EXPECT_FALSE(obj_handle_part_matrix(h, 0, &m));
        ASSERT_EQ(f.attach_object, -1);
        p = {9, 9, 9};
        EXPECT_FALSE(obj_handle_position(h, &p));
        EXPECT_FLOAT_EQ(p.x, 0.0f);
        p = {9, 9, 9};
        EXPECT_FALSE(obj_handle_turn_rate(h, &p));
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        Vec3 rot{};
        EXPECT_FALSE(obj_handle_pose(h, &p, &rot));
        EXPECT_FALSE(obj_handle_is_alive(h));
        int32_t word = 5;
        obj_handle_stage_object(h, &word);
        EXPECT_EQ(word, -1);
    }
    EXPECT_EQ(obj_handle_team(0xC1800001u), 1) << "the demo's second facility starts team 1's";
    Vec3 p{};
    EXPECT_FALSE(obj_handle_aim_point(0xC1800009u, 1, &p)) << "no facility 9";
    EXPECT_EQ(obj_handle_team(0xC1800009u), -1);
}

TEST_F(ObjectiveObjects, ThePlantRegistryAnswersForFieldObjects) {
    plant_task_open();
    frame();
    const int32_t key = plant_set(7, 1, 1, 100.0f, false);
    ASSERT_NE(key, -1);
    plant_set_pose(plant_find(key), Vec3{0, 0, 0}, Vec3{10, 2, 20});
    const ObjHandle h = uint32_t(key);
    EXPECT_EQ(obj_handle_team(h), 1);
    Vec3 p{};
    ASSERT_TRUE(obj_handle_aim_point(h, 1, &p));
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f + 2.3f) << "kind 7's offset";
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    EXPECT_EQ(obj_handle_team(uint32_t(plant_make_key(7, 2))), -1) << "a key with no record";
}

}  // namespace
