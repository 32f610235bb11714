// The effect batch renderer: descriptors, the two streaming halves, the per-frame upload and
// the drawing of one batch.
#include "render/effect_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "base/heap.h"
#include "base/log.h"
#include "base/mat.h"
#include "render/camera/camera.h"
#include "render/scnlight.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"

namespace {
// What the programs need of the frame's camera and lights.
struct EffectView {
    float view[16];
    float light_params[2][28];  // lights 4 and 2
    float light[3];             // the light vector in view space
    float diffuse[4], ambient[4];
    // The negated third view row. The camera looks along negative z, so a point at view z -25
    // gives a distance of 25.
    float fog_plane[4];
};

constexpr uint32_t kTag = make_tag('E', 'F', 'C', 'B');
constexpr int kMaxIndices = 65534;
// The vertex format for each kind when the state names none: kind 3 needs format 6 for its second
// texture coordinates, normal and tangent, and kind 5 format 2 for the point size.
constexpr uint8_t kDefaultFormat[6] = {3, 1, 5, 6, 4, 2};

// One frame's stream of vertices and indices. write_pos counts bytes while index_count counts
// entries, and both go back to zero when the half becomes the write half again.
struct Half {
    uint16_t* indices = nullptr;
    uint8_t* vertices = nullptr;
    int32_t write_pos = 0;
    int32_t index_count = 0;
    int32_t vertex_count = 0;
};

// The main thread fills halves[write] and view[0] while the render thread draws from the other
// half and view[1]; effect_batch_flip changes them over. vbo_index turns separately, in
// effect_renderer_frame.
struct Renderer {
    Half halves[2];
    int write = 0;
    uint32_t vbo[2] = {};
    int vbo_index = 0;
    uint32_t vertex_program = 0;
    uint32_t programs[12] = {};  // fragment program of kind * 2 + soft
    int state_count = 0;
    EffectView view[2];          // written by the main thread, read by the render thread
    EffectDrawState states[EFFECT_STATES];
    bool depth_written = false;
    bool max_flag = false;
};
Renderer* g_r = nullptr;
constexpr float kReducedScale = 2.0f;

// The data is borrowed, so the caller must keep it alive while the bank is set.
struct AtlasBank {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
AtlasBank g_atlas[256];

float rd_f32(const uint8_t* p) {
    const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The effect programs. Every kind shares one vertex program (world-space vertices under the
// pass's camera): it passes the colour and texture coordinates, writes the point size from
// attribute 6, and gives the fragment programs the fog amount (texcoord 2.x), the lighting
// term N.L in view space (2.z) and, for normal maps, the light in tangent space (texcoord 3).
// Vertex locals: 0 fog plane (normal, distance), 1 (fog start, fog scale), 2..4 the view's
// rotation rows, 5 the light vector in view space.
constexpr const char* kVertex =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM fogp = program.local[0];\n"
    "PARAM fogs = program.local[1];\n"
    "PARAM v0 = program.local[2];\n"
    "PARAM v1 = program.local[3];\n"
    "PARAM v2 = program.local[4];\n"
    "PARAM L = program.local[5];\n"
    "TEMP d, n, t, b, f;\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[1], vertex.texcoord[1];\n"
    "MOV result.pointsize, vertex.attrib[6].x;\n"
    "DP3 d.x, fogp, vertex.position;\n"
    "ADD d.x, d.x, fogp.w;\n"
    "SUB f.x, fogs.x, d.x;\n"
    "MUL f.x, f.x, fogs.y;\n"
    "MAX f.x, f.x, 0.0;\n"
    "MIN f.x, f.x, 1.0;\n"
    "DP3 n.x, v0, vertex.normal;\n"
    "DP3 n.y, v1, vertex.normal;\n"
    "DP3 n.z, v2, vertex.normal;\n"
    "DP3 f.z, n, L;\n"
    "MAX f.z, f.z, 0.0;\n"
    "MOV f.y, d.x;\n"
    "MOV result.texcoord[2], f;\n"
    "DP3 t.x, v0, vertex.attrib[6];\n"
    "DP3 t.y, v1, vertex.attrib[6];\n"
    "DP3 t.z, v2, vertex.attrib[6];\n"
    "XPD b, n, t;\n"
    "DP3 result.texcoord[3].x, t, L;\n"
    "DP3 result.texcoord[3].y, b, L;\n"
    "DP3 result.texcoord[3].z, n, L;\n"
    "END\n";

// Fragment pieces. Locals: 0 diffuse, 1 ambient, 2 (soft depth: x and y scales of the
// fragment position into the depth texture, 1 / fade distance), 3 the depth linearisation
// (f - n, -f, n f), 4 (refraction: screen-copy scale x, y, offset strength).
constexpr const char* kFragHead =
    "!!ARBfp1.0\n"
    "PARAM dif = program.local[0];\n"
    "PARAM amb = program.local[1];\n"
    "PARAM sd = program.local[2];\n"
    "PARAM fn = program.local[3];\n"
    "PARAM rf = program.local[4];\n"
    "PARAM fogc = program.env[11];\n"
    "TEMP c, t, k, z, q;\n";
constexpr const char* kBody[6] = {
    // 0: textured, diffuse and ambient factor
    "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL c, t, fragment.color;\n"
    "ADD k, dif, amb;\n"
    "MUL c.xyz, c, k;\n",
    // 1: colour
    "MOV c, fragment.color;\n",
    // 2: textured, lit by the vertex normal
    "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL c, t, fragment.color;\n"
    "MAD k, dif, fragment.texcoord[2].z, amb;\n"
    "MUL c.xyz, c, k;\n",
    // 3: normal map on texture 1 against the tangent-space light
    "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL c, t, fragment.color;\n"
    "TEX q, fragment.texcoord[1], texture[1], 2D;\n"
    "MAD q.xyz, q, 2.0, -1.0;\n"
    "DP3 z.x, fragment.texcoord[3], fragment.texcoord[3];\n"
    "RSQ z.x, z.x;\n"
    "MUL z.xyz, fragment.texcoord[3], z.x;\n"
    "DP3_SAT z.w, q, z;\n"
    "MAD k, dif, z.w, amb;\n"
    "MUL c.xyz, c, k;\n",
    // 4: refraction: the screen copy shifted by texture 1, coloured and masked by texture 0
    "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX q, fragment.texcoord[1], texture[1], 2D;\n"
    "MAD q.xy, q, 2.0, -1.0;\n"
    "MUL q.xy, q, rf.z;\n"
    "MUL q.xy, q, t.w;\n"
    "MAD z.xy, fragment.position, rf, q;\n"
    "TEX z, z, texture[2], RECT;\n"
    "MUL c.xyz, z, fragment.color;\n"
    "MUL c.w, t.w, fragment.color.w;\n",
    // 5: point sprite
    ("TEX t, fragment.texcoord[0], texture[0], 2D;\n"
     "MUL c, t, fragment.color;\n"),
};
// The soft fade against the scene depth on unit 3 (both depths made view distances).
constexpr const char* kSoft =
    "MUL z.xy, fragment.position, sd;\n"
    "TEX z, z, texture[3], RECT;\n"
    "MAD z.x, z.x, fn.x, fn.y;\n"
    "RCP z.x, z.x;\n"
    "MUL z.x, z.x, -fn.z;\n"
    "MAD q.x, fragment.position.z, fn.x, fn.y;\n"
    "RCP q.x, q.x;\n"
    "MUL q.x, q.x, -fn.z;\n"
    "SUB z.x, z.x, q.x;\n"
    "MUL_SAT z.x, z.x, sd.z;\n"
    "MUL_SAT q.x, fragment.texcoord[2].y, 0.33;\n"
    "MIN z.x, z.x, q.x;\n"
    "MUL c.w, c.w, z.x;\n";
constexpr const char* kFragTail =
    "LRP c.xyz, fragment.texcoord[2].x, fogc, c;\n"
    "SUB k.x, c.w, 0.001;\n"
    "KIL k.x;\n"
    "MOV result.color, c;\n"
    "END\n";
constexpr const char* kFragTailNoKill =
    "LRP c.xyz, fragment.texcoord[2].x, fogc, c;\n"
    "MOV result.color, c;\n"
    "END\n";

// The soft piece must come before the tail: it lowers c.w, and the kill test of kind 0 then sees
// the faded alpha.
std::string fragment_text(int kind, bool soft) {
    std::string s = kFragHead;
    s += kBody[kind];
    if (soft) s += kSoft;
    s += kind == 0 || kind == 5 ? kFragTail : kFragTailNoKill;
    return s;
}

// The soft pair only differs for kinds 0 and 4.
bool has_soft_pair(int kind) { return kind == 0 || kind == 4; }

// Offsets and stride are left out because they follow from the format once effect_state_layout has
// run, so both states must be laid out first. Textures are compared by address.
bool same(const EffectDrawState& a, const EffectDrawState& b) {
    return a.blend == b.blend && a.kind == b.kind && a.format == b.format && a.soft == b.soft && a.cull == b.cull &&
           a.reduced == b.reduced && a.polygon_offset == b.polygon_offset && a.texture0 == b.texture0 &&
           a.texture1 == b.texture1;
}

// The render thread gets the half being drawn, so what it adds joins this frame; other callers get
// the half for the next. g_r must not be null.
Half& half_for_caller() { return g_r->halves[render_thread_is_current() ? g_r->write ^ 1 : g_r->write]; }

// The renderer was built by placement new in tagged memory, so its destructor is called by hand
// before mem_free. Creation also uses this when an allocation fails.
void free_all(Renderer* r) {
    for (Half& h : r->halves) {
        mem_free(h.indices);
        mem_free(h.vertices);
    }
    r->~Renderer();
    mem_free(r);
}

void set_local(GLenum target, int index, const float v[4]) {
    if (gle.ProgramLocalParameter4fvARB) gle.ProgramLocalParameter4fvARB(target, GLuint(index), v);
}

void bind_rect(int unit, const RenderTarget* t, GLint filter) {
    if (!t || !gle.ActiveTexture) return;
    gle.ActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(t->tex.target, t->tex.gl_name);
    glTexParameteri(t->tex.target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(t->tex.target, GL_TEXTURE_MAG_FILTER, filter);
}

void unbind(int unit, const RenderTarget* t) {
    if (!t || !gle.ActiveTexture) return;
    gle.ActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(t->tex.target, 0);
}

// The program parameters of one batch: fog, view rows and light for the vertex program;
// light factors, soft depth, depth linearisation and the refraction's screen scale for the
// fragment program.
void set_parameters(const EffectDrawState& s, bool reduced, const RenderTarget* depth, const RenderTarget* copy) {
    const EffectView& v = g_r->view[1];
    // With fog off these give a factor of 1 and an amount of -20000 - d, which clamps to 0 for a
    // distance d above -20000: no fog.
    float fog_start = -20000.f, fog_end = -20001.f;
    if (glIsEnabled(GL_FOG)) {
        glGetFloatv(GL_FOG_START, &fog_start);
        glGetFloatv(GL_FOG_END, &fog_end);
        if (fog_end == fog_start) fog_end = fog_start - 1.f;
    }
    // The program computes (start - d) * factor. For fog from 10 to 110 the factor is -0.01, and a
    // distance of 60 gives 0.5.
    const float fogs[4] = {fog_start, -1.f / (fog_end - fog_start), 0, 0};
    set_local(GL_VERTEX_PROGRAM_ARB, 0, v.fog_plane);
    set_local(GL_VERTEX_PROGRAM_ARB, 1, fogs);
    for (int r = 0; r < 3; ++r) {
        const float row[4] = {v.view[4 * r], v.view[4 * r + 1], v.view[4 * r + 2], 0};
        set_local(GL_VERTEX_PROGRAM_ARB, 2 + r, row);
    }
    const float light[4] = {v.light[0], v.light[1], v.light[2], 0};
    set_local(GL_VERTEX_PROGRAM_ARB, 5, light);
    // Alpha-blended effects take the scene's light colours halved; the additive and opaque
    // ones are unlit.
    float dif[4] = {1, 1, 1, 1}, amb[4] = {0, 0, 0, 0};
    if (s.blend == 0)
        for (int i = 0; i < 4; ++i) {
            dif[i] = v.diffuse[i] * 0.5f;
            amb[i] = v.ambient[i] * 0.5f;
        }
    set_local(GL_FRAGMENT_PROGRAM_ARB, 0, dif);
    set_local(GL_FRAGMENT_PROGRAM_ARB, 1, amb);
    GLint vp[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, vp);
    const float vw = vp[2] > 0 ? float(vp[2]) : 1.f, vh = vp[3] > 0 ? float(vp[3]) : 1.f;
    if (s.soft >= 1 && s.soft <= 4 && depth) {
        // Fade distances for soft 1 to 4: soft 2 gives 0.5, sent as a factor of 2.
        static constexpr float kFade[5] = {1.f, 0.1f, 0.5f, 1.0f, 5.0f};
        const float k = reduced ? kReducedScale : 1.f;
        const float sd[4] = {float(depth->tex.width) / vw * k, float(depth->tex.height) / vh * k, 1.f / kFade[s.soft], 1};
        set_local(GL_FRAGMENT_PROGRAM_ARB, 2, sd);
    }
    const float n = applied_camera.near_plane, f = applied_camera.far_plane;
    // Turns a depth value z into n f / (f - z (f - n)): 0 gives the near distance and 1 the far.
    // With n 1 and f 100, a stored 0.5 is about 1.98, so raw depths could not be compared with a
    // fade distance.
    const float fn[4] = {f - n, -f, n * f, 0};
    set_local(GL_FRAGMENT_PROGRAM_ARB, 3, fn);
    if (copy) {
        // Rectangle textures take texel coordinates, so the scale maps window pixels to texels of
        // the copy. A full offset at alpha 1 then shifts the lookup by 8 texels along that axis.
        const float rf[4] = {float(copy->tex.width) / vw, float(copy->tex.height) / vh, 8.f, 0};
        set_local(GL_FRAGMENT_PROGRAM_ARB, 4, rf);
    }
}

// Draws one batch into the current target. The caller's glPushAttrib covers enables, masks and
// blending, but not client arrays, program and buffer bindings or the texture environment, so
// these are undone by hand at the end.
void draw_direct(const EffectBatch& b, bool use_buffer, bool direct, bool reduced) {
    const EffectDrawState& s = *b.state;
    const RenderTarget* copy = nullptr;
    if (s.kind == 4) {
        screen_copy_once();
        copy = rt_get(RT_ACCUM_640X480);
    }
    const bool soft = s.soft >= 1 && s.soft <= 4;
    const RenderTarget* depth = soft ? rt_get(RT_DEPTHSTENCIL) : nullptr;
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    if (s.polygon_offset != 0.f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-s.polygon_offset, -10.f);
    }
    if (s.cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    // Blend 3 is opaque and writes depth. The blended modes test depth without writing it, so
    // overlapping effects do not hide one another.
    if (s.blend == 3) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        const bool add = s.blend == 1 || s.blend == 2;
        // Alpha gets its own factors. In the additive modes it builds up coverage: two layers of
        // 0.5 over 0 give 0.5 and then 0.75. Otherwise the target's alpha is multiplied by one
        // minus the source's: 1 becomes 0.5 and then 0.25. The colour mask below decides whether
        // the result is stored.
        if (gle.BlendFuncSeparate)
            gle.BlendFuncSeparate(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, add ? GL_ONE : GL_ZERO,
                                  GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    // The object drawing's write mode, which would add alpha writes at 2, is never 2 here.
    const bool alpha_writes = direct || s.blend == 2;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha_writes ? GL_TRUE : GL_FALSE);
    const uint32_t fragment = g_r->programs[std::min<int>(s.kind, 5) * 2 + (soft ? 1 : 0)];
    const bool programs = g_r->vertex_program && fragment && gle.BindProgramARB;
    if (programs) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, g_r->vertex_program);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragment);
        // Local parameters belong to the bound program, so this has to follow both binds.
        set_parameters(s, reduced, depth, copy);
    }
    // With a buffer bound, a null base makes the pointers below byte offsets into it. Without one
    // they are addresses in client memory, and buffer 0 must be bound or GL would take them as
    // offsets.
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
    const bool normals = (s.kind == 2 || s.kind == 3) && s.off_normal >= 0;
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + s.off_normal);
    }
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
    if (copy) bind_rect(2, copy, GL_LINEAR);
    if (depth) {
        bind_rect(3, depth, GL_NEAREST);
        // Comparison is off so that a lookup returns the stored depth and not a pass or fail
        // result. This works on unit 3, which bind_rect left active.
        glTexParameteri(depth->tex.target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    const bool points = s.kind == 5;
    const bool attrib6 = gle.VertexAttribPointer && gle.EnableVertexAttribArray &&
                         ((points && s.off_size >= 0) || (s.kind == 3 && s.off_tangent >= 0));
    if (points) {
        glEnable(GL_POINT_SPRITE);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    }
    if (attrib6) {
        // Attribute 6 is one float of point size for sprites and a three-float tangent for normal
        // maps; the vertex program has code for both uses.
        if (points) gle.VertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride, base + s.off_size);
        else gle.VertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride, base + s.off_tangent);
        gle.EnableVertexAttribArray(6);
    }
    const GLenum mode = points ? GL_POINTS : GL_QUADS;
    // Indices come from client memory, so no element buffer may be bound. They count from the
    // start of the half, because base is that start and not the batch's first vertex.
    if (b.indices) glDrawElements(mode, b.count, GL_UNSIGNED_SHORT, b.indices);
    else glDrawArrays(mode, b.first_vertex, b.count);
    if (attrib6) gle.DisableVertexAttribArray(6);
    if (points) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        glDisable(GL_POINT_SPRITE);
    }
    unbind(3, depth);
    unbind(2, copy);
    // Counting down leaves unit 0 active for later code.
    for (int u = 1; u >= 0; --u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        if (gle.ClientActiveTexture) gle.ClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (tex[u]) {
            glBindTexture(tex[u]->target, 0);
            glDisable(tex[u]->target);
        }
    }
    if (normals) glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (programs) {
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    // The reduced path calls rt_copy_texture before glPopAttrib, so the masks are opened here and
    // not left to the pop.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
}  // namespace

