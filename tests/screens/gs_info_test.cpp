// The gift of materials, the game start's wipe and the conduct warning.
#include <vector>

#include "base/bytes.h"
#include "card/pdata.h"
#include "screens/gameseq/gs_info.h"
#include "screens/gameseq_fixture.h"

namespace {

// Drives the gift screen frame by frame on the fixture's task system and compares what it drew,
// played and reported with what reached the player's stats. A gift must be set before gsoi_open,
// and its items can be read once a frame has run. The materials are credited to the loaded card's
// record, where counter() reads them back. The cue, counter and position rules are called directly
// without tasks, and two short tests close the start wipe and the conduct notice.
class GiftTest : public GameSeqTest {
protected:
    void SetUp() override {
        GameSeqTest::SetUp();
        card.loaded = true;
        gsoi_set_gift(3, 1);
        requested(INFORMATION);
    }
    void TearDown() override {
        // The gift is set through a free function and not held by the fixture, so it is cleared
        // here before the next test.
        gsoi_gift_reset();
        GameSeqTest::TearDown();
    }
    int counter(int m) {
        PlayerStats st;
        pdata_get_stats(st);
        // The counters are 16-bit little-endian values in a row, so material 3 lies 6 bytes past
        // MATERIALS.
        return bytes::get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m));
    }
};

TEST_F(GiftTest, CountClampedAndItemsDrawn) {
    for (int count : {0, 5, 12}) {
        SCOPED_TRACE(count);
        // The framework has already run SetUp, so the loop tears that down first. The framework's
        // own TearDown then ends the last pass.
        TearDown();
        sound.clear();
        SetUp();
        gsoi_set_gift(count, 1);
        gsoi_open();
        frame();
        GsoiWork* w = gsoi_work();
        ASSERT_NE(w, nullptr);
        const int shown = count > 10 ? 10 : count;
        EXPECT_EQ(w->count, shown);
        int drawn = 0;
        for (const GsoiItem& it : w->items) {
            drawn += it.material >= 0;
            if (it.material >= 0) {
                EXPECT_LE(it.material, 34);  // drawn by the stage-set lottery
            }
        }
        EXPECT_EQ(drawn, shown);
    }
}

TEST_F(GiftTest, TimeOutAddsTheMaterialsAndReportsDone) {
    gsoi_open();
    frame();
    const GsoiWork* w = gsoi_work();
    ASSERT_NE(w, nullptr);
    int before[GSOI_MATERIALS], expect[GSOI_MATERIALS];
    int32_t drawn[GSOI_ITEMS];
    // Taken after the first frame, when the items are drawn but not yet credited. A material drawn
    // twice raises its expected counter by two.
    for (int m = 0; m < GSOI_MATERIALS; ++m) expect[m] = before[m] = counter(m);
    for (int i = 0; i < GSOI_ITEMS; ++i) {
        drawn[i] = w->items[i].material;
        if (drawn[i] >= 1 && drawn[i] <= 34) ++expect[drawn[i]];
    }
    const int32_t cue = gsoi_rarity_cue(drawn, GSOI_ITEMS);
    const int frames = run_until_closed("GSOI", 900);
    // run_until_closed gives -1 if the task outlives the limit, so this bound also fails for a
    // screen that never closes.
    EXPECT_GE(frames, 300);
    EXPECT_EQ(game_flow().result, 1);
    for (int m = 1; m < GSOI_MATERIALS; ++m) EXPECT_EQ(counter(m), expect[m]) << m;
    EXPECT_EQ(count_cue(cue), 1);
    EXPECT_EQ(count_voice(0x44015697), 1);
    EXPECT_EQ(count_cue(0x100CE), 1);
}

TEST_F(GiftTest, OkTouchMovesOnBeforeTheTimeOut) {
    gsoi_open();
    frame();
    frame();
    GsoiWork* w = gsoi_work();
    ASSERT_NE(w, nullptr);
    press = w->ok_region;
    const int frames = run_until_closed("GSOI", 900);
    // Needed beside the upper bound, because the -1 of a screen that never closed would pass as
    // less than 300.
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 300);  // before the five-second time-out
}

TEST(GiftRules, RarityCueCapsAndPlaces) {
    // The rarity is the material table's tier: material 2 is of tier 2, 3 of 3, 6 of 1,
    // 16 of 6 and 17 of 7.
    struct Case {
        std::vector<int32_t> materials;
        int32_t cue;
    };
    const Case cases[] = {
        {{-1}, 0x10057},         // rarity 1 without materials
        {{2, 6, 3}, 0x1005C},    // the highest of 2, 1, 3
        {{16, 40}, 0x1028D},     // an index past 34 does not count
        {{6, 17}, 0x10692},      // tier 7: the last cue
    };
    for (const Case& c : cases) EXPECT_EQ(gsoi_rarity_cue(c.materials.data(), int(c.materials.size())), c.cue);

    uint16_t c[GSOI_MATERIALS] = {};
    c[1] = 9999;
    c[2] = 9998;
    c[29] = 500;
    c[30] = 0xFFFF;
    c[31] = 12000;  // above its cap: left alone
    const int32_t mats[6] = {1, 2, 29, 30, 31, 40};
    // Counters rise by one up to a cap: c[2] goes from 9998 to 9999, while c[1] and c[29] already
    // stand at theirs. One more on 0xFFFF would wrap a 16-bit counter to 0.
    gsoi_add_materials(c, mats, 6, 500);
    EXPECT_EQ(c[1], 9999);
    EXPECT_EQ(c[2], 9999);
    EXPECT_EQ(c[29], 500);
    EXPECT_EQ(c[30], 0xFFFF);
    EXPECT_EQ(c[31], 12000);

    EXPECT_FLOAT_EQ(gsoi_item_x(100.0f, 0, 1), 0.0f);
    // Items are spread around 0, and the even count gives -49.5 rather than half the pitch of 100.
    EXPECT_FLOAT_EQ(gsoi_item_x(100.0f, 0, 2), -49.5f);
    EXPECT_FLOAT_EQ(gsoi_item_x(100.0f, 2, 3), 100.0f);
}

TEST_F(GameSeqTest, GameStartCoversAndReportsOnce) {
    requested(GAME_START);
    gswt_open();
    EXPECT_GT(run_until_closed("GSWT", 50), 0);
    EXPECT_EQ(game_flow().result, 1);
}

TEST_F(GameSeqTest, ConductWarningShowsOneNoticeAndCloses) {
    gsha_open();
    frame();
    frame();
    PopupWindow* n = popup_front();
    ASSERT_NE(n, nullptr);
    answer_notice(n);
    EXPECT_GT(run_until_closed("GSHA", 100), 0);
    EXPECT_EQ(popup_window_count(), 0);
}

}  // namespace
