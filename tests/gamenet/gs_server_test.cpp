// The battle server with fake members: the mode sequence from set-up to battle
// end, the master choice, admission and time-outs, team assignment and bot
// placement, the relay and the refusal of forged requests.
#include <algorithm>
#include <set>

#include "base/rand.h"
#include "gamenet/local_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_server.h"
#include "gs_fixture.h"

using namespace gsm;

namespace {

std::vector<int> modes_announced(const CaptureSender& s) {
    std::vector<int> out;
    for (const NetForm_GameServerStatus* f : s.of<NetForm_GameServerStatus>(kNetDestRoomAll)) out.push_back(f->current_mode);
    return out;
}

class GsServer : public GsFixture {
protected:
    // Two members in a plain battle of `seconds`, running once the stage set-up is in.
    void start_battle(int seconds = 60) {
        set_rule(kA, [&](NetForm_GameRule&, NetForm_GameOption& o) { o.normal_time = seconds; });
        enter(kA);
        enter(kB);
        step();
        ASSERT_EQ(gs->mode_index, 4);
        NetForm_StageInfo si;
        deliver(si, kA, slot_of(kA));
        step();
        ASSERT_EQ(gs_battle_mode()->battle_phase, 2);
        // Both start playing: the finish wait then waits for their finish reports.
        for (uint32_t st : {kA, kB}) {
            NetForm_Player p;
            deliver(p, st, slot_of(st));
            ASSERT_EQ(gs_battle_mode()->players[slot_of(st)].state, 2);
        }
        step(40);
    }
    void finish_players() {
        for (uint32_t st : {kA, kB}) {
            NetForm_Player p;
            p.flag = 0x40000000u;
            deliver(p, st, slot_of(st));
        }
    }
};

TEST_F(GsServer, ModeSequenceRunsFromSetUpToBattleEndAndResult) {
    step();
    EXPECT_EQ(gs->mode_index, 0);  // no setting, no members: start-up waits
    start_battle(60);
    EXPECT_EQ(gs->master, 0);
    EXPECT_EQ(gs->setting.rule.time, 60);
    // Both members got their answer at their own slot.
    for (uint32_t st : {kA, kB}) {
        const auto r = sender.of<NetForm_GameInResponse>(slot_of(st));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0]->cli_spid, st);
        EXPECT_EQ(r[0]->result, 0);
    }
    run(59000, 500);
    EXPECT_TRUE(sender.of<NetForm_GameResult>(kNetDestRoomEach).empty());
    run(2000, 500);
    const auto res = sender.of<NetForm_GameResult>(kNetDestRoomEach);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->factor, 1);  // time limit
    EXPECT_EQ(res[0]->hdr_flag & 0x02, 0x02);
    EXPECT_EQ(gs_battle_mode()->battle_phase, 3);
    finish_players();
    step();
    EXPECT_EQ(gs->mode_index, 5);
    EXPECT_EQ(modes_announced(sender), (std::vector<int>{4, 5}));
    EXPECT_EQ(gs->round_count, 1u);
    EXPECT_EQ(gs->setting.rule.battle_id, 1);
    EXPECT_EQ(gs->users.member_count, 0);  // the round end empties the slots
    EXPECT_EQ(gs->master, -1);
}

TEST_F(GsServer, FinishWaitEndsAfterThreeSecondsWithoutReports) {
    start_battle(1);
    for (int i = 0; i < 200 && gs_battle_mode()->battle_phase != 3; ++i) run(20, 20);
    ASSERT_EQ(gs_battle_mode()->battle_phase, 3);
    run(2800, 100);
    EXPECT_EQ(gs->mode_index, 4);
    run(400, 100);
    EXPECT_EQ(gs->mode_index, 5);
}

TEST_F(GsServer, RuleAndOptionPairOnlyFromOneStationAndInboxStaysBounded) {
    NetForm_GameRule r;
    NetForm_GameOption o;
    for (uint32_t i = 0; i < 100; ++i) deliver(r, 0x20000000u + i);
    deliver(o, kB);
    EXPECT_FALSE(gs->setting.valid);
    EXPECT_LE(gs->setting.rule_inbox.size(), size_t(kInboxMax));
    deliver(r, kB);
    EXPECT_TRUE(gs->setting.valid);
    EXPECT_TRUE(gs->setting.rule_inbox.empty());
}

