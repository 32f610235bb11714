// Matching-server view: the receiver of the status forms, the menu and auto mode, and
// the session time-outs, on the real session whose sender is a fake matching server, and a
// virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "hud/battle_hud.h"
#include "player/player.h"
#include "player/player_work.h"
#include "testmenu/net_view.h"
#include "testmenu/net_watch.h"
#include "testmenu/testmenu_imports.h"
#include "netform/receiver.h"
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
    bool join_ok = true;       // a watcher's match request finds its room
    bool matched = false;
    uint64_t now = 1000ull * 1000000ull;
    std::vector<std::pair<int, int>> requests;   // (request, param16)
    std::vector<int> matching_requests;
    int leaves = 0, closes = 0;
    NetViewInput in;
};
Session g_s;

// The watched room's game server: its battle's mode and stage, the pilots its player forms
// enter and the end its battle HUD reaches.
struct Room {
    int8_t mode = 2;          // a battle running
    uint8_t stage = 7;
    uint8_t battle_id = 1;
    int entered = 2;          // pilots with the entered flag
    bool hud_ended = false;
    bool answers_requests = true, sends_rule = true;
    int status_requests = 0, time_queries = 0;
    std::vector<std::unique_ptr<AbstractNetForm>> answers;  // delivered next frame
};
Room g_room;
// The watched battle's tasks are up: the watch view over them.
bool battle_task_open() { return find_task_by_uid(int32_t(make_tag("WTHR"))) != nullptr; }
bool loading_screen_open() { return find_task_by_uid(int32_t(make_tag("GSLD"))) != nullptr; }
// What the room's forms keep true of the watched battle each frame: its pilots entered
// (their player forms) and, once over, the battle HUD at its end.
void room_battle_state() {
    for (int i = 0; i < kPlayerCount; ++i)
        if (PlayerWork* w = get_player_work(i)) {
            if (i < g_room.entered)
                w->flags |= pflag::ENTERED;
            else
                w->flags &= ~pflag::ENTERED;
        }
    if (g_room.hud_ended) battle_hud_work().phase = PHASE_ENDED;
}

