/*
 * Turns the scene environment block into environment rows for the vertex and fragment programs,
 * and sets the GL state and rows a context starts with. The frame swap snapshots the game's values
 * with display_setup_copy; display_setup_apply later sends that snapshot from the render side,
 * while display_setup_apply_direct sends the live values, both through the same steps. Rows go out
 * through program_env_set, which keeps a copy per thread and drops repeats, so code that changes
 * rows by another way has to call program_env_forget.
 */
#include "render/display.h"

#include <cmath>
#include <cstring>
#include <new>

#include "render/buffers.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/shader.h"
#include "render/texture.h"
#include "render/scnlight.h"

float display_param_sets[PARAM_SET_COUNT][16][4];

namespace {
struct Bank {
    int count, first;
};
// Bank 0 is row 37, bank 1 rows 38 to 49 and banks 2 to 4 rows 50 to 52, right after the parameter
// set's rows 22 to 36. Widening a bank means moving its neighbours, and g_bank_copy has to fit the
// largest count.
const Bank kBanks[5] = {{1, 37}, {12, 38}, {1, 50}, {1, 51}, {1, 52}};
float g_bank_copy[5][12][4];
float g_colour_scale[4] = {1, 1, 1, 1};
float g_common_vec[3];
float g_fragment_scalar;
float g_global_color_rt[4] = {1, 1, 1, 1};  // the copy behind F 1, made by the frame swap

float rd(const uint8_t* env, int off) {
    float v;
    std::memcpy(&v, env + off, 4);
    return v;
}
int32_t rdi(const uint8_t* env, int off) {
    int32_t v;
    std::memcpy(&v, env + off, 4);
    return v;
}

void env4(bool fragment, int index, const float v[4]) { program_env_set(fragment, index, v[0], v[1], v[2], v[3]); }

// The six floats start 24 bytes into the light section, at 904, and end at 928, where the
// parameter-set index begins. Their order is the one light_tone_values expects.
void light_tone_step(const uint8_t* env, float k, const float global[4]) {
    float light[6];
    for (int i = 0; i < 6; ++i) light[i] = rd(env, ENV_LIGHT_OFFSET + 24 + 4 * i);
    float f4[4], f5[4], f6[4];
    light_tone_values(global, light, k, f4, f5, f6);
    env4(true, 1, global);
    env4(true, 4, f4);
    env4(true, 5, f5);
    env4(true, 6, f6);
}

void fog_step(const uint8_t* env) {
    const bool on = rdi(env, ENV_FOG_OFFSET) != 0;
    const bool height = rdi(env, ENV_FOG_OFFSET + 36) != 0;
    if (on) {
        const int f = ENV_FOG_OFFSET;
        const float colour[4] = {rd(env, f + 8), rd(env, f + 12), rd(env, f + 16), rd(env, f + 20)};
        program_env_set(true, 11, colour[0], colour[1], colour[2], colour[3]);
        // Materials without a program draw through fixed function, whose fog colour is GL's
        // black by default: far walls and the sky dome darkened instead of fading to haze.
        glFogfv(GL_FOG_COLOR, colour);
        glFogf(GL_FOG_START, rd(env, f + 24));
        glFogf(GL_FOG_END, rd(env, f + 28));
        glFogf(GL_FOG_DENSITY, rd(env, f + 32));
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glEnable(GL_FOG);
    } else {
        program_env_set(true, 11, 1, 1, 1, 0);
        glDisable(GL_FOG);
    }
    if (on && height) {
        // For band edges of 100 and 20 the row is (1, -100, -20, 1/80); equal edges give a factor
        // of 0 instead of a division by zero. The row sent without height fog has the same form,
        // with edges of -20000 and -20001.
        float lo = rd(env, ENV_FOG_OFFSET + 40), hi = rd(env, ENV_FOG_OFFSET + 44);
        float d = lo - hi;
        program_env_set(false, 54, 1, -lo, -hi, d != 0.f ? 1.f / d : 0.f);
    } else {
        program_env_set(false, 54, 1, 20000, 20001, 1);
    }
}

void scattering_step(const uint8_t* env, bool render_side) {
    const int32_t n = rdi(env, ENV_SCATTER_OFFSET);
    const float m = rd(env, ENV_SCATTER_OFFSET + 4), g = rd(env, ENV_SCATTER_OFFSET + 8);
    const float r = rd(env, ENV_SCATTER_OFFSET + 12), p = rd(env, ENV_SCATTER_OFFSET + 16);
    const float br[3] = {r * 0.00069715275f, r * 0.0011789137f, r * 0.0024445956f};
    const float bm[3] = {m * 0.005740597f, m * 0.007399686f, m * 0.0105143115f};
    float b[3], inv[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = br[i] + bm[i];
        // A channel with almost no scattering gets an inverse of 0, so r and m of zero do not send
        // infinities to the programs.
        inv[i] = std::fabs(b[i]) < 0.00001f ? 0.f : 1.f / b[i];
    }
    // 1 / ln 2 is about 1.4427, the factor that turns a power of e into a power of two.
    program_env_set(false, 14, 1, float(1.0 / std::log(2.0)), 0.5f, 0);
    program_env_set(false, 15, b[0], b[1], b[2], 0);
    program_env_set(false, 16, r * 0.0008321648f, r * 0.0014072246f, r * 0.002918021f, 0);
    program_env_set(false, 17, m * 0.026675748f, m * 0.034689147f, m * 0.049952377f, 0);
    program_env_set(false, 18, inv[0], inv[1], inv[2], 0);
    program_env_set(false, 10, 1 - g * g, 1 + g, 2 * g, 0);
    program_env_set(false, 11, 0.0138f, 0.0113f, 0.008f, 0);
    program_env_set(false, 12, 1, float(n) * p, 0, 0);
    const float* dir = light_first_direction(render_side);
    const float up[3] = {0, 1, 0};
    float sun[4];
    sun_colour(dir ? dir : up, sun);
    env4(false, 13, sun);
}

// Sends entries 1 to 15 of the set to vertex rows 22 to 36; entry 0 is not sent. A rejected index
// leaves the rows of the set sent before.
void param_set_step(int32_t index) {
    if (index < 0 || index >= PARAM_SET_COUNT) return;  // an index from data outside the table
    for (int j = 0; j < 15; ++j) env4(false, 22 + j, display_param_sets[index][j + 1]);
}

void apply(const uint8_t* env, float k, const float scene[4], const float global[4], bool render_side) {
    light_tone_step(env, k, global);
    fog_step(env);
    scattering_step(env, render_side);
    env4(true, 9, scene);
    param_set_step(rdi(env, ENV_PARAM_SET_OFFSET));
}
}  // namespace

