// The info panels and the seed award window, without art: missing layouts count as
// finished, so a panel runs on its timers, its skip and its data alone.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/rand.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/popup.h"
#include "customize/title_pick.h"
#include "customize/cstm_records.h"
#include "support/chip_rows.h"
#include "customize/cstm_nodes.h"
#include "result/results/rslt_info.h"
#include "score/score_event_report.h"
#include "rslt_fixture.h"
#include "score/score_box.h"
#include "score/score_tables.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

using namespace bytes;

namespace {

// Runs the info panels one at a time without the results task. A test writes what scoring would
// leave into the score record, calls begin() on a panel, steps it with run() and calls end(), then
// checks the player's stats block, the requested cues and the panel's own fields. The score record
// outlives a test, so it is emptied on the way in and on the way out. Derived fixtures add a
// customise table, an event with a clock or a bonus list. Sprite, gauge and message functions are
// checked from tables without a fixture, and the automatic title is tested on item sets of its
// own.
class Panels : public ResultsFixture {
protected:
    SeedAwardList awards;
    RsltRankingRecord ranking;
    // The seed window's grade cues.
    int grade_cues() { return sound.count(0x106AB) + sound.count(0x106AC); }

    void SetUp() override {
        ResultsFixture::SetUp();
        // The card data and scoring each hold a limit of their own, and both are set to 3000. The
        // capped totals expected below, such as 2990 + 25 shown as 3000, rest on this number.
        cardimpl::pdata_set_seed_limit(3000);
        score_set_seed_limits(3000, 31);
        // Has to pass before clear_block(), which reaches the record through rec() and would
        // dereference null.
        ASSERT_NE(score_record(-2), nullptr);
        clear_block();
    }
    void TearDown() override {
        clear_block();
        ResultsFixture::TearDown();
    }
    // This cabinet's score record, where scoring leaves what the panels show.
    ScoreRecord& rec() { return *score_record(-2); }
    // An empty first-win row has seed -1, not 0, with quantity 0. The award and result blocks are
    // zeroed whole, so a test sees only what it puts in afterwards.
    void clear_block() {
        ScoreRecord& r = rec();
        r.chip_points = r.individual_score = 0;
        r.daily_bonus = r.class_bonus = r.difficulty_bonus = 0;
        r.first_win[0][0] = r.first_win[1][0] = -1;
        r.first_win[0][1] = r.first_win[1][1] = 0;
        r.play_bonus = 0;
        r.play_bonus_count = 0;
        std::fill(std::begin(r.play_bonus_ids), std::end(r.play_bonus_ids), uint16_t(0));
        std::fill(std::begin(r.happenings), std::end(r.happenings), 0);
        r.penalty_warnings = 0;
        r.penalty_stop = 0;
        std::fill(std::begin(r.reward_predraw), std::end(r.reward_predraw), uint8_t(0));
        std::fill(std::begin(r.result), std::end(r.result), uint8_t(0));
    }
    void first_win(int i, int seed, int quantity) {
        rec().first_win[i][0] = int16_t(seed);
        rec().first_win[i][1] = int16_t(quantity);
    }
    // The award list as scoring lays out its 84-byte reward block: the count, then ten
    // entries {shown grade at byte 1, skip flag at byte 3, seed, quantity}.
    void put_awards() {
        // Entry i starts at byte 4 + 8 * i, so the tenth ends exactly at 84. The count is written
        // unchecked while the loop stays at ten, which lets a test store a broken count without
        // writing past the block. A grade word of 0x01000002 becomes grade byte 2 and skip flag 1.
        uint8_t* b = rec().reward_predraw;
        put_u32le(b, uint32_t(awards.count));
        for (int i = 0; i < 10; ++i) {
            uint8_t* e = b + 4 + 8 * i;
            e[1] = uint8_t(awards.e[i].grade_word);
            e[3] = (awards.e[i].grade_word >> 24) ? 1 : 0;
            put_u16le(e + 4, uint16_t(awards.e[i].seed));
            put_u16le(e + 6, uint16_t(awards.e[i].quantity));
        }
    }
    // The ranking fields of the 392-byte result block.
    void put_ranking() {
        // The panel reads this block and not the ranking struct, so put_ranking() has to be called
        // again after each change of a field and before begin(). Bytes 348 to 375 are seven 4-byte
        // fields in a row; the two flags are single bytes at 378 and 379.
        uint8_t* b = rec().result;
        put_u16le(b + 344, ranking.event_id);
        put_u32le(b + 348, uint32_t(ranking.slot));
        put_u32le(b + 352, uint32_t(ranking.cp));
        put_u32le(b + 356, uint32_t(ranking.bo));
        put_f32le(b + 360, ranking.ba);
        put_u32le(b + 364, uint32_t(ranking.change));
        put_u32le(b + 368, ranking.new_total);
        put_u32le(b + 372, ranking.prev_total);
        put_u32le(b + 116, ranking.revenge);
        put_u32le(b + 120, ranking.combo);
        b[378] = ranking.mvp;
        b[379] = ranking.in_slot;
    }
    int seeds(int id) { return get_u16le(stats().b + kMaterialBlockOffset + 2 * id); }
    void set_seeds(int id, int n) { put_u16le(stats().b + kMaterialBlockOffset + 2 * id, uint16_t(n)); }
    // Builds the grade word the way the block needs it: the grade less one in the low byte,
    // because the window's tables count grades from 0, and the skip mark in the top byte.
    static SeedAwardEntry entry(int seed, int q, bool skip = false) {
        SeedAwardEntry e;
        e.seed = int16_t(seed);
        e.quantity = int16_t(q);
        e.grade_word = uint32_t(seed_grade(seed) - 1) | (skip ? 0x01000000u : 0u);
        return e;
    }
    // Runs a panel from its start until done (or the frame limit); returns the frames taken.
    template <class P>
    int run(P& p, int limit = 2000, int exit_at = -1) {
        // State 1 starts the panel. The exit test comes before the update, so exit_at 1 means
        // exactly one update was made, and a result of 0 means the panel finished on its first
        // one. The popup is stepped ahead of the panel, which then sees the notice as it stands in
        // this frame.
        p.state = 1;
        for (int f = 0; f < limit; ++f) {
            if (f == exit_at) return f;
            popup_task_update();
            const bool done = p.update();
            sound.take();  // the sound layer's step of the frame
            if (done) return f;
        }
        // Reaching the limit is reported as -1 so that a panel that never finishes cannot be
        // mistaken for one that took many frames.
        return -1;
    }
};

// ---- seed award window ----

TEST_F(Panels, SeedWindowBoxesByCountAndVariant) {
    struct Case {
        int boxes;
        bool opens;
    };
    for (const Case& k : {Case{0, false}, Case{5, true}, Case{6, true}, Case{7, true}, Case{10, true}}) {
        SCOPED_TRACE(k.boxes);
        SeedAwardWindow w;
        seed_window_construct(&w);
        seed_window_begin(&w);
        EXPECT_EQ(w.column_class, 4) << "no seed above grade 4 is enabled by default";
        SeedAwardList list;
        list.count = k.boxes;
        // The seeds cycle through 29, 30 and 31 and the quantities start at 1, so no entry is
        // refused for its id or for an amount of zero and the box count equals the list's count.
        for (int i = 0; i < k.boxes; ++i) list.e[i] = entry(29 + i % 3, 1 + i);
        seed_window_show_list(&w, list, 0);
        EXPECT_EQ(w.state != 0, k.opens);
        EXPECT_EQ(w.box_count, k.boxes);
        // Boxes beyond the count never hold the window open.
        for (int i = k.boxes; i < 10; ++i) EXPECT_TRUE(w.boxes[i].finished);
        seed_window_end(&w);
    }
}

// Skipping before the boxes appear reveals them all at once with one grade cue for the best;
// the window closes afterwards and its totals show only what fits under the holding limit.
TEST_F(Panels, SeedWindowSkipRevealsAllWithOneCueAndShowsTheLimit) {
    set_seeds(29, 2990);  // 10 below the limit
    set_seeds(30, 3000);  // at the limit
    SeedAwardWindow w;
    seed_window_construct(&w);
    seed_window_begin(&w);
    SeedAwardList list;
    list.count = 3;
    list.e[0] = entry(29, 25);
    list.e[1] = entry(30, 5);
    list.e[2] = entry(31, 4);
    seed_window_show_list(&w, list, 0);
    ASSERT_EQ(w.state, 1);
    // The window's totals are indexed by grade less one, not by seed id.
    const int g29 = seed_grade(29) - 1, g30 = seed_grade(30) - 1;
    EXPECT_EQ(w.total_red[g30], 1) << "a total already at the limit is red";
    seed_window_update(&w);  // first frame
    w.hold = 0;              // the ten-second hold has run out: skip
    seed_window_update(&w);
    EXPECT_EQ(grade_cues(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.boxes[i].added);
    // 2990 + 25 would be 3015. Only 10 of the 25 fit under 3000, so the plus figure reads 10,
    // turns red and the total stops at 3000.
    EXPECT_EQ(w.shown_plus[g29], 10) << "only the part that fits is shown";
    EXPECT_EQ(w.plus_red[g29], 1);
    EXPECT_EQ(w.shown_total[g29], 3000);
    int frames = 0;
    while (w.state != 0 && frames < 100) seed_window_update(&w), ++frames;
    EXPECT_EQ(w.state, 0);
    // Counted again after closing: the skip played the one cue for all three boxes, and the frames
    // that close the window must not add another.
    EXPECT_EQ(grade_cues(), 1);
    EXPECT_EQ(seeds(29), 2990) << "the window is a display only";
    seed_window_end(&w);
}

// Kind 3 is the first pair alone, 4 both pairs and 5 the second alone, since seed 28 in {28, 2} is
// refused. A zero amount and seed 35 are refused as well, so the last case has nothing left and
// the window stays shut.
TEST_F(Panels, SeedWindowPairsChooseTheTitleKind) {
    struct Case {
        SeedPair a, b;
        int kind;  // -1: nothing opens
    };
    const Case cases[] = {
        {{29, 2}, {-1, 0}, 3}, {{29, 2}, {30, 1}, 4}, {{28, 2}, {30, 1}, 5}, {{29, 0}, {35, 3}, -1},
    };
    for (const Case& k : cases) {
        SeedAwardWindow w;
        seed_window_construct(&w);
        seed_window_begin(&w);
        seed_window_show_pair(&w, k.a, k.b);
        if (k.kind < 0) EXPECT_EQ(w.state, 0);
        else EXPECT_EQ(w.title_kind, k.kind);
        seed_window_end(&w);
    }
}

// An ended event's rewards: a ranking event shows the periods' awards it took part in (and opens
// even without one), another event its two rewards (nothing without one); the counts shown
// start from the result's own counts, and the window is forwarded only with both a window and
// a result.
TEST_F(Panels, SeedWindowShowsAnEventResult) {
    struct Case {
        const char* name;
        uint16_t code;
        EventReportRow periods[3];  // valid, score, place, seed, amount, ribbon, tier
        int16_t ids[2], amounts[2];
        int boxes, kind;  // kind -1: nothing opens
    };
    // In the first case the middle period has valid 0, which leaves two boxes. The second case
    // loses all three rows, to seeds 28 and 35 and to an amount of 0, yet still opens because it
    // is a ranking event. For the other events seed 40 and zero amounts drop out in the same way,
    // and with nothing left the window stays closed.
    const Case cases[] = {
        {"ranking: two periods taken part in", 0x5001, {{1, 0, 0, 29, 2, -1, 0}, {0, 0, 0, 30, 1, -1, 0}, {1, 0, 0, 31, 3, -1, 0}},
         {0, 0}, {0, 0}, 2, 7},
        {"ranking: bad ids and a zero amount, opens empty", 0x5002, {{1, 0, 0, 28, 2, -1, 0}, {1, 0, 0, 35, 1, -1, 0}, {1, 0, 0, 30, 0, -1, 0}},
         {0, 0}, {0, 0}, 0, 7},
        {"other event: one usable reward", 0x1003, {}, {29, 40}, {4, 1}, 1, 1},
        {"other event: none usable", 0x2003, {}, {29, 30}, {0, 0}, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EventReport r;
        r.event_code = k.code;
        for (int i = 0; i < 3; ++i) r.rows[i] = k.periods[i];
        r.reward_a[0] = k.ids[0], r.reward_a[1] = k.amounts[0];
        r.reward_b[0] = k.ids[1], r.reward_b[1] = k.amounts[1];
        // 77 is put only into the report and not into the player's stats, so finding it in the
        // shown total tells which of the two the window read.
        r.materials[29] = 77;
        SeedAwardWindow* w = nullptr;
        ASSERT_TRUE(seed_window_create(&w));
        seed_window_forward(&w, &r);
        EXPECT_EQ(w->box_count, k.boxes);
        if (k.kind < 0) {
            EXPECT_EQ(w->state, 0);
        } else {
            EXPECT_NE(w->state, 0);
            EXPECT_EQ(w->title_kind, k.kind);
            EXPECT_EQ(w->shown_total[seed_grade(29) - 1], 77);
        }
        // The window was allocated by seed_window_create and belongs to the test. Ending and
        // destroying still work on the object, so the delete has to come last.
        seed_window_end(w);
        seed_window_destroy(w);
        delete w;
    }
    SeedAwardWindow* none = nullptr;
    // Both forms of a missing window are tried, a pointer to null and a null pointer. Forwarding
    // must accept either and must not create a window itself.
    seed_window_forward(&none, nullptr);
    seed_window_forward(nullptr, nullptr);
    EXPECT_EQ(none, nullptr);
}

// ---- token battle and first-win bonus ----

TEST_F(Panels, TokenAwardsAreCappedAtTheLimitAndWrittenOnce) {
    set_seeds(29, 2995);
    awards.count = 4;
    awards.e[0] = entry(29, 8);
    awards.e[1] = entry(30, 3);
    awards.e[2] = entry(31, 1);
    awards.e[3] = entry(30, 50, true);  // skipped
    put_awards();
    struct Case {
        const char* name;
        int exit_at;  // -1 runs to the end
    };
    // With the exit the panel gets a single update, so end() has to write what the display had not
    // reached. In the full run end() must not add the awards again. Both ways give the same
    // totals: 2995 + 8 held to 3000, 0 + 3 and 0 + 1, with the skipped 50 left out.
    for (const Case& k : {Case{"runs to the end", -1}, Case{"task exits on the first frame", 1}}) {
        SCOPED_TRACE(k.name);
        // The counts are set back for each case; otherwise seed 30 would carry its 3 over and read
        // 6 in the second one.
        set_seeds(29, 2995);
        set_seeds(30, 0);
        set_seeds(31, 0);
        card.mark();
        card.mark();  // what the page stores from here
        RsltTokenBattleInfo p;
        p.begin();
        run(p, 2000, k.exit_at);
        p.end();
        EXPECT_TRUE(card.stats_changed());
        EXPECT_EQ(seeds(29), 3000);
        EXPECT_EQ(seeds(30), 3);
        EXPECT_EQ(seeds(31), 1);
    }
}

// An empty list has to end on the first update, and end() must not store a block that did not
// change.
TEST_F(Panels, TokenPanelWithoutAwardsWritesNothing) {
    awards.count = 0;
    put_awards();
    card.mark();  // what the page stores from here
    RsltTokenBattleInfo p;
    p.begin();
    EXPECT_EQ(run(p), 0);
    p.end();
    EXPECT_FALSE(card.stats_changed());
}

TEST_F(Panels, TokenListWithBadIdsAndGradesIsRefused) {
    awards.count = 40;  // held to 10
    awards.e[0] = entry(29, 1);
    awards.e[1].seed = 200;
    awards.e[1].quantity = 5;
    awards.e[2] = entry(30, 1);
    awards.e[2].grade_word = 9;  // grade index outside the table
    put_awards();
    card.mark();  // what the page stores from here
    RsltTokenBattleInfo p;
    p.begin();
    p.state = 1;
    p.update();
    // Only entry 0 survives: id 200 and grade index 9 are refused, and the unfilled entries up to
    // the tenth open no box either.
    EXPECT_EQ(p.window.box_count, 1);
    p.end();
}

// The counters are single bytes, so one step past 255 would wrap to 0. The first round takes 254
// to 255 and the second leaves it there. The seeds have no such stop at this height: two rounds of
// 2 give 4.
TEST_F(Panels, FirstWinCountersStopAt255) {
    first_win(0, 29, 2);
    first_win(1, 30, 0);  // not shown, still counted
    stats().b[rsltstats::FIRST_WIN] = 254;
    stats().b[rsltstats::FIRST_WIN + 1] = 255;
    for (int round = 0; round < 2; ++round) {
        card.mark();  // what the page stores from here
        RsltFirstWinBonusInfo p;
        p.begin();
        run(p);
        p.end();
    }
    EXPECT_EQ(stats().b[rsltstats::FIRST_WIN], 255);
    EXPECT_EQ(stats().b[rsltstats::FIRST_WIN + 1], 255);
    EXPECT_EQ(seeds(29), 4);
    EXPECT_TRUE(card.stats_changed());
}

TEST_F(Panels, FirstWinExitedOnItsFirstFrameStillWritesOnce) {
    first_win(0, 29, 2);
    card.mark();  // what the page stores from here
    RsltFirstWinBonusInfo p;
    p.begin();
    run(p, 2000, 1);
    p.end();
    // The second end() is deliberate: the bonus may be written only once, so the seeds must read 2
    // and not 4.
    p.end();
    EXPECT_TRUE(card.stats_changed());
    EXPECT_EQ(seeds(29), 2);
}

// ---- warning ----

TEST_F(Panels, WarningsByCountAndThreshold) {
    popup_task_open();
    struct Case {
        const char* name;
        int warnings, accumulated;
        bool severe_mark;
        int shown;  // -1 none, 0 ordinary, 1 severe
    };
    // The accumulated count alone shows nothing, as the 5 in the first case tells; a warning from
    // this battle is needed as well. With one, a total of 2 gives the ordinary notice and 3 the
    // severe one. The severe mark needs neither number.
    const Case cases[] = {
        {"no warning", 0, 5, false, -1},
        {"2 of 3", 1, 2, false, 0},
        {"3 of 3", 1, 3, false, 1},
        {"severe mark alone", 0, 0, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rec().penalty_warnings = k.warnings;
        rec().penalty_stop = k.severe_mark;
        pdata_misconduct_count() = k.accumulated;
        card.mark();  // what the page stores from here
        RsltWarningInfo p;
        p.begin();
        // Panels that show nothing return 0 here, and a notice that never closed would return -1,
        // so the checks on frames cover both ends.
        const int frames = run(p, 1000);
        EXPECT_GE(frames, 0) << "the notice closes by itself";
        if (k.shown < 0) {
            EXPECT_EQ(frames, 0);
            EXPECT_EQ(p.notice_flags, 0u);
        } else {
            EXPECT_EQ(p.notice_flags, k.shown ? 0x2101u : 0x1101u);
            EXPECT_GE(frames, 250) << "held by the notice's five seconds";
        }
        // The panel lets go of its notice when it finishes, before end() is called, so no pointer
        // to a closed popup stays behind.
        EXPECT_EQ(p.notice, nullptr);
        p.end();
    }
    popup_task_close();
}

// ---- chip development ----

class ChipPanel : public Panels {
protected:
    // Installs three chips, 100 to 102, that cost 100 points each. Their own_index values 10, 11
    // and 12 differ, so granting one chip does not mark another as owned.
    void SetUp() override {
        Panels::SetUp();
        CustomTableImage t;
        for (uint32_t id : {100u, 101u, 102u}) {
            CustomItem it;
            it.id = id;
            it.kind_word = CSTM_KIND_CHIP;
            it.cond.key_value = 100;  // development cost
            it.own_index = uint16_t(id - 90);
            std::snprintf(it.name, sizeof it.name, "CHIP_%u", id);
            t.items.push_back(it);
        }
        ASSERT_TRUE(cstm_table_install(t));
    }
    void TearDown() override {
        cstm_table_release();
        Panels::TearDown();
    }
    // Four 16-bit cells side by side: the points so far, the chip in development, the next chip
    // and the one after it. A finished chip moves the last two forward by one place.
    void queue(int points, int chip, int next, int after) {
        put_u16le(stats().b + 980, uint16_t(points));
        put_u16le(stats().b + 982, uint16_t(chip));
        put_u16le(stats().b + 984, uint16_t(next));
        put_u16le(stats().b + 986, uint16_t(after));
    }
};

// Each kind has its own run of digits. For kind 0 the zero is 0x7C0037, so 120 gives 0x38, 0x39,
// 0x37 in the low byte, and values above 9999 show four nines. Kind 1 fills from the fourth place
// backwards. Kind 2 is stored units first: 45 gives the 5, then the 4, then the sign 0x7C002C.
TEST(ChipPanelDigits, SpritesByTable) {
    struct Case {
        const char* name;
        int kind, value;
        uint32_t want[5];
    } cases[] = {
        {"need 120, left-aligned", 0, 120, {0x7C0038, 0x7C0039, 0x7C0037, 0, 0}},
        {"need above 9999 held", 0, 123456, {0x7C0040, 0x7C0040, 0x7C0040, 0x7C0040, 0}},
        {"shown 7, right-aligned", 1, 7, {0, 0, 0, 0x7C0034, 0}},
        {"shown below 0 as 0", 1, -3, {0, 0, 0, 0x7C002D, 0}},
        {"gain 45: the sign, then the digits, last to node 1", 2, 45, {0x7C0027, 0x7C0026, 0x7C002C, 0, 0}},
        {"gain 0", 2, 0, {0x7C0022, 0x7C002C, 0, 0, 0}},
        {"unknown kind", 3, 5, {0, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The array starts uninitialised and all five places are compared, so the function has to
        // write 0 into the places it does not use, also for an unknown kind.
        uint32_t out[5];
        chip_digit_sprites(k.kind, k.value, out);
        for (int n = 0; n < 5; ++n) EXPECT_EQ(out[n], k.want[n]) << n;
    }
}

// The chip's type icon and the next chip's form come from the customise table's type icons; a
// chip the table does not know draws nothing, and a type beyond the icons reads as type 0.
TEST(ChipPanelIcons, TypeIconsByTable) {
    // Chip 5 has a type far beyond the icons and must fall back to type 0. Chips 12 and 400 are
    // absent from the table and must give 0.
    chip_table_use({{.chip = 3, .type = 3}, {.chip = 5, .type = 200}});
    struct Case {
        uintptr_t chip;
        bool next;
        uint32_t want;
    } cases[] = {
        {3, false, uint32_t(cstm_chip_type_sprite(3, false))}, {3, true, uint32_t(cstm_chip_type_sprite(3, true))},
        {5, false, uint32_t(std::max(cstm_chip_type_sprite(0, false), 0))}, {12, false, 0}, {400, true, 0},
    };
    // The expected value for type 0 is held at 0 from below, because the sprite lookup may answer
    // with a negative number while the icon function reports "nothing to draw" as 0.
    for (const Case& c : cases) EXPECT_EQ(chip_type_icon_sprite(c.chip, c.next), c.want) << c.chip << c.next;
    EXPECT_NE(chip_type_icon_sprite(3, false), chip_type_icon_sprite(3, true));
    chip_table_free();
}

TEST_F(ChipPanel, DevelopmentByTable) {
    struct Case {
        const char* name;
        int points, gain, next, after;
        int press_at;  // frame of a skip (-1 none)
        int want_points, want_chip, want_next;
        bool granted;
        bool ticks;
    };
    // A chip needs 100 points. 60 + 40 meets that exactly and leaves 0; 90 + 50 is 140, and the 40
    // above the need are not carried to the next chip. 10 + 20 falls short, so the chip stays in
    // place with 30 points, even though the skip comes while the figure is still counting.
    const Case cases[] = {
        {"gain 0", 40, 0, 101, 102, -1, 40, 100, 101, false, false},
        {"exactly the need", 60, 40, 101, 102, -1, 0, 101, 102, true, true},
        {"surplus is lost", 90, 50, 101, 102, -1, 0, 101, 102, true, true},
        {"no next chip", 90, 50, 0, 0, -1, 0, 0, 0, true, true},
        {"OK mid count-up", 10, 20, 101, 0, 3, 30, 100, 101, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        queue(k.points, 100, k.next, k.after);
        rec().chip_points = k.gain;
        card.mark();
        // Items and cues are emptied for each case, since a chip granted or a tick played in an
        // earlier one would satisfy the checks below.
        card.items = CustomItemWork{};
        sound.clear();
        card.mark();  // what the page stores from here
        RsltChipDevelopInfo p;
        p.begin();
        ASSERT_TRUE(p.enabled);
        p.state = 1;
        int f = 0;
        for (; f < 3000; ++f) {
            // Clearing the hold is how these tests bring on a skip without a touch.
            if (f == k.press_at) p.hold = 0;
            const bool done = p.update();
            sound.take();
            if (done) break;
        }
        ASSERT_LT(f, 3000);
        p.end();
        EXPECT_EQ(card.stats_changed(), k.gain > 0) << "a gain reaches the player's stats";
        EXPECT_EQ(get_u16le(stats().b + 980), k.want_points);
        EXPECT_EQ(get_u16le(stats().b + 982), k.want_chip);
        EXPECT_EQ(get_u16le(stats().b + 984), k.want_next);
        EXPECT_EQ(cstm_item_work_is_owned(&card.items, 100), k.granted);
        EXPECT_EQ(sound.count(0x10062) > 0, k.ticks) << "no tick for a gain of 0";
    }
}

// Measured between the two changes of the counting flag, so the frames before the count-up starts
// do not matter. A gain of 40 stays under the cost of 100, which keeps the grant of a chip out of
// the measurement.
TEST_F(ChipPanel, CountUpOfFortyLastsFifteenFrames) {
    queue(0, 100, 0, 0);
    rec().chip_points = 40;
    card.mark();  // what the page stores from here
    RsltChipDevelopInfo p;
    p.begin();
    p.state = 1;
    int started = -1, ended = -1;
    for (int f = 0; f < 200 && ended < 0; ++f) {
        p.update();
        if (p.counting && started < 0) started = f;
        if (started >= 0 && !p.counting) ended = f;
    }
    EXPECT_EQ(ended - started, 15);
    EXPECT_EQ(p.shown, 40);
    p.end();
}

// The first update schedules both cues with a delay. A skip has to cancel them, or they would
// still sound after the figures had jumped to their end; it then goes to step 5 with a new hold of
// 45 frames, so the result can be read.
TEST_F(ChipPanel, SkipStopsTheDelayedCuesAndHolds45Frames) {
    queue(0, 100, 0, 0);
    rec().chip_points = 30;
    rec().daily_bonus = 1;
    card.mark();  // what the page stores from here
    RsltChipDevelopInfo p;
    p.begin();
    p.state = 1;
    p.update();
    EXPECT_TRUE(sounding(0x10311) && sounding(0x10313)) << "both scheduled";
    p.hold = 0;
    p.update();
    EXPECT_EQ(p.step, 5);
    EXPECT_EQ(p.hold, 45);
    EXPECT_FALSE(sounding(0x10311));
    EXPECT_FALSE(sounding(0x10313));
    p.end();
}

// After one update the figure has not counted up, yet end() stores the full 20 + 10 = 30. The
// stored points do not depend on how far the display got.
TEST_F(ChipPanel, ExitedOnItsFirstFrameStillStoresOnce) {
    queue(20, 100, 0, 0);
    rec().chip_points = 10;
    card.mark();  // what the page stores from here
    RsltChipDevelopInfo p;
    p.begin();
    p.state = 1;
    p.update();
    p.end();
    EXPECT_TRUE(card.stats_changed());
    EXPECT_EQ(get_u16le(stats().b + 980), 30);
}

// Chip 555 is not among the installed 100 to 102, so the panel ends on its first update and the 20
// queued points stay as they are.
TEST_F(ChipPanel, UnknownChipWritesNothing) {
    queue(20, 555, 0, 0);
    card.mark();  // what the page stores from here
    RsltChipDevelopInfo p;
    p.begin();
    EXPECT_EQ(run(p), 0);
    p.end();
    EXPECT_FALSE(card.stats_changed());
}

// ---- ranking battle ----

TEST(RankingPanel, GaugeRatioByBands) {
    // The limits fall from 1000 to 200 and four of the samples lie midway between two of them.
    // Their results fit band edges of 1.0, 0.9, 0.7, 0.4 and 0: 900 is halfway from 0.9 to 1.0,
    // and 500 halfway from 0.4 to 0.7.
    const uint32_t t[5] = {1000, 800, 600, 400, 200};
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(1200, t), 1.0f);
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(900, t), 0.95f);
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(700, t), 0.8f);
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(500, t), 0.55f);
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(300, t), 0.2f);
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(100, t), 0.0f);
    // Equal limits make every band zero wide. A value below them must give 0 without a division by
    // that width.
    const uint32_t flat[5] = {500, 500, 500, 500, 500};
    EXPECT_FLOAT_EQ(ranking_gauge_ratio(499, flat), 0.0f);
}

TEST(RankingPanel, MinutesLeftByTable) {
    struct Case {
        int h, m;
        uint16_t end;
        int minutes;
    };
    // The end is packed as hour << 8 | minute. 23:30 to 01:00 runs over midnight and gives 90. At
    // 6:30 an end of 02:00 is already past and gives 0, while 8:00 counts as a new day, so an end
    // of 05:00 is 21 hours off and the 1260 minutes are held to 999.
    const Case cases[] = {{23, 30, 1 << 8, 90}, {6, 30, 2 << 8, 0}, {20, 0, 21 << 8 | 15, 75}, {8, 0, 5 << 8, 999}};
    for (const Case& k : cases) EXPECT_EQ(ranking_minutes_left(k.h, k.m, 0, k.end), k.minutes) << k.h << ":" << k.m;
}

class RankingRun : public Panels {
protected:
    ScopedImports<ScreensImports> clock_imp{screens_imports()};
    std::tm clock{};
    // The clock import is a lambda without a capture and cannot reach the fixture's members, so it
    // reads the running test's clock through this static pointer.
    static inline const std::tm* current_clock = nullptr;
    void SetUp() override {
        Panels::SetUp();
        // The event entry starts with its code, has slot 0's start and end at bytes 28 and 30 and
        // the five gauge limits from byte 48. The code must equal ranking.event_id, or the panel
        // finishes at once. The clock at 23:30 lies inside the slot, 90 minutes before its end.
        uint8_t* e = gen_param_live() + GP_EVENT_OFS;
        put_u16le(e, 0x5001);
        put_u16le(e + 28, 22 << 8);  // slot 0: 22:00 .. 01:00
        put_u16le(e + 30, 1 << 8);
        const uint32_t t[5] = {1000, 800, 600, 400, 200};
        for (int i = 0; i < 5; ++i) put_u32le(e + 48 + 4 * i, t[i]);
        ranking.event_id = 0x5001;
        ranking.in_slot = 1;
        clock.tm_hour = 23;
        clock.tm_min = 30;
        current_clock = &clock;
        clock_imp->local_time = [] { return *current_clock; };
    }
};

TEST_F(RankingRun, GaugeCuesOnlyWhenTheTotalChanges) {
    struct Case {
        uint32_t prev, now;
        int32_t change;
        int gauge_cue;  // 0 none
    };
    for (const Case& k : {Case{500, 500, 0, 0}, Case{505, 500, -5, 0x106E5}, Case{500, 700, 200, 0x106E6}}) {
        SCOPED_TRACE(k.prev);
        ranking.prev_total = k.prev;
        ranking.new_total = k.now;
        ranking.change = k.change;
        // Requested and delayed cues are kept in separate places, so both are emptied. A minus cue
        // left in the delayed list by the case that loses points would otherwise be found again in
        // the next one.
        sound.clear();
        clear_delayed();
        put_ranking();
        card.mark();  // what the page stores from here
        RsltRankingBattleInfo p;
        p.begin();
        ASSERT_GE(run(p), 0);
        p.end();
        EXPECT_EQ(p.minutes, 90);
        // Either gauge cue counts here, so the equal totals 500 and 500 must request neither,
        // while the case's own cue is compared with the panel's field below.
        const bool any_gauge = sound.count(0x106E5) + sound.count(0x106E6);
        EXPECT_EQ(any_gauge, k.gauge_cue != 0);
        if (k.gauge_cue) {
            EXPECT_EQ(p.gauge_cue, k.gauge_cue);
        }
        bool minus_cue = false;
        for (auto& d : delayed()) minus_cue |= d.first == 0x106E9;
        EXPECT_EQ(minus_cue, k.change < 0);
    }
}

// No event in the parameters has code 0x5999, so there is nothing to show and the first update
// already reports the end.
TEST_F(RankingRun, UnknownEventFinishesAtOnce) {
    ranking.event_id = 0x5999;
    put_ranking();
    card.mark();  // what the page stores from here
    RsltRankingBattleInfo p;
    p.begin();
    EXPECT_EQ(run(p), 0);
    p.end();
}

}  // namespace

