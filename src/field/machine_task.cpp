// The machine task: keys and classes, the record list, spawning and set-up, the per-frame
// step that batches this cabinet's damage, repairs, pose and seat aims into forms, and
// the entries through which arms, bullets and the vehicle code act on machines.
#include <algorithm>
#include <cmath>
#include <new>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/quat.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "score/score_events.h"
#include "field/field_targets.h"
#include "field/machine_internal.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "netform/packing.h"
#include "objective/ctpt_query.h"
#include "objective/vehicle.h"
#include "player/player.h"

using namespace machine_detail;

// ---- helpers shared by the machine files ------------------------------------------------

namespace machine_detail {

bool controlled_here(int player) { return is_player_controlled_here(player); }
int team_of(int player) { return get_player_team(player); }

bool friendly_fire() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}

// Falls back to 60 when no rate is set. machine_add_repair divides by this, so it must not return
// zero.
float frame_rate() { return nominal_fps > 0 ? nominal_fps : 60.0f; }
float frame_step() { return frame_step_scale > 0 ? frame_step_scale : 1.0f; }

// With the net task present the id comes from the session; without it, the local player's index
// serves, or -1 when there is no local player.
int my_player_id() {
    if (net_get_task()) return net_get_my_player_id();
    return has_local_player() ? get_local_player_index() : -1;
}

// The test for player >= 0 matters: with no local player my_player_id answers -1, and an attacker
// or rider of -1 would otherwise count as the local player.
bool is_my_player(int player) { return player >= 0 && player == my_player_id(); }

void send_form(AbstractNetForm& form, int player_id) {
    field_imports().queue_form(form, player_id);
}

}  // namespace machine_detail

// ---- keys and classes ---------------------------------------------------------------------

uint32_t machine_key_make(int owner, int type, int serial) {
    // Layout from the top: fixed high nibble 1, owner in 8 bits, type in 8, serial in 12. Owner 3,
    // type 2, serial 5 gives 0x10302005. Wider values are cut by the masks, so serial 4096 would
    // make the same key as serial 0.
    return 0x10000000u | (uint32_t(owner) & 0xFFu) << 20 | (uint32_t(type) & 0xFFu) << 12 | (uint32_t(serial) & 0xFFFu);
}
int machine_key_type(uint32_t key) { return int((key >> 12) & 0xFFu); }
// The cast through int8_t restores the sign: owner -1 is stored as 0xFF and reads back as -1, not
// 255.
int machine_key_owner(uint32_t key) { return int(int8_t(uint8_t(key >> 20))); }

// Types outside 0..10 give class 3, so an odd key still yields a usable class.
int machine_class_of_type(int type) {
    static const int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    return type >= 0 && type <= 10 ? kClass[type] : 3;
}
int machine_type_class(uint32_t key) { return machine_class_of_type(machine_key_type(key)); }

// Class 2 alone takes its life from the game rules. When both rule bits are set, bit 1 wins and
// gives 40000; with neither the life is 60000.
float machine_default_life(int cls) {
    if (cls != 2) return 26000.0f;
    GameRuleRecord r{};
    get_game_rule(&r);
    if (r.flags2 & 2u) return 40000.0f;
    if (r.flags2 & 4u) return 90000.0f;
    return 60000.0f;
}

// ---- task ---------------------------------------------------------------------------------

MachineTaskWork* machine_task_work() {
    // Null when the task is absent, not live or has no list yet. Callers here treat null as "no
    // machines", so calls before set-up or after exit do nothing.
    TaskInfo* t = find_task(MACHINE_TASK_ID);
    if (!t || !(t->flags & 3u) || !t->work) return nullptr;
    auto* w = static_cast<MachineTaskWork*>(t->work);
    return w->list ? w : nullptr;
}

void machine_open_task() {
    open_task_once(int(sizeof(MachineTaskWork)), MACHINE_TASK_ID, MACHINE_TASK_ID, MACHINE_TASK_PRIORITY,
                   {machine_task_init, machine_task_update, machine_task_exit, machine_task_draw}, "machine");
}

