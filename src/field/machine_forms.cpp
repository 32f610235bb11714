// Machine packet forms: the set form a cabinet announces, the receiver of every machine
// form (kinds 53..61, 70 and 108), and the hand-over of the machines to a game server
// this cabinet starts. A cabinet applies only the server's relays for life, seats and
// the barrier; pose and seat aims come from the cabinet that drives.
#include <algorithm>
#include <cmath>

#include "score/score_events.h"
#include "field/machine_internal.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "netform/forms.h"
#include "netform/packing.h"
#include "objective/ctpt_pods.h"
#include "objective/vehicle.h"
#include "player/player.h"

using namespace machine_detail;

namespace {

// One NaN or infinite component rejects the whole vector, so vec_or returns the old value entire
// instead of mixing old and new axes.
bool finite3(const float* f) { return std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]); }
Vec3 vec_or(const float* f, const Vec3& fallback) { return finite3(f) ? Vec3{f[0], f[1], f[2]} : fallback; }
void put3(float* to, const Vec3& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }

// Layout of the state words: byte 0 of cparam[0] is the kind (1), byte 1 the up flag, the upper
// half the strength; the low half of cparam[1] is the recharge timer in frames. A first word of
// 0x01F40101 reads as kind 1, barrier up, strength 500.
void apply_barrier_state(MachineWork& m, const int32_t* cparam) {
    if (!m.has_barrier) return;
    const uint32_t c0 = uint32_t(cparam[0]);
    if ((c0 & 0xFFu) != 1u) return;
    m.barrier_up = int8_t(uint8_t(c0 >> 8)) != 0;
    m.barrier = float(uint16_t(c0 >> 16));
    m.barrier_timer = int(uint16_t(uint32_t(cparam[1]) & 0xFFFFu));
}

void tell_body(MachineWork& m, bool placed) {
    // Repair pods of control points take their point's team from the control points,
    // which hand no pods yet; every other class places its vehicle.
    if (m.cls != 0) vehicle_place_from_net(m.key, placed, m.pos, m.rot);
}

// Kinds 54 and 55: a remote player is always seated; a player of this cabinet only when
// the relay answers its latest request (not older than the sequence at request).
bool relay_is_current(MachineTaskWork& w, int player, uint8_t seq) {
    if (!player_ok(player) || !controlled_here(player)) return true;
    // The distance is taken modulo 256. With seq_at_request 254, an answer numbered 1 is 3 ahead
    // and passes, while 253 is one behind and is dropped.
    return seq_not_older(seq, w.players[player].seq_at_request);
}

void on_set(MachineTaskWork& w, const NetForm_SetMachine& f) {
    // An announcement made for a player of this cabinet must not overwrite the record kept here.
    if (controlled_here(f.pid)) return;
    const uint32_t key = uint32_t(f.mcid);
    // The top four bits of a key tag it as a machine: 0x10000005 passes, 0x20000005 does not.
    // machine_pick tests the same tag on collision owners.
    if ((key >> 28) != 1u) return;
    // Looking the key up before adding makes a repeated announcement update the existing record
    // instead of creating a second one under the same key.
    MachineWork* m = machine_lookup(w, key);
    if (!m) m = machine_add_record(w, key);
    if (!m) return;
    m->pos = vec_or(f.pos, m->pos);
    m->rot = vec_or(f.rot, m->rot);
    // machine_fill_set_form puts life_max into vital, so this sets the machine to full life. The
    // current life travels in the status form.
    if (std::isfinite(f.vital) && f.vital >= 0) m->life = f.vital;
    // The seats the announcing cabinet gave the machine: the seat checks of the enter,
    // board and status forms go by them (a record made with defaults has one seat).
    if (f.nb_seat >= 1 && f.nb_seat <= MACHINE_SEATS) m->seat_count = f.nb_seat;
}

