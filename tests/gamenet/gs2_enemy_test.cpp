// The enemy side of a co-op battle on the battle server: only the master's
// reports count, spawn requests follow a wrapping sequence number and a cost
// budget, a host that never answers times out, term objects are numbered
// without wrapping, and terms end by their rules.
#include "gs2_fixture.h"

using namespace gsm;

namespace {

class GsEnemy : public GsField {
protected:
    void SetUp() override {
        GsField::SetUp();
        start(3);
        ASSERT_TRUE(battle()->enemy_state.active);
        ASSERT_EQ(battle()->enemy_state.players_team, 0);
        ASSERT_EQ(team_of(a), 0);
        ASSERT_EQ(team_of(b), 0);
        master = gs->master;
        ASSERT_TRUE(master == a || master == b);
        master_station = station_of(master);
        other = master == a ? b : a;
        other_station = station_of(other);
    }
    void request(uint32_t station, int pid, uint8_t count, std::initializer_list<int32_t> ids, int max_cost = 30) {
        NetForm_EneReq r;
        int n = 0;
        for (int32_t id : ids) r.eneid[n++] = id;
        r.num = int8_t(n);
        r.count = count;
        r.max_cost = int8_t(max_cost);
        deliver(r, station, pid);
    }
    void add_term(int number, int kind, int sub_kind, int total, int16_t time = 60) {
        NetForm_EneTerm t;
        t.flag = 0x01;
        t.term = uint8_t(number);
        t.kind_ = uint8_t(kind);
        t.sub_kind = uint8_t(sub_kind);
        t.obj_total = uint8_t(total);
        t.time = time;
        t.start = gs_get_server_time();
        t.cpid = 2;
        deliver(t, master_station, master);
    }
    int master = -1, other = -1;
    uint32_t master_station = 0, other_station = 0;
};

TEST_F(GsEnemy, RequestSequenceWrapsAsSerialNumbers) {
    const struct {
        uint8_t last, count;
        bool accepted;
    } table[] = {{250, 5, true}, {250, 100, true}, {250, 249, false}, {0, 126, true}, {0, 127, false}, {10, 10, true}};
    int32_t id = 1;  // class 1 enemies
    for (const auto& c : table) {
        battle()->enemy_state.request_seq = c.last;
        request(master_station, master, c.count, {(id += 8)});
        EXPECT_EQ(battle()->enemy_state.request_seq, c.accepted ? c.count : c.last) << int(c.last) << "->" << int(c.count);
    }
    // Only the master's own station counts.
    const size_t before = battle()->enemy_state.requests.size();
    battle()->enemy_state.request_seq = 0;
    request(other_station, other, 1, {0x1001});
    request(other_station, master, 1, {0x1009});  // names the master from another station
    EXPECT_EQ(battle()->enemy_state.requests.size(), before);
    EXPECT_EQ(battle()->enemy_state.request_seq, 0);
}

TEST_F(GsEnemy, CostBudgetHostChoiceAndTimeOut) {
    EnemyBattleState& e = battle()->enemy_state;
    e.total_cost = 4;
    request(master_station, master, 1, {0x10 /* class 0, cost 3 */, 0x21 /* class 1, cost 1 */}, 6);
    ASSERT_EQ(e.requests.size(), 1u);
    EXPECT_EQ(e.requests[0].eneid, 0x21);
    EXPECT_EQ(e.total_cost, 5);
    const int host = e.requests[0].host;
    EXPECT_EQ(host, std::min(a, b));  // equal costs: the lowest place
    EXPECT_EQ(battle()->players[host].enemy_cost, 1);
    const auto told = to_slot<NetForm_EneNotify>(host);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->kind_, 0);
    EXPECT_EQ(told[0]->eneid, 0x21);
    // The host never answers: after 10 s it is told so and the cost comes back.
    run(9900);
    EXPECT_EQ(e.requests.size(), 1u);
    run(300);
    EXPECT_TRUE(e.requests.empty());
    EXPECT_EQ(e.total_cost, 4);
    EXPECT_EQ(battle()->players[host].enemy_cost, 0);
    const auto out = to_slot<NetForm_EneNotify>(host);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]->kind_, 1);
}

