// The game-point purchase (entry mode 1) over the real coin credit and prices: the largest
// size touched is bought when the credits cover it, a refused size plays the refusal, a
// coin restores the time, the operator's line follows the credits, and the purchase ends
// the entry.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "card/pdata.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_gp.h"
#include "screens/entry_fixture.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

class EntryGp : public EntryTest {
protected:
    CardEntryWork* w = nullptr;
    std::set<const TouchRegion*> pressed;
    ScreenTouch held;
    EntryCoins coins;

    void SetUp() override {
        EntryTest::SetUp();
        // S, M and L of price mode 0 are cost entries 0, 1 and 3: 2, 3 and 5 credits.
        coins.open({2, 3, 3, 5, 1});
        card.loaded = true;
        card.pd.game_points = kStartPoints;
        ASSERT_TRUE(card_entry_task_open());
        frame();
        w = card_entry_work();
        rec.clear();  // the card check's greeting
        w->pending_mode = ENTRY_GAME_POINT;
        for (int i = 0; i < 5 && w->current_mode != ENTRY_GAME_POINT; ++i) frame();
        ASSERT_EQ(w->current_mode, ENTRY_GAME_POINT);
    }
    void TearDown() override {
        EntryTest::TearDown();
        coins.close();
    }
    void frame() {
        held = std::vector<const TouchRegion*>(pressed.begin(), pressed.end());
        input_update();
        run_tasks();
        rec.sound.take();
    }
    EntryModeGamePoint* gp() { return static_cast<EntryModeGamePoint*>(w->mode); }
    void touch(std::initializer_list<int> sizes) {
        for (int s : sizes) pressed.insert(gp()->sizes[s]);
        frame();
        pressed.clear();
    }
    // The points the player holds beyond what the test gave before the purchase screen.
    float bought() const { return card.pd.game_points - kStartPoints; }
    static constexpr float kStartPoints = 40.0f;
};

TEST_F(EntryGp, CostTableByPriceMode) {
    const int expect[4][3] = {{0, 1, 3}, {0, 1, 2}, {0, 2, 3}, {0, 1, 3}};
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 3; ++s) EXPECT_EQ(entry_gp_cost_entry(m == 3 ? 7 : m, s), expect[m][s]) << m << s;
}

TEST_F(EntryGp, LargestTouchedSizeIsBoughtWhenCovered) {
    coins.coins(2);
    frame();
    touch({0, 2});  // S and L together: L is tried and refused
    EXPECT_EQ(w->status.selected, 2);
    EXPECT_TRUE(w->status.purchase_refused);
    EXPECT_EQ(w->status.cost_kind, 3);
    EXPECT_EQ(rec.count(0x100CC), 1);
    EXPECT_EQ(gp()->phase, 1);
    coins.coins(3);
    frame();
    touch({0, 2});
    EXPECT_EQ(rec.count(0x100CB), 1);
    EXPECT_EQ(gp()->phase, 2);
    for (int i = 0; i < 70 && w->current_mode == ENTRY_GAME_POINT; ++i) frame();
    GpCostEntry large;
    ASSERT_TRUE(gp_cost_entry(3, large));
    EXPECT_FLOAT_EQ(bought(), float(large.game_points + large.bonus)) << "L bought once";
    EXPECT_EQ(ku_credit_current(), 0) << "its five credits paid";
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

TEST_F(EntryGp, CoinRestoresTheTimeAndTheLineFollowsTheCredits) {
    frame();
    EXPECT_EQ(w->status.balloon, 6);  // no credit
    w->time_left = 100;
    coins.coins(1);
    frame();
    EXPECT_GE(w->time_left, 1197);
    EXPECT_EQ(w->status.balloon, 7);  // some credit, nothing covered
    w->time_left = 100;
    frame();
    EXPECT_LT(w->time_left, 100) << "only a frame with a coin gives the time again";
    coins.coins(1);
    frame();
    EXPECT_EQ(w->status.balloon, 8);  // S covered
    coins.coins(3);
    frame();
    EXPECT_EQ(w->status.balloon, 9);  // L covered
    EXPECT_EQ(rec.voices(), (std::vector<int32_t>{0x4401570B, 0x4401570C, 0x4401570D, 0x4401570E}));
    // The time runs out: the entry ends without a purchase.
    w->time_left = 0;
    for (int i = 0; i < 5 && w->current_mode == ENTRY_GAME_POINT; ++i) frame();
    EXPECT_FLOAT_EQ(bought(), 0.0f);
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

int g_marks = 0;

// A start with the points the previous play left unused: they are added to the player's.
TEST_F(EntryGp, UnusedPointsStartAtOnce) {
    ScopedImports<ScreensImports> imp(screens_imports());
    card.pd.game_points = 25.0f;   // what the previous play leaves
    cardimpl::pdata_keep_unused_game_points();
    card.pd.game_points = kStartPoints;
    g_marks = 0;
    imp->unused_gp_mark_purchase = [] { return ++g_marks > 0; };
    frame();
    EXPECT_GE(g_marks, 1) << "the prompt learns that the purchase is shown";
    EXPECT_FLOAT_EQ(card.pd.game_points, kStartPoints) << "the points stay until the start is asked for";
    imp->unused_gp_start_requested = [] { return true; };
    frame();
    EXPECT_FLOAT_EQ(card.pd.game_points, kStartPoints + 25.0f) << "the unused points are taken for the start";
    float left = -1;
    EXPECT_FALSE(pdata_unused_game_points(&left)) << "taken once";
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(rec.count(0x100CB), 1);
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

}  // namespace
