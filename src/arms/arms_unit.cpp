// Arms units: creation, load-out, release and refill, the queries the owners ask, the
// fire-request entry points and the charge of level-scaled weapons.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

// Creates and equips arms units, turns their owners' requests into state on the unit, and answers
// questions about ammunition, zoom and charge. Most calls take a holder, the owner's pointer to
// its unit, which creation fills and destruction nulls; the load-out follows creation and replaces
// its default weapon. Most fire calls record flags, a direction and targets, then pass the unit to
// arms_unit_trigger_ready, while arms_unit_launch_at fires at once. Charge updates maintain a
// level that selects the weapon record, parameters and scale. The current pointer leads into the
// unit's own slot array, and the arms task's display pointers must be redirected before a unit
// goes.
const int ARMS_LEVEL_VARIANT[5] = {0, 0, 1, 2, 0};
// Levels 0 and 1 give variant 0, level 2 gives 1 and level 3 gives 2. Level 4, which
// arms_unit_update_charge sets during a charge lock, falls back to variant 0. Values outside 0 to
// 4 are clamped before indexing.
int arms_level_variant(int level) { return ARMS_LEVEL_VARIANT[std::clamp(level, 0, 4)]; }

// Asks the first callback for the current muzzle's matrix. When it is absent or fails, the result
// is false but out still holds the identity, so it is written on both paths.
bool muzzle_matrix(const MuzzleRef& m, Mat4& out) {
    if (m.cb[0] && m.cb[0](m.user, m.current, &out)) return true;
    mat_identity(out);
    return false;
}

bool muzzle_root_matrix(const MuzzleRef& m, Mat4& out) {
    if (m.cb[1] && m.cb[1](m.user, m.current, &out)) return true;
    mat_identity(out);
    return false;
}

// Steps through first to first + count - 1 and wraps: first 2 with count 3 runs 2, 3, 4, 2. A
// count of 0 acts as 1, which keeps the muzzle at first.
void muzzle_advance(MuzzleRef& m) {
    const int count = std::max<int>(m.count, 1);
    int c = int(m.current) + 1;
    if (c > int(m.first) + count - 1) c = m.first;
    if (c < int(m.first)) c = m.first;
    m.current = uint8_t(c);
}

void target_set_init(TargetSet& s) { s = TargetSet{}; }

// Merges hits by handle and part together, so two hits of 10 and 15 on the same part leave one
// entry with 25 damage and the later distance. A full list still accepts hits on entries it
// already has; a ninth distinct pair only sets overflowed and returns -1.
int hit_list_add(HitList8& list, uint32_t handle, int part, float damage, float distance) {
    int i = 0;
    for (; i < list.count; ++i)
        if (list.e[i].handle == handle && list.e[i].part == part) break;
    if (i == list.count) {
        if (list.count >= 8) {
            list.overflowed = true;
            return -1;
        }
        // Damage starts at zero because the shared code below adds this hit for new and existing
        // entries alike.
        list.e[list.count++] = OtherHit{handle, 0.0f, 0.0f, part, 0};
    }
    OtherHit& e = list.e[i];
    e.damage += damage;
    e.distance = distance;
    e.part = part;
    e.pending = 1;
    return i;
}

const ArmsRecord& arms_slot_level_record(const ArmsSlot& s) {
    return get_arms_record_for_level(arms_level_variant(s.charge_level), s.arms_id);
}

// The level's variant decides whether the alternate parameter set is used, so a change of charge
// level can change which array this returns.
const float* arms_slot_level_params(const ArmsSlot& s) {
    const int v = arms_level_variant(s.charge_level);
    return get_arms_params(s.arms_id, arms_uses_alternate(s.arms_id, v));
}

