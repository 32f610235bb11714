// The team situation: census over eight players and the real control points (base areas by
// the robots' positions), the base alarm of the stage objects, control-point presence, and
// the phase rule by table.
#include "bot_fixture.h"
#include "bot/behave/bot_behave.h"
#include "bot/bot_team.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "objective/aether.h"
#include "stgobj/stgobj.h"

namespace {

class BotTeam : public BotCoreFixture {};

TEST_F(BotTeam, CensusCountsAndMarks) {
    players.records[1].flags &= ~pflag::BOT;   // one human on team 0
    players.records[7].state = 6;              // out of play: not counted
    players.records[2].pos = Vec3{5, 0, 0};    // a defender at home (team 0's base area)
    players.records[5].pos = Vec3{-5, 0, 0};   // an attacker of team 1 in team 0's base
    players.records[3].pos = Vec3{100, 0, 0};   // inside the middle point
    bot_team_census();
    const BotTeamData& d = bot_team_data();
    const BotTeamBlock& t0 = d.team[0];
    const BotTeamBlock& t1 = d.team[1];
    EXPECT_EQ(t0.humans, 1);
    EXPECT_EQ(t0.bots, 3);
    EXPECT_EQ(t0.members, 4);
    EXPECT_EQ(t1.members, 3);
    EXPECT_EQ(t0.defenders, 1);
    EXPECT_EQ(t1.attackers, 1);
    EXPECT_EQ(t0.points_held, 1);   // its base point
    // The base points are found once: the nearest point and its distance plus radius.
    EXPECT_EQ(t0.base_point, 0);
    EXPECT_FLOAT_EQ(t0.base_radius, 20.0f);
    EXPECT_EQ(d.player[3].near_point, 2);
    EXPECT_TRUE(d.player[3].flags & BPE_IN_NEAR_POINT);
    EXPECT_FALSE(d.player[7].flags & BPE_ACTIVE);
    EXPECT_EQ(d.point_total, 3);

    // A player inside both base radii gets bits 3 and 4.
    stage.points[1].pos[0] = 40;
    stage.install();
    bot_team_data_reset();
    players.records[0].pos = Vec3{20, 0, 0};
    bot_team_census();
    const uint32_t f = bot_team_data().player[0].flags;
    EXPECT_TRUE(f & BPE_OWN_RADIUS);
    EXPECT_TRUE(f & BPE_OTHER_RADIUS);

    // Presence: the first point whose area holds the robot counts it for its team.
    bot_cp_presence_count();
    EXPECT_EQ(bot_team_data().cp_presence[0][0], 2);   // player 0 and the defender at home
    EXPECT_EQ(bot_team_data().cp_presence[2][0], 1);
}

TEST_F(BotTeam, BaseAlarmAndAlert) {
    players.records[5].pos = Vec3{-5, 0, 0};   // in team 0's base area
    StgObject base;                            // team 0's base object stands: its alarm
    base.kind = 0;
    base.team = 0;
    BotTestStage::stage_objects().objects.push_back(base);
    bot_team_census();
    bot_team_census();
    EXPECT_EQ(bot_team_data().team[0].base_alarm_ticks, 2);
    players.records[5].pos = Vec3{170, 0, 15};   // the attackers left: the alarm and the alert stop
    bot_team_alert(0);
    bot_team_census();
    EXPECT_EQ(bot_team_data().team[0].base_alarm_ticks, 0);
    EXPECT_EQ(bot_alert_timer(0), 0);
}

TEST_F(BotTeam, PhaseRuleByTable) {
    struct Case {
        int time_left;
        float gauge_t, gauge_u;
        int att_t, def_t, att_u, def_u;
        int alert_t, alarm_t;
        int bots_t, humans_t;
        int phase;
    };
    const int ten_s = int(nominal_fps * 10);
    const Case cases[] = {
        {100, 0.6f, 0.3f, 3, 0, 0, 1, 0, 0, 4, 0, 3},   // leading, own attackers outnumber twice
        {100, 0.6f, 0.3f, 2, 0, 0, 1, 0, 0, 4, 0, 2},   // leading, own attackers outnumber
        {100, 0.6f, 0.3f, 0, 1, 3, 0, 0, 0, 4, 0, 5},   // leading, overrun at home
        {100, 0.6f, 0.3f, 0, 1, 2, 0, 0, 0, 4, 0, 4},   // leading, outnumbered at home
        {100, 0.6f, 0.3f, 0, 0, 0, 0, 5, 0, 4, 0, 5},   // leading and pressed (alert)
        {100, 0.6f, 0.3f, 0, 0, 0, 0, 0, 0, 4, 0, 1},   // leading, quiet: the ordinary rule
        {100, 0.1f, 0.5f, 0, 0, 0, 0, 0, 0, 4, 0, 3},   // trailing, quiet
        {100, 0.1f, 0.5f, 0, 0, 1, 0, 0, 0, 4, 0, 5},   // trailing, attacked
        {300, 0.6f, 0.3f, 3, 0, 0, 1, 0, 0, 4, 0, 1},   // not the last 120 s
        {300, 0.5f, 0.5f, 0, 5, 1, 0, 0, ten_s + 1, 4, 0, 5},   // pressed for over 10 s
        {300, 0.5f, 0.5f, 0, 5, 1, 0, 0, ten_s, 4, 0, 4},       // pressed, few attackers
        {300, 0.2f, 0.01f, 0, 0, 0, 0, 0, 0, 4, 0, 2},  // the other team's gauge nearly empty
        {300, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 1, 3, 7},   // more humans than bots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected phase " << c.phase << " time " << c.time_left);
        BotTeamData d;
        d.time_left = c.time_left;
        d.point_total = 3;
        d.team[0].team_gauge = c.gauge_t;
        d.team[1].team_gauge = c.gauge_u;
        d.team[0].attackers = c.att_t;
        d.team[0].defenders = c.def_t;
        d.team[1].attackers = c.att_u;
        d.team[1].defenders = c.def_u;
        d.team[0].alert = c.alert_t;
        d.team[0].base_alarm_ticks = c.alarm_t;
        d.team[0].bots = c.bots_t;
        d.team[0].humans = c.humans_t;
        EXPECT_EQ(bot_team_phase_rule(0, d), c.phase);
    }
    // The point rule: the opponents hold one point and the team all but one.
    BotTeamData d;
    d.time_left = 300;
    d.point_total = 4;
    d.team[1].points_held = 1;
    d.team[0].points_held = 3;
    EXPECT_EQ(bot_team_phase_rule(0, d), 2);
    EXPECT_EQ(bot_team_phase_rule(2, d), 0);
}

TEST_F(BotTeam, PhasesNeedAnAssignedBot) {
    bot_team_phases();
    EXPECT_EQ(bot_team_phase(0), 0);
    bot_work_assign(0, 1, bot_work_take_free());
    bot_team_census();
    bot_team_phases();
    EXPECT_EQ(bot_team_phase(0), 1);   // bots outnumber humans, nothing pressing
    EXPECT_EQ(bot_team_phase(1), 1);
}

}  // namespace

