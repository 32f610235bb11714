// The event director on the master cabinet against a fake game server that echoes (or
// loses, or delays) the requests: repeats every two seconds until the echo, none after the
// battle ends; the phases, the boss event and a named-robot appearance in order.
#include "enemy/ene_data.h"
#include "ene_boss_fixture.h"
#include "hud/battle_hud.h"
#include "support/test_points.h"

namespace {

class Director : public BossBattle {
protected:
    void SetUp() override {
        BossBattle::SetUp();
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
    }
    void TearDown() override {
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        test_points_close();
        BossBattle::TearDown();
    }
    // The requests (create forms) sent since the last call, by wire kind. The server keeps
    // them and relays what it kept when `echo` is set (a key not above the last is dropped).
    int take(int wire_kind, bool echo) {
        int n = 0;
        for (const NetForm_EneTerm* t : wire.of<NetForm_EneTerm>(wire.sent)) {
            if (!(t->flag & 1)) continue;
            if (t->kind_ == wire_kind) ++n;
            held.push_back(*t);
            last[t->kind_ & 7] = *t;
        }
        wire.sent.clear();
        if (!echo) return n;
        for (NetForm_EneTerm& t : held)
            if (t.term > server_key) {
                server_key = t.term;
                receive(t);
            }
        held.clear();
        return n;
    }
    std::vector<NetForm_EneTerm> held;
    int server_key = 0;
    NetForm_EneTerm last[8];
};

struct EchoCase {
    const char* name;
    int echo_at;    // frame of the echo; -1 lost
    int over_at;    // frame the battle ends; -1 never
    int requests;   // opening requests in five seconds
};

TEST_F(Director, OpeningRequestRepeatsUntilEchoed) {
    const EchoCase cases[] = {
        {"echo at once", 0, -1, 1},
        {"lost echo", -1, -1, 3},
        {"late echo", 180, -1, 2},
        {"battle ends", -1, 60, 1},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ene_manager_end();
        ene_manager_begin(nullptr);
        ene_set_current_group_table(&table);
        server_key = 0;
        held.clear();
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        wire.sent.clear();
        int n = 0;
        for (int i = 0; i < 300; ++i) {
            if (i == c.over_at) battle_hud_work().flags |= HUD_BATTLE_OVER;
            boss_frame();
            n += take(1, c.echo_at >= 0 && i >= c.echo_at);
        }
        EXPECT_EQ(n, c.requests);
    }
}

TEST_F(Director, PhasesThenBossEventEachOnce) {
    EXPECT_EQ(ene_phase_word(), -1);   // the map's phase word: no event yet
    boss_frame();
    ASSERT_EQ(take(1, true), 1);
    EXPECT_EQ(last[1].term, 1);
    boss_frame(10);
    EXPECT_EQ(take(2, true), 0);   // no main phase while the opening runs
    EXPECT_EQ(ene_phase_word(), 1);
    // The opening finishes with success: the main phase starts twelve seconds later.
    NetForm_EneTerm done = last[1];
    done.flag = 1 | 8 | 16;
    done.finished = wire.now;
    receive(done);
    boss_frame();
    ASSERT_EQ(take(2, false), 1);
    EXPECT_EQ(last[2].term, 2);
    EXPECT_EQ(last[2].start, wire.now + 12000);
    boss_frame(119);
    EXPECT_EQ(take(2, false), 0);
    boss_frame();
    EXPECT_EQ(take(2, true), 1);   // repeated after two seconds, then echoed
    boss_frame(200);
    EXPECT_EQ(take(2, true), 0);
    wire.now += 12000;
    boss_frame(3);
    ASSERT_EQ(boss().state, 3);
    EXPECT_EQ(ene_phase_word(), 2);
    // The boss's vital runs out: one boss event, now, for the parameter's forty seconds.
    boss().vital = 0;
    boss_frame();
    ASSERT_EQ(take(4, true), 1);
    EXPECT_EQ(last[4].term, 3);
    EXPECT_EQ(last[4].time, 40);
    EXPECT_EQ(last[4].sub_kind, 0);
    boss_frame(300);
    EXPECT_EQ(take(4, true), 0);
    EXPECT_EQ(boss().state, 4);
}

TEST_F(Director, NamedRobotAppearanceIsPendingThenRequestedOnce) {
    // Two control points in front of the boss (it faces -z), one behind and far.
    test_points_open({{Vec3{0, 0, -50}}, {Vec3{10, 0, -150}, 1}, {Vec3{0, 0, 500}}});
    event(1, 1, 0, 30, wire.now - 60000);
    finish(1, 1, 0, 30, wire.now - 60000);
    event(2, 2, 0, 0, wire.now);
    server_key = 2;
    boss_frame(3);
    ASSERT_EQ(boss().state, 3);
    wire.now += 61000;
    boss_frame();
    const EneDirectorState& d = ene_director();
    ASSERT_EQ(d.pending_kind, 1);
    const int cp = d.control_point;
    EXPECT_TRUE(cp == 0 || cp == 1);   // the point behind and far away is never chosen
    EXPECT_EQ(ene_status_block().pending_kind, 1);   // published for the replicas
    // The map counts down to it at its point, and no other.
    uint32_t due = 0;
    EXPECT_TRUE(ene_pending_request_at(cp, &due));
    EXPECT_EQ(due, wire.now + 5000);
    EXPECT_FALSE(ene_pending_request_at(1 - cp, &due));
    EXPECT_FALSE(ene_list_has_active_key(cp));
    EXPECT_EQ(take(3, true), 0);
    wire.now += 5000;
    boss_frame();
    ASSERT_EQ(take(3, true), 1);
    EXPECT_EQ(last[3].sub_kind, 1);
    EXPECT_EQ(last[3].cpid, cp);
    EXPECT_EQ(last[3].time, 60);
    EXPECT_EQ(d.pending_kind, 0);
    EXPECT_FALSE(ene_pending_request_at(cp, &due));
    for (int i = 0; i < 10; ++i) {
        wire.now += 1000;
        boss_frame();
    }
    EXPECT_EQ(take(3, true), 0);   // one named robot at a time
}

// The object appearances ask the battle's own stage row for their blocks (B for kind 2, C for
// kind 3, D for kind 4): a file with a row for stage 0 alone offers them on stage 0 and not
// on a stage it has no row for.
TEST_F(Director, ObjectAppearancesReadTheBattleStagesBlocks) {
    EneData data;
    EneStageRow row;
    row.stage = 0;
    row.has_b = row.has_d = true;
    row.b.count = 1;
    data.stages.push_back(row);
    ene_data_install(&data);
    event(1, 1, 0, 30, wire.now - 60000);
    finish(1, 1, 0, 30, wire.now - 60000);
    event(2, 2, 0, 0, wire.now);
    boss_frame(3);
    ene_data_set_context_override(true, 0, 0);
    EXPECT_TRUE(ene_appearance_allowed(2, -1, true));
    EXPECT_FALSE(ene_appearance_allowed(3, -1, true));  // no block C (and not stage mode 1)
    EXPECT_TRUE(ene_appearance_allowed(4, -1, true));
    ene_data_set_context_override(true, 7, 0);
    EXPECT_FALSE(ene_appearance_allowed(2, -1, true));
    EXPECT_FALSE(ene_appearance_allowed(4, -1, true));
    ene_data_set_context_override(false, 0, 0);
    ene_data_install(nullptr);
}

}  // namespace
