/*
 * Turns camera inputs into view and projection matrices, culling planes and GL state. Setters
 * store inputs and a mode in the current camera, and the matrices follow only when
 * camera_task_update runs camera_update on the slot. That task also picks the primary and
 * secondary cameras from the published slots and writes a mirrored copy into slot 3. The current
 * camera is shared state, changed by select, push and pop, so each successful push needs its pop.
 * Applying a camera loads its stored matrices into GL and notes them in applied_camera, so it must
 * follow the update.
 */
#include "render/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "base/task.h"
#include "base/task_open.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/screen.h"

CameraTable camera_table;
AppliedCamera applied_camera;

namespace {
// Focal length, in pixels, of the 2D cameras.
constexpr float kFocal2D = 1422.244f;

void identity(float m[16]) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

// A negative id leaves no current camera. CAMERA_KEEP changes the stored id but not the pointer,
// so the same camera stays current. Returns the id that was stored before.
int select_on(CameraTable* t, int id) {
    const int prev = t->current_id;
    t->current_id = int8_t(id);
    if (id < 0) t->current = nullptr;
    else if (id != CAMERA_KEEP && id < CAMERA_SLOTS) t->current = &t->slots[id];
    return prev;
}

// What is saved is the current camera's own id, and the pop uses it as a slot index, so each
// slot's id must equal its position. A refused push returns 0 and saves nothing; the caller must
// not pop for it.
int push_on(CameraTable* t, int id) {
    if (id == CAMERA_PRIMARY) id = t->primary ? t->primary->id : 0;
    if (id < 0 || id > CAMERA_KEEP || t->depth >= 39) return 0;
    // With no current camera -1 is saved, so the pop restores the no-camera state.
    t->stack[t->depth++] = t->current ? t->current->id : int8_t(-1);
    select_on(t, id);
    return 1;
}

int pop_on(CameraTable* t) {
    if (t->depth <= 0) return 0;
    select_on(t, t->stack[--t->depth]);
    return 1;
}

Camera* slot_of(int id) {
    if (id == CAMERA_KEEP) return camera_table.current;
    if (id < 0 || id >= CAMERA_SLOTS) return nullptr;
    return &camera_table.slots[id];
}

// Chosen so that camera_update arrives back at kFocal2D when aspect is width over height. For a
// width of 1280 the horizontal angle is 2 * atan(640 / 1422.244), about 48.5 degrees.
void fov_from_focal(Camera* c, float width) {
    c->fov_x = 2.f * std::atan((width / 2.f) / kFocal2D);
    c->fov_y = c->aspect != 0.f ? 2.f * std::atan(std::tan(c->fov_x / 2.f) / c->aspect) : c->fov_x;
}

void clear_inputs(Camera* c) {
    std::memset(c->input_position, 0, sizeof c->input_position);
    std::memset(c->input_vector, 0, sizeof c->input_vector);
    c->input_scalar = 0;
    c->reserved[0] = c->reserved[1] = 0;
}

void normalise3(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l != 0.f) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}
}  // namespace

int camera_select(int id) { return select_on(&camera_table, id); }
int camera_push(int id) { return push_on(&camera_table, id); }
int camera_pop() { return pop_on(&camera_table); }
int camera_table_select(CameraTable* t, int id) { return t ? select_on(t, id) : -1; }
int camera_table_push(CameraTable* t, int id) { return t ? push_on(t, id) : 0; }
int camera_table_pop(CameraTable* t) { return t ? pop_on(t) : 0; }

// Only the flag is dropped; the record keeps its contents until camera_alloc resets it.
int camera_release(int id) {
    if (Camera* c = slot_of(id)) c->in_use = 0;
    return 0;
}
int camera_unpublish(int id) {
    if (Camera* c = slot_of(id)) c->publish = 0;
    return 0;
}

