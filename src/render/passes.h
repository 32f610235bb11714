// The frame's pass sequence: 23 numbered passes run in order on the render thread,
// each switched by its enable byte (render_core.pass_enabled). Passes 15..20 (the second
// logical screen) are off by default.
#pragma once
#include <cstdint>

constexpr int RENDER_QUEUE_MAIN = 0;
constexpr int RENDER_QUEUE_SUBVIEW = 1;

// Drawing of other subsystems the passes call; a null entry is skipped.
struct RenderPassLinks {
    // object drawing: one bucket of one draw queue
    void (*draw_bucket)(int queue, int bucket) = nullptr;
    bool (*queue_has_objects)(int queue) = nullptr;        // null: nothing queued
    bool (*separate_depth_pending)(int queue) = nullptr;   // a list of the separate-depth bucket is non-empty
    void (*light_effect_begin)() = nullptr;
    void (*light_effect_end)() = nullptr;
    // 2D
    void (*sprite_layer)(int layer) = nullptr;
    void (*screen_filter)() = nullptr;
    void (*debug_menu)() = nullptr;
    void (*occlusion_debug_view)() = nullptr;
    void (*light_effect_debug_view)() = nullptr;
    // frame services
    void (*gain_readback)() = nullptr;                  // null: the exposure gain measure
    void (*capture_grab)(int point) = nullptr;
    bool (*capture_full_screen_subview)() = nullptr;   // tiled capture in mode 3
    void (*effect_batch_clear_flags)() = nullptr;
    // shadow maps and the light projector
    void (*shadow_pass_reset)() = nullptr;             // zero the group and cascade counters
    bool (*shadow_begin_map)(int* bucket) = nullptr;
    void (*shadow_end_map)() = nullptr;
    bool (*shadow_pass_step)() = nullptr;              // advance; false after the last group
    void (*shadow_receive_begin)() = nullptr;
    void (*shadow_receive_end)() = nullptr;
    void (*light_projector_apply)(bool view, bool projector) = nullptr;
    bool (*light_projector_has_texture)() = nullptr;
    void (*init_shadow)() = nullptr;
};
void render_pass_set_links(const RenderPassLinks& links);
// The links with the rendering core's own shadow maps filled in (the start value);
// wiring adds the other subsystems' entries to a copy of it.
RenderPassLinks render_pass_default_links();
// The links in force (for adding one subsystem's entries to them).
RenderPassLinks render_pass_current_links();

void render_init_passes();     // enable bytes to their defaults; shadow set-up
void render_pass_run(int n);   // pass n when enabled
void render_passes_run_all();  // passes 0..22 in order
// Microseconds the last run of pass n took (0 for a pass that did not run); the debug
// overlay's frame meter reads them.
uint32_t render_pass_time_us(int n);
