/*
 * Applies the progress rules that run between battles to a player's stats block, working on raw
 * byte offsets and on the current score environment. Decay, material amounts and the bonus period
 * with the clock given work on what the caller passes plus table rows and general parameters. The
 * co-operative draw instead shares one weight table, filled on first use and open to change by
 * callers. The two functions that need the card check that it is ready, then read the stats,
 * change a copy and store it back.
 */
#include "core/gamerule.h"
#include "score/score_upkeep.h"

#include <algorithm>
#include <cstring>

#include "base/localtime.h"
#include "base/log.h"
#include "base/rand.h"
#include "core/genparam.h"
#include "score/medal.h"
#include "score/score_box.h"
#include "score/score_bytes.h"
#include "score/score_env.h"
#include "score/score_reward.h"
#include "score/score_tables.h"
#include "score/score_results.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "card/pdata.h"

using namespace scorebytes;

namespace {

int8_t g_coop_counts[3][11];
bool g_ready = false;

void ensure() {
    if (!g_ready) upkeep_tables_reset();
}
bool bit(uint32_t w, int b) { return (w >> b) & 1u; }

// Byte 608 at 0 means no mission, and an id without a table row counts as untimed.
bool timed_mission(const uint8_t* stats) {
    if (stats[608] == 0) return false;
    const MissionRowDef* m = mission_row(stats[608]);
    return m && m->time_limit > 0;
}

// Material amounts of one table selector, by key 1..10 and tier 1..7.
const uint8_t* material_amounts(int selector, int key) {
    static const uint8_t k[3][2][7] = {
        {{15, 8, 4, 2, 0, 0, 0}, {30, 16, 8, 4, 0, 0, 0}},
        {{30, 16, 8, 4, 0, 0, 0}, {60, 32, 16, 8, 0, 0, 0}},
        {{30, 16, 8, 4, 1, 0, 0}, {60, 32, 16, 8, 2, 1, 0}},
    };
    // The selector comes from a signed parameter byte, so negatives are refused before indexing;
    // null leaves the caller's result all zero.
    if (selector < 0 || selector > 2 || key < 1 || key > 10) return nullptr;
    return k[selector][(key == 5 || key == 10) ? 1 : 0];
}

}  // namespace

void upkeep_tables_reset() {
    std::memset(g_coop_counts, 0, sizeof g_coop_counts);
    g_coop_counts[0][4] = 50, g_coop_counts[0][5] = 40, g_coop_counts[0][6] = 10;
    g_coop_counts[1][0] = 1, g_coop_counts[1][10] = 100;
    g_coop_counts[2][0] = 1;
    const int8_t w2[5] = {50, 25, 15, 5, 5};
    for (int i = 0; i < 5; ++i) g_coop_counts[2][6 + i] = w2[i];
    g_ready = true;
}
// The row is the live table, so a write through it changes later draws until the next reset.
int8_t* coop_reward_count_row(int k) {
    ensure();
    return k >= 0 && k < 3 ? g_coop_counts[k] : nullptr;
}

// Outside the event branch the mask is 3, or 1 during a timed mission, plus 8 when none of the
// four flags is set: 11 or 9.
int play_decay_mask(const uint8_t* stats) {
    const ScoreEnv& e = score_env();
    const int sub = e.event_code >> 12;
    if (e.play_type == 6 && e.event_code != 0 && sub != 2 && sub != 5)
        return is_aether_battle_kind(e.battle_kind) ? 5 : 1;
    int m = (stats && timed_mission(stats)) ? 1 : 3;
    if (!bit(e.flow_flags, 7) && !bit(e.flow_flags, 31) && !bit(e.rule_flags, 3) && !bit(e.flow_flags2, 4)) m += 8;
    return m;
}