namespace {
// The environment rows this thread's context holds, so a row set to what it already holds
// costs no call: each call marks the programs' constants changed, and the driver copies
// them all again at the next draw. Per thread, as each thread draws on its own context.
struct EnvCache {
    static constexpr int kRows = 256;
    // A row counts only while its bit in known is set: row 70 has bit 6 of word 2. A new thread
    // starts with no bits set, so its first writes are sent.
    float row[2][kRows][4];
    uint32_t known[2][kRows / 32];
    bool recording = false;  // a display list is being compiled: calls are stored, not run
};
thread_local EnvCache g_env;
}  // namespace

// Sends a row unless the cache shows the context already holds the same bits. Rows outside 0 to
// 255, and calls made while a list compiles, skip the cache. Without the GL entry point nothing is
// stored either, so program_env_known does not report a row that was not sent.
void program_env_set(bool fragment, int index, float x, float y, float z, float w) {
    if (!gle.ProgramEnvParameter4fARB) return;
    const float v[4] = {x, y, z, w};
    const int f = fragment ? 1 : 0;
    const bool cached = !g_env.recording && index >= 0 && index < EnvCache::kRows;
    if (cached) {
        const uint32_t bit = 1u << (index & 31);
        uint32_t& word = g_env.known[f][index >> 5];
        // Bit for bit: a -0 or a NaN row is sent again rather than taken as equal.
        if ((word & bit) && !std::memcmp(g_env.row[f][index], v, sizeof v)) return;
        std::memcpy(g_env.row[f][index], v, sizeof v);
        word |= bit;
    }
    gle.ProgramEnvParameter4fARB(fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB, GLuint(index), x, y, z, w);
    // A bound program left without its receiving or fog steps is chosen again.
    if (cached && fragment) shader_env_row_changed(index);
}

void program_env_set4(bool fragment, int index, const float v[4]) { program_env_set(fragment, index, v[0], v[1], v[2], v[3]); }

void program_env_forget() {
    std::memset(g_env.known, 0, sizeof g_env.known);
    shader_env_row_changed(-1);
}

// Forgets the rows at both ends of a compile: what was known before must not stand in for a call
// the list needs, and what went into the list says nothing certain of the context.
void program_env_recording(bool on) {
    g_env.recording = on;
    program_env_forget();
}

bool program_env_recording_on() { return g_env.recording; }

bool program_env_known(bool fragment, int index, float out[4]) {
    const int f = fragment ? 1 : 0;
    if (g_env.recording || index < 0 || index >= EnvCache::kRows || !(g_env.known[f][index >> 5] & (1u << (index & 31))))
        return false;
    std::memcpy(out, g_env.row[f][index], 4 * sizeof(float));
    return true;
}

