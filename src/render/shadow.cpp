// Shadow maps: creation, the caster state, rendering a map in pass 0, receiving in the
// 3D passes and the fixed-target light matrices.
#include "render/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/quat.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "render/objdraw.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/passes.h"
#include "render/projector.h"
#include "render/render_imports.h"
#include "render/shader.h"
#include "render/target.h"
#include "render/scnlight.h"

namespace {
const ShadowCascadeDesc kCascades0[] = {{0, 0, 0.f, 0.f, 11, 2}};
// The two slices meet at 16, so no depth between 0.1 and 32 is left without a cascade.
const ShadowCascadeDesc kCascades1[] = {{1, 0, 0.1f, 16.f, 13, 4}, {2, 0, 16.f, 32.f, 13, 4}};
// The cascade count must match the length of the array beside it, because the loops over a group
// index that array up to the count.
const ShadowGroupDesc kGroups[SHADOW_GROUPS] = {{0, 6, 1, kCascades0, 0}, {1, 7, 2, kCascades1, 2}};
const char* const kMapNames[3] = {"shadow_0", "shadow_1", "shadow_2"};
struct Quality {
    float size_scale, fade_distance;
    int light_index;
};
// Indexed by the requested level, clamped to 0..3. The size scale multiplies the box of a fixed
// cascade, and the fade distance is how far behind the target the shadow takes to vanish.
const Quality kQuality[4] = {{1.f, 7.5f, 0}, {2.5f, 15.f, 0}, {50.f, 2000.f, 0}, {35.f, 350.f, 0}};

Shadow* g_shadow = nullptr;

// Column-major 4x4 helpers (GL order).
void identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.f;
}
void mul(const float a[16], const float b[16], float out[16]) {
    // The product is built in a local, so out may be the same array as a or b. With column
    // vectors, b is applied first and a second.
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(out, r, sizeof r);
}
void ortho(float m[16], float half, float n, float f) {
    identity(m);
    m[0] = 1.f / half;
    m[5] = 1.f / half;
    // Maps z = -n to -1 and z = -f to +1. With n = 0 and f = 10 the entries are -0.2 and -1, so z
    // = -10 gives 2 - 1 = 1. The planes must differ, or this divides by zero.
    m[10] = -2.f / (f - n);
    m[14] = -(f + n) / (f - n);
}
void normalise(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of turning into NaNs.
    if (l > 0.f)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}
void cross(const float a[3], const float b[3], float o[3]) {
    o[0] = a[1] * b[2] - a[2] * b[1];
    o[1] = a[2] * b[0] - a[0] * b[2];
    o[2] = a[0] * b[1] - a[1] * b[0];
}
void look_at(float m[16], const float eye[3], const float at[3]) {
    float f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    normalise(f);
    float up[3] = {0, 1, 0};
    // With the view direction almost parallel to the up vector their cross product nearly vanishes
    // and the side axis would have no stable direction, so another up vector is used.
    if (std::fabs(f[1]) > 0.999f) up[1] = 0, up[2] = -1;  // looking straight down or up
    float s[3], u[3];
    cross(f, up, s);
    normalise(s);
    cross(s, f, u);
    identity(m);
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = s[i];
        m[i * 4 + 1] = u[i];
        m[i * 4 + 2] = -f[i];
    }
    m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
}

// Keeps the caster stack index inside 16 slots. Deeper pushes all land in slot 15 while the count
// goes on rising, so the nesting depth is still tracked.
int clamp_slot(int i) { return std::clamp(i, 0, 15); }

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A world-space plane taken to view space by the camera view `cm` (column-major):
// the plane's row vector times the inverse view.
void plane_to_view(const float cm[16], const float pw[4], float out[4]) {
    float inv[16];
    std::memcpy(inv, cm, sizeof inv);
    mat_inverse(inv);  // the inverse of the transpose is the transpose of the inverse
    // For a view-space point v = V w this gives out . v = pw . w, so a plane yields the same value
    // whether a program works in view or in world space.
    for (int j = 0; j < 4; ++j) out[j] = pw[0] * inv[j * 4] + pw[1] * inv[j * 4 + 1] + pw[2] * inv[j * 4 + 2] + pw[3] * inv[j * 4 + 3];
}
void send_plane(bool fragment, int index, const float p[4]) {
    program_env_set4(fragment, index, p);
}
// Planes that switch a group's receiving off in the programs (weight 1 - saturate(1) = 0).
void send_off_planes(int group) {
    // Fragment rows 19 and 23 set to (0, 0, 0, 1) are also what shader_reduce_idle_blocks
    // recognises as idle, so switching both groups off lets programs be bound without their shadow
    // steps. The zero height plane saturates to 0 and adds no fade of its own.
    const float off[4] = {0, 0, 0, 1}, zero[4] = {};
    if (group == 0) {
        send_plane(false, 53, off);
        send_plane(true, 19, off);
    } else {
        send_plane(true, 23, off);
        send_plane(true, 25, zero);
    }
}

