// Networked credits: several cabinets, each its own program with its own storage root and
// input script, against the stand-in matching server and distributor on 127.0.0.1. Each
// credit goes to the mode select's in-shop battle (without a card, or with its own card in
// its own reader, checked by the stand-in title server), meets the others in one room and
// its lobby, the room's creator hosts the game server, and every cabinet plays the same
// battle (its pilots and bots in the empty places) to its own results. In the normal server
// mode the lobby server and the game server are stand-ins outside the cabinets.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "attract/tutorial_art.h"
#include "base/bytes.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/coop_script.h"
#include "e2e/credit_rows.h"
#include "e2e/net_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "battle/gs_setting_art.h"
#include "result/results/rslt_art.h"
#include "screens/entry_art.h"
#include "support/legibility.h"

namespace {

constexpr const char* kPin = "0472";  // the stand-in title server's PIN of every test card




bool read_card(const std::string& path, CardRecord* rec) {
    CardFile f;
    return card_file_load(f, path) && f.blocks.size() == 1 && (card_block_status(f.blocks[0], rec) & cardstat::VALID);
}

// The 32 material counters of a card record (the seeds a battle's results hand out).
uint32_t materials(const CardRecord& rec) {
    constexpr size_t kCardMaterials = 1048;
    uint32_t sum = 0;
    for (size_t i = 0; i < 32; ++i) sum += bytes::get_u16le(rec.b + kCardMaterials + 2 * i);
    return sum;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Cabinet {
    int number = 0;
    std::unique_ptr<Program> own;  // null for the first, whose folder the others share
    Program* run = nullptr;
    std::string dir;                // its captures
    ProgramRun end;
    std::unique_ptr<CardReaderTool> reader;  // with cards: its reader and card
    std::string card;
    uint32_t card_id = 0;
    CardRecord before;  // the card as written
};

// The stand-in servers and the cabinets `numbers` (cabinet K binds 127.0.0.(10+K)), each
// with a battle of battle_seconds (30) stored and its credit's script, all started. With cards: the
// stand-in title server for all (its requests kept in <run>/nsrecord), and each cabinet its
// own reader with its own registered card (id 3000 + K), put in once its attract runs.
struct NetMatch {
    Program first;
    Helper servers{first, "gnstand"};
    Helper title{first, "nsstand"};
    // outside: the normal server mode, the lobby and the battle room served by stand-ins outside
    // the cabinets (headless cabinets hosting our lobby server and battle server without a pilot).
    bool outside = false;
    Helper lobby_server{first, "gncab-lobby"};
    Helper game_server{first, "gncab-gs"};
    std::vector<Cabinet> cabs;
    std::string record = first.dir() + "/nsrecord";
    // The game server places one bot a second from the battle's start: a battle that checks
    // every empty place filled runs long enough for that on a loaded machine.
    int battle_seconds = 30;

    ~NetMatch() {
        for (Cabinet& c : cabs)
            if (c.reader) c.reader->stop();
        title.stop();
        lobby_server.stop();
        game_server.stop();
    }

    // teams: cabinet i chooses team i % 2 on the team selection screen; cabinet `starter`
    // presses the lobby's start once the others have had a few seconds to come in.
    void start(const std::vector<int>& numbers, bool cards = false, bool teams = false, int starter = -1) {
        // Each credit matched as it asks (the cabinets come to the lobby seconds apart, each
        // with a 10-second connection time-out); the distributor puts them in one room.
        std::vector<std::string> gnstand = {"--match-port", "0", "--ping-port", "0", "--dist-port", "0",
                                            "--group", "1", "--echo-room", "1", "--lobby-attr", "42"};
        if (outside) gnstand.insert(gnstand.end(), {"--outside-gs", "1"});
        ASSERT_TRUE(servers.start(test_gnstand(), gnstand));
        ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
        const std::string listening = servers.output();
        const std::string match = digits_after(listening, "match="), ping = digits_after(listening, "ping=");
        ASSERT_FALSE(match.empty());
        ASSERT_FALSE(ping.empty());
        if (outside) {
            // Each first in its room (emulation mode), before any cabinet asks for one; the game
            // server logs its bots' places.
            const std::vector<std::string> at = {"--match-port", match, "--ping-port", ping, "--frames", "90000"};
            auto with = [&at](std::vector<std::string> a) {
                a.insert(a.end(), at.begin(), at.end());
                return a;
            };
            ASSERT_TRUE(lobby_server.start(test_binary_dir() + "/gncab", with({"--cabinet", "88", "--lobby-server", "1"})));
            ASSERT_TRUE(lobby_server.wait_for_log("lobby server up", 30000)) << lobby_server.output();
            ASSERT_TRUE(game_server.start(test_binary_dir() + "/gncab",
                                          with({"--cabinet", "89", "--battle", std::to_string(battle_seconds), "--log", "5"})));
            ASSERT_TRUE(game_server.wait_for_log("in room creator=1", 30000)) << game_server.output();
        }
        std::string title_port;
        if (cards) {
            const std::string data = first.dir() + "/nsdata";
            std::filesystem::copy(test_source_dir() + "/tools/nsstand/data", data, std::filesystem::copy_options::recursive);
            std::ofstream(data + "/cardinfo_response.txt")
                << "card_status=1\norvix_guid=77\nsecurity_code=" << kPin << "\n";
            std::filesystem::create_directories(record);
            // The title server's rule for the battle: battle_seconds on the demo stage.
            ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data, "--record", record, "--rule0", std::to_string(battle_seconds)}));
            ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
            title_port = digits_after(title.output(), "127.0.0.1:");
            ASSERT_FALSE(title_port.empty());
        }
        for (int k : numbers) {
            Cabinet& c = cabs.emplace_back();
            c.number = k;
            const std::string name = "cab" + std::to_string(k);
            if (cabs.size() > 1) c.own = std::make_unique<Program>(first, name);
            c.run = c.own ? c.own.get() : &first;
            c.dir = first.dir() + "/" + name;
            std::filesystem::create_directories(c.dir);
            const std::string root = first.dir() + "/var/" + name + "/drive";
            store_battle_time(root, battle_seconds);
            if (testing::Test::HasFatalFailure()) return;
            const std::string script = c.run->write_file(name + "-input.txt", networked_credit_script(c.dir, cards, teams ? int(cabs.size() - 1) % 2 : -1,
                                                                                             int(cabs.size() - 1) == starter));
            // The frame bound is a hang guard only: the cabinets wait for each other, the lobby
            // and the matching servers in wall-clock seconds, and undrawn unpaced frames come
            // several thousand a second (40,000 ran out before the lobby).
            std::map<std::string, std::string> env = {{"QVD_STORAGE_ROOT", ""},
                                                      {"QVD_TEST_UNPACED", "1"},
                                                      {"QVD_MAX_FRAMES", "5000000"},
                                                      {"QVD_TEST_INPUT", script},
                                                      {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                                      {"QVD_GN_PING_PORT", ping}};
            if (cards) env["QVD_NS_STANDIN"] = "127.0.0.1:" + title_port;
            std::vector<std::string> args = {"-p" + std::to_string(k), "-log14"};
            if (outside) args.push_back("-svrmd-normal");
            if (cards) expect_card_reader(root);   // its reader comes once the cabinet runs
            ASSERT_TRUE(c.run->start(args, env));
            if (!cards) continue;
            c.card_id = 3000u + uint32_t(k);
            c.card = first.dir() + "/" + name + ".card";
            ASSERT_TRUE(write_registered_card(c.card, c.card_id, ("PILOT " + std::to_string(c.card_id)).c_str()));
            ASSERT_TRUE(read_card(c.card, &c.before));
            c.reader = std::make_unique<CardReaderTool>(first, root, "cardrd" + std::to_string(k));
            ASSERT_TRUE(c.reader->start(c.card, {"--insert-at", "604800"})) << c.reader->output();
        }
        // The cards go in together once every attract runs: the lobby takes entries for
        // 34 s from the first, and a cabinet slow to start would otherwise come late.
        for (Cabinet& c : cabs) {
            if (!c.reader) continue;
            ASSERT_TRUE(c.run->wait_for_log("system mode 4 (attract)", 300000)) << c.run->output();
        }
        for (Cabinet& c : cabs) {
            if (!c.reader) continue;
            ASSERT_TRUE(c.reader->control("insert"));
        }
    }

