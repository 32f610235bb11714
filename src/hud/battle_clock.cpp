// The phase machine, the end decision, the time-limit extension, the co-op clock and the
// point snapshot of the battle HUD.
#include "core/gamerule.h"
#include "hud/battle_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "enemy/ene_event.h"
#include "gamenet/net_session.h"
#include "hud/battle_hud.h"
#include "hud/end_sequence.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "hud/hud_request.h"
#include "hud/info_panel.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "platform/script.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"

// Decides when the battle starts and ends, from the synchronised clock in now_ms and the rule
// copied into the HUD's record. hud_phase_machine runs once an update: it settles the start and
// end times, lets the held control points move the end, recomputes the remaining frames and then
// asks hud_check_battle_end, so the check sees fresh times. That check combines gauges, time,
// points, the enemies' state and any received decision, and stores its verdict in the shared
// outcome. The co-op clock and the point snapshot run after the machine, so the check uses the
// event time of the update before.
const char* const kHudScriptWaitRunning = "battle running";

namespace {
constexpr int32_t kNoLimitSeconds = 3599;
// While one of these game-flow bits is set, a battle whose end hold has run out is still not ended
// locally; a received decision with the right key ignores them.
constexpr uint32_t kFlowHoldBits = cflag::PLAY_STOPPED | cflag::POINTS_OUT | cflag::STOP_CONFIRMED;

// A negative rule time means no limit: the clock then stands at kNoLimitSeconds and time alone
// cannot end the battle.
bool has_limit(const BattleHudWork* w) { return w->rule.time >= 0; }
bool coop(const BattleHudWork* w) { return game_flow().play_type == 7 || w->rule.battle_kind == kBattleKindCoop; }
uint32_t setting_flags() { return hud_battle_facts().setting_flags; }
float secs(int32_t ms) { return float(ms) * 0.001f; }
// The subtraction wraps and the sign is read afterwards: 5 against 0xFFFFFFFB gives 10, not a huge
// negative number. A plain comparison of two clock values would fail at that wrap.
int32_t diff(uint32_t a, uint32_t b) { return int32_t(a - b); }

void clock_start(float s, uint32_t now) { score_clock_start(s, now); }
void clock_step(float s, uint32_t now) { score_clock_step(s, now); }
void clock_end(uint32_t now) { score_clock_end(now); }

// The control points the limit follows are the home points (cores aside), as on the game
// server, which ends the battle by the same limit: their count, and those the other team holds.
bool control_point_counts(int* total, int* progress) {
    // On false both outputs are left untouched, so the caller has to test the result before it
    // reads them.
    if (!ctpt_work()) return false;
    *total = ctpt_count_home_points(-1);
    *progress = ctpt_count_home_points_taken();
    return true;
}
// The co-op opening cut-scene is the stage's: 64 for the enemy side 0 (or an unknown side),
// 77 for side 1, the cut-scene task plays it.
int32_t opening_cutscene() { return hud_stage_side_code(); }
void start_opening_cutscene() { hud_imports().cutscene_start(opening_cutscene()); }
bool opening_cutscene_playing() { return hud_imports().cutscene_scene() == opening_cutscene(); }
// The co-op notice of the information panel: its union message of that index.
void coop_notice_request(BattleHudWork* w, int index) { hud_set_union_message(w, index, -1); }

// remain_frames before the start: the frames to the end, never above the limit.
void remain_capped(BattleHudWork* w) {
    // Before the start the distance to the end also contains the wait. With 5 s to go and a limit
    // of 300 s it is 305 s, and the cap shows 300. Without a limit the capped value is used
    // whatever end_ms says.
    int32_t r = hud_ms_to_frames(diff(w->end_ms, w->now_ms));
    if (r > w->time_limit_frames || !has_limit(w)) r = w->time_limit_frames;
    w->remain_frames = r;
}

void send_result(const BattleHudWork* w, int player) {
    NetForm_GameResult f;
    f.pid = -1;  // 255
    f.hdr_flag = 4;
    f.flag = 0;
    f.winner = int8_t(player);
    f.factor = 4;
    // Only the low byte of the key fits the form, which is why key_matches accepts a one-byte key.
    f.battle_id = uint8_t(w->rule.battle_id & 0xFF);
    hud_imports().net_queue_form(f, player);
}

// A received key is one byte: it matches the low byte of the rule's key.
bool key_matches(int32_t key, int32_t rule_key) {
    // The full key is tried first, then the byte form: for a rule key of 0x1234 a received 0x34
    // matches, while 0x134 does not, being neither equal nor within one byte.
    if (key == rule_key) return true;
    return key >= 0 && key <= 255 && key == (rule_key & 0xFF);
}

// Gives the team with the higher gauge, or -1 when they are equal; callers must test for -1 before
// using the result as an index.
int compare_gauges(const BattleHudWork* w) {
    const float a = w->team_gauge[0].gauge, b = w->team_gauge[1].gauge;
    return a > b ? 0 : (a < b ? 1 : -1);
}
}  // namespace