// The id, role and publish flag belong to the slot, not to the picture, so the target keeps its
// own. Everything else is taken over, including the in_use and frozen flags.
bool camera_copy_current_to(int id) {
    Camera* src = camera_table.current;
    Camera* dst = slot_of(id);
    if (!src || !dst) return false;
    const int8_t keep_id = dst->id;
    const uint8_t role = dst->role, publish = dst->publish;
    if (dst != src) std::memcpy(dst, src, sizeof(Camera));
    dst->id = keep_id;
    dst->role = role;
    dst->publish = publish;
    return true;
}

int camera_alloc() {
    for (int i = 0; i < CAMERA_SLOTS; ++i) {
        Camera& c = camera_table.slots[i];
        if (c.in_use) continue;
        // The reset preserves in_use and frozen, so both are set after it.
        camera_reset(&c);
        c.in_use = 1;
        c.frozen = 0;
        return i;
    }
    return -1;
}

// Clears the pose, the matrices and the planes only; id, mode, flags, inputs and field of view
// stay as they were.
void camera_clear(Camera* c) {
    std::memset(c->eye, 0, sizeof c->eye);
    std::memset(c->angles, 0, sizeof c->angles);
    std::memset(c->view, 0, sizeof c->view);
    std::memset(c->inverse_view, 0, sizeof c->inverse_view);
    std::memset(c->projection, 0, sizeof c->projection);
    std::memset(c->planes, 0, sizeof c->planes);
    std::memset(c->forward, 0, sizeof c->forward);
    std::memset(c->lens_shift, 0, sizeof c->lens_shift);
}

CameraTable* camera_table_create() {
    CameraTable* t = new (std::nothrow) CameraTable{};
    if (!t) return nullptr;
    for (int i = 0; i < CAMERA_SLOTS; ++i) {
        camera_clear(&t->slots[i]);
        t->slots[i].id = int8_t(i);
    }
    return t;
}

void camera_table_destroy(CameraTable* t) { delete t; }

void camera_table_copy(CameraTable* copy) {
    if (!copy) return;
    std::memcpy(static_cast<void*>(copy), &camera_table, sizeof(CameraTable));
    // After the byte copy the pointers still lead into the global table. This turns each into a
    // slot index and then into the same slot of the copy; a pointer outside the slots becomes
    // null.
    auto rebase = [&](Camera* p) -> Camera* {
        if (!p) return nullptr;
        const ptrdiff_t i = p - camera_table.slots;
        return (i >= 0 && i < CAMERA_SLOTS) ? &copy->slots[i] : nullptr;
    };
    const int cur = camera_table.current_id;
    copy->current = (cur >= 0 && cur < CAMERA_SLOTS) ? &copy->slots[cur] : nullptr;
    copy->primary = rebase(camera_table.primary);
    copy->secondary = rebase(camera_table.secondary);
    for (int r = 0; r < 4; ++r) copy->roles[r] = rebase(camera_table.roles[r]);
}

void camera_reset(Camera* c) {
    if (!c) return;
    // Identity and flags survive the reset, so it can be used on a slot already handed out. The
    // mode falls back to 0.
    const int8_t id = c->id;
    const uint8_t in_use = c->in_use, frozen = c->frozen, publish = c->publish;
    std::memset(c, 0, sizeof(Camera));
    c->id = id;
    c->in_use = in_use;
    c->frozen = frozen;
    c->publish = publish;
    const ViewportRow& row = screen_block().rows[std::clamp(screen_current_row(), 0, 2)];
    c->width = row.width;
    c->height = row.height;
    c->aspect = c->height != 0.f ? c->width / c->height : 1.f;
    // The vertical angle is 50 degrees, and the horizontal one follows from the aspect: at 16:9 it
    // is 2 * atan(0.4663 * 1.778), about 79.3 degrees.
    c->fov_y = 0.87266463f;
    c->fov_x = 2.f * std::atan(std::tan(0.43633232f) * c->aspect);
    c->near_plane = 0.1f;
    c->far_plane = 50000.f;
    identity(c->view);
    identity(c->inverse_view);
    identity(c->projection);
    c->forward[2] = -1.f;
}

