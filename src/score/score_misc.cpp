// Rank missions, the score clock and repair links, the aether events and the
// score-record accessors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "gamenet/net_session.h"
#include "netservice/nuct.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score_internal.h"
#include "score/score_mission_text.h"

using namespace scoreimpl;

// ---- helpers ----
bool enemy_member_ready(int enemy_id) { return enemy_id != -1 && ene_member_is_ready(enemy_id); }
bool enemy_unit_live(int enemy_id) {
    // The enemy units' live flag has no record yet: no unit counts as live.
    (void)enemy_id;
    return false;
}
bool player_has_transfer_role(int id) {
    return scoreworld::player_transfer_role(id);
}
void load_stats_copy(ScoreRecord& r) {
    PlayerStats st;
    pdata_get_stats(st);
    std::memcpy(r.stats, st.b, kStatsCopySize);
}

// ---- rank missions ----
bool mission_hud_enabled() {
    const ScoreEnv& e = score_env();
    PlayerStats st;
    pdata_get_stats(st);
    // Byte 608 of the stats is the mission id, the same byte mission_setup reads; 0 means no
    // mission.
    if (st.b[608] == 0) return false;
    if ((e.rule_flags & rflag::MOCK) || (e.flow_flags & (cflag::SOLO | cflag::LATE_NIGHT)) ||
        (e.flow_flags2 & (1u << 12)))
        return false;
    if (e.play_type == 3 || e.play_type == 4 || e.play_type == 5 || e.tutorial_live) return false;
    // The top four bits of the event code are its kind. Code 0x0005 has kind 0 and keeps the
    // panel, 0x1005 has kind 1 and hides it.
    if (e.play_type == 6 && e.event_code != 0 && (e.event_code >> 12) != 0) return false;
    return !score_is_coop() && !is_aether_battle_kind(e.battle_kind);
}

// Loads the mission named in the stats into the record. Each of the three conditions is reset
// first, so a slot the mission row leaves at kind 0 keeps nothing of an earlier mission.
void mission_setup(ScoreRecord& r, const uint8_t* stats) {
    if (!stats) return;
    r.mission_id = stats[608];
    const MissionRowDef* m = mission_row(r.mission_id);
    for (int s = 0; s < 3; ++s) {
        r.missions[s] = MissionCondition();
        if (!m || m->cond[s].kind == 0) continue;
        r.missions[s].kind = m->cond[s].kind;
        r.missions[s].threshold = m->cond[s].value;
        r.missions[s].reward = m->cond[s].reward;
    }
    // Points and remaining seconds continue from the stats. The row's time limit is not copied; it
    // only decides whether the mission is timed at all.
    r.mission_points = stats_u16(stats, 606);
    r.mission_time = float(stats_u16(stats, 604));
    r.mission_cap = m ? m->goal : 0;
    r.mission_done = 0;
    r.mission_linkdead = 0;
    r.mission_untimed = (!m || m->time_limit <= 0) ? 1 : 0;
    if (r.mission_untimed) r.mission_time = 0;
}

// Feeds `amount` to every condition of this kind on the own record. A mission that is done,
// whether reached (1) or out of time (-1), takes no more progress. True means the call was
// accepted, even if no condition had that kind.
bool mission_progress(ScoreRecord* r, int kind, int amount) {
    if (!r || !is_own_record(r) || r->mission_id == 0 || kind == 0 || amount <= 0 || r->mission_done != 0 ||
        (score_env().flow_flags & cflag::NET_ABORT))
        return false;
    const int old = r->mission_points;
    int cue = 0;
    auto gain_cue = [&] { return r->mission_gained != 0 ? 65570 : 65569; };
    for (MissionCondition& c : r->missions) {
        // A threshold of 0 or less must be skipped here, because the payout loop below subtracts
        // the threshold and would never end.
        if (c.kind != kind || c.threshold <= 0) continue;
        sat_add(c.progress, amount);
        if (kind == 6) {
            cue = gain_cue();
            // Kind 6 counts events that follow each other within one second. The test must come
            // before the window is renewed: if the window had run out, this event is the first of
            // a new run.
            if (r->kill_window <= 0) c.progress = 1;
            r->kill_window = frames(1.0f);
        } else if (kind == 23 || kind == 25) {
            // Kinds 23 and 25 pay one reward per call until the threshold is passed, and progress
            // is never taken back. With threshold 3 and steps of 1, progress 1, 2 and 3 pay and 4
            // does not.
            if (c.progress <= c.threshold) {
                if (c.achieved < 32767) ++c.achieved;
                sat_add(r->mission_points, c.reward);
            }
            continue;
        } else if (kind == 24) {
            // Kind 24 is the reverse: nothing is paid below the threshold, and each call from
            // there on pays once.
            if (c.progress >= c.threshold) {
                if (c.achieved < 32767) ++c.achieved;
                sat_add(r->mission_points, c.reward);
            }
            continue;
        } else {
            cue = gain_cue();
        }
        // One call can fulfil a condition several times and the rest carries over: threshold 3
        // with progress 2 and amount 5 makes 7, which pays twice and leaves 1.
        while (c.progress >= c.threshold) {
            c.progress -= c.threshold;
            if (c.achieved < 32767) ++c.achieved;
            sat_add(r->mission_points, c.reward);
            cue = 65566;
        }
    }
    // One cue at most sounds for the whole call, the last one set, however many conditions moved.
    if (cue && !r->mission_untimed) sound(cue);
    // The cap comes before the gain is worked out, so only points that fit are counted as gained:
    // from 9 with a cap of 10, a reward of 3 gives 10 points and a gain of 1.
    if (r->mission_points > r->mission_cap) r->mission_points = r->mission_cap;
    sat_add(r->mission_gained, int64_t(r->mission_points) - old);
    if (r->mission_done == 0 && r->mission_points >= r->mission_cap) {
        r->mission_done = 1;
        if (!r->mission_untimed) sound(65567);
    }
    return true;
}

