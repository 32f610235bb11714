// The battle mode: construction, step, battle end, finish wait, room-close check,
// the state sent to a new member, and the relay, control and player-report
// handlers.
#include "core/gamerule.h"
#include "gamesrv/gs_battle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_server.h"
#include "netform/convert.h"

namespace gsm {
namespace {

// The running battle. The constructor sets it and the destructor clears it, so users must expect
// null between battles.
GsmBattle* g_battle = nullptr;

// Stands in for the remaining time when a battle has no limit. It is above zero, so the time-up
// test in end_check cannot fire on it.
constexpr int32_t kNoLimitMs = 999000;

// The period is in the unit of the clock passed in: one second is 1000000 for the microsecond
// clock but 1000 for the millisecond one. m_time keeps the period even when the timer is not
// started, so callers can start it later with that value.
void timer_setup(NetTimer& t, NetClockFn clock, int mode, uint32_t period, bool start) {
    t.clock = clock;
    t.m_mode = mode;
    t.m_time = period;
    t.m_enable = false;
    if (start) net_timer_start(t, period);
}

// A copy of the received form, server-marked, into the room bundle its own
// reliable bit names; pid, src_spid and time_stamp stay the client's.
template <class F>
bool relay(const F& form) {
    // Without a server there is nobody to send to, and the report still counts as handled.
    GsGame* g = gs_server();
    if (!g) return true;
    F copy = form;
    copy.hdr_flag |= kNetFlagServer;
    g->push_room(copy);
    return true;
}

// Gives 0 for a draw below 16384 and 1 for one from 16384 to 32767.
int coin() { return int(float(game_rand()) * (1.0f / 16384.0f)); }

int points_of(const NetForm_Player& p) { return int(p.pts_battle) + int(p.pts_support) + int(p.pts_conquer); }

}  // namespace

GsmBattle* gs_battle_mode() { return g_battle; }

// Does the work of relay for a form known only by its base type, hence the clone. The clone is
// freed on return. False comes back only when cloning fails; a missing server counts as success.
bool relay_to_clients(const AbstractNetForm& form) {
    GsGame* g = gs_server();
    if (!g) return true;
    std::unique_ptr<AbstractNetForm> copy(net_form_clone(form));
    if (!copy) return false;
    copy->hdr_flag |= kNetFlagServer;
    g->push_room(*copy);
    return true;
}

// Brings a slot back to the state of nobody having reported. The pid of -1 marks the stored forms
// as empty. The place is not touched, so the caller has to set it.
static void player_reset(BattlePlayer& p) {
    p.conquest_index = p.bot_enemy_id = p.board_id = p.carried_marker = -1;
    p.conquest_weight = 1.0f;
    p.state = 0;
    p.enemy_cost = 0;
    p.last_player = NetForm_Player();
    p.last_player.pid = -1;
    p.last_player.hdr_flag = 0;
    p.last_player_ext = NetForm_PlayerExt();
    p.last_player_ext.pid = -1;
    p.last_player_ext.hdr_flag = 0;
}

GsmBattle::GsmBattle() {
    requester_pid = -1;
    for (BattlePlayer& p : players) player_reset(p);
    timer_setup(second_timer, net_get_monotonic_usec, 2, 1000000, true);
    // Of the timers left stopped here, finish_timer is started by end_check, team_resend_timer by
    // on_StageInfo, and frame_timer by the first update, whose frame length is therefore zero.
    timer_setup(finish_timer, net_get_monotonic_usec, 2, 3000000, false);
    timer_setup(cp_send_timer, net_get_monotonic_usec, 2, 200000, true);
    timer_setup(team_resend_timer, net_get_monotonic_msec32, 1, 1000, false);
    timer_setup(frame_timer, net_get_monotonic_usec, 2, 0, false);
    // end_check fills the result in field by field and never replaces it whole, so the reliable
    // bit set here lasts until the result is sent.
    result.hdr_flag |= kNetFlagReliable;
    received_result.hdr_flag |= kNetFlagReliable;
    shared_param.hdr_flag |= kNetFlagReliable;
    // Set before the server is told of the start, so that gs_battle_mode already answers during
    // the calls below.
    g_battle = this;
    GsGame* g = gs_server();
    if (g) g->start_battle();
    const NetForm_GameRule& rule = gs_get_game_rule();
    // Rule time is in seconds, the start in milliseconds: 300 seconds from 50000 end at 350000.
    // The sum is made in 64 bits and then cut to 32.
    end_time = uint32_t(int64_t(rule.time) * 1000 + int64_t(rule.battle_start_time));
    for (int i = 0; i < kSlots; ++i) players[i].place = i;
    teams[0].vital = teams[1].vital = 1.0f;
    if (rule.battle_kind == kBattleKindCoop) enemy_activate(enemy_state);
    send_battle_state(kNetDestRoomEach);
    battle_log = BattleLog{};
}

GsmBattle::~GsmBattle() {
    // Cleared first, so nothing that end_round calls can reach the dying battle through
    // gs_battle_mode.
    g_battle = nullptr;
    if (GsGame* g = gs_server()) g->end_round(result.winner, battle_phase);
}

bool GsmBattle::player_user_valid(const BattlePlayer& p) const { return gs_is_member(p.place); }

// Gives -1 for an empty slot or a missing server, so callers must check for 0 or 1 before using
// the result as an index.
int GsmBattle::player_team(const BattlePlayer& p) const {
    GsGame* g = gs_server();
    return g && g->occupied(p.place) ? g->users.members[p.place].team : -1;
}

uint32_t GsmBattle::player_spid(const BattlePlayer& p) const {
    GsGame* g = gs_server();
    return g && g->occupied(p.place) ? g->users.members[p.place].spid() : 0;
}

bool GsmBattle::player_is_bot(const BattlePlayer& p) const {
    GsGame* g = gs_server();
    return g && g->occupied(p.place) && g->users.members[p.place].is_bot;
}

// Only sets a mark, and only on bots; per_second_check later calls remove_marked_bots.
void GsmBattle::player_mark_remove(int place) {
    GsGame* g = gs_server();
    if (g && g->occupied(place) && g->users.members[place].is_bot) g->users.members[place].remove_mark = true;
}

// Player states run 0 for empty, 1 for joined, 2 for reporting and 3 for finished. In solo battles
// both the player form and its extension must say finished. Both handlers call this after storing
// their form, so either may arrive last.
void GsmBattle::player_finish_check(BattlePlayer& p, bool kind5) {
    if (!(p.last_player.flag & kNetPlayerFinished)) return;
    if (kind5 && !(p.last_player_ext.flag & 1)) return;
    p.state = 3;
}

void GsmBattle::update() {
    GsGame* g = gs_server();
    // While the server is seeding, nothing advances, not even the frame timer.
    if (g && g->seeding) return;
    uint32_t us = 0;
    if (frame_timer.m_enable) us = net_get_monotonic_usec() - frame_timer.m_start_time;
    net_timer_start(frame_timer, 0);
    frame_us = us;
    frame_ms = float(us) * 0.001f;
    frame_sec = float(us) * 1e-6f;
    // Whole milliseconds are counted and the rest is carried over, so short frames lose no time.
    // Two frames of 16.7 ms count as 16 with 0.7 kept, then 17 with 0.4 kept.
    ms_fraction += frame_ms;
    step_ms = 0;
    if (ms_fraction >= 1.0f) {
        const float w = std::floor(ms_fraction);
        elapsed_ms += int32_t(w);
        ms_fraction -= w;
        step_ms = int32_t(w);
    }
    const NetForm_GameRule& rule = gs_get_game_rule();
    const int64_t total = int64_t(rule.time) * 1000;
    // A negative rule time means no limit.
    if (total < 0) {
        remaining_ms = kNoLimitMs;
    } else {
        int64_t e = int64_t(rule.battle_start_time) + total;
        if (rule.battle_kind == kBattleKindFrontLine && one_way_total > 0) {
            // In front line battles the end moves out as points are taken. With a total of 600000
            // and a start ratio of 40, h is 240000; one of three points taken adds a third of the
            // other 360000, giving 360000 in all, and all three give the full 600000.
            const int64_t h = int64_t(float(rule.btl_time_start_ratio) * 0.01f * float(total) + 0.5f);
            e = int64_t(rule.battle_start_time) +
                int64_t(float(one_way_taken) / float(one_way_total) * float(total - h) + float(h));
        }
        const int64_t now = g ? int64_t(g->server_time()) : 0;
        // Held between 0 and INT32_MAX, so the narrowing cast cannot wrap and an overdue end reads
        // as 0.
        remaining_ms = e < 0 ? kNoLimitMs : int32_t(std::max<int64_t>(0, std::min<int64_t>(e - now, INT32_MAX)));
    }
    // Runs before the field steps. A battle that ends here skips them and goes on to finish_wait
    // in this same update.
    end_check();
    player_step();
    room_close_check();
    // Play starts only when the stage information has arrived and the start time is reached,
    // whichever comes later. The field steps then run at once in this update.
    if (battle_phase == 1 && stage_info_taken && g && g->server_time() >= rule.battle_start_time) battle_phase = 2;
    if (battle_phase == 2) {
        detector_step(*this);
        control_point_step(*this);
        item_repair_step(*this);
        marker_repair_step(*this);
        coin_expiry_step(*this);
        aether_step(*this);
        happening_step(*this);
        machine_step(*this);
        plant_repair_step(*this);
        per_second_check();
        enemy_step(*this);
    } else if (battle_phase == 3) {
        finish_wait();
    }
    catch_up_step(*this);
    if (dump_requests[0]) dump_requests[0] = false;
    // Diagnostic dumps list the field objects; no output is attached to them.
    for (int i = 1; i < 6; ++i) dump_requests[i] = false;
    battle_log_tick(battle_log, remaining_ms);
    // Cleared at the end, so a request of kind 8 is visible for one update only.
    request8_pending = false;
}

void GsmBattle::player_step() {
    GsGame* g = gs_server();
    for (int i = 0; i < kSlots; ++i) {
        BattlePlayer& p = players[i];
        // Set back every frame, so a weight does not outlive the report that gave it.
        p.conquest_weight = 1.0f;
        if (!g || !g->occupied(i)) continue;
        if (p.state == 0) {
            p.state = 1;
            if (battle_phase == 3) {
                // Someone who joins after the decision missed the broadcast from end_check and
                // gets the result alone.
                NetForm_GameResult r = result;
                g->send_now(i, r, 255);
            }
        } else if (p.last_player_ext.add_conquer != 0) {
            // Each unit adds a tenth: 3 gives a weight of 1.3.
            p.conquest_weight = 1.0f + 0.1f * float(p.last_player_ext.add_conquer);
        }
    }
    if (team_resend_timer.m_enable && net_timer_expired(team_resend_timer)) {
        if (g) g->send_select_team_result(kNetDestRoomEach);
        // Switched off after sending, so the team result is repeated once for each start of the
        // timer.
        team_resend_timer.m_enable = false;
    }
}

void GsmBattle::per_second_check() {
    if (!net_timer_expired(second_timer)) return;
    net_timer_start(second_timer, second_timer.m_time);
    GsGame* g = gs_server();
    if (!g) return;
    // The chain stops at the first step that reports a change, and so does the loop below, which
    // keeps it to one such change per second.
    if (g->add_bot_step() || g->reduce_bot_step() || g->remove_marked_bots()) return;
    for (int s = 0; s < kSlots; ++s)
        if (g->shed_bot(s)) return;
}

// Decides whether the battle is over and, if so, builds and sends the result. It runs from update
// and directly from on_GameResult; the phase check makes sure the decision is taken once.
void GsmBattle::end_check() {
    if (battle_phase == 3 || battle_phase == 4) return;
    GsGame* g = gs_server();
    const NetForm_GameRule& rule = gs_get_game_rule();
    const NetForm_GameOption& option = gs_get_game_option();
    // -1 means the battle goes on. Later checks overwrite earlier ones: an exhausted team (0)
    // gives way to the battle kind's own ending, that to server phase 1 (2), and a pending request
    // (3) beats them all.
    int factor = -1;
    for (int t = 0; t < 2; ++t) {
        if (!(teams[t].vital > 0.0f)) {
            factor = 0;
            break;
        }
    }
    // A rule time of zero or less never runs out.
    const bool time_up = rule.time > 0 && remaining_ms <= 0;
    switch (rule.battle_kind) {
        case kBattleKindCoop: {
            if (g && g->phase != 2 && first_kind1_term_ended()) factor = 1;
            const EnemyTerm* t2 = term_of_kind(*this, 2);
            if (t2) {
                // The term's start is in milliseconds and its length in seconds. A negative length
                // means no limit. Coop battles end by this term, not by time_up.
                const int64_t rem = t2->term.time < 0 ? kNoLimitMs
                                                       : int64_t(t2->term.start) + int64_t(t2->term.time) * 1000 -
                                                             int64_t(g ? g->server_time() : 0);
                if (rem <= 0) factor = 1;
            }
            break;
        }
        case kBattleKindSolo:
            if (time_up) factor = 1;
            // The battle id must match, so a result kept from some other battle cannot end this
            // one.
            if (received_result.battle_id == rule.battle_id && received_result.factor == 4) factor = 4;
            break;
        case kBattleKindTeamAether:
            if (time_up) {
                factor = 1;
                gate_step(*this);  // the last gate closes before the result
            }
            // A large enough lead ends the battle early, and zero turns this off. With a threshold
            // of 500, totals of 1200 and 700 are enough. Checked after time-up, so factor 4
            // replaces 1 when both hold.
            if (rule.aetherpoint_qualify > 0 &&
                std::abs(teams[0].aether_total - teams[1].aether_total) >= int(rule.aetherpoint_qualify))
                factor = 4;
            break;
        default:
            if (time_up) factor = 1;
            break;
    }
    if (g && g->phase == 1) factor = 2;
    if (request2_pending) factor = 3;
    if (factor < 0) return;

    // The control point step stops once the phase is 3, so what it still holds has to be flushed
    // before the change.
    control_point_flush(*this);
    battle_phase = 3;
    net_timer_start(finish_timer, finish_timer.m_time);
    if (g) {
        g->users_mark_participants();
        g->battle_started = false;
    }
    // A drawn winner is the starting value and stands wherever the rules below find no difference
    // between the teams.
    result.winner = int8_t(coin());
    result.factor = int8_t(factor);
    result.flag = 0;
    result.battle_id = g ? rule.battle_id : 0;
    switch (rule.battle_kind) {
        case kBattleKindCoop: {
            const int p = enemy_state.players_team, x = enemy_state.enemy_team;
            EnemyTerm* t2 = term_of_kind(*this, 2);
            if (factor == 0 && (p == 0 || p == 1) && (x == 0 || x == 1)) {
                // With a team exhausted, the higher vitality wins. Bit 0x04 goes with any win of
                // the players, but with an enemy win only above 0.6 vitality, and an enemy win
                // also marks the term with 0x10.
                if (teams[p].vital > teams[x].vital) {
                    result.flag |= 0x04;
                    result.winner = int8_t(p);
                } else {
                    result.winner = int8_t(x);
                    if (teams[x].vital > 0.6f) result.flag |= 0x04;
                    if (t2) t2->term.flag = uint8_t(t2->term.flag | 0x10);
                }
            } else if (factor == 1) {
                // When time runs out, the players win.
                result.winner = int8_t(p);
            }
            if (t2) {
                // The term is closed with its finish time and the players' ordinary points, then
                // sent to the room ahead of the result.
                t2->term.flag = uint8_t(t2->term.flag | 0x08);
                t2->term.finished = g ? g->server_time() : 0;
                t2->term.conquered = (p == 0 || p == 1) ? int8_t(teams[p].points_held_ordinary) : 0;
                send_term(*this, *t2, kNetDestRoomEach);
            }
            break;
        }
        case kBattleKindFrontLine:
            if (stage_info_taken) {
                // The clamp to 0 keeps the value usable as an index into teams below. On
                // exhaustion the lead side loses, with 0x04 added if at least 200000 ms were left;
                // on time-up it wins, with 0x04 from half vitality on.
                const int lead = std::max(0, lead_core_owner(*this));
                if (factor == 0) {
                    result.winner = lead == 0 ? 1 : 0;
                    if (remaining_ms >= 200000) result.flag |= 0x04;
                } else if (factor == 1) {
                    result.winner = int8_t(lead);
                    if (teams[lead].vital >= 0.5f) result.flag |= 0x04;
                }
            }
            break;
        case kBattleKindSolo:
            if (factor == 4) result.winner = received_result.winner;
            break;
        default: {
            const bool by_aether = rule.battle_kind == kBattleKindTeamAether;
            // Ties are broken in order: aether or vitality, then the sum of player points, then
            // downs, then the draw from above. Two teams at 0.8 vitality with 340 and 310 points
            // give the win to team 0.
            const double a = by_aether ? teams[0].aether_total : teams[0].vital;
            const double b = by_aether ? teams[1].aether_total : teams[1].vital;
            if (a != b) {
                result.winner = a > b ? 0 : 1;
            } else {
                int sum[2] = {0, 0};
                for (const BattlePlayer& p : players) {
                    // Empty slots give team -1 and are left out of both sums.
                    const int t = player_team(p);
                    if (t == 0 || t == 1) sum[t] += points_of(p.last_player);
                }
                if (sum[0] != sum[1]) result.winner = sum[0] > sum[1] ? 0 : 1;
                else if (teams[0].downs != teams[1].downs) result.winner = teams[0].downs > teams[1].downs ? 0 : 1;
            }
            if (by_aether) {
                if (factor == 4) result.flag |= 0x04;
            } else if (factor == 0 && (teams[0].vital >= cp_params.decisive_vital ||
                                           teams[1].vital >= cp_params.decisive_vital)) {
                result.flag |= 0x04;
            }
            break;
        }
    }
    if (request2_pending) {
        // The request may override the outcome. param8 holds the factor plus one, with 0 for no
        // change; in param16 the low three bits replace the flag bits and the high byte holds the
        // winner plus one. So 0x0204 sets flag bit 0x04 and makes team 1 the winner.
        if (request_param8 != 0) result.factor = int8_t(request_param8 - 1);
        const int hi = (uint16_t(request_param16) >> 8) & 0xFF;
        if (request_param16 != 0) {
            result.flag = int8_t((result.flag & ~0x07) | (request_param16 & 0x07));
            if (hi == 1 || hi == 2) result.winner = int8_t(hi - 1);
        }
        if (rule.battle_kind == kBattleKindSolo && result.factor == 4) {
            // In a solo battle ended with factor 4 the winner is a player slot, not a team, so the
            // requester's own slot is used, or -1 if the request names no winner.
            result.winner = -1;
            if (hi == 1 || hi == 2) result.winner = int8_t(requester_pid);
        }
    }
    if (breakup_requested) result.flag |= 0x01;
    if (g) {
        // Bit 0x01 tells of the room closing; room_close_check reads it as a reason to close. The
        // flexible time sets 0x02 along with it.
        if (g->check_room_close(result.winner)) result.flag |= 0x01;
        if (option.flexible_time != 0 && gs_time_reached(option.flexible_time)) {
            g->close_after_round = true;
            result.flag |= 0x03;
        }
    }
    if (rule.battle_kind == kBattleKindTeamAether) send_team_aether_totals(*this);
    if (g) {
        // Whatever is still waiting is flushed first, because send_now does not go through the
        // queues and the result would otherwise overtake forms from before the end.
        g->flush_room();
        g->flush_queues();
        NetForm_GameResult r = result;
        g->send_now(kNetDestRoomEach, r, 255);
    }
}

void GsmBattle::finish_wait() {
    // State 1 is someone who joined but never sent a player form, state 2 someone still playing.
    // Only players in state 2 are waited for, and only until the timer runs out.
    bool any_joined = false, any_playing = false;
    for (const BattlePlayer& p : players) {
        if (p.state == 1) any_joined = true;
        if (p.state == 2) any_playing = true;
    }
    if (net_timer_expired(finish_timer)) {
        // snprintf returns the length it would have needed, so n can pass the end of the buffer.
        // Every further write checks n first, and a long line is cut short rather than overrun.
        int n = std::snprintf(finish_line, sizeof finish_line, "timeout wait battle finish. player={");
        for (const BattlePlayer& p : players)
            if (n >= 0 && size_t(n) < sizeof finish_line)
                n += std::snprintf(finish_line + n, sizeof finish_line - size_t(n), "%d,", p.state);
        if (n >= 0 && size_t(n) < sizeof finish_line) std::snprintf(finish_line + n, sizeof finish_line - size_t(n), "}\n");
    } else if (any_playing) {
        return;
    }
    // The phase moves on only if nobody is in state 1, while finished is set either way.
    if (!any_joined) battle_phase = 4;
    finished = true;
}

void GsmBattle::room_close_check() {
    GsGame* g = gs_server();
    if (!g || !g->room_registered) return;
    const NetForm_GameRule& rule = g->setting.rule;
    const bool normal = g->phase == 2;
    // Server phase 2 uses the normal limits, every other phase the anteroom ones.
    const float time_ratio = normal ? g->normal_close_time : g->anteroom_close_time;
    const float vital_ratio = normal ? g->normal_close_vital : g->anteroom_close_vital;
    // The text is built anew on each call, so it lists only the reasons that hold now.
    close_reason[0] = 0;
    bool close = false;
    auto reason = [&](const char* text) {
        close = true;
        // strncat counts the characters to append without the terminator, hence the extra one
        // taken off.
        std::strncat(close_reason, text, sizeof close_reason - std::strlen(close_reason) - 1);
    };
    if (result.flag & 0x01) reason(" breakup.");
    for (int t = 0; t < 2; ++t) {
        // A ratio of zero turns the vitality limit off. At 0.2 the room closes once either team is
        // at 0.2 or below, and one such team is enough.
        if (vital_ratio > 0.0f && vital_ratio >= teams[t].vital) {
            char buf[96];
            std::snprintf(buf, sizeof buf, " vital. team=%d, limit=%f >= vital=%f", t, double(vital_ratio),
                          double(teams[t].vital));
            reason(buf);
            break;
        }
    }
    if (rule.battle_kind == kBattleKindCoop) {
        const EnemyTerm* t2 = term_of_kind(*this, 2);
        if (t2 && t2->term.time >= 0) {
            const int64_t rem = int64_t(t2->term.start) + int64_t(t2->term.time) * 1000 - int64_t(g->server_time());
            // The ratio is the share of the term during which the room stays closed: 600 seconds
            // at 0.25 give 150000, so it closes when less than that is left.
            const int64_t limit = int64_t(double(t2->term.time) * 1000.0 * double(time_ratio));
            if (limit > rem) {
                char buf[96];
                std::snprintf(buf, sizeof buf, " time. close_time=%d >= remain_time=%d", int(limit), int(rem));
                reason(buf);
            }
        }
    } else if (rule.time >= 0 && time_ratio > 0.0f &&
        int64_t(double(rule.time) * 1000.0 * double(time_ratio)) >= remaining_ms) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " time. close_time=%d >= remain_time=%d",
                      int(double(rule.time) * 1000.0 * double(time_ratio)), int(remaining_ms));
        reason(buf);
    }
    if (breakup_requested) reason(" requst force.");
    // Announces only when the verdict differs from the room's present state. A room can therefore
    // open again once no reason holds.
    if (g->room_open) {
        if (close) g->room_close_announce();
    } else if (!close) {
        g->room_open_announce();
    }
}