namespace {

// One of these ids anywhere in a load-out marks the whole unit as PAIRED.
const int kPairedIds[] = {75, 76, 77, 258, 273, 274, 275, 288, 289, 290, 294, 295, 296,
                          410, 411, 412, 441, 515, 560, 606, 787, 941, 942, 943, 998};

bool paired_id(int id) {
    for (int p : kPairedIds)
        if (p == id) return true;
    return false;
}

void reset_exclusions(ArmsUnit& u) {
    arms_unit_wake(u);
    handle_list4_init(u.exclude);
    handle_list4_init(u.exclude_base);
}

// An index outside the loaded slots, such as -1, means the current slot. That fallback
// dereferences current, so callers check it for null first.
ArmsSlot& slot_at(ArmsUnit& u, int index) { return (index >= 0 && index < u.slot_count) ? u.slots[index] : *u.current; }
const ArmsSlot& slot_at(const ArmsUnit& u, int index) {
    return (index >= 0 && index < u.slot_count) ? u.slots[index] : *u.current;
}

// The result is always the caller's own assembly. It keeps its reset values when fetching is off,
// the owner is not a player, or no player work or assembly is found.
const RobotAssembly* prepare_assembly(const ArmsUnit& u, bool fetch, RobotAssembly& a) {
    robot_assembly_reset(&a);
    if (fetch && arms_owner_is_player(u.owner) && get_player_work(u.owner))
        if (const RobotAssembly* got = get_player_assembly(u.owner, &a)) {
            // The getter may return a pointer to something other than the buffer it was given, so
            // the contents are copied to keep the result in the caller's storage.
            if (got != &a) a = *got;
        }
    return &a;
}

int magazines_held(const ArmsUnit& u) {
    int n = 0;
    for (int i = 0; i < u.slot_count; ++i) {
        const ArmsSlot& s = u.slots[i];
        // Slots without a magazine size are left out, which also avoids dividing by zero.
        if (s.mag_size == 0) continue;
        // Spare magazines, loaded rounds and loose rounds are pooled and only whole magazines
        // count: size 30 with 2 spares, 10 loaded and 25 loose is 95 / 30, or 3.
        n += (s.mag_size * s.mags + s.rounds + s.loose) / s.mag_size;
    }
    return n;
}

bool level_scaled(const ArmsSlot& s) { return (s.flags & 0x8000000) != 0; }

}  // namespace

// Both handles are nulled after release, so calling this again finds nothing to release.
void arms_unit_release_sounds(ArmsUnit& u) {
    arms_unit_wake(u);
    if (u.loop_sound) snd_handle_release(reinterpret_cast<SoundRequest**>(&u.loop_sound));
    u.loop_sound = nullptr;
    u.loop_cue = -1;
    if (u.loop_sound2) snd_handle_release(reinterpret_cast<SoundRequest**>(&u.loop_sound2));
    u.loop_sound2 = nullptr;
}

// The holder must point to a null pointer; a filled one is refused so that its unit is not
// overwritten and lost. The new unit has one usable slot, holding arms id 4, until a load-out is
// set.
bool arms_unit_create(ArmsUnit** holder, int owner) {
    if (!holder || *holder) return false;
    ArmsUnit* u = arms_unit_alloc();
    if (!u) return false;
    *holder = u;
    u->owner = owner;
    u->in_use = 1;
    // Only the low 28 bits are kept, so owner 3 gives id 3 and owner -1 gives 0x0FFFFFFF.
    // arms_unit_set_owner_id can replace it later.
    u->owner_id = uint32_t(owner) & 0x0FFFFFFFu;
    u->flags |= aflag::FOR_OWNER;
    reset_exclusions(*u);
    u->spread_mul = u->kick_scale = u->recharge_scale = u->charge_scale = u->reload_rate = 1.0f;
    u->spread_base = 0.65f;
    u->link_slot = u->link_unit = 0;
    u->task_block = arms_task_aim_block_address();
    for (int i = 0; i < 6; ++i) u->slots[i].muzzle = MuzzleRef{};
    arms_slot_init(u->slots[0], 4, nullptr, 0);
    u->slot_count = 1;
    u->slots[0].model = 0;
    target_set_init(u->targets);
    // Current must point at a slot before the selection below, and slot 0 has been initialised by
    // then.
    u->current = &u->slots[0];
    arms_unit_end_equipment(*u);
    arms_unit_select_slot_index(*u, 0);
    u->motion_blocked = 0;
    reset_exclusions(*u);
    u->loop_sound = nullptr;
    u->loop_cue = -1;
    u->loop_age = 0;
    return true;
}

