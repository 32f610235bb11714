// Reading the scoring service's own-player blocks into the panels' records. The blocks are
// byte images (little-endian, laid out by the scoring module), read field by field.
#include <algorithm>

#include "base/bytes.h"
#include "base/log.h"
#include "result/results/rslt_info.h"
#include "score/score.h"
#include "score/score_record.h"
#include "score/score_box.h"

namespace {

// Reads unsigned and then converts, so FF FF FF FF gives -1. Four bytes from b + o must be
// readable.
int32_t i32_at(const uint8_t* b, int o) { return int32_t(bytes::get_u32le(b + o)); }

}  // namespace

// Clears the record first, so a false return leaves the defaults and no stale figures. The highest
// byte read is 379, so the block must hold at least 380 bytes.
bool rslt_ranking_from_result(const uint8_t* b, RsltRankingRecord& out) {
    out = RsltRankingRecord{};
    if (!b) return false;
    out.event_id = bytes::get_u16le(b + 344);
    // Event id 0 means the block holds no ranking result.
    if (out.event_id == 0) return false;
    out.slot = i32_at(b, 348);
    out.cp = i32_at(b, 352);
    out.bo = i32_at(b, 356);
    const float f = bytes::get_f32le(b + 360);
    out.ba = f == f ? f : 0.0f;  // a NaN from a broken block shows as 0
    out.change = i32_at(b, 364);
    out.new_total = bytes::get_u32le(b + 368);
    out.prev_total = bytes::get_u32le(b + 372);
    // The record keeps the revenge and five-win figures of the battle's bonuses; a mark is
    // lit when its figure counted.
    out.revenge = i32_at(b, 116) > 0;
    out.combo = i32_at(b, 120) > 0;
    out.mvp = b[378] != 0;
    out.in_slot = b[379] != 0;
    return true;
}

// The block is a count followed, from byte 4, by entries of eight bytes. Ten entries end at 4 + 80
// = 84, the size rslt_award_list() copies.
bool rslt_awards_from_rewards(const uint8_t* b, SeedAwardList& out) {
    out = SeedAwardList{};
    if (!b) return false;
    int32_t count = i32_at(b, 0);
    // The count comes from the block, so it is bounded before the loop uses it to step through the
    // bytes.
    if (count < 0 || count > 10) {
        log_print(11, "rslt: the reward list holds %d entries; held to 0..10\n", int(count));
        count = count < 0 ? 0 : 10;
    }
    out.count = count;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = b + 4 + 8 * i;
        // The grade shown is the entry's shown tier; a forfeited entry carries the skip flag.
        out.e[i].grade_word = uint32_t(e[1]) | (e[3] ? 0x1000000u : 0u);
        out.e[i].seed = int16_t(bytes::get_u16le(e + 4));
        out.e[i].quantity = int16_t(bytes::get_u16le(e + 6));
    }
    return true;
}

// Without a record the panel gets a cleared block and false. The warnings and the severe mark come
// from their own calls, under the same -2 key.
bool rslt_score_block(RsltScoreBlock& out) {
    out = RsltScoreBlock{};
    const ScoreRecord* r = score_record(-2);
    if (!r) return false;
    out.chip_points = r->chip_points;
    out.daily_bonus = r->daily_bonus;
    out.class_bonus = r->class_bonus;
    out.difficulty_bonus = r->difficulty_bonus;
    for (int i = 0; i < 2; ++i) out.first_win[i] = SeedPair{r->first_win[i][0], r->first_win[i][1]};
    out.warnings = score_get_warnings(-2);
    out.severe = score_get_severe_mark(-2) ? 1 : 0;
    for (int k = 0; k < 256; ++k) out.happenings[k] = r->happenings[k];
    out.play_bonus = r->play_bonus;
    out.play_bonus_count = r->play_bonus_count;
    for (int i = 0; i < 12; ++i) out.play_bonus_ids[i] = r->play_bonus_ids[i];
    return true;
}

bool rslt_award_list(SeedAwardList& out) {
    uint8_t block[84];
    if (!score_copy_rewards(block)) {
        out = SeedAwardList{};
        return false;
    }
    return rslt_awards_from_rewards(block, out);
}

bool rslt_ranking(RsltRankingRecord& out) {
    uint8_t block[392];
    // On failure the record is cleared as well, so callers see the same empty result whichever way
    // the read failed.
    if (!score_copy_result_block(block)) {
        out = RsltRankingRecord{};
        return false;
    }
    return rslt_ranking_from_result(block, out);
}

namespace {
constexpr int kLevelRows = 64;
LevelRewardRow g_levels[kLevelRows];
int g_level_count = 0;
}  // namespace

// Replaces the whole table by copy, so the caller's rows need not stay alive. A negative count, or
// a null pointer with a positive count, empties the table.
void level_table_install(const LevelRewardRow* rows, int count) {
    if (count < 0 || (count > 0 && !rows)) count = 0;
    if (count > kLevelRows) {
        log_print(11, "rslt: the level table has %d rows; the first %d kept\n", count, kLevelRows);
        count = kLevelRows;
    }
    for (int i = 0; i < count; ++i) g_levels[i] = rows[i];
    g_level_count = count;
}

// Turns a level's counts per tier into counts per material id. The first row with the level wins;
// without one the result is false and counts[] is all zero.
bool level_reward_lookup(int level, uint16_t counts[35]) {
    std::fill(counts, counts + 35, uint16_t(0));
    for (int i = 0; i < g_level_count; ++i) {
        if (g_levels[i].level != level) continue;
        for (int m = 1; m <= 28; ++m) {
            const MaterialDesc* d = material_descriptor(m);
            const int grade = d ? int(d->tier) : 0;
            // The row is indexed by tier - 1: when its third count is 5, each material of tier 3
            // among ids 1 to 28 gets 5. Materials without a descriptor, or outside tiers 1..7,
            // stay at 0.
            if (grade >= 1 && grade <= 7) counts[m] = g_levels[i].counts[grade - 1];
        }
        return true;
    }
    return false;
}
