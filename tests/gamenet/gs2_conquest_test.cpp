// Capture, repair and team aether on the battle server's virtual clock: gauges
// filling at the stage's speed with their events, domination and core damage,
// continuous and one-shot repair with revival, and the gates of battle kind 6.
#include <cmath>

#include "gs2_fixture.h"

using namespace gsm;

namespace {

class GsConquest : public GsField {
protected:
    float gauge(int area) { return battle()->conquest_objects[area].gauge; }
    // Team 0 fills upwards, team 1 downwards.
    float toward(int team, float g) { return team == 0 ? g : -g; }
};

TEST(GsGauge, ByteMapsTheEndsAndZeroExactly) {
    const struct {
        float g;
        int byte;
    } table[] = {{1.0f, 200}, {1.5f, 200}, {-1.0f, 0}, {0.0f, 100}, {0.004f, 101}, {-0.004f, 99},
                 {0.999f, 199}, {-0.999f, 1}, {0.5f, 150}, {-0.25f, 75}, {NAN, 100}};
    for (const auto& c : table) EXPECT_EQ(gauge_byte(c.g), c.byte) << c.g;
    EXPECT_FLOAT_EQ(gauge_from_byte(200), 1.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(0), -1.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(100), 0.0f);
    EXPECT_FLOAT_EQ(gauge_from_byte(150), 0.5f);
}

TEST_F(GsConquest, PointFillsAtTheStageSpeedAndAwardsTheCapture) {
    start(0, [](NetForm_GameRule& r, NetForm_GameOption&) { r.cp_conquest_damage = 1000; });
    const int ta = team_of(a), tb = team_of(b);
    ASSERT_NE(ta, tb);
    ASSERT_EQ(battle()->control_points.size(), 3u);
    EXPECT_EQ(battle()->cores[0], 0);
    EXPECT_EQ(battle()->cores[1], 1);
    EXPECT_FLOAT_EQ(battle()->cp_params.decisive_vital, 0.75f);
    report(kA, 2);
    run(1000);
    EXPECT_NEAR(toward(ta, gauge(2)), 0.5f, 0.03f);  // 0.5 per second for one player
    EXPECT_EQ(battle()->conquest_objects[2].team, -1);
    run(1300);
    EXPECT_FLOAT_EQ(toward(ta, gauge(2)), 1.0f);
    EXPECT_EQ(battle()->conquest_objects[2].team, ta);
    EXPECT_EQ(battle()->teams[ta].points_held, 2);  // its core and the point
    const auto ev = room<NetForm_AriseEvent>();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]->factor, 6);
    EXPECT_EQ(ev[0]->subject, a);
    EXPECT_EQ(ev[0]->pid, a);
    EXPECT_EQ(ev[0]->object, 2);
    EXPECT_EQ(ev[0]->param, 100);
    const auto co = room<NetForm_ConquestObject>();
    ASSERT_FALSE(co.empty());
    EXPECT_EQ(co.back()->conquest_id, 2);
    EXPECT_EQ(co.back()->ratio, ta == 0 ? 200 : 0);
    // Holding the only capturable point: the losing core takes the held-point damage.
    const float core_before = battle()->control_points[size_t(battle()->cores[tb])].vital;
    run(3000);
    const float lost = core_before - battle()->control_points[size_t(battle()->cores[tb])].vital;
    EXPECT_GE(lost, 2000.0f);
    EXPECT_LE(lost, 4000.0f);
    EXPECT_NEAR(battle()->teams[tb].vital, battle()->control_points[size_t(battle()->cores[tb])].vital / 10000.0f, 1e-6);
    // Equal presence leaves the gauge where it is.
    report(kB, 2);
    const float g = gauge(2);
    run(1000);
    EXPECT_FLOAT_EQ(gauge(2), g);
}

