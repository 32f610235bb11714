// Locator callbacks: the triples the effect classes put into locators name a robot part,
// a part action's node, a scene-object node, a bullet, a field item or a cut-scene actor
// by two words. Every word is a checked handle, never an address: a callback whose thing
// is gone (a freed robot model, a reused bullet slot, a destroyed scene object) answers
// false and the locator keeps its last matrix. Also the liquid probe of impacts and a few
// helpers other subsystems call.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct RobModel;

// The robot model reference of the robot callbacks: pool index + 1 (0 none).
uint32_t efc_rob_model_ref(const RobModel* m);
RobModel* efc_rob_model_from_ref(uint32_t ref);

bool efc_cb_robot_part(uint32_t model_ref, uint32_t part, float out[16]);
bool efc_cb_robot_action(uint32_t action, uint32_t object_node, float out[16]);
// A part action's muzzle `index` (a part without muzzle nodes answers its base).
bool efc_cb_robot_muzzle(uint32_t action, uint32_t index, float out[16]);
bool efc_cb_oso_node(uint32_t instance, uint32_t node, float out[16]);
bool efc_cb_arms_object(uint32_t bullet, uint32_t unused, float out[16]);
bool efc_cb_item(uint32_t item_key, uint32_t unused, float out[16]);
bool efc_cb_as_actor(uint32_t actor, uint32_t unused, float out[16]);
bool efc_cb_robot_weapon_mid(uint32_t model_ref, uint32_t which, float out[16]);

// Part -2 the model's secondary (body root) matrix, -1 its placement, 0..30 its part
// matrices; anything else, a null model or a null out fails.
bool efc_robot_part_matrix(int part, const RobModel* model, Mat4* out);

// 0 no liquid, 1 a surface with attribute bit 0x20, 2 one with 0x20000 (sphere query).
int efc_liquid_probe(const Vec3& centre, float radius);
void efc_item_plane_light(const Vec3& base, const Vec3& rotation, const Vec3& point);
void efc_burst_at(const Vec3& position, int emitter);

struct EfcPointPair {
    int32_t count = 0;
    Vec3 a{0, 0, 0}, b{0, 0, 0};
};
void efc_point_pair_push(EfcPointPair* list, const Vec3& first, const Vec3& second);
struct EfcPointTrail {
    int32_t count = 0;
    Vec3 points[16];
};
void efc_point_trail_init(EfcPointTrail* r);
