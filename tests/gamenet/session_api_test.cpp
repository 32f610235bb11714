// The network session: clock and timers, bundles, the session task with the loop-back
// sender, the set-up receiver, the battle clock and the ping manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/debugflags.h"
#include "base/log.h"
#include "base/rand.h"
#include "base/task.h"
#include "base/version.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "gamenet/extimage.h"
#include "gamenet/game_setup.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/lifecycle.h"
#include "gamenet/local_sender.h"
#include "gamenet/net_cli.h"
#include "gamenet/net_bundle.h"
#include "gamenet/net_clock.h"
#include "platform/window.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/venuecheck.h"
#include "kulib/kulib.h"
#include "netform/forms.h"
#include "support/scoped_imports.h"
#include "core/platstart.h"
#include "venue/cabinet.h"
#include "venue/lfs_wire.h"
#include "venue/venue_service.h"
#include "venue/venue_util.h"

namespace {

// ---- a virtual base timer ---------------------------------------------------------------

uint64_t g_virtual_us = 1000ull * 1000000ull;
void virtual_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_virtual_us / 1000000u);
    *us = int32_t(g_virtual_us % 1000000u);
}
void memnet_timer(int64_t* s, int32_t* us) {
    *s = int64_t(MemNet::now_us() / 1000000u);
    *us = int32_t(MemNet::now_us() % 1000000u);
}

TEST(NetClock, BackwardStepsAreIgnoredAndTimersCompareUnsigned) {
    g_virtual_us = 500ull * 1000000ull;
    net_clock_set_base_timer(virtual_timer);
    const uint64_t t0 = net_get_monotonic_msec();
    g_virtual_us += 1000000;  // +1 s
    EXPECT_EQ(net_get_monotonic_msec() - t0, 1000u);
    g_virtual_us -= 2000000;  // the base timer steps back 2 s
    EXPECT_EQ(net_get_monotonic_msec() - t0, 1000u);
    g_virtual_us += 500000;  // the next forward step counts from the new reading only
    EXPECT_EQ(net_get_monotonic_msec() - t0, 1500u);

    NetTimer t;
    t.clock = net_get_monotonic_msec32;
    EXPECT_FALSE(net_timer_expired(t));  // not enabled
    net_timer_start(t, 0);
    EXPECT_TRUE(net_timer_expired(t));  // period 0: expired at the first check

    // The microsecond clock wraps after about 71 minutes; differences stay right.
    NetTimer u;
    u.clock = net_get_monotonic_usec;
    g_virtual_us = 4294ull * 1000000ull;  // just below 2^32 us
    net_clock_set_base_timer(virtual_timer);
    net_timer_start(u, 1500000);
    g_virtual_us += 1000000;
    EXPECT_FALSE(net_timer_expired(u));
    g_virtual_us += 600000;
    EXPECT_LT(u.m_now, u.m_start_time);  // wrapped
    EXPECT_TRUE(net_timer_expired(u));

    FormDumpBuffer buf;
    net_timer_dump(buf, u);
    EXPECT_NE(std::string(buf.text).find("gap=1600000"), std::string::npos);
    net_clock_set_base_timer(nullptr);
}

// Another base timer under the running clock (an unpaced run's frame time while the game
// server runs here): the clock keeps its value at each switch and runs at the new timer's
// rate, and a running timer expires after its period on the clock, not on either timer alone.
TEST(NetClock, SwitchingTheBaseTimerKeepsTheClocksValue) {
    static uint64_t frames_us = 0;
    auto frame_timer = [](int64_t* s, int32_t* us) {
        *s = int64_t(frames_us / 1000000u);
        *us = int32_t(frames_us % 1000000u);
    };
    g_virtual_us = 900ull * 1000000ull;
    net_clock_set_base_timer(virtual_timer);
    const uint64_t t0 = net_get_monotonic_msec();
    NetTimer t;
    t.clock = net_get_monotonic_msec32;
    net_timer_start(t, 3000);
    g_virtual_us += 1000000;
    EXPECT_EQ(net_clock_switch_base_timer(frame_timer), &virtual_timer);
    EXPECT_EQ(net_get_monotonic_msec() - t0, 1000u);  // the frames' timer far behind: no step
    g_virtual_us += 60000000;                          // the wall runs on unread
    frames_us += 1500000;
    EXPECT_EQ(net_get_monotonic_msec() - t0, 2500u);
    EXPECT_FALSE(net_timer_expired(t));
    frames_us += 500000;
    EXPECT_TRUE(net_timer_expired(t));
    EXPECT_EQ(net_clock_switch_base_timer(virtual_timer), +frame_timer);
    EXPECT_EQ(net_get_monotonic_msec() - t0, 3000u);  // the wall far ahead: no step either
    g_virtual_us += 250000;
    EXPECT_EQ(net_get_monotonic_msec() - t0, 3250u);
    net_clock_set_base_timer(nullptr);
}

// A connection's time-out in an unpaced run (frames as fast as they are made) waits for its
// time on the network clock and for as many frames: a loaded machine's slow frames do not
// end it early, nor do frames faster than real time. Paced, it is the network clock.
TEST(NetClock, AnUnpacedRunsTimeOutWaitsForItsFramesAndItsTime) {
    setenv("QVD_TEST_UNPACED", "1", 1);
    if (!plat_unpaced_frame_time(nullptr, nullptr)) GTEST_SKIP() << "this process settled its pacing before";
    g_virtual_us = 700ull * 1000000ull;
    net_clock_set_base_timer(virtual_timer);
    // Frames of `frame_us` each on the wall clock, the time-out checked once a frame.
    auto frames = [](NetTimer& t, int n, uint64_t frame_us) {
        bool expired = false;
        for (int i = 0; i < n; ++i) {
            g_virtual_us += frame_us;
            plat_pace_frame(1);
            expired = net_timer_expired(t);
        }
        return expired;
    };
    NetTimer t;
    t.clock = net_get_timeout_usec;
    net_timer_start(t, 10000000);
    EXPECT_FALSE(frames(t, 590, 100000)) << "59 s of wall clock, 590 frames";
    EXPECT_TRUE(frames(t, 12, 100000)) << "600 frames";
    net_timer_start(t, 10000000);
    EXPECT_FALSE(frames(t, 1900, 5000)) << "1900 frames within 9.5 s";
    EXPECT_TRUE(frames(t, 120, 5000)) << "10 s";
    // Within one frame the clock stands.
    const uint32_t before = net_get_timeout_usec();
    g_virtual_us += 3000000;
    EXPECT_EQ(net_get_timeout_usec(), before);
    net_clock_set_base_timer(nullptr);
}

