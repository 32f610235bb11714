// The per-frame update of one arms unit: timers, the group step, the slot steps, the
// slot callbacks and supply, and the fire dispatch into the shot and the behaviours;
// slot selection, the paired-type switch and the spread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/arms_internal.h"
#include "arms/arms_sound.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/arms_special.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "core/gamerule.h"
#include "field/item_arms.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

bool behave(ArmsBehaviour which, ArmsUnit& u) { return arms_behave(which, u); }

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

PlayerWork* owner_work(const ArmsUnit& u) {
    return arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr;
}

// The owner's part of the spread: its record's divisor while its status asks for it.
float spread_divisor(const PlayerWork* w) {
    return w && (w->status_bits & 0x8) && w->assembly.spread_div > 0 ? 1.0f / w->assembly.spread_div : 1.0f;
}

// A switch, not a chain of set tests: every unit takes this each frame, most to the default.
void group_step(ArmsUnit& u) {
    ArmsSlot& s = *u.current;
    const int g = arms_slot_group(s), id = s.arms_id;
    bool deflt = false;
    switch (g) {
    case 28: case 41: case 67:
        behave(ArmsBehaviour::StrikeUpdate, u);
        return;
    case 80:
        behave(ArmsBehaviour::RemoteUpdate, u);
        return;
    case 107:
        behave(ArmsBehaviour::RepairField, u);
        return;
    case 65:
        if (in(id, {750, 751, 752, 927, 981}))
            deflt = true;
        else
            arms_confirm_shot(u);
        break;
    case 9: case 20: case 53: case 62: case 81: case 100: case 102:
        arms_confirm_shot(u);
        break;
    case 39:
        if (id == 703) arms_confirm_deploy(u);  // the others' behaviours run elsewhere
        break;
    case 14: case 16: case 17: case 22: case 24: case 25: case 30: case 32: case 48: case 49: case 50:
    case 72: case 76: case 82: case 90: case 96: case 101: case 103: case 105: case 106: case 108: case 111:
        arms_confirm_deploy(u);
        break;
    case 21: case 57: case 59: case 61: case 73: case 83:
        if (s.flags & 0x40000000)
            deflt = true;
        else
            arms_confirm_deploy(u);
        break;
    case 99:
        if (in(id, {744, 745, 746, 871, 973}) && arms_owner_here(u.owner) && (u.flags2 & 0x8)) {
            u.flags &= ~aflag::BLOCKED;
            arms_fire_shot(u);
        }
        break;
    case 31: case 89:
        break;  // their behaviours run elsewhere
    default:
        deflt = true;
    }
    if (deflt && u.pending_shots > 0 && arms_unit_can_fire(u)) arms_unit_dispatch_fire(u);
}

// Whether the group step does nothing for this unit (no behaviour, no confirmation, no shot
// pending): the same cases as group_step's switch.
bool group_idle(const ArmsUnit& u) {
    if (u.pending_shots > 0) return false;
    const ArmsSlot& s = *u.current;
    const int g = arms_slot_group(s), id = s.arms_id;
    switch (g) {
    case 28: case 41: case 67: case 80: case 107:
    case 9: case 20: case 53: case 62: case 81: case 100: case 102: case 99:
    case 14: case 16: case 17: case 22: case 24: case 25: case 30: case 32: case 48: case 49: case 50:
    case 72: case 76: case 82: case 90: case 96: case 101: case 103: case 105: case 106: case 108: case 111:
        return false;
    case 65:
        return in(id, {750, 751, 752, 927, 981});
    case 39:
        return id != 703;
    case 21: case 57: case 59: case 61: case 73: case 83:
        return (s.flags & 0x40000000) != 0;
    default:
        return true;
    }
}

// What an update at rest writes: the same values before and after mean the next update
// with the same inputs writes them again (the update is a function of the unit, its owner's
// record and the frame step), so it can be left out until one of them changes.
struct RestWrites {
    uint32_t flags, flags2;
    float shot_timer;
    int32_t event_timer;
    uint8_t reloaded[4];
    float spread_a, spread_b, shot_load, spread, spread_ratio;
    int32_t special_cooldown;
    uint32_t variant_written;
    int32_t trigger_time, shown_level;
    const ArmsSlot* current;
};

RestWrites rest_writes(const ArmsUnit& u) {
    const ArmsSlot& s = *u.current;
    return {u.flags, u.flags2, s.shot_timer, s.event_timer,
            {u.slots[0].reloaded, u.slots[1].reloaded, u.slots[2].reloaded, u.slots[3].reloaded},
            u.spread_a, u.spread_b, s.shot_load, u.spread, u.spread_ratio, u.special_cooldown,
            u.variant_written, u.trigger_time, s.shown_level, u.current};
}