// Runs the mission clock once a frame and refreshes the panel's copies.
void mission_display_update(ScoreWork& w) {
    ScoreRecord* r = score_record(-2);
    if (!w.mission_hud || !r || r->mission_id == 0) return;
    // Stays set once the network abort was seen, which stops the clock for good; mission_setup
    // clears it again.
    if (score_env().flow_flags & cflag::NET_ABORT) r->mission_linkdead = 1;
    if (!r->mission_untimed && r->sortied && !r->disabled && r->clock_byte && r->mission_done == 0 &&
        !r->mission_linkdead) {
        // frame_usec is in microseconds and mission_time in seconds.
        r->mission_time -= float(w.frame_usec) * 0.000001f;
        if (r->mission_time <= 0) {
            r->mission_time = 0;
            // Out of time is stored as -1, not 0, so that mission_progress refuses further points
            // and this branch does not run again.
            r->mission_done = -1;
            sound(65568);
        }
    }
    // The animation must run before the copies below are overwritten, as they still hold the last
    // frame's values to compare with.
    mission_display_animate(w, *r);
    std::memcpy(w.mission_copy, r->missions, sizeof w.mission_copy);
    w.mission_points_copy = r->mission_points;
}

// Writes the text of one panel node: 0 the time label, 1 the remaining time, 2 points and goal, 3
// to 8 the three conditions. False means there is nothing to show, and `colour` is then left
// untouched.
bool mission_display_text(int node, char* buf, size_t size, uint32_t* colour) {
    ScoreRecord* r = score_record(-2);
    if (!buf || size == 0 || !r) return false;
    buf[0] = 0;
    uint32_t c = 0xFFFFFFFFu;
    if (node == 0) {
        std::snprintf(buf, size, "%s", "残り時間");
        c = 0xFFFFB400u;
    } else if (node == 1) {
        // Whole seconds are cut, not rounded: 185.9 shows as 3 minutes 5 seconds. The colour below
        // goes by the uncut value, so at 180.5 the text says 3 minutes but the colour has not
        // changed yet.
        const int s = std::max(0, int(r->mission_time));
        std::snprintf(buf, size, "%2d分%2d秒", s / 60, s % 60);
        c = r->mission_time <= 0 ? 0xFFAEAEAEu : r->mission_time <= 180 ? 0xFFFF0000u : 0xFFFFB400u;
    } else if (node == 2) {
        std::snprintf(buf, size, "%02d/%02d", r->mission_points, r->mission_cap);
        c = 0xFF000000u;
    } else if (node >= 3 && node <= 8) {
        // Two nodes belong to each condition: 3 and 4 to the first, 5 and 6 to the second, 7 and 8
        // to the third. The odd node is the description, the even one the progress.
        const MissionCondition& m = r->missions[(node - 3) / 2];
        if (m.kind <= 0) return false;
        if ((node - 3) % 2 == 0) {
            if (m.kind == 24)
                std::snprintf(buf, size, "%s", mission_kind_text(24));
            else
                std::snprintf(buf, size, mission_kind_text(m.kind), m.threshold);
        } else if (m.kind == 23) {
            // Places count from 0, hence the + 1 in the text; a negative place shows nothing.
            const int place = score_overall_place(-2);
            if (place < 0) return false;
            std::snprintf(buf, size, "%d位", place + 1);
        } else if (m.kind == 25) {
            std::snprintf(buf, size, "%d回", std::min(99, r->destroyed));
        } else if (m.kind == 24 || m.threshold <= 1) {
            return false;
        } else {
            // The stored progress of kind 6 stays until the next event resets it, so a run whose
            // window has closed has to be shown as 0 here.
            const int progress = m.kind == 6 && r->kill_window <= 0 ? 0 : m.progress;
            std::snprintf(buf, size, "%d/%d", progress, m.threshold);
        }
    } else {
        return false;
    }
    if (colour) *colour = c;
    return buf[0] != 0;
}

int mission_badge_sprite(int condition) {
    ScoreRecord* r = score_record(-2);
    if (!r || condition < 0 || condition > 2) return -1;
    const MissionCondition& m = r->missions[condition];
    if (m.kind <= 0 || m.reward < 1) return -1;
    // Four sprites in a row serve the rewards: reward 1 takes 0x204A7, and 4 or more takes
    // 0x204AA.
    return 0x204A7 + std::min(3, m.reward - 1);
}

