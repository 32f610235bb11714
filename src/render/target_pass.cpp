// The full-screen pass and the copies between targets.
#include <algorithm>

#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/target.h"

namespace {
// Set once screen_copy_once has taken the copy, which turns further calls into no-ops until
// screen_copy_reset.
bool g_copy_done = false;

// Loads local parameters into the program bound to `target`, so the bind has to come first. The
// list ends at index -1 or after 64 entries; an entry with a null value is skipped and does not
// end it.
void set_params(GLenum target, const ProgramParamEntry* list) {
    if (!list || !gle.ProgramLocalParameter4fvARB) return;
    for (int i = 0; i < 64 && list[i].index != -1; ++i)
        if (list[i].value) gle.ProgramLocalParameter4fvARB(target, GLuint(list[i].index), list[i].value);
}

// Sets how the active unit combines its texture with the result so far, for passes without a
// fragment program. Mode 0 adds the inputs up, mode 1 lays each over the previous by its own
// alpha, and mode 2 adds colours but keeps the alpha of the first. `unit` just tells the first
// input from later ones; the caller selects the unit.
void combine_env(int mode, int unit) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    auto rgb = [](GLenum fn, GLenum s0, GLenum o0, GLenum s1, GLenum o1) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(fn));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GLint(s0));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GLint(o0));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GLint(s1));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GLint(o1));
    };
    auto alpha = [](GLenum fn, GLenum s0, GLenum o0, GLenum s1, GLenum o1) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLint(fn));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GLint(s0));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GLint(o0));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GLint(s1));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GLint(o1));
    };
    const GLenum C = GL_SRC_COLOR, A = GL_SRC_ALPHA;
    const bool first = unit == 0;
    if ((mode == 0 || mode == 1) && first) {
        rgb(GL_MODULATE, GL_TEXTURE, C, GL_PRIMARY_COLOR, C);
        // Mode 0 takes alpha from the texture alone, while mode 1 scales it by the pass colour's
        // alpha as well. GL_REPLACE reads just its first source, so the second pair is filler.
        if (mode == 0) alpha(GL_REPLACE, GL_TEXTURE, A, GL_TEXTURE, A);
        else alpha(GL_MODULATE, GL_TEXTURE, A, GL_PRIMARY_COLOR, A);
    } else if (mode == 0) {
        rgb(GL_ADD, GL_PREVIOUS, C, GL_TEXTURE, C);
        alpha(GL_ADD, GL_PREVIOUS, A, GL_TEXTURE, A);
    } else if (mode == 1) {
        // Interpolation gives texture * a + previous * (1 - a), with the third source as a. A
        // texel of 0.8 with alpha 0.25 over 0.4 becomes 0.2 + 0.3 = 0.5.
        rgb(GL_INTERPOLATE, GL_TEXTURE, C, GL_PREVIOUS, C);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        alpha(GL_INTERPOLATE, GL_TEXTURE, A, GL_PREVIOUS, A);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    } else if (mode == 2 && first) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    } else {
        rgb(GL_ADD, GL_TEXTURE, C, GL_PREVIOUS, C);
        alpha(GL_REPLACE, GL_PREVIOUS, A, GL_PREVIOUS, A);
    }
}

// A unit the fixed-function pipeline has (units above the driver's limit are skipped).
bool fixed_unit(int i) { return i < 4 && i < gl_fixed_texture_units(); }
}  // namespace

// Sets the values for which zero would be wrong: white colour, scale 1, centred anchor, linear
// filter and clamped edges. Flags stay 0, which clears a given target and adds the inputs weighted
// by alpha.
void screen_pass_init(ScreenPass* p) {
    if (!p) return;
    *p = ScreenPass{};
    p->colour = 0xFFFFFFFFu;
    for (ScreenPassInput& in : p->inputs) {
        in.scale_x = in.scale_y = 1.f;
        in.anchor_x = in.anchor_y = 0.5f;
        in.filter = GL_LINEAR;
        in.wrap = GL_CLAMP_TO_EDGE;
    }
}

