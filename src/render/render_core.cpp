// The frame swap (main thread, render thread idle) and the render thread's frame body.
#include "render/render_core.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/exposure.h"
#include "render/objdraw.h"
#include "platform/window.h"
#include "render/camera/camera.h"
#include "render/capture.h"
#include "render/display.h"
#include "render/effect_batch.h"
#include "render/filter.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/passes.h"
#include "render/projector.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/shadow.h"
#include "render/target.h"
#include "render/scnlight.h"
#include "render/movie_sprite.h"
#include "render/spr_queue.h"

RenderCoreState render_core;
GameDisplayValues game_display;

namespace {
uint32_t g_timer_query = 0;
bool g_timer_running = false;
std::atomic<uint32_t> g_gpu_us{0};
}  // namespace

uint32_t render_thread_gpu_us() { return g_gpu_us.load(); }

namespace {
// A headless program (the offscreen driver) draws a frame only when a capture asks for one:
// nobody sees the others. A capture is served on the third frame drawn from the one that
// found it asked for, headless or not, so that it shows the same frame either way: a
// material reads the screen copy that the frame before kept (its filter pass comes after the
// reader), kept only while a reader bound it in that frame or the one before, so with two
// frames leading up the captured picture is the one a displayed frame would show.
constexpr int kLeadFrames = 2;
// Render thread (written), main thread (read by render_core_frame_unseen).
std::atomic<int> g_lead{-1};  // frames still to draw before the capture asked for; -1: none asked
RenderFrameOutput g_output = RENDER_FRAME_DRAWN;

// QVD_DRAW_ALWAYS=1: a headless program draws every frame (benchmarks of the drawn frame, the
// tests that compare a drawn run with an undrawn one). Not a game option.
bool draw_always() {
    static const bool on = [] {
        const char* v = std::getenv("QVD_DRAW_ALWAYS");
        return v && v[0] == '1' && v[1] == '\0';
    }();
    return on;
}

RenderFrameOutput next_output() {
    if (!plat_window_capture_pending()) g_lead = -1;
    else if (g_lead < 0) g_lead = kLeadFrames;
    if (g_lead == 0) {
        g_lead = -1;
        return RENDER_FRAME_CAPTURED;
    }
    if (g_lead > 0) {
        --g_lead;
        return RENDER_FRAME_DRAWN;
    }
    const bool shown = !plat_window_headless() || draw_always() || capture_task_live();
    return shown ? RENDER_FRAME_DRAWN : RENDER_FRAME_UNDRAWN;
}
}  // namespace

RenderFrameOutput render_core_frame_output() { return g_output; }

namespace {
bool g_draw_pass_unseen = false;  // main thread: set around the tasks' draw pass
}  // namespace

namespace {
bool g_draw_pass_camera = false;  // the frame's camera pushed for the draw pass
}  // namespace

void render_core_draw_pass_begin() {
    // Without a window no frame is ever drawn; a headless one draws only for a capture.
    g_draw_pass_unseen = !plat_window_is_open() || (plat_window_headless() && !draw_always() && !capture_task_live() &&
                                                    !plat_window_capture_pending() && g_lead.load() < 0);
    // The draws measure and cull against the camera the frame is filmed through (a cut-scene's
    // or the tutorial's while one is published), not the game camera behind it.
    g_draw_pass_camera = camera_push(CAMERA_PRIMARY) != 0;
}
void render_core_draw_pass_end() {
    g_draw_pass_unseen = false;
    if (g_draw_pass_camera) camera_pop();
    g_draw_pass_camera = false;
}
void render_core_set_draw_pass_unseen(bool unseen) { g_draw_pass_unseen = unseen; }
bool render_core_frame_unseen() { return g_draw_pass_unseen; }

namespace {
std::atomic<uint32_t> g_frames_drawn{0};
}  // namespace

uint32_t render_core_frames_drawn() { return g_frames_drawn.load(); }

void render_core_reset() {
    CameraTable* cams = render_core.camera_table;
    DisplaySetup* disp = render_core.display_setup;
    std::memset(static_cast<void*>(&render_core), 0, sizeof render_core);
    render_core.camera_table = cams;
    render_core.display_setup = disp;
    std::memset(render_core.pass_enabled, 1, sizeof render_core.pass_enabled);
    render_core.capture_tiles = 1;
    render_core.capture_mode = 4;
    // The scene environment's block is the stage's, handed over at its updates: kept.
    uint8_t env[SCENE_ENV_PARAMS_SIZE];
    std::memcpy(env, game_display.scene_env, sizeof env);
    game_display = GameDisplayValues{};
    std::memcpy(game_display.scene_env, env, sizeof env);
    for (float& v : game_display.global_color) v = 1.f;
    for (float& v : game_display.scene_color) v = 1.f;
    game_display.light_scale = 1.f;
    game_display.capture_tiles = 1;
    game_display.capture_mode = 4;
}

