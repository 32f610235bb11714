// The lobby server: its member table, announcements and bundles, refusals, the start
// request to the distributor and its answer, clock answers, ping echoes and silence
// time-outs, driven by fake member stations on a virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamenet/net_clock.h"
#include "gamesrv/gs_lobby.h"
#include "gamesrv/gs_lobby_internal.h"
#include "gs_fixture.h"

namespace {

struct LobbySender : CaptureSender {
    bool send_to_distributor(AbstractNetForm& form) override {
        to_distributor.push_back(NetFormRef(net_form_clone(form)));
        return true;
    }
    std::vector<NetFormRef> to_distributor;
};

uint64_t g_us = 0;
void lobby_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

class LobbyServer : public ::testing::Test {
protected:
    void SetUp() override {
        g_us = 1000ull * 1000000ull;
        net_clock_set_base_timer(lobby_timer);
        server = create_lobby_server(&sender);
    }
    void TearDown() override {
        destroy_lobby_server(server);
        net_clock_set_base_timer(nullptr);
    }
    static constexpr uint32_t station(int n) { return 0x10000000u + uint32_t(n); }
    template <class F>
    void deliver(F& f, uint32_t from, uint32_t claimed = 0) {
        f.src_spid = claimed ? claimed : from;
        net_dispatch_form(1, NetSource(0, from), f);
    }
    void enter(uint32_t from, const char* name = "pilot", int difficulty = 2) {
        NetForm_EnterLobbyExt e;
        e.hdr_flag = kNetFlagReliable;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.difficulty = int8_t(difficulty);
        deliver(e, from);
    }
    void step(uint32_t ms) {
        g_us += uint64_t(ms) * 1000u;
        server->update();
    }
    int members() const {
        int n = 0;
        for (const gsm::LobbyMember& m : server->members) n += m.index >= 0 ? 1 : 0;
        return n;
    }
    LobbySender sender;
    gsm::GsLobbyImpl* server = nullptr;
};

TEST_F(LobbyServer, NewcomerGetsEarlierMembersInItsBundleThenEveryoneGetsTheNewcomer) {
    enter(station(1), "alpha");
    enter(station(2), "bravo");
    enter(station(3), "charlie");
    step(20);  // the earlier newcomers' bundles go out
    sender.sent.clear();
    enter(station(4), "delta");
    // Its own entry went out to everybody at once.
    auto all = sender.of<NetForm_EnterLobbyExt>(kNetDestRoomEach);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->pid, 3);
    EXPECT_EQ(all[0]->cli_spid, station(4));
    EXPECT_STREQ(all[0]->name, "delta");
    EXPECT_EQ(all[0]->hdr_flag, kNetFlagReliable | kNetFlagServer);
    EXPECT_EQ(all[0]->src_spid, 0u);
    // The earlier members wait in slot 3's bundle: one bundle per 16 ms period.
    EXPECT_TRUE(sender.of<NetForm_EnterLobbyExt>(3).empty());
    step(20);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[1].destination, 3);
    EXPECT_EQ(sender.sent[1].form->kind(), NetForm_Multi::KIND);
    auto earlier = sender.of<NetForm_EnterLobbyExt>(3);
    ASSERT_EQ(earlier.size(), 3u);
    const char* names[] = {"alpha", "bravo", "charlie"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(earlier[size_t(i)]->pid, i);
        EXPECT_STREQ(earlier[size_t(i)]->name, names[i]);
    }
}

TEST_F(LobbyServer, FullOrClosedLobbyRefusesAndDuplicatesChangeNothing) {
    for (int i = 1; i <= 24; ++i) enter(station(i));
    EXPECT_EQ(members(), 24);
    sender.sent.clear();
    enter(station(25));
    auto replies = sender.of<NetForm_EnterLobbyExt>(kNetDestReply);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(uint8_t(replies[0]->pid), 255);
    EXPECT_EQ(replies[0]->cli_spid, station(25));
    EXPECT_EQ(members(), 24);
    // A second entry from a member: no answer, no announcement, no timer restart.
    step(6000);
    sender.sent.clear();
    enter(station(1));
    EXPECT_TRUE(sender.sent.empty());
    step(4100);
    EXPECT_EQ(server->find_member(station(1)), -1);
    EXPECT_EQ(members(), 0);  // every member fell silent

    // Closed by a start request: free slots or not, newcomers are refused.
    enter(station(2));
    enter(station(3));
    NetForm_NotifyLobby start;
    start.purpose = 0;
    deliver(start, station(2));
    ASSERT_EQ(sender.to_distributor.size(), 1u);
    sender.sent.clear();
    enter(station(40));
    EXPECT_EQ(sender.of<NetForm_EnterLobbyExt>(kNetDestReply).size(), 1u);
    EXPECT_EQ(server->find_member(station(40)), -1);
    // A second start request sends nothing.
    deliver(start, station(3));
    EXPECT_EQ(sender.to_distributor.size(), 1u);
}

