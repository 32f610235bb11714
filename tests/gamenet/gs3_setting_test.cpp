// The client game setting on a scripted game server: the state machine through its
// states as the server's modes are announced, the forms it collects, the team
// selection and entry wait screens' logic, the member board, time-outs, a lost link
// and a result that arrives early.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "battle/gs_client_setting.h"
#include "battle/gs_client_setting_internal.h"
#include "gamenet/gs_notice_watch.h"
#include "hud/wipe.h"
#include "netform/forms.h"
#include "netform/receiver.h"
#include "player/player.h"

namespace {

constexpr uint32_t kOwn = 0x10000001u;
constexpr uint32_t kGs = 0x10000099u;

uint64_t g_us = 0;
uint64_t g_server_origin_us = 0;
// The game server's clock: milliseconds since the test began.
uint32_t server_ms() { return uint32_t((g_us - g_server_origin_us) / 1000u); }
void setting_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

std::deque<NetFormRef> g_to_client;

// The room's game server as far as the game setting needs one: clock answers and the
// answer to this cabinet's entry; everything else is recorded.
struct FakeGs : SenderIF {
    bool connected = true;
    std::vector<NetFormRef> sent;
    bool is_gs_connected() override { return connected; }
    bool is_gs_lost() override { return !connected; }
    uint32_t own_spid() override { return kOwn; }
    uint32_t gs_spid() override { return kGs; }
    bool send_to_peer(int, AbstractNetForm& f) override {
        if (!connected) return false;
        sent.push_back(NetFormRef(net_form_clone(f)));
        if (f.kind() == NetForm_QueryTime::KIND) {
            NetForm_ResponseTime r;
            r.cli_spid = kOwn;
            r.client_time = static_cast<NetForm_QueryTime&>(f).client_time;
            r.server_time = server_ms();
            g_to_client.push_back(NetFormRef(net_form_clone(r)));
        }
        return true;
    }
    template <class F>
    std::vector<const F*> of() const {
        std::vector<const F*> out;
        for (const NetFormRef& r : sent)
            if (r->kind() == F::KIND) out.push_back(static_cast<const F*>(r.get()));
        return out;
    }
};

struct Notice : NoticeWatch {
    int wipes = 0;
} g_notice;

class Setting : public ::testing::Test {
protected:
    void SetUp() override {
        g_us = 3000ull * 1000000ull;
        g_server_origin_us = g_us;
        g_to_client.clear();
        g_notice = Notice{};
        net_clock_set_base_timer(setting_timer);
        task_system_init();
        wipe_task_open();  // the real screen wipe: the notices wait for it to cover
        wipe_was_active = false;
        gamenet_imports() = gamenet_imports_defaults();
        net_session_task_open();
        task = net_get_task();
        ASSERT_NE(task, nullptr);
        gs = new FakeGs;
        task->senders.push_front(gs);
        task->time_sync.set_sender(gs);
        popup_task_open();  // the real notice windows
        GameFlowState& g = game_flow();
        g.flags = 0;
        g.play_type = 1;
        g.mode = GAME_SETTING;
        g.result = 0;
        battle_setup().rule.battle_kind = 0;
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
        net_clock_set_base_timer(nullptr);
        g_to_client.clear();
    }
    template <class F>
    static void from_server(F f) {
        f.hdr_flag |= kNetFlagReliable | kNetFlagServer;
        g_to_client.push_back(NetFormRef(net_form_clone(f)));
    }
    void frame() {
        g_us += frame_us;
        run_tasks();
        const bool active = wipe_is_active();
        if (active && !wipe_was_active) ++g_notice.wipes;
        wipe_was_active = active;
        g_notice.step();
        while (!g_to_client.empty()) {
            NetFormRef f = g_to_client.front();
            g_to_client.pop_front();
            net_dispatch_form(0, NetSource(-3, kGs), *f);
        }
    }
    template <class F>
    bool run_until(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static gmst::GameSettingWork* work() { return gmst::game_setting_work(); }
    static int state() { return work() ? work()->state : -1; }
    static void status(int mode, uint32_t end = 0, int32_t cparam = 0) {
        NetForm_GameServerStatus st;
        st.current_mode = int8_t(mode);
        st.current_end = end;
        st.cparam = cparam;
        from_server(st);
    }
    static void entered(int pid = 3) {
        NetForm_GameInResponse in;
        in.cli_spid = kOwn;
        in.pid = int8_t(pid);
        in.serial = 777;
        from_server(in);
    }
    static void battle_forms() {
        from_server(NetForm_GameRule());
        NetForm_GsmMapVoteResult vote;
        vote.stage = 12;
        from_server(vote);
        from_server(NetForm_Situation());
        from_server(NetForm_StageInfoResponse());
        from_server(NetForm_GsmSelectTeamResult());
    }
    NetworkTask* task = nullptr;
    FakeGs* gs = nullptr;
    bool wipe_was_active = false;
    uint64_t frame_us = 16667;  // the wall time one frame takes
};

TEST_F(Setting, StraightToTheBattleGoesFromStartToEndAndOnToLoading) {
    ASSERT_NE(game_setting_open(), nullptr);
    frame();
    ASSERT_EQ(state(), 0);
    // The start announces the rule, the option and the player.
    EXPECT_EQ(gs->of<NetForm_GameRule>().size(), 1u);
    EXPECT_EQ(gs->of<NetForm_GameOption>().size(), 1u);
    entered();
    status(4);
    ASSERT_TRUE(run_until([] { return state() == 5; }, 60 * 4));
    EXPECT_EQ(net_get_my_player_id(), 3);
    EXPECT_EQ(game_flow().entry_word, 777);
    battle_forms();
    ASSERT_TRUE(run_until([] { return !game_setting_running(); }, 60));
    EXPECT_EQ(game_flow().stage_id, 12);
    EXPECT_EQ(gs->of<NetForm_StageInfo>().size(), 1u);
    EXPECT_EQ(game_flow().result, 1);
}

TEST_F(Setting, StartWaitsForAServerModeThenTeamSelectionEndsOnTheResult) {
    ASSERT_NE(game_setting_open(), nullptr);
    entered();
    status(0);
    run_until([] { return false; }, 60 * 4);
    EXPECT_EQ(state(), 0);  // mode 0: the start keeps being asked
    status(2, 30000);
    ASSERT_TRUE(run_until([] { return state() == 2; }, 10));
    auto* sel = dynamic_cast<gmst::GameSettingSelectTeam*>(work()->object);
    ASSERT_NE(sel, nullptr);
    set_local_player(3);
    NetForm_EntryPlayer5 me;
    me.pid = 3;
    std::snprintf(me.name, sizeof me.name, "me");
    from_server(me);
    NetForm_EntryPlayer5 other;
    other.pid = 4;
    std::snprintf(other.name, sizeof other.name, "other");
    from_server(other);
    NetForm_GsmSelectTeamSitu situ;
    for (int8_t& t : situ.team) t = -1;
    situ.team[4] = 1;
    situ.frame[0] = 2;
    situ.frame[1] = 1;
    from_server(situ);
    frame();
    frame();
    EXPECT_EQ(sel->board.board_count(), 2);
    ASSERT_FALSE(sel->board.order.empty());
    EXPECT_EQ(sel->board.order[0]->place, 3);  // own entry first
    // Team 1 is full (one place, taken by 4): only team 0 may be asked for.
    EXPECT_TRUE(sel->button_enabled(0));
    EXPECT_FALSE(sel->button_enabled(1));
    EXPECT_NEAR(sel->remaining_seconds(*work()), (30000 - int(server_ms())) / 1000, 1);
    sel->request(0, false);
    auto reqs = gs->of<NetForm_GsmSelectTeamReq>();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]->team, 0);
    EXPECT_EQ(reqs[0]->flag, 0);
    // The result arrives before the player decided: the board shows the server's teams.
    NetForm_GsmSelectTeamResult res;
    for (int8_t& t : res.team) t = -1;
    res.team[3] = 0;
    res.team[4] = 1;
    from_server(res);
    frame();
    frame();
    EXPECT_EQ(sel->board.board_team_of(3), 0);
    EXPECT_FALSE(sel->button_enabled(0));
    EXPECT_EQ(sel->remaining_seconds(*work()), 0);
    // The server's game result ends the game setting whatever the screen shows.
    from_server(NetForm_GameResult());
    ASSERT_TRUE(run_until([] { return !game_setting_running(); }, 10));
    EXPECT_EQ(game_flow().result, 2);
}

