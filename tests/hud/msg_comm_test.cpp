// Chat between cabinets (through the real form codec) on the real player records, audibility,
// the bots run here, malformed forms, and the announcement lines in the HUD's feed.
#include "hud/msg_comm.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/task.h"
#include "bot/bot_knowledge.h"
#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_session.h"
#include "hud/feed.h"
#include "hud/hud_imports.h"
#include "msg_texts.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "sound/sound.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "support/test_points.h"

namespace {

struct Voice {
    int32_t id;
    int position;
};
std::vector<Voice> g_voices;                              // the lines voiced
std::vector<std::unique_ptr<NetForm_Message>> g_sent;     // the message forms put on the wire

// One cabinet's view of the battle: who is its pilot, which records it runs, which of them
// are bots, where everybody stands. `become` writes it into the real player records.
struct Cabinet {
    int local = -1;
    std::set<int> here;        // records run by this cabinet
    std::set<int> bots;        // computer-driven players
    std::map<int, Vec3> pos;
    int team_of[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    void become(std::array<PlayerWork, kPlayerCount>& records) const {
        for (int p = 0; p < kPlayerCount; ++p) {
            PlayerWork& w = records[size_t(p)];
            w.id = p;
            w.state = 5;
            w.team = w.team2 = team_of[p];
            w.bot_index = bots.count(p) ? p : -1;
            w.flags = pflag::ENTERED | (here.count(p) ? pflag::HERE : pflag::REMOTE);
            auto it = pos.find(p);
            w.pos = it == pos.end() ? Vec3{0, 0, 0} : it->second;
        }
        set_local_player(local);
    }
};

bool voiced(int position) {
    for (const Voice& v : g_voices)
        if (v.position == position) return true;
    return false;
}

// The form as the wire carries it: serialized and read back by the real codec.
std::unique_ptr<NetForm_Message> over_the_wire(const NetForm_Message& f) {
    const std::vector<uint8_t> bytes = net_form_to_bytes(f);
    std::unique_ptr<AbstractNetForm> read = net_form_read(bytes.data(), bytes.size());
    if (!read || read->kind() != NetForm_Message::KIND) return nullptr;
    return std::unique_ptr<NetForm_Message>(static_cast<NetForm_Message*>(read.release()));
}

class Comm : public ::testing::Test {
protected:
    void SetUp() override {
        msg_texts_load();
        msgdb_build_index();
        comm_reset_last_message();
        g_voices.clear();
        g_sent.clear();
        imports->line_voice = [](int32_t id, int position) {
            g_voices.push_back({id, position});
            return 7;
        };
        auto keep = [](AbstractNetForm& f, int pid) {
            auto copy = std::make_unique<NetForm_Message>(static_cast<NetForm_Message&>(f));
            copy->pid = int8_t(pid);
            g_sent.push_back(std::move(copy));
        };
        imports->net_queue_form = keep;
        imports->net_send_form = [](AbstractNetForm& f, int pid) {
            auto copy = std::make_unique<NetForm_Message>(static_cast<NetForm_Message&>(f));
            copy->pid = int8_t(pid);
            g_sent.push_back(std::move(copy));
            return true;
        };
        // A network task that receives; the control points whose names the lines carry.
        task_system_init();
        net_session_task_open();
        ASSERT_NE(net_get_task(), nullptr);
        test_points_open({TestPoint{}, TestPoint{}, TestPoint{}, TestPoint{}, TestPoint{}});
        // The bots of players 6 and 13, run by cabinet b.
        ASSERT_NE(bot_task_open(), nullptr);
        for (int p : {6, 13}) {
            BotWork* w = bot_work_take_free();
            ASSERT_NE(w, nullptr);
            bot_work_assign(p, 3, w);
            // A pool record keeps what it built: its queues start empty for this test.
            for (BotChatMessageQueue& q : w->knowledge.queues) chat_queue_empty(&q, p);
            bot[p] = w;
        }
        hud_feed_work() = HudFeedWork{};
        hud_feed_reset();
        a.local = 0;
        a.here = {0};
        b.local = 5;
        b.here = {5, 6, 13};
        b.bots = {6, 13};
        c.local = 12;
        c.here = {12};
    }
    void TearDown() override {
        for (auto& [p, w] : bot) bot_work_release(w);
        test_points_close();
        close_all_tasks();
        msgdb_clear_index();
    }
    // Chat messages waiting in the queue of a key of the bot of `player`.
    int heard(int player, int key) const {
        const BotChatMessageQueue* q = bot_chat_queue(bot.at(player), key);
        return q ? q->count() : 0;
    }
    const BotChatMessage& last_heard(int player, int key) const {
        const BotChatMessageQueue* q = bot_chat_queue(bot.at(player), key);
        return q->slot[(q->tail + BOT_CHAT_SLOTS - 1) % BOT_CHAT_SLOTS];
    }
    // Sends on cabinet `from` and returns the form it put on the wire.
    std::unique_ptr<NetForm_Message> send(Cabinet& from, int value, int to, int message, int sender) {
        from.become(players.records);
        g_voices.clear();
        comm_post_message(value, to, message, sender);
        EXPECT_EQ(g_sent.size(), 1u);
        if (g_sent.empty()) return nullptr;
        auto f = over_the_wire(*g_sent.back());
        g_sent.clear();
        return f;
    }
    bool receive(Cabinet& on, const NetForm_Message& f) {
        on.become(players.records);
        g_voices.clear();
        return comm_receive_message_form(f);
    }
    static std::string newest(int log) {
        const HudLog& l = hud_feed_work().logs[log];
        return l.count ? l.lines[l.count - 1].text : "";
    }
    TestPlayers players;
    ScopedImports<HudImports> imports{hud_imports()};
    std::map<int, BotWork*> bot;
    Cabinet a, b, c;
};

bool voiced_line(int32_t id, int position) {
    for (const Voice& v : g_voices)
        if (v.id == id && v.position == position) return true;
    return false;
}

TEST_F(Comm, ChatRoundTripBetweenCabinets) {
    auto f = send(a, 3, COMM_TO_ALL, 26, 0);  // "了解" to everybody
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pid, 0);
    EXPECT_GE(f->mid, 10000);
    const int32_t id = msgdb_serial_to_id(f->mid);
    EXPECT_EQ(comm_last_message_id(), id);
    EXPECT_TRUE(voiced_line(id, 0));  // own line: centre
    EXPECT_EQ(players.records[0].comm_message, 26);  // the sender's record shows the message

