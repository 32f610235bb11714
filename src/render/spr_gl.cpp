// Render-thread side of the sprite queue: quads built from the records, the blend table,
// texture units, the sprite programs and the untextured node kinds, drawn one sprite layer
// at a time: runs of like quads as one array draw, the rest in immediate mode.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/log.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/spr.h"
#include "render/spr_programs.h"
#include "render/spr_queue.h"
#include "render/spr_queue_internal.h"

namespace {
struct BlendRow {
    GLenum s_rgb, d_rgb, s_a, d_a;
};
const BlendRow kBlend[11] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_DST_COLOR, GL_ONE, GL_DST_COLOR},
    {GL_ZERO, GL_SRC_ALPHA, GL_ONE, GL_ZERO},
    {GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},
    {GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE},
    {GL_DST_COLOR, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ZERO, GL_ONE, GL_ONE, GL_ZERO},
    {GL_ONE, GL_ZERO, GL_ONE, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE},
};

GLuint g_programs[SPR_PROGRAMS];
int g_active_program = 0;  // program index in force during a layer
int g_active_units = 0;    // texture units the shader table's sprite program was begun for

void set_blend(int blend) {
    const BlendRow& b = kBlend[blend >= 0 && blend <= 10 ? blend : 0];
    if (gle.BlendFuncSeparate) gle.BlendFuncSeparate(b.s_rgb, b.d_rgb, b.s_a, b.d_a);
    else glBlendFunc(b.s_rgb, b.d_rgb);
}

void set_color(uint32_t c) {
    glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
}

void program_off() {
    if (g_active_program == 1) shader_end();
    if (g_active_program > 1) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    g_active_program = 0;
}

// Whether the shader table bound a sprite program pair that holds code. Without the shader
// archive (or with a program that failed to compile) the names are bound but empty, and
// every quad would draw nothing: such quads draw fixed function instead.
bool sprite_programs_ready() {
    if (!shader_bound_vertex() || !shader_bound_fragment() || !gle.GetProgramivARB) return false;
    GLint vlen = 0, flen = 0;
    gle.GetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &vlen);
    gle.GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &flen);
    return vlen > 0 && flen > 0;
}

// `units`: the textures the quad combines (program 1 picks its variant from them). The
// shader table's sprite programs sample 2D textures only: a quad with a rectangle texture
// (a render target) draws fixed function instead.
void program_on(int index, const Texture* const* tex, int units) {
    if (index == 1)
        for (int u = 0; u < units; ++u)
            if (tex[u]->target && tex[u]->target != GL_TEXTURE_2D) index = 0;
    if (index < 0 || (index == g_active_program && (index != 1 || units == g_active_units))) return;
    program_off();
    if (index == 1) {
        // The shader table's sprite family, set for the quad's textures as fixed function
        // would combine them: unit 0 modulates the colour, a second unit (a matte or a chained
        // picture) modulates as well. Each begins from the defaults, whatever the last object
        // draw left in the other values.
        shader_reset_params();
        shader_set_param(19, 1);
        shader_set_param(20, units > 1 ? 1 : 0);
        shader_begin_with_key(SHADER_SPRITE, 26);
        if (!sprite_programs_ready()) {
            shader_end();
            return;
        }
        g_active_program = 1;
        g_active_units = units;
        return;
    }
    if (index >= SPR_PROGRAMS || !g_programs[index] || !gle.BindProgramARB) return;
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, g_programs[index]);
    g_active_program = index;
}

// Column-major 4x4 helpers for the quad matrix.
struct M4 {
    float m[16];
};
M4 identity() {
    M4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.f;
    return r;
}
M4 mul(const M4& a, const M4& b) {
    M4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}
M4 translate(float x, float y, float z) {
    M4 r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}
M4 scale(float x, float y, float z) {
    M4 r = identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}