TEST_F(Setting, LostLinkDuringTheEndShowsTheNoticeAndReturnsToModeSelect) {
    ASSERT_NE(game_setting_open(), nullptr);
    entered();
    status(4);
    ASSERT_TRUE(run_until([] { return state() == 5; }, 60 * 4));
    task->fallback_active = true;
    gs->connected = false;
    // The notice stays up its five seconds before the screen ends.
    int frames = 0;
    ASSERT_TRUE(run_until([&] { ++frames; return !game_setting_running(); }, 60 * 7));
    EXPECT_GE(frames, 60 * 5);
    EXPECT_EQ(g_notice.opened, 1);
    EXPECT_EQ(g_notice.text, "\n通信に問題が発生したため、\nゲームモード選択に戻ります。");
    EXPECT_EQ(g_notice.wipes, 1);
    EXPECT_EQ(game_flow().result, 3);
    // The fallback setting holds a complete local game.
    EXPECT_EQ(battle_setup().rule.time, 2700);
    EXPECT_EQ(battle_setup().rule.respawn_intvl, 5);
    EXPECT_EQ(game_flow().stage_id, 1);
    EXPECT_EQ(uint32_t(battle_setup().rule.battle_end_time - battle_setup().rule.battle_start_time), 2700000u);
}

TEST_F(Setting, StartTimesOutAfterTenSeconds) {
    ASSERT_NE(game_setting_open(), nullptr);
    frame();
    ASSERT_TRUE(game_setting_running());
    int frames = 0;
    ASSERT_TRUE(run_until([&] { ++frames; return !game_setting_running(); }, 60 * 18));
    EXPECT_GE(frames, 60 * 10 - 2);
    EXPECT_EQ(game_flow().result, 3);
}