void machine_task_init(void* work) {
    // The block comes as raw memory, so the object is constructed in place; machine_task_exit ends
    // it with a matching explicit destructor call. The list is a separate heap object owned by
    // this block.
    auto* w = new (work) MachineTaskWork();
    w->list = new MachineList();
    for (MachinePlayerEntry& e : w->players) e = MachinePlayerEntry{};
    // Sent after the list is made, because machine_task_work answers null without one.
    NetForm_Query q;
    q.request = 1;
    send_form(q, my_player_id());
}

void machine_task_update(void* work) {
    auto* w = static_cast<MachineTaskWork*>(work);
    if (!w || !w->list) return;
    // Updates run over the whole list before any removal, so a record marked MF_REMOVE still gets
    // this frame's step and sends its due batches before it goes.
    for (MachineWork& m : w->list->records) machine_record_update(m);
    auto& recs = w->list->records;
    for (auto i = recs.begin(); i != recs.end();) {
        if (i->flags & MF_REMOVE) {
            // The release must come before the erase: it empties the seats held here and clears
            // the field target, both of which need the record's key.
            machine_record_release(*i);
            i = recs.erase(i);
            --w->count;
        } else {
            ++i;
        }
    }
}

void machine_task_exit(void* work) {
    auto* w = static_cast<MachineTaskWork*>(work);
    if (!w || !w->list) return;
    // Riders are let out while the list still exists, since machine_record_release goes through
    // machine_task_work, which answers null once the list pointer is cleared.
    for (MachineWork& m : w->list->records) machine_record_release(m);
    delete w->list;
    w->list = nullptr;
    w->count = 0;
    w->~MachineTaskWork();
}

void machine_task_draw(void* work) {
    auto* w = static_cast<MachineTaskWork*>(work);
    if (!w || !w->list) return;  // machines are drawn through their vehicles
}

// ---- records --------------------------------------------------------------------------------

MachineWork* machine_lookup(MachineTaskWork& w, uint32_t key) {
    // A plain walk through the list. MACHINE_KEY_NONE is turned away first, so it can't match a
    // record that carries that value.
    if (!w.list || key == MACHINE_KEY_NONE) return nullptr;
    for (MachineWork& m : w.list->records)
        if (m.key == key) return &m;
    return nullptr;
}

namespace {

MachineWork* list_add(MachineTaskWork& w, uint32_t key) {
    // The count is kept by hand beside the list: raised here, lowered on removal in
    // machine_task_update. The two must stay in step or this limit drifts.
    if (w.count >= MACHINE_LIST_MAX) {
        log_print(LOG_SEV_ERROR, "machine: list full, key %08x refused\n", unsigned(key));
        return nullptr;
    }
    w.list->records.emplace_back();
    MachineWork& m = w.list->records.back();
    m.flags = MF_LIVE;
    // Player numbers start at 0, so an empty seat is marked with -1.
    for (MachineSeat& s : m.seats) s.rider = -1;
    ++w.count;
    ++w.added;
    m.type = machine_key_type(key);
    m.key = key;
    m.owner = machine_key_owner(key);
    return &m;
}

void tgif_add(const MachineWork& m) {
    field_target_set(1, m.key, m.team);
}

}  // namespace