// Sends everything a station needs to follow the battle, to the whole room from the constructor or
// to one new member from member_joined.
void GsmBattle::send_battle_state(int destination) {
    GsGame* g = gs_server();
    if (g) {
        g->send_map_vote_result(destination);
        g->send_select_team_result(destination);
        g->send_game_rule(destination);
    }
    // Before the stage information is in, there is no field state to send; on_StageInfo sends it
    // to the room when it arrives.
    if (stage_info_taken) {
        send_stage_info_response(*this, destination);
        send_situation(*this, destination);
    }
    const int kind = gs_get_game_rule().battle_kind;
    if (kind == kBattleKindCoop && enemy_state.active) {
        send_enemy_situation(*this, destination);
        enemy_announce_running(*this, destination);
    }
    if (kind == kBattleKindTeamAether) send_aether_situation(*this, destination);
    if (g) {
        g->flush_queues();
        g->flush_room();
    }
}

void GsmBattle::member_joined(int destination) { send_battle_state(destination); }

// Gives back everything the slot held: seat, area, marker, items, repairs, plants and pending
// catch-up. The order matters, as the first steps read board_id and carried_marker, which
// player_reset wipes.
void GsmBattle::member_left(int place) {
    if (place < 0 || place >= kSlots) return;
    BattlePlayer& p = players[place];
    if (p.board_id != -1) machine_leave(*this, -1, place, p.board_id);
    area_leave(*this, place);
    if (p.carried_marker != -1) {
        ServerMarker* m = marker_find(*this, p.carried_marker);
        // The marker is freed so that it does not stay tied to a slot that may soon belong to
        // another player.
        if (m && m->carrier != -1) m->carrier = -1;
        p.carried_marker = -1;
    }
    item_clear_owner(*this, place);
    repair_remove_place(*this, place);
    plant_release_place(*this, place);
    catch_up_drop(*this, place);
    player_reset(p);
    p.place = place;
    enemy_remove_place(*this, place);
}