BattleOutcome* get_battle_outcome() { return game_flow().game_result; }

bool enemy_battle_state(EnemyBattleState* out) {
    EnePhaseInfo p;
    // A negative answer leaves the output unwritten. On success state is 0 or 1, and a finished
    // phase shows in the end field, not in a third state.
    if (ene_get_phase_info(nullptr, &p) < 0) return false;
    out->state = p.is_main ? 1 : 0;
    out->start_ms = p.start;
    out->end_ms = p.end;
    out->limit = p.duration;
    out->end = p.finished ? 1 : 0;
    // The enemies keep no opening sequence word nor its two flag bytes.
    out->sequence = -1;
    out->flag_a = out->flag_b = 0;
    return true;
}

uint32_t hud_battle_clock_ms() { return hud_imports().battle_clock_ms(); }

// The fraction is cut toward zero, so less than one frame of time left already counts as 0 frames.
// At 60 frames a second 1510 ms gives 90 and 10 ms gives 0, as does -10 ms.
int32_t hud_ms_to_frames(int32_t ms) { return int32_t(double(ms) * 0.001 * double(kFrameRate)); }

// Runs in battle_hud_init and again as the machine leaves PHASE_PREPARING, so a block that becomes
// valid between the two is still taken. Without a valid block the gauges keep their present
// values.
void hud_take_resume(BattleHudWork* w) {
    const HudBattleFacts& f = hud_battle_facts();
    if (!f.resume_valid) return;
    for (int t = 0; t < 2; ++t) {
        w->team_gauge[t].gauge = f.resume_gauges[t];
        w->team_gauge[t].points = f.resume_points[t];
    }
}

