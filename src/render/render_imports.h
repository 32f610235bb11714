// The rendering core's imports. The engine sits below the battle and the front end, so these
// are a lower layer reaching higher ones: the test menu's debug text (drawn in pass 13,
// flipped at the frame swap), the effect renderer's batches in object drawing, the stage's
// occluders, the avatars' compositions at the frame swap (the models, above the renderer), the
// fonts' glyph uploads at the sprites' swap (the 2D layer), this cabinet's robot the shadows ask about, and what the
// camera-control task follows (the robot's
// controller, this cabinet's machine and a machine's class, turret items, the sortie screen,
// control points, view presets: the rows its tests replace or that reach the front end). The render thread's frame steps are the GL device's boundary and
// default to the window's real functions. The other defaults are the answers of a program without the higher layer (no
// debug text, no effect batch drawn, no occluders, no avatar composed, no glyphs, no players or robot,
// nothing to follow). Start-up puts the real ones in
// (render_install.cpp). Tests replace the camera's entries, the debug text, `effect_draw` to see the
// batches object drawing hands over `avatars_compose` and `glyphs_upload` to compose and upload at their swaps,
// the exposure gain's pack buffers (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>


struct CtptCameraView;
struct CmacRobotView;
struct ObjEffectBatch;

struct RenderImports {
    // The render thread around each frame: the GL device's side (the window's render
    // context, its default state, swap and pacing, release), and the frame itself. Their
    // defaults are the real ones; tests draw without the window (render_thread.h).
    bool (*thread_attach)();   // makes the render context current; false ends the thread
    void (*thread_setup)();    // once, after attach
    void (*thread_frame)();    // draws one frame
    void (*thread_present)();  // shows it
    void (*thread_detach)();   // once, before the thread ends

    void (*debug_text_draw)();  // render thread, pass 13 in the 2D state
    void (*debug_text_swap)();  // at the frame swap, render thread idle

    // Object drawing: the effect renderer draws an effect batch queued into it (`before` is
    // the batch of the entry before it when that one is a batch too), and the stage's
    // occluders hide a sphere of view space from it.
    void (*effect_draw)(const ObjEffectBatch* batch, const ObjEffectBatch* before);
    bool (*stage_occludes)(const float view_centre[3], float radius);
    // The avatars' compositions at the frame swap, after the sprite banks' reads there.
    void (*avatars_compose)();
    // The fonts' glyph cells made since the last swap go up at the sprites' swap, before
    // the banks' step (the number uploaded).
    int (*glyphs_upload)();

    // The world position of this cabinet's robot (false: none).
    bool (*own_robot_point)(float out[3]);

    // The camera-control task: the followed robot's controller, this cabinet's machine and
    // a machine's class (keys as signed words, -1 none), the turret items, the sortie screen's
    // selection and the control points' views. (Whether the sortie screen is up is the core's
    // `game_sortie_screen_open`; a player's machine, a machine's type and placement, the
    // team's base point and the stage scene's view presets it asks plainly.)
    void (*camera_robot_view)(int id, CmacRobotView* view);
    int (*camera_own_machine)();
    int (*camera_machine_class)(int machine);   // 0..3, -1 none
    bool (*camera_turret_item)(int n, float position[3], float direction[3]);  // this cabinet's n-th
    void (*camera_sortie_selection)(int* point, int* marker);  // -1 none
    bool (*camera_control_point_view)(int point, CtptCameraView* view);

    // The exposure gain's GL pack buffers (render/exposure.h): three of `bytes` each, filled
    // from `zeros`, the 16 x 16 BGRA read of the scene into one and a read-only map of one
    // (null: nothing to read). The GL device's side; the defaults make and read nothing.
    void (*gain_buffers_create)(uint32_t names[3], const void* zeros, int bytes);
    void (*gain_buffers_delete)(uint32_t names[3]);
    void (*gain_read_scene)(uint32_t name);
    const uint8_t* (*gain_buffer_map)(uint32_t name);
    void (*gain_buffer_unmap)(uint32_t name);
};

RenderImports& render_imports();
const RenderImports& render_imports_defaults();

// Start-up (render_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void render_install();
void render_imports_check(ImportsRows& rows);
