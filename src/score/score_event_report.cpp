// Event settlement and the pending event report.
#include "score/score_event_report.h"

#include <algorithm>
#include <cstring>

#include "base/localtime.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "score/score_box.h"
#include "score/score_bytes.h"
#include "score/score_env.h"
#include "score/score_internal.h"
#include "score/score_results.h"
#include "score/score_reward.h"
#include "score/score_tables.h"

using namespace scorebytes;

namespace {

// Settles an ended event for the own player and turns the result into a flat report.
// score_event_pending_report walks the six event slots in the player stats and hands each code to
// score_event_record_check, which gathers the event record, the slot and the result entry. The
// upper 4 bits of the code then choose how the standing is worked out. Points and rewards first go
// into a local copy of the stats; lifetime totals and achievements follow once that copy is
// stored, and the slot is closed last. event_report_write and event_report_read share one byte
// layout and must change together.
constexpr int kSlots = 756;
constexpr int kSubTierCounters = 716;
constexpr int kAchievements[8] = {150, 151, 152, 153, 162, 163, 164, 167};

bool is_seed(int kind) { return kind >= kSeedFirst && kind <= kSeedLast; }

// A lifetime seed total; like every lifetime counter it changes only while recording.
void add_seed_total(int kind, int count) {
    int32_t* totals = pdata_seed_totals();
    if (!totals || !is_seed(kind) || !score_recording_allowed()) return;
    // The sum is made in 64 bits, so a total near INT32_MAX stops at the limit instead of
    // overflowing, and a negative result stops at 0.
    const int64_t v = int64_t(totals[kind]) + count;
    totals[kind] = int32_t(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// Tier by the first threshold a value stays below (k thresholds): 0 when it reaches the
// first, 1 the second, 2 the third, else 3.
int reached_tier(int64_t value, const int64_t thresholds[3]) {
    // The thresholds must come in descending order, as the first one reached wins: with 3000, 2000
    // and 1000, a value of 2500 misses the first and returns 1.
    for (int k = 0; k < 3; ++k)
        if (value >= thresholds[k]) return k;
    return 3;
}

void settle_place_and_score(const uint8_t* rec, const EventResult& entry, EventReport& r, uint8_t* stats) {
    const uint32_t P = entry.place;
    int bi = -1;
    if (P <= 1) bi = 0, r.place_bracket = 1;
    else if (P <= 10) bi = 1, r.place_bracket = 10;
    else if (P <= 50) bi = 2, r.place_bracket = 50;
    // Beyond place 50 bi is still -1: the place points stay 0 and reward_a keeps its default kind
    // of -1, which means no reward.
    if (bi >= 0) {
        r.place_pts = get_i16(rec, 804 + 2 * bi);
        r.reward_a[0] = int16_t(reward_clamp_kind(rec[834 + bi]));
        r.reward_a[1] = rec[842 + bi];
    }
    // i becomes the index of the first of five thresholds that the score stays below, or 5 when it
    // is below none. With 100, 200, 300, 400 and 500, a score of 350 gives i = 3 and so tier 2.
    // Indexes 0 and 1 share tier 0; 4 and 5 share tier 3.
    int i = 5;
    for (int k = 0; k < 5; ++k)
        if (entry.score < get_u32(rec, 864 + 4 * k)) {
            i = k;
            break;
        }
    const int tier = i <= 1 ? 0 : i == 2 ? 1 : i == 3 ? 2 : 3;
    r.score_tier = tier;
    r.tier_pts = get_i16(rec, 810 + 2 * tier);
    r.reward_b[0] = int16_t(reward_clamp_kind(rec[837 + tier]));
    r.reward_b[1] = rec[845 + tier];
    // The counters are cumulative: tier 0 raises 699, 698, 697 and 696, tier 2 raises just 697 and
    // 696, and 696 goes up for each settlement of this sort.
    if (tier == 0) stats_add_u8(stats + 699, 1);
    if (tier <= 1) stats_add_u8(stats + 698, 1);
    if (tier <= 2) stats_add_u8(stats + 697, 1);
    stats_add_u8(stats + 696, 1);
    r.total = r.place_pts + r.tier_pts;
    r.place_less_one = int32_t(int64_t(P) - 1);
}

// Category 1. A false return makes the caller leave before the store, so the event stays open.
bool settle_team(const uint8_t* rec, const uint8_t* slot, EventReport& r) {
    const int team = slot[4];
    if (team > 1) {
        log_print(11, "score: event %u slot names team %d; not settled\n", unsigned(r.event_code), team);
        return false;
    }
    // For this category offset 864 holds the two team counters, while settle_place_and_score reads
    // score thresholds from the same place; the category decides the record's layout. The check
    // above keeps 1 - team within 0 and 1.
    const uint32_t c = get_u32(rec, 864 + 4 * team), other = get_u32(rec, 864 + 4 * (1 - team));
    r.team_result = c > other ? 0 : c == other ? 1 : 2;
    static const int kTeamPtsOfs[3] = {818, 822, 820};  // win, draw, loss
    r.team_pts = get_i16(rec, kTeamPtsOfs[r.team_result]);
    // These record bytes count thousands, so a byte of 50 is a threshold of 50000. The personal
    // thresholds below are used unscaled.
    const int64_t counter_thr[3] = {int64_t(rec[848]) * 1000, int64_t(rec[849]) * 1000, int64_t(rec[850]) * 1000};
    static const int kBonus[4] = {1000, 700, 500, 300};
    r.counter_tier = reached_tier(c, counter_thr);
    r.counter_bonus = kBonus[r.counter_tier];
    const int64_t personal_thr[3] = {rec[852], rec[853], rec[854]};
    static const float kFactor[4] = {1.0f, 0.8f, 0.6f, 0.4f};
    r.personal_tier = reached_tier(get_u16(slot, 6), personal_thr);
    r.personal_factor = kFactor[r.personal_tier];
    // The factor applies to bonus and team points together, and the fraction is dropped: a bonus
    // of 700 with 500 team points at factor 0.8 gives 960.
    r.total = int32_t(float(r.counter_bonus + r.team_pts) * r.personal_factor);
    return true;
}

void settle_rows(const uint8_t* rec, const EventResult& entry, EventReport& r, uint8_t* stats) {
    DateRec d;
    // A day number that does not convert leaves the report's date all zero; the rows are settled
    // all the same.
    if (date_from_day_number(entry.day, &d)) {
        put_u16(r.date, 0, uint16_t(d.year));
        r.date[2] = uint8_t(d.month), r.date[3] = uint8_t(d.day), r.date[4] = uint8_t(d.hour);
        r.date[5] = uint8_t(d.minute), r.date[6] = uint8_t(d.second), r.date[7] = 0;
    }
    for (int i = 0; i < 3; ++i) {
        const EventResult::Row& row = entry.rows[i];
        if (row.count <= 0) continue;
        if (row.tier > 3) {
            log_print(11, "score: event %u row %d has tier %d; skipped\n", unsigned(r.event_code), i, row.tier);
            continue;
        }
        // The sub-tier is read as a signed byte, so a stored 255 means -1, none.
        int sub = int8_t(row.sub_tier);
        if (sub > 2) sub = -1;  // no such sub-tier counter
        EventReportRow& o = r.rows[i];
        o.valid = 1;
        o.value = uint32_t(row.value);
        o.count_less_one = row.count - 1;
        o.tier = row.tier;
        o.sub_tier = sub < 0 ? -1 : sub;
        o.seed_kind = int16_t(reward_clamp_kind(rec[791 + row.tier]));
        o.seed_count = rec[799 + row.tier];
        stats_add_u8(stats + 712, 1);
        // Cumulative again: sub-tier 1 raises 713 and 714, and with -1 the loop does not run.
        for (int k = 0; k <= sub; ++k) stats_add_u8(stats + 713 + k, 1);
    }
}

}  // namespace

void event_report_write(const EventReport& r, uint8_t out[kEventReportBytes]) {
    // Clearing first gives the gaps in the layout a fixed value of 0: bytes 2 and 3, and the three
    // bytes after each row's valid flag.
    std::memset(out, 0, kEventReportBytes);
    put_u16(out, 0, r.event_code);
    put_i32(out, 4, r.place_pts), put_i32(out, 8, r.place_bracket);
    put_i32(out, 12, r.tier_pts), put_i32(out, 16, r.score_tier);
    put_i32(out, 20, r.team_pts), put_i32(out, 24, r.team_result);
    put_i32(out, 28, r.counter_bonus), put_i32(out, 32, r.counter_tier);
    put_f32(out, 36, r.personal_factor), put_i32(out, 40, r.personal_tier);
    put_i32(out, 44, r.total);
    put_u16(out, 48, uint16_t(r.reward_a[0])), put_u16(out, 50, uint16_t(r.reward_a[1]));
    put_u16(out, 52, uint16_t(r.reward_b[0])), put_u16(out, 54, uint16_t(r.reward_b[1]));
    put_i32(out, 56, r.place_less_one);
    std::memcpy(out + 60, r.awards, 180);
    put_i32(out, 240, r.stats_856);
    std::memcpy(out + 244, r.slot, 16);
    std::memcpy(out + 260, r.result_extra, 32);
    for (int i = 0; i < 35; ++i) put_u16(out, 292 + 2 * i, r.materials[i]);
    for (int i = 0; i < 3; ++i) put_u16(out, 362 + 2 * i, r.sub_tiers[i]);
    std::memcpy(out + 368, r.date, 8);
    // Three rows of 24 bytes from offset 376 end exactly at 448, so a longer row or a fourth one
    // needs a larger kEventReportBytes.
    for (int i = 0; i < 3; ++i) {
        uint8_t* p = out + 376 + 24 * i;
        const EventReportRow& row = r.rows[i];
        p[0] = row.valid;
        put_u32(p, 4, row.value), put_i32(p, 8, row.count_less_one);
        put_u16(p, 12, uint16_t(row.seed_kind)), put_u16(p, 14, uint16_t(row.seed_count));
        put_i32(p, 16, row.sub_tier), put_i32(p, 20, row.tier);
    }
}

void event_report_read(const uint8_t in[kEventReportBytes], EventReport& r) {
    r = EventReport();
    r.event_code = get_u16(in, 0);
    r.place_pts = get_i32(in, 4), r.place_bracket = get_i32(in, 8);
    r.tier_pts = get_i32(in, 12), r.score_tier = get_i32(in, 16);
    r.team_pts = get_i32(in, 20), r.team_result = get_i32(in, 24);
    r.counter_bonus = get_i32(in, 28), r.counter_tier = get_i32(in, 32);
    r.personal_factor = get_f32(in, 36), r.personal_tier = get_i32(in, 40);
    r.total = get_i32(in, 44);
    // Kinds are read back signed, so the -1 that was written as 65535 becomes -1 again.
    r.reward_a[0] = get_i16(in, 48), r.reward_a[1] = get_i16(in, 50);
    r.reward_b[0] = get_i16(in, 52), r.reward_b[1] = get_i16(in, 54);
    r.place_less_one = get_i32(in, 56);
    std::memcpy(r.awards, in + 60, 180);
    r.stats_856 = get_i32(in, 240);
    std::memcpy(r.slot, in + 244, 16);
    std::memcpy(r.result_extra, in + 260, 32);
    for (int i = 0; i < 35; ++i) r.materials[i] = get_u16(in, 292 + 2 * i);
    for (int i = 0; i < 3; ++i) r.sub_tiers[i] = get_u16(in, 362 + 2 * i);
    std::memcpy(r.date, in + 368, 8);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* p = in + 376 + 24 * i;
        EventReportRow& row = r.rows[i];
        row.valid = p[0];
        row.value = get_u32(p, 4), row.count_less_one = get_i32(p, 8);
        row.seed_kind = get_i16(p, 12), row.seed_count = get_i16(p, 14);
        row.sub_tier = get_i32(p, 16), row.tier = get_i32(p, 20);
    }
}

bool score_event_record_check(uint16_t code, EventReport* out) {
    EventReport r;
    if (code == 0) return false;
    uint8_t rec[GP_EVENT_SIZE];
    if (gen_param_find_event(rec, code) < 0) return false;
    PlayerStats st;
    // The settlement edits this copy, so a return before the store leaves the stored stats as they
    // were.
    pdata_get_stats(st);
    uint8_t slot[16] = {};
    if (!find_pair_by_key(slot, st.b + kSlots, code)) return false;
    EventResult entry;
    if (pdata_event_result_find(entry, code) != 0) return false;
    const int category = code >> 12;
    // Category 5 is ready when its entry is in state 3 and carries the same day number as the
    // slot. Other categories need bit 2 of the schedule's answer and a record byte 856 of 2.
    if (category == 5) {
        if (entry.state != 3 || entry.day != get_u16(slot, 4)) return false;
    } else if (!(event_sched_eval_id(code) & 0x04) || rec[856] != 2) {
        return false;
    }
    r.event_code = code;
    r.stats_856 = get_i32(st.b, 856);
    std::memcpy(r.slot, slot, 16);
    std::memcpy(r.result_extra, rec + 856, 32);
    // These snapshots must be taken before the settlement and the rewards below, which change the
    // same counters in st.
    for (int i = 0; i < 35; ++i) r.materials[i] = get_u16(st.b, kMaterialBlockOffset + 2 * i);
    for (int i = 0; i < 3; ++i) r.sub_tiers[i] = get_u16(st.b, kSubTierCounters + 2 * i);
    if (category == 0 || category == 3 || category == 4) {
        settle_place_and_score(rec, entry, r, st.b);
    } else if (category == 1) {
        if (!settle_team(rec, slot, r)) return false;
    } else if (category == 5) {
        settle_rows(rec, entry, r, st.b);
    }
    // Rewards into the stats copy; the lifetime totals only once the copy is stored.
    for (const int16_t* reward : {r.reward_a, r.reward_b})
        if (is_seed(reward[0])) pdata_add_counter(reward[0], reward[1], st.b);
    for (const EventReportRow& row : r.rows) {
        if (!row.valid) continue;
        if (is_seed(row.seed_kind)) pdata_add_counter(row.seed_kind, row.seed_count, st.b);
        if (row.sub_tier >= 0 && score_recording_allowed()) {
            const int o = kSubTierCounters + 2 * row.sub_tier;
            put_u16(st.b, o, u16_add_signed(get_u16(st.b, o), 1));
        }
    }
    // A refused store settles nothing: the event stays open and is settled later.
    if (!score_store_stats(st)) return false;
    // No check for a missing reward is needed here, as add_seed_total ignores kinds outside the
    // seed range, -1 included.
    for (const int16_t* reward : {r.reward_a, r.reward_b}) add_seed_total(reward[0], reward[1]);
    for (const EventReportRow& row : r.rows)
        if (row.valid) add_seed_total(row.seed_kind, row.seed_count);
    // Each id is tried up to three times and left at the first refusal; awards counts the
    // successes. The id is also the index, so a new id must stay below 180.
    for (int id : kAchievements)
        for (int k = 0; k < 3 && scoreworld::achievement_award_once(id); ++k) ++r.awards[id];
    if (out) *out = r;
    return true;
}

bool score_event_pending_report(uint8_t out[kEventReportBytes]) {
    PlayerStats st;
    pdata_get_stats(st);
    for (int s = 0; s < 6; ++s) {
        const uint16_t code = get_u16(st.b, kSlots + 16 * s);
        if (code == 0) continue;
        EventReport r;
        // A slot that cannot be settled yet does not block the ones after it. One call settles at
        // most one event, so several ended events need several calls.
        if (!score_event_record_check(code, &r)) continue;
        // Closing waits for a true result, by which time the rewards are stored. This happens with
        // a null out too; the report is then dropped.
        pdata_close_event(code);
        if (out) event_report_write(r, out);
        return true;
    }
    return false;
}
