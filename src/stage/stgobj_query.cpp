// Queries of the stage-object set: read-only answers for movement, bots, the HUD and the
// objects themselves; "nothing" when the task or the object does not exist.
#include <cmath>

#include "core/frametiming.h"
#include "stage/stgobj_internal.h"

namespace {

// The floor of an object: itself when it is a moving floor, else its parent when that is one.
const StgObject* floor_of(int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o) return nullptr;
    if (o->kind == 5) return o;
    // Looks one level up only; a floor further up the chain of parents is not found.
    const StgObject* p = o->parent_owner >= 0 ? stgobj_find_object(o->parent_owner) : nullptr;
    return p && p->kind == 5 ? p : nullptr;
}

// Holds only for a rotation plus a translation; with scale in the matrix the transpose is no
// inverse.
bool invert_rigid(const Mat4& m, Mat4& out) {
    // Rotation transposed, translation brought back through it.
    mat_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[4 * c + r];
    // Reads the rotation just written to out, so it must follow the transpose. Unrotated, a
    // translation of (5, 0, 0) becomes (-5, 0, 0).
    for (int r = 0; r < 3; ++r)
        out.m[4 * r + 3] = -(out.m[4 * r] * m.m[3] + out.m[4 * r + 1] * m.m[7] + out.m[4 * r + 2] * m.m[11]);
    return true;
}

}  // namespace

int stgobj_object_info(StgObjectInfo* out, int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || !out) return 0;
    *out = {o->pos, o->rot, o->life_ratio, o->team, o->owner_key};
    return 1;
}

int stgobj_get_object_matrix(int32_t key, Mat4* out) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || !out) return 0;
    stgobj_object_matrix(*o, *out);
    return 1;
}

int stgobj_get_object_state(int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o) return -1;
    return (o->flags & STGO_HIDDEN) ? 1 : 0;
}

bool stgobj_list_contains(int team) {
    // Only teams 0 and 1 are looked up, so -1 never matches objects without a team.
    if (team != 0 && team != 1) return false;
    const StgObjWork* w = stgobj_work();
    if (!w) return false;
    for (const StgObject& o : w->objects)
        if (o.kind == 0 && o.team == team && o.life_ratio > 0) return true;
    return false;
}

int stgobj_get_floor_velocity(int32_t key, Vec3* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    *out = f->floor_velocity;
    return 1;
}

int stgobj_get_floor_point_velocity(int32_t key, const Vec3& p, Vec3* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    Mat4 inv, step;
    invert_rigid(f->floor_prev_matrix, inv);
    // step takes a point from the floor's previous pose to its present one, so turning counts too:
    // points far from the axis move faster.
    mat_mul(f->floor_matrix, inv, step);
    Vec3 moved;
    mat_transform_point(step, p, moved);
    Vec3 v = vec3_sub(moved, p);
    const float fs = frame_time_factor();
    // Scales the displacement to a frame factor of 1: moving 1 unit at factor 2 gives 0.5. With a
    // factor near zero the plain displacement is returned.
    if (fs >= 0.00001f) v = vec3_scale(v, 1.0f / fs);
    *out = v;
    return 1;
}

int stgobj_get_floor_matrix(int32_t key, Mat4* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    *out = f->floor_matrix;
    return 1;
}

int stgobj_set_floor_held(int32_t key, bool held) {
    StgObject* o = stgobj_find_object(key);
    // Unlike the floor getters, this does not fall back to the parent: the key must be the moving
    // floor itself.
    if (!o || o->kind != 5) return 0;
    o->flags = held ? (o->flags | STGO_FLOOR_HELD) : (o->flags & ~STGO_FLOOR_HELD);
    return 1;
}

int stgobj_object_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->objects.size()) : 0;
}
