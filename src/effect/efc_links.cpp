/*
 * Turns calls from bullets, melee hits, field items, shock waves, chains and scene events into
 * effects: a spawning hook fills an argument struct and hands it to the spawn function of the
 * matching effect class. The id that comes back is the link to the effect; item trails and scene
 * effects carry it inside a void pointer that is cast back to 32 bits, not dereferenced. Later
 * calls look the effect up by id again, so these hooks hold no state of their own. The remaining
 * functions read data for their callers: weapon node records, the scene camera and node locators.
 */
#include "effect/efc_links.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "arms/arms_kinds.h"
#include "arms/bullet.h"
#include "base/objhandle.h"
#include "field/objaccess.h"
#include "effect/effect.h"
#include "effect/effect_camera.h"
#include "effect/effect_manager.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_chain.h"
#include "effect/efc_env.h"
#include "effect/efc_impact.h"
#include "effect/efc_melee.h"
#include "effect/efc_scene.h"
#include "effect/efc_shot.h"
#include "effect/emitter.h"
#include "effect/locator.h"
#include "render/camera/camera.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"

namespace {
// An impact object stays this long (frames) unless its target goes first.
constexpr float kImpactLife = 300.0f;

// A normal with squared length under 1e-10, that is shorter than 1e-5, has no usable direction and
// becomes straight up. Other normals pass through as they are, without being normalised.
Vec3 or_up(const Vec3& n) { return vec3_dot(n, n) < 1e-10f ? Vec3{0, 1, 0} : n; }
}  // namespace

// Returns what the spawn function gives back, or 0 for a kind that has no case here. The last
// argument is not read.
uint32_t efc_link_bullet_effect(BulletEffect which, const BulletWork& b, bool) {
    switch (which) {
    case BulletEffect::Impact: {
        EfcImpactArgs a;
        a.arms = b.d.arms_id;
        a.shooter = b.d.owner;
        a.pos = b.hit.point;
        a.normal = or_up(b.hit.normal);
        a.shot_dir = b.dir;
        a.target = b.hit.handle;
        a.attr_override = b.hit.attribute;
        a.material_override = b.hit.material;
        a.life = kImpactLife;
        // A player target also gets the attach fields, with the object index from the handle and
        // the part that was hit, so the impact can be tied to that body part. Other targets leave
        // these fields at their defaults.
        if (b.hit.handle != OBJ_HANDLE_NONE && obj_handle_kind(b.hit.handle) == OBJ_KIND_PLAYER) {
            a.mode = 1;
            a.attach_mode = 2;
            a.attach_object = obj_handle_index(b.hit.handle);
            a.attach_node = b.hit.part;
        }
        return efc_impact_spawn(a);
    }
    case BulletEffect::Trail: {
        EfcBulletArgs a;
        a.arms = b.d.arms_id;
        a.pos = b.pos;
        a.dir = b.dir;
        a.follow_mode = 0;
        // The trail is tied to the bullet through its slot handle in mode 0; item trails use mode
        // 1 with their own key.
        a.follow_object = b.slot_handle;
        a.speed = b.d.speed;
        return efc_bullet_spawn(a);
    }
    case BulletEffect::MuzzleFlash: {
        EfcMuzzleflashArgs a;
        a.arms = b.d.arms_id;
        a.pos = b.d.position;
        a.dir = b.d.direction;
        a.player = b.d.owner;
        // A negative owner means no player. Converted to unsigned it would become a huge index, so
        // the handle is left at its default instead.
        if (b.d.owner >= 0) a.owner = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(b.d.owner));
        return efc_muzzleflash_spawn(a);
    }
    case BulletEffect::Cartridge: {
        EfcCartridgeSpawn a;
        a.arms = b.d.arms_id;
        if (b.d.owner >= 0) a.owner = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(b.d.owner));
        // The ejection port: the firing part's muzzle when a robot part fired, else the shot's
        // own start (an item's or a vehicle's gun), read while the bullet is still there.
        if (rob_act_get(b.muzzle.user)) {
            a.port.callback = efc_cb_robot_muzzle;
            a.port.first = b.muzzle.user;
            a.port.second = b.muzzle.current;
        } else {
            a.port.callback = efc_cb_arms_object;
            a.port.first = b.slot_handle;
        }
        return efc_cartridge_spawn(a);
    }
    default:
        return 0;  // warnings, node effects and models belong to effect classes not built
    }
}