// The matching server as the session's current sender sees it.
struct MatchingServer : SenderIF {
    bool retry_matching(int) override {
        // The watcher's own session to the matching server.
        if (g_s.retry_ok && !g_s.matching_requests.empty() && g_s.join_ok) g_s.ms_connected = true;
        return g_s.retry_ok;
    }
    bool is_ms_connected() override { return g_s.ms_connected; }
    bool send_to_matching_server(AbstractNetForm& f) override {
        auto& r = static_cast<NetForm_MatchServerRequest&>(f);
        g_s.requests.emplace_back(r.request, r.param16);
        return true;
    }
    bool send_matching_request(bool extended) override {
        g_s.matching_requests.push_back(extended ? 1 : 0);
        g_s.ms_connected = false;   // the status session ends; a watcher's request is matched
        if (extended && g_s.join_ok) g_s.matched = true;
        return true;
    }
    bool is_match_succeeded() override { return g_s.matched; }
    bool is_matching_finished() override { return g_s.matched; }
    bool join_distributor() override { return g_s.matched; }
    bool is_gs_connected() override { return g_s.matched; }
    // The room's game server: answers next frame (the session sends before it waits).
    bool send_to_peer(int destination, AbstractNetForm& f) override;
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
    ScopedImports<TestmenuImports> menu{testmenu_imports()};
    const OperatorSetting saved = operator_settings();
    void open() {
        net_clock_set_base_timer(view_timer);
        menu->view_input = [](NetViewInput* out) { *out = g_s.in; };
        // The game-mode control takes the room's rule.
        imports->hand_form = [](NetGameSystem system, AbstractNetForm& f) {
            if (system == NetGameSystem::game_mode) apply_battle_form(f);
        };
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


bool MatchingServer::send_to_peer(int destination, AbstractNetForm& f) {
    if (destination != kNetDestGameServer) return false;
    if (f.kind() == NetForm_QueryTime::KIND) {
        ++g_room.time_queries;
        auto& q = static_cast<NetForm_QueryTime&>(f);
        auto r = std::make_unique<NetForm_ResponseTime>();
        r->cli_spid = q.cli_spid;
        r->client_time = q.client_time;
        r->server_time = q.client_time + 5000;
        g_room.answers.push_back(std::move(r));
    } else if (f.kind() == NetForm_GameServerRequest::KIND &&
               static_cast<NetForm_GameServerRequest&>(f).request == 5) {
        ++g_room.status_requests;
        if (!g_room.answers_requests) return true;
        // What a watcher's game server tells it: the room's rule and its status.
        if (g_room.sends_rule) {
            auto rule = std::make_unique<NetForm_GameRule>();
        rule->clear();
        rule->stage = g_room.stage;
        rule->battle_id = g_room.battle_id;
        g_room.answers.push_back(std::move(rule));
        }
        auto st = std::make_unique<NetForm_GameServerStatus>();
        st->clear();
        st->current_mode = g_room.mode;
        g_room.answers.push_back(std::move(st));
    }
    return true;
}

// The game server's status to the room when its mode changes.
void room_mode(int8_t mode) {
    g_room.mode = mode;
    auto st = std::make_unique<NetForm_GameServerStatus>();
    st->clear();
    st->current_mode = mode;
    g_room.answers.push_back(std::move(st));
}

void deliver_answers() {
    auto answers = std::move(g_room.answers);
    g_room.answers.clear();
    for (auto& f : answers) net_dispatch_form(0, NetSource{-3}, *f);
}

class NetView : public ::testing::Test {
protected:
    ViewSession session;
    void SetUp() override {
        g_s = Session{};
        g_room = Room{};
        setup_init();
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
        deliver_answers();
        room_battle_state();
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

    // "Watch Live" on room 1 ends the status session and joins it as a watcher, the credit
    // record asking for that room; a join that never connects times out after 10 s and
    // returns to the status screen without the watching context.
    g_s.join_ok = false;
    choose(4);
    EXPECT_EQ(g_s.matching_requests, std::vector<int>{0});
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(credit_record().watch, 1);
    EXPECT_EQ(credit_record().watch_room_attr, 22);
    EXPECT_NE(battle_setup().setup_receiver, nullptr);
    EXPECT_EQ(net_view_state().screen, 1);
    for (int i = 0; i < 700; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_EQ(battle_setup().setup_receiver, nullptr);
    EXPECT_TRUE(net_view_alive());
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
    // The status session's end, then the watcher's own match request for room 0.
    EXPECT_EQ(g_s.matching_requests, (std::vector<int>{0, 1}));
    EXPECT_EQ(net_view_state().watch_attr, 5);
    EXPECT_EQ(credit_record().watch_room_attr, 5);
}

// ---- live watching: the real session, battle set-up, game flow, loading screen and
// battle tasks; the room's game server stands in ----
class Watching : public NetView {
protected:
    void SetUp() override {
        NetView::SetUp();
        connect();
        give_rooms({room(1, 33, true)});
        frame();
        choose(4);
        // Status session over, join as a watcher (extended match request), the watch screen.
        for (int i = 0; i < 200 && net_view_state().screen != 2; ++i) frame();
        ASSERT_EQ(net_view_state().screen, 2);
        EXPECT_EQ(g_s.matching_requests, (std::vector<int>{0, 1}));
        EXPECT_EQ(credit_record().watch_room_attr, 33);
    }
    bool run_until_state(int watch_state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (net_watch_state().watch_state == watch_state && net_view_state().screen == 2) return true;
            frame();
        }
        return false;
    }
    bool in_battle() const { return (game_flow().flags & cflag::IN_BATTLE) != 0; }
};

TEST_F(Watching, TwoBattlesOnTheSameStageLoadOnce) {
    ASSERT_TRUE(run_until_state(6));
    EXPECT_TRUE(loading_screen_open());   // over the loading, as the game modes show it
    ASSERT_TRUE(run_until_state(9));
    // The battle runs as the game modes run one: the room's stage loaded, the clock
    // synchronised with the room's server, the battle's tasks open, no master yet.
    EXPECT_EQ(net_watch_state().battles, 1);
    EXPECT_TRUE(battle_task_open());
    EXPECT_TRUE(in_battle());
    EXPECT_EQ(vsync_mode_requested, 3);
    EXPECT_EQ(battle_setup().active, 1);
    EXPECT_EQ(battle_setup().loaded_stage, 7);
    EXPECT_TRUE(net_is_time_synced());
    EXPECT_EQ(get_master_player(), -1);
    EXPECT_FALSE(loading_screen_open());   // the loading screen came and went
    g_room.hud_ended = true;   // the first battle ends
    room_mode(5);
    ASSERT_TRUE(run_until_state(11));
    frame();                                     // the closing sweep
    EXPECT_FALSE(battle_task_open());            // the battle's tasks closed with the view's children
    EXPECT_TRUE(net_view_alive());
    EXPECT_FALSE(in_battle());
    EXPECT_EQ(vsync_mode_requested, 0);
    EXPECT_EQ(battle_setup().loaded_stage, 7);   // kept for a next battle on it
    g_room.hud_ended = false;  // the next battle runs, same stage
    ++g_room.battle_id;
    room_mode(2);
    ASSERT_TRUE(run_until_state(9));
    EXPECT_EQ(net_watch_state().battles, 2);
    EXPECT_NE(battle_hud_work().phase, PHASE_ENDED);  // the HUD's clock afresh: the last end does not end it
    EXPECT_EQ(net_watch_state().loads, 1);
    EXPECT_EQ(battle_setup().load_refs, 1);
    g_room.hud_ended = true;
    room_mode(5);
    ASSERT_TRUE(run_until_state(11));
    g_room.hud_ended = false;  // a different stage: the old battle ends, the new one loads
    g_room.stage = 9;
    room_mode(2);
    ASSERT_TRUE(run_until_state(9));
    EXPECT_EQ(net_watch_state().loads, 2);
    EXPECT_EQ(battle_setup().loaded_stage, 9);
    EXPECT_EQ(battle_setup().load_refs, 1);     // the first stage's load released
}

TEST_F(Watching, RoomWithoutActivePlayersEndsTheWatch) {
    ASSERT_TRUE(run_until_state(9));
    g_room.entered = 0;
    for (int i = 0; i < 10 && net_view_state().screen == 2; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_FALSE(in_battle());
    EXPECT_EQ(battle_setup().loaded_stage, 255);   // the battle ended in the context
    EXPECT_EQ(battle_setup().setup_receiver, nullptr);
}

TEST_F(Watching, NoNextBattleWithin180Seconds) {
    ASSERT_TRUE(run_until_state(9));
    g_room.hud_ended = true;
    room_mode(6);
    ASSERT_TRUE(run_until_state(11));
    const int asked = g_room.status_requests;
    for (int i = 0; i < 10790 && net_view_state().screen == 2; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 2);
    EXPECT_EQ(g_room.status_requests, asked);   // the request is repeated only after an idle room
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(net_view_state().screen, 0);
    EXPECT_EQ(battle_setup().loaded_stage, 255);
}

TEST(WatchingExit, DebugExitInAnyStateEndsCleanly) {
    for (int target : {2, 4, 6, 9, 11}) {
        g_s = Session{};
        g_room = Room{};
        setup_init();
        task_system_init();
        ViewSession session;
        session.open();
        net_view_open();
        g_s.ms_connected = true;
        auto frame = [](NetViewInput in = {}) {
            g_s.in = in;
            g_s.now += 16667;
            deliver_answers();
            room_battle_state();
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
        if (target == 11) g_room.mode = 5;     // an idle room: wait for a next battle
        if (target == 4) g_room.sends_rule = false;  // never ready: the room's rule never comes
        if (target == 2) g_room.answers_requests = false;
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
        EXPECT_EQ(battle_setup().setup_receiver, nullptr) << target;
        EXPECT_FALSE(game_flow().flags & cflag::IN_BATTLE) << target;
        EXPECT_FALSE(battle_task_open()) << target;
        // Every battle set up is ended once: nothing stays loaded.
        EXPECT_EQ(battle_setup().loaded_stage, 255) << target;
        EXPECT_EQ(battle_setup().load_refs, 0) << target;
        close_all_tasks();
        run_tasks();
    }
}

}  // namespace