    // Waits for the credit's end (the attract's capture), then stops the program.
    void finish(Cabinet& c, int timeout_ms) {
        EXPECT_TRUE(c.run->wait_for_log("window: frame captured (" + c.dir + "/attract.ppm)", timeout_ms))
            << c.run->output();
        c.run->signal(SIGTERM);
        c.end = c.run->wait(60000);
        EXPECT_FALSE(c.end.timed_out);
        EXPECT_EQ(c.end.exit_code, 0) << c.end.log;
    }
};

// Seconds between the log lines holding `from` and `to` (their stamps "[YYYY-MM-DD hh:mm:ss.f]"
// of one day); a large number when either is missing.
int seconds_between(const std::string& log, const std::string& from, const std::string& to) {
    auto stamp = [&log](const std::string& text) {
        const size_t at = log.find(text);
        if (at == std::string::npos) return -1;
        const size_t open = log.rfind('[', at);
        if (open == std::string::npos || open + 20 > at) return -1;
        return std::stoi(log.substr(open + 12, 2)) * 3600 + std::stoi(log.substr(open + 15, 2)) * 60 + std::stoi(log.substr(open + 18, 2));
    };
    const int a = stamp(from), b = stamp(to);
    return a < 0 || b < 0 ? 1 << 20 : b - a;
}

// A cabinet's rooms in the order it entered them: room id, game server id, hosted here.
struct RoomLine {
    std::string room, server;
    bool hosted = false, lobby = false;
};
std::vector<RoomLine> rooms_of(const std::string& log) {
    std::vector<RoomLine> out;
    const std::regex line("gamenet: in room (0x[0-9a-f]{8}) as member 0x[0-9a-f]{8}, (lobby|game) server "
                          "(0x[0-9a-f]{8})( \\(hosted by this cabinet\\))?");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1].str(), (*it)[3].str(), (*it)[4].matched, (*it)[2].str() == "lobby"});
    return out;
}

// The battle room every cabinet entered last: one room and game server for all, hosted by
// exactly one of them; answers the host's index. With `lobby_room`, each came to it from one
// lobby room for all (a co-operative credit's room is its lobby and its battle).
int check_one_battle_room(const std::vector<const std::string*>& logs, bool lobby_room = true) {
    std::vector<RoomLine> battle;
    for (const std::string* log : logs) {
        const std::vector<RoomLine> r = rooms_of(*log);
        const size_t rooms = lobby_room ? 2 : 1;
        EXPECT_GE(r.size(), rooms) << "a lobby room, then the battle room:\n" << *log;
        if (r.size() < rooms) return -1;
        EXPECT_FALSE(r.back().lobby) << *log;
        if (lobby_room) {
            EXPECT_TRUE(r.front().lobby) << *log;
            EXPECT_EQ(r.front().room, rooms_of(*logs[0]).front().room) << "one lobby room for all";
        }
        battle.push_back(r.back());
    }
    int host = -1, hosts = 0;
    for (size_t i = 0; i < battle.size(); ++i) {
        EXPECT_EQ(battle[i].room, battle[0].room) << "cabinet " << i;
        EXPECT_EQ(battle[i].server, battle[0].server) << "cabinet " << i;
        if (battle[i].hosted) host = int(i), ++hosts;
    }
    EXPECT_EQ(hosts, 1) << "the room's creator alone hosts its game server";
    return host;
}

// The pilot ids the game server gave the cabinets: one each, all different.
void check_own_pilots(const std::vector<const std::string*>& logs) {
    std::set<std::string> ids;
    const std::regex line("gamenet: this cabinet's pilot is player (\\d+) of room");
    for (const std::string* log : logs) {
        std::string last;
        for (auto it = std::sregex_iterator(log->begin(), log->end(), line); it != std::sregex_iterator(); ++it)
            last = (*it)[1].str();
        EXPECT_FALSE(last.empty()) << *log;
        ids.insert(last);
    }
    EXPECT_EQ(ids.size(), logs.size()) << "every cabinet its own pilot";
}

// Round trip and bandwidth of a cabinet while its battle ran, from the network task's lines.
void report_traffic(const std::string& name, const std::string& log) {
    const size_t from = log.find("game::change_mode(14 GAME_LOOP)"), to = log.find("game::change_mode(18 RESULT)");
    if (from == std::string::npos || to == std::string::npos) return;
    const std::string battle = log.substr(from, to - from);
    const std::regex line("sent (\\d+) B/s, received (\\d+) B/s, round trip ([0-9.]+) ms");
    double sent = 0, received = 0, rtt = 0;
    int n = 0;
    for (auto it = std::sregex_iterator(battle.begin(), battle.end(), line); it != std::sregex_iterator(); ++it, ++n) {
        sent += std::stod((*it)[1].str());
        received += std::stod((*it)[2].str());
        rtt += std::stod((*it)[3].str());
    }
    if (n > 0)
        std::printf("%s in battle: sent %.0f B/s, received %.0f B/s, round trip %.1f ms (%d spans of 10 s)\n",
                    name.c_str(), sent / n, received / n, rtt / n, n);
}

// The host's game server: the battle begins with the cabinets' pilots and ends with those
// still there, bots in every other place of the 24 (a lost pilot's place included).
void check_battle_members(const std::string& host_log, int pilots, int pilots_at_end) {
    EXPECT_NE(host_log.find("gamesrv: mode 4 (battle) begins with " + std::to_string(pilots) + " pilots"),
              std::string::npos)
        << host_log;
    EXPECT_NE(host_log.find("gamesrv: mode 4 (battle) ends with " + std::to_string(pilots_at_end) + " pilots, " +
                            std::to_string(24 - pilots_at_end) + " bots"),
              std::string::npos)
        << host_log;
    std::set<std::string> places;
    const std::regex line("gamesrv: bot in place (\\d+) \\(team [01]\\)");
    for (auto it = std::sregex_iterator(host_log.begin(), host_log.end(), line); it != std::sregex_iterator(); ++it)
        places.insert((*it)[1].str());
    EXPECT_EQ(places.size(), size_t(24 - pilots_at_end)) << host_log;
}

