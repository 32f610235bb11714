// What the objectives answer their neighbours: "nothing there" without a live task and for
// bad arguments, the demo stage's points and plants, forms routed by kind, the map's
// questions, and the reset back to no objectives.
#include "objective/ctpt_query.h"
#include "objective/objective.h"
#include "objective/plant.h"
#include "objective_fixture.h"

namespace {

// Answers that mean "nothing there" for one argument.
void expect_nothing(int n, const char* label) {
    Vec3 v{};
    EXPECT_FALSE(ctpt_get_point_position(n, v)) << label << n;
    EXPECT_EQ(ctpt_get_flags(n), 0u) << label << n;
    EXPECT_EQ(ctpt_get_point_team(n), -1) << label << n;
    EXPECT_EQ(ctpt_get_core(n), -1) << label << n;
    EXPECT_EQ(ctpt_team_base_point(n), -1) << label << n;
    EXPECT_FALSE(ctpt_point_is_open(n)) << label << n;
    EXPECT_EQ(ctpt_point(n), nullptr) << label << n;
    EXPECT_FALSE(ctpt_core_damage(n, 100, 0, false, false)) << label << n;
    EXPECT_FLOAT_EQ(ctpt_get_core_life(n), 0.0f) << label << n;
    EXPECT_EQ(plant_find(n), nullptr) << label << n;
    EXPECT_EQ(plant_get_team(n), -1) << label << n;
}

using ObjectiveAnswers = ObjectiveFixture;

TEST_F(ObjectiveAnswers, BadArgumentsAndAnswers) {
    for (int n : {0, 1, 3}) expect_nothing(n, "no task ");
    EXPECT_EQ(ctpt_find_nearest({0, 0, 0}), -1);
    EXPECT_EQ(ctpt_get_attacker_team(-1), -1);
    open_points();
    plant_task_open();
    for (int n : {-1, 5, 20, 24, 1012}) expect_nothing(n, "real ");
    Vec3 v{};
    ASSERT_TRUE(ctpt_get_point_position(4, v));
    EXPECT_FLOAT_EQ(v.x, 60.0f);
    EXPECT_EQ(ctpt_team_base_point(0), 2);
    EXPECT_EQ(ctpt_team_base_point(1), -1);
    EXPECT_EQ(ctpt_get_point_team(4), 1);
    EXPECT_EQ(ctpt_get_core(1), 1);
    EXPECT_TRUE(ctpt_point_is_open(4));
    EXPECT_EQ(ctpt_find_nearest({55, 0, 75}), 4);
    const int32_t k = plant_set(2, 7, 1, 0, false);
    ASSERT_NE(plant_find(k), nullptr);
    EXPECT_EQ(plant_get_team(k), 1);
    EXPECT_EQ(plant_get_type(k), 2);
    EXPECT_EQ(point_nearer_base_team(0), 1);
    EXPECT_EQ(point_nearer_base_team(1), 0);
    EXPECT_EQ(point_nearer_base_team(-1), -1);
}

TEST_F(ObjectiveAnswers, FormsRoutedByKind) {
    open_points();
    plant_task_open();
    NetForm_ConquestObject c;
    c.conquest_id = 3;
    c.ratio = 200;
    objective_on_form(c);
    EXPECT_EQ(stage_info_entry(3)->owner, 0);
    NetForm_PlantStatus st;
    st.pltid = plant_make_key(0, 9);
    st.vital = 10;
    objective_on_form(st);
    EXPECT_EQ(plant_count(), 1);
    NetForm_ControlPoint cp;
    cp.cpid = 0;
    cp.vital = 5;
    objective_on_form(cp);
    EXPECT_FLOAT_EQ(ctpt_get_core_life(0), 5.0f);
    // Stage information for the server: the demo's five points and their bits.
    NetForm_StageInfo info;
    ASSERT_TRUE(stage_info_fill_form(info));
    EXPECT_EQ(info.nb_controlpoint, 5);
    EXPECT_EQ(info.cp_attr[0], 0x19);  // team 0, not ordinary, core
    EXPECT_EQ(info.cp_attr[5], 0);
    EXPECT_EQ(info.cp_vital, 800000);
    EXPECT_FLOAT_EQ(info.cp_conquer_speed, 0.1f);
    EXPECT_FALSE(stage_info_fill_form(c));
}

// The reset closes both tasks at once (a second reset finds nothing to close).
TEST_F(ObjectiveAnswers, ResetLeavesNoObjectives) {
    open_points();
    ASSERT_NE(stage_info_work(), nullptr);
    objective_reset();
    EXPECT_EQ(ctpt_work(), nullptr);
    EXPECT_EQ(stage_info_work(), nullptr);
    objective_reset();
    ctpt_data_install(ctpt_data_demo());
    open_points();  // opens again after the reset
    EXPECT_EQ(ctpt_get_core(0), 0);
}

}  // namespace

// The map's questions of the points: which a team may go for (not its own, open to it by
// the capture rules; a core never), a core's state word, the battle's attacking side.
TEST_F(ObjectiveAnswers, MapQuestionsAnswerFromThePoints) {
    EXPECT_EQ(stage_info_work(), nullptr);  // no table yet
    open_points();
    ASSERT_NE(stage_info_work(), nullptr);
    auto may_attack = [](int team, int n) { return ctpt_get_point_team(n) != team && ctpt_point_capturable(team, n); };
    EXPECT_FALSE(may_attack(0, 2));  // A is team 0's own
    EXPECT_TRUE(may_attack(1, 2));
    EXPECT_FALSE(may_attack(1, 0));  // a core is never captured
    ctpt_set_point_state(0, 3);
    EXPECT_EQ(ctpt_get_state(0), 3);
    EXPECT_EQ(ctpt_get_attacker_team(-1), -1);  // the demo stage has no home points
}