// Puts a record into its starting state, whether it was just added or is being set again. Without
// parameters it gets no team, one seat and its class's default life. The type must already be set,
// since class, life and barrier follow from it.
void machine_record_setup(MachineWork& m, const MachineSpawnParam* p) {
    // Bits outside the two masks survive, which matters when an existing record is set up again.
    m.flags = (m.flags & ~0x314u) | 0x81u;
    m.cls = machine_class_of_type(m.type);
    if (m.cls == 0) m.flags |= MF_FIXED_TEAM;
    m.life = m.life_max = m.life_prev = m.life_prev2 = machine_default_life(m.cls);
    m.team = p ? p->team : -1;
    m.seat_count = p ? std::clamp(p->seat_count, 0, MACHINE_SEATS) : 1;
    m.rider_count = 0;
    m.cflag = 0;
    m.batch_attacker = m.destroyer = -1;
    m.out_hit = MachineHitInfo{};
    m.auto_revive = p ? p->auto_revive : 0.0f;
    m.has_barrier = m.barrier_up = 0;
    m.barrier = m.barrier_damage_batch = 0;
    m.barrier_timer = 0;
    // Negative means not measured yet; track_advance fills in the first distance it finds without
    // scoring it.
    m.best_dist[0] = m.best_dist[1] = -1.0f;
    m.link = -1;
    if (p) {
        m.pos = p->pos;
        m.rot = p->rot;
        // A positive life replaces both current and maximum life, so the machine starts full. Zero
        // or less keeps the class default, which machine_warp relies on.
        if (p->life > 0) m.life = m.life_max = float(p->life);
        m.link = p->link;
    }
    // Class 2 gets a barrier that starts fully charged but lowered. Each barrier parameter that is
    // zero or negative falls back to its default here.
    if (m.cls == 2) {
        m.has_barrier = 1;
        m.barrier_up = 0;
        m.barrier_max = p && p->barrier_max > 0 ? float(p->barrier_max) : 10000.0f;
        m.barrier_recharge_time = p && p->barrier_recharge > 0 ? p->barrier_recharge : 10;
        m.barrier_drain = p && p->barrier_drain > 0 ? p->barrier_drain : 1000;
        m.barrier_regen = p && p->barrier_regen > 0 ? p->barrier_regen : 500;
        m.barrier_timer = 0;
        m.barrier = m.barrier_max;
    }
    for (MachineSeat& s : m.seats) s = MachineSeat{};
    // Comes last because the target entry takes the team set above.
    tgif_add(m);
}

MachineWork* machine_add_record(MachineTaskWork& w, uint32_t key) {
    MachineWork* m = list_add(w, key);
    if (m) machine_record_setup(*m, nullptr);
    return m;
}

uint32_t machine_spawn(const MachineSpawnParam& p) {
    MachineTaskWork* w = machine_task_work();
    if (!w) return MACHINE_KEY_NONE;
    // A key of -1 means "build one from owner, type and serial"; other values are used as they
    // are.
    const uint32_t key = p.key != -1 ? uint32_t(p.key) : machine_key_make(p.owner, p.type, p.serial);
    // A key already in the list has its record set up afresh instead of gaining a second one, so
    // repeated spawns don't raise the count. MACHINE_KEY_NONE comes back when the task is absent
    // or the list is full.
    MachineWork* m = machine_lookup(*w, key);
    if (!m) m = list_add(*w, key);
    if (!m) return MACHINE_KEY_NONE;
    machine_record_setup(*m, &p);
    if (p.send) {
        NetForm_SetMachine f;
        machine_fill_set_form(*m, f);
        send_form(f, p.owner);
    }
    return key;
}

// Spawns the machine anew with full default life, keeping its type, serial, seats and barrier
// settings. The key contains the owner, so a new owner gives a new key: callers must go on with
// the returned one. Null pos or rot keeps the present value.
uint32_t machine_warp(uint32_t key, int owner, int team, const Vec3* pos, const Vec3* rot) {
    MachineTaskWork* w = machine_task_work();
    MachineWork* m = w ? machine_lookup(*w, key) : nullptr;
    if (!m) return MACHINE_KEY_NONE;
    MachineSpawnParam p;
    p.key = -1;
    p.owner = owner;
    p.serial = int(key & 0xFFFu);
    p.type = machine_key_type(key);
    p.team = team;
    p.seat_count = m->seat_count;
    p.auto_revive = m->auto_revive;
    if (m->cls == 2) {
        p.barrier_max = int(m->barrier_max);
        p.barrier_recharge = m->barrier_recharge_time;
        p.barrier_drain = m->barrier_drain;
        p.barrier_regen = m->barrier_regen;
    }
    p.pos = pos ? *pos : m->pos;
    p.rot = rot ? *rot : m->rot;
    p.life = 0;
    p.link = -1;
    p.send = 1;
    // Saved before the spawn, which may reset this very record and overwrite life_prev with the
    // class default.
    const float keep = m->life_prev;
    const uint32_t made = machine_spawn(p);
    if (MachineWork* n = machine_lookup(*w, made)) n->life_prev = keep;
    return made;
}