void on_damage(MachineTaskWork& w, MachineWork& m, const NetForm_DamageMachine& f) {
    if (!(f.vital >= 0) || !std::isfinite(f.vital)) return;  // a raw report, not the relay
    // Each accepted damage form restarts the lockout at one second's worth of frames.
    m.repair_lockout = int(frame_rate());
    // Must be read before life is overwritten: the scores below count only on the change from
    // alive to destroyed, so a further damage form on a wreck scores nothing.
    const bool was_alive = m.life > 0;
    m.life = f.vital;
    const int pid = f.pid;
    if (f.vital <= 0) {
        if (was_alive && player_ok(pid) && controlled_here(pid)) count_score_dest_machine(pid, m.type, m.team);
        m.destroyer = pid;
        if (is_my_player(pid)) m.flags |= MF_DESTROYED_BY_ME;
        // Destroying a machine of one's own team counts once for each other rider still seated. If
        // player 3 destroys it with 3, 7 and 9 aboard, 7 and 9 give two counts.
        if (was_alive && player_ok(pid) && controlled_here(pid) && team_of(pid) == m.team) {
            for (int i = 0; i < m.seat_count && i < MACHINE_SEATS; ++i) {
                const int r = m.seats[i].rider;
                if (r != -1 && r != pid) count_score_fire_friend(pid, int32_t(m.key), 10000.0f);
            }
        }
        // machine_get_down_time subtracts this stamp from the network's synchronised clock, so it
        // has to stay in that clock's milliseconds.
        m.destroy_time = f.time_stamp;
    }
    // The direction comes in steps of two degrees and is stored in radians: 45 means 90 degrees,
    // about 1.571.
    m.last_hit = {pid, f.factor, f.arms, float(f.dir) * 2.0f * 0.017453292f, int32_t(f.shooter)};
    const int me = my_player_id();
    // The local player gets the hit notice only while the player entry names this machine.
    if (player_ok(me) && w.players[me].key == int32_t(m.key))
        player_machine_hit_notice(pid, float(f.factor), m.last_hit.dir, int32_t(f.shooter));
}

void on_update(MachineWork& m, const NetForm_UpdateMachine& f) {
    // The barrier is taken before the ownership test because its state comes from the server even
    // for a machine driven here. Pose and cflag below are skipped in that case, as this cabinet's
    // own are the source.
    apply_barrier_state(m, f.cparam);
    if (controlled_here(f.pid)) return;
    m.pos = vec_or(f.pos, m.pos);
    m.rot = vec_or(f.rot, m.rot);
    m.cflag = f.cflag;
    if (m.life > 0) m.flags &= ~MF_REVIVE_PENDING;
    tell_body(m, false);
}

// A status form is a full snapshot and is applied without an ownership test, so it also replaces
// the pose of a machine driven from this cabinet.
void on_status(MachineTaskWork& w, MachineWork& m, const NetForm_MachineStatus& f) {
    m.pos = vec_or(f.pos, m.pos);
    m.rot = vec_or(f.rot, m.rot);
    if (std::isfinite(f.vital) && f.vital >= 0) m.life = f.vital;
    m.destroy_time = 0;
    if (m.life > 0) m.flags &= ~MF_REVIVE_PENDING;
    // An entry of -1 is skipped and does not empty a seat that is taken here. Seats past the
    // machine's seat count are refused by machine_seat_player, so the loop can cover the whole
    // table.
    for (int i = 0; i < MACHINE_SEATS; ++i)
        if (f.seat[i] != -1) machine_seat_player(w, m.key, f.seat[i], i, -1, false);
    for (int i = 0; i < MACHINE_SEATS; ++i)
        if (std::isfinite(f.seat_rot[i][0]) && std::isfinite(f.seat_rot[i][1]))
            m.seats[i].aim[0] = f.seat_rot[i][0], m.seats[i].aim[1] = f.seat_rot[i][1];
    tell_body(m, true);
    if (m.has_barrier) {
        apply_barrier_state(m, f.cparam);
        // Replaces the zero written above, so it has to come after it. Machines without a barrier
        // keep a destroy time of 0.
        m.destroy_time = uint32_t(f.cparam[3]);
    }
}

void on_repair(MachineWork& m, const NetForm_RepairMachine& f) {
    if (!std::isfinite(f.vital_param)) return;
    const float before = m.life;
    // A repair can only raise life: with 300 here and 250 in the form, 300 stays. Only damage, set
    // and status forms can lower it.
    m.life = std::max(m.life, f.vital_param);
    const int pid = f.pid;
    // The repair scores only for a player of this cabinet who works from outside; the machine's
    // own riders earn nothing for it.
    if (player_ok(pid) && controlled_here(pid) && machine_of_player(pid) != int32_t(m.key) &&
        std::isfinite(f.repair_param))
        count_score_repair_machine(pid, f.repair_param, m.team);
    // The last argument is true only for the form that brought life up to the maximum. A further
    // repair of a full machine leaves life equal to before and passes false.
    if (player_ok(pid)) player_repair_notice(pid, m.key, m.life > before && m.life >= m.life_max);
    m.flags |= MF_REPAIRED_NOW;
}

void on_repair_event(MachineWork& m, const NetForm_RepairEvent& f) {
    if (!std::isfinite(f.vital_param)) return;
    const int pid = f.pid_;
    // Sequences 1 and 2 act as a repair in progress and raise life. Sequence 5 only marks a revive
    // as pending and leaves life alone; the mark goes when an update or status form finds life
    // above zero.
    if (f.sequence == 1 || f.sequence == 2) {
        if (player_ok(pid) && controlled_here(pid) && machine_of_player(pid) != int32_t(m.key) &&
            std::isfinite(f.repair_param))
            count_score_repair_machine(pid, f.repair_param, m.team);
        if (f.vital_param > m.life) m.life = f.vital_param;
        m.flags |= MF_REPAIRED_NOW;
    } else if (f.sequence == 5 && f.vital_param > m.life) {
        m.flags |= MF_REVIVE_PENDING;
    }
}

}  // namespace