// prev_ms is the clock of the update before. Preparing passes straight on to waiting within one
// call; the other changes take effect on the next call, so the first end-sequence step comes one
// update after the decision.
void hud_phase_machine(BattleHudWork* w, uint32_t prev_ms) {
    const uint32_t now = w->now_ms;
    if (w->phase == PHASE_PREPARING) {
        get_game_rule(&w->rule);
        w->start_ms = uint32_t(w->rule.battle_start_time);
        w->end_ms = uint32_t(w->rule.battle_end_time);
        hud_take_resume(w);
        w->time_limit_frames = seconds_to_frames(float(has_limit(w) ? w->rule.time : kNoLimitSeconds));
        remain_capped(w);
        // The score clock starts with the seconds still to go; the number is negative when loading
        // lasted past the start.
        clock_start(secs(diff(w->start_ms, now)), now);
        // How much of the start interval the loading left (a slow cabinet shows a short count).
        log_print(LOG_SEV_NOTICE, "hud: the battle starts in %d s\n", int(diff(w->start_ms, now) / 1000));
        w->phase = PHASE_WAITING;
    }
    switch (w->phase) {
    case PHASE_WAITING:
        // The extension comes first because it may move end_ms and time_limit_frames, and
        // remain_capped reads both.
        hud_extend_time_limit(w);
        remain_capped(w);
        // The end is checked even before the start, so a decision received during the wait leads
        // directly to the ending.
        if (hud_check_battle_end(w)) {
            w->phase = PHASE_ENDING;
            clock_end(now);
        } else if (diff(w->start_ms, now) <= 0) {
            w->flags &= ~HUD_BEFORE_START;
            w->phase = PHASE_RUNNING;
            plat_script_state_entered(kHudScriptWaitRunning);
            // Only the part of this step after the start is counted, and only when the start lies
            // within the step: start 1000, previous 990 and now 1006 advance the score clock by
            // 0.006 s. Later updates add their whole step.
            if (diff(w->start_ms, prev_ms) > 0) clock_step(secs(diff(now, w->start_ms)), now);
        }
        break;
    case PHASE_RUNNING: {
        w->flags |= HUD_RUNNING;
        hud_extend_time_limit(w);
        const int32_t r = hud_ms_to_frames(diff(w->end_ms, now));
        // Held at 0 once the end has passed; 0 is also the value at which the end check sees the
        // time as up.
        w->remain_frames = r > 0 ? r : 0;
        w->elapsed_frames = hud_ms_to_frames(diff(now, w->start_ms));
        // Overrides the value computed from end_ms, so an unlimited battle never reaches 0 here.
        if (!has_limit(w)) w->remain_frames = seconds_to_frames(float(kNoLimitSeconds));
        clock_step(secs(diff(now, prev_ms)), now);
        if (hud_check_battle_end(w)) {
            w->phase = PHASE_ENDING;
            clock_end(now);
        }
        break;
    }
    case PHASE_ENDING:
        // A false result from the sequence means it has finished; until then the phase stays and
        // the sequence is stepped again next update.
        if (!end_sequence_step(w)) w->phase = PHASE_ENDED;
        break;
    default: break;
    }
}

// Sets the battle's length between a minimum and the rule's limit, in proportion to the home
// points taken. With 600 s, a ratio of 50 and 1 of 4 points taken, the minimum is 300 s and the
// length 375 s. It is computed from the rule each time, not added to the last result, so repeated
// calls do not pile up and a lost point shortens the battle again.
bool hud_extend_time_limit(BattleHudWork* w) {
    if (w->rule.battle_kind != kBattleKindFrontLine || w->phase == PHASE_PREPARING) return false;
    int total = 0, progress = 0;
    if (!control_point_counts(&total, &progress) || total <= 0) return false;
    float pct = float(int8_t(w->rule.btl_time_start_ratio)) * 0.01f;
    // A ratio of 0 stands for one half.
    if (std::fabs(pct) < 0.00001f) pct = 0.5f;
    const float limit = float(w->rule.time);
    const int minimum = int(limit * pct + 0.5f);
    const float next = float(progress) / float(total) * (limit - float(minimum)) + float(minimum);
    // The old length must be read before the two times below are overwritten.
    const float old = secs(diff(w->end_ms, w->start_ms));
    w->start_ms = uint32_t(w->rule.battle_start_time);
    w->end_ms = uint32_t(w->rule.battle_start_time) + uint32_t(int64_t(next * 1000.0f));
    // Only growth of more than half a second is announced, so rounding between seconds and
    // milliseconds raises no flag. The flag lasts for one update, as battle_hud_update clears it
    // before the next phase step.
    if (next > old + 0.5f) {
        w->flags |= HUD_LIMIT_CHANGED;
        w->time_extension_sec = next - old;
    }
    // Without a limit the frames set from kNoLimitSeconds must stay.
    if (has_limit(w)) w->time_limit_frames = int32_t(kFrameRate * next);
    return true;
}

bool hud_point_margin_reached(const BattleHudWork* w) {
    const int margin = w->rule.aetherpoint_qualify;
    // A margin of 0 turns the rule off; otherwise either team may lead. With a margin of 500, 1200
    // against 700 is enough.
    return margin != 0 && std::abs(w->team_gauge[0].points - w->team_gauge[1].points) >= margin;
}

