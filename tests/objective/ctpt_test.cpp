// Control points and the stage-information table: gauge byte, owner rule, occupancy,
// closed bases, smoothing and the held loops.
#include <algorithm>
#include <cmath>

#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective_fixture.h"
#include "score/score.h"

namespace {

TEST(GaugeByte, EncodesAndDecodesByTable) {
    struct Row {
        float g;
        int byte;
    };
    const Row rows[] = {{0.004f, 101}, {-0.004f, 99}, {0.999f, 199}, {-0.999f, 1}, {1.0f, 200},  {-1.0f, 0},
                        {0.0f, 100},   {1.5f, 200},   {-7.0f, 0},    {0.5f, 150},  {-0.25f, 75}, {NAN, 100}};
    for (const Row& r : rows) EXPECT_EQ(gauge_to_byte(r.g), r.byte) << r.g;
    EXPECT_FLOAT_EQ(gauge_from_byte(200), 1.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(255), 1.0f);  // bytes above 200 still mean a full gauge
    EXPECT_FLOAT_EQ(gauge_from_byte(201), 1.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(100), 0.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(0), -1.0f);
    EXPECT_NEAR(gauge_from_byte(1), -0.99f, 1e-6f);
    EXPECT_NEAR(gauge_from_byte(199), 0.99f, 1e-6f);
    // Every byte strictly inside decodes strictly inside and comes back to itself.
    for (int b = 1; b < 200; ++b) {
        if (b == 100) continue;
        const float g = gauge_from_byte(uint8_t(b));
        EXPECT_GT(g, -1.0f);
        EXPECT_LT(g, 1.0f);
        EXPECT_NEAR(gauge_to_byte(g), b, 1) << b;
    }
}

TEST(ObjectiveClass, IdsAndRows) {
    const int ids[] = {-1, 0, 19, 20, 27, 28, 31, 32, 200};
    const int classes[] = {3, 0, 0, 1, 1, 2, 2, 3, 3};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(objective_class(ids[i]), classes[i]) << ids[i];
}

TEST(CtptData, RoundTripsAndRefusesBadCounts) {
    const auto demo = ctpt_data_demo();
    std::vector<uint8_t> bytes = ctpt_data_write(demo);
    std::vector<CtptStageData> back;
    std::string err;
    ASSERT_TRUE(ctpt_data_parse(bytes.data(), bytes.size(), back, err)) << err;
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].points.size(), 5u);
    EXPECT_EQ(back[0].points[3].zone_count, 2);
    EXPECT_FLOAT_EQ(back[0].points[3].zones[1].radius, 15.0f);
    EXPECT_EQ(back[0].points[2].pods.size(), 1u);
    EXPECT_EQ(back[0].plants.size(), 2u);
    // Truncated anywhere: refused, nothing kept.
    for (size_t cut : {size_t(3), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(ctpt_data_parse(bytes.data(), cut, back, err)) << cut;
        EXPECT_TRUE(back.empty());
    }
    // A point count of 21 and a sub-zone count of 4.
    std::vector<uint8_t> bad = bytes;
    bad[8] = 21;
    EXPECT_FALSE(ctpt_data_parse(bad.data(), bad.size(), back, err));
    bad = bytes;
    bad[12 + 7 * 4] = 4;  // first point's sub-zone count
    EXPECT_FALSE(ctpt_data_parse(bad.data(), bad.size(), back, err));
    EXPECT_NE(err.find("sub-zone"), std::string::npos);
}

using Ctpt = ObjectiveFixture;

TEST_F(Ctpt, SetUpFromTheDemoDefinitions) {
    open_points();
    ControlPointTaskWork* w = ctpt_work();
    EXPECT_EQ(w->cores[0], &w->points[0]);
    EXPECT_EQ(w->cores[1], &w->points[1]);
    EXPECT_EQ(w->bases[0], &w->points[2]);
    EXPECT_STREQ(w->points[0].name, "VOVAベース");
    EXPECT_STREQ(w->points[1].name, "ZIVベース");
    EXPECT_STREQ(w->points[2].letter_text, "A");
    EXPECT_STREQ(w->points[4].name, "プラントC");
    EXPECT_FLOAT_EQ(w->points[0].life, 800000.0f);
    EXPECT_FLOAT_EQ(stage_info_entry(2)->gauge, 1.0f);
    EXPECT_EQ(stage_info_entry(3)->owner, -1);
    EXPECT_EQ(stage_info_entry(4)->owner, 1);
}

