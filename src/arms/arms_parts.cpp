// The part models of an arms unit: each slot's weapon shown as a part action on the
// owner's robot model, its state, set-up and reload motions, and the muzzle matrices the
// shot code reads from it.
#include <cmath>
#include <list>

#include "arms/arms.h"
#include "arms/arms_held.h"
#include "arms/arms_internal.h"
#include "arms/arms_sound.h"
#include "arms/armstable.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "player/robot_assembly.h"

namespace {

// The part type that a reset takes off the robot before the slots' models are pushed again.
constexpr int kPropsTypeEquipment = 1;

// Wakes the unit, since the caller is about to change it. An index outside 0..slot_count-1, such
// as the -1 passed by the calls without an index, means the current slot, which may be null.
ArmsSlot* slot_of(ArmsUnit& u, int index) {
    arms_unit_wake(u);
    if (index >= 0 && index < u.slot_count) return &u.slots[index];
    return u.current;
}

// Muzzle callbacks: the user word is the slot's part action.
bool part_muzzle(uint32_t user, uint8_t index, Mat4* out) {
    // The action is looked up on each call because the robot may have dropped the part since the
    // reference was made. With a null out the callback only answers whether the part still exists.
    if (!rob_act_get(user)) return false;
    if (!out) return true;
    return rob_act_get_muzzle_matrix(user, index, out);
}
bool part_root(uint32_t user, uint8_t, Mat4* out) {
    if (!rob_act_get(user)) return false;
    if (!out) return true;
    return rob_act_get_base_matrix(out, user);
}

bool part_frame(uint32_t user, uint8_t index, Mat4* out) {
    if (!rob_act_get(user)) return false;
    if (!out) return true;
    return rob_act_get_muzzle_frame(user, index, out);
}
bool part_locator(uint32_t user, uint8_t index, Mat4* out) {
    if (!rob_act_get(user)) return false;
    if (!out) return true;
    return rob_act_get_locator(user, index, out);
}

// The gun units' holders: a unit's address must stay put while the arms task holds it.
constexpr int kGunUnits = 32;
// One entry of the gun unit pool. A null unit marks it free; the generation changes with each
// create, so a handle kept from the entry's previous unit stops matching.
struct GunUnitSlot {
    ArmsUnit* unit = nullptr;
    uint16_t generation = 0;
};
GunUnitSlot g_gun_units[kGunUnits];

GunUnitSlot* gun_slot(uint32_t handle) {
    // The low byte is the index plus one and the bits above it are the generation: 0x0203 means
    // entry 2, generation 2. A low byte of 0 wraps to a huge index and fails the range test.
    const uint32_t i = (handle & 0xFFu) - 1;
    if (handle == 0 || i >= uint32_t(kGunUnits)) return nullptr;
    GunUnitSlot& s = g_gun_units[i];
    return s.unit && s.generation == uint16_t(handle >> 8) ? &s : nullptr;
}

void play_state(RobActHandle part, int flag, float time) { rob_act_update_motion(part, flag != 0, time); }

void play_setup(ArmsUnit& u, ArmsSlot& s, int flag, float time) {
    arms_unit_wake(u);
    rob_act_setup(s.model, flag != 0, time);
    // A set-up with no duration is a jump to the pose, so it stays silent; only a visible motion
    // gets its sound.
    if (time > 0.00001f) arms_play_setup_sound(s.arms_id, flag != 0, u);
}

}  // namespace

bool arms_unit_is_live(const ArmsUnit* unit) {
    if (!unit) return false;
    // The held test must come first: the task's exit frees its units, and in_use may only be read
    // while the unit still exists.
    return arms_unit_held(unit) && unit->in_use != 0;
}