// L is the luminance of the global colour times t, held to 0..1, and the levels are sent as
// differences from L with L itself in w. With a white global colour, t 0.5, e 0.4 and k 2, L is
// 0.5 and e5 is max(0.5, 0.8), so f5 starts with 0.3.
void light_tone_values(const float global[4], const float light[6], float k, float f4[4], float f5[4], float f6[4]) {
    const float t = light[0], a = light[1], b = light[2], c = light[3], e = light[4], d = light[5];
    double l = (double(global[0]) * 0.299 + double(global[1]) * 0.587 + double(global[2]) * 0.114) * double(t);
    if (l < 0) l = 0;
    if (l > 1) l = 1;
    const float L = float(l);
    const float e5 = std::fmax(L, e * k);
    const float v4[4] = {a - L, c - L, b - L, L}, v5[4] = {e5 - L, c - L, 0, L}, v6[4] = {d - L, c - L, b - L, L};
    std::memcpy(f4, v4, sizeof v4);
    std::memcpy(f5, v5, sizeof v5);
    std::memcpy(f6, v6, sizeof v6);
}

// Takes the angle from the zenith in radians: 0 gives about 1, and the horizon at 90 degrees gives
// about 36.5.
float sun_relative_mass(float theta) {
    double q = 93.885 - double(theta) * 57.29577951308232;
    // A negative base with this fractional power would be NaN, so angles past 93.885 degrees are
    // held at a tiny positive base.
    if (q < 0.00001) q = 0.00001;
    double den = std::cos(double(theta)) + 0.15 * std::pow(q, -1.253);
    return std::fabs(den) < 0.00001 ? 1.f : float(1.0 / den);
}

// Computes what passes through the air at three wavelengths, red to blue. The negative powers make
// short ones fade faster: at the zenith about 0.88 of red and 0.74 of blue remain, and a low sun
// turns red. The direction need not have unit length.
void sun_colour(const float dir[3], float out[4]) {
    // A zero direction has no elevation: the sun is taken at the zenith.
    const double h = std::sqrt(double(dir[0]) * dir[0] + double(dir[2]) * dir[2]);
    // atan2(0, 0) is 0, which would put a zero direction on the horizon.
    const double elev = (h == 0 && dir[1] == 0) ? M_PI / 2 : std::atan2(double(dir[1]), h);
    const double M = sun_relative_mass(float(M_PI / 2 - elev));
    const double lam[3] = {0.65, 0.57, 0.475};
    for (int i = 0; i < 3; ++i)
        out[i] = float(std::exp(-0.046307057 * M * std::pow(lam[i], -1.3)) *
                       std::exp(-0.008735 * M * std::pow(lam[i], -4.08)));
    out[3] = 1;
}

void init_bone_params() {
    for (int i = 0; i < 48; ++i) {
        // Bone 47 starts at row 253, so the 48 identity matrices of three rows fill 112 to 255,
        // the last rows the cache covers.
        const int base = 112 + 3 * i;
        program_env_set(false, base, 1, 0, 0, 0);
        program_env_set(false, base + 1, 0, 1, 0, 0);
        program_env_set(false, base + 2, 0, 0, 1, 0);
    }
}

void gl_set_default_state_render() {
    glClearColor(1.f, 1.f, 1.f, 0.f);
    glClearDepth(1.0);
    glClearStencil(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    if (gle.BlendFuncSeparate) gle.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_FOG);
    program_env_set(false, 19, 0, 0, 0, 0);
    program_env_set(true, 10, 1, 1, 1, 1);
    init_bone_params();
}

void gl_set_default_program_params_render() {
    program_env_forget();  // a new context on this thread holds none of the rows kept
    // These rows are 59 to 106. Row 59 is also the colour scale, so g_colour_scale has to go back
    // to ones with it.
    for (int i = 0; i < 48; ++i) program_env_set(false, 59 + i, 1, 1, 1, 1);
    for (float& v : g_colour_scale) v = 1.f;
    for (float& v : game_display.global_color) v = 1.f;
    for (int b = 0; b < 5; ++b)
        for (int i = 0; i < kBanks[b].count; ++i) set_program_param(nullptr, b, i);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    program_env_set(false, 57, 0, 0, 1, 0);
    program_env_set(false, 55, 3, -1, 0, 0);
    program_env_set(true, 14, 1, 1, 1, 0.33f);
    // Shadow planes of both groups and the projector's that leave the scene unchanged until a
    // 3D pass binds them (a group-1 fade of zeros darkened by the scene's density).
    program_env_set(true, 19, 0, 0, 0, 1);
    program_env_set(false, 53, 0, 0, 0, 1);
    program_env_set(true, 23, 0, 0, 0, 1);
    program_env_set(true, 25, 0, 0, 0, 0);
    program_env_set(true, 22, 0, 0, 0, 1);
    program_env_set(false, 58, 0, 0, 0, 1);
}

