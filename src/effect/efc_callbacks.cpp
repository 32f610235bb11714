// Locator callbacks and effect probes. Words are handles checked on every call: a robot
// model by pool index (the pool's in-use flag), a part action, scene object and bullet by
// their generation-checked handles, an item by its key.
#include "effect/efc_callbacks.h"

#include <cmath>
#include <cstring>

#include "arms/bullet.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "effect/effect_imports.h"
#include "effect/emitter.h"
#include "effect/locator.h"
#include "field/item.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"

namespace {

// Shared last step of the locator callbacks: a null destination becomes an ordinary false, and the
// sixteen floats are copied in the order Mat4 stores them.
bool put(const Mat4& m, float out[16]) {
    if (!out) return false;
    std::memcpy(out, m.m, sizeof(float) * 16);
    return true;
}
}  // namespace

// The word is the pool index plus one, which keeps 0 free for "no model": slot 0 gives 1, while a
// null or unused model gives 0.
uint32_t efc_rob_model_ref(const RobModel* m) { return m && m->in_use ? uint32_t(m->index) + 1 : 0; }

// Undoes the plus one, so a ref equal to ROB_MODEL_POOL is still valid and means the last slot.
// The word carries no generation: it names a slot, not one particular use of it.
RobModel* efc_rob_model_from_ref(uint32_t ref) {
    if (ref == 0 || ref > uint32_t(ROB_MODEL_POOL)) return nullptr;
    return rob_model_at(int(ref - 1));
}

// Two negative selectors sit beside bones 0..30: -2 copies the world root, which may be absent,
// and -1 builds a matrix from the model's position and angles. Other values fail.
bool efc_robot_part_matrix(int part, const RobModel* model, Mat4* out) {
    if (!model || !out) return false;
    if (part == -2) {
        const Mat4* r = rob_model_world_root(model);
        if (!r) return false;
        *out = *r;
        return true;
    }
    if (part == -1) {
        mat_identity(*out);
        mat_translate(*out, model->position.x, model->position.y, model->position.z);
        // The order z, y, x matters because rotations don't commute; a zero angle is skipped since
        // it would change nothing.
        if (model->angles.z != 0.0f) mat_rot_z(*out, model->angles.z);
        if (model->angles.y != 0.0f) mat_rot_y(*out, model->angles.y);
        if (model->angles.x != 0.0f) mat_rot_x(*out, model->angles.x);
        return true;
    }
    if (part < 0 || part > 30) return false;
    return rob_model_copy_bone_matrix(model, part, out);
}

// The cast back to signed is what lets the negative selectors through: 0xFFFFFFFE arrives as -2.
bool efc_cb_robot_part(uint32_t model_ref, uint32_t part, float out[16]) {
    Mat4 m;
    if (!efc_robot_part_matrix(int32_t(part), efc_rob_model_from_ref(model_ref), &m)) return false;
    return put(m, out);
}

// The second word packs two values, the instance (0 or 1) in the high half and the node in the low
// half: 0x00010003 is node 3 of instance 1. The instance is checked before it indexes the array.
bool efc_cb_robot_action(uint32_t action, uint32_t object_node, float out[16]) {
    if ((action & 0xFFFF) >= uint32_t(ROB_ACT_POOL)) return false;
    const RobPartAction* a = rob_act_get(action);
    const uint32_t object = object_node >> 16;
    if (!a || object > 1) return false;
    Mat4 m;
    if (!oso_copy_node_matrix(&m, int(object_node & 0xFFFF), a->instances[object])) return false;
    return put(m, out);
}

bool efc_cb_robot_muzzle(uint32_t action, uint32_t index, float out[16]) {
    if ((action & 0xFFFF) >= uint32_t(ROB_ACT_POOL) || index > 255) return false;
    Mat4 m;
    if (!rob_act_get(action) || !rob_act_get_muzzle_matrix(action, int(index), &m)) return false;
    return put(m, out);
}

bool efc_cb_oso_node(uint32_t instance, uint32_t node, float out[16]) {
    Mat4 m;
    if (!oso_copy_node_matrix(&m, int32_t(node), instance)) return false;
    return put(m, out);
}

// Bits 12..23 of the handle are the pool slot, so 0x5000 means slot 5. The pool's existence and
// the slot range are tested before the lookup.
bool efc_cb_arms_object(uint32_t bullet, uint32_t, float out[16]) {
    if (!bullet_pool() || ((bullet >> 12) & 0xFFF) >= uint32_t(BULLET_POOL_SIZE)) return false;
    Mat4 m;
    if (!bullet_get_matrix(&m, bullet)) return false;
    return put(m, out);
}