TEST_F(GsEnemy, SpawnReportOnlyFromTheHostAndLeavingHostRemovesIt) {
    EnemyBattleState& e = battle()->enemy_state;
    request(master_station, master, 1, {0x31});
    ASSERT_EQ(e.requests.size(), 1u);
    const int host = e.requests[0].host;
    const uint32_t host_station = station_of(host);
    const uint32_t stranger = host_station == kA ? kB : kA;
    NetForm_EneNotify n;
    n.eneid = 0x31;
    n.kind_ = 2;
    deliver(n, stranger, slot_of(stranger));
    EXPECT_EQ(e.requests[0].state, 1);
    deliver(n, host_station, host);
    EXPECT_EQ(e.requests[0].state, 2);
    const auto running = room<NetForm_EneNotify>();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->kind_, 4);
    // The host leaves: everyone hears the enemy is gone and the cost is returned.
    sender.sent.clear();
    battle()->member_left(host);
    EXPECT_TRUE(e.requests.empty());
    EXPECT_EQ(e.total_cost, 0);
    const auto gone = room<NetForm_EneNotify>();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0]->kind_, 5);
}

// An enemy robot (class 0) rides a place of its own. Reported in play by its host, it keeps
// that place past the request's time-out, and the next robot is given another; one never
// reported loses its place at the time-out; the retired notice frees it.
TEST_F(GsEnemy, AnEnemyRobotHoldsItsPlaceFromItsReportToItsRetirement) {
    EnemyBattleState& e = battle()->enemy_state;
    request(master_station, master, 1, {0x40});
    ASSERT_EQ(e.requests.size(), 1u);
    const int host = e.requests[0].host, first = e.requests[0].bot;
    ASSERT_GE(first, 0);
    EXPECT_NE(first, a);
    EXPECT_NE(first, b);
    EXPECT_TRUE(gs->users.members[first].present && gs->users.members[first].is_bot);
    NetForm_EneNotify n;
    n.eneid = 0x40;
    n.kind_ = 2;
    n.bot_pid = first;
    deliver(n, station_of(host), host);
    EXPECT_EQ(e.requests[0].state, 2);
    run(10300);
    ASSERT_EQ(e.requests.size(), 1u) << "a robot in play timed out";
    EXPECT_TRUE(gs->users.members[first].present);
    // The next robot, never reported: another place, free again at its time-out.
    request(master_station, master, 2, {0x48});
    ASSERT_EQ(e.requests.size(), 2u);
    const int second = e.requests[1].bot;
    EXPECT_NE(second, first);
    run(10300);
    ASSERT_EQ(e.requests.size(), 1u);
    EXPECT_FALSE(gs->users.members[second].present);
    EXPECT_TRUE(gs->users.members[first].present);
    // Retired: its place is free.
    n.kind_ = 3;
    deliver(n, station_of(host), host);
    EXPECT_TRUE(e.requests.empty());
    EXPECT_FALSE(gs->users.members[first].present);
}

TEST_F(GsEnemy, TermObjectsCountWithoutWrapAndDownsEndTheTerm) {
    add_term(1, 3, 2, 2);
    EnemyTerm* t = term_find(*battle(), 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(battle()->enemy_state.kind3_cp_mask, 1u << 2);
    add_term(1, 3, 2, 2);  // not above the current term
    EXPECT_EQ(battle()->enemy_state.terms.size(), 1u);
    const int32_t id1 = (1 << 23) | 5, id2 = (1 << 23) | 13;
    const struct {
        int32_t eneid;
        uint8_t objcnt;
        uint32_t station;
        bool added;
    } objs[] = {{id1, 2, 0, false}, {id1, 1, 1, false}, {id1, 1, 0, true}, {id1, 2, 0, false}, {id2, 2, 0, true}};
    for (const auto& o : objs) {
        NetForm_EneObj f;
        f.eneid = o.eneid;
        f.objcnt = o.objcnt;
        f.term = 1;
        f.vital = 10.0f;
        const size_t before = t->objects.size();
        deliver(f, o.station ? other_station : master_station, o.station ? other : master);
        EXPECT_EQ(t->objects.size(), before + (o.added ? 1 : 0)) << int(o.objcnt);
    }
    EXPECT_EQ(t->last_objcnt, 2);
    t->last_objcnt = 255;
    NetForm_EneObj wrap;
    wrap.eneid = (1 << 23) | 21;
    wrap.objcnt = 0;
    wrap.term = 1;
    deliver(wrap, master_station, master);
    EXPECT_EQ(t->objects.size(), 2u);
    // Two downs end the term with the result bit.
    for (int32_t id : {id1, id2}) {
        NetForm_EneDamage d;
        d.eneid = id;
        d.damage = 20.0f;
        deliver(d, other_station, other);
    }
    EXPECT_EQ(t->downed, 2);
    run(40);
    EXPECT_EQ(t->term.flag & 0x18, 0x18);
    const auto sent = room<NetForm_EneTerm>();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()->obj_downed, 2);
}

