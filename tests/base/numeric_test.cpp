// Numeric, colour and text helpers. Random sequences were computed separately from
// the two recurrences (game rand: * 214013 + 2531011; caller-held: * 1103515245 + 12345).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/numeric.h"
#include "base/rand.h"
#include "base/heap.h"

// Checks small helpers against fixed values and, for wrapping, against a slow reference loop.
// Tests that draw from the game generator seed it first and seed it with 1 at the end, because its
// state is shared by the whole program. The caller-held generators keep their state in variables
// of the test. Many cases feed in swapped bounds, null pointers or values out of range, and these
// results are part of what callers may rely on.
TEST(RandRange, SequencesFromBothGenerators) {
    game_srand(7);
    std::vector<int32_t> got;
    // The larger bound comes first here; results still lie between -5 and 10.
    for (int i = 0; i < 8; ++i) got.push_back(rand_range(10, -5));
    EXPECT_EQ(got, (std::vector<int32_t>{-5, 3, 2, -2, 2, -2, 9, 0}));

    uint32_t state = 42;
    got.clear();
    for (int i = 0; i < 8; ++i) got.push_back(rand_range_lcg(0, &state, 9));
    EXPECT_EQ(got, (std::vector<int32_t>{4, 4, 5, 2, 5, 9, 5, 1}));

    // The next state is 0 * 1103515245 + 12345 = 12345, and 12345 >> 16 is 0, which arranges a
    // draw of exactly 0.
    state = 0;
    EXPECT_EQ(rand_range_lcg(100, &state, 3), 3);  // r = 0 gives the bound b
    EXPECT_EQ(state, 12345u);
    game_srand(1);
}

TEST(RandRange, BoundsAndDegenerateCases) {
    game_srand(3);
    const uint32_t before = game_rand_state();
    EXPECT_EQ(rand_range(5, 5), 5);
    EXPECT_EQ(game_rand_state(), before);  // no draw
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        const int32_t v = rand_range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    for (int i = 0; i < 400; ++i) {
        const int32_t v = rand_range(INT32_MIN, INT32_MAX);  // no overflow over the full range
        (void)v;
    }
    // Bounds about a millionth apart are expected to give the second one exactly.
    EXPECT_EQ(rand_range_float(1.0f, 1.000001f), 1.000001f);
    for (int i = 0; i < 200; ++i) {
        const float f = rand_range_float(2.0f, -1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 2.0f);
    }
    game_srand(1);
}

TEST(RandRange, CallerHeldGenerator) {
    uint32_t* holder = nullptr;
    // Without a cell the result is 0, even though that lies outside the range 1 to 5.
    EXPECT_EQ(rng_range_float(&holder, 5.0f, 1.0f), 0.0f);
    rng_create(&holder, 42);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(*holder, 42u);
    const float f = rng_range_float(&holder, 1.0f, 0.0f);
    // Repeats one step of the recurrence by hand. Bits 16 to 30 give a number from 0 to 32767, and
    // dividing by 32767 lets the result reach both 0 and 1.
    uint32_t s = 42u * 1103515245u + 12345u;
    EXPECT_EQ(*holder, s);
    EXPECT_FLOAT_EQ(f, float((s >> 16) & 0x7FFF) / 32767.0f);
    EXPECT_EQ(rng_range_float(&holder, 3.0f, 3.0f), 3.0f);
    rng_create(&holder, 7);  // replaces (and frees) the previous cell
    EXPECT_EQ(*holder, 7u);
    rng_destroy(&holder);
    EXPECT_EQ(holder, nullptr);
}

TEST(Rounding, HalfAwayAndTwoPlaces) {
    const float cases[][2] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {0.4f, 0.0f}, {1.49f, 1.0f}, {-1.5f, -2.0f}, {7.0f, 7.0f}};
    for (const auto& c : cases) EXPECT_EQ(round_half_away(c[0]), c[1]) << c[0];
    const float nz = round_half_away(-0.4f);
    EXPECT_EQ(nz, 0.0f);
    // The sign needs its own check, because -0 compares equal to 0 in the line above.
    EXPECT_TRUE(std::signbit(nz));
    // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths go away from zero to 13.
    EXPECT_FLOAT_EQ(round_2dp(0.125f), 0.13f);
    EXPECT_FLOAT_EQ(round_2dp(-0.125f), -0.13f);
    EXPECT_FLOAT_EQ(round_2dp(3.14159f), 3.14f);
}

