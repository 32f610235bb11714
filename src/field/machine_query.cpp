// Machine queries for the player code, the HUD and map, arms and bullets, the bots, the
// stage objects and the vehicles: by player, by key and by (key, record) reference.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "field/machine_internal.h"
#include "gamenet/net_session.h"
#include "stgobj/stgobj.h"

using namespace machine_detail;

namespace {

constexpr float kPi = 3.14159265f;

// The stored pointer is used without looking the key up again, so a reference must not outlive its
// record. Records sit in a std::list, where adding others does not move them. Once the machine
// work is gone the result is null and the getters return their defaults.
const MachineWork* rec_of(const MachineRef& h) {
    return machine_task_work() ? static_cast<const MachineWork*>(h.record) : nullptr;
}
MachineWork* rec_edit(const MachineRef& h) { return machine_task_work() ? static_cast<MachineWork*>(h.record) : nullptr; }

// Capacity of an arms id: the rounds of a magazine times the magazines carried.
int arms_capacity(int arms) {
    const ArmsRecord& r = get_arms_record(arms, false);
    // The loaded magazine counts in addition to the spares: 30 rounds and 4 spares give 150.
    // Negative table values count as zero, so the capacity is never below zero.
    return std::max(0, r.mag_size) * (1 + std::max(0, r.spare_mags));
}

}  // namespace

// -1 covers a player outside every machine, an invalid player number and the time without machine
// work.
int32_t machine_of_player(int player) {
    MachineTaskWork* w = machine_task_work();
    return w && player_ok(player) ? w->players[player].key : -1;
}

int machine_board_timer(int player) {
    MachineTaskWork* w = machine_task_work();
    return w && player_ok(player) ? w->players[player].board_timer : 0;
}

MachineWork* machine_find_record(uint32_t key) {
    MachineTaskWork* w = machine_task_work();
    return w ? machine_lookup(*w, key) : nullptr;
}

// Gives the reference that the by-reference getters below take. out is written only on success.
bool machine_find(uint32_t key, MachineRef& out) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    out = MachineRef{key, m};
    return true;
}

bool machine_set_team(uint32_t key, int team) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    // Writes the team without looking at MF_FIXED_TEAM. Without that flag, the next boarding or
    // the last rider leaving replaces the value.
    m->team = team;
    return true;
}

bool machine_get_team_by_key(uint32_t key, int& out) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    out = m->team;
    return true;
}

int machine_get_seat_of(int player, uint32_t key) {
    MachineWork* m = machine_find_record(key);
    // Empty seats hold -1, so a search for player -1 would match the first empty seat; it is
    // refused beforehand.
    if (!m || player == -1) return -1;
    for (int i = 0; i < MACHINE_SEATS; ++i)
        if (m->seats[i].rider == player) return i;
    return -1;
}

// -1 means an empty seat, a seat number out of range or an unknown key; the caller cannot tell
// them apart.
int machine_get_rider(int seat, uint32_t key) {
    MachineWork* m = machine_find_record(key);
    if (!m || seat < 0 || seat >= m->seat_count || seat >= MACHINE_SEATS) return -1;
    return m->seats[seat].rider;
}

// The lowest occupied seat decides, which need not be seat 0.
int machine_get_first_rider(uint32_t key) {
    MachineWork* m = machine_find_record(key);
    if (!m) return -1;
    for (int i = 0; i < m->seat_count && i < MACHINE_SEATS; ++i)
        if (m->seats[i].rider != -1) return m->seats[i].rider;
    return -1;
}

// Counts the seats themselves rather than reading rider_count. An unknown key gives -1 here, while
// the by-reference count gives 0 for a missing record.
int machine_get_rider_count(uint32_t key) {
    MachineWork* m = machine_find_record(key);
    return m ? machine_count_riders_h(MachineRef{key, m}) : -1;
}

int machine_get_seat_count(uint32_t key) {
    MachineWork* m = machine_find_record(key);
    return m ? m->seat_count : -1;
}

int machine_get_count() {
    MachineTaskWork* w = machine_task_work();
    return w ? w->count : 0;
}

// The index follows the order of the record list, and each call walks the list from its start. Use
// machine_list_keys to get many keys at once.
int32_t machine_get_by_index(int n) {
    MachineTaskWork* w = machine_task_work();
    if (!w || n < 0) return -1;
    for (const MachineWork& m : w->list->records)
        if (n-- == 0) return int32_t(m.key);
    return -1;
}