// ---- bundles ------------------------------------------------------------------------------

struct RecordingSide : PacketSenderBase {
    std::vector<std::vector<uint8_t>> sent;
    void send_to_game_server(AbstractNetForm& f) override { sent.push_back(net_form_to_bytes(f)); }
};

NetForm_Variable variable(int count, uint8_t fill) {
    NetForm_Variable v;
    v.count = uint16_t(count);
    for (int i = 0; i < count; ++i) v.data[i] = fill;
    return v;
}

TEST(Bundle, FlushesBeforeTheLimitWouldBePassedAndKeepsOrder) {
    RecordingSide side;
    MultiFormQueue q;
    q.setup(true, kBundleLimitClient, &side);
    q.flush();
    EXPECT_TRUE(side.sent.empty());  // an empty bundle sends nothing
    // 11 + 613 + 656 = 1280: exactly the limit is still one bundle.
    q.push(variable(600, 1));
    q.push(variable(643, 2));
    EXPECT_EQ(q.current_size, 1280u);
    EXPECT_TRUE(side.sent.empty());
    q.push(variable(1, 3));  // would pass the limit: the first two go first
    ASSERT_EQ(side.sent.size(), 1u);
    EXPECT_EQ(side.sent[0].size(), 1280u);
    EXPECT_EQ(q.count(), 1);
    q.flush();
    ASSERT_EQ(side.sent.size(), 2u);
    EXPECT_EQ(q.current_size, 11u);

    // The bundle on the wire reads back with its members in push order.
    std::unique_ptr<AbstractNetForm> back = net_form_read(side.sent[0].data(), side.sent[0].size());
    ASSERT_TRUE(back && back->form_list());
    ASSERT_EQ(back->form_list()->size(), 2u);
    EXPECT_EQ(static_cast<NetForm_Variable&>(*(*back->form_list())[0]).data[0], 1);
    EXPECT_EQ(static_cast<NetForm_Variable&>(*(*back->form_list())[1]).data[0], 2);

    // Without a sending side nothing is kept.
    MultiFormQueue none;
    none.push(variable(1, 1));
    EXPECT_EQ(none.count(), 0);
}

// ---- the session task ----------------------------------------------------------------------

struct FakeSender : SenderIF {
    bool gs = false;
    bool creator = false;
    bool lost = false;
    uint32_t spid = 0x10000007;
    int disconnects = 0;
    int closes = 0;
    std::vector<std::unique_ptr<AbstractNetForm>> sent;
    bool is_gs_connected() override { return gs; }
    bool is_room_creator() override { return creator; }
    bool is_gs_lost() override { return lost; }
    bool join_distributor() override { return true; }
    bool disconnect() override {
        ++disconnects;
        gs = false;
        return true;
    }
    void close_all(int) override {
        ++closes;
        gs = false;
    }
    uint32_t own_spid() override { return spid; }
    bool send_to_peer(int, AbstractNetForm& f) override {
        if (!gs) return false;
        sent.emplace_back(net_form_clone(f));
        return true;
    }
    virtual void on_sent() {}
};

struct Handed {
    NetGameSystem system;
    int kind;
};
std::vector<Handed> g_handed;
int g_server_starts = 0;
int g_server_stops = 0;
int g_server_role = -1;

// The session's upward calls a test watches: received forms, the game-server task.
void watch_imports(GamenetImports& t) {
    t.hand_form = [](NetGameSystem s, AbstractNetForm& f) { g_handed.push_back({s, f.kind()}); };
    t.hand_player_form = [](NetSource, AbstractNetForm& f) { g_handed.push_back({NetGameSystem::players, f.kind()}); };
    t.start_game_server_task = [](int role, uint8_t, bool) {
        ++g_server_starts;
        g_server_role = role;
    };
    t.stop_game_server_task = [] { ++g_server_stops; };
}

class NetSession : public ::testing::Test {
protected:
    void open(int startup_mode, int ifno) {
        g_handed.clear();
        g_server_starts = g_server_stops = 0;
        g_server_role = -1;
        task_system_init();
        net_clock_set_base_timer(virtual_timer);
        watch_imports(*imports);
        operator_settings().startup_mode = uint8_t(startup_mode);
        operator_settings().ifno = uint8_t(ifno);
        net_session_task_open();
        task = net_get_task();
        ASSERT_NE(task, nullptr);
    }
    // Network unstarted, then a fake sender as the only sender.
    FakeSender* open_with_fake() {
        open(0, 1);
        auto* s = new FakeSender();
        task->senders.push_front(s);
        task->time_sync.set_sender(s);
        return s;
    }
    void TearDown() override {
        close_all_tasks();
        EXPECT_EQ(net_get_task(), nullptr);
        operator_settings() = saved_settings;
        net_clock_set_base_timer(nullptr);
    }
    ScopedImports<GamenetImports> imports{gamenet_imports()};
    const OperatorSetting saved_settings = operator_settings();
    void frame(uint64_t ms = 16) {
        g_virtual_us += ms * 1000;
        task->update();
    }
    NetworkTask* task = nullptr;
};