// Replaces the weapons of an existing unit. Without an assembly the slots are initialised from a
// reset one and the four scales stay at 1; the NO_ASSEMBLY flag makes later refills do the same.
bool arms_unit_setup_loadout(ArmsUnit** holder, const ArmsLoadout& lo, bool no_assembly) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    u.flags &= ~(aflag::NO_ASSEMBLY | aflag::PAIRED);
    if (no_assembly) u.flags |= aflag::NO_ASSEMBLY;
    u.spread_mul = u.kick_scale = u.recharge_scale = u.charge_scale = 1.0f;
    RobotAssembly a;
    prepare_assembly(u, !no_assembly, a);
    if (!no_assembly && arms_owner_is_player(u.owner)) {
        // Spread and kick are stored as reciprocals, so a factor of 2 becomes 0.5, while recharge
        // and charge are taken directly. Zero or negative factors leave the scale at 1.
        if (a.spread_factor > 0) u.spread_mul = 1.0f / a.spread_factor;
        if (a.kick_mul > 0) u.kick_scale = 1.0f / a.kick_mul;
        if (a.recharge_mul > 0) u.recharge_scale = a.recharge_mul;
        if (a.charge_mul > 0) u.charge_scale = a.charge_mul;
    }
    // At least one slot is always set up, even for a count of 0, which keeps current valid and the
    // upper bound of the initial slot from going negative.
    const int count = std::clamp(lo.count, 1, 6);
    for (int i = 0; i < count; ++i) {
        arms_slot_init(u.slots[i], lo.arms[i], &a, i);
        if (paired_id(lo.arms[i])) u.flags |= aflag::PAIRED;
        u.slots[i].model = 0;
    }
    arms_unit_end_equipment(u);
    target_set_init(u.targets);
    u.slot_count = count;
    u.hand = std::clamp(lo.hand, 0, 3);
    u.current = &u.slots[0];
    arms_unit_select_slot_index(u, std::clamp(lo.initial, 0, count - 1));
    // A firing cycle left open by the old weapons must not be charged to the new ones by
    // arms_unit_release.
    u.flags &= ~aflag::CYCLE_OPEN;
    u.previous_slot = u.current_slot;
    return true;
}

bool arms_unit_destroy(ArmsUnit** holder) {
    if (!holder || !*holder) return false;
    ArmsUnit* u = *holder;
    ArmsTaskWork* w = arms_task_work();
    // This comes before the display fallback below, which would otherwise hand the display the
    // unit being destroyed.
    if (w && w->aux_unit == u) w->aux_unit = nullptr;
    u->in_use = 0;
    u->owner = -1;
    // Sounds are released while the unit surely still exists, since the collection below may erase
    // it.
    arms_unit_release_sounds(*u);
    if (w && (w->hud_unit == u || w->hud_unit2 == u)) w->hud_unit = w->hud_unit2 = w->aux_unit;
    // Outside the task's update walk this erases the unit, so u must not be used afterwards.
    // During the walk the unit stays in the list, marked unused, until the walk is over.
    arms_unit_collect();
    *holder = nullptr;
    return true;
}

// Reinitialises the slots with their own arms ids and returns the change in whole magazines held.
// Without all_slots only the first two slots are treated, although the count before and after
// covers every loaded slot.
int arms_unit_refill(ArmsUnit* const* holder, bool all_slots, bool notify, uint8_t mark) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return 0;
    ArmsUnit& u = **holder;
    RobotAssembly a;
    prepare_assembly(u, u.owner != -1 && !(u.flags & aflag::NO_ASSEMBLY), a);
    const int before = magazines_held(u);
    const int n = all_slots ? u.slot_count : std::min(u.slot_count, 2);
    for (int i = 0; i < n; ++i) {
        ArmsSlot& s = u.slots[i];
        // Muzzle and model belong to how the weapon is mounted, so they are carried across the
        // initialisation.
        const MuzzleRef keep = s.muzzle;
        const uint32_t model = s.model;
        arms_slot_init(s, s.arms_id, &a, i);
        s.muzzle = keep;
        s.model = model;
        s.refilled = mark;
    }
    if (all_slots) arms_unit_end_equipment(u);
    const int after = magazines_held(u);
    // The flag works as a latch: further refills do not mark the player again while it stays set.
    if (notify && !(u.flags2 & 0x2)) {
        u.flags2 |= 0x2;
        if (arms_owner_is_player(u.owner)) player_mark_repaired(u.owner);
    }
    return after - before;
}

bool arms_unit_set_owner_id(ArmsUnit* const* holder, uint32_t id) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    (*holder)->owner_id = id;
    return true;
}

// Names the unit the display falls back on when the one it shows is destroyed.
bool arms_unit_set_aux(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    ArmsTaskWork* w = arms_task_work();
    if (!holder || !*holder || !w) return false;
    w->aux_unit = *holder;
    return true;
}

