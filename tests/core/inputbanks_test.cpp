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