TEST_F(GsServer, MasterIsTheFastestReadyMemberBelowTheLimit) {
    struct Case {
        uint32_t rtt[3];
        int master;
    };
    const Case cases[] = {
        {{70000, 30000, 50000}, 1},  // smallest below 60 ms
        {{40000, 40000, 90000}, 0},  // a tie goes to the lowest slot
        {{60000, 80000, 70000}, 0},  // none qualifies: the first player slot
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA);
        const uint32_t st[3] = {kA, kB, kC};
        for (uint32_t s : st) enter(s);
        gs->users_admit_step(0);
        gs->users_admit_step(1);
        gs->users_admit_step(2);
        for (int i = 0; i < 3; ++i) {
            NetForm_Ping2 p;
            p.average_rtt = c.rtt[i];
            deliver(p, st[i], slot_of(st[i]));
            gs->users.members[slot_of(st[i])].ready = true;
        }
        step();
        EXPECT_EQ(gs->master, c.master) << c.rtt[0] << "," << c.rtt[1] << "," << c.rtt[2];
        // An acknowledgement from another station than the master's changes nothing.
        NetForm_Master ack;
        ack.master = int8_t(gs->master);
        ack.flag = 0x002;
        deliver(ack, c.master == 1 ? kA : kB);
        EXPECT_EQ(gs->master_flags, 0x154u);
        deliver(ack, st[c.master]);
        EXPECT_EQ(gs->master_flags, 0x156u & ~0x001u);
    }
}

TEST_F(GsServer, SilentMemberTimesOutThoughTheRoomIsNeverRegistered) {
    set_rule(kA);
    enter(kA);
    enter(kB);
    step();
    ASSERT_EQ(gs->users.member_count, 2);
    ASSERT_FALSE(gs->room_registered);
    alive.clear();
    // A keeps pinging, B never does.
    for (int t = 0; t < 12; ++t) {
        NetForm_Ping2 p;
        deliver(p, kA, slot_of(kA));
        run(1000, 100);
    }
    EXPECT_GE(slot_of(kA), 0);
    EXPECT_LT(slot_of(kB), 0);
    EXPECT_EQ(gs->users.member_count, 1);
    EXPECT_FALSE(sender.of<NetForm_LeavePlayer>(kNetDestRoomEach).empty());
}

// Behind the loop-back sender (local mode, the fallback, offline play) the cabinet sends
// no pings; its pilot must survive the entry wait, the loading and a battle whose running
// reports have not started yet.
TEST_F(GsServer, LoopBackMemberIsNeverRemovedForSilence) {
    gsm::gs_server_remove();
    LocalSender local;
    ASSERT_TRUE(local.join_distributor());
    gs = gsm::gs_server_install(&local);
    const uint32_t st = LocalSender::kSpid;
    set_rule(st, [](NetForm_GameRule&, NetForm_GameOption& o) { o.normal_time = 60; });
    enter(st);
    alive.clear();
    run(30000, 100);  // no pings: the 10 s silence limit passes three times over
    ASSERT_GE(slot_of(st), 0);
    EXPECT_EQ(gs->users.member_count, 1);
    // Into the battle: the battle mode arms its shorter timer, still without any report.
    NetForm_StageInfo si;
    deliver(si, st, slot_of(st));
    run(20000, 100);
    EXPECT_EQ(gs->mode_index, 4);
    EXPECT_GE(slot_of(st), 0);
    gsm::gs_server_remove();
    gs = nullptr;
}

TEST_F(GsServer, EntryRequestsAreRefusedBeyondTheLimits) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) { r.max_client = 2; });
    enter(kA);
    enter(kB);
    enter(kC);  // third player: max_client reached
    EXPECT_EQ(gs->users.joined_count, 2);
    enter(kA);  // again before admission: a re-entry without may_reenter
    const auto refused = sender.of<NetForm_GameInResponse>(kNetDestReply);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0]->src_spid, kC);
    EXPECT_EQ(refused[0]->result, 8);
    EXPECT_EQ(refused[1]->src_spid, kA);
    // A forged entry naming another station is not taken at all.
    NetForm_GameIn5 in;
    deliver(in, kC, -1, 0x10000009);
    EXPECT_EQ(gs->users.joined_count, 2);
}

TEST_F(GsServer, PlayersTakeOnlyThePlacesTheClientsShow) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) {
        r.max_player = 24;
        r.max_client = 24;
        r.battle_kind = 5;  // one team: the team limit is max_player
    });
    alive.clear();
    for (uint32_t i = 0; i < 21; ++i) enter(0x30000000u + i);
    step();
    EXPECT_EQ(gs->users.member_count, kPlayerSlots);
    for (int s = kPlayerSlots; s < kSlots; ++s) EXPECT_FALSE(gs->occupied(s));
    run(9000, 250);  // eight attempts a second apart, then refused
    EXPECT_EQ(gs->find_joined(0x30000000u + 20), -1);
    EXPECT_EQ(sender.of<NetForm_GameInResponse>(kNetDestReply).size(), 1u);
}