bool arms_unit_set_exclusions(ArmsUnit* const* holder, const HandleList4& list) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    HandleList4 l = list;
    // The count is limited on a copy, so both stored lists stay within four entries and the
    // caller's list is untouched.
    if (l.count > 4) l.count = 4;
    (*holder)->exclude = l;
    (*holder)->exclude_base = l;
    return true;
}

bool arms_unit_set_muzzle(int index, const MuzzleRef& m, ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    // The limit is the array size, not slot_count, so a muzzle can be set for a slot that holds no
    // loaded weapon yet.
    if (!holder || !*holder || index < 0 || index >= ARMS_UNIT_SLOTS) return false;
    (*holder)->slots[index].muzzle = m;
    return true;
}

// ---- fire requests ----

bool arms_unit_pull_trigger(ArmsUnit& u, bool press) {
    arms_unit_wake(u);
    // The trigger counts as held even when the unit cannot fire and the call returns false.
    u.flags |= aflag::HELD;
    // An empty weapon clicks only on a fresh press by a pilot, and only when its muzzle has a
    // position. This runs before the fire test, which may refuse a dry unit.
    if (press && arms_owner_is_pilot(u.owner) && arms_unit_is_dry(u) && u.current) {
        Vec3 p;
        if (arms_slot_muzzle_pos(p, *u.current)) snd_se_play_at(65800, &p, 80.0f, 1.0f, 0.0f, false);
    }
    if (!arms_unit_can_fire(u)) return false;
    // EDGE and AIM_VALID from an earlier request are dropped, so this pull carries no supplied
    // direction and only a real press counts as an edge.
    u.flags &= ~(aflag::EDGE | aflag::MELEE_WAIT | aflag::AIM_VALID);
    u.flags |= aflag::FIRE_REQ | (press ? aflag::EDGE : 0);
    target_set_init(u.targets);
    return arms_unit_trigger_ready(u);
}

// The direction is stored as given, without normalising, and AIM_VALID marks it as supplied by the
// caller.
bool arms_unit_fire_at(ArmsUnit& u, bool press, const Vec3& direction, const TargetSet& targets) {
    arms_unit_wake(u);
    u.flags |= aflag::HELD;
    if (!arms_unit_can_fire(u)) return false;
    u.flags &= ~(aflag::EDGE | aflag::MELEE_WAIT);
    u.flags |= aflag::FIRE_REQ | (press ? aflag::EDGE : 0) | aflag::AIM_VALID;
    u.aim_dir = direction;
    u.targets = targets;
    return arms_unit_trigger_ready(u);
}

// Aims from the current muzzle to the point and always counts as a fresh press. If the muzzle has
// no matrix, no request is made.
bool arms_unit_fire_at_point(ArmsUnit& u, const Vec3& point, const TargetSet& targets) {
    arms_unit_wake(u);
    u.flags |= aflag::HELD;
    if (!arms_unit_can_fire(u) || !u.current) return false;
    Mat4 m;
    if (!muzzle_matrix(u.current->muzzle, m)) return false;
    u.flags &= ~aflag::MELEE_WAIT;
    u.flags |= aflag::FIRE_REQ | aflag::EDGE | aflag::AIM_VALID;
    // Elements 3, 7 and 11 are the matrix's translation, which is the muzzle position.
    Vec3 d = vec3_sub(point, {m.m[3], m.m[7], m.m[11]});
    vec3_normalize(d);
    u.aim_dir = d;
    u.targets = targets;
    return arms_unit_trigger_ready(u);
}

// Fires immediately, without arms_unit_can_fire or arms_unit_trigger_ready, and leaves the unit's
// targets as they were.
bool arms_unit_launch_at(ArmsUnit& u, const Vec3& point) {
    arms_unit_wake(u);
    if (!u.current) return false;
    Mat4 m;
    if (!muzzle_matrix(u.current->muzzle, m)) return false;
    Vec3 d = vec3_sub(point, {m.m[3], m.m[7], m.m[11]});
    vec3_normalize(d);
    u.aim_dir = d;
    u.flags |= aflag::AIM_VALID;
    arms_fire_shot(u);
    return true;
}

bool arms_unit_fire(ArmsUnit& u, bool press, const TargetSet& targets) {
    arms_unit_wake(u);
    u.flags |= aflag::HELD;
    if (!arms_unit_can_fire(u) || !u.current) return false;
    Mat4 m;
    // The matrix itself is not used here; the call only refuses a request from a weapon without a
    // working muzzle.
    if (!muzzle_matrix(u.current->muzzle, m)) return false;
    u.flags &= ~(aflag::EDGE | aflag::MELEE_WAIT | aflag::AIM_VALID);
    u.flags |= aflag::FIRE_REQ | (press ? aflag::EDGE : 0);
    u.targets = targets;
    return arms_unit_trigger_ready(u);
}

