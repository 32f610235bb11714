#include <gtest/gtest.h>

#include "core/inputbanks.h"
#include "input/input.h"

namespace {
InputState src(uint32_t sw) {
    InputState s{};
    s.sw = sw;
    return s;
}

// Holds source bit 0 for `frames`, then releases it; returns the record after release.
GameInput press_for(int frames) {
    GameInput g{};
    for (int i = 0; i < frames; ++i) {
        game_input_apply(g, src(1));
        game_input_timing(g, 1);
    }
    game_input_apply(g, src(0));
    game_input_timing(g, 1);
    return g;
}
}  // namespace

TEST(InputBanks, RenumbersSwitchBits) {
    GameInput g{};
    game_input_apply(g, src((1u << 1) | (1u << 6) | (1u << 4) | (1u << 28) | (1u << 31)));
    EXPECT_EQ(g.on, (1u << 2) | (1u << 4) | (1u << 26));
    EXPECT_EQ(g.trigger, g.on);
    game_input_apply(g, src(0));
    EXPECT_EQ(g.release, (1u << 2) | (1u << 4) | (1u << 26));
}

TEST(InputBanks, TapThresholds) {
    EXPECT_TRUE(press_for(30).tap & 1u);
    EXPECT_FALSE(press_for(31).tap & 1u);
}

TEST(InputBanks, DoubleAndSingleTap) {
    auto run = [](int gap) {
        GameInput g{};
        uint32_t dt = 0, st = 0;
        for (int f = 0; f <= gap + 20; ++f) {
            bool down = (f == 0 || f == gap);
            game_input_apply(g, src(down ? 1 : 0));
            game_input_timing(g, 1);
            dt |= g.double_tap;
            st |= g.single_tap;
        }
        return std::make_pair(dt, st);
    };
    auto [dt15, st15] = run(15);
    EXPECT_TRUE(dt15 & 1u);
    auto [dt16, st16] = run(16);
    EXPECT_FALSE(dt16 & 1u);
    EXPECT_TRUE(st16 & 1u);
}

// A record whose buttons are all at rest still answers every output word afresh: last
// frame's words do not stay.
TEST(InputBanks, AtRestEveryOutputIsCleared) {
    GameInput g = press_for(5);
    ASSERT_TRUE(g.tap & 1u);
    for (int f = 0; f < 40; ++f) {
        game_input_apply(g, src(0));
        game_input_timing(g, 1);
    }
    EXPECT_EQ(g.single_tap, 0u);
    g.tap = g.double_tap = g.rapid_tap = g.single_tap = g.repeat = g.repeat_or_fast = 0xFFu;
    game_input_apply(g, src(0));
    game_input_timing(g, 1);
    EXPECT_EQ(g.tap | g.double_tap | g.rapid_tap | g.single_tap | g.repeat | g.repeat_or_fast, 0u);
    // And it takes the next press as the first.
    game_input_apply(g, src(1));
    game_input_timing(g, 1);
    EXPECT_EQ(g.repeat, 1u);
    EXPECT_EQ(g.held[0], 1);
}

TEST(InputBanks, AutoRepeatCadenceAndFastState) {
    GameInput g{};
    std::vector<int> fired;
    bool fast_seen = false;
    for (int f = 1; f <= 100; ++f) {
        game_input_apply(g, src(1));
        game_input_timing(g, 1);
        if (g.repeat & 1u) fired.push_back(f);
        if ((g.repeat_or_fast & 1u) && !(g.repeat & 1u)) fast_seen = true;
    }
    ASSERT_GE(fired.size(), 4u);
    EXPECT_EQ(fired[0], 1);
    EXPECT_EQ(fired[1], 22);  // the count must exceed 20
    EXPECT_EQ(fired[2], 24);  // then every second frame
    EXPECT_EQ(fired[3], 26);
    EXPECT_TRUE(fast_seen);
    EXPECT_EQ(g.rep_state[0], 3);
}

TEST(InputBanks, CatchUpPassesDoNotAdvanceCounters) {
    GameInput g{};
    game_input_apply(g, src(1));
    game_input_timing(g, 1);
    for (int i = 0; i < 5; ++i) {
        game_input_apply(g, src(1));
        game_input_timing(g, 0);
    }
    EXPECT_EQ(g.held[0], 1);
}

TEST(InputBanks, DisabledSourceAndPointerClamp) {
    input_banks_init();
    game_input_disable_source(2, true);
    input_banks().pointer.raw[0] = 5;
    input_banks().pointer.raw[1] = 5;
    input_banks().pointer.axis[0] = -5.0f;  // held against the edge
    input_banks().pointer.axis[1] = 5.0f;
    for (int i = 0; i < 3; ++i) input_banks_update();
    EXPECT_EQ(game_input_player_bank()[2].on, 0u);
    EXPECT_EQ(game_input_player_bank()[2].index, 2);
    EXPECT_EQ(game_input_bank(4)[0].raw[0], 0);
    EXPECT_EQ(game_input_bank(4)[0].raw[1], 0);
    EXPECT_FLOAT_EQ(game_input_bank(4)[0].axis[0], -1.2f);
    game_input_disable_source(2, false);
}

// Every source switch bit lands on its game bit (or is dropped), alone and all at once.
TEST(InputBanks, RenumbersEverySourceBit) {
    const int8_t to[32] = {0,  2,  1,  3,  -1, 5,  4,  7,  6,  8,  9,  10, 11, 12, 13, 14,
                           15, 16, 17, 18, 19, 20, -1, -1, -1, 25, 24, 27, 26, -1, -1, -1};
    uint32_t all = 0;
    for (int b = 0; b < 32; ++b) {
        GameInput g{};
        game_input_apply(g, src(1u << b));
        EXPECT_EQ(g.on, to[b] < 0 ? 0u : 1u << to[b]) << b;
        if (to[b] >= 0) all |= 1u << to[b];
    }
    GameInput g{};
    game_input_apply(g, src(0xFFFFFFFFu));
    EXPECT_EQ(g.on, all);
}

// The key block through idle frames: a press after a let-go within the double-tap window
// is a double tap, one after the window is a first press again; idle frames clear every
// edge word and keep the toggles.
TEST(InputBanks, KeyBlockAcrossIdleFrames) {
    input_init();
    input_banks_init();
    const int k = 'q';
    auto frame = [](bool down) {
        if (down) input_key_down(k);
        else input_key_up(k);
        input_banks_update();
        return game_key_state();
    };
    KeyState s = frame(true);
    EXPECT_EQ(s.trigger[k], 1);
    EXPECT_EQ(s.repeat[k], 1);
    s = frame(false);
    EXPECT_EQ(s.release[k], 1);
    EXPECT_EQ(s.tap[k], 1);
    for (int i = 0; i < 5; ++i) s = frame(false);
    EXPECT_EQ(s.release[k] | s.tap[k] | s.trigger[k] | s.repeat[k] | s.double_tap[k], 0);
    EXPECT_EQ(s.toggle[k], 1);
    s = frame(true);
    EXPECT_EQ(s.double_tap[k], 1) << "second press 7 frames after the first";
    s = frame(false);
    for (int i = 0; i < 40; ++i) s = frame(false);
    EXPECT_EQ(s.hold_count[k], 0);
    EXPECT_EQ(s.dt_state[k], 0);
    s = frame(true);
    EXPECT_EQ(s.double_tap[k], 0) << "a press long after the window";
    EXPECT_EQ(s.repeat[k], 1);
    EXPECT_EQ(s.hold_count[k], 1);
    EXPECT_EQ(s.toggle[k], 1) << "three presses";
    frame(false);
    input_exit();
}
