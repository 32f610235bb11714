// Aiming helpers shared by the bosses, enemy objects and zako units: range and cone
// tests, lead and lob, and a stable sort of targets by distance. No state.
#pragma once
#include "base/mat.h"
#include "base/objhandle.h"

struct EneKeyDistance {
    int32_t key;
    float distance;
};

// The object's position behind a handle (false: none).
bool ene_get_target_pos(ObjHandle target, Vec3* out);
// Within the radius of pos (squared distances); with a direction, also within the angle.
bool ene_target_in_range(const Vec3* dir, const Vec3& pos, ObjHandle target, float radius, float angle);
bool ene_point_in_range(const Vec3* dir, const Vec3& pos, const Vec3& target, float radius, float angle);
// Offset to add to the target's position so a shot of the arms meets a target moving by
// `velocity` per frame; zero for an arms without bullet speed.
void ene_lead_offset(int arms_id, const Vec3& target, const Vec3& velocity, const Vec3& shooter, Vec3* out);
// The same for the object behind a handle: a player's velocity per frame, others standing.
void ene_lead_target(int arms_id, ObjHandle target, Vec3* out, const Vec3& shooter);
// Height above the target at which to aim a lobbed shot of the arms.
float ene_ballistic_height(int arms_id, const Vec3& target, const Vec3& shooter);
// The same with the speed per frame and the gravity per frame given.
float ene_ballistic_height_v(float v, float g, const Vec3& target, const Vec3& shooter);
// Ascending by distance; equal distances keep their order.
void ene_sort_by_distance(int count, EneKeyDistance* pairs);