bool arms_unit_release(ArmsUnit& u) {
    arms_unit_wake(u);
    u.pending_shots = 0;
    // A cycle still open at release is paid for now, with energy or one round depending on the
    // weapon's flag. This happens only where the owner is simulated, and CYCLE_OPEN is cleared
    // with the payment so it is not taken twice.
    if ((u.flags & aflag::CYCLE_OPEN) && arms_owner_here(u.owner) && u.current) {
        if (u.current->flags & 0x2000000)
            arms_slot_use_energy(u, *u.current, 1.0f, true, false);
        else
            arms_slot_consume_round(*u.current, u.owner);
        u.flags &= ~aflag::CYCLE_OPEN;
    }
    return true;
}

bool arms_unit_request_reload(ArmsUnit* const* holder, bool by_pilot) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    // A full magazine or shots still pending refuse the reload.
    if (!u.current || !arms_unit_slot_can_reload(-1, u) || u.current->rounds >= u.current->mag_size ||
        u.pending_shots > 0)
        return false;
    u.flags |= aflag::RELOAD_REQ;
    // The flag is written both ways so that an automatic request does not inherit the mark of an
    // earlier pilot request.
    if (by_pilot)
        u.flags |= aflag::PILOT_RELOAD;
    else
        u.flags &= ~aflag::PILOT_RELOAD;
    return true;
}

int arms_unit_select_slot(int index, ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return -1;
    ArmsUnit& u = **holder;
    if (u.slot_count <= 0) return -1;
    // A negative index asks for the next slot, and the modulo wraps it: with three slots and slot
    // 2 current, 3 becomes 0.
    if (index < 0) index = u.current_slot + 1;
    index %= u.slot_count;
    arms_unit_select_slot_index(u, index);
    return u.current_slot;
}

bool arms_unit_toggle_mode(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !(*holder)->current) return false;
    ArmsSlot& s = *(*holder)->current;
    int want;
    // The first matching flag decides the weapon's one alternate mode, so 0x2 wins over 0x4 and
    // 0x40. Toggling switches between that mode and 0.
    if (s.flags & 0x2)
        want = 1;
    else if (s.flags & 0x4)
        want = 2;
    else if (s.flags & 0x40)
        want = 3;
    else
        return false;
    s.mode = s.mode != want ? want : 0;
    return true;
}

// The result says whether the weapon has zoom, not whether anything changed: leaving mode 3 alone
// still returns false.
bool arms_unit_cancel_mode(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !(*holder)->current) return false;
    ArmsUnit& u = **holder;
    ArmsSlot& s = *u.current;
    if ((s.flags & 0x40) && s.mode == 3) s.mode = 0;
    if (s.flags & 0x100) {
        u.flags &= ~aflag::ZOOM;
        return true;
    }
    return false;
}

bool arms_unit_cycle_zoom(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !(*holder)->current) return false;
    ArmsUnit& u = **holder;
    ArmsSlot& s = *u.current;
    if (s.flags & 0x40) {
        // Fires one request in the other mode and then switches back: a weapon with only the 0x40
        // flag goes from mode 0 to 3, dispatches, and returns to 0.
        arms_unit_toggle_mode(holder);
        arms_unit_dispatch_fire(u);
        arms_unit_toggle_mode(holder);
    }
    if (!(s.flags & 0x100)) return false;
    // The zoom step lives in bits 4 and 5 of the flags. With two zoom levels it runs 0, 1, 2, 0.
    int level = int((u.flags >> 4) & 3);
    level = level < s.zoom_levels ? level + 1 : 0;
    u.flags = (u.flags & ~aflag::ZOOM) | (uint32_t(level) << 4);
    return true;
}

bool arms_unit_aim_auto(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !(*holder)->current) return false;
    ArmsUnit& u = **holder;
    ArmsSlot& s = *u.current;
    Vec3 m;
    arms_slot_muzzle_pos(m, s);
    HitRecord h;
    // The search runs to the weapon's range and leaves out the unit's exclusions; its point then
    // gives the aim direction from the muzzle.
    arms_hit_search(h, 0, 0, arms_slot_record(s).range, m, nullptr, u.owner, u.owner_id, u.exclude, s.arms_id,
                    s.charge_level);
    Vec3 d = vec3_sub(h.point, m);
    vec3_normalize(d);
    u.aim_dir = d;
    u.flags |= aflag::AIM_VALID;
    return true;
}

