// The score events (count_score_*).
#include <cmath>
#include <cstring>
#include <string>

#include "base/log.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "player/player.h"
#include "score/score_imports.h"
#include "score/score_internal.h"

using namespace scoreimpl;

namespace {

// Turns single battle happenings into score. A typical count_score call fetches the acting
// player's record through take, refuses what does not apply, raises counters or point fields in
// the record, and then hands the record to score_add_event, whose result is the value shown in the
// notice. Damage, seconds and repairs arrive in small amounts and gather in accumulators that
// take_steps turns into whole awards. Limits and weights are looked up by index through L and Wt.
// Counters have to be raised before score_add_event runs, and the notices go out for the own
// player's record alone.
constexpr uint32_t kFlagKill = 0x2, kFlagCapture = 0x4, kFlagSupport = 0x8;

const ScoreEnv& env() { return score_env(); }
int L(int i) { return score_limit(i); }
int Wt(int i) { return score_weight(i); }

// The battle is decided here (the game server's result is in): outside the raid, whose end
// runs on with the boss's fall, nothing more counts. A place's counts are then the last its
// cabinet reports, and every cabinet of the battle ranks the same numbers.
bool decided() {
    const GameResultSummary* r = game_flow().game_result;
    return r && r->valid && !score_is_coop();
}

// The acting player's record when it may count: a valid id, controlled here, enabled, the
// battle not yet decided.
ScoreRecord* take(int id, bool need_enabled = true) {
    // Callers treat a null result as a refusal and return at once. Passing need_enabled as false
    // lets a disabled record through, while the other conditions still hold.
    ScoreRecord* r = score_record(id);
    if (!r || !r->active || (need_enabled && r->disabled) || decided()) return nullptr;
    return r;
}
void logn(const char* name, const ScoreRecord* r) { log_print(14, "%s(%d)\n", name, r->player_id); }

// A victim id: -1 none, -2 the own player, 0..23; -3 for anything else (refused).
int victim_index(int victim) {
    // -1 must be tested before the lookup: it is a valid way to say that there is no victim,
    // whereas a failed lookup becomes -3 and refuses the call.
    if (victim == -1) return -1;
    const int v = score_resolve(victim);
    return v < 0 ? -3 : v;
}
// The test comes before the new kill is counted, so with a limit of 3 the third kill still counts
// and the fourth is refused. Without a victim there is no cap.
bool victim_capped(const ScoreRecord* r, int v) { return v >= 0 && r->victims[v].kills >= L(0); }

bool own(const ScoreRecord* r) { return is_own_record(r); }
void post_kind(const ScoreRecord* r, int kind, int id, int value, uint32_t flags) {
    if (own(r)) notice_kind(kind, id, r->player_id, value, flags);
}
void post_text(const ScoreRecord* r, const char* text, int id, int value, uint32_t flags, int style = 6) {
    if (own(r)) notice_text(text, r->player_id, id, style, value, flags);
}

// Whole steps of `step` in an accumulator; a step of 0 or below never awards.
int take_steps(float& acc, float amount, float step) {
    // The accumulator keeps what does not fill a step: 70 in it plus 160 with a step of 100 makes
    // 230, so 2 steps are returned and 30 stay. The amount is gathered even when nothing is
    // returned. The negated comparisons below also give 0 for a NaN.
    acc += amount;
    if (!(step > 0) || !(acc >= step)) return 0;
    const double n = std::floor(double(acc) / double(step));
    acc = float(double(acc) - n * double(step));
    return n > 10000 ? 10000 : int(n);  // one call never makes more than 10000 steps
}

void st_u8(ScoreRecord* r, int ofs) { stats_add_u8(r->stats + ofs, 1); }
void st_u32(ScoreRecord* r, int ofs) { stats_add_u32(r->stats + ofs, 1); }

// True in any other battle kind, so callers can use it as a plain condition without testing the
// kind first.
bool kind_2_holds(const ScoreRecord* r) {
    if (env().battle_kind != kBattleKindFrontLine) return true;
    return scoreworld::team_holds_point_state(get_player_team(r->player_id));
}

bool victim_cpu(int v) { return v >= 0 && is_player_cpu(v); }

int group_of(int p) { return scoreworld::player_group(p); }

// A simple member: conditions checked by the caller, one counter, the adder, a notice.
int simple(ScoreRecord* r, const char* name, int32_t& counter, const char* text, uint32_t flags, int when,
           bool log = true) {
    if (log) logn(name, r);
    sat_inc(counter);
    // score_add_event is given nothing but the record and a flag, so the counter has to be raised
    // first for this event to be in what it sees.
    const int pts = score_add_event(r, false);
    // when: 0 always, 1 only pts > 0, 2 only pts != 0
    if (text && (when == 0 || (when == 1 && pts > 0) || (when == 2 && pts != 0))) post_text(r, text, -1, pts, flags);
    return pts;
}

}  // namespace

// ---- kills ----
int count_score_kill(int killer, int victim, bool headshot) {
    ScoreRecord* r = take(killer);
    const int v = victim_index(victim);
    if (!r || v == -3) return 0;
    logn("count_score_kill", r);
    // A kill past the victim's cap still shows the own player a notice, with 0 points, but changes
    // no counter, streak or statistic.
    if (victim_capped(r, v)) {
        post_kind(r, 0, v, 0, kFlagKill);
        return 0;
    }
    const ScoreEnv& e = env();
    uint32_t flags = kFlagKill;
    if (v >= 0) {
        // A top kill needs 120 seconds on the scene timer and a victim that score_team_first
        // accepts; co-operative battles and team aether battles have none.
        if (e.scene_seconds >= 120.0f && score_team_first(v) && !score_is_coop() && e.battle_kind != kBattleKindTeamAether) {
            sat_inc(r->top_kills);
            // Plain assignment loses nothing, as flags holds just kFlagKill (0x2) up to here. Any
            // flag set earlier would have to be kept with an or.
            flags = 0x20002;
            if (own(r)) score_auto_message(22, r);
        }
        // This member looks up and checks killer and victim again by itself, including the
        // victim's cap, and adds no points of its own.
        if (count_score_kill_my_frontline(r->player_id, v)) flags |= 0x200000;
        if (score_is_coop()) {
            const int enemy = get_player_enemy_id(v);
            if (enemy != -1) {
                // A ready enemy raises both linked counters, so linked_kills includes
                // linked_ready_kills. The phase marker is looked at for enemies that are not
                // ready.
                if (enemy_member_ready(enemy)) {
                    sat_inc(r->linked_ready_kills), st_u8(r, 643);
                    sat_inc(r->linked_kills), st_u8(r, 642);
                } else {
                    sat_inc(r->linked_kills), st_u8(r, 642);
                    if (scoreworld::enemy_is_phase_marker(enemy))
                        sat_inc(r->special_unit_kills);
                }
            }
        }
        if (e.battle_kind == kBattleKindTeamAether) {
            // The bonus level comes from the killer's aether ratio, and the kill must be made
            // within 80 units: the squared distance is compared with 6400, which saves a square
            // root. If either position is unknown, there is no bonus.
            const int h = score_ratio_level(r->aether_ratio);
            Vec3 a{}, b{};
            if (h > 0 && get_player_position(r->player_id, a) && get_player_position(v, b)) {
                const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
                if (dx * dx + dy * dy + dz * dz <= 6400.0f && count_score_kill_counter(r->player_id, v, h))
                    flags |= 0x100000;
            }
        }
        // Shooting the same victim twice in a row does not raise the rate again, which is why
        // last_victim is updated after this test. The rate stops at 999. The rule array starts at
        // rule byte 258, so byte 270 is element 12.
        if (is_aether_battle_kind(e.battle_kind) && v != r->last_victim) {
            r->aether_rate = std::min(999, r->aether_rate + e.rule_aether[270 - 258]);
            r->aether_rate_timer = float(aether_params().rate_delay);
        }
        r->last_victim = v;
        count_score_reversal(r->player_id, 1, 0.0f);
    }
    // The old streak is kept to tell below whether this kill made it grow; bonus, message and
    // mission progress for streaks depend on that.
    const int prev = r->kill_streak;
    sat_inc(r->kills);
    // Outside co-operative battles a CPU victim, or no victim at all, counts as a kill but leaves
    // the streak where it was.
    if (score_is_coop() || (v >= 0 && !victim_cpu(v))) sat_inc(r->kill_streak);
    // Group 0 means no group, so two players without one are not taken as members of the same
    // group.
    if (e.play_type == 5 && v >= 0) {
        const int g = group_of(r->player_id);
        if (g != 0 && g == group_of(v)) sat_inc(r->group_kills);
    }
    if (victim_cpu(v)) sat_inc(r->cpu_kills);
    // A kill while the window of the previous one still runs extends the burst; otherwise a new
    // burst begins at 1. The window is set again further down, after this test has used the old
    // value.
    if (r->kill_window <= 0)
        r->burst_kills = 1;
    else
        sat_inc(r->burst_kills);
    // Testing for exactly 2 counts a burst as one double kill: the third and fourth kill of the
    // same burst add none.
    if (r->burst_kills == 2) sat_inc(r->double_kills);
    // Four stats blocks, 36 bytes apart, each hold this count. Downs, destructions and captures
    // use the next words of the same blocks, at 484, 488 and 492 in the first.
    for (int ofs : {480, 516, 552, 588}) st_u32(r, ofs);
    if (e.battle_kind == kBattleKindSolo) {
        st_u8(r, 676);
        if (r->stats[682] > 5) st_u8(r, 677);
    }
    const bool grew = r->kill_streak > prev;
    if (own(r)) {
        achievement(r);
        if (grew) score_auto_message(0, r);
        score_auto_message(e.battle_kind == kBattleKindTeamAether ? 47 : 9, r);
        score_auto_message(10, r);
        score_auto_message(42, r);
    } else if (r->coop_linked) {
        if (r->coop_ready) {
            score_auto_message(38, r);
            score_auto_message(39, r);
        } else {
            for (int g : {0, 49, 9, 10}) score_auto_message(g, r);
        }
    }
    if (r->kill_streak > 1 && grew) {
        // The bonus grows by the streak less one and stops at 2: the second kill makes it 1, and
        // the third would make it 3 but leaves 2. Without the test for growth, a CPU kill during a
        // streak would pay again.
        r->streak_bonus = std::min(2, r->streak_bonus + r->kill_streak - 1);
        flags |= 0x20;
    }
    if (headshot) {
        // The headshot has its own cap check, which reads victims[v].kills. It therefore has to be
        // counted before this kill is entered there.
        count_score_kill_headshot(r->player_id, v);
        flags |= 0x40;
    }
    mission_progress(r, 1, 1);
    if (grew) mission_progress(r, 5, 1);
    mission_progress(r, 6, 1);
    r->kill_window = frames(1.0f);
    // One call after the counters are up covers the kill with its streak, headshot and other
    // extras, so the notice shows a single sum.
    const int pts = score_add_event(r, false);
    // The top-kill mark is not shown in aether battles and the streak mark not in solo battles.
    // Just the notice changes; the counters above stand.
    if (is_aether_battle_kind(e.battle_kind)) flags &= ~0x20000u;
    post_kind(r, 0, v, pts, e.battle_kind == kBattleKindSolo ? (flags & ~0x20u) : flags);
    // Raised last, because the detail members called above compare this count with the same cap.
    // With a limit of 3 and two earlier kills, raising it first would let the third kill count but
    // refuse its headshot.
    if (v >= 0) sat_inc(r->victims[v].kills);
    if (pts > 0 && own(r)) count_score_joint_advance(r->player_id);
    return pts;
}