// A machine's state sent again as it stands (a late master's refresh): its set form with
// its current life; the record, its life and its riders are left as they are.
bool machine_resend_state(uint32_t key) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    NetForm_SetMachine f;
    machine_fill_set_form(*m, f);
    // Written after the fill so that the form is sure to carry the current life.
    f.vital = m->life;
    send_form(f, m->owner);
    return true;
}

uint32_t machine_respawn(uint32_t key) {
    MachineWork* m = machine_find_record(key);
    if (!m) return MACHINE_KEY_NONE;
    const Vec3 pos = m->pos, rot = m->rot;
    // Owner, type and serial are unchanged, so a key built by machine_key_make comes out the same
    // and the record is reset in place.
    return machine_warp(key, m->owner, m->team, &pos, &rot);
}

// ---- per-frame step ---------------------------------------------------------------------------

namespace {

// Gathers the hits since the last send into one form. Burst hits wait for their timer, but an
// ordinary hit sends at once and takes the waiting burst along. With 30 in the batch and 50 in the
// burst, one form of 80 goes out. Damage on a machine without life is dropped.
void flush_damage(MachineWork& m) {
    if (m.burst_timer > 0) m.burst_timer -= frame_step();
    if (m.burst > 0 && m.burst_timer <= 0) {
        if (m.life > 0) m.damage_batch += m.burst;
        // Cleared because the sum below adds burst again; left standing, it would count twice.
        m.burst = 0;
    }
    if (m.damage_batch > 0) {
        if (m.life > 0) {
            NetForm_DamageMachine f;
            f.mcid = int32_t(m.key);
            f.damage = m.damage_batch + m.burst;
            f.vital = -1.0f;
            f.factor = int8_t(m.out_hit.category);
            f.dir = m.hit_dir;
            f.arms = int16_t(m.out_hit.arms);
            f.shooter = uint32_t(m.out_hit.shooter);
            send_form(f, m.batch_attacker);
        }
        m.damage_batch = m.burst = m.burst_timer = 0;
        m.batch_attacker = -1;
    }
    // damage_now gathers during a frame, and damage_prev holds the last finished frame's total.
    m.damage_prev = m.damage_now;
    m.damage_now = 0;
}

void send_pose(MachineWork& m) {
    NetForm_UpdateMachine f;
    // Poses go out without the reliable bit, as a frequent stream in which a newer pose replaces
    // the older.
    f.hdr_flag &= uint8_t(~kNetFlagReliable);
    f.mcid = int32_t(m.key);
    f.pos[0] = m.pos.x, f.pos[1] = m.pos.y, f.pos[2] = m.pos.z;
    f.rot[0] = m.rot.x, f.rot[1] = m.rot.y, f.rot[2] = m.rot.z;
    f.cflag = m.cflag;
    send_form(f, my_player_id());
}

void send_seats(MachineWork& m) {
    for (int i = 0; i < m.seat_count && i < MACHINE_SEATS; ++i) {
        MachineSeat& s = m.seats[i];
        // All changed seats go out in the same pass. The cooldown set below holds back the next
        // pass, not the remaining seats of this one.
        if (s.changes < 1) continue;
        s.changes = 0;
        NetForm_UpdateMachineSeat f;
        f.hdr_flag &= uint8_t(~kNetFlagReliable);
        f.mcid = int32_t(m.key);
        f.seat = int8_t(i);
        f.pid_ = s.rider;
        f.rot[0] = s.aim[0], f.rot[1] = s.aim[1];
        send_form(f, my_player_id());
        m.seat_cooldown = 12;
    }
}

void flush_barrier_damage(MachineWork& m) {
    if (!m.has_barrier || !(m.barrier_damage_batch > 0)) return;
    NetForm_NotifyMachine f;
    // Reports the damage taken; m.barrier itself is not lowered here.
    net_machine_use_report(f, int32_t(m.key), m.barrier_damage_batch);
    send_form(f, my_player_id());
    m.barrier_damage_batch = 0;
}

// Scores riders for bringing the machine closer to the other team's core than it has been before.
// With a best distance of 500, reaching 480 gains 20; backing off to 490 and returning to 485
// gains nothing until 480 is beaten. Riders controlled here are counted, so each cabinet scores
// its own.
void track_advance(MachineWork& m) {
    for (int t = 0; t < 2; ++t) {
        const int core = ctpt_get_core(1 - t);
        Vec3 p;
        if (core < 0 || !ctpt_get_point_position(core, p)) continue;
        const float d = point_dist(&m.pos, &p);
        if (m.best_dist[t] < 0) m.best_dist[t] = d;
        if (t != m.team || !(m.best_dist[t] > d)) continue;
        const float gain = m.best_dist[t] - d;
        for (int s = 0; s < m.seat_count && s < MACHINE_SEATS; ++s) {
            const int r = m.seats[s].rider;
            if (player_ok(r) && controlled_here(r)) count_score_vehicle_advance(r, gain, s == 0);
        }
        m.best_dist[t] = d;
    }
}

void update_target_info(MachineWork& m) {
    FieldTargetInfo info;
    info.team = m.team;
    // Life as a fraction of the maximum; the guard avoids dividing by a zero maximum.
    info.weight = m.life_max < 1e-5f ? 0.0f : m.life / m.life_max;
    uint32_t bits = 0;
    // Class 0 gets this bit without a vehicle; other classes need a vehicle that is found and
    // shown.
    if (m.cls == 0) bits |= 1u << 2;
    else if (const Vehicle* v = vehicle_find(m.key); v && (v->flags & VF_SHOWN)) bits |= 1u << 2;
    if (m.flags & MF_DESTROYED_BY_ME) bits |= 1u << 18;
    info.target_bits = bits;
    info.pos = m.pos;
    field_target_update(1, m.key, info);
}

}  // namespace

