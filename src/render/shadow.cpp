// Shadow maps: creation, the caster state, rendering a map in pass 0, receiving in the
// 3D passes and the fixed-target light matrices.
#include "render/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "render/camera/camera.h"
#include "render/gl_api.h"
#include "render/passes.h"
#include "render/target.h"

namespace {
const ShadowCascadeDesc kCascades0[] = {{0, 0, 0.f, 0.f, 11, 2}};
const ShadowCascadeDesc kCascades1[] = {{1, 0, 0.1f, 16.f, 13, 4}, {2, 0, 16.f, 32.f, 13, 4}};
const ShadowGroupDesc kGroups[SHADOW_GROUPS] = {{0, 6, 1, kCascades0, 0}, {1, 7, 2, kCascades1, 2}};
const char* const kMapNames[3] = {"shadow_0", "shadow_1", "shadow_2"};
struct Quality {
    float size_scale, fade_distance;
    int light_index;
};
const Quality kQuality[4] = {{1.f, 7.5f, 0}, {2.5f, 15.f, 0}, {50.f, 2000.f, 0}, {35.f, 350.f, 0}};

Shadow* g_shadow = nullptr;
ShadowLinks g_links;

// Column-major 4x4 helpers (GL order).
void identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.f;
}
void mul(const float a[16], const float b[16], float out[16]) {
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
    m[10] = -2.f / (f - n);
    m[14] = -(f + n) / (f - n);
}
void normalise(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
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

int clamp_slot(int i) { return std::clamp(i, 0, 15); }
}  // namespace

Shadow::~Shadow() {
    for (FBuffer*& fb : m_pbuf) {
        if (fb) fbuffer_free(fb);
        delete fb;
        fb = nullptr;
    }
}

void shadow_set_links(const ShadowLinks& links) { g_links = links; }
Shadow* shadow_object() { return g_shadow; }

void shadow_reset(ShadowGroup* g, int index) {
    *g = ShadowGroup{};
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
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glBindTexture(GL_TEXTURE_2D, 0);
        fbuffer_end();
    }
    for (ShadowGroup* half : {s->game, s->render})
        for (int g = 0; g < SHADOW_GROUPS; ++g)
            for (int c = 0; c < half[g].desc->cascade_count; ++c) half[g].cascades[c].map = s->m_pbuf[half[g].desc->cascades[c].map];
    return 0;
}

void init_shadow() {
    if (g_shadow) dbg_print("init_shadow() : It is already initialized.\n");
    shadow_free();  // one object: a second set-up replaces the first instead of leaking it
    g_shadow = new Shadow;
    for (int g = 0; g < SHADOW_GROUPS; ++g) {
        shadow_reset(&g_shadow->game[g], g);
        shadow_reset(&g_shadow->render[g], g);
    }
    if (!gle.GenFramebuffersEXT) return;
    const int ret = shadow_create(g_shadow);
    if (ret < 0) dbg_print("init_shadow() : failed shadow->create(), ret = %d\n", ret);
}

void shadow_free() {
    delete g_shadow;
    g_shadow = nullptr;
}

void shadow_set_caster_group(int group, int flag) {
    Shadow* s = g_shadow;
    if (!s) return;
    s->caster_group = group;
    s->caster_flag = uint8_t(flag);
    uint32_t mask = g_links.bucket_mask ? g_links.bucket_mask() : 0;
    mask &= ~(7u << 6);
    if (group >= 0 && group < SHADOW_GROUPS && (s->game[group].flags & (1u << 2))) {
        s->game[group].flags |= 1u;
        if (flag) mask |= 1u << s->game[group].desc->caster_bucket;
    }
    if (g_links.set_bucket_mask) g_links.set_bucket_mask(mask);
}

void shadow_push_caster(int group, int flag) {
    Shadow* s = g_shadow;
    if (!s) return;
    s->stack[clamp_slot(s->stack_count)] = {s->caster_group, s->caster_flag};
    ++s->stack_count;
    shadow_set_caster_group(group, flag);
}