// Works in three steps: find whether an end condition holds, let it stand for a hold time, then
// take the received decision or make one and store it. A true result moves the machine to its
// ending, and the outcome and winner_team are set by then, unless the game flow has no record to
// store into.
bool hud_check_battle_end(BattleHudWork* w) {
    BattleOutcome local{};
    local.winner = 255;
    const BattleOutcome* shared = get_battle_outcome();
    if (shared && shared->valid) local = *shared;
    const bool limit = has_limit(w);
    const bool emptied = w->team_gauge[0].gauge <= 0 || w->team_gauge[1].gauge <= 0;
    bool cond = (limit && w->remain_frames <= 0) || emptied;
    bool ended = false, hold = false, margin = false, coop_lost = false;
    int goal_player = -1;
    const int kind = w->rule.battle_kind;
    // A single pass: each break skips the hold but still reaches the test for a received decision
    // below.
    do {
        if (coop(w)) {
            // Co-op drops the general condition and builds its own from the enemies' state, so an
            // emptied gauge does not end the battle by itself; it does matter later for the reason
            // and the winner.
            cond = false;
            EnemyBattleState st{};
            if (!enemy_battle_state(&st)) {
                // Without the enemy manager's answer the rule's time limit still ends it.
                coop_lost = true;
                cond = limit && w->remain_frames <= 0;
                if (!cond) break;
            } else {
                // With setting bit 3 the main phase counts as an end at once, and the opening
                // phase can end too. Without the bit the opening phase never ends here.
                const bool bit3 = (setting_flags() & 8u) != 0;
                if (st.state == 0) {
                    if (!bit3) break;
                } else if (st.state == 1) {
                    if (bit3) cond = true;
                } else {
                    break;
                }
                // The event's time is tested only when it has a limit; the remaining seconds come
                // from hud_coop_clock.
                if (st.end || (st.limit > 0 && w->event_remain_sec <= 0)) cond = true;
                if (!cond) break;
            }
        }
        if (kind == kBattleKindSolo) {
            for (int i = 0; i < 24; ++i) {
                if (!is_player_present(i) || !player_has_entered(i) || !is_player_controlled_here(i)) continue;
                if (!score_kind5_complete(i)) continue;
                cond = true;
                // A reached goal skips the local hold, and ended stays false: the result is sent
                // and the battle ends when a decision with this battle's key comes back. If the
                // time runs out with no goal reached, the usual hold applies.
                hold = true;
                if (w->result_resend_frames <= 0) {
                    // Nothing more is sent once a valid record exists, but the resend timer is set
                    // again all the same.
                    if (!local.valid) send_result(w, i);
                    w->result_resend_frames = seconds_to_frames(1.0f);
                }
                goal_player = i;
                break;
            }
        } else if (kind == kBattleKindTeamAether) {
            if (hud_point_margin_reached(w)) {
                cond = true;
                margin = true;
            }
        }
        // Leaving here does not clear the hold counters; they add up over the updates in which a
        // condition holds.
        if (!cond) break;
        if (!hold) {
            w->end_hold_frames += frames_elapsed();
            // On the network the hold is the window in which the game server's decision and the
            // battle's last reports arrive, and they come on the battle clock: frames that run
            // faster than it (an unpaced run) do not shorten it, or this cabinet would decide
            // alone, miss the last reports and leave the room while the others still play.
            if (hud_imports().net_linked()) w->end_hold_ms += int32_t(std::min<uint32_t>(w->step_ms, 1000));
            // Both measures must reach three seconds on the network, the frame count alone
            // otherwise. A step adds at most 1000 ms, so one long stall cannot use up the window.
            const bool held = w->end_hold_frames >= seconds_to_frames(3.0f) &&
                              (!hud_imports().net_linked() || w->end_hold_ms >= 3000);
            ended = held && !(game_flow().flags & kFlowHoldBits);
        }
    } while (false);
    // A received decision needs no local condition, no hold and no clear flow bits, but its key
    // must match, so a record of another battle does not end this one.
    if (local.valid && key_matches(local.battle_id, w->rule.battle_id)) ended = true;
    // For the first second after init nothing can end the battle, whatever was found above; the
    // hold counters have already advanced by then.
    if (w->start_guard_frames > 0) return false;
    if (ended) {
        const int by_gauge = compare_gauges(w);
        // On equal gauges winner_team keeps its former value, -1 since init.
        if (by_gauge >= 0) w->winner_team = by_gauge;
        if (local.valid) {
            // The received winner replaces the gauge comparison. Read as a signed byte, 255
            // becomes -1, no winner.
            w->winner_team = int8_t(local.winner);
            const int win = int8_t(local.winner);
            // Reason 0 says a gauge was emptied, but the local one may still show a rest. With
            // winner 0 team 1's gauge is set to 0, so the display agrees with the decision.
            if (local.factor == 0 && (win == 0 || win == 1)) {
                w->team_gauge[win == 0 ? 1 : 0].gauge = 0;
                w->flags |= HUD_LOSER_EMPTIED;
            }
        } else {
            BattleOutcome out{};
            int winner = by_gauge;
            int reason = 0;
            if (emptied) reason = 0;
            else if (limit && w->remain_frames <= 0) reason = 1;
            if (coop(w)) {
                reason = emptied ? 0 : ((limit && w->event_remain_sec <= 0) ? 1 : 0);
                if (coop_lost && !emptied) reason = 1;
                // Bit 3 forces reason 1 even over an emptied gauge, and reason 1 gives the win to
                // the pilots' team.
                if (setting_flags() & 8u) reason = 1;
                if (reason == 1) winner = get_player_team(-2);
                // A gauge emptied: decided as the game server decides it, the pilots' team
                // winning outright when it holds more than the enemies; otherwise the enemies
                // win, outright while their core holds above 0.6.
                const int own = get_player_team(-2);
                // The range test protects the two indexes. With 0.4 against the enemies' 0.7 the
                // enemies win and flag2 is 1; with 0.4 against 0.5 they win and flag2 is 0.
                if (reason == 0 && (own == 0 || own == 1)) {
                    const float mine = w->team_gauge[own].gauge, theirs = w->team_gauge[1 - own].gauge;
                    winner = mine > theirs ? own : 1 - own;
                    out.flag2 = (mine > theirs || theirs > 0.6f) ? 1 : 0;
                }
            }
            // The winner here is a player number, not a team, so it must not be used as a gauge
            // index.
            if (kind == kBattleKindSolo) {
                reason = goal_player >= 0 ? 4 : 1;
                if (goal_player >= 0) winner = goal_player;
                else winner = score_best_player();
            } else if (kind == kBattleKindTeamAether) {
                reason = margin ? 4 : 1;
                out.flag2 = margin ? 1 : 0;
                const int32_t a = w->team_gauge[0].points, b = w->team_gauge[1].points;
                // Points decide, not gauges, and equal points give -1.
                winner = a > b ? 0 : (a < b ? 1 : -1);
            }
            // A winner of -1 is stored as 255, which the reading side above turns back into -1.
            out.winner = uint8_t(int8_t(winner));
            out.factor = uint8_t(reason);
            out.battle_id = w->rule.battle_id;
            out.valid = 1;
            if (BattleOutcome* o = get_battle_outcome()) *o = out;
            w->winner_team = winner;
        }
        // Withdrawn once the end is decided; battle_hud_init allows it again for the next battle.
        net_set_fallback_allowed(false);
    }
    if (ended) w->flags |= HUD_BATTLE_OVER;
    else w->flags &= ~HUD_BATTLE_OVER;
    return ended;
}

