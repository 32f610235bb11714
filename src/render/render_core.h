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
    uint8_t scene_env[SCENE_ENV_PARAMS_SIZE];  // the scene environment's parameter block, which
                                               // the stage writes after each update of it
};
extern GameDisplayValues game_display;

// The frame swap (render_frame_swap) hands each drawing subsystem's game half to the render
// side: object drawing, sprites, the debug text (an import), effect batches, screen
// filters, shadows, the light projector, scene lights and the scene environment's block.
void render_core_reset();               // the static state's start values
void render_core_frame();               // render thread: one frame's GL work
// What the last render_core_frame left to present (render thread): nothing (a headless frame
// no capture asked for), a drawn frame, or the drawn frame a capture asked for (the third
// drawn from the frame that found the capture asked, whether or not the frames are shown).
enum RenderFrameOutput { RENDER_FRAME_UNDRAWN, RENDER_FRAME_DRAWN, RENDER_FRAME_CAPTURED };
RenderFrameOutput render_core_frame_output();
// Main thread, in the tasks' draw pass: whether the frame being made will surely not be drawn
// (no window; or a headless one, no capture asked for or being led up to, nothing drawing
// every frame),
// as the main loop found it when the pass began (render_core_draw_pass_begin; false outside
// the pass). A draw whose records only a drawn frame reads, and which changes nothing else,
// is left out then. A capture asked for after the pass began draws the frame as a lead-up
// frame; the captured frame, two frames on, is made whole.
void render_core_draw_pass_begin();
void render_core_draw_pass_end();
bool render_core_frame_unseen();
void render_core_set_draw_pass_unseen(bool unseen);  // tests: a pass outside the main loop
// Frames the render thread has drawn (counted as each starts; any thread).
uint32_t render_core_frames_drawn();
void render_core_release_gl();          // render thread: its own GL objects, before it ends
void render_core_default_passes();      // used while no pass sequence is installed
void render_get_clear_color(float out[4]);
void render_get_camera_eye(float out[3]);
void render_get_camera_eye_rt(float out[3]);
void render_restore_camera();
void render_set_camera_aspect(CameraTable* table, float width, float height);