// A second call returns true without making anything. The GL context must be current, as buffers
// and programs are made here. g_r is set last, so a failed allocation leaves no renderer behind.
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
    program_compile(&r->vertex_program, GL_VERTEX_PROGRAM_ARB, kVertex);
    for (int k = 0; k < 6; ++k) {
        program_compile(&r->programs[k * 2], GL_FRAGMENT_PROGRAM_ARB, fragment_text(k, false).c_str());
        if (has_soft_pair(k)) program_compile(&r->programs[k * 2 + 1], GL_FRAGMENT_PROGRAM_ARB, fragment_text(k, true).c_str());
        else r->programs[k * 2 + 1] = r->programs[k * 2];  // the same text: one program
    }
    for (EffectView& v : r->view) {
        std::memset(&v, 0, sizeof v);
        v.view[0] = v.view[5] = v.view[10] = v.view[15] = 1.f;
        for (int i = 0; i < 4; ++i) v.diffuse[i] = 1.f;
    }
    g_r = r;
    return true;
}

void effect_renderer_destroy() {
    if (!g_r) return;
    // The wait comes before the frees because the drawing side reads the halves and the view that
    // are about to go.
    if (!render_thread_is_current()) render_wait_frame();
    auto drop = [](uint32_t n) {
        if (n && gle.DeleteProgramsARB) {
            GLuint name = n;
            gle.DeleteProgramsARB(1, &name);
        }
    };
    drop(g_r->vertex_program);
    for (int k = 0; k < 6; ++k) {
        drop(g_r->programs[k * 2]);
        // Kinds without a soft version hold one name twice, which must be deleted once.
        if (g_r->programs[k * 2 + 1] != g_r->programs[k * 2]) drop(g_r->programs[k * 2 + 1]);
    }
    if (gle.DeleteBuffers) gle.DeleteBuffers(2, g_r->vbo);
    free_all(g_r);
    g_r = nullptr;
}