bool same_writes(const RestWrites& a, const RestWrites& b) {
    // Field by field, bit for bit (a NaN left in place is the same value; no padding read).
    auto eq = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return eq(a.flags, b.flags) && eq(a.flags2, b.flags2) && eq(a.shot_timer, b.shot_timer) &&
           eq(a.event_timer, b.event_timer) && eq(a.reloaded, b.reloaded) && eq(a.spread_a, b.spread_a) &&
           eq(a.spread_b, b.spread_b) && eq(a.shot_load, b.shot_load) && eq(a.spread, b.spread) &&
           eq(a.spread_ratio, b.spread_ratio) && eq(a.special_cooldown, b.special_cooldown) &&
           eq(a.variant_written, b.variant_written) && eq(a.trigger_time, b.trigger_time) &&
           eq(a.shown_level, b.shown_level) && a.current == b.current;
}

// The inputs a settled unit's update reads besides itself: a whole frame's step, the owner's
// spread divisor and, in a solo battle, whether its owner rides something. The frame's part
// is taken once for the task's walk of every unit (the frame step and the battle kind do not
// change during it) and asked live outside the walk.
struct WalkInputs {
    bool valid = false, step_settles = false, solo = false;
};
WalkInputs g_walk;

bool frame_step_settles() {
    if (g_walk.valid) return g_walk.step_settles;
    const float dt = arms_dt();
    return arms_ticks() > 0 && std::isfinite(dt) && dt > 0.0f;
}

bool solo_battle() { return g_walk.valid ? g_walk.solo : player_battle_kind() == kBattleKindSolo; }

bool solo_ride(const ArmsUnit& u) {
    if (!solo_battle() || !arms_owner_is_player(u.owner)) return false;
    const PlayerWork* w = get_player_work(u.owner);
    return w && w->ridden_object != -1;
}

// What a settled unit's update reads of its owner's record. In the walk it is taken once an
// owner rather than once a unit (an owner has a dozen and more units, nearly all settled):
// within the walk only an awake unit's update runs code that may write an owner's record, so
// each such update, and each walk's start, makes the kept values stale (`g_owner_epoch`).
struct OwnerInputs {
    uint64_t epoch = 0;
    float divisor = 1.0f;
    bool ride = false;
};
OwnerInputs g_owner_inputs[kPlayerCount];
uint64_t g_owner_epoch = 1;

OwnerInputs live_owner_inputs(const ArmsUnit& u) {
    OwnerInputs o;
    o.divisor = spread_divisor(owner_work(u));
    o.ride = solo_ride(u);
    return o;
}

OwnerInputs owner_inputs(const ArmsUnit& u) {
    if (!g_walk.valid || !arms_owner_is_player(u.owner)) return live_owner_inputs(u);
    OwnerInputs& kept = g_owner_inputs[u.owner];
    if (kept.epoch != g_owner_epoch) {
        kept = live_owner_inputs(u);
        kept.epoch = g_owner_epoch;
    }
    return kept;
}

bool still_settled(const ArmsUnit& u) {
    if (u.flags != u.settled_flags || u.flags2 != u.settled_flags2 || !frame_step_settles()) return false;
    const OwnerInputs o = owner_inputs(u);
    if (o.ride != bool(u.flags2 & 0x4)) return false;
    return std::memcmp(&o.divisor, &u.settled_divisor, sizeof o.divisor) == 0;
}

bool g_rest_check = false;
ArmsRestCheck g_rest_result;

void slot_callbacks(ArmsUnit& u) {
    float scale = 1.0f;
    PlayerWork* w = owner_work(u);
    if (w && (w->flags2 & 0x2)) scale = 0.2f;
    for (int i = 0; i < ARMS_UNIT_SLOTS; ++i) {
        ArmsSlot& s = u.slots[i];
        if (!s.callback) continue;
        int32_t ctx[10] = {int32_t((u.flags & aflag::CHARGE_RELEASED) ? 1 : 0), arms_owner_is_pilot(u.owner) ? 1 : 0,
                           1, 0, s.arms_id, 0, s.muzzle.first, int32_t(s.model), int32_t(u.owner_id), 0};
        if (s.flags & 0x8000000)
            ctx[3] = (u.current == &s) ? s.charge_level : 0;
        else if (s.flags & 0x100000)
            ctx[2] = 0, ctx[3] = s.overheat_timer >= 1 ? 4 : 0;
        s.callback(u, i, ctx, scale);
    }
}

void supply_step(ArmsUnit& u) {
    if (u.slot_count <= 2) return;
    ArmsSlot& s = u.slots[2];
    if (s.supply_timer > 0) {
        if (s.rounds == s.mag_size && s.mags == s.mags_max && s.loose == s.loose_max) {
            s.supply_timer = 0;
        } else {
            s.supply_timer -= arms_ticks();
            if (s.supply_timer <= 0) {
                arms_unit_refill_round(2, u, true);
                const PlayerWork* w = owner_work(u);
                const bool full = s.rounds == s.mag_size && s.mags == s.mags_max && s.loose == s.loose_max;
                if (!full && w && w->assembly.supply_time > 0)
                    s.supply_timer = int(w->assembly.supply_time * kFrameRate);
                s.refilled = 1;
                s.supply_anim = s.supply_anim_len = int(kFrameRate * 2.0f);
            }
        }
    }
    if (s.supply_anim > 0) s.supply_anim = std::max(0, s.supply_anim - arms_ticks());
}

