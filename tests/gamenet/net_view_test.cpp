// Matching-server view: the receiver of the status forms, the menu and auto mode, and
// the session time-outs, on the real session whose sender is a fake matching server, and a
// virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "card/opsetting.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamenet/net_view.h"
#include "gamenet/net_watch.h"
#include "netform/forms.h"
#include "support/scoped_imports.h"

namespace {

NetForm_MatchServerRoomInfo2 room(uint32_t dist, uint16_t attr, bool current, int8_t round = 1) {
    NetForm_MatchServerRoomInfo2 f;
    f.dist_spid = dist;
    f.room_attr = attr;
    f.num_round = round;
    f.version[4] = current ? ntvw::PACKET_VERSION : 0x0D00D00D;
    return f;
}

TEST(MatchServerInfo, RoomsReplaceInPlaceAndKeepOrder) {
    ntvw::MatchServerInfo info;
    NetSource src{0};
    auto a = room(1, 10, true), b = room(1, 11, false), c = room(2, 10, true);
    info.on_MatchServerRoomInfo2(src, a);
    info.on_MatchServerRoomInfo2(src, b);
    info.on_MatchServerRoomInfo2(src, c);
    ASSERT_EQ(info.rooms.size(), 3u);
    EXPECT_FALSE(info.rooms[1].available);
    auto b2 = room(1, 11, true, 7);
    info.on_MatchServerRoomInfo2(src, b2);
    ASSERT_EQ(info.rooms.size(), 3u);
    EXPECT_EQ(info.rooms[1].info.num_round, 7);
    EXPECT_TRUE(info.rooms[1].available);
    EXPECT_EQ(info.mark_unavailable(), 3);
    EXPECT_FALSE(info.rooms[0].available);
    EXPECT_EQ(info.room_at(-1), nullptr);
    EXPECT_EQ(info.room_at(3), nullptr);
    EXPECT_EQ(info.room_at(2)->info.dist_spid, 2u);

    // The older room form becomes the new one, its version words kept.
    NetForm_MatchServerRoomInfo old;
    old.dist_spid = 9;
    old.room_attr = 5;
    old.version[4] = ntvw::PACKET_VERSION;
    old.stage = 12;
    info.on_MatchServerRoomInfo(src, old);
    ASSERT_EQ(info.rooms.size(), 4u);
    EXPECT_TRUE(info.rooms[3].available);
    EXPECT_EQ(info.rooms[3].info.stage, 12);
    EXPECT_EQ(info.rooms[3].info.version[5], 0u);

    NetForm_MatchServerInfo counts;
    counts.num_all_room = 4;
    counts.num_clan_user = 65535;
    info.on_MatchServerInfo(src, counts);
    EXPECT_EQ(info.num_all_room, 4);
    EXPECT_EQ(info.num_clan_user, 65535);
    NetForm_MatchServerPlayerInfo p;
    info.on_MatchServerPlayerInfo(src, p);
    info.clear();
    EXPECT_TRUE(info.rooms.empty());
    EXPECT_TRUE(info.players.empty());
    EXPECT_EQ(info.num_all_room, 0);
}

// ---- the task on the real session, its matching server a fake sender ----
struct Session {
    bool ms_connected = false;
    bool retry_ok = true;
    uint64_t now = 1000ull * 1000000ull;
    std::vector<std::pair<int, int>> requests;   // (request, param16)
    std::vector<int> matching_requests;
    int leaves = 0, closes = 0;
    NetViewInput in;
};
Session g_s;

// The matching server as the session's current sender sees it.
struct MatchingServer : SenderIF {
    bool retry_matching(int) override { return g_s.retry_ok; }
    bool is_ms_connected() override { return g_s.ms_connected; }
    bool send_to_matching_server(AbstractNetForm& f) override {
        auto& r = static_cast<NetForm_MatchServerRequest&>(f);
        g_s.requests.emplace_back(r.request, r.param16);
        return true;
    }
    bool send_matching_request(bool extended) override {
        g_s.matching_requests.push_back(extended ? 1 : 0);
        g_s.ms_connected = false;   // the status session ends
        return true;
    }
    bool disconnect() override {   // what leaving the lobby does to the sender
        ++g_s.leaves;
        return true;
    }
    void close_all(int) override { ++g_s.closes; }
    uint32_t own_spid() override { return 0x10000001u; }
};

void view_timer(int64_t* sec, int32_t* usec) {
    *sec = int64_t(g_s.now / 1000000u);
    *usec = int32_t(g_s.now % 1000000u);
}

// The session task with the matching server as its only sender, the network clock on the
// test's time and the view's input from the test.
struct ViewSession {
    ScopedImports<GamenetImports> imports{gamenet_imports()};
    const OperatorSetting saved = operator_settings();
    void open() {
        net_clock_set_base_timer(view_timer);
        imports->view_input = [](NetViewInput* out) { *out = g_s.in; };
        operator_settings().startup_mode = 0;
        operator_settings().ifno = 1;   // the network unstarted: no sender of its own
        net_session_task_open();
        NetworkTask* t = net_get_task();
        ASSERT_NE(t, nullptr);
        auto* ms = new MatchingServer;
        t->senders.push_front(ms);
        t->time_sync.set_sender(ms);
    }
    ~ViewSession() {
        operator_settings() = saved;
        net_clock_set_base_timer(nullptr);
    }
};

// A room's battles as the watching context sees them.
struct FakeBattle : NetWatchBattle {
    bool join_ok = true;
    uint32_t flags = 0x8000000;
    int state = 2;            // battle running
    int stage = 7;
    int loaded = -1;
    int entered = 2;
    int phase = 0;
    bool ready = true;
    std::vector<uint16_t> prepared;
    int ends = 0, starts = 0, loads = 0, releases = 0, stops = 0, requests = 0;
    void prepare_context(uint16_t attr) override { prepared.push_back(attr); }
    bool retry_matching() override { return join_ok; }
    bool ms_connected() override { return join_ok; }
    bool match_done() override { return join_ok; }
    bool gs_connected() override { return join_ok; }
    void send_status_request() override { ++requests; }
    uint32_t gs_flags() override { return flags; }
    int gs_state() override { return state; }
    bool battle_ready() override { return ready; }
    int rule_stage() override { return stage; }
    int loaded_stage() override { return loaded; }
    void start_loading() override {
        ++loads;
        loaded = stage;
    }
    void start_battle() override {
        ++starts;
        phase = 0;
    }
    int entered_players() override { return entered; }
    int battle_phase() override { return phase; }
    void stop_battle_tasks() override { ++stops; }
    void end_battle() override { ++ends; }
    void release_context() override { ++releases; }
};

class NetView : public ::testing::Test {
protected:
    ViewSession session;
    void SetUp() override {
        g_s = Session{};
        task_system_init();
        session.open();
        net_view_open();
    }
    void TearDown() override {
        close_all_tasks();
        run_tasks();
    }
    void frame(NetViewInput in = {}) {
        g_s.in = in;
        g_s.now += 16667;
        run_tasks();
    }
    void connect() {
        g_s.ms_connected = true;
        for (int i = 0; i < 4; ++i) frame();
        ASSERT_EQ(net_view_state().state, 3);
    }
    void give_rooms(std::initializer_list<NetForm_MatchServerRoomInfo2> rooms) {
        for (auto r : rooms) net_view_info()->on_MatchServerRoomInfo2(NetSource{0}, r);
    }
    void choose(int item) {
        NetViewInput in;
        for (int i = 0; i < 8 && net_view_state().menu_item < item; ++i) {
            in.key_down = true;
            frame(in);
        }
        ASSERT_EQ(net_view_state().menu_item, item);
        in = {};
        in.key_enter = true;
        frame(in);
    }
};

TEST_F(NetView, MenuItemsAndTheirGuards) {
    connect();
    EXPECT_EQ(net_view_state().cursor, -1);
    choose(2);                          // "Get Room Player" without a room: nothing sent
    EXPECT_TRUE(g_s.requests.empty());
    give_rooms({room(1, 0, true), room(1, 22, true, 3)});
    frame();
    EXPECT_EQ(net_view_state().cursor, 0);
    choose(4);                          // "Watch Live" on room_attr 0: nothing
    EXPECT_TRUE(g_s.matching_requests.empty());
    NetViewInput down;
    down.repeat = 0x1000000;
    frame(down);
    frame(down);                        // clamped to the last room
    EXPECT_EQ(net_view_state().cursor, 1);
    NetViewInput up;
    up.key_up = true;
    frame(up);
    frame(up);                          // menu back to "Get Room Player"
    NetViewInput enter;
    enter.key_enter = true;
    frame(enter);
    ASSERT_EQ(g_s.requests.size(), 1u);
    EXPECT_EQ(g_s.requests[0], std::make_pair(2, 22));
    std::vector<NetViewText> page;
    net_view_status_page(page);
    bool found = false;
    for (const auto& t : page) found = found || t.text == "    - 22/3\n";
    EXPECT_TRUE(found);

    // "Watch Live" on room 1 ends the status session and joins it as a watcher; a join
    // that never connects times out after 10 s and returns to the status screen.
    FakeBattle battle;
    battle.join_ok = false;
    net_watch_battle_install(&battle);
    choose(4);
    EXPECT_EQ(g_s.matching_requests, std::vector<int>{0});
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(battle.prepared, std::vector<uint16_t>{22});
    EXPECT_EQ(net_view_state().screen, 1);
    for (int i = 0; i < 700; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_EQ(battle.releases, 1);
    EXPECT_TRUE(net_view_alive());
    net_watch_battle_install(nullptr);
}

TEST_F(NetView, ConnectTimeOutLeavesAndCloses) {
    g_s.retry_ok = true;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(net_view_state().state, 2);
    g_s.now += 10000000;
    frame();
    frame();
    EXPECT_EQ(g_s.leaves, 1);
    EXPECT_EQ(g_s.closes, 1);
    EXPECT_FALSE(net_view_alive());
}

TEST_F(NetView, ExitWaitsForTheSessionToEnd) {
    connect();
    NetViewInput ex;
    ex.debug_exit = true;
    frame(ex);
    EXPECT_EQ(g_s.matching_requests, std::vector<int>{0});
    frame();
    frame();
    EXPECT_FALSE(net_view_alive());
    EXPECT_EQ(g_s.leaves, 0);
}

TEST_F(NetView, AutoModePicksAnAvailableRoomOrRetries) {
    connect();
    NetViewInput on;
    on.key_auto = true;
    frame(on);
    EXPECT_EQ(net_view_state().auto_state, 1);
    NetViewInput touch;        // any input switches auto mode off
    touch.touching = true;
    frame(touch);
    EXPECT_EQ(net_view_state().auto_state, 0);
    frame(on);
    frame();   // Clear
    frame();   // Get Room Info
    ASSERT_FALSE(g_s.requests.empty());
    EXPECT_EQ(g_s.requests.back().first, 1);
    // No rooms after 3 s: wait 15 s and start again.
    for (int i = 0; i < 181; ++i) frame();
    EXPECT_EQ(net_view_state().auto_state, 1);
    const size_t asked = g_s.requests.size();
    for (int i = 0; i < 899; ++i) frame();
    EXPECT_EQ(g_s.requests.size(), asked);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(g_s.requests.size(), asked + 1);
    // Room 0 available, 1 and 2 not: whichever the draw picks, the choice steps down to 0.
    give_rooms({room(1, 5, true), room(1, 6, false), room(1, 7, false)});
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(g_s.matching_requests, std::vector<int>{0});
    EXPECT_EQ(net_view_state().watch_attr, 5);
}

// ---- live watching ----
class Watching : public NetView {
protected:
    FakeBattle battle;
    void SetUp() override {
        NetView::SetUp();
        net_watch_battle_install(&battle);
        connect();
        give_rooms({room(1, 33, true)});
        frame();
        choose(4);
        // Status session over, join, then the watch screen.
        for (int i = 0; i < 200 && net_view_state().screen != 2; ++i) frame();
        ASSERT_EQ(net_view_state().screen, 2);
    }
    void TearDown() override {
        NetView::TearDown();
        net_watch_battle_install(nullptr);
    }
    bool run_until_state(int watch_state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (net_watch_state().watch_state == watch_state && net_view_state().screen == 2) return true;
            frame();
        }
        return false;
    }
};

TEST_F(Watching, TwoBattlesOnTheSameStageLoadOnce) {
    ASSERT_TRUE(run_until_state(9));
    EXPECT_EQ(battle.starts, 1);
    battle.phase = 4;        // the first battle ends
    battle.state = 5;
    ASSERT_TRUE(run_until_state(11));
    EXPECT_EQ(battle.stops, 1);
    battle.state = 2;        // the next battle runs, same stage
    ASSERT_TRUE(run_until_state(9));
    EXPECT_EQ(battle.starts, 2);
    EXPECT_EQ(battle.loads, 1);
    EXPECT_EQ(battle.ends, 0);
    battle.phase = 4;
    battle.state = 5;
    ASSERT_TRUE(run_until_state(11));
    battle.stage = 9;        // a different stage: the old battle ends, the new one loads
    battle.state = 2;
    ASSERT_TRUE(run_until_state(9));
    EXPECT_EQ(battle.loads, 2);
    EXPECT_EQ(battle.ends, 1);
}

TEST_F(Watching, RoomWithoutActivePlayersEndsTheWatch) {
    ASSERT_TRUE(run_until_state(9));
    battle.entered = 0;
    for (int i = 0; i < 10 && net_view_state().screen == 2; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_EQ(battle.ends, 1);
    EXPECT_EQ(battle.releases, 1);
}

TEST_F(Watching, NoNextBattleWithin180Seconds) {
    ASSERT_TRUE(run_until_state(9));
    battle.phase = 4;
    battle.state = 6;
    ASSERT_TRUE(run_until_state(11));
    const int asked = battle.requests;
    for (int i = 0; i < 10790 && net_view_state().screen == 2; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 2);
    EXPECT_EQ(battle.requests, asked);   // the request is repeated only after an idle room
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_EQ(battle.ends, 1);
}

TEST(WatchingExit, DebugExitInAnyStateEndsCleanly) {
    for (int target : {2, 4, 6, 9, 11}) {
        g_s = Session{};
        task_system_init();
        ViewSession session;
        session.open();
        FakeBattle battle;
        net_watch_battle_install(&battle);
        net_view_open();
        g_s.ms_connected = true;
        auto frame = [](NetViewInput in = {}) {
            g_s.in = in;
            g_s.now += 16667;
            run_tasks();
        };
        for (int i = 0; i < 4; ++i) frame();
        auto r = room(1, 44, true);
        net_view_info()->on_MatchServerRoomInfo2(NetSource{0}, r);
        NetViewInput in;
        in.key_down = true;
        for (int i = 0; i < 4; ++i) frame(in);
        in = {};
        in.key_enter = true;
        frame(in);
        if (target == 11) battle.state = 5;   // an idle room: wait for a next battle
        if (target == 4) battle.ready = false;
        if (target == 2) battle.flags = 0;
        bool reached = false;
        for (int i = 0; i < 2000 && !reached; ++i) {
            reached = net_view_state().screen == 2 && net_watch_state().watch_state == target;
            if (!reached) frame();
        }
        ASSERT_TRUE(reached) << target;
        NetViewInput ex;
        ex.debug_exit = true;
        frame(ex);
        frame();
        EXPECT_EQ(net_view_state().screen, 0) << target;
        EXPECT_EQ(battle.releases, 1) << target;
        // Every battle set up is ended once; an idle room (11 straight from 2) set up none.
        EXPECT_EQ(battle.ends, target == 2 || target == 11 ? 0 : 1) << target;
        close_all_tasks();
        run_tasks();
        net_watch_battle_install(nullptr);
    }
}

}  // namespace
