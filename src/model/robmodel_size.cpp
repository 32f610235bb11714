// A robot model's size row: how far its body reaches in its present pose, for the movement's
// ceiling, body-floor and liquid tests. Read-only over the hit volumes; not a hit test.
#include <cfloat>
#include <cmath>

#include "base/mat.h"
#include "model/robbody.h"
#include "model/robmodel.h"

// The height is the top of the head's hit spheres (bone 0) above the body's placement: the
// highest part of a robot or crew figure in its poses, lower while it crouches. The half widths
// are the culling sphere's reach (the broad bound the hit tests start from). Only the head is
// read, so the size costs one bone's matrix, which the body makes when first read.
bool rob_model_size(const RobModel* m, Vec3* out) {
    const MotionBody* body = m ? rob_body_fields(m->body) : nullptr;
    if (!body || !out || !m->kind_row || !m->kind_row->hit || !m->kind_row->cull) return false;
    const float k = m->scale * m->scale2;
    const float reach = std::fabs(m->kind_row->cull->radius * k);
    // About the placement the body's world matrices were made from, not the model's present
    // position: a body not updated since its robot moved keeps its pose's shape.
    const float base_y = body->world_base.m[7];
    const Mat4* b = rob_body_world_matrix(m->body, 0);
    if (!b) return false;
    float top = -FLT_MAX;
    for (const RobSphere* h = m->kind_row->hit; h->bone != -1; ++h) {
        if (h->bone != 0) continue;
        Vec3 w;
        mat_transform_point(*b, {h->x, h->y, h->z}, w);
        top = std::fmax(top, w.y - base_y + std::fabs(h->radius * k));
    }
    if (top == -FLT_MAX || !std::isfinite(top) || !std::isfinite(reach)) return false;
    *out = Vec3{reach, top, reach};
    return true;
}