// The start's 3-s display goes by in wall time on a machine too loaded for its frame
// rate, so the start moves on well inside its 10-s time-out, at 8 frames a second as at 60.
TEST_F(Setting, StartShowsThreeSecondsAtAnyFrameRate) {
    for (const uint64_t us : {16667ull, 125000ull}) {
        SCOPED_TRACE(us);
        frame_us = us;
        const uint64_t from = g_us;
        ASSERT_NE(game_setting_open(), nullptr);
        frame();
        entered();
        status(4);
        ASSERT_TRUE(run_until([] { return state() == 5 || !game_setting_running(); }, 60 * 12));
        EXPECT_EQ(state(), 5);
        EXPECT_NEAR(double(g_us - from) / 1e6, 3.0, 0.3);
        if (TaskInfo* t = find_task_by_uid(int32_t(make_tag("GMST")))) t->flags |= TASK_CLOSING;
        frame();
        ASSERT_FALSE(game_setting_running());
        g_to_client.clear();
    }
}

TEST_F(Setting, EntryWaitWithoutPlayersReturnsToModeSelectWithoutANotice) {
    ASSERT_NE(game_setting_open(), nullptr);
    entered();
    // Capacity 12, minimum 7, deadline 20 s on the server clock.
    status(3, 20000, int32_t(12u << 24 | 7u << 16));
    ASSERT_TRUE(run_until([] { return state() == 3; }, 60 * 4));
    auto* wait = dynamic_cast<gmst::GameSettingWaitEntry*>(work()->object);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->capacity, 12);
    EXPECT_EQ(wait->minimum, 7);
    EXPECT_EQ(wait->board.capacity, 12);
    EXPECT_NEAR(wait->remaining_seconds(), (20000 - int(server_ms())) / 1000, 1);
    EXPECT_GT(wait->remaining_seconds(), 10);
    NetForm_GsmSelectTeamResult none;
    for (int8_t& t : none.team) t = -1;
    from_server(none);
    frame();  // delivered
    frame();  // taken
    EXPECT_EQ(wait->result_code, 11);
    EXPECT_TRUE(work()->receiver->entry_closed);
    EXPECT_EQ(wait->remaining_seconds(), 0);
    ASSERT_TRUE(run_until([] { return !game_setting_running(); }, 60 * 7));
    EXPECT_EQ(g_notice.opened, 0);
    EXPECT_EQ(game_flow().result, 3);
}