// ---- score clock ----
namespace {

void read_server_tm(int32_t out[9]) {
    struct tm t {};
    if (nuct_get_server_tm(&t) != 0) {
        // A clock that cannot be read gives the zero time, normalised.
        std::memset(&t, 0, sizeof t);
        // tm_mday counts from 1 and tm_year from 1900, so an all-zero struct would name no real
        // day; with these two it is 1 January 1970.
        t.tm_mday = 1;
        t.tm_year = 70;
    }
    const int v[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
    std::memcpy(out, v, sizeof v);
}

// A negative rule time stands for no limit of its own and gives 600 seconds.
float time_limit_s() { return score_env().rule_time_s < 0 ? 600.0f : float(score_env().rule_time_s); }

float clamp_to_limit(float v, float T) {
    if (v > T || std::fabs(v - T) <= 0.5f) return T;
    return v;
}

}  // namespace

// `offset` is the seconds until the battle starts, negative when it is already running. With
// start_ms 50000, an offset of 12.5 puts net_start_ms at 62500 and one of -30 puts it at 20000.
bool score_clock_start(float offset, uint32_t start_ms) {
    ScoreWork* w = score_work();
    if (!w) return false;
    // With a negative offset this is 0, and score_clock_step then counts elapsed_s from the moment
    // of this call.
    w->clock_valid = offset >= 0 ? 1 : 0;
    w->short_start = offset < 10 ? 1 : 0;
    w->elapsed_s = 0;
    read_server_tm(w->start_tm);
    // Until score_clock_end reads the clock again, the end time equals the start time.
    std::memcpy(w->end_tm, w->start_tm, sizeof w->end_tm);
    w->start_ms = w->start_ms2 = start_ms;
    w->start_offset = offset < 0 ? -offset : 0;
    // The battle's own start on the network clock: `offset` seconds after the call (before it
    // for a pilot who joins a running battle), so the elapsed and final seconds count the
    // battle and not the wait for its start.
    w->net_start_ms = start_ms + uint32_t(int32_t(std::lround(double(offset) * 1000.0)));
    return true;
}

// `step` moves only the boss gauge. The elapsed seconds are worked out anew from now_ms, so a
// skipped call loses no time; now_ms must come from the same clock as the start_ms given to
// score_clock_start.
bool score_clock_step(float step, uint32_t now_ms) {
    ScoreWork* w = score_work();
    if (!w) return false;
    const float T = time_limit_s();
    // The enemies' battle phase has no record yet: never 6 or 7.
    if (score_is_coop()) step = 0;
    if (w->has_boss_gauge) w->boss_gauge = clamp_to_limit(w->boss_gauge + step, T);
    const uint32_t start = w->clock_valid ? w->net_start_ms : w->start_ms;
    const float before = w->elapsed_s;
    // Read as signed: a step before the start counts 0, not a wrapped difference.
    w->elapsed_s = clamp_to_limit(float(std::max(int32_t(now_ms - start), 0)) * 0.001f, T);
    const ScoreRecord* own = w->self_entry ? w->self_entry->record : nullptr;
    // Only growth is added, and only after the own player has sortied, so played_s leaves out the
    // time spent waiting.
    if (own && own->sortied && w->elapsed_s > before) w->played_s += w->elapsed_s - before;
    return true;
}

// Only the first call has an effect, so both marks below describe the first sortie and not a later
// life.
void score_mark_sortied() {
    ScoreWork* w = score_work();
    ScoreRecord* own = w && w->self_entry ? w->self_entry->record : nullptr;
    if (!own || own->sortied) return;
    own->sortied = 1;
    // The clock's seconds are 0 until the battle starts: a player who sorties before then is
    // in from the start.
    w->from_start = w->elapsed_s <= 0.0f ? 1 : 0;
    // Wider than from_start: whoever is in from the start is also early.
    w->joined_early = w->elapsed_s < 10.0f ? 1 : 0;
}

// Fixes the battle's final seconds. They always count from net_start_ms and are cut at the limit
// without the half-second snap: 299.7 of 300 stays 299.7 here, while elapsed_s reads 300.
bool score_clock_end(uint32_t now_ms) {
    ScoreWork* w = score_work();
    if (!w) return false;
    read_server_tm(w->end_tm);
    w->finished = 1;
    w->final_s = std::min(float(std::max(int32_t(now_ms - w->net_start_ms), 0)) * 0.001f, time_limit_s());
    // A battle that was quit does not count as finished, so score_mark_team_places gives out no
    // places for it.
    if (score_env().flow_flags & cflag::BATTLE_QUIT) w->finished = 0;
    if (w->has_boss_gauge) w->boss_gauge_ended = 1;
    // An event play would ask the upload task for its result here; that task takes no
    // result request yet (the End upload carries the battle report).
    return true;
}

bool score_reset_half_phase() {
    ScoreWork* w = score_work();
    if (!w) return false;
    w->half_phase_s = 0;
    return true;
}

// ---- repair links ----
bool start_score_reversal(int p, uint32_t mask) {
    ScoreRecord* r = score_record(p);
    if (!r || !r->active || r->disabled || mask == 0) return false;
    log_print(14, "%s(%d)\n", "start_score_reversal", r->player_id);
    // A new window starts with an empty mask and no damage. While the old one is open, further
    // players join its mask, its damage is kept and its 15 seconds begin again.
    if (r->reversal_window <= 0) r->reversal_mask = 0, r->reversal_damage = 0;
    r->reversal_mask |= mask;
    r->reversal_window = frames(15.0f);
    return true;
}

// Completes a link opened by start_score_reversal, either by a strike or once the damage in the
// window adds up to 15000, so 9000 and then 6000 is enough.
bool count_score_reversal(int p, int strike, float damage) {
    ScoreRecord* r = score_record(p);
    if (!r || !r->active || r->disabled || r->reversal_window < 1) return false;
    log_print(14, "%s(%d)\n", "count_score_reversal", r->player_id);
    r->reversal_damage += damage;
    if (!(strike > 0 || r->reversal_damage >= 15000.0f)) return false;
    // No points are added here. Factor 50 goes out once for each player in the mask, and
    // score_count_arise_event turns it into count_score_reversal_assist where that player is run.
    for (int i = 0; i < kScorePlayers; ++i)
        if (r->reversal_mask & (1u << i)) net_send_arise_event(r->player_id, 50, i, r->player_id, 0);
    // Closing the window makes a link pay once; the next one needs start_score_reversal again.
    r->reversal_window = 0;
    return true;
}

int count_score_reversal_assist(int p) {
    ScoreRecord* r = score_record(p);
    if (!r || !r->active || r->disabled) return 0;
    log_print(14, "%s(%d)\n", "count_score_reversal_assist", r->player_id);
    // Past the limit both counts stand still, but the adder still runs and the notice is still
    // posted.
    if (r->reversal_count < score_limit(17)) {
        ++r->reversal_count;
        sat_inc(r->reversal_assists);
    }
    const int pts = score_add_event(r, false);
    if (is_own_record(r)) notice_text("修復連携", r->player_id, -1, 6, pts, 8);
    return pts;
}

// Turns a ratio into level 0 to 3, by whole percent. 0.496 rounds to 50 and is level 2 outside the
// solo kind, where the steps are 25, 50 and 100; in the solo kind they are 20, 40 and 60.
int score_ratio_level(float ratio) {
    const float v = std::round(ratio * 100.0f);
    const bool k5 = score_env().battle_kind == kBattleKindSolo;
    const float th[3] = {k5 ? 20.0f : 25.0f, k5 ? 40.0f : 50.0f, k5 ? 60.0f : 100.0f};
    int n = 0;
    for (float t : th)
        if (v >= t) ++n;
    return n;
}

// ---- aether events ----
namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }
// The small subtraction absorbs floating-point noise: 100 times 0.07 comes out slightly above 7
// and would otherwise round up to 8.
int ceil_int(double v) { return int(std::ceil(v - 1e-9)); }
double pct(uint8_t b) { return double(b) * 0.01; }

}  // namespace