void shadow_pop_caster() {
    Shadow* s = g_shadow;
    if (!s) return;
    --s->stack_count;
    const ShadowEntry e = s->stack[clamp_slot(s->stack_count)];
    if (s->stack_count < 0) s->stack_count = 0;  // an extra pop never leaves the stack negative
    shadow_set_caster_group(e.group, e.flag);
}

int shadow_no_caster_group() { return g_shadow && g_shadow->caster_group == SHADOW_NONE ? 2 : 0; }

void shadow_pass_reset() {
    if (!g_shadow) return;
    g_shadow->pass_group = 0;
    g_shadow->pass_cascade = 0;
}

bool shadow_pass_step() {
    Shadow* s = g_shadow;
    if (!s) return false;
    if (++s->pass_cascade > 3) {
        s->pass_cascade = 0;
        ++s->pass_group;
    }
    return s->pass_group < SHADOW_GROUPS;
}

bool shadow_begin_map(int* bucket) {
    Shadow* s = g_shadow;
    if (!s || s->pass_group >= SHADOW_GROUPS) return false;
    ShadowGroup& g = s->render[s->pass_group];
    if (!(g.flags & 3u) || !(g.flags & 4u) || s->pass_cascade >= g.desc->cascade_count) return false;
    ShadowCascade& c = g.cascades[s->pass_cascade];
    if (!c.map || !c.map->complete) return false;
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    fbuffer_begin(c.map);
    glViewport(0, 0, c.map->width, c.map->height);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (g.flags & 1u) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_DEPTH_CLAMP_NV);
        glEnable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(g.offset_factor, g.offset_units);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(c.projection);
    glMatrixMode(GL_MATRIX0_ARB);
    glLoadMatrixf(c.projection);
    glMatrixMode(GL_MATRIX1_ARB);
    glLoadMatrixf(c.view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(c.view);
    if (gle.ProgramEnvParameter4fARB) {
        gle.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, c.eye[0], c.eye[1], c.eye[2], 0);
        gle.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 15, c.eye[0], c.eye[1], c.eye[2], 0);
    }
    if (bucket) *bucket = g.desc->caster_bucket;
    return true;
}

void shadow_end_map() {
    Shadow* s = g_shadow;
    if (!s || s->pass_group >= SHADOW_GROUPS) return;
    const ShadowGroup& g = s->render[s->pass_group];
    if (!(g.flags & 3u) || !(g.flags & 4u) || s->pass_cascade >= g.desc->cascade_count) return;
    const ShadowCascade& c = g.cascades[s->pass_cascade];
    if (!c.map || !c.map->complete) return;
    if (g.flags & 1u) glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    fbuffer_end();
    glPopAttrib();
}

void shadow_receive_begin(int cascade, int group, bool view) {
    Shadow* s = g_shadow;
    if (!s || group == s->receiving || group < 0 || group >= SHADOW_GROUPS) return;
    ShadowGroup& g = s->render[group];
    if (cascade < 0 || cascade >= g.desc->cascade_count) return;
    s->receiving = group;
    const ShadowCascade& c = g.cascades[cascade];
    if (!g.desc->fitted && gle.ProgramEnvParameter4fARB) {
        // Fade plane through the target, normal -direction, scaled by 1 / fade distance.
        const float* d = g.light_dir;
        const float k = 1.f / std::max(g.fade_distance, 0.0001f);
        const float w = (d[0] * g.target[0] + d[1] * g.target[1] + d[2] * g.target[2]) * k;
        gle.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 53, -d[0] * k, -d[1] * k, -d[2] * k, w);
        gle.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 19, -d[0] * k, -d[1] * k, -d[2] * k, w);
    }
    if (c.map && gle.ActiveTexture) {
        gle.ActiveTexture(GL_TEXTURE0 + c.desc->texture_unit);
        glBindTexture(GL_TEXTURE_2D, c.map->depth_texture);
        gle.ActiveTexture(GL_TEXTURE0);
    }
    float m[16];
    std::memcpy(m, c.texture, sizeof m);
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
    s->receiving = SHADOW_NONE;
}