// The primary camera (pushed for the copy); false when none is current.
bool primary_camera(Camera* out) {
    camera_push(CAMERA_PRIMARY);
    const Camera* c = camera_table.current;
    // The camera is copied before the pop, while it is still current; afterwards the pointer is
    // only compared with null.
    if (c) *out = *c;
    camera_pop();
    return c != nullptr;
}

// Direction of the group's light: record `light_index` of the light effects, or the
// default for an index beyond the 256 records; normalised unless of length 0.
void light_direction(ShadowGroup* g) {
    if (g->light_index > 255 || g->light_index < 0) {
        g->light_dir[0] = -0.5f, g->light_dir[1] = 0.5f, g->light_dir[2] = -1.f;
    } else {
        float d[3];
        // When the record gives no direction, the one from the previous computation stays in
        // place.
        if (light_direction_of(g->light_index, d)) std::memcpy(g->light_dir, d, sizeof d);
    }
    normalise(g->light_dir);
}

// Draws one layer of an array texture: the layer number comes from program.local[0].x and is
// rounded down. The NVfp4.0 header needs GL_NV_fragment_program4, which shadow_create looks for
// before compiling.
constexpr const char* kDebugProgram =
    "!!NVfp4.0\n"
    "PARAM layer = program.local[0];\n"
    "TEMP t;\n"
    "MOV t, fragment.texcoord[0];\n"
    "FLR t.z, layer.x;\n"
    "TEX result.color, t, texture[0], ARRAY2D;\n"
    "END\n";
}  // namespace

Shadow::~Shadow() {
    // Deleting the program and the maps needs the GL context to be current. Entries may be null
    // when creation stopped early or was never attempted.
    if (debug_program && gle.DeleteProgramsARB) gle.DeleteProgramsARB(1, &debug_program);
    debug_program = 0;
    for (FBuffer*& fb : m_pbuf) {
        if (fb) fbuffer_free(fb);
        delete fb;
        fb = nullptr;
    }
}

Shadow* shadow_object() { return g_shadow; }

void shadow_reset(ShadowGroup* g, int index) {
    *g = ShadowGroup{};
    // Flag bits used below: 0 casters were selected, 1 they were selected before the last
    // shadow_task_draw, 2 the group is enabled, 3 the target was set by hand, 5 a height point was
    // given, 6 an update has run since the last draw. A reset group starts enabled with nothing
    // else set.
    g->flags = 1u << 2;
    g->desc = &kGroups[index];
    for (int c = 0; c < g->desc->cascade_count; ++c) {
        g->cascades[c].desc = &g->desc->cascades[c];
        g->cascades[c].view_near = g->desc->cascades[c].view_near;
        g->cascades[c].view_far = g->desc->cascades[c].view_far;
    }
}