// The steps depend on each other: the mode gives eye and angles, these give the view, and the
// focal length gives the planes and projection. Free and frozen cameras keep their last results.
void camera_update(Camera* c) {
    if (!c || !c->in_use || c->frozen) return;
    switch (c->mode) {
    case 0:
        std::memcpy(c->eye, c->input_position, 12);
        std::memcpy(c->angles, c->input_vector, 12);
        break;
    case 1: {
        std::memcpy(c->eye, c->input_position, 12);
        const float d[3] = {c->input_vector[0] - c->eye[0], c->input_vector[1] - c->eye[1],
                            c->input_vector[2] - c->eye[2]};
        // Pitch is the height difference against the horizontal distance: a target 10 up and 10
        // ahead gives 45 degrees.
        c->angles[0] = std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2]));
        c->angles[1] = std::atan2(0.f - d[0], 0.f - d[2]);  // straight up or down: yaw 0, not -pi
        c->angles[2] = c->input_scalar;
        break;
    }
    case 2: {
        std::memcpy(c->angles, c->input_vector, 12);
        // eye = target + Ry(yaw) Rx(pitch) Rz(roll) (0, 0, distance)
        float m[16];
        identity(m);
        m[3] = c->input_position[0];
        m[7] = c->input_position[1];
        m[11] = c->input_position[2];
        mat_rotate_xyz(m, 0, 0, c->angles[1]);
        mat_rotate_xyz(m, 0, c->angles[0], 0);
        mat_rotate_xyz(m, c->angles[2], 0, 0);
        // The third column is the axis pointing backwards out of the camera. With all angles 0 the
        // eye lies at the target plus (0, 0, distance), looking along -z at it. Roll does not move
        // the eye, as it turns about this same axis.
        for (int i = 0; i < 3; ++i) c->eye[i] = m[4 * i + 2] * c->input_scalar + m[4 * i + 3];
        break;
    }
    case 5:
        // The last update left the real 2D eye here. Without the zeros it would enter the view
        // translation below, on top of the look-at that this mode puts into the projection.
        c->eye[0] = c->eye[1] = c->eye[2] = 0;
        break;
    default:
        break;
    }
    // A lens shift of 1 is half the viewport: with width 1280, a shift of 0.5 gives 320 pixels.
    c->shift_px[0] = c->width * c->lens_shift[0] / 2.f;
    c->shift_px[1] = c->lens_shift[1] * c->height / 2.f;
    // Distance in pixels at which one unit covers one pixel. A height of 720 and 50 degrees give
    // 360 / 0.4663, about 772.
    c->focal = c->height * 0.5f / std::tan(c->fov_y * 0.5f);
    const float d = c->focal, hw = c->width / 2.f, hh = c->height / 2.f, sx = c->shift_px[0], sy = c->shift_px[1];
    // Side planes in view space with normals pointing inwards. They pass through the eye, so no
    // distance term is stored. Their edges at depth d match the shifted frustum below.
    const float planes[4][3] = {{d, 0, -(hw + sx)}, {-d, 0, sx - hw}, {0, d, -(hh + sy)}, {0, -d, sy - hh}};
    std::memcpy(c->planes, planes, sizeof planes);
    // Unit normals make the dot product a true distance, which the sphere test compares with the
    // radius.
    for (auto& p : c->planes) normalise3(p);
    identity(c->view);
    // The view is the inverse of the camera's placement, hence the negated angles here and the
    // negated eye in the translation that is multiplied in afterwards.
    mat_rotate_xyz(c->view, -c->angles[2], -c->angles[0], -c->angles[1]);
    float t[16];
    identity(t);
    t[3] = -c->eye[0];
    t[7] = -c->eye[1];
    t[11] = -c->eye[2];
    {
        float r[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r[4 * i + j] = c->view[4 * i] * t[j] + c->view[4 * i + 1] * t[4 + j] + c->view[4 * i + 2] * t[8 + j] +
                               c->view[4 * i + 3] * t[12 + j];
        std::memcpy(c->view, r, sizeof r);
    }
    std::memcpy(c->inverse_view, c->view, 64);
    mat_inverse(c->inverse_view);
    // The third column of the inverse points backwards in world space, so its negative is the
    // viewing direction.
    for (int i = 0; i < 3; ++i) c->forward[i] = -c->inverse_view[4 * i + 2];
    identity(c->projection);
    // Scales pixel extents at the focal distance down to the near plane, where the frustum is
    // defined.
    const float k = c->focal != 0.f ? c->near_plane / c->focal : 0.f;
    if (c->mode == 4) {
        mat_mul_ortho(c->projection, 0, c->width, c->height, 0, -1, 1);
    } else if (c->mode == 5) {
        // Set only after the view is built, so the view keeps no translation while camera_get_eye
        // and the GL constants see the real position. From this height over the viewport's centre,
        // one unit on the plane z = 0 covers one pixel. The vertical limits are swapped compared
        // with the branch below, which turns y over.
        c->eye[0] = hw;
        c->eye[1] = hh;
        c->eye[2] = c->focal;
        mat_mul_frustum(c->projection, -hw * k, hw * k, hh * k, -hh * k, c->near_plane, c->far_plane);
        const float target[3] = {hw, hh, 0}, up[3] = {0, 1, 0};
        mat_mul_look_at(c->projection, target, c->eye, up);
    } else {
        mat_mul_frustum(c->projection, -(hw + sx) * k, (hw - sx) * k, -(hh + sy) * k, (hh - sy) * k, c->near_plane,
                        c->far_plane);
    }
}

