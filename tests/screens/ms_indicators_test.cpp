// The main mode-select screen's badges by the hour, the countdown warning's stages, the
// stage rotation and the texts its nodes print.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/genparam.h"
#include "score/event_sched.h"
#include "screens/modeselect/ms_indicators.h"

namespace {

// Baseline in which each input is high enough to count: outside the night pause these values set
// all sixteen bonus bits and all four up bits. The hour is left at its default, so a test that
// depends on it must set it. Changing a number here changes the masks expected below.
MsBadgeInputs all_bonuses() {
    MsBadgeInputs in;
    in.has_second = in.has_event = in.has_coop = true;
    in.gen_56 = 15;
    in.tuning_67 = 1.2f;
    in.national = {25, 20, 10, 0, 0, 21, 0};
    in.second = {25, 20, 10, 0, 10, 1, 0};
    in.coop = {25, 20, 0, 6, 0, 0, 15};
    in.gen_64 = 6;
    in.event_832 = 100;
    in.event_stage_bonus = 1;
    in.coop_row = 1;
    in.coop_stage_bonus = 1;
    in.grade_sum = 22;
    return in;
}

TEST(MsBadges, MasksByTheHour) {
    // The same inputs before two, during the night pause and from seven.
    struct Case {
        int hour;
        uint16_t bonus;
        uint8_t up;
    };
    // Both edges of the pause are covered: 2 and 6 lie inside it, 1 and 7 just outside. Inside it
    // bit 14 (0x4000) is the one bonus bit that stays, and the up mask is empty.
    const Case cases[] = {{1, 0xFFFF, 0xF}, {2, 0x4000, 0}, {6, 0x4000, 0}, {7, 0xFFFF, 0xF}};
    for (const Case& c : cases) {
        MsBadgeInputs in = all_bonuses();
        in.hour = c.hour;
        const MsBadgeMasks m = ms_badge_masks(in);
        EXPECT_EQ(m.bonus, c.bonus) << c.hour;
        EXPECT_EQ(m.up, c.up) << c.hour;
    }
    // Threshold edges: one below each gives nothing.
    MsBadgeInputs in;
    // The three battles stay present, so the zero masks must come from the values and not from an
    // absent battle.
    in.has_second = in.has_event = in.has_coop = true;
    in.gen_56 = 14;
    in.tuning_67 = 1.149f;
    in.national = {24, 19, 9, 0, 9, 0, 0};
    in.national.b31 = 0;
    in.gen_64 = 6;  // no share without rule byte 31
    // This limit runs the other way: 100 counts in all_bonuses, and 101 is one too many.
    in.event_832 = 101;
    in.grade_sum = 21;
    in.coop.b254 = 99;
    const MsBadgeMasks none = ms_badge_masks(in);
    EXPECT_EQ(none.bonus, 0);
    EXPECT_EQ(none.up, 0);
    // Without a second battle its bits stay clear.
    MsBadgeInputs no2 = all_bonuses();
    no2.has_second = false;
    // 0x0922 is bits 1, 5, 8 and 11; the other bits are not checked here.
    EXPECT_EQ(ms_badge_masks(no2).bonus & 0x0922, 0);
}

TEST(MsBadges, SpritesByBadgeTable) {
    uint32_t s[16];
    // The array starts uninitialised, so the count has to be asserted before s[0] and s[5] are
    // read.
    ASSERT_EQ(ms_badge_sprites(0, 0xFFFF, s, 16), 6);
    EXPECT_EQ(s[0], 0x50091u);
    EXPECT_EQ(s[5], 0x5008eu);
    // Bits 2 and 14 are set and both belong to this badge, giving two sprites. Further down, bit 0
    // gives badge 1 nothing, and badge 7 gives nothing even with every bit set.
    EXPECT_EQ(ms_badge_sprites(2, 0x4004, s, 16), 2);
    EXPECT_EQ(ms_badge_sprites(3, 0x1000, s, 16), 1);
    EXPECT_EQ(s[0], 0x50092u);
    EXPECT_EQ(ms_badge_sprites(1, 0x0001, s, 16), 0);
    EXPECT_EQ(ms_badge_sprites(7, 0xFFFF, s, 16), 0);
    // The last argument caps the output: the same call gave six sprites with room for sixteen.
    EXPECT_EQ(ms_badge_sprites(0, 0xFFFF, s, 2), 2);
}

TEST(MsCountdown, StagesAndResets) {
    MsCountdownWarning m;
    std::vector<std::string> played;
    int stops = 0;
    // Feeds one time reading to the warning, keeping any cue name it returns and counting the stop
    // requests. The warning object carries its stage from call to call, so the order of the
    // readings matters.
    auto run = [&](float s) {
        bool stop = false;
        if (const char* c = ms_countdown_warning_step(m, s, &stop)) played.push_back(c);
        stops += stop;
    };
    // Nine falling readings give just four cues, so a stage does not repeat its cue while the time
    // keeps running down.
    for (float s : {15.f, 10.f, 7.f, 5.f, 4.f, 3.f, 2.f, 1.f, 0.5f}) run(s);
    EXPECT_EQ(played, (std::vector<std::string>{"time_count_01", "time_count_02", "time_count_03", "time_count_04"}));
    EXPECT_EQ(stops, 0);
    run(0.0f);  // run out: reset and wait
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(m.state, 5);
    run(0.0f);
    EXPECT_EQ(played.size(), 4u);
    // The time is given back (a purchase): the warning starts again.
    run(30.f);
    run(9.f);
    EXPECT_EQ(played.back(), "time_count_01");
    // Of the four readings since the first stop (0, 30, 9 and 12), exactly one may ask for
    // another.
    run(12.f);  // above the stage's threshold: reset
    EXPECT_EQ(stops, 2);
}

TEST(MsRotation, SkipsStagesWithoutAStage) {
    // 237 is the lowest id without a stage, so from entry 0 the search passes 240 and 237 and
    // lands on 3; from 3 it wraps to 0. With no usable entry the current one is kept, and a start
    // of 9, outside the table, still yields a valid entry.
    const uint8_t ids[4] = {10, 240, 237, 12};
    EXPECT_EQ(ms_rotation_next(0, ids), 3);
    EXPECT_EQ(ms_rotation_next(3, ids), 0);
    const uint8_t none[4] = {237, 250, 255, 240};
    EXPECT_EQ(ms_rotation_next(2, none), 2);
    EXPECT_EQ(ms_rotation_next(9, ids), 3);
}

TEST(MsTexts, HoursSignedBalloonAndEventInfo) {
    char t[128];
    // The low half is the opening and the high half the closing time, each as hours * 100 +
    // minutes. 100 is 01:00, earlier than 23:30, so it prints as 25:00. A half of 0x8000 leaves
    // that side blank.
    ms_hours_text(2330u | 100u << 16, t, sizeof t);
    EXPECT_STREQ(t, "開催時間：23:30〜25:00");
    ms_hours_text(1000u | 0x8000u << 16, t, sizeof t);
    EXPECT_STREQ(t, "開催時間：10:00〜");
    ms_hours_text(0x8000u | 2200u << 16, t, sizeof t);
    EXPECT_STREQ(t, "開催時間：〜22:00");
    ms_signed_int_text(-5, t, sizeof t);
    EXPECT_STREQ(t, "－5");
    // The magnitude of INT32_MIN does not fit in an int32_t, so plain negation would overflow.
    ms_signed_int_text(INT32_MIN, t, sizeof t);
    EXPECT_STREQ(t, "－2147483648");
    EXPECT_STREQ(ms_balloon_text(-3), "ゲームモードを選択してください。");
    EXPECT_STREQ(ms_balloon_text(99), "演習バトルを選択してください。");

    // The record's schedule fields; the period's days are the game's (UTC + 9 hours).
    uint8_t rec[888] = {};
    EventRecord e;
    e.id = 0x1001;
    e.min_class = 10;
    // Here the hour is in the high byte and the minute in the low byte, unlike the decimal form
    // above. The close at 02:30 precedes the open at 18:00, so it is printed as 26:30.
    e.open_time = 18 << 8;          // opens 18:00
    e.close_time = 2 << 8 | 30;     // closes 02:30 (next night)
    e.start = 1797854400 - 32400;   // Mon 21 Dec 2026 12:00 game time
    e.end = e.start + 6 * 86400;    // Sun 27 Dec
    event_record_write(e, rec, sizeof rec);
    // Text bytes before the schedule's fields change nothing.
    std::memset(rec + GP_EVENT_NAME_OFS, 0x41, GP_EVENT_START_OFS - GP_EVENT_NAME_OFS);
    // Names class 10 alone, which is the record's min_class; any other class would get null.
    auto name = [](int c) -> const char* { return c == 10 ? "A" : nullptr; };
    ms_event_info_text(rec, 0x1, 12, name, t, sizeof t);
    EXPECT_STREQ(t, "12月21日(月)〜12月27日(日)");
    ms_event_info_text(rec, 0x2, 4, name, t, sizeof t);
    EXPECT_STREQ(t, "参加資格：クラスA以上");
    // 0x11 still contains the period's bit 0x1, yet with 0x10 added the hours are printed instead.
    ms_event_info_text(rec, 0x11, 12, name, t, sizeof t);
    EXPECT_STREQ(t, "開催時間：18:00〜26:30");
    // The buffer still holds the hours text, so an empty result shows that it is cleared even when
    // no flag is set.
    ms_event_info_text(rec, 0x0, 12, name, t, sizeof t);
    EXPECT_STREQ(t, "");
    ms_event_info_text(nullptr, 0x2, 12, name, t, sizeof t);
    EXPECT_STREQ(t, "");
}

}  // namespace

