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
#include <string>

#include "base/log.h"
#include "render/objdraw.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "render/target.h"
#include "render/scnlight.h"
#include "render/spr.h"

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

// The light programs, one per (type, mode), put together from pieces. Every program finds
// the position from the depth (unit 15) along the view ray (texcoord 0), d = A / distance + B
// with (A, B) in local 0; the normal from unit 1, the surface colour from unit 2 times GL
// light 1's diffuse colour. Then per type:
//   point: attenuation saturate(distance x -k + radius x k) from env 17, Lambert toward the
//     light's view position in env 16;
//   directional: Lambert toward the view direction in env 18 (toward the light);
//   box: the light shines along the axis of env 18 from the plane through its position;
//     with the side and up planes in env 16 and 28, it lights the block within the radius
//     across (|side|, |up| below the radius, 1 / radius in env 17.w) and fades along the
//     axis as a point light does with distance;
//   spot: as the box, but across the cone side / along, up / along below 1 (a right-angled
//     cone), its last quarter fading out.
// Modes 1 and 2 then modulate the colour by the record's two projection textures (units 8
// and 9, tiled over the light's quad by texcoords 1 and 2).
const char* const kHead =
    "!!ARBfp1.0\n"
    "PARAM ab = program.local[0];\n"
    "PARAM lc = state.light[1].diffuse;\n"
    "PARAM at = program.env[17];\n"
    "TEMP d, p, n, l, t, c, u, e;\n"
    "TEX d, fragment.position, texture[15], RECT;\n"
    "ADD t.x, d.x, -ab.y;\n"
    "RCP t.x, t.x;\n"
    "MUL t.x, t.x, ab.x;\n"
    "MUL p.xyz, fragment.texcoord[0], t.x;\n"
    "MOV p.w, 1.0;\n"
    "TEX n, fragment.position, texture[1], RECT;\n"
    "MAD n.xy, n, 2.0, -1.0;\n"
    "MUL t.y, n.x, n.x;\n"
    "MAD t.y, n.y, n.y, t.y;\n"
    "ADD t.y, 1.0, -t.y;\n"
    "MAX t.y, t.y, 0.000001;\n"
    "RSQ t.y, t.y;\n"
    "RCP n.z, t.y;\n"
    "TEX c, fragment.position, texture[2], RECT;\n"
    "MUL c.xyz, c, lc;\n";

// Each body leaves the light's strength in t.x.
const char* const kPointBody =
    "PARAM lp = program.env[16];\n"
    "SUB l.xyz, lp, p;\n"
    "DP3 l.w, l, l;\n"
    "RSQ t.z, l.w;\n"
    "MUL l.xyz, l, t.z;\n"
    "RCP t.w, t.z;\n"
    "MAD_SAT t.w, t.w, at.y, at.z;\n"
    "DP3_SAT t.x, n, l;\n"
    "MUL t.x, t.x, t.w;\n";

const char* const kDirectionalBody =
    "PARAM ld = program.env[18];\n"
    "DP3_SAT t.x, n, ld;\n";

// Side, up and along coordinates in u; the fade along the axis (zero behind the light) in t.w.
const char* const kFrameBody =
    "PARAM ax = program.env[16];\n"
    "PARAM az = program.env[18];\n"
    "PARAM ay = program.env[28];\n"
    "DP4 u.x, ax, p;\n"
    "DP4 u.y, ay, p;\n"
    "DP4 u.z, az, p;\n"
    "MAD_SAT t.w, u.z, at.y, at.z;\n"
    "SGE t.z, u.z, 0.0;\n"
    "MUL t.w, t.w, t.z;\n";

const char* const kBoxBody =
    "MUL u.xy, u, at.w;\n"
    "ABS t.xy, u;\n"
    "SGE t.xy, 1.0, t;\n"
    "MUL t.w, t.w, t.x;\n"
    "MUL t.w, t.w, t.y;\n"
    "DP3_SAT t.x, n, -az;\n"
    "MUL t.x, t.x, t.w;\n";

const char* const kSpotBody =
    "MAX t.z, u.z, 0.0001;\n"
    "RCP t.z, t.z;\n"
    "MUL u.xy, u, t.z;\n"
    "MUL t.x, u.x, u.x;\n"
    "MAD t.x, u.y, u.y, t.x;\n"
    "MAX t.x, t.x, 0.00000001;\n"
    "RSQ t.y, t.x;\n"
    "MUL t.x, t.x, t.y;\n"
    "MAD_SAT t.x, t.x, -4.0, 4.0;\n"
    "MUL t.w, t.w, t.x;\n"
    "DP3_SAT t.x, n, -az;\n"
    "MUL t.x, t.x, t.w;\n";