// A unit at rest after its group step: nothing asked of it (fire, reload), no slot with a
// callback, a refill mark or a reload, no counted slot (nor the extra one) with heat, a
// charge lock, an equipment state, a gauge to draw or refill, a supply running or a spin to
// wind down, and no sound held or charge level to sound. The reload, spin, heat, lock,
// equipment, callback, supply and charge-sound steps then change nothing but what
// `rest_steps` does; most units rest most frames (a robot's built-in and pose units never
// fire). Each test covers at least the slots its step walks.
bool at_rest(const ArmsUnit& u, float dt) {
    if (u.flags & (aflag::FIRE_REQ | aflag::RELOAD_REQ | aflag::GAUGE_EVT2 | aflag::GAUGE_DRAWN)) return false;
    if (u.slot_count > ARMS_UNIT_SLOTS || u.loop_sound || u.loop_sound2 || u.current->charge_level != 0) return false;
    if (!std::isfinite(dt)) return false;
    const int counted = (u.flags & aflag::EXTRA_SLOT) ? ARMS_UNIT_SLOTS : u.slot_count;
    for (int i = 0; i < ARMS_UNIT_SLOTS; ++i) {
        const ArmsSlot& s = u.slots[i];
        if (s.callback || s.refilled) return false;
        if (i < 4 && (s.reload_state != 0 || ((s.flags & 0x200) && s.rounds < 1))) return false;
        if (i >= counted) continue;
        if ((s.flags & 0x100000) || s.charge_lock > 0 || s.state_on) return false;
        if (!(s.gauge_delay <= 0) || !(s.gauge >= 1.0f) || s.supply_timer > 0 || s.supply_anim > 0) return false;
        if (s.spin != 0 && !(s.spin > 0 && s.spin_down_step == 0)) return false;  // a spin that stays put
    }
    return true;
}

// What the skipped steps do to a resting unit: the reload step's per-frame marks, the
// spread, and the equipment step's flags and cool-down.
void rest_steps(ArmsUnit& u) {
    for (int i = 0; i < 4; ++i) u.slots[i].reloaded = 0;
    arms_unit_spread_step(u);
    u.flags &= ~(0x2000u | aflag::GAUGE_EVT1);
    u.flags |= aflag::SPECIAL_READY;
    if (u.special_cooldown > 0) u.special_cooldown = std::max(0, u.special_cooldown - arms_ticks());
}

void busy_steps(ArmsUnit& u) {
    arms_unit_reload_step(u);
    arms_unit_spin_down_step(u);
    arms_unit_heat_step(u);
    arms_unit_charge_lock_step(u);
    arms_unit_spread_step(u);
    arms_unit_equipment_step(u);
    if (u.flags & aflag::FIRE_REQ) u.flags |= aflag::CHARGE_RELEASED;
    slot_callbacks(u);
    supply_step(u);
}

void update(ArmsUnit& u, bool allow_rest);

// The check of the settled units (tests): a unit that would be left out is updated instead,
// and any byte the update changes, or a step it takes past the rest path, is a fault.
void checked_update(ArmsUnit& u) {
    alignas(ArmsUnit) unsigned char before[sizeof(ArmsUnit)];
    std::memcpy(before, static_cast<const void*>(&u), sizeof u);
    u.settled = 0;  // updated as if awake
    update(u, true);
    const bool same = u.settled && std::memcmp(before, static_cast<const void*>(&u), sizeof u) == 0;
    if (!same) {
        if (g_rest_result.faults < 8)
            log_print(2, "arms: settled unit %u (owner %d, arms %d) changed in its update\n", unsigned(u.owner_id),
                      int(u.owner), u.current ? int(u.current->arms_id) : -1);
        ++g_rest_result.faults;
    }
    ++g_rest_result.checked;
}

