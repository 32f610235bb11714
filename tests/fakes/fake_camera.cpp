/*
 * Stands in for the current camera by replacing the base camera import for the object's lifetime.
 * The import reads the live object, so changed fields show at the next query.
 */
#include "fake_camera.h"

#include "base/mtxstack.h"

namespace {
const FakeCamera* g_current = nullptr;

void current_view(GeomCamera* out) {
    *out = GeomCamera{};
    // With no camera alive the caller keeps the default values written above.
    if (!g_current) return;
    out->view = g_current->view;
    out->inverse_view = g_current->inv_view;
    out->focal = g_current->focal;
    out->center[0] = g_current->cx;
    out->center[1] = g_current->cy;
    out->width = g_current->width;
    out->height = g_current->height;
}
}  // namespace

FakeCamera::FakeCamera() : saved_(base_imports().camera) {
    place({0.0f, 0.0f, 0.0f}, 0.0f);
    g_current = this;
    base_imports().camera = current_view;
}

FakeCamera::~FakeCamera() {
    base_imports().camera = saved_;
    g_current = nullptr;
}

void FakeCamera::place(const Vec3& eye, float yaw) {
    // Camera to world: translate to the eye, then turn; the view is its rigid inverse.
    mat_identity(inv_view);
    mat_translate(inv_view, eye.x, eye.y, eye.z);
    mat_rot_y(inv_view, yaw);
    // The matrix stack serves as scratch space; the pop leaves the caller's top matrix as it was.
    mtx_push_load(inv_view);
    mtx_invert_rigid();
    mtx_get_current(&view);
    mtx_pop();
}
