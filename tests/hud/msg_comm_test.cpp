// Chat between fake cabinets (through the real form codec), audibility, bots, malformed
// forms, and the announcement lines.
#include "hud/msg_comm.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "msg_texts.h"
#include "netform/forms.h"

namespace {

// One cabinet's view of the battle: 24 player slots, teams, positions, who runs which
// record; records every call the module makes.
struct Cabinet {
    int local = -1;
    std::set<int> here;        // records run by this cabinet
    std::set<int> bots;        // computer-driven players
    std::map<int, Vec3> pos;
    int team_of[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::map<int, std::string> points;  // control point names
    std::vector<std::string> log;
    std::vector<std::unique_ptr<NetForm_Message>> sent;

    void note(const std::string& s) { log.push_back(s); }
    bool saw(const std::string& prefix) const {
        for (const auto& s : log)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
    CommLinks links() {
        CommLinks l;
        l.local_player = [this] { return local; };
        l.simulated_here = [this](int p) { return here.count(p) > 0; };
        l.is_enemy_of_local = [this](int p) {
            return local >= 0 && p >= 0 && p < 24 && team_of[p] != team_of[local];
        };
        l.same_team = [this](int a, int b) { return a >= 0 && b >= 0 && a < 24 && b < 24 && team_of[a] == team_of[b]; };
        l.computer_driven = [this](int p) { return bots.count(p) > 0; };
        l.position = [this](int p, Vec3& out) {
            auto it = pos.find(p);
            if (it == pos.end()) return false;
            out = it->second;
            return true;
        };
        l.team = [this](int p) { return p >= 0 && p < 24 ? team_of[p] : -1; };
        l.network_task = [] { return true; };
        l.control_point_name = [this](int i) { return points.count(i) ? points[i].c_str() : nullptr; };
        l.play_voice = [this](uint32_t id, bool other, int position, int) {
            note("voice " + std::to_string(id) + " " + std::to_string(other) + " " + std::to_string(position));
            return 7;
        };
        l.play_stream_voice = [this](uint32_t id) {
            note("stream " + std::to_string(id));
            return 8;
        };
        l.post_chat_notice = [this](int row, int sp, const char* text, int value, int voice) {
            note("notice " + std::to_string(row) + " " + std::to_string(sp) + " " + text + " " +
                 std::to_string(value) + " " + std::to_string(voice));
        };
        l.console_print = [this](int p, const char* text, int to) {
            note("console " + std::to_string(p) + " " + text + " " + std::to_string(to));
        };
        l.chat_log_line = [this](int p, const char*, int to) { note("log " + std::to_string(p) + " " + std::to_string(to)); };
        l.bot_receive_chat = [this](int row, int bot, int from, int value, int team) {
            note("bot " + std::to_string(row) + " " + std::to_string(bot) + " " + std::to_string(from) + " " +
                 std::to_string(value) + " " + std::to_string(team));
        };
        l.store_private_message = [this](int p, int32_t m) { note("private " + std::to_string(p) + " " + std::to_string(m)); };
        l.set_reaction = [this](int p, int mark, int) { note("reaction " + std::to_string(p) + " " + std::to_string(mark)); };
        l.set_spotted = [this](int p, int by, int) { note("spotted " + std::to_string(p) + " " + std::to_string(by)); };
        l.set_comm_target = [this](int p, int cp, int) { note("target " + std::to_string(p) + " " + std::to_string(cp)); };
        l.post_announcement = [this](const char* text, const char* prefix, int actor, int, int style, int) {
            note(std::string("announce ") + prefix + "|" + text + " " + std::to_string(actor) + " " + std::to_string(style));
        };
        l.post_notice = [this](const char* text, const char* prefix, int, int, int style, int, uint32_t flags) {
            note(std::string("score ") + prefix + "|" + text + " " + std::to_string(style) + " " + std::to_string(flags));
        };
        l.queue_form = [this](AbstractNetForm& f, int pid) {
            auto copy = std::make_unique<NetForm_Message>(static_cast<NetForm_Message&>(f));
            copy->pid = int8_t(pid);
            sent.push_back(std::move(copy));
        };
        return l;
    }
};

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
        a.local = 0;
        a.here = {0};
        b.local = 5;
        b.here = {5, 6, 13};
        b.bots = {6, 13};
        c.local = 12;
        c.here = {12};
        for (int p = 0; p < 24; ++p) a.pos[p] = b.pos[p] = c.pos[p] = Vec3{0, 0, 0};
    }
    void TearDown() override {
        comm_links_reset();
        msgdb_clear_index();
    }
    // Sends on cabinet `from` and returns the form it put on the wire.
    std::unique_ptr<NetForm_Message> send(Cabinet& from, int value, int to, int message, int sender) {
        comm_set_links(from.links());
        comm_post_message(value, to, message, sender);
        EXPECT_EQ(from.sent.size(), 1u);
        if (from.sent.empty()) return nullptr;
        auto f = over_the_wire(*from.sent.back());
        from.sent.clear();
        return f;
    }
    bool receive(Cabinet& on, const NetForm_Message& f) {
        comm_set_links(on.links());
        return comm_receive_message_form(f);
    }
    Cabinet a, b, c;
};

TEST_F(Comm, ChatRoundTripBetweenCabinets) {
    auto f = send(a, 3, COMM_TO_ALL, 26, 0);  // "了解" to everybody
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pid, 0);
    EXPECT_GE(f->mid, 10000);
    const int32_t id = msgdb_serial_to_id(f->mid);
    EXPECT_EQ(comm_last_message_id(), id);
    EXPECT_TRUE(a.saw("voice " + std::to_string(id) + " 0 0"));  // own line: centre, not "other"
    EXPECT_TRUE(a.saw("console 0 了解！"));

