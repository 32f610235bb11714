// The filter kinds: their programs, per-frame updates (main thread), drawings (render
// thread) and presets.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/numeric.h"
#include "base/rand.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"
#include "render/filter.h"
#include "render/filter_internal.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/target.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {

// ---- programs (pixel-addressed rectangle textures for screen-sized inputs) ----
constexpr const char* kMono =
    "!!ARBfp1.0\n"
    "PARAM centre = program.local[0];\nPARAM contrast = program.local[1];\nPARAM bright = program.local[2];\n"
    "TEMP s, l;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "DP3 l, s, {0.299, 0.587, 0.114, 0};\n"
    "SUB l, l, centre;\nMUL l, l, contrast;\n"
    "MAD result.color.xyz, l, {2, 2, 2, 2}, bright;\n"
    "MOV result.color.w, s.w;\nEND\n";

// The window depth range 0.99 to 1 is stretched to 0 to 1 to look up the focus table, and the
// table's alpha f is the blur amount. Colour mixes the half-size and quarter-size blurs; output
// alpha is the opacity over the sharp screen: 1.5 f below 0.5, then 0.75 rising to 0.9. So f = 0
// leaves the screen untouched, 0.25 gives 0.375 and 0.75 gives 0.825.
constexpr const char* kDepthOfField =
    "!!ARBfp1.0\n"
    "PARAM k15 = {0, 0, 0, 0.15};\nPARAM k75 = {0, 0, 0, 0.75};\n"
    "TEMP a, b, d, f, f2, c, lo, hi, sel;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[1], RECT;\n"
    "TEX d, fragment.position, texture[2], RECT;\n"
    "MAD d.x, d.x, {100, 100, 100, 100}, {-99, -99, -99, -99};\n"
    "MOV d.y, {0.5, 0.5, 0.5, 0.5};\n"
    "TEX f, d, texture[3], 2D;\n"
    "MAD f2, f.w, {2, 2, 2, 2}, {-1, -1, -1, -1};\n"
    "SUB c, b, a;\nMUL c, c, f2;\n"
    "MAD result.color.xyz, c, {0.75, 0.75, 0.75, 0.75}, a;\n"
    "MUL lo.w, f.w, {1.5, 1.5, 1.5, 1.5};\n"
    "MAD hi.w, f2.w, k15.w, k75.w;\n"
    "SLT sel.w, f.w, {0.5, 0.5, 0.5, 0.5};\n"
    "LRP result.color.w, sel.w, lo.w, hi.w;\nEND\n";

// The four history pictures are summed and scaled by w.y, so w.y = 0.25 makes a plain average. The
// mask times w.x then chooses per pixel between the current picture (0) and that average (1).
constexpr const char* kHistory =
    "!!ARBfp1.0\n"
    "PARAM w = program.local[1];\n"
    "TEMP t0, t1, t2, t3, t4, m, s;\n"
    "TEX t0, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX t1, fragment.texcoord[1], texture[1], RECT;\n"
    "TEX t2, fragment.texcoord[2], texture[2], RECT;\n"
    "TEX t3, fragment.texcoord[3], texture[3], RECT;\n"
    "TEX t4, fragment.texcoord[4], texture[4], RECT;\n"
    "TEX m, fragment.texcoord[5], texture[5], 2D;\n"
    "ADD s, t1, t2;\nADD s, s, t3;\nADD s, s, t4;\nMUL s, s, w.y;\n"
    "MUL m, m, w.x;\n"
    "LRP result.color.xyz, m, s, t0;\n"
    "MOV result.color.w, {1, 1, 1, 1};\nEND\n";

// The source alpha acts as a brightness multiplier where 0.125 means 1. A grey of 0.5 with alpha
// 0.25 becomes 1; with a zero threshold k.xyz it is then scaled by its luminance 0.5 and by k.w.
constexpr const char* kGlowBright =
    "!!ARBfp1.0\n"
    "PARAM k = program.local[1];\n"
    "TEMP s, c, l;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "MUL c, s, s.w;\nMUL c, c, {8, 8, 8, 8};\nSUB c, c, k;\n"
    "DP3 l, s, {0.299, 0.587, 0.114, 0};\n"
    "MUL c, c, l;\n"
    "MUL result.color.xyz, c, k.w;\n"
    "MOV result.color.w, {1, 1, 1, 1};\nEND\n";

// Averages alpha along with the colour. The four inputs are the same texture at different offsets,
// which blur_with sets up.
constexpr const char* kAverage4 =
    "!!ARBfp1.0\n"
    "TEMP a, b, c, d;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[1], RECT;\n"
    "TEX c, fragment.texcoord[2], texture[2], RECT;\n"
    "TEX d, fragment.texcoord[3], texture[3], RECT;\n"
    "ADD a, a, b;\nADD a, a, c;\nADD a, a, d;\n"
    "MUL result.color, a, {0.25, 0.25, 0.25, 0.25};\nEND\n";

// k.x and k.y stretch the colour range above a threshold to 0 to 1, and its luminance times k.w is
// added to 8 * alpha - 1. That sum scales the colour, so at alpha 0.125 only the luminance term is
// left.
constexpr const char* kGlowSoft =
    "!!ARBfp1.0\n"
    "PARAM k = program.local[1];\nPARAM unused = program.local[2];\n"
    "TEMP s, r, l, a, c;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "MAD_SAT r, s, k.x, k.y;\n"
    "DP3 l, r, {0.299, 0.587, 0.114, 0};\n"
    "MAD a, s.w, {8, 8, 8, 8}, {-1, -1, -1, -1};\n"
    "MAD a, l, k.w, a;\n"
    "MAD_SAT c, s, {1.2, 1.2, 1.2, 1.2}, {-0.2, -0.2, -0.2, -0.2};\n"
    "MUL result.color.xyz, c, a;\n"
    "MAD result.color.w, s.x, {1.2, 1.2, 1.2, 1.2}, {-0.2, -0.2, -0.2, -0.2};\nEND\n";

