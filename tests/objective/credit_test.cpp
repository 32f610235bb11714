// Coin bonus patterns and the play-credit checks.
#include <gtest/gtest.h>

#include <vector>

#include "card/card_imports.h"
#include "support/scoped_imports.h"
#include "card/closing.h"
#include "card/opsetting.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "kulib/credit.h"
#include "objective/credit.h"

namespace {

std::vector<int> pattern(int setting, int length = 24) {
    std::vector<uint8_t> b(size_t(length) + 4, 0xEE);  // guard bytes after the pattern
    coin_bonus_pattern(b.data(), setting, length);
    for (size_t i = size_t(length); i < b.size(); ++i) EXPECT_EQ(b[i], 0xEE) << "wrote past the length";
    return std::vector<int>(b.begin(), b.begin() + length);
}

TEST(CoinBonus, PatternsBySetting) {
    std::vector<int> seven(24, 0);
    for (int i : {3, 7, 11, 15, 19, 23}) seven[size_t(i)] = 2;
    EXPECT_EQ(pattern(7), seven);
    const std::vector<int> thirteen = pattern(13);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(thirteen[size_t(i)], i % 2 == 1 ? 1 : 0) << i;
    for (int s : {0, -1, 14, 100}) EXPECT_EQ(pattern(s), std::vector<int>(24, 0)) << s;
    EXPECT_EQ(pattern(5)[4], 5);
    EXPECT_EQ(pattern(12)[2], 3);
    EXPECT_EQ(pattern(13, 3), (std::vector<int>{0, 1, 0}));
    coin_bonus_pattern(nullptr, 7, 24);  // nothing to write into
    pattern(7, 0);
}

TEST(CoinBonus, SettingOutsideTheAllowedMaskRaisesError24) {
    CoinSetting& c = coin_setting();
    const CoinSetting saved = c;
    c.setting = 7;
    c.allowed_mask = 0x0004;
    c.error_state = 0;
    coin_bonus_apply();
    EXPECT_EQ(c.error_state, 24);
    c.allowed_mask = 0x0080;
    c.error_state = 0;
    coin_bonus_apply();
    EXPECT_EQ(c.error_state, 0);
    c = saved;
}

TEST(Credit, KindsOutsideTheTableHaveNoCostState) {
    for (int kind : {-1, 5, 99}) {
        EXPECT_EQ(credit_cost_state(kind, 0), 0) << kind;
        EXPECT_FALSE(credit_kind_flag(kind)) << kind;
        EXPECT_FALSE(credit_can_start(kind, 0)) << kind;
    }
}

int g_remaining = -1;
int remaining_now() { return g_remaining; }

// The closing-time display's remaining seconds (the launch override) and the end-play
// screen's stop flag decide.
TEST(Credit, ClosingNoticeLimitsPlays) {
    op_setting_init_defaults(&operator_settings());
    const int64_t saved_override = launch_block.closing_override;
    const uint32_t saved_flags = game_flow().flags;
    game_flow().flags &= ~cflag::PLAY_STOPPED;
    ScopedImports<CardImports> imports(card_imports());
    imports->closing_override_remaining = remaining_now;
    launch_block.closing_override = -1;  // no schedule, no override: no notice
    EXPECT_TRUE(play_closing_allows(2));
    EXPECT_EQ(closing_best_value(), 0);
    launch_block.closing_override = 1797520000;
    g_remaining = -1;
    EXPECT_TRUE(play_closing_allows(2));
    // The operator settings' default prices: 260, 520 and 780 for kinds 0..2.
    g_remaining = 600;
    EXPECT_TRUE(play_closing_allows(-1));
    EXPECT_TRUE(play_closing_allows(1));
    EXPECT_FALSE(play_closing_allows(2));
    EXPECT_EQ(closing_best_value(), 2);  // kinds 0 and 1 of row 0 fit: the second one's value
    g_remaining = 780;
    EXPECT_EQ(closing_best_value(), 3);  // all three fit: the last one's value
    game_flow().flags |= cflag::PLAY_STOPPED;
    EXPECT_FALSE(play_closing_allows(1));
    game_flow().flags = saved_flags;
    launch_block.closing_override = saved_override;
}

}  // namespace
