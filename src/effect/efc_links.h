// The effect classes behind the hooks of their neighbours' link records (installed by
// the start-up): the bullets' impact, trail and muzzle effects, the melee contact's streak,
// the field items' trail and impact, and the shock wave's particles.
#pragma once
#include <cstdint>

#include "base/mat.h"

enum class BulletEffect;
struct BulletWork;

uint32_t efc_link_bullet_effect(BulletEffect which, const BulletWork& b, bool final_hit);
void efc_link_attack_effect(uint32_t target, int owner, int arms_id, int flag, int part);
void* efc_link_item_trail_start(int arms_id, const Vec3& pos, const Vec3& back_dir, uint32_t key);
void efc_link_item_trail_stop(void* trail);
void efc_link_item_impact(int arms_id, const Vec3& pos, const Vec3& facing, uint32_t hit, int part, bool own);
void efc_link_shockwave(const float position[3], float radius, int32_t arms_id);
bool efc_link_effects_running();
// The part actions' chain hooks (drones): a chain of arms `effect` from the source player's
// weapon to the target with the given chain object; alive, finished (pulled back), held
// (active) and its end, all by effect id.
uint32_t efc_link_chain_spawn(int effect, uint32_t object, uint32_t source, uint32_t target);
bool efc_link_chain_alive(uint32_t chain);
bool efc_link_chain_finished(uint32_t chain);
void efc_link_chain_active(uint32_t chain, bool on);
void efc_link_chain_kill(uint32_t chain);

// The robot controller's weapon node records from the held weapon's part action: for hand
// h (member h of its first pair) glow slot s lists the effect nodes of attach codes 60 + 2s
// and 61 + 2s that the member's model has; the muzzles are the leading codes of 17, 18, 20,
// 21, 23 it has. Each record is the node's world position and forward (z) axis.
struct EmitterSpawnPoint;
int efc_weapon_node_records(uint32_t action, int hand, int slot, bool muzzles, EmitterSpawnPoint* out, int max);
// The same records of one scene object (a part action's member); 0 for a stale handle.
int efc_node_records_of(uint32_t object, int slot, bool muzzles, EmitterSpawnPoint* out, int max);


// The scene events' stage effects (stage/scnev): a stage emitter on a node of an instance,
// handed back as an opaque pointer that carries the effect id (null when none started);
// its end, its emitter's position, rate and pause, and clip plane (a stale or foreign
// effect is left alone); the effects' camera (eye; camera-to-world matrix, false without a
// camera; whether a sphere is in view, true without a camera); and a locator following a
// node (the units' light effects).
void* efc_link_scene_effect_spawn(int kind_word, uint32_t instance, int node, int32_t effect_id, bool one_shot);
void efc_link_scene_effect_stop(void* effect);
void efc_link_scene_effect_move(void* effect, const Vec3& p);
void efc_link_scene_effect_rate(void* effect, float rate, bool paused);
void efc_link_scene_effect_plane(void* effect, const float plane[4]);
bool efc_link_scene_camera_eye(Vec3* eye);
bool efc_link_scene_camera_to_world(Mat4* m);
bool efc_link_scene_sphere_visible(const Vec3& centre, float radius);
int32_t efc_link_scene_node_locator(uint32_t instance, int node);
