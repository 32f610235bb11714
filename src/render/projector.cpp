// The light projector's record, its main-thread steps and its render-thread apply.
#include "render/projector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/quat.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/spr.h"

namespace {
// The seven flags follow the struct's order: clamp_pitch, repeat, size_from_scene, scroll,
// use_set_point, own_fade, fade_by_region. The last row takes its size from the scene, so
// light_projector_update ignores its 200. Records keep pointers into this table.
const LightProjectorRow kRows[PROJECTOR_ROWS] = {
    {"COMMON_WHITE8X8", 0, 0, 0, 0, 0, 0, 0, 200.f},
    {"FILTER_SHADOW_TEST", 1, 0, 0, 0, 1, 1, 0, 200.f},
    {"FILTER_SHADOW_BOSS02", 0, 0, 0, 0, 1, 1, 0, 85.f},
    {"FILTER_EF_SKY_KUMOITA_SDW_A", 1, 1, 1, 1, 0, 0, 1, 200.f},
};
constexpr float PITCH_MIN = 1.2217305f;  // 70 degrees
constexpr float PITCH_MAX = 1.9198623f;  // 110 degrees

// The main-thread steps work on g_game and the apply reads g_render. Only
// light_projector_frame_copy carries values across, so a setter's effect reaches the GL state
// after the next swap.
LightProjector g_game, g_render;
LightProjectorScene g_scene;
bool g_eye_in_region = false;

float frame_step() { return frame_step_scale; }

// Row-major helpers (column vectors), right-multiplying like the camera's.
void identity(float m[16]) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}
void mul_right(float m[16], const float x[16]) {
    // The product is built aside because m is both an input and the result.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = m[4 * i] * x[j] + m[4 * i + 1] * x[4 + j] + m[4 * i + 2] * x[8 + j] + m[4 * i + 3] * x[12 + j];
    std::memcpy(m, r, sizeof r);
}
void transform(const float m[16], const float v[4], float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3] * v[3];
}
// Ry(yaw) · Rx(pitch) applied to (0, 0, -1).
void forward_of(float pitch, float yaw, float out[3]) {
    const float cp = std::cos(pitch), sp = std::sin(pitch), cy = std::cos(yaw), sy = std::sin(yaw);
    out[0] = -sy * cp;
    out[1] = sp;
    out[2] = -cy * cp;
}
float wrap01(float v) {
    v -= std::floor(v);
    // For a tiny negative v, v - floor(v) can round to exactly 1, so that case is folded to 0 and
    // the result stays in [0, 1).
    return v >= 1.f ? 0.f : v;
}

// The primary camera's eye and view; the origin and identity when none is current.
void primary_camera(float eye[3], float view[16]) {
    eye[0] = eye[1] = eye[2] = 0;
    if (view) identity(view);
    camera_push(CAMERA_PRIMARY);
    if (const Camera* c = camera_table.current) {
        std::memcpy(eye, c->eye, 12);
        if (view) std::memcpy(view, c->view, 64);
    }
    camera_pop();
}

void reset(LightProjector* p) {
    *p = LightProjector{};
    // The record's own default row is null, and the update steps read through row unchecked, so it
    // must point at a row before valid is set.
    p->row = &kRows[0];
}
}  // namespace

void light_projector_set_scene(const LightProjectorScene* scene) { g_scene = scene ? *scene : LightProjectorScene{}; }
void light_projector_set_eye_in_region(bool inside) { g_eye_in_region = inside; }
const LightProjectorRow& light_projector_row(int index) { return kRows[std::clamp(index, 0, PROJECTOR_ROWS - 1)]; }
LightProjector& light_projector_game() { return g_game; }
LightProjector& light_projector_render() { return g_render; }

void light_projector_init() {
    reset(&g_game);
    // Names are resolved only here; a later change of row just picks another entry of
    // row_textures.
    for (int i = 0; i < PROJECTOR_ROWS; ++i)
        g_game.row_textures[i] = spr_texture_gl_name_of(kRows[i].texture_name);
    g_game.texture = g_game.row_textures[0];
    g_game.valid = 1;
}