void update(ArmsUnit& u, bool allow_rest) {
    if (!u.in_use || !u.current) return;
    if (u.settled) {
        if (allow_rest && still_settled(u)) return;
        u.settled = 0;
    }
    ++g_owner_epoch;  // this update may write its owner's record or another's
    const RestWrites was = rest_writes(u);
    u.flags &= ~aflag::FIRED;
    if (player_battle_kind() == kBattleKindSolo && arms_owner_is_player(u.owner)) {
        const PlayerWork* w = get_player_work(u.owner);
        const int32_t ride = w ? w->ridden_object : -1;
        const bool has = ride != -1;
        if (has != bool(u.flags2 & 0x4)) {
            u.exclude = u.exclude_base;
            if (has) handle_list4_add(u.exclude, uint32_t(ride), 0);
            u.flags2 = has ? (u.flags2 | 0x4) : (u.flags2 & ~0x4u);
        }
    } else {
        u.flags2 &= ~0x4u;
    }
    if ((u.flags & aflag::HELD) && (u.flags & aflag::FIRE_REQ)) arms_unit_mode_fire(u);
    u.flags &= ~(aflag::SLOT_CHANGED | aflag::RELOAD_STARTED | aflag::MELEE_WAIT);
    u.flags = (u.flags & ~aflag::OWNER_BLOCK_PREV) | ((u.flags & aflag::OWNER_BLOCK) ? aflag::OWNER_BLOCK_PREV : 0);
    ArmsSlot& s = *u.current;
    const float ticks = float(arms_ticks());
    if (s.shot_timer < 0)
        s.shot_timer = std::min(0.0f, s.shot_timer + ticks);
    else if (s.shot_timer > 0)
        s.shot_timer -= ticks;
    if (s.event_timer > 0) s.event_timer -= arms_ticks();
    group_step(u);
    const bool rest = allow_rest && at_rest(u, arms_dt());
    if (rest)
        rest_steps(u);
    else
        busy_steps(u);
    const int hand = std::clamp(u.hand, 0, 3);
    int variant[6];
    uint32_t written = 0x8000u | uint32_t(hand) << 12;
    for (int i = 0; i < 6; ++i) {
        const int lv = u.slots[i].charge_level;
        variant[i] = lv == 2 ? 1 : lv == 3 ? 2 : 0;
        written |= uint32_t(variant[i]) << (2 * i);
    }
    // Nothing else writes the rows: the same row with the same values holds them already.
    if (written != u.variant_written) {
        for (int i = 0; i < 6; ++i) u.level_variant[hand][i] = variant[i];
        u.variant_written = written;
    }
    if (!(u.flags & aflag::FIRE_REQ)) u.flags &= ~aflag::HELD;
    if (!(u.flags & (aflag::FIRED_NOW | aflag::SPECIAL))) u.flags &= ~aflag::BLOCKED;
    u.flags &= ~(aflag::EDGE | aflag::FIRE_REQ | aflag::CONFIRMED | aflag::SPECIAL | aflag::FIRED_PREV);
    if (u.flags & aflag::FIRED_NOW) u.flags |= aflag::FIRED_PREV;
    u.flags &= ~aflag::FIRED_NOW;
    u.flags2 &= ~0x8u;
    u.trigger_time = (u.flags & aflag::HELD) ? u.trigger_time + arms_ticks() : 0;
    if (!rest && !arms_owner_is_pilot(u.owner))  // at rest no slot is marked refilled
        for (ArmsSlot& x : u.slots) x.refilled = 0;
    u.flags &= ~aflag::OWNER_BLOCK;
    u.flags2 &= ~0x2u;
    // Last: the hum and clicks compare the level with the shown one (at rest: no sound held
    // and level 0, so nothing to play or let go).
    if (!rest) arms_unit_charge_sounds(u);
    if (u.current) u.current->shown_level = u.current->charge_level;
    // A load left above 0 (no recovery step) would fall as soon as the owner's load factors
    // change, and those are not among the inputs compared: such a unit is not settled.
    if (rest && u.current == was.current && group_idle(u) && u.current->arms_class != 10 &&
        !(u.current->shot_load > 0) && frame_step_settles() && same_writes(was, rest_writes(u))) {
        u.settled = 1;
        u.settled_flags = u.flags;
        u.settled_flags2 = u.flags2;
        u.settled_divisor = spread_divisor(owner_work(u));
    }
}

}  // namespace

void arms_unit_update(ArmsUnit& u) {
    if (g_rest_check && u.settled && u.in_use && u.current && still_settled(u)) {
        checked_update(u);
        return;
    }
    update(u, true);
}
void arms_set_rest_check(bool on) {
    g_rest_check = on;
    g_rest_result = {};
}
ArmsRestCheck arms_rest_check_result() { return g_rest_result; }

void arms_units_walk_begin() {
    g_walk.valid = false;
    ++g_owner_epoch;
    g_walk.step_settles = frame_step_settles();
    g_walk.solo = solo_battle();
    g_walk.valid = true;
}
void arms_units_walk_end() { g_walk.valid = false; }
void arms_unit_update_every_step(ArmsUnit& u) { update(u, false); }