// True tells that some decay step ran, not that a value changed: points already at the floor still
// count.
bool stats_apply_decay(uint8_t* st, const DecayCounts& c) {
    if (!st) return false;
    bool ran = false;
    for (int i = 0; i < c.periods[2]; ++i) {
        if (st[682] >= 3) ran = true;
        if (st[682] >= 4 && int8_t(st[683]) <= 0) st[683] = 0;
    }
    for (int i = 0; i < c.periods[1]; ++i) {
        if (timed_mission(st)) break;
        ran = true;
        int cls = std::min<int>(st[609], kClassCount - 1);
        const ClassRow& row = class_row(cls);
        // Widened to 64 bits so that taking 100 from a very low value can't overflow before the
        // floor test.
        const int64_t pts = int64_t(get_i32(st, 8)) - 100;
        if (pts > row.min_points) {
            put_i32(st, 8, int32_t(pts));
            continue;
        }
        put_i32(st, 8, row.min_points);
        if (row.flags & 2) continue;
        // Here the class holds while the counter runs down: with byte 710 at 2, class 38 survives
        // the first hit on the floor and becomes 35 on the second.
        if (row.flags & 4) {
            if (st[710] > 0) {
                --st[710];
                if (st[710] == 0 && cls > 35) cls = 35;
            }
        } else {
            cls = std::max(cls - 1, 0);
        }
        st[609] = uint8_t(cls);
        // The class may have changed, so its row is looked up again; the points restart at half
        // that class's maximum, even when the class stayed.
        put_i32(st, 8, class_row(cls).max_points / 2);
        st[0] &= uint8_t(~0x80u);
    }
    for (int i = 0; i < c.periods[3]; ++i) {
        ran = true;
        const int s = get_u16(st, 604);
        // Clamped because the field is unsigned: 1500 goes to 900, 300, then 0 over three periods.
        put_u16(st, 604, uint16_t(s < 600 ? 0 : s - 600));
    }
    return ran;
}

bool order_success_reward(int* a, int* b, bool bonus) {
    const ScoreEnv& e = score_env();
    int va, vb;
    switch (e.rule_difficulty) {
    case 1: va = bonus ? 45 : 30, vb = bonus ? 1 : 0; break;
    case 2:
    case 3: va = bonus ? 60 : 40, vb = bonus ? 2 : 1; break;
    default: va = bonus ? 30 : 20, vb = 0; break;
    }
    // Runs after the switch so that it also cancels the second value a bonus gave.
    if (bit(e.flow_flags, 6) || e.play_type == 3 || e.play_type == 4 || e.play_type == 5) vb = 0;
    if (a) *a = va;
    if (b) *b = vb;
    return true;
}

bool class_material_bonus(uint8_t out[80], int key) {
    uint8_t res[80] = {};
    const int selector = int8_t(gen_param_get(nullptr)[103]);
    const uint8_t* amounts = material_amounts(selector, key);
    if (amounts) {
        res[0] = 1;
        res[1] = uint8_t(key);
        std::memcpy(res + 2, amounts, 7);
        for (int m = 1; m <= 28; ++m) {
            const MaterialDesc* d = material_descriptor(m);
            // Tiers count from 1. With selector 1 and key 4, a tier 3 material gets 8; material 5
            // is written at offset 20, and material 28 ends at byte 67 of the 80.
            if (d && d->tier >= 1 && d->tier <= 7) put_u16(res, 10 + 2 * m, amounts[d->tier - 1]);
        }
    }
    if (out) std::memcpy(out, res, 80);
    return res[0] != 0;
}

bool coop_reward_draw(RewardSet* out) {
    ensure();
    if (!out) return false;
    *out = RewardSet();
    const ScoreEnv& e = score_env();
    const uint16_t id = (e.play_type == 7 && (e.event_code >> 12) == 2) ? e.event_code : 0;
    uint8_t rec[888];
    if (gen_param_find_event(rec, id) < 0) return false;
    const int cls = rec[790];
    // A class above 2 borrows row 0 for the number of draws, but the draws themselves still use
    // the real class.
    const int k = cls <= 2 ? cls : 0;
    const int n = reward_pick_weighted(g_coop_counts[k], game_rand());
    // A failed draw uses up its attempt, so the set can hold fewer than n entries, even none, and
    // the result is still true.
    for (int i = 0; i < n && out->count < 10; ++i)
        if (reward_draw_one(cls, &out->entries[out->count], game_rand())) ++out->count;
    return true;
}

bool bonus_period_active_at(const uint8_t* st, const DateRec& now) {
    if (!st) return false;
    DateRec start;
    if (!date_unpack(&start, get_u32(st, 672))) return false;
    if (date_diff_from_day_start(start, now, 7) > 604800.0) return false;
    // A recent start date isn't enough: once byte 647 is 0 the period is over and may be started
    // again.
    return st[647] != 0;
}
bool bonus_period_active(const uint8_t* st) {
    DateRec now;
    return date_set_now(&now) && bonus_period_active_at(st, now);
}