TEST(SessionApi, WithoutTheTaskEverythingIsNeutral) {
    task_system_init();
    NetForm_GameOut f;
    EXPECT_EQ(net_get_task(), nullptr);
    EXPECT_EQ(net_get_sender(), &net_null_sender());
    EXPECT_FALSE(net_send_my_form(f));
    EXPECT_FALSE(net_is_gs_connected());
    EXPECT_FALSE(net_leave_lobby(3, 0));
    EXPECT_EQ(net_get_my_player_id(), -1);
    EXPECT_EQ(net_get_sync_time(), 0u);
    // The connect test's checks cannot start and read failed (the test menu's NG).
    EXPECT_FALSE(net_start_gs_check());
    EXPECT_FALSE(net_gs_linked());
    EXPECT_FALSE(net_start_local_gs_check());
    EXPECT_EQ(net_get_local_gs_state(), 3);
    // The null sender: no connection, yet a room creator, so nothing is hosted through it.
    EXPECT_TRUE(net_null_sender().is_room_creator());
    EXPECT_FALSE(net_null_sender().is_gs_connected());
}

// A stand-in game server in list 1: answers a client's GameIn-like request with the
// set-up forms, marked as the server's, through the loop-back sender.
struct LoopServer : ReceiverIF {
    LoopServer() : ReceiverIF(1) {}
    std::vector<int> kinds;  // members in arrival order
    bool on_Multi(NetSource, NetForm_Multi& f) override { return take(f); }
    bool on_UdpMulti(NetSource, NetForm_UdpMulti& f) override { return take(f); }
    bool on_GameOut(NetSource, NetForm_GameOut& f) override {
        kinds.push_back(f.kind());
        return true;
    }
    bool take(AbstractNetForm& bundle) {
        for (const NetFormRef& m : *bundle.form_list()) {
            kinds.push_back(m->kind());
            if (m->kind() == NetForm_Message::KIND && static_cast<NetForm_Message&>(*m).param == 9) answer(9);
        }
        return true;
    }
    void answer(int id) {
        SenderIF* s = net_get_sender();
        NetForm_GameRule rule;
        NetForm_GameInResponse in;
        in.cli_spid = s->own_spid();
        in.pid = int8_t(id);
        in.serial = 77;
        NetForm_GameServerStatus st;
        NetForm_RepairEvent ev;
        for (AbstractNetForm* f : std::initializer_list<AbstractNetForm*>{&rule, &rule, &in, &st, &st, &ev}) {
            f->hdr_flag |= kNetFlagServer;
            s->send_to_peer(kNetDestRoomEach, *f);
        }
    }
};

TEST_F(NetSession, LoopBackCarriesBundlesInOrderAndTheSetUpFormsBack) {
    open(2, 0);  // "TITLE SERVER": local mode
    ASSERT_EQ(task->senders.size(), 1u);
    EXPECT_EQ(task->svr.mode, 2);
    LoopServer server;
    NetGameSetupImpl* setup = nullptr;
    net_reset_game_setup(setup);
    ASSERT_TRUE(net_connect_distributor());  // joins the loop-back; mode 2 starts the local server
    EXPECT_EQ(g_server_starts, 1);
    EXPECT_EQ(task->svr.state, 2);
    EXPECT_TRUE(net_is_gs_connected());

    // Reliable and unreliable forms, interleaved; the bundles keep each order.
    for (int i = 0; i < 5; ++i) {
        NetForm_Message m;
        m.param = int8_t(i == 4 ? 9 : i);  // the last one asks for the set-up forms as player 9
        m.mid = uint16_t(100 + i);
        net_queue_form(m, 9);
        NetForm_Bullet b;  // unreliable
        net_queue_form(b, 9);
    }
    EXPECT_EQ(task->reliable.count(), 5);
    EXPECT_EQ(task->unreliable.count(), 5);
    frame();  // flushed into the loop-back
    EXPECT_TRUE(server.kinds.empty());
    frame();  // delivered to the game-server receivers
    ASSERT_EQ(server.kinds.size(), 10u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(server.kinds[size_t(i)], NetForm_Message::KIND);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(server.kinds[size_t(i)], NetForm_Bullet::KIND);
    frame();  // the server's answers reach the client side
    EXPECT_EQ(net_get_my_player_id(), 9);
    EXPECT_TRUE(setup->received(NetForm_GameRule::KIND));
    EXPECT_TRUE(setup->received(NetForm_GameServerStatus::KIND));
    EXPECT_EQ(setup->game_in_response().serial, 77u);
    // Game-mode control saw one rule (the second was ignored), the response and the
    // status through the session task; the repair event went to its five systems.
    int rules = 0;
    std::vector<NetGameSystem> repair;
    for (const Handed& h : g_handed) {
        if (h.kind == NetForm_GameRule::KIND) ++rules;
        if (h.kind == NetForm_RepairEvent::KIND) repair.push_back(h.system);
    }
    EXPECT_EQ(rules, 1);
    const std::vector<NetGameSystem> want = {NetGameSystem::players, NetGameSystem::machines, NetGameSystem::plants,
                                             NetGameSystem::items, NetGameSystem::markers};
    EXPECT_EQ(repair, want);

    // A reset takes the same kinds again.
    net_reset_game_setup(setup);
    EXPECT_FALSE(setup->received(NetForm_GameRule::KIND));
    net_free_game_setup(setup);

    // Leaving: the game-out goes out, the server task stops, the id is cleared.
    EXPECT_TRUE(net_leave_lobby(3, 0));
    EXPECT_EQ(net_get_my_player_id(), -1);
    EXPECT_EQ(g_server_stops, 1);
    EXPECT_FALSE(net_is_gs_connected());
}

TEST_F(NetSession, SetUpReceiverTrustsOnlyTheGameServersStation) {
    FakeSender* s = open_with_fake();
    NetGameSetupImpl* setup = nullptr;
    net_reset_game_setup(setup);
    NetForm_GameInResponse in;
    in.cli_spid = s->spid;
    in.pid = 3;
    in.hdr_flag = kNetFlagReliable | kNetFlagServer;  // the mark alone proves nothing
    net_dispatch_form(0, NetSource(0, 0x10000009), in);
    EXPECT_EQ(net_get_my_player_id(), -1);
    in.cli_spid = s->spid + 1;  // for another cabinet
    net_dispatch_form(0, NetSource(-3, 0x10000001), in);
    EXPECT_EQ(net_get_my_player_id(), -1);
    in.cli_spid = s->spid;
    net_dispatch_form(0, NetSource(-3, 0x10000001), in);
    EXPECT_EQ(net_get_my_player_id(), 3);
    net_free_game_setup(setup);
}

// Whether a network battle may start: online with matching slot 0 usable, unless the
// closing-time notice stops play; during customise's matching sub-states the answer of
// before the notice holds for flag 0. The matching server is unreachable only while the
// notice lets play go on.
TEST_F(NetSession, ClosingNoticeStopsTheNetworkBattle) {
    open(0, 1);
    gn_endpoints_use(gn_endpoints_of(1, 3, 50001, 50101));  // the service ready at once
    ncli::NetCli cli(0, -1, 0);
    task->client = &cli;
    static bool notice;
    imports->closing_notice = [](int) { return notice; };
    const int saved_mode = game_flow().mode;
    struct Step {
        bool usable, notice;
        int mode, sub, flag;
        bool can_start, unreachable;
    } steps[] = {
        {false, false, LOBBY, 0, 0, false, true},
        {true, false, CUSTOMIZE, 12, 0, true, false},
        {true, true, CUSTOMIZE, 12, 0, true, false},   // the answer of before holds
        {true, true, CUSTOMIZE, 18, 0, true, false},
        {true, true, CUSTOMIZE, 15, 0, false, false},  // not a matching sub-state
        {true, true, CUSTOMIZE, 12, 0, false, false},  // and false is remembered
        {true, false, CUSTOMIZE, 12, 0, true, false},
        {true, true, CUSTOMIZE, 12, 1, false, false},  // only for flag 0
        {true, false, LOBBY, 0, 0, true, false},
        {true, true, LOBBY, 12, 0, false, false},
        {false, true, LOBBY, 0, 0, false, false},
    };
    int i = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(i++);
        if (st.usable) cli.on_ping_result(0, 1);
        else cli.close_all(2);
        notice = st.notice;
        game_flow().sub_state = st.sub;
        game_flow().mode = st.mode;
        EXPECT_EQ(net_can_start_network_battle(st.flag), st.can_start);
        EXPECT_EQ(net_is_matching_unreachable(), st.unreachable);
    }
    game_flow().sub_state = 0;
    game_flow().mode = saved_mode;
    task->client = nullptr;
    gn_endpoints_reset();
}

