// The battle prize page without art: boxes fall, nobody touches them, and every box the
// battle earned reaches the stock exactly once however the page ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/bytes.h"
#include "base/rand.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_prize.h"
#include "rslt_fixture.h"
#include "score/score_box.h"

namespace {

// Every test starts from a value-reset work block and the same random seed, so draws from that
// generator repeat. The tests call begin(), drive update() through run(), then call end().
class PrizePage : public ResultsFixture {
protected:
    std::unique_ptr<RsltWork> work = std::make_unique<RsltWork>();
    void SetUp() override {
        ResultsFixture::SetUp();
        *work = RsltWork{};
        work->mode = 2;
        game_srand(7);
    }
    // Adds up the 35 little-endian 16-bit counters from kMaterialBlockOffset on, number m lying 2
    // * m bytes in. Callers compare two sums, so what the stock already held does not matter.
    int stock_sum() {
        int n = 0;
        for (int m = 0; m <= 34; ++m) n += bytes::get_u16le(stats().b + kMaterialBlockOffset + 2 * m);
        return n;
    }
    // Runs the page as the task does until `stop` says so (or it is done).
    template <class Stop>
    int run(RsltModePrize& page, Stop stop, int max_frames = 3000) {
        // stop is asked before the frame's update, so stopping at f == 3 means updates 0, 1 and 2
        // have run. max_frames ends the loop for a page that never finishes.
        int f = 0;
        for (; f < max_frames && !stop(page, f); ++f) {
            if (work->limit_frames > 0) --work->limit_frames;
            if (work->lock_frames > 0) --work->lock_frames;
            const bool done = page.update(work.get());
            rslt_button_update(&work->frame.next, work.get());
            if (done) break;
        }
        return f;
    }
    static bool grade_cue(int c) {
        for (int g = 1; g <= 7; ++g)
            if (c == prize_grade_cue(g)) return true;
        return false;
    }
};

TEST_F(PrizePage, EarnedBoxesReachTheStockOnceHoweverThePageEnds) {
    struct Case {
        const char* name;
        int stop_page;    // stop once the page reaches it (3: the reveal after the automatic opening)
        int stop_frame;   // or at this frame (-1 none)
    } cases[] = {
        {"nobody touches: opened after 11 s", 3, -1},
        {"the task exits during the show", 99, 3},
        {"the task exits during the picks", 1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int before = stock_sum();
        auto page = std::make_unique<RsltModePrize>();
        page->begin(work.get());
        const int earned = page->plan.final_count;
        ASSERT_GT(earned, 0);
        // The expected total is read before the page runs, from the first final_count cells only:
        // boxes of 3 and 4 would give adds == 2 and a stock rise of 7.
        int quantities = 0;
        for (int i = 0; i < earned; ++i) quantities += page->cells[i].quantity;
        run(*page, [&](const RsltModePrize& p, int f) { return p.page >= k.stop_page || f == k.stop_frame; });
        page->end(work.get());
        EXPECT_EQ(page->adds, earned);
        EXPECT_EQ(page->remaining, 0);
        EXPECT_EQ(stock_sum() - before, quantities);
    }
}

TEST_F(PrizePage, AutomaticOpeningPlaysOneGradeCueForTheBest) {
    auto page = std::make_unique<RsltModePrize>();
    page->begin(work.get());
    run(*page, [](const RsltModePrize& p, int) { return p.page >= 2; });
    ASSERT_EQ(page->page, 2) << "11 s without a touch";
    // Drops the cues of the earlier pages, so the count below covers just the automatic opening.
    sound.clear();
    run(*page, [](const RsltModePrize& p, int) { return p.page >= 3; });
    EXPECT_EQ(std::count_if(sound.cues().begin(), sound.cues().end(), grade_cue), 1);
    // A material without a descriptor counts as tier 1, so tiers 2, none and 5 give 5. Together
    // with the count of one above, finding this cue shows that the sole grade cue is the best
    // box's.
    int best = 0;
    for (int i = 0; i < page->plan.final_count; ++i) {
        const MaterialDesc* d = material_descriptor(page->cells[i].material);
        best = std::max(best, d ? int(d->tier) : 1);
    }
    EXPECT_NE(std::find(sound.cues().begin(), sound.cues().end(), prize_grade_cue(best)), sound.cues().end());
    int quantity_cues = 0;
    for (const PrizeCell& c : page->cells) quantity_cues += c.quantity_cue;
    EXPECT_LE(quantity_cues, 1);
    page->end(work.get());
}

TEST_F(PrizePage, NoBoxesEarnedRevealsAllAndAddsNothing) {
    battle_setup().rule.battle_kind = 5;  // no own player: kind-5 score 0, no bonus
    const int before = stock_sum();
    auto page = std::make_unique<RsltModePrize>();
    page->begin(work.get());
    EXPECT_EQ(page->plan.final_count, 0);
    run(*page, [](const RsltModePrize& p, int) { return p.page > 3; });
    // The run ends either past page 3 or when update() reports done, so page 3 itself is accepted.
    EXPECT_GE(page->page, 3);
    for (const PrizeCell& c : page->cells) EXPECT_EQ(c.state, 2);
    page->end(work.get());
    EXPECT_EQ(page->adds, 0);
    EXPECT_EQ(stock_sum(), before);
    // Put back by hand; the checks above are all EXPECT, which continue after a failure, so this
    // line is still reached.
    battle_setup().rule.battle_kind = 0;
}

}  // namespace