int machine_list_keys(uint32_t* keys, int length) {
    // The original wrote every key when the count was at least the length (overrunning
    // a short array) and nothing when it was below. At most `length` keys go out.
    MachineTaskWork* w = machine_task_work();
    if (!w) return 0;
    int i = 0;
    if (keys)
        for (const MachineWork& m : w->list->records) {
            // Zero or a negative length writes nothing.
            if (i >= length) break;
            keys[i++] = m.key;
        }
    // The full count is returned even when fewer keys were written: with 12 machines and a length
    // of 8, 8 keys go out and 12 comes back. Callers must limit their loop to the smaller number.
    // A null array asks for the count alone.
    return w->count;
}

bool machine_set_inactive(uint32_t key, int flag) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    // Only bit 0 of the flag counts: 3 sets the mark, 2 clears it.
    if (flag & 1) m->flags |= MF_INACTIVE;
    else m->flags &= ~MF_INACTIVE;
    return true;
}

bool machine_get_inactive(uint32_t key, uint8_t& out) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    out = (m->flags & MF_INACTIVE) ? 1 : 0;
    return true;
}

bool machine_get_link(int32_t& out, uint32_t key) {
    // Preset so that an unknown key leaves -1. A known machine can also have the link -1, which is
    // why the link functions below test both the result and the value.
    out = -1;
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    out = m->link;
    return true;
}

// ---- by reference ---------------------------------------------------------------------------

bool machine_handle_matches(const MachineRef& h, uint32_t key) {
    // MACHINE_KEY_NONE as the wanted key acts as a wildcard and accepts any filled reference. A
    // reference that itself holds that key never matches.
    return h.key != MACHINE_KEY_NONE && (key == MACHINE_KEY_NONE || h.key == key) && h.record;
}
// Works from the key alone, so it also answers for a reference without a record.
int machine_handle_type_class(const MachineRef& h) { return machine_type_class(h.key); }

int machine_get_type(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->type : -1;
}
int machine_get_team(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->team : -1;
}
float machine_get_life(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->life : 0.0f;
}
float machine_get_max_life(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->life_max : 0.0f;
}
float machine_get_life_ratio(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    // A maximum of zero gives a ratio of 0 instead of a division by zero.
    return m && m->life_max > 0 ? m->life / m->life_max : 0.0f;
}