// Like kAverage4, but alpha comes from k.w and not from the picture. Only k.w is read, yet a
// caller must set local 1 because screen_filter_blur uses this program too.
constexpr const char* kGhost =
    "!!ARBfp1.0\n"
    "PARAM k = program.local[1];\n"
    "TEMP a, b, c, d;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[1], RECT;\n"
    "TEX c, fragment.texcoord[2], texture[2], RECT;\n"
    "TEX d, fragment.texcoord[3], texture[3], RECT;\n"
    "ADD a, a, b;\nADD a, a, c;\nADD a, a, d;\n"
    "MUL result.color.xyz, a, {0.25, 0.25, 0.25, 0.25};\n"
    "MOV result.color.w, k.w;\nEND\n";

// The mask's red channel times k.w is the opacity, so the pass that uses this program has to
// blend.
constexpr const char* kZoom =
    "!!ARBfp1.0\n"
    "PARAM k = program.local[1];\n"
    "TEMP s, m;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX m, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL result.color.xyz, s, k;\n"
    "MUL result.color.w, m.x, k.w;\nEND\n";

// With the values draw_colour_matrix passes, the first two steps come to r = gain * s + offset.
// The three dot products then mix the channels, and v0 to v2 add up the output colour.
constexpr const char* kColourMatrix =
    "!!ARBfp1.0\n"
    "PARAM grad = program.local[0];\nPARAM off = program.local[1];\n"
    "PARAM rr = program.local[2];\nPARAM rg = program.local[3];\nPARAM rb = program.local[4];\n"
    "PARAM v0 = program.local[5];\nPARAM v1 = program.local[6];\nPARAM v2 = program.local[7];\n"
    "TEMP s, t, r, a, c;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "MAD t, off, {2, 2, 2, 2}, {-1, -1, -1, -1};\n"
    "MAD r, s, grad, t;\nMUL r, r, {2, 2, 2, 2};\n"
    "DP3 a.x, r, rr;\nDP3 a.y, r, rg;\nDP3 a.z, r, rb;\n"
    "MUL c, v0, a.x;\nMAD c, v1, a.y, c;\nMAD c, v2, a.z, c;\n"
    "MOV result.color.xyz, c;\n"
    "MOV result.color.w, s.w;\nEND\n";

// The map's alpha and green channels hold the x and y shift, with 0.5 as no shift. k.x is the
// largest shift in pixels: a map value of 0.75 with k.x = 30 reads the screen 15 pixels away.
constexpr const char* kHeat =
    "!!ARBfp1.0\n"
    "PARAM k = program.local[0];\n"
    "TEMP n, p, c;\n"
    "TEX n, fragment.texcoord[1], texture[1], 2D;\n"
    "MAD n, n.wyzx, {2, 2, 2, 2}, {-1, -1, -1, -1};\n"
    "MAD p, n, k.x, fragment.position;\n"
    "TEX c, p, texture[0], RECT;\n"
    "MOV result.color.xyz, c;\n"
    "MOV result.color.w, {1, 1, 1, 1};\nEND\n";

// ---- helpers ----
std::atomic<const Texture*> g_history_mask{nullptr};
int g_history_counter = 0;  // render thread only: advanced by each history draw
// Borrowed from the filter task, which creates and releases it; null before init, after exit or
// when creation failed.
Texture* g_white = nullptr;

float P(const FilterEntry& e, int i) { return e.params[i].f; }
// The words carry no type, so each draw or update must read a parameter the way kPresets and the
// requests write it.
int32_t I(const FilterEntry& e, int i) { return e.params[i].i; }
// Clamped before the conversion, since a negative float has no defined unsigned value. The result
// is cut, not rounded: 0.5 gives 127.
uint32_t byte_of(float v) { return uint32_t(std::clamp(v * 255.f, 0.f, 255.f)); }

RenderTarget* T(int id) { return rt_get(id); }
const Texture* tex(int id) {
    const RenderTarget* t = rt_get(id);
    return t ? &t->tex : nullptr;
}

// The copy and blur helpers draw into other targets. Without this call, a later draw that does not
// set its own target would land in the wrong one.
void rebind_current() {
    if (RenderTarget* c = rt_current()) fbuffer_begin(&c->fb);
    else fbuffer_end();
}

// index is the n of program.local[n] in the program texts above.
struct Local {
    int index;
    float v[4];
};

enum : uint32_t { KEEP = 1, NO_BLEND = 2, ALPHA_BLEND = 4 };

// One full-screen pass; false (nothing drawn) when an input texture is missing.
bool pass(uint32_t program, uint32_t flags, RenderTarget* target, std::initializer_list<const Texture*> inputs,
          std::initializer_list<Local> locals, ScreenPass* prepared = nullptr) {
    ScreenPass p;
    // A prepared pass supplies the per-input offsets and scales; flags, target, program, textures
    // and parameters are always replaced below.
    if (prepared) p = *prepared;
    else screen_pass_init(&p);
    p.flags = flags;
    p.target = target;
    p.fragment_program = program;
    int n = 0;
    for (const Texture* t : inputs) {
        // Callers can hand in tex() results unchecked: a missing target turns the whole pass into
        // no drawing.
        if (!t) return false;
        p.inputs[n++].texture = t;
    }
    p.input_count = n;
    // Room for eight parameters and the closing entry with index -1. The colour matrix uses all
    // eight, so a ninth parameter needs a larger array.
    ProgramParamEntry list[9];
    int k = 0;
    // The entries point into the caller's initializer list, which lives until this call returns,
    // so screen_pass must have finished with them by then.
    for (const Local& l : locals) list[k++] = {l.index, l.v};
    list[k] = {-1, nullptr};
    p.fragment_params = list;
    screen_pass(&p);
    return true;
}