// The card check's link refresh: while the session is idle, the current sender (the network
// client) forgets its slots' probes; with a server link up it changes nothing; the local
// sender on top has no links to refresh.
TEST_F(NetSession, TheLinkRefreshWaitsForAnIdleSession) {
    open(0, 1);
    auto* cli = new ncli::NetCli(0, -1, 0);
    task->senders.push_front(cli);
    task->client = cli;
    cli->on_ping_result(0, 1);
    ASSERT_TRUE(net_may_refresh());
    EXPECT_FALSE(net_refresh_matching_slots());  // no slot address known: no probe to start
    EXPECT_FALSE(cli->is_slot_fresh(0));
    cli->on_ping_result(0, 1);
    NetForm_GsLaunch launch;
    launch.gs_spid = 0x10000042;
    net_dispatch_form(0, NetSource(-2, 0x50000001), launch);
    ASSERT_TRUE(cli->is_gs_connected());
    EXPECT_FALSE(net_may_refresh());
    EXPECT_FALSE(net_refresh_matching_slots());
    EXPECT_TRUE(cli->is_slot_fresh(0));
    cli->close_all(2);
    cli->on_ping_result(0, 1);
    task->senders.push_front(new LocalSender());
    EXPECT_TRUE(net_may_refresh());
    EXPECT_FALSE(net_refresh_matching_slots());
    EXPECT_TRUE(cli->is_slot_fresh(0));  // the local sender was asked, not the client
    task->client = nullptr;
}

// The connect test's game-server check forgets the current sender's probes and reads linked
// only once matching slot 0 answers again; a session of the null sender cannot start it.
TEST_F(NetSession, TheGameServerCheckWaitsForAFreshProbeAnswer) {
    open(0, 1);
    EXPECT_FALSE(net_start_gs_check()) << "no sender";
    auto* cli = new ncli::NetCli(0, -1, 0);
    task->senders.push_front(cli);
    task->client = cli;
    cli->on_ping_result(0, 1);
    EXPECT_TRUE(net_gs_linked()) << "answered before the check";
    EXPECT_TRUE(net_start_gs_check());
    EXPECT_FALSE(net_gs_linked()) << "the earlier answer no longer counts";
    cli->on_ping_result(0, 2);
    EXPECT_FALSE(net_gs_linked()) << "a probe that failed";
    cli->on_ping_result(0, 1);
    EXPECT_TRUE(net_gs_linked());
    task->client = nullptr;
}