namespace {

TEST(MsCountdown, ConsumptionNoticeBySteps) {
    // One call's inputs, followed by the action it must return and the state it must leave behind.
    struct Step {
        bool hold, time_out, card_play;
        float free_time;
        bool closed;
        MsConsumptionAction action;
        int state;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The first case walks the whole path: time out with free time left plays the first notice
    // (state 1), free time reaching 0 closes it (2), and only once it reports closed does the
    // second play (3). A hold then closes that one (4), and state 5 is final.
    const Case cases[] = {
        {"free time left, then spent",
         {{false, false, true, 5, false, MS_CONS_NONE, 0},
          {false, true, true, 5, false, MS_CONS_PLAY_SST, 1},
          {false, true, true, 1, false, MS_CONS_NONE, 1},
          {false, true, true, 0, false, MS_CONS_CLOSE_SST, 2},
          {false, true, true, 0, false, MS_CONS_NONE, 2},
          {false, true, true, 0, true, MS_CONS_PLAY_GP, 3},
          {true, true, true, 0, false, MS_CONS_CLOSE, 4},
          {true, true, true, 0, true, MS_CONS_NONE, 5},
          {true, true, true, 0, true, MS_CONS_NONE, 5}}},
        {"no card play: the game-point notice at once",
         {{false, true, false, 5, false, MS_CONS_PLAY_GP, 3}}},
        {"held before the time runs out: nothing",
         {{true, true, true, 5, false, MS_CONS_NONE, 0}}},
        {"held while the free-time notice runs",
         {{false, true, true, 5, false, MS_CONS_PLAY_SST, 1}, {true, true, true, 5, false, MS_CONS_CLOSE, 4}}},
    };
    for (const Case& c : cases) {
        // A fresh notice for each case; within a case its state carries over, so the steps cannot
        // be reordered.
        MsConsumptionNotice n;
        int i = 0;
        for (const Step& s : c.steps) {
            EXPECT_EQ(ms_consumption_step(n, s.hold, s.time_out, s.card_play, s.free_time, s.closed), s.action)
                << c.name << " step " << i;
            EXPECT_EQ(n.state, s.state) << c.name << " step " << i;
            ++i;
        }
    }
}

}  // namespace