// Any non-zero flag becomes mode 1. The spawn result is dropped, so the caller has no id to stop
// this effect with.
void efc_link_attack_effect(uint32_t target, int owner, int arms_id, int flag, int part) {
    EfcAttackArgs a;
    a.target = int32_t(target);
    a.attacker = owner;
    a.arms = arms_id;
    a.mode = flag ? 1 : 0;
    a.part = part;
    // A player target is passed on by handle and part alone; the position is looked up for the
    // other kinds.
    if (obj_handle_kind(target) != OBJ_KIND_PLAYER) obj_handle_position(target, &a.pos);
    efc_attack_spawn(a);
}

// The caller passes the direction behind the item, so it is negated to get the direction of
// travel: {0, 0, -1} becomes {0, 0, 1}. The result is the effect id widened to a pointer; an id of
// 0 comes out as null on the usual platforms.
void* efc_link_item_trail_start(int arms_id, const Vec3& pos, const Vec3& back_dir, uint32_t key) {
    EfcBulletArgs a;
    a.arms = arms_id;
    a.pos = pos;
    a.dir = vec3_scale(back_dir, -1.0f);
    a.follow_mode = 1;
    a.follow_object = key;
    return reinterpret_cast<void*>(uintptr_t(efc_bullet_spawn(a)));
}

// The kill works on a local copy of the id, so the caller's pointer keeps its old value and has to
// be dropped by the caller.
void efc_link_item_trail_stop(void* trail) {
    uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(trail));
    effect_kill_ref(&id);
}

// Fills no normal, attribute or material, so those keep the struct's defaults. The part is passed
// on whatever kind of object was hit. The id is discarded.
void efc_link_item_impact(int arms_id, const Vec3& pos, const Vec3& facing, uint32_t hit, int part, bool) {
    EfcImpactArgs a;
    a.arms = arms_id;
    a.pos = pos;
    a.shot_dir = facing;
    a.target = hit;
    a.attach_node = part;
    a.life = kImpactLife;
    efc_impact_spawn(a);
}

void efc_link_shockwave(const float position[3], float radius, int32_t arms_id) {
    EfcShockwaveArgs a;
    a.pos = Vec3{position[0], position[1], position[2]};
    a.size = radius;
    a.arms = arms_id;
    efc_shockwave_spawn(a);
}

bool efc_link_effects_running() { return effect_manager != nullptr; }

// The chain's arms id comes in as effect, and the source becomes the chain's owner.
uint32_t efc_link_chain_spawn(int effect, uint32_t object, uint32_t source, uint32_t target) {
    EfcChainArgs a;
    a.arms = effect;
    a.owner = source;
    a.target = target;
    a.chain_object = object;
    return efc_chain_spawn(a);
}
// A chain counts as alive for as long as its id still resolves to an effect.
bool efc_link_chain_alive(uint32_t chain) { return effect_from_id(chain) != nullptr; }
bool efc_link_chain_finished(uint32_t chain) { return efc_chain_retracted(chain); }
void efc_link_chain_active(uint32_t chain, bool on) { efc_chain_write(chain, on); }
void efc_link_chain_kill(uint32_t chain) { effect_kill_ref(&chain); }

// The hand indexes the action's instances, so it is checked first. An action that cannot be found
// gives 0 records, like a bad hand.
int efc_weapon_node_records(uint32_t action, int hand, int slot, bool muzzles, EmitterSpawnPoint* out, int max) {
    if (hand < 0 || hand > 1) return 0;
    const RobPartAction* a = rob_act_get(action);
    return a ? efc_node_records_of(a->instances[hand], slot, muzzles, out, max) : 0;
}