// The level of the team-aether transfer total. `extra` asks what the level would be after a
// further transfer without changing the record. A maximum of 0 gives level 0 and avoids the
// division.
int score_aether_level(int p, int extra) {
    ScoreRecord* r = score_record(p);
    const int mx = aether_params().aether_max;
    if (!r || score_env().battle_kind != kBattleKindTeamAether || mx == 0) return 0;
    return score_ratio_level(float(double(r->aether_transferred_net + extra) / double(mx)));
}

// Applies one aether event to a player. The low byte of `event` picks the rule, which works on V,
// a 64-bit copy; the clamp, totals, notices and counters then follow in one place for all rules.
// Returns the change after the clamp, with 0 also for a refused event. An early return leaves the
// out values unwritten, so callers that pass them should set them first.
int score_aether_event(int p, int event, int b, int c, int* dropped, int* lost_out, int* transferred_out,
                       int* share_out) {
    ScoreRecord* r = score_record(p);
    const ScoreEnv& e = score_env();
    const AetherParams& a = aether_params();
    if (!score_work() || !r || !r->active || r->disabled || (!is_aether_battle_kind(e.battle_kind))) return 0;
    // In the solo kind a player who has reached the limit is frozen there: later events neither
    // add nor take.
    if (e.battle_kind == kBattleKindSolo && r->aether >= a.kind5_limit) return 0;
    const uint8_t* rb = e.rule_aether;  // rule bytes from offset 258
    // Lets the code use the rule's own offsets: R(261) reads index 3 of the array.
    auto R = [&](int ofs) { return rb[ofs - 258]; };
    int64_t V = r->aether;
    const double rate = r->aether_rate * 0.01;
    const int level = score_aether_level(p, 0);
    // The size of a full transfer grows with the level held before this event: a base of 10 gives
    // 10, 15, 20 and 30 for levels 0 to 3.
    const int P = int(a.transfer_base * (level == 3 ? 3.0 : level == 2 ? 2.0 : level == 1 ? 1.5 : 1.0));
    int notice = 81, gain = 0, overflow = 0, lost = 0, share = 0, transferred = 0, bonus = 0, bonus_count = 0;
    int extra_drop = 0, drop = 0, v = 0, shown = 0;
    double W = 0;
    const int kind = event & 0xFF;
    const int64_t V0 = V;
    // Takes the fixed loss v first, then the share W of what is left, capped by rule byte 261 and
    // skipped unless it exceeds drop_min. With V 100, v 10, W 0.2, cap 15 and drop_min 5: 90
    // remain, 18 is cut to 15, and 75 stay. Only the 15 is reported as dropped.
    auto fixed_and_drop = [&] {
        if (v > 0) V = V <= v ? 0 : V - v;
        if (W > 0) {
            const int d = std::min(ceil_int(double(V) * W), int(R(261)));
            if (d > a.drop_min) {
                V = V < d ? 0 : V - d;
                drop = d;
            }
        }
    };
    switch (kind) {
    case 0:
        // `b` is added as it is and `c` is scaled by the player's rate. With b 5, c 10 and a rate
        // of 150 the gain is 20; from 90 of at most 100, 10 of it is overflow.
        if (b < 1 && c < 1) return 0;
        gain = b + round_half_away(c * rate);
        overflow = int(std::max<int64_t>(0, V + gain - a.aether_max));
        shown = c;
        V += gain;
        break;
    case 1: {
        const int killer = score_resolve(b);
        // A player who downs themselves loses nothing through this event.
        if (killer == r->player_id || r->player_id > 23) return 0;
        // The down loses at least the smallest loss, never more than the robot carries: the
        // loss reported is what falls from it (a smaller take reported as the minimum made
        // Aether out of nothing).
        lost = std::max(std::min(ceil_int(double(V) * pct(R(258))), int(R(259))), int(a.loss_min));
        lost = int(std::min<int64_t>(lost, V));
        V -= lost;
        // The share is a percentage of what was carried before the loss, so it can exceed the loss
        // until the clamp below. Carrying 50 at 30 percent asks for 15, but with 10 lost the
        // killer gets 10. Bit 0x10000 of the event adds a second part with its own percentage and
        // cap.
        share = std::min(ceil_int(double(V0) * pct(R(266))), int(R(267)));
        if (event & 0x10000) share += std::min(ceil_int(double(V0) * pct(R(272))), int(R(273)));
        share = round_half_away(share * (is_player_cpu(r->player_id) ? a.cpu_factor : 1.0));
        share = std::clamp(share, 0, lost);  // handed on out of the loss
        log_print(14, "score: player %d downed carrying %lld Aether: %d lost, %d for the killer\n", r->player_id,
                  (long long)V0, lost, share);
        break;
    }
    case 2: case 5: case 6:
        v = kind == 2 ? a.drop2_amount : kind == 5 ? a.drop5_amount : a.drop6_amount;
        // Kinds 5 and 6 add three rule percentages: 20, 30 and 10 make 0.6. The rates that may
        // replace the sum below are fractions like W, not percentages.
        W = kind == 2 ? pct(R(260)) : (double(R(260)) + R(266) + R(258)) * 0.01;
        if (kind == 5 && a.drop5_rate > 0) W = a.drop5_rate;
        if (kind == 6 && a.drop6_rate > 0) W = a.drop6_rate;
        // Based on the aether before any loss and added only to the reported drop; it is not
        // subtracted from V.
        extra_drop = std::min(ceil_int(double(V) * pct(R(268))), int(R(269)));
        fixed_and_drop();
        break;
    case 3: case 4: {
        // W stays 0 in these two cases, so the whole loss is v and nothing is reported as dropped.
        // A cap of 0 means no cap.
        v = ceil_int(double(V) * (kind == 3 ? a.drop3_rate : a.drop4_rate));
        const int cap = kind == 3 ? a.drop3_cap : a.drop4_cap;
        if (cap != 0) v = std::min(v, cap);
        fixed_and_drop();
        break;
    }
    case 7:
        // Unlike event 0, the amount is not scaled by the player's rate.
        if (b <= 0) return 0;
        gain = b;
        overflow = int(std::max<int64_t>(0, V + gain - a.aether_max));
        V += b;
        break;
    case 8:
        notice = 84;
        // Only lifts a player up to the floor; whoever carries that much or more keeps it
        // unchanged.
        if (V >= a.topup_floor) return 0;
        V = a.topup_floor;
        break;
    case 9:
        notice = 83;
        V += a.sortie_bonus;
        break;
    case 10: {
        notice = 0;
        // Only whole aether moves, and the unused part of the fraction waits for a later event: P
        // 20 and a fraction of 0.33 move 6 and leave 0.03. The fraction is charged for M even if
        // the player carries less.
        const int M = int(P * r->transfer_fraction);
        if (P > 0) r->transfer_fraction -= float(M) / float(P);
        transferred = int(std::min<int64_t>(M, V));
        // Asks for the level before the record changes. Going from level 1 to 3 pays 30 + 50 = 80
        // with a count of 2.
        const int new_level = score_aether_level(p, transferred);
        static const int kBonus[4] = {0, 20, 30, 50};
        for (int l = level + 1; l <= new_level && l <= 3; ++l) bonus += kBonus[l], ++bonus_count;
        // The bonus is added after the subtraction, so the player pays for the transfer alone.
        V -= transferred;
        transferred += bonus;
        break;
    }
    case 11:
        if (b <= 0) return 0;
        V += b;
        break;
    case 12: case 13:
        notice = kind == 12 ? 96 : 97;
        if (b <= 0) return 0;
        // The amount shown is the one before scaling; what is added to V follows the player's
        // rate.
        shown = b;
        V += round_half_away(b * rate);
        break;
    case 14:
        notice = 98;
        if (a.damage_amount > 0) {
            shown = a.damage_amount;
            V += round_half_away(a.damage_amount * rate);
        }
        break;
    default: break;
    }
    if (dropped) *dropped = drop + extra_drop;
    if (lost_out) *lost_out = lost;
    if (transferred_out) *transferred_out = transferred;
    if (share_out) *share_out = share;
    // Everything below uses the change after the clamp: from 90 with a maximum of 100, a V of 105
    // counts as 10.
    const int N = int(std::clamp<int64_t>(V, 0, a.aether_max));
    const int diff = N - r->aether;
    sat_add(r->aether_this_frame, diff);
    if (diff > 0) sat_add(r->aether_gain_this_frame, diff);
    r->aether = N;
    // Guarded: an aether maximum of 0 gives a ratio of 0.
    r->aether_ratio = a.aether_max > 0 ? float(N) / float(a.aether_max) : 0.0f;
    // The net total and, below, the level are saved before they change, so that old and new can be
    // compared afterwards.
    r->aether_net_prev = r->aether_net;
    sat_add(r->aether_net, diff);
    // The bonus is left out, so it cannot push the player toward the next level. This must precede
    // the level update below, which reads this total.
    sat_add(r->aether_transferred_net, int64_t(transferred) - bonus);
    r->aether_level_prev = r->aether_level;
    r->aether_level = score_aether_level(p, 0);
    if (e.battle_kind == kBattleKindTeamAether) sat_add(r->aether_overflow, overflow);
    if (is_own_record(r)) {
        // A loss that is no transfer has its own notice; a transfer sets notice 0 and posts none
        // here.
        const int k = (diff < 0 && transferred == 0) ? 82 : notice;
        if (diff != 0 && k != 0) notice_kind(k, -1, r->player_id, diff, 0x80000);
        if (shown) player_show_aether_gain(r->player_id, shown);
        score_auto_message(44, r);
        score_auto_message(45, r);
        score_auto_message(48, r);
    }
    // These run for every accepted event. `gain` is set by events 0 and 7 only, and the other two
    // values by event 10 only, so the rest pass 0.
    count_score_aether_gain(r->player_id, gain);
    count_score_aether_transfer(r->player_id, transferred);
    count_score_aether_mass_transfer(r->player_id, bonus_count);
    return diff;
}