bool arms_unit_dispatch_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    const int c = s.arms_class, g = arms_slot_group(s), id = s.arms_id;
    bool t = true, r = true;
    if (c > 23 || c < 0) return false;
    switch (c) {
    case 0:
        if (g == 71) {
            arms_fire_shot(u);
        } else if (g == 91) {
            bool pay = true;
            if (id >= 782 && id <= 784) {
                // Paid from the owner's field gauge; a refused cost fires nothing.
                RobotAssembly a;
                robot_assembly_reset(&a);
                const RobotAssembly* got = get_player_assembly(u.owner, &a);
                pay = player_drain_field_gauge(u.owner, got ? got->field_fire_cost : 0.0f);
                if (pay)
                    if (RobModel* m = get_player_robot(u.owner)) m->flags |= 0x20000000u;
            }
            if (pay) arms_fire_shot(u);
        } else {
            behave(ArmsBehaviour::MeleeResolve, u);
        }
        break;
    case 1: case 2: case 3: case 4: case 5: case 10: case 19: case 23:
        arms_fire_shot(u);
        break;
    case 6:
        arms_request_shot(u);
        break;
    case 7:
        if (g == 99)
            u.flags |= aflag::BLOCKED;
        else if (g == 100)
            arms_request_shot(u);
        else
            arms_fire_shot(u);
        break;
    case 8:
        if (g == 27 || g == 59 || g == 51 || g == 57) {
            arms_fire_shot(u);
        } else if (g == 31 || g == 89) {
            behave(ArmsBehaviour::LinkFire, u);
        } else if (g == 107) {
            r = behave(ArmsBehaviour::RepairFire, u);
            if (r) arms_slot_use_energy(u, s, 1.0f, false, false);
            t = false;
        } else {
            arms_request_deploy(u);
        }
        break;
    case 9: case 11: case 13:
        arms_request_deploy(u);
        break;
    case 15:
        if (s.mode == 3) {
            arms_deploy_fire(u);
            t = false;
        } else {
            arms_request_deploy(u);
        }
        break;
    case 16:
        behave(ArmsBehaviour::RepairFire, u);
        break;
    case 17:
        if (g == 28 || g == 41 || g == 67) {
        } else if (g == 55) {
            arms_request_deploy(u);
        } else if (g == 80) {
            t = (u.flags & aflag::EDGE) != 0;
        } else {
            behave(ArmsBehaviour::ToggleEquipment, u);
            return true;
        }
        break;
    case 21:
        if (g == 73 && s.mode == 3) {
            // Calling the vehicle: a ready item of the pilot's turns the owner to state 20.
            if (item_vehicle_ready(id))
                player_request_vehicle_state(u.owner);
            t = false;
        } else
            arms_request_deploy(u);
        break;
    default:
        break;
    }
    if (u.pending_shots >= 1) {
        u.pending_shots -= 1;
        if (u.pending_shots >= 1 && u.current->rounds < 1) u.pending_shots = 0;
    }
    ArmsSlot& cur = *u.current;
    cur.refill_progress = 0;
    u.flags = t ? (u.flags | aflag::FIRED) : (u.flags & ~aflag::FIRED);
    if (cur.muzzle.count >= 2) muzzle_advance(cur.muzzle);
    u.flags = r ? (u.flags | aflag::FIRED_NOW) : (u.flags & ~aflag::FIRED_NOW);
    // A special used without switching goes back to the slot it was used from.
    if (u.special_return >= 0) {
        u.current = &u.slots[u.special_return];
        u.special_return = -1;
    }
    return t;
}

bool arms_unit_mode_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    ArmsSlot& s = *u.current;
    switch (s.mode) {
    case 2:
        return arms_unit_dispatch_fire(u);
    case 4:
        if (s.shot_timer <= 0) {
            s.shot_timer += s.frames_per_shot;
            s.heat += s.heat_per_shot;
        }
        if (!(u.flags & aflag::EDGE)) return false;
        return arms_unit_dispatch_fire(u);
    case 5:
        s.spin += s.spin_up_step * arms_dt();
        if (s.spin < 1.0f) return false;
        s.spin = 1.0f;
        return arms_unit_dispatch_fire(u);
    default:
        if (!(u.flags & aflag::EDGE)) return false;
        return arms_unit_dispatch_fire(u);
    }
}

bool arms_unit_can_fire(const ArmsUnit& u) {
    if (!u.in_use || !u.current || (u.flags & (aflag::OWNER_BLOCK | aflag::BLOCKED))) return false;
    const ArmsSlot& s = *u.current;
    const int g = arms_slot_group(s), id = s.arms_id;
    const bool empty = s.rounds <= 0 || s.reload_state == 1;
    if (g == 17) {
        if (s.mode != 3 && empty) return false;
    } else if (g == 36) {
        if ((u.flags & aflag::HELD) && in(id, {673, 674, 675, 676, 924}) && arms_level_variant(s.charge_level) < 2)
            return false;
        if (empty) return false;
    } else if (g == 41 || g == 80) {
        if (!(u.flags & aflag::STRIKE)) return false;
    } else if (g == 99) {
        if (in(id, {741, 742, 743, 870, 972})) return true;
        if (in(id, {744, 745, 746, 871, 973}) && empty) return false;
    } else if (empty) {
        return false;
    }
    if (s.shot_timer > 0 || s.overheat_timer > 0) return false;
    if ((s.flags & 0x2000000) && s.gauge <= 0) return false;  // an energy weapon with an empty gauge
    return true;
}