TEST_F(Ctpt, OwnerFollowsTheGaugeEndsAndZeroCrossing) {
    open_points();
    struct Step {
        float gauge;
        int owner;
        bool changed;
    };
    const Step steps[] = {{1.0f, 0, true}, {0.5f, 0, false}, {-0.1f, -1, true}, {-1.0f, 1, true}, {-1.0f, 1, false}};
    for (const Step& s : steps) {
        stage_info_entry(3)->changed = 0;
        ctpt_point(3)->owner_changed = 0;
        conquest(3, s.gauge);
        EXPECT_EQ(stage_info_entry(3)->owner, s.owner) << s.gauge;
        EXPECT_EQ(stage_info_entry(3)->changed != 0, s.changed) << s.gauge;
        EXPECT_EQ(ctpt_point(3)->owner_changed != 0, s.changed) << s.gauge;
    }
}

TEST_F(Ctpt, FormsWithIdsOutsideTheTableAreDropped) {
    open_points();
    for (int id : {-1, -128, 32, 127}) {
        NetForm_ConquestObject f;
        f.conquest_id = int8_t(id);
        f.ratio = 200;
        EXPECT_FALSE(stage_info_on_conquest_form(f)) << id;
    }
    NetForm_ControlPoint cp;
    cp.cpid = 5;  // the demo has points 0..4
    cp.vital = 1;
    EXPECT_FALSE(ctpt_on_control_point_form(cp));
    cp.cpid = -3;
    EXPECT_FALSE(ctpt_on_control_point_form(cp));
    cp.cpid = 0;
    cp.vital = NAN;
    EXPECT_FALSE(ctpt_on_control_point_form(cp));
    EXPECT_FLOAT_EQ(ctpt_point(0)->life, 800000.0f);
}

TEST_F(Ctpt, OccupancyByZones) {
    open_points();
    place(0, {-60, 0, -70});  // inside A's main sphere
    place(1, {-14, 0, 3});    // inside B's first sub-zone (B has no main zone)
    place(2, {0, 0, 0});      // between B's sub-zones: in both (radius 15 from +-15)
    place(3, {60, 0, 80});    // inside C's sub-zone
    place(5, {0, 0, 40});     // near nothing
    players.records[7].pos = {-60, 0, -80};  // in A but not on the field
    // Presence seconds at C: kept for its occupant, started again for a player outside it,
    // untouched for a player not simulated here.
    for (int p : {2, 3, 9}) score_record(p)->point_support[4].seconds = 0.25f;
    frame();
    ControlPointTaskWork* w = ctpt_work();
    EXPECT_EQ(w->player_point[0], 2);
    EXPECT_EQ(w->player_point[1], 3);
    EXPECT_EQ(w->player_point[2], 3);
    EXPECT_EQ(w->player_point[3], 4);
    EXPECT_EQ(w->player_point[5], -1);
    EXPECT_EQ(w->player_point[7], -1);
    EXPECT_EQ(w->local_point, &w->points[2]);
    const ControlPointWork& b = w->points[3];
    EXPECT_EQ(b.occupant_count, 2);
    EXPECT_EQ(b.occupants[0], std::vector<int>{2});
    EXPECT_EQ(b.occupants[1], std::vector<int>{1});
    EXPECT_EQ(b.occupant_mask, (1u << 1) | (1u << 2));
    EXPECT_EQ(stage_info_player_objective(-2), 2);
    // Presence is scored only for the players simulated here.
    EXPECT_GT(score_record(3)->point_support[4].seconds, 0.0f);
    EXPECT_EQ(score_record(2)->point_support[4].seconds, 0.0f);
    EXPECT_EQ(score_record(9)->point_support[4].seconds, 0.25f);
    // Leaving removes the player at the next update.
    place(1, {0, 0, 300});
    frame();
    EXPECT_EQ(w->points[3].occupant_count, 1);
    EXPECT_EQ(w->points[3].occupant_mask, 1u << 2);
}

TEST_F(Ctpt, LostTeamBaseClosesAndCountsNobody) {
    open_points();
    place(0, {-60, 0, -80});
    place(1, {-60, 0, -80});
    frame();
    EXPECT_EQ(ctpt_point(2)->occupant_count, 2);
    conquest(2, -0.2f);  // team 0 loses its base: neutral
    EXPECT_TRUE(ctpt_point(2)->flags & CPF_CLOSED);
    frame();
    EXPECT_EQ(ctpt_point(2)->occupant_count, 0);
    EXPECT_EQ(ctpt_work()->player_point[1], -1);
    conquest(2, 1.0f);  // taken back: stays closed, keeps its owner
    frame();
    EXPECT_TRUE(ctpt_point(2)->flags & CPF_CLOSED);
    EXPECT_EQ(ctpt_entry_owner(*ctpt_point(2)), 0);
    EXPECT_EQ(ctpt_point(2)->occupant_count, 0);
}