TEST_F(Setting, EntryWaitWithMembersFixedGoesToTheEnd) {
    ASSERT_NE(game_setting_open(), nullptr);
    entered();
    status(1);  // a server that still reports another mode when the wait starts
    ASSERT_TRUE(run_until([] { return state() == 1; }, 60 * 4));
    NetForm_GsmMapVoteResult vote;
    vote.stage = 5;
    from_server(vote);
    status(3);
    ASSERT_TRUE(run_until([] { return state() == 3; }, 10));
    auto* wait = dynamic_cast<gmst::GameSettingWaitEntry*>(work()->object);
    ASSERT_NE(wait, nullptr);
    NetForm_GsmSelectTeamResult fixed;
    for (int8_t& t : fixed.team) t = -1;
    fixed.team[0] = 1;
    from_server(fixed);
    ASSERT_TRUE(run_until([] { return state() == 5; }, 60 * 7));
    EXPECT_EQ(game_flow().stage_id, 5);
}

TEST(SettingReceiver, KeepsFirstFormsAndOneCopyOfEachEntry) {
    gmst::PacketReceiver r;
    NetForm_GsmMapVoteResult a, b;
    a.stage = 7;
    b.stage = 9;
    net_dispatch_form(0, NetSource(-3, kGs), a);
    net_dispatch_form(0, NetSource(-3, kGs), b);
    EXPECT_EQ(game_flow().stage_id, 7);
    NetForm_EntryPlayer5 e;
    e.pid = 2;
    e.count = 1;
    net_dispatch_form(0, NetSource(-3, kGs), e);
    net_dispatch_form(0, NetSource(-3, kGs), e);
    e.count = 2;
    net_dispatch_form(0, NetSource(-3, kGs), e);
    for (int pid : {20, 23, -1}) {
        e.pid = int8_t(pid);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    }
    EXPECT_EQ(r.entries.size(), 2u);
    NetForm_EntryPlayer4 old;
    old.pid = 6;
    old.is_bot = 3;
    old.avatar[4] = 44;
    std::snprintf(old.name, sizeof old.name, "oldtimer");
    net_dispatch_form(0, NetSource(-3, kGs), old);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_STREQ(r.entries[2].name, "oldtimer");
    EXPECT_EQ(r.entries[2].flag, 1);
    EXPECT_EQ(r.entries[2].avatar[4], 44);
    EXPECT_EQ(r.entries[2].avatar[5], 0);
    r.entry_closed = true;
    e.pid = 9;
    net_dispatch_form(0, NetSource(-3, kGs), e);
    EXPECT_EQ(r.entries.size(), 3u);
}

TEST(MemberBoard, EntriesLeavesTeamsAndCapacity) {
    gmst::MemberBoard b;
    b.board_setup(12, 3);
    EXPECT_EQ(b.capacity, 12);
    NetForm_EntryPlayer5 e;
    e.pid = 5;
    e.count = 1;
    EXPECT_TRUE(b.board_add_entry(e));
    e.count = 2;
    EXPECT_FALSE(b.board_add_entry(e));  // place 5 is held until its leave
    NetForm_LeavePlayer l;
    l.pid = 5;
    l.count = 2;
    EXPECT_FALSE(b.board_remove_entry(l));  // another count: not this entry
    l.count = 1;
    EXPECT_TRUE(b.board_remove_entry(l));
    EXPECT_TRUE(b.board_add_entry(e));
    EXPECT_EQ(b.board_count(), 1);
    // Team places: three of team 1 with four places leave room for one more.
    NetForm_GsmSelectTeamSitu s;
    for (int8_t& t : s.team) t = -1;
    for (int p : {5, 6, 7}) {
        e.pid = int8_t(p);
        b.board_add_entry(e);
        s.team[p] = 1;
    }
    s.frame[0] = 4;
    s.frame[1] = 4;
    s.ready_flag = 1u << 6;
    b.board_apply_situation(s);
    EXPECT_TRUE(b.board_may_choose(1));
    EXPECT_NE(b.entries[6].flags & 0x4, 0u);
    EXPECT_EQ(b.entries[7].flags & 0x4, 0u);
    e.pid = 8;
    b.board_add_entry(e);
    s.team[8] = 1;
    b.board_apply_situation(s);
    EXPECT_FALSE(b.board_may_choose(1));
    EXPECT_FALSE(b.board_may_choose(2));
    EXPECT_EQ(b.board_team_of(25), -1);
    // In a co-operative battle the board has at most ten places.
    battle_setup().rule.battle_kind = 3;
    gmst::MemberBoard small;
    small.board_setup(12, 3);
    EXPECT_EQ(small.capacity, 10);
    battle_setup().rule.battle_kind = 0;
}

}  // namespace
