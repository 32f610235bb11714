// State the render thread reads, made once per frame by the frame swap, and the
// neighbours the frame swap and the frame body call. A neighbour not installed (null)
// is skipped.
#pragma once
#include <cstdint>

struct CameraTable;
struct DisplaySetup;

struct ViewportOverride {
    uint8_t enabled;
    int32_t x, y, w, h;
};

constexpr int RENDER_PASS_COUNT = 23;
constexpr int SCENE_ENV_PARAMS_SIZE = 1200;

struct RenderCoreState {
    uint32_t render_flags;                  // bit 0 preview mode, bit 2 depth clamp for the first buckets, bit 3 sub-view drawn
    uint8_t pass_enabled[RENDER_PASS_COUNT];
    ViewportOverride main_viewport;
    ViewportOverride subview_viewport;
    CameraTable* camera_table;              // render-side copies, written by the frame swap only
    DisplaySetup* display_setup;
    float clear_color[4];
    int32_t capture_tiles;
    int32_t capture_mode;
    uint8_t scene_env[SCENE_ENV_PARAMS_SIZE];
    float preview_colour[3];                // while render flag bit 0 is set
};
extern RenderCoreState render_core;

// The game-side display values the rendering core reads (written by the game).
struct GameDisplayValues {
    float clear_color[4];
    float global_color[4];
    float light_scale;
    float scene_color[4];
    int32_t capture_tiles;
    int32_t capture_mode;
    ViewportOverride subview_viewport;  // where the sub-view's 3D pass draws (enabled 0: the screen)
    ViewportOverride main_viewport;     // where the main 3D pass draws (enabled 0: the screen)
    uint8_t preview_mode;               // a menu robot preview is shown (render flag bit 0)
    float preview_colour[3];            // its colour value, 0..255 per channel
};
extern GameDisplayValues game_display;

// Neighbours of the frame swap and the frame body, owned by the subsystems named.
struct RenderNeighbours {
    // stages and scenes
    int (*occluder_fill)(float* block, int max_vertices) = nullptr;  // vertices written
    void (*light_effect_frame_copy)() = nullptr;
    void (*scene_env_frame_copy)() = nullptr;
    void (*scene_env_params)(uint8_t* out, int size) = nullptr;      // the current parameter part
    bool (*scene_env_matrix)(float out[16]) = nullptr;               // render copy's matrix
    const float* (*first_light_direction)(bool render_side) = nullptr;
    // models and object drawing
    void (*object_queue_flip)() = nullptr;
    void (*object_frame_reset)() = nullptr;       // draw-state cache and frame counter
    void (*object_occlusion_readback)() = nullptr;
    void (*object_occlusion_pass)() = nullptr;    // one query per object box
    // 2D and debug overlay
    void (*sprite_frame_swap)() = nullptr;
    void (*debug_overlay_flip)() = nullptr;
    // rendering modules built later
    void (*effect_batch_flip)() = nullptr;
    void (*effect_renderer_frame)() = nullptr;
    void (*screen_filter_copy)() = nullptr;
    void (*shadow_copy)() = nullptr;
    void (*projector_copy)() = nullptr;
    void (*passes_run)() = nullptr;               // the frame's pass sequence
};
void render_neighbours_install(const RenderNeighbours& n);
const RenderNeighbours& render_neighbours();

void render_core_reset();               // the static state's start values
void render_core_frame();               // render thread: one frame's GL work
void render_core_release_gl();          // render thread: its own GL objects, before it ends
void render_core_default_passes();      // used while no pass sequence is installed
void render_get_clear_color(float out[4]);
void render_get_camera_eye(float out[3]);
void render_get_camera_eye_rt(float out[3]);
void render_restore_camera();
void render_set_camera_aspect(CameraTable* table, float width, float height);