// Pushes one part per slot and points the slot's muzzle at it. It does not remove parts already on
// the robot; arms_unit_reset_part_models does that first. True means the arguments were usable,
// even if no slot got a model.
bool arms_unit_setup_part_models(RobModel* robot_model, ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !robot_model) return false;
    ArmsUnit& u = **holder;
    float speed = 1.0f;
    if (arms_owner_is_player(u.owner)) {
        const RobotAssembly* a = get_player_assembly(u.owner, nullptr);
        if (a && a->charge_mul > 0.0f) speed = a->charge_mul;
    }
    for (int i = 0; i < u.slot_count && i < ARMS_UNIT_SLOTS; ++i) {
        ArmsSlot& s = u.slots[i];
        // Cleared before the checks below, so that a slot they skip does not keep the handle and
        // callbacks of an earlier part.
        s.model = 0;
        s.muzzle = MuzzleRef{};
        const char* name = s.record ? s.record->block_a : nullptr;
        const int props = (name && name[0]) ? rob_props_index(name) : 0;
        if (props <= 0) continue;  // no part model: the slot shows nothing and has no muzzle
        // A player's parts know their player (the part actions ask it about firing).
        const RobActHandle part = rob_model_push_part(robot_model, props, arms_owner_is_player(u.owner) ? u.owner : -1);
        if (!part) continue;
        s.model = part;
        s.muzzle.user = part;
        s.muzzle.first = s.muzzle.current = 0;
        const int n = rob_act_count_muzzles(part);
        // The count is stored in a byte and is at least one: 0 becomes 1, and 300 becomes 255.
        s.muzzle.count = uint8_t(n < 1 ? 1 : n > 255 ? 255 : n);
        s.muzzle.cb[0] = part_muzzle;
        s.muzzle.cb[1] = part_root;
        s.muzzle.cb[2] = nullptr;
        play_state(part, 0, 0.0f);
        rob_act_setup(part, false, 0.0f);
        if (arms_owner_is_player(u.owner)) oso_set_motion_speed(rob_act_get_instance(part), speed);
    }
    return true;
}

uint32_t arms_unit_slot_model(int index, const ArmsUnit& unit) {
    if (index >= 0 && index < unit.slot_count) return unit.slots[index].model;
    return unit.current ? unit.current->model : 0;
}

bool arms_unit_reset_part_models(RobModel* robot_model, ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder || !robot_model) return false;
    rob_model_remove_part(robot_model, kPropsTypeEquipment);
    arms_unit_setup_part_models(robot_model, holder);
    ArmsUnit& u = **holder;
    // The set-up leaves each part in state 0, so the weapon in hand is brought back to its ready
    // pose here, with time 0 and without the sound that play_setup could add.
    if (u.current && u.current->model) {
        rob_act_setup(u.current->model, true, 0.0f);
        play_state(u.current->model, 1, 0.0f);
    }
    return true;
}

bool arms_unit_part_motion(ArmsUnit* const* holder, int flag, float time) {
    arms_unit_wake(holder);
    return arms_unit_slot_part_motion(holder, -1, flag, time);
}

bool arms_unit_part_setup(ArmsUnit* const* holder, int flag, float time) {
    arms_unit_wake(holder);
    return arms_unit_slot_part_setup(-1, holder, flag, time);
}

bool arms_unit_slot_part_motion(ArmsUnit* const* holder, int index, int flag, float time) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsSlot* s = slot_of(**holder, index);
    if (!s || !s->model) return false;
    play_state(s->model, flag, time);
    return true;
}

bool arms_unit_slot_part_setup(int index, ArmsUnit* const* holder, int flag, float time) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsSlot* s = slot_of(**holder, index);
    if (!s || !s->model) return false;
    play_setup(**holder, *s, flag, time);
    return true;
}

