// Scene lights: the pool, the active list, light sets and the forward application.
#include "render/scnlight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/lifecycle.h"

namespace {

// Keeps the scene's lights in a fixed pool of records and threads the active ones into a doubly
// linked list by index, with -1 as the end. The main thread edits the pool, the frame list and the
// camera snapshot; light_frame_copy hands them to copies that the render thread reads. Each frame
// lights_task_draw marks culled lights and stores screen rectangles, and light_apply_gl loads a
// directional light into GL.
LightRecord g_pool[SCNLIGHT_COUNT];
LightRecord g_copy[SCNLIGHT_COUNT];  // the render side's copy
int16_t g_head = -1, g_tail = -1;
LightSet g_current{SCNLIGHT_NONE, SCNLIGHT_NONE, SCNLIGHT_NONE, 0};
LightSet g_stack[16];
int g_depth = 0;
// The index last given to light_apply_gl, used to skip loading the same light twice in a row.
uint32_t g_applied = SCNLIGHT_NONE;
LightFrameList g_frame{}, g_frame_copy{};
LightCamera g_cam{}, g_cam_copy{};

// SCNLIGHT_ACTIVE doubles as list membership, so it must change only together with the links.
// Unlinking an inactive light does nothing, which makes repeated calls harmless.
void unlink(int i) {
    LightRecord& r = g_pool[i];
    if (!(r.flags & SCNLIGHT_ACTIVE)) return;
    if (r.prev >= 0) g_pool[r.prev].next = r.next;
    else g_head = r.next;
    if (r.next >= 0) g_pool[r.next].prev = r.prev;
    else g_tail = r.prev;
    r.next = r.prev = -1;
    r.flags &= ~SCNLIGHT_ACTIVE;
}

// A light already in the list keeps its place; a new one goes last, so the list runs in order of
// activation.
void link_tail(int i) {
    LightRecord& r = g_pool[i];
    if (r.flags & SCNLIGHT_ACTIVE) return;
    r.prev = g_tail;
    r.next = -1;
    if (g_tail >= 0) g_pool[g_tail].next = int16_t(i);
    else g_head = int16_t(i);
    g_tail = int16_t(i);
    r.flags |= SCNLIGHT_ACTIVE;
}

float lum(const float c[4]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

const LightRecord* read_pool() { return render_thread_is_current() ? g_copy : g_pool; }

}  // namespace

// Fields not set here stay zero. The direction is not unit length (about 1.22); light_apply_gl
// normalises it before use.
LightParams light_default_params() {
    LightParams p{};
    p.type = LIGHT_DIRECTIONAL;
    p.direction[0] = -0.5f;
    p.direction[1] = 0.5f;
    p.direction[2] = -1.0f;
    for (int i = 0; i < 4; ++i) p.diffuse[i] = 1;
    for (int i = 0; i < 3; ++i) p.specular[i] = 1;
    return p;
}

void light_reset_all() {
    for (int i = 0; i < SCNLIGHT_COUNT; ++i) {
        LightRecord& r = g_pool[i];
        // Clearing the active bit by hand is needed because the links are wiped as well. If light
        // 0 kept its bit, link_tail below would return early and the list would stay empty.
        r.flags &= ~(SCNLIGHT_ACTIVE | SCNLIGHT_TAKEN | SCNLIGHT_KEEP | (3u << 20));
        r.next = r.prev = -1;
        r.p = light_default_params();
    }
    g_head = g_tail = -1;
    light_set_active(0, true);
    g_current = LightSet{0, SCNLIGHT_NONE, SCNLIGHT_NONE, 0};
}

void lights_task_init() {
    std::memset(static_cast<void*>(g_pool), 0, sizeof g_pool);
    // The low byte of the flags holds the record's own index. light_reset_all only clears other
    // bits, so this has to be written before it runs.
    for (int i = 0; i < SCNLIGHT_COUNT; ++i) g_pool[i].flags = uint32_t(i);
    g_current = LightSet{SCNLIGHT_NONE, SCNLIGHT_NONE, SCNLIGHT_NONE, 0};
    g_applied = SCNLIGHT_NONE;
    g_depth = 0;
    std::memset(g_stack, 0xff, sizeof g_stack);
    light_reset_all();
}

// Makes the activity of lights 0 to 5 follow the list: a named light is linked and takes the
// entry's parameters, an unnamed one is unlinked. A null list therefore switches off all six. An
// entry with index SCNLIGHT_NONE ends the list early.
void lights_task_update(const SceneLightEntry* list, int count) {
    bool named[6] = {};
    for (int k = 0; list && k < count; ++k) {
        const uint32_t i = list[k].index;
        if (i == SCNLIGHT_NONE) break;
        if (i > 5) continue;  // only the scene's own lights come from the list
        named[i] = true;
        link_tail(int(i));
        g_pool[i].flags &= ~(SCNLIGHT_KEEP | (3u << 20));
        g_pool[i].p = list[k].params;
    }
    for (int i = 0; i < 6; ++i)
        if (!named[i]) unlink(i);
    light_resolve_projections();
}

// Hands out records 48 to 254, clear of the scene list's 0 to 5, and the index fits the returned
// byte. The light is only reserved, with owner 3 in bits 8 to 15: the caller still has to set its
// parameters and activate it. SCNLIGHT_NONE means the range is full.
uint8_t get_free_light() {
    for (int i = 48; i < 255; ++i) {
        LightRecord& r = g_pool[i];
        if (r.flags & SCNLIGHT_TAKEN) continue;
        r.flags = (r.flags & ~0xff00u) | SCNLIGHT_TAKEN | (3u << 8);
        return uint8_t(i);
    }
    dbg_print("get_free_light() : light work is full.\n");
    return SCNLIGHT_NONE;
}

void light_release_owner(uint32_t owner) {
    for (int i = 48; i < 255; ++i) {
        LightRecord& r = g_pool[i];
        if (!(r.flags & SCNLIGHT_TAKEN) || ((r.flags >> 8) & 0xff) != owner) continue;
        // Unlinked as well as freed, so a record handed out again does not start in the active
        // list.
        unlink(i);
        r.flags &= ~(SCNLIGHT_TAKEN | 0xff00u);
    }
}

void light_set_active(int index, bool on) {
    if (index < 0 || index >= SCNLIGHT_COUNT) return;
    if (on) link_tail(index);
    else unlink(index);
}

LightRecord* light_get(int index) { return index >= 0 && index < SCNLIGHT_COUNT ? &g_pool[index] : nullptr; }

int light_active_count() {
    int n = 0;
    // The bound on n ends the walk even if the links form a loop.
    for (int16_t i = g_head; i >= 0 && n <= SCNLIGHT_COUNT; i = g_pool[i].next) ++n;
    return n;
}

// Saves the current set and starts one with only a main light. From depth 0 the old set goes to
// slot 0 and 1 is returned; the matching pop steps back to 0 and restores that slot. The clamp
// keeps the index within the 16 slots.
int light_push_set(uint8_t main) {
    g_stack[g_depth < 0 ? 0 : g_depth > 15 ? 15 : g_depth] = g_current;
    g_current = LightSet{main, SCNLIGHT_NONE, SCNLIGHT_NONE, 0};
    return ++g_depth;
}

// The current set stays in force, so the caller can alter it and get the old one back with
// light_pop_set.
int light_push_set_same() {
    g_stack[g_depth < 0 ? 0 : g_depth > 15 ? 15 : g_depth] = g_current;
    return ++g_depth;
}

int light_pop_set() {
    --g_depth;
    g_current = g_stack[g_depth < 0 ? 0 : g_depth > 15 ? 15 : g_depth];
    return g_depth;
}

LightSet light_current_set() { return g_current; }
void light_set_current(const LightSet& set) { g_current = set; }

// Scores how strongly a light affects a point, from its brightness; an inactive light scores 0. A
// point light fades linearly to 0 at its radius: white diffuse and specular, radius 10 and
// distance 4 give 2 * 0.6 = 1.2. Direction plays no part for a directional light.
float light_importance(int index, const float point[3]) {
    const LightRecord* r = light_get(index);
    if (!r || !(r->flags & SCNLIGHT_ACTIVE) || !point) return 0;
    const LightParams& p = r->p;
    switch (p.type) {
    case LIGHT_POINT: {
        if (!(p.radius > 0)) return 0;
        const float dx = point[0] - p.position[0], dy = point[1] - p.position[1], dz = point[2] - p.position[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        float f = (p.radius - d) / p.radius;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        return (lum(p.diffuse) + lum(p.specular)) * f;
    }
    case LIGHT_DIRECTIONAL: return lum(p.diffuse) + lum(p.specular) + lum(p.sky);
    // A fixed score that ignores colour and position, far above what lights with colours around 1
    // reach.
    case LIGHT_BOX: return 100;
    default: return 0;
    }
}

// Must run while the render thread is idle, since it overwrites what that thread reads. Without
// with_pool the render side keeps its earlier records while the list and the camera still move on.
void light_frame_copy(bool with_pool) {
    if (with_pool) std::memcpy(static_cast<void*>(g_copy), g_pool, sizeof g_copy);
    g_frame_copy = g_frame;
    g_cam_copy = g_cam;
    // Emptied only after the copy, so the next frame's pushes start from zero.
    g_frame.count = 0;
}

void light_set_params(const float block[8], int index, uint32_t node_flags, const float position[3],
                      const float direction[3]) {
    LightRecord* l = light_get(index);
    if (!l || !block) return;
    LightParams p{};
    // Flag 0x20 wins over 0x40 when both are set; with neither, the light is a point light and the
    // direction is ignored.
    p.type = (node_flags & 0x20) ? LIGHT_BOX : (node_flags & 0x40) ? LIGHT_SPOT : LIGHT_POINT;
    if (position) std::memcpy(p.position, position, sizeof p.position);
    if (direction && (node_flags & 0x60)) std::memcpy(p.direction, direction, sizeof p.direction);
    for (int k = 0; k < 3; ++k) {
        p.diffuse[k] = block[k];
        p.specular[k] = block[3 + k];
    }
    p.diffuse[3] = 1;
    p.inner = block[6];
    p.radius = block[7];
    // The whole parameter block is replaced, so fields not filled above, such as sky and ground,
    // become zero. Activation is left as it was.
    l->p = p;
    l->flags &= ~(SCNLIGHT_KEEP | (3u << 20));
}

const LightFrameList& light_frame_list() { return g_frame; }
void light_frame_push(uint8_t index) {
    // Pushes beyond LIGHT_FRAME_MAX are dropped. The order matters, because the coverage limit in
    // lights_task_draw favours earlier entries.
    if (index != SCNLIGHT_NONE && g_frame.count < LIGHT_FRAME_MAX) g_frame.index[g_frame.count++] = index;
}
const LightRecord* light_get_render(int index) {
    // The copy is chosen by the calling thread: any thread but the render thread gets the live
    // pool here.
    return index >= 0 && index < SCNLIGHT_COUNT ? &read_pool()[index] : nullptr;
}
const float* light_first_direction(bool render_side) {
    const LightRecord* l = render_side ? light_get_render(0) : light_get(0);
    return l && (l->flags & SCNLIGHT_ACTIVE) ? l->p.direction : nullptr;
}
// Leaves out untouched when it returns false.
bool light_direction_of(int index, float out[3]) {
    const LightRecord* l = light_get(index);
    if (!l || !(l->flags & SCNLIGHT_ACTIVE)) return false;
    for (int i = 0; i < 3; ++i) out[i] = l->p.direction[i];
    return true;
}
const LightFrameList& light_frame_list_render() { return g_frame_copy; }
const LightCamera& light_camera() { return render_thread_is_current() ? g_cam_copy : g_cam; }

namespace {

// Perspective projection for a view looking down -z, giving pixels with y counted from the top.
// With width 1280, height 720, focal 1000 and no offset, (1, 1, -10) lands at (740, 260). A depth
// near zero gives (0, 0) instead of a division by almost nothing.
void project(const LightCamera& c, const float v[3], float out[2]) {
    if (std::fabs(v[2]) < 1e-5f) {
        out[0] = out[1] = 0;
        return;
    }
    out[0] = c.width / 2 + v[0] * c.focal / -v[2] + c.offset[0];
    out[1] = c.height / 2 - (v[1] * c.focal / -v[2] + c.offset[1]);
}

// The matrix is read row by row, with the translation in the fourth column.
void to_view(const float* m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

}  // namespace

void light_screen_rect(const LightRecord& l, const LightCamera& cam, float rect[4]) {
    // The order is left, right, bottom, top. The full screen is set first, so each early return
    // below leaves it as the answer.
    rect[0] = 0, rect[1] = cam.width, rect[2] = 0, rect[3] = cam.height;
    if (l.p.type != LIGHT_POINT && l.p.type != LIGHT_SPOT) return;
    float c[3];
    to_view(cam.view, l.p.position, c);
    // The square facing the eye, a quarter radius nearer than the centre.
    const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // For a centre at (0, 0, -10) and radius 4 the square moves to z = -9 with corners at ±4. With
    // focal 900 on a 1280 wide screen x runs from 240 to 1040. The result is not clamped, so it
    // can reach past the screen edges.
    const float r = l.p.radius;
    if (len > 0)
        for (float& v : c) v -= v / len * r * 0.25f;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 4; ++k) {
        const float corner[3] = {c[0] + ((k & 1) ? r : -r), c[1] + ((k & 2) ? r : -r), c[2]};
        if (corner[2] > 0) return;  // behind the eye: the whole screen
        float s[2];
        project(cam, corner, s);
        for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], s[i]), hi[i] = std::max(hi[i], s[i]);
    }
    // y measured from the bottom: flip the projected (top-down) values.
    rect[0] = lo[0], rect[1] = hi[0];
    // Flipping swaps the ends: the largest top-down y becomes the bottom edge.
    rect[2] = cam.height - hi[1], rect[3] = cam.height - lo[1];
}

