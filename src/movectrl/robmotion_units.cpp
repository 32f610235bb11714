// The body's own arms units: the two built-in units, the pose item, the body arms of the
// two body groups and the second body set, and the two sub-units of each dual weapon.
// Every unit is made for the main unit's owner and placed with one of the attach callbacks;
// the dual sub-units and the body arms fire on the upper motion's fire event.
#include "arms/arms.h"
#include "arms/armstable.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "movectrl/robmotion.h"
#include "player/player.h"

namespace {

struct DualPair {
    int key, sub[2];
};
const DualPair kDualArms[4] = {{300, {306, 352}}, {301, {307, 353}}, {302, {308, 354}}, {612, {613, 614}}};

const int kPoseArms[6] = {573, 642, 643, 644, 645, 573};

// Body arms per group and position; 1011 leaves the position empty.
constexpr int N = ARMS_NONE;
const int kBodyArms[2][12] = {{398, 399, 400, N, N, N, 649, N, N, N, N, N},
                              {401, 402, 403, N, N, N, 469, N, N, N, N, N}};
const int kBodyArms2[12] = {634, 635, 636, 782, 783, 784, N, N, N, N, N, N};

// The muzzle callbacks take the owner handle as their user word.
bool cb_raised(uint32_t user, uint8_t key, Mat4* out) { return robmotion_attach_raised(int(user), key, *out); }
bool cb_position(uint32_t user, uint8_t key, Mat4* out) { return robmotion_attach_position(int(user), key, *out); }
bool cb_bone_turned(uint32_t user, uint8_t key, Mat4* out) {
    return robmotion_attach_bone_turned(int(user), key, *out);
}
bool cb_bone2(uint32_t user, uint8_t key, Mat4* out) { return robmotion_attach_bone2(int(user), key, *out); }
bool cb_held_weapon(uint32_t user, uint8_t key, Mat4* out) {
    return robmotion_attach_held_weapon(int(user), key, *out);
}
// The player's held weapon as the sub-unit's root; declines without one.
bool cb_held_root(uint32_t user, uint8_t, Mat4* out) { return player_held_weapon_matrix(int(user), *out); }

// A unit is handed back only while the arms task still holds it (its list goes with the task).
void release(ArmsUnit*& u) {
    if (u && arms_unit_is_live(u)) arms_unit_destroy(&u);
    u = nullptr;
}

void exclude_owner(ArmsUnit*& u, int owner) {
    HandleList4 list;
    handle_list4_init(list);
    if (owner >= 0) handle_list4_add(list, obj_handle_make(OBJ_KIND_PLAYER, uint32_t(owner)), 0);
    arms_unit_set_exclusions(&u, list);
}

void attach(ArmsUnit*& u, int owner, MatSourceFn a, MatSourceFn b) {
    MuzzleRef mz;
    mz.user = uint32_t(owner);
    mz.cb[0] = a;
    mz.cb[1] = b;
    arms_unit_set_muzzle(0, mz, &u);
}

void set_model(ArmsUnit*& u, int arms_id) {
    ArmsLoadout lo;
    lo.arms[0] = arms_id;
    lo.count = 1;
    arms_unit_setup_loadout(&u, lo, false);
}

// Released, then made for the owner with one weapon; null when the arms task refuses.
ArmsUnit* recreate(ArmsUnit*& u, int owner, int arms_id) {
    release(u);
    if (!arms_unit_create(&u, owner)) return u = nullptr;
    set_model(u, arms_id);
    return u;
}

}  // namespace

int robmotion_owner(const RobMotion& m) { return m.main_unit ? m.main_unit->owner : -1; }

bool robmotion_dual_pair(int arms_id, int out[2]) {
    for (const DualPair& p : kDualArms) {
        if (p.key != arms_id) continue;
        out[0] = p.sub[0], out[1] = p.sub[1];
        return true;
    }
    return false;
}

void robmotion_create_builtin_units(RobMotion& m) {
    const int owner = robmotion_owner(m);
    m.links[4].unit = recreate(m.builtin_a, owner, 575);
    m.links[5].unit = recreate(m.builtin_b, owner, 351);
}

