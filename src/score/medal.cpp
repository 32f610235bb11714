// Medal conditions: the table, its file image, the check of one row (rule blocks, the
// battle condition, the career counter), the award's decoration and notice, and the
// table's other readers (remaining counts, folding, the rank lookup, summaries).
#include "score/medal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/strtbl.h"
#include "hud/feed.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_record.h"
#include "sound/sound.h"

using bytes::get_u32le;
using bytes::put_u32le;

namespace {

// The career counters are the lifetime statistics of the pilot's stats block, as the score
// record of this cabinet's own pilot carries them through the battle (its stats copy, which
// the end tally writes back to the card): the row, the field's offset and its width in bytes.
// Rows 71..74 and 144..167 name no field of ours: they have no counter.
struct CareerField {
    // row is the medal row and also the index into MedalCareer::counter. A width of 4 is a
    // little-endian unsigned value; the others are single bytes.
    int row, offset, width;
};
constexpr CareerField kCareerFields[] = {
    {57, 480, 4}, {58, 611, 1},  {59, 612, 1},  {60, 615, 1},  {61, 613, 1},  {62, 619, 1},  {63, 616, 1},
    {64, 492, 4}, {65, 621, 1},  {66, 623, 1},  {67, 624, 1},  {68, 627, 1},  {69, 620, 1},  {70, 628, 1},
    {75, 472, 4}, {76, 630, 1},  {77, 633, 1},  {105, 614, 1}, {106, 617, 1}, {107, 626, 1}, {108, 629, 1},
    {109, 632, 1}, {110, 634, 1}, {111, 635, 1}, {112, 636, 1}, {116, 640, 1}, {129, 641, 1}, {130, 642, 1},
    {131, 643, 1}, {132, 644, 1}, {133, 645, 1}, {134, 646, 1},
};

// Fills only the listed rows and leaves the other counters as the caller had them. Four-byte
// values are capped at 0x7FFFFFFF, because a larger one would turn negative in the signed counter
// and never reach a threshold.
void career_read(const uint8_t* stats, MedalCareer& c) {
    for (const CareerField& f : kCareerFields)
        c.counter[f.row] = f.width == 4 ? int32_t(std::min<uint32_t>(get_u32le(stats + f.offset), 0x7FFFFFFFu))
                                        : int32_t(stats[f.offset]);
}
// Only the own pilot's record holds its card's statistics; the others have no counters.
bool career_load(const ScoreRecord& r, MedalCareer& c) {
    // On false the career is left alone, and medal_check_all then passes none, so career medals
    // cannot be awarded to this record.
    if (!r.is_own) return false;
    career_read(r.stats, c);
    return true;
}
// Writes back only the counters a medal took from (a total above the counters' range stays).
void career_store(ScoreRecord& r, const MedalCareer& c) {
    // The stats are read again to find what changed since career_load. Nothing else may write
    // these fields between the two calls, or the older counter would overwrite the newer value.
    MedalCareer was;
    career_read(r.stats, was);
    for (const CareerField& f : kCareerFields) {
        if (c.counter[f.row] == was.counter[f.row]) continue;
        const int32_t v = std::max(0, c.counter[f.row]);
        if (f.width == 4) put_u32le(r.stats + f.offset, uint32_t(v));
        else r.stats[f.offset] = uint8_t(std::min(v, 255));
    }
}

// Battle conditions: the first row of a group of three, the test and the thresholds.
enum class Test { equal, at_least, at_least_signed, each_at_least, float_at_least };
// Three neighbouring rows, first to first + 2, share one test and one statistic, with the grade
// rising by row. The thresholds here only feed the built-in table: the check itself uses the row's
// own threshold, which a loaded file can replace.
struct BattleGroup {
    int first;
    Test test;
    int thresholds[3];
};
// Row 22, for example, is the second grade of the group at 21, with threshold 160000. Float tests
// keep whole-number thresholds too and convert them when comparing.
constexpr BattleGroup kGroups[] = {
    {0, Test::equal, {3, 5, 10}},          {3, Test::at_least, {2, 4, 7}},
    {6, Test::at_least, {2, 4, 7}},        {9, Test::at_least, {2, 4, 7}},
    {12, Test::at_least, {2, 4, 7}},       {15, Test::at_least, {1, 2, 3}},
    {18, Test::at_least, {2, 4, 7}},       {21, Test::float_at_least, {80000, 160000, 320000}},
    {24, Test::at_least, {3, 5, 7}},       {27, Test::at_least, {3, 5, 10}},
    {30, Test::at_least, {5, 15, 30}},     {33, Test::at_least, {5, 7, 10}},
    {36, Test::at_least, {2, 4, 7}},       {39, Test::at_least, {2, 4, 7}},
    {42, Test::at_least, {10, 20, 30}},    {45, Test::at_least, {2, 4, 7}},
    {48, Test::at_least, {3, 5, 10}},      {51, Test::at_least_signed, {80, 130, 200}},
    {54, Test::each_at_least, {5, 15, 25}}, {87, Test::at_least, {1, 2, 3}},
    {90, Test::at_least, {1, 3, 5}},       {93, Test::at_least, {1, 3, 5}},
    {96, Test::at_least, {2, 4, 7}},       {99, Test::each_at_least, {10, 25, 40}},
    {102, Test::float_at_least, {60, 120, 240}}, {113, Test::at_least_signed, {6, 12, 20}},
    {117, Test::at_least, {10, 20, 30}},   {120, Test::at_least, {1, 2, 3}},
    {123, Test::at_least, {20, 30, 45}},   {126, Test::at_least, {1, 2, 2}},
    {135, Test::at_least, {1, 2, 3}},      {138, Test::at_least, {3, 5, 8}},
    {141, Test::float_at_least, {60, 80, 100}},
};

// Null for the rows between the groups, which are career, rank lookup or placeholder rows.
const BattleGroup* group_of(int index) {
    for (const BattleGroup& g : kGroups)
        if (index >= g.first && index < g.first + 3) return &g;
    return nullptr;
}

// Career rows and thresholds.
struct CareerRow {
    int row, threshold;
};
constexpr CareerRow kCareer[] = {
    {57, 100}, {58, 30}, {59, 30}, {60, 10}, {61, 10}, {62, 30}, {63, 20}, {64, 50}, {65, 80}, {66, 40},
    {67, 15}, {68, 15}, {69, 30}, {70, 20}, {71, 500}, {72, 500}, {73, 500}, {74, 500}, {75, 10}, {76, 3},
    {77, 10}, {105, 10}, {106, 3}, {107, 1}, {108, 10}, {109, 5}, {110, 5}, {111, 5}, {112, 5}, {116, 5},
    {129, 200}, {130, 10}, {131, 3}, {132, 3}, {133, 10}, {134, 3},
};
// Thresholds of rows 144..167 in order, one entry per row.
constexpr int kCareerTail[24] = {100, 100, 10, 10, 3, 3, 1, 1, 1, 1, 3, 1, 10, 10, 10, 10, 10, 5, 10, 10, 10, 10, 3, 10};

// The result -1 also serves as the test for "not a career row". That answer comes from these
// lists, so a loaded table can change a career threshold but not which rows are career rows.
int career_threshold(int index) {
    for (const CareerRow& c : kCareer)
        if (c.row == index) return c.threshold;
    if (index >= 144 && index <= 167) return kCareerTail[index - 144];
    return -1;
}

std::vector<MedalRow> build_default() {
    std::vector<MedalRow> t(MEDAL_ROWS);
    for (int i = 0; i < MEDAL_ROWS; ++i) {
        // Each row's index equals its place in the vector; medal_row and the file reader rely on
        // that.
        MedalRow& r = t[size_t(i)];
        r.index = i;
        r.icon = 0xB0000u + uint32_t(i);
        // Three consecutive text ids per row: row 5 has 0x400000F to 0x4000011. The first is the
        // name shown in the award notice.
        r.text[0] = 0x4000000u + 3u * uint32_t(i);
        r.text[1] = r.text[0] + 1;
        r.text[2] = r.text[0] + 2;
        if (const BattleGroup* g = group_of(i)) {
            // Row 22 lies in the group at 21, so its grade is 1, its grade flag 1 << 1 and its
            // display value 0x160002.
            const int grade = i - g->first;
            r.flags = MEDAL_GRADED | (1u << grade) | 0x40u;
            r.threshold = g->thresholds[grade];
            r.display = uint32_t(i) << 16 | uint32_t(grade + 1);
        } else if (career_threshold(i) >= 0) {
            r.flags = MEDAL_UNGRADED | 0x100u;
            r.threshold = career_threshold(i);
            r.display = uint32_t(i) << 16 | 1u;
        } else {
            // Rows 78..80 serve the rank lookup; 81..86 are placeholders.
            r.flags = i <= 80 ? 0x80u : MEDAL_HIDDEN;
            // Rows 78, 79 and 80 get 1000, 2000 and 3000, the upper bounds that medal_rank_row
            // searches.
            r.threshold = i <= 80 ? (i - 77) * 1000 : 0;
            r.display = uint32_t(i) << 16 | 1u;
        }
    }
    return t;
}

// The table in use, which a reset or a loaded file replaces. medal_default_table keeps a separate
// copy that stays as built.
std::vector<MedalRow>& table() {
    static std::vector<MedalRow> t = build_default();
    return t;
}

// Battle statistics of the groups that the conditions name only as "a battle statistic"
// (see docs/decisions/field.md, "Medal statistics").
int64_t stat(const ScoreRecord& r, int first, int which) {
    switch (first) {
    case 0: return r.kill_streak;
    case 3: return r.knife_kills;
    case 6: return r.headshots;
    case 9: return r.item_kills;
    case 12: return r.machine_kills;
    case 15: return r.bombard_kills;
    case 18: return r.plants_destroyed;
    case 24: return r.captures;
    // Widened before adding, so that the four counts cannot overflow an int. The total counts all
    // four kinds of repair and revival alike.
    case 27: return int64_t(r.repairs) + r.revives + r.plant_repairs + r.machine_repairs;
    case 30: return r.detections;
    case 33: return r.assists;
    case 36: return r.backattack_thwarts;
    case 39: return r.plant_defences;
    case 42: return r.kills;
    case 45: return r.driver_bonuses;
    case 48: return r.items_destroyed;
    case 51: return r.battle_score;
    case 54: {
        // which selects one of the statistics that must each reach the threshold; for
        // single-statistic groups it is ignored.
        const int64_t v[4] = {r.kills, r.captures, r.repairs, r.detections};
        return v[std::clamp(which, 0, 3)];
    }
    case 87: return r.bunker_secures;
    case 90: return r.vehicle_kills;
    case 93: return r.boarding_kills;
    case 96: return r.exclusives;
    case 99: {
        const int64_t v[3] = {r.battle_score, r.capture_score, r.contrib_score};
        return v[std::clamp(which, 0, 2)];
    }
    case 113: return r.bunker_destroys;
    case 117: return r.drone_kills;
    case 120: return r.enemy_kills;
    case 123: return r.ace_kills;
    case 126: return r.boss_downs;
    case 135: return r.order_successes;
    case 138: return r.coop_bunker_hits;
    // The float groups 21, 102 and 141 do not come through here; medal_test_battle reads their
    // values itself.
    default: return 0;
    }
}

MedalContext live_context() {
    MedalContext c;
    // Zeroed first, so the battle kind is 0 if get_game_rule writes nothing.
    GameRuleRecord r{};
    get_game_rule(&r);
    c.play_type = game_flow().play_type;
    c.battle_kind = r.battle_kind;
    return c;
}

}  // namespace