TEST_F(LobbyServer, StartRequestCarriesTheLowestDifficultyAndOnlyMembersMayAsk) {
    enter(station(1), "a", 2);
    enter(station(2), "b", 1);
    NetForm_NotifyLobby start;
    start.purpose = 0;
    deliver(start, station(9));  // not a member
    EXPECT_TRUE(sender.to_distributor.empty());
    EXPECT_EQ(server->flags & 0x04, 0u);
    deliver(start, station(2));
    ASSERT_EQ(sender.to_distributor.size(), 1u);
    const auto& n = static_cast<const NetForm_NotifyLobby&>(*sender.to_distributor[0]);
    EXPECT_EQ(n.purpose, 1);
    EXPECT_EQ(n.param8, 1);
    EXPECT_EQ(n.param16, 0);
    EXPECT_NE(server->flags & 0x04, 0u);
}

TEST_F(LobbyServer, DistributorAnswerIsBroadcastButAMemberCannotForgeIt) {
    enter(station(1));
    sender.sent.clear();
    NetForm_NotifyLobby answer;
    answer.purpose = 2;
    answer.param16 = 0x1234;
    // From a member's station: dropped.
    deliver(answer, station(1));
    EXPECT_TRUE(sender.of<NetForm_NotifyLobby>(kNetDestRoomEach).empty());
    // The distributor's application reply has no member station; it goes out even
    // before any start request.
    answer.src_spid = 0;
    net_dispatch_form(1, NetSource(0, 0), answer);
    auto out = sender.of<NetForm_NotifyLobby>(kNetDestRoomEach);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->purpose, 2);
    EXPECT_EQ(out[0]->param16, 0x1234);
    EXPECT_EQ(server->flags & 0x04, 0u);
}

TEST_F(LobbyServer, SilenceRemovesAMemberAndPingsKeepItButOnlyFromMembers) {
    enter(station(1));
    enter(station(2));
    NetForm_Ping2 ping;
    ping.timestamp = 77;
    for (int t = 0; t < 12; ++t) {
        step(1000);
        deliver(ping, station(2));
    }
    // Station 1 fell silent after 10 s; station 2 pinged every second.
    EXPECT_EQ(server->find_member(station(1)), -1);
    EXPECT_EQ(server->find_member(station(2)), 1);
    auto leaves = sender.of<NetForm_LeaveLobby>(kNetDestRoomEach);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->pid, 0);
    EXPECT_EQ(leaves[0]->cli_spid, station(1));
    auto echoes = sender.of<NetForm_Ping2>(kNetDestReply);
    EXPECT_EQ(echoes.size(), 12u);
    EXPECT_EQ(echoes.back()->timestamp, 77u);
    EXPECT_NE(echoes.back()->hdr_flag & kNetFlagServer, 0);
    sender.sent.clear();
    deliver(ping, station(9));
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(LobbyServer, ClockAnswersCountFromCreationForAnybody) {
    step(2500);
    NetForm_QueryTime q;
    q.cli_spid = station(7);
    q.client_time = 4242;
    deliver(q, station(7));
    auto r = sender.of<NetForm_ResponseTime>(kNetDestReply);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->server_time, 2500u);
    EXPECT_EQ(r[0]->client_time, 4242u);
    EXPECT_EQ(r[0]->cli_spid, station(7));
    EXPECT_EQ(r[0]->src_spid, station(7));
}

TEST_F(LobbyServer, FirstRuleStaysAndEverySenderGetsItBack) {
    NetForm_GameRule first;
    first.stage = 7;
    first.hdr_flag = kNetFlagReliable;
    deliver(first, station(1));
    NetForm_GameRule second;
    second.stage = 9;
    deliver(second, station(2));
    auto r = sender.of<NetForm_GameRule>(kNetDestReply);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]->stage, 7);
    EXPECT_EQ(r[1]->src_spid, station(2));
    EXPECT_NE(r[1]->hdr_flag & kNetFlagServer, 0);
}

TEST_F(LobbyServer, FormsClaimingAnotherStationAreDropped) {
    enter(station(1));
    sender.sent.clear();
    // Station 2 claims to be station 1 leaving, or enters under station 1's id.
    NetForm_LeaveLobby leave;
    deliver(leave, station(2), station(1));
    EXPECT_EQ(server->find_member(station(1)), 0);
    NetForm_EnterLobbyExt e;
    deliver(e, station(2), station(3));
    EXPECT_EQ(server->find_member(station(3)), -1);
    EXPECT_TRUE(sender.sent.empty());
    // Its own leave counts.
    deliver(leave, station(1));
    EXPECT_EQ(server->find_member(station(1)), -1);
}

TEST_F(LobbyServer, OlderEntryFormJoinsAndTimersSurviveTheClockWrap) {
    g_us = 4294ull * 1000000ull;  // the microsecond clock wraps within the next second
    net_clock_set_base_timer(lobby_timer);
    destroy_lobby_server(server);
    server = create_lobby_server(&sender);
    NetForm_EnterLobby old;
    std::snprintf(old.name, sizeof old.name, "veteran");
    old.rank = 12;
    deliver(old, station(5));
    ASSERT_EQ(server->find_member(station(5)), 0);
    EXPECT_STREQ(server->members[0].name, "veteran");
    EXPECT_EQ(server->members[0].rank, 12);
    sender.sent.clear();
    enter(station(6));
    step(1500);  // across the wrap: the bundle still flushes
    EXPECT_EQ(sender.of<NetForm_EnterLobbyExt>(1).size(), 1u);
    step(8000);
    EXPECT_EQ(members(), 2);
    step(1000);
    EXPECT_EQ(members(), 0);
}

}  // namespace