// ---- unlocks ----
namespace {

// Adds eight licences to the customise table and opens the popup task, since the unlock notices
// are popups that run() has to step.
class UnlockPanel : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        CustomTableImage t;
        for (uint32_t id : {7u, 8u, 11u, 12u, 15u, 16u, 19u, 20u}) {
            CustomItem it;
            it.id = id;
            it.kind_word = CSTM_KIND_CLASS;
            it.own_index = uint16_t(id);
            std::snprintf(it.name, sizeof it.name, "LICENCE_%u", id);
            t.items.push_back(it);
        }
        ASSERT_TRUE(cstm_table_install(t));
        popup_task_open();
    }
    void TearDown() override {
        popup_task_close();
        cstm_table_release();
        Panels::TearDown();
    }
    // Sets the id in the owned set only. The announced copy stays behind, and that difference is
    // what makes the licence new to the panel.
    void own(uint32_t id) { cstm_owned_set(id, true, iw_set_ptr(card.items, iwoff::OWNED)); }
    int run_unlock(RsltUnlockInfo& p, int exit_at = -1) {
        p.begin();
        const int f = run(p, 5000, exit_at);
        p.end();
        return f;
    }
};

TEST_F(UnlockPanel, NoticesSplitAtEightLines) {
    struct Case {
        const char* name;
        int happenings, licences;
        std::vector<int> lines;
        std::vector<uint32_t> sizes;
    };
    // A happening takes one line and a licence two: 9 happenings split into 8 + 1, and 5 licences
    // make 10 lines, split into 8 + 2. The popup's size sits in the flag bits 0x7000, where a full
    // notice of 8 lines has 0x4000 and one of up to 4 lines in this table has 0x1000.
    const Case cases[] = {
        {"9 happenings", 9, 0, {8, 1}, {0x4000, 0x1000}},
        {"2 licences", 0, 2, {4}, {0x1000}},
        {"5 licences", 0, 5, {8, 2}, {0x4000, 0x1000}},
    };
    const uint32_t lic[8] = {7, 8, 11, 12, 15, 16, 19, 20};
    const int kinds[9] = {75, 76, 77, 109, 110, 111, 112, 116, 133};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear_block();
        for (int i = 0; i < k.happenings; ++i) rec().happenings[kinds[i]] = 1;
        card.items = CustomItemWork{};
        for (int i = 0; i < k.licences; ++i) own(lic[i]);
        card.mark();  // what the page stores from here
        RsltUnlockInfo p;
        ASSERT_GE(run_unlock(p), 0);
        ASSERT_EQ(p.shown_count, int(k.lines.size()));
        for (size_t i = 0; i < k.lines.size(); ++i) {
            EXPECT_EQ(p.shown[i].lines, k.lines[i]);
            EXPECT_EQ(p.shown[i].flags & 0x7000, k.sizes[i]);
        }
        // The announced copies are level with the sets in the stored block: the next
        // battle announces nothing.
        EXPECT_EQ(cstm_item_work_owned_change(&card.items, 7), 0);
    }
}