// Both outputs stay untouched when the key is unknown.
bool machine_life_state(uint32_t key, float& life_ratio, int& type_class) {
    MachineRef r{};
    if (!machine_find(key, r)) return false;
    life_ratio = machine_get_life_ratio(r);
    type_class = machine_type_class(key);
    return true;
}
float machine_get_old_life(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->life_prev2 : 0.0f;
}
float machine_get_last_damage(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->damage_prev : 0.0f;
}
int machine_get_destroyer(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->destroyer : -1;
}
// Returns seconds: -1 without a record, 0 while the machine is alive.
float machine_get_down_time(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m) return -1.0f;
    if (m->life > 0) return 0.0f;
    // The difference stays right across the wrap: destroyed at 0xFFFFFF00 and read at 0x00000100
    // gives 512 ms, or 0.512 seconds. A stamp slightly ahead of the local clock comes out negative
    // and counts as zero.
    const int32_t d = int32_t(net_get_sync_time() - m->destroy_time);  // the clock wraps at 32 bits
    return float(std::max(0, d)) * 0.001f;
}
bool machine_get_position(Vec3* pos, Vec3* rot, const MachineRef& h) {
    // Either pointer may be null. The outputs are zeroed first, so a failed call leaves the origin
    // rather than old values.
    if (pos) *pos = {0, 0, 0};
    if (rot) *rot = {0, 0, 0};
    const MachineWork* m = rec_of(h);
    if (!m) return false;
    if (pos) *pos = m->pos;
    if (rot) *rot = m->rot;
    return true;
}
bool machine_get_facing(Vec3& rot, const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m) return false;
    rot = m->rot;
    // The half turn is added without wrapping, so the angle may exceed pi. machine_get_position
    // returns the stored rotation without it.
    if (m->cls == 0) rot.y += kPi;  // repair pods face the other way
    return true;
}
int machine_get_cflag(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m ? m->cflag : 0;
}
bool machine_get_seat_aim(int seat, float& a, float& b, const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m || seat < 0 || seat >= m->seat_count || seat >= MACHINE_SEATS) return false;
    a = m->seats[seat].aim[0];
    b = m->seats[seat].aim[1];
    return true;
}
int machine_get_seat_ammo(int arms, int seat, const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m || seat < 0 || seat >= MACHINE_SEATS) return -1;
    // The stored byte may be scaled down by the capacity, so arms must be the same id that was
    // used when the ammo was set; another capacity could mean another step.
    return machine_ammo_decode(arms_capacity(arms), m->seats[seat].ammo);
}
bool machine_set_seat_ammo(int arms, int seat, const MachineRef& h, int count) {
    MachineWork* m = rec_edit(h);
    if (!m || seat < 0 || seat >= MACHINE_SEATS) return false;
    // A negative count is stored as 255, which reads back as -1.
    m->seats[seat].ammo = machine_ammo_encode(arms_capacity(arms), count);
    return true;
}
int machine_count_riders_h(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m) return 0;
    int n = 0;
    for (int i = 0; i < m->seat_count && i < MACHINE_SEATS; ++i) n += m->seats[i].rider != -1;
    return n;
}
bool machine_is_inactive(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    // A missing record counts as inactive, so callers leave it out without a test of their own.
    return !m || (m->flags & MF_INACTIVE);
}
bool machine_get_last_hit(MachineHitInfo& out, const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m) return false;
    out = m->last_hit;
    return true;
}
bool machine_was_repaired(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    // Reads the PREV bit, while the repair forms set MF_REPAIRED_NOW; a repair does not show here
    // at the moment its form arrives.
    return m && (m->flags & MF_REPAIRED_PREV);
}
bool machine_revive_flag(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m && (m->flags & MF_REVIVE_PENDING);
}
bool machine_is_type9(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m && m->type == 9;
}
bool machine_barrier_is_up(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m && m->has_barrier && m->barrier_up;
}
float machine_barrier_ratio(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    return m && m->barrier_max > 0 ? m->barrier / m->barrier_max : 0.0f;
}
float machine_barrier_recharge_ratio(const MachineRef& h) {
    const MachineWork* m = rec_of(h);
    if (!m || m->barrier_recharge_time <= 0) return 0.0f;
    // The timer counts frames and the recharge time seconds. With 300 frames left at 60 per second
    // and a recharge time of 20, this gives 1 - 5/20 = 0.75.
    return 1.0f - float(m->barrier_timer) * (1.0f / frame_rate()) / float(m->barrier_recharge_time);
}
bool machine_barrier_request(const MachineRef& h, bool state) {
    MachineWork* m = rec_edit(h);
    return m && machine_request_barrier(*m, state);
}

// ---- the carrying stage object -----------------------------------------------------------------

bool machine_link_position(Vec3& out, uint32_t key) {
    out = {0, 0, 0};
    Mat4 m;
    int32_t link = -1;
    if (!machine_get_link(link, key) || link == -1 || !stgobj_get_object_matrix(link, &m)) return false;
    // The translation is the fourth column of the matrix, elements 3, 7 and 11.
    out = {m.m[3], m.m[7], m.m[11]};
    return true;
}

bool machine_link_transform(Vec3& point, uint32_t key) {
    // point is both input and output, so it is copied before being cleared. On failure the caller
    // gets the origin, not the untransformed point.
    const Vec3 in = point;
    point = {0, 0, 0};
    Mat4 m;
    int32_t link = -1;
    if (!machine_get_link(link, key) || link == -1 || !stgobj_get_object_matrix(link, &m)) return false;
    mat_transform_point(m, in, point);
    return true;
}

bool machine_link_pose(Vec3& pos, uint32_t key, Vec3* rot) {
    pos = {0, 0, 0};
    if (rot) *rot = {0, 0, 0};
    int32_t link = -1;
    StgObjectInfo info{};
    if (!machine_get_link(link, key) || link == -1 || !stgobj_object_info(&info, link)) return false;
    pos = info.pos;
    if (rot) *rot = info.rot;
    return true;
}

bool machine_link_state(uint32_t key) {
    int32_t link = -1;
    if (!machine_get_link(link, key) || link == -1) return false;
    // False also covers an unknown machine and one without a link.
    return stgobj_get_object_state(link) > 0;
}