// ---- teams and bots ----

TEST_F(GsServer, WholeRoomAssignmentBalancesEveryMemberCount) {
    for (int max_player : {2, 5, 8}) {
        for (int n = 1; n <= max_player; ++n) {
            TearDown();
            SetUp();
            game_srand(uint32_t(n * 31 + max_player));
            set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption&) {
                r.max_player = int8_t(max_player);
                r.max_client = int8_t(max_player);
            });
            for (int i = 0; i < n; ++i) enter(0x40000000u + uint32_t(i), i * 7 % 46);
            for (int j = 0; j < kUsers; ++j) gs->users_admit_step(j);
            ASSERT_EQ(gs->users.member_count, n);
            gs->assign_teams();
            const int t0 = gs->team_count(0), t1 = gs->team_count(1);
            EXPECT_EQ(t0 + t1, n) << "max " << max_player << " members " << n;
            EXPECT_LE(std::abs(t0 - t1), 1) << "max " << max_player << " members " << n;
            EXPECT_TRUE(gs->teams_assigned);
        }
    }
}

TEST_F(GsServer, WishesAreGrantedWhileTheTeamHasRoom) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) { r.max_player = 4; });
    const uint32_t st[4] = {kB, kC, 0x10000004, 0x10000005};
    for (uint32_t s : st) enter(s);
    for (int j = 0; j < kUsers; ++j) gs->users_admit_step(j);
    ASSERT_EQ(gs->users.member_count, 4);
    for (uint32_t s : st) {
        NetForm_GameOption o;
        o.team = 0;  // everyone wishes team 0
        deliver(o, s);
    }
    gs->assign_teams();
    EXPECT_EQ(gs->team_count(0), 2);  // half of max_player
    EXPECT_EQ(gs->team_count(1), 2);
}

TEST_F(GsServer, RankRatingTable) {
    const int cases[][2] = {{-3, 1}, {0, 1}, {30, 31}, {31, 31}, {32, 32}, {33, 32}, {34, 33}, {35, 33}, {36, 34}, {99, 34}};
    for (const auto& c : cases) EXPECT_EQ(gs_rank_rating(c[0]), c[1]) << c[0];
}

TEST_F(GsServer, TeamForEntryByBattleKind) {
    struct Case {
        int kind;
        int wish;
        int kind3_team;
        int expected;  // -2: balanced (0 or 1)
    };
    const Case cases[] = {
        {0, 1, -1, 1}, {0, -1, -1, -2}, {2, 0, -1, 0}, {6, -1, -1, -2}, {3, 1, 0, 1},
        {3, -1, 1, 0}, {4, -1, -1, -1}, {4, 1, -1, 1}, {5, 1, -1, 0}, {9, 1, -1, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption& o) {
            r.battle_kind = int8_t(c.kind);
            o.team = int8_t(c.wish);
        });
        gs->kind3_team = c.kind3_team;
        enter(kA);
        const int j = gs->find_joined(kA);
        ASSERT_GE(j, 0);
        const int t = gs->team_for_entry(j);
        if (c.expected == -2) EXPECT_TRUE(t == 0 || t == 1) << c.kind;
        else EXPECT_EQ(t, c.expected) << "kind " << c.kind << " wish " << c.wish;
    }
}

TEST_F(GsServer, KindOneFixesTheFirstEntrantsTeamForTheRound) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) { r.battle_kind = 1; });
    for (uint32_t s : {kA, kB, kC}) enter(s);
    step();
    const int t = gs->users.members[0].team;
    for (int s = 0; s < 3; ++s) EXPECT_EQ(gs->users.members[s].team, t);
}

