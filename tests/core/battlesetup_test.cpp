#include <gtest/gtest.h>

#include "base/rand.h"
#include "core/battlesetup.h"

TEST(BattleSetup, SharedRandomTable) {
    setup_init();
    battle_setup().rule.battle_start_time = 0;
    game_rand_set_state(99);
    setup_build_random_table();
    ASSERT_EQ(battle_setup().random_values.size(), 3600u);
    EXPECT_EQ(battle_setup().random_values[0], 0);
    EXPECT_EQ(battle_setup().random_values[1], 21468);
    // The bots' shared generator goes on from the table's last state, the same on every
    // cabinet of the battle.
    uint32_t state = 0;
    for (int i = 0; i < 3600; ++i) state = state * 1103515245u + 12345u;
    EXPECT_EQ(game_rand_state(), state);
    EXPECT_EQ(uint32_t(battle_setup().random_values[3599]), (state >> 16) & 0x7fff);
    // (b mod n + |a| * 101 + c) mod n
    EXPECT_EQ(setup_random_value(-3, -1, 2), battle_setup().random_values[304]);
    battle_setup().rule.battle_start_time = 77;
    setup_build_random_table();  // a table exists: nothing changes
    EXPECT_EQ(battle_setup().random_values[1], 21468);
    setup_clear();
    EXPECT_EQ(setup_random_value(1, 2, 3), 0);
}