void gl_set_render_defaults() {
    gl_set_default_state_render();
    gl_set_default_program_params_render();
    if (gle.ClampColorARB) gle.ClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
}

void set_program_common_vec3(float x, float y, float z) {
    g_common_vec[0] = x;
    g_common_vec[1] = y;
    g_common_vec[2] = z;
    program_env_set(false, 0, x, y, z, 0);
    program_env_set(true, 15, x, y, z, 0);
}

// A null value sends the default (0, 0, 1, 1), and a bank or index outside the table is ignored.
// Bank 1, index 11 goes to row 49.
void set_program_param(const float* value, int bank, int index) {
    if (bank < 0 || bank >= 5 || index < 0 || index >= kBanks[bank].count) return;
    static const float kDefault[4] = {0, 0, 1, 1};
    const float* v = value ? value : kDefault;
    std::memcpy(g_bank_copy[bank][index], v, 16);
    env4(false, kBanks[bank].first + index, v);
}

// Multiplies into the current scale, so calls build up: 0.5 twice gives 0.25. To undo one, save
// the scale with program_colour_scale first and restore it; dividing back fails after a factor of
// 0.
void set_program_colour_scale(const float v[4]) {
    for (int i = 0; i < 4; ++i) g_colour_scale[i] *= v[i];
    env4(false, 59, g_colour_scale);
}

void program_colour_scale(float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = g_colour_scale[i];
}

void restore_program_colour_scale(const float v[4]) {
    for (int i = 0; i < 4; ++i) g_colour_scale[i] = v[i];
    env4(false, 59, g_colour_scale);
}

void set_fragment_scalar(float s) {
    g_fragment_scalar = s;
    program_env_set(true, 21, s, 0, 0, 0);
}

void set_secondary_color(uint32_t rgb) {
    if (gle.SecondaryColor3ub) gle.SecondaryColor3ub(GLubyte(rgb >> 16), GLubyte(rgb >> 8), GLubyte(rgb));
}

void display_setup_create(DisplaySetup** out) {
    if (!out) return;
    // Value-initialised, so valid is false and the set-up sends nothing until its first copy. A
    // failed allocation stores null.
    DisplaySetup* d = new (std::nothrow) DisplaySetup{};
    *out = d;
}

int delete_and_clear(DisplaySetup** p) {
    if (!p || !*p) return 0;
    delete *p;
    *p = nullptr;
    return 1;
}

// The global colour goes to a file-wide copy rather than into the set-up, so with several set-ups
// the last copy made decides it.
void display_setup_copy(DisplaySetup* d) {
    if (!d) return;
    std::memcpy(d->env, game_display.scene_env, sizeof d->env);
    d->light_scale = game_display.light_scale;
    std::memcpy(d->scene_color, game_display.scene_color, 16);
    d->valid = true;
    std::memcpy(g_global_color_rt, game_display.global_color, 16);
}

void display_setup_apply(const DisplaySetup* d) {
    if (!d || !d->valid) return;
    apply(d->env, d->light_scale, d->scene_color, g_global_color_rt, true);
}

void display_setup_apply_direct() {
    apply(game_display.scene_env, game_display.light_scale, game_display.scene_color, game_display.global_color, false);
}

bool display_setup_scene_colour(const DisplaySetup* d, float out[4]) {
    const float* c = game_display.scene_color;
    if (d) {
        if (!d->valid) return false;
        c = d->scene_color;
    }
    std::memcpy(out, c, 4 * sizeof(float));
    return true;
}

void display_param_sets_fill() {
    // Until scene data supplies its own sets every set is neutral: unit vectors.
    for (auto& set : display_param_sets)
        for (auto& v : set) v[0] = v[1] = v[2] = v[3] = 1.f;
}

void gpu_memory_snapshot(GpuMemoryRecord* r) {
    if (!r) return;
    r->texture_bytes = texture_stats().total_bytes;
    r->vb_bytes = buffer_stats().vb_bytes;
    r->ib_bytes = buffer_stats().ib_bytes;
}

// r must hold an earlier snapshot and is overwritten with the change since: 100 then 130 bytes
// gives 30, and freed memory gives a negative value.
void gpu_memory_delta(GpuMemoryRecord* r) {
    if (!r) return;
    GpuMemoryRecord now;
    gpu_memory_snapshot(&now);
    r->texture_bytes = now.texture_bytes - r->texture_bytes;
    r->vb_bytes = now.vb_bytes - r->vb_bytes;
    r->ib_bytes = now.ib_bytes - r->ib_bytes;
}