TEST_F(GsServer, BotsFillTheBattleByTable) {
    struct Case {
        int players, max_player, max_bot, bots;
    };
    const Case cases[] = {
        {1, 8, 4, 3},  // the bot that would reach max_bot with equal teams is not added
        {2, 8, 4, 4},
        {3, 4, 8, 1},  // max_player limits
        {2, 8, 0, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption& o) {
            r.max_player = int8_t(c.max_player);
            r.max_client = int8_t(c.max_player);
            r.max_bot = int8_t(c.max_bot);
            o.start_intvl = 0;
        });
        std::vector<uint32_t> st;
        for (int i = 0; i < c.players; ++i) {
            st.push_back(0x50000000u + uint32_t(i));
            enter(st.back());
        }
        alive = st;
        step();
        ASSERT_EQ(gs->mode_index, 4);
        NetForm_StageInfo si;
        deliver(si, st[0], slot_of(st[0]));
        for (uint32_t s : st) gs->users.members[slot_of(s)].ready = true;
        // Each requested bot is confirmed by its host, as a cabinet does.
        for (int t = 0; t < 40; ++t) {
            run(1000, 250);
            for (int s = 0; s < kSlots; ++s) {
                BattleUser& b = gs->users.members[s];
                if (!b.present || !b.is_bot || b.state != 1) continue;
                NetForm_GameIn5 in;
                in.flag = 1;
                deliver(in, b.spid(), s);
            }
        }
        EXPECT_EQ(gs->bot_count(), c.bots) << c.players << "/" << c.max_player << "/" << c.max_bot;
        EXPECT_LE(std::abs(gs->team_count(0) - gs->team_count(1)), 1);
        EXPECT_LE(gs->users.member_count, c.max_player);
        for (int s = 0; s < kSlots; ++s) {
            if (gs->occupied(s) && gs->users.members[s].is_bot) {
                EXPECT_EQ(gs->users.members[s].state, 2);
            }
        }
    }
}

TEST_F(GsServer, HostWithTwentyThreeBotsIsNeverChosen) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) { r.max_bot = 8; });
    enter(kA);
    enter(kB);
    step();
    gs->battle_started = true;
    for (uint32_t s : {kA, kB}) gs->users.members[slot_of(s)].ready = true;
    gs->users.members[slot_of(kA)].bots_hosted = 23;
    run(4000, 500);
    ASSERT_TRUE(gs->add_bot_step() || gs->bot_count() > 0);
    step(40);
    for (int s = 0; s < kSlots; ++s) {
        if (gs->occupied(s) && gs->users.members[s].is_bot) {
            EXPECT_EQ(gs->users.members[s].spid(), kB);
        }
    }
    const auto d = sender.of<NetForm_DispatchBot>(kNetDestRoomEach);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0]->cli_spid, kB);
    EXPECT_EQ(d[0]->dispatch_, 0);
}

// ---- relay and forged requests ----

TEST_F(GsServer, RelayGoesToTheRoomBundleItsReliableBitNames) {
    start_battle();
    sender.sent.clear();
    NetForm_Shot2 shot;
    shot.time_stamp = 4321;
    shot.hdr_flag = 0x04;
    deliver(shot, kB, slot_of(kB));
    NetForm_Bullet bullet;
    bullet.hdr_flag = 0;
    deliver(bullet, kB, slot_of(kB));
    NetForm_Hit hit;
    hit.hdr_flag = 0x06;  // already marked: relayed unchanged
    deliver(hit, kB, slot_of(kB));
    NetForm_StartScouter scouter;  // not a relayed kind
    deliver(scouter, kB, slot_of(kB));
    step(40);
    int reliable = 0, unreliable = 0;
    for (const SentForm& s : sender.sent) {
        // Everything goes to the room; nothing is answered to the sender or its slot.
        EXPECT_EQ(s.destination, kNetDestRoomEach);
        if (s.form->kind() == NetForm_Multi::KIND) ++reliable;
        if (s.form->kind() == NetForm_UdpMulti::KIND) ++unreliable;
    }
    EXPECT_EQ(reliable, 1);
    EXPECT_EQ(unreliable, 1);
    const auto shots = sender.of<NetForm_Shot2>(kNetDestRoomEach);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->hdr_flag, 0x06);
    EXPECT_EQ(shots[0]->pid, slot_of(kB));
    EXPECT_EQ(shots[0]->src_spid, kB);
    EXPECT_EQ(shots[0]->time_stamp, 4321u);
    const auto bullets = sender.of<NetForm_Bullet>(kNetDestRoomEach);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0]->hdr_flag, 0x02);
    ASSERT_EQ(sender.of<NetForm_Hit>(kNetDestRoomEach).size(), 1u);
    EXPECT_EQ(sender.of<NetForm_Hit>(kNetDestRoomEach)[0]->hdr_flag, 0x06);
    EXPECT_TRUE(sender.of<NetForm_StartScouter>(kNetDestRoomEach).empty());
    // Nothing from a station outside the room, nor under another station's id.
    sender.sent.clear();
    deliver(shot, kC, 0);
    deliver(shot, kC, slot_of(kA), kA);
    step(40);
    EXPECT_TRUE(sender.of<NetForm_Shot2>(kNetDestRoomEach).empty());
}

