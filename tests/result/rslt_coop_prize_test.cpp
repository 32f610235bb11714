// The co-operative prize page without art: its counts and prize rows, the union cube draw, and
// the page run through: boxes reach the stock once, cube stamps follow the boxes, a card at
// slot 7 completes once and its reward is paid once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/rand.h"
#include "player/player.h"
#include "player/player_work.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_coop_prize.h"
#include "result/results/rslt_frame.h"
#include "rslt_fixture.h"
#include "score/score_box.h"

namespace {

// Baseline for the plan tests: the winner equals the own team, so the result is a win, and a
// factor of 1.0 leaves the bonus boxes unscaled. A case turns it into a loss by changing the
// winner alone.
CoopPrizeInputs won_inputs() {
    CoopPrizeInputs in;
    in.winner = 0;
    in.own_team = 0;
    in.bonus_factor = 1.0f;
    return in;
}

// Score boxes come one per full hundred points, so 250 gives 2. The factor scales the bonus boxes
// as one sum and rounds up once: 3 x 0.3 = 0.9 gives 1, where rounding the 2 and the 1 apart would
// give 2. Rule flag 0x100 doubles the total, 7 to 14, before the limit of 12. With 0x300 a total
// of 5 also reaches 12, which doubling alone (10) would not. A factor that is negative or NaN
// costs the bonus boxes but leaves the score boxes.
TEST(CoopPrizePlan, BoxCountsByTable) {
    struct Case {
        const char* name;
        bool won, decided;
        uint32_t rule_flags;
        int32_t score;
        float factor;
        bool missing;
        int score_boxes, bonus_boxes, remaining;
    } cases[] = {
        {"lost, undecided: 2 + 1", false, false, 0, 0, 1.0f, false, 0, 3, 3},
        {"won, decided, score 250", true, true, 0, 250, 1.0f, false, 2, 5, 7},
        {"won 7 doubled to 14 is held at 12", true, true, 0x100, 250, 1.0f, false, 2, 5, 12},
        {"special double-up of 5 is held at 12", true, false, 0x300, 100, 1.0f, false, 1, 4, 12},
        {"factor 1.5 on 2 boxes", false, true, 0, 0, 1.5f, false, 0, 3, 3},
        {"factor 0.3 on 3 boxes rounds up", false, false, 0, 0, 0.3f, false, 0, 1, 1},
        {"negative factor: no bonus", true, false, 0, 300, -2.0f, false, 3, 0, 3},
        {"NaN factor: no bonus", true, false, 0, 300, std::numeric_limits<float>::quiet_NaN(), false, 3, 0, 3},
        {"no own player: nothing", true, true, 0x300, 900, 1.0f, true, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoopPrizeInputs in = won_inputs();
        // The own team stays 0, so winner 1 makes this a loss.
        if (!k.won) in.winner = 1;
        in.decided = k.decided;
        in.rule_flags = k.rule_flags;
        in.score_sum = k.score;
        in.bonus_factor = k.factor;
        in.own_missing = k.missing;
        const CoopPrizePlan p = coop_prize_plan(in);
        EXPECT_EQ(p.score_boxes, k.score_boxes);
        EXPECT_EQ(p.bonus_boxes, k.bonus_boxes);
        EXPECT_EQ(p.remaining, k.remaining);
    }
}

// The difficulty is held to 0..3 for choosing the table, but the union stamps look at the value as
// given: difficulty 5 still gets a table and no union stamps. With 0x400 set, a win at difficulty
// 3 gives 3 union stamps undecided, 6 decided and 9 when 0x800 and the 0x30 flags are set as well.
// Losing gives none, and neither does practice.
TEST(CoopPrizePlan, TableTierAndStampsByOutcome) {
    struct Case {
        const char* name;
        bool won, decided, void_result;
        uint32_t rule_flags, flow_flags;
        int play_type, difficulty;
        int table, tier, union_stamps;
        bool no_cube;
    } cases[] = {
        {"void", true, true, true, 0x400, 0, 1, 2, 18, 0, 6, false},
        {"practice: no chances", true, true, false, 0x8 | 0x400, 0, 1, 2, 4, 0, 0, false},
        {"lost at difficulty 2", false, false, false, 0x400, 0, 1, 2, 15, 2, 0, false},
        {"won, decided, special break at 3", true, true, false, 0x30 | 0xC00, 0, 1, 3, 20, 5, 9, false},
        {"won, break at 1", true, false, false, 0x10 | 0x400, 0, 1, 1, 14, 3, 2, false},
        {"won, decided at 0", true, true, false, 0x400, 0, 1, 0, 10, 1, 2, false},
        {"flow 0x10000 takes row 0", true, true, false, 0x400, 0x10000, 1, 3, 16, 3, 6, false},
        {"play type 4: class 0, no cubes", true, false, false, 0x400, 0, 4, 3, 9, 1, 3, true},
        {"flow 0x40: class 0, no cubes", true, false, false, 0, 0x40, 1, 2, 9, 1, 0, true},
        {"difficulty 5: held to 3, no union stamps", true, false, false, 0x400, 0, 1, 5, 22, 4, 0, false},
        {"difficulty -1: held to 0, no union stamps", true, false, false, 0x400, 0, 1, -1, 9, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoopPrizeInputs in = won_inputs();
        if (!k.won) in.winner = 1;
        in.decided = k.decided;
        in.void_result = k.void_result;
        in.rule_flags = k.rule_flags;
        in.flow_flags = k.flow_flags;
        in.play_type = k.play_type;
        in.difficulty = k.difficulty;
        // A nonzero order count in each case shows that the plan itself drops it when there are no
        // cubes. The union stamps are not dropped that way: the play type 4 row still expects 3.
        in.bonus_stamps[0] = 2;
        const CoopPrizePlan p = coop_prize_plan(in);
        EXPECT_EQ(p.table, k.table);
        EXPECT_EQ(p.tier, k.tier);
        EXPECT_EQ(p.union_stamps, k.union_stamps);
        EXPECT_EQ(bool(p.no_cube), k.no_cube);
        EXPECT_EQ(p.order_stamps, k.no_cube ? 0 : 2) << "no bonus stamps without cubes";
    }
}

// Fixture for the whole page. It supplies the shared work block, a fixed random seed and a full
// participation value, and its helpers set up a win, add boosts, sum the stock and step the page.
// Tests that alter the rule or the play type put them back themselves; the team changed by win()
// is restored in TearDown.
class CoopPrize : public ResultsFixture {
protected:
    std::unique_ptr<RsltWork> work = std::make_unique<RsltWork>();
    void SetUp() override {
        ResultsFixture::SetUp();
        *work = RsltWork{};
        work->mode = 9;
        // A fixed seed makes the prizes and cubes drawn from the game's generator the same on each
        // run.
        game_srand(11);
        // A player in the battle from start to end: the full bonus boxes.
        if (ScoreRecord* r = score_record(-2)) put_f32(r->result, 20, 1.0f);
    }
    // Stores the float's bit pattern in the result block, so 1.0f goes in as 0x3F800000 and not as
    // the integer 1. The memcpy reads the bits without breaking the aliasing rules.
    static void put_f32(uint8_t* p, int o, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        put32(p, o, int32_t(u));
    }
    int old_team = 0;
    // Stays null until win() has changed a team, which is how TearDown knows whether there is one
    // to restore.
    PlayerWork* own = nullptr;
    void TearDown() override {
        if (own) own->team = old_team;
        ResultsFixture::TearDown();
    }
    // Appends to the current player's boost list and advances its count. Entries add up across
    // calls, so a caller that wants one ticket alone has to empty the list first.
    void ticket(int kind, int value) {
        BoostList& b = pdata_current().boosts;
        BoostEntry& e = b.e[b.count++];
        e.type = 1;
        e.kind = uint8_t(kind);
        e.value = int16_t(value);
    }
    // Adds up the 35 little-endian 16-bit material counters, 0 to 34, in the stats block. Only the
    // total is compared, so a test need not know which materials were drawn.
    int stock_sum() {
        int n = 0;
        for (int m = 0; m <= 34; ++m) n += bytes::get_u16le(stats().b + kMaterialBlockOffset + 2 * m);
        return n;
    }
    int count(int32_t cue) { return int(sound.count(cue)); }
    // Makes the own side the winner by putting player 0 on team 0 and naming team 0 as winner. It
    // has to run before the page's begin, which builds the plan from this state. The old team is
    // kept for TearDown.
    void win() {
        PlayerWork* pw = get_player_work(0);
        ASSERT_NE(pw, nullptr);
        own = pw;
        old_team = pw->team;
        pw->team = 0;
        outcome.winner = 0;
    }
    // Steps the page until stop says so, the page reports it is done, or max_frames pass. The stop
    // test comes before the update, so a condition that already holds runs no frame. The frame
    // number given to stop starts at 0 again with each call, and the frame on which the page
    // finishes is not counted in the result.
    template <class Stop>
    int run(RsltModeCoopPrize& page, Stop stop, int max_frames = 4000) {
        int f = 0;
        for (; f < max_frames && !stop(page, f); ++f) {
            if (work->limit_frames > 0) --work->limit_frames;
            if (work->lock_frames > 0) --work->lock_frames;
            const bool done = page.update(work.get());
            // The button steps after the page, so the page sees the button as the previous frame
            // left it.
            rslt_button_update(&work->frame.next, work.get());
            if (done) break;
        }
        return f;
    }
};

TEST_F(CoopPrize, UnionCubeDrawByTable) {
    LotteryRecord rec[COOP_PRIZE_CELLS];
    // A refused draw must also leave the records alone, which the loop after these two calls
    // checks by their kind still being 0.
    EXPECT_FALSE(union_cube_draw(4, rec, 1.0f, false, false)) << "class above 3";
    EXPECT_FALSE(union_cube_draw(0, nullptr, 1.0f, false, false));
    for (const LotteryRecord& r : rec) EXPECT_EQ(r.cube_kind, 0);
    // The raw numbers scale from 0..32767 to a percentage: 9500 is 29 and 10160 is 31, either side
    // of the chance for class 3. A quarter of that chance lies below the 10 that 3300 gives. The
    // 50% ticket turns 25 into 37.5, which just beats the 36 of 11800. A chance of 0 must lose
    // even to draw 0, so the comparison has to be strict.
    struct Case {
        const char* name;
        int d;
        float factor;
        bool practice, reduced;
        int ticket;  // kind-3 boost value, -1 none
        int random;
        bool cubes;
    } cases[] = {
        {"class 3 at draw 29", 3, 1.0f, false, false, -1, 9500, true},
        {"class 3 at draw 31", 3, 1.0f, false, false, -1, 10160, false},
        {"reduced to a quarter", 3, 1.0f, false, true, -1, 3300, false},
        {"practice: none even at draw 0", 3, 1.0f, true, false, -1, 0, false},
        {"factor 0: none at draw 0", 2, 0.0f, false, false, -1, 0, false},
        {"ticket +50% raises 25 to 37.5", 1, 1.0f, false, false, 50, 11800, true},
        {"a huge ticket holds at 100", 0, 1.0f, false, false, 5000, 32767, true},
        {"class 0 gives kind 1 only", 0, 1.0f, false, false, -1, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this the ticket of one case would still count in the next.
        pdata_current().boosts = BoostList{};
        if (k.ticket >= 0) ticket(3, k.ticket);
        // 7 is no valid kind, so a record the draw forgets to write fails in both branches below.
        for (LotteryRecord& r : rec) r.cube_kind = 7;
        // The generator returns the same number on each call, so the cells of a case all win or
        // all lose together.
        ASSERT_TRUE(union_cube_draw(k.d, rec, k.factor, k.practice, k.reduced, [&] { return k.random; }));
        for (const LotteryRecord& r : rec) {
            if (k.cubes) {
                EXPECT_GE(r.cube_kind, 1);
                EXPECT_LE(r.cube_kind, 3);
                if (k.d == 0) {
                    EXPECT_EQ(r.cube_kind, 1);
                }
            } else {
                EXPECT_EQ(r.cube_kind, 0);
            }
        }
    }
}

// However the page ends, what was won must arrive: end pays the boxes that were not opened yet,
// and must not pay again those that were. A stop_frame of -1 never matches, since frames count
// from 0, and a stop_page of 99 is never reached, so each case stops on one condition.
TEST_F(CoopPrize, EarnedBoxesReachTheStockOnceHoweverThePageEnds) {
    struct Case {
        const char* name;
        int stop_page;
        int stop_frame;
    } cases[] = {
        {"nobody touches: opened after 11 s", 3, -1},
        {"the task exits during the show", 99, 3},
        {"the task exits during the picks", 1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int before = stock_sum();
        auto page = std::make_unique<RsltModeCoopPrize>();
        page->begin(work.get());
        const int earned = page->plan.remaining;
        ASSERT_GT(earned, 0);
        int quantities = 0;
        // The earned boxes are the first cells of the array. A box can hold more than one piece,
        // so the pieces are summed here for the stock, while adds counts boxes.
        for (int i = 0; i < earned; ++i) quantities += page->cells[i].quantity;
        run(*page, [&](const RsltModeCoopPrize& p, int f) { return p.page >= k.stop_page || f == k.stop_frame; });
        page->end(work.get());
        EXPECT_EQ(page->adds, earned);
        EXPECT_EQ(page->remaining, 0);
        // The stock keeps growing from case to case, so only the difference from this case's start
        // is compared.
        EXPECT_EQ(stock_sum() - before, quantities);
    }
}

TEST_F(CoopPrize, AutomaticOpeningPlaysOneGradeCueAndCubeStampsFollowTheBoxes) {
    auto page = std::make_unique<RsltModeCoopPrize>();
    page->begin(work.get());
    ASSERT_GE(page->plan.remaining, 2);
    ASSERT_FALSE(page->plan.no_cube);
    // Replaces the random cubes with known ones: 3 from cell 0 and 1 from cell 1 make the 4 stamps
    // expected below.
    for (CoopPrizeCell& c : page->cells) c.cube = 0;
    page->cells[0].cube = 3;
    page->cells[1].cube = 1;
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page >= 2; });
    ASSERT_EQ(page->page, 2) << "11 s without a touch";
    // Drops the cues of the show and the wait, so the counts below cover the opening alone.
    sound.clear();
    page->update(work.get());  // the pass that opens every box
    // Cell 0's three stamps are 5 frames apart; cell 1's follow after 5 x 3 + 5 frames.
    EXPECT_EQ(page->cells[1].cube_delay - page->cells[0].cube_delay, 20);
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page >= 3; });
    int grade_cues = 0;
    // Counts the cues that match one of the seven grades. Many boxes open in one pass, and still a
    // single grade cue may sound.
    for (int c : sound.cues())
        for (int g = 1; g <= 7; ++g) grade_cues += c == prize_grade_cue(g);
    EXPECT_EQ(grade_cues, 1);
    int issued = 0;
    // Bonus stamps use the same records and are left out, so this counts just the stamps that came
    // from cubes.
    for (const StampRecord& r : page->card.rec) issued += r.in_use && !r.bonus;
    EXPECT_EQ(issued, 4);
    EXPECT_EQ(page->card.card_slot, 4);
    // The frame limit ends the wait if a cue never comes, and the check on cube_cues then fails at
    // once.
    run(*page, [](const RsltModeCoopPrize& p, int f) { return p.cube_cues >= 2 || f > 100; });
    EXPECT_EQ(page->cube_cues, 2);
    EXPECT_EQ(count(0x10450), 1) << "kind 3";
    EXPECT_EQ(count(0x1044A), 1) << "kind 1";
    page->end(work.get());
}

TEST_F(CoopPrize, CardAtSlotSevenWithThreeUnionStampsCompletesAndPaysOnce) {
    win();
    battle_setup().rule.flags = 0x400;
    battle_setup().rule.difficulty = 2;
    stats().b[STAMP_PROGRESS_BYTE] = 7;
    auto page = std::make_unique<RsltModeCoopPrize>();
    page->begin(work.get());
    ASSERT_TRUE(page->plan.union_chance);
    ASSERT_EQ(page->plan.union_stamps, 3);
    // With no cubes in the boxes only the union stamps move the card, so 7 + 3 fills its ten slots
    // exactly.
    for (CoopPrizeCell& c : page->cells) c.cube = 0;
    int statics = 0;
    for (const StampRecord& r : page->card.rec) statics += r.in_use && r.done;
    EXPECT_EQ(statics, 7) << "the slots stamped in earlier plays";
    // Stops as the reward page opens: the card has already gone back to slot 0, but its reward is
    // still pending. The next run lets the page pay it.
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page >= 6; });
    EXPECT_EQ(page->card.pending, 1);
    EXPECT_EQ(page->card.card_slot, 0);
    EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], 0);
    EXPECT_EQ(count(0x104FC), 1) << "the union chance banner";
    EXPECT_EQ(count(0x1044D), 1) << "the card completes once";
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page >= 7; });
    EXPECT_EQ(page->page, 7);
    EXPECT_EQ(page->rewards_paid, 1);
    EXPECT_EQ(page->card.pending, 0);
    page->end(work.get());
    EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], 0) << "the end stores nothing twice";
    battle_setup().rule.flags = 0;
    battle_setup().rule.difficulty = 0;
}

