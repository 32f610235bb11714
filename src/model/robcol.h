// Robot models in the collision world's queries: lines, spheres and boxes against their hit
// spheres, bounds from the culling sphere. The collision world calls these for the shapes
// that name a model.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ColBoxSweep;
struct RobModel;

// Nearest hit of a..b on the model (the part word is not told apart); shortens b.
bool rob_col_segment(RobModel* m, uint32_t part, const Vec3& a, Vec3& b, Vec3& point, Vec3& normal);
bool rob_col_segment_any(RobModel* m, const Vec3& a, const Vec3& b);
bool rob_col_sphere(RobModel* m, uint32_t word, const Vec3& centre, float radius, Vec3& contact);
bool rob_col_box_sweep(RobModel* m, const ColBoxSweep& box, Vec3& point, Vec3& normal);
bool rob_col_bounds(RobModel* m, Vec3& centre, float& radius);