void copy_into(int target, const Texture* from) {
    RenderTarget* t = T(target);
    if (!t || !from) return;
    screen_pass_copy(t, from);
    rebind_current();
}

// Runs n passes whose four diagonal taps move outwards in equal steps: n = 4 and r = 0.5 give
// offsets of 0.125, 0.25, 0.375 and 0.5. Each pass reads A and draws B, and B is then copied back
// into A as input for the next. Both targets end up blurred, and callers must restore the current
// target afterwards.
void blur_with(uint32_t program, std::initializer_list<Local> locals, int a, int b, int n, float r) {
    RenderTarget* A = T(a);
    RenderTarget* B = T(b);
    if (!A || !B || n < 1) return;
    const float step = r / float(n);
    for (int i = 1; i <= n; ++i) {
        ScreenPass p;
        screen_pass_init(&p);
        const float d = float(i) * step;
        const float off[4][2] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
        for (int j = 0; j < 4; ++j) {
            p.inputs[j].offset_x = off[j][0];
            p.inputs[j].offset_y = off[j][1];
        }
        pass(program, KEEP | NO_BLEND, B, {&A->tex, &A->tex, &A->tex, &A->tex}, locals, &p);
        glBindTexture(A->tex.target, A->tex.gl_name);
        // Reads from the framebuffer still bound after the pass, which is why the pass is flagged
        // KEEP. The copied area has A's size, so B must be at least as large.
        glCopyTexSubImage2D(A->tex.target, 0, 0, 0, 0, 0, A->tex.width, A->tex.height);
        glBindTexture(A->tex.target, 0);
    }
}

uint32_t g_blur_programs[2];  // kind 15's and kind 11's second program of the drawn half

void sprite_fullscreen(const Texture* t, uint32_t colour, int blend) {
    if (!t) return;
    SprDraw r;
    spr_draw_init(&r);
    spr_draw_set_entry(&r, const_cast<Texture*>(t));
    r.color = colour;
    r.flags |= SPR_SCALE_X_PIXELS | SPR_SCALE_Y_PIXELS;
    r.scale[0] = screen_width();
    r.scale[1] = screen_height();
    r.blend = blend;
    r.program = 0;
    spr_render_gl(&r);
}

// Art of the sprite database, or a white texel while the art is missing (fills).
const Texture* art_or_white(uint32_t sprite) {
    const Texture* t = spr_get_entry(sprite);
    return t ? t : g_white;
}

// ---- kinds ----
void draw_mono(FilterWork& w, const FilterEntry& e) {
    Local m{0, {}}, c{1, {}}, b{2, {}};
    for (int i = 0; i < 4; ++i) {
        // Contrast is halved here and doubled again in kMono. With the preset (contrast 2, offset
        // -0.059, centre 0.1), a luminance of 0.5 becomes (0.5 - 0.1) * 2 + 0.041 = 0.841.
        c.v[i] = std::clamp(P(e, i), 0.f, 2.f) / 2.f;
        m.v[i] = std::clamp(P(e, 8 + i), 0.f, 1.f);
        b.v[i] = std::clamp(std::clamp(P(e, 4 + i), -1.f, 1.f) + m.v[i], 0.f, 1.f);
    }
    pass(e.fragment[0], NO_BLEND, nullptr, {w.source}, {m, c, b});
}