// Answers left, right, bottom and top in st[0] to st[3], for the corners of a quad that fills the
// whole target. Scaling works backwards: a larger picture means a smaller span of texels across
// the same quad.
void screen_pass_coords(const ScreenPassInput& in, float w, float h, bool normalised, float SW, float SH,
                        float st[4]) {
    float x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (in.flags & 2u) {
        x0 = float(in.x0);
        y0 = float(in.y0);
        x1 = float(in.x1);
        y1 = float(in.y1);
    }
    // The scales are divisors below, so 0 is taken as 1.
    const float sx = in.scale_x != 0.f ? in.scale_x : 1.f, sy = in.scale_y != 0.f ? in.scale_y : 1.f;
    const float ox = in.offset_x, oy = in.offset_y, ax = in.anchor_x, ay = in.anchor_y;
    if (in.flags & 1u) {
        // Anchored mode puts the anchor texel at the offset in screen pixels. With w 256, anchor
        // 0.5, scale 1, offset 512 and a 1024 wide screen, st runs from -384 to 640, so texel 128
        // lands on pixel 512. Values outside the texture fall to the wrap mode, and the source
        // rectangle is not used.
        st[0] = ax * w - ox / sx;
        st[1] = (SW - ((w - ax * w) * sx + ox)) / sx + w;
        // The vertical coordinate falls from bottom to top, the reverse of the other mode, and the
        // offset counts up from the bottom edge.
        st[2] = (1 - ay) * h + oy / sy;
        st[3] = st[2] - SH / sy;
    } else {
        // gx and gy are the texels that zooming pushes out of view, shared between both sides by
        // the anchor. For a 256 wide input at scale 2 and anchor 0.5, gx is 128 and st runs from
        // 64 to 192, the middle half.
        const float gx = (sx - 1) / sx * x1, gy = (sy - 1) / sy * y1;
        st[0] = x0 - ox + ax * gx;
        st[1] = x1 - ox - (1 - ax) * gx;
        st[2] = y0 - oy + ay * gy;
        st[3] = y1 - oy - (1 - ay) * gy;
    }
    // 2D textures take coordinates from 0 to 1, rectangle textures take texels. The zoomed example
    // above becomes 0.25 to 0.75.
    if (normalised) {
        st[0] /= w;
        st[1] /= w;
        st[2] /= h;
        st[3] /= h;
    }
}