// Keeps the event's remaining time and walks the opening: state 0 finds where to join, 1 waits for
// the sequence, 2 and 3 count down to the cut-scene, 4 is the running battle. On false the time
// and the state are left as they were.
bool hud_coop_clock(BattleHudWork* w) {
    if (!coop(w)) return false;
    EnemyBattleState st{};
    if (!enemy_battle_state(&st)) return false;
    w->prev_event_remain_sec = w->event_remain_sec;
    // Milliseconds since the main phase's start, zero or negative before it.
    const int32_t d = diff(w->now_ms, st.start_ms);
    if (d <= 0) {
        w->event_remain_sec = float(st.limit);
    } else if (!(w->flags & HUD_BATTLE_OVER)) {
        const int32_t left = diff(st.end_ms, w->now_ms);
        w->event_remain_sec = left > 0 ? secs(left) : 0.0f;
    }
    // An event without a limit gets a fixed time.
    if (st.limit <= 0) w->event_remain_sec = float(kNoLimitSeconds);
    switch (w->coop_clock_state) {
    case 0:
        w->coop_clock_frames = 0;
        w->coop_clock_state = 1;
        // A HUD that begins during the main phase skips ahead: past the start it goes to 4, with 3
        // s to go to 3, with 9 s to go to 2.
        if (st.state == 1) w->coop_clock_state = d > 0 ? 4 : (d > -7000 ? 3 : 2);
        break;
    case 1:
        if (st.sequence == 0 && st.flag_a) {
            if (st.flag_b) coop_notice_request(w, 2);
            w->coop_clock_state = 2;
        }
        break;
    case 2:
    case 3:
        if (w->coop_clock_state == 2) {
            const float s = (st.sequence != -1 && st.flag_a && st.flag_b) ? 12.0f : 7.0f;
            // The cut-scene takes the last 7 s, so 12 leaves 5 s of waiting and 7 leaves none.
            // State 2 sets this once and counts down in the same update.
            w->coop_clock_frames = seconds_to_frames(s - 7.0f);
            w->coop_clock_state = 3;
        }
        w->coop_clock_frames -= frames_elapsed();
        if (w->coop_clock_frames <= 0 && st.state == 1) {
            if (d > 0) {
                // Past the start it is too late for the scene, and the battle is simply running.
                w->coop_clock_state = 4;
            } else if (!game_cutscene_playing() && !(w->flags & HUD_COOP_STARTED)) {
                // Begun once, guarded by HUD_COOP_STARTED; without the flag it would begin again
                // after finishing early. While another scene plays, the request waits for a later
                // update.
                start_opening_cutscene();
                w->flags |= HUD_COOP_STARTED;
            }
        }
        break;
    default: w->flags |= HUD_COOP_STARTED; break;
    }
    // The pilot has seen the opening: status bit 3 of its record.
    if (opening_cutscene_playing() && has_local_player())
        if (PlayerWork* p = get_player_work(get_local_player_index())) p->status_bits |= 1u << 3;
    return true;
}