TEST_F(Ctpt, AllOwnerAndOrderByDistance) {
    open_points();
    place(0, {60, 0, 70});
    frame();
    ControlPointTaskWork* w = ctpt_work();
    EXPECT_EQ(w->all_owner, -1);  // A team 0, B neutral, C team 1
    EXPECT_EQ(w->owned0, 2);
    EXPECT_EQ(w->owned1, 2);
    EXPECT_EQ(w->order[0], 4);  // C is nearest
    conquest(3, 1.0f);
    conquest(4, 0.0f);
    conquest(4, 1.0f);
    frame();
    EXPECT_EQ(w->all_owner, 0);
}

// A control-point battle's clock starts at its minimum and grows with every home point the
// other team holds, as the game server's limit does; the battle HUD reads the two counts.
TEST_F(Ctpt, HomePointsTakenExtendTheBattleHudsTimeLimit) {
    // The cores, two home points of team 0 and an ordinary neutral point.
    CtptStageData stage;
    const uint32_t flags[5] = {CPF_TEAM0 | CPF_CORE, CPF_TEAM1 | CPF_CORE, CPF_TEAM0 | CPF_HOME, CPF_TEAM0 | CPF_HOME, 0};
    for (int i = 0; i < 5; ++i) {
        ControlPointDef d;
        d.pos = {float(i) * 100.0f, 0, 0};
        d.radius = 10.0f;
        d.flags = flags[i];
        stage.points.push_back(d);
    }
    ctpt_data_install({stage});
    stage_info_task_open();
    ctpt_task_open();
    ASSERT_NE(ctpt_work(), nullptr);
    BattleHudWork w{};
    w.rule.battle_kind = 2;
    w.rule.time = 600;
    w.rule.btl_time_start_ratio = 50;
    w.rule.battle_start_time = 5000;
    w.start_ms = 5000, w.end_ms = 5000 + 600000;  // the rule's end
    w.phase = PHASE_RUNNING;
    struct Step {
        int point;
        float gauge;  // the conquest form's gauge (1 team 0, -1 team 1, 0 neutral)
        int taken;
        uint32_t limit_ms;
        bool changed;  // the update that extends the limit by more than half a second says so
    };
    const Step steps[] = {
        {-1, 0.0f, 0, 300000, false},  // nothing taken: the minimum, half the limit
        {2, -1.0f, 1, 450000, true},   // a home point to team 1
        {4, -1.0f, 1, 450000, false},  // an ordinary point does not count
        {3, -1.0f, 2, 600000, true},   // both: the whole limit
        {2, 0.0f, 1, 450000, false},   // neutral again: not held by the other team
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.point);
        if (s.point >= 0) {
            conquest(s.point, 0.0f);  // through neutral
            conquest(s.point, s.gauge);
        }
        frame();
        EXPECT_EQ(ctpt_count_home_points(-1), 2);
        EXPECT_EQ(ctpt_count_home_points_taken(), s.taken);
        w.flags = 0;
        EXPECT_TRUE(hud_extend_time_limit(&w));
        EXPECT_EQ(w.end_ms - w.start_ms, s.limit_ms);
        EXPECT_EQ(w.time_limit_frames, int32_t(s.limit_ms / 1000 * 60));
        EXPECT_EQ((w.flags & HUD_LIMIT_CHANGED) != 0, s.changed);
    }
    EXPECT_NEAR(w.time_extension_sec, 150.0f, 1e-3f);
    // The demo stage has no home points: its limit stays the rule's.
    close_all_tasks();
    ctpt_data_install(ctpt_data_demo());
    open_points();
    w.end_ms = 5000 + 600000;
    EXPECT_FALSE(hud_extend_time_limit(&w));
    EXPECT_EQ(w.end_ms, 5000u + 600000u);
    // Nor without the control-point task.
    close_all_tasks();
    EXPECT_FALSE(hud_extend_time_limit(&w));
}

TEST_F(Ctpt, ShownGaugeSmoothing) {
    open_points();
    ControlPointWork& b = *ctpt_point(3);
    // No receipt before: the shown gauge jumps.
    frame(4);
    conquest(3, 0.4f);  // smooth_frames = 0 + 4
    EXPECT_EQ(b.smooth_frames, 4);
    frame(3);
    EXPECT_LT(b.shown_gauge, 0.39f);
    frame();
    EXPECT_NEAR(b.shown_gauge, 0.4f, 1e-5f);
    frame(30);
    conquest(3, 0.8f);
    EXPECT_EQ(b.smooth_frames, 10);
}