namespace {

// The wrapping rule as plain loops, for comparison.
int64_t wrap_reference(int64_t v, int64_t lo, int64_t hi, int64_t step) {
    while (v < lo) v = (v - lo + step < 0) ? hi + (v - lo + step) : hi;
    while (v > hi) v = (v - hi - step > 0) ? lo + (v - hi - step) : lo;
    return v;
}

}  // namespace

TEST(WrapRange, MatchesPlainLoops) {
    EXPECT_EQ(wrap_range(-1, 0, 9, 1), 9);
    EXPECT_EQ(wrap_range(10, 0, 9, 1), 0);
    // One wrap moves a value by hi - lo + step, here 10, so 23 becomes 13 and then 3.
    EXPECT_EQ(wrap_range(23, 0, 9, 1), 3);
    for (int32_t step : {1, 2, 3, 0, -1, -4}) {
        for (int32_t lo : {-3, 0, 5}) {
            for (int32_t hi : {lo, lo + 1, lo + 9}) {
                // At a period of zero the reference loops could put a value back where it was and
                // never end, so such ranges are left out here and checked separately below.
                if (hi - lo + step <= 0) continue;
                // The longest period is 9 + 3 = 12, so 60 values beyond each end need up to five
                // wraps.
                for (int32_t v = lo - 60; v <= hi + 60; ++v)
                    ASSERT_EQ(wrap_range(v, lo, hi, step), wrap_reference(v, lo, hi, step))
                        << v << " in " << lo << ".." << hi << " step " << step;
            }
        }
    }
    // Far values are as quick as near ones.
    EXPECT_EQ(wrap_range(INT32_MAX, 0, 9, 1), INT32_MAX % 10);
    // The remainder takes the sign of the dividend: INT32_MIN % 10 is -8, and adding 10 gives 2.
    // The second % covers a remainder of 0.
    EXPECT_EQ(wrap_range(INT32_MIN, 0, 9, 1), int32_t(((int64_t(INT32_MIN) % 10) + 10) % 10));
    // No positive period: clamped rather than looping forever.
    EXPECT_EQ(wrap_range(-100, 0, 9, -10), 0);
    EXPECT_EQ(wrap_range(100, 0, 9, -10), 9);
    // With lo above hi the value comes back unchanged.
    EXPECT_EQ(wrap_range(3, 5, 0, 1), 3);
}