TEST_F(UnlockPanel, LevelRewardsAreAddedOnceEvenWhenTheTaskExits) {
    // Levels 4 and 5 give grade-1 materials (material 1 among them) as many as the level.
    LevelRewardRow rows[2];
    rows[0].level = 4;
    rows[0].counts[0] = 4;
    rows[1].level = 5;
    rows[1].counts[0] = 5;
    // The level table is shared by the whole program, so it is taken out again after the loop and
    // later tests do not get these rewards.
    level_table_install(rows, 2);
    struct Case {
        const char* name;
        int exit_at;
    };
    // With 6 as the stored level both rows are due, 4 + 5 = 9 of material 1. The three ways out
    // cover an end before, during and after the display, and each must leave 9: less would be a
    // lost reward, 18 one given twice.
    for (const Case& k : {Case{"runs to the end", -1}, Case{"exits on the first frame", 1}, Case{"exits in the window", 30}}) {
        SCOPED_TRACE(k.name);
        put_u16le(stats().b + rsltstats::LEVEL, 6);
        put_u16le(stats().b + kMaterialBlockOffset + 2, 0);
        card.mark();  // what the page stores from here
        RsltUnlockInfo p;
        run_unlock(p, k.exit_at);
        EXPECT_EQ(get_u16le(stats().b + kMaterialBlockOffset + 2), 9);
    }
    level_table_install(nullptr, 0);
}