void light_projector_exit() { g_game.valid = 0; }

void light_projector_select(int row, int priority) {
    // An equal priority replaces the earlier request; only a lower one is dropped.
    if (!g_game.valid || priority < g_game.request_priority) return;
    g_game.row_index = std::clamp(row, 0, PROJECTOR_ROWS - 1);
    g_game.row = &kRows[g_game.row_index];
}

void light_projector_set_point(const float angles[3], const float point[3], int priority) {
    if (!g_game.valid || priority < g_game.request_priority || !angles || !point) return;
    std::memcpy(g_game.set_angles, angles, 12);
    std::memcpy(g_game.set_point, point, 12);
}

void light_projector_fade_update() {
    if (!g_game.valid) return;
    // Cleared first so that the scene's own row, asked for with priority 3, is accepted below.
    g_game.request_priority = 0;
    const LightProjectorScene& scene = g_scene;
    light_projector_select(scene.row, 3);
    if (!g_game.row->fade_by_region) return;
    float eye[3];
    primary_camera(eye, nullptr);
    (void)eye;
    const bool inside = g_eye_in_region;
    // With a frame step of 1 a full fade takes 120 updates, and a change of region midway turns
    // back from the current value.
    g_game.fade = std::clamp(g_game.fade + (inside ? 1.f : -1.f) * frame_step() / 120.f, 0.f, 1.f);
}

void light_projector_update() {
    LightProjector& p = g_game;
    if (!p.valid) return;
    const LightProjectorScene& scene = g_scene;
    float py[2] = {0, 0};
    if (!dir_to_pitch_yaw(Vec3{scene.light_dir[0], scene.light_dir[1], scene.light_dir[2]}, py)) py[0] = py[1] = 0;
    // Keeps the light within 20 degrees of vertical: a pitch of 60 degrees becomes 70, so
    // direction's y is at least about 0.94.
    if (p.row->clamp_pitch) py[0] = std::clamp(angle_wrap_2pi(py[0]), PITCH_MIN, PITCH_MAX);
    forward_of(py[0], py[1], p.direction);
    p.texture = p.row_textures[p.row_index];
    p.size = p.row->size_from_scene ? scene.size : p.row->size;
    if (p.row->scroll) {
        p.scroll_v = wrap01(p.scroll_v + frame_step() * scene.scroll_speed[0] / 60.f);
        p.scroll_u = wrap01(p.scroll_u + frame_step() * scene.scroll_speed[1] / 60.f);
    } else {
        p.scroll_u = p.scroll_v = 0;
    }
    // Must follow the lines above: the matrix is built from this frame's direction, size and
    // scroll.
    light_projector_matrix(&p);
    float eye[3];
    // The view is stored in the record so that light_projector_apply can undo the same camera that
    // the frame was made with.
    primary_camera(eye, p.camera_view);
    game_display.scene_color[1] = p.fade;
}

void light_projector_matrix(LightProjector* p) {
    const bool at_point = p->row && p->row->use_set_point;
    float r[16];
    identity(r);
    if (at_point) {  // Z, then Y, then X
        mat_rotate_xyz(r, p->set_angles[2], 0, 0);
        mat_rotate_xyz(r, 0, 0, p->set_angles[1]);
        mat_rotate_xyz(r, 0, p->set_angles[0], 0);
    }
    const float ahead[4] = {0, 0, -1, 0};
    float f[4];
    transform(r, ahead, f);
    float yaw;
    // A vertical axis has no heading and atan2 would act on rounding noise, so a fixed yaw is
    // chosen.
    if (std::fabs(f[0]) < 0.00001f && std::fabs(f[2]) < 0.00001f) yaw = f[1] > 0 ? 0.f : 3.14159265f;
    else yaw = std::atan2(-f[0], -f[2]);
    float up[3];
    // Pitch 0 keeps the up vector horizontal, so it can't line up with a near-vertical light. With
    // no rotation yaw is 0 and up is (0, 0, -1).
    forward_of(0, yaw, up);
    float target[3] = {};
    if (at_point) std::memcpy(target, p->set_point, 12);
    float eye[3];
    // The direction points from the target towards the light, so the eye stands 20 units out along
    // it.
    for (int i = 0; i < 3; ++i) eye[i] = target[i] + p->direction[i] * 20.f;
    float* m = p->matrix;
    // Each factor multiplies on the right, so a point meets them in reverse: look-at, ortho, shift
    // by 1, halving, then scroll. Without scroll, x from -1 to 1 becomes 0 to 1.
    identity(m);
    float t[16];
    identity(t);
    t[3] = p->scroll_u, t[11] = p->scroll_v;
    mul_right(m, t);
    identity(t);
    t[0] = t[5] = 0.5f;
    mul_right(m, t);
    identity(t);
    t[3] = 1.f, t[11] = 1.f;
    mul_right(m, t);
    mat_mul_ortho(m, -p->size, p->size, -p->size, p->size, 1000.f, -1000.f);
    mat_mul_look_at(m, target, eye, up);
}