// Returns how many records were written to out, at most max. The slot must be 0 or 1 even when
// muzzles are asked for, though the muzzle codes do not depend on it.
int efc_node_records_of(uint32_t member, int slot, bool muzzles, EmitterSpawnPoint* out, int max) {
    if (!out || max <= 0 || slot < 0 || slot > 1 || !oso_get_instance(member)) return 0;
    static const int kMuzzles[5] = {17, 18, 20, 21, 23};
    // Slot 0 gives codes 60 and 61, slot 1 gives 62 and 63.
    const int codes_glow[2] = {60 + 2 * slot, 61 + 2 * slot};
    const int* codes = muzzles ? kMuzzles : codes_glow;
    const int n_codes = muzzles ? 5 : 2;
    int n = 0;
    for (int i = 0; i < n_codes && n < max; ++i) {
        Mat4 w;
        // A missing glow node is passed over without leaving a gap: if the model has 61 but not
        // 60, node 61 becomes record 0.
        if (!oso_get_node_by_index(&w, member, codes[i])) {
            if (muzzles) break;  // muzzle i is record i: they stop at the first one missing
            continue;
        }
        EmitterSpawnPoint& r = out[n++];
        r.word = 0;
        // The matrix is stored by rows, so the position sits in elements 3, 7 and 11 and the z
        // axis in 2, 6 and 10.
        r.position[0] = w.m[3], r.position[1] = w.m[7], r.position[2] = w.m[11];
        Vec3 z{w.m[2], w.m[6], w.m[10]};
        const float len = std::sqrt(vec3_dot(z, z));
        // A scaled node has a z axis that is not of unit length. A nearly zero axis is left alone
        // to avoid dividing by zero.
        if (len > 1e-6f) z = vec3_scale(z, 1.0f / len);
        r.direction[0] = z.x, r.direction[1] = z.y, r.direction[2] = z.z;
    }
    return n;
}


namespace {
uint32_t scene_effect_id(void* effect) { return uint32_t(reinterpret_cast<uintptr_t>(effect)); }
// The emitter of a running stage effect, 0 for any other.
uint32_t scene_emitter(void* effect) {
    // A stale id gives a null effect and an effect of another class fails the cast. Both end as 0,
    // which turns move, rate and plane into calls that do nothing.
    const auto* e = dynamic_cast<const EfcStage*>(effect_from_id(scene_effect_id(effect)));
    return e ? e->emitter : 0u;
}
}  // namespace

void* efc_link_scene_effect_spawn(int kind_word, uint32_t instance, int node, int32_t effect_id, bool one_shot) {
    EfcStageArgs a;
    a.kind = kind_word;
    a.instance = instance;
    a.node = node;
    a.effect_id = effect_id;
    a.one_shot = one_shot;
    return reinterpret_cast<void*>(uintptr_t(efc_spawn_stage(a)));
}

// Ends the effect itself by its id, where the functions below reach through it to its emitter.
void efc_link_scene_effect_stop(void* effect) {
    EffectRef ref = EffectRef(scene_effect_id(effect));
    effect_kill(ref);
}

void efc_link_scene_effect_move(void* effect, const Vec3& p) {
    const uint32_t h = scene_emitter(effect);
    const float v[3] = {p.x, p.y, p.z};
    if (h) emitter_move(&h, v);
}

void efc_link_scene_effect_rate(void* effect, float rate, bool paused) {
    const uint32_t h = scene_emitter(effect);
    if (!h) return;
    emitter_set_paused(&h, paused);
    emitter_set_rate(&h, rate);
}

void efc_link_scene_effect_plane(void* effect, const float plane[4]) {
    const uint32_t h = scene_emitter(effect);
    if (h && plane) emitter_set_clip_plane(&h, plane);
}

// The result tells whether there was somewhere to write the eye, not whether a camera exists.
bool efc_link_scene_camera_eye(Vec3* eye) {
    if (eye) *eye = efc_camera_eye();
    return eye != nullptr;
}

bool efc_link_scene_camera_to_world(Mat4* out) {
    const Camera* c = effect_scene_camera();
    if (!c || !out) return false;
    std::memcpy(out->m, c->inverse_view, sizeof out->m);
    return true;
}

// Without a camera the answer is true, so callers do not drop objects they cannot test.
bool efc_link_scene_sphere_visible(const Vec3& p, float r) {
    const Camera* c = effect_scene_camera();
    if (!c) return true;
    const float* m = c->view;
    float v[3];
    // Brings the centre into view space, with the view matrix stored by rows and its translation
    // in the fourth column. A negative result from the test means out of view.
    for (int i = 0; i < 3; ++i) v[i] = m[4 * i] * p.x + m[4 * i + 1] * p.y + m[4 * i + 2] * p.z + m[4 * i + 3];
    return camera_sphere_visible_on(*c, v, r) >= 0.0f;
}

// The locator is described by a callback and its two arguments, instance and node, rather than by
// a fixed position, which lets it follow the node.
int32_t efc_link_scene_node_locator(uint32_t instance, int node) {
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = instance;
    t.second = uint32_t(node);
    return locator_create(t);
}
