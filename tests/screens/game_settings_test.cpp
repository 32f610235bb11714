// The live game-settings block through the kind-7 tuning entries.
#include <gtest/gtest.h>

#include "core/gamesettings.h"

namespace {

TEST(GameSettings, KindSevenValuesByPosition) {
    game_settings_reset();
    const GameSettingsBlock& b = game_settings_block();
    struct Case {
        int position;
        float value;
    } cases[] = {{0, 75.9f}, {21, 0}, {18, 4}, {56, 3}, {5, 99}, {2, -1}, {27, 300}, {1, 1e9f}, {57, 5}, {-3, 5}};
    for (const Case& c : cases) EXPECT_TRUE(gen_param_set_game_value(c.position, c.value)) << c.position;
    EXPECT_EQ(b.rule_base, 75);          // truncated
    EXPECT_EQ(b.forced_ends_per_day, 0); // 0 is a value (no limit)
    EXPECT_EQ(b.prize_part_draws, 4);
    EXPECT_EQ(b.pdata_value, 3);
    EXPECT_EQ(b.flow_value, 20);         // -1 leaves the default
    EXPECT_EQ(b.score_b, 255);           // kept inside the byte
    EXPECT_EQ(b.setting_a, 32767);       // kept inside the 16-bit field
    EXPECT_EQ(b.setting_b, 30);          // position 5 and the ones outside change nothing
    game_settings_reset();
    EXPECT_EQ(game_settings_block().rule_base, 50);
}

}  // namespace