// ---- accessors ----
void score_on_player_down(int p) {
    ScoreRecord* r = score_record(p);
    if (!r) return;
    r->kill_streak = 0;
    r->capture_chain = 0;
    for (MissionCondition& m : r->missions)
        if (m.kind == 5) m.progress = 0;
    r->flag_word &= ~4u;
    r->life_counters[0] = r->life_counters[1] = 0;
}
// Makes a victim worth score again: once the kills are back at 0, score_victim_capped no longer
// finds them at the limit.
void score_reset_victim(int p, int victim) {
    ScoreRecord* r = score_record(p);
    const int v = score_resolve(victim);
    if (!r || v < 0) return;
    r->victims[v].kills = r->victims[v].repairs = r->victims[v].ammo = 0;
}
void score_reset_point(int p, int point) {
    ScoreRecord* r = score_record(p);
    if (!r || point < 0 || point >= kPointSupports) return;
    r->point_support[point].seconds = 0;
    r->point_support[point].awards = 0;
    r->point_support[point].key = -1;
    r->point_support[point].countdown = 0;
}
void score_reset_all_points(int p) {
    for (int k = 0; k < kPointSupports; ++k) score_reset_point(p, k);
}
int score_aether_event_9(int p) { return score_aether_event(p, 9, 0, 0, nullptr, nullptr, nullptr, nullptr); }
int score_aether_event_8(int p) { return score_aether_event(p, 8, 0, 0, nullptr, nullptr, nullptr, nullptr); }
// The count must come first, as it decides between the bonus (event 9) and the top-up (event 8). A
// result of 0 means either a refused sortie or no change in aether.
int score_sortie(int p, int type) {
    if (!count_score_sortie(p, type)) return 0;
    const ScoreRecord* r = score_record(p);
    // Once an entry: a bonus at every sortie would make a down pay (a robot of 100 loses 40
    // and comes back with 50 more), so a later life only gets back to the floor.
    const bool first = r->sorties == 1;
    const int diff = first ? score_aether_event_9(p) : score_aether_event_8(p);
    if (is_aether_battle_kind(score_env().battle_kind))
        log_print(14, "score: player %d sortie %d carries %d Aether (%+d, %s)\n", r->player_id, r->sorties, r->aether,
                  diff, first ? "sortie bonus" : "top-up");
    return diff;
}
int score_kind56_level(int p) {
    ScoreRecord* r = score_record(p);
    const ScoreEnv& e = score_env();
    if (!r || (!is_aether_battle_kind(e.battle_kind))) return 0;
    // How much a hazard would take (event 2): the aether less its fixed loss, times the
    // rule's drop percent, at most its drop cap (rule bytes 260 and 261); none while that
    // would not pass the smallest drop.
    const AetherParams& a = aether_params();
    const int64_t held = std::max<int64_t>(0, int64_t(r->aether) - a.drop2_amount);
    const int v = std::min(ceil_int(double(held) * pct(e.rule_aether[260 - 258])), int(e.rule_aether[261 - 258]));
    if (v <= a.drop_min) return 0;
    // With 100 aether, a fixed loss of 10 and 25 percent, 22.5 rounds up to 23 and gives level 2;
    // a cap of 15 brings it down to level 1.
    return v >= 20 ? 2 : 1;
}
void score_reset_rank_counters(int p) {
    if (ScoreRecord* r = score_record(p)) r->rank_counters[0] = r->rank_counters[1] = r->rank_counters[2] = 0;
}
void score_clear_sortie_bonus(int p) {
    if (ScoreRecord* r = score_record(p)) r->sortie_bonus = 0;
}
void score_set_flag12(int p) {
    if (ScoreRecord* r = score_record(p)) r->flag12 = 1;
}
// Without a record this gives -1, so that a missing player differs from a streak of 0.
int score_get_kill_streak(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->kill_streak : -1;
}
int score_get_capture_count(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->captures + r->shutdowns : 0;
}
int score_get_battle_score(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->battle_score : 0;
}
int score_get_capture_score(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->capture_score : 0;
}
int score_get_contrib_score(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->contrib_score : 0;
}
int score_get_points_sum(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->battle_score + r->capture_score + r->contrib_score : 0;
}
// `ratio` may be null, and it is left untouched when there is no record.
int score_get_aether(int p, float* ratio) {
    const ScoreRecord* r = score_record(p);
    if (!r) return 0;
    if (ratio) *ratio = r->aether_ratio;
    return r->aether;
}
int score_get_sortie_bonus(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->sortie_bonus : 0;
}
bool score_get_coop_tally(CoopTally* out) {
    if (!out || !has_local_player()) return false;
    *out = score_coop_tally();
    return true;
}
int score_get_rank_streak(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->climb_streak : 0;
}
// The fallback is 100 here, not 0 as in the neighbouring getters.
int score_get_rank_base(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->rank_base : 100;
}
float score_get_rank_real() {
    const ScoreRecord* r = score_record(-2);
    return r ? r->rank_real : 0.0f;
}
int score_get_team_place_bits(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->team_place_bits : 0;
}
bool score_copy_rank_table(RankTable* out) {
    if (!out) return false;
    *out = score_rank_table();
    return true;
}
bool score_copy_result_block(uint8_t out[392]) {
    const ScoreRecord* r = score_record(-2);
    if (!out || !r) return false;
    std::memcpy(out, r->result, 392);
    return true;
}
// Copies the first 292 bytes of the block that score_copy_result_block copies in full for the own
// player.
bool score_copy_player_result(int p, uint8_t out[292]) {
    const ScoreRecord* r = score_record(p);
    if (!out || !r) return false;
    std::memcpy(out, r->result, 292);
    return true;
}
bool score_copy_missions(MissionCondition out[3], int32_t* points) {
    const ScoreRecord* r = score_record(-2);
    if (!out || !r) return false;
    std::memcpy(out, r->missions, sizeof r->missions);
    if (points) *points = r->mission_points;
    return true;
}
bool score_copy_rewards(uint8_t out[84]) {
    const ScoreRecord* r = score_record(-2);
    if (!out || !r) return false;
    std::memcpy(out, r->reward_predraw, 84);
    return true;
}
int score_get_warnings(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->penalty_warnings : 0;
}
bool score_get_severe_mark(int p) {
    const ScoreRecord* r = score_record(p);
    return r && r->penalty_stop;
}
int score_get_handicap_counted(int p) {
    const ScoreRecord* r = score_record(p);
    return r ? r->handicap_counted : 0;
}
int score_get_event_mode() { return score_work() ? score_work()->event_mode : 0; }
// In an event play a CPU victim counts as capped from the first kill; otherwise the kills must
// reach the limit. A victim id that does not resolve is never capped.
bool score_victim_capped(int p, int victim) {
    const ScoreRecord* r = score_record(p);
    if (!r) return false;
    const int v = score_resolve(victim);
    if (r->event_code != 0 && v >= 0 && is_player_cpu(v)) return true;
    return v >= 0 && r->victims[v].kills >= score_limit(0);
}
// Uses the same limit at which score_aether_event stops changing a solo player's aether.
bool score_kind5_complete(int p) {
    const ScoreRecord* r = score_record(p);
    return r && score_env().battle_kind == kBattleKindSolo && r->aether >= aether_params().kind5_limit;
}

