// Marker damage and the marker forms: the team rules of a damage, the damage intake of
// each update and its report to the battle server, the carry repair event, the master's
// state-change report, the receipt of every marker form (kinds 70, 73, 120..124), the
// hand-over to a starting game server and the blast's score hooks. Received fields are
// checked one by one before use: a player id names a record 0..23 (or -1 where the form
// allows none), a state lies in 0..14, a team in -1..1 and every float is finite.
#include <algorithm>
#include <cmath>

#include "core/gamerule.h"
#include "field/objaccess.h"
#include "field/marker_internal.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "netform/forms.h"
#include "netform/upgrade.h"
#include "player/player.h"
#include "score/score_events.h"
#include "hud/msg_comm.h"

using namespace marker_detail;

namespace {


bool finite3(const float* f) { return std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]); }
// One bad component rejects all three, so a vector is never a mix of received and local values.
Vec3 vec_or(const float* f, const Vec3& fallback) { return finite3(f) ? Vec3{f[0], f[1], f[2]} : fallback; }
void put3(float* to, const Vec3& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }
bool state_ok(int s) { return s >= 0 && s < MARKER_STATES; }

// A neutral marker is left out by name because team_of gives -1 for a player without a team, which
// would otherwise match team -1.
void request_lost_notice(MarkerTaskWork* w, const MarkerWork& m) {
    if (w && m.team != -1 && m.team == team_of(my_player())) w->lost_request = 1;
}

// MKF_REPORTED stops the hazard meter and the damage intake until the next drop clears it on
// entering state 2. The notice compares the marker's team, which is still in place here;
// state_step sets it to -1 once it runs state 12.
void mark_lost(MarkerTaskWork* w, MarkerWork& m) {
    m.flags |= MKF_REPORTED;
    set_state(m, 12);
    request_lost_notice(w, m);
}

// Bits 20..22 and the parent from an update or status form.
template <class F>
void apply_attachment(MarkerWork& m, const F& f) {
    // Bit 0 is the attached bit. The parent fields are written only when it is set, so detaching
    // leaves the old parent in the record and MKF_ATTACHED alone tells whether it counts. The part
    // is the low byte read as signed: 0xFF becomes -1.
    if (f.flag & 1) {
        m.flags |= MKF_ATTACHED;
        m.parent = f.parent;
        m.parent_part = int8_t(uint8_t(f.parts & 0xFF));
    } else {
        m.flags &= ~MKF_ATTACHED;
    }
    const bool quick = (f.flag & 2) != 0;
    // Catches the moment the quick flag first arrives, and only for a marker that was in states
    // 8..10. It has to run before the next line, since after MKF_QUICK is written the rising edge
    // can no longer be seen.
    if (!(m.flags & MKF_QUICK) && quick && m.prev_state >= 8 && m.prev_state <= 10) m.flags |= MKF_QUICK_DEPLOYED;
    m.flags = quick ? (m.flags | MKF_QUICK) : (m.flags & ~MKF_QUICK);
}

// Copying the state into sent_state marks it as already reported, so marker_send_state_change does
// not send back a state that came from a form.
void set_and_time(MarkerWork& m, int state, float e) {
    set_state(m, state);
    m.sent_state = m.state;
    m.timer = e;
}

