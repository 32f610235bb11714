// The effects' object shading routines.
#include "effect/fade.h"

#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "effect/effect_camera.h"
#include "render/objdraw.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/shader.h"
#include "render/target.h"

namespace {
GLboolean g_saved_mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
}  // namespace

// One saved mask serves the pair, so calls must not nest: a second apply would save a mask with
// alpha already off, and the restore would leave alpha writes off.
void efc_overlay_apply(const float o[5]) {
    if (!o) return;
    screen_copy_once();
    program_env_set(true, 10, o[0], 1, 0, 1);
    glGetBooleanv(GL_COLOR_WRITEMASK, g_saved_mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    program_env_set(true, 24, o[1], o[2], o[3], o[4]);
}

void efc_overlay_restore() { glColorMask(g_saved_mask[0], g_saved_mask[1], g_saved_mask[2], g_saved_mask[3]); }

// The vector from object to eye is turned by the negated angles and added back to the object's
// position, so shading that knows no object rotation sees the eye from the right side. With zero
// angles the result is the eye itself: object at x 5, eye at x 15, offset 10, result 15. Without a
// scene camera the eye counts as the world origin.
void efc_set_object_eye(const float position[3], float ax, float ay, float az) {
    if (!position) return;
    float eye[3] = {0, 0, 0};
    if (const Camera* c = effect_scene_camera()) std::memcpy(eye, c->eye, sizeof eye);
    Mat4 m;
    mat_identity(m);
    if (ax != 0.f) mat_rot_x(m, -ax);
    if (ay != 0.f) mat_rot_y(m, -ay);
    if (az != 0.f) mat_rot_z(m, -az);
    const Vec3 v{eye[0] - position[0], eye[1] - position[1], eye[2] - position[2]};
    Vec3 r;
    mat_transform_dir(m, v, r);
    set_program_common_vec3(position[0] + r.x, position[1] + r.y, position[2] + r.z);
}

float efc_material_effect_scale = 8.0f;

namespace {
// What the effect material's begin replaced (render thread).
float g_saved_colour[4] = {1, 1, 1, 1};
float g_saved_scale = 0;
}  // namespace

// The old colour is saved just when `keep` is set and `rgba` is given. Pass `restore` to the end
// only after such a begin, or it brings back a colour saved earlier.
void efc_material_begin(const float rgba[4], bool keep) {
    if (keep && rgba) {
        program_colour_scale(g_saved_colour);
        set_program_colour_scale(rgba);
    }
    objdraw_set_forced_offset(true, -0.25f);
    // Read before the next line replaces it, since the end has no other source for the old scale.
    g_saved_scale = objdraw_material_scale();
    objdraw_set_material_scale(efc_material_effect_scale);
}

void efc_material_end(bool restore) {
    if (restore) restore_program_colour_scale(g_saved_colour);
    objdraw_set_forced_offset(false, 0);
    objdraw_set_material_scale(g_saved_scale);
}

void efc_refraction_setup() {
    screen_copy_once();
    program_env_set(true, 29, 0.9f, 0.2f, 0.1f, 0.7f);
    program_env_set(true, 30, 10.0f, 0.2f, 0.6f, 0.0f);
    objdraw_set_program_override(SHADER_MISC_2);
}

void efc_refraction_end() { objdraw_set_program_override(0); }
