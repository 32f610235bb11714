// The deferred light pass (render thread): the scene pass draws into the four targets of
// the light frame buffer (with the scene target's depth), then the scene's colour is put
// back into the scene target and each visible point light adds its light over a
// screen-space quad, from the G-buffer's depth, normal and surface colour.
//
// Our G-buffer: target 0 the scene's colour as the forward path lit it, target 1 the eye
// normal (x, y as n * 0.5 + 0.5), target 2 the surface colour for added lights (0: none),
// target 3 unused (cleared to (1, 1, 1, 0)).
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "model/objdraw.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "render/target.h"
#include "stage/scnlight.h"

namespace {

// The scene's colour, unlit by this pass (the main light was applied by the forward path);
// where nothing was drawn (alpha still the clear's 0) the target keeps what it had, such
// as the sky drawn before the scene pass.
const char* const kComposite =
    "!!ARBfp1.0\n"
    "TEMP c, t;\n"
    "TEX c, fragment.position, texture[0], RECT;\n"
    "SUB t.x, c.w, 0.00001;\n"
    "KIL t.x;\n"
    "MOV result.color, c;\n"
    "END\n";

// A point light: the position from the depth (unit 15) along the view ray (texcoord 0),
// d = A / distance + B with (A, B) in local 0; the normal from unit 1, the surface colour
// from unit 2; attenuation saturate(distance x -k + radius x k) from env 17, the light's
// view position in env 16 and its colour in GL light 1.
const char* const kPoint =
    "!!ARBfp1.0\n"
    "PARAM lp = program.env[16];\n"
    "PARAM at = program.env[17];\n"
    "PARAM ab = program.local[0];\n"
    "PARAM lc = state.light[1].diffuse;\n"
    "TEMP d, p, n, l, t, c;\n"
    "TEX d, fragment.position, texture[15], RECT;\n"
    "ADD t.x, d.x, -ab.y;\n"
    "RCP t.x, t.x;\n"
    "MUL t.x, t.x, ab.x;\n"
    "MUL p.xyz, fragment.texcoord[0], t.x;\n"
    "TEX n, fragment.position, texture[1], RECT;\n"
    "MAD n.xy, n, 2.0, -1.0;\n"
    "MUL t.y, n.x, n.x;\n"
    "MAD t.y, n.y, n.y, t.y;\n"
    "ADD t.y, 1.0, -t.y;\n"
    "MAX t.y, t.y, 0.000001;\n"
    "RSQ t.y, t.y;\n"
    "RCP n.z, t.y;\n"
    "SUB l.xyz, lp, p;\n"
    "DP3 l.w, l, l;\n"
    "RSQ t.z, l.w;\n"
    "MUL l.xyz, l, t.z;\n"
    "RCP t.w, t.z;\n"
    "MAD_SAT t.w, t.w, at.y, at.z;\n"
    "DP3_SAT t.x, n, l;\n"
    "MUL t.x, t.x, t.w;\n"
    "TEX c, fragment.position, texture[2], RECT;\n"
    "MUL c.xyz, c, lc;\n"
    "MUL result.color.xyz, c, t.x;\n"
    "MOV result.color.w, 0.0;\n"
    "END\n";

struct PassState {
    bool compiled = false;
    uint32_t composite = 0, point = 0;
    bool gbuffer_active = false;
    RenderTarget* previous = nullptr;
    bool debug_view = false;
};
PassState g;

void compile() {
    if (g.compiled) return;
    g.compiled = true;
    program_compile(&g.composite, GL_FRAGMENT_PROGRAM_ARB, kComposite);
    program_compile(&g.point, GL_FRAGMENT_PROGRAM_ARB, kPoint);
}

RenderTarget* gbuffer() {
    RenderTarget* t = rt_get(RT_MRT);
    return t && t->fb.complete && t->fb.colour_count == 4 ? t : nullptr;
}

void bind_unit(int unit, GLenum target, GLuint name) {
    if (!gle.ActiveTexture) return;
    gle.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(target, name);
}

void to_view(const float* m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

// Type, mode and screen rect of a light the pass can draw; 0 when it cannot.
int light_pass_setup(const LightRecord& l, const LightCamera& cam, float rect[4]) {
    if (!(l.flags & SCNLIGHT_ACTIVE) || (l.flags & SCNLIGHT_CULLED)) return 0;
    light_screen_rect(l, cam, rect);
    switch (l.p.type) {
    case LIGHT_POINT: {
        const float span = l.p.radius - l.p.radius * l.p.inner;
        if (!(l.p.radius > 0) || !(span > 1e-6f)) return 0;
        const float k = 1.0f / span;
        float v[3];
        to_view(cam.view, l.p.position, v);
        program_env_set(true, 16, v[0], v[1], v[2], 0);
        program_env_set(true, 17, 1, -k, l.p.radius * k, 0);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, l.p.diffuse);
        glLightfv(GL_LIGHT1, GL_SPECULAR, l.p.specular);
        return LIGHT_POINT;
    }
    default:
        // Directional, box and spot lights have no program of ours yet: skipped.
        return 0;
    }
}

// One quad over the rect (pixels, y from the bottom) with the view rays on unit 0.
void light_draw_quad(const float rect[4], const LightCamera& cam) {
    const float f = cam.focal > 0 ? cam.focal : 1;
    const float xs[4] = {rect[0], rect[1], rect[1], rect[0]}, ys[4] = {rect[2], rect[2], rect[3], rect[3]};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        const float rx = (xs[k] - cam.width / 2 - cam.offset[0]) / f;
        const float ry = (ys[k] - cam.height / 2 - cam.offset[1]) / f;
        glTexCoord4f(rx, ry, -1, 1);  // unit 0
        glVertex2f(xs[k], ys[k]);
    }
    glEnd();
}

}  // namespace