// One battle ranks alike on every cabinet: each team's whole ranking ("battle: team T ranks
// ID:SCORE ..."), the first places and the tally the results list shows are the same lines on
// every cabinet, and the ranking holds the battle's 24 places with some score in it.
void check_one_ranking(const std::vector<const std::string*>& logs) {
    auto lines = [](const std::string& log, const std::regex& re) {
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1].str());
        return out;
    };
    const std::regex ranks("(battle: team [01] ranks[ 0-9:-]*)\n");
    // A team's first place, without the own pilot's mark (each cabinet marks its own).
    const std::regex first("(battle: team [01] place 1: player \\d+ \"[^\"]*\")");
    const std::vector<std::string> want = lines(*logs[0], ranks), want_first = lines(*logs[0], first);
    ASSERT_EQ(want.size(), 2u) << *logs[0];
    int places = 0, scored = 0;
    for (const std::string& l : want) {
        std::istringstream in(l.substr(l.find("ranks") + 5));
        std::string entry;
        while (in >> entry) ++places, scored += entry.substr(entry.find(':') + 1) != "0";
    }
    EXPECT_EQ(places, 24) << want[0] << "\n" << want[1];
    EXPECT_GT(scored, 0) << "nobody scored: " << want[0] << "\n" << want[1];
    for (size_t i = 1; i < logs.size(); ++i) {
        const std::vector<std::string> got = lines(*logs[i], ranks);
        ASSERT_EQ(got.size(), want.size()) << "cabinet " << i << "\n" << *logs[i];
        for (size_t row = 0; row < want.size(); ++row)
            EXPECT_EQ(got[row], want[row]) << "cabinet " << i << " ranks team " << row << " otherwise";
        EXPECT_EQ(lines(*logs[i], first), want_first) << "cabinet " << i;
    }
    // Row by row, each robot's total, kills, downs and six kinds' points as the results count
    // them: a remote pilot's and bot's as their own cabinet reported them.
    const std::regex rows("(battle: team [01] rows[ 0-9:/,-]*)\n");
    const std::vector<std::string> want_rows = lines(*logs[0], rows);
    ASSERT_EQ(want_rows.size(), 2u) << *logs[0];
    for (size_t i = 1; i < logs.size(); ++i) {
        const std::vector<std::string> got = lines(*logs[i], rows);
        ASSERT_EQ(got.size(), want_rows.size()) << "cabinet " << i;
        for (size_t team = 0; team < got.size(); ++team) {
            std::istringstream a(want_rows[team].substr(want_rows[team].find("rows") + 4)), b(got[team].substr(got[team].find("rows") + 4));
            std::string ra, rb;
            while (a >> ra) {
                b >> rb;
                EXPECT_EQ(rb, ra) << "cabinet " << i << " team " << team << " counts a row otherwise";
            }
        }
    }
    for (size_t i = 0; i < logs.size(); ++i) {
        const std::vector<std::string> r = lines(*logs[i], ranks);
        std::printf("cabinet %zu: %s | %s\n", i, r.size() > 0 ? r[0].c_str() : "-", r.size() > 1 ? r[1].c_str() : "-");
    }
}

const std::vector<std::string> kCreditSteps = {"game::change_mode(7 SELECT)",       "game::change_mode(10 LOBBY)",
                                               "game::change_mode(12 GAME_SETTING)", "game::change_mode(14 GAME_LOOP)",
                                               "game::change_mode(18 RESULT)",       "system mode 4 (attract)"};

// Every card credit's card checked by the title server, its End after the battle carrying the
// battle's round, and its card written (the credit's start and the battle's result) and given
// back once by its reader. With `play_type`, each card's changes and Ends checked against that
// row of the play types' table.
void check_cards_written(NetMatch& m, int play_type = 0) {
    // The stand-in's records: every card checked, and the Ends of each card.
    std::map<std::string, std::string> requests;  // file name -> text
    for (const auto& e : std::filesystem::directory_iterator(m.record)) requests[e.path().filename()] = file_text(e.path());
    EXPECT_EQ(m.title.output().find("unreadable request"), std::string::npos) << m.title.output();
    for (Cabinet& c : m.cabs) {
        const std::string id = "card_id=" + std::to_string(c.card_id) + "&";
        int ends = 0, checks = 0, rounds = 0;
        for (const auto& [name, text] : requests) {
            if (text.find(id) == std::string::npos) continue;
            ends += name.rfind("end.", 0) == 0;
            checks += name.rfind("cardinfo.", 0) == 0;
            // The battle's round: its rule's time, its real start time and its score samples.
            if (name.rfind("end.", 0) == 0 && text.find("&round_rule_time=" + std::to_string(m.battle_seconds) + "&") != std::string::npos &&
                text.find("round_start=\"1900-") == std::string::npos && text.find("&raoud_snap_count=0&") == std::string::npos)
                ++rounds;
        }
        EXPECT_GE(checks, 1) << "card " << c.card_id << " never checked";
        // One End as the credit takes the card, at least one more after its battle.
        EXPECT_GE(ends, 2) << "no End of card " << c.card_id << " after its battle";
        EXPECT_EQ(rounds, 1) << "the End of card " << c.card_id << " after its battle carries no round";
        for (const auto& [name, text] : requests) EXPECT_EQ(text.find(kPin), std::string::npos) << name;

        // Its reader: read, written (the credit's start and the battle's result), given back once.
        const std::string rl = c.reader->output();
        const size_t writes = count_of(rl, "WRITE block 0: ok");
        EXPECT_GE(writes, 2u) << rl;
        EXPECT_EQ(count_of(rl, "WRITE block 0"), writes) << "a write failed\n" << rl;
        EXPECT_TRUE(in_order(rl, {"READ block 0: ok", "WRITE block 0: ok", "WRITE block 0: ok", "EJECT: card out"}))
            << rl;
        EXPECT_EQ(count_of(rl, "EJECT"), 1u) << rl;
        EXPECT_EQ(rl.find("WRITE", rl.find("EJECT: card out")), std::string::npos) << rl;
        CardRecord after;
        ASSERT_TRUE(read_card(c.card, &after)) << c.card;
        EXPECT_TRUE(card_record_crc_ok(after));
        EXPECT_EQ(card_rec_u32(after, cardofs::CARD_ID), c.card_id);
        EXPECT_EQ(card_record_name(after), "PILOT " + std::to_string(c.card_id));
        EXPECT_EQ(card_rec_u32(after, cardofs::WRITE_COUNT), card_rec_u32(c.before, cardofs::WRITE_COUNT) + writes);
        EXPECT_GT(materials(after), materials(c.before)) << "no seeds of the battle on card " << c.card_id;
        if (play_type) {
            SCOPED_TRACE("card " + std::to_string(c.card_id));
            const std::vector<CardField> now = card_record_fields(after);
            expect_credit_row(credit_row(play_type), card_record_fields(c.before), now, 1, c.end.log);
            expect_credit_ends(recorded_ends(m.record, long(c.card_id)), 1, 1, card_record_fields(c.before), now);
        }
    }
}

}  // namespace