int shadow_create(Shadow* s) {
    for (int i = 0; i < 3; ++i) {
        auto* fb = new FBuffer;
        fb->width = fb->height = 1024;
        fb->colour_count = 0;
        fb->depth_layers = 1;
        fb->depth_format = GL_DEPTH_COMPONENT;
        fb->depth_target = GL_TEXTURE_2D;
        fb->texture_target = GL_TEXTURE_2D;
        fb->name = kMapNames[i];
        // Stored before creation is tried, so the destructor also releases a map whose creation
        // failed.
        s->m_pbuf[i] = fb;
        if (!fbuffer_create(fb)) {
            dbg_print("Shadow : failed m_pbuf->create(), ret = %d\n", 0);
            return -1;
        }
        fbuffer_begin(fb);
        glViewport(0, 0, 1024, 1024);
        glClearColor(1, 1, 1, 0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, fb->depth_texture);
        // Outside the map a look-up compares against depth 1, the farthest value, so receivers
        // beyond its edges count as lit instead of repeating the edge texels.
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        // Makes a sample return the result of the depth comparison rather than the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glBindTexture(GL_TEXTURE_2D, 0);
        fbuffer_end();
    }
    // The cascades borrow the maps that m_pbuf owns. The game half needs the pointers as well,
    // since shadow_frame_swap_copy overwrites the render half with it.
    for (ShadowGroup* half : {s->game, s->render})
        for (int g = 0; g < SHADOW_GROUPS; ++g)
            for (int c = 0; c < half[g].desc->cascade_count; ++c) half[g].cascades[c].map = s->m_pbuf[half[g].desc->cascades[c].map];
    // Array-texture programs are a vendor extension; without it the debug view is absent.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A failed compile only loses the debug view; the id of 0 tells the destructor there is
    // nothing to delete.
    if (ext && std::strstr(ext, "GL_NV_fragment_program4") && !program_compile(&s->debug_program, GL_FRAGMENT_PROGRAM_ARB, kDebugProgram))
        s->debug_program = 0;
    glGetError();
    return 0;
}

void init_shadow() {
    if (g_shadow) dbg_print("init_shadow() : It is already initialized.\n");
    shadow_free();  // one object: a second set-up replaces the first instead of leaking it
    g_shadow = new Shadow;
    // Both halves need their descriptions before shadow_create, which follows desc to attach the
    // maps.
    for (int g = 0; g < SHADOW_GROUPS; ++g) {
        shadow_reset(&g_shadow->game[g], g);
        shadow_reset(&g_shadow->render[g], g);
    }
    // Without framebuffer support the object still exists and keeps its state, but its cascades
    // have no map, so shadow_begin_map returns false.
    if (!gle.GenFramebuffersEXT) return;
    const int ret = shadow_create(g_shadow);
    if (ret < 0) dbg_print("init_shadow() : failed shadow->create(), ret = %d\n", ret);
}

void shadow_free() {
    delete g_shadow;
    g_shadow = nullptr;
}

void shadow_set_mode(int mode) {
    if (Shadow* s = g_shadow) s->mode[0] = s->mode[1] = mode;
}

void shadow_set_caster_group(int group, int flag) {
    Shadow* s = g_shadow;
    if (!s) return;
    s->caster_group = group;
    s->caster_flag = uint8_t(flag);
    uint32_t mask = objdraw_state.pass_mask;
    // Clears bits 6 to 8 (0x1C0) so that at most one caster bucket is selected afterwards. An
    // invalid or disabled group leaves them all clear, though its number is still remembered for
    // the next push.
    mask &= ~(7u << 6);
    if (group >= 0 && group < SHADOW_GROUPS && (s->game[group].flags & (1u << 2))) {
        // Marks the game half; the bit reaches shadow_begin_map through the frame copy and is set
        // even when the flag is 0.
        s->game[group].flags |= 1u;
        if (flag) mask |= 1u << s->game[group].desc->caster_bucket;
    }
    objdraw_set_pass_mask(mask);
}

void shadow_push_caster(int group, int flag) {
    Shadow* s = g_shadow;
    if (!s) return;
    // Saves the present selection before it is replaced, so the matching pop can apply it again
    // and rebuild the pass mask from it.
    s->stack[clamp_slot(s->stack_count)] = {s->caster_group, s->caster_flag};
    ++s->stack_count;
    shadow_set_caster_group(group, flag);
}

void shadow_pop_caster() {
    Shadow* s = g_shadow;
    if (!s) return;
    --s->stack_count;
    // Popping an empty stack makes the count -1, reads slot 0 through the clamp and then returns
    // the count to 0.
    const ShadowEntry e = s->stack[clamp_slot(s->stack_count)];
    if (s->stack_count < 0) s->stack_count = 0;  // an extra pop never leaves the stack negative
    shadow_set_caster_group(e.group, e.flag);
}

int shadow_no_caster_group() { return g_shadow && g_shadow->caster_group == SHADOW_NONE ? 2 : 0; }

