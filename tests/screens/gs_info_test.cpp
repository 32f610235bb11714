// The gift of materials, the game start's wipe and the conduct warning.
#include "base/bytes.h"
#include "card/pdata.h"
#include "screens/gameseq/gs_info.h"
#include "screens/gameseq_fixture.h"

namespace {

class GiftTest : public GameSeqTest {
protected:
    int gift = 3;
    int next_material = 1;
    void SetUp() override {
        GameSeqTest::SetUp();
        card.loaded = true;
        GsoiLinks& l = gsoi_links();
        l.gift_count = [this] { return gift; };
        l.gift_table = [] { return 1; };
        l.rarity = [](int m) { return m == 7 ? 5 : 1; };
        l.pick = [this](int) { return next_material; };
        requested(INFORMATION);
    }
    void TearDown() override {
        gsoi_links_reset();
        GameSeqTest::TearDown();
    }
    int counter(int m) {
        PlayerStats st;
        pdata_get_stats(st);
        return bytes::get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m));
    }
};

TEST_F(GiftTest, CountClampedAndItemsDrawn) {
    for (int count : {0, 5, 12}) {
        SCOPED_TRACE(count);
        TearDown();
        cues.clear();
        SetUp();
        gift = count;
        gsoi_open();
        frame();
        GsoiWork* w = gsoi_work();
        ASSERT_NE(w, nullptr);
        const int shown = count > 10 ? 10 : count;
        EXPECT_EQ(w->count, shown);
        int drawn = 0;
        for (const GsoiItem& it : w->items) drawn += it.material >= 0;
        EXPECT_EQ(drawn, shown);
    }
}

TEST_F(GiftTest, TimeOutAddsTheMaterialsAndReportsDone) {
    next_material = 7;
    gsoi_open();
    const int frames = run_until_closed("GSOI", 900);
    EXPECT_GE(frames, 300);
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_EQ(counter(7), 3);
    EXPECT_EQ(count_cue(0x1005A), 1);  // rarity 5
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
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 300);  // before the five-second time-out
}

TEST(GiftRules, RarityCueCapsAndPlaces) {
    gsoi_links_reset();
    GsoiLinks& l = gsoi_links();
    l.rarity = [](int m) { return m; };
    const int32_t none[1] = {-1};
    EXPECT_EQ(gsoi_rarity_cue(none, 1), 0x10057);  // rarity 1 without materials
    const int32_t some[3] = {2, 6, 3};
    EXPECT_EQ(gsoi_rarity_cue(some, 3), 0x1028D);
    const int32_t high[1] = {20};
    EXPECT_EQ(gsoi_rarity_cue(high, 1), 0x10692);  // past 7: the last cue
    gsoi_links_reset();

    uint16_t c[GSOI_MATERIALS] = {};
    c[1] = 9999;
    c[2] = 9998;
    c[29] = 500;
    c[30] = 0xFFFF;
    c[31] = 12000;  // above its cap: left alone
    const int32_t mats[6] = {1, 2, 29, 30, 31, 40};
    gsoi_add_materials(c, mats, 6, 500);
    EXPECT_EQ(c[1], 9999);
    EXPECT_EQ(c[2], 9999);
    EXPECT_EQ(c[29], 500);
    EXPECT_EQ(c[30], 0xFFFF);
    EXPECT_EQ(c[31], 12000);

    EXPECT_FLOAT_EQ(gsoi_item_x(100.0f, 0, 1), 0.0f);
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