// Works on the live pool and camera in two passes: the active list first, then the pushed frame
// list, whose coverage test relies on the culled flags the first pass sets. The results reach the
// render thread through light_frame_copy with with_pool set.
void lights_task_draw() {
    const Camera* cam = camera_table.current;
    if (cam) {
        g_cam.width = cam->width;
        g_cam.height = cam->height;
        g_cam.offset[0] = cam->shift_px[0];
        g_cam.offset[1] = cam->shift_px[1];
        std::memcpy(g_cam.view, cam->view, sizeof g_cam.view);
        const float n = cam->near_plane, f = cam->far_plane;
        // With these two, depth_a / d + depth_b is 0 at the near plane and 1 at the far plane. For
        // near 1 and far 101 they are -1.01 and 1.01. Equal planes give zeros rather than a
        // division by zero.
        g_cam.depth_a = f != n ? -(n * f / (f - n)) : 0.f;
        g_cam.depth_b = f != n ? f / (f - n) : 0.f;
        std::memcpy(g_cam.eye, cam->eye, sizeof g_cam.eye);
        g_cam.focal = cam->focal;
    }
    int guard = 0;
    for (int16_t i = g_head; i >= 0 && guard++ < SCNLIGHT_COUNT; i = g_pool[i].next) {
        LightRecord& l = g_pool[i];
        if (l.p.type == LIGHT_POINT || l.p.type == LIGHT_SPOT) {
            float c[3];
            to_view(g_cam.view, l.p.position, c);
            // Without a camera every active point and spot light is culled, and the visibility
            // call, which needs one, is skipped.
            const bool small = !cam || camera_sphere_visible(c, l.p.radius) < 40.f;
            l.flags = small ? (l.flags | SCNLIGHT_CULLED) : (l.flags & ~SCNLIGHT_CULLED);
        } else if (l.p.type == LIGHT_DIRECTIONAL) {
            light_screen_rect(l, g_cam, l.rect);
            l.flags &= ~SCNLIGHT_CULLED;
        } else {
            l.flags &= ~SCNLIGHT_CULLED;
        }
    }
    // Coverage: past 5 screens of light quads, further lights are culled unless kept.
    const float screen = g_cam.width * g_cam.height;
    // A box light's rectangle is the full screen, so each adds 1: five give exactly 5 and pass,
    // the sixth is culled unless it has SCNLIGHT_KEEP. A culled light's area stays in the sum, so
    // those after it are held to the same limit.
    float sum = 0;
    for (uint32_t k = 0; k < g_frame.count && k < LIGHT_FRAME_MAX; ++k) {
        LightRecord& l = g_pool[g_frame.index[k]];
        if (!(l.flags & SCNLIGHT_ACTIVE) || (l.flags & SCNLIGHT_CULLED)) continue;
        light_screen_rect(l, g_cam, l.rect);
        if ((l.p.type == LIGHT_POINT || l.p.type == LIGHT_BOX || l.p.type == LIGHT_SPOT) && screen > 0) {
            // Both edges are clamped to the screen, so only the visible part of a rectangle
            // counts.
            const float w = std::clamp(l.rect[1], 0.f, g_cam.width) - std::clamp(l.rect[0], 0.f, g_cam.width);
            const float h = std::clamp(l.rect[3], 0.f, g_cam.height) - std::clamp(l.rect[2], 0.f, g_cam.height);
            sum += std::max(w, 0.f) * std::max(h, 0.f) / screen;
        }
        if (sum > 5 && !(l.flags & SCNLIGHT_KEEP)) l.flags |= SCNLIGHT_CULLED;
    }
}

