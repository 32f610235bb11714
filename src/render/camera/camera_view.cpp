#include <cstring>

#include "base/geom_project.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "render/render_thread.h"

namespace {
const Camera* current() {
    if (render_thread_is_current()) return render_core.camera_table ? render_core.camera_table->current : nullptr;
    return camera_table.current;
}

class CurrentCameraView final : public CameraViewIF {
public:
    const Mat4& view_matrix() const override { return load(current() ? current()->view : nullptr, t_view); }
    const Mat4& inverse_view_matrix() const override {
        return load(current() ? current()->inverse_view : nullptr, t_inverse);
    }
    float focal_length() const override { return current() ? current()->focal : 0.f; }
    float center_x() const override { return current() ? current()->shift_px[0] : 0.f; }
    float center_y() const override { return current() ? current()->shift_px[1] : 0.f; }
    float screen_width() const override { return current() ? current()->width : 0.f; }
    float screen_height() const override { return current() ? current()->height : 0.f; }

private:
    static const Mat4& load(const float* m, Mat4& out) {
        if (m) std::memcpy(out.m, m, sizeof out.m);
        else mat_identity(out);
        return out;
    }
    static thread_local Mat4 t_view;
    static thread_local Mat4 t_inverse;
};
thread_local Mat4 CurrentCameraView::t_view;
thread_local Mat4 CurrentCameraView::t_inverse;
const CurrentCameraView g_view;
}  // namespace

const CameraViewIF* render_camera_view() { return &g_view; }