// Only decides; the stats stay unchanged until a start function is called.
bool bonus_period_roll(const uint8_t* st) {
    if (!st) return false;
    DateRec now;
    if (!date_set_now(&now) || bonus_period_active_at(st, now)) return false;
    float c = float(int8_t(gen_param_get(nullptr)[86])) * 0.01f;
    DateRec start;
    // Reached within three days of the last start only if byte 647 ran out early, since a running
    // period returned above. A parameter of 30 then gives 6 % instead of 30 %.
    if (date_unpack(&start, get_u32(st, 672)) && date_diff_from_day_start(start, now, 7) < 259200.0) c *= 0.2f;
    const float r = float(game_rand()) * (1.0f / 32767.0f);
    return c >= r;
}

bool bonus_period_start_at(uint8_t* st, const DateRec& now) {
    if (!st || bonus_period_active_at(st, now)) return false;
    uint32_t packed = 0;
    // Packing comes before both writes, so a date that fails to pack leaves the stats untouched.
    if (!date_pack(now, &packed)) return false;
    put_u32(st, 672, packed);
    st[647] = 5;
    return true;
}
bool bonus_period_start(uint8_t* st) {
    DateRec now;
    return date_set_now(&now) && bonus_period_start_at(st, now);
}

namespace {

// The card task holds a card with records and a current block, not sealed, whose block is a
// valid record or a blank card.
bool card_ready() {
    const CardSlot* s = card_get_slot(0);
    if (!s || s->record_count <= 0 || s->current < 0 || s->current > 1 || (s->flags & cardflag::SEALED)) return false;
    return (s->block[s->current].status & 0x41u) != 0;
}

}  // namespace

bool ranking_month_award(int board_month, const uint32_t ids[50]) {
    if (!card_ready()) return false;
    // A month past 12 is no month the title server gives: read as unknown.
    const int c = board_month >= 1 && board_month <= 12 ? board_month - 1 : -1;
    PlayerStats st;
    pdata_get_stats(st);
    // Months count from 0 here. If the stored one lags by four or more it is pulled to three
    // behind: board month 0 with 5 stored differs by 7, so 9 is used.
    int m = st.b[638];
    // Without a known month the stored one stays: catching up to a month taken as -1 would
    // set it to 8, and a later board of that month would never be checked.
    if (c >= 0 && ((c - m) % 12 + 12) % 12 >= 4) m = ((c - 3) % 12 + 12) % 12;
    // The stored month reaches the board's month only with an award, so a month pays once, while a
    // player not found is looked up again next time.
    if (c >= 0 && c != m) {
        int place = -1;
        // Id 0 is kept from matching empty places on the board.
        const uint32_t me = uint32_t(pdata_current().player_id);
        for (int i = 0; i < 50 && me != 0 && ids; ++i)
            if (ids[i] == me) {
                place = i;
                break;
            }
        const int ach = medal_rank_row(place);  // the first of the ranking medals the place earns
        if (place >= 0 && ach >= 0) {
            stats_add_achievement(st.b, ach, 1);
            m = c;
        }
    }
    st.b[638] = uint8_t(m);
    score_store_stats(st);
    // True means the stats were handed over for storing, not that a medal was earned.
    return true;
}

// Reading consumes the bit, so a second call gives false until it is set again; with the parameter
// at 0 or below it stays set.
bool stats_take_flag_bit5() {
    if (!card_ready() || int8_t(gen_param_get(nullptr)[85]) <= 0) return false;
    PlayerStats st;
    pdata_get_stats(st);
    const bool was = (st.b[0] & 0x20) != 0;
    st.b[0] &= uint8_t(~0x20u);
    score_store_stats(st);
    return was;
}

bool stats_to_prev_layout(const PlayerStats* stats, uint8_t* dest) {
    if (!stats || !dest) return false;
    if (!stats_to_prev_head(stats, dest)) return false;
    // The tail lands right behind the 856-byte head, and 856 + 760 fills the 1616 bytes that dest
    // must hold.
    std::memcpy(dest + 856, stats->b + 1012, 760);
    return true;
}