namespace {

// The kill detail members: a victim cap, a counter, a stats byte, checks and a message.
bool kill_detail(int player, int victim, const char* name, int32_t ScoreRecord::*counter, int stats_ofs,
                 bool ach, int automsg, int mission) {
    // Shared body of the kill details. A negative stats offset or message number, or a mission of
    // 0, switches that part off. It does not call score_add_event, so a detail is first seen by
    // the next call that does.
    ScoreRecord* r = take(player);
    const int v = victim_index(victim);
    if (!r || v == -3) return false;
    logn(name, r);
    // The cap is the one for ordinary kills and is read, not raised, here; count_score_kill does
    // the raising.
    if (victim_capped(r, v)) return false;
    sat_inc(r->*counter);
    if (stats_ofs >= 0) st_u8(r, stats_ofs);
    if (ach) achievement(r);
    if (automsg >= 0) score_auto_message(automsg, r);
    if (mission > 0) mission_progress(r, mission, 1);
    return true;
}

}  // namespace

bool count_score_kill_close(int p, int v) {
    return kill_detail(p, v, "count_score_kill_close", &ScoreRecord::close_kills, 610, true, -1, 2);
}
bool count_score_kill_knife(int p, int v) {
    return kill_detail(p, v, "count_score_kill_knife", &ScoreRecord::knife_kills, 611, true, 4, 3);
}
bool count_score_kill_headshot(int p, int v) {
    ScoreRecord* r = take(p);
    if (!r || victim_index(v) == -3) return false;
    // Message 50 comes in addition to message 5, and just when the headshot was really counted,
    // not when the cap refused it.
    if (kill_detail(p, v, "count_score_kill_headshot", &ScoreRecord::headshots, 612, false, 5, 4))
        score_auto_message(50, r);
    return false;
}
bool count_score_kill_bombard(int p, int v) {
    return kill_detail(p, v, "count_score_kill_bombard", &ScoreRecord::bombard_kills, 616, true, 6, 7);
}
bool count_score_kill_item(int p, int v) {
    return kill_detail(p, v, "count_score_kill_item", &ScoreRecord::item_kills, 615, true, 7, 8);
}
bool count_score_kill_machine(int p, int v) {
    return kill_detail(p, v, "count_score_kill_machine", &ScoreRecord::machine_kills, 613, true, 8, 0);
}
bool count_score_kill_machine_vehicle(int p, int v) {
    return kill_detail(p, v, "count_score_kill_machine_vehicle", &ScoreRecord::vehicle_kills, 614, true, 20, 0);
}
bool count_score_kill_machine_boarding(int p, int v) {
    return kill_detail(p, v, "count_score_kill_machine_boarding", &ScoreRecord::boarding_kills, 617, true, -1, 0);
}

bool count_score_kill_counter(int p, int victim, int level) {
    ScoreRecord* r = take(p);
    const int v = victim_index(victim);
    if (!r || v == -3) return false;
    logn("count_score_kill_counter", r);
    if (victim_capped(r, v) || level < 1 || level > 3) return false;
    // Levels 1, 2 and 3 pick weights 90, 91 and 92. The range check above keeps other levels from
    // reaching unrelated weights.
    sat_add(r->counter_kill_pts, Wt(89 + level));
    return true;
}

bool count_score_kill_marker(int p) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_kill_marker", r);
    sat_inc(r->marker_kills);
    score_auto_message(24, r);
    return true;
}

int count_score_kill_assist(int p, int victim) {
    ScoreRecord* r = take(p);
    const int v = victim_index(victim);
    // A victim of -1 is accepted and counted without a victim. Assists are not held to the kill
    // cap.
    if (!r || v == -3 || env().battle_kind == kBattleKindSolo) return 0;
    logn("count_score_kill_assist", r);
    sat_inc(r->assists);
    if (victim_cpu(v)) sat_inc(r->assists_on_cpu);
    st_u8(r, 621);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_kind(r, 3, v, pts, kFlagKill);
    return pts;
}

int count_score_kill_support(int p) {
    ScoreRecord* r = take(p);
    if (!r || env().battle_kind == kBattleKindSolo) return 0;
    logn("count_score_kill_support", r);
    sat_inc(r->kill_supports);
    const int pts = score_add_event(r, false);
    post_kind(r, 4, -1, pts, kFlagSupport);
    return pts;
}

int count_score_kill_reqarms_equipped(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_kill_reqarms_equipped", r);
    // At the limit the counter stands still, yet the notice still goes out with whatever
    // score_add_event returns.
    if (r->reqarms_kills < L(15)) sat_inc(r->reqarms_kills);
    const int pts = score_add_event(r, false);
    post_text(r, "BA装備敵機を撃破", -1, pts, kFlagKill);
    return pts;
}

bool count_score_kill_reqarms(int p) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_kill_reqarms", r);
    sat_inc(r->reqarms_uses);
    score_auto_message(46, r);
    return true;
}

int count_score_kill_friend(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    return simple(r, "count_score_kill_friend", r->friend_kills, nullptr, 0, 0);
}

int count_score_kill_enemy(int p, int enemy_id, int shooter, bool tally) {
    const int i = score_resolve(p);
    if (i < 0 || (uint32_t(enemy_id) >> 28) != 11u) return 0;  // an enemy handle (kind 11) only
    // The record is fetched directly instead of through take, because kills by team mates whose
    // records are not active here must still reach the tally below.
    ScoreRecord* r = score_record(i);
    const bool here = r->active && !r->disabled;
    // A record that does not count here goes on if its player is on the own player's team. Such a
    // kill is entered in the co-operative tally and then ends without points.
    if (!here && get_player_team(i) != get_player_team(own_index())) return 0;
    logn("count_score_kill_enemy", r);
    const bool ready = enemy_member_ready(enemy_id);
    const bool drone = !ready && enemy_unit_live(enemy_id);
    const bool marker = scoreworld::enemy_is_phase_marker(enemy_id);
    CoopTally& t = score_coop_tally();
    if (tally) {
        // The order decides where an enemy that fits several descriptions goes: ready first, then
        // live unit, then phase marker, then the rest. The 16-bit counters stop at 32767 instead
        // of turning negative.
        int16_t& c = ready ? t.coop_aces : drone ? t.coop_drones : marker ? t.coop_specials : t.coop_others;
        if (c < 32767) ++c;
    }
    if (!here) return 0;
    // The shooter may differ from the player credited; -2 stands for the own player. This limits
    // the automatic messages, not the points.
    const bool shot_by_player = shooter == r->player_id || shooter == -2;
    int kind = 58;
    const char* name = nullptr;
    if (ready) {
        sat_inc(r->ace_kills), sat_inc(r->enemy_kills);
        if (own(r) && shot_by_player) score_auto_message(29, r);
    } else if (drone) {
        // Drones have their own counter and statistic and are left out of enemy_kills, whereas a
        // ready enemy is counted in both ace_kills and enemy_kills.
        sat_inc(r->drone_kills), st_u8(r, 641);
        score_auto_message(31, r);
        kind = 59, name = "Drone";
    } else {
        if (marker) sat_inc(r->special_kills);
        sat_inc(r->enemy_kills);
        if (own(r) && shot_by_player) score_auto_message(30, r);
        kind = 95;
    }
    if (own(r)) achievement(r);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_kind(r, kind, -1, pts, kFlagKill);
    (void)name;
    return pts;
}

bool count_score_kill_my_frontline(int killer, int victim) {
    ScoreRecord* r = take(killer);
    const int v = victim_index(victim);
    // Unlike the other kill members this one needs a real victim, so -1 is refused along with
    // invalid ids.
    if (!r || v < 0 || env().battle_kind != 0) return false;
    logn("count_score_kill_my_frontline", r);
    if (victim_capped(r, v)) return false;
    if (!scoreworld::frontline_kill(r->player_id, v)) return false;
    sat_inc(r->frontline_kills);
    return true;
}

namespace {

// Passes the points through unchanged so that callers can return its result, and books a
// misconduct cause when the event changed the score.
int penalty_if(ScoreRecord* r, int pts, int cause) {
    if (pts != 0) score_penalty_add(r->player_id, cause);
    return pts;
}

}  // namespace