bool effect_renderer_exists() { return g_r != nullptr; }

// Corrects kind and format, then places the optional fields after position (12 bytes) and colour
// (16), so from 28 on. Format 6 gives coordinates at 28 and 36, normal at 44, tangent at 56 and a
// stride of 68; format 2 gives the size at 28 and a stride of 32. Absent fields get -1, and the
// order of the take calls is the order in the vertex.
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

// Returns the entry equal to the state after layout, or adds one. Entries stay in place until the
// renderer is destroyed, so the pointer can be kept that long; a full table or no renderer gives
// null.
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

// Rounds the position up to a whole multiple of the stride, so the result is a vertex number from
// the start of the half. At 100 bytes with stride 44, four vertices start at number 3, byte 132,
// and end at 308. Failure returns -1 and leaves the half as it was.
int32_t effect_alloc_vertices(int32_t stride, void** out, int32_t count) {
    if (!g_r || stride <= 0 || count <= 0) return -1;
    Half& h = half_for_caller();
    const int64_t first = (int64_t(h.write_pos) + stride - 1) / stride;
    const int64_t end = (first + count) * int64_t(stride);
    // The 64-bit sums keep a large count from wrapping past this test. A block ending exactly at
    // the buffer's end is refused too.
    if (end >= EFFECT_VERTEX_BYTES) return -1;
    if (out) *out = h.vertices + first * stride;
    h.write_pos = int32_t(end);
    h.vertex_count += count;
    return int32_t(first);
}

