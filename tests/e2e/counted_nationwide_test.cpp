// A nationwide credit with a card in the running program: the stand-in title server (its
// rule template 0 a short battle), the stand-in matching servers, the reader with a registered
// card; the script takes the card to the mode select and picks the nationwide entry.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "card/carddump.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/coop_script.h"
#include "e2e/counted_script.h"
#include "e2e/credit_rows.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_event_art.h"
#include "support/legibility.h"

namespace fs = std::filesystem;

namespace {


// The pilot's class byte in the card record (the stats' rank byte).
constexpr size_t kCardClass = 1609;
// The pilot's knife kills (a career counter of the knife medal, 30 a medal: the eighth byte of
// the card's counters from 1604, which the dump shows as one hex field) and that medal's award
// count on the card (the medal counters' field of row 58).
constexpr size_t kCardKnifeKills = 1611;
constexpr const char* kKnifeMedal = "honor[58]";
int knife_kills(const std::vector<CardField>& fields) {
    for (const CardField& f : fields)
        if (f.name == "mission_rank_counters" && f.value.size() >= 2 * (kCardKnifeKills - 1604) + 2)
            return int(std::strtol(f.value.substr(2 * (kCardKnifeKills - 1604), 2).c_str(), nullptr, 16));
    return -1;
}
// A watchdog only: the slot's ping is retried on the wall clock (a minute apart), and on a
// loaded two-core machine the first ones may time out.
constexpr int kSlotWatchdogMs = 420000;

}  // namespace