int count_score_fire_friend(int p, int victim, float damage) {
    ScoreRecord* r = take(p);
    const int v = victim_index(victim);
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // damage. Bit 0 of the rule flags turns this event off.
    if (!r || v == -3 || !(damage > 0) || (env().rule_flags & 1u)) return 0;
    logn("count_score_fire_friend", r);
    sat_inc(r->friendly_fire_hits);
    const int n = take_steps(r->friendly_fire_acc, damage, float(Wt(11)));
    // The product is made in 64 bits before the saturating add, since one call can bring up to
    // 10000 steps.
    sat_add(r->friendly_fire_pts, int64_t(n) * Wt(10));
    const int pts = score_add_event(r, false);
    if (pts != 0) post_text(r, "味方機に誤射", v, pts, kFlagSupport);
    // Small hits gather without a notice or a penalty; the hit that completes a step and changes
    // the score brings both.
    return penalty_if(r, pts, 0);
}

// ---- raids and base defence ----
namespace {

// Shared condition of the raid events. Presence in the enemy's base passes false for
// kind56_blocked and therefore still counts in aether battles; the other callers pass true.
bool raid_allowed(const ScoreRecord* r, bool kind56_blocked) {
    const int k = env().battle_kind;
    if (env().play_type == 7 || k == kBattleKindCoop || (kind56_blocked && is_aether_battle_kind(k))) return false;
    return kind_2_holds(r);
}

}  // namespace

int count_score_backattack_thwarted(int p) {
    ScoreRecord* r = take(p);
    if (!r || !raid_allowed(r, true)) return 0;
    logn("count_score_backattack_thwarted", r);
    sat_inc(r->backattack_thwarts), st_u8(r, 629);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_text(r, "敵急襲阻止", -1, pts, kFlagSupport);
    return pts;
}

int count_score_backattack_thwarted_ex(int p) {
    ScoreRecord* r = take(p);
    if (!r || !raid_allowed(r, true)) return 0;
    logn("count_score_backattack_thwarted_ex", r);
    sat_inc(r->intrusion_thwarts);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_text(r, "ベース侵入阻止", -1, pts, kFlagSupport);
    return pts;
}

int count_score_backattack_existence(int p, float seconds) {
    ScoreRecord* r = take(p);
    if (!r || !raid_allowed(r, false)) return 0;
    logn("count_score_backattack_existence", r);
    // Negative seconds are a reset: the time gathered towards the next step is thrown away and
    // nothing is awarded.
    if (seconds < 0) {
        r->raid_acc = 0;
        return 0;
    }
    sat_add(r->raid_steps, take_steps(r->raid_acc, seconds, float(Wt(52))));
    const int pts = score_add_event(r, false);
    if (pts != 0) post_text(r, "敵陣急襲", -1, pts, kFlagSupport);
    return pts;
}

int count_score_intrude_base(int p) {
    ScoreRecord* r = take(p);
    if (!r || !raid_allowed(r, true)) return 0;
    logn("count_score_intrude_base", r);
    // The hold is set before the timer is tested, so it is renewed even when this entry is too
    // early to count again.
    r->intrusion_hold = 1;
    if (r->intrusion_timer > 0) return 0;
    // Entries within the next 30 seconds earn nothing. count_score_destroyed clears the timer, so
    // a player who was destroyed can score a new entry without waiting.
    r->intrusion_timer = frames(30.0f);
    if (r->intrusions < L(20)) sat_inc(r->intrusions);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "敵ベース侵入", -1, pts, kFlagSupport);
    return pts;
}

// ---- control points ----
int count_score_conquer(int p, bool captured, int point) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_conquer", r);
    const int team = get_player_team(r->player_id);
    uint32_t flags = kFlagCapture;
    bool share = false;
    if (captured) {
        sat_inc(r->captures);
        // A negative share means that this capture has none. A share of 0 still counts as shared,
        // with its statistic and message, though it adds no points.
        const int s = scoreworld::point_capture_share(point, team);
        if (s >= 0 && !score_is_coop()) {
            sat_add(r->capture_share_pts, s);
            sat_inc(r->capture_shares);
            st_u8(r, 628);
            score_auto_message(2, r);
            share = true;
        }
    } else {
        sat_inc(r->shutdowns);
        // Shutting down the deciding point counts specially in battle kind 0 once 120 seconds have
        // passed. The assigned flag word contains kFlagCapture (0x4) again.
        if (env().battle_kind == 0 && scoreworld::point_is_deciding(point, team) &&
            env().scene_seconds >= 120.0f) {
            sat_inc(r->last_point_captures);
            flags = 0x800004;
        }
    }
    for (int ofs : {492, 528, 564, 600}) st_u32(r, ofs);
    mission_progress(r, 11, 1);
    sat_inc(r->capture_chain);
    if (r->capture_chain > 1) {
        // Each further capture in a chain pays one more, up to a ceiling. With top 4 the second,
        // third and fourth capture add 1, 2 and 3, and the fifth adds 3 again; with top 5 the
        // ceiling is 4.
        const int top = score_kind0_or_bit7() ? 4 : 5;
        sat_add(r->capture_chain_pts, std::min(r->capture_chain, top) - 1);
        flags |= 0x20;
    }
    if (share) flags |= 0x10000;
    achievement(r);
    score_auto_message(r->coop_linked ? 40 : 1, r);
    const int pts = score_add_event(r, false);
    // A point of -1 scores as usual but shows no notice, as there is no name to put in it.
    if (point != -1) {
        const char* name = scoreworld::point_name(point);
        std::string text = name ? name : "";
        text += captured ? "制圧" : "機能停止";
        post_text(r, text.c_str(), point, pts, flags);
    }
    if (pts > 0) count_score_joint_advance(r->player_id);
    return pts;
}

int count_score_conquer_exclusive(int p) {
    ScoreRecord* r = take(p);
    if (!r || env().play_type == 7 || env().battle_kind == kBattleKindCoop) return 0;
    logn("count_score_conquer_exclusive", r);
    sat_inc(r->exclusives), st_u8(r, 625);
    achievement(r);
    const int pts = score_add_event(r, true);
    post_text(r, "プラント独占", -1, pts, kFlagCapture);
    return pts;
}

int count_score_conquer_thwarted(int p) {
    ScoreRecord* r = take(p);
    const int k = env().battle_kind;
    if (!r || env().play_type == 7 || k == kBattleKindFrontLine || k == kBattleKindCoop) return 0;
    logn("count_score_conquer_thwarted", r);
    sat_inc(r->exclusive_thwarts), st_u8(r, 626);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_text(r, "プラント独占阻止", -1, pts, kFlagCapture);
    return pts;
}

int count_score_conquer_existence(int p, float amount, int point, int key) {
    // A disabled record is accepted here. The point is used as an array index below, hence the
    // range check in the refusal.
    ScoreRecord* r = take(p, false);
    if (!r || point < 0 || point >= kPointSupports) return 0;
    logn("count_score_conquer_existence", r);
    // The weight is in hundredths: 150 makes a step of 1.5, or 1.55 where the extra 5 applies.
    const float step = float(score_kind0_or_bit7() ? Wt(54) + 5 : Wt(54)) * 0.01f;
    PointSupport& e = r->point_support[point];
    // The amount may be negative and then drains the gathered time, but not below zero.
    e.seconds = std::max(0.0f, e.seconds + amount);
    const int team = get_player_team(r->player_id);
    int made = 0;
    // The test on step must stay in the loop condition: with a step of 0 the subtraction would
    // change nothing and the loop would not end.
    while (step > 0 && e.seconds >= step) {
        e.seconds -= step;
        // A changed key marks a new support of the same point, so the point is reset before the
        // award is counted against its limit. The key is stored right after, which makes the reset
        // happen once per change.
        if (key != e.key) score_reset_point(r->player_id, point);
        e.key = key;
        // At the limit the time is still used up and the countdown still restarts, but no award is
        // made and no notice follows.
        if (e.awards < L(6)) {
            ++e.awards;
            sat_inc(r->point_supports);
            if (!score_is_coop() && scoreworld::point_is_front(point, team)) sat_inc(r->front_supports);
            ++made;
        }
        e.countdown = frames(30.0f);
    }
    const int pts = score_add_event(r, false);
    if (made > 0) post_text(r, "プラント占拠支援", -1, pts, kFlagCapture);
    return pts;
}

int count_score_conquer_keeping(int p) {
    ScoreRecord* r = take(p, false);
    if (!r || !score_kind0_or_bit7()) return 0;
    logn("count_score_conquer_keeping", r);
    const int all = scoreworld::team_point_value(-1);
    int value = 0;
    if (all > 0) {
        const int mine = scoreworld::team_point_value(get_player_team(r->player_id));
        // The team's share of the point values, in fifths rounded down: 3 out of 7 gives 15 / 7 =
        // 2, and holding everything gives 5. The test for all > 0 guards the division.
        value = int(int64_t(mine) * 5 / all);
        sat_add(r->keeping_pts, value);
    }
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "占拠状態を維持", -1, pts, kFlagCapture);
    return value;
}

int count_score_defense(int p, bool base) {
    ScoreRecord* r = take(p);
    const int k = env().battle_kind;
    if (!r || k == kBattleKindSolo) return 0;
    if (base && (!kind_2_holds(r) || k == kBattleKindTeamAether)) return 0;
    logn("count_score_defense", r);
    if (base) {
        sat_inc(r->base_defences);
        mission_progress(r, 13, 1);
        score_auto_message(12, r);
    } else {
        sat_inc(r->plant_defences);
        mission_progress(r, 12, 1);
        score_auto_message(r->coop_linked ? 41 : 11, r);
    }
    st_u8(r, 623);
    achievement(r);
    score_add_event(r, false);
    // Notice and return value use the fixed weight, 13 for the base and 12 for a plant, rather
    // than the result of score_add_event.
    const int value = base ? Wt(13) : Wt(12);
    post_kind(r, base ? 19 : 18, -1, value, kFlagSupport);
    return value;
}

