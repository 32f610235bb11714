// The event prize exchange over our layout (its touch regions): which prices can be picked,
// how fast the balance counts down, and that the points paid are stored in one write with
// the materials they bought, and not at all when the screen ends before the draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "fakes/default_gen_param.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_art.h"
#include "result/event/sevs_frame.h"
#include "support/gl_env_2d.h"
#include "support/screen_probe.h"
#include "ui2d/aet.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {


// Runs the prize exchange screen frame by frame without a battle or a real card: a test opens it
// with a balance and a material price, presses a box and watches the screen's state move on. The
// card's stats hold the balance and the screen's work holds a copy, refreshed after each frame, so
// the tests read what was stored from the card. Each test first runs 70 frames to reach state 1,
// where a box can be picked; state 2 follows the pick, state 3 counts the points down and state 10
// is the end. Without a GL context setup and teardown do nothing and the tests skip.
class SevsPrize : public ::testing::Test {
protected:
    TestCard card;
    std::unique_ptr<SevsWork> w = std::make_unique<SevsWork>();
    SevsEmbed h;

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        load_default_gen_param();
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        // The layout must be written before the bank is loaded, since the load below reads what
        // this puts there.
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[16], aet_write(sevs_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(16));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        card.loaded = true;
        // No voice starts and each has length 0, so the frame counts don't hang on sound.
        result_imports().voice_play = [](int32_t) { return false; };
        result_imports().voice_length = [](int32_t) { return 0; };
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        // A failed ASSERT leaves a test before its own close; the screen is then closed here,
        // ahead of the tasks and banks being reset.
        if (h.screen) sevs_embed_close(&h, w.get());
        result_imports() = result_imports_defaults();
        game_flow_reset();
        task_system_init();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    void open(int32_t balance, int16_t material_price) {
        *w = SevsWork{};
        w->current_screen = SEVS_PRIZE;
        // The balance goes to the card first and is then copied to the work, both before the
        // screen opens.
        bytes::put_u32le(card.pd.stats.b + pdstats::EVENT_POINT, uint32_t(balance));
        w->stats = card.pd.stats;
        bytes::put_u16le(w->event_record + 760, uint16_t(material_price));
        sevs_embed_open(&h, w.get());
        ASSERT_NE(h.screen, nullptr);
    }
    void frame() {
        if (w->countdown > 0) --w->countdown;
        sevs_frame_update(h.frame, w.get());
        h.screen->update(w.get());
        w->stats = card.pd.stats;  // the owner refreshes its copy every frame
    }
    // Frames until the screen leaves `from`, at most `limit`.
    int frames_in(int from, int limit) {
        int f = 0;
        while (f < limit && h.screen->state == from) {
            frame();
            ++f;
        }
        return f;
    }
    // The steel box's region (found by its left edge) pressed until `press` is cleared.
    ScreenTouch press;
    void press_steel() {
        // Steel is the third box, two pitches right of the first, scaled from layout to screen
        // units. With no region within half a unit of it, `press` stays as it was.
        const float x = (SEVS_ART_PRIZE_X + 2 * SEVS_ART_PRIZE_PITCH) * SEVS_ART_SX;
        for (TouchRegion* r = touch_front_region(); r; r = r->next)
            if (!r->shapes.empty() && std::abs(r->shapes[0].params[0] - x) < 0.5f) press = r;
    }
};

TEST_F(SevsPrize, PricesDecideWhatCanBePickedAndHowFastThePointsCount) {
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
    const struct {
        int32_t balance;
        int16_t price;
        bool picked;
        // Below 120 points the count takes one frame a point (119 in 119); from 120 on it takes 40
        // frames, so 120 falls by 3 a frame and 1200 by 30.
        int count_frames;  // frames the balance counts down
    } cases[] = {{5000, 119, true, 119}, {5000, 120, true, 40}, {5000, 1200, true, 40},
                 {5000, 0, false, 0},    {5000, -5, false, 0},  {100, 119, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        SCOPED_TRACE(c.balance);
        open(c.balance, c.price);
        for (int f = 0; f < 70; ++f) frame();
        ASSERT_EQ(h.screen->state, 1) << "choosing";
        press_steel();
        frame();
        press = nullptr;
        // A price of 0 or below can't be picked even with 5000 points, nor can 119 with only 100.
        EXPECT_EQ(h.screen->state != 1, c.picked);
        if (c.picked) {
            // Runs out state 2 first, so that the next call counts state 3 from its start.
            frames_in(2, 200);
            EXPECT_NEAR(frames_in(3, 400), c.count_frames, 2);
        }
        sevs_embed_close(&h, w.get());
    }
}

TEST_F(SevsPrize, ThePointsAreStoredOnceWithTheMaterialsAndNotBeforeTheDraw) {
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
    const int materials = material_total(card.pd);
    open(5000, 1200);
    // Marked after open(), whose own write of the balance would otherwise count as a change.
    card.mark();
    for (int f = 0; f < 70; ++f) frame();
    press_steel();
    frame();
    press = nullptr;
    ASSERT_NE(h.screen->state, 1);
    EXPECT_FALSE(card.stats_changed()) << "nothing is stored at the pick";
    frames_in(2, 200);
    frames_in(3, 400);
    EXPECT_TRUE(card.stats_changed()) << "one write: the points and the three materials";
    EXPECT_EQ(material_total(card.pd), materials + 3) << "three materials reach the counters";
    EXPECT_EQ(int32_t(bytes::get_u32le(card.pd.stats.b + pdstats::EVENT_POINT)), 5000 - 1200);
    sevs_embed_close(&h, w.get());

    // Leaving between the pick and the draw: no points taken, nothing lost.
    open(5000, 1200);
    // open() has put the balance back from 3800 to 5000, so the comparison needs a new mark.
    card.mark();
    for (int f = 0; f < 70; ++f) frame();
    press_steel();
    frame();
    press = nullptr;
    frame();
    sevs_embed_close(&h, w.get());
    EXPECT_FALSE(card.stats_changed());
    EXPECT_EQ(int32_t(bytes::get_u32le(card.pd.stats.b + pdstats::EVENT_POINT)), 5000);
}

TEST_F(SevsPrize, AfterTheFifthPickTheScreenEndsByItself) {
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
    open(10000, 120);
    card.mark();
    for (int f = 0; f < 70; ++f) frame();
    for (int pick = 0; pick < 5; ++pick) {
        SCOPED_TRACE(pick);
        ASSERT_EQ(h.screen->state, 1);
        press_steel();
        frame();
        press = nullptr;
        // The pick's frame must already have left state 1, or this loop would end at once. Picks
        // one to four come back to 1, the fifth goes to 10.
        for (int f = 0; f < 2000 && h.screen->state != 1 && h.screen->state != 10; ++f) frame();
    }
    EXPECT_EQ(h.screen->state, 10) << "no tries left";
    EXPECT_TRUE(card.stats_changed());
    EXPECT_EQ(int32_t(bytes::get_u32le(card.pd.stats.b + pdstats::EVENT_POINT)), 10000 - 5 * 120);
    bool done = false;
    for (int f = 0; f < 300 && !done; ++f) {
        // The steps of frame() are repeated here because it drops the result of update(), which
        // tells that the screen has ended.
        if (w->countdown > 0) --w->countdown;
        sevs_frame_update(h.frame, w.get());
        done = h.screen->update(w.get());
    }
    EXPECT_TRUE(done) << "the next button leaves and the screen ends";
}

}  // namespace