TEST_F(GsServer, PlayerReportsAreTakenOnlyFromTheOwningStation) {
    start_battle();
    sender.sent.clear();
    NetForm_Player p;
    p.pts_battle = 40;
    deliver(p, kA, slot_of(kB));  // A reporting for B
    step(40);
    EXPECT_TRUE(sender.of<NetForm_Player>(kNetDestRoomEach).empty());
    EXPECT_EQ(gs_battle_mode()->players[slot_of(kB)].last_player.pts_battle, 0);
    deliver(p, kB, slot_of(kB));
    step(40);
    EXPECT_EQ(sender.of<NetForm_Player>(kNetDestRoomEach).size(), 1u);
    EXPECT_EQ(gs_battle_mode()->players[slot_of(kB)].last_player.pts_battle, 40);
    EXPECT_EQ(gs_battle_mode()->players[slot_of(kB)].state, 2);
}

TEST_F(GsServer, ForgedServerRequestsAreDropped) {
    start_battle();
    struct Case {
        uint32_t station, claimed;
        int pid_of;  // the station whose slot the request names
    };
    const Case forged[] = {
        {kC, 0, 0},   // a station outside the room
        {kC, kA, 0},  // another station's id in the form
        {kB, 0, 0},   // a member naming another member's slot
    };
    for (const Case& c : forged) {
        NetForm_GameServerRequest rq;
        rq.request = 2;
        deliver(rq, c.station, slot_of(kA), c.claimed);
        step(20);
        EXPECT_FALSE(gs_battle_mode()->request2_pending) << std::hex << c.station;
    }
    EXPECT_TRUE(sender.of<NetForm_GameResult>(kNetDestRoomEach).empty());
    // Time-out switch for another's slot: refused as well.
    NetForm_GameServerRequest off;
    off.request = 4;
    off.param8 = 0;
    deliver(off, kB, slot_of(kA));
    EXPECT_TRUE(gs->users.members[slot_of(kA)].timeout_active);
    NetForm_GameServerRequest rq;
    rq.request = 2;
    deliver(rq, kA, slot_of(kA));
    step(20);
    const auto res = sender.of<NetForm_GameResult>(kNetDestRoomEach);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->factor, 3);
}

TEST_F(GsServer, DownsCountForTheDownersTeamAndSelfDownsAnnounce) {
    start_battle();
    GsmBattle* b = gs_battle_mode();
    const int a = slot_of(kA), bb = slot_of(kB);
    ASSERT_NE(gs->users.members[a].team, gs->users.members[bb].team);
    sender.sent.clear();
    NetForm_DownPlayer2 d;
    d.suspect = int8_t(a);
    deliver(d, kB, bb);  // A downed B
    NetForm_DownPlayer self;
    self.suspect = int8_t(bb);
    deliver(self, kB, bb);  // B downed itself
    NetForm_DownPlayer none;
    none.suspect = -1;
    deliver(none, kB, bb);  // relayed, nothing counted
    step(40);
    EXPECT_EQ(b->teams[gs->users.members[a].team].downs, 1u);
    EXPECT_EQ(b->teams[gs->users.members[bb].team].downs, 0u);
    const auto ev = sender.of<NetForm_AriseEvent>(kNetDestRoomEach);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]->factor, 5);
    EXPECT_EQ(ev[0]->subject, bb);
    EXPECT_EQ(ev[0]->object, bb);
    EXPECT_EQ(sender.of<NetForm_DownPlayer>(kNetDestRoomEach).size(), 2u);
}

}  // namespace