// Draws up to eight inputs as one quad over the whole target and answers 0 in every case. A null
// target draws into whatever is bound.
int screen_pass(const ScreenPass* p) {
    if (!p) return 0;
    float W, H;
    if (p->target) {
        if (!p->target->fb.complete) return 0;  // an unusable target draws nothing
        // Binds directly, so rt_current does not change. The pass leaves this target bound when it
        // returns.
        fbuffer_begin(&p->target->fb);
        W = float(p->target->fb.width);
        H = float(p->target->fb.height);
        // Bit 0 keeps the old picture; otherwise the target starts from transparent black, which
        // the blend modes below then build on.
        if (!(p->flags & 1u)) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else if (rt_current()) {
        int w, h;
        rt_target_size(&w, &h);
        W = float(w);
        H = float(h);
    } else {
        W = screen_output_width();
        H = screen_output_height();
    }
    // Covers the enables and the blend state. Texture bindings and environment modes are not part
    // of these groups, so the loop after the quad resets them by hand.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    const int n = std::clamp(p->input_count, 0, 8);
    const bool has_fp = p->fragment_program != 0;
    float st[8][4] = {};
    for (int i = 0; i < n; ++i) {
        const ScreenPassInput& in = p->inputs[i];
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(i));
        const Texture* t = in.texture;
        // A missing texture acts as an unbound 2D one of size 1 x 1, which keeps the divisions in
        // screen_pass_coords away from zero.
        const GLenum target = t ? t->target : GL_TEXTURE_2D;
        if (fixed_unit(i)) glEnable(target);
        glBindTexture(target, t ? t->gl_name : 0);
        const float w = t ? float(t->width) : 1.f, h = t ? float(t->height) : 1.f;
        // Anchored inputs are measured against the logical screen, not W and H, so a half-size
        // target shows the same layout, just smaller.
        screen_pass_coords(in, w, h, target == GL_TEXTURE_2D, screen_width(), screen_height(), st[i]);
        if (fixed_unit(i) && !has_fp) combine_env(p->combine_mode, i);
        // Wrap and filter belong to the texture object and stay in force after the pass. Other
        // users of the same texture see them until they set their own.
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(in.wrap));
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(in.wrap));
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(in.filter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(in.filter));
    }
    // The first matching bit wins: 1 turns blending off, 2 is ordinary alpha, 3 adds, 4 mixes by
    // constant_alpha. With none of them the input is added weighted by its alpha.
    if (p->flags & 2u) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        if (p->flags & 4u) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else if (p->flags & 8u) glBlendFunc(GL_ONE, GL_ONE);
        else if ((p->flags & 16u) && gle.BlendColor && gle.BlendFuncSeparate) {
            gle.BlendColor(0, 0, 0, p->constant_alpha);
            // Mixes colour by the constant and takes alpha straight from the source. At
            // constant_alpha 0.25 the result is a quarter source and three quarters target.
            gle.BlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ZERO);
        } else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    if (p->vertex_program && gle.BindProgramARB) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, p->vertex_program);
        // Parameters go to the bound program, so this has to follow the bind.
        set_params(GL_VERTEX_PROGRAM_ARB, p->vertex_params);
    }
    if (has_fp && gle.BindProgramARB) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, p->fragment_program);
        set_params(GL_FRAGMENT_PROGRAM_ARB, p->fragment_params);
    }
    // One unit is one pixel of the target, with the origin at the bottom left. Attribute groups do
    // not save matrices, hence the separate push and pop on both stacks.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const uint32_t c = p->colour;
    // The casts keep the low byte of each shift: 0x80FF4020 gives red 0xFF, green 0x40, blue 0x20
    // and alpha 0x80.
    glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
    static const int kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // (left/right, bottom/top)
    glBegin(GL_QUADS);
    for (const auto& k : kCorner) {
        for (int i = 0; i < n; ++i) {
            const float s = k[0] ? st[i][1] : st[i][0], t = k[1] ? st[i][3] : st[i][2];
            // Without multitexture calls just the first input gets coordinates.
            if (gle.MultiTexCoord2f) gle.MultiTexCoord2f(GL_TEXTURE0 + GLenum(i), s, t);
            else if (i == 0) glTexCoord2f(s, t);
        }
        glVertex2f(k[0] ? W : 0.f, k[1] ? H : 0.f);
    }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    for (int i = 0; i < n; ++i) {
        if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0 + GLenum(i));
        const GLenum target = p->inputs[i].texture ? p->inputs[i].texture->target : GL_TEXTURE_2D;
        if (fixed_unit(i)) {
            // GL_MODULATE is GL's own default, which other fixed-function drawing can expect to
            // find.
            if (!has_fp) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(target);
        }
        glBindTexture(target, 0);
    }
    // The loop ends on the last input's unit; texture calls elsewhere act on the active unit, so
    // unit 0 is selected again.
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    if (gle.BindProgramARB) {
        if (p->vertex_program) gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        if (has_fp) gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    }
    glPopAttrib();
    return 0;
}

// With no fragment program the pass uses combine mode 0 with white, which multiplies colour by 1
// and passes alpha through, so the texture arrives unchanged apart from being stretched to the
// target.
void screen_pass_copy(RenderTarget* target, const Texture* texture) {
    screen_pass_program(target, texture, 0, nullptr);
}

void screen_pass_program(RenderTarget* target, const Texture* texture, uint32_t fp, const ProgramParamEntry* params) {
    ScreenPass p;
    screen_pass_init(&p);
    p.target = target;
    // Bit 1 alone: no blending, and a given target is cleared first.
    p.flags = 2u;
    p.input_count = 1;
    p.inputs[0].texture = texture;
    p.fragment_program = fp;
    p.fragment_params = params;
    screen_pass(&p);
}

