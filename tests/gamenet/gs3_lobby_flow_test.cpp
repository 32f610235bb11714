// The lobby task and its connection flow on a scripted network: one cabinet with the
// real session task talks to an in-process lobby server; other members are fake
// stations. Covers the flow's states, the lobby's refusal, time-outs, a game server
// that goes away, the start button, the deadline, and the manager's entry rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamesrv/gs_lobby.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"
#include "support/demo_avatar_pool.h"
#include "support/scoped_imports.h"
#include "battle/gs_lobby_client.h"
#include "battle/gs_lobby_client_internal.h"
#include "gamesrv/gs_lobby_internal.h"
#include "gamenet/gs_notice_watch.h"
#include "netform/forms.h"
#include "netform/receiver.h"

namespace {

constexpr uint32_t kOwn = 0x10000001u;
constexpr uint32_t kGs = 0x10000099u;
constexpr uint32_t kOther = 0x10000002u;

uint64_t g_us = 0;
void flow_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

struct Delivery {
    int list;
    NetSource source;
    NetFormRef form;
};
std::deque<Delivery> g_queue;

void queue_form(int list, NetSource source, const AbstractNetForm& f) {
    g_queue.push_back({list, source, NetFormRef(net_form_clone(f))});
}

// The lobby server's side of the room: what it sends reaches this one cabinet.
struct ServerSide : SenderIF {
    gsm::GsLobbyImpl* server = nullptr;
    std::vector<NetFormRef> to_distributor;
    bool send_to_peer(int destination, AbstractNetForm& f) override {
        const bool mine = destination == kNetDestRoomEach ||
                          (destination == kNetDestReply && f.src_spid == kOwn) ||
                          (destination >= 0 && server && destination == server->find_member(kOwn));
        if (mine) queue_form(0, NetSource(-3, kGs), f);
        return true;
    }
    bool send_to_distributor(AbstractNetForm& f) override {
        to_distributor.push_back(NetFormRef(net_form_clone(f)));
        return true;
    }
};

// This cabinet's client, scripted: matching and the room follow the flags below.
struct ScriptedNet : SenderIF {
    bool ms_reachable = true, match_ok = true, match_fail = false, room_ok = true, gs_lost = false;
    bool instant_result = false;  // the result comes in the same poll as the connection
    bool ms = false, matched = false, joined = false;
    int leaves = 0, closes = 0, match_requests = 0;
    std::vector<int> sent_kinds;
    bool retry_matching(int) override {
        if (!ms_reachable) return false;
        if (instant_result) matched = match_ok;
        else ms = true;
        return true;
    }
    bool is_ms_connected() override { return ms; }
    bool send_matching_request(bool) override {
        ++match_requests;
        matched = match_ok;
        return true;
    }
    bool is_match_failed() override { return match_fail; }
    bool is_match_succeeded() override { return matched; }
    bool is_matching_finished() override { return matched; }
    bool join_distributor() override { return matched && room_ok ? (joined = true) : false; }
    bool is_gs_connected() override { return joined && !gs_lost; }
    bool is_gs_lost() override { return gs_lost; }
    bool is_room_creator() override { return false; }
    uint32_t own_spid() override { return kOwn; }
    uint32_t gs_spid() override { return kGs; }
    bool disconnect() override {
        ms = matched = joined = false;
        return true;
    }
    void close_all(int) override {
        ++closes;
        ms = matched = joined = false;
    }
    bool send_to_peer(int destination, AbstractNetForm& f) override {
        if (!is_gs_connected()) return false;
        sent_kinds.push_back(f.kind());
        if (f.kind() == NetForm_LeaveLobby::KIND) ++leaves;
        if (destination == kNetDestGameServer) queue_form(1, NetSource(0, kOwn), f);
        return true;
    }
};

NoticeWatch g_popup;

class LobbyFlow : public ::testing::Test {
protected:
    void SetUp() override {
        g_us = 2000ull * 1000000ull;
        g_queue.clear();
        g_popup = NoticeWatch{};
        net_clock_set_base_timer(flow_timer);
        task_system_init();
        gamenet_imports().lobby_is_joined = lobby_is_joined;
        net_session_task_open();
        task = net_get_task();
        ASSERT_NE(task, nullptr);
        net = new ScriptedNet;
        task->senders.push_front(net);
        task->time_sync.set_sender(net);
        server = create_lobby_server(&side);
        side.server = server;
        popup_task_open();  // the real notice windows
        GameFlowState& g = game_flow();
        g.flags = 0;
        g.play_type = 4;  // the in-shop lobby
        g.mode = LOBBY;
        g.result = 0;
    }
    void TearDown() override {
        close_all_tasks();
        destroy_lobby_server(server);
        popup_task_close();
        gamenet_imports() = gamenet_imports_defaults();
        net_clock_set_base_timer(nullptr);
        g_queue.clear();
    }
    void pump() {
        while (!g_queue.empty()) {
            Delivery d = g_queue.front();
            g_queue.pop_front();
            if (d.form->form_list()) net_dispatch_bundle(*net_get_receiver_list(d.list), d.source, *d.form);
            else net_dispatch_form(d.list, d.source, *d.form);
        }
    }
    void frame() {
        g_us += 16667;
        run_tasks();
        g_popup.step();
        pump();
        if (server) server->update();
        pump();
    }
    template <class F>
    bool run_until(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static bool lobby_open() { return find_task_by_uid(int32_t(make_tag("LOBY"))) != nullptr; }
    static gsm::LobbyManager* manager() { return gsm::live_lobby_manager(); }
    // Another cabinet enters the lobby server directly.
    void other_enters(uint32_t station, const char* name, int difficulty = 2) {
        NetForm_EnterLobbyExt e;
        e.hdr_flag = kNetFlagReliable;
        e.src_spid = station;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.difficulty = int8_t(difficulty);
        net_dispatch_form(1, NetSource(0, station), e);
        pump();
    }
    void reach_waiting_state() {
        ASSERT_NE(lobby_task_open(), nullptr);
        ASSERT_TRUE(run_until([] { return manager() && manager()->state == 2; }, 60 * 8));
    }

    NetworkTask* task = nullptr;
    ScriptedNet* net = nullptr;
    ServerSide side;
    gsm::GsLobbyImpl* server = nullptr;
};

// The lobby of a credit: the clan's (play type 5), the in-shop one (4), the sortie lobby for a
// group play of any other type but 3 (the group flag of the second flag word), none for a solo
// play, play type 3 or a play without the group flag (the first word's bit 3 is no group).
TEST(LobbyKind, ByPlayTypeSoloAndGroupFlags) {
    const struct {
        int play_type;
        uint32_t flags, flags2;
        int kind;
    } cases[] = {{5, 0, 0, 0},
                 {4, 0, 0, 1},
                 {1, 0, cflag2::GROUP, 2},
                 {6, 0, cflag2::GROUP, 2},
                 {3, 0, cflag2::GROUP, -1},
                 {5, cflag::SOLO, 0, -1},
                 {1, 0, 0, -1},
                 {1, 1u << 3, 0, -1}};
    for (const auto& c : cases) {
        GameFlowState g{};
        g.play_type = c.play_type;
        g.flags = c.flags;
        g.flags2 = c.flags2;
        EXPECT_EQ(gsm::lobby_kind_for(g), c.kind) << "play type " << c.play_type << ", flags " << c.flags << "/" << c.flags2;
    }
}

TEST_F(LobbyFlow, JoinsWaitsStartsEarlyClosesAndJoinsTheBattleRoom) {
    other_enters(kOther, "early bird");
    ASSERT_NE(lobby_task_open(), nullptr);
    // The match comes at once but the distributor is joined only after the first second.
    ASSERT_TRUE(run_until([&] { return net->matched; }, 10));
    EXPECT_FALSE(net->joined);
    ASSERT_TRUE(run_until([&] { return net->joined; }, 70));
    EXPECT_TRUE(lobby_is_joined());
    ASSERT_TRUE(run_until([] { return manager() && manager()->state == 2; }, 60 * 8));
    gsm::LobbyManager& m = *manager();
    EXPECT_EQ(m.flags & 0x09, 0x09u);
    EXPECT_EQ(net_get_my_player_id(), 1);
    // Own record first in display order, the earlier member after it.
    ASSERT_EQ(m.display_list.size(), 2u);
    EXPECT_EQ(m.display_list[0]->cli_spid, kOwn);
    EXPECT_STREQ(m.display_list[1]->name, "early bird");
    EXPECT_GT(m.remaining_ms(), 30000u);

    // The start button with a confirmation answered "start".
    g_popup.answer = 2;
    m.flags |= 0x04;
    ASSERT_TRUE(run_until([&] { return !side.to_distributor.empty(); }, 10));
    EXPECT_EQ(g_popup.opened, 1);
    EXPECT_EQ(g_popup.text, "\n現在のメンバーで店内演習を開始します。\nよろしいですか？");
    EXPECT_EQ(m.state, 4);
    // The distributor answers with the battle room's attribute.
    NetForm_NotifyLobby answer;
    answer.purpose = 2;
    answer.param16 = 0x2A;
    net_dispatch_form(1, NetSource(0, 0), answer);
    pump();
    EXPECT_FALSE(lobby_is_joined());
    EXPECT_EQ(lobby_get_room_attr(), 0x2A);
    const int requests = net->match_requests;
    ASSERT_TRUE(run_until([&] { return net->match_requests > requests; }, 20));
    ASSERT_TRUE(run_until([] { return !lobby_open(); }, 60));
    EXPECT_EQ(game_flow().result, 1);
}

// This cabinet's entry carries the current player's data: its name, avatar parts and ranks
// from the card module's player record reach the lobby's own member record.
TEST_F(LobbyFlow, TheOwnEntryCarriesThePlayersNameAvatarAndRanks) {
    PlayerData& pd = pdata_current();
    std::snprintf(pd.name, sizeof pd.name, "%s", "PILOT");
    pd.stats.b[pdstats::RANK] = 7;
    pd.stats.b[pdstats::SCRM_RANK] = 3;
    pd.stats.b[pdstats::TEAM_SCRM_RANK] = 2;
    for (int i = 0; i < 6; ++i) cd_set_u16(pd.custom, cdoff::AVATAR + size_t(i) * 2, uint16_t(100 + i));
    reach_waiting_state();
    const gsm::LobbyManager& m = *manager();
    ASSERT_FALSE(m.display_list.empty());
    const gsm::LobbyMemberRecord& own = *m.display_list[0];
    EXPECT_EQ(own.cli_spid, kOwn);
    EXPECT_STREQ(own.name, "PILOT");
    EXPECT_EQ(own.rank, 7);
    EXPECT_EQ(own.scrm_rank, 3);
    EXPECT_EQ(own.team_scrm_rank, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(own.avatar[i], 100 + i) << i;
    EXPECT_EQ(own.difficulty, 0);
    pdata_unload();
}

// The own entry carries the clan the title server gave the player and the level of its
// stats; the own clan's members (the own entry too) wear the same-clan mark.
TEST_F(LobbyFlow, TheOwnEntryCarriesTheClanAndLevelAndTheClansMembersAreMarked) {
    PlayerData& pd = pdata_current();
    pd.team.clan_id = 77;
    std::snprintf(pd.team.clan_name, sizeof pd.team.clan_name, "%s", "A CLAN NAME OF THIRTY-TWO CHARS!");
    pd.stats.b[652] = 0x2C;  // level 300, little-endian
    pd.stats.b[653] = 0x01;
    reach_waiting_state();
    gsm::LobbyManager& m = *manager();
    ASSERT_FALSE(m.display_list.empty());
    const gsm::LobbyMemberRecord& own = *m.display_list[0];
    EXPECT_EQ(own.cli_spid, kOwn);
    EXPECT_EQ(own.clan, 77u);
    EXPECT_STREQ(own.clanname, "A CLAN NAME OF THIRTY-TWO CHARS");  // 31 characters go out
    EXPECT_EQ(own.level, 300);
    EXPECT_EQ(own.flags & 0x02, 0x02u);
    pdata_unload();
}

TEST_F(LobbyFlow, MatchResultArrivingWithTheConnectionIsNotWaitedFor) {
    net->instant_result = true;
    reach_waiting_state();
    EXPECT_EQ(net->match_requests, 0);
}

TEST_F(LobbyFlow, RefusedEntryFailsAndMovesTwoSteps) {
    // The lobby is already closed: the server refuses this cabinet.
    other_enters(kOther, "host");
    NetForm_NotifyLobby start;
    start.purpose = 0;
    start.src_spid = kOther;
    net_dispatch_form(1, NetSource(0, kOther), start);
    ASSERT_NE(lobby_task_open(), nullptr);
    ASSERT_TRUE(run_until([] { return manager() && (manager()->flags & 0x02); }, 60 * 3));
    ASSERT_TRUE(run_until([] { return !lobby_open(); }, 60 * 6));
    EXPECT_EQ(game_flow().result, 2);
}

TEST_F(LobbyFlow, MatchingServerThatNeverAnswersTimesOutAfterTenSeconds) {
    net->ms_reachable = false;
    ASSERT_NE(lobby_task_open(), nullptr);
    int frames = 0;
    ASSERT_TRUE(run_until([&] { ++frames; return !lobby_open(); }, 60 * 20));
    EXPECT_GE(frames, 60 * 10);
    EXPECT_EQ(game_flow().result, 2);
    EXPECT_GE(net->closes, 1);
}

TEST_F(LobbyFlow, ConnectionOnlyWithoutALobby) {
    game_flow().play_type = 3;
    ASSERT_NE(lobby_task_open(), nullptr);
    frame();
    EXPECT_EQ(manager(), nullptr);
    EXPECT_FALSE(lobby_is_joined());
    ASSERT_TRUE(run_until([] { return !lobby_open(); }, 60 * 5));
    EXPECT_EQ(game_flow().result, 1);
    // No lobby entry was sent.
    for (int k : net->sent_kinds) EXPECT_NE(k, NetForm_EnterLobbyExt::KIND);
}

TEST_F(LobbyFlow, HostThatLeavesEndsTheLobbyWithTheFailureNotice) {
    reach_waiting_state();
    net->gs_lost = true;
    ASSERT_TRUE(run_until([] { return !lobby_open(); }, 60 * 9));
    EXPECT_EQ(g_popup.text, "\n通信に問題が発生したため、\nゲームモード選択に戻ります。");
    EXPECT_EQ(game_flow().result, 2);
}

TEST_F(LobbyFlow, DeadlineWhileConfirmingSendsTheStartRequest) {
    reach_waiting_state();
    g_popup.answer = -1;  // the player does not answer
    g_popup.opened = 0;
    manager()->flags |= 0x04;
    frame();
    frame();
    EXPECT_EQ(manager()->state, 7);
    EXPECT_TRUE(side.to_distributor.empty());
    ASSERT_TRUE(run_until([&] { return !side.to_distributor.empty(); }, 60 * 40));
    EXPECT_EQ(manager()->remaining_ms(), 0u);
    // No closing notice follows: ten seconds later the lobby fails, its failure notice shown
    // for five.
    ASSERT_TRUE(run_until([] { return !lobby_open(); }, 60 * 20));
    EXPECT_EQ(game_flow().result, 2);
}

// The manager's entry rules, fed straight through receiver list 0.
class LobbyEntries : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        std::memset(static_cast<void*>(&work), 0, sizeof work);
        game_flow().play_type = 4;
        game_flow().flags = 0;
    }
    void TearDown() override { close_all_tasks(); }
    static void entry(int pid, uint32_t spid, const char* name, int difficulty = 2) {
        NetForm_EnterLobbyExt e;
        e.pid = int8_t(pid);
        e.cli_spid = spid;
        e.difficulty = int8_t(difficulty);
        std::snprintf(e.name, sizeof e.name, "%s", name);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    }
    static void leave(int pid, uint32_t spid) {
        NetForm_LeaveLobby l;
        l.pid = int8_t(pid);
        l.cli_spid = spid;
        net_dispatch_form(0, NetSource(-3, kGs), l);
    }
    gsm::LobbyTaskWork work;
};

TEST_F(LobbyEntries, ReplacementWaitsForTheLeaveAndDuplicatesApplyOnce) {
    gsm::LobbyManager m(1, &work);
    entry(5, 0x10000005u, "first");
    entry(5, 0x10000005u, "first");  // the same entry twice
    m.apply_pending();
    EXPECT_EQ(m.member_count(), 1);
    EXPECT_TRUE(m.pending_entries.empty());
    entry(5, 0x10000006u, "second");  // member 5 changes hands
    m.apply_pending();
    EXPECT_STREQ(m.members[5].name, "first");
    ASSERT_EQ(m.pending_entries.size(), 1u);
    leave(5, 0x10000009u);  // a leave for somebody else waits, changes nothing
    m.apply_pending();
    EXPECT_STREQ(m.members[5].name, "first");
    leave(5, 0x10000005u);
    m.apply_pending();  // the leave frees 5; the waiting entry follows next step
    m.apply_pending();
    EXPECT_STREQ(m.members[5].name, "second");
    EXPECT_TRUE(m.pending_entries.empty());
    // Members 20..23 are never shown; a refusal counts only for this cabinet.
    entry(21, 0x10000021u, "far");
    entry(-1, 0x10000077u, "");  // pid 255, somebody else's refusal
    m.apply_pending();
    EXPECT_EQ(m.member_count(), 1);
    EXPECT_EQ(m.flags & 0x02, 0u);
}

// Each member's avatar: made in the pool from the entry's parts (a member without any, a
// bot, wears a default set) under the lobby's key of its member number, given back with its
// leave and, for the members still there, with the lobby: twenty lobbies in a row never fill
// the pool.
TEST_F(LobbyEntries, EachMembersAvatarIsMadeFromItsPartsAndGivenBackWithIt) {
    DemoAvatarPool pool;
    ASSERT_TRUE(pool.loaded);
    for (int round = 0; round < 20; ++round) {
        gsm::LobbyManager m(1, &work);
        NetForm_EnterLobbyExt e;
        e.pid = 5;
        e.cli_spid = 0x10000005u;
        e.avatar[0] = 100;
        e.avatar[1] = 101;
        net_dispatch_form(0, NetSource(-3, kGs), e);
        entry(6, 0x10000006u, "bot");
        entry(7, 0x10000007u, "stays");
        m.apply_pending();
        ASSERT_EQ(avatar_pool_used(), 3) << "round " << round;
        AvatarInst* five = avatar_find(gsm::lobby_avatar_key(5));
        ASSERT_NE(five, nullptr);
        EXPECT_EQ(five, m.members[5].avatar_inst);
        EXPECT_EQ(five->group, 0) << "the entry's parts make an avatar of their group";
        avatar_release(&five);
        EXPECT_NE(m.members[6].avatar_inst, nullptr) << "a default set for a member without parts";
        leave(6, 0x10000006u);
        m.apply_pending();
        EXPECT_EQ(avatar_find(gsm::lobby_avatar_key(6)), nullptr);
        EXPECT_EQ(avatar_pool_used(), 2);
    }
    EXPECT_EQ(avatar_pool_used(), 0);
    avatar_pool_construct();
    avatar_data_reset();
}

TEST_F(LobbyEntries, ClosingNoticeNeedsARoomAttributeAndSortieDifficultyFollowsTheLowest) {
    gsm::LobbyManager m(2, &work);
    NetForm_NotifyLobby n;
    n.purpose = 2;
    n.param16 = 0;
    net_dispatch_form(0, NetSource(-3, kGs), n);
    EXPECT_EQ(m.flags & 0x10, 0u);
    n.param16 = 9;
    net_dispatch_form(0, NetSource(-3, kGs), n);
    EXPECT_NE(m.flags & 0x10, 0u);
    EXPECT_EQ(m.battle_room_attr, 9);

    battle_setup().rule.difficulty = 3;
    entry(0, 0x10000010u, "a", 2);
    m.apply_pending();
    EXPECT_EQ(battle_setup().rule.difficulty, 2);
    entry(1, 0x10000011u, "b", 0);
    m.apply_pending();
    EXPECT_EQ(battle_setup().rule.difficulty, 0);
    entry(2, 0x10000012u, "c", -5);
    m.apply_pending();
    EXPECT_EQ(battle_setup().rule.difficulty, 0);
}

// The same-clan mark needs the player's clan and the entry's to be one non-zero id.
TEST_F(LobbyEntries, AnEntryOfThePlayersClanIsMarked) {
    struct Case {
        uint32_t mine, theirs;
        bool marked;
    };
    const Case cases[] = {{77, 77, true}, {77, 78, false}, {77, 0, false}, {0, 0, false}, {0, 77, false}};
    for (const Case& c : cases) {
        pdata_current().team.clan_id = c.mine;
        gsm::LobbyManager m(1, &work);
        NetForm_EnterLobbyExt e;
        e.pid = 4;
        e.cli_spid = 0x10000044u;
        e.clan = c.theirs;
        std::snprintf(e.name, sizeof e.name, "%s", "member");
        net_dispatch_form(0, NetSource(-3, kGs), e);
        m.apply_pending();
        ASSERT_EQ(m.members[4].index, 4) << c.mine << " " << c.theirs;
        EXPECT_EQ((m.members[4].flags & 0x02) != 0, c.marked) << c.mine << " " << c.theirs;
    }
    pdata_unload();
}

TEST(LobbyText, ControlBytesOfForeignNamesBecomeSpaces) {
    const char name[] = "\x1b[red]Bo\x02" "b\n";
    char out[32];
    gsm::lobby_plain_text(name, sizeof name, out, sizeof out);
    EXPECT_STREQ(out, " [red]Bo b ");
    char small[4];
    gsm::lobby_plain_text("abcdef", 6, small, sizeof small);
    EXPECT_STREQ(small, "abc");
    const char unterminated[3] = {'x', 'y', 'z'};
    gsm::lobby_plain_text(unterminated, sizeof unterminated, out, sizeof out);
    EXPECT_STREQ(out, "xyz");
}

}  // namespace
