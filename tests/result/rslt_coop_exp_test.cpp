// The co-operative experience page's counting: count-up lengths, level-ups through the gauge,
// the cap, the skip and the record's times.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "result/results/rslt_coop_exp.h"

namespace {

int frames_until(CoopExpRun& r, bool (CoopExpRun::*step)(int)) {
    int f = 0;
    while (!(r.*step)(1) && f < 1000) ++f;
    return f + 1;
}

TEST(CoopExp, CountUpLengthByGain) {
    struct Case {
        int gained, frames;
    } cases[] = {{50, 50}, {5000, 120}, {0, 1}, {-3, 1}, {200000, 120}};
    for (const Case& c : cases) {
        CoopExpInputs in;
        in.gained = c.gained;
        in.cap = 50;
        CoopExpRun r;
        r.begin(in);
        EXPECT_EQ(frames_until(r, &CoopExpRun::count_step), c.frames) << c.gained;
        EXPECT_EQ(r.shown, std::max(std::min(c.gained, 99999), 0)) << c.gained;
    }
}

TEST(CoopExp, ThreeLevelUpsAndTheVoiceAtTheLast) {
    CoopExpInputs in;
    in.level_before = 2, in.into_before = 100;
    in.level_after = 5, in.into_after = 40;
    in.gained = coop_exp_need(2) - 100 + coop_exp_need(3) + coop_exp_need(4) + 40;
    in.cap = 50;
    CoopExpRun r;
    r.begin(in);
    EXPECT_EQ(r.total, in.gained);
    EXPECT_EQ(r.gauge_length, 120);
    std::vector<int> ups;
    for (int f = 0; f < 200 && !r.gauge_step(1); ++f)
        if (ups.empty() || ups.back() != r.level_ups) ups.push_back(r.level_ups);
    EXPECT_EQ(r.level_ups, 3);
    EXPECT_EQ(r.level, 5);
    EXPECT_EQ(r.into, 40);
    EXPECT_EQ(r.voice_at, 3) << "the voice plays after the third level-up only";
    EXPECT_TRUE(r.final_reached);
}

TEST(CoopExp, CapSkipAndNoExperience) {
    CoopExpInputs in;
    in.level_before = 9, in.level_after = 12, in.cap = 9, in.into_before = 10, in.into_after = 500, in.gained = 900;
    CoopExpRun r;
    r.begin(in);
    EXPECT_EQ(r.after, 9) << "held to the cap";
    for (int f = 0; f < 200; ++f) r.gauge_step(1);
    EXPECT_EQ(r.level_ups, 0);
    EXPECT_TRUE(r.at_max);
    // The skip puts every figure at its final value in one go.
    CoopExpInputs two;
    two.level_before = 0, two.level_after = 2, two.cap = 20, two.into_after = 7, two.gained = 600;
    CoopExpRun s;
    s.begin(two);
    s.count_step(3);
    s.complete();
    EXPECT_EQ(s.shown, 600);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.level_ups, 2);
    EXPECT_EQ(s.into, 7);
    EXPECT_EQ(s.needed, coop_exp_need(2));
    // Practice at half the cap with the level's experience full: no experience, no bonus.
    CoopExpInputs half;
    half.no_gauge = true, half.cap = 20, half.level_before = 10, half.into_before = coop_exp_need(10), half.bonus = 30;
    CoopExpRun h;
    h.begin(half);
    EXPECT_TRUE(h.no_exp);
    EXPECT_EQ(h.bonus, 0);
}

TEST(CoopExp, NeedsAndTimes) {
    EXPECT_EQ(coop_exp_need(0), 210);
    EXPECT_EQ(coop_exp_need(998), 30150);
    EXPECT_EQ(coop_exp_need(999), -1);
    EXPECT_EQ(coop_exp_need(-1), -1);
    int m = 0, s = 0;
    coop_exp_split_time(754, &m, &s);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(s, 34);
    coop_exp_split_time(6000, &m, &s);
    EXPECT_EQ(m, 99);
    EXPECT_EQ(s, 0);
    coop_exp_split_time(-1, &m, &s);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(s, -1);
}

}  // namespace