// Expects the centre in view space, where visible points have negative z. Returns -1 for a sphere
// outside, otherwise its approximate diameter in pixels: with focal 772, radius 1 at z = -10 gives
// about 154. As each plane is tested alone, a sphere just outside a corner can still count as
// visible.
float camera_sphere_visible_on(const Camera& c, const float p[3], float r) {
    if (p[2] - r > -c.near_plane) return -1.f;
    for (const auto& n : c.planes)
        if (n[0] * p[0] + n[1] * p[1] + n[2] * p[2] < -r) return -1.f;
    if (-c.far_plane > p[2] + r) return -1.f;
    if (p[2] < 0.f) return c.focal / p[2] * r * -2.f;
    // The centre is level with or behind the eye but the sphere reaches into view; the division
    // would fail or change sign, so a very large size is returned.
    return 100000.f;
}

float camera_sphere_visible(const float centre[3], float radius) {
    const Camera* c = camera_table.current;
    return c ? camera_sphere_visible_on(*c, centre, radius) : -1.f;
}

// Null position or angles mean zeros, because the inputs are cleared first.
int camera_set_look(const float* position, const float* angles) {
    Camera* c = camera_table.current;
    if (!c) return 0;
    clear_inputs(c);
    if (position) std::memcpy(c->input_position, position, 12);
    if (angles) std::memcpy(c->input_vector, angles, 12);
    c->mode = 0;
    return 1;
}

// In this mode input_vector holds the target point instead of angles, and input_scalar holds the
// roll.
int camera_set_eye_target(const float* eye, const float* target, float roll) {
    Camera* c = camera_table.current;
    if (!c) return 0;
    clear_inputs(c);
    if (eye) std::memcpy(c->input_position, eye, 12);
    if (target) std::memcpy(c->input_vector, target, 12);
    c->input_scalar = roll;
    c->mode = 1;
    return 1;
}

// Nothing is cleared first here, so a null target or null angles leave the stored inputs in place.
int camera_set_orbit(const float* target, const float* angles, float distance) {
    Camera* c = camera_table.current;
    if (!c) return 0;
    if (target) std::memcpy(c->input_position, target, 12);
    if (angles) std::memcpy(c->input_vector, angles, 12);
    c->input_scalar = distance;
    c->mode = 2;
    return 1;
}

// The shift is not one of the inputs the setters clear, so it stays until it is set again or the
// camera is reset or cleared.
void camera_set_lens_shift(const float* shift) {
    Camera* c = camera_table.current;
    if (!c || !shift) return;
    c->lens_shift[0] = std::clamp(shift[0], -1.f, 1.f);
    c->lens_shift[1] = std::clamp(shift[1], -1.f, 1.f);
}

