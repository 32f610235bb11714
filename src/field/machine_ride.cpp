// Entering, riding and leaving machines: the requests a cabinet sends for the players it
// controls (each advancing the player's 8-bit request sequence), the seats the game
// server grants, local unseating, availability, reach and the search for the machine a
// player can enter.
#include <algorithm>
#include <cmath>

#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "core/gamerule.h"
#include "field/machine_internal.h"
#include "netform/forms.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "model/colworld.h"
#include "score/score_events.h"

using namespace machine_detail;

bool seq_not_older(uint8_t a, uint8_t b) {
    // The signed 8-bit distance: 0..127 ahead is newer (or the same), 128..255 ahead
    // means a has fallen behind b. The original called a value 128 or more above b newer.
    return int8_t(uint8_t(a - b)) >= 0;
}

int machine_ammo_encode(int capacity, int count) {
    // 255 is kept for an unknown count, so real counts stop at 254.
    if (count < 0) return 255;
    // Large capacities are stored in steps. A capacity of 600 gives a step of 3, so 500 is stored
    // as 166 and decoded as 498. The loss is always less than one step.
    if (capacity > 254) count /= capacity / 255 + 1;
    return std::min(count, 254);
}

int machine_ammo_decode(int capacity, int stored) {
    // Both -1 and 255 mean unknown, so a value taken from the form byte and one kept as an int
    // decode alike.
    if (stored < 0 || stored > 254) return -1;
    if (capacity > 254) return stored * (capacity / 255 + 1);
    return stored;
}

namespace {

MachineWork* rec(MachineTaskWork& w, uint32_t key) { return machine_lookup(w, key); }

int seat_of(const MachineWork& m, int player) {
    for (int i = 0; i < MACHINE_SEATS; ++i)
        if (m.seats[i].rider == player) return i;
    return -1;
}

// Call this after copying e.seq into the form, since it advances the number. While a request is
// pending, seq_at_request stays at the first one: with requests 7 and 8 sent, answers to either
// pass relay_is_current.
void sequence_step(MachinePlayerEntry& e) {
    if (!e.pending) e.seq_at_request = e.seq;
    ++e.seq;
    e.pending = 1;
}

}  // namespace

bool machine_request_enter(MachineTaskWork& w, uint32_t key, int player) {
    MachineWork* m = rec(w, key);
    // Written as a negated comparison so that a NaN life also refuses the request.
    if (!m || !player_ok(player) || !(m->life > 0)) return false;
    MachinePlayerEntry& e = w.players[player];
    // Leaving comes first, so its form goes out before the enter form. It also advances the
    // sequence and clears pending, which makes the new request the oldest one still accepted.
    if (e.key != -1 && uint32_t(e.key) != key) machine_leave_rec(w, uint32_t(e.key), player);
    if (controlled_here(player)) {
        NetForm_EnterMachine f;
        f.mcid = int32_t(key);
        // No particular seat is asked for; the seat comes with the server's answer.
        f.seat = -1;
        f.seq = e.seq;
        f.bullet = 255;
        f.flag = 0;
        send_form(f, player);
    }
    sequence_step(e);
    return true;
}

// Only asks: the player keeps the present seat until the server's answer reaches
// machine_seat_player.
bool machine_request_seat(MachineTaskWork& w, uint32_t key, int player, int seat) {
    MachineWork* m = rec(w, key);
    if (!m || !player_ok(player)) return false;
    MachinePlayerEntry& e = w.players[player];
    if (controlled_here(player)) {
        // The ammo of the present seat goes along with the request. An unknown count of -1 becomes
        // 255 through the mask.
        int bullet = 255;
        if (e.key != -1)
            if (MachineWork* cur = rec(w, uint32_t(e.key)))
                if (const int s = seat_of(*cur, player); s >= 0) bullet = cur->seats[s].ammo & 0xFF;
        NetForm_EnterMachine f;
        f.mcid = int32_t(key);
        f.seat = int8_t(seat);
        f.seq = e.seq;
        f.bullet = uint8_t(bullet);
        f.flag = 0;
        send_form(f, player);
    }
    sequence_step(e);
    return true;
}