void machine_flush_repair(MachineWork& m) {
    NetForm_RepairMachine f;
    f.mcid = int32_t(m.key);
    // The form's duration is 16-bit milliseconds, so time beyond 65.535 seconds is cut off rather
    // than wrapping round.
    const float ms = std::clamp(m.repair_time_batch * 1000.0f, 0.0f, 65535.0f);
    f.duration = uint16_t(ms);
    f.repair_param = 0;
    f.vital_param = m.repair_batch;
    send_form(f, m.repairer);
    // The whole batch is cleared and the repairer forgotten, so the next repair starts a new batch
    // under its own name.
    m.repair_timer = 0;
    m.repair_batch = m.repair_time_batch = 0;
    m.repairer = -1;
}

void machine_record_update(MachineWork& m) {
    // Older value first; the other way round both fields would hold this frame's life.
    m.life_prev2 = m.life_prev;
    m.life_prev = m.life;
    flush_damage(m);
    if (m.repair_batch > 0) {
        // The first repair opens a window of a tenth of a second. At 60 frames that is 6, counted
        // down from this same update, so the sixth update sends the batch.
        if (m.repair_timer <= 0) m.repair_timer = int(frame_rate() * 0.1f);
        if (--m.repair_timer <= 0) machine_flush_repair(m);
    }
    if (m.pose_cooldown <= 0 && m.pose_changes >= 1) {
        send_pose(m);
        // The countdown below already runs this frame, so 6 lets a pose out at most every sixth
        // update, and the 12 of the seats every twelfth. Changes in between stay counted and send
        // the latest pose when the wait ends.
        m.pose_cooldown = 6;
        m.pose_changes = 0;
    }
    if (m.seat_cooldown <= 0 && m.seat_count >= 1) send_seats(m);
    flush_barrier_damage(m);
    if (m.cls == 2) track_advance(m);
    if (m.pose_cooldown > 0) --m.pose_cooldown;
    if (m.seat_cooldown > 0) --m.seat_cooldown;
    // Falls by at least 1 even when the step is below one; a step of 2.5 takes off 2.
    if (m.repair_lockout >= 1) m.repair_lockout -= std::max(1, int(frame_step_scale));
    ++m.age;
    // Must run before the flags are cleared below, as MF_DESTROYED_BY_ME is passed to the field
    // target and then dropped.
    update_target_info(m);
    // "Repaired now" becomes "repaired before" for one frame and then lapses unless a new repair
    // sets it again.
    m.flags = (m.flags & ~(MF_REPAIRED_PREV | MF_DESTROYED_BY_ME | MF_REPAIRED_NOW)) |
              ((m.flags & MF_REPAIRED_NOW) ? MF_REPAIRED_PREV : 0u);
}