bool arms_unit_is_dry(const ArmsUnit& u) {
    if (!u.in_use || !u.current || (u.flags & (aflag::OWNER_BLOCK | aflag::BLOCKED))) return false;
    const ArmsSlot& s = *u.current;
    const int g = arms_slot_group(s);
    if (g == 99 && in(s.arms_id, {741, 742, 743, 870, 972})) return false;
    if (g != 99 && s.reload_state == 1 && !(g == 17 && s.mode == 3)) return false;
    return s.shot_timer <= 0 && s.overheat_timer < 1 && s.rounds < 1 && s.mags < 1;
}

bool arms_unit_slot_can_reload(int index, const ArmsUnit& u) {
    if (index == -1) index = u.current_slot;
    index = std::clamp(index, 0, 5);
    const ArmsSlot& s = u.slots[index];
    if ((s.mags == 0 && s.loose == 0) || s.reload_state != 0) return false;
    if (index != u.current_slot) return true;
    return !(u.flags & (aflag::BLOCKED | aflag::SPECIAL | aflag::FIRE_REQ | aflag::FIRED_NOW));
}

bool arms_unit_current_is_shooter(const ArmsUnit& u) {
    if (!u.current) return false;
    const int g = arms_slot_group(*u.current);
    if (in(g, {26, 27, 29, 55, 66, 74, 107, 112})) return false;
    if (g == 39 && u.current->arms_id != 703) return false;
    if (g == 17 && u.current->mode == 3) return false;
    return true;
}

// A request starts a shot now when the fire dispatch of this frame will take it.
bool arms_unit_trigger_ready(const ArmsUnit& u) {
    if (!u.current || !arms_unit_can_fire(u)) return false;
    const ArmsSlot& s = *u.current;
    bool ready;
    switch (s.mode) {
    case 2: ready = true; break;
    case 5: ready = s.spin + s.spin_up_step * arms_dt() >= 1.0f; break;
    default: ready = (u.flags & aflag::EDGE) != 0; break;
    }
    // A repair gun is ready only with a target on its sight (the repair code answers).
    if (ready && arms_slot_group(s) == 107) ready = behave(ArmsBehaviour::RepairField, const_cast<ArmsUnit&>(u));
    return ready;
}

bool arms_unit_ready_this_frame(ArmsUnit* const* h) {
    if (!h || !*h || !(*h)->current) return false;
    ArmsUnit& u = **h;
    const float keep = u.current->shot_timer;
    u.current->shot_timer = 0;
    const bool can = arms_unit_can_fire(u);
    u.current->shot_timer = keep;
    return u.pending_shots > 0 && can && keep - float(arms_ticks()) <= 0;
}

bool arms_unit_has_pending_shots(ArmsUnit* const* h) { return h && *h && (*h)->pending_shots > 0; }

bool arms_unit_fire_group55(ArmsUnit* const* h) {
    arms_unit_wake(h);
    if (!h || !*h || !(*h)->current) return false;
    ArmsUnit& u = **h;
    if (!arms_owner_here(u.owner) || arms_slot_group(*u.current) != 55) return false;
    arms_unit_dispatch_fire(u);
    if (PlayerWork* w = owner_work(u)) w->flags2 |= 0x10;
    return true;
}

bool arms_unit_take_group55_flag(ArmsUnit* const* h) {
    arms_unit_wake(h);
    if (!h || !*h || !arms_owner_here((*h)->owner)) return false;
    PlayerWork* w = owner_work(**h);
    if (!w || !(w->flags2 & 0x10)) return false;
    w->flags2 &= ~0x10u;
    return true;
}

static bool special_state(ArmsUnit* const* h, bool on) {
    arms_unit_wake(h);
    if (!h || !*h || !arms_owner_here((*h)->owner)) return false;
    ArmsUnit& u = **h;
    if (on) u.flags &= ~aflag::ZOOM;
    if (u.slot_count > 3) u.slots[3].state_on = on ? 1 : 0;
    if (PlayerWork* w = owner_work(u)) w->flags2 = on ? (w->flags2 | 0x20) : (w->flags2 & ~0x20u);
    return true;
}
bool arms_unit_begin_special_state(ArmsUnit* const* h) { return special_state(h, true); }
bool arms_unit_end_special_state(ArmsUnit* const* h) { return special_state(h, false); }

bool arms_unit_alt_fire_active(ArmsUnit* const* h, int arms_id) {
    const int g = get_arms_group(arms_id);
    if (in(g, {31, 51, 76, 89}) || (g == 59 && in(arms_id, {944, 945, 946, 999}))) return true;
    if (!h || !*h || (*h)->slot_count <= 3) return false;
    const PlayerWork* w = owner_work(**h);
    return in((*h)->slots[3].arms_id, {775, 776, 777, 940}) && w && (w->flags2 & 0x100);
}

