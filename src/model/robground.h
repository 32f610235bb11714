// What the robot models need of the ground: the collision world's downward probe and the
// field triangles' surface data. The default reads the stage's collision world; tests
// install a fake. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

class RobGroundIF {
public:
    virtual ~RobGroundIF() = default;
    // Downward cast from 0.5 above p: the hit triangle, its body's owner and the ground height.
    virtual bool ray(const Vec3& p, uint32_t& hit_id, uint32_t& owner, float& ground_y) = 0;
    virtual int material(uint32_t hit_id, const Vec3& p) = 0;  // -1 when unknown
    virtual bool attr_bit(uint32_t hit_id, const Vec3& p) = 0;  // the triangle's surface-attribute bit 0x10000
    virtual float battle_area_weight(const Vec3& p) = 0;       // 1 inside the battle area
    virtual bool ground_below(const Vec3& p, float& height) = 0;  // field ground under p
};
void rob_ground_set(RobGroundIF* g);  // null restores the collision world's
RobGroundIF* rob_ground();