void robmotion_create_pose_unit(RobMotion& m) {
    release(m.pose_unit);
    const int owner = robmotion_owner(m);
    if (arms_unit_create(&m.pose_unit, owner)) exclude_owner(m.pose_unit, owner);
    m.links[6].unit = m.pose_unit;
}

void robmotion_release_units(RobMotion& m) {
    for (auto& pair : m.dual_units)
        for (ArmsUnit*& u : pair) release(u);
    for (auto& group : m.body_units)
        for (ArmsUnit*& u : group) release(u);
    for (ArmsUnit*& u : m.body_units2) release(u);
    release(m.pose_unit);
    release(m.builtin_a);
    release(m.builtin_b);
    for (int i = 4; i <= 6; ++i) m.links[i].unit = nullptr;
}

void robmotion_destroy(RobMotion& m) {
    robmotion_release_units(m);
    for (ArmsLink& l : m.links) l.has_cell = false, l.unit = nullptr;
}

void robmotion_setup_body_units(RobMotion& m) {
    const int owner = robmotion_owner(m);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 12; ++i) {
            if (kBodyArms[g][i] == ARMS_NONE) continue;
            if (recreate(m.body_units[g][i], owner, kBodyArms[g][i]))
                attach(m.body_units[g][i], owner, cb_raised, nullptr);
        }
    for (int i = 0; i < 12; ++i) {
        if (kBodyArms2[i] == ARMS_NONE) continue;
        if (recreate(m.body_units2[i], owner, kBodyArms2[i])) attach(m.body_units2[i], owner, cb_position, nullptr);
    }
}

void robmotion_setup_pose_arms(RobModel* model, RobMotion& m, int index) {
    ArmsUnit* u = m.pose_unit;
    if (!u) return;
    // The parts the current pose weapon put on the model go with it.
    if (model && u->current) {
        const RobPartAction* a = rob_act_get(u->current->model);
        if (a && a->props > 0) rob_model_remove_actions_of_type(model, a->props);
    }
    set_model(m.pose_unit, (index >= 0 && index < 6) ? kPoseArms[index] : ARMS_NONE);
    attach(m.pose_unit, robmotion_owner(m), cb_bone_turned, cb_bone2);
}

bool robmotion_setup_dual_arms(RobMotion& m, int slot, int arms_id) {
    if (slot < 0 || slot >= 4) return false;
    const int id = arms_id < 0 ? 0 : arms_id > 1010 ? 1010 : arms_id;
    int pair[2];
    if (get_arms_record(id, false).group == 60 && robmotion_dual_pair(id, pair)) {
        const int owner = robmotion_owner(m);
        for (int i = 0; i < 2; ++i) {
            ArmsUnit*& u = m.dual_units[slot][i];
            if (!recreate(u, owner, pair[i])) continue;
            attach(u, owner, cb_held_weapon, cb_held_root);
            exclude_owner(u, owner);
        }
        return true;
    }
    release(m.dual_units[slot][0]);
    release(m.dual_units[slot][1]);
    return false;
}

bool robmotion_fire_dual(RobMotion& m, int slot, bool second, int level) {
    if (slot < 0 || slot >= 4) return false;
    ArmsUnit* u = m.dual_units[slot][second ? 1 : 0];
    if (!u || !arms_unit_is_live(u)) return false;
    arms_unit_set_level(*u, level);
    arms_unit_pull_trigger(*u, true);
    return true;
}

int robmotion_body_fire_level(float level, float param) {
    if (param <= 0) param = 1;
    if (level <= -param) return 3;
    if (level <= -param * 0.5f) return 2;
    return 1;
}

bool robmotion_fire_body(RobMotion& m, int group, int index, bool second_set) {
    if (index < 0 || index >= 12 || (!second_set && (group < 0 || group > 1))) return false;
    ArmsUnit* u = second_set ? m.body_units2[index] : m.body_units[group][index];
    if (!u || !arms_unit_is_live(u)) return false;
    if (!second_set) {
        const float param = get_arms_record(robmotion_slot_arms_id(u, robmotion_current_slot(u)), false).params[0];
        arms_unit_set_level(*u, robmotion_body_fire_level(m.body_arms_level, param));
    }
    arms_unit_pull_trigger(*u, true);
    return true;
}
