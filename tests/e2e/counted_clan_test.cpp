// A clan credit with a card in the running program: the stand-in title server's card
// information puts the pilot in a clan, so the mode select's clan entry is open; its battle
// (play type 5) is an uncounted play recorded in the clan row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "battle/gs_setting_art.h"
#include "card/carddump.h"
#include "e2e/counted_script.h"
#include "e2e/credit_rows.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "score/class_art.h"
#include "score/score_tables.h"
#include "screens/modeselect/ms_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

// The clan battle: the clan's lobby, the battle on the clan's rule (the national battle's),
// its results and the credit's end. Not counted (the play count stays), recorded in the clan
// row (row 1: a round, its win or loss), its rank-point change on the card, the battle's reward
// as experience; the End the title server took last carries the card's totals.
TEST(ClanCredit, SoakTheClanEntryPlaysTheClanBattleRecordedInTheClanRow) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    const std::string d = p.dir();
    ASSERT_TRUE(write_class5_card(d + "/pilot.card", 2013));
    const CountedRun c = run_counted_credits(p, "-p129",
                                             "card_status=1\norvix_guid=77\nsecurity_code=0472\n"
                                             "clan_name=DEMO CLAN\nclan_id=4097\nclan_flag=0\nclan_rule_index=0\n",
                                             counted_credit_script(d, 0, "1", 5), 1);
    const ProgramRun& r = c.run;
    ASSERT_FALSE(r.timed_out);
    // Every file, composition and cue the clan credit reaches is in the demo set (the clan
    // lobby's and team selection's operator lines were not).
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_TRUE(in_order(r.log, {"entry: the pilot's clan 4097 (group 0)", "mode select: entry 5 chosen (play type 5",
                                 "game::change_mode(10 LOBBY)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "battle: over", "game::change_mode(7 SELECT)",
                                 "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    // The clan's lobby as its pilot saw it, twice a blink apart: its title, the operator's
    // line, the start button's word, and the pilot's panel in the first place with the
    // pilot's name and, in one of the two pictures, the clan's name on its second line.
    bool clan_named = false;
    for (const char* shot : {"/lobby1.ppm", "/lobby1_blink.ppm"}) {
        SCOPED_TRACE(shot);
        Picture lobby;
        ASSERT_TRUE(read_ppm(d + shot, &lobby));
        EXPECT_TRUE(label_legible(lobby, gset_art_title(18)));
        EXPECT_TRUE(label_legible(lobby, text_art_find_placed(gset_art_labels(), "gset_lbl_start")));
        const int bx = int(GSET_ART_BALLOON_TEXT_X * GSET_ART_SX), by = int(GSET_ART_BALLOON_TEXT_Y * GSET_ART_SY);
        EXPECT_TRUE(text_legible(lobby, {bx - 6, by - 4, 560, 22}, "クランメンバーのエントリー受付中です。", {10, 13}));
        const GsetArtRect own = gset_art_lobby_place(0, false);
        const int cx = int((own.x + own.w / 2) * GSET_ART_SX), cy = int((own.y + own.h / 2) * GSET_ART_SY);
        EXPECT_TRUE(text_legible(lobby, {cx + int(GSET_ART_NAME_LEFT * GSET_ART_SX), cy - 14,
                                         int((GSET_ART_NAME_RIGHT - GSET_ART_NAME_LEFT) * GSET_ART_SX), 16},
                                 "DEMO PILOT", {10, 10}));
        clan_named = clan_named || text_legible(lobby, {cx + int(8 * GSET_ART_SX), cy - 14, int(40 * GSET_ART_SX), 16}, "DEMO CLAN", {10, 10});
        // Left of the name the pilot's class plate (class 5 on the card) and, at the panel's
        // end, the pilot's avatar: a bust of its own colours over the green plate (the demo
        // avatars' flat art: a dozen colours or more, on about a sixth of the square).
        const int rx = cx + int(GSET_ART_RANK_X * GSET_ART_SX), top = cy - int(GSET_ART_PANEL_HALF * GSET_ART_SY);
        EXPECT_TRUE(text_legible(lobby, {rx - 2, top - 2, CLASS_ART_PLATE_W + 4, CLASS_ART_PLATE_H + 4}, class_row(5).name,
                                 {10, float(CLASS_ART_PLATE_CELL)}));
        const int ax = cx + int(GSET_ART_AVATAR_X * GSET_ART_SX);
        std::set<uint32_t> colours;
        int off_plate = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = ax; x < ax + 24; ++x) {
                const unsigned char* c = lobby.at(x, y);
                colours.insert(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
                off_plate += std::abs(c[0] - 0x1E) + std::abs(c[1] - 0x64) + std::abs(c[2] - 0x30) > 90;
            }
        EXPECT_GT(off_plate, 24 * 24 / 10) << "no avatar on the pilot's panel";
        EXPECT_GT(colours.size(), 10u) << "a plain box where the avatar should be";
        // The seconds left in the timer plate, two digits as large as the printer's 32 (the
        // clan lobby's 40 s and the 4 s of its start).
        bool counted = false;
        for (int left = 0; left <= 44 && !counted; ++left) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02d", left);
            counted = legibility_check(lobby, {int(GSET_ART_COUNT_X * GSET_ART_SX) - 4, int(GSET_ART_COUNT_Y * GSET_ART_SY) - 4, 120,
                                               GSET_ART_DIGIT_SIZE + 8},
                                       digits, {10, float(GSET_ART_DIGIT_SIZE)})
                          .ok;
        }
        EXPECT_TRUE(counted) << "no seconds in the lobby's timer";
    }
    EXPECT_TRUE(clan_named) << "the clan's name on the pilot's panel";
    Picture select;
    ASSERT_TRUE(read_ppm(d + "/select1.ppm", &select));
    for (const char* closed : {"ms_lbl_no_team", "ms_lbl_clan_off"})
        EXPECT_FALSE(label_legible(select, ms_art_label(closed))) << closed << " shown";
    std::string changes;
    for (const CardFieldChange& ch : card_fields_diff(c.before, c.after))
        if (ch.name != "have_item" && ch.name != "have_avatar") changes += ch.name + ": " + ch.before + " -> " + ch.after + "\n";
    SCOPED_TRACE(changes);
    std::printf("the card's changes:\n%s", changes.c_str());
    auto delta = [&](const std::string& n) { return card_field_int(c.after, n) - card_field_int(c.before, n); };
    EXPECT_EQ(delta("play_count"), 0) << "a clan battle is not a counted play";
    EXPECT_GE(delta("day_plays"), 1);
    EXPECT_EQ(delta("total_round[1]"), 1) << "the battle recorded in the clan row";
    EXPECT_EQ(delta("total_win[1]") + delta("total_lose[1]"), 1) << "a battle with a winner";
    for (int k : {0, 2, 3}) EXPECT_EQ(delta("total_round[" + std::to_string(k) + "]"), 0) << k;
    // Unranked (no streak), but the battle's rank-point change is the card's, as in every
    // battle but the event and co-operative ones.
    const size_t rp = r.log.find("score: rank-point change ");
    int change = 0, now = -1;
    ASSERT_NE(rp, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + rp, "score: rank-point change %d, rank points now %d", &change, &now), 2);
    EXPECT_EQ(card_field_int(c.after, "rank_point"), now);
    int credited = 0;
    const int rewards = logged_rewards(r.log, &credited);
    EXPECT_EQ(credited, 1) << "the battle's reward credited";
    EXPECT_EQ(delta("experience"), rewards);
    ASSERT_FALSE(c.end.empty()) << "no End recorded";
    for (const char* name : {"total_round", "total_win", "total_lose", "total_point"}) {
        std::string want = "{";
        for (int k = 0; k < 4; ++k) want += std::to_string(card_field_int(c.after, std::string(name) + "[" + std::to_string(k) + "]")) + ",";
        EXPECT_EQ(request_field(c.end, std::string(name) + "={"), want + "}") << name;
    }
    // The clan row of the play types' table, and the credit's Ends.
    expect_credit_row(credit_row(5), c.before, c.after, 1, r.log);
    expect_credit_ends(c.ends, 1, 1, c.before, c.after);
}