bool hud_point_snapshot(BattleHudWork* w) {
    if (w->rule.battle_kind != kBattleKindTeamAether) return false;
    HudPointSnapshot s{};
    // Without a valid snapshot the last one is used again, so both differences are 0 and the
    // update counts as quiet.
    s = hud_battle_facts().snapshot_valid ? hud_battle_facts().snapshot : w->snapshot;
    w->prev_snapshot = w->snapshot;
    w->snapshot = s;
    if (!w->snapshot_seen) {
        // The first snapshot is its own predecessor, or points already held would count as a fresh
        // gain.
        w->prev_snapshot = w->snapshot;
        w->snapshot_seen = 1;
    }
    const int fe = frames_elapsed();
    for (int t = 0; t < 2; ++t) {
        HudPointGain& g = w->gain[t];
        const int32_t d = w->snapshot.points[t] - w->prev_snapshot.points[t];
        if (d > 0) {
            g.gained += d;
            g.gain_frames += fe;
            g.quiet_frames = 0;
        } else {
            g.quiet_frames += fe;
            // A started run of gains keeps counting through pauses and is reset after more than 10
            // quiet seconds. Gains at 0 s and 8 s belong to one run; the next gain 11 s later
            // starts a new one. The sum in gained is not reset here.
            if (g.gain_frames > 0) g.gain_frames += fe;
            if (g.quiet_frames > seconds_to_frames(10.0f)) g.gain_frames = 0;
        }
    }
    return true;
}