// The nationwide battles are counted plays and recorded battles: over two credits of one card
// (the first nationwide battle, then the second) the play counters, the general lifetime row
// and the experience (by each battle's reward) accumulate, the other lifetime rows stay, a
// career medal takes its count from the card's lifetime count, and the last End the title
// server took carries the card's totals.
TEST(NationwideCredit, SoakTheNationwideEntryOfACardCredit) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    Helper servers{p, "gnstand"};
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    const std::string d = p.dir(), card = d + "/pilot.card";
    // A pilot of class 5: a rank-zero pilot's nationwide battle would be the beginners'
    // battle, which is counted but not recorded (and offered the tutorial first).
    ASSERT_TRUE(write_card_with(card, 2011, {{kCardClass, 5}, {kCardKnifeKills, 35}}));
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    const std::string data = d + "/nsdata", record = d + "/nsrecord";
    fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive);
    std::ofstream(data + "/cardinfo_response.txt") << "card_status=1\norvix_guid=77\nsecurity_code=0472\n";
    fs::create_directories(record);
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data, "--record", record, "--rule0", "60", "--second", "60"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string port = digits_after(title.output(), "127.0.0.1:");
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    CardFile before_file;
    ASSERT_TRUE(card_file_load(before_file, card));
    // Two credits of the card, the second 1800 frames after the first began (the script stands
    // still while it waits): each the nationwide entry, the lobby and the set-up, the sortie
    // onto the pilot's core (a touch on each core and the sortie button, again every 200
    // frames), the battle to its results, the mode select again and the credit's end.
    // The first credit the nationwide entry, the second the second nationwide battle (entry 2,
    // play type 2), which the stand-in opens with --second.
    const std::string script = counted_credit_script(d, 0, "1", 1) + counted_credit_script(d, 1800, "2", 2);
    // Unpaced, with room: the matching, the game server and the battle keep the wall clock,
    // and an unpaced headless run spends frames fast, so the bound and the waits are long.
    ASSERT_TRUE(p.start({"-p127", "-log14"}, {{"QVD_TEST_UNPACED", "1"}, {"QVD_MAX_FRAMES", "3000000"},
                                              {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                              {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                              {"QVD_GN_PING_PORT", ping},
                                              p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    // A headless run reaches the mode select within a second: the card goes in once the
    // matching slot's ping has been answered, so the nationwide entry is open when it shows.
    ASSERT_TRUE(p.wait_for_log("gamenet: matching slot 0 usable", kSlotWatchdogMs)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + d + "/attract1.ppm)", 1500000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    p.wait_for_log("window: frame captured (" + d + "/attract2.ppm)", 1500000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    reader.stop();
    title.stop();
    servers.stop();
    ASSERT_FALSE(r.timed_out);
    // Two credits, each through its battle to its results and the credit's end.
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 1 chosen (play type 1", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(14 GAME_LOOP)", "game::change_mode(18 RESULT)", "battle: over",
                                 "game::change_mode(7 SELECT)", "game::change_mode(27 GAME_EXIT)",
                                 "mode select: entry 2 chosen (play type 2", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "battle: over", "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("game points ran out"), std::string::npos) << "the points lasted";
    EXPECT_EQ(r.log.find("could not store"), std::string::npos) << r.log;
    // Every screen of the nationwide credit had its art.
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    CardFile after_file;
    ASSERT_TRUE(card_file_load(after_file, card));
    const std::vector<CardField> before = card_file_fields(before_file), after = card_file_fields(after_file);
    std::string changes;
    for (const CardFieldChange& c : card_fields_diff(before, after))
        if (c.name != "have_item" && c.name != "have_avatar") changes += c.name + ": " + c.before + " -> " + c.after + "\n";
    SCOPED_TRACE(changes);
    auto delta = [&](const std::string& n) { return card_field_int(after, n) - card_field_int(before, n); };
    // Both counted and recorded: the play counters, the general row and the experience
    // accumulate over the two credits; the other rows stay.
    EXPECT_EQ(delta("play_count"), 2);
    EXPECT_GE(delta("day_plays"), 2);
    EXPECT_EQ(delta("total_round[0]"), 2) << "each battle recorded in the general row";
    EXPECT_LE(delta("total_win[0]") + delta("total_lose[0]"), 2);
    EXPECT_GE(delta("total_win[0]") + delta("total_lose[0]"), 1) << "a battle with a winner";
    for (int k = 1; k < 4; ++k) EXPECT_EQ(delta("total_round[" + std::to_string(k) + "]"), 0) << k;
    int rewards = 0, credited = 0;
    for (size_t at = r.log.find("score: battle reward "); at != std::string::npos; at = r.log.find("score: battle reward ", at + 1)) {
        int v = 0;
        if (std::sscanf(r.log.c_str() + at, "score: battle reward %d", &v) == 1) rewards += v, ++credited;
    }
    EXPECT_EQ(credited, 2) << "each battle's reward credited";
    EXPECT_EQ(delta("experience"), rewards);
    // Rated: each battle's rank-point change lands on the card (the last one logged is the card's).
    const size_t rp = r.log.rfind("score: rank-point change ");
    int change = 0, now = -1;
    ASSERT_NE(rp, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + rp, "score: rank-point change %d, rank points now %d", &change, &now), 2);
    EXPECT_EQ(card_field_int(after, "rank_point"), now);
    int changes_logged = 0;
    for (size_t at = r.log.find("score: rank-point change "); at != std::string::npos; at = r.log.find("score: rank-point change ", at + 1))
        ++changes_logged;
    EXPECT_EQ(changes_logged, 2) << "one change a battle";
    // The knife medal is earned from the career count it takes its 30 kills from: the first
    // battle's medal check takes 30 of the card's 35 (the scripted pilot knifes nobody).
    EXPECT_EQ(knife_kills(before), 35);
    EXPECT_EQ(delta(kKnifeMedal), 1) << "one knife medal";
    EXPECT_EQ(knife_kills(after), 5) << "the kills the medal took are gone from the count";
    // The last End: the card's totals.
    const std::string end = last_recorded_end(record);
    ASSERT_FALSE(end.empty()) << "no End recorded";
    for (const char* name : {"total_round", "total_win", "total_lose", "total_point"}) {
        std::string want = "{";
        for (int k = 0; k < 4; ++k) want += std::to_string(card_field_int(after, std::string(name) + "[" + std::to_string(k) + "]")) + ",";
        EXPECT_EQ(request_field(end, std::string(name) + "={"), want + "}") << name;
    }
    // The nationwide row of the play types' table (types 1 and 2 alike) over both credits,
    // and their Ends: each battle's with its round, the last with the card.
    expect_credit_row(credit_row(1), before, after, 2, r.log);
    expect_credit_ends(recorded_ends(record), 2, 2, before, after);
}

// The stand-ins with their own data, as the README starts them by hand: a card credit's mode
// select shows the nationwide entries open (the matching servers' ping answered, the
// stand-in's second battle within its hours) and the event entry open with the stand-in's event
// running, each word legible and no "時間外" or "開催なし" over them; the event entry's page
// shows the stand-in's event and its join takes the credit into the event's battle.
TEST(StandInCredit, TheNationwideAndEventEntriesAreOpenAndTheEventJoinPlays) {
    Program p;
    Helper servers{p, "gnstand"};
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    const std::string d = p.dir(), card = d + "/pilot.card";
    ASSERT_TRUE(write_class5_card(card, 2012));
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    const std::string data = d + "/nsdata";
    fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive);
    // The stand-in's own card information with the card's registration: the pilot's clan.
    std::ofstream(data + "/cardinfo_response.txt", std::ios::app) << "card_status=1\norvix_guid=77\nsecurity_code=0472\n";
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data, "--rule0", "60", "--second", "60"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string port = digits_after(title.output(), "127.0.0.1:");
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string script = card_entry_script("0472") + "330 wait-mode select 3600\n"
                               "420 capture " + d + "/select.ppm\n" + ms_touch(440, ms_art_entry_rect(4)) +  // "t_m_event"
                               "445 wait-mode event-join-lit 900\n"
                               "560 capture " + d + "/event_info.ppm\n" + ms_touch(600, ms_event_art_button(0)) +
                               "605 wait-mode game-loop 3600\n"
                               "700 capture " + d + "/battle.ppm\n";
    ASSERT_TRUE(p.start({"-p127", "-log14"}, {{"QVD_TEST_UNPACED", "1"}, {"QVD_MAX_FRAMES", "3000000"},
                                              {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                              {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                              {"QVD_GN_PING_PORT", ping},
                                              p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    // The card goes in once the matching slot's ping has been answered: the nationwide entry
    // is open when the mode select shows.
    ASSERT_TRUE(p.wait_for_log("gamenet: matching slot 0 usable", kSlotWatchdogMs)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    p.wait_for_log("window: frame captured (" + d + "/battle.ppm)", 600000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    reader.stop();
    title.stop();
    servers.stop();
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"entry: the pilot's clan 4097 (group 0)", "game::change_mode(7 SELECT)", "mode select: the event page's join lit",
                                 "mode select: entry 4 chosen (play type 6, event 0x0021)", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(14 GAME_LOOP)"}))
        << r.log;
    Picture select;
    ASSERT_TRUE(read_ppm(d + "/select.ppm", &select));
    // The clan entry's word is open too, but the rule's "no orders" mark under it touches its
    // glyphs (as under the nationwide entry's): its closed plates are checked absent.
    for (const char* open : {"ms_lbl_zenkoku", "ms_lbl_zenkoku_2", "ms_lbl_event", "ms_lbl_event_now", "ms_lbl_coop", "ms_lbl_coop_now"})
        EXPECT_TRUE(label_legible(select, ms_art_label(open))) << open;
    for (const char* closed : {"ms_lbl_closed_zen", "ms_lbl_closed_zen2", "ms_lbl_no_event", "ms_lbl_event_off", "ms_lbl_no_team", "ms_lbl_clan_off",
                               "ms_lbl_no_coop", "ms_lbl_coop_off"})
        EXPECT_FALSE(label_legible(select, ms_art_label(closed))) << closed << " shown";
    // The second battle's hours, from the stand-in's attend data, on its entry.
    const MsArtRect hours = ms_art_px(ms_art_note_rect(2));
    EXPECT_TRUE(text_legible(select, {int(hours.x), int(hours.y), 170, int(hours.h) + 8}, "開催時間：10:00〜23:00",
                             {10, MS_ART_LINE_CELL}));
    // The co-operative battle's bonus badge (the stand-in's co-operative rule counts the
    // experience bonus) in its column beside the name, the running event's plate clear of it:
    // both read.
    const MsArtRect badges = ms_art_px(ms_art_badge_rect(58));
    EXPECT_TRUE(text_legible(select, {int(badges.x) - 2, int(badges.y) - 2, MS_ART_BONUS_W + 4, MS_ART_BONUS_H + 4}, "経験値UP",
                             {10, float(MS_ART_BONUS_CELL)}));
    Picture info;
    ASSERT_TRUE(read_ppm(d + "/event_info.ppm", &info));
    EXPECT_TRUE(label_legible(info, ms_event_art_title())) << "the title";
    EXPECT_TRUE(label_legible(info, ms_event_art_labels()[2 + 2])) << "the running event's state";
    const MsArtRect name = ms_art_px({MS_EVENT_NAME_X, MS_EVENT_NAME_Y, 120, 8});
    EXPECT_TRUE(text_legible(info, {int(name.x) - 2, int(name.y) - 2, int(name.w) + 4, int(name.h) + 12}, "スタンドイン・イベント",
                             {10, float(MS_EVENT_TEXT_CELL)}));
}
