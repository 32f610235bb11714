// Machines: the table, set-up, seat grants (first come, first served; a player
// may take a bot's seat where the machine allows it), leaving, repair and the
// charge cycle of charge machines; the battle mode's machine handlers and the
// damage players deal to control points.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"
#include "netform/packing.h"

namespace gsm {
namespace {

// Seconds between notices when only charge or cool-down has moved. A machine going into or out of
// use is reported without this wait.
constexpr float kNotifyInterval = 0.25f;

// place_valid must come first: an empty seat holds -1, which must not index players.
bool seat_holder_is_bot(GsmBattle& b, int pid) { return place_valid(pid) && b.player_is_bot(b.players[pid]); }

}  // namespace

ServerMachine* machine_find(GsmBattle& b, int32_t id) {
    for (ServerMachine& m : b.machines)
        if (m.id == id) return &m;
    return nullptr;
}

ServerMachine* machine_find_for_team(GsmBattle& b, int32_t id, int team) {
    ServerMachine* m = machine_find(b, id);
    // A machine with team -1 is open to both sides; otherwise only its own team finds it.
    return m && (m->team == -1 || m->team == team) ? m : nullptr;
}

// Creates a machine or resets a known one, which keeps its serial. Returns null only if a new id
// meets a full table. The returned pointer lasts until the table grows, since adding a machine may
// move the others.
ServerMachine* machine_set(GsmBattle& b, const NetForm_SetMachine& s, bool announce) {
    ServerMachine* m = machine_find(b, s.mcid);
    const bool existed = m != nullptr;
    if (!m) {
        if (b.machines.size() >= kFieldTableMax) {
            log_print(11, "game server: machine table full, id %08x refused\n", unsigned(s.mcid));
            return nullptr;
        }
        b.machines.emplace_back();
        m = &b.machines.back();
        m->serial = b.next_serial++;
    }
    const float vital = std::max(0.0f, finite_or_zero(s.vital));
    m->id = s.mcid;
    m->vital = m->max_vital = vital;
    // Limited to 0..kSeatMax because seat_count bounds the loops and index checks on the fixed
    // seats array.
    m->seat_count = int8_t(std::min<int>(std::max<int>(s.nb_seat, 0), kSeatMax));
    m->team = s.team;
    m->cflag = 0;
    for (int i = 0; i < 3; ++i) {
        m->pos[i] = finite_or_zero(s.pos[i]);
        m->rot[i] = finite_or_zero(s.rot[i]);
    }
    // Places seated in the old set-up no longer sit here.
    for (MachineSeat& seat : m->seats) {
        // A player's board_id is cleared only if it still names this machine, so somebody who has
        // moved to another one keeps that seat.
        if (place_valid(seat.pid) && b.players[seat.pid].board_id == m->id) b.players[seat.pid].board_id = -1;
        seat = MachineSeat();
    }
    // Bit 0x02 wins over 0x01, so 3 gives priority 2. machine_board only asks whether the value is
    // non-zero.
    m->seat_priority = (s.sflag & 0x02) ? 2 : ((s.sflag & 0x01) ? 1 : 0);
    m->first_board = true;
    if (existed) {
        m->repair.damage_hold = 0.0f;
        // Runs one repair step with no time passing, after the damage hold is cleared and before
        // new settings replace the old. The returned vital is dropped, so the fresh value stands.
        // frame_sec belongs to the whole battle and must be restored.
        const float keep = b.frame_sec;
        b.frame_sec = 0.0f;
        repair_step(b, m->repair, m->vital);
        b.frame_sec = keep;
    }
    repair_configure(m->repair, m->max_vital, float(s.revive_auto_intvl), m->id, 1, float(s.revive_vital_ratio),
                     float(s.revive_charge_time));
    // cparam bytes (byte k = bits 8*(k%4) of word k/4, 16-bit values low byte
    // first): class (byte 0), cool-down seconds (byte 2), charge maximum (4-5),
    // consumption (6-7), charge rate (8-9).
    const uint32_t w0 = uint32_t(s.cparam[0]), w1 = uint32_t(s.cparam[1]), w2 = uint32_t(s.cparam[2]);
    m->machine_class = int32_t(w0 & 0xFFu);
    if (m->machine_class == 1) {
        m->in_use = 0;
        // The low half of the word is the maximum and the high half the consumption: 0x000A0064
        // gives 100 and 10. The machine starts full, unused and without cool-down.
        m->charge_max = uint16_t(w1);
        m->charge = float(m->charge_max);
        m->cooldown_time = uint8_t(w0 >> 16);
        m->cooldown = 0.0f;
        m->consume_rate = uint16_t(w1 >> 16);
        m->charge_rate = uint16_t(w2);
        m->notify_timer = 0.0f;
    }
    // Comes last so that the status form shows the finished set-up, with its seats emptied and its
    // charge full.
    if (announce) {
        NetForm_MachineStatus st = machine_status_form(*m);
        field_emit(st);
    }
    battle_log_write(b.battle_log, BTLG_MACHINE, "(set) id=%08x\n", unsigned(m->id));
    return m;
}

int machine_board(GsmBattle& b, int s, int p, int32_t id, int32_t bullets, bool* first) {
    if (first) *first = false;
    if (!place_valid(p)) return -1;
    const int T = b.player_team(b.players[p]);
    if (T != 0 && T != 1) return -1;
    // Solo battles ignore the machine's team; in other kinds a machine held by the enemy counts as
    // not found.
    ServerMachine* m = gs_get_game_rule().battle_kind == kBattleKindSolo ? machine_find(b, id) : machine_find_for_team(b, id, T);
    if (!m) return -1;
    int cur = -1;
    // Finds the seat p already has in this same machine. It serves as the fallback if the
    // requested seat can't be granted.
    if (b.players[p].board_id != -1)
        for (int k = 0; k < m->seat_count; ++k)
            if (m->seats[k].pid == p) {
                cur = k;
                break;
            }
    if (!(m->vital > 0.0f)) return -1;
    const bool p_bot = b.player_is_bot(b.players[p]);
    int res = -1;
    // A named seat is granted if it is empty, or if a bot holds it, the machine has a seat
    // priority and the asker is not a bot. Otherwise p keeps its present seat, or is refused when
    // cur is -1.
    if (s >= 0 && s < m->seat_count) {
        const MachineSeat& st = m->seats[s];
        if (st.pid == -1) res = s;
        else if (m->seat_priority != 0 && seat_holder_is_bot(b, st.pid) && !p_bot) res = s;
        else res = cur;
    } else {
        // Without a usable seat number the lowest suitable seat wins, so a bot's seat 0 is taken
        // before an empty seat 1 if priority allows. A player already seated here stays put.
        for (int k = 0; k < m->seat_count; ++k) {
            const int holder = m->seats[k].pid;
            if (holder == -1 || (m->seat_priority != 0 && !p_bot && seat_holder_is_bot(b, holder))) {
                res = k;
                break;
            }
        }
        if (cur != -1) res = cur;
    }
    if (res < 0) return -1;
    const int holder = m->seats[res].pid;
    // The old holder leaves before the seat is rewritten, and its own param is passed so that the
    // seat keeps its bullets. If the holder is p itself, this clears board_id and the next line
    // does nothing.
    if (holder != -1) machine_leave(b, m->seats[res].param, holder, id);
    // Takes p off the machine it was on, which may be another one; the bullets are stored in the
    // seat it leaves.
    if (b.players[p].board_id != -1) machine_leave(b, bullets, p, b.players[p].board_id);
    m->seats[res].pid = int8_t(p);
    // Must follow both machine_leave calls, because leaving the last seat resets the team to -1.
    m->team = int8_t(T);
    // True for the first boarding since machine_set, whoever boards; later boardings report false.
    if (m->first_board) {
        if (first) *first = true;
        m->first_board = false;
    }
    ++m->board_count;
    b.players[p].board_id = id;
    battle_log_write(b.battle_log, BTLG_MACHINE, "(board) pid=%d id=%08x board=%d, team=%d\n", p, unsigned(id),
                     int(m->board_count), int(m->team));
    return res;
}

bool machine_leave(GsmBattle& b, int32_t bullets, int p, int32_t id) {
    ServerMachine* m = machine_find(b, id);
    if (!m || !place_valid(p)) return false;
    bool any = false;
    for (int k = 0; k < kSeatMax; ++k) {
        MachineSeat& st = m->seats[k];
        if (st.pid == p) {
            st.pid = -1;
            // The unsigned cast lets through only 0 to 254. Both -1 and 255 leave the stored
            // bullets as they were.
            if (uint32_t(bullets) <= 254u) st.param = bullets;
        }
        if (k < m->seat_count && st.pid != -1) any = true;
    }
    // The last one out makes the machine neutral, so either team can board it next.
    if (!any) m->team = -1;
    // Counts down only if the player was recorded as aboard, and not below zero, so a repeated
    // leave does not lower the count twice.
    if (b.players[p].board_id != -1) m->board_count = std::max(0, m->board_count - 1);
    // A leaving player also stops using the machine; a bit left set would keep the charge draining
    // with nobody aboard.
    if (m->machine_class == 1) m->in_use &= ~(1u << p);
    battle_log_write(b.battle_log, BTLG_MACHINE, "(leave) pid=%d id=%08x board=%d, team=%d\n", p, unsigned(id),
                     int(m->board_count), int(m->team));
    b.players[p].board_id = -1;
    return true;
}

NetForm_MachineStatus machine_status_form(const ServerMachine& m) {
    NetForm_MachineStatus f;
    f.mcid = m.id;
    f.vital = m.vital;
    std::memcpy(f.pos, m.pos, sizeof f.pos);
    std::memcpy(f.rot, m.rot, sizeof f.rot);
    std::memcpy(f.spd, m.spd, sizeof f.spd);
    for (int k = 0; k < kSeatMax; ++k) {
        f.seat[k] = m.seats[k].pid;
        f.seat_rot[k][0] = m.seats[k].rot[0];
        f.seat_rot[k][1] = m.seats[k].rot[1];
    }
    f.team = m.team;
    f.cflag = m.cflag;
    if (m.machine_class == 1) {
        // Byte 0 is the class, byte 1 the low eight bits of in_use, and the upper half the charge.
        // With in_use 2 and a charge of 100 the word is 0x00640201.
        f.cparam[0] = int32_t(1u | uint32_t(m.in_use & 0xFFu) << 8 | uint32_t(net_machine_trunc16(m.charge)) << 16);
        // Cool-down travels in sixtieths of a second: 2.5 becomes 150.
        f.cparam[1] = int32_t(net_machine_trunc16(m.cooldown * 60.0f));
        f.cparam[2] = 0;
    }
    f.cparam[3] = m.vital > 0.0f ? 0 : int32_t(m.destroy_time);
    return f;
}

int send_machine_status_one(const ServerMachine& m, int d) {
    NetForm_MachineStatus f = machine_status_form(m);
    field_route(d, f, pid_for(d));
    return 1;
}

void send_machine_status(GsmBattle& b, int d) {
    for (const ServerMachine& m : b.machines) send_machine_status_one(m, d);
}

void machine_step(GsmBattle& b) {
    for (ServerMachine& m : b.machines) {
        m.vital = repair_step(b, m.repair, m.vital);
        if (m.machine_class == 1) machine_charge_step(b, m, b.frame_sec);
    }
}

bool machine_charge_step(GsmBattle&, ServerMachine& m, float dt) {
    if (m.machine_class != 1) return false;
    // in_use has one bit per place, but the drain depends only on whether any bit is set: two
    // users consume no faster than one. Cool-down and recharge stand still while the machine is in
    // use.
    if (m.in_use != 0) {
        if (m.charge > 0.0f) machine_consume(m, dt * float(m.consume_rate));
    } else if (m.cooldown > 0.0f) {
        m.cooldown -= dt;
        // The end of a cool-down fills the charge at once; the gradual recharge below is for a
        // machine that was not run empty. Raising notify_timer to the interval makes the notice go
        // out in this same step.
        if (m.cooldown <= 0.0f) {
            m.cooldown = 0.0f;
            m.charge = float(m.charge_max);
            m.notify_timer = kNotifyInterval;
        }
    } else if (m.charge < float(m.charge_max)) {
        m.charge += dt * float(m.charge_rate);
        if (m.charge >= float(m.charge_max)) {
            m.charge = float(m.charge_max);
            m.notify_timer = kNotifyInterval;
        }
    }
    m.notify_timer += dt;
    // Compares used with unused, not the masks, so a second user joining is no change.
    const bool use_changed = (m.in_use != 0) != (m.last_in_use != 0);
    const bool value_changed = m.notify_timer >= kNotifyInterval && (m.charge != m.last_charge || m.cooldown != m.last_cooldown);
    if (!use_changed && !value_changed) return false;
    NetForm_NotifyMachine f;
    net_machine_state(f, m.id, m.vital, m.in_use != 0, m.charge, m.cooldown);
    field_emit(f);
    // Remembers what was just sent; the next step compares against these values, so an idle
    // machine stays quiet.
    m.notify_timer = 0.0f;
    m.last_in_use = m.in_use;
    m.last_charge = m.charge;
    m.last_cooldown = m.cooldown;
    m.last_notify_timer = m.notify_timer;
    return true;
}

bool machine_consume(ServerMachine& m, float a) {
    // Zero, negative and NaN amounts are refused, so a request can't add charge.
    if (m.machine_class != 1 || !(a > 0.0f)) return false;
    m.charge -= a;
    if (m.charge <= 0.0f) {
        m.charge = 0.0f;
        // Running empty throws out all users and starts the cool-down. With a cooldown_time of 0
        // the machine goes straight to the gradual recharge.
        m.in_use = 0;
        m.cooldown = float(m.cooldown_time);
    }
    return true;
}

// ---- handlers ----

bool GsmBattle::on_SetMachine(NetSource s, NetForm_SetMachine& f) {
    if (!from_room_member(s, f)) return false;
    machine_set(*this, f, true);
    return true;
}

bool GsmBattle::on_EnterMachine(NetSource s, NetForm_EnterMachine& f) {
    if (!from_owner(s, f)) return false;
    bool first = false;
    // A refused request is still answered, with seat -1 and 255 bullets, so the asking station
    // learns the outcome.
    const int seat = machine_board(*this, f.seat, f.pid, f.mcid, int32_t(f.bullet), &first);
    NetForm_EnterMachine a;
    a.mcid = f.mcid;
    a.seat = int8_t(seat);
    a.seq = f.seq;
    const ServerMachine* m = machine_find(*this, f.mcid);
    a.bullet = m && seat >= 0 ? uint8_t(m->seats[seat].param) : 255;
    a.flag = first ? 1 : 0;
    field_answer(a, f);
    return true;
}

bool GsmBattle::on_BoardMachine(NetSource, NetForm_BoardMachine&) { return true; }

bool GsmBattle::on_LeaveMachine(NetSource s, NetForm_LeaveMachine& f) {
    if (!from_owner(s, f)) return false;
    machine_leave(*this, int32_t(f.bullet), f.pid, f.mcid);
    field_relay(f);
    return true;
}

bool GsmBattle::on_DamageMachine(NetSource s, NetForm_DamageMachine& f) {
    if (!from_room_member(s, f)) return false;
    ServerMachine* m = machine_find(*this, f.mcid);
    if (!m || !(m->vital > 0.0f)) return false;
    // Each hit restarts the hold at its full time rather than adding to it.
    m->repair.damage_hold = m->repair.damage_hold_time;
    const float d = std::max(0.0f, finite_or_zero(f.damage));
    if (m->vital - d <= 0.0f)
        battle_log_write(battle_log, BTLG_MACHINE, "(destroy) id=%08x pid=%d\n", unsigned(m->id), int(f.pid));
    m->vital = std::max(0.0f, m->vital - d);
    NetForm_DamageMachine c = f;
    c.vital = round_vital(m->vital);
    // Reached once per destruction, because a machine without vital is turned away above. The
    // status form sends this time while the machine is down.
    if (!(m->vital > 0.0f)) m->destroy_time = field_now();
    field_relay(c);
    return true;
}

bool GsmBattle::on_UpdateMachine(NetSource s, NetForm_UpdateMachine& f) {
    if (!from_room_member(s, f)) return false;
    ServerMachine* m = machine_find(*this, f.mcid);
    if (!m) return false;
    for (int i = 0; i < 3; ++i) {
        m->pos[i] = finite_or_zero(f.pos[i]);
        m->rot[i] = finite_or_zero(f.rot[i]);
        m->spd[i] = finite_or_zero(f.spd[i]);
    }
    m->cflag = f.cflag;
    NetForm_UpdateMachine c = f;
    if (m->machine_class == 1) {
        const uint32_t w1 = uint32_t(c.cparam[1]);
        // Puts the server's charge state in place of the reporter's. Unlike the status form, byte
        // 1 here is just 0 or 1. The upper half of word 1 stays as reported.
        c.cparam[0] = int32_t(1u | uint32_t(m->in_use != 0 ? 1 : 0) << 8 | uint32_t(net_machine_trunc16(m->charge)) << 16);
        c.cparam[1] = int32_t((w1 & 0xFFFF0000u) | net_machine_trunc16(m->cooldown * 60.0f));
        // This relay already carries the current state, so it counts as a notice and
        // machine_charge_step does not repeat it.
        m->notify_timer = 0.0f;
        m->last_in_use = m->in_use;
        m->last_charge = m->charge;
        m->last_cooldown = m->cooldown;
    }
    field_relay(c);
    return true;
}

bool GsmBattle::on_UpdateMachineSeat(NetSource s, NetForm_UpdateMachineSeat& f) {
    if (!from_room_member(s, f)) return false;
    ServerMachine* m = machine_find(*this, f.mcid);
    if (!m || f.seat < 0 || f.seat >= m->seat_count) return false;
    m->seats[f.seat].rot[0] = finite_or_zero(f.rot[0]);
    m->seats[f.seat].rot[1] = finite_or_zero(f.rot[1]);
    field_relay(f);
    return true;
}

bool GsmBattle::on_NotifyMachine(NetSource s, NetForm_NotifyMachine& f) {
    if (!from_room_member(s, f)) return false;
    ServerMachine* m = machine_find(*this, f.mcid);
    if (!m) return false;
    if (m->machine_class != 1) return true;
    // Request 0 ends use, 1 starts it and 2 consumes charge. The first two change the bit of
    // f.pid, 4 for place 2, so they must come from that player's station; consumption needs only a
    // room member.
    switch (net_machine_request(f)) {
        case 0:
            if (place_valid(f.pid) && from_owner(s, f)) m->in_use &= ~(1u << f.pid);
            break;
        case 1:
            if (place_valid(f.pid) && from_owner(s, f)) m->in_use |= 1u << f.pid;
            break;
        case 2: machine_consume(*m, finite_or_zero(net_machine_consumed(f))); break;
        default: break;
    }
    return true;
}

bool GsmBattle::on_DamageControlPoint(NetSource s, NetForm_DamageControlPoint& f) {
    if (!from_room_member(s, f)) return false;
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (f.cpid < 0 || size_t(f.cpid) >= control_points.size()) return false;
    ControlPointRecord& cp = control_points[size_t(f.cpid)];
    const int side = core_side(*this, cp);
    float d = std::max(0.0f, finite_or_zero(f.damage));
    // In coop battles the damage to the enemy team's core is scaled by the boss's ap_ratio: 100 at
    // 0.5 counts as 50. A negative ratio counts as 0.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop && core_of(*this, enemy_state.enemy_team) == &cp)
        d *= std::max(0.0f, finite_or_zero(enemy_state.boss.ap_ratio));
    // Events are raised only while the point still has vital. Event 0 marks any hit and event 1
    // the first, which is why attacked_once is set after the tests.
    if (cp.vital > 0.0f) {
        cp.hit_events[0] = true;
        if (!cp.attacked_once) cp.hit_events[1] = true;
        if ((cp.attr & 0x10) && (side == 0 || side == 1)) {
            const ControlPointRecord* other = core_of(*this, side == 0 ? 1 : 0);
            // Event 2 marks a hit on one side's core while the other side's core is still
            // untouched.
            if (other && !other->attacked_once) cp.hit_events[2] = true;
        }
        cp.attacked_once = true;
    }
    cp.vital = std::max(0.0f, cp.vital - d);
    cp.shield = std::max(0.0f, cp.shield - std::max(0.0f, finite_or_zero(f.shield_damage)));
    // The team's vital is the core's remaining share: 300 of 1200 gives 0.25. The test on
    // core_vital also prevents a division by zero.
    if ((cp.attr & 0x10) && (side == 0 || side == 1) && cp_params.core_vital > 0)
        teams[side].vital = cp.vital / float(cp_params.core_vital);
    battle_log_write(battle_log, BTLG_CORED, "%c:%f/%f/%d (atk)\n", side == 0 ? 'E' : 'G', double(d), double(cp.vital),
                     int(cp_params.core_vital));
    return true;
}

}  // namespace gsm
