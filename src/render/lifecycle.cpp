// The rendering core's start-up and teardown.
#include "render/lifecycle.h"

#include "base/log.h"
#include "platform/window.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/passes.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/target.h"
#include "render/texture.h"

void screen_state_setup(int screen_mode) { screen_init(screen_mode); }

// The tables and registries come first and need no window; the GL half runs only when one is open,
// with the main context current.
void renderer_setup() {
    render_core_reset();
    if (!render_core.camera_table) render_core.camera_table = camera_table_create();
    if (!render_core.display_setup) display_setup_create(&render_core.display_setup);
    render_init_passes();
    texture_registry_clear();
    display_param_sets_fill();
    if (!plat_window_is_open()) return;
    // Comes ahead of the other GL steps because the pointers in gle are null until this call.
    const int found = gl_load_entry_points();
    log_print(12, "render: %d GL entry points found\n", found);
    int w = 0, h = 0;
    plat_window_size(&w, &h);
    // A size such as 0 x 720 is skipped, leaving the output size as it was.
    if (w > 0 && h > 0) screen_set_output_size(float(w), float(h));
    gl_set_render_defaults();  // the main context's state; the render thread sets its own
    // A failure here is only logged; the steps below still run.
    if (!rt_create_all()) log_print(3, "render: some render targets are not usable\n");
    occlusion_init();
    shader_reset_state();
    shader_init();
}

void renderer_teardown() {
    // The render thread has stopped: GPU objects are freed on the main context.
    if (plat_window_is_open()) {
        shader_term();
        rt_free_all();
        occlusion_free();
    }
    // Outside the window check, since renderer_setup creates both objects even with no window
    // open.
    camera_table_destroy(render_core.camera_table);
    // renderer_setup creates a table only when this pointer is null.
    render_core.camera_table = nullptr;
    delete_and_clear(&render_core.display_setup);
}

void camera_task_open() { camera_task_open_record(); }