const std::vector<MedalRow>& medal_default_table() {
    static const std::vector<MedalRow> t = build_default();
    return t;
}

// Replacing the table frees the old rows: pointers from medal_row must not be kept across a reset
// or a successful read.
void medal_table_reset() { table() = build_default(); }

void medal_table_load() {
    static bool tried = false;
    if (tried) return;
    // Set before the attempt, so a missing or refused file is tried and logged once, not at every
    // medal check. A later medal_table_reset does not cause the file to be read again.
    tried = true;
    uint8_t* img = load_file("rom/medal.bin");
    if (!img) {
        log_print(LOG_SEV_ERROR, "medal: cannot read rom/medal.bin; the built-in table stays\n");
        return;
    }
    // The reader copies the fields into its own rows, so the image can be freed straight
    // afterwards. If it refuses the image, the table in use stays.
    medal_table_read(img, fs_state()->file_last_size);
    mem_free(img);
}

const MedalRow* medal_row(int index) {
    if (index < 0 || index >= MEDAL_ROWS) return nullptr;
    const std::vector<MedalRow>& t = table();
    return index < int(t.size()) ? &t[size_t(index)] : nullptr;
}

std::vector<uint8_t> medal_table_write(const std::vector<MedalRow>& rows) {
    // One extra row's space holds the terminator. The buffer starts zeroed, so bytes that no field
    // covers are written as 0.
    std::vector<uint8_t> out((rows.size() + 1) * MEDAL_ROW_BYTES, 0);
    size_t o = 0;
    for (const MedalRow& r : rows) {
        uint8_t* p = &out[o];
        put_u32le(p, uint32_t(r.index));
        put_u32le(p + 4, r.flags);
        put_u32le(p + 8, r.display);
        put_u32le(p + 12, r.icon);
        put_u32le(p + 16, uint32_t(r.threshold));
        for (int k = 0; k < 3; ++k) put_u32le(p + 20 + 4 * k, r.text[k]);
        o += MEDAL_ROW_BYTES;
    }
    // The reader takes this as index -1 and stops there.
    put_u32le(&out[o], 0xFFFFFFFFu);
    return out;
}

