// Item sensing, the field of each sensor kind: its range and the test of a point (the
// swept beam of the infrared sensors and the large recon plane, cones of the search
// devices, spheres and columns of the others).
#include <cmath>

#include "field/item_internal.h"

using namespace item_detail;

namespace {

bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }
float param(const ItemWork& it, int n) {
    const float* p = item_arms_params(it);
    return p && std::isfinite(p[n]) ? p[n] : 0.0f;
}
Vec3 kd3(const ItemWork& it, int at) { return {it.kind_data[at], it.kind_data[at + 1], it.kind_data[at + 2]}; }
float dist_sq(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return vec3_dot(d, d);
}
float flat_dist_sq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
bool infrared(const ItemWork& it) { return it.kind == 7 && it.def && it.def->arms_id >= 588 && it.def->arms_id <= 590; }

// The flattened cone of a search device: `opening` degrees in all (360 or more: no cone).
bool in_cone(const ItemWork& it, const Vec3& p, float opening) {
    if (opening >= 360.0f) return true;
    Vec3 to{p.x - it.pos.x, 0, p.z - it.pos.z}, d{it.dir.x, 0, it.dir.z};
    if (!(vec_normalize(to) > 1e-5f) || !(vec_normalize(d) > 1e-5f)) return false;
    return vec3_dot(to, d) > std::cos(opening * 0.5f * 3.14159265f / 180.0f);
}

}  // namespace

float item_sense_range(const ItemWork& it) {
    switch (it.kind) {
    case 7: return nonzero(param(it, 2)) ? param(it, 2) : 25.0f;
    case 9: return nonzero(param(it, 2)) ? param(it, 2) : 100.0f;
    case 14: case 34: return std::isfinite(it.kind_data[0]) ? it.kind_data[0] : 0.0f;
    case 19: return nonzero(param(it, 2)) ? param(it, 2) : 65.0f;
    case 26: return nonzero(param(it, 0)) ? param(it, 0) : 100.0f;
    case 32: return nonzero(param(it, 2)) ? param(it, 2) : 60.0f;
    default: return 0.0f;
    }
}

bool item_plane_cross(const Vec3& a, const Vec3& b, const Vec3& p, Vec3* cross, const Vec3& c1, const Vec3& c0,
                      const Vec3& q) {
    const float now = vec3_dot(a, vec3_sub(p, c1));
    const float before = vec3_dot(b, vec3_sub(q, c0));
    if (!(now * before <= 0.0f)) return false;  // NaN never crosses
    if (cross) *cross = vec3_sub(p, vec3_scale(a, now));
    return true;
}

bool item_in_sense_range(const Vec3& p, const ItemWork& it, const Vec3* second) {
    const float r = item_sense_range(it);
    const Vec3 q = second ? *second : p;
    Vec3 c{};
    switch (it.kind) {
    case 7:
        if (infrared(it)) {
            // Beam plane normals: kind_data[1..3] now, [4..6] the previous frame's.
            return item_plane_cross(kd3(it, 1), kd3(it, 4), p, &c, it.pos, it.prev_pos, q) && dist_sq(c, it.pos) <= r * r;
        }
        return dist_sq(p, it.pos) <= r * r;
    case 32:
        return dist_sq(p, it.pos) <= r * r;
    case 14:
        return flat_dist_sq(p, it.pos) <= r * r && in_cone(it, p, param(it, 0));
    case 34:
        return flat_dist_sq(p, it.pos) <= r * r && in_cone(it, p, param(it, 1));
    case 26: {
        // The plane across the path (its normal the path direction) swept from the previous
        // path point to the current one; the crossing within R of the vertical line there.
        const Vec3 n = kd3(it, 6), now = kd3(it, 0), before = kd3(it, 3);
        if (!item_plane_cross(n, n, p, &c, now, before, q)) return false;
        return flat_dist_sq(c, now) <= r * r;
    }
    default:
        return flat_dist_sq(p, it.pos) <= r * r;
    }
}
