// A camera for the projection tests: a view placed at an eye point with a yaw, a focal
// length and a viewport, the current camera (the base services' camera import) while
// it lives.
#pragma once
#include "base/base_imports.h"
#include "base/geom_project.h"

class FakeCamera {
public:
    FakeCamera();
    ~FakeCamera();
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;
    // View of a camera at eye, turned by yaw about +Y (0 looks down -Z).
    void place(const Vec3& eye, float yaw);

    Mat4 view, inv_view;
    float focal = 400.0f;
    float cx = 0.0f, cy = 0.0f;
    float width = 640.0f, height = 480.0f;

private:
    void (*saved_)(GeomCamera*);
};