bool GsmBattle::excludes_slot(int slot) const { return bot_hosts_enemy(*this, slot); }

bool GsmBattle::kind3_close_condition() const { return first_kind1_term_ended(); }

// ---- identity checks ----

bool GsmBattle::from_member(NetSource s, const AbstractNetForm& f) const {
    // Asks only that the sender is some joined station; it does not tie the sender to the pid in
    // the form. Without a server a non-zero spid is enough.
    const uint32_t spid = GsGame::sender_spid(s, f);
    if (spid == 0) return false;
    GsGame* g = gs_server();
    return !g || g->find_joined(spid) >= 0;
}

// Stricter than from_member: the slot named in the form must be occupied by the sender itself. It
// fails without a server or with a pid out of range, so handlers that pass it may use gs_server()
// and index by pid without further checks.
bool GsmBattle::owner_check(NetSource s, const AbstractNetForm& f) const {
    GsGame* g = gs_server();
    const int pid = f.pid;
    if (!g || pid < 0 || pid >= kSlots || !g->occupied(pid)) return false;
    const uint32_t spid = GsGame::sender_spid(s, f);
    return spid != 0 && g->users.members[pid].spid() == spid;
}

// ---- relayed kinds ----

bool GsmBattle::on_Shot(NetSource s, NetForm_Shot& f) { return from_member(s, f) && relay(f); }
// Like its neighbours, this kind leaves the battle's state alone. The sender check comes first,
// and a failed one stops the relay.
bool GsmBattle::on_ShotHit(NetSource s, NetForm_ShotHit& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_Hit(NetSource s, NetForm_Hit& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_Bullet(NetSource s, NetForm_Bullet& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_Scouter(NetSource s, NetForm_Scouter& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_Shot2(NetSource s, NetForm_Shot2& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_ShotHit2(NetSource s, NetForm_ShotHit2& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_ShotDouble(NetSource s, NetForm_ShotDouble& f) { return from_member(s, f) && relay(f); }
bool GsmBattle::on_ShotHitDouble(NetSource s, NetForm_ShotHitDouble& f) { return from_member(s, f) && relay(f); }

// ---- control forms ----

bool GsmBattle::on_StageInfo(NetSource s, NetForm_StageInfo& f) {
    // The hosting cabinet's own (a take-over's seeding hands it over so) carries no station.
    if (stage_info_taken || !from_room_member(s, f)) return false;
    // The first stage information is the one that counts; the test above refuses later ones.
    stage_info_taken = true;
    stage_info = f;
    if (gs_get_game_rule().battle_kind == kBattleKindCoop)
        log_print(LOG_SEV_NOTICE, "gamesrv: the stage information from station 0x%08x puts the enemies on team %d\n",
                  unsigned(s.peer), int(f.enemy_team));
    // The set-up calls get only the battle, so the form must be stored in it before they run.
    setup_areas(*this);
    setup_detectors(*this);
    setup_control_points(*this);
    send_stage_info_response(*this, kNetDestRoomEach);
    GsGame* g = gs_server();
    if (g) gs_set_kind3_team(f.enemy_team == 0 ? 0 : 1);
    // The sides are settled before the enemy situation goes out below. Team 0 for the enemies puts
    // the players on 1; any other value puts them on 0.
    if (enemy_state.active) {
        enemy_state.enemy_team = f.enemy_team;
        enemy_state.players_team = f.enemy_team == 0 ? 1 : 0;
    }
    if (g) g->send_select_team_result(kNetDestRoomEach);
    send_situation(*this, kNetDestRoomEach);
    const int kind = gs_get_game_rule().battle_kind;
    if (kind == kBattleKindCoop && enemy_state.active) send_enemy_situation(*this, kNetDestRoomEach);
    if (is_aether_battle_kind(kind)) send_aether_situation(*this, kNetDestRoomEach);
    // One second later player_step sends the team result a second time.
    net_timer_start(team_resend_timer, 1000);
    return true;
}

bool GsmBattle::on_Query(NetSource s, NetForm_Query& f) {
    // The requester asks for itself: only the station holding the slot.
    if (!owner_check(s, f)) return false;
    const int pid = f.pid;
    const uint8_t req = uint8_t(f.request);
    // The order in which the parts are served, which is not the order of the bits: a request of
    // 0x60 gets its markers before its plants, and the 0x04 part lies between them.
    static const uint8_t kOrder[] = {0x01, 0x02, 0x40, 0x04, 0x20, 0x80};
    for (uint8_t bit : kOrder) {
        if (!(req & bit)) continue;
        switch (bit) {
            case 0x01: catch_up_request(*this, pid, CatchUpKind::machines); break;
            case 0x02: catch_up_request(*this, pid, CatchUpKind::items); break;
            case 0x40: catch_up_request(*this, pid, CatchUpKind::markers); break;
            case 0x04:
                situation_requested = true;
                gs_flush_destination(pid);
                break;
            case 0x20: catch_up_request(*this, pid, CatchUpKind::plants); break;
            case 0x80: catch_up_request(*this, pid, CatchUpKind::happenings); break;
            default: break;
        }
    }
    // The server pointer needs no test, since owner_check fails without one.
    gs_server()->users.members[pid].ready = true;
    return true;
}

bool GsmBattle::on_GameResult(NetSource s, NetForm_GameResult& f) {
    if (!owner_check(s, f)) return false;
    // Only solo battles take a result from a station, only with factor 4, and not once the outcome
    // is decided.
    if (gs_get_game_rule().battle_kind != kBattleKindSolo || f.factor != 4 || battle_phase == 3) return false;
    received_result = f;
    // Checked at once instead of waiting for the next update. If the battle id does not match, the
    // form is merely kept.
    end_check();
    return true;
}

bool GsmBattle::on_GameServerRequest(NetSource s, NetForm_GameServerRequest& f) {
    // A forged or foreign request could end the battle: only the slot's own station.
    if (!owner_check(s, f)) return false;
    switch (f.request) {
        case 2:
            // Takes effect at the next end_check, which reads the two parameters. Request 8 writes
            // the same two fields, so the later request decides what they hold.
            request2_pending = true;
            request_param8 = f.param8;
            request_param16 = f.param16;
            break;
        case 3:
            for (int i = 0; i < 6; ++i)
                if (f.param8 & (1 << i)) dump_requests[i] = true;
            break;
        // A later request with a zero parameter takes the breakup back, as long as the result has
        // not yet been built.
        case 6: breakup_requested = f.param8 != 0; break;
        case 8:
            request8_pending = true;
            request_param8 = f.param8;
            request_param16 = f.param16;
            break;
        default: break;
    }
    // Remembered for every accepted request, because end_check may name the requester as a solo
    // winner.
    requester_pid = f.pid;
    return true;
}

bool GsmBattle::on_SharedParam(NetSource s, NetForm_SharedParam& f) {
    if (!from_member(s, f)) return false;
    shared_param = f;
    return relay(f);
}

// ---- player reports ----

bool GsmBattle::on_Player(NetSource s, NetForm_Player& f) {
    if (!owner_check(s, f)) return false;
    GsGame* g = gs_server();
    const int pid = f.pid;
    BattlePlayer& p = players[pid];
    BattleUser& m = g->users.members[pid];
    // The first player form shows that the member is really playing: from here on finish_wait
    // waits for it, and its member timer is armed.
    if (p.state == 1) {
        p.state = 2;
        gs_arm_member_timer(pid);
    }
    if (f.conquest_id == -1) area_leave(*this, pid);
    else area_enter(*this, pid, f.conquest_id);
    // Taken before the stored form is overwritten, since the jump check at the end compares old
    // and new points.
    const int before = points_of(p.last_player);
    p.last_player = f;
    relay(f);
    gs_touch_member(pid);
    player_finish_check(p, gs_get_game_rule().battle_kind == kBattleKindSolo);
    // A bot whose points change by 100 or more in one report is marked for removal: from 120 to
    // 230 is enough, from 120 to 210 is not.
    if (std::abs(points_of(p.last_player) - before) >= 100 && m.is_bot) player_mark_remove(pid);
    return true;
}

bool GsmBattle::on_PlayerExt(NetSource s, NetForm_PlayerExt& f) {
    if (!owner_check(s, f)) return false;
    const int pid = f.pid;
    BattlePlayer& p = players[pid];
    p.last_player_ext = f;
    relay(f);
    gs_touch_member(pid);
    player_finish_check(p, gs_get_game_rule().battle_kind == kBattleKindSolo);
    return true;
}

bool GsmBattle::on_DownPlayer2(NetSource s, NetForm_DownPlayer2& f) {
    if (!from_member(s, f)) return false;
    relay(f);
    // The form has already gone out to the room; without a downing player there is nothing to
    // credit.
    if (f.suspect < 0) return false;
    return down_bookkeeping(f);
}

bool GsmBattle::on_DownPlayer(NetSource s, NetForm_DownPlayer& f) {
    if (!from_member(s, f)) return false;
    relay(f);
    // The received form is the one relayed. This converted copy only lets both kinds share the
    // same bookkeeping.
    NetForm_DownPlayer2 d;
    d.pid = f.pid;
    d.src_spid = f.src_spid;
    d.time_stamp = f.time_stamp;
    d.factor = f.factor;
    d.suspect = f.suspect;
    d.condition = f.condition;
    d.kind_ = f.kind_;
    if (f.suspect < 0) return false;
    return down_bookkeeping(d);
}

void GsmBattle::send_arise_event(const AbstractNetForm&, int factor, int subject, int object, int param) {
    NetForm_AriseEvent ev;
    ev.factor = int8_t(factor);
    ev.subject = int8_t(subject);
    ev.object = int8_t(object);
    ev.param = int8_t(param);
    ev.hdr_flag = kNetFlagReliable | kNetFlagServer;
    // Queued under the subject's slot rather than sent at once, so it leaves with the next flush
    // of the queues.
    if (GsGame* g = gs_server()) g->queue(kNetDestRoomEach, ev, subject);
}

bool GsmBattle::down_bookkeeping(const NetForm_DownPlayer2& f) {
    const int victim = f.pid, downer = f.suspect;
    if (victim < 0 || victim >= kSlots || downer < 0 || downer >= kSlots) return false;
    const int tv = player_team(players[victim]), td = player_team(players[downer]);
    // A down within the team earns no point. It raises event 5 when the player downed himself and
    // 4 when a teammate did it.
    if (tv == td) {
        send_arise_event(f, victim == downer ? 5 : 4, downer, victim, f.factor);
    } else {
        // Bit 0x08 of the condition is needed before the downer's machine is looked up.
        const ServerMachine* m = (f.condition & 0x08) ? machine_find(*this, players[downer].board_id) : nullptr;
        if (m) {
            int seat = -1;
            for (int k = 0; k < m->seat_count; ++k)
                if (m->seats[k].pid == downer) {
                    seat = k;
                    break;
                }
            // A gunner's down credits the machine's driver too.
            if (seat > 0 && m->seat_count > 1 && m->seats[0].pid != -1) send_arise_event(f, 18, m->seats[0].pid, downer, 0);
        }
        // Counted for the downer's team; end_check uses this as its last tie-break before the
        // draw.
        if (td == 0 || td == 1) ++teams[td].downs;
    }
    const NetForm_Player& lp = players[victim].last_player;
    // The position is the last one the victim reported, not one carried by the down form.
    battle_log_write(battle_log, BTLG_DOWN, "P%02d[%d] (%f, %f, %f)\n", victim, tv, double(lp.pos[0]), double(lp.pos[1]),
                     double(lp.pos[2]));
    return true;
}

bool GsmBattle::on_DeadPlayer(NetSource s, NetForm_DeadPlayer& f) {
    if (!from_member(s, f)) return false;
    NetForm_DeadPlayer2 d;
    d.pid = f.pid;
    d.src_spid = f.src_spid;
    d.time_stamp = f.time_stamp;
    d.factor = f.factor;
    d.suspect = f.suspect;
    d.condition = f.condition;
    d.kind_ = f.kind_;
    // The shorter form carries no shooter, so the field is given a fixed 0 before the shared
    // bookkeeping runs.
    d.shooter = 0;
    return death_bookkeeping(d);
}

bool GsmBattle::on_DeadPlayer2(NetSource s, NetForm_DeadPlayer2& f) {
    if (!from_member(s, f)) return false;
    return death_bookkeeping(f);
}

// A death costs the victim's own team core vitality, and in team aether battles points as well.
// Without a core for that team neither is taken.
bool GsmBattle::death_bookkeeping(const NetForm_DeadPlayer2& f) {
    if (f.pid < 0 || f.pid >= kSlots) return false;
    const int team = player_team(players[f.pid]);
    if (team != 0 && team != 1) return false;
    ControlPointRecord* core = core_of(*this, team);
    if (!core) return false;
    const NetForm_GameRule& rule = gs_get_game_rule();
    // The multiplier switches the core damage off where deaths do not count: for the side not
    // holding the lead core in front line battles, for the enemy team in coop, and in aether
    // battles altogether.
    float m = 1.0f;
    if (rule.battle_kind == kBattleKindFrontLine && team != lead_core_owner(*this)) m = 0.0f;
    if (rule.battle_kind == kBattleKindCoop && team == enemy_state.enemy_team) m = 0.0f;
    if (is_aether_battle_kind(rule.battle_kind)) m = 0.0f;
    const float base = float(cp_params.player_core_damage) * m;
    const float before = core->vital;
    // The ratio is in tenths: 15 with a core damage of 50 takes off 75. The core stops at zero.
    core->vital = std::max(0.0f, core->vital - float(rule.cp_player_damage_ratio) * 0.1f * base);
    const int side = core_side(*this, *core);
    // The team's vitality is the core's share of its full value, from which the next end_check can
    // see that the team is exhausted.
    if ((side == 0 || side == 1) && cp_params.core_vital > 0) teams[side].vital = core->vital / float(cp_params.core_vital);
    if (core->vital != before)
        battle_log_write(battle_log, BTLG_CORED, "%c:%f/%f/%d (dead)\n", side == 0 ? 'E' : 'G', double(base),
                         double(core->vital), int(cp_params.core_vital));
    if (rule.battle_kind == kBattleKindTeamAether && (side == 0 || side == 1)) {
        const int v = teams[side].aether_total - int(gs_get_game_option().aetherpoint_from_dead);
        // Held between 0 and 9999: a total of 30 less 50 becomes 0.
        teams[side].aether_total = std::min(9999, std::max(0, v));
        aether_changed = true;
    }
    return true;
}

bool GsmBattle::on_AriseEvent(NetSource s, NetForm_AriseEvent& f) {
    if (!from_member(s, f)) return false;
    // Events 42 and 43 go out once each per battle, however many stations report them. Other
    // factors pass every time.
    if (f.factor == 42) {
        if (arise42_seen) return false;
        arise42_seen = true;
    } else if (f.factor == 43) {
        if (arise43_seen) return false;
        arise43_seen = true;
    }
    return relay(f);
}

bool GsmBattle::on_AriseEvent4(NetSource s, NetForm_AriseEvent4& f) {
    if (!from_member(s, f)) return false;
    const ControlPointRecord* enemy_core = core_of(*this, enemy_state.enemy_team);
    // Event 20 repairs the enemy core, and only that one, while play is running. The event is
    // relayed in any case, even when nothing is repaired.
    if (f.factor == 20 && gs_get_game_rule().battle_kind == kBattleKindCoop && enemy_core && f.object == enemy_core->index &&
        battle_phase == 2 && f.object >= 0 && size_t(f.object) < control_points.size()) {
        ControlPointRecord& cp = control_points[size_t(f.object)];
        const float amount = float(f.param) * finite_or_zero(enemy_state.boss.ap_ratio);
        const float max = float(cp_params.core_vital);
        // A full core gains nothing and one at zero is not brought back. With a parameter of 30
        // and a ratio of 2, a core at 970 of 1000 stops at 1000 rather than 1030.
        if (cp.vital < max && cp.vital > 0.0f && amount > 0.0f) {
            cp.vital = std::min(max, cp.vital + amount);
            const int side = core_side(*this, cp);
            // The team's vitality follows the core only if the point carries attribute bit 0x10.
            if ((cp.attr & 0x10) && (side == 0 || side == 1) && max > 0.0f) teams[side].vital = cp.vital / max;
            battle_log_write(battle_log, BTLG_CORED, "%c:%f/%f/%d (rpr)\n", side == 0 ? 'E' : 'G', double(amount),
                             double(cp.vital), int(cp_params.core_vital));
        }
    }
    return relay(f);
}

bool GsmBattle::on_TeamAether(NetSource s, NetForm_TeamAether& f) {
    if (gs_get_game_rule().battle_kind != kBattleKindTeamAether || f.kind_ != 0 || !owner_check(s, f)) return true;
    const int team = player_team(players[f.pid]);
    // Points arriving while the gate has just closed are dropped.
    if ((team != 0 && team != 1) || gate_just_closed) return true;
    // Only the entry of the sender's own team is used, so a station cannot add to the other side.
    // The sum goes to the open gate, not the total, and is held between 0 and 9999: 9990 plus 20
    // gives 9999.
    int v = teams[team].aether_gate + f.point[team];
    teams[team].aether_gate = v <= 0 ? 0 : (v > 9999 ? 9999 : v);
    aether_dirty = true;
    return true;
}


// Stores the form directly, with no sender check, relay, state change or area handling as in
// on_Player. Without a battle or with a bad slot it does nothing.
void gs_store_player_form_at(int place, const NetForm_Player& form) {
    if (!g_battle || place < 0 || place >= kSlots) return;
    g_battle->players[place].last_player = form;
}

void battle_take_kind3_replay(const NetForm_EneNotify& notify, const NetForm_Player& player) {
    host_bot(notify, player);
    // Stored under the slot the notification names, whatever pid the player form itself carries.
    gs_store_player_form_at(notify.bot_pid, player);
}

}  // namespace gsm

// Entry point outside the namespace; here the form's own pid picks the slot.
void gs_store_player_form(const NetForm_Player& form) { gsm::gs_store_player_form_at(form.pid, form); }
