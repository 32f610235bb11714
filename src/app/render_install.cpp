// Start-up: the real functions of the rendering core's imports (render_imports.h).
#include "base/imports_rows.h"
#include "effect/particle_draw.h"
#include "field/field_camera.h"
#include "field/machine.h"
#include "model/avatar.h"
#include "movectrl/robcamera.h"
#include "objective/ctpt.h"
#include "player/player_queries.h"
#include "render/render_core.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "stage/scene_stage.h"
#include "screens/gameseq/sortie.h"
#include "testmenu/dbg_text.h"
#include "ui2d/fonts/fit_cache.h"

namespace {

// The rows fall into three groups: the window thread's steps, the drawing and camera queries
// answered by other modules, and the gain entries kept at their defaults.
void rows(ImportsRows& r) {
    RenderImports& t = r.table("render", render_imports());
    r.row("thread_attach", t.thread_attach, render_thread_window_attach);
    r.row("thread_setup", t.thread_setup, render_thread_window_setup);
    // The frame step comes from the render core, while attach, setup, present and detach around it
    // come from the render thread's window code. A change to how the window is bound therefore
    // belongs in those four, and a change to what is drawn belongs here.
    r.row("thread_frame", t.thread_frame, render_core_frame);
    r.row("thread_present", t.thread_present, render_thread_window_present);
    r.row("thread_detach", t.thread_detach, render_thread_window_detach);
    r.row("debug_text_draw", t.debug_text_draw, dbg_text_draw);
    r.row("debug_text_swap", t.debug_text_swap, dbg_text_swap);
    r.row("effect_draw", t.effect_draw, particle_effect_draw);
    r.row("stage_occludes", t.stage_occludes, scnstg_occludes);
    r.row("avatars_compose", t.avatars_compose, avatar_pool_compose_at_swap);
    r.row("glyphs_upload", t.glyphs_upload, fit_glyph_upload_pending);
    // From here to the control point view, the rows let the renderer ask about robots, machines,
    // turrets and the sortie screen through the table.
    r.row("own_robot_point", t.own_robot_point, player_own_robot_point);
    r.row("camera_robot_view", t.camera_robot_view, robctrl_camera_view);
    r.row("camera_own_machine", t.camera_own_machine, machine_of_own_player);
    r.row("camera_machine_class", t.camera_machine_class, machine_class_of);
    r.row("camera_turret_item", t.camera_turret_item, item_turret_of_own_player);
    r.row("camera_sortie_selection", t.camera_sortie_selection, sortie_screen_selection);
    r.row("camera_control_point_view", t.camera_control_point_view, ctpt_camera_view);
    // The render core has no pack-buffer read of the scene yet, and nothing turns the automatic
    // exposure on (the scene environment carries no exposure settings): no buffers, no read.
    const RenderImports& d = render_imports_defaults();
    // These five belong together: a map or a read needs a buffer that the create entry made, and
    // delete and unmap undo create and map. Replacing one with a working function means replacing
    // the whole set, and moving it from neutral_row to row as the working entries above have it.
    r.neutral_row("gain_buffers_create", t.gain_buffers_create, d.gain_buffers_create);
    r.neutral_row("gain_buffers_delete", t.gain_buffers_delete, d.gain_buffers_delete);
    r.neutral_row("gain_read_scene", t.gain_read_scene, d.gain_read_scene);
    r.neutral_row("gain_buffer_map", t.gain_buffer_map, d.gain_buffer_map);
    r.neutral_row("gain_buffer_unmap", t.gain_buffer_unmap, d.gain_buffer_unmap);
}

}  // namespace

// Fills the table and nothing more; the render thread is not started here.
void render_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void render_imports_check(ImportsRows& r) { rows(r); }