// With no happening, licence or level reward the panel must not open an empty notice; it reports
// the end on the first update.
TEST_F(UnlockPanel, NothingFoundStoresAndFinishesAtOnce) {
    card.mark();  // what the page stores from here
    RsltUnlockInfo p;
    EXPECT_EQ(run_unlock(p), 0);
    EXPECT_EQ(p.shown_count, 0);
}

}  // namespace

// ---- the owners' order ----
namespace {

TEST_F(Panels, ChainRunsThePanelsInOrderWithTheirExceptions) {
    popup_task_open();
    first_win(0, 29, 1);
    awards.count = 1;
    awards.e[0] = entry(30, 2);
    put_awards();
    struct Case {
        const char* name;
        RsltPanelOwner owner;
        int play_type;
        uint32_t rule_flags;
        int want29, want30;
    };
    // Seed 29 comes from the first-win panel and seed 30 from the token panel, so the two counts
    // tell which panels ran. Token awards stay in the record for all cases; they are paid out only
    // when the rule has flag 0x4000 and the owner is Prize.
    const Case cases[] = {
        {"prize, token rule", RsltPanelOwner::Prize, 1, 0x4000, 1, 2},
        {"prize, plain rule", RsltPanelOwner::Prize, 1, 0, 1, 0},
        {"event owner runs no token panel", RsltPanelOwner::Event, 1, 0x4000, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_seeds(29, 0);
        set_seeds(30, 0);
        game_flow().play_type = k.play_type;
        battle_setup().rule.flags = k.rule_flags;
        // The chain has its own start() and an update() that takes an argument, so it cannot go
        // through run(). The order is begin, start, updates until one returns true, then end.
        RsltPanelChain chain(k.owner);
        chain.begin(nullptr);
        chain.start();
        int f = 0;
        for (; f < 5000; ++f) {
            popup_task_update();
            if (chain.update(nullptr)) break;
        }
        EXPECT_LT(f, 5000);
        chain.end(nullptr);
        EXPECT_EQ(seeds(29), k.want29);
        EXPECT_EQ(seeds(30), k.want30);
    }
    popup_task_close();
}

}  // namespace

// ---- play bonuses ----
namespace {

// The number in the name is a count of digits without the sign: 5 gives 01, -45 gives 02 and 120
// gives 03. An ace value that is not zero selects the letter c and is measured in place of the
// count, so 12 gives 02 although the count is 5. Otherwise rank and cap choose between a and b: at
// cap 35 rank 3 reads a and rank 4 reads b.
TEST(PlayBonus, MessageCompositionByRankCountAndClassCap) {
    struct Case {
        int ace, rank, count, cap;
        const char* want;
    } cases[] = {
        {0, 0, 5, 19, "mes_b_01"},  {0, 3, 5, 19, "mes_b_01"},  {0, 4, 5, 19, "mes_b_01"},
        {0, 0, 5, 40, "mes_a_01"},  {0, 3, 5, 40, "mes_a_01"},  {0, 4, 5, 40, "mes_a_01"},
        {0, 3, 5, 35, "mes_a_01"},  {0, 4, 5, 35, "mes_b_01"},  {0, 1, 120, 40, "mes_a_03"},
        {0, 1, -45, 40, "mes_a_02"}, {12, 1, 5, 19, "mes_c_02"}, {0, 5, 5, 19, "mes_a_01"},
    };
    for (const Case& c : cases) {
        char out[16];
        play_bonus_message_comp(c.ace, c.rank, c.count, c.cap, out);
        EXPECT_STREQ(out, c.want) << "rank " << c.rank << " cap " << c.cap << " count " << c.count;
    }
    EXPECT_EQ(play_bonus_row(1185).code, play_bonus_row(0).code) << "ids past the table read row 0";
}

class PlayBonusPanel : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        rec().play_bonus = 1;
    }
    // Ids from an earlier, longer list stay in the array behind the new ones; the count is what
    // keeps the panel from reading them.
    void list(std::initializer_list<uint16_t> ids) {
        rec().play_bonus_count = int(ids.size());
        int i = 0;
        for (uint16_t id : ids) rec().play_bonus_ids[i++] = id;
    }
    // Adds up materials 1 to 28 only. Seeds are counters of the same block from 29 on and do not
    // enter the sum.
    int material_sum() {
        int sum = 0;
        for (int m = 1; m <= 28; ++m) sum += get_u16le(stats().b + kMaterialBlockOffset + 2 * m);
        return sum;
    }
};