void machine_fill_set_form(const MachineWork& m, NetForm_SetMachine& f) {
    f.mcid = int32_t(m.key);
    put3(f.pos, m.pos);
    put3(f.rot, m.rot);
    // The set form describes the machine at full strength; machine_hand_to_server sends the
    // current life separately in the status form.
    f.vital = m.life_max;
    f.nb_seat = int8_t(m.seat_count);
    f.team = int8_t(m.team);
    f.revive_vital_ratio = 100;
    f.revive_charge_time = 20;
    // The finite test comes first because clamp would pass a NaN through, and converting that to
    // int is undefined.
    const float revive = std::isfinite(m.auto_revive) ? std::clamp(m.auto_revive, 0.0f, 2000.0f) : 0.0f;
    // The interval is sent in steps of 5, rounded down: 92 becomes 18, which stands for 90. 2000
    // gives 400 and is capped at 255.
    f.revive_auto_intvl = uint8_t(std::clamp(int(revive) / 5, 0, 255));
    f.sflag = (m.flags & (MF_TAKEOVER_A | MF_TAKEOVER_B)) ? 1 : 0;
    if (m.has_barrier) {
        // kind 1, recharge seconds (byte 2), maximum (4-5), drain (6-7), regeneration (8-9).
        const uint32_t mx = uint32_t(std::clamp(int(m.barrier_max), 0, 0xFFFF));
        // This layout differs from the one apply_barrier_state reads, although both carry kind 1,
        // so the two must not be exchanged. A recharge time of 30 gives 0x001E0001.
        f.cparam[0] = int32_t(1u | (uint32_t(m.barrier_recharge_time) & 0xFFu) << 16);
        f.cparam[1] = int32_t(mx | (uint32_t(m.barrier_drain) & 0xFFFFu) << 16);
        f.cparam[2] = int32_t(uint32_t(m.barrier_regen) & 0xFFFFu);
        f.cparam[3] = 0;
    }
}