void on_update(MarkerTaskWork* w, MarkerWork& m, const NetForm_UpdateMarker& f) {
    // The carrier names a record or none (an attached marker carries its parent there).
    if (!state_ok(f.stat) || (!(f.flag & 1) && f.carrier != -1 && !player_ok(f.carrier))) return;
    // Stored even when the form came from this cabinet, because state 10 waits for remote_state to
    // become 10 before it fires. The rest is skipped for own forms: the sender has applied those
    // changes already.
    m.remote_state = f.stat;
    const float e = marker_elapsed_since(f.time);
    if (here(f.pid)) return;
    apply_attachment(m, f);
    // A marker in states 10..13 is blowing up or gone. A late form for flight, deploying or arming
    // must not bring it back, so cases 5, 8 and 9 test this; 1, 10 and 13 apply regardless.
    const bool spent = m.state >= 10 && m.state <= 13;
    switch (f.stat) {
    case 1: set_and_time(m, 1, e); break;
    case 2:
        // Accepted from state 0 only. A marker already in state 1 reaches the drop by its own
        // drop_delay timer.
        if (m.state == 0) set_and_time(m, 2, e);
        break;
    case 3:
        // Only the resting place is taken over. The state stays as it is, since each cabinet ends
        // states 5, 6 and 7 by its own steps.
        m.pos = vec_or(f.pos, m.pos);
        m.rot = vec_or(f.dir, m.rot);
        break;
    case 5:
        if (spent) break;
        marker_flight_start_at(m, vec_or(f.pos, marker_get_center(m)), vec_or(f.dir, {0, 0, 0}));
        set_and_time(m, 5, e);
        break;
    case 8:
        if (spent) break;
        set_and_time(m, 8, e);
        // For an attached marker the sender puts the parent into carrier and the parent's part
        // into locater, so neither may be read as a player id here.
        m.carrier = m.last_carrier = (f.flag & 1) ? -1 : f.carrier;
        m.deployer = !(f.flag & 1) && player_ok(f.locater) ? f.locater : -1;
        // In state 8 the sender fills time with its arm_time, not with the moment of sending, so
        // all cabinets arm at the same clock value. deploy_time is the local clock at receipt.
        m.arm_time = int32_t(f.time);
        m.deploy_time = int32_t(marker_now());
        marker_notify_deploy(m);
        m.pos = vec_or(f.pos, m.pos);
        m.rot = vec_or(f.dir, m.rot);
        break;
    case 9:
        if (!spent) set_and_time(m, 9, e);
        break;
    case 10:
    case 13: set_and_time(m, f.stat, e); break;
    default: break;
    }
    (void)w;
}

// Replaces the whole record and, unlike on_update, has no test for the sender being local. w is
// used without a check because marker_receive returns early when there is none.
void on_status(MarkerTaskWork* w, MarkerWork& m, const NetForm_MarkerStatus& f) {
    if (!state_ok(f.stat) || f.team < -1 || f.team > 1 || !std::isfinite(f.vital)) return;
    if (!(f.flag & 1) && f.carrier != -1 && !player_ok(f.carrier)) return;
    const float e = marker_elapsed_since(f.time);
    m.arm_time = int32_t(f.time);
    m.pos = vec_or(f.pos, m.pos);
    m.rot = vec_or(f.dir, m.rot);
    m.vital = std::max(f.vital, 0.0f);
    set_state(m, f.stat);
    m.team = f.team;
    m.carrier = m.last_carrier = (f.flag & 1) ? -1 : f.carrier;
    apply_attachment(m, f);
    // The carried table is the reverse of m.carrier, from player to marker key; the two have to
    // change together.
    if (m.carrier != -1) w->carried[m.carrier] = int32_t(m.key);
    // A marker with a team has been picked up before, so it no longer counts as fresh.
    // occupied_time is what marker_hazard_step measures the hold limit from.
    if (m.team != -1) {
        m.flags &= ~MKF_FRESH;
        m.occupied_time = int32_t(f.occupied);
    }
    m.timer = e;
    // Making both states equal keeps marker_update from seeing a fresh entry, which would zero the
    // timer. A marker 2.5 s into state 9 goes on from 2.5 s. apply_attachment, which reads the
    // former prev_state, has already run.
    m.prev_state = m.state;
    if (f.stat == 5) {
        marker_flight_start_at(m, vec_or(f.pos, marker_get_center(m)), vec_or(f.dir, {0, 0, 0}));
        // In state 5 dir holds the flight velocity, not angles, and the assignment near the top
        // has put it into rot. It is cleared here; the flight step then derives the base from the
        // centre and this rotation.
        m.rot = {0, 0, 0};
    }
}