bool medal_table_read(const uint8_t* data, size_t size) {
    if (!data) return false;
    // Rows are collected apart and replace the live table only after every test has passed, so a
    // bad image never leaves a half-read table.
    std::vector<MedalRow> rows;
    for (size_t o = 0;; o += MEDAL_ROW_BYTES) {
        // Tested before reading the index, so even the terminator needs a full row's space; an
        // image cut to its first four bytes is refused.
        if (o + MEDAL_ROW_BYTES > size) {
            log_print(LOG_SEV_ERROR, "medal: table ends without its terminator\n");
            return false;
        }
        const uint8_t* p = data + o;
        const int32_t index = int32_t(get_u32le(p));
        if (index == -1) break;
        // The index must match the position, since rows are later found by subscript. The second
        // test stops a table that runs past MEDAL_ROWS.
        if (index != int32_t(rows.size()) || rows.size() >= size_t(MEDAL_ROWS)) {
            log_print(LOG_SEV_ERROR, "medal: row %d out of order\n", int(index));
            return false;
        }
        MedalRow r;
        r.index = index;
        r.flags = get_u32le(p + 4);
        r.display = get_u32le(p + 8);
        r.icon = get_u32le(p + 12);
        r.threshold = int32_t(get_u32le(p + 16));
        for (int k = 0; k < 3; ++k) r.text[k] = get_u32le(p + 20 + 4 * k);
        rows.push_back(r);
    }
    // A terminator that comes too early would otherwise leave medal_row without its last rows.
    if (rows.size() != size_t(MEDAL_ROWS)) {
        log_print(LOG_SEV_ERROR, "medal: table holds %d rows, not %d\n", int(rows.size()), MEDAL_ROWS);
        return false;
    }
    table() = std::move(rows);
    return true;
}