// Works on slot 3 whichever slot is current, so the unit needs at least four. ARMS_NONE skips the
// id check, and the result is read from the GAUGE_DRAWN flag after the draw.
bool arms_unit_draw_special_gauge(ArmsUnit* const* holder, int arms_id, float amount, bool raw, bool use_params) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    if (!u.in_use || u.slot_count <= 3 || (arms_id != ARMS_NONE && arms_id != u.slots[3].arms_id)) return false;
    arms_slot_use_energy(u, u.slots[3], amount, raw, use_params);
    return (u.flags & aflag::GAUGE_DRAWN) != 0;
}

bool arms_unit_slot_refill_step(ArmsUnit* const* holder, int index, float amount) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    if (index < 0 || index >= u.slot_count) return false;
    ArmsSlot& s = u.slots[index];
    s.refill_progress += amount;
    // Each full unit of progress grants one thing, in order: a spare magazine, then all loose
    // rounds, then the loaded rounds. Progress restarts at 0 and the excess is lost, so 0.9 plus
    // 0.3 does not carry 0.2 over.
    if (s.refill_progress >= 1.0f) {
        if (s.mags < s.mags_max) {
            s.mags += 1;
            if (s.mags == s.mags_max && s.loose > s.loose_max) s.loose = s.loose_max;
        } else if (s.loose < s.loose_max) {
            s.loose = s.loose_max;
        } else if (s.rounds < s.mag_size) {
            s.rounds = s.mag_size;
        }
        s.refill_progress = 0;
    }
    // The mark stays at 1 until this slot is full, judged after the grant above.
    s.refilled = arms_unit_slot_is_full(holder, index) ? 0 : 1;
    return true;
}

bool arms_unit_refill_step(ArmsUnit* const* holder, float amount) {
    arms_unit_wake(holder);
    // Both steps run before the results are combined; calling them inside the || would skip slot 1
    // whenever slot 0 succeeded.
    const bool a = arms_unit_slot_refill_step(holder, 0, amount);
    const bool b = arms_unit_slot_refill_step(holder, 1, amount);
    return a || b;
}

// ---- charge ----

void arms_unit_update_charge(bool charging, bool reset, ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current || !level_scaled(*u.current)) return;
    ArmsSlot& s = *u.current;
    if (charging) s.charge += arms_dt();
    if (reset) s.charge = 0;
    const ArmsRecord& r = arms_slot_record(s);
    s.charge_step2 = r.params[0] * 60.0f;
    s.charge_step3 = r.params[0] * 120.0f;
    s.charge_limit = r.charge_hold;
    // A larger scale lowers both thresholds: params[0] of 1 gives 60 and 120, and a scale of 2
    // makes them 30 and 60. The limit is not scaled.
    if (u.charge_scale > 0) {
        s.charge_step2 /= u.charge_scale;
        s.charge_step3 /= u.charge_scale;
    }
    // With thresholds of 30 and 60, a charge of 10 is level 1, 45 is level 2 and 60 is level 3.
    s.charge_level = s.charge >= s.charge_step3 ? 3 : s.charge >= s.charge_step2 ? 2 : s.charge > 0 ? 1 : 0;
    if (arms_owner_is_player(u.owner)) {
        RobotAssembly a;
        prepare_assembly(u, true, a);
        // Clamping precedes the limit test, so such an assembly can enter the lock only if the
        // limit is below the third step.
        if (a.charge_clamp) s.charge = std::clamp(s.charge, 0.0f, s.charge_step3);
    }
    // Charging past the limit empties the charge and starts the lock; a lock already running is
    // not restarted.
    if (s.charge_lock == 0 && s.charge > s.charge_limit) {
        s.charge_lock = int(r.charge_lock_time);
        s.charge = 0;
    }
    // The lock overrides the level computed above, which still reflected the charge before it was
    // emptied.
    if (s.charge_lock > 0) s.charge_level = 4;
    if (s.charge <= 0) u.flags &= ~aflag::CHARGE_RELEASED;
}

// Group 94 also carries a charge level, but arms_unit_update_charge skips it unless it has the
// level-scaled flag.
static bool charge_slot(const ArmsSlot& s) { return level_scaled(s) || arms_slot_group(s) == 94; }

