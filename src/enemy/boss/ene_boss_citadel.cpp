// The citadel's motion along its route.
#include "enemy/boss/ene_boss_citadel.h"

#include <cstdio>

#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "model/scnobj.h"
#include "model/colworld.h"

namespace ene {

namespace {

// Clearing first leaves kind 0 when the node is absent, which the update and the margin test skip.
void sphere_area(BossAreaShape& a, uint32_t object, const char* node, float radius) {
    ene_area_shape_clear(a);
    const int n = object ? oso_find_node_exact(object, node) : 0;
    if (n <= 0) return;   // no node: an empty area
    a.ref.shape_kind = 1;
    a.ref.object = object;
    a.ref.node = n;
    a.ref.size_x = a.ref.size_y = a.ref.size_z = radius;
    // Must be set before the update, which would otherwise replace the radius with the node's
    // scale.
    a.ref.placed = 1;
    ene_area_shape_update(a);
}

}  // namespace

// `out` always receives a pose; false tells that it is only the identity.
bool EneBossMotionCitadel::pose_at(Mat4& out, float progress) {
    if (ene_route_matrix_flipped(route_data, progress, &out)) return true;
    mat_identity(out);
    return false;
}

void EneBossMotionCitadel::setup() {
    const float d = ene_get_param(1);
    // A parameter of zero or less keeps the existing duration and rate; 50 gives a rate of 0.02.
    if (d > 0) {
        duration = d;
        progress_rate = 1.0 / double(d);
    }
    sphere_area(areas[0], object, "EFX02", 62.0f);
    sphere_area(areas[1], object, "CORE01", 15.0f);
}

// The spheres are refreshed last, after the motion has been applied. A frame advance of 2 counts
// as 1/30 s.
void EneBossMotionCitadel::update(int mode, bool authority, double speed) {
    // Route progress advances by real seconds of the frame.
    motion_progress_step(*this, mode, authority, speed, double(ene_frame_advance()) / 60.0, 1.0);
    motion_advance(*this);
    motion_apply(*this);
    for (BossAreaShape& a : areas)
        if (a.ref.shape_kind) ene_area_shape_update(a);
}

void EneBossMotionCitadel::debug_print() { std::printf("CITADEL\n"); }

bool EneBossMotionCitadel::hit_test(const Vec3& point) {
    colquery_set_default_flags(16u, 2048u);
    colquery_set_masks(4u);
    float h = 0;
    // The query starts 0.25 higher, so a point lying exactly on the surface begins above it.
    return colquery_ground(Vec3{point.x, point.y + 0.25f, point.z}, &h) > 0;
}

// Uses the sphere poses stored by the last update, not the collision query of hit_test.
bool EneBossMotionCitadel::hit_test_margin(const Vec3& point, float margin) {
    for (const BossAreaShape& a : areas)
        if (a.ref.shape_kind && ene_area_shape_contains(a, point, margin)) return true;
    return false;
}

}  // namespace ene