bool coop_order_phase(CoopOrderPhase out[2]) {
    if (!out) return false;
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        out[k] = CoopOrderPhase{};
        EneBossGauge g;
        scoreworld::boss_gauge(k, &g);
        // A missing gauge leaves its entry at the defaults and does not count toward the result.
        if (g.id < 0) continue;
        // A running value that is not a number, or below zero, reads as no time at all.
        const float run = g.running >= 0 && g.running < 1e7f ? g.running : 0.0f;
        // The bound above keeps this conversion within the integer's range. A run of 75.8 with a
        // limit of 60 gives 60; a limit of 0 or less does not cap.
        int32_t t = int32_t(run);
        if (g.limit > 0) t = std::min(t, g.limit);
        out[k].time = t;
        out[k].count = std::max(g.count, 0);
        out[k].limit = std::max(g.limit, 0);
        any = true;
    }
    return any;
}

// Marks in each listed player's record which of six kinds they led in their team.
bool score_mark_team_places() {
    ScoreWork* w = score_work();
    if (!w) return false;
    // The mark is set before the conditions are tested, so the first call decides. It has to come
    // after score_clock_end, which sets `finished`.
    if (w->places_marked) return true;
    w->places_marked = 1;
    const ScoreEnv& e = score_env();
    int listed = 0;
    for (int i = 0; i < kScorePlayers; ++i)
        if (score_player_listed(i)) ++listed;
    if (!(e.play_type == 1 || e.play_type == 2) || (e.flow_flags & cflag::BEGINNER_GROUP) ||
        (e.rule_flags & rflag::MOCK) ||
        !w->finished || listed < e.min_listed_players)
        return true;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 6; ++k) {
            const int id = score_best_of_team_kind(j, k);
            // One bit for each kind, so a player who leads kinds 0 and 2 has 5.
            if (ScoreRecord* r = id == -1 ? nullptr : score_record(id)) r->team_place_bits |= uint8_t(1u << k);
        }
    return true;
}