// Two cabinets, no cards: one lobby, started early by the second cabinet's start button and
// its confirmation, one battle room hosted by its creator, the game setting's team selection
// (each cabinet its own team), one battle of both pilots and 22 bots, each cabinet its own
// results and back to its attract.
TEST(Cabinets, SoakTwoCabinetsPlayOneInShopBattleToTheirResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.start({71, 72}, false, true, 1);
    if (HasFatalFailure()) return;
    for (Cabinet& c : m.cabs) m.finish(c, 900000);
    std::vector<const std::string*> logs;
    for (Cabinet& c : m.cabs) {
        EXPECT_TRUE(in_order(c.end.log, kCreditSteps)) << c.end.log;
        logs.push_back(&c.end.log);
        report_traffic("cabinet " + std::to_string(c.number), c.end.log);
        // Every screen of the in-shop credit had its art, the lobby's and the set-up's too.
        for (const std::string& line : missing_art_lines(c.end.log)) ADD_FAILURE() << "cabinet " << c.number << ": " << line;
        // The game setting's team selection as its pilot saw it: the screen's title.
        Picture teams;
        ASSERT_TRUE(read_ppm(c.dir + "/team_select.ppm", &teams));
        EXPECT_TRUE(label_legible(teams, gset_art_title(19))) << c.dir;
        // Its own results: the bots of both cabinets listed as computer players. The arena's
        // light column behind the list and the team panel's longest names hide some rows
        // (the pilots' among them, where they fall), so not every row is read.
        Picture result;
        ASSERT_TRUE(read_ppm(c.dir + "/result.ppm", &result));
        int bots = 0;
        for (int k = 1; k <= 24; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "【CPU】BOT%02d", k);
            bots += legible_rows(result, name);
        }
        EXPECT_GE(bots, 8) << c.dir;
    }
    // The start confirmed: the lobby closed well before its 30 s of entries ran out.
    const std::string& starter = m.cabs[1].end.log;
    EXPECT_TRUE(in_order(starter, {"game::change_mode(10 LOBBY)", "lobby: the start button was pressed; the confirmation asks",
                                   "lobby: the start confirmation was answered yes", "game::change_mode(12 GAME_SETTING)"}))
        << starter;
    EXPECT_LT(seconds_between(starter, "game::change_mode(10 LOBBY)", "game::change_mode(12 GAME_SETTING)"), 25);
    // The confirmation as the player saw it: its question legible, its window not covered
    // by the lobby's closing banner (built paused for the whole lobby).
    Picture confirm;
    ASSERT_TRUE(read_ppm(m.cabs[1].dir + "/lobby_confirm.ppm", &confirm));
    EXPECT_TRUE(text_legible(confirm, {270, 140, 480, 24}, "現在のメンバーで店内演習を開始します。", {10, 12}));
    for (int x : {300, 512, 720}) {
        const unsigned char* px = confirm.at(x, 240);
        EXPECT_GT(std::min({px[0], px[1], px[2]}), 200) << "the window's body at " << x << ", 240";
    }
    const int host = check_one_battle_room(logs);
    ASSERT_GE(host, 0);
    check_own_pilots(logs);
    check_battle_members(*logs[size_t(host)], 2, 2);
    EXPECT_NE(m.servers.output().find("in room " + rooms_of(*logs[0]).back().room + " (2)"), std::string::npos)
        << m.servers.output();
}

// Three cabinets in one battle, each a card credit: three pilots and 21 bots. The title
// server checks each card, hears each cabinet's End after the battle, and each card is
// written with its battle's result and given back.
TEST(Cabinets, SoakThreeCardCreditsPlayOneInShopBattleAndEachCardIsWritten) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.battle_seconds = 45;
    m.start({73, 74, 75}, true, true);
    if (HasFatalFailure()) return;
    for (Cabinet& c : m.cabs) m.finish(c, 900000);
    std::vector<const std::string*> logs;
    for (Cabinet& c : m.cabs) {
        EXPECT_TRUE(in_order(c.end.log, {"card entry: mode 6 (entry password)", "card entry: mode 1 (entry game point)",
                                         "system mode 8 (game)"}))
            << c.end.log;
        EXPECT_TRUE(in_order(c.end.log, kCreditSteps)) << c.end.log;
        EXPECT_TRUE(in_order(c.end.log, {"game::change_mode(18 RESULT)", "game::change_mode(26 GAME_RECORD)",
                                         "game::change_mode(17 GAMEOVER)"}))
            << c.end.log;
        // The tutorial offer skipped by its button, not left to its count: every cabinet
        // reaches the lobby within the others' entry time.
        EXPECT_TRUE(in_order(c.end.log, {"system mode 8 (game)", "game::change_mode(9 TUTORIAL)", "game::change_mode(7 SELECT)"}))
            << c.end.log;
        EXPECT_LT(seconds_between(c.end.log, "game::change_mode(9 TUTORIAL)", "game::change_mode(7 SELECT)"), 12);
        Picture offer;
        ASSERT_TRUE(read_ppm(c.dir + "/tutorial_offer.ppm", &offer));
        // The skip button the script touched, its plate read beside its word, level with the touch.
        const int skip_x = entry_art_x(TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * 2.0f + TUT_ART_BUTTON_W) - 12;
        const unsigned char* skip = offer.at(skip_x, tut_art_button_y());
        EXPECT_TRUE(skip[0] > 150 && skip[1] > 120 && skip[2] < 60)
            << "no skip button at the touch: " << int(skip[0]) << " " << int(skip[1]) << " " << int(skip[2]);
        EXPECT_EQ(c.end.log.find("card write failed"), std::string::npos) << c.end.log;
        EXPECT_EQ(c.end.log.find("result is not written"), std::string::npos) << c.end.log;
        logs.push_back(&c.end.log);
        report_traffic("cabinet " + std::to_string(c.number), c.end.log);
    }
    const int host = check_one_battle_room(logs);
    ASSERT_GE(host, 0);
    check_own_pilots(logs);
    check_battle_members(*logs[size_t(host)], 3, 3);
    check_one_ranking(logs);
    // Each pilot's own choice on the team selection screen: cabinet i took team i % 2.
    const std::regex pilot("gamenet: this cabinet's pilot is player (\\d+) of room");
    for (size_t i = 0; i < logs.size(); ++i) {
        std::string place;  // the battle room's, the last given
        for (auto it = std::sregex_iterator(logs[i]->begin(), logs[i]->end(), pilot); it != std::sregex_iterator(); ++it)
            place = (*it)[1].str();
        EXPECT_NE(logs[size_t(host)]->find("gamesrv: the pilot in place " + place + " decided on team " + std::to_string(i % 2)),
                  std::string::npos)
            << "cabinet " << i << "\n" << *logs[size_t(host)];
    }

    // An in-store battle (play type 4) on each card.
    check_cards_written(m, 4);
}

// The normal server mode (-svrmd-normal): two card credits meet in the lobby of a lobby server
// outside the cabinets, the second starts it, both play the battle of a game server outside
// them (two pilots and 22 bots) to their own results, and each card is written. Neither
// cabinet hosts a server.
TEST(Cabinets, SoakTwoNormalModeCardCreditsPlayTheBattleOfOutsideServersAndEachCardIsWritten) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.outside = true;
    m.start({81, 82}, true, false, 1);
    if (HasFatalFailure()) return;
    for (Cabinet& c : m.cabs) m.finish(c, 900000);
    std::vector<std::string> rooms[2];
    for (size_t i = 0; i < m.cabs.size(); ++i) {
        const std::string& log = m.cabs[i].end.log;
        EXPECT_TRUE(in_order(log, kCreditSteps)) << log;
        EXPECT_TRUE(in_order(log, {"game::change_mode(18 RESULT)", "game::change_mode(26 GAME_RECORD)"})) << log;
        EXPECT_EQ(log.find("(hosted by this cabinet)"), std::string::npos) << log;
        EXPECT_EQ(log.find("the battle goes on against this cabinet's own"), std::string::npos) << log;
        const std::vector<RoomLine> r = rooms_of(log);
        ASSERT_GE(r.size(), 2u) << log;
        EXPECT_TRUE(r.front().lobby);
        EXPECT_FALSE(r.back().lobby);
        rooms[0].push_back(r.front().room + " " + r.front().server);
        rooms[1].push_back(r.back().room + " " + r.back().server);
        report_traffic("cabinet " + std::to_string(m.cabs[i].number), log);
    }
    // One lobby and one battle room for both, each served from outside.
    for (const std::vector<std::string>& r : rooms) EXPECT_EQ(r[0], r[1]);
    EXPECT_NE(m.lobby_server.output().find("lobby members 2"), std::string::npos) << m.lobby_server.output();
    EXPECT_NE(m.lobby_server.output().find("lobby closed"), std::string::npos) << m.lobby_server.output();
    check_own_pilots({&m.cabs[0].end.log, &m.cabs[1].end.log});
    check_battle_members(m.game_server.output(), 2, 2);
    check_cards_written(m);
}