// light_apply_gl compares indices, not contents, so this is needed before reloading a light whose
// parameters or GL state changed under the same index.
void light_forget_applied() { g_applied = SCNLIGHT_NONE; }

void light_apply_gl(uint32_t index) {
    if (index == g_applied || index >= SCNLIGHT_COUNT) {
        g_applied = index;
        return;
    }
    g_applied = index;
    const LightParams& p = read_pool()[index].p;
    // Other types change no GL state but are still recorded as applied, so going back to the
    // earlier directional light loads it again.
    if (p.type != LIGHT_DIRECTIONAL) return;
    float d[3] = {p.direction[0], p.direction[1], p.direction[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len > 0) for (float& v : d) v /= len;
    // A w of 0 makes GL treat this as a direction; glLightfv also transforms it by the modelview
    // matrix current at the call.
    const float dir[4] = {d[0], d[1], d[2], 0};
    if (gle.ProgramLocalParameter4fvARB) {
        gle.ProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 1, dir);
        gle.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 2, dir);
    }
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, p.diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, p.specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, p.ground);
    float half[4], mid[4];
    for (int i = 0; i < 4; ++i) {
        // Half the sky to ground difference and their midpoint: mid + half gives sky and mid -
        // half gives ground. Sky 0.8 and ground 0.2 give half 0.3 and mid 0.5.
        half[i] = (p.sky[i] - p.ground[i]) * 0.5f;
        mid[i] = p.ground[i] + half[i];
    }
    program_env_set(false, 4, half[0], half[1], half[2], half[3]);
    program_env_set(false, 5, mid[0], mid[1], mid[2], mid[3]);
    program_env_set(false, 3, 0.70710677f, 0, 0.70710677f, 0);
}

// The light pool is ready from start-up on; the scene's list arrives through
// lights_task_update once the scene environment runs.
void light_work_task_open() { lights_task_init(); }