TEST_F(NetSession, LeaveSharedFlagsAndGameOut) {
    FakeSender* s = open_with_fake();
    // Not connected: nothing sent, yet disconnected, server task stopped, id cleared.
    net_set_player_id(4);
    EXPECT_TRUE(net_leave_lobby(3, 0));
    EXPECT_TRUE(s->sent.empty());
    EXPECT_EQ(s->disconnects, 1);
    EXPECT_EQ(g_server_stops, 1);
    EXPECT_EQ(net_get_my_player_id(), -1);

    // Shared flags: the same value twice queues one form; connection down records only.
    s->gs = true;
    const uint32_t v = 0xFF;
    net_update_shared_flags(&v);
    net_update_shared_flags(&v);
    EXPECT_EQ(task->reliable.count(), 1);
    s->gs = false;
    const uint32_t w = 1;
    net_update_shared_flags(&w);
    EXPECT_EQ(task->reliable.count(), 1);
    EXPECT_EQ(task->shared_flags_sent, 1u);

    // GameOut reasons: kind 0 sends 0; kind 2 with the flag in select mode 5 is 2*16+1*4+2;
    // leaving from game over adds 2 to the flag bits.
    s->gs = true;
    struct Case {
        int kind, flag, mode;
        int reason;
    } cases[] = {{0, 1, LOBBY, 0},     {2, 1, LOBBY, 0x26},    {3, 0, LOBBY, 0x23},
                 {7, 0, LOBBY, 0x20},  {2, 1, GAMEOVER, 0x2E}, {2, 0, GAMEOVER, 0x2A}};
    const int saved_mode = game_flow().mode;
    game_flow().select_mode = 5;
    for (const Case& c : cases) {
        s->sent.clear();
        game_flow().mode = c.mode;
        ASSERT_TRUE(net_send_game_out(2, c.kind, c.flag));
        ASSERT_EQ(s->sent.size(), 1u);
        EXPECT_EQ(uint8_t(static_cast<NetForm_GameOut&>(*s->sent[0]).reason), c.reason) << c.kind;
        EXPECT_EQ(s->sent[0]->pid, 2);
        EXPECT_EQ(s->sent[0]->src_spid, s->spid);
    }
    // Outside the select modes that name a class, an event's play is class 1.
    game_flow().select_mode = 0;
    game_flow().mode = LOBBY;
    const int saved_play = game_flow().play_type;
    const uint16_t saved_code = game_flow().event_code;
    for (const bool event : {false, true}) {
        game_flow().play_type = event ? 6 : 1;
        game_flow().event_code = event ? 0x1001 : 0;
        s->sent.clear();
        ASSERT_TRUE(net_send_game_out(2, 2, 0));
        ASSERT_EQ(s->sent.size(), 1u);
        EXPECT_EQ(uint8_t(static_cast<NetForm_GameOut&>(*s->sent[0]).reason), event ? 0x12 : 0x02) << event;
    }
    game_flow().play_type = saved_play;
    game_flow().event_code = saved_code;
    game_flow().mode = saved_mode;
    // pid outside a byte keeps the form's own value.
    NetForm_Message m;
    m.pid = 5;
    net_queue_form(m, 200);
    EXPECT_EQ(m.pid, 5);
    net_queue_form(m, -1);
    EXPECT_EQ(m.pid, -1);
}

TEST_F(NetSession, ServerTaskManagerHostsOnlyAsRoomCreator) {
    struct Case {
        bool creator;
        int starts;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        FakeSender* s = open_with_fake();
        task->svr.mode = 1;  // emulation
        ASSERT_TRUE(net_connect_distributor());
        EXPECT_EQ(task->svr.state, 1);
        frame();
        EXPECT_EQ(task->svr.state, 1);  // no room yet
        s->gs = true;
        s->creator = c.creator;
        frame();
        EXPECT_EQ(task->svr.state, 2);
        EXPECT_EQ(g_server_starts, c.starts);
        s->gs = false;
        close_all_tasks();
    }
}

TEST_F(NetSession, FallbackSwitchesToTheLoopBackWhenTheLinkIsLost) {
    FakeSender* s = open_with_fake();
    s->gs = true;
    net_set_player_id(1);
    net_set_fallback_allowed(true);
    EXPECT_FALSE(task->pop_senders());  // one sender only
    frame();
    EXPECT_FALSE(net_is_fallback_active());
    s->gs = false;
    s->lost = true;
    frame();
    EXPECT_TRUE(net_is_fallback_active());
    EXPECT_EQ(task->senders.size(), 2u);
    EXPECT_EQ(task->svr.mode, 2);
    EXPECT_EQ(task->svr.server_flag, 1);
    EXPECT_EQ(g_server_starts, 1);  // the local server, seeded
    EXPECT_TRUE(net_is_gs_connected());  // through the loop-back
    EXPECT_FALSE(task->pop_senders());  // connected: refused
    net_get_sender()->disconnect();
    EXPECT_TRUE(task->pop_senders());
    EXPECT_EQ(task->senders.size(), 1u);
    EXPECT_EQ(task->svr.mode, 0);
    EXPECT_FALSE(net_is_fallback_active());
}

// ---- battle clock ----------------------------------------------------------------------------

TEST_F(NetSession, BattleClockConvergesUnderJitter) {
    FakeSender* s = open_with_fake();
    s->gs = true;
    EXPECT_LT(net_get_sync_time(), 100u);  // ms since the task started
    const int64_t true_offset = 123456;    // server clock minus local clock, ms
    game_srand(99);
    struct InFlight {
        uint64_t due;
        NetForm_ResponseTime f;
    };
    std::vector<InFlight> flight;
    net_start_time_sync();
    int32_t last_offset = 0;
    bool synced = false;
    int max_step = 0;
    for (int f = 0; f < 60 * 240; ++f) {  // four minutes of frames
        for (auto& q : s->sent) {
            if (q->kind() != NetForm_QueryTime::KIND) continue;
            auto& query = static_cast<NetForm_QueryTime&>(*q);
            // Out 5..45 ms, back 5..45 ms: the server stamps at arrival.
            const uint64_t out = 5 + uint64_t(game_rand() % 41);
            const uint64_t back = 5 + uint64_t(game_rand() % 41);
            NetForm_ResponseTime r;
            r.cli_spid = query.cli_spid;
            r.client_time = query.client_time;
            r.server_time = uint32_t(int64_t(g_virtual_us / 1000 + out) + true_offset);
            flight.push_back({g_virtual_us + (out + back) * 1000, r});
        }
        s->sent.clear();
        for (size_t i = 0; i < flight.size();) {
            if (flight[i].due <= g_virtual_us) {
                net_dispatch_form(0, NetSource(-3, 1), flight[i].f);
                flight.erase(flight.begin() + long(i));
            } else {
                ++i;
            }
        }
        frame();
        if (synced) max_step = std::max(max_step, std::abs(task->time_sync.offset() - last_offset));
        if (net_is_time_synced()) synced = true;
        last_offset = task->time_sync.offset();
    }
    ASSERT_TRUE(synced);
    EXPECT_LE(max_step, 1);  // after the first answer the clock only slews
    // Symmetric jitter: the mean of ten samples lies within a few ms of the truth.
    EXPECT_NEAR(double(task->time_sync.offset()), double(true_offset), 6.0);
    const int64_t now_server = int64_t(g_virtual_us / 1000) + true_offset;
    EXPECT_NEAR(double(net_get_sync_time()), double(uint32_t(now_server)), 6.0);
}

