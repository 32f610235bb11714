// A robot model's size row: how far its body reaches in its present pose, for the movement's
// ceiling, body-floor and liquid tests. Read-only over the hit volumes; not a hit test.
#include <cfloat>
#include <cmath>

#include "base/mat.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"

// The extent of the hit spheres (their scaled radii included) about the model's position in
// its own frame (turned by its yaw): half widths in x and z, height of the highest point above
// the position. A kind crouching or stretching grows or shrinks with its pose.
bool rob_model_size(const RobModel* m, Vec3* out) {
    const MotionBody* body = m ? rob_body_fields(m->body) : nullptr;
    if (!body || !out || !m->kind_row || !m->kind_row->hit) return false;
    // About the body's placement of its last pose, not the model's present position: a body
    // not updated since its robot moved keeps its pose's shape where it was placed.
    const Mat4& P = body->world_base;
    const float k = m->scale * m->scale2;
    float wx = 0.0f, wz = 0.0f, top = -FLT_MAX;
    bool any = false;
    for (const RobSphere* h = m->kind_row->hit; h->bone != -1; ++h) {
        const Mat4* b = (h->bone >= 0 && h->bone < ROB_BONES) ? rob_body_world_matrix(m->body, h->bone) : nullptr;
        if (!b) continue;
        Vec3 w;
        mat_transform_point(*b, {h->x, h->y, h->z}, w);
        const float dx = w.x - P.m[3], dy = w.y - P.m[7], dz = w.z - P.m[11];
        // Into the placement's frame (its rotation's transpose); the height stays vertical.
        const float lx = P.m[0] * dx + P.m[4] * dy + P.m[8] * dz;
        const float lz = P.m[2] * dx + P.m[6] * dy + P.m[10] * dz;
        const float r = std::fabs(h->radius * k);
        wx = std::fmax(wx, std::fabs(lx) + r);
        wz = std::fmax(wz, std::fabs(lz) + r);
        top = std::fmax(top, dy + r);
        any = true;
    }
    if (!any || !std::isfinite(wx) || !std::isfinite(wz) || !std::isfinite(top)) return false;
    *out = Vec3{wx, top, wz};
    return true;
}