namespace {
// Stretches the whole of `t` over W x H pixels with its first row at the bottom. It sets no
// texture, program or blend state, so the caller has to do that before and undo it after. A 256 x
// 256 rectangle texture gets coordinates up to 256, a 2D one up to 1.
void draw_quad(const Texture* t, float W, float H) {
    const bool rect = t->target == GL_TEXTURE_RECTANGLE_ARB;
    const float s1 = rect ? float(t->width) : 1.f, t1 = rect ? float(t->height) : 1.f;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(0, t1); glVertex2f(0, H);
    glTexCoord2f(s1, t1); glVertex2f(W, H);
    glTexCoord2f(s1, 0); glVertex2f(W, 0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// While a target is current this answers the size of the last buffer bound, which may be a
// different one. copy_screen_by_draw depends on that.
void current_size(float* W, float* H) {
    if (rt_current()) {
        int w, h;
        rt_target_size(&w, &h);
        *W = float(w);
        *H = float(h);
    } else {
        *W = screen_output_width();
        *H = screen_output_height();
    }
}

// A 0 leaves that stage as it is, so a program which failed to compile falls back to fixed
// function.
void bind_programs(uint32_t vp, uint32_t fp) {
    if (!gle.BindProgramARB) return;
    if (vp) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, vp);
    }
    if (fp) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fp);
    }
}
}  // namespace