void light_projector_frame_copy() {
    // A plain copy is enough: row points into the constant table, which both records can share.
    if (g_game.valid) g_render = g_game;
}

bool light_projector_has_texture() {
    const LightProjector& p = g_render;
    return p.valid && (p.texture || p.row_textures[0]);
}

void light_projector_off() {
    // The programs mix the projection in by 1 - saturate(plane . position): none at all.
    program_env_set(true, 22, 0, 0, 0, 1);
    program_env_set(false, 58, 0, 0, 0, 1);
}

void light_projector_apply(bool view, bool projector) {
    const LightProjector& p = g_render;
    const uint32_t tex = !p.valid ? 0 : projector ? p.texture : p.row_textures[0];
    if (!tex) {  // unit 12 holds nothing: the programs must not read it
        light_projector_off();
        return;
    }
    float m[16];
    std::memcpy(m, p.matrix, 64);
    // The stored matrix expects world positions. Multiplying by the inverse view on the right lets
    // it take view-space positions instead.
    if (view) {
        float inv[16];
        std::memcpy(inv, p.camera_view, 64);
        mat_inverse(inv);
        mul_right(m, inv);
    }
    float gl[16];  // GL takes columns
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) gl[4 * j + i] = m[4 * i + j];
    glMatrixMode(GL_MATRIX3_ARB);
    glLoadMatrixf(gl);
    glMatrixMode(GL_MODELVIEW);
    if (gle.ActiveTexture) {
        gle.ActiveTexture(GL_TEXTURE12);
        glBindTexture(GL_TEXTURE_2D, tex);
        const GLint wrap = p.row && p.row->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // Wrap modes belong to the texture object, not the unit, so they are set again for the
        // current row at each apply.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gle.ActiveTexture(GL_TEXTURE0);
    }
    // Height fade plane: 1 at and below the fade height, falling to 0 over the width above it.
    const bool own = p.row && p.row->own_fade;
    const float w = own ? p.fade_width : 20.f, c = own ? p.fade_far : 10000.f;
    // The normal has w 0 and the point w 1, so the view matrix rotates both but moves only the
    // point.
    float n[4] = {0, -1, 0, 0}, at[4] = {0, c, 0, 1};
    if (view) {
        float tn[4], tp[4];
        transform(p.camera_view, n, tn);
        transform(p.camera_view, at, tp);
        std::memcpy(n, tn, 16);
        std::memcpy(at, tp, 16);
    }
    const float d = n[0] * at[0] + n[1] * at[1] + n[2] * at[2];
    float plane[4] = {n[0], n[1], n[2], d};
    // With w 20 and c 10000 the world plane is (0, 0.05, 0, -499). Height 9980 gives 0, the full
    // projection; height 10000 gives 1, none of it. The test avoids dividing by a zero width.
    if (w >= 0.00001f) plane[0] = -n[0] / w, plane[1] = -n[1] / w, plane[2] = -n[2] / w, plane[3] = d / w + 1.f;
    program_env_set4(true, 22, plane);
    program_env_set4(false, 58, plane);
}