void machine_record_release(MachineWork& m) {
    MachineTaskWork* w = machine_task_work();
    for (int i = 0; i < MACHINE_SEATS; ++i) {
        const int r = m.seats[i].rider;
        if (r == -1 || !controlled_here(r)) continue;
        // The barrier is asked down while the driver still sits, because machine_request_barrier
        // sends in the name of seat 0's rider.
        if (i == 0 && m.has_barrier && m.barrier_up) machine_request_barrier(m, false);
        if (w) machine_leave_rec(*w, m.key, r);
        else m.seats[i].rider = -1;
    }
    field_target_clear(1, m.key);
}

// ---- damage, repair, barrier -------------------------------------------------------------------

namespace {

// Whether the attacker is kept off this machine by the team rules; charges a
// friendly shot when the attacker is controlled here.
bool team_refuses(const MachineWork& m, int attacker, int arms, uint8_t flags, float amount, bool charge) {
    if (friendly_fire()) return false;
    // Attackers outside 0..23 are not players. Of these, -5 is kept off team 0 and -6 off team 1;
    // the rest may hit.
    if (attacker > 23 || attacker < 0) {
        if (attacker == -5 && m.team == 0) return true;
        if (attacker == -6 && m.team == 1) return true;
        return false;
    }
    // For players the side is judged by the first rider found, not by m.team, so an empty machine
    // can be hit by either team.
    int first = -1;
    for (int i = 0; i < m.seat_count && i < MACHINE_SEATS; ++i)
        if (m.seats[i].rider != -1) {
            first = m.seats[i].rider;
            break;
        }
    if (first == -1) return false;
    bool sits = false;
    for (const MachineSeat& s : m.seats) sits |= s.rider == attacker;
    // A rider's own hits on his machine are let through.
    if (sits || !is_same_team(attacker, first)) return false;
    // These hits are refused without charging the attacker for a friendly shot.
    if ((arms != MACHINE_ARMS_NONE && get_arms_record(arms, false).group == 21) || (flags & 0x40)) return true;
    if (charge && controlled_here(attacker)) count_score_fire_friend(attacker, int32_t(m.key), amount);
    return true;
}

uint8_t hit_direction(const MachineWork& m, const Vec3* point) {
    Vec3 to{};
    bool have = false;
    if (point) {
        to = *point;
        have = true;
    } else if (player_ok(m.batch_attacker)) {
        have = get_player_position(m.batch_attacker, to);
    }
    if (!have) return 255;
    float py[2];
    if (!dir_to_pitch_yaw(vec3_sub(to, m.pos), py)) return 255;
    // Half degrees fit the full circle into one byte: a yaw of 2 radians, about 114.6 degrees, is
    // stored as 57. Real directions stay within 0..179, leaving 255 for "unknown".
    const float deg = angle_wrap_2pi(py[1]) * 0.5f * 57.295776f;
    return uint8_t(std::clamp(int(deg), 0, 179));
}

}  // namespace