// Returns true for a form that belongs to machines even when it is then ignored, and false when
// there is no machine work or the kind is not handled. The first switch takes the forms that find
// their machine themselves; the rest share one lookup by mcid and may assume a record.
bool machine_on_form(AbstractNetForm& form) {
    MachineTaskWork* w = machine_task_work();
    if (!w) return false;
    switch (form.kind()) {
    case NetForm_SetMachine::KIND: on_set(*w, static_cast<NetForm_SetMachine&>(form)); return true;
    case NetForm_EnterMachine::KIND: {
        const auto& f = static_cast<NetForm_EnterMachine&>(form);
        if (!relay_is_current(*w, f.pid, f.seq)) return true;  // an answer to an older request
        // A bullet value of 255 stands for no ammo count and becomes -1. Bit 0 of the flag lets
        // the seating count a vehicle boarding score.
        machine_seat_player(*w, uint32_t(f.mcid), f.pid, f.seat, f.bullet == 255 ? -1 : int(f.bullet),
                            (f.flag & 1u) != 0);
        return true;
    }
    case NetForm_BoardMachine::KIND: {
        const auto& f = static_cast<NetForm_BoardMachine&>(form);
        const int p = f.pid_;
        if (!player_ok(p)) return true;
        // The timer restarts with every boarding form of a valid player, also when the seat turns
        // out to be unchanged or the answer outdated.
        w->players[p].board_timer = int(frame_rate() * 10.0f);
        if (w->players[p].key != -1) {
            MachineWork* m = machine_lookup(*w, uint32_t(f.mcid));
            // A player already in this seat is left untouched. Seating again would overwrite the
            // seat's ammo with -1.
            if (m && f.seat >= 0 && f.seat < m->seat_count && m->seats[f.seat].rider == p) return true;
        }
        if (relay_is_current(*w, p, f.seq)) machine_seat_player(*w, uint32_t(f.mcid), p, f.seat, -1, false);
        return true;
    }
    case NetForm_LeaveMachine::KIND: {
        const auto& f = static_cast<NetForm_LeaveMachine&>(form);
        // A player of this cabinet was already unseated by machine_leave_rec when the leave form
        // was sent. Obeying the relay as well could throw out a player who has boarded again
        // since.
        if (!controlled_here(f.pid)) machine_unseat_player(*w, uint32_t(f.mcid), f.pid);
        return true;
    }
    case NetForm_RepairEvent::KIND: {
        const auto& f = static_cast<NetForm_RepairEvent&>(form);
        if (f.kind_ != 1) return true;
        if (MachineWork* m = machine_lookup(*w, f.target)) on_repair_event(*m, f);
        return true;
    }
    default:
        break;
    }
    const int kind = form.kind();
    if (kind < NetForm_SetMachine::KIND || (kind > NetForm_RepairMachine::KIND && kind != NetForm_NotifyMachine::KIND))
        return false;
    int32_t mcid = -1;
    switch (kind) {
    case NetForm_DamageMachine::KIND: mcid = static_cast<NetForm_DamageMachine&>(form).mcid; break;
    case NetForm_UpdateMachine::KIND: mcid = static_cast<NetForm_UpdateMachine&>(form).mcid; break;
    case NetForm_UpdateMachineSeat::KIND: mcid = static_cast<NetForm_UpdateMachineSeat&>(form).mcid; break;
    case NetForm_MachineStatus::KIND: mcid = static_cast<NetForm_MachineStatus&>(form).mcid; break;
    case NetForm_RepairMachine::KIND: mcid = static_cast<NetForm_RepairMachine&>(form).mcid; break;
    case NetForm_NotifyMachine::KIND: mcid = static_cast<NetForm_NotifyMachine&>(form).mcid; break;
    // A kind inside the accepted range but without a case here is reported as not handled.
    default: return false;
    }
    MachineWork* m = machine_lookup(*w, uint32_t(mcid));
    if (!m) return true;  // unknown machine: ignored
    switch (kind) {
    case NetForm_DamageMachine::KIND: on_damage(*w, *m, static_cast<NetForm_DamageMachine&>(form)); break;
    case NetForm_UpdateMachine::KIND: on_update(*m, static_cast<NetForm_UpdateMachine&>(form)); break;
    case NetForm_UpdateMachineSeat::KIND: {
        const auto& f = static_cast<NetForm_UpdateMachineSeat&>(form);
        // Aims of players on this cabinet are set here, so the relayed copy is dropped.
        if (controlled_here(f.pid) || f.seat < 0 || f.seat >= m->seat_count || f.seat >= MACHINE_SEATS) break;
        if (std::isfinite(f.rot[0]) && std::isfinite(f.rot[1]))
            m->seats[f.seat].aim[0] = f.rot[0], m->seats[f.seat].aim[1] = f.rot[1];
        break;
    }
    case NetForm_MachineStatus::KIND: on_status(*w, *m, static_cast<NetForm_MachineStatus&>(form)); break;
    case NetForm_RepairMachine::KIND: on_repair(*m, static_cast<NetForm_RepairMachine&>(form)); break;
    case NetForm_NotifyMachine::KIND: {
        const auto& f = static_cast<NetForm_NotifyMachine&>(form);
        if ((uint32_t(f.cparam[0]) & 0xFFu) == 1u) apply_barrier_state(*m, f.cparam);
        break;
    }
    default: break;
    }
    // A repair pod at a control point takes its point's team.
    if ((kind == NetForm_UpdateMachine::KIND || kind == NetForm_MachineStatus::KIND) && m->cls == 0)
        ctpt_pod_on_machine_update(m->key);
    return true;
}

// Machines go first and riders second, because a boarding names its machine by key. The return
// value is the number of machines, not of forms handed over.
int machine_hand_to_server() {
    MachineTaskWork* w = machine_task_work();
    if (!w) return 0;
    for (const MachineWork& m : w->list->records) {
        NetForm_SetMachine s;
        machine_fill_set_form(m, s);
        NetForm_MachineStatus st;
        st.mcid = int32_t(m.key);
        put3(st.pos, m.pos);
        put3(st.rot, m.rot);
        put3(st.spd, m.speed);
        st.vital = m.life;
        for (int i = 0; i < MACHINE_SEATS; ++i) {
            st.seat[i] = -1;  // the riders follow as boardings
            st.seat_rot[i][0] = m.seats[i].aim[0];
            st.seat_rot[i][1] = m.seats[i].aim[1];
        }
        st.team = -1;
        host_machine(s, st);
    }
    for (int p = 0; p < MACHINE_PLAYERS; ++p) {
        const int32_t key = w->players[p].key;
        // Only riders controlled by this cabinet are handed over.
        if (key == -1 || !controlled_here(p)) continue;
        const int seat = machine_get_seat_of(p, uint32_t(key));
        if (seat < 0) continue;
        NetForm_BoardMachine b;
        b.mcid = key;
        b.seat = int8_t(seat);
        b.pid_ = int8_t(p);
        host_board(b);
    }
    return w->count;
}