M4 rotate(int axis, float a) {
    M4 r = identity();
    const float c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r.m[i * 4 + i] = c;
    r.m[j * 4 + i] = -s;
    r.m[i * 4 + j] = s;
    r.m[j * 4 + j] = c;
    return r;
}
void transform(const M4& m, const float in[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m.m[r] * in[0] + m.m[4 + r] * in[1] + m.m[8 + r] * in[2] + m.m[12 + r];
}

Texture* texture_of(const SprDraw& r) { return r.texture ? r.texture : spr_get_entry(r.sprite_id); }

struct Rect {
    float u0, v0, u1, v1, w, h;
};
Rect rect_of(const SprDraw& r, const Texture* t) {
    Rect q{r.u0, r.v0, r.u1, r.v1, 0, 0};
    if (q.u0 == 0 && q.u1 == 0) q.u1 = float(t->width);
    if (q.v0 == 0 && q.v1 == 0) q.v1 = float(t->height);
    q.w = q.u1 - q.u0;
    q.h = q.v1 - q.v0;
    return q;
}

void pivot_of(const SprDraw& r, const Rect& q, float* px, float* py) {
    static const struct {
        uint32_t flag;
        float fx, fy;
    } kOrder[] = {{SPR_ALIGN_LT, 0, 0},   {SPR_ALIGN_CC, .5f, .5f}, {SPR_ALIGN_RT, 1, 0},
                  {SPR_ALIGN_LB, 0, 1},   {SPR_ALIGN_RB, 1, 1},     {SPR_ALIGN_LC, 0, .5f},
                  {SPR_ALIGN_RC, 1, .5f}, {SPR_ALIGN_CB, .5f, 1},   {SPR_ALIGN_CT, .5f, 0}};
    for (const auto& o : kOrder) {
        if (r.flags & o.flag) {
            *px = q.w * o.fx;
            *py = q.h * o.fy;
            return;
        }
    }
    *px = r.pivot[0];
    *py = r.pivot[1];
}

M4 matrix_of(const SprDraw& r, const Rect& q) {
    float px, py;
    pivot_of(r, q, &px, &py);
    const float pz = r.pivot[2];
    if (r.flags & SPR_USE_MATRIX) {
        M4 m;
        std::memcpy(m.m, r.matrix, sizeof m.m);
        return mul(m, translate(-px, -py, -pz));
    }
    float sx = r.scale[0], sy = r.scale[1];
    if ((r.flags & SPR_SCALE_X_PIXELS) && q.w != 0) sx /= q.w;
    if ((r.flags & SPR_SCALE_Y_PIXELS) && q.h != 0) sy /= q.h;
    M4 m = translate(r.pos[0], r.pos[1], r.pos[2]);
    m = mul(m, rotate(0, r.rot[0]));
    m = mul(m, rotate(1, r.rot[1]));
    m = mul(m, rotate(2, r.rot[2]));
    m = mul(m, scale(sx, sy, r.scale[2]));
    return mul(m, translate(-px, -py, -pz));
}

bool invert(const M4& a, M4* out) {
    // General 4x4 inverse by cofactors.
    const float* m = a.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (std::fabs(det) < 1e-20f) return false;
    for (int i = 0; i < 16; ++i) out->m[i] = inv[i] / det;
    return true;
}

// Texture coordinates of one unit's record for the four corners.
void coords(const SprDraw& base, const SprDraw& r, const Texture* t, const float corners[4][3], bool placed,
            float st[4][2]) {
    const Rect q = rect_of(r, t);
    const float W = float(t->width), H = float(t->height);
    if (placed) {
        M4 inv;
        if (!invert(matrix_of(r, q), &inv)) inv = identity();
        for (int i = 0; i < 4; ++i) {
            float p[3];
            transform(inv, corners[i], p);
            st[i][0] = W > 0 ? (p[0] + q.u0) / W : 0;
            st[i][1] = H > 0 ? (H - (q.v0 + p[1])) / H : 0;
        }
        return;
    }
    float s0 = q.u0, s1 = q.u1, t0 = H - q.v0, t1 = H - q.v1;
    if (base.flags & SPR_FLIP_Y) std::swap(t0, t1);
    if (base.flags & SPR_FLIP_X) std::swap(s0, s1);
    if (!(r.flags & SPR_PIXEL_COORDS) && W > 0 && H > 0) {
        s0 /= W;
        s1 /= W;
        t0 /= H;
        t1 /= H;
    }
    const float c[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    std::memcpy(st, c, sizeof c);
}

void corners_of(const SprDraw& r, const Rect& q, float out[4][3]) {
    const float dx = std::fabs(r.skew_x) >= 1e-5f ? std::tan(r.skew_x) * q.h / 2 : 0.f;
    const float dy = std::fabs(r.skew_y) >= 1e-5f ? q.w * std::tan(r.skew_y) / 2 : 0.f;
    const float local[4][3] = {{dx, -dy, 0}, {q.w + dx, dy, 0}, {q.w - dx, q.h + dy, 0}, {-dx, q.h - dy, 0}};
    const M4 m = matrix_of(r, q);
    for (int i = 0; i < 4; ++i) transform(m, local[i], out[i]);
}

void set_filter(const Texture* t, bool nearest) {
    const GLenum tgt = t->target ? t->target : GL_TEXTURE_2D;
    if (nearest) {
        glTexParameteri(tgt, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(tgt, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glTexParameteri(tgt, GL_TEXTURE_MIN_FILTER, t->max_level > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(tgt, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

// Texture state for one quad's units; undone by units_off in reverse order. A quad maps
// its texels one to one or nearly so, where anisotropic filtering gains nothing, but the
// software rasteriser's anisotropic filter still smears such a quad by a texel: pictures and
// glyphs drawn from the banks' textures (anisotropy 2) came out blurred. So the quad is
// drawn with anisotropy 1. Every textured draw of a sprite layer goes through here, so the
// textures' own values are put back once, when the layer (or the single draw) ends, and not
// after every quad: the set and the restore per quad were two texture state changes a draw.
class AnisoKeep {
public:
    // Anisotropy 1 on the 2D texture bound to the active unit, its own value kept.
    void to_one(GLuint name) {
        float a = 1.f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        if (a == 1.f) return;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.f);
        kept_[count_++] = Kept{name, a};
    }
    // Puts every kept value back, with unit 0 active.
    void restore_all() {
        if (count_ == 0) return;
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
        for (int i = 0; i < count_; ++i) {
            glBindTexture(GL_TEXTURE_2D, kept_[i].name);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kept_[i].aniso);
        }
        count_ = 0;
    }

private:
    struct Kept {
        GLuint name;
        float aniso;
    };
    // A texture is kept once (the next look finds 1); a layer draws at most every node with
    // four units, so there is always room.
    static constexpr int kMax = SPR_NODES * 4;
    Kept kept_[kMax];
    int count_ = 0;
};
AnisoKeep g_aniso;  // the render thread's only

void units_on(const SprDraw& r, const Texture* const* tex, int units) {
    for (int u = 0; u < units; ++u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        else if (u > 0) break;
        const GLenum tgt = tex[u]->target ? tex[u]->target : GL_TEXTURE_2D;
        glEnable(tgt);
        glBindTexture(tgt, tex[u]->gl_name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (r.flags & SPR_NEAREST) set_filter(tex[u], true);
        if (tgt == GL_TEXTURE_2D) g_aniso.to_one(tex[u]->gl_name);
    }
}

void units_off(const SprDraw& r, const Texture* const* tex, int units) {
    for (int u = units - 1; u >= 0; --u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(u));
        else if (u > 0) continue;
        if (r.flags & SPR_NEAREST) set_filter(tex[u], false);
        const GLenum tgt = tex[u]->target ? tex[u]->target : GL_TEXTURE_2D;
        glDisable(tgt);
    }
}

// Whether the quad about to be drawn gives the same pixels with blending off: blend 5 writes
// the source as it is; blend 0 does too where every fragment's alpha is 1, that is one opaque
// texture modulated (fixed function, or the sprite program that combines as it does) by a
// colour of alpha 255. Blending off spares the software rasteriser the read of the target
// and lets it drop what an opaque quad covers entirely.
bool draws_as_is(const SprDraw& r, const Texture* const* tex, int units) {
    if (r.blend == 5) return true;
    return r.blend == 0 && units == 1 && tex[0]->opaque && (r.color >> 24) == 0xFF && g_active_program <= 1;
}

// Blending off for the draw that follows when it changes nothing; true when it was turned off.
bool blend_off_if_as_is(const SprDraw& r, const Texture* const* tex, int units) {
    if (!draws_as_is(r, tex, units)) return false;
    glDisable(GL_BLEND);
    return true;
}

// The parts of a large quad that can change pixels, as scissor boxes: where every texel a
// fragment could read has alpha 0, a blend whose source factor is the fragment's alpha (and
// whose alpha adds it) leaves the target as it was, so those fragments need not be drawn.
// The quad is drawn whole, once per box, with its own vertices: each pixel inside a box gets
// the very fragment the whole quad gives it, and the boxes do not overlap. Only for a quad
// laid square to the window that maps at most one texel to a pixel (a fragment's point then
// lies within half a texel of where the boxes are cut, inside the two texels the cover cells
// keep), with one texture of known cover and one level, modulated (fixed function or the
// sprite program), and only when the boxes leave out a quarter of it or more.
struct ScissorBox {
    int x, y, w, h;
};
constexpr int kMaxBoxes = 8;
constexpr float kMinTrimArea = 16384.f;  // pixels: below this a second draw costs more than it saves

bool blend_keeps_clear(int blend) { return blend == 0 || blend == 4 || blend == 10; }

// The first pixel column (row) on the far side of a cut at window coordinate v: pixels whose
// centres lie before the cut are on the near side. One rule for every cut keeps the boxes apart.
int cut_at(float v) { return int(std::ceil(v - 0.5f)); }

int trim_boxes(const SprDraw& r, const Texture* t, int units, const float corners[4][3], const float st[4][2],
               ScissorBox out[kMaxBoxes]) {
    if (units != 1 || !t->cover_known || t->max_level != 0 || (t->target && t->target != GL_TEXTURE_2D)) return 0;
    if (!blend_keeps_clear(r.blend) || r.program > 1 || g_active_program > 1 || (r.flags & SPR_PIXEL_COORDS)) return 0;
    if (glIsEnabled(GL_SCISSOR_TEST)) return 0;
    float mv[16], pr[16];
    GLint vp[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    float wx[4], wy[4];
    for (int i = 0; i < 4; ++i) {
        float e[4], c[4];
        for (int k = 0; k < 4; ++k)
            e[k] = mv[k] * corners[i][0] + mv[4 + k] * corners[i][1] + mv[8 + k] * corners[i][2] + mv[12 + k];
        for (int k = 0; k < 4; ++k) c[k] = pr[k] * e[0] + pr[4 + k] * e[1] + pr[8 + k] * e[2] + pr[12 + k] * e[3];
        if (!(c[3] > 0.f)) return 0;
        wx[i] = float(vp[0]) + (c[0] / c[3] + 1.f) * 0.5f * float(vp[2]);
        wy[i] = float(vp[1]) + (c[1] / c[3] + 1.f) * 0.5f * float(vp[3]);
    }
    // Corners 0-1 and 3-2 run along s, 0-3 and 1-2 along t (the quad's own order).
    constexpr float kSquare = 1e-3f;
    if (std::fabs(wy[0] - wy[1]) > kSquare || std::fabs(wy[3] - wy[2]) > kSquare || std::fabs(wx[0] - wx[3]) > kSquare ||
        std::fabs(wx[1] - wx[2]) > kSquare || st[0][1] != st[1][1] || st[3][1] != st[2][1] || st[0][0] != st[3][0] ||
        st[1][0] != st[2][0])
        return 0;
    const float W = float(t->width), H = float(t->height);
    const float X0 = wx[0], X1 = wx[1], Y0 = wy[0], Y1 = wy[3];
    const float U0 = st[0][0] * W, U1 = st[1][0] * W, V0 = st[0][1] * H, V1 = st[3][1] * H;
    const float area = std::fabs((X1 - X0) * (Y1 - Y0));
    if (!(area >= kMinTrimArea) || std::fabs(U1 - U0) > std::fabs(X1 - X0) || std::fabs(V1 - V0) > std::fabs(Y1 - Y0))
        return 0;
    if (std::min(U0, U1) < 0.f || std::max(U0, U1) > W || std::min(V0, V1) < 0.f || std::max(V0, V1) > H) return 0;
    constexpr int C = TEXTURE_COVER_CELLS;
    const int cw = (t->width + C - 1) / C, ch = (t->height + C - 1) / C;
    const int cx0 = int(std::min(U0, U1)) / cw, cx1 = std::min(C - 1, int(std::ceil(std::max(U0, U1))) / cw);
    const int cy0 = int(std::min(V0, V1)) / ch, cy1 = std::min(C - 1, int(std::ceil(std::max(V0, V1))) / ch);
    // Window coordinate of texel column u / row v along the quad.
    auto x_of = [&](float u) { return X0 + (u - U0) / (U1 - U0) * (X1 - X0); };
    auto y_of = [&](float v) { return Y0 + (v - V0) / (V1 - V0) * (Y1 - Y0); };
    // Cells' texel edges, clamped to the quad's texels: the outermost cuts are the quad's own.
    auto u_edge = [&](int cx) { return std::clamp(float(cx * cw), std::min(U0, U1), std::max(U0, U1)); };
    auto v_edge = [&](int cy) { return std::clamp(float(cy * ch), std::min(V0, V1), std::max(V0, V1)); };
    const int qx0 = cut_at(std::min(X0, X1)), qx1 = cut_at(std::max(X0, X1));
    const int qy0 = cut_at(std::min(Y0, Y1)), qy1 = cut_at(std::max(Y0, Y1));
    // Runs of kept cells per row, rows with the same runs joined into one box.
    uint32_t span = 0;
    for (int cx = cx0; cx <= cx1; ++cx) span |= 1u << cx;
    int n = 0;
    float kept = 0.f;
    for (int cy = cy0; cy <= cy1;) {
        const uint32_t row = t->cover[cy] & span;
        int cy_end = cy + 1;
        while (cy_end <= cy1 && (t->cover[cy_end] & span) == row) ++cy_end;
        for (int cx = cx0; cx <= cx1;) {
            if (!(row >> cx & 1u)) {
                ++cx;
                continue;
            }
            int cx_end = cx;
            while (cx_end <= cx1 && (row >> cx_end & 1u)) ++cx_end;
            if (n == kMaxBoxes) return 0;
            const float xa = x_of(u_edge(cx)), xb = x_of(u_edge(cx_end));
            const float ya = y_of(v_edge(cy)), yb = y_of(v_edge(cy_end));
            int bx0 = cut_at(std::min(xa, xb)), bx1 = cut_at(std::max(xa, xb));
            int by0 = cut_at(std::min(ya, yb)), by1 = cut_at(std::max(ya, yb));
            if (bx1 > bx0 && by1 > by0) {
                kept += float(bx1 - bx0) * float(by1 - by0);
                // A cut on the quad's own edge moves out a pixel: there the rasteriser decides.
                if (bx0 == qx0) --bx0;
                if (bx1 == qx1) ++bx1;
                if (by0 == qy0) --by0;
                if (by1 == qy1) ++by1;
                out[n++] = {bx0, by0, bx1 - bx0, by1 - by0};
            }
            cx = cx_end;
        }
        cy = cy_end;
    }
    if (n == 0) return -1;  // nothing of it can change a pixel
    return kept <= 0.75f * area ? n : 0;
}

// Whether a single-texture quad leaves out clear parts of itself when drawn alone (see
// trim_boxes); such a quad does not join a run. Cheap for most quads: only a large one of
// a texture with known cover is placed.
bool trims(const SprDraw& r, const Texture* t) {
    if (!t || !t->cover_known || t->max_level != 0 || !blend_keeps_clear(r.blend) || r.program > 1) return false;
    const Rect q = rect_of(r, t);
    if (!(r.flags & SPR_USE_MATRIX)) {
        // The projection to the window scales sprite space by about 1.6 at 1024 x 600.
        const float w = (r.flags & SPR_SCALE_X_PIXELS) ? r.scale[0] : q.w * r.scale[0];
        const float h = (r.flags & SPR_SCALE_Y_PIXELS) ? r.scale[1] : q.h * r.scale[1];
        if (std::fabs(w * h) * 4.f < kMinTrimArea) return false;
    }
    float corners[4][3], st[4][2];
    corners_of(r, q, corners);
    coords(r, r, t, corners, false, st);
    ScissorBox boxes[kMaxBoxes];
    return trim_boxes(r, t, 1, corners, st, boxes) != 0;
}

void draw_quad(const SprDraw& r) {
    float corners[4][3];
    float st[4][4][2];
    const Texture* tex[4] = {};
    int units = 0;
    tex[0] = texture_of(r);
    if (!tex[0]) return;
    const Rect q = rect_of(r, tex[0]);
    corners_of(r, q, corners);
    coords(r, r, tex[0], corners, false, st[0]);
    units = 1;
    for (const SprDraw* c = r.next; c && units < 4; c = c->next) {
        const Texture* t = texture_of(*c);
        if (!t) break;
        tex[units] = t;
        coords(r, *c, t, corners, c->blend == 3 || r.program == 8, st[units]);
        ++units;
    }
    const int max_units = gl_fixed_texture_units();
    if (units > max_units && max_units > 0) units = max_units;
    set_color(r.color);
    set_blend(r.blend);
    units_on(r, tex, units);
    if (r.program >= 0) program_on(r.program, tex, units);
    if ((r.program == 6 || r.program == 7) && gle.SecondaryColor3ub) {
        glEnable(GL_COLOR_SUM);
        gle.SecondaryColor3ub(GLubyte(r.color2 >> 16), GLubyte(r.color2 >> 8), GLubyte(r.color2));
    }
    const bool as_is = blend_off_if_as_is(r, tex, units);
    auto emit = [&] {
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            for (int u = 0; u < units; ++u) {
                if (u == 0) glTexCoord2f(st[0][i][0], st[0][i][1]);
                else if (gle.MultiTexCoord2f) gle.MultiTexCoord2f(GL_TEXTURE0 + GLenum(u), st[u][i][0], st[u][i][1]);
            }
            glVertex3f(corners[i][0], corners[i][1], corners[i][2]);
        }
        glEnd();
    };
    ScissorBox boxes[kMaxBoxes];
    const int n_boxes = as_is ? 0 : trim_boxes(r, tex[0], units, corners, st[0], boxes);
    if (n_boxes == 0) {
        emit();
    } else if (n_boxes > 0) {
        glEnable(GL_SCISSOR_TEST);
        for (int b = 0; b < n_boxes; ++b) {
            glScissor(boxes[b].x, boxes[b].y, boxes[b].w, boxes[b].h);
            emit();
        }
        glDisable(GL_SCISSOR_TEST);
    } else {
        // Nothing drawn; the current colour and coordinates are the last vertex's, as drawn.
        glTexCoord2f(st[0][3][0], st[0][3][1]);
    }
    if (as_is) glEnable(GL_BLEND);
    if (r.program == 6 || r.program == 7) glDisable(GL_COLOR_SUM);
    units_off(r, tex, units);
    if (r.blend != 0) set_blend(0);
}

// The layer's runnable quads, built before any is drawn and sent to the driver in one
// upload: four vertices a quad in queue order (position, unit 0's coordinates, colour bytes)
// in one buffer, a run drawing its range of it. A draw from client memory made the driver
// copy its arrays and set them up again for every run. The quads stay quads: drawn as
// indexed triangles (the two the driver makes of a quad, in its order) a few pixels came out
// a step apart, so the pictures would not have been the same.
struct LayerVertex {
    float pos[3];
    float st[2];
    GLubyte col[4];
};
static_assert(sizeof(LayerVertex) == 24, "one vertex, no padding");
constexpr int kLayerVertices = SPR_NODES * 4;

struct LayerQuads {
    LayerVertex vertex[kLayerVertices];
    // Per queue node of the layer: its texture (looked up once) and its first vertex, or -1
    // for a node that cannot join a run.
    const Texture* tex[SPR_NODES];
    int first[SPR_NODES];
    int count = 0;  // quads built
    GLuint vbo = 0;  // none without buffer objects: the arrays then stay in client memory
};
LayerQuads* g_layer = nullptr;  // the drawing thread's; made with the programs

void build_quad(const SprDraw& r, const Texture* t, LayerVertex* v) {
    float pos[4][3], st[4][2];
    const Rect rc = rect_of(r, t);
    corners_of(r, rc, pos);
    coords(r, r, t, pos, false, st);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(v[i].pos, pos[i], sizeof v[i].pos);
        std::memcpy(v[i].st, st[i], sizeof v[i].st);
        v[i].col[0] = GLubyte(r.color >> 16);
        v[i].col[1] = GLubyte(r.color >> 8);
        v[i].col[2] = GLubyte(r.color);
        v[i].col[3] = GLubyte(r.color >> 24);
    }
}

// The layer's store, its buffer made on the context that draws: made again when the name is
// not a buffer there (a first layer, or a context made anew since).
LayerQuads& layer_quads() {
    if (!g_layer) g_layer = new LayerQuads;
    LayerQuads& q = *g_layer;
    if (gle.GenBuffers && gle.BindBuffer && gle.BufferData && gle.IsBuffer && !(q.vbo && gle.IsBuffer(q.vbo)))
        gle.GenBuffers(1, &q.vbo);
    return q;
}

void layer_quads_free() {
    if (!g_layer) return;
    if (g_layer->vbo && gle.DeleteBuffers && gle.IsBuffer && gle.IsBuffer(g_layer->vbo))
        gle.DeleteBuffers(1, &g_layer->vbo);
    delete g_layer;
    g_layer = nullptr;
}

// Consecutive single-texture quads that share texture, blend, program, filter and target
// are drawn as one primitive: setting the texture and blend up per sprite made the driver
// flush a draw for every quad. Only the colour differs inside a run, and it goes per vertex,
// so the pixels and their order are those of drawing the quads one by one. The shader table's
// sprite program joins too: begun for one unit it stays bound from quad to quad, as it does
// when they are drawn one by one.
class QuadRun {
public:
    // Whether this quad may join a run at all: chained units and the programs fed a
    // per-sprite secondary colour draw alone.
    static bool runnable(const SprDraw& r, const Texture* t) {
        return t && !r.next && r.program != 6 && r.program != 7;
    }

    // Whether a runnable quad continues the run in hand (an empty run takes any). A run is
    // all opaque colours or none, so that its blending can be chosen once.
    bool continues(const SprDraw& r, const Texture* t) const {
        return count_ == 0 || (t == tex_ && r.blend == first_.blend && r.program == first_.program &&
                               (r.flags & SPR_NEAREST) == (first_.flags & SPR_NEAREST) && r.target == first_.target &&
                               ((r.color >> 24) == 0xFF) == ((first_.color >> 24) == 0xFF));
    }

    // `first`: the quad's vertices in the layer's store; a run's quads are consecutive there.
    // The caller flushes first when the quad does not continue the run, before it switches
    // targets for it.
    void add(const SprDraw& r, const Texture* t, int first) {
        if (count_ == 0) {
            first_ = r;
            tex_ = t;
            first_vertex_ = first;
        }
        if (++count_ == kMaxRun) flush();
    }

    // One array draw of the run's range of the layer's vertices. What the draw set up (its
    // texture, blend and blending switch) is held for the next run, which changes only what
    // differs: undone and set again between two runs, the same values made the driver take
    // its texture and blend state in again for every run. Every draw still meets the very
    // state it did when each run undid its own.
    void flush() {
        if (count_ == 0) return;
        const SprDraw& r = first_;
        if (held_ && !follows_held()) settle();
        if (!held_) {
            set_blend(r.blend);
            units_on(r, &tex_, 1);
        } else {
            if (r.blend != held_rec_.blend) set_blend(r.blend);
            if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
            if (tex_ != held_tex_) {
                glBindTexture(GL_TEXTURE_2D, tex_->gl_name);
                g_aniso.to_one(tex_->gl_name);
            }
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        if (r.program >= 0) program_on(r.program, &tex_, 1);
        const bool as_is = draws_as_is(r, &tex_, 1);
        if (as_is != (held_ && held_as_is_)) {
            if (as_is) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
        }
        arrays_on();
        const int n = 4 * count_;
        glDrawArrays(GL_QUADS, first_vertex_, n);
        held_ = true;
        held_rec_ = r;
        held_tex_ = tex_;
        held_as_is_ = as_is;
        held_last_ = first_vertex_ + n - 1;
        count_ = 0;
    }

    // Undoes what the last run left set, as each run did after its draw; before anything
    // else draws or the target changes, and at the layer's end.
    void settle() {
        if (!held_) return;
        // The current colour and coordinates the last vertex left, as immediate mode did:
        // a later draw without its own colour takes the current one.
        const LayerVertex& last = g_layer->vertex[held_last_];
        glColor4ub(last.col[0], last.col[1], last.col[2], last.col[3]);
        glTexCoord2f(last.st[0], last.st[1]);
        if (held_as_is_) glEnable(GL_BLEND);
        units_off(held_rec_, &held_tex_, 1);
        if (held_rec_.blend != 0) set_blend(0);
        held_ = false;
    }

    // Sends the layer's built quads (once a layer, before its first run draws).
    void upload(const LayerQuads& q) {
        vertex_base_ = reinterpret_cast<uintptr_t>(q.vertex);
        if (q.vbo) {
            gle.BindBuffer(GL_ARRAY_BUFFER, q.vbo);
            gle.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(LayerVertex) * size_t(4 * q.count)), q.vertex,
                           GL_STREAM_DRAW);
            gle.BindBuffer(GL_ARRAY_BUFFER, 0);
            vertex_base_ = 0;  // offsets into the buffer
        }
    }

    // The arrays off and the buffer unbound at the layer's end (a mesh draw binds its own;
    // an array draw from client memory expects none).
    void end_layer() {
        flush();
        settle();
        if (!arrays_) return;
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, 0);
        arrays_ = false;
    }

private:
    // Whether the run about to draw may start from the held state: both on unit 0's 2D
    // target with its own filters (a nearest run sets and puts back its texture's filter).
    bool follows_held() const {
        const auto plain = [](const SprDraw& d, const Texture* t) {
            return !(d.flags & SPR_NEAREST) && (!t->target || t->target == GL_TEXTURE_2D);
        };
        return plain(held_rec_, held_tex_) && plain(first_, tex_);
    }

    // The arrays stay on from the layer's first run to its end: the quads drawn alone between
    // runs are immediate mode, which reads none of them.
    void arrays_on() {
        if (arrays_) return;
        if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, g_layer->vbo);
        if (gle.ClientActiveTexture) gle.ClientActiveTexture(GL_TEXTURE0);
        constexpr GLsizei kStride = sizeof(LayerVertex);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        auto at = [this](size_t field) { return reinterpret_cast<const void*>(vertex_base_ + field); };
        glVertexPointer(3, GL_FLOAT, kStride, at(offsetof(LayerVertex, pos)));
        glTexCoordPointer(2, GL_FLOAT, kStride, at(offsetof(LayerVertex, st)));
        glColorPointer(4, GL_UNSIGNED_BYTE, kStride, at(offsetof(LayerVertex, col)));
        arrays_ = true;
    }

    // A run draws at most this many quads, as before the layer's single upload: the driver
    // takes a draw holding a quad across the target's edge through its clipping path, whose
    // pixels are a step apart from the plain path's, so the same pictures need the same draws.
    static constexpr int kMaxRun = 256;
    int count_ = 0;
    int first_vertex_ = 0;
    SprDraw first_{};
    const Texture* tex_ = nullptr;
    uintptr_t vertex_base_ = 0;  // the store's client address, or 0 for offsets into the buffer
    // The last run's state, still set (see flush).
    bool held_ = false;
    SprDraw held_rec_{};
    const Texture* held_tex_ = nullptr;
    bool held_as_is_ = false;
    int held_last_ = 0;
    bool arrays_ = false;
};

void draw_bar(const SprDraw& r, int kind) {
    if ((r.color >> 24) == 0) return;
    const float w = r.scale[0], h = r.scale[1];
    const float head = std::cos(15.f * 3.14159265f / 180.f) * h * 10.f;
    const float half = std::sin(15.f * 3.14159265f / 180.f) * h * 10.f;
    const bool at_start = kind == SPR_KIND_ARROW_START || kind == SPR_KIND_ARROW_BOTH;
    const bool at_end = kind == SPR_KIND_ARROW_END || kind == SPR_KIND_ARROW_BOTH;
    const float x0 = at_start ? head : 0.f, x1 = at_end ? w - head : w;
    set_color(r.color);
    set_blend(r.blend);
    glPushMatrix();
    glTranslatef(r.pos[0], r.pos[1], r.pos[2]);
    glRotatef(r.rot[2] * 180.f / 3.14159265f, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(x0, -h / 2);
    glVertex2f(x1, -h / 2);
    glVertex2f(x1, h / 2);
    glVertex2f(x0, h / 2);
    glEnd();
    glBegin(GL_TRIANGLES);
    if (at_start) {
        glVertex2f(0, 0);
        glVertex2f(head, -half);
        glVertex2f(head, half);
    }
    if (at_end) {
        glVertex2f(w, 0);
        glVertex2f(w - head, half);
        glVertex2f(w - head, -half);
    }
    glEnd();
    glPopMatrix();
    if (r.blend != 0) set_blend(0);
}

void draw_rect(const SprDraw& r) {
    if ((r.color >> 24) == 0) return;
    set_color(r.color);
    glPushMatrix();
    glTranslatef(r.pos[0], r.pos[1], r.pos[2]);
    glRotatef(r.rot[2] * 180.f / 3.14159265f, 0, 0, 1);
    glLineWidth(r.scale[0] > 0 ? r.scale[0] : 1.f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.u0, r.v0);
    glVertex2f(r.u1, r.v0);
    glVertex2f(r.u1, r.v1);
    glVertex2f(r.u0, r.v1);
    glEnd();
    glLineWidth(1.f);
    glPopMatrix();
}

void draw_triangle(const SprDraw& r) {
    const float p[3][2] = {{r.pos[0], r.pos[1]}, {r.pivot[0], r.pivot[1]}, {r.rot[0], r.rot[1]}};
    if (r.color2 >> 24) {
        set_color(r.color2);
        glBegin(GL_TRIANGLES);
        for (const auto& v : p) glVertex2f(v[0], v[1]);
        glEnd();
    }
    if ((r.color >> 24) && std::fabs(r.scale[0]) >= 1e-5f) {
        set_color(r.color);
        glLineWidth(std::fabs(r.scale[0]));
        glBegin(GL_LINE_LOOP);
        for (const auto& v : p) glVertex2f(v[0], v[1]);
        glEnd();
        glLineWidth(1.f);
    }
}

// The untextured shapes draw fixed function: a sprite program a quad before them left bound
// would colour them from that quad's texture.
void draw_node(const SprNode& n) {
    switch (n.kind) {
    case SPR_KIND_QUAD: draw_quad(n.rec); break;
    case SPR_KIND_BAR:
    case SPR_KIND_ARROW_START:
    case SPR_KIND_ARROW_END:
    case SPR_KIND_ARROW_BOTH:
        program_off();
        draw_bar(n.rec, n.kind);
        break;
    case SPR_KIND_RECT:
        program_off();
        draw_rect(n.rec);
        break;
    case SPR_KIND_TRIANGLE:
        program_off();
        draw_triangle(n.rec);
        break;
    default: break;  // chained textures are drawn with their quad
    }
}

const int kLayerLists[3][2] = {{5, 15}, {0, 4}, {16, 31}};

// Back from a mask target to the pass's target and its projection.
void leave_mask(RenderTarget* start) {
    rt_set_current(start);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
}  // namespace

bool spr_programs_create() {
    bool all = true;
    for (int i = 0; i < SPR_PROGRAMS; ++i) {
        g_programs[i] = 0;
        if (!kSprProgramTexts[i]) continue;
        if (!program_compile(&g_programs[i], GL_FRAGMENT_PROGRAM_ARB, kSprProgramTexts[i])) {
            log_print(3, "spr : sprite program %d did not compile; it draws fixed function\n", i);
            g_programs[i] = 0;
            all = false;
        }
    }
    return all;
}

void spr_programs_delete() {
    layer_quads_free();
    for (GLuint& p : g_programs) {
        if (p && gle.DeleteProgramsARB) gle.DeleteProgramsARB(1, &p);
        p = 0;
    }
}

uint32_t spr_program_name(int index, bool vertex) {
    if (vertex || index < 0 || index >= SPR_PROGRAMS) return 0;
    return g_programs[index];
}

void spr_render_gl(const SprDraw* r) {
    if (!r) return;
    draw_quad(*r);
    program_off();
    g_aniso.restore_all();
}

bool spr_quad_build(const SprDraw* r, float corners[4][3], float st[4][2]) {
    const Texture* t = r ? texture_of(*r) : nullptr;
    if (!t) return false;
    const Rect q = rect_of(*r, t);
    corners_of(*r, q, corners);
    coords(*r, *r, t, corners, false, st);
    return true;
}

// Calls `visit(node index, node)` for each node the layer draws, in drawing order.
template <class Visit>
void for_each_layer_node(const SprHalf& h, int layer, int row, Visit visit) {
    for (int list = kLayerLists[layer][0]; list <= kLayerLists[layer][1]; ++list)
        for (int i = h.head[list]; i >= 0 && i < SPR_NODES; i = h.nodes[i].next)
            if (h.nodes[i].row == row) visit(i, h.nodes[i]);
}

void spr_render_layer(int layer) {
    if (layer < 0 || layer > 2) return;
    SprHalf& h = spr_half(true);
    const int row = screen_current_row();
    LayerQuads& quads = layer_quads();
    static QuadRun run;  // the render thread's only
    // Every quad that may join a run is built first, so the layer's vertices go up at once.
    quads.count = 0;
    for_each_layer_node(h, layer, row, [&](int i, const SprNode& n) {
        const Texture* t = n.kind == SPR_KIND_QUAD ? texture_of(n.rec) : nullptr;
        quads.tex[i] = t;
        quads.first[i] = -1;
        if (!QuadRun::runnable(n.rec, t)) return;
        quads.first[i] = 4 * quads.count;
        build_quad(n.rec, t, &quads.vertex[4 * quads.count++]);
    });
    if (quads.count > 0) run.upload(quads);
    RenderTarget* start = rt_current();
    RenderTarget* masks[2] = {rt_get(RT_COMP_SPRITE0), rt_get(RT_COMP_SPRITE1)};
    RenderTarget* bound = nullptr;
    // Each mask target is cleared the first time it is bound in this pass: a target left
    // uncleared would show last frame's (or never-written) pixels through the mattes.
    bool mask_cleared[2] = {false, false};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    set_blend(0);
    glColor4f(1, 1, 1, 1);
    g_active_program = 0;
    for_each_layer_node(h, layer, row, [&](int i, const SprNode& n) {
        const Texture* t = quads.tex[i];
        // Whether a large quad leaves out its clear parts is judged here, in the state it
        // draws in; such a quad draws alone and its built vertices go unused.
        const bool joins = quads.first[i] >= 0 && !trims(n.rec, t);
        if (!joins || !run.continues(n.rec, t)) run.flush();
        if (!joins) run.settle();
        const int tgt = n.rec.target;
        if (tgt == 1 || tgt == 2) {
            RenderTarget* m = masks[tgt - 1];
            if (m && bound != m) {
                run.settle();
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                rt_set_current(m);
                // The mask targets draw through the 2D camera whatever the pass's own;
                // the pass's projection is kept for the return to its target.
                glMatrixMode(GL_PROJECTION);
                if (!bound) glPushMatrix();
                if (gle.LoadTransposeMatrixf) gle.LoadTransposeMatrixf(spr_matrix_2d());
                glMatrixMode(GL_MODELVIEW);
                bound = m;
                if (!mask_cleared[tgt - 1]) {
                    glClearColor(0, 0, 0, 0);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    mask_cleared[tgt - 1] = true;
                }
            }
        } else if (bound) {
            run.settle();
            leave_mask(start);
            bound = nullptr;
        }
        if (joins) run.add(n.rec, t, quads.first[i]);
        else draw_node(n);
    });
    run.end_layer();
    program_off();
    g_aniso.restore_all();
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    if (bound) leave_mask(start);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