TEST_F(PlayBonusPanel, EveryMaterialsBonusIsWrittenOnceHoweverThePanelEnds) {
    struct Case {
        const char* name;
        int exit_at;  // -1: runs to the end on the hold timers
    };
    // Exits come before any bonus was taken and after the first. In both, end() must work through
    // the rest of the list, so shows and applies still reach 3, and each of the three equal
    // bonuses adds 3 materials, 9 in all.
    for (const Case& k : {Case{"runs to the end", -1}, Case{"task exits on the first frame", 1},
                          Case{"task exits after the first bonus was taken", 700}}) {
        SCOPED_TRACE(k.name);
        list({2, 2, 2});
        card.mark();
        // Taken anew for each case, because the materials given in one stay in the stats for the
        // next.
        const int before = material_sum();
        card.mark();  // what the page stores from here
        RsltPlayBonusInfo p;
        p.begin();
        ASSERT_TRUE(p.enabled);
        run(p, 4000, k.exit_at);
        p.end();
        EXPECT_EQ(p.shows, 3);
        EXPECT_EQ(p.applies, 3);
        EXPECT_TRUE(card.stats_changed());
        EXPECT_EQ(material_sum() - before, 9);
    }
}

TEST_F(PlayBonusPanel, FramesTakeTurnsAndEachShowPlaysOneCue) {
    list({1, 3, 4});
    card.mark();  // what the page stores from here
    RsltPlayBonusInfo p;
    p.begin();
    std::vector<const PlayBonusFrame*> holders;
    p.state = 1;
    int shows = 0;
    for (int f = 0; f < 4000 && !p.update(); ++f) {
        popup_task_update();
        // The panel is stepped by hand here to note its frame pointer at each new show. Two frames
        // take turns, so the first and third bonus share one and the second uses the other.
        if (p.shows != shows) shows = p.shows, holders.push_back(p.next_frame);
    }
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_NE(holders[0], holders[1]);
    EXPECT_EQ(holders[0], holders[2]);
    EXPECT_EQ(sound.count(0x101DC), 3);
    EXPECT_STREQ(p.message, "mes_b_03") << "the last bonus counts 120, rank 4 over the default cap 19";
    EXPECT_EQ(p.applies, 0) << "notices write nothing";
    p.end();
}