TEST_F(NetSession, BattleClockTimesOutWithoutAnswer) {
    FakeSender* s = open_with_fake();
    s->gs = true;
    net_start_time_sync();
    EXPECT_EQ(task->time_sync.state(), 1);
    for (int i = 0; i < 10000 / 16 + 2; ++i) frame();
    EXPECT_EQ(task->time_sync.state(), 0);
    EXPECT_FALSE(net_is_time_synced());
}

// ---- ping manager over the impairment stage -------------------------------------------------

// The fake sender carries pings over the in-memory network to an echoing game server.
struct LinkSender : FakeSender {
    MemNet* net = nullptr;
    int cab = 0;
    int gs_sock = 0;
    QuEndpoint cab_ep = qu_endpoint(127, 0, 0, 11, 30000);
    QuEndpoint gs_ep = qu_endpoint(127, 0, 0, 1, 30001);
    bool send_to_peer(int, AbstractNetForm& f) override {
        if (!gs) return false;
        const std::vector<uint8_t> b = net_form_to_bytes(f);
        int wsa = 0;
        net->udp_sendto(cab, b.data(), b.size(), gs_ep, &wsa);
        return true;
    }
    void pump() {
        uint8_t buf[256];
        QuEndpoint from;
        int wsa = 0;
        long n;
        while ((n = net->udp_recvfrom(gs_sock, buf, sizeof buf, &from, &wsa)) > 0) {
            buf[2] |= kNetFlagServer;  // the game server's echo
            net->udp_sendto(gs_sock, buf, size_t(n), cab_ep, &wsa);
        }
        while ((n = net->udp_recvfrom(cab, buf, sizeof buf, &from, &wsa)) > 0) {
            std::unique_ptr<AbstractNetForm> f = net_form_read(buf, size_t(n));
            if (f) net_dispatch_form(0, NetSource(-3, 1), *f);
        }
    }
};