// Packs the level into the low four bits and the released state into 0x10, so a released level 3
// is 0x13, or 19. arms_unit_set_charge unpacks the same form.
int arms_unit_charge_code(int index, const ArmsUnit& u) {
    if (!u.current) return 0;
    const ArmsSlot& s = slot_at(u, index);
    if (!charge_slot(s)) return 0;
    return ((u.flags & aflag::CHARGE_RELEASED) ? 0x10 : 0) | (s.charge_level & 0xF);
}

bool arms_unit_set_charge(int index, ArmsUnit& u, int code) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = slot_at(u, index);
    if (!charge_slot(s)) return false;
    s.charge_level = code & 0xF;
    if (code >= 16)
        u.flags |= aflag::CHARGE_RELEASED;
    else
        u.flags &= ~aflag::CHARGE_RELEASED;
    return true;
}

bool arms_unit_set_level(ArmsUnit& u, int level) {
    arms_unit_wake(u);
    if (!u.current || !charge_slot(*u.current)) return false;
    u.current->charge_level = level;
    return true;
}

int arms_unit_current_variant(ArmsUnit* const* holder) {
    if (!holder || !*holder || !(*holder)->current) return 0;
    return arms_level_variant((*holder)->current->charge_level);
}

int arms_unit_level_count(const ArmsUnit& u) {
    if (!u.current || !charge_slot(*u.current)) return 0;
    return int(arms_slot_record(*u.current).params[2]);
}

float arms_slot_level_scale(const ArmsSlot& s) {
    if (!level_scaled(s)) return 1.0f;
    const ArmsRecord& r = arms_slot_record(s);
    const float k = r.params[2] <= 0 ? 0.0f : 1.0f / r.params[2];
    // Rises linearly from 1 with the variant. With params[1] of 3 and params[2] of 2, level 2
    // gives 1 + 1 * 2 * 0.5 = 2 and level 3 gives 3; a params[2] of 0 or less gives 1.
    return 1.0f + float(arms_level_variant(s.charge_level)) * (r.params[1] - 1.0f) * k;
}

// ---- queries ----

int arms_unit_slot_arms_id(ArmsUnit* const* h, int index) {
    if (!h || !*h || !(*h)->current) return ARMS_NONE;
    return slot_at(**h, index).arms_id;
}

int arms_unit_slot_paired_arms(ArmsUnit* const* h, int index) {
    if (!h || !*h || !(*h)->current) return ARMS_NONE;
    return arms_slot_record(slot_at(**h, index)).paired_arms;
}

int arms_unit_slot_group(ArmsUnit* const* h, int index) {
    if (!h || !*h || !(*h)->current) return -1;
    return arms_slot_group(slot_at(**h, index));
}

bool arms_unit_slot_is_full(ArmsUnit* const* h, int index) {
    if (!h || !*h || !(*h)->current) return false;
    const ArmsSlot& s = slot_at(**h, index);
    return s.rounds == s.mag_size && s.mags == s.mags_max && s.loose == s.loose_max;
}

// With a single loaded slot, index 1 falls back to the current slot, so that slot decides both
// tests.
bool arms_unit_is_full(ArmsUnit* const* h) { return arms_unit_slot_is_full(h, 0) && arms_unit_slot_is_full(h, 1); }

bool arms_unit_slot_is_reloading(int index, const ArmsUnit& u) {
    return u.current && slot_at(u, index).reload_state == 1;
}

int arms_unit_current_slot(ArmsUnit* const* h) { return (h && *h) ? (*h)->current_slot : 0; }
int arms_unit_slot_count(ArmsUnit* const* h) { return (h && *h) ? (*h)->slot_count : 0; }
bool arms_unit_is_zoomed(ArmsUnit* const* h) { return h && *h && ((*h)->flags & aflag::ZOOM); }
bool arms_unit_flag_bit14(ArmsUnit* const* h) { return h && *h && ((*h)->flags & aflag::SPECIAL_READY); }

float arms_unit_special_gauge(ArmsUnit* const* h) {
    if (!h || !*h || (*h)->slot_count <= 3) return 0.0f;
    return (*h)->slots[3].gauge;
}

int arms_unit_shots_left(ArmsUnit* const* h) {
    if (!h || !*h || !(*h)->current) return 0;
    const ArmsSlot& s = *(*h)->current;
    const int per = int(arms_slot_level_params(s)[5]);
    if (per <= 0) return 0;
    // Rounds up, so a last shot with too few rounds still counts: 10 rounds at 3 a shot give 4.
    return (s.rounds + per - 1) / per;
}