// This and the next two getters give the result of the last update, not inputs set since. The
// returned pointer leads into the camera itself, so its values change with later updates.
const float* camera_get_eye(float* out) {
    Camera* c = camera_table.current;
    if (!c) return nullptr;
    if (out) std::memcpy(out, c->eye, 12);
    return c->eye;
}
const float* camera_get_angles(float* out) {
    Camera* c = camera_table.current;
    if (!c) return nullptr;
    if (out) std::memcpy(out, c->angles, 12);
    return c->angles;
}
const float* camera_get_projection(float* out) {
    Camera* c = camera_table.current;
    if (!c) return nullptr;
    if (out) std::memcpy(out, c->projection, 64);
    return c->projection;
}
const float* camera_get_target(float* out) {
    Camera* c = camera_table.current;
    if (!c || !out) return nullptr;
    // Only modes 1 and 2 have a target, each in a different input field. Other modes return null
    // and leave out untouched.
    const float* t = c->mode == 1 ? c->input_vector : c->mode == 2 ? c->input_position : nullptr;
    if (t) std::memcpy(out, t, 12);
    return t;
}

Camera* camera_resolve(CameraTable* t, int id) {
    if (!t || id < 0) return nullptr;
    if (id == CAMERA_KEEP) return t->current;
    if (id == CAMERA_PRIMARY) return t->primary;
    return id < CAMERA_SLOTS ? &t->slots[id] : nullptr;
}

void camera_apply_gl_table(CameraTable* t, int id) {
    Camera* c = camera_resolve(t, id);
    if (!c) return;
    auto load = [](const float* m) {
        // The matrices are stored by rows and GL expects columns, so without the transposing entry
        // point they are turned by hand.
        if (gle.LoadTransposeMatrixf) {
            gle.LoadTransposeMatrixf(m);
        } else {
            float tr[16];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) tr[4 * j + i] = m[4 * i + j];
            glLoadMatrixf(tr);
        }
    };
    glMatrixMode(GL_PROJECTION);
    load(c->projection);
    glMatrixMode(GL_MODELVIEW);
    load(c->view);
    float pv[16], inv[16];
    // Projection times view, for programs that go from world to clip space in one step.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pv[4 * i + j] = c->projection[4 * i] * c->view[j] + c->projection[4 * i + 1] * c->view[4 + j] +
                            c->projection[4 * i + 2] * c->view[8 + j] + c->projection[4 * i + 3] * c->view[12 + j];
    std::memcpy(inv, c->view, 64);
    mat_inverse(inv);
    glMatrixMode(GL_MATRIX1_ARB);
    load(c->view);
    glMatrixMode(GL_MATRIX0_ARB);
    load(pv);
    glMatrixMode(GL_MATRIX6_ARB);
    load(inv);
    gl_drain_errors();  // program matrices past the driver's count are simply not there
    set_program_common_vec3(c->eye[0], c->eye[1], c->eye[2]);
    // For a perspective camera, the first three values recover view z from a 0 to 1 depth d as
    // near * far / (d * (far - near) - far): -near at 0 and -far at 1.
    program_env_set(false, 13, c->far_plane - c->near_plane, -c->far_plane, c->near_plane * c->far_plane, c->focal);
    std::memcpy(applied_camera.view, c->view, 64);
    applied_camera.focal = c->focal;
    applied_camera.near_plane = c->near_plane;
    applied_camera.far_plane = c->far_plane;
    glMatrixMode(GL_MODELVIEW);
}

void camera_apply_gl(int id) { camera_apply_gl_table(&camera_table, id); }

namespace {
// Each slot's record as its last update left it. The update rebuilds every value it writes
// from the slot's inputs alone, so a record still equal to what an update left needs no
// update: the cameras that stood still keep their matrices without the inverse (most of
// the task's time).
Camera g_after_update[CAMERA_SLOTS];
// Tells a real snapshot from the initial zeros, so a slot's first update is not skipped.
bool g_after_update_kept[CAMERA_SLOTS];

void update_when_changed(Camera& c, int slot) {
    // Compares the whole record, results included, so a change to a stored matrix forces a rebuild
    // just as a new input does.
    if (g_after_update_kept[slot] && std::memcmp(&c, &g_after_update[slot], sizeof c) == 0) return;
    camera_update(&c);
    std::memcpy(static_cast<void*>(&g_after_update[slot]), &c, sizeof c);
    g_after_update_kept[slot] = true;
}
}  // namespace