bool machine_seat_player(MachineTaskWork& w, uint32_t key, int player, int seat, int ammo, bool notice) {
    MachineWork* m = rec(w, key);
    // Seats beyond the machine's seat count are refused too (the original checked only
    // the sign, so a seat of 16 or more wrote past the seat table).
    if (!m || !player_ok(player) || seat < 0 || seat >= m->seat_count || seat >= MACHINE_SEATS) return false;
    MachinePlayerEntry& e = w.players[player];
    // Leaving the other machine corrects its rider count and team, and resets e.key so that the
    // player is counted as new here.
    if (e.key != -1 && uint32_t(e.key) != key) machine_unseat_player(w, uint32_t(e.key), player);
    // The player's own seats are cleared before the holder is read. Otherwise a repeated grant of
    // the same seat would find the player as holder and unseat them.
    for (MachineSeat& s : m->seats)
        if (s.rider == player) s.rider = -1;
    const int holder = m->seats[seat].rider;
    if (holder != -1) machine_unseat_player(w, key, holder);
    m->seats[seat].rider = int8_t(player);
    m->seats[seat].ammo = ammo;
    // Has to follow the removal of the holder, because unseating the last rider sets the team to
    // -1.
    if (!(m->flags & MF_FIXED_TEAM)) m->team = team_of(player);
    // On a seat change within the machine e.key already names it, so the rider is not counted
    // twice.
    if (e.key == -1) ++m->rider_count;
    e.key = int32_t(key);
    e.board_timer = int(frame_rate() * 10.0f);
    if (controlled_here(player) && notice && m->cls == 2) count_score_vehicle_boarding(player, key);
    return true;
}

bool machine_unseat_player(MachineTaskWork& w, uint32_t key, int player) {
    MachineWork* m = rec(w, key);
    if (!m || !player_ok(player)) return false;
    for (MachineSeat& s : m->seats)
        if (s.rider == player) s.rider = -1;
    MachinePlayerEntry& e = w.players[player];
    // The key is tested so that unseating a player who rides nothing does not lower the count.
    if (e.key != -1) m->rider_count = std::max(0, m->rider_count - 1);
    if (!(m->flags & MF_FIXED_TEAM) && m->rider_count < 1) m->team = -1;
    e.key = -1;
    e.pending = 0;
    return true;
}

bool machine_leave_rec(MachineTaskWork& w, uint32_t key, int player) {
    MachineWork* m = rec(w, key);
    if (!m || !player_ok(player)) return false;
    MachinePlayerEntry& e = w.players[player];
    // Read before unseating, which clears the key; the same holds for the seat and the ammo it
    // carries.
    const bool named = e.key != -1;
    const int seat = seat_of(*m, player);
    const bool here = controlled_here(player);
    // When the rider of seat 0 leaves, a raised barrier is lowered first, while that player is
    // still seated.
    if (here && seat == 0 && m->has_barrier && m->barrier_up) machine_request_barrier(*m, false);
    const int carried = seat >= 0 ? m->seats[seat].ammo : -1;
    if (!machine_unseat_player(w, key, player)) return false;
    if (here && named) {
        NetForm_LeaveMachine f;
        f.mcid = int32_t(key);
        f.bullet = uint8_t(carried < 0 || carried > 255 ? 255 : carried);
        send_form(f, player);
    }
    // Moves the limit past all earlier requests. If a request went out as 7, leaving sets the
    // limit to 8, so a late answer to 7 counts as older and cannot put the player back.
    e.seq_at_request = e.seq;
    ++e.seq;
    return true;
}

// Takes back a request that has not led to a seat yet. The sequence moves as in leaving, so a
// grant already on its way is refused.
bool machine_withdraw_rec(MachineTaskWork& w, uint32_t key, int player) {
    MachineWork* m = rec(w, key);
    if (!m || !player_ok(player)) return false;
    MachinePlayerEntry& e = w.players[player];
    if (e.key != -1) return false;  // seated: that is leaving
    if (controlled_here(player)) {
        NetForm_LeaveMachine f;
        f.mcid = int32_t(key);
        f.bullet = 255;
        send_form(f, player);
    }
    e.seq_at_request = e.seq;
    ++e.seq;
    e.pending = 0;
    return true;
}