int count_score_detector(int p, bool captured, int target) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_detector", r);
    // Captures and shutdowns share one limit: with a limit of 5, three captures and two shutdowns
    // fill it, and neither counter rises after that.
    if (r->detector_captures + r->detector_shutdowns < L(17)) sat_inc(captured ? r->detector_captures : r->detector_shutdowns);
    const int pts = score_add_event(r, false);
    post_kind(r, captured ? 93 : 94, target, pts, kFlagCapture);
    return pts;
}

// ---- cores and stalemates ----
int count_score_core_damage(int p, int team, float damage) {
    ScoreRecord* r = take(p);
    if (!r || !(damage > 0) || team < 0 || team > 1) return 0;
    logn("count_score_core_damage", r);
    // The other team's total before this hit (the milestone messages test its crossing).
    r->core_damage_prev = r->core_damage[get_player_team(r->player_id) == 1 ? 0 : 1];
    // Damage is recorded for whichever core was hit, the player's own included. core_acc loses its
    // whole steps below, while core_damage stays the running total.
    r->core_acc[team] += damage;
    r->core_damage[team] += damage;
    achievement(r);
    score_auto_message(3, r);
    const int own_team = get_player_team(r->player_id);
    // Hits on the own core end here, after the totals and messages but before anything that earns
    // points.
    if (team == own_team) return 0;
    const ScoreEnv& e = env();
    // The player's team is behind when the gauge of the team being hit leads by at least 0.2. The
    // check on own_team protects the array index.
    const bool behind = e.battle_kind == 0 && (own_team == 0 || own_team == 1) &&
                        e.team_gauge[team] - e.team_gauge[own_team] >= 0.2f;
    float step = float(Wt(18));
    if (e.battle_kind == 0) {
        // The rule byte counts tenths and shortens the step: with 5 a step of 200 becomes 100, so
        // points come twice as fast. A byte of 0 counts as 1.0, and values above 10 do not
        // lengthen the step.
        float f = e.rule_core_damage * 0.1f;
        if (!(f > 0)) f = 1.0f;
        step *= std::min(f, 1.0f);
    }
    uint32_t flags = kFlagSupport;
    if (step > 0 && r->core_acc[team] >= step) {
        ScoreWork* w = score_work();
        const float s = w ? w->stalemate_s : 0.0f;
        // Bands of 40 seconds: a stalemate of 95 seconds is level 1, which pays 4 * 1 + 4 = 8.
        // Below 40 the level is -1, which count_score_stalemate_broken refuses, so nothing is
        // given.
        const int level = s < 40 ? -1 : s < 80 ? 0 : s < 120 ? 1 : s < 160 ? 2 : s < 200 ? 3 : 4;
        const int given = count_score_stalemate_broken(r->player_id, level);
        if (given > 0) {
            // The stalemate clock restarts, so the next hit cannot collect the same wait again.
            if (w) w->stalemate_s = 0;
            mission_progress(r, 14, given);
            net_send_arise_event(r->player_id, 40, r->player_id, level, 0);
            flags |= 0x40000;
        }
        // One large hit may fill several steps; each is paid separately and the rest stays for the
        // next hit.
        while (r->core_acc[team] >= step) {
            r->core_acc[team] -= step;
            sat_add(r->core_pts, Wt(17));
            mission_progress(r, 14, Wt(17));
            // Being behind is judged once for the hit, so it applies to each step this hit fills.
            // The mission progress of weight 106 comes on top of that of weight 17.
            if (behind) {
                sat_inc(r->comeback_steps);
                mission_progress(r, 14, Wt(106));
                flags |= 0x400000;
            }
        }
    }
    count_score_reversal(r->player_id, 0, damage);
    const int pts = score_add_event(r, false);
    post_text(r, "敵コアにダメージ", -1, pts, flags);
    count_score_joint_advance(r->player_id);
    return pts;
}

int count_score_first_strike(int p) {
    ScoreRecord* r = take(p);
    if (!r || !score_kind0_or_bit7()) return 0;
    sat_add(r->first_strike_pts, Wt(19));
    const int pts = score_add_event(r, false);
    post_text(r, "先制攻撃に成功", -1, pts, kFlagSupport);
    return pts;
}

int count_score_core_attacked(int p) {
    ScoreRecord* r = take(p);
    // The started mark lets this bonus count once per record, until something clears the mark.
    if (!r || !score_kind0_or_bit7() || r->core_attack_started) return 0;
    logn("count_score_core_attacked", r);
    r->core_attack_pts = Wt(20);
    r->core_attack_started = 1;
    const int pts = score_add_event(r, false);
    post_text(r, "敵コアに攻撃開始", -1, pts, kFlagSupport);
    return pts;
}

int count_score_stalemate_broken(int p, int level) {
    ScoreRecord* r = take(p);
    if (!r || !score_kind0_or_bit7() || level < 0 || level > 4) return 0;
    logn("count_score_stalemate_broken", r);
    // Levels 0 to 4 give 4, 8, 12, 16 and 20. score_add_event is left to the caller:
    // count_score_core_damage runs it after its own steps, so both appear in one sum.
    const int v = 4 * level + 4;
    sat_add(r->stalemate_pts, v);
    return v;
}

int count_score_stalemate_broken_bonus(int p, int level) {
    ScoreRecord* r = take(p);
    if (!r || !score_kind0_or_bit7() || level < 0 || level > 4) return 0;
    logn("count_score_stalemate_broken_bonus", r);
    // The separate bonus is worth 1 to 5 for levels 0 to 4 and, unlike the member above, adds its
    // points at once.
    sat_add(r->stalemate_bonus_pts, level + 1);
    const int pts = score_add_event(r, false);
    post_text(r, "膠着状態を打破", -1, pts, kFlagSupport);
    return pts;
}

// ---- damage steps ----
namespace {

// Both teams must be 0 or 1. An object without a team, or a player whose team is not known, is
// therefore not an opponent.
bool other_team(const ScoreRecord* r, int team) {
    const int t = get_player_team(r->player_id);
    return (team == 0 || team == 1) && (t == 0 || t == 1) && team != t;
}

}  // namespace

int count_score_machine_damage(int p, int team, float damage) {
    ScoreRecord* r = take(p);
    if (!r || !(damage > 0) || !other_team(r, team)) return 0;
    logn("count_score_machine_damage", r);
    sat_add(r->machine_damage_pts, int64_t(take_steps(r->machine_acc, damage, float(Wt(22)))) * Wt(21));
    const int pts = score_add_event(r, false);
    if (pts != 0) post_text(r, "敵兵器にダメージ", -1, pts, kFlagSupport);
    return pts;
}

int count_score_marker_damage(int p, int team, float damage) {
    ScoreRecord* r = take(p);
    if (!r || !(damage > 0) || !other_team(r, team)) return 0;
    logn("count_score_marker_damage", r);
    // Steps beyond the limit are used up without raising marker_hits, and the notice depends on
    // the steps filled, not on the points.
    const int n = take_steps(r->marker_acc, damage, float(Wt(116)));
    for (int k = 0; k < n; ++k)
        if (r->marker_hits < L(19)) sat_inc(r->marker_hits);
    const int pts = score_add_event(r, false);
    if (n > 0) post_text(r, "敵兵器にダメージ", -1, pts, kFlagSupport);
    return pts;
}

bool count_score_vehicle_boarding(int p, uint32_t) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_vehicle_boarding", r);
    sat_inc(r->vehicle_boardings);
    return true;
}

bool count_score_vehicle_advance(int p, float gain, bool driver) {
    ScoreRecord* r = take(p);
    // An infinite gain would stay in the running sum for good, so it is refused along with NaN,
    // zero and negative values.
    if (!r || !(gain > 0) || !std::isfinite(gain)) return false;
    r->vehicle_advance[driver ? 0 : 1] += gain;
    return true;
}

int count_score_boss_plant_damage(int p, uint32_t object, float damage) {
    ScoreRecord* r = take(p);
    int kind = -1, part = -1, team = -1;
    if (!r || !(damage > 0) || !scoreworld::field_object(object, &kind, &part, &team))
        return 0;
    // Only objects of kind 6 count, with parts 0 to 3 and 5. Part 4 is left out although it lies
    // within the range.
    if (kind != 6 || !other_team(r, team) || part < 0 || part > 5 || part == 4) return 0;
    logn("count_score_boss_plant_damage", r);
    // Part 5 has its own accumulator, step and weight. Parts 0 to 3 share one accumulator, so
    // damage spread over several of them adds up to common steps.
    const bool power = part == 5;
    if (power)
        sat_add(r->boss_plant_pts, int64_t(take_steps(r->boss_plant_acc, damage, float(Wt(83)))) * Wt(82));
    else
        sat_add(r->plant_obj_pts, int64_t(take_steps(r->plant_obj_acc, damage, float(Wt(79)))) * Wt(78));
    const int pts = score_add_event(r, false);
    if (pts != 0) post_kind(r, power ? 74 : 73, -1, pts, kFlagSupport);
    return pts;
}

// ---- downs, sorties ----
bool count_score_downed(int p, int killer) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_downed", r);
    sat_inc(r->downed);
    // The killer's range is checked before its group is looked up. As with kills, group 0 does not
    // match anything.
    if (env().play_type == 5 && killer >= 0 && killer < kScorePlayers) {
        const int g = group_of(r->player_id);
        if (g != 0 && g == group_of(killer)) sat_inc(r->group_downed);
    }
    for (int ofs : {484, 520, 556, 592}) st_u32(r, ofs);
    return true;
}

bool count_score_destroyed(int p, int killer) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_destroyed", r);
    sat_inc(r->destroyed);
    if (env().play_type == 5 && killer >= 0 && killer < kScorePlayers) {
        const int g = group_of(r->player_id);
        if (g != 0 && g == group_of(killer)) sat_inc(r->group_destroyed);
    }
    // The third word of the four stats blocks, plus a separate count at 688.
    for (int ofs : {488, 524, 560, 596, 688}) st_u32(r, ofs);
    // Detaches the type row until the next sortie or relocation selects one again.
    r->type_row = -1;
    r->intrusion_timer = 0;
    return true;
}