// The switch value sw says what happened: 0 the carrier let go, 1 a pickup, and 2..5 the loss
// reasons marker_hazard_step picks. The loss cases 2, 3 and 5 yield to a marker already deployed
// (state 8); case 4, the boss area, does not.
void on_touch(MarkerTaskWork* w, MarkerWork& m, const NetForm_TouchMarker& f) {
    const int p = f.pid;
    switch (f.sw) {
    case 0:
        if (!player_ok(p)) return;
        m.carrier = -1;
        w->carried[p] = -1;
        m.transport_total = 0;
        m.release_stat = f.stat;
        break;
    case 1: {
        if (!player_ok(p)) return;
        // Must be read before the team is overwritten below. Scoring separates the first pickup
        // after a drop (fresh) from picking up a neutral marker; taking over one's own team's
        // marker gives neither.
        const bool was_neutral = m.team == -1;
        set_state(m, 4);
        m.carrier = m.last_carrier = p;
        w->carried[p] = int32_t(m.key);
        if (here(p)) {
            if (m.flags & MKF_FRESH) {
                count_score_bunker_secure(p);
            } else if (was_neutral) {
                comm_post_message(0, COMM_TO_TEAM, 19, p);
            }
        }
        m.flags &= ~MKF_FRESH;
        m.guard_frames = 0;
        m.transport_total = 0;
        m.team = team_of(p);
        // Distance record and hold time start only when the marker gains a team, so dropping it
        // and picking it up again does not restart them. The team has to be set first:
        // marker_goal_distance returns -1 for a neutral marker.
        if (was_neutral) {
            m.transport_best = marker_goal_distance(m);
            m.occupied_time = int32_t(f.time_stamp);
        }
        break;
    }
    case 2:
        if (m.state != 8) mark_lost(w, m);
        break;
    case 3:
        // The hold limit ran out. Unlike the other losses this leads to state 10, so the marker
        // goes off instead of just vanishing.
        if (m.state != 8) {
            m.flags |= MKF_REPORTED;
            set_state(m, 10);
        }
        break;
    case 4: mark_lost(w, m); break;
    case 5:
        if (m.state == 8) break;
        // last_carrier is used because the marker may have been dropped before it was lost, which
        // leaves carrier at -1.
        if (here(m.last_carrier)) count_score_marker_failed(m.last_carrier);
        mark_lost(w, m);
        break;
    default: break;
    }
}

// The vital is taken as received, not computed here. Each cabinet records the destroyer, but only
// the one simulating that player counts the score: a kill for the opposing team's marker, a
// failure for a neutral one, nothing for the own team's.
void on_damage(MarkerWork& m, const NetForm_DamageMarker& f) {
    if (!std::isfinite(f.vital)) return;
    m.vital = f.vital;
    if (m.vital > 0) return;
    const int p = f.pid;
    if (!player_ok(p)) return;
    m.destroyer = p;
    if (p == my_player()) m.flags |= MKF_DESTROYED_BY_ME;
    if (!here(p)) return;
    if (m.team != -1) {
        if (team_of(p) == (m.team == 0 ? 1 : 0)) count_score_kill_marker(p);
    } else {
        count_score_marker_failed(p);
    }
}

}  // namespace

// ---- filling ----------------------------------------------------------------------------------

void marker_fill_set_form(const MarkerWork& m, NetForm_SetMarker& f) {
    f.id = m.key;
    f.time = marker_now();
    put3(f.pos, m.pos);
    put3(f.dir, m.rot);
    f.vital = m.vital;
    f.stat = int8_t(m.state);
    f.padding[0] = f.padding[1] = f.padding[2] = 0;
}