// Returns null without taking anything when the half's cap would be passed. The memory is reused
// once the half is the write half again, so the pointer must not be kept longer. The caller fills
// in vertex numbers counted from what effect_alloc_vertices returned.
uint16_t* effect_alloc_indices(int32_t count) {
    if (!g_r || count <= 0) return nullptr;
    Half& h = half_for_caller();
    if (h.index_count + count > kMaxIndices) return nullptr;
    uint16_t* p = h.indices + h.index_count;
    h.index_count += count;
    return p;
}

// Hands the frame just filled to the render side and empties the other half for the next. The
// render thread must be done with that half, as its vertices are overwritten from here on. The
// states stay.
void effect_batch_flip() {
    if (!g_r) return;
    g_r->view[1] = g_r->view[0];
    g_r->write ^= 1;
    Half& h = g_r->halves[g_r->write];
    h.write_pos = h.index_count = h.vertex_count = 0;
}

// Runs after the flip and before the frame's buffered draws. Turning to the other buffer first
// avoids overwriting the one the last frame drew from. Vertices added to this half later are not
// in the buffer, so their batches need use_buffer false.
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

// A reduced state is drawn into the small target and then laid over the main one; if rt_get finds
// no such target the batch is drawn directly.
void effect_draw_batch(const EffectBatch& b, bool use_buffer) {
    if (!g_r || !b.state || b.count <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    RenderTarget* reduced = b.state->reduced ? rt_get(RT_SCREEN_320X240) : nullptr;
    if (reduced) {
        RenderTarget* main = rt_current();
        rt_set_current(reduced);
        // The small target needs the scene's depth for its depth test, and one copy serves the
        // reduced batches until effect_batch_clear_flags.
        if (!g_r->depth_written) {
            if (const RenderTarget* depth = rt_get(RT_DEPTHSTENCIL)) rt_write_depth(&depth->tex, g_r->max_flag);
            g_r->depth_written = true;
        }
        const uint8_t m = b.state->blend;
        glClearColor(0, 0, 0, (m >= 1 && m <= 3) ? 0.f : 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_direct(b, use_buffer, false, true);
        rt_set_current(main);
        const int blend = m == 1 || m == 2 ? 2 : m == 3 ? 0 : 1;
        rt_copy_texture(reduced, blend, m == 2 || m == 0);
    } else {
        draw_direct(b, use_buffer, true, false);
    }
    glPopAttrib();
}

// Writes view[0], which the drawing sees after the next flip. A missing camera or light keeps the
// values of the last update.
void effect_renderer_update_view() {
    if (!g_r) return;
    EffectView& v = g_r->view[0];
    if (const Camera* c = camera_table.current) std::memcpy(v.view, c->view, sizeof v.view);
    const LightRecord* lights[2] = {light_get(4), light_get(2)};
    for (int i = 0; i < 2; ++i)
        if (lights[i]) std::memcpy(v.light_params[i], &lights[i]->p, sizeof v.light_params[i]);
    // Light 2 gives the direction and diffuse colour, light 4's diffuse colour is the ambient.
    const LightRecord* sun = lights[1];
    // Straight up stands in for a missing light or a zero direction, so n below is not zero. The
    // light's direction is negated to point towards the light, as N.L needs.
    Vec3 l{0, 1, 0};
    if (sun) {
        const Vec3 d{-sun->p.direction[0], -sun->p.direction[1], -sun->p.direction[2]};
        if (d.x != 0.f || d.y != 0.f || d.z != 0.f) l = d;
        std::memcpy(v.diffuse, sun->p.diffuse, sizeof v.diffuse);
    }
    if (lights[0]) std::memcpy(v.ambient, lights[0]->p.diffuse, sizeof v.ambient);
    float n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    for (int r = 0; r < 3; ++r)
        v.light[r] = (v.view[4 * r] * l.x + v.view[4 * r + 1] * l.y + v.view[4 * r + 2] * l.z) / n;
    // The fog plane: distance ahead of the eye.
    v.fog_plane[0] = -v.view[8];
    v.fog_plane[1] = -v.view[9];
    v.fog_plane[2] = -v.view[10];
    v.fog_plane[3] = -v.view[11];
}

bool effect_atlas_set_bank(int bank, const uint8_t* data, size_t size) {
    if (bank < 0 || bank > 255) return false;
    g_atlas[bank] = {data, data ? size : 0};
    return true;
}

// The id holds the bank in its upper 16 bits and a byte offset in the lower: 0x00030020 is offset
// 32 of bank 3. For an unknown id the whole texture is written and false returned, so the quad can
// still be drawn; the flips do not apply then.
bool effect_uv_rect(float out[8], uint32_t atlas_id, bool flip_u, bool flip_v) {
    static constexpr float kUnit[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    const uint32_t bank = atlas_id >> 16, offset = atlas_id & 0xFFFFu;
    if (!out) return false;
    if (bank > 255 || !g_atlas[bank].data || size_t(offset) + 16 > g_atlas[bank].size) {
        std::memcpy(out, kUnit, sizeof kUnit);
        return false;
    }
    const uint8_t* e = g_atlas[bank].data + offset;
    // Stored v runs the other way: 0 and 0.25 become 1 and 0.75. The corners then go round the
    // quad in the same order as kUnit.
    float u0 = rd_f32(e), v0 = 1.f - rd_f32(e + 4), u1 = rd_f32(e + 8), v1 = 1.f - rd_f32(e + 12);
    if (flip_u) std::swap(u0, u1);
    if (flip_v) std::swap(v0, v1);
    const float q[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    std::memcpy(out, q, sizeof q);
    return true;
}

// Accepts just pointers into the interned table, because a caller's own copy may lack the offsets
// and stride. A refusal leaves the iterator untouched.
bool effect_batch_iter_init(EffectBatchIter* it, const EffectDrawState* state) {
    if (!it || !g_r || !state || state < g_r->states || state >= g_r->states + g_r->state_count) return false;
    *it = EffectBatchIter{state, 0, 0, 0, 0};
    return true;
}