int count_score_enemy_destroyed(int p) {
    ScoreRecord* r = take(p);
    if (!r || env().battle_kind != 0 || env().rule_word5 > 10) return 0;
    return simple(r, "count_score_enemy_destroyed", r->enemies_destroyed, "敵機大破", kFlagKill, 2);
}

namespace {

// Types 0 to 3 have a row of their own, with statistics 28 bytes apart from 860, so type 2 starts
// at 916. Any other type is remembered in robot_type but leaves no row selected.
bool select_type(ScoreRecord* r, int type, bool count) {
    r->robot_type = type;
    if (type >= 0 && type <= 3) {
        r->type_row = type;
        r->type_rows[type].stats_offset = 860 + 28 * type;
        // Just the sortie count depends on the recording permission; the row is selected either
        // way, so what follows is booked to the right type.
        if (count && score_recording_allowed()) {
            sat_inc(r->type_rows[type].sorties);
            stats_add_i32(r->stats + 860 + 28 * type, 1);
        }
    } else {
        r->type_row = -1;
    }
    return true;
}

}  // namespace

bool count_score_sortie(int p, int type) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_sortie", r);
    r->sortie_usec = usec_now();
    sat_inc(r->sorties);
    return select_type(r, type, true);
}

bool count_score_relocate(int p, int type) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_relocate", r);
    // A relocation changes the row but is no new sortie, hence false: neither the sortie count nor
    // the sortie time moves.
    return select_type(r, type, false);
}

bool count_score_armament_change(int p) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_armament_change", r);
    r->type_row = -1;
    return true;
}

// ---- repairs and support ----
int count_score_repair(int p, float amount, int target) {
    ScoreRecord* r = take(p);
    const int t = victim_index(target);
    if (!r || t == -3) return 0;
    logn("count_score_repair", r);
    // The steps leave the accumulator here, before the target's limit is looked at. Steps refused
    // below are lost and not saved for another target.
    const int n = take_steps(r->repair_acc, amount, float(Wt(24)));
    int value = 0, counted = 0;
    for (int k = 0; k < n; ++k) {
        if (t >= 0) {
            if (r->victims[t].repairs >= L(1)) continue;
            ++r->victims[t].repairs;
        }
        sat_inc(r->repairs);
        // The points are added step by step, while the notice waits until after the loop and shows
        // the sum. Three steps on a target with room for two make one notice worth twice weight
        // 23.
        score_add_event(r, false);
        achievement(r);
        mission_progress(r, 9, 1);
        value += Wt(23);
        ++counted;
    }
    if (counted > 0) post_text(r, "味方機を修復", t, value, kFlagSupport);
    return value;
}

int count_score_repair_plant(int p, float amount) {
    ScoreRecord* r = take(p);
    // Zero is let through, but negative and NaN amounts are refused, as they would spoil the
    // accumulator.
    if (!r || !(amount >= 0)) return 0;
    logn("count_score_repair_plant", r);
    const int n = take_steps(r->plant_repair_acc, amount, float(Wt(27)));
    int value = 0, counted = 0;
    // The loop ends at the limit. The remaining steps have already left the accumulator and are
    // dropped.
    for (int k = 0; k < n && r->cap_plant_repairs < L(2); ++k) {
        ++r->cap_plant_repairs;
        sat_inc(r->plant_repairs);
        score_add_event(r, false);
        achievement(r);
        mission_progress(r, 9, 1);
        value += Wt(26);
        ++counted;
    }
    if (counted > 0) post_text(r, "施設を修復", -1, value, kFlagSupport);
    return value;
}

int count_score_repair_machine(int p, float amount, int team) {
    ScoreRecord* r = take(p);
    // Repairs count for machines of the player's own team. There is no limit on the steps in this
    // member.
    if (!r || !(amount >= 0) || team != get_player_team(r->player_id)) return 0;
    logn("count_score_repair_machine", r);
    const int n = take_steps(r->machine_repair_acc, amount, float(Wt(30)));
    int value = 0;
    for (int k = 0; k < n; ++k) {
        sat_inc(r->machine_repairs);
        score_add_event(r, false);
        achievement(r);
        mission_progress(r, 9, 1);
        value += Wt(29);
    }
    if (value > 0) post_text(r, "味方兵器を修復", -1, value, kFlagSupport);
    return value;
}

int count_score_revive(int p, int target) {
    ScoreRecord* r = take(p);
    const int t = victim_index(target);
    if (!r || t == -3) return 0;
    logn("count_score_revive", r);
    // Revives and repairs of the same target share one count and one limit, so repairing a team
    // mate often uses up the revives. Past the limit the notice is still shown, with whatever
    // points come.
    const bool counts = t < 0 || r->victims[t].repairs < L(1);
    if (counts) {
        if (t >= 0) ++r->victims[t].repairs;
        sat_inc(r->revives);
        st_u8(r, 624);
        mission_progress(r, 9, 1);
        achievement(r);
        score_auto_message(13, r);
    }
    const int pts = score_add_event(r, false);
    post_text(r, "を再始動", t, pts, kFlagSupport, 8);
    return pts;
}

int count_score_revive_plant(int p, uint32_t handle) {
    ScoreRecord* r = take(p);
    int kind = -1, part = -1, team = -1;
    // Bits 12 to 19 of the handle must be 3, otherwise this is not something the member counts.
    if (!r || ((handle >> 12) & 0xFF) != 3) return 0;
    logn("count_score_revive_plant", r);
    // The result is not tested: kind starts at -1, and any kind other than 0 and 1 uses the
    // general notice 37.
    scoreworld::field_object(handle, &kind, &part, &team);
    sat_inc(r->plant_revives);
    score_auto_message(14, r);
    const int pts = score_add_event(r, false);
    post_kind(r, kind == 0 ? 39 : kind == 1 ? 38 : 37, -1, pts, kFlagSupport);
    return pts;
}

int count_score_ammo_recharge(int p, float amount, int target) {
    ScoreRecord* r = take(p);
    const int t = victim_index(target);
    if (!r || t == -3 || !(amount > 0)) return 0;
    logn("count_score_ammo_recharge", r);
    float counted = amount;
    if (t >= 0) {
        // Room is what the target may still receive. With a limit of 100, 70 already given and an
        // amount of 50, just 30 count.
        const int room = std::max(0, L(3) - r->victims[t].ammo);
        counted = std::min(amount, float(room));
        // Rounded up, so that a run of small fractions also uses up the room; rounding down would
        // let them pass the limit for nothing.
        sat_add(r->victims[t].ammo, int64_t(std::ceil(counted)));
    }
    sat_add(r->ammo_total, int64_t(counted));
    // The full amount goes through the accumulator, but a cut amount pays at most its own steps.
    // In the example above with a step of 20, 50 fills two steps, the counted 30 allows one, and
    // one is paid. The maximum with 1 avoids a division by zero.
    const int n = take_steps(r->ammo_acc, amount, float(Wt(32)));
    int value = 0;
    // Only the steps that the counted part fills are awarded.
    const int award = counted >= amount ? n : std::min(n, int(counted / std::max(1.0f, float(Wt(32)))));
    for (int k = 0; k < award; ++k) {
        sat_add(r->ammo_pts, Wt(31));
        achievement(r);
        score_add_event(r, false);
        value += Wt(31);
    }
    // Tested on n rather than on the award, so a supply that fills a step is shown even when the
    // limit brings its value to 0.
    if (n > 0) post_text(r, "弾薬を供給", t, value, kFlagSupport);
    return value;
}

int count_score_driver_bonus(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_driver_bonus", r);
    sat_inc(r->driver_bonuses), st_u8(r, 627);
    achievement(r);
    score_auto_message(19, r);
    score_add_event(r, false);
    post_text(r, "砲撃手を支援", -1, Wt(33), kFlagSupport);
    return Wt(33);
}

int count_score_driver_support(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    return simple(r, "count_score_driver_support", r->driver_supports, "ドライバーを支援", kFlagSupport, 0);
}

// ---- detection ----
int count_score_detection(int p, int target) { return count_score_scouter_detection(p, target, false); }

int count_score_scouter_detection(int p, int target, bool scouter) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn(scouter ? "count_score_scouter_detection" : "count_score_detection", r);
    return count_score_detection_core(r, target, scouter);
}

// Detections are not paid here: each adds to the pending count and value, and
// count_score_detection_flush turns a batch into points. The result is therefore 0 on any path.
int count_score_detection_core(ScoreRecord* r, int target, bool scouter) {
    if (!r) return 0;
    if (scoreworld::happening_blocks_detection()) return 0;
    int value;
    bool boss = false;
    int attr = -1, cls = 0;
    bool enemy_obj = false;
    if (target >= 0 && target < kScorePlayers) {
        if (r->victims[target].detections >= L(4)) return 0;
        ++r->victims[target].detections;
        // A player found near the front is worth 100, or 50 by scouter; elsewhere it is 24 or 12.
        const bool near = scoreworld::detection_near_front(r->player_id, target);
        value = near ? (scouter ? 50 : 100) : (scouter ? 12 : 24);
    } else if (scoreworld::enemy_target(target)) {
        if (scoreworld::enemy_detections(target, r->player_id) >= L(4)) return 0;
        boss = scoreworld::enemy_is_boss(target);
        enemy_obj = scoreworld::enemy_object(target, &attr, &cls);
        value = scouter ? 12 : 24;
    } else {
        return 0;
    }
    const int k = score_env().battle_kind;
    // In aether battles, and in a front line battle while the team holds, a flat 20 replaces the
    // values above.
    if ((k == kBattleKindFrontLine && kind_2_holds(r)) || is_aether_battle_kind(k)) value = 20;
    // This comes last so that it overrides the earlier values. A boss is worth 2 and other targets
    // 20, but an enemy object goes by its class, 20, 30 or 10, even if it is also a boss.
    if (score_is_coop()) {
        value = 2;
        if (!boss) value = 20;
        if (enemy_obj) value = cls == 1 ? 20 : cls == 2 ? 30 : 10;
    }
    sat_inc(r->pending_detections);
    sat_add(r->pending_detection_value, value);
    return 0;
}

