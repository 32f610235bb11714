// The game-point purchase (entry mode 1): the largest size touched is bought when the
// credits cover it, a refused size plays the refusal, a coin restores the time, the
// operator's line follows the credits, and the purchase ends the entry.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "screens/entry/card_entry.h"
#include "screens/entry/entry_gp.h"
#include "screens/entry_fixture.h"

namespace {

class EntryGp : public EntryTest {
protected:
    CardEntryWork* w = nullptr;
    std::set<const TouchRegion*> pressed;
    std::set<int> enough;  // cost entries the credits cover
    int credits = 0, mode = 0;
    bool coin = false, unused = false;
    std::vector<int> bought;
    int taken = 0;

    void SetUp() override {
        EntryTest::SetUp();
        card.loaded = true;
        screens_env().region_pressed = [this](const TouchRegion* r) { return r && pressed.count(r); };
        EntryGpLinks& l = entry_gp_links();
        l.coin_arrived = [this] { return coin; };
        l.credits = [this] { return credits; };
        l.cost_state = [this](int e) { return enough.count(e) ? 2 : 1; };
        l.cost_open = [](int) { return true; };
        l.price_mode = [this] { return mode; };
        l.unused_start = [this] { return unused; };
        l.take_unused = [this] { ++taken; };
        l.buy = [this](int e) {
            bought.push_back(e);
            return true;
        };
        l.touched = [] { return false; };
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        rec.voices.clear();  // the card check's greeting
        w->pending_mode = ENTRY_GAME_POINT;
        for (int i = 0; i < 5 && w->current_mode != ENTRY_GAME_POINT; ++i) run_tasks();
        ASSERT_EQ(w->current_mode, ENTRY_GAME_POINT);
    }
    void TearDown() override {
        entry_gp_links_reset();
        EntryTest::TearDown();
    }
    EntryModeGamePoint* gp() { return static_cast<EntryModeGamePoint*>(w->mode); }
    void touch(std::initializer_list<int> sizes) {
        for (int s : sizes) pressed.insert(gp()->sizes[s]);
        run_tasks();
        pressed.clear();
    }
};

TEST_F(EntryGp, CostTableByPriceMode) {
    const int expect[4][3] = {{0, 1, 3}, {0, 1, 2}, {0, 2, 3}, {0, 1, 3}};
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 3; ++s) EXPECT_EQ(entry_gp_cost_entry(m == 3 ? 7 : m, s), expect[m][s]) << m << s;
}

TEST_F(EntryGp, LargestTouchedSizeIsBoughtWhenCovered) {
    credits = 1;
    enough = {0};
    touch({0, 2});  // S and L together: L is tried and refused
    EXPECT_EQ(w->status.selected, 2);
    EXPECT_TRUE(w->status.purchase_refused);
    EXPECT_EQ(w->status.cost_kind, 3);
    EXPECT_EQ(rec.count(0x100CC), 1);
    EXPECT_EQ(gp()->phase, 1);
    enough = {0, 1, 3};
    touch({0, 2});
    EXPECT_EQ(rec.count(0x100CB), 1);
    EXPECT_EQ(gp()->phase, 2);
    for (int i = 0; i < 70 && w->current_mode == ENTRY_GAME_POINT; ++i) run_tasks();
    EXPECT_EQ(bought, (std::vector<int>{3}));
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

TEST_F(EntryGp, CoinRestoresTheTimeAndTheLineFollowsTheCredits) {
    run_tasks();
    EXPECT_EQ(w->status.balloon, 6);  // no credit
    w->time_left = 100;
    coin = true;
    credits = 1;
    run_tasks();
    coin = false;
    EXPECT_GE(w->time_left, 1197);
    EXPECT_EQ(w->status.balloon, 7);  // some credit, nothing covered
    enough = {0};
    run_tasks();
    EXPECT_EQ(w->status.balloon, 8);
    enough = {0, 3};
    run_tasks();
    EXPECT_EQ(w->status.balloon, 9);
    EXPECT_EQ(rec.voices, (std::vector<int32_t>{0x4401570B, 0x4401570C, 0x4401570D, 0x4401570E}));
    // The time runs out: the entry ends without a purchase.
    w->time_left = 0;
    for (int i = 0; i < 5 && w->current_mode == ENTRY_GAME_POINT; ++i) run_tasks();
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

TEST_F(EntryGp, UnusedPointsStartAtOnce) {
    unused = true;
    run_tasks();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(rec.count(0x100CB), 1);
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
}

}  // namespace
