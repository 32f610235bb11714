// The card-writing screen of the touch panel: its steps by the write's outcome (a failed
// write skips the finished composition; without art every composition counts as played
// out, so the screen never waits for ever) and its debug line by mode and state. The
// game-point screen's over-limit marks and shortage plates by the credits; the character
// screen's buttons when the selection moves on; the name keyboard's buttons on a page
// change.
#include <gtest/gtest.h>

#include <string>

#include "screens/entry/entry_sub_chara.h"
#include "screens/entry/entry_sub_gp.h"
#include "screens/entry/entry_sub_name.h"
#include "screens/entry/entry_sub_update.h"
#include "screens/entry_fixture.h"

namespace {

class SubUpdate : public EntryTest {};

TEST_F(SubUpdate, StepsByTheWriteOutcome) {
    struct Case {
        const char* what;
        bool succeeded, failed;
        int step_after;  // after the outcome and a few frames
        int seen_2;      // passes through step 2 (the finished composition)
    };
    const Case cases[] = {
        {"still writing", false, false, 1, false},
        {"succeeded", true, false, 4, true},
        {"failed", false, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntrySubMonitor sub{};
        EntrySubUpdate screen(4);
        screen.update(&sub);
        EXPECT_EQ(screen.step, 1);
        sub.status.writing = 1;
        sub.status.write_succeeded = c.succeeded;
        sub.status.write_failed = c.failed;
        bool seen2 = false;
        for (int i = 0; i < 5; ++i) {
            screen.update(&sub);
            seen2 = seen2 || screen.step == 2;
        }
        EXPECT_EQ(screen.step, c.step_after);
        EXPECT_EQ(seen2, bool(c.seen_2));
    }
}

TEST(SubUpdateText, ByModeAndState) {
    struct Case {
        int32_t mode;
        bool writing, ok, failed;
        const char* text;
    };
    const Case cases[] = {
        {4, true, false, false, "REGISTING\n"}, {5, true, false, false, "TAKEOVER\n"},
        {9, true, false, false, "VERSIONUP\n"}, {5, true, true, false, "SUCCESS\n"},
        {9, false, false, true, "FAILED\n"},    {4, false, false, false, ""},
    };
    for (const Case& c : cases) {
        EntryStatus st{};
        st.writing = c.writing;
        st.write_succeeded = c.ok;
        st.write_failed = c.failed;
        EXPECT_EQ(std::string(entry_sub_update_text(c.mode, st)), c.text) << c.mode;
    }
    EXPECT_STREQ(entry_sub_update_comps(5).finished, "card_update_end");
    EXPECT_STREQ(entry_sub_update_comps(9).running, "card_inheritance_sta");
    EXPECT_EQ(entry_sub_update_comps(4).layout, 0xC0003u);
}

TEST(SubGpOverLimit, ByCredits) {
    const int price[3] = {1, 2, 4};
    struct Case {
        int credits;
        uint32_t mask;
    } cases[] = {{0, 0}, {1, 0x6}, {2, 0x4}, {3, 0x4}, {4, 0}, {9, 0}};
    for (const Case& c : cases) EXPECT_EQ(entry_sub_gp_over_limit(c.credits, price), c.mask) << c.credits;
    // Prices not rising: the scan stops at the first size the credits do not reach.
    const int odd[3] = {3, 1, 5};
    EXPECT_EQ(entry_sub_gp_over_limit(2, odd), 0u);
    EXPECT_EQ(entry_sub_gp_over_limit(3, odd), 0x5u);
}

class SubGp : public EntryTest {
protected:
    EntryCoins coins;
    void SetUp() override {
        EntryTest::SetUp();
        // S, M and L of price mode 0 are cost entries 0, 1 and 3: 1, 2 and 4 credits.
        coins.open({1, 2, 3, 4, 1});
        coins.coins(1);
        input_update();
    }
    void TearDown() override {
        EntryTest::TearDown();
        coins.close();
    }
};

TEST_F(SubGp, CreditsForSmallOnlyAndARefusedTouch) {
    EntrySubMonitor sub{};
    EntrySubGP screen;
    screen.begin(&sub);
    screen.update(&sub);
    EXPECT_EQ(screen.affordable, 0x1u);
    EXPECT_EQ(screen.over_limit, 0x6u);  // marks on M and L
    EXPECT_EQ(screen.remembered[0], 1);
    EXPECT_EQ(screen.remembered[2], 0);
    EXPECT_EQ(screen.prices[2], 4);
    EXPECT_EQ(screen.points[2], 1300);   // price set 0's game points of entry 3
    EXPECT_EQ(screen.bonuses[2], 1300 - 4 * 260);
    EXPECT_EQ(screen.bonuses[0], 0);
    // L touched and refused: its shortage plate plays once, no plate of a bought size.
    sub.status.pressed = 1;
    sub.status.purchase_refused = 1;
    sub.status.selected = 2;
    sub.status.cost_kind = 3;
    screen.update(&sub);
    EXPECT_EQ(screen.steps[15], 2);
    EXPECT_EQ(screen.steps[0], 0);
    // No credits at all: no over-limit mark.
    ASSERT_EQ(ku_credit_pay(0, 0), 0);
    input_update();
    sub.status = EntryStatus{};
    screen.update(&sub);
    EXPECT_EQ(screen.over_limit, 0u);
    EXPECT_EQ(screen.affordable, 0u);
    // S bought: its plate once, the shortage plates hidden for good.
    coins.coins(1);
    input_update();
    sub.status.pressed = 1;
    sub.status.selected = 0;
    screen.update(&sub);
    EXPECT_EQ(screen.steps[0], 1);
    EXPECT_EQ(screen.steps[13], 1);
    EXPECT_EQ(screen.remembered[0], 2);
}

TEST_F(SubUpdate, AnotherCharacterReturnsTheFirstToItsIdleButton) {
    EntrySubMonitor sub{};
    EntrySubChara screen;
    screen.begin(&sub);
    screen.update(&sub);
    EXPECT_EQ(screen.charas[0].step, 1);
    sub.status.pressed = 1;
    screen.update(&sub);
    EXPECT_EQ(screen.charas[0].step, 2);  // its "loop" runs
    EXPECT_EQ(screen.charas[1].step, 1);
    sub.status.selected = 1;
    screen.update(&sub);
    EXPECT_EQ(screen.charas[0].step, 0);  // back to the idle button
    EXPECT_EQ(screen.charas[1].step, 2);
    sub.status.pressed = 0;
    sub.status.portraits_ready = 1;
    sub.status.decided = 1;
    screen.update(&sub);
    EXPECT_EQ(screen.loading_step, 1);
    EXPECT_EQ(screen.decide_step, 1);
    EXPECT_EQ(sub.portrait.index, 1);
}

TEST_F(SubUpdate, KeyboardPageChangeResetsEveryFunctionButton) {
    EntrySubMonitor sub{};
    EntrySubNameEntry screen;
    screen.begin(&sub);
    sub.status.function_key = 14;
    sub.status.character_key = 60;
    sub.status.keyboard_page = 0;
    screen.update(&sub);
    EXPECT_TRUE(screen.button_lit[2]);  // hiragana
    EXPECT_FALSE(screen.button_lit[1]);
    sub.status.function_key = 1;  // the full-width button touched
    sub.status.keyboard_page = 4;
    screen.update(&sub);
    EXPECT_TRUE(screen.cover_pressed[1]);
    sub.status.function_key = 14;
    screen.update(&sub);
    EXPECT_FALSE(screen.button_lit[2]);  // back to its idle composition
    EXPECT_TRUE(screen.button_lit[1]);
    EXPECT_TRUE(screen.button_lit[5]);
    EXPECT_STREQ(name_sub_button_idle(4, 1), "btn_modoru");
    EXPECT_TRUE(name_sub_button_lit_on(4, 3));
    EXPECT_EQ(name_sub_button_cover(13), nullptr);
}

}  // namespace