// Takes a hit into the batch and answers whether it counted. Life is not lowered here;
// flush_damage sends the batch in the machine's next update. Machines of class 0 or without life
// take nothing.
bool machine_damage(int attacker, const MachineHit& hit) {
    MachineWork* m = machine_find_record(hit.key);
    if (!m || m->life <= 0 || m->cls == 0) return false;
    if (!std::isfinite(hit.amount)) return false;
    // Class 2 takes 30 percent unless flag 2 is set: a hit of 100 becomes 30.
    const float amount = (hit.flags & 2u) ? hit.amount : hit.amount * (m->cls == 2 ? 0.3f : 1.0f);
    if (amount <= 0) return false;
    // Counted before the two tests below, so damage_now also includes hits that are then turned
    // away.
    m->damage_now += amount;
    if (hit.flags & 4u) return false;
    if (team_refuses(*m, attacker, hit.arms, hit.flags, amount, true)) return false;
    if (player_ok(attacker) && controlled_here(attacker) && m->cls == 2)
        count_score_machine_damage(attacker, m->team, amount);
    const bool mine = is_my_player(attacker);
    if (mine) start_player_reaction(attacker, true, true);
    // A batch carries one attacker. The latest hit names him, except that the local player, once
    // entered, keeps the batch until it is sent.
    if (mine || m->batch_attacker == -1 || !is_my_player(m->batch_attacker)) m->batch_attacker = attacker;
    if (hit.flags & 0x20u) {
        m->burst += amount;
        // The quarter-second window (15 frames at 60) starts with the first burst hit and is not
        // extended by later ones, so steady fire still gets sent.
        if (m->burst_timer <= 0) m->burst_timer = frame_rate() * 0.25f;
    } else {
        m->damage_batch += amount;
    }
    const int a = m->batch_attacker;
    const bool known = player_ok(a) || (a >= -63 && a <= -32) || a == -10 || (a >= -6 && a <= -4);
    m->out_hit.attacker = a;
    m->out_hit.category = known ? 1 : ((hit.flags & 0x10u) ? 3 : 2);
    m->out_hit.arms = hit.arms;
    m->out_hit.shooter = hit.shooter;
    // Needs batch_attacker set above: without a hit point the direction is taken from that
    // player's position.
    m->hit_dir = hit_direction(*m, hit.point);
    return true;
}

// Unlike machine_damage, this takes the amount as given: no class 2 reduction, no team test and no
// burst window. The batch's attacker changes only for the local player.
bool machine_boss_hit(uint32_t key, float amount, int attacker, uint32_t enemy) {
    MachineWork* m = machine_find_record(key);
    if (!m || m->life <= 0 || m->cls == 0 || !(amount > 0) || !std::isfinite(amount)) return false;
    m->damage_now += amount;
    m->damage_batch += amount;
    if (is_my_player(attacker)) m->batch_attacker = attacker;
    m->out_hit.attacker = m->batch_attacker;
    m->out_hit.category = player_ok(attacker) || attacker == -10 || (attacker >= -63 && attacker <= -32) ? 1 : 2;
    m->out_hit.arms = MACHINE_ARMS_NONE;
    m->out_hit.shooter = int32_t(enemy);
    // The direction byte only for a player's hit: from him to the machine.
    m->hit_dir = player_ok(m->batch_attacker) ? hit_direction(*m, nullptr) : uint8_t(255);
    return true;
}

bool machine_add_repair(uint32_t key, int repairer, float amount, bool direct, bool fast) {
    MachineWork* m = machine_find_record(key);
    if (!m || m->life >= m->life_max || m->repair_lockout > 0 || !std::isfinite(amount)) return false;
    // A form names one repairer, so the work of the previous one is sent before another's is
    // added.
    if (m->repairer != -1 && m->repairer != repairer) machine_flush_repair(*m);
    float life, time;
    if (direct) {
        // Direct amounts are seconds of repair at 700 life each: 2 gives 1400 life and 2 seconds.
        life = amount * 700.0f;
        time = amount;
    } else {
        // Per-frame amounts share out a rate per second. With amount 1, 60 frames and both step
        // factors at 1, a normal repair adds about 11.7 life a frame and a fast one 30.
        life = amount * ((fast ? 1800.0f : 700.0f) / frame_rate()) * frame_step() * frame_speed_factor;
        time = amount * (float(frame_step_scale) / frame_rate());
    }
    m->repair_batch += life;
    m->repair_time_batch += time;
    m->repairer = repairer;
    return true;
}

namespace {
// Damage factors by target kind (first word: barrier share, kept for the table's shape;
// second: the factor). Our own values: the heavier target kinds take less.
const float kKindFactor[12][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.8f}, {1.0f, 0.6f}, {1.0f, 1.0f}, {1.0f, 1.2f},
                                  {1.0f, 1.0f}, {1.0f, 0.9f}, {1.0f, 1.1f}, {1.0f, 0.7f}, {1.0f, 1.0f}, {1.0f, 0.5f}};
}  // namespace

float machine_kind_factor(int target_kind) {
    // Kinds outside the table read row 0, whose factor is 1.
    return kKindFactor[target_kind >= 0 && target_kind < 12 ? target_kind : 0][1];
}

int machine_target_kind(uint32_t key) { return std::clamp(arms_target_kind(1, machine_type_class(key)), 0, 11); }