void camera_task_init(void*) {
    std::memset(static_cast<void*>(&camera_table), 0, sizeof camera_table);
    // The table was just wiped, so old snapshots must not count as current.
    std::fill(std::begin(g_after_update_kept), std::end(g_after_update_kept), false);
    for (int i = 0; i < CAMERA_SLOTS; ++i) camera_table.slots[i].id = int8_t(i);
    camera_table.current_id = 0;
    camera_table.current = camera_table.primary = &camera_table.slots[0];
    // The current row is saved because the second 2D camera below is set up with row 0 current,
    // and camera_reset takes its size from the current row.
    screen_push_row(screen_current_row());
    auto prepare = [](int id) {
        Camera& c = camera_table.slots[id];
        if (!c.in_use) camera_reset(&c);
        c.in_use = 1;
        c.frozen = 0;
        return &c;
    };
    Camera* c1 = prepare(1);
    camera_select(1);
    c1->mode = 5;
    fov_from_focal(c1, screen_width());
    screen_block().rows[std::clamp(screen_current_row(), 0, 2)].camera = 1;
    prepare(2)->role = 2;
    prepare(3);
    prepare(4);
    prepare(0);
    screen_set_current_row(0);
    // Slots 0 to 4 are already in use, so this takes a later one. If none is free, row 0 keeps its
    // camera value.
    const int id = camera_alloc();
    if (id >= 0) {
        camera_select(id);
        Camera& c = camera_table.slots[id];
        c.mode = 5;
        fov_from_focal(&c, screen_block().rows[0].width);
        screen_block().rows[0].camera = id;
    }
    screen_pop_row();
    camera_select(0);
    camera_table.slots[0].publish = 1;
    // One update now, so the matrices and the primary and secondary pointers are ready before the
    // task's first regular run.
    camera_task_update(nullptr);
}


void camera_task_update(void*) {
    CameraTable& t = camera_table;
    for (Camera*& r : t.roles) r = nullptr;
    for (Camera& c : t.slots) {
        if (c.in_use && !c.frozen) update_when_changed(c, int(&c - t.slots));
        // When two published slots share a role, the higher slot wins.
        if (c.publish) t.roles[c.role & 3] = &c;
    }
    t.primary = t.secondary = nullptr;
    // The highest published role becomes primary; secondary is found the same way but skips slot
    // 2. With slot 0 in role 0 and slot 2 in role 2 published, primary is slot 2 and secondary
    // slot 0.
    for (int r = 3; r >= 0; --r) {
        Camera* c = t.roles[r];
        if (!c) continue;
        if (!t.primary) t.primary = c;
        if (!t.secondary && c->id != 2) t.secondary = c;
    }
    if (!t.primary) t.primary = &t.slots[0];
    if (!t.secondary) t.secondary = &t.slots[0];
    // Makes the primary current for the copy below; the pop at the end gives callers their own
    // camera back.
    camera_push(t.primary->id);
    Camera& m = t.slots[3];
    const int8_t id = m.id;
    const uint8_t role = m.role, publish = m.publish;
    std::memcpy(&m, t.current, sizeof(Camera));
    m.id = id;
    m.role = role;
    m.publish = publish;
    // Negating the view's second column flips world y before the view is applied, a reflection in
    // the plane y = 0. Only the view is mirrored: slot 3's eye, planes and inverse view are still
    // the primary's.
    m.view[1] = -m.view[1];
    m.view[5] = -m.view[5];
    m.view[9] = -m.view[9];
    camera_pop();
}

// Returns null if the task could not be opened; in that case task_init_now is not called.
TaskInfo* camera_task_open_record() {
    TaskInfo* t = open_task_with(0, 5, 5, 9, {camera_task_init, camera_task_update, nullptr, nullptr});
    if (!t) return nullptr;
    task_init_now(t);
    return t;
}