TEST_F(NetSession, PingFiguresUnderImpairmentAndTheWatchdog) {
    MemNet net(5);
    net.install();
    net.impair.delay_us = 20000;
    net.impair.jitter_us = 10000;
    net.impair.reorder = 0.5;
    net_clock_set_base_timer(memnet_timer);
    open(0, 1);
    net_clock_set_base_timer(memnet_timer);
    auto* s = new LinkSender();
    task->senders.push_front(s);
    s->net = &net;
    int code = 0, wsa = 0;
    const char* op = nullptr;
    s->cab = net.udp_open(s->cab_ep, 65536, &code, &wsa, &op);
    s->gs_sock = net.udp_open(s->gs_ep, 65536, &code, &wsa, &op);
    s->gs = true;
    frame();
    EXPECT_FALSE(task->ping.active());  // no player id yet
    net_set_player_id(0);
    int sent_frames = 0;
    for (int f = 0; f < 60 * 20; ++f) {  // twenty seconds
        net.advance(16667);
        s->pump();
        task->update();
        if (f == 0) sent_frames = int(net.sent);
    }
    EXPECT_GE(sent_frames, 1);  // the first step in a room pings at once
    EXPECT_EQ(task->ping.sample_count(), 10u);
    // Round trip: 2 x 20 ms plus up to 2 x 10 ms of hold-back, plus up to a frame of pumping.
    const uint32_t rtt = task->ping.average_rtt();
    EXPECT_GE(rtt, 40000u);
    EXPECT_LE(rtt, 80000u);
    EXPECT_FALSE(task->ping.lost());

    // The link dies: after 15 s without an echo the sender is closed and lost is raised.
    net.impair.loss = 1.0;
    bool lost = false;
    for (int f = 0; f < 60 * 17 && !lost; ++f) {
        net.advance(16667);
        s->pump();
        task->update();
        lost = task->ping.lost() || s->closes > 0;
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(s->closes, 1);
    net.uninstall();
}

TEST_F(NetSession, LocalModeSendsNoPings) {
    open(2, 0);
    ASSERT_TRUE(net_connect_distributor());
    net_set_player_id(0);
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_FALSE(task->ping.active());
}

// The session's frame steps the venue start-up checks, the venue clock and the link
// monitor once each; the checks are set up only with the network started, and leaving
// releases all of them. The venue task's client holds a connection to a venue transport
// that answers no request (so the venue clock runs on the session's clock alone).
int g_oper_status = 0;

TEST_F(NetSession, FrameStepsTheVenueChecksClockAndLinkMonitor) {
    VenueDir d;
    lfs_set_storage_base(d / "cab");
    const PlatState saved_plat = plat_state;
    plat_state.addr_known = true;
    plat_state.same_subnet = true;
    imports->clock_usec = [] { return g_virtual_us; };
    imports->tcp_local_addr_for_port = [](uint16_t, uint8_t out[4]) {
        const uint8_t lo[4] = {127, 0, 0, 1};
        for (int i = 0; i < 4; ++i) out[i] = lo[i];
        return true;
    };
    imports->iface_index_for_addr = [](const uint8_t*) { return 1; };
    imports->iface_count = [] { return 2; };
    imports->iface_oper_status = [](int, int* status) {
        *status = g_oper_status;
        return true;
    };
    constexpr uint32_t kGroup = 0x51E6;
    LfsSocketServer venue;
    uint16_t port = 0;
    for (int attempt = 60; attempt < 68 && port == 0; ++attempt)
        if (venue.init(venue_net(0, venue_port_guess(attempt)), kGroup, 0, nullptr)) port = venue_port_guess(attempt);
    ASSERT_NE(port, 0);

    struct Case {
        const char* name;
        int ifno;
        int checks_after;   // stage 0 after 40 frames
        bool down_when_up;  // without the interface table no entry is ever valid
    } cases[] = {
        {"network started", 0, CHECK_PASSED, false},
        {"network unstarted", 1, CHECK_FAILED, true},   // checks and table left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_oper_status = 2;   // up without carrier
        open(2, c.ifno);
        VenueTaskConfig cfg;
        cfg.cabinet = 1;
        cfg.group_id = kGroup;
        cfg.net = venue_net(1, port);
        cfg.server_address = "127.0.0.10:" + std::to_string(port);
        venue_task_open(cfg);
        run_tasks();
        ASSERT_TRUE(venue_wait([&] {
            venue.poll();
            return lfs_client_running();
        }));
        const uint32_t venue_start = venue_clock_time();
        for (int i = 0; i < 40; ++i) frame(16);
        EXPECT_EQ(net_get_startup_check_result(0), c.checks_after);
        EXPECT_TRUE(venue_clock_active());
        EXPECT_EQ(venue_clock_time() - venue_start, 40u * 16000u);   // once a frame
        EXPECT_TRUE(net_is_link_down());
        g_oper_status = 5;
        for (int i = 0; i < 40; ++i) frame(16);
        EXPECT_EQ(net_is_link_down(), c.down_when_up);

        close_all_tasks();
        EXPECT_EQ(net_get_venue_sync_result(), CHECK_FAILED);
        EXPECT_EQ(startup_check_result(0), CHECK_FAILED);
        EXPECT_FALSE(link_monitor_active());
        EXPECT_EQ(venue_clock_time(), 0u);
    }
    plat_state = saved_plat;
}

// The information page's two clocks: the battle clock under NET INFO (0 until it is
// synchronised) and the venue clock under LFS INFO, a second early with debug flag 11.
TEST_F(NetSession, InfoPageShowsTheBattleAndVenueClocks) {
    g_virtual_us = std::max<uint64_t>(g_virtual_us, 3723456789ull);  // 1 h 2 min 3.456789 s
    const uint32_t venue_now = uint32_t(g_virtual_us);
    if (venue_now != 3723456789u) GTEST_SKIP() << "the virtual clock is already past the fixture time";
    imports->clock_usec = [] { return g_virtual_us; };
    open(2, 0);
    ASSERT_EQ(venue_clock_time(), venue_now);
    struct Case {
        bool early;
        const char* venue_line;
    } cases[] = {{false, "1H 02M 03S 456"}, {true, "1H 02M 02S 456"}};
    debug_flag_set(17);
    for (const Case& c : cases) {
        if (c.early) debug_flag_set(11);
        dbg_recent_clear();
        task->draw_info();
        const size_t net = dbg_recent_text().find("--- NET INFO ---"), lfs = dbg_recent_text().find("--- LFS INFO ---");
        ASSERT_NE(net, std::string::npos);
        ASSERT_NE(lfs, std::string::npos);
        const std::string label = "sync time    \r: ";
        const size_t battle = dbg_recent_text().find(label, net), venue = dbg_recent_text().find(label, lfs);
        ASSERT_LT(battle, lfs);
        ASSERT_NE(venue, std::string::npos);
        EXPECT_EQ(dbg_recent_text().substr(battle + label.size(), 14), "0H 00M 00S 000") << c.early;
        EXPECT_EQ(dbg_recent_text().substr(venue + label.size(), 14), c.venue_line) << c.early;
    }
    debug_flag_clear(11);
    debug_flag_clear(17);
}

// The game and matching sections: the version texts, and what this cabinet would match
// with (the request's version words and rank, the current rule's figures).
TEST_F(NetSession, InfoPageShowsGameInfoAndMatchingFactors) {
    open(0, 1);
    // The page prints what the matching request would carry.
    NetForm_MatchReqExt4 req;
    ncli::matching_request_fill(req);
    ASSERT_EQ(req.version[4], uint32_t(version_to_int(nullptr))) << "this program's version";
    auto word = [](const char* label, uint32_t v) {
        char b[48];
        std::snprintf(b, sizeof b, "%s\r: 0x%08x\n", label, unsigned(v));
        return std::string(b);
    };
    const GameRuleRecord saved = battle_setup().rule;
    GameRuleRecord& r = battle_setup().rule;
    r.battle_kind = 3;
    r.stage = 12;
    r.max_player = 8;
    r.max_client = 6;
    r.max_bot = 2;
    r.rank_min = 1;
    r.rank_max = 9;
    debug_flag_set(17);
    dbg_recent_clear();
    task->draw_info();
    debug_flag_clear(17);
    battle_setup().rule = saved;

    const size_t game = dbg_recent_text().find("--- GAME INFO ---"), factor = dbg_recent_text().find("--- MATCHING FACTOR ---");
    ASSERT_NE(game, std::string::npos);
    ASSERT_NE(factor, std::string::npos);
    ASSERT_LT(dbg_recent_text().find("--- LFS INFO ---"), game);
    ASSERT_LT(game, factor);
    const std::string ttl = std::string("TTL VER  \r: ") + version_title_text() + "\n";
    const std::string net = std::string("NET VER  \r: ") + version_minor_text() + "\n";
    const std::string serial = std::string("SERIAL   \r: ") + board_identity_texts().serial + "\n";
    struct Line {
        size_t after;
        std::string text;
    } lines[] = {
        {game, ttl}, {game, "PAT VER  \r: N/A\n"}, {game, net}, {game, serial}, {game, "GAME ID  \r: KTRX\n"},
        {factor, word("ver_match", req.version[0])}, {factor, word("ver_seal ", req.version[3])},
        {factor, word("ver_patch", req.version[5])}, {factor, word("ver_prog ", req.version[4])}, {factor, "btl kind \r: 3\n"}, {factor, "stage    \r: 12\n"},
        {factor, "max ply  \r: 8\n"}, {factor, "max cli  \r: 6\n"}, {factor, "max bot  \r: 2\n"},
        {factor, "rank     \r: " + std::to_string(int(req.rank)) + "\n"}, {factor, "rank min \r: 1\n"}, {factor, "rank max \r: 9\n"},
    };
    for (const Line& line : lines) {
        const size_t at = dbg_recent_text().find(line.text, line.after);
        EXPECT_NE(at, std::string::npos) << line.text;
        if (line.after == game) {
            EXPECT_LT(at, factor) << line.text;
        }
    }
}

// The extended matching request carries the current rule's conditions (a map choice the
// server would refuse asks for 0) and the event of an event play.
TEST_F(NetSession, TheMatchingRequestCarriesTheCurrentRule) {
    const GameRuleRecord saved = battle_setup().rule;
    GameRuleRecord& r = battle_setup().rule;
    const struct {
        int kind, stage, players, clients, bots, level, difficulty, map_sel, anteroom;
        uint32_t flags;
        int map_sent;
        uint16_t flag_bits;
    } rows[] = {
        {2, 12, 24, 12, 10, 3, 2, 1, 4, 0x0u, 1, 0x0000},
        {3, 7, 8, 6, 2, 1, 0, 2, 0, 0x5u, 2, 0x0003},
        {5, 255, 300, 6, 0, 0, 0, 9, 0, 0x4u, 0, 0x0002},
    };
    for (const auto& c : rows) {
        r.battle_kind = c.kind;
        r.stage = uint8_t(c.stage);
        r.max_player = c.players;
        r.max_client = c.clients;
        r.max_bot = c.bots;
        r.bot_level = uint8_t(c.level);
        r.difficulty = uint8_t(c.difficulty);
        r.map_sel_mode = c.map_sel;
        r.num_cli_end_anteroom = c.anteroom;
        r.flags = c.flags;
        NetForm_MatchReqExt4 f;
        ncli::matching_request_fill(f);
        EXPECT_EQ(f.battle_kind, c.kind) << c.kind;
        EXPECT_EQ(f.stage, c.stage) << c.kind;
        EXPECT_EQ(f.stages[0], c.stage) << c.kind;
        EXPECT_EQ(f.stages[1] | f.stages[2] | f.stages[3], 0) << c.kind;
        EXPECT_EQ(f.max_player, std::min(c.players, 127)) << c.kind;
        EXPECT_EQ(f.max_client, c.clients) << c.kind;
        EXPECT_EQ(f.max_bot, c.bots) << c.kind;
        EXPECT_EQ(f.bot_level, c.level) << c.kind;
        EXPECT_EQ(f.difficulty, c.difficulty) << c.kind;
        EXPECT_EQ(f.map_sel_mode, c.map_sent) << c.kind;
        EXPECT_EQ(f.num_cli_end_anteroom, c.anteroom) << c.kind;
        EXPECT_EQ(f.flag, c.flag_bits) << c.kind;
        EXPECT_EQ(f.validate(), 0) << c.kind;
    }
    battle_setup().rule = saved;
}

}  // namespace