    ASSERT_TRUE(receive(b, *f));
    EXPECT_TRUE(b.saw("voice " + std::to_string(id) + " 1 1"));  // the very line, panned as an ally
    EXPECT_TRUE(b.saw("bot 26 6 0 3 1"));
    EXPECT_TRUE(b.saw("bot 26 13 0 3 1"));  // everybody: bots of either team
    EXPECT_TRUE(b.sent.empty());            // received lines are not sent again
    ASSERT_TRUE(receive(c, *f));
    EXPECT_TRUE(c.saw("voice " + std::to_string(id) + " 1 2"));  // enemy side: panned right
}

TEST_F(Comm, CloseRangeRowsAreHeardWithin150Units) {
    for (float d : {149.0f, 151.0f}) {
        b.log.clear();
        a.pos[0] = Vec3{d, 0, 0};
        b.pos[0] = Vec3{d, 0, 0};
        auto f = send(a, 255, COMM_TO_ALL, 15, 0);
        ASSERT_TRUE(f);
        receive(b, *f);
        EXPECT_EQ(b.saw("voice"), d < 150) << d;
        EXPECT_EQ(b.saw("bot"), d < 150) << d;
    }
}

TEST_F(Comm, AddresseesDecideWhoSeesAndWhichBotsHear) {
    // A one-player line to a third player: not shown here, but the addressed bot hears it.
    auto f = send(a, 255, 6, 24, 0);
    ASSERT_TRUE(f);
    EXPECT_FALSE(receive(c, *f));
    EXPECT_FALSE(c.saw("voice"));
    receive(b, *f);
    EXPECT_TRUE(b.saw("bot 24 6 0 255 0"));
    // A team line of an enemy: not shown on b, and b's bot of the other team is not told.
    c.here = {12};
    b.log.clear();
    auto g = send(c, 255, COMM_TO_TEAM, 24, 12);
    ASSERT_TRUE(g);
    EXPECT_FALSE(receive(b, *g));
    EXPECT_FALSE(b.saw("voice"));
    EXPECT_FALSE(b.saw("bot 24 6"));
    EXPECT_TRUE(b.saw("bot 24 13 12 255 1"));
    // A private line (row 1) to a player of this cabinet only stores it.
    b.log.clear();
    auto h = send(a, 255, 5, 1, 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(receive(b, *h));
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0], "private 5 " + std::to_string(h->mid));
}

TEST_F(Comm, MalformedFormsAreDropped) {
    a.points[2] = "B";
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
    b.points[2] = "B";
    for (const Case& k : cases) {
        NetForm_Message f = *good;
        f.pid = int8_t(k.pid);
        f.target = int8_t(k.target);
        f.param = int8_t(uint8_t(k.value));
        f.mid = uint16_t(k.mid);
        b.log.clear();
        EXPECT_FALSE(receive(b, *over_the_wire(f))) << k.what;
        EXPECT_TRUE(b.log.empty()) << k.what;
    }
    EXPECT_TRUE(receive(b, *good));
    EXPECT_TRUE(b.saw("target 0 2"));
}

TEST_F(Comm, EnemyLinesCarryTheMarkerAndSpeakOnAStream) {
    comm_set_links(c.links());
    ASSERT_TRUE(comm_post_enemy_message(232, 0));
    ASSERT_EQ(c.sent.size(), 1u);
    EXPECT_EQ(c.sent[0]->pid, -32 - 12);
    EXPECT_EQ(c.sent[0]->param, 0);
    EXPECT_TRUE(c.saw("stream"));
    EXPECT_TRUE(c.saw("notice 232 -10"));
    auto f = over_the_wire(*c.sent[0]);
    ASSERT_TRUE(receive(a, *f));
    EXPECT_TRUE(a.saw("notice 232 -10"));
    EXPECT_TRUE(a.sent.empty());
}

TEST_F(Comm, EventAndScoreLines) {
    comm_set_links(a.links());
    ASSERT_TRUE(hud_post_event_message(11, 1, -1, 0));
    ASSERT_TRUE(hud_post_event_message(11, 14, -1, 0));
    EXPECT_TRUE(a.saw("announce |が味方チームに合流 1 0"));
    EXPECT_TRUE(a.saw("announce |が敵チームに合流 14 0"));
    EXPECT_FALSE(hud_post_event_message(2, 1, -1, 0));
    EXPECT_FALSE(hud_post_event_message(28, 1, -1, 0));
    // Names from the battle are escaped before they meet the text markup.
    a.points[4] = "A\x1b" "c#0xffff0000\x1d";
    ASSERT_TRUE(hud_post_event_message(0, 1, 4, 0));
    EXPECT_TRUE(a.saw("announce |がAc#0xffff0000を占拠 1 0"));
    // Score notices: for this cabinet's player only; the result is always false.
    EXPECT_FALSE(hud_post_score_notice(28, -1, 0, 0, 0));
    EXPECT_TRUE(a.saw("score 自動砲台|を破壊 10 32768"));
    a.log.clear();
    hud_post_score_notice(28, -1, 3, 5, 0);
    hud_post_score_notice(1, -1, 0, 5, 0);
    EXPECT_TRUE(a.log.empty());
}

TEST_F(Comm, OperatorLinesFollowTheTeam) {
    comm_set_links(c.links());
    const MsgRow& r = msgdb_operator_group().sets[1][4];
    EXPECT_FALSE(comm_play_operator_line(int32_t(r.id + 1), 12));
    EXPECT_TRUE(c.saw("stream " + std::to_string(r.lines[0].id)));
    EXPECT_FALSE(comm_play_operator_line(4, 30));  // no team
}

}  // namespace