void shadow_set_fixed_target(const float p[3]) {
    if (!g_shadow) return;
    for (ShadowGroup& g : g_shadow->game) {
        std::memcpy(g.target, p, sizeof g.target);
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
        if (std::fabs(d[0]) > c.half + radius || std::fabs(d[1]) > c.half + radius) continue;
        if (d[2] > -c.near_plane + radius || d[2] < -c.far_plane - radius) continue;
        return true;
    }
    return false;
}

void shadow_task_init() {
    if (g_shadow) g_shadow->game[0].light_index = 0;
}

void shadow_task_update() {
    if (!g_shadow) return;
    for (ShadowGroup& g : g_shadow->game) {
        if (!(g.flags & (1u << 3))) {
            float p[3] = {};
            if (!g_links.player_target || !g_links.player_target(p)) p[0] = p[1] = p[2] = 0;
            std::memcpy(g.target, p, sizeof g.target);
        }
        shadow_apply_quality(&g);
    }
}

void shadow_task_exit() { }

void shadow_frame_swap_copy() {
    if (!g_shadow) return;
    for (int g = 0; g < SHADOW_GROUPS; ++g) g_shadow->render[g] = g_shadow->game[g];
}

void shadow_texture_matrix(ShadowCascade* c, float bias_scale) {
    float bias[16];
    identity(bias);
    bias[0] = bias[5] = 0.5f * bias_scale;
    bias[10] = 0.5f;
    bias[12] = bias[13] = bias[14] = 0.5f;
    float pv[16];
    mul(c->projection, c->view, pv);
    mul(bias, pv, c->texture);
}

void shadow_compute_group(ShadowGroup* g) {
    normalise(g->light_dir);
    for (int i = 0; i < g->desc->cascade_count; ++i) {
        ShadowCascade& c = g->cascades[i];
        const float half = g->size_scale * g->box_size * 0.5f;
        c.half = half;
        for (int k = 0; k < 3; ++k) {
            c.target[k] = g->target[k];
            c.eye[k] = g->target[k] + g->light_dir[k] * g->light_distance;
        }
        c.near_plane = g->light_distance - half;
        c.far_plane = g->light_distance + half;
        ortho(c.projection, half, c.near_plane, c.far_plane);
        look_at(c.view, c.eye, c.target);
        shadow_texture_matrix(&c, g->bias_scale);
    }
}

void shadow_apply_quality(ShadowGroup* g) {
    const Quality& q = kQuality[std::clamp(g->requested_level, 0, 3)];
    g->size_scale = q.size_scale;
    g->fade_distance = q.fade_distance;
    g->light_index = q.light_index;
    g->requested_level = 0;
    g->flags &= ~((1u << 3) | (1u << 5));
    g->flags |= 1u << 6;
}

void shadow_task_draw() {
    if (!g_shadow) return;
    for (ShadowGroup& g : g_shadow->game) {
        g.flags = (g.flags & ~3u) | ((g.flags & 1u) << 1);
        if (g.flags & (1u << 2)) shadow_compute_group(&g);
    }
}

void shadow_fill_pass_links(RenderPassLinks* l) {
    l->init_shadow = init_shadow;
    l->shadow_pass_reset = shadow_pass_reset;
    l->shadow_begin_map = shadow_begin_map;
    l->shadow_end_map = shadow_end_map;
    l->shadow_pass_step = shadow_pass_step;
    l->shadow_receive_begin = [] { shadow_receive_begin(0, 0, true); };
    l->shadow_receive_end = [] { shadow_receive_end(0, 0); };
}
