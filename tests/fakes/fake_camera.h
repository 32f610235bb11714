// A camera for the projection tests: a view placed at an eye point with a yaw, a focal
// length and a viewport, installed as the current camera while it lives.
#pragma once
#include "base/geom_project.h"

class FakeCamera final : public CameraViewIF {
public:
    FakeCamera();
    ~FakeCamera() override;
    // View of a camera at eye, turned by yaw about +Y (0 looks down -Z).
    void place(const Vec3& eye, float yaw);

    const Mat4& view_matrix() const override { return view; }
    const Mat4& inverse_view_matrix() const override { return inv_view; }
    float focal_length() const override { return focal; }
    float center_x() const override { return cx; }
    float center_y() const override { return cy; }
    float screen_width() const override { return width; }
    float screen_height() const override { return height; }

    Mat4 view, inv_view;
    float focal = 400.0f;
    float cx = 0.0f, cy = 0.0f;
    float width = 640.0f, height = 480.0f;
};