bool medal_is_career_row(int index) { return career_threshold(index) >= 0; }

MedalAward medal_award_style(const MedalRow& row) {
    // A row with no matching flag keeps the MedalAward defaults. If several grade flags are set,
    // the last match wins, so gold beats silver and copper.
    MedalAward a;
    if (row.flags & MEDAL_GRADED) {
        if (row.flags & MEDAL_COPPER) a = {0x200, 0x10033};
        if (row.flags & MEDAL_SILVER) a = {0x400, 0x10034};
        if (row.flags & MEDAL_GOLD) a = {0x800, 0x10032};
    } else if (row.flags & MEDAL_UNGRADED) {
        a = {0x1000, 0x101D1};
    }
    return a;
}

bool medal_test_battle(const MedalRow& row, const ScoreRecord& r, const MedalContext& ctx) {
    const BattleGroup* g = group_of(row.index);
    // Career rows have no group and so fail here, which sends medal_check on to the career
    // counter.
    if (!g) return false;
    const int64_t t = row.threshold;
    switch (g->test) {
    // An exact match gives at most one grade: a streak of 5 meets row 1 but not row 0, and 6 meets
    // neither. With at_least the lower grades pass too: four headshots meet rows 6 and 7.
    case Test::equal: return stat(r, g->first, 0) == t;
    case Test::at_least:
    case Test::at_least_signed: return stat(r, g->first, 0) >= t;
    case Test::each_at_least: {
        // Group 54 compares four statistics and group 99 three. Row 55 needs at least 15 in kills,
        // captures, repairs and detections alike.
        const int n = g->first == 54 ? 4 : 3;
        for (int k = 0; k < n; ++k)
            if (stat(r, g->first, k) < t) return false;
        return true;
    }
    case Test::float_at_least: {
        const float v = g->first == 21 ? ctx.side_points : r.top_place_s;
        // NaN and infinity earn nothing.
        return std::isfinite(v) && v >= float(uint32_t(row.threshold));
    }
    }
    return false;
}