TEST_F(CoopPrize, SkippedBonusStampsLandAtOnceWithOneLandingCue) {
    win();
    battle_setup().rule.flags = 0x400;
    battle_setup().rule.difficulty = 1;
    ScoreRecord* rec = score_record(-2);
    ASSERT_NE(rec, nullptr);
    // The order, difficulty and rare-boss stamps of the co-operative record in the result block.
    put32(rec->result, 180, 1);
    put32(rec->result, 184, 1);
    put32(rec->result, 188, 2);
    auto page = std::make_unique<RsltModeCoopPrize>();
    page->begin(work.get());
    ASSERT_EQ(page->plan.union_stamps, 2);
    for (CoopPrizeCell& c : page->cells) c.cube = 0;
    // Goes on until the union-chance banner is showing, with the bonus stamps still to land, so
    // that the skip has something to skip.
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page >= 4 && p.sub >= 3; });
    ASSERT_EQ(page->page, 4);
    sound.clear();
    work->frame.next.state = 3;  // the next button during the union-chance banner
    page->update(work.get());
    EXPECT_EQ(page->sub, 14);
    EXPECT_EQ(count(0x1044C), 1) << "one landing cue for all";
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page != 4; });
    EXPECT_EQ(page->card.card_slot, 6) << "2 union + 1 order + 1 difficulty + 2 rare boss";
    EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], 6);
    page->end(work.get());
    battle_setup().rule.flags = 0;
    battle_setup().rule.difficulty = 0;
}

