// An event credit with a card in the running program: the stand-in title server's running
// solo event (0x0021, on its rule template 0) joined from the mode select's event entry, its
// battle the room's normal battle on the stand-in game server (play type 6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "card/carddump.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "base/bytes.h"
#include "e2e/counted_script.h"
#include "e2e/credit_rows.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "result/results/rslt_art.h"
#include "screens/gameseq/gsrw_art.h"
#include "support/legibility.h"

namespace {

constexpr size_t kCardKind5Level = 1682;  // the card's kind-5 level byte; its points follow
constexpr size_t kEventCardClass = 1609;       // the pilot's class byte
// The stand-in's Aether scramble event (category 3 on the solo aether battle) and the
// highest levels its attend answer gives (0 and 3 the edges).
const std::vector<std::string> kKind5Event = {"--event-kind", "3", "--event-battle-kind", "5"};
constexpr const char* kScrambleRanks = "max_scrm_rank=3\nmax_team_scrm_rank=3\n";
constexpr const char* kEventCardInfo = "card_status=1\norvix_guid=77\nsecurity_code=0472\n";
constexpr size_t kCardDeveloped = 440;     // the card's developed items (ownership bits)
constexpr size_t kCardChipDevelop = 1876;  // the chip development record (the chip at 10)

// The stand-in's solo event of category `kind` (its id kind << 12 | 0x21) played once from the
// mode select: recorded in the event row (row 2) and in the card's record of the event (its
// battles), not rated (the rank points stay), the event points its results credited on the
// card's balance; counted (the play counters) only for the categories 3 and 4; the End the
// title server took last carries the card's totals.
// With `battle_kind` 5 the event's battle is the solo aether battle, whose pilots hold a rank
// of that kind (a level and points on the card, set to `kind5_level`, 90 points before): the
// battle's change lands on the points, and a rise or fall the results page shows on the level.
void play_event_credit(int kind, const std::string& cabinet, uint32_t card_id, int battle_kind = 0, int kind5_level = 1) {
    Program p;
    const std::string d = p.dir();
    if (battle_kind == 5)
        ASSERT_TRUE(write_card_with(d + "/pilot.card", card_id,
                                    {{kEventCardClass, 5}, {kCardKind5Level, uint8_t(kind5_level)}, {kCardKind5Level + 1, 90}}));
    else
        ASSERT_TRUE(write_class5_card(d + "/pilot.card", card_id));
    const int id = kind << 12 | 0x0021;
    char code[16];
    std::snprintf(code, sizeof code, "%04x", unsigned(id));
    std::vector<std::string> title = {"--event-kind", std::to_string(kind)};
    if (battle_kind) title.insert(title.end(), {"--event-battle-kind", std::to_string(battle_kind)});
    std::string script = counted_credit_script(d, 0, "1", 4);
    if (battle_kind == 6) {
        // The record window as it opens, before the room's rematch question comes over it.
        const std::string results = "1321 wait-mode result 3600\n";
        const size_t at = script.find(results);
        ASSERT_NE(at, std::string::npos);
        script.insert(at + results.size(), "1351 capture " + d + "/record1.ppm\n");
    }
    const CountedRun c = run_counted_credits(p, cabinet, kEventCardInfo, script, 1, title, battle_kind ? kScrambleRanks : "");
    const ProgramRun& r = c.run;
    ASSERT_FALSE(r.timed_out);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_TRUE(in_order(r.log, {std::string("mode select: entry 4 chosen (play type 6, event 0x") + code + ")",
                                 "game::change_mode(10 LOBBY)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "battle: over", "game::change_mode(7 SELECT)",
                                 "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    if (battle_kind == 5) {
        // The pilot's robot enters play at the sortie screen's launch, and that first sortie
        // brings the solo Aether battle's sortie bonus.
        const size_t launch = r.log.find(": sortie at control point ");
        ASSERT_NE(launch, std::string::npos) << "the pilot never launched";
        const size_t line = r.log.rfind("] player ", launch);
        int pilot = -1;
        ASSERT_EQ(std::sscanf(r.log.c_str() + line, "] player %d:", &pilot), 1);
        const std::string bonus = "score: player " + std::to_string(pilot) + " sortie ";
        const size_t at = r.log.find(bonus);
        ASSERT_NE(at, std::string::npos) << "the pilot's sortie was not counted";
        EXPECT_GT(at, launch) << "the pilot's sortie counted before its launch";
        const std::string first = "1 carries 50 Aether (+50, sortie bonus)\n";
        EXPECT_EQ(r.log.compare(at + bonus.size(), first.size(), first), 0) << r.log.substr(at, 80);
    }
    std::string changes;
    for (const CardFieldChange& ch : card_fields_diff(c.before, c.after))
        if (ch.name != "have_item" && ch.name != "have_avatar") changes += ch.name + ": " + ch.before + " -> " + ch.after + "\n";
    SCOPED_TRACE(changes);
    std::printf("the card's changes:\n%s", changes.c_str());
    auto delta = [&](const std::string& n) { return card_field_int(c.after, n) - card_field_int(c.before, n); };
    const bool counted = kind == 3 || kind == 4;
    EXPECT_EQ(delta("play_count"), counted ? 1 : 0) << "the event's category " << kind;
    EXPECT_GE(delta("day_plays"), 1);
    EXPECT_EQ(delta("total_round[2]"), 1) << "the battle recorded in the event row";
    EXPECT_EQ(delta("total_win[2]") + delta("total_lose[2]"), 1) << "a battle with a winner";
    for (int k : {0, 1, 3}) EXPECT_EQ(delta("total_round[" + std::to_string(k) + "]"), 0) << k;
    EXPECT_EQ(delta("rank_point"), 0) << "an event battle is not rated";
    // The event points the results credited, as the event's page logs them (a solo event's
    // battle page; category 3's is the scramble page).
    const size_t at = r.log.find(std::string("sevs: event ") + code + (kind == 3 ? " scramble " : " battle: "));
    ASSERT_NE(at, std::string::npos) << r.log;
    const size_t gained = r.log.find("EP gained ", at);
    ASSERT_NE(gained, std::string::npos) << r.log.substr(at, 200);
    EXPECT_EQ(delta("event_point"), std::atoi(r.log.c_str() + gained + 10)) << r.log.substr(at, 200);
    // The card's record of the event: one battle more.
    int slot = -1;
    for (int s = 0; s < 6 && slot < 0; ++s)
        if (card_field_int(c.after, "event_records[" + std::to_string(s) + "][0]") == id) slot = s;
    ASSERT_GE(slot, 0) << "the card keeps no record of the event";
    const std::string battles = "event_records[" + std::to_string(slot) + "][1]";
    const int64_t was = card_field_int(c.before, "event_records[" + std::to_string(slot) + "][0]") == id
                            ? card_field_int(c.before, battles) : 0;
    EXPECT_EQ(card_field_int(c.after, battles), was + 1) << "the event's battles";
    ASSERT_FALSE(c.end.empty()) << "no End recorded";
    for (const char* name : {"total_round", "total_win", "total_lose", "total_point"}) {
        std::string want = "{";
        for (int k = 0; k < 4; ++k) want += std::to_string(card_field_int(c.after, std::string(name) + "[" + std::to_string(k) + "]")) + ",";
        EXPECT_EQ(request_field(c.end, std::string(name) + "={"), want + "}") << name;
    }
    // The event row of the play types' table for the event's category, and the credit's Ends.
    expect_credit_row(credit_row(6, kind), c.before, c.after, 1, r.log);
    expect_credit_ends(c.ends, 1, 1, c.before, c.after);
    if (battle_kind == 6) {
        // Two teams of five in the aether battle: the results open on the team scramble's record
        // window, its headers, places and captions where its layout puts them, this cabinet's
        // pilot named on one of its own team's cards (the left column, in the order of the
        // team's places), every pilot of both teams listed.
        Picture list;
        ASSERT_TRUE(read_ppm(d + "/record1.ppm", &list));
        // The room's rematch question comes over the lists' middle as the window opens: the
        // words it covers are left out.
        const RsltArtRect q = rslt_art_px(RSLT_ART_WINDOW_RECT);
        int read = 0;
        for (const TextArtPlaced& l : gsrw_art_ts_labels()) {
            if (l.x < q.x + q.w && q.x < l.x + l.label.w && l.y < q.y + q.h && q.y < l.y + l.label.h) continue;
            EXPECT_TRUE(label_legible(list, l)) << l.label.text;
            ++read;
        }
        EXPECT_GE(read, 10) << "the window's words clear of the question";
        // The name in its node's size (a look of another size reads no card at all).
        auto named = [&](int side, int k, const char* name) {
            const GsrwArtRect card = gsrw_art_ts_card(side, k);
            const int x = int(card.x + GSRW_ART_TS_NAME_X), y = int(card.y + GSRW_ART_TS_NAME_Y);
            return legibility_check(list, {x - 4, y - 4, int(card.x + card.w) - x, int(GSRW_ART_TS_NAME_PX) + 10}, name,
                                    {TEXT_ART_LABEL_FONT, GSRW_ART_TS_NAME_PX}).ok;
        };
        int own = -1;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < GSRW_ART_TS_PLACES; ++k)
                if (named(side, k, "DEMO PILOT")) own = side * GSRW_ART_TS_PLACES + k;
        EXPECT_GE(own, 0) << "this cabinet's pilot on a card";
        EXPECT_LT(own, GSRW_ART_TS_PLACES) << "this cabinet's pilot on its team's cards (the left column)";
        EXPECT_EQ(r.log.find("lists more than"), std::string::npos) << "a team beyond the window's places";
        return;
    }
    if (battle_kind != 5) {
        EXPECT_EQ(r.log.find("score: kind-"), std::string::npos) << "a rank of the aether battles moved";
        for (int k = 6; k < 8; ++k) EXPECT_EQ(delta("scrm_counts[" + std::to_string(k) + "]"), 0) << k;
        return;
    }
    // The kind-5 rank: the tally's change on the points, then the results page's rise or fall
    // on the level (the points back to the middle of the new level).
    const size_t k5 = r.log.find("score: kind-5 rank-point change ");
    ASSERT_NE(k5, std::string::npos) << r.log;
    int change = 0, level = -1, points = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + k5, "score: kind-5 rank-point change %d, level %d, points now %d", &change, &level, &points), 3);
    EXPECT_EQ(level, kind5_level);
    EXPECT_EQ(points, std::clamp(90 + change, -128, 127)) << "the points before and the change";
    const size_t page = r.log.find(std::string("sevs: event ") + code + " scramble (battle kind 5)");
    ASSERT_NE(page, std::string::npos) << r.log;
    const std::string line = r.log.substr(page, r.log.find('\n', page) - page);
    const int moved = (line.find(", rank up") != std::string::npos) - (line.find(", rank down") != std::string::npos);
    std::printf("kind-5 rank: change %d, points %d, %s\n", change, points, line.c_str());
    EXPECT_EQ(moved > 0, 90 + change >= 100) << line;
    EXPECT_EQ(card_field_int(c.after, "scrm_counts[6]"), kind5_level + moved) << line;
    EXPECT_EQ(card_field_int(c.after, "scrm_counts[7]"), moved ? 0 : uint8_t(int8_t(points))) << line;
}

}  // namespace