// ---- event best records ----
namespace {

constexpr int kEventSlots = 756;
constexpr int kSlotTakenCount = 852;

int32_t result_i32(const ScoreRecord& r, int ofs) { return stats_i32(r.result, ofs); }
// Saturating, so a large total stops at the integer's limit and does not wrap.
void result_add_i32(ScoreRecord& r, int ofs, int64_t v) {
    int32_t x = result_i32(r, ofs);
    sat_add(x, v);
    stats_set_i32(r.result, ofs, x);
}

// Inserts a value among a slot's five best (highest first); returns their sum.
int insert_best(uint8_t* slot, int32_t value) {
    // A best is stored in 16 bits: negative values become 0 and larger ones 65535.
    const uint16_t v = uint16_t(std::clamp(value, 0, 65535));
    uint16_t best[5];
    for (int k = 0; k < 5; ++k) best[k] = stats_u16(slot, 4 + 2 * k);
    int pos = 5;
    for (int k = 0; k < 5; ++k)
        if (best[k] <= v) {
            pos = k;
            break;
        }
    if (pos < 5) {
        // Moves from the end so that no entry is overwritten before it is copied. Putting 7 into 9
        // 7 7 4 0 gives 9 7 7 7 4 and a sum of 34.
        for (int k = 4; k > pos; --k) best[k] = best[k - 1];
        best[pos] = v;
    }
    int sum = 0;
    for (int k = 0; k < 5; ++k) stats_set_u16(slot, 4 + 2 * k, best[k]), sum += best[k];
    return sum;
}

// The slot of an event id in the six event slots, or a free one (cleared and counted).
uint8_t* event_slot(uint8_t* stats, uint16_t id, bool* fresh) {
    uint8_t* table = stats + kEventSlots;
    // Looks for an existing slot first, so an event played before does not take a second one.
    int s = score_find_slot6(table, id, false);
    *fresh = false;
    if (s < 0) {
        s = score_find_slot6(table, id, true);
        if (s < 0) return nullptr;
        std::memset(table + 16 * s, 0, 16);
        // Only a newly taken slot raises the count. The pointer returned lies inside the caller's
        // stats, which must be stored with pdata_set_stats to keep the change.
        stats_set_u16(stats, kSlotTakenCount, u16_add_signed(stats_u16(stats, kSlotTakenCount), 1));
        *fresh = true;
    }
    return table + 16 * s;
}

}  // namespace

