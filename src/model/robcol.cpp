// Robot models in the collision world's queries: lines, spheres and boxes against the
// hit spheres, bounds from the culling sphere.
#include <algorithm>
#include <cmath>

#include "base/geom.h"
#include "model/robcol.h"
#include "model/robmodel.h"
#include "stage/colworld.h"

namespace {

// Nearest hit sphere along a swept sphere from a to b (radius r); false when none.
bool nearest_along(const RobModel* m, const Vec3& a, const Vec3& b, float r, Vec3& point, Vec3& normal) {
    RobQuery cull;
    if (!rob_model_bound_sphere(m, &cull)) return false;
    const SweptSphere sw = {a.x, a.y, a.z, r, b.x, b.y, b.z};
    if (!sphere_hit(sw, {cull.c.x, cull.c.y, cull.c.z, cull.r})) return false;
    bool any = false;
    float best = 0;
    const int count = rob_hit_sphere_count(m);
    for (int i = 0; i < count; ++i) {
        RobQuery s;
        if (rob_hit_sphere_masked(m, i) || !rob_hit_sphere_world(m, i, &s, nullptr)) continue;
        Vec3 p;
        const Sphere t = {s.c.x, s.c.y, s.c.z, s.r};
        if (!(r > 0 ? sphere_hit_point(sw, t, &p) : segment_sphere_hit_point(t, sw, &p))) continue;
        const float d = point_dist_sq(&a, &p);
        if (any && d >= best) continue;
        any = true;
        best = d;
        point = p;
        Vec3 n = vec3_sub(p, s.c);
        vec3_normalize(n);
        normal = n;
    }
    return any;
}

}  // namespace

bool rob_col_segment(RobModel* m, uint32_t, const Vec3& a, Vec3& b, Vec3& point, Vec3& normal) {
    if (!m || !nearest_along(m, a, b, 0.0f, point, normal)) return false;
    b = point;
    return true;
}

bool rob_col_segment_any(RobModel* m, const Vec3& a, const Vec3& b) {
    Vec3 p, n;
    return m && nearest_along(m, a, b, 0.0f, p, n);
}

bool rob_col_sphere(RobModel* m, uint32_t, const Vec3& centre, float radius, Vec3& contact) {
    RobQuery hit;
    if (!m || !rob_hit_sphere({centre, radius}, m, nullptr, &hit)) return false;
    contact = hit.c;
    return true;
}

bool rob_col_box_sweep(RobModel* m, const ColBoxSweep& box, Vec3& point, Vec3& normal) {
    const float r = std::max({box.start_half.x, box.start_half.y, box.start_half.z, box.end_half.x, box.end_half.y,
                              box.end_half.z});
    return m && nearest_along(m, box.start_centre, box.end_centre, r, point, normal);
}

bool rob_col_bounds(RobModel* m, Vec3& centre, float& radius) {
    RobQuery s;
    if (!m || !rob_model_bound_sphere(m, &s)) return false;
    centre = s.c;
    radius = s.r;
    return true;
}
