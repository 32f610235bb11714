// The objective services: the null answers for in-range and bad arguments, the same bad
// arguments against the real services over the demo stage, forms routed by kind, and
// the fake's tables.
#include "fake_objective_services.h"
#include "objective/objective_services.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "objective_fixture.h"

namespace {

// Answers that mean "nothing there" for one argument.
void expect_nothing(ObjectiveServices& s, int n, const char* label) {
    // The one number n is asked as a point, an owner id and an aether key in turn, so a caller
    // passes values that are bad for all of them at once. The label and number are printed on
    // failure because the callers loop over several values.
    Vec3 v{};
    CtptCore core;
    Handle h;
    PlantRecord* rec = nullptr;
    EXPECT_FALSE(s.ctpt_get_point(n, v)) << label << n;
    EXPECT_EQ(s.ctpt_point_flags_at(n), 0u) << label << n;
    EXPECT_EQ(s.ctpt_get_point_object(n), -1) << label << n;
    EXPECT_EQ(s.ctpt_get_point_info(n), -1) << label << n;
    EXPECT_FALSE(s.ctpt_get_core(n, core)) << label << n;
    EXPECT_FALSE(s.ctpt_point_is_open(n)) << label << n;
    EXPECT_FALSE(s.ctpt_is_point_valid(n)) << label << n;
    EXPECT_FALSE(s.ctpt_core_damage(n, 100, 0, false, false)) << label << n;
    EXPECT_FLOAT_EQ(s.ctpt_get_core_life(n), 0.0f) << label << n;
    EXPECT_EQ(s.objective_owner(n), -1) << label << n;
    EXPECT_FALSE(s.aether_find(n, h)) << label << n;
    // These handles are built by hand with a null second member, not obtained from aether_find, so
    // the record, team and key queries have to refuse them on their own.
    EXPECT_FALSE(s.aether_get_record({n, nullptr}, rec)) << label << n;
    EXPECT_EQ(s.aether_get_team({n, nullptr}), -1) << label << n;
    EXPECT_EQ(s.aether_get_key({n, nullptr}), -1) << label << n;
}

TEST(ObjectiveServicesNull, DefaultAnswers) {
    NullObjectiveServices s;
    for (int n : {0, 3, -1, 20, 24, 1012}) expect_nothing(s, n, "null ");
    EXPECT_EQ(s.ctpt_find_nearest({0, 0, 0}), -1);
    EXPECT_EQ(s.field_side_at({0, 0, 0}), -1);
    EXPECT_EQ(s.ctpt_get_point_owner(-1), -1);
    EXPECT_EQ(s.aether_register_plant(0, 1, 0, 0, true), -1);
    EXPECT_EQ(s.vehicle_find(0x1FF00000), nullptr);
    EXPECT_FLOAT_EQ(s.machine_weak_factor(0, 5), 1.0f);
    TeamColour c;
    // Zeroed first so that the 1.0 read back must have been written by the call.
    c.r = 0;
    s.core_get_team_colour(0, c);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // This compares addresses: it fails if the real services are the installed ones when this case
    // runs.
    EXPECT_EQ(&objective_services() == &objective_services_real(), false);
    EXPECT_EQ(point_nearer_base_team(0), 1);
    EXPECT_EQ(point_nearer_base_team(1), 0);
    EXPECT_EQ(point_nearer_base_team(-1), -1);
}

using ObjectiveServicesReal = ObjectiveFixture;

TEST_F(ObjectiveServicesReal, BadArgumentsAndAnswers) {
    ObjectiveServices& s = objective_services_real();
    // Before the points and plants are opened even point 0 has to answer nothing. Once they are
    // open 0 is a real point, so the second list drops it and starts past the end instead: the
    // demo's points are 0 to 4, and 5 is the first bad one.
    expect_nothing(s, 0, "no task ");
    open_points();
    plant_task_open();
    for (int n : {-1, 5, 20, 24, 1012}) expect_nothing(s, n, "real ");
    Vec3 v{};
    ASSERT_TRUE(s.ctpt_get_point(4, v));
    EXPECT_FLOAT_EQ(v.x, 60.0f);
    EXPECT_EQ(s.ctpt_team_base_point(0), 2);
    EXPECT_EQ(s.ctpt_team_base_point(1), -1);
    EXPECT_EQ(s.ctpt_get_point_info(4), 1);
    CtptCore core;
    ASSERT_TRUE(s.ctpt_get_core(1, core));
    EXPECT_EQ(core.point, 1);
    EXPECT_EQ(s.ctpt_find_nearest({55, 0, 75}), 4);
    // The returned key combines the arguments. aether_find turns it into a handle, and the handle
    // gives back the first argument as its key (2) and the third as its team (1).
    const Key k = s.aether_register_plant(2, 7, 1, 0, false);
    Handle h;
    ASSERT_TRUE(s.aether_find(k, h));
    EXPECT_EQ(s.aether_get_team(h), 1);
    EXPECT_EQ(s.aether_get_key(h), 2);
}

TEST_F(ObjectiveServicesReal, FormsRoutedByKind) {
    open_points();
    plant_task_open();
    ObjectiveServices& s = objective_services_real();
    // The three forms go through the same on_form, and each is checked in a different module's
    // state: the stage table's owner, the plant count and the point's core life. A form sent the
    // wrong way would leave its own module unchanged.
    NetForm_ConquestObject c;
    c.conquest_id = 3;
    c.ratio = 200;
    s.on_form(0, c);
    EXPECT_EQ(stage_info_entry(3)->owner, 0);
    NetForm_PlantStatus st;
    // No plant is registered in this case, so the count of 1 shows that a status for an unknown
    // key creates the plant.
    st.pltid = plant_make_key(0, 9);
    st.vital = 10;
    s.on_form(0, st);
    EXPECT_EQ(plant_count(), 1);
    NetForm_ControlPoint cp;
    cp.cpid = 0;
    cp.vital = 5;
    s.on_form(0, cp);
    EXPECT_FLOAT_EQ(ctpt_get_core_life(0), 5.0f);
    // Stage information for the server: the demo's five points and their bits.
    NetForm_StageInfo info;
    ASSERT_TRUE(s.stage_info_fill(info));
    EXPECT_EQ(info.nb_controlpoint, 5);
    EXPECT_EQ(info.cp_attr[0], 0x19);  // team 0, not ordinary, core
    // Index 5 is the first slot after the five points and has to stay 0.
    EXPECT_EQ(info.cp_attr[5], 0);
    EXPECT_EQ(info.cp_vital, 800000);
    EXPECT_FLOAT_EQ(info.cp_conquer_speed, 0.1f);
    // A form of another kind is refused, not filled.
    EXPECT_FALSE(s.stage_info_fill(c));
}

TEST(ObjectiveServicesFake, TablesAndCalls) {
    FakeObjectiveServices f;
    f.points[2] = {{1, 2, 3}, 0, 4u, 11};
    // The services now point at a local object, so they have to be reset before it goes out of
    // scope. The checks in between are EXPECT for that reason: an ASSERT would return early and
    // skip the reset.
    install_objective_services(&f);
    Vec3 v{};
    EXPECT_TRUE(objective_services().ctpt_get_point(2, v));
    EXPECT_FALSE(objective_services().ctpt_point_is_open(2));
    EXPECT_EQ(objective_services().ctpt_get_point_object(2), 11);
    const Key k = objective_services().aether_register_plant(7, 3, 1, 0, true);
    Handle h;
    EXPECT_TRUE(objective_services().aether_find(k, h));
    EXPECT_EQ(f.calls.back(), "aether_register_plant 7 3 announce");
    // Installing null brings back the empty answers: point 2, found a moment ago in the fake's
    // table, is gone.
    install_objective_services(nullptr);
    EXPECT_FALSE(objective_services().ctpt_get_point(2, v));
}

}  // namespace

TEST_F(ObjectiveServicesReal, MapQuestionsAnswerFromThePoints) {
    ObjectiveServices& o = objective_services_real();
    EXPECT_EQ(o.stage_info_object_count(), -1);  // no table yet
    open_points();
    // 0 means an open table without objects, which callers can tell from the -1 for no table.
    EXPECT_EQ(o.stage_info_object_count(), 0);
    EXPECT_FALSE(o.ctpt_team_may_attack(0, 2));  // A is team 0's own
    EXPECT_TRUE(o.ctpt_team_may_attack(1, 2));
    EXPECT_FALSE(o.ctpt_team_may_attack(1, 0));  // a core is never captured
    EXPECT_FALSE(o.ctpt_team_may_attack(5, 3));
    // Set through the free function and read through the service, which shows that the service
    // answers from the live points.
    ctpt_set_point_state(0, 3);
    EXPECT_EQ(o.ctpt_get_core_state(0), 3);
    EXPECT_EQ(o.ctpt_attacking_side(), -1);  // the demo stage has no home points
}
