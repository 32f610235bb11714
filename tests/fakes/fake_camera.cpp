#include "fake_camera.h"

#include "base/mtxstack.h"

FakeCamera::FakeCamera() {
    place({0.0f, 0.0f, 0.0f}, 0.0f);
    geom_set_camera(this);
}

FakeCamera::~FakeCamera() { geom_set_camera(nullptr); }

void FakeCamera::place(const Vec3& eye, float yaw) {
    // Camera to world: translate to the eye, then turn; the view is its rigid inverse.
    mat_identity(inv_view);
    mat_translate(inv_view, eye.x, eye.y, eye.z);
    mat_rot_y(inv_view, yaw);
    mtx_push_load(inv_view);
    mtx_invert_rigid();
    mtx_get_current(&view);
    mtx_pop();
}