// The gauge still moving when the clock runs out: the room hears where it stopped before
// the result, not where the last fifth-of-a-second send left it.
TEST_F(GsConquest, TheGaugeAtTheEndIsSentBeforeTheResult) {
    NetForm_StageInfo si = three_points();
    si.cp_conquer_speed = 0.2f;
    start(0, {}, si, 3);
    report(kA, 2);
    for (int i = 0; i < 400 && battle()->battle_phase == 2; ++i) run(20);
    ASSERT_EQ(battle()->battle_phase, 3);
    const float end = gauge(2);
    ASSERT_GT(std::fabs(end), 0.1f);
    ASSERT_LT(std::fabs(end), 1.0f);
    gs->flush_room();
    int last_ratio = -1;
    bool result_after = false;
    for (const SentForm& m : sender.flat()) {
        if (m.form->kind() == NetForm_GameResult::KIND) result_after = true;
        if (m.destination != kNetDestRoomEach || m.form->kind() != NetForm_ConquestObject::KIND) continue;
        const auto* f = static_cast<const NetForm_ConquestObject*>(m.form.get());
        if (f->conquest_id == 2) last_ratio = f->ratio, result_after = false;
    }
    EXPECT_EQ(last_ratio, gauge_byte(end));
    EXPECT_TRUE(result_after) << "the area's last form went out after the result";
}

TEST(GsTime, DeadlinesHoldAcrossTheClockWrap) {
    EXPECT_TRUE(time_reached(10u, 0xFFFFFFF0u));   // the clock wrapped past the deadline
    EXPECT_FALSE(time_reached(0xFFFFFFF0u, 10u));  // the deadline lies beyond the wrap
    EXPECT_TRUE(time_reached(500u, 500u));
}

TEST_F(GsConquest, ItemAndPlayerOfTheSameNumberBothWeigh) {
    start();
    const int ta = team_of(a);
    NetForm_SetItem si;
    si.id = uint32_t(a);  // an item whose id equals its owner's place
    si.vital = 5.0f;
    si.conquer_pw = 10;
    deliver(si, kA, a);
    report(kA, 2);
    NetForm_UpdateItem2 mv;
    mv.id = uint32_t(a);
    mv.conquest_id = 2;
    deliver(mv, kA, a);
    const ConquestArea& area = battle()->conquest_objects[2];
    EXPECT_EQ(area.occupants[ta].count, 2);
    report(kA, -1);
    EXPECT_EQ(area.occupants[ta].count, 1);
    EXPECT_EQ(area.occupants[ta].entries[0].item, true);
    run(2100);  // the item alone (weight 1) still captures
    EXPECT_EQ(area.team, ta);
}

TEST_F(GsConquest, DominationRewardsEverySevenSeconds) {
    start();
    const int ta = team_of(a);
    report(kA, 2);
    run(2100);
    ASSERT_EQ(battle()->conquest_objects[2].team, ta);
    sender.sent.clear();
    run(15000);
    int domination = 0;
    for (const NetForm_AriseEvent* e : room<NetForm_AriseEvent>())
        if (e->factor == 26) {
            ++domination;
            EXPECT_EQ(e->subject, a);
        }
    EXPECT_EQ(domination, 2);
}

TEST_F(GsConquest, KindFourCoreLosesByPointsHeldEverySecond) {
    start(4);
    const int tb = team_of(b);
    report(kA, 2);
    run(2100);
    const float before = battle()->control_points[size_t(battle()->cores[tb])].vital;
    run(4000);
    const float lost = before - battle()->control_points[size_t(battle()->cores[tb])].vital;
    EXPECT_NEAR(lost, 4 * 450.0f, 450.0f);  // 300 x 1.5 per point held, once a second
}

TEST_F(GsConquest, ReportedAreaOutsideTheFieldIsIgnored) {
    start();
    report(kA, 100);
    report(kB, -7);
    run(200);
    EXPECT_EQ(battle()->players[a].conquest_index, -1);
    EXPECT_EQ(battle()->players[b].conquest_index, -1);
    // A bad capture speed in the stage set-up is replaced.
    EXPECT_FLOAT_EQ(battle()->cp_params.conquer_speed, 0.5f);
}