TEST_F(PlayBonusPanel, CountersAtTheirLimitStay) {
    for (int m = 1; m <= 28; ++m) put_u16le(stats().b + kMaterialBlockOffset + 2 * m, 9999);
    list({2});
    card.mark();  // what the page stores from here
    RsltPlayBonusInfo p;
    p.begin();
    run(p, 2000);
    p.end();
    // The bonus still counts as applied although no counter can rise: all 28 stay at 9999 instead
    // of going beyond it.
    EXPECT_EQ(p.applies, 1);
    EXPECT_EQ(material_sum(), 28 * 9999);
}

TEST_F(PlayBonusPanel, NothingToShowOrOnlyUnknownIds) {
    struct Case {
        const char* name;
        uint8_t flag;
        std::vector<uint16_t> ids;
    };
    // The three cases stop at different points: the flag hides a valid list, an empty list has
    // nothing to take, and ids past the table must not be paid out as row 0, which is what
    // play_bonus_row returns for them.
    for (const Case& k : {Case{"flag off", 0, {2, 2}}, Case{"no ids", 1, {}}, Case{"ids past the table", 1, {1185, 60000}}}) {
        SCOPED_TRACE(k.name);
        rec().play_bonus = k.flag;
        rec().play_bonus_count = int(k.ids.size());
        for (size_t i = 0; i < k.ids.size(); ++i) rec().play_bonus_ids[i] = k.ids[i];
        card.mark();
        // The item block is copied before the panel starts and compared byte by byte, so any
        // change in it would show, not just a newly owned item.
        const CustomItemWork before = card.items;
        card.mark();  // what the page stores from here
        RsltPlayBonusInfo p;
        p.begin();
        run(p, 4000);
        p.end();
        EXPECT_FALSE(card.stats_changed());
        EXPECT_EQ(std::memcmp(card.items.b, before.b, sizeof before.b), 0) << "no item given";
    }
    rec().play_bonus = 1;
    rec().play_bonus_count = 40;  // broken count: held to 12
    card.mark();  // what the page stores from here
    RsltPlayBonusInfo p;
    p.begin();
    // Checked straight after begin(), as the count has to be held before any update walks the id
    // array with it.
    EXPECT_EQ(p.bonus_count, 12);
    p.end();
}

}  // namespace