// The normal server mode with the outside game server killed ten seconds into the battle's
// sortie: each cabinet finds it lost, goes on against a game server of its own seeded with
// what it knows of the battle, plays the battle to its results, and each card is written.
TEST(Cabinets, SoakTheOutsideGameServerLostMidBattleLeavesEachNormalModeCabinetToPlayOnAgainstItsOwn) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.outside = true;
    m.battle_seconds = 90;  // the loss is found by the pings well before the clock ends it
    m.start({83, 84}, true, false, 1);
    if (HasFatalFailure()) return;
    for (Cabinet& c : m.cabs) {
        ASSERT_TRUE(c.run->wait_for_log("game::change_mode(14 GAME_LOOP)", 600000)) << c.run->output();
        ASSERT_TRUE(c.run->wait_for_log("sortie: screen open", 60000)) << c.run->output();
    }
    sleep(10);
    m.game_server.kill_now();
    const auto killed_at = std::chrono::steady_clock::now();
    for (Cabinet& c : m.cabs) {
        EXPECT_TRUE(c.run->wait_for_log("the battle goes on against this cabinet's own", 120000)) << c.run->output();
        EXPECT_TRUE(c.run->wait_for_log("game::change_mode(18 RESULT)", 360000)) << c.run->output();
        m.finish(c, 600000);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - killed_at, std::chrono::minutes(10));
    for (Cabinet& c : m.cabs) {
        const std::string& log = c.end.log;
        EXPECT_TRUE(in_order(log, kCreditSteps)) << log;
        // The battle room's server outside, then this cabinet's own in the same battle.
        EXPECT_TRUE(in_order(log, {"game::change_mode(14 GAME_LOOP)", "the battle goes on against this cabinet's own",
                                   "(hosted by this cabinet)", "game::change_mode(18 RESULT)",
                                   "game::change_mode(26 GAME_RECORD)"}))
            << log;
        EXPECT_EQ(count_of(log, "the battle goes on against this cabinet's own"), 1u) << log;
        // This cabinet's own server keeps the other cabinet's pilot in its place until it times
        // out (that cabinet plays on against its own), then fills that place, the other
        // cabinet's bots' and every other empty one with bots that it runs here.
        const size_t own = log.find("the battle goes on against this cabinet's own");
        if (own == std::string::npos) continue;
        check_battle_members(log.substr(own), 2, 1);
        EXPECT_EQ(count_of(log.substr(own), ") timed out"), 1u) << log;
        const size_t end = log.find("gamesrv: mode 4 (battle) ends with", own);
        if (end != std::string::npos)
            std::printf("cabinet %d's own server: %s\n", c.number, log.substr(end, log.find('\n', end) - end).c_str());
    }
    check_cards_written(m);
}

// Kills one cabinet's program ten seconds into the battle's sortie: the host, or a guest.
// Answers the host's index and the one killed.
std::pair<int, size_t> kill_mid_battle(NetMatch& m, bool the_host) {
    for (Cabinet& c : m.cabs)
        if (!c.run->wait_for_log("game::change_mode(14 GAME_LOOP)", 600000)) {
            ADD_FAILURE() << c.run->output();
            return {-1, 0};
        }
    int host = -1;
    for (size_t i = 0; i < m.cabs.size(); ++i) {
        const std::vector<RoomLine> r = rooms_of(m.cabs[i].run->output());
        if (!r.empty() && r.back().hosted) host = int(i);
    }
    if (host < 0) {
        ADD_FAILURE() << "no cabinet hosts the battle";
        return {-1, 0};
    }
    const size_t victim = the_host ? size_t(host) : (host == 0 ? 1 : 0);
    EXPECT_TRUE(m.cabs[victim].run->wait_for_log("sortie: screen open", 60000));
    sleep(10);
    m.cabs[victim].run->signal(SIGKILL);
    ProgramRun killed = m.cabs[victim].run->wait(30000);
    EXPECT_EQ(killed.term_signal, SIGKILL);
    return {host, victim};
}

// The cabinets left finish the battle (30 s on the clock) and its close without waiting
// on the lost one, show their results and end their credits in the attract, within a bound.
std::vector<const std::string*> survivors_end(NetMatch& m, size_t victim) {
    const auto killed_at = std::chrono::steady_clock::now();
    std::vector<const std::string*> logs;
    for (size_t i = 0; i < m.cabs.size(); ++i) {
        if (i == victim) continue;
        Cabinet& c = m.cabs[i];
        // The battle's clock follows the frames of an unpaced run, which a loaded machine
        // draws at a third of their rate.
        EXPECT_TRUE(c.run->wait_for_log("game::change_mode(18 RESULT)", 360000)) << c.run->output();
        m.finish(c, 600000);
        EXPECT_TRUE(in_order(c.end.log, kCreditSteps)) << c.end.log;
        logs.push_back(&c.end.log);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - killed_at, std::chrono::minutes(10));
    return logs;
}

// A guest's program killed mid-battle: the game server drops it and a bot takes its place;
// the host and the other guest end cleanly.
TEST(Cabinets, SoakAGuestKilledMidBattleLeavesTheOthersToEndCleanly) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.battle_seconds = 45;  // one bot a second: room for every empty place before the kill
    m.start({76, 77, 78});
    if (HasFatalFailure()) return;
    const auto [host, victim] = kill_mid_battle(m, false);
    ASSERT_GE(host, 0);
    const std::vector<const std::string*> logs = survivors_end(m, victim);
    check_one_battle_room(logs);
    const std::string& host_log = m.cabs[size_t(host)].end.log;
    check_battle_members(host_log, 3, 2);  // a bot took the lost pilot's place
    EXPECT_TRUE(std::regex_search(host_log, std::regex("gamesrv: member \\d+ \\(0x[0-9a-f]{8}\\) timed out")))
        << host_log;
}

// A guest's program killed while it waits in the lobby: the lobby's server lets it go, and the
// two left play one battle of their two pilots and 22 bots to their own results.
TEST(Cabinets, SoakAGuestKilledInTheLobbyLeavesTheOthersToPlayTheBattle) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.start({60, 61, 62});
    if (HasFatalFailure()) return;
    // The lobby screen can show before its room is joined: wait for each cabinet's room too.
    for (Cabinet& c : m.cabs) {
        ASSERT_TRUE(c.run->wait_for_log("game::change_mode(10 LOBBY)", 600000)) << c.run->output();
        ASSERT_TRUE(c.run->wait_for_log(", lobby server ", 60000)) << c.run->output();
    }
    // Any cabinet but the lobby room's creator, whose server holds the lobby.
    size_t victim = m.cabs.size();
    for (size_t i = 0; i < m.cabs.size() && victim == m.cabs.size(); ++i) {
        const std::vector<RoomLine> r = rooms_of(m.cabs[i].run->output());
        if (!r.empty() && r.back().lobby && !r.back().hosted) victim = i;
    }
    ASSERT_LT(victim, m.cabs.size()) << "no guest in the lobby";
    sleep(2);
    m.cabs[victim].run->signal(SIGKILL);
    EXPECT_EQ(m.cabs[victim].run->wait(30000).term_signal, SIGKILL);
    std::vector<const std::string*> logs = survivors_end(m, victim);
    const int host = check_one_battle_room(logs);
    ASSERT_GE(host, 0);
    check_own_pilots(logs);
    check_battle_members(*logs[size_t(host)], 2, 2);
}