bool light_gbuffer_active() { return g.gbuffer_active; }

void light_gbuffer_begin() {
    RenderTarget* gb = gbuffer();
    if (!gb || g.gbuffer_active || !gle.DrawBuffers) return;
    // Only over a scene target (its depth is shared) and when lights are to be added:
    // otherwise the scene goes straight into its target.
    RenderTarget* scene = rt_current();
    if (!scene || !scene->fb.depth_texture || scene->fb.width != gb->fb.width || scene->fb.height != gb->fb.height) return;
    if (light_frame_list_render().count == 0) return;
    g.previous = scene;
    fbuffer_begin(&gb->fb);
    fbuffer_share_depth(&gb->fb, &scene->fb);
    static const GLenum kBuffers[4] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_COLOR_ATTACHMENT2_EXT,
                                       GL_COLOR_ATTACHMENT3_EXT};
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    float clear[4];
    render_get_clear_color(clear);
    const float values[4][4] = {{clear[0], clear[1], clear[2], 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}};
    float saved[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
    for (int i = 0; i < 4; ++i) {
        glDrawBuffer(kBuffers[i]);
        glClearColor(values[i][0], values[i][1], values[i][2], values[i][3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(saved[0], saved[1], saved[2], saved[3]);
    gle.DrawBuffers(4, kBuffers);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    g.gbuffer_active = true;
}

void light_pass() {
    if (!g.gbuffer_active) return;
    g.gbuffer_active = false;
    RenderTarget* gb = gbuffer();
    RenderTarget* scene = g.previous;
    // Back to the previous target (its own depth was what the G-buffer borrowed).
    if (gle.DrawBuffers) {
        const GLenum first = GL_COLOR_ATTACHMENT0_EXT;
        gle.DrawBuffers(1, &first);
    }
    if (scene) fbuffer_begin(&scene->fb);
    if (!gb || !scene) return;
    compile();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    const GLenum rect_target = GLenum(gb->fb.texture_target);
    for (int i = 0; i < 4; ++i) bind_unit(i, rect_target, gb->fb.colour_textures[i]);
    bind_unit(15, GLenum(scene->fb.depth_target), scene->fb.depth_texture);
    glTexParameteri(GLenum(scene->fb.depth_target), GL_TEXTURE_COMPARE_MODE, GL_NONE);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    const LightCamera& cam = light_camera();
    const float w = cam.width > 0 ? cam.width : screen_width(), h = cam.height > 0 ? cam.height : screen_height();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    // Main light: the scene's colour, no blending, over the whole screen.
    if (g.composite && gle.BindProgramARB) {
        glDisable(GL_BLEND);
        gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, g.composite);
        const float all[4] = {0, w, 0, h};
        light_draw_quad(all, cam);
    }
    // Other lights add.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    if (gle.BlendEquation) gle.BlendEquation(GL_FUNC_ADD);
    const LightFrameList& list = light_frame_list_render();
    int bound = 0;
    for (uint32_t k = 0; k < list.count && k < 120; ++k) {
        const LightRecord* l = light_get_render(list.index[k]);
        float rect[4];
        const int type = l ? light_pass_setup(*l, cam, rect) : 0;
        if (!type) continue;
        const uint32_t program = type == LIGHT_POINT ? g.point : 0;
        if (!program) continue;
        if (bound != type && gle.BindProgramARB) {
            gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
            bound = type;
        }
        if (gle.ProgramLocalParameter4fvARB) {
            const float ab[4] = {cam.depth_a, cam.depth_b, 0, 0};
            gle.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, ab);
        }
        light_draw_quad(rect, cam);
    }
    if (gle.BindProgramARB) gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    for (int i : {0, 1, 2, 3}) bind_unit(i, rect_target, 0);
    bind_unit(15, GLenum(scene->fb.depth_target), 0);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void light_debug_view_enable(bool on) { g.debug_view = on; }

void light_debug_view() {
    RenderTarget* gb = gbuffer();
    if (!g.debug_view || !gb) return;
    const float w = screen_width(), h = screen_height();
    const float sw = w / 6, sh = h / 6;
    const GLenum target = GLenum(gb->fb.texture_target);
    const bool rect = target == GL_TEXTURE_RECTANGLE_ARB;
    const float tw = rect ? float(gb->fb.width) : 1.f, th = rect ? float(gb->fb.height) : 1.f;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    glEnable(target);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Targets 0..3 from the top of the right edge down.
    for (int i = 0; i < 4; ++i) {
        glBindTexture(target, gb->fb.colour_textures[i]);
        const float x0 = w - sw, x1 = w, y1 = h - sh * float(i), y0 = y1 - sh;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(x0, y0);
        glTexCoord2f(tw, 0);
        glVertex2f(x1, y0);
        glTexCoord2f(tw, th);
        glVertex2f(x1, y1);
        glTexCoord2f(0, th);
        glVertex2f(x0, y1);
        glEnd();
    }
    glBindTexture(target, 0);
    glDisable(target);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