// An owned point whose loop the sound layer refuses (a sheet without the cue) plays its
// taking cue once, not every update, and the loop is not asked for again until the owner changes.
TEST_F(Ctpt, ARefusedOwnedLoopIsAskedOnceAndItsCueOncePerOwner) {
    rec().refused = {65915, 67074};
    open_points();
    frame(40);
    auto count = [&](const std::vector<int>& v, int cue) { return int(std::count(v.begin(), v.end(), cue)); };
    EXPECT_EQ(count(rec().cues, 65917), 2);  // A and C, owned from the start
    conquest(3, 1.0f);                        // B taken: once more
    frame(30);
    EXPECT_EQ(count(rec().cues, 65917), 3);
    conquest(4, 1.0f);                        // C to the other team: its first update again
    frame(30);
    EXPECT_EQ(count(rec().cues, 65917), 4);
}

TEST_F(Ctpt, LoopsHoldOneHandleEach) {
    open_points();
    frame(9);
    // The points' first ten updates are quiet (the demo's team-1 recon facility loops at once).
    for (int cue : rec().started) EXPECT_EQ(cue, 67201);
    frame(2);
    // A and C owned from the start: one owned loop each; the cores their damage level.
    auto count = [&](int cue) {
        int n = 0;
        for (auto& [h, c] : rec().live_loops) n += c == cue;
        return n;
    };
    EXPECT_EQ(count(65915), 2);
    EXPECT_EQ(count(65548), 2);
    // B taken by team 0: its loop (ring zones: 67074) starts; lost again: released.
    conquest(3, 1.0f);
    frame();
    EXPECT_EQ(count(67074), 1);
    conquest(3, -0.1f);
    frame();
    EXPECT_EQ(count(67074), 0);
    EXPECT_EQ(rec().cues.back(), 65916);
    // C straight from team 1 to team 0: the old handle goes, one new one comes.
    conquest(4, 1.0f);
    frame();
    EXPECT_EQ(count(65915), 2);
    // Core 0 at half life: the level loop is swapped, not added.
    NetForm_ControlPoint cp;
    cp.cpid = 0;
    cp.vital = 400000;
    ASSERT_TRUE(ctpt_on_control_point_form(cp));
    frame();
    EXPECT_EQ(count(65548), 1);
    EXPECT_EQ(count(65550), 1);
    const size_t live = rec().live_loops.size() - size_t(count(67201));
    EXPECT_EQ(live, 4u);
    close_all_tasks();
    EXPECT_TRUE(rec().live_loops.empty());
}

TEST_F(Ctpt, WarningLoopWithFlags12And13) {
    auto data = ctpt_data_demo();
    data[0].points[3].flags |= CPF_WARN_LOOP;
    ctpt_data_install(data);
    open_points();
    frame(12);
    int warn = 0;
    for (auto& [h, c] : rec().live_loops) warn += c == 67073;
    EXPECT_EQ(warn, 1);
    close_all_tasks();
    EXPECT_TRUE(rec().live_loops.empty());
}

}  // namespace

namespace {

// Twenty points on a line, the last with no zone at all; points 0..2 ride on stage
// object 7, which the test moves.
std::vector<CtptStageData> many_points() {
    CtptStageData s;
    for (int i = 0; i < 20; ++i) {
        ControlPointDef d;
        d.pos = {float(i) * 100.0f, 0, 0};
        d.radius = i == 19 ? 0.0f : 10.0f;
        d.flags = i % 2 == 0 ? CPF_TEAM0 : CPF_TEAM1;
        if (i < 3) d.object = 7;
        s.points.push_back(d);
    }
    return {s};
}

TEST_F(Ctpt, TwentyPointsAttachedObjectsAndAZonelessPoint) {
    StgObject& floor = stage_floor(7, {0, 0, 0});
    ctpt_data_install(many_points());
    stage_info_task_open();
    ctpt_task_open();
    ASSERT_EQ(ctpt_work()->point_count, 20);
    move_floor(floor, {0, 0, 500});
    place(0, {100, 0, 500});  // point 1 moved with its object
    place(2, {1900, 0, 0});   // the zoneless point's centre
    frame();
    EXPECT_EQ(ctpt_work()->player_point[0], 1);
    EXPECT_EQ(ctpt_work()->player_point[2], -1);
    EXPECT_FLOAT_EQ(ctpt_point(2)->pos.z, 500.0f);
    // Only points 0..15 travel in the forms.
    NetForm_StageInfo info;
    ASSERT_TRUE(stage_info_fill_form(info));
    EXPECT_EQ(info.nb_controlpoint, 20);
    EXPECT_EQ(info.cp_attr[15], 2);
    NetForm_Situation sit;
    ASSERT_TRUE(stage_info_fill_situation(sit));
    EXPECT_EQ(sit.conquestobject_team[19], 1);
    EXPECT_EQ(sit.conquestobject_ratio[18], 200);
    EXPECT_EQ(sit.conquestobject_team[25], -1);
    EXPECT_FLOAT_EQ(sit.controlpoint_vital[15], 800000.0f);
}

}  // namespace