// With play type 4 the stored slot 5 is neither drawn as stamps nor changed. The page goes from 4
// straight to 8, so the card reward page is passed over as well.
TEST_F(CoopPrize, NoCubeScreenHasNoStaticStampsButKeepsItsSlot) {
    game_flow().play_type = 4;
    stats().b[STAMP_PROGRESS_BYTE] = 5;
    auto page = std::make_unique<RsltModeCoopPrize>();
    page->begin(work.get());
    EXPECT_TRUE(page->plan.no_cube);
    int in_use = 0;
    for (const StampRecord& r : page->card.rec) in_use += r.in_use;
    EXPECT_EQ(in_use, 0);
    for (const CoopPrizeCell& c : page->cells) EXPECT_EQ(c.cube, 0);
    run(*page, [](const RsltModeCoopPrize& p, int) { return p.page > 4; });
    EXPECT_EQ(page->page, 8) << "play type 4 skips the chip panel";
    EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], 5);
    page->end(work.get());
    game_flow().play_type = 1;
}

// The progress byte holds the slot in its ones and the unpaid rewards in its tens. From 2, three
// union stamps give 5. From 7 they complete the card, and leaving before payment stores 10: one
// reward, slot 0. The 17 is slot 7 with one reward owed; three stamps complete a second card, and
// 0 shows that both rewards were settled.
TEST_F(CoopPrize, StampsAndCardRewardsSurviveAnEarlyExit) {
    struct Case {
        const char* name;
        int progress;    // stamp progress byte at begin
        int stop_page;   // the task exits once the page reaches it (0: on the first frame)
        int stored;      // the byte after the exit
    } cases[] = {
        {"exit on the first frame: the union stamps still land", 2, 0, 5},
        {"exit as the card reward opens: the reward is kept", 7, 6, 10},
        {"an unpaid reward from an earlier exit is paid and cleared", 17, 7, 0},
    };
    win();
    battle_setup().rule.flags = 0x400;
    battle_setup().rule.difficulty = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        stats().b[STAMP_PROGRESS_BYTE] = uint8_t(k.progress);
        auto page = std::make_unique<RsltModeCoopPrize>();
        page->begin(work.get());
        for (CoopPrizeCell& c : page->cells) c.cube = 0;
        // For stop_page 0 no update runs at all: end follows begin directly and has to land the
        // stamps by itself.
        if (k.stop_page > 0) run(*page, [&](const RsltModeCoopPrize& p, int) { return p.page >= k.stop_page; });
        page->end(work.get());
        EXPECT_EQ(stats().b[STAMP_PROGRESS_BYTE], k.stored);
    }
    battle_setup().rule.flags = 0;
    battle_setup().rule.difficulty = 0;
}