void marker_fill_update_form(const MarkerWork& m, NetForm_UpdateMarker& f) {
    netform_update_marker_reset(f);
    f.id = m.key;
    // The receiver stores this as arm_time in state 8, so the sending time would shift the arming
    // from cabinet to cabinet.
    f.time = m.state == 8 ? uint32_t(m.arm_time) : marker_now();
    // In flight the form carries the centre and the velocity in place of base and angles, which is
    // what marker_flight_start_at needs to start the arc on the other side.
    put3(f.pos, m.state == 5 ? m.flight_pos : m.pos);
    put3(f.dir, m.state == 5 ? m.flight_vel : m.rot);
    f.vital = m.vital;
    f.stat = int8_t(m.state);
    f.team = int8_t(m.team);
    f.locater = int8_t(m.deployer);
    f.carrier = m.carrier;
    f.parent = m.parent;
    f.parts = m.parent_part;
    f.flag = 0;
    // Runs after the plain fields are filled, because it replaces locater and carrier with the
    // parent's part and the parent.
    if (m.flags & MKF_ATTACHED) {
        f.flag |= 1;
        f.locater = m.parent_part;
        f.carrier = m.parent;
    }
    if (m.flags & MKF_QUICK) f.flag |= 2;
}

void marker_fill_status_form(const MarkerWork& m, NetForm_MarkerStatus& f) {
    // Going through the update form keeps its special cases, such as arm time in state 8 and
    // velocity in state 5, the same in both forms.
    NetForm_UpdateMarker u;
    marker_fill_update_form(m, u);
    netform_marker_status_reset(f);
    f.id = u.id;
    f.time = u.time;
    for (int i = 0; i < 3; ++i) f.pos[i] = u.pos[i], f.dir[i] = u.dir[i];
    f.vital = u.vital;
    f.stat = u.stat;
    f.team = u.team;
    f.flag = int8_t(u.flag & 3);
    f.locater = u.locater;
    f.carrier = u.carrier;
    f.occupied = uint32_t(m.occupied_time);
    f.parent = 0;
    f.parts = 0;
}

void marker_send_update(MarkerWork& m) {
    NetForm_UpdateMarker f;
    marker_fill_update_form(m, f);
    send(f, my_player());
}

void marker_send_touch(uint32_t key, int sw, int stat, int player) {
    NetForm_TouchMarker f;
    f.id = key;
    f.sw = int8_t(sw);
    f.stat = int8_t(stat);
    send(f, player);
}

float marker_elapsed_since(uint32_t time) {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    const uint32_t start = uint32_t(rule.battle_start_time);
    // Counts from the later of the stamp and the battle start. With a start at 100000, a stamp of
    // 98000 and a clock of 103500 the result is 3.5 s. Signed differences keep the comparison
    // right when the clock wraps, and a stamp in the future gives 0.
    const uint32_t from = int32_t(time - start) > 0 ? time : start;
    const int32_t ms = int32_t(marker_now() - from);
    return ms > 0 ? float(ms) * 0.001f : 0.0f;
}

// ---- damage -------------------------------------------------------------------------------------

bool marker_apply_damage(uint32_t key, float damage, int shooter, uint32_t source, bool continuous, bool lethal) {
    // Only collects damage and returns whether it was accepted. The vital stays untouched:
    // marker_damage_report sends the sum, and on_damage writes the vital that comes back.
    MarkerWork* m = marker_lookup(work(), key);
    if (!m || m->vital <= 0 || !std::isfinite(damage) || damage <= 0) return false;
    // Ordinary hits have no effect during guard time, on a carried marker, or in states 2, 4, 6, 7
    // and 14. Lethal ones pass these tests but still obey the team rules below.
    if (!lethal) {
        if (m->guard_frames > 0 || m->carrier != -1) return false;
        const int s = m->state;
        if (s == 2 || s == 4 || s == 6 || s == 7 || s == 14) return false;
    }
    const bool ff = friendly_fire();
    if (player_ok(shooter)) {
        if (m->team != -1) {
            if (team_of(shooter) == m->team) {
                if (!ff) return false;
            } else if (here(shooter) && m->kind == 1) {
                count_score_marker_damage(shooter, m->team, damage);
            }
        }
    } else if (!ff) {
        // Shooters that are not players. Without friendly fire, -5 spares team 0 and -6 spares
        // team 1. For others except -4 the team of the source handle decides; a handle with 15 in
        // its top four bits, such as 0xFFFFFFFF, has no team looked up.
        if (shooter == -5 && m->team == 0) return false;
        if (shooter == -6 && m->team == 1) return false;
        if (shooter != -4 && shooter != -5 && shooter != -6 && (source >> 28) != 15u && m->team != -1 &&
            obj_handle_team(source) == m->team)
            return false;
    }
    if (shooter == my_player() && player_ok(shooter)) start_player_reaction(shooter, false, continuous);
    // Once the local player has hit the marker, later shooters do not displace them until the next
    // report clears the field, as the damage form is sent under last_attacker.
    if (!(m->last_attacker == my_player() && m->last_attacker != -1 && shooter != my_player())) m->last_attacker = shooter;
    // Continuous damage gathers over a window of 15 frames, which later hits do not restart, so a
    // steady beam sends a few larger forms instead of one each update.
    if (continuous) {
        m->damage_cont += damage;
        if (m->damage_cont_frames <= 0) m->damage_cont_frames = 15;
        if (lethal) m->flags |= MKF_LETHAL;
    } else {
        m->damage_pending += damage;
        m->flags = lethal ? (m->flags | MKF_LETHAL) : (m->flags & ~MKF_LETHAL);
    }
    return true;
}

