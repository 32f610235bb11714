// The event and scramble battle blocks read from the result area of this cabinet's player's
// score record, where the end tally wrote them.
#include <cstring>

#include "base/bytes.h"
#include "result/event/sevs.h"
#include "score/score_reward.h"

namespace {

constexpr size_t kResultSize = 392;

int32_t i32(const uint8_t* b, size_t at) { return int32_t(bytes::get_u32le(b + at)); }
float f32(const uint8_t* b, size_t at) {
    const uint32_t u = bytes::get_u32le(b + at);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The won draws of a reward set (forfeited ones and empty kinds left out), at most ten.
int32_t awards_of(const uint8_t* set, EventBattleAward* out) {
    RewardSet rs;
    reward_set_read(set, rs);
    int32_t n = 0;
    for (int i = 0; i < rs.count && n < 10; ++i) {
        const RewardEntry& e = rs.entries[i];
        if (e.forfeit || e.seed_kind < 0 || e.seed_count <= 0) continue;
        out[n].counter = uint16_t(e.seed_kind);
        out[n].amount = uint16_t(e.seed_count);
        ++n;
    }
    return n;
}

}  // namespace

bool sevs_event_battle_decode(const uint8_t* res, size_t size, EventBattleResult* out) {
    if (!out) return false;
    *out = EventBattleResult{};
    if (!res || size < kResultSize) return false;
    out->performance = i32(res, 4);        // the personal points
    out->ep_gained = i32(res, 36);
    out->seconds = f32(res, 60);
    out->grade = char(res[76]);
    out->team_contribution = i32(res, 132) != 0;  // won, outside practice
    out->plant_bonus = i32(res, 140);      // the control-point occupation points
    out->core_hp_bonus = i32(res, 144);    // the team-gauge points
    out->force_points = i32(res, 152);     // the gain of the team's event counter
    out->award_count = awards_of(res + 156, out->awards);
    out->score_before = i32(res, 240);
    std::memcpy(out->entry_before, res + 244, 16);
    // The event record's tail as it stood at the battle: its two team counters at 864.
    out->team_before[0] = i32(res, 260 + 8);
    out->team_before[1] = i32(res, 260 + 12);
    return true;
}

bool sevs_scramble_decode(const uint8_t* res, size_t size, bool team, ScrambleBattleResult* out) {
    if (!out) return false;
    *out = ScrambleBattleResult{};
    if (!res || size < kResultSize) return false;
    out->contribution = res[28];           // took part from the start
    out->shown_change = i32(res, 36);
    out->gauge_change = i32(res, 40);
    out->rank_up = res[44];
    out->rank_down = res[45];
    out->seconds = f32(res, 60);
    out->points_before = float(i32(res, 68));
    out->info_flag = res[88];              // the first disconnection
    if (team) {
        out->performance = i32(res, 4);
        out->ep_gained = i32(res, 136);
        out->score_before = i32(res, 140);
        std::memcpy(out->entry_before, res + 144, 16);
    } else {
        out->grade = char(res[76]);
        out->x = f32(res, 20);             // participation
        out->y = f32(res, 140);            // the aether share
        out->ep_gained = i32(res, 160);
        out->award_count = awards_of(res + 164, out->awards);
        out->score_before = i32(res, 248);
        std::memcpy(out->entry_before, res + 252, 16);
    }
    return true;
}