TEST(SmallNumeric, NanAndFadeCurve) {
    EXPECT_TRUE(float_is_nan(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(float_is_nan(std::numeric_limits<float>::infinity()));
    // The curve climbs from 0 at 11 to 1 at 19 and falls from 1 at 180 to 0 at 190, so 15 and 185
    // are the halfway points.
    const float fade[][2] = {{0, 0},   {10.9f, 0}, {11, 0},  {15, 0.5f},   {19, 1},
                             {100, 1}, {180, 1},   {185, 0.5f}, {190, 0}, {1000, 0}};
    for (const auto& c : fade) EXPECT_FLOAT_EQ(fade_in_out_curve(c[0]), c[1]) << c[0];
}

TEST(Colours, PackAndLerp) {
    const float c1[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The floats are in the order red, green, blue, alpha, while alpha goes to the top byte. 0.5 *
    // 255 = 127.5 is cut down to 127, or 7F.
    EXPECT_EQ(colour_to_argb(c1), 0xFFFF7F00u);
    const float c2[4] = {1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    // Values are clamped to 0..1 before packing, and NaN counts as 0.
    EXPECT_EQ(colour_to_argb(c2), 0xFFFF0000u);
    EXPECT_EQ(colour_to_argb(nullptr), 0u);

    const float a[4] = {0, 0, 0, 0}, b[4] = {1, 0.5f, 0.25f, 1};
    float out[4] = {9, 9, 9, 9};
    colour_lerp(out, a, b, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    // So small a fraction is treated as 0; a plain blend would leave 1e-6 in out[0].
    colour_lerp(out, a, b, 1e-6f);
    EXPECT_EQ(out[0], 0.0f);
    colour_lerp(out, nullptr, b, 0.5f);  // nothing happens
    EXPECT_EQ(out[0], 0.0f);

    EXPECT_EQ(argb_lerp(0x80102030u, 0xFFFFFFFFu, 0.0f), 0x80102030u);
    EXPECT_EQ(argb_lerp(0x00000000u, 0xFFFFFFFFu, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(argb_lerp(0x00000000u, 0xFF00FF00u, 0.5f), 0x7F007F00u);
}

TEST(SmallText, CaseConversionAndBoundedCopy) {
    char out[16];
    EXPECT_EQ(string_to_upper(out, "abC1\xE3z"), 6u);
    // Only ASCII letters change, so the byte E3 passes through and multi-byte text is not damaged.
    EXPECT_STREQ(out, "ABC1\xE3Z");
    EXPECT_EQ(string_to_lower(out, "HeLLo"), 5u);
    EXPECT_STREQ(out, "hello");
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(string_to_upper(out, ""), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 'x');
    EXPECT_EQ(string_to_upper(nullptr, "a"), 0u);

    // The copy stops at the smaller of length and capacity - 1, so there is room for the
    // terminator: length 9 with capacity 6 gives 5 characters.
    const struct {
        size_t length, capacity, result;
        const char* text;
    } cases[] = {{5, 10, 5, "abcde"}, {5, 5, 4, "abcd"}, {5, 1, 0, ""}, {0, 4, 0, ""}, {9, 6, 5, "abcde"}};
    for (const auto& c : cases) {
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(copy_bounded(out, "abcdefghi", c.length, c.capacity), c.result);
        EXPECT_STREQ(out, c.text);
        // The first byte beyond the capacity must keep its filler.
        EXPECT_EQ(out[c.capacity], 'x');
    }
    std::memset(out, 'x', sizeof out);
    // With no capacity not even a terminator may be written.
    EXPECT_EQ(copy_bounded(out, "abc", 3, 0), 0u);
    EXPECT_EQ(out[0], 'x');
}

TEST(SmallNumeric, TicksSplit) {
    TickSplit t{};
    // 86400 seconds at 60 ticks are 5184000 ticks, exactly one day.
    ticks_split(5184000, &t, 60.0f);
    EXPECT_EQ(t.days, 1u);
    EXPECT_EQ(t.hours, 0u);
    EXPECT_EQ(t.minutes, 0u);
    EXPECT_EQ(t.seconds, 0u);
    EXPECT_EQ(t.fraction, 0.0f);
    ticks_split(60 * (3600 * 5 + 60 * 7 + 9) + 30, &t, 60.9f);  // rate truncates to 60
    EXPECT_EQ(t.days, 0u);
    EXPECT_EQ(t.hours, 5u);
    EXPECT_EQ(t.minutes, 7u);
    EXPECT_EQ(t.seconds, 9u);
    EXPECT_FLOAT_EQ(t.fraction, 0.5f);
    // Microsecond ticks: the per-day count exceeds 32 bits.
    ticks_split(4000000000u, &t, 1e6f);
    EXPECT_EQ(t.days, 0u);
    // 4000000000 ticks at a million a second are 4000 seconds: 3600 + 6 * 60 + 40.
    EXPECT_EQ(t.hours, 1u);
    EXPECT_EQ(t.minutes, 6u);
    EXPECT_EQ(t.seconds, 40u);
    ticks_split(1000, &t, 0.5f);  // a rate below 1 has no whole tick per second
    EXPECT_EQ(t.days, 0u);
    EXPECT_EQ(t.seconds, 0u);
    ticks_split(1000, nullptr, 60.0f);
}