void marker_damage_intake(MarkerWork& m, float dt) {
    if (!(m.flags & MKF_PRESENT) || m.vital <= 0 || (m.flags & (MKF_REPORTED | MKF_BOSS_AREA))) return;
    const Vec3 centre = marker_get_center(m);
    {
        float dmg = 0;
        int shooter = -1;
        uint32_t source = 0xFFFFFFFFu;
        // shock_hit lists the key as hit, so each call brings the next wave. Waves that spare
        // markers return 0 damage and are passed over; the limit of 16 bounds the loop.
        for (int guard = 0; guard < 16 && shock_hit(m.key, centre, dmg, shooter, source); ++guard)
            if (dmg > 0) marker_apply_damage(m.key, dmg, shooter, source, false, false);
    }
    // From here on only the master collects. If each cabinet did, the same burn or boss hit would
    // be reported several times.
    if (!marker_is_master()) return;
    MarkerTaskWork* w = work();
    if (w) {
        for (const MarkerWork& o : w->list->records) {
            // Other markers in state 9 burn this one unless both belong to the same team; a
            // neutral marker is burnt by any of them.
            if (&o == &m || o.state != 9 || (m.team != -1 && o.team == m.team)) continue;
            const float r = o.param->armed_radius + 0.5f;
            const float dx = o.pos.x - m.pos.x, dz = o.pos.z - m.pos.z;
            // Distance is taken on the ground plane only. armed_damage is per second: 60 at a dt
            // of 1/60 adds 1 per update.
            if (dx * dx + dz * dz <= r * r)
                marker_apply_damage(m.key, float(o.param->armed_damage) * dt, o.deployer, o.key, true, false);
        }
    }
    {
        float dmg = 0;
        int kind = -1;
        uint32_t id = 0;
        if (boss_area(m.pos, 0.5f, dmg, kind, id) && dmg > 0) {
            // Boss kinds 0..3 destroy at once: the full vital_max is dealt as lethal, which also
            // gets past guard time and carrying.
            const bool lethal = kind >= 0 && kind <= 3;
            marker_apply_damage(m.key, lethal ? m.vital_max : dmg, -10, id, false, lethal);
        }
    }
}