bool machine_damage_by_kind(int attacker, MachineHit hit) {
    // Works on the caller's hit by copy. The class 2 reduction in machine_damage still follows:
    // 100 at a factor of 0.6 becomes 60, then 18 unless flag 2 is set.
    hit.amount *= machine_kind_factor(arms_target_kind(1, machine_type_class(hit.key)));
    return machine_damage(attacker, hit);
}

bool machine_damage_by_arms(int attacker, MachineHit hit, bool alt, float scale) {
    if (!std::isfinite(scale)) return false;
    // The arms table decides the amount; whatever the caller put in hit.amount is replaced.
    hit.amount = float(get_arms_param_value(hit.arms, attacker, machine_target_kind(hit.key), alt)) * scale;
    return machine_damage(attacker, hit);
}

void machine_barrier_damage_by_kind(int attacker, uint32_t key, float amount, uint8_t flags) {
    machine_barrier_damage(attacker, key, amount * machine_kind_factor(arms_target_kind(1, machine_type_class(key))),
                           flags);
}

void machine_barrier_damage_by_arms(int attacker, uint32_t key, int arms_id, bool alt, float scale, uint8_t flags) {
    if (!std::isfinite(scale)) return;
    machine_barrier_damage(attacker, key,
                           float(get_arms_param_value(arms_id, attacker, machine_target_kind(key), alt)) * scale, flags);
}

void machine_barrier_damage(int attacker, uint32_t key, float amount, uint8_t flags) {
    if (flags & 4u) return;
    MachineWork* m = machine_find_record(key);
    if (!m || !std::isfinite(amount)) return;
    // Passes charge as false, so a refused barrier hit does not count as a friendly shot.
    if (team_refuses(*m, attacker, MACHINE_ARMS_NONE, flags, amount, false)) return;
    if (!m->has_barrier || !(m->barrier > 0) || !(amount > 0)) return;
    if (is_my_player(attacker)) player_barrier_hit_mark();
    if (player_ok(attacker) && controlled_here(attacker))
        count_score_barrier_damage(attacker, std::min(amount, m->barrier));
    m->barrier_damage_batch += amount;
}

// Sends a request and nothing more: barrier_up is unchanged on return, and true means the request
// went out.
bool machine_request_barrier(MachineWork& m, bool up) {
    if (!m.has_barrier) return false;
    NetForm_NotifyMachine f;
    if (up) net_machine_occupy_request(f, int32_t(m.key));
    else net_machine_release_request(f, int32_t(m.key));
    const int driver = m.seats[0].rider;
    send_form(f, driver != -1 ? driver : my_player_id());
    return true;
}

// ---- the vehicle code's writers ----------------------------------------------------------------

bool machine_set_motion(const Vec3& rot, uint32_t key, const Vec3& pos, uint8_t cflag) {
    MachineWork* m = machine_find_record(key);
    if (!m) return false;
    // Compares exactly, so the smallest movement counts as a change and makes a pose form due. A
    // machine at rest sends none.
    if (m->pos.x != pos.x || m->pos.y != pos.y || m->pos.z != pos.z || m->rot.x != rot.x || m->rot.y != rot.y ||
        m->rot.z != rot.z || m->cflag != cflag)
        ++m->pose_changes;
    m->pos = pos;
    m->rot = rot;
    m->cflag = cflag;
    return true;
}

// Moves the record without counting a change, so unlike machine_set_motion it causes no pose form.
void machine_set_pose(const Vec3& rot, const Vec3& pos, uint32_t key) {
    if (MachineWork* m = machine_find_record(key)) {
        m->pos = pos;
        m->rot = rot;
    }
}

void machine_set_seat_aim(int seat, uint32_t key, float a, float b) {
    MachineWork* m = machine_find_record(key);
    if (!m || seat < 0 || seat >= m->seat_count || seat >= MACHINE_SEATS) return;
    MachineSeat& s = m->seats[seat];
    // Counted before the new aim is stored; send_seats skips seats without a counted change.
    if (s.aim[0] != a || s.aim[1] != b) ++s.changes;
    s.aim[0] = a;
    s.aim[1] = b;
}