// The co-operative record as the scoring wrote it: the participation scales the bonus boxes
// (rounded up) and the three bonus stamp counts follow the order value.
TEST_F(CoopPrize, BonusFactorAndStampsComeFromTheScoreRecord) {
    // A win that is not decided gives 4 bonus boxes, the figure the participation scales below:
    // 0.5 leaves 2 and 0.0 leaves none.
    win();
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    struct Case {
        float participation;
        int32_t stamps[3];
    } cases[] = {{1.0f, {2, 0, 3}}, {0.5f, {0, 2, 0}}, {0.0f, {-4, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.participation);
        put_f32(r->result, 20, c.participation);
        for (int k = 0; k < 3; ++k) put32(r->result, 180 + 4 * k, c.stamps[k]);
        const CoopPrizeInputs in = coop_prize_inputs();
        EXPECT_FLOAT_EQ(in.bonus_factor, c.participation);
        // The inputs carry the record's counts unchanged, even -4; it is the plan that holds them
        // at 0.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(in.bonus_stamps[k], c.stamps[k]) << k;
        const CoopPrizePlan p = coop_prize_plan(in);
        EXPECT_EQ(p.bonus_boxes, int(std::ceil(4 * c.participation)));
        EXPECT_EQ(p.order_stamps, std::max(c.stamps[0], 0)) << "a negative count gives no stamps";
        EXPECT_EQ(p.rare_stamps, c.stamps[2]);
    }
    // SetUp rewrites the participation but not these counts, so they are cleared here to keep
    // stamps out of later tests.
    for (int k = 0; k < 3; ++k) put32(r->result, 180 + 4 * k, 0);
}

}  // namespace

