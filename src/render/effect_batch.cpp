// The effect batch renderer: descriptors, the two streaming halves, the per-frame upload and
// the drawing of one batch.
#include "render/effect_batch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"

namespace {
constexpr uint32_t kTag = make_tag('E', 'F', 'C', 'B');
constexpr int kMaxIndices = 65534;
constexpr uint8_t kDefaultFormat[6] = {3, 1, 5, 6, 4, 2};

struct Half {
    uint16_t* indices = nullptr;
    uint8_t* vertices = nullptr;
    int32_t write_pos = 0;
    int32_t index_count = 0;
    int32_t vertex_count = 0;
};

struct Renderer {
    Half halves[2];
    int write = 0;
    uint32_t vbo[2] = {};
    int vbo_index = 0;
    uint32_t programs[6][2] = {};  // vertex and fragment program of each kind
    int state_count = 0;
    EffectDrawState states[EFFECT_STATES];
    bool depth_written = false;
    bool max_flag = false;
};
Renderer* g_r = nullptr;

// Every kind draws through one vertex program (world-space vertices under the pass's camera,
// point size from attribute 6) and a textured or an untextured fragment program.
constexpr const char* kVertex =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[1], vertex.texcoord[1];\n"
    "MOV result.pointsize, vertex.attrib[6].x;\nEND\n";
constexpr const char* kTextured =
    "!!ARBfp1.0\n"
    "TEMP t, k;\n"
    "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL t, t, fragment.color;\n"
    "SUB k.x, t.w, {0.001, 0.001, 0.001, 0.001};\n"
    "KIL k.x;\n"
    "MOV result.color, t;\nEND\n";
constexpr const char* kPlain =
    "!!ARBfp1.0\n"
    "MOV result.color, fragment.color;\nEND\n";

bool same(const EffectDrawState& a, const EffectDrawState& b) {
    return a.blend == b.blend && a.kind == b.kind && a.format == b.format && a.soft == b.soft && a.cull == b.cull &&
           a.reduced == b.reduced && a.polygon_offset == b.polygon_offset && a.texture0 == b.texture0 &&
           a.texture1 == b.texture1;
}

Half& half_for_caller() { return g_r->halves[render_thread_is_current() ? g_r->write ^ 1 : g_r->write]; }

void free_all(Renderer* r) {
    for (Half& h : r->halves) {
        mem_free(h.indices);
        mem_free(h.vertices);
    }
    r->~Renderer();
    mem_free(r);
}

void draw_direct(const EffectBatch& b, bool use_buffer, bool direct) {
    const EffectDrawState& s = *b.state;
    if (s.kind == 4) screen_copy_once();
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    if (s.polygon_offset != 0.f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-s.polygon_offset, -10.f);
    }
    if (s.cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    if (s.blend == 3) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        const bool add = s.blend == 1 || s.blend == 2;
        if (gle.BlendFuncSeparate)
            gle.BlendFuncSeparate(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, add ? GL_ONE : GL_ZERO,
                                  GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    const bool alpha_writes = direct || s.blend == 2;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha_writes ? GL_TRUE : GL_FALSE);
    const uint32_t* prog = g_r->programs[std::min<int>(s.kind, 5)];
    const bool programs = prog[0] && prog[1] && gle.BindProgramARB;
    if (programs) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, prog[0]);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, prog[1]);
    }
    const uint8_t* base = nullptr;
    if (use_buffer && gle.BindBuffer && g_r->vbo[g_r->vbo_index]) {
        gle.BindBuffer(GL_ARRAY_BUFFER, g_r->vbo[g_r->vbo_index]);
    } else {
        base = g_r->halves[g_r->write ^ 1].vertices;  // the half written last frame
        if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    const GLsizei stride = s.stride;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + s.off_position);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, base + s.off_colour);
    const Texture* tex[2] = {s.texture0, s.texture1};
    const int32_t uv[2] = {s.off_uv0, s.off_uv1};
    for (int u = 0; u < 2; ++u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        if (gle.ClientActiveTexture) gle.ClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        if (tex[u]) {
            if (!programs) glEnable(tex[u]->target);
            glBindTexture(tex[u]->target, tex[u]->gl_name);
            glTexParameteri(tex[u]->target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(tex[u]->target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        if (uv[u] >= 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, base + uv[u]);
        }
    }
    const bool points = s.kind == 5;
    if (points) {
        glEnable(GL_POINT_SPRITE);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
        if (s.off_size >= 0 && gle.VertexAttribPointer && gle.EnableVertexAttribArray) {
            gle.VertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride, base + s.off_size);
            gle.EnableVertexAttribArray(6);
        }
    }
    const GLenum mode = points ? GL_POINTS : GL_QUADS;
    if (b.indices) glDrawElements(mode, b.count, GL_UNSIGNED_SHORT, b.indices);
    else glDrawArrays(mode, b.first_vertex, b.count);
    if (points) {
        if (gle.DisableVertexAttribArray) gle.DisableVertexAttribArray(6);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        glDisable(GL_POINT_SPRITE);
    }
    for (int u = 1; u >= 0; --u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        if (gle.ClientActiveTexture) gle.ClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (tex[u]) {
            glBindTexture(tex[u]->target, 0);
            glDisable(tex[u]->target);
        }
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (programs) {
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
}  // namespace

bool effect_renderer_create() {
    if (g_r) return true;
    void* mem = mem_alloc_tagged(sizeof(Renderer), kTag);
    if (!mem) return false;
    Renderer* r = new (mem) Renderer();
    for (Half& h : r->halves) {
        h.indices = static_cast<uint16_t*>(mem_alloc_tagged(EFFECT_INDICES * sizeof(uint16_t), kTag));
        h.vertices = static_cast<uint8_t*>(mem_alloc_tagged(EFFECT_VERTEX_BYTES, kTag));
        if (!h.indices || !h.vertices) {
            free_all(r);
            return false;
        }
    }
    if (gle.GenBuffers) gle.GenBuffers(2, r->vbo);
    for (int k = 0; k < 6; ++k) {
        program_compile(&r->programs[k][0], GL_VERTEX_PROGRAM_ARB, kVertex);
        program_compile(&r->programs[k][1], GL_FRAGMENT_PROGRAM_ARB, k == 1 ? kPlain : kTextured);
    }
    g_r = r;
    return true;
}

void effect_renderer_destroy() {
    if (!g_r) return;
    if (!render_thread_is_current()) render_wait_frame();
    for (auto& p : g_r->programs)
        for (uint32_t& n : p)
            if (n && gle.DeleteProgramsARB) {
                GLuint name = n;
                gle.DeleteProgramsARB(1, &name);
            }
    if (gle.DeleteBuffers) gle.DeleteBuffers(2, g_r->vbo);
    free_all(g_r);
    g_r = nullptr;
}

bool effect_renderer_exists() { return g_r != nullptr; }

void effect_state_layout(EffectDrawState* d) {
    d->kind = std::min<uint8_t>(d->kind, 5);
    if (d->format == 0 || d->format > 6) d->format = kDefaultFormat[d->kind];
    const uint8_t f = d->format;
    int32_t at = 28;
    auto take = [&](bool has, int32_t bytes) {
        if (!has) return int32_t(-1);
        const int32_t o = at;
        at += bytes;
        return o;
    };
    d->off_position = 0;
    d->off_colour = 12;
    d->off_size = take(f == 2, 4);
    d->off_uv0 = take(f >= 3, 8);
    d->off_uv1 = take(f == 4 || f == 6, 8);
    d->off_normal = take(f == 5 || f == 6, 12);
    d->off_tangent = take(f == 6, 12);
    d->stride = at;
}

const EffectDrawState* effect_state_intern(const EffectDrawState& in) {
    if (!g_r) return nullptr;
    EffectDrawState d = in;
    effect_state_layout(&d);
    for (int i = 0; i < g_r->state_count; ++i)
        if (same(g_r->states[i], d)) return &g_r->states[i];
    if (g_r->state_count >= EFFECT_STATES) return nullptr;
    g_r->states[g_r->state_count] = d;
    return &g_r->states[g_r->state_count++];
}

int effect_state_count() { return g_r ? g_r->state_count : 0; }

int32_t effect_alloc_vertices(int32_t stride, void** out, int32_t count) {
    if (!g_r || stride <= 0 || count <= 0) return -1;
    Half& h = half_for_caller();
    const int64_t first = (int64_t(h.write_pos) + stride - 1) / stride;
    const int64_t end = (first + count) * int64_t(stride);
    if (end >= EFFECT_VERTEX_BYTES) return -1;
    if (out) *out = h.vertices + first * stride;
    h.write_pos = int32_t(end);
    h.vertex_count += count;
    return int32_t(first);
}

uint16_t* effect_alloc_indices(int32_t count) {
    if (!g_r || count <= 0) return nullptr;
    Half& h = half_for_caller();
    if (h.index_count + count > kMaxIndices) return nullptr;
    uint16_t* p = h.indices + h.index_count;
    h.index_count += count;
    return p;
}

void effect_batch_flip() {
    if (!g_r) return;
    g_r->write ^= 1;
    Half& h = g_r->halves[g_r->write];
    h.write_pos = h.index_count = h.vertex_count = 0;
}

void effect_renderer_frame() {
    if (!g_r) return;
    g_r->vbo_index ^= 1;
    const Half& h = g_r->halves[g_r->write ^ 1];
    if (h.write_pos <= 0 || !gle.BindBuffer || !gle.BufferData || !g_r->vbo[g_r->vbo_index]) return;
    gle.BindBuffer(GL_ARRAY_BUFFER, g_r->vbo[g_r->vbo_index]);
    gle.BufferData(GL_ARRAY_BUFFER, h.write_pos, h.vertices, GL_STREAM_DRAW);
    gle.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void effect_batch_clear_flags() {
    if (g_r) g_r->depth_written = false;
}

void effect_draw_batch(const EffectBatch& b, bool use_buffer) {
    if (!g_r || !b.state || b.count <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    RenderTarget* reduced = b.state->reduced ? rt_get(RT_SCREEN_320X240) : nullptr;
    if (reduced) {
        RenderTarget* main = rt_current();
        rt_set_current(reduced);
        if (!g_r->depth_written) {
            if (const RenderTarget* depth = rt_get(RT_DEPTHSTENCIL)) rt_write_depth(&depth->tex, g_r->max_flag);
            g_r->depth_written = true;
        }
        const uint8_t m = b.state->blend;
        glClearColor(0, 0, 0, (m >= 1 && m <= 3) ? 0.f : 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_direct(b, use_buffer, false);
        rt_set_current(main);
        const int blend = m == 1 || m == 2 ? 2 : m == 3 ? 0 : 1;
        rt_copy_texture(reduced, blend, m == 2 || m == 0);
    } else {
        draw_direct(b, use_buffer, true);
    }
    glPopAttrib();
}
