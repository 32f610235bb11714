// The game's generator must reproduce the original platform's C library sequence
// exactly; the expected values were computed separately from the recurrence
// state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF.
#include <gtest/gtest.h>

#include <vector>

#include "base/rand.h"

namespace {

struct SeedCase {
    uint32_t seed;
    int first[6];
};

const SeedCase kCases[] = {
    {1, {41, 18467, 6334, 26500, 19169, 15724}},
    {0, {38, 7719, 21238, 2437, 8855, 11797}},
    {12345, {7584, 19164, 25795, 22125, 5828, 23405}},
    {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308, 7870}},
    {20101101, {7472, 17908, 31841, 4638, 1097, 14419}},
};

}  // namespace

TEST(GameRand, FirstValuesForSeeds) {
    for (const auto& c : kCases) {
        game_srand(c.seed);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(game_rand(), c.first[i]) << "seed " << c.seed << " #" << i;
    }
}

TEST(GameRand, StaysInRangeAndStateRestores) {
    game_srand(99);
    for (int i = 0; i < 1000; ++i) game_rand();
    const uint32_t saved = game_rand_state();
    std::vector<int> a, b;
    for (int i = 0; i < 5000; ++i) {
        const int v = game_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GAME_RAND_MAX);
        a.push_back(v);
    }
    game_rand_set_state(saved);
    for (int i = 0; i < 5000; ++i) b.push_back(game_rand());
    EXPECT_EQ(a, b);
    game_srand(1);  // leave the default sequence for other tests
}