int arms_unit_slot_bullets(ArmsUnit* const* h, int index) {
    if (!h || !*h || !(*h)->current) return 0;
    const ArmsSlot& s = slot_at(**h, index);
    // Unlimited spare magazines (-1) always hold one more.
    const int64_t spare = s.mags < 0 ? 1 : s.mags;
    // The sum is made in 64 bits and capped at the int maximum. Unlimited spares with size 30 and
    // 12 loaded give 42.
    const int64_t n = int64_t(std::max(0, s.rounds)) + spare * std::max(0, s.mag_size);
    return int(std::min<int64_t>(n, INT32_MAX));
}

float arms_unit_ammo_ratio(ArmsUnit* const* h) {
    if (!h || !*h) return 0.0f;
    const ArmsUnit& u = **h;
    float sum = 0;
    int c = 0;
    for (int i = 0; i < 2; ++i) {
        const ArmsSlot& s = u.slots[i];
        // Slots with unlimited magazines stay out of the average; if that leaves nothing to
        // average, the result is 0.
        if (s.mags < 0) continue;
        ++c;
        if (i == 1 && u.slot_count < 2) continue;
        // Capacity counts the loaded magazine besides the spares: size 30, 2 of 3 spares, 15
        // loaded and no loose capacity is 75 / 120, or 0.625.
        const float den = float(s.mag_size) * float(s.mags_max + 1) + float(s.loose_max);
        if (den > 0) sum += (float(s.mag_size) * float(s.mags) + float(s.rounds)) / den;
    }
    return c == 0 ? 0.0f : sum / float(c);
}

float arms_unit_zoom_value(int level, ArmsUnit* const* h) {
    if (!h || !*h || !(*h)->current) return 0.0f;
    const ArmsUnit& u = **h;
    // A negative level means the unit's present zoom. Step 0 is unzoomed and returns 0, and steps
    // 1 and 2 read table entries 0 and 1.
    if (level < 0) {
        const int z = int((u.flags >> 4) & 3);
        if (z == 0) return 0.0f;
        level = z - 1;
    }
    if (level >= 2) return 0.0f;
    float v = arms_slot_record(*u.current).zoom[level];
    if (arms_owner_is_player(u.owner)) {
        RobotAssembly a;
        prepare_assembly(u, true, a);
        if (a.zoom_bonus > 0) v += a.zoom_bonus;
    }
    return v;
}

// On failure out is left untouched, so the position is meaningful only when this returns true.
bool arms_slot_muzzle_pos(Vec3& out, const ArmsSlot& s) {
    Mat4 m;
    if (!muzzle_matrix(s.muzzle, m)) return false;
    out = {m.m[3], m.m[7], m.m[11]};
    return true;
}

bool arms_unit_muzzle_pos(int index, Vec3& out, ArmsUnit* const* h) {
    if (!h || !*h || !(*h)->current) return false;
    return arms_slot_muzzle_pos(out, slot_at(**h, index));
}

// Returns the first unit in list order whose owner id, weapon and muzzle all match. The slot
// pointer leads into that unit and is valid only as long as the unit is; it is not written when
// nothing matches.
ArmsUnit* arms_unit_find_by_muzzle(ArmsSlot** out_slot, uint32_t owner_id, int arms_id, int muzzle) {
    std::list<ArmsUnit>* list = arms_unit_list();
    if (!list) return nullptr;
    for (ArmsUnit& u : *list) {
        if (!u.in_use || u.owner_id != owner_id) continue;
        for (int i = 0; i < u.slot_count; ++i) {
            ArmsSlot& s = u.slots[i];
            // A slot also answers to its paired weapon's id, so a lookup under either id finds it.
            if (s.arms_id != arms_id && arms_slot_record(s).paired_arms != arms_id) continue;
            const int first = s.muzzle.first, count = std::max<int>(s.muzzle.count, 1);
            // The muzzle must be one of the slot's own: first 4 with count 2 accepts 4 and 5. This
            // separates slots that carry the same weapon on different muzzles.
            if (muzzle < first || muzzle > first + count - 1) continue;
            if (out_slot) *out_slot = &s;
            arms_unit_wake(u);  // the caller writes the slot
            return &u;
        }
    }
    return nullptr;
}