bool arms_unit_play_reload(ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    ArmsSlot* s = u.current;
    if (!s) return false;
    const int id = s->arms_id;
    // The -1 is passed on unchanged for weapons outside the list below, and also when the owner is
    // no player, the speed is not positive or the motion has no range.
    float time = -1.0f;
    bool no_cartridge = false;
    if ((id >= 576 && id <= 579) || id == 605 || id == 714) {
        // The reload motion is matched to the owner's motion speed.
        const RobModel* m = arms_owner_is_player(u.owner) ? get_player_robot(u.owner) : nullptr;
        float start = 0.0f, end = 0.0f;
        const float speed = m ? rob_body_speed_upper(m->body) : 0.0f;
        // Length over speed gives the duration: a motion from 0 to 60 at speed 2 yields 30.
        if (m && speed > 0.0f && oso_get_motion_range(rob_act_get_instance(s->model), "reload0", &start, &end))
            time = (end - start) / speed;
        no_cartridge = id == 605;
    }
    // The case leaves by the slot's muzzle: its reference goes as words (user word, muzzle bytes).
    const MuzzleRef& mz = s->muzzle;
    // The second word packs the muzzle bytes from the lowest up: first 0, current 1, count 2 and
    // spare 0 give 0x00020100.
    const int32_t port[5] = {int32_t(mz.user),
                             int32_t(uint32_t(mz.first) | uint32_t(mz.current) << 8 | uint32_t(mz.count) << 16 |
                                     uint32_t(mz.spare) << 24),
                             0, 0, 0};
    if (s->model) rob_act_reload(s->model, port, u.owner, id, time, no_cartridge);
    // Played even when the slot has no part model to animate.
    arms_play_reload_sound(id, u);
    return true;
}

// Makes a unit with a single weapon whose shots leave from an existing part action. Returns 0 for
// a weapon id out of range, a dead part, a full pool or a failed creation.
uint32_t arms_gun_unit_create(int player, int weapon, uint32_t part) {
    if (weapon < 0 || weapon >= ARMS_COUNT || !rob_act_get(part)) return 0;
    int i = 0;
    // A slot whose unit the arms task no longer holds (the task ended) is free again.
    while (i < kGunUnits && g_gun_units[i].unit && arms_unit_held(g_gun_units[i].unit)) ++i;
    if (i == kGunUnits) return 0;
    GunUnitSlot& s = g_gun_units[i];
    // The old address may belong to a unit freed with the task, so it is dropped before the holder
    // is passed on.
    s.unit = nullptr;
    if (!arms_unit_create(&s.unit, player) || !s.unit) {
        s.unit = nullptr;
        return 0;
    }
    ArmsLoadout lo;
    lo.arms[0] = weapon;
    lo.count = 1;
    arms_unit_setup_loadout(&s.unit, lo, true);
    MuzzleRef mz;
    mz.user = part;
    const int n = rob_act_count_muzzles(part);
    mz.count = uint8_t(n < 1 ? 1 : n > 255 ? 255 : n);
    mz.cb[0] = part_muzzle;
    mz.cb[1] = part_frame;
    mz.cb[2] = part_locator;
    // Slot 0 is the loadout's only weapon. Unlike a robot's slots, this muzzle reads frames and
    // locators from the part.
    arms_unit_set_muzzle(0, mz, &s.unit);
    s.generation = uint16_t(s.generation + 1 == 0 ? 1 : s.generation + 1);
    // Entry 4 at generation 3 gives 0x305. The index is stored plus one, so a valid handle is
    // never 0.
    return uint32_t(s.generation) << 8 | uint32_t(i + 1);
}

void arms_gun_unit_free(uint32_t unit) {
    GunUnitSlot* s = gun_slot(unit);
    if (!s) return;
    // If the task has ended, the unit went with it and only the pointer is cleared. A second call
    // with the same handle finds no unit and does nothing.
    if (arms_unit_held(s->unit)) arms_unit_destroy(&s->unit);
    s->unit = nullptr;
}

ArmsUnit* arms_gun_unit(uint32_t unit) {
    GunUnitSlot* s = gun_slot(unit);
    return s && arms_unit_is_live(s->unit) ? s->unit : nullptr;
}

bool arms_gun_unit_fire(uint32_t unit, const Vec3& at) {
    ArmsUnit* u = arms_gun_unit(unit);
    // A NaN or infinite coordinate is refused before it can reach the shot code.
    if (!u || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return false;
    // The shot is given a point and a freshly initialised target set, with no target added.
    TargetSet none;
    target_set_init(none);
    return arms_unit_fire_at_point(*u, at, none);
}