namespace {

// The value is printed with the format and each character becomes a sprite: a space gives 0, a
// digit the base plus its value. "%+4d" turns -5 into two spaces, the minus and the 5, and 120
// into the plus and three digits.
TEST(RankingPanel, FigureSpritesByTable) {
    struct Case {
        const char* format;
        int value;
        int count;
        uint32_t want[4];
    } cases[] = {
        {"%+4d", -5, 4, {0, 0, 0xC0083, 0xC0079 + 5}},
        {"%+4d", 120, 4, {0xC0084, 0xC0079 + 1, 0xC0079 + 2, 0xC0079}},
        {"%3d", -99, 3, {0xC03C0, 0xC03B6 + 9, 0xC03B6 + 9}},
        {"%4d", 9999, 4, {0xC03B6 + 9, 0xC03B6 + 9, 0xC03B6 + 9, 0xC03B6 + 9}},
        {"%3d", 7, 3, {0, 0, 0xC03B6 + 7}},
    };
    for (const Case& c : cases) {
        // The signed format uses a different run of digits from the plain ones. In both the minus
        // sprite follows directly on the nine, at base + 10.
        const uint32_t base = std::string(c.format) == "%+4d" ? 0xC0079 : 0xC03B6;
        uint32_t out[8];
        ASSERT_EQ(rslt_figure_sprites(c.format, c.value, base, base == 0xC0079 ? 0xC0083 : 0xC03C0, 0xC0084, out), c.count);
        for (int k = 0; k < c.count; ++k) EXPECT_EQ(out[k], c.want[k]) << c.format << " " << c.value << " " << k;
    }
}

}  // namespace

