// The rendering core's imports with their working defaults: the window's render thread
// steps, no debug text, no robot, no machines, turrets, sortie screen or stage presets, no
// pack buffers for the exposure gain.
#include "render/render_imports.h"

#include "render/render_core.h"
#include "render/render_thread.h"

namespace {

void no_debug_text() {}
void no_effect(const ObjEffectBatch*, const ObjEffectBatch*) {}
bool no_occluders(const float*, float) { return false; }
void no_avatars() {}
int no_glyphs() { return 0; }
bool no_robot(float*) { return false; }
void no_view(int, CmacRobotView*) {}
int no_machine() { return -1; }
int no_machine_of(int) { return -1; }
bool no_turret(int, float*, float*) { return false; }
void no_selection(int* point, int* marker) {
    if (point) *point = -1;
    if (marker) *marker = -1;
}
bool no_point(int, CtptCameraView*) { return false; }

RenderImports make_defaults() {
    RenderImports t{};
    t.thread_attach = render_thread_window_attach;
    t.thread_setup = render_thread_window_setup;
    t.thread_frame = render_core_frame;
    t.thread_present = render_thread_window_present;
    t.thread_detach = render_thread_window_detach;
    t.debug_text_draw = no_debug_text;
    t.debug_text_swap = no_debug_text;
    t.effect_draw = no_effect;
    t.stage_occludes = no_occluders;
    t.avatars_compose = no_avatars;
    t.glyphs_upload = no_glyphs;
    t.own_robot_point = no_robot;
    t.camera_robot_view = no_view;
    t.camera_own_machine = no_machine;
    t.camera_machine_class = no_machine_of;
    t.camera_turret_item = no_turret;
    t.camera_sortie_selection = no_selection;
    t.camera_control_point_view = no_point;
    t.gain_buffers_create = [](uint32_t[3], const void*, int) {};
    t.gain_buffers_delete = [](uint32_t[3]) {};
    t.gain_read_scene = [](uint32_t) {};
    t.gain_buffer_map = [](uint32_t) -> const uint8_t* { return nullptr; };
    t.gain_buffer_unmap = [](uint32_t) {};
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const RenderImports& render_imports_defaults() {
    static const RenderImports t = make_defaults();
    return t;
}

RenderImports& render_imports() {
    static RenderImports t = render_imports_defaults();
    return t;
}