// A guest that lost the host of its in-shop battle: it takes the battle over with its own game
// server seeded with what it knows of the battle, which keeps the other cabinets' pilots in
// their places until it times them out and then runs bots in every place but this cabinet's
// pilot's; the battle ends with a winner, 24 robots in it, and the lost pilots ranked nowhere.
void check_guest_took_the_battle_over(const std::string& log) {
    EXPECT_NE(log.find("disconnected from gs."), std::string::npos) << log;
    EXPECT_EQ(count_of(log, "the battle goes on against this cabinet's own"), 1u) << log;
    EXPECT_TRUE(in_order(log, {"game::change_mode(14 GAME_LOOP)", "the battle goes on against this cabinet's own",
                               "(hosted by this cabinet)", "game::change_mode(18 RESULT)"}))
        << log;
    const size_t own = log.find("the battle goes on against this cabinet's own");
    if (own == std::string::npos) return;
    // The places it kept (the pilots whose running reports named their cabinets) time out.
    const std::string taken = log.substr(own);
    std::smatch begins;
    ASSERT_TRUE(std::regex_search(taken, begins, std::regex("gamesrv: mode 4 \\(battle\\) begins with (\\d+) pilots"))) << taken;
    const int kept = std::stoi(begins[1].str());
    EXPECT_GE(kept, 1);
    check_battle_members(taken, kept, 1);
    EXPECT_EQ(count_of(taken, ") timed out"), size_t(kept - 1)) << taken;
    const std::smatch over = [&log] {
        std::smatch m;
        std::regex_search(log, m, std::regex("battle: over \\(result factor -?\\d+, winner (\\d+)\\), (\\d+) robots took part"));
        return m;
    }();
    ASSERT_FALSE(over.empty()) << log;
    EXPECT_NE(over[1].str(), "255") << "no winner: " << over[0].str();
    EXPECT_EQ(over[2].str(), "24") << over[0].str();
    // The room does not go on: no rematch offered beside pilots that are gone.
    EXPECT_NE(log.find("rslt: the battle's follow-up kind 5 (the room does not go on)"), std::string::npos) << log;
    // The lost host's pilot is not among the ranked: its place went to a bot.
    const std::vector<TallyRow> tally = battle_tally(log);
    for (const TallyRow& r : tally) {
        if (r.pilot) continue;
        EXPECT_EQ(r.name.rfind("BOT", 0), 0u) << "a pilot ranked besides this cabinet's: " << r.name;
    }
}

// The host's program killed mid-battle: both guests lose the game server, each takes the
// battle over with its own and ends its battle, results and credit.
TEST(Cabinets, SoakTheHostKilledMidBattleLeavesTheGuestsToEndCleanly) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.battle_seconds = 90;  // the loss is found by the pings well before the clock ends it
    m.start({66, 67, 68});
    if (HasFatalFailure()) return;
    const auto [host, victim] = kill_mid_battle(m, true);
    ASSERT_GE(host, 0);
    for (const std::string* log : survivors_end(m, victim)) check_guest_took_the_battle_over(*log);
}

// The host's program killed by SIGKILL while the battle counts down to its start (before the
// game server has placed a bot): the guests keep a battle of 24 robots, bots in every place but
// their pilots', each with its own server, and end with a winner.
TEST(Cabinets, SoakTheHostKilledInTheCountdownLeavesTheGuestsTheirBots) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    NetMatch m;
    m.battle_seconds = 60;
    m.start({63, 64, 65});
    if (HasFatalFailure()) return;
    for (Cabinet& c : m.cabs) ASSERT_TRUE(c.run->wait_for_log("game::change_mode(14 GAME_LOOP)", 600000)) << c.run->output();
    size_t host = m.cabs.size();
    for (size_t i = 0; i < m.cabs.size(); ++i) {
        const std::vector<RoomLine> r = rooms_of(m.cabs[i].run->output());
        if (!r.empty() && r.back().hosted) host = i;
    }
    ASSERT_LT(host, m.cabs.size()) << "no cabinet hosts the battle";
    ASSERT_TRUE(m.cabs[host].run->wait_for_log("hud: the battle starts in ", 120000)) << m.cabs[host].run->output();
    m.cabs[host].run->signal(SIGKILL);
    EXPECT_EQ(m.cabs[host].run->wait(30000).term_signal, SIGKILL);
    for (const std::string* log : survivors_end(m, host)) check_guest_took_the_battle_over(*log);
}

namespace {

// A cardless credit to the in-shop battle whose match cannot be reached. With the matching
// server gone before (its pings unanswered) the in-shop start is not offered: the touch does
// nothing and the menu button leads back; gone during the match, the lobby's connection
// gives up and the credit comes back to the mode select; with lobby_notice (its lobby's server
// lost once the lobby runs) the lobby's failure notice is captured on the way. Its end button
// and the dialog's yes end the credit in the attract.
std::string unmatched_credit_script(const std::string& dir, bool before, bool lobby_notice = false) {
    std::string s = "0 wait-mode attract 300\n"
                    "10 coin1 tap 4\n"
                    "40 touch 160 120\n"
                    "44 release\n"
                    "46 wait-mode card-entry 30\n"
                    "300 touch 512 400\n"   // "t_c_nouse": no card
                    "304 release\n"
                    "500 touch 192 260\n"   // "t_circle_gp_btn_s"
                    "504 release\n"
                    "520 wait-mode select 400\n"
                    "620 touch 266 172\n"   // the mode select's first entry
                    "624 release\n";
    // "t_tennai": the in-shop battle's start; with the matching server there, once it is lit
    // (its ping answered), as an unpaced cabinet reaches the page before that.
    if (!before) s += "759 wait-mode in-shop-start-lit 120\n";
    s += "760 touch 762 280\n"
         "764 release\n";
    s += before ? "860 capture " + dir + "/exercise.ppm\n"
                  "870 touch 547 444\n"     // the exercise page's "t_menu"
                  "874 release\n"
                : lobby_notice ? "765 wait-mode lobby 60\n"
                                 "766 wait-mode lobby-start-offered 60\n"
                                 "767 wait-mode lobby-failure-notice 120\n"
                                 "826 capture " + dir + "/lobby_failure.ppm\n"
                                 "827 wait-mode select 120\n"
                               : std::string("765 wait-mode lobby 60\n"
                                             "766 wait-mode select 120\n");
    return s + "966 capture " + dir + "/select.ppm\n"
               "976 touch 547 444\n"   // "t_m_end"
               "980 release\n"
               "1050 touch 352 348\n"  // the dialog's yes
               "1054 release\n"
               "1055 wait-mode attract 120\n"
               "1120 capture " + dir + "/attract.ppm\n";
}

// The matching server stopped before the credit asks for its match (`before`), or once it
// has matched the credit: no battle, the credit ends at the attract within a bound.
void matching_server_gone(bool before) {
    Program p;
    Helper servers(p, "gnstand");
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    ASSERT_FALSE(match.empty());
    if (before) servers.stop();
    ASSERT_TRUE(p.start({before ? "-p79" : "-p80", "-log14"}, {{"QVD_STORAGE_ROOT", ""},
                                                              {"QVD_TEST_UNPACED", "1"},
                                                              // A hang guard only: the unpaced frames run on
                                                              // while the in-shop start waits for its ping.
                                                              {"QVD_MAX_FRAMES", "5000000"},
                                     {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                     {"QVD_GN_PING_PORT", ping},
                                     p.input_script(unmatched_credit_script(p.dir(), before))}));
    ASSERT_TRUE(p.wait_for_log("game::change_mode(7 SELECT)", 420000)) << p.output();
    const auto select_at = std::chrono::steady_clock::now();
    if (!before) {
        ASSERT_TRUE(servers.wait_for_log("matched user", 60000)) << servers.output() << p.output();
        servers.stop();
        EXPECT_TRUE(p.wait_for_log("lobby: the match could not be reached", 120000)) << p.output();
    }
    EXPECT_TRUE(p.wait_for_log("window: frame captured (" + p.dir() + "/attract.ppm)", 180000)) << p.output();
    EXPECT_LT(std::chrono::steady_clock::now() - select_at, std::chrono::seconds(150));
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(7 SELECT)", "system mode 4 (attract)"})) << r.log;
    if (before) {
        EXPECT_EQ(r.log.find("game::change_mode(10 LOBBY)"), std::string::npos) << "the in-shop start was offered\n" << r.log;
    } else {
        EXPECT_TRUE(in_order(r.log, {"game::change_mode(10 LOBBY)", "lobby: the match could not be reached",
                                     "game::change_mode(7 SELECT)", "system mode 4 (attract)"}))
            << r.log;
    }
    EXPECT_EQ(r.log.find("GAME_LOOP"), std::string::npos) << r.log;
    // A fault of the lost server that repeats every frame is logged once.
    EXPECT_LE(count_of(r.log, "quMcGetMatchingRsp"), 1u) << r.log;
}

// The normal server mode's lobby served from outside the cabinets, its server killed while the
// cardless credit waits in it: the lobby's notice of the lost connection, the credit back at
// the mode select, and its end button leads to the attract within a bound.
void lobby_server_gone() {
    Program p;
    Helper servers(p, "gnstand"), lobby(p, "gncab-lobby");
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42", "--outside-gs", "1"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    ASSERT_FALSE(match.empty());
    ASSERT_TRUE(lobby.start(test_binary_dir() + "/gncab", {"--cabinet", "87", "--lobby-server", "1", "--match-port", match,
                                                      "--ping-port", ping, "--frames", "90000"}));
    ASSERT_TRUE(lobby.wait_for_log("lobby server up", 30000)) << lobby.output();
    ASSERT_TRUE(p.start({"-p86", "-log14", "-svrmd-normal"}, {{"QVD_STORAGE_ROOT", ""},
                                                            {"QVD_TEST_UNPACED", "1"},
                                                            {"QVD_MAX_FRAMES", "20000"},
                                                            {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                                            {"QVD_GN_PING_PORT", ping},
                                                            p.input_script(unmatched_credit_script(p.dir(), false, true))}));
    // Once the lobby runs (this credit's pilot given, the clock synchronised, its start offered).
    ASSERT_TRUE(p.wait_for_log("mode lobby-start-offered entered", 420000)) << p.output();
    lobby.kill_now();
    const auto killed_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(p.wait_for_log("lobby: the lobby's server is lost", 120000)) << p.output();
    EXPECT_TRUE(p.wait_for_log("window: frame captured (" + p.dir() + "/attract.ppm)", 180000)) << p.output();
    EXPECT_LT(std::chrono::steady_clock::now() - killed_at, std::chrono::seconds(150));
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(10 LOBBY)", "lobby: the lobby's server is lost",
                                 "game::change_mode(7 SELECT)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(count_of(r.log, "lobby: the lobby's server is lost"), 1u) << r.log;
    EXPECT_EQ(r.log.find("GAME_SETTING"), std::string::npos) << r.log;
    // The notice as the player saw it: its two lines legible in the popup's window.
    Picture notice;
    ASSERT_TRUE(read_ppm(p.dir() + "/lobby_failure.ppm", &notice));
    EXPECT_TRUE(text_legible(notice, {270, 140, 480, 24}, "通信に問題が発生したため、", {10, 12}));
}

}  // namespace

// Long runs (about four minutes each, longer on a loaded machine): ctest -L soak.
TEST(Cabinets, SoakTheMatchingServerGoneBeforeTheMatchLeavesTheInShopBattleUnofferedAndTheCreditEnds) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    matching_server_gone(true);
}
TEST(Cabinets, SoakTheMatchingServerGoneDuringTheMatchSendsTheCreditBackToTheModeSelect) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    matching_server_gone(false);
}
TEST(Cabinets, SoakTheOutsideLobbyServerGoneInTheLobbySendsTheCreditBackToTheModeSelect) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    lobby_server_gone();
}