int count_score_detection_flush(ScoreRecord* r) {
    if (!r || r->pending_detections <= 0) return 0;
    const int count = r->pending_detections;
    sat_add(r->detections, count);
    // Large batches are worth less: up to three detections count in full, five at about 85
    // percent, and from 34 on the factor is held at 0 instead of going negative.
    float x = count > 3 ? 1.0f - 0.03f * float(count) : 1.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    sat_add(r->detection_acc, int64_t(float(r->pending_detection_value) * x));
    // Pending values are cleared once they are in the accumulator, so a second flush without new
    // detections returns at its first test.
    r->pending_detections = r->pending_detection_value = 0;
    const int step = Wt(35);
    int n = 0;
    // A step of 0 or below would keep the loop running without end. What is left after the whole
    // steps stays for later batches.
    if (step > 0)
        while (r->detection_acc >= step) r->detection_acc -= step, ++n;
    sat_add(r->detection_pts, int64_t(n) * Wt(34));
    const int pts = score_add_event(r, false);
    if (n > 0 && score_env().battle_kind != kBattleKindSolo) post_text(r, "索敵に成功", -1, pts, kFlagSupport);
    return pts;
}

// ---- misconduct ----
int count_score_suicide(int p, bool wreck) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_suicide", r);
    sat_inc(wreck ? r->self_wrecks : r->self_destructs);
    score_add_event(r, false);
    // The value is taken from the weights for the notice. In a solo battle it is 0, which also
    // skips the penalty below, though the counter has gone up.
    const int value = score_env().battle_kind == kBattleKindSolo ? 0 : (wreck ? Wt(16) : Wt(15));
    post_text(r, wreck ? "自機損壊" : "自爆", -1, value, kFlagSupport);
    if (value != 0) score_penalty_add(r->player_id, wreck ? 2 : 1);
    return value;
}

int count_score_marker_failed(int p) {
    ScoreRecord* r = take(p);
    if (!r || !(score_env().play_type == 7 || score_env().battle_kind == kBattleKindCoop)) return 0;
    logn("count_score_marker_failed", r);
    sat_inc(r->bunker_failures);
    const int pts = score_add_event(r, false);
    if (pts != 0) post_text(r, "Ｓバンカーの運用に失敗", -1, pts, kFlagSupport);
    return penalty_if(r, pts, 3);
}

int score_penalty_add(int p, int cause) {
    // Points by cause: the callers here use 0 for friendly fire, 1 for self-destruction, 2 for
    // wrecking the own machine and 3 for a failed bunker.
    static const int kPoints[4] = {3, 2, 1, 6};
    ScoreRecord* r = score_record(p);
    if (!r || cause < 0 || cause > 3 || !is_own_record(r)) return 0;
    // After a booking further causes are ignored for three seconds' worth of frames, 180 at 60
    // frames per second. Cause 2 is booked regardless and starts the wait anew.
    if (cause != 2 && r->penalty_cooldown > 0) return 0;
    const ScoreEnv& e = score_env();
    const int sub = e.event_code >> 12;
    const bool event_with_sub = e.play_type == 6 && e.event_code != 0 && sub != 0;
    const bool no_record =
        (e.flow_flags & (cflag::BEGINNER_GROUP | cflag::LATE_NIGHT)) || (e.rule_flags & rflag::MOCK);
    // An exempt play still gathers penalty points and raises the warning and caution counters. It
    // skips the entries in the player data, the warning call and the stop.
    const bool exempt = (e.gen_param_byte0 & 0x20) || no_record ||
                        !(e.play_type == 1 || e.play_type == 2 || event_with_sub ||
                          (e.play_type == 7 && e.play_sub_type == 2));
    const int pts = kPoints[cause];
    const int old_score = r->penalty_score, old_total = r->penalty_total;
    sat_add(r->penalty_score, pts);
    sat_add(r->penalty_total, pts);
    r->penalty_cooldown = e.fps * 3.0f;
    r->penalty_decay = 0;
    const bool coop = score_is_coop();
    // The five limits in order: warning by score, caution by score and by total, stop by score and
    // by total. Co-operative battles use the more lenient row.
    static const int kNormal[5] = {10, 13, 18, 19, 26}, kCoop[5] = {16, 20, 28, 30, 42};
    const int* th = coop ? kCoop : kNormal;
    // True just for the booking that goes from below the limit to it or past it. A score going
    // from 8 to 11 crosses 10, and the next one from 11 to 14 crosses 13 but not 10 again.
    auto crossed = [](int before, int after, int t) { return before < t && after >= t; };
    if (crossed(old_score, r->penalty_score, th[0])) {
        sat_inc(r->penalty_warnings);
        if (!exempt && score_recording_allowed()) {
            // A reference, so the count is raised in the player data itself. It stops at 255, and
            // from 3 on the misconduct mark is set as well.
            int& count = pdata_misconduct_count();
            if (count < 255) ++count;
            if (count >= 3) {
                r->stats[0] |= 0x40;
                pdata_set_misconduct_mark();
            }
        }
    }
    if (crossed(old_score, r->penalty_score, th[1]) || crossed(old_total, r->penalty_total, th[2])) {
        // The warning is called for the first caution alone, so the test must come before the
        // counter is raised.
        if (r->penalty_cautions == 0 && !exempt) score_imports().misconduct_warning();
        sat_inc(r->penalty_cautions);
    }
    // The stop does not depend on the recording permission; just the mark in the player data does.
    if ((crossed(old_score, r->penalty_score, th[3]) || crossed(old_total, r->penalty_total, th[4])) && !exempt) {
        if (score_recording_allowed()) {
            r->stats[0] |= 0x40;
            pdata_set_misconduct_mark();
        }
        r->penalty_stop = 1;
        scoreworld::stop_play();
        log_print(14, "score: misconduct stops the play of player %d\n", r->player_id);
    }
    return pts;
}

// ---- items, plants, machines ----
int count_score_dest_item(int p, int victim, bool kind_a, bool kind_b) {
    ScoreRecord* r = take(p);
    const int v = victim_index(victim);
    if (!r || v == -3) return 0;
    logn("count_score_dest_item", r);
    if (v >= 0) {
        // Past the limit for this victim the notice is still shown, with 0 points, and nothing
        // else changes.
        if (r->victims[v].items >= L(5)) {
            post_text(r, "設置武器を破壊", -1, 0, kFlagSupport);
            return 0;
        }
        ++r->victims[v].items;
    }
    sat_inc(r->items_destroyed);
    // An item can be of both kinds. Each kind has its own limit, while items_destroyed goes on
    // counting.
    if (kind_a && r->items_destroyed_a < L(11)) sat_inc(r->items_destroyed_a);
    if (kind_b && r->items_destroyed_b < L(12)) sat_inc(r->items_destroyed_b);
    st_u8(r, 620);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_text(r, "設置武器を破壊", -1, pts, kFlagSupport);
    return pts;
}

int count_score_dest_plant(int p, uint32_t key) {
    ScoreRecord* r = take(p);
    int kind = -1, part = -1, team = -1;
    if (!r || !scoreworld::field_object(key, &kind, &part, &team)) return 0;
    if (kind == 2 || kind == 3) return 0;
    logn("count_score_dest_plant", r);
    static const char* const kPartNames[6] = {"電磁砲台", "ミサイル砲台", "グレネード砲台", "ロケット砲台", "", "補助動力"};
    const char* name = nullptr;
    bool msg18 = true;
    if (kind == 0) {
        sat_inc(r->plants_destroyed), sat_inc(r->radars_destroyed);
        if (!score_is_coop()) score_auto_message(16, r);
        name = "レーダー施設";
    } else if (kind == 1) {
        sat_inc(r->plants_destroyed), sat_inc(r->turrets_destroyed);
        if (!score_is_coop()) score_auto_message(17, r);
        name = "自動砲台";
    } else if (kind == 6) {
        if (part >= 0 && part <= 3) {
            sat_inc(r->boss_parts_destroyed);
            // The array maps parts 0 to 3 to their counters, so its order must match the part
            // numbers and the name table.
            int32_t* c[4] = {&r->em_turrets, &r->missile_turrets, &r->grenade_turrets, &r->rocket_turrets};
            sat_inc(*c[part]);
            // The two members call each other but cannot loop: this call is made for parts 0 to 3,
            // and the bonus member calls back for part 5, where no bonus is requested.
            count_score_dest_plant_bonus(r->player_id, key);
            score_auto_message(33, r);
            name = kPartNames[part];
        } else if (part == 4) {
            sat_inc(r->turrets_destroyed);
            msg18 = false;
            name = "自動砲台";
        } else {
            sat_inc(r->boss_parts_destroyed), sat_inc(r->aux_power_destroyed);
            msg18 = false;
            name = kPartNames[5];
        }
    } else if (kind != 7) {
        sat_inc(r->plants_destroyed);
    }
    // Kind 7 is left out of the statistics and achievements, but still gets message 18, mission
    // progress and score_add_event.
    if (kind != 7) {
        st_u8(r, 619);
        achievement(r);
    }
    if (msg18) score_auto_message(18, r);
    mission_progress(r, 10, 1);
    const int pts = score_add_event(r, false);
    if (name) post_text(r, (std::string(name) + "を破壊").c_str(), -1, pts, kFlagSupport);
    return pts;
}

int count_score_dest_plant_bonus(int p, uint32_t key) {
    ScoreRecord* r = take(p);
    int kind = -1, part = -1, team = -1;
    if (!r || !scoreworld::field_object(key, &kind, &part, &team)) return 0;
    if (kind == 2 || kind == 3) return 0;
    logn("count_score_dest_plant_bonus", r);
    if (kind == 6 && part >= 0 && part <= 3) sat_inc(r->boss_part_bonus);
    // For part 5 the destruction itself is counted here, through count_score_dest_plant, and not
    // in boss_part_bonus.
    if (kind == 6 && part == 5) count_score_dest_plant(p, key);
    achievement(r);
    return 0;
}