// Copies a texture's values into the depth buffer of the bound target by drawing it with colour
// writes off.
void rt_write_depth(const Texture* t, bool max_flag) {
    if (!t || !t->gl_name) return;
    float W, H;
    current_size(&W, &H);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth is written only while the depth test is enabled, so the test stays on and is told to
    // pass everywhere.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    glBindTexture(t->target, t->gl_name);
    // Blending neighbouring depths would invent surfaces between near and far ones, so texels are
    // read one to one. The linear filter set after the draw is what make_texture gives new
    // targets.
    glTexParameteri(t->target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(t->target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const bool rect = t->target == GL_TEXTURE_RECTANGLE_ARB;
    const uint32_t vp = rt_program(max_flag ? 5 : 8);
    // A rectangle texture takes program 2 with max_flag and 1 without; a 2D texture uses program 0
    // either way.
    const uint32_t fp = rt_program(rect ? (max_flag ? 2 : 1) : 0);
    bind_programs(vp, fp);
    // Local parameters go to the bound program, so this is skipped when the vertex program is
    // missing.
    if (max_flag && vp && gle.ProgramLocalParameter4fvARB) {
        const float d[4] = {1.1f, 0, 0, 0};
        gle.ProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 0, d);
    }
    draw_quad(t, W, H);
    glTexParameteri(t->target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(t->target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(t->target, 0);
    if (gle.BindProgramARB) {
        gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    }
    glPopAttrib();
}

// Draws a target's texture over the whole of the bound one. write_alpha off protects the alpha
// already there.
void rt_copy_texture(const RenderTarget* rt, int blend_mode, bool write_alpha) {
    if (!rt || !rt->tex.gl_name) return;
    const Texture* t = &rt->tex;
    float W, H;
    current_size(&W, &H);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    if (blend_mode == 0) {
        glDisable(GL_BLEND);
    } else if (gle.BlendFuncSeparate) {
        glEnable(GL_BLEND);
        // Take source 0.3 with alpha 0.5 over 0.4 with alpha 0.8. Mode 1 gives colour 0.3 + 0.4 *
        // 0.5 = 0.5 and alpha 0.8 * 0.5 = 0.4. Other non-zero modes give colour 0.7 and alpha 0.5
        // + 0.8 * 0.5 = 0.9.
        if (blend_mode == 1) gle.BlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA);
        else gle.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, write_alpha ? GL_TRUE : GL_FALSE);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    // Rectangle textures go through program 9. A 2D texture, or a missing program, uses the fixed
    // pipeline instead, which needs its texture target enabled.
    const uint32_t fp = t->target == GL_TEXTURE_RECTANGLE_ARB ? rt_program(9) : 0;
    if (!fp) {
        glEnable(t->target);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glBindTexture(t->target, t->gl_name);
    bind_programs(0, fp);
    draw_quad(t, W, H);
    glBindTexture(t->target, 0);
    if (!fp) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (fp && gle.BindProgramARB) gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    glPopAttrib();
}

namespace {
bool g_copy_stale = false;  // a filter pass left the copy untaken
bool g_copy_read = false;   // a reader has bound the copy, last in frame g_copy_read_frame
uint32_t g_copy_read_frame = 0;

// Reads the bound framebuffer back into the ACCUM_640X480 texture from the bottom left corner. It
// works for the window too, which has no texture to draw from.
void copy_screen() {
    const RenderTarget* acc = rt_get(RT_ACCUM_640X480);
    if (!acc) return;
    glBindTexture(acc->tex.target, acc->tex.gl_name);
    glCopyTexSubImage2D(acc->tex.target, 0, 0, 0, 0, 0, acc->tex.width, acc->tex.height);
    glBindTexture(acc->tex.target, 0);
}
}  // namespace

// Copies whatever is bound at the first call after a reset. If the copy's target does not exist,
// nothing is marked done and a later call tries again.
void screen_copy_once() {
    if (g_copy_done) return;
    if (!rt_get(RT_ACCUM_640X480)) return;
    copy_screen();
    g_copy_done = true;
    g_copy_stale = false;
}

void screen_copy_reset() { g_copy_done = false; }

namespace {
// The bound target's picture into the screen copy by a draw, texel for pixel and every
// channel: the same bytes as the read-back, copied by a software rasteriser's own threads,
// where the read-back is a copy on this thread once every draw before it is finished.
// False (nothing drawn) when the bound target cannot be drawn from that way.
bool copy_screen_by_draw() {
    RenderTarget* src = rt_current();
    RenderTarget* acc = rt_get(RT_ACCUM_640X480);
    // The same target as source and destination would sample the texture being drawn to, so that
    // case goes back to the caller as false.
    if (!src || !acc || src == acc || !src->tex.gl_name || !src->fb.complete || !acc->fb.complete) return false;
    // Texel for pixel holds only at equal sizes; any stretch would change the picture.
    if (src->fb.width != acc->fb.width || src->fb.height != acc->fb.height) return false;
    const GLenum target = src->tex.target;
    // Filters are stored in the source texture, so they are saved here and put back after the
    // draw. Nearest sampling in between keeps the bytes exact.
    GLint min_filter = GL_LINEAR, mag_filter = GL_LINEAR;
    glBindTexture(target, src->tex.gl_name);
    glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &mag_filter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(target, 0);
    // Bound directly so that rt_current still names the source. current_size inside
    // rt_copy_texture then picks up the copy's size from this bind.
    fbuffer_begin(&acc->fb);
    rt_copy_texture(src, 0, true);
    // Gives the caller back its target, along with the size and viewport that go with it.
    fbuffer_begin(&src->fb);
    glBindTexture(target, src->tex.gl_name);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag_filter);
    glBindTexture(target, 0);
    return true;
}
}  // namespace

// Takes a fresh copy at each call, whatever screen_copy_once did before. The read-back steps in
// when the draw is refused, for example with the window bound.
void screen_copy_keep() {
    if (!copy_screen_by_draw()) copy_screen();
    g_copy_stale = false;
}

// Kept while a reader bound the copy in this frame or the last one.
void screen_copy_keep_if_read() {
    // A reader last seen in frame 41 keeps the copy alive in a filter pass of frame 42 (difference
    // 1) but not of frame 43. g_copy_read stops the initial frame number 0 from counting as a
    // read.
    if (g_copy_read && render_thread_frames() - g_copy_read_frame <= 1) {
        screen_copy_keep();
        return;
    }
    g_copy_stale = true;
}

// To be called before the reader binds the copy: taking a copy here uses the texture binding and
// leaves it at 0. The recorded frame makes the next filter pass keep the copy ahead of time.
void screen_copy_note_read() {
    if (g_copy_stale) screen_copy_once();
    g_copy_read = true;
    g_copy_read_frame = render_thread_frames();
}