void marker_damage_report(MarkerWork& m, float frames) {
    if (m.damage_cont_frames > 0) m.damage_cont_frames -= int32_t(frames);
    // When the window has run out, its sum joins the pending damage and goes out below.
    if (m.damage_cont > 0 && m.damage_cont_frames <= 0) {
        if (m.vital > 0) m.damage_pending += m.damage_cont;
        m.damage_cont = 0;
    }
    if (m.damage_pending > 0) {
        if (m.vital > 0) {
            NetForm_DamageMarker f;
            f.id = m.key;
            // If a plain hit forces a report early, the unfinished continuous sum goes with it;
            // both sums and the window are cleared afterwards, so nothing is sent twice.
            f.damage = m.damage_pending + m.damage_cont;
            f.vital = m.vital;
            f.factor = (m.flags & MKF_LETHAL) ? 1 : 0;
            f.arms = 0;
            f.shooter = 0;
            send(f, m.last_attacker);
        }
        m.flags &= ~MKF_LETHAL;
        m.damage_pending = m.damage_cont = 0;
        m.damage_cont_frames = 0;
        m.last_attacker = -1;
    }
    if (m.vital <= 0) {
        // A broken marker that may revive goes to state 6 on each cabinet by itself. Otherwise
        // only the master moves it to 13, and the others follow its update form.
        if (m.state >= 2 && m.state <= 5 && m.param->revive_on_break) {
            set_state(m, 6);
        } else if (((m.state >= 2 && m.state <= 5) || m.state == 8 || m.state == 9) && marker_is_master()) {
            set_state(m, 13);
        }
        // vital_prev still holds the value of the last update, so the notice is asked for once,
        // when the vital falls to 0, and not on each update after.
        if (m.vital_prev > 0) request_lost_notice(work(), m);
    }
    m.vital_prev = m.vital;
}

void marker_carry_repair(MarkerWork& m) {
    NetForm_RepairEvent f;
    f.kind_ = 5;
    f.duration = 0;
    f.target = m.key;
    // Sequence 0 opens the repair when carrying starts and 3 closes it; MKF_REPAIR_OPEN keeps each
    // to one send. repair_pid remembers who opened it, because carrier is usually -1 by the time
    // it has to be closed.
    if (m.state == 4 && m.carrier != -1) {
        m.repair_pid = m.carrier;
        if (!(m.flags & MKF_REPAIR_OPEN)) {
            f.pid_ = int8_t(m.carrier);
            f.sequence = 0;
            f.vital_param = float(m.param->carry_vital);
            f.repair_param = 1.0f;
            send(f, m.carrier);
        }
        m.flags |= MKF_REPAIR_OPEN;
    } else {
        if ((m.flags & MKF_REPAIR_OPEN) && m.repair_pid != -1) {
            f.pid_ = int8_t(m.repair_pid);
            f.sequence = 3;
            f.vital_param = 0;
            f.repair_param = 0;
            send(f, m.repair_pid);
            m.repair_pid = -1;
        }
        m.flags &= ~MKF_REPAIR_OPEN;
    }
}

// The state must differ both from the last one reported or received and from the one at the start
// of the previous update. Has to run before marker_update overwrites those two.
void marker_send_state_change(MarkerWork& m) {
    if (m.state != m.sent_state && m.state != m.prev_state && marker_is_master()) marker_send_update(m);
}

// ---- receipt --------------------------------------------------------------------------------

