// An event credit with a card in the running program: the stand-in title server's running
// solo event (0x0021, on its rule template 0) joined from the mode select's event entry, its
// battle the room's normal battle on the stand-in game server (play type 6).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "card/carddump.h"
#include "e2e/counted_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"

// The event battle: not counted (a solo event is not of the kinds 3 and 4), recorded in the
// event row (row 2) and in the card's record of the event (its battles), not rated (the rank
// points stay), the event points its results credited on the card's balance; the End the title server took last
// carries the card's totals.
TEST(StandInEventCredit, SoakTheStandInsEventBattleIsRecordedInTheEventRowAndTheEventsRecord) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    const std::string d = p.dir();
    ASSERT_TRUE(write_class5_card(d + "/pilot.card", 2014));
    const CountedRun c = run_counted_credits(p, "-p130", "card_status=1\norvix_guid=77\nsecurity_code=0472\n",
                                             counted_credit_script(d, 0, "1", 4), 1);
    const ProgramRun& r = c.run;
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 4 chosen (play type 6, event 0x0021)", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(14 GAME_LOOP)", "game::change_mode(18 RESULT)", "battle: over",
                                 "game::change_mode(7 SELECT)", "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    std::string changes;
    for (const CardFieldChange& ch : card_fields_diff(c.before, c.after))
        if (ch.name != "have_item" && ch.name != "have_avatar") changes += ch.name + ": " + ch.before + " -> " + ch.after + "\n";
    SCOPED_TRACE(changes);
    std::printf("the card's changes:\n%s", changes.c_str());
    auto delta = [&](const std::string& n) { return card_field_int(c.after, n) - card_field_int(c.before, n); };
    EXPECT_EQ(delta("play_count"), 0) << "a solo event's battle is not a counted play";
    EXPECT_GE(delta("day_plays"), 1);
    EXPECT_EQ(delta("total_round[2]"), 1) << "the battle recorded in the event row";
    EXPECT_EQ(delta("total_win[2]") + delta("total_lose[2]"), 1) << "a battle with a winner";
    for (int k : {0, 1, 3}) EXPECT_EQ(delta("total_round[" + std::to_string(k) + "]"), 0) << k;
    EXPECT_EQ(delta("rank_point"), 0) << "an event battle is not rated";
    // The event points the results credited, as the event battle's page logs them.
    const size_t at = r.log.find("sevs: event 0021 battle: ");
    ASSERT_NE(at, std::string::npos) << r.log;
    const size_t gained = r.log.find("EP gained ", at);
    ASSERT_NE(gained, std::string::npos) << r.log.substr(at, 200);
    EXPECT_EQ(delta("event_point"), std::atoi(r.log.c_str() + gained + 10)) << r.log.substr(at, 200);
    // The card's record of the event: one battle more.
    int slot = -1;
    for (int s = 0; s < 6 && slot < 0; ++s)
        if (card_field_int(c.after, "event_records[" + std::to_string(s) + "][0]") == 0x0021) slot = s;
    ASSERT_GE(slot, 0) << "the card keeps no record of the event";
    const std::string battles = "event_records[" + std::to_string(slot) + "][1]";
    const int64_t was = card_field_int(c.before, "event_records[" + std::to_string(slot) + "][0]") == 0x0021
                            ? card_field_int(c.before, battles) : 0;
    EXPECT_EQ(card_field_int(c.after, battles), was + 1) << "the event's battles";
    ASSERT_FALSE(c.end.empty()) << "no End recorded";
    for (const char* name : {"total_round", "total_win", "total_lose", "total_point"}) {
        std::string want = "{";
        for (int k = 0; k < 4; ++k) want += std::to_string(card_field_int(c.after, std::string(name) + "[" + std::to_string(k) + "]")) + ",";
        EXPECT_EQ(request_field(c.end, std::string(name) + "={"), want + "}") << name;
    }
}