namespace {

TEST_F(GsServer, TakeOverReplaysSettingAndMembersAndKeepsTheBattleClock) {
    NetForm_GameRule rule;
    rule.max_player = 8;
    rule.max_client = 8;
    rule.battle_id = 6;
    rule.time = 120;
    rule.battle_start_time = 30000;
    rule.src_spid = kA;
    NetForm_GameOption option;
    option.normal_time = 120;
    option.team = -1;
    option.src_spid = 0x7777;  // pairs with the rule whatever it says
    NetForm_Master master;
    master.flag = 0x0AB;
    const uint32_t before = gs->server_time();
    gs->seeding = true;
    gs_replay_game_setting(rule, option, master, 50000);
    EXPECT_TRUE(gs->setting.valid);
    EXPECT_TRUE(gs->seeded);
    EXPECT_EQ(gs->round_count, 6u);
    EXPECT_EQ(gs->master_flags, 0x0ABu);
    EXPECT_GE(gs->server_time(), before + 50000);  // continues from the lost server's clock
    struct Member {
        int slot;
        uint32_t station;
        bool bot;
        int team;
    };
    const Member members[] = {{0, kA, false, 1}, {3, kA, true, 0}, {30, kA, false, 0}};
    for (const Member& m : members) {
        NetForm_EntryPlayer5 e;
        e.pid = int8_t(m.slot);
        e.src_spid = m.station;
        e.flag = m.bot ? 1 : 0;
        e.team = int8_t(m.team);
        e.count = 4;
        NetForm_Player p;
        p.pid = int8_t(m.slot);
        gs_replay_member(p, e);
    }
    gs->seeding = false;
    EXPECT_EQ(gs->users.member_count, 2);  // slot 30 is out of range
    EXPECT_TRUE(gs->users.members[0].ready);
    EXPECT_EQ(gs->users.members[0].team, 1);
    EXPECT_TRUE(gs->users.members[3].is_bot);
    EXPECT_EQ(gs->users.members[3].state, 2);
    EXPECT_EQ(gs->users.joined_count, 1);
    // The battle that starts after the take-over keeps the replayed time and start.
    gs->start_battle();
    EXPECT_EQ(gs->setting.rule.time, 120);
    EXPECT_EQ(gs->setting.rule.battle_start_time, 30000u);
    gs->end_round(0);
    EXPECT_FALSE(gs->seeded);
}

TEST_F(GsServer, WatchersAndLeavingFollowTheStationsOwnEntries) {
    set_rule(kA);
    enter(kA);
    step();
    enter(kA, 0, 0x02);  // a watcher request from a cabinet that entered as a player
    EXPECT_EQ(sender.of<NetForm_GameInResponse>(kNetDestReply).size(), 1u);
    enter(kC, 0, 0x02);
    step();
    const auto w = sender.of<NetForm_GameInResponse>(32);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->cli_spid, kC);
    EXPECT_EQ(gs->users.watcher_count, 1);
    // A GameOut naming A's slot from another station leaves A in place.
    NetForm_GameOut out;
    deliver(out, kC, slot_of(kA));
    EXPECT_GE(slot_of(kA), 0);
    deliver(out, kA, slot_of(kA));
    EXPECT_LT(slot_of(kA), 0);
    EXPECT_EQ(gs->users.joined_count, 1);  // the watcher stays
    EXPECT_FALSE(gs->room_emptied);
}

}  // namespace

namespace {

TEST_F(GsServer, AnteroomEndsTheRoundOnceEnoughPlayersEnter) {
    set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption& o) {
        r.num_cli_end_anteroom = 3;
        o.flag = 0x8;  // anteroom requested
        o.anteroom_time = 300;
    });
    ASSERT_EQ(gs->phase, 0);
    ASSERT_NE(gs->setting.rule.flag & 0x8000, 0);
    enter(kA);
    enter(kB);
    step();
    ASSERT_EQ(gs->mode_index, 4);
    EXPECT_EQ(gs->setting.rule.time, 300);  // an anteroom round
    step();
    for (uint32_t st : {kA, kB}) {
        NetForm_Player p;
        deliver(p, st, slot_of(st));
    }
    alive.push_back(kC);
    enter(kC);
    run(200);
    EXPECT_LT(slot_of(kC), 0);  // nobody is admitted once the anteroom ends
    const auto res = sender.of<NetForm_GameResult>(kNetDestRoomEach);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->factor, 2);
    for (uint32_t st : {kA, kB}) {
        NetForm_Player p;
        p.flag = 0x40000000u;
        deliver(p, st, slot_of(st));
    }
    step();
    EXPECT_EQ(gs->mode_index, 5);
    step();
    // The round end closed the anteroom; C, still waiting, is admitted and the next
    // battle starts with the extra start delay.
    EXPECT_GE(slot_of(kC), 0);
    EXPECT_EQ(gs->mode_index, 4);
    EXPECT_EQ(gs->phase, 2);
    EXPECT_EQ(gs->phase_prev, 1);
    EXPECT_EQ(gs->setting.rule.flag & 0x8000, 0);
    EXPECT_EQ(gs->setting.rule.time, 60);
    EXPECT_GE(gs->setting.rule.battle_start_time, gs->server_time() + 4900);
}

}  // namespace
