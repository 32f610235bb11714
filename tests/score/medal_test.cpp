// Medal conditions: rows at their threshold edges by table, the equality row, a graded
// medal awarded once, career counters earning again as they refill, the battle-kind 5
// level gate that consumes nothing, the row lookup's bounds and the table's file image; the
// own pilot's career counters are its record's statistics, taken as the medals are earned.
#include <gtest/gtest.h>

#include <algorithm>

#include "score/medal.h"
#include "hud/feed.h"
#include "score/score.h"
#include "score/score_record.h"

namespace {

struct Edge {
    int row;
    int32_t ScoreRecord::*field;
    int below, at;
};

TEST(Medal, BattleRowsAtTheirThresholdEdges) {
    const Edge edges[] = {
        {3, &ScoreRecord::knife_kills, 1, 2},     {5, &ScoreRecord::knife_kills, 6, 7},
        {9, &ScoreRecord::item_kills, 1, 2},      {14, &ScoreRecord::machine_kills, 6, 7},
        {24, &ScoreRecord::captures, 2, 3},       {47, &ScoreRecord::driver_bonuses, 6, 7},
        {50, &ScoreRecord::items_destroyed, 9, 10}, {92, &ScoreRecord::vehicle_kills, 4, 5},
        {96, &ScoreRecord::exclusives, 1, 2},     {122, &ScoreRecord::enemy_kills, 2, 3},
        {137, &ScoreRecord::order_successes, 2, 3},
    };
    const MedalContext ctx;
    for (const Edge& e : edges) {
        const MedalRow* row = medal_row(e.row);
        ASSERT_NE(row, nullptr);
        ScoreRecord r;
        r.active = 1;
        r.*e.field = e.below;
        EXPECT_FALSE(medal_check(e.row, r, ctx, nullptr)) << e.row;
        r.*e.field = e.at;
        EXPECT_TRUE(medal_check(e.row, r, ctx, nullptr)) << e.row;
        EXPECT_EQ(r.medal_counts[e.row], 1);
        EXPECT_FALSE(medal_check(e.row, r, ctx, nullptr)) << "graded twice: " << e.row;
    }
    // Row 0 tests equality: 3 earns it, 4 does not.
    ScoreRecord r;
    r.active = 1;
    r.kill_streak = 4;
    EXPECT_FALSE(medal_check(0, r, ctx, nullptr));
    r.kill_streak = 3;
    EXPECT_TRUE(medal_check(0, r, ctx, nullptr));
    // The battle time rows read a float against the threshold.
    r.top_place_s = 59.9f;
    EXPECT_FALSE(medal_check(102, r, ctx, nullptr));
    r.top_place_s = 60.0f;
    EXPECT_TRUE(medal_check(102, r, ctx, nullptr));
    // Rules: battle kinds 5 and 6 block rows without their bit; co-op blocks without bit 17.
    ScoreRecord k;
    k.active = 1;
    k.knife_kills = 10;
    MedalContext five;
    five.battle_kind = 5;
    EXPECT_FALSE(medal_check(3, k, five, nullptr));
    MedalContext coop;
    coop.play_type = 7;
    EXPECT_FALSE(medal_check(3, k, coop, nullptr));
    ScoreRecord idle;
    idle.knife_kills = 10;
    EXPECT_FALSE(medal_check(3, idle, ctx, nullptr));  // a record not in use
}

TEST(Medal, CareerCountersEarnAgainAsTheyRefill) {
    const MedalContext ctx;
    ScoreRecord r;
    r.active = 1;
    MedalCareer c;
    c.counter[58] = 65;  // threshold 30
    EXPECT_TRUE(medal_check(58, r, ctx, &c));
    EXPECT_EQ(c.counter[58], 35);
    EXPECT_TRUE(medal_check(58, r, ctx, &c));
    EXPECT_EQ(c.counter[58], 5);
    EXPECT_FALSE(medal_check(58, r, ctx, &c));
    EXPECT_EQ(r.medal_counts[58], 2);
    EXPECT_EQ(medal_counter_remaining(58, c), 25);
    EXPECT_EQ(medal_counter_remaining(3, c), -1);  // not a career row
    c.counter[64] = 130;  // threshold 50
    EXPECT_EQ(medal_fold_counter(64, c), 2);
    EXPECT_EQ(c.counter[64], 30);
}

TEST(Medal, Kind5LevelGateConsumesNothing) {
    // Our table has no kind-5 rows; a file image may: row 58 made a gold kind-5 medal.
    std::vector<MedalRow> rows = medal_default_table();
    rows[58].flags = MEDAL_KIND5 | MEDAL_GOLD;
    const std::vector<uint8_t> image = medal_table_write(rows);
    ASSERT_TRUE(medal_table_read(image.data(), image.size()));
    ScoreRecord r;
    r.active = 1;
    MedalCareer c;
    c.counter[58] = 40;
    MedalContext ctx;
    ctx.battle_kind = 5;
    ctx.kind5_level = 5;
    EXPECT_FALSE(medal_check(58, r, ctx, &c));
    EXPECT_EQ(c.counter[58], 40);
    ctx.kind5_level = 6;
    EXPECT_TRUE(medal_check(58, r, ctx, &c));
    EXPECT_EQ(c.counter[58], 10);
    medal_table_reset();
}

TEST(Medal, RowLookupAndTableImage) {
    for (int i : {-1, -100, 168, 1000}) EXPECT_EQ(medal_row(i), nullptr) << i;
    ASSERT_NE(medal_row(167), nullptr);
    EXPECT_EQ(medal_row(167)->index, 167);
    EXPECT_EQ(medal_row(5)->threshold, 7);
    EXPECT_EQ(medal_row(5)->flags & 7u, MEDAL_GOLD);
    // Images that end early, skip a row or lack the terminator are refused.
    std::vector<uint8_t> image = medal_table_write(medal_default_table());
    EXPECT_EQ(image.size(), size_t(MEDAL_ROWS + 1) * MEDAL_ROW_BYTES);
    EXPECT_FALSE(medal_table_read(image.data(), image.size() - MEDAL_ROW_BYTES));
    std::vector<uint8_t> skipped = image;
    skipped[5 * MEDAL_ROW_BYTES] = 9;
    EXPECT_FALSE(medal_table_read(skipped.data(), skipped.size()));
    std::vector<uint8_t> short_table(image.begin() + 100 * MEDAL_ROW_BYTES, image.end());
    EXPECT_FALSE(medal_table_read(short_table.data(), short_table.size()));
    EXPECT_TRUE(medal_table_read(image.data(), image.size()));
    EXPECT_EQ(medal_rank_row(-1), -1);
    EXPECT_EQ(medal_rank_row(0), 78);
    EXPECT_EQ(medal_rank_row(2999), 80);
    EXPECT_EQ(medal_rank_row(3000), -1);
}

// The check after a score event reads the own pilot's lifetime statistics (its record's stats
// copy, which the end tally writes to the card): a byte counter and a 32-bit total earn their
// medal each time they hold the threshold, and what is taken is gone from the statistics. A
// record of another player carries no counters of its own: the same numbers earn it nothing.
TEST(Medal, TheOwnPilotsStatisticsAreItsCareerCounters) {
    struct Field {
        int row, offset, width, value, threshold;
    };
    const Field fields[] = {
        {58, 611, 1, 65, 30},    // kill_knife
        {133, 645, 1, 10, 10},   // count_coop_win
        {75, 472, 4, 25, 10},    // total_win[0]
        {57, 480, 4, 250, 100},  // total_kill[0]
    };
    auto read = [](const ScoreRecord& r, const Field& f) {
        return f.width == 1 ? int(r.stats[f.offset])
                            : int(r.stats[f.offset] | r.stats[f.offset + 1] << 8 | r.stats[f.offset + 2] << 16);
    };
    for (const bool own : {true, false}) {
        ScoreRecord* r = score_record(3);
        ASSERT_NE(r, nullptr);
        *r = ScoreRecord{};
        r->active = r->counts_records = 1;
        r->player_id = 3;
        r->is_own = own ? 1 : 0;
        for (const Field& f : fields) {
            r->stats[f.offset] = uint8_t(f.value);
            if (f.width == 4) r->stats[f.offset + 1] = uint8_t(f.value >> 8);
        }
        for (int check = 1; check <= 3; ++check) {
            medal_check_all(3);
            for (const Field& f : fields) {
                const int earned = own ? std::min(check, f.value / f.threshold) : 0;
                EXPECT_EQ(r->medal_counts[f.row], earned) << "row " << f.row << ", check " << check << ", own " << own;
                EXPECT_EQ(read(*r, f), f.value - earned * f.threshold) << "row " << f.row << ", check " << check;
            }
        }
    }
    *score_record(3) = ScoreRecord{};
    hud_feed_reset();
}

}  // namespace

namespace {

int fresh_notices() {
    int n = 0;
    for (const NoticeRecord& r : hud_feed_work().ring) n += r.fresh ? 1 : 0;
    return n;
}

// Every record simulated here is checked after its score events: an award of another
// player is counted without a word, this cabinet's own pilot reads its own.
TEST(Medal, OnlyTheOwnPilotsAwardIsAnnounced) {
    for (const bool own : {false, true}) {
        hud_feed_reset();
        ScoreRecord r;
        r.active = 1;
        r.player_id = 5;
        r.is_own = own ? 1 : 0;
        r.captures = 3;
        ASSERT_TRUE(medal_check(24, r, MedalContext{}, nullptr)) << own;
        EXPECT_EQ(r.medal_counts[24], 1) << own;
        EXPECT_EQ(fresh_notices(), own ? 1 : 0) << own;
    }
    hud_feed_reset();
}

}  // namespace