void machine_enter(uint32_t key, int player) {
    if (MachineTaskWork* w = machine_task_work()) machine_request_enter(*w, key, player);
}
void machine_change_seat(uint32_t key, int player, int seat) {
    if (MachineTaskWork* w = machine_task_work()) machine_request_seat(*w, key, player, seat);
}
void machine_leave(uint32_t key, int player) {
    if (MachineTaskWork* w = machine_task_work()) machine_leave_rec(*w, key, player);
}
void machine_withdraw(uint32_t key, int player) {
    if (MachineTaskWork* w = machine_task_work()) machine_withdraw_rec(*w, key, player);
}

bool machine_is_available(uint32_t key, int player) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    int n = 0, first = -1;
    bool cpu_rider = false;
    for (int i = 0; i < m->seat_count && i < MACHINE_SEATS; ++i) {
        const int r = m->seats[i].rider;
        if (r == -1) continue;
        ++n;
        if (first == -1) first = r;
        cpu_rider |= is_player_cpu(r);
    }
    if (n >= m->seat_count) {
        // A full machine is open only with a takeover flag, and then only to a human player when a
        // CPU player sits in it.
        if (!(m->flags & (MF_TAKEOVER_A | MF_TAKEOVER_B))) return false;
        if (is_player_cpu(player) || !cpu_rider) return false;
    }
    const int t = team_of(player);
    // Vehicles go by the team of their first rider, so an empty one is open to both sides. Pods go
    // by their own team, except under the solo rule.
    if (m->cls != 0) return first == -1 || team_of(first) == t;
    GameRuleRecord r{};
    get_game_rule(&r);
    return m->team == t || r.battle_kind == kBattleKindSolo;
}

bool machine_in_reach(const Vec3& pos, const MachineWork& m) {
    // A machine cannot be reached during its first second, counted in frames of age.
    if ((m.flags & MF_INACTIVE) || float(m.age) < frame_rate() || !(m.life > 0)) return false;
    if (m.cls == 0) {
        // The distance is squared, so the limit is 5 units.
        if (point_dist_sq(&pos, &m.pos) > 25.0f) return false;
        Mat4 frame;
        mat_identity(frame);
        mat_translate(frame, m.pos.x, m.pos.y, m.pos.z);
        mat_rot_yxz(frame, m.rot.x, m.rot.y, m.rot.z);
        Vec3 top;
        // The sight line ends 2 units above the pod's origin along its own up axis, so a tilted
        // pod moves the end point.
        mat_transform_point(frame, {0, 2, 0}, top);
        if (!colworld()) return true;
        ColIgnoreList l;
        // The pod itself is ignored, or its own body could block the line. This must be set before
        // the query runs.
        l.items[l.count++] = {m.key, 0};
        colquery_set_ignore_list(&l);
        colquery_set_default_flags(0x60020u, 0);
        return !colquery_line_any({{pos.x, pos.y + 1.5f, pos.z}, 0.0f, top});
    }
    if (m.cls == 1 || m.cls == 2) return vehicle_reach_check(m.key, pos, 0.5f);
    return false;
}

int32_t machine_find_enterable(int player) {
    MachineTaskWork* w = machine_task_work();
    if (!w || !player_ok(player)) return -1;
    Vec3 pos;
    if (!get_player_position(player, pos)) return -1;
    const int32_t in = w->players[player].key;
    // Types 5 and 9 are tried first and win over any other type in reach. Within a pass the list
    // order decides, not the distance. Team and free seats are not tested here;
    // machine_is_available does that.
    for (int pass = 0; pass < 2; ++pass) {
        for (const MachineWork& m : w->list->records) {
            const bool big = m.type == 5 || m.type == 9;
            if ((pass == 0) != big || m.type > 10) continue;
            if (int32_t(m.key) == in) continue;
            if (machine_in_reach(pos, m)) return int32_t(m.key);
        }
    }
    return -1;
}

int32_t machine_pick(const Vec3& from, const Vec3& dir, Vec3& point) {
    if (!machine_task_work() || !colworld()) return -1;
    Vec3 d = dir;
    // Normalising makes the ray 400 units long whatever the length of dir, and refuses a direction
    // of almost zero.
    if (vec_normalize(d) < 1e-5f) return -1;
    ColSegment seg{from, 0.0f, vec3_add(from, vec3_scale(d, 400.0f))};
    ColHit h{};
    if (!colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return -1;
    // Only owners tagged as machines count, so a wall that is hit gives -1. point is written only
    // when a machine is found.
    if ((h.owner >> 28) != 1u) return -1;
    point = h.point;
    return int32_t(h.owner);
}