bool marker_receive(const AbstractNetForm& form) {
    MarkerTaskWork* w = work();
    if (!w) return false;
    switch (form.kind()) {
    case 70: {
        const auto& f = static_cast<const NetForm_RepairEvent&>(form);
        MarkerWork* m = marker_lookup(w, f.target);
        // Only answers with sequence 1 or 2 count, so the open (0) and close (3) events of
        // marker_carry_repair do not touch the vital. The inner max keeps the upper bound from
        // falling below the lower, for which std::clamp is undefined.
        if (m && f.kind_ == 5 && (f.sequence == 1 || f.sequence == 2) && std::isfinite(f.vital_param))
            m->vital = std::clamp(f.vital_param, 0.0f, std::max(m->vital_max, 0.0f));
        break;
    }
    case 73: {
        const auto& f = static_cast<const NetForm_AriseEvent4&>(form);
        MarkerWork* m = marker_lookup(w, uint32_t(f.param));
        if (m && f.factor == 15) m->flags |= MKF_DISCOVERED;
        break;
    }
    case 120: {
        const auto& f = static_cast<const NetForm_SetMarker&>(form);
        MarkerWork* m = marker_lookup(w, f.id);
        if (!m) break;
        // States 1 and 2 are followed only when another cabinet sent them. States 7 and 14 are the
        // answer to marker_reset, accepted from any sender including this one, as the master too
        // waits for MKF_RESET_ACK.
        if ((f.stat == 1 || f.stat == 2) && !here(f.pid)) {
            set_state(*m, f.stat);
            const int32_t ms = int32_t(marker_now() - f.time);
            m->timer = ms > 0 ? float(ms) * 0.001f : 0.0f;
        } else if ((f.stat == 7 || f.stat == 14) && std::isfinite(f.vital)) {
            m->flags |= MKF_RESET_ACK;
            m->vital = std::max(f.vital, 0.0f);
        }
        break;
    }
    case 121: {
        const auto& f = static_cast<const NetForm_UpdateMarker&>(form);
        if (MarkerWork* m = marker_lookup(w, f.id)) on_update(w, *m, f);
        break;
    }
    case 122: {
        const auto& f = static_cast<const NetForm_MarkerStatus&>(form);
        if (MarkerWork* m = marker_lookup(w, f.id)) on_status(w, *m, f);
        break;
    }
    case 123: {
        const auto& f = static_cast<const NetForm_TouchMarker&>(form);
        if (MarkerWork* m = marker_lookup(w, f.id)) on_touch(w, *m, f);
        break;
    }
    case 124: {
        const auto& f = static_cast<const NetForm_DamageMarker&>(form);
        if (MarkerWork* m = marker_lookup(w, f.id)) on_damage(*m, f);
        break;
    }
    default: break;
    }
    return true;
}

// Sends two forms for each record, whatever its state, and returns the number of markers, not of
// forms.
int marker_report_to_server() {
    MarkerTaskWork* w = work();
    if (!w) return 0;
    int n = 0;
    for (const MarkerWork& m : w->list->records) {
        NetForm_SetMarker s;
        NetForm_MarkerStatus st;
        marker_fill_set_form(m, s);
        marker_fill_status_form(m, st);
        host_marker(s, st);
        ++n;
    }
    return n;
}

// ---- score hooks --------------------------------------------------------------------------------

bool marker_score_core_attack(MarkerWork& m, int core_team) {
    // Counts once per drop, as entering state 2 clears the flag. True means this was the first
    // core hit, even if it was the deployer's own core and nobody scored.
    if (m.flags & MKF_CORE_SCORED) return false;
    m.flags |= MKF_CORE_SCORED;
    const int dteam = team_of(m.deployer);
    if (core_team != dteam) {
        for (int i = 0; i < MARKER_PLAYERS; ++i)
            if (is_player_in_battle(i) && is_same_team(i, m.deployer)) count_score_bunker_hit(i, false);
    }
    return true;
}

bool marker_score_boss_attack(MarkerWork& m, bool giant) {
    if (m.flags & MKF_BOSS_SCORED) return false;
    m.flags |= MKF_BOSS_SCORED;
    // Only the master sets the quick flags; MKF_QUICK reaches the others as bit 1 of its forms. It
    // makes the marker respawn after quick_respawn_delay.
    if (giant && marker_is_master()) m.flags |= MKF_QUICK | MKF_QUICK_DEPLOYED;
    {
        const int master = get_master_player();
        for (int i = 0; i < MARKER_PLAYERS; ++i)
            if (is_player_in_battle(i)) count_score_bunker_boss(i, m.deployer, true, i == master);
    }
    return true;
}

bool marker_notice_discovered(uint32_t observer, MarkerWork& m) {
    if (m.flags & MKF_DISCOVERED) return false;
    // A neutral marker is judged by the team of its last carrier. Observers of the same team
    // discover nothing.
    const int team = m.team != -1 ? m.team : team_of(m.last_carrier);
    if (team == obj_handle_team(observer)) return false;
    // Set before sending, so each cabinet announces a marker at most once per drop. The event's 15
    // is the factor marker_receive tests for in kind 73.
    m.flags |= MKF_DISCOVERED;
    net_send_arise_event4(my_player(), 15, -1, -1, 0, m.key);
    return true;
}