TEST_F(GsConquest, RepairersShareTheLimitAndRevivalTakesTheChargeTime) {
    start(0, [](NetForm_GameRule&, NetForm_GameOption& o) { o.repair_limit = 15; });
    NetForm_SetPlant sp;
    sp.pltid = 0x600;
    sp.vital = 100.0f;
    sp.revive_vital_ratio = 40;
    sp.revive_charge_time = 5;
    deliver(sp, kA, a);
    ServerPlant* p = plant_find(*battle(), 0x600);
    ASSERT_NE(p, nullptr);
    p->vital = 50.0f;
    // Two repairers at 10 and 20 per second: 15 per second between them, each credited 15.
    for (uint32_t st : {kA, kB}) {
        NetForm_RepairEvent re;
        re.kind_ = 2;
        re.sequence = 0;
        re.target = 0x600;
        re.pid_ = int8_t(slot_of(st));
        re.vital_param = st == kA ? 10.0f : 20.0f;
        re.repair_param = 1.0f;
        deliver(re, st, slot_of(st));
    }
    sender.sent.clear();
    run(2000);
    EXPECT_NEAR(p->vital, 80.0f, 0.6f);
    float credited[2] = {0, 0};
    for (const NetForm_RepairEvent* e : room<NetForm_RepairEvent>()) {
        EXPECT_GE(e->duration, 1);
        if (e->pid_ == a) credited[0] += e->repair_param;
        if (e->pid_ == b) credited[1] += e->repair_param;
    }
    EXPECT_NEAR(credited[0], 30.0f, 2.0f);
    EXPECT_NEAR(credited[1], 30.0f, 2.0f);
    // Destroyed: one repairer at revival rate 1 brings it back at 40 after 5 s.
    NetForm_RepairEvent stop;
    stop.kind_ = 2;
    stop.sequence = 3;
    stop.target = 0x600;
    stop.pid_ = int8_t(b);
    deliver(stop, kB, b);
    p->vital = 0.0f;
    p->repair.repairers[a].repair_rate = 0.0f;
    p->repair.repairers[a].points = 0.0f;  // what the last step had not reported yet
    sender.sent.clear();
    run(4900);
    EXPECT_FLOAT_EQ(p->vital, 0.0f);
    run(200);
    EXPECT_FLOAT_EQ(p->vital, 40.0f);
    float points = 0;
    for (const NetForm_RepairEvent* e : room<NetForm_RepairEvent>())
        if (e->pid_ == a) points += e->repair_param;
    EXPECT_NEAR(points, 40.0f, 0.5f);
    bool told = false;
    for (const NetForm_AriseEvent4* e : room<NetForm_AriseEvent4>()) told |= e->subject == a && e->param == 0x600;
    EXPECT_TRUE(told);
}

TEST_F(GsConquest, DamageHoldPausesRepair) {
    start(0, [](NetForm_GameRule&, NetForm_GameOption& o) { o.damage_time = 3; });
    NetForm_SetPlant sp;
    sp.pltid = 0x610;
    sp.vital = 100.0f;
    deliver(sp, kA, a);
    NetForm_DamagePlant d;
    d.pltid = 0x610;
    d.damage = 50.0f;
    deliver(d, kB, b);
    ServerPlant* p = plant_find(*battle(), 0x610);
    EXPECT_FLOAT_EQ(p->vital, 50.0f);
    NetForm_RepairPlant one;
    one.pltid = 0x610;
    one.duration = 500;
    one.vital_param = 10.0f;
    deliver(one, kA, a);
    EXPECT_FLOAT_EQ(p->vital, 50.0f);  // paused: relayed unchanged
    NetForm_RepairEvent re;
    re.kind_ = 2;
    re.sequence = 0;
    re.target = 0x610;
    re.pid_ = int8_t(a);
    re.vital_param = 10.0f;
    re.repair_param = 1.0f;
    deliver(re, kA, a);
    run(2800);
    EXPECT_FLOAT_EQ(p->vital, 50.0f);
    run(1200);
    EXPECT_GT(p->vital, 55.0f);
}