// The counters' and card rewards' figures the page draws are in the co-operative art (sprite
// bank 135), each the figure it stands for; outside their ranges no sprite is named.
TEST(CoopPrizeArt, CounterAndRewardFiguresHaveTheirGlyphs) {
    for (int style = 0; style < 2; ++style) {
        // The sprite id has the bank in its upper 16 bits and the glyph's index in the lower 16.
        // Looking the glyph up by that index proves that the id shows the right figure, not merely
        // that it exists.
        for (int d = 0; d <= 9; ++d) {
            const uint32_t id = coop_prize_digit_sprite(style, d);
            EXPECT_EQ(id >> 16, 0x87u) << style << " " << d;
            const char* g = rslt_art_coop_glyph(int(id & 0xFFFF));
            ASSERT_NE(g, nullptr) << style << " " << d;
            EXPECT_EQ(std::string(g), std::to_string(d));
        }
        // Reward figures go only from 0 to 4, unlike the counters' 0 to 9, so 5 and -1 must give
        // 0, the id for no sprite.
        for (int n = 0; n <= 4; ++n) {
            const uint32_t id = coop_prize_reward_sprite(style, n);
            const char* g = rslt_art_coop_glyph(int(id & 0xFFFF));
            ASSERT_NE(g, nullptr) << style << " " << n;
            EXPECT_EQ(std::string(g), std::to_string(n));
        }
        EXPECT_EQ(coop_prize_digit_sprite(style, 10), 0u);
        EXPECT_EQ(coop_prize_reward_sprite(style, 5), 0u);
        EXPECT_EQ(coop_prize_reward_sprite(style, -1), 0u);
    }
    EXPECT_EQ(coop_prize_digit_sprite(2, 0), 0u);
}