bool count_score_dest_machine(int p, int type, int owner_team) {
    ScoreRecord* r = take(p);
    if (!r) return false;
    logn("count_score_dest_machine", r);
    // Sorts machine types 0 to 10 into classes 0, 1 and 2. An unknown type becomes class 3, which
    // raises the general counters but none of the class counters.
    static const int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    const int cls = type >= 0 && type <= 10 ? kClass[type] : 3;
    sat_inc(r->machines_destroyed), st_u8(r, 618);
    // Destroying a machine of the player's own team adds to machines_destroyed and the class
    // counters, but brings no enemy machine count, achievement check or message.
    if (owner_team != get_player_team(r->player_id)) {
        sat_inc(r->enemy_machines);
        if (cls == 1) sat_inc(r->enemy_machines_b);
        achievement(r);
        score_auto_message(15, r);
    }
    if (cls == 0) sat_inc(r->machines_0);
    if (cls == 1) sat_inc(r->machines_1);
    if (cls == 2) sat_inc(r->machines_2);
    return true;
}

int count_score_wl_advance(int p, int team, bool boosted, float seconds) {
    ScoreRecord* r = take(p);
    if (!r || team != get_player_team(r->player_id)) return 0;
    // Seconds gather in one accumulator whether boosted or not. The state at the moment a step
    // fills decides which weight it pays.
    sat_add(r->wl_advance_pts, int64_t(take_steps(r->wl_acc, seconds, float(Wt(119)))) * (boosted ? Wt(118) : Wt(117)));
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "ＨＣで進攻", -1, pts, kFlagSupport);
    return pts;
}

// ---- diversions and disturbances ----
namespace {

bool diversion_allowed(const ScoreRecord* r) {
    const int k = score_env().battle_kind;
    if (score_env().play_type == 7 || k == kBattleKindCoop || is_aether_battle_kind(k)) return false;
    return kind_2_holds(r);
}

}  // namespace

int count_score_diversion(int p, int enemies, float seconds) {
    ScoreRecord* r = take(p);
    if (!r || !diversion_allowed(r)) return 0;
    logn("count_score_diversion", r);
    const int rate = enemies < 2 ? 25 : enemies < 3 ? 50 : 80;
    // State 1 says that a diversion is going on. The steps are collected in pending_diversions and
    // paid when it ends, through score_diversion_step.
    r->diversion_state = 1;
    sat_add(r->pending_diversions, take_steps(r->diversion_acc, float(rate) * seconds, float(Wt(58))));
    return 0;
}

void score_diversion_step(int p) {
    ScoreRecord* r = score_record(p);
    if (!r) return;
    const int k = score_env().battle_kind;
    if (score_env().play_type == 7 || k == kBattleKindCoop || is_aether_battle_kind(k)) return;
    // The state runs from 1 to 2 to 0, one change per call. A diversion reported again in between
    // returns to 1, so payment comes at the second call after the last report.
    if (r->diversion_state == 1) {
        r->diversion_state = 2;
    } else if (r->diversion_state == 2) {
        r->diversion_state = 0;
        count_score_diversion_internal(r);
    }
}

int count_score_diversion_internal(ScoreRecord* r) {
    // Conditions are checked again at payment, as they may have changed since the steps were
    // collected.
    if (!r || !r->active || r->disabled || !diversion_allowed(r)) return 0;
    logn("count_score_diversion_internal", r);
    for (int k = 0; k < r->pending_diversions && r->cap_diversions < L(7); ++k) {
        ++r->cap_diversions;
        sat_inc(r->diversions);
        score_auto_message(23, r);
    }
    // Cleared as a whole, so steps beyond the limit are dropped and cannot be paid by a later
    // diversion.
    r->pending_diversions = 0;
    const int pts = score_add_event(r, false);
    post_text(r, "敵機を陽動", -1, pts, kFlagSupport);
    return pts;
}

int count_score_disturbance(int p, uint32_t mask) {
    ScoreRecord* r = take(p);
    const int k = score_env().battle_kind;
    if (!r || score_env().play_type == 7 || k == kBattleKindCoop || is_aether_battle_kind(k) || !kind_2_holds(r)) return 0;
    logn("count_score_disturbance", r);
    // Bit i of the mask stands for player i. Players already at their limit do not add to rose, so
    // disturbing the same ones again and again stops paying.
    int rose = 0;
    for (int i = 0; i < kScorePlayers; ++i)
        if ((mask & (1u << i)) && r->victims[i].disturbances < L(8)) ++r->victims[i].disturbances, ++rose;
    // The points are for the group, not per player: one or two affected players give 2, three or
    // more give 3.
    if (rose > 0) sat_add(r->disturbance_pts, rose > 2 ? 3 : 2);
    const int pts = score_add_event(r, false);
    post_text(r, "敵陣かく乱", -1, pts, kFlagSupport);
    return pts;
}

namespace {

// Shared body for damage with a limit. acc, cap and field refer to members of the record and are
// changed in place. Steps beyond the limit are used up without points, yet a filled step still
// brings the notice.
int capped_steps(ScoreRecord* r, const char* name, float& acc, float damage, int step_w, int32_t& cap, int limit,
                 int32_t& field, int pts_w, const char* text, uint32_t flags) {
    logn(name, r);
    const int n = take_steps(acc, damage, float(Wt(step_w)));
    for (int k = 0; k < n && cap < limit; ++k) ++cap, sat_add(field, Wt(pts_w));
    const int pts = score_add_event(r, false);
    if (n > 0) post_text(r, text, -1, pts, flags);
    return pts;
}

}  // namespace

int count_score_barrier_damage(int p, float damage) {
    ScoreRecord* r = take(p);
    if (!r || !(damage > 0)) return 0;
    return capped_steps(r, "count_score_barrier_damage", r->barrier_acc, damage, 68, r->cap_barrier, L(9),
                        r->barrier_pts, 67, "敵防御装置にダメージ", kFlagSupport);
}

int count_score_field_damage(int p, float damage) {
    ScoreRecord* r = take(p);
    if (!r || !(damage > 0)) return 0;
    return capped_steps(r, "count_score_field_damage", r->ndef_acc, damage, 70, r->cap_ndef, L(10), r->ndef_pts, 69,
                        "敵Ａ－ＳＨＤにダメージ", kFlagKill);
}

int count_score_friend_defence(int p, float share, float damage) {
    ScoreRecord* r = take(p);
    if (!r || share == 0) return 0;
    logn("count_score_friend_defence", r);
    const float step = float(Wt(103));
    // A total of the full damage, kept below one step by the remainder. The awards do not come
    // from it but from the accumulator below.
    r->friend_defence_total += damage;
    if (step > 0 && r->friend_defence_total >= step) r->friend_defence_total = std::fmod(r->friend_defence_total, step);
    // Just the player's share of the damage earns steps: a share of 0.5 of 300 with a step of 100
    // adds 150, which gives one step and leaves 50.
    const int n = take_steps(r->friend_defence_acc, share * damage, step);
    for (int k = 0; k < n; ++k)
        if (r->friend_defences < L(16)) sat_inc(r->friend_defences);
    const int pts = score_add_event(r, false);
    if (n > 0) post_text(r, "味方機を防衛", -1, pts, kFlagSupport);
    return pts;
}

// ---- special bunkers, HC, advances ----
int count_score_bunker_secure(int p) {
    ScoreRecord* r = take(p);
    if (!r || score_env().play_type == 7 || score_env().battle_kind == kBattleKindCoop) return 0;
    sat_inc(r->bunker_secures);
    score_auto_message(28, r);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "Ｓバンカーを確保", -1, pts, kFlagSupport);
    return pts;
}

int count_score_bunker_carry(int p, float* seconds, float distance) {
    ScoreRecord* r = take(p);
    if (!r || !seconds || !kind_2_holds(r)) return 0;
    // The old value is kept before anything is added, so that both sides of this change are in the
    // record when achievements and messages are checked.
    r->bunker_carry_prev = r->bunker_carry_pts;
    int gained = 0;
    // The caller's clock is reduced in place by whole minutes, so the rest carries over. With 130
    // seconds at a distance of 300 the loop runs twice, gives 2 points each time and leaves 10.
    // Exactly 60 seconds do not pay yet.
    while (*seconds > 60.0f) {
        *seconds -= 60.0f;
        const int v = distance <= 200 ? 3 : distance <= 600 ? 2 : 1;
        sat_add(r->bunker_carry_pts, v);
        gained += v;
    }
    achievement(r);
    if (gained > 0) score_auto_message(25, r);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "Ｓバンカーを運搬", -1, pts, kFlagSupport);
    if (own(r)) count_score_joint_advance(r->player_id);
    return pts;
}

int count_score_bunker_escort(int p) {
    ScoreRecord* r = take(p);
    // The name can be empty because log is false, so simple does not print it.
    return r ? simple(r, "", r->escorts, "運搬者を護衛", kFlagSupport, 1, false) : 0;
}
int count_score_bunker_r_defence(int p) {
    ScoreRecord* r = take(p);
    return r ? simple(r, "", r->bunker_r_defences, "ＳバンカーＲを防衛", kFlagSupport, 1, false) : 0;
}

int count_score_bunker_hit(int p, bool on_boss) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    // A hit on a boss raises a counter, any other hit adds weight 62 directly; score_add_event
    // then works from either.
    if (on_boss) {
        sat_inc(r->bunker_boss_hits);
        score_auto_message(26, r);
    } else {
        sat_add(r->bunker_hit_pts, Wt(62));
    }
    const int pts = score_add_event(r, false);
    if (pts > 0) post_kind(r, score_is_coop() ? 54 : 53, -1, pts, kFlagSupport);
    return pts;
}

int count_score_bunker_destroy(int p, bool own_bunker) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    sat_inc(r->bunker_destroys);
    if (own_bunker) {
        sat_inc(r->bunker_destroys_own);
        if (own(r)) score_auto_message(27, r);
    }
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "Ｓバンカーを破壊", -1, pts, kFlagSupport);
    return pts;
}