bool score_event_record_update() {
    ScoreRecord* r = score_record(-2);
    if (!score_work() || !has_local_player() || !r || r->event_code == 0) return false;
    if (!score_recording_allowed()) return false;  // lifetime records change only while recording
    PlayerStats st;
    pdata_get_stats(st);
    bool fresh = false;
    uint8_t* slot = event_slot(st.b, r->event_code, &fresh);
    if (!slot) return false;
    const int kind = r->event_code >> 12;
    const int bk = score_env().battle_kind;
    int total = 0;
    // The event's kind must match the battle kind. The new value joins the five bests, and their
    // sum is added to the result block and passed on as the total.
    if (kind == 0 && !is_aether_battle_kind(bk)) {
        result_add_i32(*r, 148, insert_best(slot, result_i32(*r, 36)));
        total = result_i32(*r, 148);
    } else if (kind == 3 && bk == kBattleKindSolo) {
        result_add_i32(*r, 156, insert_best(slot, result_i32(*r, 160)));
        total = result_i32(*r, 156);
    } else if (kind == 4 && bk == kBattleKindTeamAether) {
        result_add_i32(*r, 132, insert_best(slot, result_i32(*r, 136)));
        total = result_i32(*r, 132);
    } else if (kind == 1) {
        if (fresh) std::memset(slot, 0, 16);
        // Kind 1 keeps no bests: its slot holds the sub type at byte 4 and the latest value at
        // byte 6.
        stats_set_u16(slot, 6, uint16_t(std::clamp(result_i32(*r, 132), 0, 65535)));
        slot[4] = uint8_t(score_env().play_sub_type);
    } else if (kind == 0 || kind == 3 || kind == 4) {
        // The battle kind did not match: inserting 0 leaves the bests as they are, and the total
        // stays 0 while the play is still counted.
        insert_best(slot, 0);
    }
    stats_set_u16(slot, 0, r->event_code);
    stats_set_u16(slot, 2, u16_add_signed(stats_u16(slot, 2), 1));
    pdata_set_stats(st);
    pdata_add_exp(r->event_code, 1, total);
    return true;
}

// Uses the same six slots with another layout: three 16-bit values at bytes 6, 8 and 10 and three
// counts at 12 to 14, chosen by an index that must be 0 to 2.
bool score_sub5_record_update() {
    ScoreRecord* r = score_record(-2);
    if (!score_work() || !r || !score_recording_allowed()) return false;
    const uint16_t id = stats_u16(r->result, 344);
    const int index = result_i32(*r, 348);
    if (id == 0 || index < 0 || index > 2) return false;
    PlayerStats st;
    pdata_get_stats(st);
    bool fresh = false;
    uint8_t* slot = event_slot(st.b, id, &fresh);
    if (!slot) return false;
    stats_set_u16(slot, 0, id);
    stats_set_u16(slot, 4, stats_u16(r->result, 346));
    stats_set_u16(slot, 6 + 2 * index, stats_u16(r->result, 368));
    stats_set_u16(slot, 2, u16_add_signed(stats_u16(slot, 2), 1));
    // The count stops at 255, since one more would wrap the byte to 0.
    if (slot[12 + index] < 255) ++slot[12 + index];
    pdata_set_stats(st);
    return true;
}