const ArmsRecord* arms_unit_find_slot_record(ArmsUnit* const* h, int arms_id) {
    if (!h || !*h) return nullptr;
    for (int i = 0; i < 4 && i < (*h)->slot_count; ++i)
        if ((*h)->slots[i].arms_id == arms_id) return &arms_slot_level_record((*h)->slots[i]);
    return nullptr;
}

const int32_t* arms_unit_level_variant(int index, int row, ArmsUnit* const* h) {
    if (!h || !*h || row < 0 || row > 3) return nullptr;
    if (index == -1) index = (*h)->current_slot;
    if (index < 0 || index >= (*h)->slot_count || index >= 6) return nullptr;
    return &(*h)->level_variant[row][index];
}

bool arms_unit_set_link_slot(ArmsUnit* const* h, int slot) {
    arms_unit_wake(h);
    if (!h || !*h || slot < 0 || slot > 11) return false;
    (*h)->link_slot = slot;
    return true;
}

namespace {

// The slot's part action when it is live (flag 0x1), else null.
RobPartAction* live_part(const ArmsSlot& s) {
    RobPartAction* a = s.model ? rob_act_get(s.model) : nullptr;
    return a && (a->flags & RA_IN_USE) ? a : nullptr;
}

ArmsSlot* holder_slot(ArmsUnit* const* h, int index) {
    if (!h || !*h) return nullptr;
    ArmsUnit& u = **h;
    if (index == -1) index = u.current_slot;
    if (index < 0 || index >= u.slot_count || index >= ARMS_UNIT_SLOTS) return nullptr;
    return &u.slots[index];
}

bool find_part_flag(ArmsUnit* const* h, int index, bool include_current, uint32_t bit, uint32_t* handle) {
    if (handle) *handle = 0;
    if (!h || !*h) return false;
    const ArmsUnit& u = **h;
    auto test = [&](int i) {
        const RobPartAction* a = live_part(u.slots[i]);
        if (!a || !(a->flags & bit)) return false;
        if (handle) *handle = u.slots[i].model;
        return true;
    };
    if (index == -1) {
        for (int i = 0; i < 4 && i < u.slot_count; ++i)
            if ((include_current || i != u.current_slot) && test(i)) return true;
        return false;
    }
    if (index < 0 || index >= u.slot_count || index >= ARMS_UNIT_SLOTS) return false;
    if (index == u.current_slot && !include_current) return false;
    return test(index);
}

}  // namespace

bool arms_unit_find_part_flag400(ArmsUnit* const* h, int index, bool include_current, uint32_t* handle) {
    return find_part_flag(h, index, include_current, RA_HELD, handle);
}
bool arms_unit_find_part_flag800(ArmsUnit* const* h, int index, bool include_current, uint32_t* handle) {
    return find_part_flag(h, index, include_current, RA_SETUP, handle);
}

bool arms_unit_mark_part(ArmsUnit* const* h, int index) {
    arms_unit_wake(h);
    const ArmsSlot* s = holder_slot(h, index);
    RobPartAction* a = s ? live_part(*s) : nullptr;
    if (!a) return false;
    a->flags |= RA_SETUP_REQ;
    return true;
}

bool arms_unit_part_call(ArmsUnit* const* h, int index, bool b) {
    arms_unit_wake(h);
    const ArmsSlot* s = holder_slot(h, index);
    if (!s || !s->model) return false;
    rob_act_set_visible(s->model, b);
    return true;
}

void hit_desc_init(HitDesc& d) { d = HitDesc{}; }

void handle_list4_copy(HandleList4& dst, const HandleList4& src) {
    dst = src;
    if (dst.count > 4) dst.count = 4;
}

bool arms_unit_select_slot_index(ArmsUnit& u, int index) {
    arms_unit_wake(u);
    if (!u.in_use || index < 0 || index >= ARMS_UNIT_SLOTS) return false;
    if (index != u.current_slot) u.previous_slot = u.current_slot;
    const int g = arms_slot_group(u.slots[index]);
    if (index == 3 && in(g, {26, 27, 29, 39, 66, 74}) && u.current) {
        u.special_return = int(u.current - u.slots);
        u.current = &u.slots[3];
        arms_unit_dispatch_fire(u);
        return true;
    }
    if (u.flags & aflag::STRIKE) behave(ArmsBehaviour::SpecialEnd, u);
    u.current_slot = index;
    u.current = &u.slots[index];
    u.flags &= ~(aflag::BLOCKED | 0x20u | 0x10u);
    u.flags |= aflag::SLOT_CHANGED;
    u.pending_shots = 0;
    u.strike_state = 0;
    u.current->shot_load = 0;
    u.current->shot_timer = 0;
    if (index == 3 && in(g, {28, 41, 67, 80})) arms_unit_dispatch_fire(u);
    return true;
}