TEST(StandInEventCredit, SoakTheStandInsEventBattleIsRecordedInTheEventRowAndTheEventsRecord) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    play_event_credit(0, "-p130", 2014);
}

// A pilot with a chip under development plays the stand-in's event: its results pages run the
// chip development panel (every event result does) over the chip's window, and every screen
// of the credit has its art. The results are captured page by page (result1_N.ppm). The
// stand-in's rate of 30 chip points a minute fills the chip in the one-minute battle: the
// panel adds the battle's points to the chip's cost and the card keeps the developed chip.
TEST(StandInEventCredit, SoakTheResultsShowTheChipUnderDevelopment) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    const std::string d = p.dir(), card = d + "/pilot.card";
    ASSERT_TRUE(write_class5_card(card, 2018));
    // The first chip of the demo items that the card has not developed goes under development.
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    CardFile f;
    CardRecord rec;
    ASSERT_TRUE(card_file_load(f, card));
    ASSERT_TRUE(card_block_status(f.blocks[0], &rec) & cardstat::VALID);
    uint16_t chip = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX && !chip; ++id)
        if (const CustomItem* it = cstm_get_item(id); it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP &&
                                                     !cstm_item_is_owned(id, rec.b + kCardDeveloped))
            chip = uint16_t(id);
    const int cost = cstm_chip_develop_cost(chip);
    cstm_table_release();
    ASSERT_NE(chip, 0);
    ASSERT_GT(cost, 0) << "a demo chip costs development points";
    bytes::put_u16le(rec.b + kCardChipDevelop + 10, chip);
    card_seal(rec, true, true);
    card_image_build(rec, f.blocks[0]);
    ASSERT_TRUE(card_file_save(f, card));
    constexpr int kPages = 12;
    const CountedRun c = run_counted_credits(p, "-p134", "card_status=1\norvix_guid=77\nsecurity_code=0472\n",
                                             counted_credit_script(d, 0, "1", 4, kPages), 1, {"--event-kind", "0"},
                                             "cp_rate_on_time=30\n");
    const ProgramRun& r = c.run;
    ASSERT_FALSE(r.timed_out);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_EQ(r.log.find("under development is not in the item table"), std::string::npos) << r.log;
    // The panel's points: none before, the battle's gain, out of the chip's cost.
    const std::string panel = "rslt: chip " + std::to_string(chip) + " development 0 + ";
    const size_t at = r.log.find(panel);
    ASSERT_NE(at, std::string::npos) << r.log;
    int gain = -1, need = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + panel.size(), "%d of %d points", &gain, &need), 2);
    EXPECT_EQ(need, cost);
    EXPECT_GE(gain, cost) << "a minute at 30 points a minute fills the chip";
    EXPECT_NE(r.log.find(", completed", at), std::string::npos) << r.log.substr(at, 120);
    // The card: the chip developed, nothing under development (no chip was queued behind it),
    // no points carried over.
    ASSERT_TRUE(card_file_load(f, card));
    ASSERT_TRUE(card_block_status(f.blocks[0], &rec) & cardstat::VALID);
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    EXPECT_TRUE(cstm_item_is_owned(chip, rec.b + kCardDeveloped));
    cstm_table_release();
    EXPECT_EQ(bytes::get_u16le(rec.b + kCardChipDevelop + 10), 0);
    EXPECT_EQ(bytes::get_u16le(rec.b + kCardChipDevelop + 8), 0);
    // A results page shows the chip's window: its colour over the window's middle.
    const RsltArtRect w = rslt_art_px(RSLT_ART_CHIP_WINDOW_RECT);
    int shown = 0;
    for (int k = 1; k <= kPages; ++k) {
        Picture pic;
        if (!read_ppm(d + "/result1_" + std::to_string(k) + ".ppm", &pic)) continue;
        const unsigned char* px = pic.at(int(w.x + w.w / 2), int(w.y + w.h * 0.8f));
        const uint32_t want = RSLT_ART_WINDOW;
        bool near = true;
        for (int ch = 0; ch < 3; ++ch) near = near && std::abs(int(px[ch]) - int(want >> (16 - 8 * ch) & 0xFF)) <= 12;
        shown += near;
    }
    EXPECT_GT(shown, 0) << "no results page showed the chip development window";
}