void render_frame_swap() {
    render_main_probe_frame();
    occlusion_frame_swap_fill();
    objdraw_swap();
    movie_sprite_frame_swap();
    spr_frame_swap();
    render_imports().avatars_compose();  // after the banks' reads at the swap: their sprites are in
    render_imports().debug_text_swap();
    render_layer_flip();
    screen_copy_game_to_render();
    effect_batch_flip();
    // Without a render thread or a window nothing draws: the records only the passes read
    // (the light pool, filters, shadows, projector, cameras, display set-up, scene
    // environment) are not copied.
    const bool drawn = render_thread_running() || plat_window_is_open();
    light_frame_copy(drawn);  // also starts the game's next frame of lights
    if (drawn) {
        screen_filter_copy();
        shadow_frame_swap_copy();
        light_projector_frame_copy();
        if (render_core.camera_table) camera_table_copy(render_core.camera_table);
        if (render_core.display_setup) display_setup_copy(render_core.display_setup);
    }
    std::memcpy(render_core.clear_color, game_display.clear_color, sizeof render_core.clear_color);
    render_core.capture_mode = game_display.capture_mode;
    render_core.capture_tiles = game_display.capture_tiles;
    render_core.subview_viewport = game_display.subview_viewport;
    render_core.main_viewport = game_display.main_viewport;
    if (game_display.preview_mode) render_core.render_flags |= 1u;
    else render_core.render_flags &= ~1u;
    std::memcpy(render_core.preview_colour, game_display.preview_colour, sizeof render_core.preview_colour);
    if (drawn) std::memcpy(render_core.scene_env, game_display.scene_env, sizeof render_core.scene_env);
}

void render_get_clear_color(float out[4]) {
    if (!out) return;
    std::memcpy(out, render_thread_running() ? render_core.clear_color : game_display.clear_color, 16);
}

namespace {
void eye_of(CameraTable* t, float out[3]) {
    if (!t || !out) return;
    const Camera* c = camera_resolve(t, CAMERA_PRIMARY);
    if (c) std::memcpy(out, c->eye, 12);
}
}  // namespace

void render_get_camera_eye(float out[3]) {
    eye_of(render_thread_running() && render_core.camera_table ? render_core.camera_table : &camera_table, out);
}
void render_get_camera_eye_rt(float out[3]) { eye_of(render_core.camera_table, out); }

void render_restore_camera() {
    if (render_thread_running() && render_core.camera_table) camera_table_pop(render_core.camera_table);
    else camera_pop();
}

void render_set_camera_aspect(CameraTable* table, float w, float h) {
    if (!(w > 0.f) || !(h > 0.f)) return;
    CameraTable* t = table ? table
                           : (render_thread_running() && render_core.camera_table ? render_core.camera_table
                                                                                  : &camera_table);
    Camera* c = t->current;
    if (!c) return;
    c->width = w;
    c->height = h;
    c->aspect = w / h;
    c->fov_x = 2.f * std::atan(c->aspect * std::tan(c->fov_y / 2.f));
}

void render_core_default_passes() {
    // Until the pass sequence lands: the main target is cleared with the game's clear
    // colour and presented, so the hand-off, the targets and the present are exercised.
    RenderTarget* screen = rt_get(RT_SCREEN);
    const float* c = render_core.clear_color;
    if (screen) {
        rt_set_current(screen);
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        rt_set_current(nullptr);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        screen_present();
    } else {
        rt_set_current(nullptr);
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    gain_measure();  // the exposure gain reads the drawn frame's brightness here
}

void render_core_frame() {
    g_output = next_output();
    if (g_output == RENDER_FRAME_UNDRAWN) {
        // Nothing is issued: what the game reads back (the canvases, the glyph pages, the
        // releases) is made on the main context or at the frame swap, not here.
        g_gpu_us.store(0);
        return;
    }
    g_frames_drawn.fetch_add(1);
    // GPU time of the previous frame.
    if (gle.GenQueries && gle.BeginQuery && gle.GetQueryObjectuiv) {
        if (!g_timer_query) gle.GenQueries(1, &g_timer_query);
        uint32_t us = 0;
        if (g_timer_running) {
            GLuint avail = 0;
            gle.GetQueryObjectuiv(g_timer_query, GL_QUERY_RESULT_AVAILABLE, &avail);
            if (avail) {
                GLuint ns = 0;
                gle.GetQueryObjectuiv(g_timer_query, GL_QUERY_RESULT, &ns);
                us = uint32_t(double(ns) * 0.001);
            }
        }
        g_gpu_us.store(us);
        gle.BeginQuery(GL_TIME_ELAPSED, g_timer_query);
        g_timer_running = true;
    }
    // Occlusion pre-pass.
    if (occlusion_cycle_ready()) {
        CameraTable* t = render_core.camera_table;
        if (t) camera_apply_gl_table(t, CAMERA_PRIMARY);
        float eye[3] = {};
        render_get_camera_eye_rt(eye);
        const ViewportOverride& o = render_core.main_viewport;
        if (o.enabled) glViewport(o.x, o.y, o.w, o.h);
        else glViewport(0, 0, GLsizei(screen_width()), GLsizei(screen_height()));
        occlusion_draw_boxes(eye);
        rt_set_viewport_fractions(0, 0, 1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    effect_renderer_frame();
    if (occlusion_cycle_ready()) objdraw_occlusion_prune();
    render_passes_run_all();
    glFlush();
    if (g_timer_running && gle.EndQuery) gle.EndQuery(GL_TIME_ELAPSED);
}

void render_core_release_gl() {
    render_pass_times_close();
    if (g_timer_query && gle.DeleteQueries) gle.DeleteQueries(1, &g_timer_query);
    g_timer_query = 0;
    g_timer_running = false;
}