int count_score_wl_secure(int p) {
    ScoreRecord* r = take(p);
    return r ? simple(r, "", r->wl_secures, "ＨＣを確保", kFlagSupport, 1, false) : 0;
}

int count_score_top_order(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    sat_inc(r->order_medal_count);
    achievement(r);
    if (own(r) && score_team_first(r->player_id)) score_auto_message(32, r);
    return score_add_event(r, false);
}

int count_score_advance_support(int p, float distance) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    // The amount falls with distance: 50 up to 200, 40 up to 600 and 25 beyond. Holding the front
    // line replaces it with 15. With a step of 100, two close supports make one award.
    float amount = distance > 600 ? 25.0f : distance > 200 ? 40.0f : 50.0f;
    if (score_env().battle_kind == kBattleKindFrontLine && kind_2_holds(r)) amount = 15.0f;
    const int n = take_steps(r->advance_acc, amount, float(Wt(65)));
    for (int k = 0; k < n; ++k)
        if (r->advance_supports < L(13)) sat_inc(r->advance_supports);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "進攻支援", -1, pts, kFlagSupport);
    return pts;
}

int count_score_joint_advance(int p) {
    ScoreRecord* r = take(p);
    if (!r || !scoreworld::player_joint_advance(r->player_id) ||
        r->joint_advance_hold != 0)
        return 0;
    // The hold makes the advance count once until it is cleared. That matters because kills,
    // captures, core damage and bunker carrying each try this member after their own points.
    r->joint_advance_hold = 1;
    if (r->joint_advances < L(14)) sat_inc(r->joint_advances);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "連携進攻", -1, pts, kFlagSupport);
    return pts;
}

// ---- bosses and enemy objects ----
int count_score_failure_escape(int p) {
    ScoreRecord* r = take(p);
    return r ? simple(r, "count_score_failure_escape", r->failed_escapes, "脱出失敗", kFlagSupport, 2) : 0;
}

int count_score_boss_down(int p, bool tally) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    // The tally is shared by the battle and separate from the record. It stops at 32767, the most
    // its 16-bit field can hold.
    if (tally) {
        sat_inc(r->coop_bosses);
        if (score_coop_tally().coop_bosses < 32767) ++score_coop_tally().coop_bosses;
    }
    return simple(r, "count_score_boss_down", r->boss_downs, "巨大兵器機能停止", kFlagSupport, 1);
}

int count_score_boss_damage(int p, float damage) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_boss_damage", r);
    // The total before this hit is saved first, so message 34 is checked with both the old and the
    // new total in the record.
    r->boss_damage_prev = r->boss_damage;
    r->boss_damage += damage;
    sat_add(r->boss_damage_pts, int64_t(take_steps(r->boss_damage_acc, damage, float(Wt(76)))) * Wt(75));
    score_auto_message(34, r);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "巨大兵器にダメージ", -1, pts, kFlagSupport);
    return pts;
}

int count_score_bunker_boss(int p, int owner, bool hit, bool tally) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    // The tally is entered before the owner is looked at, so hits and misses count there even when
    // the bunker earns this player nothing.
    if (tally) {
        CoopTally& t = score_coop_tally();
        int16_t& c = hit ? t.coop_bunker_hits : t.coop_bunker_misses;
        if (c < 32767) ++c;
        sat_inc(hit ? r->coop_bunker_hits : r->coop_bunker_misses);
    }
    // An owner that cannot be resolved, or one from the other team, ends the call without points.
    const int oi = score_resolve(owner);
    if (oi < 0 || !is_same_team(oi, r->player_id)) return 0;
    const bool own_bunker = oi == r->player_id;
    if (own_bunker) {
        // A miss with the player's own bunker stays in the tally but brings neither points nor
        // message.
        if (!hit) return 0;
        sat_inc(r->bunker_boss_own), st_u8(r, 644);
        score_auto_message(36, r);
    } else {
        sat_inc(r->bunker_boss_team);
    }
    const int pts = score_add_event(r, false);
    if (pts > 0) {
        if (own_bunker)
            post_kind(r, 54, -1, pts, kFlagSupport);
        else
            post_kind(r, 67, -1, pts, kFlagSupport);
    }
    return pts;
}

int count_score_enemy_unit(int p, bool tally) {
    ScoreRecord* r = take(p);
    if (!r || !own(r)) return 0;
    logn("count_score_enemy_unit", r);
    if (tally) sat_inc(r->coop_units);
    return 0;
}

int count_score_appear_named(int p) {
    ScoreRecord* r = take(p);
    if (!r || !own(r)) return 0;
    logn("count_score_appear_named", r);
    sat_inc(r->named_appearances);
    // Returns the running number of appearances, not points; no score is added here.
    return r->named_appearances;
}

int count_score_zako_phase_success(int p) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_zako_phase_success", r);
    sat_add(r->zako_phase_pts, Wt(80));
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "全てのプラントを奪還", -1, pts, kFlagCapture);
    return pts;
}

int count_score_order_success(int p, int a, int b) {
    ScoreRecord* r = take(p);
    if (!r) return 0;
    logn("count_score_order_success", r);
    sat_inc(r->order_successes);
    // The two order values are passed in by the caller and summed separately, apart from the count
    // of successes.
    sat_add(r->order_value_a, a), sat_add(r->order_value_b, b);
    achievement(r);
    const int pts = score_add_event(r, false);
    post_text(r, "ユニオンオーダー達成", -1, pts, kFlagSupport);
    return pts;
}

int count_score_dest_enemy_object(int p, int enemy_id) {
    ScoreRecord* r = take(p);
    int attr = -1, cls = 0;
    if (!r || !(score_env().play_type == 7 || score_env().battle_kind == kBattleKindCoop) || !scoreworld::enemy_target(enemy_id) ||
        !scoreworld::enemy_object(enemy_id, &attr, &cls))
        return 0;
    logn("count_score_dest_enemy_object", r);
    sat_inc(r->enemy_objects_destroyed);
    // Attributes 0, 1 and 2 pick weights 84 to 86 and notices 77 to 79. An object with another
    // attribute is counted as destroyed without points or notice.
    if (attr >= 0 && attr <= 2) sat_add(r->enemy_object_pts, Wt(84 + attr));
    const int pts = score_add_event(r, false);
    if (pts > 0 && attr >= 0 && attr <= 2) post_kind(r, 77 + attr, -1, pts, kFlagSupport);
    return pts;
}

int count_score_enemy_object_damage(int p, int enemy_id, float damage) {
    ScoreRecord* r = take(p);
    int attr = -1, cls = 0;
    if (!r || !(damage > 0) || !score_is_coop() || !scoreworld::enemy_target(enemy_id) ||
        !scoreworld::enemy_object(enemy_id, &attr, &cls))
        return 0;
    logn("count_score_enemy_object_damage", r);
    // Damage to different enemy objects runs into one accumulator, so partial damage to several
    // can fill a step together.
    sat_add(r->enemy_object_damage_pts, int64_t(take_steps(r->enemy_object_acc, damage, float(Wt(88)))) * Wt(87));
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "敵兵器にダメージ", -1, pts, kFlagSupport);
    return pts;
}

// ---- aether steps (battle kind 6) ----
namespace {

// Shared body of the aether events. acc is a function that picks the accumulator and counter a
// member pointer, so that gain and transfer, own and team, differ by arguments alone.
int aether_steps(int p, float& (*acc)(ScoreRecord&), int amount, int step_w, int32_t ScoreRecord::*counter,
                 const char* text, int value_w) {
    ScoreRecord* r = take(p);
    if (!r || score_env().battle_kind != kBattleKindTeamAether) return 0;
    const int n = take_steps(acc(*r), float(amount), float(Wt(step_w)));
    int value = 0;
    for (int k = 0; k < n; ++k) {
        sat_inc(r->*counter);
        const int pts = score_add_event(r, false);
        // With a weight given, each step is shown at that weight; with -1 the results of
        // score_add_event are summed instead.
        value += value_w >= 0 ? Wt(value_w) : pts;
    }
    if (n > 0) post_text(r, text, -1, value, kFlagSupport);
    return value;
}

float& acc_gain(ScoreRecord& r) { return r.aether_gain_acc; }
float& acc_team_gain(ScoreRecord& r) { return r.team_gain_acc; }
float& acc_transfer(ScoreRecord& r) { return r.transfer_acc; }
float& acc_team_transfer(ScoreRecord& r) { return r.team_transfer_acc; }

}  // namespace

int count_score_aether_gain(int p, int amount) {
    return aether_steps(p, acc_gain, amount, 94, &ScoreRecord::aether_gain_steps, "エーテル獲得", 93);
}
int count_score_team_aether_gain(int p, int amount) {
    return aether_steps(p, acc_team_gain, amount, 96, &ScoreRecord::team_gain_steps, "陣営でエーテルを一定量獲得", -1);
}
int count_score_team_aether_transfer(int p, int amount) {
    return aether_steps(p, acc_team_transfer, amount, 100, &ScoreRecord::team_transfer_steps,
                        "陣営でエーテルを一定量転送", -1);
}
int count_score_aether_transfer(int p, int amount) {
    ScoreRecord* r = take(p);
    if (!r || score_env().battle_kind != kBattleKindTeamAether) return 0;
    // The whole amount goes into the running total, even if it fills no step. The battle kind has
    // to be tested before this line, as the check in aether_steps would come too late for it.
    sat_add(r->aether_transferred, amount);
    return aether_steps(p, acc_transfer, amount, 98, &ScoreRecord::transfer_steps, "エーテル転送", 97);
}
int count_score_aether_mass_transfer(int p, int count) {
    ScoreRecord* r = take(p);
    if (!r || score_env().battle_kind != kBattleKindTeamAether) return 0;
    // Counted as given by the caller, without steps or a limit.
    sat_add(r->mass_transfers, count);
    const int pts = score_add_event(r, false);
    if (pts > 0) post_text(r, "エーテル大量転送に成功", -1, pts, kFlagSupport);
    return pts;
}