// Takes one threshold per call and keeps the rest: a counter of 23 with threshold 10 drops to 13.
// The threshold must be positive, or the row could be awarded without end.
bool medal_consume_counter(const MedalRow& row, MedalCareer& career) {
    if (!medal_is_career_row(row.index) || row.threshold <= 0) return false;
    int32_t& c = career.counter[row.index];
    if (c < row.threshold) return false;
    c -= row.threshold;
    return true;
}

// Decides one row and awards it. Every condition stands before the counter is touched, because
// consuming it cannot be undone here: a refusal must not cost the pilot career progress.
bool medal_check(int index, ScoreRecord& r, const MedalContext& ctx, MedalCareer* career) {
    const MedalRow* row = medal_row(index);
    if (!row || !r.active) return false;
    const uint32_t f = row->flags;
    // A graded medal is given once per record; an ungraded one can be given again.
    if ((f & MEDAL_GRADED) && r.medal_counts[index] > 0) return false;
    // The first flag found in this order sets the required rule level, so a row with several of
    // them takes the lowest. Without any, the rule level is not tested.
    int level = -1;
    if (f & (1u << 14)) level = 0;
    else if (f & (1u << 15)) level = 1;
    else if (f & (1u << 16)) level = 2;
    else if (f & (1u << 23)) level = 3;
    if (level >= 0 && ctx.rule_level < level) return false;
    if ((ctx.play_type == 7 || ctx.battle_kind == kBattleKindCoop) && !(f & MEDAL_COOP_OK)) return false;
    // Rows marked for kind 5 or 6 count only in that battle kind, and if both marks are set, kind
    // 5 decides. Silver then needs level 3 and gold level 6; copper has no level limit.
    if (f & (MEDAL_KIND5 | MEDAL_KIND6)) {
        const bool five = (f & MEDAL_KIND5) != 0;
        if (ctx.battle_kind != (five ? 5 : 6)) return false;
        const int lvl = five ? ctx.kind5_level : ctx.kind6_level;
        if ((f & MEDAL_SILVER) && lvl < 3) return false;
        if ((f & MEDAL_GOLD) && lvl < 6) return false;
    } else if (is_aether_battle_kind(ctx.battle_kind)) {
        return false;
    }
    // The battle test comes first, so a counter is spent only when that test fails. No row is both
    // a battle and a career row, so one award never uses both ways.
    if (!medal_test_battle(*row, r, ctx) && !(career && medal_consume_counter(*row, *career))) return false;
    // Stops at the largest int instead of wrapping to a negative count, which would make a graded
    // medal look unawarded.
    if (r.medal_counts[index] < 0x7FFFFFFF) ++r.medal_counts[index];
    // Every record simulated here is checked after its score events; only this cabinet's own
    // pilot hears and reads its award (the others' awards are counted silently).
    const bool own = r.is_own || (has_local_player() && r.player_id == get_local_player_index());
    if (!own) return true;
    const MedalAward a = medal_award_style(*row);
    // Cue -1 means that the style has no sound; the notice is still posted.
    if (a.cue != -1) snd_se_request(a.cue, 1.0f, 2, 0.0f, 0.0f);
    const char* name = strtbl_get(row->text[0]);
    char text[160];
    // A missing name leaves the brackets empty, and snprintf cuts a text that does not fit the
    // buffer.
    std::snprintf(text, sizeof text, "勲章【%s】獲得", name ? name : "");
    hud_post_notice(nullptr, text, -1, r.player_id, 7, 0, a.decoration);
    return true;
}