    ASSERT_TRUE(receive(b, *f));
    EXPECT_TRUE(voiced_line(id, 1));  // the very line, panned as an ally
    for (int bot_player : {6, 13}) {  // everybody: bots of either team
        ASSERT_EQ(heard(bot_player, 26), 1) << bot_player;
        EXPECT_EQ(last_heard(bot_player, 26).sender, 0);
        EXPECT_EQ(last_heard(bot_player, 26).value, 3);
        EXPECT_EQ(last_heard(bot_player, 26).force, 1);
    }
    EXPECT_TRUE(g_sent.empty());  // received lines are not sent again
    ASSERT_TRUE(receive(c, *f));
    EXPECT_TRUE(voiced_line(id, 2));  // enemy side: panned right
    EXPECT_EQ(heard(6, 26), 1) << "cabinet c runs no bots";
}

// A line that names a control point makes it the sender's comm target (the map marks it for
// 30 seconds), on the sending cabinet and on the one that receives the line.
TEST_F(Comm, ControlPointLinesSetTheSendersCommTarget) {
    auto f = send(a, 2, COMM_TO_TEAM, 68, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(players.records[0].target_cp, 2);
    players.records[0].target_cp = -1;
    ASSERT_TRUE(receive(b, *f));
    EXPECT_EQ(players.records[0].target_cp, 2);
    EXPECT_EQ(players.records[0].target_cp_timer, 30 * 60);
    players.records[0].target_cp = -1;
    ASSERT_TRUE(receive(b, *send(a, 3, COMM_TO_ALL, 26, 0)));
    EXPECT_EQ(players.records[0].target_cp, -1) << "a plain line names no target";
}

TEST_F(Comm, CloseRangeRowsAreHeardWithin150Units) {
    for (float d : {149.0f, 151.0f}) {
        a.pos[0] = Vec3{d, 0, 0};
        b.pos[0] = Vec3{d, 0, 0};
        auto f = send(a, 255, COMM_TO_ALL, 15, 0);
        ASSERT_TRUE(f);
        const int before = heard(6, 15);
        receive(b, *f);
        EXPECT_EQ(!g_voices.empty(), d < 150) << d;
        EXPECT_EQ(heard(6, 15) > before, d < 150) << d;
    }
}

TEST_F(Comm, AddresseesDecideWhoSeesAndWhichBotsHear) {
    // A one-player line to a third player: not shown here, but the addressed bot hears it.
    auto f = send(a, 255, 6, 24, 0);
    ASSERT_TRUE(f);
    EXPECT_FALSE(receive(c, *f));
    EXPECT_TRUE(g_voices.empty());
    receive(b, *f);
    ASSERT_EQ(heard(6, 24), 1);
    EXPECT_EQ(last_heard(6, 24).force, 0);
    EXPECT_EQ(heard(13, 24), 0);
    // A team line of an enemy: not shown on b, and b's bot of the other team is not told.
    auto g = send(c, 255, COMM_TO_TEAM, 24, 12);
    ASSERT_TRUE(g);
    EXPECT_FALSE(receive(b, *g));
    EXPECT_TRUE(g_voices.empty());
    EXPECT_EQ(heard(6, 24), 1);
    ASSERT_EQ(heard(13, 24), 1);
    EXPECT_EQ(last_heard(13, 24).sender, 12);
    EXPECT_EQ(last_heard(13, 24).force, 1);
    // A private line (row 1) to a player of this cabinet is taken without a voice or a form.
    auto h = send(a, 255, 5, 1, 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(receive(b, *h));
    EXPECT_TRUE(g_voices.empty());
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(Comm, MalformedFormsAreDropped) {
    std::snprintf(ctpt_point(2)->name, sizeof ctpt_point(2)->name, "B");
    auto good = send(a, 2, COMM_TO_ALL, 68, 0);  // a control-point row
    ASSERT_TRUE(good);
    struct Case {
        const char* what;
        int pid, target, value;
        int mid;
    } cases[] = {
        {"sender out of range", 30, -3, 2, good->mid},
        {"sender -5", -5, -3, 2, good->mid},
        {"addressee 40", 0, 40, 2, good->mid},
        {"addressee -2", 0, -2, 2, good->mid},
        {"row past the table", 0, -3, 2, 9999},
        {"serial past the list", 0, -3, 2, 65535},
        {"unknown control point", 0, -3, 9, good->mid},
        {"spotted player 50", 0, -3, 50, 2},
        {"enemy marker 99", -32, -3, 99, 26},
    };
    for (const Case& k : cases) {
        NetForm_Message f = *good;
        f.pid = int8_t(k.pid);
        f.target = int8_t(k.target);
        f.param = int8_t(uint8_t(k.value));
        f.mid = uint16_t(k.mid);
        players.records[0].comm_message = 0;
        EXPECT_FALSE(receive(b, *over_the_wire(f))) << k.what;
        EXPECT_TRUE(g_voices.empty()) << k.what;
        EXPECT_EQ(heard(6, 68) + heard(6, 26), 0) << k.what;
        EXPECT_EQ(players.records[0].comm_message, 0) << k.what;
    }
    EXPECT_TRUE(receive(b, *good));
    EXPECT_EQ(players.records[0].comm_message, good->mid);  // the sender's record shows it, point 2
    EXPECT_EQ(players.records[0].comm_a, 2);
}

TEST_F(Comm, EnemyLinesCarryTheMarkerAndSpeakOnAStream) {
    c.become(players.records);
    ASSERT_TRUE(comm_post_enemy_message(232, 0));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0]->pid, -32 - 12);
    EXPECT_EQ(g_sent[0]->param, 0);
    EXPECT_TRUE(voiced(0));  // on a plain stream
    auto f = over_the_wire(*g_sent[0]);
    g_sent.clear();
    ASSERT_TRUE(receive(a, *f));
    EXPECT_TRUE(voiced(0));
    EXPECT_TRUE(g_sent.empty());
}

// While the sound layer's voices are off (the attract silence), enemy and operator lines are
// shown and sent but not spoken.
TEST_F(Comm, LinesAreNotSpokenWhileTheSoundLayersVoicesAreOff) {
    c.become(players.records);
    snd_block_requests(true);
    EXPECT_TRUE(comm_post_enemy_message(232, 0));
    EXPECT_EQ(g_sent.size(), 1u) << "still sent";
    const MsgRow& r = msgdb_operator_group().sets[1][4];
    EXPECT_FALSE(comm_play_operator_line(int32_t(r.id + 1), 12));
    EXPECT_TRUE(g_voices.empty());
    snd_block_requests(false);
    EXPECT_TRUE(comm_post_enemy_message(232, 0));
    EXPECT_FALSE(g_voices.empty());
}

TEST_F(Comm, EventAndScoreLines) {
    a.become(players.records);
    ASSERT_TRUE(hud_post_event_message(11, 1, -1, 0));
    EXPECT_NE(newest(FEED_LOG_EVENT).find("が味方チームに合流"), std::string::npos) << newest(FEED_LOG_EVENT);
    ASSERT_TRUE(hud_post_event_message(11, 14, -1, 0));
    EXPECT_NE(newest(FEED_LOG_EVENT).find("が敵チームに合流"), std::string::npos) << newest(FEED_LOG_EVENT);
    const int events = hud_feed_work().logs[FEED_LOG_EVENT].count;
    EXPECT_FALSE(hud_post_event_message(2, 1, -1, 0));
    EXPECT_FALSE(hud_post_event_message(28, 1, -1, 0));
    EXPECT_EQ(hud_feed_work().logs[FEED_LOG_EVENT].count, events);
    // Names from the battle are escaped before they meet the text markup.
    std::snprintf(ctpt_point(4)->name, sizeof ctpt_point(4)->name, "%s", "A\x1b" "c#0xffff0000\x1d");
    ASSERT_TRUE(hud_post_event_message(0, 1, 4, 0));
    EXPECT_NE(newest(FEED_LOG_EVENT).find("がAc#0xffff0000を占拠"), std::string::npos) << newest(FEED_LOG_EVENT);
    // Score notices: for this cabinet's player only; the result is always false.
    EXPECT_FALSE(hud_post_score_notice(28, -1, 0, 0, 0));
    EXPECT_NE(newest(FEED_LOG_NOTICE).find("を破壊"), std::string::npos) << newest(FEED_LOG_NOTICE);
    const int notices = hud_feed_work().logs[FEED_LOG_NOTICE].count;
    hud_post_score_notice(28, -1, 3, 5, 0);
    hud_post_score_notice(1, -1, 0, 5, 0);
    EXPECT_EQ(hud_feed_work().logs[FEED_LOG_NOTICE].count, notices);
}

// Lines that name a stage object name the stage's recon facility, given by index or by handle;
// an object the stage has no facility for gives no score notice and an empty name.
TEST_F(Comm, StageObjectLinesNameTheReconFacility) {
    test_points_close();
    FacilityRow first, second;
    second.pos = {50, 0, 0};
    test_points_open({TestPoint{}}, {}, {first, second});
    a.become(players.records);
    const struct {
        int kind, object;
        const char* text;  // null: no notice
    } rows[] = {
        {93, 0, "索敵施設α制圧"},
        {94, int(0xC1800001u), "索敵施設β機能停止"},
        {93, 2, nullptr},
        {94, int(0xC1800005u), nullptr},
        {93, -1, nullptr},
    };
    for (const auto& r : rows) {
        const int before = hud_feed_work().logs[FEED_LOG_NOTICE].count;
        EXPECT_FALSE(hud_post_score_notice(r.kind, r.object, 0, 10, 0));
        const int after = hud_feed_work().logs[FEED_LOG_NOTICE].count;
        if (r.text) {
            EXPECT_EQ(after, before + 1) << r.object;
            EXPECT_NE(newest(FEED_LOG_NOTICE).find(r.text), std::string::npos) << newest(FEED_LOG_NOTICE);
        } else {
            EXPECT_EQ(after, before) << r.object;
        }
    }
    ASSERT_TRUE(hud_post_event_message(27, 0, int(0xC1800001u), 0));
    EXPECT_NE(newest(FEED_LOG_EVENT).find("が索敵施設βを占拠"), std::string::npos) << newest(FEED_LOG_EVENT);
}

TEST_F(Comm, OperatorLinesFollowTheTeam) {
    c.become(players.records);
    const MsgRow& r = msgdb_operator_group().sets[1][4];
    EXPECT_FALSE(comm_play_operator_line(int32_t(r.id + 1), 12));
    EXPECT_TRUE(voiced_line(int32_t(r.lines[0].id), 0));
    g_voices.clear();
    EXPECT_FALSE(comm_play_operator_line(4, 30));  // no team
    EXPECT_TRUE(g_voices.empty());
}

}  // namespace
