// Robot models in the collision world's queries: lines, spheres and boxes against the
// hit spheres, bounds from the culling sphere.
#include <algorithm>
#include <cmath>

#include "base/geom.h"
#include "model/robcol.h"
#include "model/robmodel.h"
#include "model/colworld.h"

// Serves the collision world's line, sphere and box queries from the model's hit spheres and its
// bounds query from the culling sphere. A null model answers false throughout, and b moves only on
// a hit, so a miss leaves the segment at full length.
bool rob_col_segment(RobModel* m, uint32_t, const Vec3& a, Vec3& b, Vec3& point, Vec3& normal) {
    if (!m || !rob_hit_nearest_along(m, a, b, 0.0f, false, &point, &normal)) return false;
    b = point;
    return true;
}

bool rob_col_segment_any(RobModel* m, const Vec3& a, const Vec3& b) {
    return m && rob_hit_nearest_along(m, a, b, 0.0f, true, nullptr, nullptr);
}

bool rob_col_sphere(RobModel* m, uint32_t, const Vec3& centre, float radius, Vec3& contact) {
    RobQuery hit;
    if (!m || !rob_hit_sphere({centre, radius}, m, nullptr, &hit)) return false;
    contact = hit.c;
    return true;
}

bool rob_col_box_sweep(RobModel* m, const ColBoxSweep& box, Vec3& point, Vec3& normal) {
    // The box travels as one sphere with the largest half extent of either end: halves 1, 2, 3
    // growing to 1, 4, 2 are swept with radius 4 the whole way.
    const float r = std::max({box.start_half.x, box.start_half.y, box.start_half.z, box.end_half.x, box.end_half.y,
                              box.end_half.z});
    return m && rob_hit_nearest_along(m, box.start_centre, box.end_centre, r, false, &point, &normal);
}

bool rob_col_bounds(RobModel* m, Vec3& centre, float& radius) {
    RobQuery s;
    if (!m || !rob_model_bound_sphere(m, &s)) return false;
    centre = s.c;
    radius = s.r;
    return true;
}