// The career is loaded once, shared by all rows and stored once after the loop. Graded medals are
// not repeated by a second call on the same record, but a career counter still at its threshold
// pays again: 23 with threshold 10 leaves 13, then 3.
int medal_check_all(int player) {
    medal_table_load();
    ScoreRecord* r = score_record(player);
    if (!r || !r->active || !r->counts_records) return 0;
    const MedalContext ctx = live_context();
    MedalCareer career;
    const bool have = career_load(*r, career);
    int n = 0;
    for (int i = 0; i < MEDAL_ROWS; ++i) n += medal_check(i, *r, ctx, have ? &career : nullptr) ? 1 : 0;
    if (have) career_store(*r, career);
    return n;
}

void medal_career_from_stats(const uint8_t* stats, MedalCareer& career) {
    // Cleared first, so null stats give an empty career and no old counters survive.
    career = MedalCareer{};
    if (stats) career_read(stats, career);
}

int medal_counter_remaining(int index, const MedalCareer& career) {
    const MedalRow* row = medal_row(index);
    if (!row || !medal_is_career_row(index)) return -1;
    if (row->threshold <= 0) return 0;
    const int32_t c = std::max(career.counter[index], 0);
    // The distance to the next medal, from 1 to the threshold. With threshold 10 a counter of 23
    // gives 7, and 20 gives 10, not 0. The result 0 is kept for rows without a positive threshold
    // and -1 for rows that are not career rows.
    return row->threshold - c % row->threshold;
}

// Takes out all whole medals at once, where medal_consume_counter takes one: 23 with threshold 10
// returns 2 and leaves 3. No award is recorded here, so the caller must use the returned number.
int medal_fold_counter(int index, MedalCareer& career) {
    const MedalRow* row = medal_row(index);
    if (!row || !medal_is_career_row(index) || row->threshold <= 0) return 0;
    int32_t& c = career.counter[index];
    if (c < 0) c = 0;
    const int whole = c / row->threshold;
    c %= row->threshold;
    return whole;
}

int medal_rank_row(int value) {
    if (value < 0) return -1;
    // Finds the first row whose threshold lies above the value, so the thresholds must rise from
    // row 78 to 80. With the built-in ones 999 gives 78, 1000 gives 79 and 3000 gives -1. The
    // 64-bit sum keeps value + 1 from overflowing.
    for (int i = 78; i <= 80; ++i) {
        const MedalRow* row = medal_row(i);
        if (row && !(row->flags & MEDAL_HIDDEN) && int64_t(row->threshold) >= int64_t(value) + 1) return i;
    }
    return -1;
}

// True when every row the filter selects has at least count awards. awards is indexed by medal row
// and must hold MEDAL_ROWS entries.
bool medal_summary(uint32_t filter, int count, const int32_t* awards) {
    if (!awards) return false;
    static const uint32_t kMap[12] = {0x3u, 0x4u, 0x4u, 0x8u, 0x10u, 1u << 12, 1u << 13,
                                      1u << 17, 1u << 19, 1u << 20, 1u << 21, 1u << 22};
    uint32_t want = 0;
    // Each of the low 12 filter bits adds its row flags; higher bits are ignored, and bits 1 and 2
    // ask for the same flag.
    for (int b = 0; b < 12; ++b)
        if (filter >> b & 1u) want |= kMap[b];
    const uint32_t categories = 0x32C3000u;
    // When the filter names none of the category flags, rows that carry one are left out, so
    // special medals do not block a general summary.
    const bool exclude = (want & categories) == 0;
    for (int i = 0; i < MEDAL_ROWS; ++i) {
        const MedalRow* row = medal_row(i);
        if (!row || (row->flags & MEDAL_HIDDEN)) continue;
        if (exclude && (row->flags & categories)) continue;
        // A row must carry all wanted flags, so more filter bits narrow the selection. Filter 0
        // wants none and takes every visible row without a category flag.
        if ((row->flags & want) != want) continue;
        if (awards[i] < count) return false;
    }
    // Also reached when the filter selects no row at all.
    return true;
}