namespace {

// The demo card as another pilot's: its own card id and name, the rest as the demo card holds it.
bool write_demo_card_as(const std::string& from, const std::string& to, uint32_t card_id, const std::string& name) {
    CardFile f;
    CardRecord rec;
    if (!card_file_load(f, from) || f.blocks.size() != 1 || !(card_block_status(f.blocks[0], &rec) & cardstat::VALID))
        return false;
    card_rec_set_u32(rec, cardofs::CARD_ID, card_id);
    card_record_set_name(rec, name.c_str());
    card_seal(rec, true, true);
    f.card_id = card_id;
    f.serial = card_id * 7u;
    card_image_build(rec, f.blocks[0]);
    return card_file_save(f, to);
}

// One raid's cabinet: its program, storage root, captures, reader and card.
struct RaidCabinet {
    int number = 0;
    std::unique_ptr<Program> own;  // null for the first, whose folder the others share
    Program* run = nullptr;
    std::string root, dir, card;
    std::unique_ptr<CardReaderTool> reader;
    CardRecord before;
    ProgramRun end;
};

}  // namespace

// Two cabinets' pilots, each with its own card in its own reader, pick the mode select's
// co-operative entry and join: they meet in one lobby and one raid room, its creator hosting
// the game server; the enemies (zako waves and the boss) run on that cabinet, the master, and
// the other shows them from its forms. The bots fill the side's other places; the boss goes
// down and falls, and each cabinet shows its own co-operative results and writes its card.
TEST(Cabinets, SoakTwoCabinetsRaidTheBossTogetherToTheirCoopResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program first;
    Helper servers{first, "gnstand"}, title{first, "nsstand"};
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    const std::string data = first.dir() + "/nsdata";
    std::filesystem::copy(test_source_dir() + "/tools/nsstand/data", data, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(test_source_dir() + "/data/demo/cardinfo_response.txt", data + "/cardinfo_response.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data, "--no-event"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string port = digits_after(title.output(), "127.0.0.1:");
    std::vector<RaidCabinet> cabs(2);
    auto run = [&](RaidCabinet& c, const std::string& script) {
        return c.run->start({"-p" + std::to_string(c.number), "-log14"},
                            {{"QVD_STORAGE_ROOT", ""},
                             {"QVD_TEST_UNPACED", "1"},
                             {"QVD_MAX_FRAMES", "5000000"},  // a hang guard
                             {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                             {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                             {"QVD_GN_PING_PORT", ping},
                             {"QVD_TEST_INPUT", c.run->write_file("cab" + std::to_string(c.number) + "-input.txt", script)}});
    };
    // Cabinets 123 and 124 (addresses 127.0.0.133 and .134): numbers no other test takes.
    for (size_t i = 0; i < cabs.size(); ++i) {
        RaidCabinet& c = cabs[i];
        c.number = 123 + int(i);
        const std::string name = "cab" + std::to_string(c.number);
        if (i > 0) c.own = std::make_unique<Program>(first, name);
        c.run = c.own ? c.own.get() : &first;
        c.root = first.dir() + "/var/" + name + "/drive";
        c.dir = first.dir() + "/" + name;
        std::filesystem::create_directories(c.dir);
        // A first run meets the title server (a new server resets the stored parameters).
        ASSERT_TRUE(run(c, "0 wait-mode attract 300\n"));
    }
    for (RaidCabinet& c : cabs) {
        ASSERT_TRUE(c.run->wait_for_log("server parameters: rule template 0", 300000)) << c.run->output();
        ASSERT_TRUE(c.run->wait_for_log("system mode 4 (attract)", 300000)) << c.run->output();
        c.run->signal(SIGTERM);
        ASSERT_FALSE(c.run->wait(60000).timed_out);
        store_demo_parameters(c.root);
        if (HasFatalFailure()) return;
        drop_serial_links(c.root);
        c.card = first.dir() + "/cab" + std::to_string(c.number) + ".card";
        ASSERT_TRUE(write_demo_card_as(first.dir() + "/rom/card/demo.card", c.card, 3000u + uint32_t(c.number),
                                       "PILOT " + std::to_string(c.number)));
        ASSERT_TRUE(read_card(c.card, &c.before));
        c.reader = std::make_unique<CardReaderTool>(first, c.root, "cardrd" + std::to_string(c.number));
        ASSERT_TRUE(c.reader->start(c.card, {"--insert-at", "604800"})) << c.reader->output();
        ASSERT_TRUE(run(c, raid_script(c.dir)));
    }
    for (RaidCabinet& c : cabs) {
        ASSERT_TRUE(c.reader->wait_for_log("link open", 120000)) << c.reader->output();
        ASSERT_TRUE(c.run->wait_for_log("system mode 4 (attract)", 300000)) << c.run->output();
    }
    // The cards go in together, so that both come to the co-operative room in its time.
    for (RaidCabinet& c : cabs) ASSERT_TRUE(c.reader->control("insert"));
    for (RaidCabinet& c : cabs) {
        EXPECT_TRUE(c.run->wait_for_log("window: frame captured (" + c.dir + "/after.ppm)", 1800000)) << c.run->output();
        c.run->signal(SIGTERM);
        c.end = c.run->wait(60000);
        EXPECT_FALSE(c.end.timed_out);
        EXPECT_EQ(c.end.exit_code, 0) << c.end.log;
    }
    for (RaidCabinet& c : cabs) c.reader->stop();
    std::vector<const std::string*> logs;
    for (RaidCabinet& c : cabs) logs.push_back(&c.end.log);
    const int host = check_one_battle_room(logs, false);
    ASSERT_GE(host, 0);
    check_own_pilots(logs);
    const std::string& host_log = *logs[size_t(host)];
    EXPECT_NE(host_log.find("gamesrv: mode 4 (battle) begins with 2 pilots"), std::string::npos) << host_log;
    // The zako on the enemies' side: the game server gives each to one cabinet, which brings it
    // into play ("here"); the other makes it from that cabinet's forms. A wave's ids come again
    // in later waves, so each id is checked as a set: every zako brought into play on one
    // cabinet is made on the other.
    std::set<std::string> local[2], mirrored[2];
    const std::regex spawned("enemy: zako (0x[0-9a-f]{8}) \\(kind \\d, team (\\d)\\) spawned( here)? at point");
    for (size_t i = 0; i < 2; ++i)
        for (auto it = std::sregex_iterator(logs[i]->begin(), logs[i]->end(), spawned); it != std::sregex_iterator(); ++it) {
            EXPECT_EQ((*it)[2].str(), "1") << (*it)[0].str();
            ((*it)[3].matched ? local : mirrored)[i].insert((*it)[1].str());
        }
    // A unit retired at once (an opening-wave unit whose spawn met the main phase) may end on
    // the other cabinet before its copy was made there: that cabinet says so.
    for (size_t i = 0; i < 2; ++i)
        for (const std::string& id : local[i])
            if (logs[1 - i]->find("enemy: zako " + id + " ended before its copy was made") == std::string::npos) {
                EXPECT_EQ(mirrored[1 - i].count(id), 1u) << "zako " << id << " made only where it came into play";
            }
    EXPECT_FALSE(local[0].empty() && local[1].empty()) << "no zako came into play";
    // One raid, one outcome: the guest's results tell the host's (the boss's fall or the clock).
    auto outcome = [](const std::string& log) {
        const size_t at = log.find("battle: over (result factor ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find(')', at) - at + 1);
    };
    EXPECT_FALSE(outcome(host_log).empty()) << host_log;
    for (const std::string* log : logs) EXPECT_EQ(outcome(*log), outcome(host_log));
    std::printf("the raid: %s (factor 0: the enemies' defeat, 1: the clock), the boss's downs %zu\n", outcome(host_log).c_str(),
                count_of(host_log, "enemy: boss active -> down"));
    EXPECT_NE(host_log.find(", team 1) spawned here at point"), std::string::npos) << host_log;
    // Each sub-core falls once on each cabinet, the same ones on both: a part's life only goes
    // down, so neither its fall nor its cue comes twice.
    std::map<std::string, size_t> subcores[2];
    const std::regex subcore_down("enemy: boss part (5/\\d+) destroyed");
    for (size_t i = 0; i < 2; ++i)
        for (auto it = std::sregex_iterator(logs[i]->begin(), logs[i]->end(), subcore_down); it != std::sregex_iterator(); ++it)
            ++subcores[i][(*it)[1].str()];
    for (size_t i = 0; i < 2; ++i)
        for (const auto& [part, times] : subcores[i]) EXPECT_EQ(times, 1u) << "cabinet " << cabs[i].number << ": sub-core " << part;
    EXPECT_EQ(subcores[0].size(), subcores[1].size());
    for (const auto& [part, times] : subcores[0]) EXPECT_EQ(subcores[1].count(part), 1u) << "sub-core " << part;
    std::printf("sub-cores destroyed: %zu on cabinet %d, %zu on cabinet %d\n", subcores[0].size(), cabs[0].number,
                subcores[1].size(), cabs[1].number);
    for (size_t i = 0; i < cabs.size(); ++i) {
        SCOPED_TRACE("cabinet " + std::to_string(cabs[i].number) + (int(i) == host ? " (host)" : " (guest)"));
        const std::string& log = *logs[i];
        EXPECT_TRUE(in_order(log, {"mode select: entry 6 chosen (play type 7, event 0x2016)", "game::change_mode(10 LOBBY)",
                                   "game::change_mode(12 GAME_SETTING)", "game::change_mode(14 GAME_LOOP)",
                                   "enemy: boss waiting to appear -> active", "enemy: boss active -> down",
                                   "game::change_mode(18 RESULT)", "battle: over (result factor ",
                                   "rslt: page 0 opens", "rslt: page 8 opens", "game::change_mode(7 SELECT)"}))
            << log;
        // Each pilot's experience, counted by its own results and written to its own card.
        const size_t gain = log.find("rslt: co-operative experience gained ");
        ASSERT_NE(gain, std::string::npos) << log;
        int gained = -1, level_before = -1, level_after = -1;
        ASSERT_EQ(std::sscanf(log.c_str() + gain, "rslt: co-operative experience gained %d, level %d -> %d", &gained,
                              &level_before, &level_after),
                  3);
        EXPECT_GT(gained, 0);
        const std::string rl = cabs[i].reader->output();
        EXPECT_TRUE(in_order(rl, {"READ block 0: ok", "WRITE block 0: ok", "WRITE block 0: ok"})) << rl;
        EXPECT_EQ(count_of(rl, "WRITE block 0"), count_of(rl, "WRITE block 0: ok")) << "a write failed\n" << rl;
        CardRecord after;
        ASSERT_TRUE(read_card(cabs[i].card, &after));
        EXPECT_EQ(card_rec_u32(after, cardofs::CARD_ID), 3000u + uint32_t(cabs[i].number));
        int card_before = -1, card_after = -1;
        const int32_t exp_before = card_coop_experience(cabs[i].before, &card_before);
        const int32_t exp_after = card_coop_experience(after, &card_after);
        EXPECT_EQ(card_before, level_before - 1);
        EXPECT_EQ(card_after, level_after - 1);
        EXPECT_EQ(exp_after, expected_card_experience(exp_before, card_before, card_after, gained, logged_battle_reward(log)));
        // The co-operative results as this cabinet's pilot saw them: the experience caption.
        bool shown = false;
        for (int k = 0; k < kCoopExpCaptures && !shown; ++k) {
            Picture pic;
            shown = read_ppm(cabs[i].dir + "/coop_exp_" + std::to_string(k) + ".ppm", &pic) &&
                    label_legible(pic, rslt_art_label("rslt_lbl_coop_gained"));
        }
        EXPECT_TRUE(shown) << "no capture shows the co-operative experience page";
    }
}