void shadow_pass_reset(const float* scene_colour) {
    if (!g_shadow) return;
    g_shadow->pass_group = 0;
    g_shadow->pass_cascade = 0;
    g_shadow->pass_skip = 0;
    for (int i = 0; scene_colour && i < SHADOW_GROUPS; ++i) {
        const ShadowGroupDesc* d = g_shadow->render[i].desc;
        // A density of 0 darkens nothing, so the group's maps need not be drawn. A null scene
        // colour skips no group.
        if (d && scene_colour[d->scene_colour_index] == 0.f) g_shadow->pass_skip |= uint8_t(1u << i);
    }
}

bool shadow_pass_step() {
    Shadow* s = g_shadow;
    if (!s) return false;
    // Each group gets four steps however many cascades it has; shadow_begin_map turns down the
    // surplus ones. From a reset the walk is (0,0), (0,1), (0,2), (0,3), (1,0) and so on, until
    // the group number runs out.
    if (++s->pass_cascade > 3) {
        s->pass_cascade = 0;
        ++s->pass_group;
    }
    return s->pass_group < SHADOW_GROUPS;
}

bool shadow_begin_map(int* bucket) {
    Shadow* s = g_shadow;
    if (!s || s->pass_group >= SHADOW_GROUPS || (s->pass_skip & (1u << s->pass_group))) return false;
    ShadowGroup& g = s->render[s->pass_group];
    // Either of bits 0 and 1 is enough: a group whose casters have just gone still gets its map
    // cleared once more, so their old shadow does not linger. A false return leaves GL state
    // unchanged.
    if (!(g.flags & 3u) || !(g.flags & 4u) || s->pass_cascade >= g.desc->cascade_count) return false;
    ShadowCascade& c = g.cascades[s->pass_cascade];
    if (!c.map || !c.map->complete) return false;
    // Saves the enables and the viewport only. The colour mask is not covered, which is why
    // shadow_end_map sets it by hand.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    fbuffer_begin(c.map);
    glViewport(0, 0, c.map->width, c.map->height);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (g.flags & 1u) {
        glEnable(GL_DEPTH_TEST);
        // Casters in front of the near plane are flattened onto it instead of being clipped, so
        // they still throw a shadow into the box.
        glEnable(GL_DEPTH_CLAMP_NV);
        glEnable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(g.offset_factor, g.offset_units);
    }
    // The same light matrices go to the fixed pipeline and to program matrices 0 and 1, so casters
    // drawn either way land in the same place in the map.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(c.projection);
    glMatrixMode(GL_MATRIX0_ARB);
    glLoadMatrixf(c.projection);
    glMatrixMode(GL_MATRIX1_ARB);
    glLoadMatrixf(c.view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(c.view);
    // The light's eye takes the place of the viewer's position in both program stages while the
    // map is drawn.
    program_env_set(false, 0, c.eye[0], c.eye[1], c.eye[2], 0);
    program_env_set(true, 15, c.eye[0], c.eye[1], c.eye[2], 0);
    if (bucket) *bucket = g.desc->caster_bucket;
    shader_set_depth_only(true);
    return true;
}

void shadow_end_map() {
    // Runs before the tests, so calling this after a refused shadow_begin_map is harmless to the
    // pass. The tests repeat those of the beginning and must come out the same, or the attribute
    // push and pop would not pair up; the pass position and flags must not change in between.
    shader_set_depth_only(false);
    Shadow* s = g_shadow;
    if (!s || s->pass_group >= SHADOW_GROUPS || (s->pass_skip & (1u << s->pass_group))) return;
    const ShadowGroup& g = s->render[s->pass_group];
    if (!(g.flags & 3u) || !(g.flags & 4u) || s->pass_cascade >= g.desc->cascade_count) return;
    const ShadowCascade& c = g.cascades[s->pass_cascade];
    if (!c.map || !c.map->complete) return;
    if (g.flags & 1u) glDisable(GL_POLYGON_OFFSET_FILL);
    // Alpha writes remain off after the map pass.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    fbuffer_end();
    glPopAttrib();
}

void shadow_receive_begin(int cascade, int group, bool view) {
    Shadow* s = g_shadow;
    // A second begin for the group already receiving does nothing, even for another cascade, until
    // shadow_receive_end or shadow_receive_none clears the mark.
    if (!s || group == s->receiving || group < 0 || group >= SHADOW_GROUPS) return;
    ShadowGroup& g = s->render[group];
    if (cascade < 0 || cascade >= g.desc->cascade_count) return;
    s->receiving = group;
    const ShadowCascade& c = g.cascades[cascade];
    send_off_planes(1 - group);  // one group receives at a time
    auto to_space = [&](const float pw[4], float out[4]) {
        if (view) plane_to_view(g.camera_view, pw, out);
        else std::memcpy(out, pw, 4 * sizeof(float));
    };
    float plane[4];
    if (!g.desc->fitted) {
        shadow_fade_plane(g, view, plane);
        send_plane(false, 53, plane);
        send_plane(true, 19, plane);
    } else {
        // Fade with the depth along the camera's axis beyond m = the largest cascade
        // half-size less 10: value (depth - m) / 10, depth from the captured camera.
        float m = 0.01f;
        for (int i = 0; i < g.desc->cascade_count; ++i) m = std::max(m, g.cascades[i].half);
        m = std::max(m - 10.f, 0.f);
        // With a largest half-size of 30, m is 20: a receiver at depth 25 has z = -25, which gives
        // 2.5 - 2 = 0.5, and depth 30 gives 1, where the shadow is gone.
        const float pe[4] = {0, 0, -0.1f, -m * 0.1f};  // in view space
        if (view) {
            std::memcpy(plane, pe, sizeof plane);
        } else {  // world: the view-space plane times the view
            // Going from view to world space needs the view itself, not its inverse, since pe . (V
            // w) equals (pe V) . w.
            const float* v = g.camera_view;
            for (int j = 0; j < 4; ++j) plane[j] = pe[0] * v[j * 4] + pe[1] * v[j * 4 + 1] + pe[2] * v[j * 4 + 2] + pe[3] * v[j * 4 + 3];
        }
        send_plane(true, 23, plane);
        float height[4] = {};
        if (g.flags & (1u << 5)) {
            // Receivers below (height current - 2) fade out over 8 units.
            const float pw[4] = {0, -1.f / 8.f, 0, (g.height_current - 2.f) / 8.f};
            // With a current height of 10 the value is (8 - y) / 8: 0 at y = 8, so full shadow,
            // and 1 at y = 0, so none. Without a height point the plane stays all zero and fades
            // nothing.
            to_space(pw, height);
        }
        send_plane(true, 25, height);
    }
    if (c.map && gle.ActiveTexture) {
        gle.ActiveTexture(GL_TEXTURE0 + c.desc->texture_unit);
        glBindTexture(GL_TEXTURE_2D, c.map->depth_texture);
        gle.ActiveTexture(GL_TEXTURE0);
    }
    float m[16];
    std::memcpy(m, c.texture, sizeof m);
    // The stored matrix takes world positions to the map. For view-space positions the inverse
    // camera view is applied first, using the view captured together with the light matrices.
    if (view) {
        float inv[16];
        std::memcpy(inv, g.camera_view, sizeof inv);
        mat_inverse(inv);
        mul(c.texture, inv, m);
    }
    glMatrixMode(GL_MATRIX0_ARB + c.desc->program_matrix);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
}

void shadow_receive_end(int cascade, int group) {
    Shadow* s = g_shadow;
    if (!s || group < 0 || group >= SHADOW_GROUPS) return;
    const ShadowGroup& g = s->render[group];
    if (cascade >= 0 && cascade < g.desc->cascade_count && gle.ActiveTexture) {
        gle.ActiveTexture(GL_TEXTURE0 + g.cascades[cascade].desc->texture_unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        gle.ActiveTexture(GL_TEXTURE0);
    }
    // The planes are sent even when the cascade number was out of range, and clearing the mark
    // lets the same group begin again.
    send_off_planes(group);  // draws after this pass do not sample the unbound map
    s->receiving = SHADOW_NONE;
}

void shadow_receive_none() {
    // Works without a shadow object too, so the programs' fade rows hold values that switch
    // receiving off.
    send_off_planes(0);
    send_off_planes(1);
    if (g_shadow) g_shadow->receiving = SHADOW_NONE;
}

void shadow_set_fixed_target(const float p[3]) {
    if (!g_shadow) return;
    for (ShadowGroup& g : g_shadow->game) {
        std::memcpy(g.target, p, sizeof g.target);
        // The mark stops the next update from replacing the target with the robot's point. That
        // update then clears it, so a lasting target has to be set again for each update.
        g.flags |= 1u << 3;
    }
}

void shadow_set_height_point(const float p[3], const float eye[3]) {
    if (!g_shadow) return;
    ShadowGroup& g = g_shadow->game[1];
    auto dist2 = [eye](const float* q) {
        float d = 0;
        for (int i = 0; i < 3; ++i) d += (q[i] - eye[i]) * (q[i] - eye[i]);
        return d;
    };
    // Of the points offered since the last update the one nearest the eye wins; the first is taken
    // without comparison because the stored point is stale.
    if (!(g.flags & (1u << 5)) || dist2(g.height_point) > dist2(p)) std::memcpy(g.height_point, p, sizeof g.height_point);
    g.flags |= 1u << 5;
}

bool shadow_sphere_in_maps(const float centre[3], float radius, int group) {
    if (!g_shadow || group < 0 || group >= SHADOW_GROUPS) return false;
    const ShadowGroup& g = g_shadow->game[group];
    if (!(g.flags & (1u << 2))) return false;
    for (int i = 0; i < g.desc->cascade_count; ++i) {
        const ShadowCascade& c = g.cascades[i];
        float d[3];
        for (int r = 0; r < 3; ++r)
            d[r] = c.view[r] * centre[0] + c.view[4 + r] * centre[1] + c.view[8 + r] * centre[2] + c.view[12 + r];
        // The box is widened by the radius on each side, so a sphere near a corner may pass
        // without touching the map. In depth, planes 0 and 10 with radius 1 accept z from 1 down
        // to -11.
        if (std::fabs(d[0]) > c.half + radius || std::fabs(d[1]) > c.half + radius) continue;
        if (d[2] > -c.near_plane + radius || d[2] < -c.far_plane - radius) continue;
        return true;
    }
    return false;
}

void shadow_task_init() {
    if (g_shadow) g_shadow->game[0].light_index = 0;
    light_projector_init();
}

void shadow_task_update() {
    if (g_shadow) {
        for (ShadowGroup& g : g_shadow->game) {
            if (!(g.flags & (1u << 3))) {
                float p[3] = {};
                if (!render_imports().own_robot_point(p)) p[0] = p[1] = p[2] = 0;
                std::memcpy(g.target, p, sizeof g.target);
            }
            // Must follow the target choice, because it clears the mark that protects a fixed
            // target.
            shadow_apply_quality(&g);
        }
    }
    light_projector_fade_update();
}

void shadow_task_exit() { light_projector_exit(); }

void shadow_task_open() {
    // Tagged: task number 32 is the scene light's, whose open closed this task before it
    // ever ran (no shadow map was placed, and every receiving face compared against an
    // empty one and drew black).
    TaskInfo* t = open_task_with(0, TASK_TID_TAGGED, int(make_tag('S', 'H', 'D', 'W')), 5,
                                 {[](void*) { shadow_task_init(); }, [](void*) { shadow_task_update(); },
                                  [](void*) { shadow_task_exit(); }, [](void*) { shadow_task_draw(); }}, "shadow", 11);
    if (!t) return;
    // The task only borrows the object; its callbacks ignore their argument and go through
    // g_shadow, which they test for null where they use it.
    t->work = g_shadow;
}

void shadow_frame_swap_copy() {
    if (!g_shadow) return;
    // Copies matrices, flags, captured camera view and map pointers together, so the render
    // functions work with values from one computation while the game half goes on changing.
    for (int g = 0; g < SHADOW_GROUPS; ++g) g_shadow->render[g] = g_shadow->game[g];
}

void shadow_texture_matrix(ShadowCascade* c, float bias_scale) {
    float bias[16];
    identity(bias);
    // Takes clip range -1..1 to texture range 0..1: with a bias scale of 1, x = -1 gives 0 and x =
    // 1 gives 1. The scale affects only x and y, so the depth still matches what was drawn into
    // the map.
    bias[0] = bias[5] = 0.5f * bias_scale;
    bias[10] = 0.5f;
    bias[12] = bias[13] = bias[14] = 0.5f;
    float pv[16];
    mul(c->projection, c->view, pv);
    mul(bias, pv, c->texture);
}

void shadow_fade_plane(const ShadowGroup& g, bool view, float out[4]) {
    const float* d = g.light_dir;
    // The value is 0 at the target and rises away from the light: at a fade distance of 7.5, a
    // point 7.5 behind the target reaches 1 and receives no shadow. The lower limit avoids
    // dividing by zero.
    const float k = 1.f / std::max(g.fade_distance, 0.0001f);
    const float pw[4] = {-d[0] * k, -d[1] * k, -d[2] * k, dot3(d, g.target) * k};
    if (view) plane_to_view(g.camera_view, pw, out);
    else std::memcpy(out, pw, sizeof pw);
}

namespace {
// Light rotation L = Ry(yaw) * Rx(pitch) (row-major 3x3): L maps light space's -z onto the
// light direction.
void light_rotation(const float dir[3], float L[9]) {
    float py[2] = {0, 0};
    if (!dir_to_pitch_yaw(Vec3{dir[0], dir[1], dir[2]}, py)) py[0] = py[1] = 0;
    const float cp = std::cos(py[0]), sp = std::sin(py[0]), cy = std::cos(py[1]), sy = std::sin(py[1]);
    const float r[9] = {cy, sy * sp, sy * cp, 0, cp, -sp, -sy, cy * sp, cy * cp};
    std::memcpy(L, r, sizeof r);
}

void fixed_cascade(const ShadowGroup* g, ShadowCascade* c) {
    const float half = g->size_scale * g->box_size * 0.5f;
    c->half = half;
    for (int k = 0; k < 3; ++k) {
        c->target[k] = g->target[k];
        c->eye[k] = g->target[k] + g->light_dir[k] * g->light_distance;
    }
    // The box is a cube centred on the target. A half-size of 5 at light distance 20 gives planes
    // at 15 and 25.
    c->near_plane = g->light_distance - half;
    c->far_plane = g->light_distance + half;
}

bool fit_with_camera(ShadowGroup* g, ShadowCascade* c, const float L[9], const Camera& cam) {
    // Written as negated comparisons so that NaN is refused as well as zero and negative values.
    // Nothing has been written to the cascade yet, so the caller can fall back to the fixed box.
    if (!(cam.focal > 0.f) || !(cam.width > 0.f) || !(cam.height > 0.f)) return false;
    // Half-extent per unit of depth: a width of 1280 with a focal length of 640 gives 1, so the
    // slice at depth 16 reaches 16 to either side.
    const float kx = cam.width * 0.5f / cam.focal, ky = cam.height * 0.5f / cam.focal;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    const float* iv = cam.inverse_view;  // row-major
    for (float z : {c->view_near, c->view_far})
        for (int corner = 0; corner < 4; ++corner) {
            const float e[3] = {(corner & 1 ? 1.f : -1.f) * z * kx, (corner & 2 ? 1.f : -1.f) * z * ky, -z};
            float w[3];
            for (int i = 0; i < 3; ++i) w[i] = iv[4 * i] * e[0] + iv[4 * i + 1] * e[1] + iv[4 * i + 2] * e[2] + iv[4 * i + 3];
            for (int i = 0; i < 3; ++i) {  // light space: L's inverse (its transpose)
                const float l = L[i] * w[0] + L[3 + i] * w[1] + L[6 + i] * w[2];
                lo[i] = std::min(lo[i], l);
                hi[i] = std::max(hi[i], l);
            }
        }
    // Centred across the light, but placed at the slice's far side as seen from the light, so the
    // box from the eye to the target covers the whole slice.
    const float ls[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, hi[2]};
    // The larger extent serves both axes because the projection is square.
    c->half = std::max(hi[0] - lo[0], hi[1] - lo[1]) * 0.5f;
    for (int i = 0; i < 3; ++i) c->target[i] = L[3 * i] * ls[0] + L[3 * i + 1] * ls[1] + L[3 * i + 2] * ls[2];
    const float* d = g->light_dir;
    float o = g->light_distance;
    // Since the direction has length 1, this keeps eye . d equal to plane_k. With a target at 5
    // and a distance of 50 the plane is 55; when the target moves to 12 the distance becomes 43.
    // The plane belongs to the group, so its cascades share it.
    if (g->plane_set) o = g->plane_k - dot3(c->target, d);
    // The light plane stays put along the direction; a slice that has moved up through it
    // (or a light that turned) takes the plane afresh instead of an empty or inverted box.
    if (!g->plane_set || o <= 0.001f) {
        o = g->light_distance;
        for (int i = 0; i < 3; ++i) c->eye[i] = c->target[i] + d[i] * o;
        g->plane_k = dot3(c->eye, d);
        g->plane_set = true;
    }
    for (int i = 0; i < 3; ++i) c->eye[i] = c->target[i] + d[i] * o;
    c->near_plane = 0.f;
    c->far_plane = o;
    return true;
}
}  // namespace

bool shadow_fit_cascade(ShadowGroup* g, ShadowCascade* c, const float light_rotation_matrix[9]) {
    Camera cam;
    // The caller must have set the group's light direction first, as the fit reads it. On false
    // the cascade is unchanged.
    if (!primary_camera(&cam)) return false;
    return fit_with_camera(g, c, light_rotation_matrix, cam);
}

void shadow_compute_group(ShadowGroup* g) {
    // Comes first because the rotation and both kinds of cascade depend on the direction. The
    // camera is fetched once, so the cascades and the captured view agree.
    light_direction(g);
    Camera cam;
    const bool have_camera = primary_camera(&cam);
    identity(g->camera_view);
    if (have_camera)  // row-major to GL's column order
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) g->camera_view[j * 4 + i] = cam.view[4 * i + j];
    float L[9];
    light_rotation(g->light_dir, L);
    for (int i = 0; i < g->desc->cascade_count; ++i) {
        ShadowCascade& c = g->cascades[i];
        // Without a usable camera a fitted group falls back to the fixed box round its target, so
        // its matrices are still filled in.
        if (!g->desc->fitted || !have_camera || !fit_with_camera(g, &c, L, cam)) fixed_cascade(g, &c);
        ortho(c.projection, c.half, c.near_plane, c.far_plane);
        look_at(c.view, c.eye, c.target);
        shadow_texture_matrix(&c, g->bias_scale);
    }
}

void shadow_apply_quality(ShadowGroup* g) {
    const Quality& q = kQuality[std::clamp(g->requested_level, 0, 3)];
    g->size_scale = q.size_scale;
    g->fade_distance = q.fade_distance;
    g->light_index = q.light_index;
    // A level lasts for one update; without a new request the next one uses level 0. The height
    // mark is cleared as well, so a height point counts in shadow_task_draw only when given after
    // the update.
    g->requested_level = 0;
    g->flags &= ~((1u << 3) | (1u << 5));
    g->flags |= 1u << 6;
}

void shadow_task_draw() {
    if (g_shadow) {
        const float step = frame_step_scale;
        for (ShadowGroup& g : g_shadow->game) {
            game_display.scene_color[g.desc->scene_colour_index] = g.density;
            // Moves bit 0 to bit 1 and clears bit 0: flags 5 become 6, and 6 becomes 4 on the next
            // draw if no caster is selected meanwhile.
            g.flags = (g.flags & ~3u) | ((g.flags & 1u) << 1);
            if (g.flags & (1u << 2)) shadow_compute_group(&g);
            if ((g.flags & (1u << 5)) && (g.flags & (1u << 6))) {
                // Height current eases toward the height point over the height time.
                const float y = g.height_point[1], t = g.height_time;
                // At time 10 and step 1 the ratio is 0.9 / 1, so a height of 20 with its point at
                // 10 moves to 19. A remaining time near 0 goes straight to the point and avoids
                // the division.
                const float full = std::clamp(0.1f * t, 0.f, 1.f), left = std::clamp(0.1f * (t - step), 0.f, 1.f);
                if (std::fabs(g.height_current - y) <= 0.00001f) g.height_time = 10.f;
                else g.height_current = y + (g.height_current - y) * (full <= 0.00001f ? 0.f : left / full);
            }
            // Cleared so that drawing again without an update does not move the height a second
            // time.
            g.flags &= ~(1u << 6);
        }
    }
    light_projector_update();
}