const char* const kProjected =
    "TEX e, fragment.texcoord[1], texture[8], 2D;\n"
    "MUL c.xyz, c, e;\n"
    "TEX e, fragment.texcoord[2], texture[9], 2D;\n"
    "MUL c.xyz, c, e;\n";

const char* const kTail =
    "MUL result.color.xyz, c, t.x;\n"
    "MOV result.color.w, 0.0;\n"
    "END\n";

std::string light_program_text(int type, int mode) {
    std::string s = kHead;
    switch (type) {
    case LIGHT_POINT: s += kPointBody; break;
    case LIGHT_DIRECTIONAL: s += kDirectionalBody; break;
    case LIGHT_BOX: s += std::string(kFrameBody) + kBoxBody; break;
    case LIGHT_SPOT: s += std::string(kFrameBody) + kSpotBody; break;
    default: return {};
    }
    if (mode == 1 || mode == 2) s += kProjected;
    else if (mode != 0) return {};
    return s + kTail;
}

// The projection-texture table: per light type, the records of modes 1 and 2.
LightProjection g_projection[LIGHT_PROJECTION_TYPES][LIGHT_PROJECTION_RECORDS] = {};
bool g_projection_ready = false;  // the table's ids were set to none
bool g_projection_resolved = false;

void projection_defaults() {
    if (g_projection_ready) return;
    g_projection_ready = true;
    for (auto& type : g_projection)
        for (LightProjection& r : type) {
            r.sprite[0] = r.sprite[1] = -1;
            r.gl_name[0] = r.gl_name[1] = 0;
            r.scale[0] = r.scale[1] = 1;
        }
}

struct PassState {
    bool compiled = false;
    uint32_t composite = 0;
    uint32_t programs[6][4] = {};  // per type and mode; 0 = none
    bool tried[6][4] = {};
    GLuint white = 0;  // stands for an absent projection texture
    bool gbuffer_active = false;
    RenderTarget* previous = nullptr;
    bool debug_view = false;
};
PassState g;

void compile() {
    if (g.compiled) return;
    g.compiled = true;
    program_compile(&g.composite, GL_FRAGMENT_PROGRAM_ARB, kComposite);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
}