// An event of category 3 keeps the counted-play bit: the same battle, and the play counters
// advance.
TEST(StandInEventCredit, SoakAnEventOfCategoryThreeIsACountedPlay) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    play_event_credit(3, "-p131", 2015);
}

// The solo scramble event played as the solo aether battle (battle kind 5): the same event
// row, and the pilot's rank of that kind moves on the card.
TEST(StandInEventCredit, SoakAScrambleOnTheSoloAetherBattleMovesTheKindFiveRank) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    play_event_credit(3, "-p132", 2016, 5);
}

// A pilot at level 0 of the solo aether battle with the level's full points: the battle raises
// the level to 1, and the stand-in matching server's rooms admit rank 0 only (its match
// result's rank bounds are 0..0), so the rise takes the pilot out of the room: the results say
// the room does not go on (no rematch offered), and the card keeps the new level.
TEST(StandInEventCredit, SoakAnAetherLevelRiseOutOfTheRoomsRanksEndsTheRoom) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    const std::string d = p.dir();
    ASSERT_TRUE(write_card_with(d + "/pilot.card", 2019, {{kEventCardClass, 5}, {kCardKind5Level, 0}, {kCardKind5Level + 1, 100}}));
    const CountedRun c =
        run_counted_credits(p, "-p134", kEventCardInfo, counted_credit_script(d, 0, "1", 4), 1, kKind5Event, kScrambleRanks);
    const ProgramRun& r = c.run;
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 4 chosen (play type 6, event 0x3021)", "game::change_mode(18 RESULT)",
                                 "score: rank 0 rises (1 after a rise",
                                 "rslt: the battle's follow-up kind 10 (the room does not go on)",
                                 "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(card_field_int(c.before, "scrm_counts[6]"), 0);
    EXPECT_EQ(card_field_int(c.after, "scrm_counts[6]"), 1) << "the card keeps the level the battle raised";
}

// The scramble event played as the team aether battle (battle kind 6): the same event row,
// and the results' record window is the team scramble's.
TEST(StandInEventCredit, SoakAScrambleOnTheTeamAetherBattleShowsTheTeamScrambleRecordWindow) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    play_event_credit(3, "-p133", 2017, 6);
}