// ---- the game-network client without a network ------------------------------------------------

namespace {

struct ListProbe : ReceiverIF {
    explicit ListProbe(int list) : ReceiverIF(list) {}
    std::vector<int> codes;
    bool on_Message(NetSource s, NetForm_Message&) override {
        codes.push_back(s.code);
        return true;
    }
};

std::vector<uint8_t> message_bytes(uint8_t flags) {
    NetForm_Message m;
    m.hdr_flag = flags;
    return net_form_to_bytes(m);
}

TEST(NetClient, ReceivedFormsAreFilteredByModeAndStation) {
    struct Case {
        int mode;
        uint8_t flags;
        bool from_gs;  // the transport names the game server's station
        int list;      // -1: dropped
    } cases[] = {
        {0, kNetFlagReliable, true, -1},                   // no server mark in normal mode
        {1, kNetFlagReliable, false, 1},                   // emulation: to the in-process server
        {0, kNetFlagReliable | kNetFlagServer, true, 0},   // the game server's form
        {0, kNetFlagReliable | kNetFlagServer, false, -1}, // a member claiming the mark
    };
    for (const Case& c : cases) {
        ncli::NetCli cli(c.mode, -1, 0);
        ListProbe client(0);
        ListProbe server(1);
        NetForm_GsLaunch launch;
        launch.gs_spid = 0x10000042;
        net_dispatch_form(0, NetSource(0, 0x10000005), launch);  // a stranger cannot name the server
        EXPECT_FALSE(cli.is_gs_connected());
        net_dispatch_form(0, NetSource(-2, 0x50000001), launch);
        EXPECT_TRUE(cli.is_gs_connected());
        EXPECT_EQ(cli.gs_spid(), 0x10000042u);
        const std::vector<uint8_t> b = message_bytes(c.flags);
        cli.on_game_data(c.from_gs ? 0x10000042 : 0x10000005, b.data(), int(b.size()));
        // Bytes that end inside the form are dropped, not read past.
        cli.on_game_data(0x10000042, b.data(), int(b.size()) - 1);
        EXPECT_EQ(client.codes.size(), c.list == 0 ? 1u : 0u) << c.mode << " " << int(c.flags);
        EXPECT_EQ(server.codes.size(), c.list == 1 ? 1u : 0u) << c.mode << " " << int(c.flags);
        if (c.list == 0) {
            EXPECT_EQ(client.codes[0], -3);
        }
    }
}

TEST(NetClient, CloseAllAndSendRefusals) {
    ncli::NetCli cli(0, -1, 0);
    NetForm_Message m;
    EXPECT_FALSE(cli.send_to_peer(kNetDestGameServer, m));  // not connected
    NetForm_GsLaunch launch;
    launch.gs_spid = 0x10000042;
    net_dispatch_form(0, NetSource(-3, 0x10000042), launch);
    EXPECT_FALSE(cli.send_to_peer(5, m));  // a member number in normal mode: no target
    EXPECT_FALSE(cli.start_matching("127.0.0.1", 50001, 0));  // slot 0 not usable
    cli.on_ping_result(0, 1);
    EXPECT_TRUE(cli.is_slot_usable(0));
    EXPECT_TRUE(cli.is_slot_fresh(0));
    cli.close_all(2);  // no error for reason 2
    EXPECT_EQ(cli.state() & (ncli::ERROR | ncli::CONNECTED_GS), 0u);
    EXPECT_FALSE(cli.is_slot_usable(0));
    cli.close_all(0);
    EXPECT_NE(cli.state() & ncli::ERROR, 0u);
    EXPECT_STREQ(ncli::state_bit_name(11), "ERROR");
    EXPECT_EQ(ncli::state_bit_name(12), nullptr);
}

}  // namespace