uint32_t light_program(int type, int mode) {
    if (type < 0 || type > 5 || mode < 0 || mode > 3) return 0;
    if (!g.tried[type][mode]) {
        g.tried[type][mode] = true;
        const std::string text = light_program_text(type, mode);
        if (!text.empty() && !program_compile(&g.programs[type][mode], GL_FRAGMENT_PROGRAM_ARB, text.c_str())) {
            log_print(2, "light pass: the program of light type %d mode %d does not compile\n", type, mode);
            g.programs[type][mode] = 0;
        }
    }
    return g.programs[type][mode];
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

void to_view_dir(const float* m, const float d[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * d[0] + m[4 * r + 1] * d[1] + m[4 * r + 2] * d[2];
}

bool normalise(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 1e-6f)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= len;
    return true;
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Type and screen rect of a light the pass can draw (its mode in *mode); 0 when it cannot.
int light_pass_setup(const LightRecord& l, const LightCamera& cam, float rect[4], int* mode) {
    if (!(l.flags & SCNLIGHT_ACTIVE) || (l.flags & SCNLIGHT_CULLED)) return 0;
    *mode = int((l.flags >> 20) & 3u);
    light_screen_rect(l, cam, rect);
    const int type = l.p.type;
    if (type != LIGHT_POINT && type != LIGHT_DIRECTIONAL && type != LIGHT_BOX && type != LIGHT_SPOT) return 0;
    // Every kind takes its colour from GL light 1 (the directional one too, so that it
    // never adds the colour of the light before it).
    glLightfv(GL_LIGHT1, GL_DIFFUSE, l.p.diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, l.p.specular);
    if (type == LIGHT_DIRECTIONAL) {
        float d[3] = {l.p.direction[0], l.p.direction[1], l.p.direction[2]};
        if (!normalise(d)) return 0;
        float v[3];
        to_view_dir(cam.view, d, v);
        if (!normalise(v)) return 0;
        program_env_set(true, 18, v[0], v[1], v[2], 0);
        return type;
    }
    const float span = l.p.radius - l.p.radius * l.p.inner;
    if (!(l.p.radius > 0) || !(span > 1e-6f)) return 0;
    const float k = 1.0f / span;
    float pos[3];
    to_view(cam.view, l.p.position, pos);
    if (type == LIGHT_POINT) {
        program_env_set(true, 16, pos[0], pos[1], pos[2], 0);
        program_env_set(true, 17, 1, -k, l.p.radius * k, 0);
        return type;
    }
    // Box and spot: an orthonormal frame from the direction and the world's up (z when the
    // direction is vertical), as planes through the light's position in view space.
    float along[3] = {l.p.direction[0], l.p.direction[1], l.p.direction[2]};
    if (!normalise(along)) return 0;
    float up[3] = {0, 1, 0}, side[3];
    cross(up, along, side);
    if (!normalise(side)) {
        const float z[3] = {0, 0, 1};
        cross(z, along, side);
        normalise(side);
    }
    cross(along, side, up);
    const float* axes[3] = {side, along, up};
    const int env[3] = {16, 18, 28};
    for (int i = 0; i < 3; ++i) {
        float v[3];
        to_view_dir(cam.view, axes[i], v);
        normalise(v);
        program_env_set(true, env[i], v[0], v[1], v[2], -(v[0] * pos[0] + v[1] * pos[1] + v[2] * pos[2]));
    }
    program_env_set(true, 17, 1, -k, l.p.radius * k, 1.0f / l.p.radius);
    return type;
}

// Binds the projection textures of (type, mode) on units 8 and 9 with repeat wrapping; an
// absent one is a white texel so that the other still shows. The scales go to *scale.
void light_bind_program(int type, int mode, float scale[4]) {
    const LightProjection* r = (mode == 1 || mode == 2) ? light_projection(type, mode - 1) : nullptr;
    for (int i = 0; i < 2; ++i) {
        const GLuint name = r ? (r->gl_name[i] ? r->gl_name[i] : g.white) : 0;
        bind_unit(8 + i, GL_TEXTURE_2D, name);
        if (name) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        scale[2 * i] = scale[2 * i + 1] = r ? r->scale[i] : 0;
    }
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
}

void light_unbind_textures() {
    bind_unit(8, GL_TEXTURE_2D, 0);
    bind_unit(9, GL_TEXTURE_2D, 0);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
}

// One quad over the rect (pixels, y from the bottom) with the view rays on unit 0 and, with
// projection textures, 0..scale on units 1 and 2.
void light_draw_quad(const float rect[4], const LightCamera& cam, const float* scale = nullptr) {
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    const float f = cam.focal > 0 ? cam.focal : 1;
    const float xs[4] = {rect[0], rect[1], rect[1], rect[0]}, ys[4] = {rect[2], rect[2], rect[3], rect[3]};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        const float rx = (xs[k] - cam.width / 2 - cam.offset[0]) / f;
        const float ry = (ys[k] - cam.height / 2 - cam.offset[1]) / f;
        if (scale && gle.MultiTexCoord2f) {
            gle.MultiTexCoord2f(GL_TEXTURE1, kU[k] * scale[0], kV[k] * scale[1]);
            gle.MultiTexCoord2f(GL_TEXTURE2, kU[k] * scale[2], kV[k] * scale[3]);
        }
        glTexCoord4f(rx, ry, -1, 1);  // unit 0
        glVertex2f(xs[k], ys[k]);
    }
    glEnd();
}

}  // namespace

LightProjection* light_projection(int type, int record) {
    if (type < 0 || type >= LIGHT_PROJECTION_TYPES || record < 0 || record >= LIGHT_PROJECTION_RECORDS) return nullptr;
    projection_defaults();
    return &g_projection[type][record];
}

void light_resolve_projections() {
    if (g_projection_resolved) return;
    g_projection_resolved = true;
    projection_defaults();
    for (auto& type : g_projection)
        for (LightProjection& r : type)
            for (int i = 0; i < 2; ++i) {
                const int32_t id = r.sprite[i];
                if (id < 0 || (uint32_t(id) >> 16) > 255) continue;  // none, or no such bank
                const uint32_t name = spr_texture_gl_name(id);
                if (name) r.gl_name[i] = name;
            }
}

void light_projection_reset() {
    g_projection_ready = false;
    g_projection_resolved = false;
    projection_defaults();
}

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
    int bound = -1;
    float scale[4] = {0, 0, 0, 0};
    for (uint32_t k = 0; k < list.count && k < 120; ++k) {
        const LightRecord* l = light_get_render(list.index[k]);
        float rect[4];
        int mode = 0;
        const int type = l ? light_pass_setup(*l, cam, rect, &mode) : 0;
        if (!type) continue;
        const uint32_t program = light_program(type, mode);
        if (!program) continue;  // a type and mode without a program
        if (bound != type * 4 + mode && gle.BindProgramARB) {
            gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
            light_bind_program(type, mode, scale);
            bound = type * 4 + mode;
        }
        if (gle.ProgramLocalParameter4fvARB) {
            const float ab[4] = {cam.depth_a, cam.depth_b, 0, 0};
            gle.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, ab);
        }
        light_draw_quad(rect, cam, mode == 1 || mode == 2 ? scale : nullptr);
    }
    light_unbind_textures();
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