TEST_F(GsEnemy, DeathsHitThePlayersCoreOnly) {
    gs->setting.rule.cp_player_damage_ratio = 10;
    NetForm_DeadPlayer2 d;
    d.suspect = -1;
    deliver(d, kA, a);
    const ControlPointRecord* core = core_of(*battle(), 0);
    ASSERT_NE(core, nullptr);
    EXPECT_FLOAT_EQ(core->vital, 10000.0f - 5200.0f);
    EXPECT_FLOAT_EQ(battle()->teams[0].vital, 0.48f);
    // A control-point hit on the enemy core is scaled by the boss's ratio.
    battle()->enemy_state.boss.ap_ratio = 0.5f;
    NetForm_DamageControlPoint h;
    h.cpid = 1;
    h.damage = 100.0f;
    deliver(h, kB, b);
    EXPECT_FLOAT_EQ(core_of(*battle(), 1)->vital, 10000.0f - 50.0f);
    h.cpid = 16;  // not a point of this stage
    deliver(h, kB, b);
    EXPECT_FLOAT_EQ(core_of(*battle(), 1)->vital, 10000.0f - 50.0f);
}

TEST_F(GsEnemy, KindFourTermEndsAtItsTimeAndEnemySituationCarriesTheTerms) {
    add_term(2, 4, 0, 0, 3);
    run(2800);
    EnemyTerm* t = term_find(*battle(), 2);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->term.flag & 0x08);
    run(400);
    EXPECT_EQ(t->term.flag & 0x18, 0x18);
}

// How a raid ends: the battle term's clock running out with the boss's side standing is the
// players' win (a held defence, not decisive); the enemy core destroyed is their decisive
// win; their own core destroyed is the enemies' win, decisive while the enemies' gauge is
// above 0.6, and only then is the battle term marked with its result bit.
TEST_F(GsEnemy, TheRaidEndsByTheBattleTermsClockOrByACoreDestroyed) {
    enum class End { clock, enemy_core, players_core };
    const struct {
        const char* name;
        End end;
        float enemy_damage;  // taken off the enemies' core (10000) before the end
        int factor, winner, decisive, result_bit;
    } cases[] = {
        {"the clock runs out, the boss standing", End::clock, 0.0f, 1, 0, 0, 0},
        {"the clock runs out, the boss's core worn down", End::clock, 6000.0f, 1, 0, 0, 0},
        {"the enemies' core destroyed", End::enemy_core, 10000.0f, 0, 0, 0x04, 0},
        {"the players' core destroyed, the enemies whole", End::players_core, 0.0f, 0, 1, 0x04, 0x10},
        {"the players' core destroyed, the enemies worn down", End::players_core, 5000.0f, 0, 1, 0, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {  // each raid on a fresh server
            TearDown();
            SetUp();
        }
        gs->setting.rule.cp_player_damage_ratio = 10;  // a death takes 5200 off the players' core
        battle()->enemy_state.boss.ap_ratio = 1.0f;
        add_term(1, 2, 0, 0, 3);  // the battle term: 3 s
        run(100);
        if (c.enemy_damage > 0.0f) {
            NetForm_DamageControlPoint h;
            h.cpid = 1;
            h.damage = c.enemy_damage;
            deliver(h, kB, b);
            run(20);
        }
        if (c.end == End::players_core) {
            for (int i = 0; i < 2; ++i) {
                NetForm_DeadPlayer2 d;
                d.suspect = -1;
                deliver(d, kA, a);
            }
        }
        if (c.end == End::clock) {
            run(2600);
            ASSERT_EQ(battle()->battle_phase, 2) << "ended before the battle term's time";
        }
        for (int i = 0; i < 60 && battle()->battle_phase == 2; ++i) run(20);
        ASSERT_EQ(battle()->battle_phase, 3);
        const NetForm_GameResult& r = battle()->result;
        EXPECT_EQ(r.factor, c.factor);
        EXPECT_EQ(r.winner, c.winner);
        EXPECT_EQ(r.flag & 0x04, c.decisive);
        const auto sent = room<NetForm_GameResult>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->winner, c.winner);
        EnemyTerm* t = term_find(*battle(), 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->term.flag & 0x18, 0x08 | c.result_bit);
    }
}

}  // namespace