namespace {

class BotTeamCoop : public BotCoreFixture {};

TEST_F(BotTeamCoop, ALockOnTheBossMarksTheRobot) {
    game_flow().play_type = 7;
    // The lock target is an enemy id: the boss's (kind 2, category 2) marks the robot, a zako
    // unit's (kind 1) does not, nor does a received lock on player 2 (a player number).
    players.records[1].target_handle = 0xB0000002u;
    players.records[2].target_handle = 0xB1048801u;
    players.records[5].target_handle = 0xB0000002u;
    players.records[0].net_lockon = 2;
    players.records[3].pos = Vec3{200, 0, 5};   // team 0's robot in the other base area
    bot_team_census();
    const BotTeamData& d = bot_team_data();
    EXPECT_TRUE(d.player[1].flags & BPE_LOCK_ENEMY);
    EXPECT_FALSE(d.player[2].flags & BPE_LOCK_ENEMY);
    EXPECT_FALSE(d.player[0].flags & BPE_LOCK_ENEMY);
    // Without team bases a lock counts as a defender, the other base area as an attacker.
    EXPECT_EQ(d.team[0].defenders, 1);
    EXPECT_EQ(d.team[0].attackers, 1);
    EXPECT_EQ(d.team[1].defenders, 1);
}

TEST_F(BotTeamCoop, InspectPointsFollowTheControlPointsInBattleKindsFiveAndSix) {
    for (int kind : {0, 5, 6}) {
        battle_setup().rule.battle_kind = kind;
        bot_inspect_points_build();
        EXPECT_EQ(bot_inspect_point_count(), kind == 0 ? 0 : 3) << kind;
    }
    ASSERT_NE(bot_inspect_point(2), nullptr);
    EXPECT_FLOAT_EQ(bot_inspect_point(2)->radius, 20.0f);
    EXPECT_EQ(bot_inspect_point(2)->source, 2);
    stage.points[2].pos[2] = 33;           // the point moves: the census refreshes the entry
    stage.install();
    bot_team_census();
    EXPECT_FLOAT_EQ(bot_inspect_point(2)->position[2], 33.0f);
    EXPECT_EQ(bot_inspect_point(3), nullptr);
}

// A field object of the first kind list standing still where a test puts it.
class StillObject : public AetherObj {
public:
    Vec3 at;
    StillObject(int32_t k, Vec3 p) : at(p) { key = k; }
    bool update(int32_t) override { return false; }
    bool get_position(Vec3& out) const override { return out = at, true; }
    void get_matrix(Mat4& out) const override { mat_identity(out); }
};

// The field objects become inspect points after the control points: farthest from the points
// first, one of two within 20 m dropped, at most ten; the bots' knowledge reads them as its
// search points, and a control point's area is reached while the census finds the robot in it.
TEST_F(BotTeamCoop, InspectPointsOfTheFieldObjectsAreTheKnowledgesSearchPoints) {
    battle_setup().rule.battle_kind = 6;
    stage.field_objects.push_back({{0, 0, 400}, 1});   // the field-object task runs
    stage.install();
    std::list<AetherObj*>& first = aether_manager()->lists[0];
    first.push_back(new StillObject(11, Vec3{50, 0, 0}));      // 50 m from points 0 and 2
    first.push_back(new StillObject(12, Vec3{150, 0, 30}));    // 58 m from points 1 and 2
    first.push_back(new StillObject(13, Vec3{152, 0, 30}));    // 2 m from object 12, nearer a point
    first.push_back(new StillObject(14, Vec3{101, 0, 0}));     // at point 2
    bot_inspect_points_build();
    ASSERT_EQ(bot_inspect_point_count(), 6);
    const int32_t order[3] = {12, 11, 14};
    for (int i = 0; i < 3; ++i) {
        const BotInspectPoint* p = bot_inspect_point(3 + i);
        EXPECT_EQ(p->source, order[i]) << i;
        EXPECT_FLOAT_EQ(p->radius, 5.0f);
        EXPECT_FLOAT_EQ(p->sight, 40.0f);
    }
    EXPECT_FLOAT_EQ(bot_inspect_point(3)->position[1], 2.0f);   // raised by 2
    EXPECT_FLOAT_EQ(bot_inspect_point(0)->sight, 0.0f);
    for (int k = 0; k < 12; ++k) first.push_back(new StillObject(20 + k, Vec3{-500.0f - 30.0f * float(k), 0, 0}));
    bot_inspect_points_build();
    ASSERT_EQ(bot_inspect_point_count(), 3 + 10);
    EXPECT_EQ(bot_inspect_point(3)->source, 31);   // the farthest
    EXPECT_EQ(bot_inspect_point(12)->source, 22);

    BotSearchPoint sp;
    ASSERT_EQ(bot_know_search_point_count(), 13);
    ASSERT_TRUE(bot_know_search_point(2, &sp));
    EXPECT_EQ(sp.area_key, 2);
    EXPECT_FLOAT_EQ(sp.radius, 20.0f);
    EXPECT_FLOAT_EQ(sp.sight, 0.0f);
    EXPECT_FALSE(bot_know_search_point(13, &sp));
    players.records[3].pos = Vec3{100, 0, 0};   // inside point 2
    bot_team_census();
    EXPECT_TRUE(bot_know_area_reached(3, 2));
    EXPECT_FALSE(bot_know_area_reached(3, 1));
    EXPECT_FALSE(bot_know_area_reached(4, 2));
}

}  // namespace
