// The current camera for the base layer's projections.
#include <cstring>

#include "base/geom_project.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "render/render_thread.h"

void render_current_camera(GeomCamera* out) {
    // Each thread reads its own table, so the render thread does not see a camera half updated by
    // the main thread; its table pointer may still be null.
    const Camera* c = render_thread_is_current() ? (render_core.camera_table ? render_core.camera_table->current : nullptr)
                                                 : camera_table.current;
    *out = GeomCamera{};
    if (!c) return;
    std::memcpy(out->view.m, c->view, sizeof out->view.m);
    std::memcpy(out->inverse_view.m, c->inverse_view, sizeof out->inverse_view.m);
    out->focal = c->focal;
    // The shift in pixels serves as the projection centre.
    out->center[0] = c->shift_px[0];
    out->center[1] = c->shift_px[1];
    out->width = c->width;
    out->height = c->height;
}