bool efc_cb_item(uint32_t key, uint32_t, float out[16]) {
    Mat4 m;
    if (!item_get_matrix(&m, key)) return false;
    return put(m, out);
}

bool efc_cb_as_actor(uint32_t actor, uint32_t, float out[16]) {
    Mat4 m;
    if (!effect_imports().actor_matrix(int32_t(actor), &m)) return false;
    return put(m, out);
}

// Blends two end matrices halfway: parts 17 and 18 when which is 1, otherwise locators 0 and 2 of
// the action found by value 2. Both ends must resolve, or nothing is written.
bool efc_cb_robot_weapon_mid(uint32_t model_ref, uint32_t which, float out[16]) {
    RobModel* model = efc_rob_model_from_ref(model_ref);
    if (!model) return false;
    Mat4 a, b;
    if (which == 1) {
        if (!efc_robot_part_matrix(17, model, &a) || !efc_robot_part_matrix(18, model, &b)) return false;
    } else {
        const uint32_t act = rob_act_find_by_value(model, 2);
        if (!rob_act_get_locator(act, 0, &a) || !rob_act_get_locator(act, 2, &b)) return false;
    }
    // The offset goes into each end before the blend, so it follows that end's own orientation.
    mat_translate(a, 0.0f, 0.2f, 0.0f);
    mat_translate(b, 0.0f, 0.2f, 0.0f);
    Mat4 mid;
    mat_lerp(a, b, mid, 0.5f);
    return put(mid, out);
}

// Returns 1 if a hit has attribute bit 0x20, else 2 if one has 0x20000, else 0.
int efc_liquid_probe(const Vec3& centre, float radius) {
    // Every body takes part: the liquid surfaces are told apart by their attribute bits.
    FldColQuery q;
    fldcol_query_init(q);
    q.include = 0xFFFFFFFFu;
    q.exclude = 0;
    uint32_t ids[FLDCOL_HIT_LIST_MAX];
    const Vec3 down{0, -1, 0};
    const int n = fldcol_sphere_hits(q, centre, radius, ids, down);
    int best = 0;
    // The count is bounded by the array size as well, so a larger n can't read past ids.
    for (int i = 0; i < n && i < FLDCOL_HIT_LIST_MAX; ++i) {
        const uint32_t a = fldcol_hit_attr(ids[i], &centre);
        if (a & 0x20) return 1;
        // No early return here, because a later hit with 0x20 takes precedence: 0x20000 followed
        // by 0x20 yields 1.
        if (a & 0x20000) best = 2;
    }
    return best;
}

// Drops the point perpendicularly onto the plane through base whose normal is the rotated down
// vector, and starts the light there, facing along that normal.
void efc_item_plane_light(const Vec3& base, const Vec3& rotation, const Vec3& point) {
    Mat4 r;
    mat_identity(r);
    mat_rot_zyx(r, rotation.x, rotation.y, rotation.z);
    Vec3 d;
    mat_transform_dir(r, Vec3{0, -1, 0}, d);
    // Signed distance from the plane along d. With no rotation, base height 2 and point height 5,
    // t is -5 + 2 = -3, and the light lands at height 5 - 3 = 2.
    const float t = vec3_dot(d, point) - vec3_dot(d, base);
    LightEfcRequest req{};
    req.flags = 0x10000;
    req.def_id = 1079;
    req.weapon_kind = -1;
    req.cls = 4;
    req.intensity = 1.0f;
    req.position[0] = point.x - t * d.x;
    req.position[1] = point.y - t * d.y;
    req.position[2] = point.z - t * d.z;
    req.direction[0] = d.x, req.direction[1] = d.y, req.direction[2] = d.z;
    light_efc_start(req, nullptr, 0);
}

void efc_burst_at(const Vec3& position, int emitter) {
    if (!emitter_groups_ready()) return;
    EmitterParams p;
    emitter_params_init(&p, 2);
    // The parameters refer to this local array, so it must stay in scope until the spawn call
    // returns.
    const float pos[3] = {position.x, position.y, position.z};
    p.position = pos;
    p.scale = 2.0f;
    emitter_spawn(nullptr, emitter, 0, p);
}

// Holds a single pair: the first push wins and later ones are dropped until count goes back to 0.
void efc_point_pair_push(EfcPointPair* list, const Vec3& first, const Vec3& second) {
    if (!list || list->count >= 1) return;
    list->a = first;
    list->b = second;
    list->count = 1;
}

void efc_point_trail_init(EfcPointTrail* r) {
    if (r) *r = EfcPointTrail{};
}