namespace {

// The automatic title: the newly owned name halves of the highest order byte, one word each;
// titles owned before (announced) are not new; a word without candidates keeps its value.
class AutoTitle : public ResultsFixture {
protected:
    void SetUp() override {
        ResultsFixture::SetUp();
        CustomTableImage t = cstm_table_demo();
        // 1960 and 3000 share the top order 5, so the pick between them has to be drawn, while
        // 1950 with order 2 is a valid candidate that must lose.
        for (CustomItem& it : t.items) {
            if (it.id == 1960) it.sort_rank = 5;   // the newest first half
            if (it.id == 3000) it.sort_rank = 5;
            if (it.id == 1950) it.sort_rank = 2;
            if (it.id == 2206) it.sort_rank = 1;
        }
        ASSERT_TRUE(cstm_table_install(t));
        cstm_item_work_clear(&items);
    }
    void TearDown() override {
        cstm_table_release();
        ResultsFixture::TearDown();
    }
    CustomItemWork items{};
    // An id in both sets counts as already announced; one in the owned set alone is new.
    void own(uint32_t id, bool announced) {
        cstm_item_work_set_owned(&items, id, true);
        if (announced) cstm_owned_set(id, true, iw_set_ptr(items, iwoff::OWNED_SAVED));
    }
};

TEST_F(AutoTitle, NewestTitlesByOrderByte) {
    EXPECT_EQ(title_word_of(1950), 0);
    EXPECT_EQ(title_word_of(2206), 1);
    EXPECT_EQ(title_word_of(21), -1) << "no name half";
    uint16_t t[2] = {7, 8};
    EXPECT_FALSE(title_pick_newest(t, items)) << "nothing new";
    EXPECT_EQ(t[0], 7);
    own(1950, false);
    own(1960, false);
    own(3000, false);
    own(2206, true);  // announced before: not new
    // The fixed seed makes the 20 draws the same on each run, so the check that both candidates
    // turn up cannot fail by chance.
    game_srand(3);
    std::vector<int> picks;
    for (int i = 0; i < 20; ++i) {
        // Both words are set back before each draw, since the pick overwrites the first. An 8
        // still in the second shows that the announced 2206 was passed over.
        t[0] = 7, t[1] = 8;
        ASSERT_TRUE(title_pick_newest(t, items));
        EXPECT_TRUE(t[0] == 1960 || t[0] == 3000) << t[0];
        EXPECT_EQ(t[1], 8) << "the second word has no new candidate";
        picks.push_back(t[0]);
    }
    EXPECT_NE(std::count(picks.begin(), picks.end(), 1960), 0) << "both candidates of the top order are drawn";
    EXPECT_NE(std::count(picks.begin(), picks.end(), 3000), 0);
}

TEST_F(AutoTitle, StoredOnlyWithTheSettingAndANewTitle) {
    own(2210, false);
    // The name is two 16-bit words, and 2210 is expected in the second, at NAME + 2. It must
    // differ from the title stored at the start, or the checks could not tell a store from none.
    const uint16_t title = cd_u16(card.custom, cdoff::NAME + 2);
    ASSERT_NE(title, 2210);
    EXPECT_FALSE(rslt_auto_title(items)) << "the setting is off";
    EXPECT_EQ(cd_u16(card.custom, cdoff::NAME + 2), title);
    pdata_set_forced_rename(true);  // the player's automatic title setting
    EXPECT_TRUE(rslt_auto_title(items));
    EXPECT_EQ(cd_u16(card.custom, cdoff::NAME + 2), 2210);
    // The old title is put back before the item set is emptied, so the last check would notice if
    // the call stored anything without a new title.
    cd_set_u16(card.custom, cdoff::NAME + 2, title);
    cstm_item_work_clear(&items);
    EXPECT_FALSE(rslt_auto_title(items));
    EXPECT_EQ(cd_u16(card.custom, cdoff::NAME + 2), title) << "no new title: nothing stored";
}

}  // namespace
