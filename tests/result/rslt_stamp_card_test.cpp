// The union stamp card without art: stamps land on their timers, a card completes once.
#include "result/results/rslt_stamp_card.h"
#include "rslt_fixture.h"

namespace {

// Keeps one card across a whole test, cleared after the base fixture is up and freed before it
// goes down; count() tells how often a sound cue was played.
class StampCardTest : public ResultsFixture {
protected:
    StampCard card_;
    void SetUp() override {
        ResultsFixture::SetUp();
        stamp_clear_all(&card_);
    }
    void TearDown() override {
        stamp_free_all(&card_);
        ResultsFixture::TearDown();
    }
    int count(int32_t cue) { return int(sound.count(cue)); }
};

TEST_F(StampCardTest, SlotSevenWithThreeStampsCompletesOnce) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "run out");
        // The second pass reuses the fixture's card, so the first pass's card is freed before a
        // fresh one overwrites it.
        stamp_free_all(&card_);
        card_ = StampCard();
        stamp_clear_all(&card_);
        sound.clear();
        // Ten stamps fill a card: seven already held plus three new ones complete it, leaving one
        // pending card and slot 0.
        stamp_card_load(&card_, 7);
        // The stamps already held are placed without a landing cue, so the run-out pass counts
        // three cues, not ten.
        for (int s = 0; s < card_.card_slot; ++s) stamp_place_static(&card_, s);
        for (int i = 0; i < 3; ++i) stamp_bonus(&card_, 5 * i, false);
        if (skipped) stamp_finish_all(&card_);
        int f = 0;
        while (!stamp_all_done(&card_) && f < 200) stamp_update_all(&card_), ++f;
        EXPECT_TRUE(stamp_all_done(&card_));
        EXPECT_EQ(card_.pending, 1);
        EXPECT_EQ(card_.card_slot, 0);
        EXPECT_EQ(count(0x1044D), 1);
        EXPECT_EQ(count(0x1044C), skipped ? 1 : 3) << "a skipped run plays its landing cue once";
        int in_use = 0;
        for (const StampRecord& r : card_.rec) in_use += r.in_use;
        EXPECT_EQ(in_use, 0) << "the completed card is cleared";
        stats().b[STAMP_PROGRESS_BYTE] = 9;  // what the player's stats held before
        card.mark();
        stamp_card_store(&card_);
        EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], 0);
        EXPECT_TRUE(card.stats_changed());
    }
}

TEST_F(StampCardTest, ProgressByteAndFullRecords) {
    stamp_card_load(&card_, 23);
    // 23 stamps are two full cards, pending, and three stamps on the next.
    EXPECT_EQ(card_.card_slot, 3);
    EXPECT_EQ(card_.pending, 2);
    for (int i = 0; i < STAMP_RECORDS; ++i) ASSERT_NE(stamp_from_cell(&card_, i % 12, 0), nullptr);
    const int slot = card_.card_slot;
    // The loop above took every record, so this bonus finds none free.
    EXPECT_EQ(stamp_bonus(&card_, 0, false), nullptr);
    EXPECT_EQ(card_.card_slot, slot) << "a dropped stamp does not advance the card";
    EXPECT_EQ(stamp_from_cell(&card_, 12, 0), nullptr);
}

}  // namespace