bool arms_unit_switch_type(ArmsUnit& u, int index, bool silent) {
    arms_unit_wake(u);
    if (index == -1) index = u.current_slot;
    if (index < 0 || index >= u.slot_count) return false;
    ArmsSlot& s = u.slots[index];
    const ArmsRecord& r = arms_slot_record(s);
    const int P = r.paired_arms;
    if (P < 0 || P >= ARMS_COUNT) return false;
    const ArmsRecord& pr = get_arms_record(P, false);
    float load = s.shot_load;
    if ((r.flags & 0x100) && (pr.flags & 0x100)) {
        if (arms_in_id_list_a(P)) load = 100.0f;
    } else {
        u.flags &= ~aflag::ZOOM;
    }
    u.flags &= ~aflag::BLOCKED;
    u.flags |= aflag::SLOT_CHANGED;
    u.pending_shots = 0;
    u.strike_state = 0;
    const ArmsSlot keep = s;
    RobotAssembly a;
    robot_assembly_reset(&a);
    if (u.owner != -1 && !(u.flags & aflag::NO_ASSEMBLY) && arms_owner_is_player(u.owner))
        if (const RobotAssembly* got = get_player_assembly(u.owner, &a))
            if (got != &a) a = *got;
    arms_slot_init(s, P, &a, index);
    s.rounds = keep.rounds;
    s.reload_state = keep.reload_state;
    s.mags_max = keep.mags_max;
    s.mags = keep.mags;
    s.reload_frames = keep.reload_frames;
    s.reload_progress = keep.reload_progress;
    s.reload_progress_f = keep.reload_progress_f;
    s.loose = keep.loose;
    s.loose_max = keep.loose_max;
    s.reloaded = keep.reloaded;
    s.shot_timer = keep.shot_timer;
    s.heat = keep.heat;
    s.overheat_timer = keep.overheat_timer;
    s.shot_load = load;
    s.supply_timer = keep.supply_timer;
    if (!silent) {
        const int hand = std::clamp(u.hand, 0, 3);
        if (index < 6) u.paired_active[hand][index] ^= 1;
        Vec3 p;
        if (u.current && arms_slot_muzzle_pos(p, *u.current)) snd_se_play_at(66522, &p, 80.0f, 1.0f, 0.0f, false);
    }
    return true;
}

void arms_unit_spread_step(ArmsUnit& u) {
    if (!u.current) return;
    const float dt = arms_dt();
    auto ease = [](float& v, float goal, float up, float down) {
        if (v < goal)
            v = std::min(goal, v + up);
        else if (v > goal)
            v = std::max(goal, v - down);
    };
    ease(u.spread_a, u.spread_goal_a, dt, dt * 0.5f);
    ease(u.spread_b, u.spread_goal_b, dt * 0.1f, dt * 0.05f);
    ArmsSlot& s = *u.current;
    float L = s.load_recover_step;
    PlayerWork* w = owner_work(u);
    if (w && (w->flags2 & 0x20) && u.slot_count > 3) L *= arms_slot_level_params(u.slots[3])[2];
    if ((u.flags & aflag::ZOOM) && w) L *= w->assembly.zoom_load_mul;
    if (s.shot_load > 0) {
        s.shot_load = std::min(s.shot_load, 100.0f);
        s.shot_load = std::max(0.0f, s.shot_load - std::min(s.frames_per_shot, dt) * L);
    }
    float l = s.shot_load;
    if (s.arms_class == 10) {
        if (get_arms_info_bit9(s.arms_id)) {
            const float* p = arms_slot_level_params(s);
            if (u.flags & aflag::ZOOM) {
                if (arms_task_work() && !(arms_task_hud_bits() & 0x30)) s.shot_load += p[0];
                l = s.shot_load;
            } else {
                l = p[0] + s.shot_load;
            }
        } else if (!(u.flags & aflag::ZOOM)) {
            s.shot_load = 100.0f;
            l = 100.0f;
        }
    }
    const float o = spread_divisor(w);
    const float wv = arms_slot_spread(s), v = u.spread_mul, D = u.spread_base;
    const float E = v * wv * o;
    // A base of 0 would divide by zero: the eased part then has no weight.
    const float inv = D > 1e-5f ? 1.0f / D - 1.0f : 0.0f;
    u.spread = std::clamp((wv + l + u.spread_a) / (inv * u.spread_b + 1.0f) * v * o, 0.0f, 100.0f);
    if (E <= u.spread) {
        u.spread_ratio = std::fabs(100.0f - E) < 1e-5f ? 1.0f : (u.spread - E) / (100.0f - E) * 0.8f + 0.2f;
    } else {
        const float den = E - E * D;
        u.spread_ratio = std::fabs(den) < 1e-5f ? 0.0f : ((u.spread - E * D) / den) * 0.2f;
    }
}
