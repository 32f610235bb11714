// The battle prize page's plan (box counts, prize table and tier) and the scan-bonus
// campaign on a fixed clock.
#include <gtest/gtest.h>

#include <cstring>

#include "result/results/rslt_prize_plan.h"

namespace {

// The base for the cases below: winner equals own_team, which makes it a win, and the factor is 1.
// Each case then changes only the fields it is about.
PrizePlanInputs won_battle(int32_t score) {
    PrizePlanInputs in;
    in.winner = 0;
    in.own_team = 0;
    in.factor = 1;
    in.score_sum = score;
    return in;
}

// The three counts follow the plan's steps: boxes earned, then the double-up, then the boost
// boxes. Both later steps are capped at 18. For 250 points with rule flag 0x100 and 3 boost boxes,
// 8 doubles to 16, and 16 + 3 = 19 is cut to 18.
TEST(PrizePlan, BoxCountsByTable) {
    struct Case {
        const char* name;
        PrizePlanInputs in;
        int total, after_double, final_count;
    };
    // Takes the inputs by value and returns the changed copy, so no row can affect another.
    auto with = [](PrizePlanInputs in, auto f) {
        f(in);
        return in;
    };
    const Case cases[] = {
        {"won, 250 points", won_battle(250), 8, 8, 8},
        {"lost, undecided", with(won_battle(250), [](PrizePlanInputs& i) { i.winner = 1; }), 6, 6, 6},
        {"lost, decided", with(won_battle(250), [](PrizePlanInputs& i) { i.winner = 1, i.result_flags = 4; }), 5, 5, 5},
        {"special double-up of 7 to 21", with(won_battle(150), [](PrizePlanInputs& i) { i.rule_flags = 0x300; }), 7, 18, 18},
        {"special double-up and 3 boost boxes", with(won_battle(150), [](PrizePlanInputs& i) { i.rule_flags = 0x300, i.boost_boxes = 3; }), 7, 18, 18},
        {"double-up 8 to 16, boost 3 to 19", with(won_battle(250), [](PrizePlanInputs& i) { i.rule_flags = 0x100, i.boost_boxes = 3; }), 8, 16, 18},
        {"rule flag 8: no chances, no bonus, the wider score scale", with(won_battle(250), [](PrizePlanInputs& i) {
             // 0x308 is 0x300 plus 8. The 0x300 bits alone raise the count in the special
             // double-up rows, but with 8 set all three counts stay at 7.
             i.rule_flags = 0x308, i.play_type = 1;
         }), 7, 7, 7},
        {"kind 6 keeps no double-up or boost", with(won_battle(600), [](PrizePlanInputs& i) { i.battle_kind = 6, i.rule_flags = 0x300, i.boost_boxes = 3; }), 5, 5, 5},
        {"kind 6 without a player", with(won_battle(600), [](PrizePlanInputs& i) { i.battle_kind = 6, i.own_missing = true; }), 2, 2, 2},
        {"kind 5, score 600", with(won_battle(0), [](PrizePlanInputs& i) { i.battle_kind = 5, i.kind5_score = 600; }), 3, 3, 3},
        {"negative score", won_battle(-5), 3, 3, 3},
        {"play type 5 won", with(won_battle(150), [](PrizePlanInputs& i) { i.play_type = 5; }), 5, 5, 5},
        {"practice (flag 0x40) scales the score", with(won_battle(60), [](PrizePlanInputs& i) { i.flow_flags = 0x40; }), 5, 5, 5},
    };
    for (const Case& c : cases) {
        const PrizePlan p = prize_plan(c.in);
        EXPECT_EQ(p.total, c.total) << c.name;
        EXPECT_EQ(p.after_double, c.after_double) << c.name;
        EXPECT_EQ(p.final_count, c.final_count) << c.name;
    }
    // Thirty earned boxes: the most a double-up can give is clamped before and after the boost.
    PrizePlanInputs big = won_battle(250);
    // The 8 boxes that 250 points earn would triple to 24 and are cut to 18; adding 40 boost boxes
    // then gives 58, which is cut to 18 again.
    big.rule_flags = 0x300;
    big.boost_boxes = 40;
    const PrizePlan p = prize_plan(big);
    EXPECT_EQ(p.after_double, 18);
    EXPECT_EQ(p.final_count, 18);
}

// The prize table and the box tier are checked together because the same outcome picks both. The
// consolation flag and the void mark lead to table 18 and tier 0 even though the base battle is
// won.
TEST(PrizePlan, TableAndTierByOutcome) {
    struct Case {
        const char* name;
        PrizePlanInputs in;
        int table, tier;
    };
    auto with = [](PrizePlanInputs in, auto f) {
        f(in);
        return in;
    };
    const Case cases[] = {
        {"won, decided, class 0", with(won_battle(100), [](PrizePlanInputs& i) { i.factor = 0; }), 3, 2},
        {"won, undecided, class 12", with(won_battle(100), [](PrizePlanInputs& i) { i.rank_class = 12; }), 14, 1},
        {"lost, class 6", with(won_battle(100), [](PrizePlanInputs& i) { i.winner = 1, i.rank_class = 6; }), 7, 0},
        {"won with special break", with(won_battle(100), [](PrizePlanInputs& i) { i.rule_flags = 0x30; }), 10, 5},
        {"consolation", with(won_battle(100), [](PrizePlanInputs& i) { i.flow_flags = 0x100; }), 18, 0},
        {"void mark", with(won_battle(100), [](PrizePlanInputs& i) { i.void_mark = true; }), 18, 0},
        {"scan bonus, won with break, decided", with(won_battle(100), [](PrizePlanInputs& i) {
             // Without the scan bonus, the highest tier among these cases is 5; with it, a win
             // with break reaches tier 8.
             i.scan_active = true, i.rule_flags = 0x10, i.factor = 0;
         }), 22, 8},
        {"scan bonus lifts the consolation of factor 2", with(won_battle(100), [](PrizePlanInputs& i) {
             i.scan_active = true, i.factor = 2;
         }), 17, 7},
        {"solo", with(won_battle(100), [](PrizePlanInputs& i) { i.solo = true; }), 1, 0},
        {"kind 5 in play type 5", with(won_battle(100), [](PrizePlanInputs& i) { i.battle_kind = 5, i.play_type = 5; }), 6, 0},
        {"game points ran out", with(won_battle(100), [](PrizePlanInputs& i) { i.flow_flags = 0x10000; }), 0, 0},
    };
    for (const Case& c : cases) {
        const PrizePlan p = prize_plan(c.in);
        EXPECT_EQ(p.table, c.table) << c.name;
        EXPECT_EQ(p.tier, c.tier) << c.name;
    }
    PrizePlanInputs k6 = won_battle(100);
    k6.battle_kind = 6;
    // The campaign is switched on in the inputs, so a false scan in the plan can only come from
    // the battle kind.
    k6.scan_active = true;
    EXPECT_FALSE(prize_plan(k6).scan) << "battle kinds 5 and 6 never get the scan bonus";
}

// Takes the month as 1 to 12 and stores it counted from 0, so March is held as 2; the year is
// stored in full and the day counts from 1.
DateRec at(int month, int day, int hour, int minute) {
    DateRec d;
    d.year = 2026, d.month = int8_t(month - 1), d.day = int8_t(day), d.hour = int8_t(hour), d.minute = int8_t(minute);
    return d;
}

// The campaign's day turns at 07:00, not at midnight. A grant at 06:30 on the 10th still belongs
// to the 9th, so the printed end is the 15th, and that day runs until 07:00 on the 16th. A grant
// at 07:00 moves both one day later.
TEST(ScanBonus, EndDateAndWindowByGrantTime) {
    struct Case {
        const char* name;
        DateRec grant;
        const char* text;
        DateRec last_in, first_out;
    } cases[] = {
        {"granted 06:30", at(3, 10, 6, 30), "2026/03/15(日曜日)まで", at(3, 16, 6, 59), at(3, 16, 7, 1)},
        {"granted 07:00", at(3, 10, 7, 0), "2026/03/16(月曜日)まで", at(3, 17, 6, 59), at(3, 17, 7, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t stats[1772] = {};
        scan_bonus_grant(stats, c.grant);
        EXPECT_EQ(stats[kScanPlaysOffset], 5);
        char text[256];
        ASSERT_TRUE(prize_scan_bonus_date_text(stats, text, sizeof text));
        EXPECT_STREQ(text, c.text);
        EXPECT_TRUE(scan_bonus_is_active(stats, c.grant));
        EXPECT_TRUE(scan_bonus_is_active(stats, c.last_in));
        EXPECT_FALSE(scan_bonus_is_active(stats, c.first_out));
        // Outside the window a play is refused and the count is left alone, so the 5 plays are
        // still there afterwards.
        EXPECT_FALSE(scan_bonus_consume(stats, c.first_out));
        EXPECT_EQ(stats[kScanPlaysOffset], 5);
    }
}

TEST(ScanBonus, FivePlaysThenOver) {
    uint8_t stats[1772] = {};
    const DateRec now = at(5, 1, 12, 0);
    scan_bonus_grant(stats, now);
    // The fifth call uses the last play and still succeeds; after it the campaign is over although
    // its date has not passed.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(scan_bonus_consume(stats, now)) << i;
    EXPECT_FALSE(scan_bonus_is_active(stats, now));
    EXPECT_FALSE(scan_bonus_consume(stats, now));
    EXPECT_EQ(stats[kScanPlaysOffset], 0);
    // A broken date word is no campaign and no text.
    std::memset(stats + kScanDateOffset, 0xFF, 4);
    // Plays are put back so that the date word alone can make the campaign inactive.
    stats[kScanPlaysOffset] = 3;
    char text[64];
    EXPECT_FALSE(scan_bonus_is_active(stats, now));
    EXPECT_FALSE(prize_scan_bonus_date_text(stats, text, sizeof text));
    // The buffer starts uninitialised, so this also requires the failing call to write an empty
    // string.
    EXPECT_STREQ(text, "");
}

// The last argument is the raw random number, scaled to 0 to 99 by about x 100 / 32768, and the
// grant needs a result below the chance. A boost of -1 means none; a boost of 50 turns a chance of
// 20 into 30.
TEST(ScanBonus, RollByChanceBoostAndRecentGrant) {
    uint8_t stats[1772] = {};
    const DateRec now = at(6, 10, 12, 0);
    EXPECT_FALSE(scan_bonus_roll(stats, now, 0, -1, 0)) << "a chance of 0 never grants";
    EXPECT_TRUE(scan_bonus_roll(stats, now, 100, -1, 32766));
    EXPECT_TRUE(scan_bonus_roll(stats, now, 20, -1, 6000));     // 18 < 20
    EXPECT_FALSE(scan_bonus_roll(stats, now, 20, -1, 7000));    // 21
    EXPECT_TRUE(scan_bonus_roll(stats, now, 20, 50, 9000));     // 27 < 30
    // The lowest roll, 0, is not below a chance of 0, so even a boost of 500 cannot lead to a
    // grant.
    EXPECT_TRUE(scan_bonus_roll(stats, now, -40, 500, 0) == false) << "a negative chance stays 0";
    // Granted two days ago and used up: the chance is a fifth.
    scan_bonus_grant(stats, at(6, 8, 12, 0));
    // Clearing the plays ends the campaign but keeps its grant date, and that date is what cuts
    // the chance from 20 to 4.
    stats[kScanPlaysOffset] = 0;
    EXPECT_FALSE(scan_bonus_roll(stats, now, 20, -1, 1500));  // 4 < 4 fails
    EXPECT_TRUE(scan_bonus_roll(stats, now, 20, -1, 900));    // 2 < 4
    // With plays left and the date from two days ago still in its window, the campaign is running
    // again, so even a chance of 100 with a roll of 0 is refused.
    stats[kScanPlaysOffset] = 2;
    EXPECT_FALSE(scan_bonus_roll(stats, now, 100, -1, 0)) << "no roll while a campaign runs";
}

}  // namespace