void draw_dof(FilterWork& w, const FilterEntry& e) {
    CameraTable* table =
        render_thread_running() && render_core.camera_table ? render_core.camera_table : &camera_table;
    const Camera* cam = camera_resolve(table, CAMERA_PRIMARY);
    if (!cam) return;
    // Only camera modes 1 and 2 supply a focus point; in any other mode nothing is drawn.
    const float* target = cam->mode == 1 ? cam->input_vector : cam->mode == 2 ? cam->input_position : nullptr;
    if (!target) return;
    const float* v = cam->view;
    // The third row of the view matrix gives the point's view-space z, which is negative in front
    // of the camera, as screen_filter_focus_table expects.
    const float z = v[8] * target[0] + v[9] * target[1] + v[10] * target[2] + v[11];
    uint32_t texels[256];
    screen_filter_focus_table(z, cam->near_plane, cam->far_plane, I(e, 4), I(e, 5), texels);
    uint8_t bytes[1024];
    // Splitting by shifts fixes the byte order on every platform: the top eight bits of a texel
    // land in alpha, the channel kDepthOfField reads.
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = uint8_t(texels[i] >> (8 * b));
    // The parity of the pass counter picks one of two table textures; the same one is filled and
    // then sampled below.
    const int table_id = (task_pass_count() & 1) ? RT_DOF_TBL_256X1_1 : RT_DOF_TBL_256X1;
    const Texture* tbl = tex(table_id);
    if (!tbl) return;
    glBindTexture(tbl->target, tbl->gl_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(tbl->target, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    glBindTexture(tbl->target, 0);
    copy_into(RT_ACCUM_320X240, w.source);
    copy_into(RT_ACCUM_160X120, w.source);
    screen_filter_blur(RT_ACCUM_320X240, RT_SCREEN_320X240, 4, 0.5f);
    screen_filter_blur(RT_ACCUM_160X120, RT_ACCUM_160X120_1, 4, 0.5f);
    // The blurs leave their own targets bound, so the current one must be back before the final
    // pass blends over the screen.
    rebind_current();
    pass(e.fragment[0], ALPHA_BLEND, nullptr,
         {tex(RT_SCREEN_320X240), tex(RT_ACCUM_160X120_1), tex(RT_DEPTHSTENCIL), tbl}, {});
    // A non-zero extra also draws the depth texture as a 256 by 192 inset.
    if (e.extra) {
        const Texture* d = tex(RT_DEPTHSTENCIL);
        if (!d) return;
        SprDraw r;
        spr_draw_init(&r);
        spr_draw_set_entry(&r, const_cast<Texture*>(d));
        r.pos[1] = 200.f;
        r.scale[0] = 256.f;
        r.scale[1] = 192.f;
        r.flags |= SPR_SCALE_X_PIXELS | SPR_SCALE_Y_PIXELS | SPR_RECT_BOUND;
        r.blend = 5;
        r.program = 0;
        spr_render_gl(&r);
    }
}

void draw_history(FilterWork& w, const FilterEntry& e) {
    // Loaded once, so the null test and the pass see the same pointer even if another thread
    // changes the mask in between.
    const Texture* mask = g_history_mask.load();
    if (!mask) return;
    // The four targets form a ring and their ids must be consecutive. The current picture
    // overwrites the oldest one first, so the average covers this frame and the three drawn before
    // it. Without a mask the counter stands still.
    const int h = RT_BLUR0 + (g_history_counter % 4);
    ++g_history_counter;
    copy_into(h, w.source);
    pass(e.fragment[0], ALPHA_BLEND, nullptr,
         {w.source, tex(RT_BLUR0), tex(RT_BLUR1), tex(RT_BLUR2), tex(RT_BLUR3), mask},
         {{1, {P(e, 1), P(e, 2), 0, 0}}});
}

// The render walk asks this before taking a screen copy and draw_blur asks it again, so both share
// one rule: at least one iteration and a visible opacity.
bool blur_idle(const FilterWork&, const FilterEntry& e) { return std::min(I(e, 1), 20) < 1 || P(e, 0) < 0.00001f; }

void draw_blur(FilterWork& w, const FilterEntry& e) {
    if (blur_idle(w, e)) return;
    const int n = std::min(I(e, 1), 20);
    copy_into(RT_ACCUM_160X120, w.source);
    screen_filter_blur(RT_ACCUM_160X120, RT_ACCUM_160X120_1, n, P(e, 2));
    rebind_current();
    // Parameter 0 is the opacity of the blurred picture: 0.5 gives an alpha byte of 127 over
    // white.
    sprite_fullscreen(tex(RT_ACCUM_160X120_1), (byte_of(P(e, 0)) << 24) | 0xFFFFFFu, e.extra ? 5 : 0);
}

void update_radial(FilterWork& w, const FilterEntry& e) {
    const float hw = screen_width() * 0.5f, hh = screen_height() * 0.5f;
    // Half the screen diagonal, so the outer ends reach the corners at every angle.
    const float R = std::sqrt(hw * hw + hh * hh);
    const float cx = P(e, 0) + hw, cy = P(e, 1) + hh;
    uint32_t prev = 0x00FFFFFFu;
    for (int n = 0; n < 512; ++n) {
        // The factor is a full turn divided by 512, which spreads the strips evenly around the
        // circle.
        const float a = float(n) * 0.01227184630308513f;
        const float u1 = float(game_rand()) / 32767.f, u2 = float(game_rand()) / 32767.f,
                    u3 = float(game_rand()) / 32767.f;
        const float ri = (u2 + 1.f) * 100.f + P(e, 3);
        const float rt = (1.f - u1 * 0.25f) * R;
        const float o = P(e, 2) * (u3 * 0.25f + 0.5f);
        const float c = std::cos(a), s = std::sin(a);
        FilterStrip& st = w.strips[n];
        // At the inner end, position and texture coordinate agree, so the picture joins on without
        // a jump. The outer end samples at 75 to 100 percent of R but is drawn at R, which
        // stretches the picture outwards.
        st.x0 = st.tx0 = cx + ri * c;
        st.y0 = st.ty0 = cy + ri * s;
        st.half0 = st.half1 = 1.f;
        // The inner end takes the previous strip's outer colour; the first strip starts from
        // transparent white.
        st.colour0 = prev;
        st.x1 = hw + R * c;
        st.y1 = hh + R * s;
        st.tx1 = hw + rt * c;
        st.ty1 = hh + rt * s;
        st.colour1 = (byte_of(o) << 24) | 0xFFFFFFu;
        prev = st.colour1;
    }
    w.strip_count = 512;
}

// Kinds 10, 16 and 24 share the one strip array of their half, so if two of them are live, both
// draw the strips of the one updated last.
void draw_strips(FilterWork& w, const FilterEntry&) { screen_filter_draw_strips(w.strips, w.strip_count, w.source); }
bool strips_idle(const FilterWork& w, const FilterEntry&) { return w.strip_count <= 0; }

// The glow kinds with no blur passes (the battle's usual settings) draw nothing.
bool glow_idle(const FilterWork&, const FilterEntry& e) { return std::min(I(e, 5), 20) <= 0 || !T(RT_ACCUM_320X240); }

// Extracts the bright parts at half size, shrinks and blurs them, then lays the result over the
// screen with blend mode 6. Parameter 5 is the number of blur passes and 6 the radius; k is what
// the two glow kinds compute differently.
void draw_glow(FilterWork& w, const FilterEntry& e, const Local& k) {
    if (glow_idle(w, e)) return;
    const int n = std::min(I(e, 5), 20);
    RenderTarget* half = T(RT_ACCUM_320X240);
    pass(e.fragment[0], NO_BLEND, half, {w.source}, {k});
    copy_into(RT_ACCUM_160X120, &half->tex);
    screen_filter_blur_plain(RT_ACCUM_160X120, RT_ACCUM_160X120_1, n, P(e, 6));
    // Needed before the sprite, because the blur leaves its own target bound.
    rebind_current();
    sprite_fullscreen(tex(RT_ACCUM_160X120_1), 0xFFFFFFFFu, 6);
}

void draw_glow_bright(FilterWork& w, const FilterEntry& e) {
    const float a = P(e, 0);
    // Parameter 0 scales the threshold colour in 1 to 3; parameter 4 is the gain. A zero parameter
    // 0 therefore means no threshold.
    draw_glow(w, e, {1, {a * P(e, 1), a * P(e, 2), a * P(e, 3), P(e, 4)}});
}

void draw_glow_soft(FilterWork& w, const FilterEntry& e) {
    float c = P(e, 0);
    // A threshold of 1 would divide by zero below, so it becomes 0.99, which gives k = 100.
    if (std::fabs(1.f - c) < 0.00001f) c = 0.99f;
    // Maps c..1 to 0..1 in the program: c = 0.5 gives k = 2 and an offset of -1, so 0.75 comes out
    // as 0.5.
    const float k = 1.f / (1.f - c);
    draw_glow(w, e, {1, {k, -k * c, 0, P(e, 4)}});
}

void draw_ghost(FilterWork& w, const FilterEntry& e) {
    const float r = P(e, 0);
    ScreenPass p;
    screen_pass_init(&p);
    // The centre and three points 120 degrees apart at a distance of r / 2; 0.433 and 0.25 are
    // half the cosine and half the sine of 30 degrees.
    const float off[4][2] = {{0, 0}, {0, 0.5f * r}, {0.433f * r, -0.25f * r}, {-0.433f * r, -0.25f * r}};
    for (int j = 0; j < 4; ++j) {
        p.inputs[j].offset_x = off[j][0];
        p.inputs[j].offset_y = off[j][1];
    }
    pass(e.fragment[0], NO_BLEND, nullptr, {w.source, w.source, w.source, w.source}, {{1, {1, 1, 1, 1}}}, &p);
}

void update_shifts(FilterWork& w, const FilterEntry& e) {
    w.strip_count = 0;
    // The count was reset first, so a non-zero parameter 2 leaves no strips and the kind counts as
    // idle.
    if (I(e, 2) != 0) return;
    const float width = screen_width();
    for (int i = 0; i < FILTER_STRIPS; ++i) {
        // About one row in five is shifted, some 120 of the 600. At most one strip per row is
        // added, so the array cannot overflow.
        if (game_rand() % 5 != 0) continue;
        float d = float(game_rand()) / 32767.f - 0.5f;
        // d starts within -0.5 to 0.5; in about half of the cases a second random factor of 0 to 3
        // can widen it to 1.5. With parameter 0 at 1 that means shifts of up to 14 pixels, or 42
        // for the wide ones.
        if (game_rand() % 2 == 0) d = float(game_rand()) / 32767.f * d * 3.f;
        const float g = float(game_rand()) / 32767.f * (P(e, 1) + 1.f);
        const float shift = d * (P(e, 0) + 1.f) * 14.f;
        FilterStrip& s = w.strips[w.strip_count++];
        s.x0 = -0.5f;
        s.x1 = width - 0.5f;
        s.y0 = s.y1 = float(i) - 0.5f;
        s.colour0 = s.colour1 = 0xFFFFFFFFu;
        s.tx0 = shift - 0.5f;
        // Both ends move by the same amount, so the row is displaced without being stretched.
        s.tx1 = width - 0.5f + shift;
        s.ty0 = s.ty1 = float(i);
        s.half0 = s.half1 = g;
    }
}

// A duration of 4 gives t = 0, 0.25, 0.5 and 0.75, so the last frame stops short of 1. Curve 1
// falls from 1 to 0 at the middle and climbs back; any curve number besides 0 and 1 stays at 0.
float fade_factor(const FilterEntry& e, int curve) {
    const float t = float(e.total - e.remaining) / float(e.total > 0 ? e.total : 1);
    if (curve == 0) return t;
    if (curve == 1) return 1.f - std::sin(t * 3.14159265f);
    return 0.f;
}

void update_fade(FilterWork& w, const FilterEntry& e) {
    // The colour is worked out on the main thread and kept under the kind's own index, so it
    // reaches the drawing in the render half with the frame copy.
    w.kind_state[e.kind][0] = argb_lerp(e.params[0].u, e.params[1].u, fade_factor(e, I(e, 2)));
}

void update_fade_2d(FilterWork& w, const FilterEntry& e) {
    // The curve is fixed to linear because parameter 2 has another use in this kind: draw_fade_2d
    // passes it to spr_draw_fullscreen.
    w.kind_state[e.kind][0] = argb_lerp(e.params[0].u, e.params[1].u, fade_factor(e, 0));
}

void draw_fade(FilterWork& w, const FilterEntry& e) { sprite_fullscreen(art_or_white(0x21266), w.kind_state[e.kind][0], 0); }

void draw_fade_2d(FilterWork& w, const FilterEntry& e) {
    spr_draw_fullscreen(w.kind_state[e.kind][0], float(I(e, 2)));
}

void update_scan(FilterWork& w, const FilterEntry& e) {
    const float width = screen_width();
    const int period = I(e, 2) + I(e, 3);
    for (int i = 0; i < FILTER_STRIPS; ++i) {
        // Runs that add up to nothing give rows of colour A (the limit of the rule).
        const bool a = period <= 0 || (i % period) > I(e, 3) - 1;
        // Up to 60 pixels either way, scaled by parameter 5. A random number is drawn for every
        // row even when that parameter is zero.
        const float jitter = float(game_rand()) * 120.f / 32767.f - 60.f;
        FilterStrip& s = w.strips[i];
        s.x0 = -0.5f;
        s.x1 = width - 0.5f;
        s.y0 = s.y1 = float(i) - 0.5f;
        s.colour0 = s.colour1 = a ? e.params[0].u : e.params[1].u;
        s.tx0 = P(e, 5) * jitter - 0.5f;
        s.tx1 = width - 0.5f + P(e, 5) * jitter;
        s.ty0 = s.ty1 = float(i);
        s.half0 = s.half1 = 0.5f;
    }
    w.strip_count = FILTER_STRIPS;
    // Adds up over the frames to drive the bar in draw_scan. Negative steps count as 0, since the
    // counter is unsigned and would wrap. A restart of the kind does not reset it.
    w.kind_state[e.kind][0] += uint32_t(std::max(int(frame_step_scale), 0));
}

void draw_scan(FilterWork& w, const FilterEntry& e) {
    screen_filter_draw_strips(w.strips, w.strip_count, w.source);
    // As the counter grows, y runs from 650 down to -49 and starts over. The 64-row bar is trimmed
    // to rows 0 to 600: y = 560 leaves 40 rows, and y = -20 becomes 44 rows from 0. Above 600
    // nothing is drawn.
    int y = 650 - int(w.kind_state[e.kind][0] % 700u);
    int h = 64;
    if (y < -64 || y > 600) return;
    if (y > 536) h = 600 - y;
    if (y < 0) {
        h = y + 64;
        y = 0;
    }
    const Texture* t = art_or_white(0x130003);
    if (!t) return;
    SprDraw r;
    spr_draw_init(&r);
    spr_draw_set_entry(&r, const_cast<Texture*>(t));
    r.color = e.params[4].u;
    r.pos[1] = float(y);
    r.scale[0] = 1024.f;
    r.scale[1] = float(h);
    r.flags |= SPR_SCALE_X_PIXELS | SPR_SCALE_Y_PIXELS;
    r.program = 0;
    spr_render_gl(&r);
}

void draw_zoom(FilterWork& w, const FilterEntry& e) {
    const Texture* mask = spr_get_entry(0x130000);
    RenderTarget* half = T(RT_ACCUM_320X240);
    if (!mask || !half) return;
    // All passes sample this one copy, so a pass does not pick up what the passes before it
    // blended onto the screen.
    copy_into(RT_ACCUM_320X240, w.source);
    const float step = P(e, 6) / std::max(screen_width(), 1.f);
    const int n = I(e, 8);
    float scale = 1.f;
    // Each pass enlarges the picture a little more and blends it more weakly: with 10 passes and
    // parameter 5 at 0.75, alpha goes 0.75, 0.675 and so on down to 0.075. A count of zero or less
    // draws nothing.
    for (int i = 0; i < n; ++i) {
        scale += step;
        ScreenPass p;
        screen_pass_init(&p);
        p.inputs[0].scale_x = p.inputs[0].scale_y = scale;
        p.inputs[1].scale_x = p.inputs[1].scale_y = P(e, 7) + step * float(i + 1);
        const float alpha = P(e, 5) * (1.f - float(i) / float(n));
        pass(e.fragment[0], ALPHA_BLEND, nullptr, {&half->tex, mask}, {{1, {P(e, 2), P(e, 3), P(e, 4), alpha}}}, &p);
    }
}

void draw_colour_matrix(FilterWork& w, const FilterEntry& e) {
    // Parameter 1 sets the contrast gain: 0 gives k = 1 and 64 gives k = 2. The offset g keeps the
    // level 128 in place when parameter 0 is 0: with k = 2 it is -128.
    const float k = 256.f / ((128.f - P(e, 1)) * 2.f);
    const float g = std::clamp((P(e, 0) - 128.f) * k + 128.f, -255.f, 255.f);
    // Packs the offset so that the program's doubling steps give back g / 255; no offset is stored
    // as 0.5.
    const float o = (g / 255.f * 0.5f + 1.f) * 0.5f;
    // Each row of the mix adds up to s + 2l = 1, so greys keep their level. With parameter 2 at 1,
    // every channel stays as it is.
    const float l = (1.f - P(e, 2)) / 2.f, s = P(e, 2);
    pass(e.fragment[0], NO_BLEND, nullptr, {w.source},
         {{0, {k / 2, k / 2, k / 2, 0}},
          {1, {o, o, o, 0}},
          {2, {s, l, l, 0}},
          {3, {l, s, l, 0}},
          {4, {l, l, s, 0}},
          {5, {P(e, 3), 0, 0, 0}},
          {6, {0, P(e, 4), 0, 0}},
          {7, {0, 0, P(e, 5), 0}}});
}

void draw_noise(FilterWork& w, const FilterEntry& e) {
    Texture* t = w.noise[w.frame_counter & 3];
    if (!t || !t->gl_name || !w.noise_buffer) return;
    // The textures take turns by frame counter, but the buffer is a single one shared by both
    // halves; it is refilled just before each upload.
    for (int i = 0; i < 1024; ++i) w.noise_buffer[i] = uint8_t(game_rand());
    glBindTexture(GL_TEXTURE_2D, t->gl_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 32, 32, GL_LUMINANCE, GL_UNSIGNED_BYTE, w.noise_buffer);
    glBindTexture(GL_TEXTURE_2D, 0);
    SprDraw r;
    spr_draw_init(&r);
    r.texture = t;
    r.color = (byte_of(P(e, 3)) << 24) | (byte_of(P(e, 0)) << 16) | (byte_of(P(e, 1)) << 8) | byte_of(P(e, 2));
    r.scale[0] = r.scale[1] = P(e, 4);
    const float W = screen_width(), H = screen_height();
    r.u0 = 0;
    r.v0 = 0;
    r.u1 = W;
    r.v1 = H;
    r.program = 0;
    spr_render_gl(&r);
    // The same record is drawn a second time with texture coordinates starting at -16, which lays
    // a shifted layer of the noise over the first.
    r.u0 = -16.f;
    r.v0 = -16.f;
    r.v1 = H + 32.f;
    spr_render_gl(&r);
}

void draw_heat(FilterWork& w, const FilterEntry& e) {
    // Parameter 5 picks one of two maps; if its art is missing, pass() draws nothing.
    const Texture* map = spr_get_entry(I(e, 5) <= 0 ? 0x130001 : 0x130002);
    pass(e.fragment[0], NO_BLEND, nullptr, {w.source, map}, {{0, {P(e, 0), 0, 0, 0}}});
}

// Gives every kind a draw group, so the merge can sort kinds that have no drawing too. Such a kind
// still takes a place and ages, but draws nothing.
FilterKind make_table_row(int k) {
    FilterKind r{};
    r.group = 4;
    switch (k) {
    case 0: case 28: case 39: r.group = 1; break;
    case 13: case 14: case 17: case 18: case 19: case 34: r.group = 0; break;
    case 23: r.group = 2; break;
    case 25: r.group = 6; break;
    case 32: r.group = 5; break;
    default: break;
    }
    return r;
}

struct KindTable {
    FilterKind rows[FILTER_KINDS];
    KindTable() {
        // Must run before the rows below, which replace whole entries, group included. A row with
        // no programs leaves its fragment pointers null, and init then compiles none for it.
        for (int k = 0; k < FILTER_KINDS; ++k) rows[k] = make_table_row(k);
        rows[1] = {draw_mono, nullptr, 4, true, {kMono}, nullptr};
        rows[5] = {draw_dof, nullptr, 4, true, {kDepthOfField}, nullptr};
        rows[7] = {draw_history, nullptr, 4, false, {kHistory}, nullptr};
        rows[8] = {draw_blur, nullptr, 2, true, {}, blur_idle};
        rows[10] = {draw_strips, update_radial, 2, false, {}, strips_idle};
        rows[11] = {draw_glow_bright, nullptr, 1, true, {kGlowBright, kAverage4}, glow_idle};
        rows[12] = {draw_glow_soft, nullptr, 1, true, {kGlowSoft, kAverage4}, glow_idle};
        rows[15] = {draw_ghost, nullptr, 4, true, {kGhost}, nullptr};
        rows[16] = {draw_strips, update_shifts, 2, true, {}, strips_idle};
        rows[20] = {draw_fade, update_fade, 2, false, {}, nullptr};
        rows[24] = {draw_scan, update_scan, 2, true, {}, nullptr};
        rows[26] = {draw_zoom, nullptr, 4, true, {kZoom}, nullptr};
        rows[30] = {draw_colour_matrix, nullptr, 4, true, {kColourMatrix}, nullptr};
        rows[31] = {draw_noise, nullptr, 3, false, {}, nullptr};
        rows[33] = {draw_fade_2d, update_fade_2d, 6, false, {}, nullptr};
        rows[37] = {draw_heat, nullptr, 4, true, {kHeat}, nullptr};
    }
};
const KindTable kKinds;
const FilterKind kNone{};

// Presets: kind, first and last parameter, integer or float, value.
struct PresetRow {
    // One row fills the parameters first to last, both included, with the same value; integer
    // tells which of f and i holds it.
    int8_t kind, first, last;
    bool integer;
    float f;
    int32_t i;
};
constexpr PresetRow kPresets[] = {
    {1, 0, 3, false, 2.0f, 0},   {1, 4, 7, false, -0.059f, 0}, {1, 8, 11, false, 0.1f, 0},
    {5, 0, 0, false, 5.0f, 0},   {5, 1, 1, false, 3.0f, 0},    {5, 2, 2, true, 0, 10},
    {5, 3, 3, false, 1.0f, 0},   {5, 4, 4, true, 0, 255},      {5, 5, 5, true, 0, 0},
    {7, 0, 1, false, 1.0f, 0},   {7, 2, 2, false, 0.25f, 0},   {8, 0, 0, false, 0.5f, 0},
    {8, 1, 1, true, 0, 10},      {8, 2, 2, false, 0.5f, 0},    {10, 0, 1, false, 0.0f, 0},
    {10, 2, 3, false, 1.0f, 0},  {11, 0, 0, false, 0.0f, 0},   {11, 1, 4, false, 1.0f, 0},
    {11, 5, 5, true, 0, 10},     {11, 6, 6, false, 0.5f, 0},   {12, 0, 0, false, 0.0f, 0},
    {12, 1, 4, false, 1.0f, 0},  {12, 5, 5, true, 0, 10},      {12, 6, 6, false, 0.5f, 0},
    {15, 0, 0, false, 1.0f, 0},  {16, 0, 1, false, 1.0f, 0},   {16, 2, 2, true, 0, 0},
    {20, 0, 1, true, 0, int32_t(0xFF7F0000u)}, {20, 2, 2, true, 0, 0}, {20, 3, 3, true, 0, -1},
    {24, 0, 0, true, 0, int32_t(0xFFB2FFB2u)}, {24, 1, 1, true, 0, int32_t(0xFF191919u)},
    {24, 2, 3, true, 0, 1},      {24, 4, 4, true, 0, int32_t(0x80404040u)}, {24, 5, 5, false, 0.0f, 0},
    {26, 0, 1, false, 0.0f, 0},  {26, 2, 4, false, 1.0f, 0},   {26, 5, 5, false, 0.75f, 0},
    {26, 6, 6, false, 8.0f, 0},  {26, 7, 7, false, 1.0f, 0},   {26, 8, 8, true, 0, 10},
    {26, 9, 9, true, 0, 0},      {30, 0, 2, false, 0.0f, 0},   {30, 3, 6, false, 1.0f, 0},
    {31, 0, 3, false, 1.0f, 0},  {31, 4, 4, false, 2.0f, 0},   {31, 5, 5, true, 0, 0},
    {31, 6, 6, false, 0.0f, 0},  {33, 0, 0, true, 0, 0},       {33, 1, 1, true, 0, int32_t(0xFF000000u)},
    {33, 2, 2, true, 0, 7},      {37, 0, 0, false, 30.0f, 0},  {37, 1, 4, false, 1.0f, 0},
    {37, 5, 5, true, 0, 0},
};
}  // namespace

const FilterKind& filter_kind(int kind) { return (kind >= 0 && kind < FILTER_KINDS) ? kKinds.rows[kind] : kNone; }

void screen_filter_preset(int kind, FilterRequest* r) {
    if (!r) return;
    r->kind = kind;
    r->duration = 1;
    r->extra = 0;
    // Only the words listed for the kind are written, and the rest keep what the caller had in
    // them, so a request should be zeroed before its preset is applied.
    for (const PresetRow& p : kPresets) {
        if (p.kind != kind) continue;
        for (int i = p.first; i <= p.last; ++i) {
            if (p.integer) r->params[i].i = p.i;
            else r->params[i].f = p.f;
        }
    }
}

// Only the pointer is stored, so the texture must live as long as the render thread may draw with
// it.
void screen_filter_set_history_mask(const Texture* mask) { g_history_mask.store(mask); }

void filter_set_blur_programs(uint32_t ghost, uint32_t plain) {
    g_blur_programs[0] = ghost;
    g_blur_programs[1] = plain;
}

void filter_set_white(Texture* white) { g_white = white; }

// Writes alpha 1 throughout, while the plain variant averages the source alpha with the colour.
void screen_filter_blur(int a, int b, int iterations, float radius) {
    blur_with(g_blur_programs[0], {{1, {1, 1, 1, 1}}}, a, b, iterations, radius);
}

void screen_filter_blur_plain(int a, int b, int iterations, float radius) {
    blur_with(g_blur_programs[1], {}, a, b, iterations, radius);
}

void screen_filter_focus_table(float z, float n, float f, int32_t near_div, int32_t far_div, uint32_t out[256]) {
    // This comes to -z / 500, so z = -250 gives 0.5. From 500 units away the whole table is zero
    // and nothing is blurred; the negated test sends a NaN the same way.
    const float w = 1.f - (z + 500.f) * 0.002f;
    if (!(w < 1.f)) {
        std::memset(out, 0, 256 * sizeof(uint32_t));
        return;
    }
    // Truncations are bounded first: a float outside the integer range has no value there.
    const float band = std::clamp(w * 255.f, -2147483648.f, 2147483520.f);
    const uint32_t half = uint32_t(int32_t(band)) >> 1;
    // The perspective window depth (0 to 1) of z. The next line stretches its last hundredth to 0
    // to 1, the same range in which kDepthOfField looks up the table.
    float d = ((-2.f * n * f) / (-z * (f - n)) + (f + n) / (f - n) + 1.f) / 2.f;
    float m = (d - 0.99f) * 100.0001f;
    if (!(m > 0.f)) m = 0.f;
    const uint32_t c = uint32_t(std::min(255.f * m, 4294967040.f));
    // Example: z = -250 with planes at 1 and 1000 gives d = 0.997, c = 178 and half = 63, so
    // texels 115 to 241 are sharp. The limits stop at 0 and 255.
    const uint32_t low = c < half ? 0 : c - half;
    const uint32_t high = uint32_t(std::min<uint64_t>(uint64_t(c) + half, 255));
    // The divisor is the number of texels over which blur rises to full: 255 gives steps of
    // 0x01010101, so ten texels outside the band every byte is 10. Zero counts as 1, which means
    // full blur from the first texel.
    const uint32_t s1 = 0xFFFFFFFFu / (near_div ? uint32_t(near_div) : 1u);
    const uint32_t s2 = 0xFFFFFFFFu / (far_div ? uint32_t(far_div) : 1u);
    auto sat = [](uint64_t v) { return uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
    for (uint32_t i = 0; i < 256; ++i) {
        if (i < low) out[i] = sat(uint64_t(low - i) * s1);
        else if (i < high) out[i] = 0;
        else out[i] = sat(uint64_t(i - high) * s2);
    }
}

void screen_filter_draw_strips(const FilterStrip* strips, int count, const Texture* t) {
    if (!strips || !t || count <= 0) return;
    count = std::min(count, FILTER_STRIPS);
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    // The strips rely on the fixed-function texture stage set up below, so no program may be
    // active.
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    glEnable(t->target);
    glBindTexture(t->target, t->gl_name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    // Opacity comes from the strip's colour alone; the alpha stored in the screen copy must not
    // affect it. Only the RGB part multiplies texture and colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    float W, H;
    // The projection matches the size of the current target, so that one strip unit is one pixel
    // there as well as on the screen.
    if (rt_current()) {
        int w, h;
        rt_target_size(&w, &h);
        W = float(w);
        H = float(h);
    } else {
        W = screen_width();
        H = screen_height();
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Ordinary 2D textures need coordinates from 0 to 1, while rectangle textures take the strips'
    // pixel values as they are.
    const bool norm = t->target == GL_TEXTURE_2D;
    const float sw = norm ? 1.f / float(std::max<int>(t->width, 1)) : 1.f;
    const float sh = norm ? 1.f / float(std::max<int>(t->height, 1)) : 1.f;
    auto colour = [](uint32_t c) { glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24)); };
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const FilterStrip& s = strips[i];
        colour(s.colour0);
        // The half height widens position and texture coordinate alike, so a strip shows its
        // source rows at their natural height.
        glTexCoord2f(s.tx0 * sw, (s.ty0 - s.half0) * sh);
        glVertex2f(s.x0, s.y0 - s.half0);
        glTexCoord2f(s.tx0 * sw, (s.ty0 + s.half0) * sh);
        glVertex2f(s.x0, s.y0 + s.half0);
        colour(s.colour1);
        glTexCoord2f(s.tx1 * sw, (s.ty1 + s.half1) * sh);
        glVertex2f(s.x1, s.y1 + s.half1);
        glTexCoord2f(s.tx1 * sw, (s.ty1 - s.half1) * sh);
        glVertex2f(s.x1, s.y1 - s.half1);
    }
    glEnd();
    // glPopAttrib does not restore the matrix stacks, so both are popped by hand.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glBindTexture(t->target, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
}