// A master's state report overtaken by a later damage report: its stale vitality does not
// raise the server's record, nor bring a destroyed plant back to take damage again; its team
// and action are taken.
TEST_F(GsConquest, StaleStateReportNeitherRaisesNorRevivesAPlant) {
    start();
    NetForm_SetPlant sp;
    sp.pltid = 0x611;
    sp.vital = 100.0f;
    deliver(sp, kA, a);
    ServerPlant* p = plant_find(*battle(), 0x611);
    ASSERT_NE(p, nullptr);
    const struct {
        float damage, report, expect;  // report < 0: no state report after the damage
    } steps[] = {{80.0f, 100.0f, 20.0f}, {20.0f, 20.0f, 0.0f}, {10.0f, -1.0f, 0.0f}};
    for (const auto& st : steps) {
        NetForm_DamagePlant d;
        d.pltid = 0x611;
        d.damage = st.damage;
        d.vital = -1.0f;
        deliver(d, kB, b);
        if (st.report >= 0.0f) {
            NetForm_UpdatePlant u;
            u.pltid = 0x611;
            u.vital = st.report;
            u.team = 1;
            u.action = 7;
            deliver(u, kA, a);
        }
        EXPECT_FLOAT_EQ(p->vital, st.expect) << st.damage;
    }
    EXPECT_EQ(p->team, 1);
    EXPECT_EQ(p->action, 7);
}

TEST_F(GsConquest, HappeningWindowSetsTheCaptureFactor) {
    start();
    const uint32_t since_start = gs_get_server_time() - gs_get_game_rule().battle_start_time;
    const struct {
        int8_t id, kind;
        uint16_t start;
        uint8_t time, param;
    } set[] = {{1, 1, uint16_t(since_start / 1000 + 3), 3, 50}, {2, 1, 0, 0, 90}};  // the second is already over
    for (const auto& h : set) {
        NetForm_SetHappening f;
        f.id = h.id;
        f.kind_ = h.kind;
        f.start = h.start;
        f.time = h.time;
        f.param = h.param;
        deliver(f, kA, a);
    }
    run(1000);
    EXPECT_FLOAT_EQ(battle()->happening_factor, 0.0f);
    EXPECT_TRUE(happening_find(*battle(), 2)->finished);
    run(2000);
    EXPECT_FLOAT_EQ(battle()->happening_factor, 0.5f);
    EXPECT_EQ(happening_find(*battle(), 1)->run_state, 1);
    run(3000);
    EXPECT_FLOAT_EQ(battle()->happening_factor, 0.0f);
    EXPECT_TRUE(happening_find(*battle(), 1)->finished);
}

TEST_F(GsConquest, GatesBankTheGatePointsAndGiveTheBonus) {
    start(6,
          [](NetForm_GameRule&, NetForm_GameOption& o) {
              o.gate_close_time[0] = 295;
              o.gate_close_time[1] = 290;
              o.gate_close_time[2] = 0;
              o.gate_bonus = 50;
          },
          three_points(), 300);
    GsmBattle* bt = battle();
    bt->teams[0].aether_gate = 31;
    bt->teams[1].aether_gate = 30;
    bt->teams[1].aether_total = 9990;
    run(6000);
    EXPECT_EQ(bt->gate_index, 1);
    EXPECT_EQ(bt->teams[0].aether_total, 81);
    EXPECT_EQ(bt->teams[1].aether_total, 9999);
    EXPECT_EQ(bt->teams[0].aether_gate, 0);
    EXPECT_TRUE(bt->gate_just_closed);
    // Deposits right after a gate closed are not taken.
    NetForm_TeamAether ta;
    ta.kind_ = 0;
    ta.point[0] = ta.point[1] = 5;
    deliver(ta, kA, a);
    EXPECT_EQ(bt->teams[team_of(a)].aether_gate, 0);
    bt->teams[0].aether_gate = 30;
    bt->teams[1].aether_gate = 30;
    bt->teams[1].aether_total = 100;
    run(5000);
    EXPECT_EQ(bt->gate_index, 2);
    EXPECT_EQ(bt->teams[0].aether_total, 111);  // equal gate points: no bonus
    EXPECT_EQ(bt->teams[1].aether_total, 130);
    int closes = 0;
    for (const NetForm_TeamAether* f : room<NetForm_TeamAether>()) closes += f->kind_ == 3;
    EXPECT_EQ(closes, 2);
}

}  // namespace
