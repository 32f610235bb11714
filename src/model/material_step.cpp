// Stepping and shading of the material state records.
#include "model/material_step.h"

#include <cmath>
#include <cstring>

#include "base/numeric.h"
#include "core/frametiming.h"
#include "render/objdraw.h"
#include "render/display.h"
#include "render/target.h"

namespace {
// Advances the fade, colour and scroll records by frame time and turns them into shader parameters
// for the next draw. A fade's `current` picks a row of the style table; its `level` and `output`
// then scale that row into three vectors, which the apply step uploads. Level 1 is the neutral end
// of a fade and 0 the far end. Requests last one step, so an owner repeats them before each update
// to hold a state.
constexpr float kEps = 1e-5f;
// c0..c3, e0..e2, g0..g3, A
constexpr float kStyle[13][12] = {
    {1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},          {0.6f, 0.9f, 0.5f, 0, -70, 1, 0.6f, 0, 3, 0.007f, -2, 1},
    {1, 0.9f, 0.5f, 0, -70, 1, 0.6f, 0, 3, 0.007f, -2, 1}, {1, 0.7f, 0.3f, 0, -100, 0.7f, 0.6f, 0, 3, 0.007f, -2, 1},
    {1, 0.3f, 0.7f, 0, -100, 0.7f, 0.6f, 0, 3, 0.007f, -2, 1}, {0.5f, 0.6f, 0.8f, 0, -70, 1, 0.6f, 0, 3, 0.007f, -2, 1},
    {1, 1, 1.5f, 1, -70, 1, 0.7f, 0, 3, 0.006f, -2, 0}, {1, 1, 1.5f, 1, -70, 1, 0.7f, 0, 3, 0.006f, -2, 0},
    {1, 1, 1.5f, 1, -70, 1, 0.7f, 0, 3, 0.006f, -2, 0}, {1, 1, 1.5f, 1, -70, 1, 0.7f, 0, 3, 0.006f, -2, 0},
    {0.4f, 0.7f, 1, 1, -90, 0.3f, 1, 0, 3, 0.006f, -2, 0}, {1, 1, 1.5f, 1, 0, 1, 0.7f, 0, 3, 0.006f, -2, 1},
    {1, 1, 1.5f, 0, -70, 0.2f, 0, 0, 3, 0.007f, -2, 1},
};
}  // namespace

void efc_fade_update(OsoFade* f) {
    if (!f) return;
    const float s = frame_step_scale * frame_speed_factor;
    // With a nominal rate of 60 and a factor of 1, d is 1/60, so a full fade takes 60 steps.
    const float d = (1.0f / std::trunc(nominal_fps)) * s;
    if (f->requested != f->current) {
        // A new nonzero request takes over at once and keeps the level; a dropped one stays
        // current until the level has climbed back to 1, so the effect fades out instead of
        // cutting off.
        if (f->current == 0 || f->requested != 0) {
            f->current = f->requested;
            f->timer = 0;
        } else if (f->level >= 1.0f) {
            f->current = 0;
            f->timer = 0;
        }
    }
    const bool held = f->requested == f->current;
    const uint8_t st = f->current;
    if (st == 0 || st == 8 || st == 10) {
        // the level is the owner's
    } else if (st >= 1 && st <= 5) {
        // Tests the level before this step moves it; flag 0 lets efc_fade_params skip the draw
        // while output is 1.
        f->flag = f->level > 0.99999f ? 0 : 1;
        f->level += held ? -d : d;
    } else if (st == 6) {
        if (held) {
            // Half a cosine wave: the level restarts at 0 and reaches 1 when timer times
            // nominal_frame_s is 1.
            f->level = 1.0f - (std::cos(std::trunc(f->timer) * nominal_frame_s * float(M_PI)) + 1.0f) * 0.5f;
            f->timer += s;
        } else {
            f->level += d;
        }
    } else if (st == 9) {
        f->output = rand_range_float(1.0f, f->level * f->level);
    } else {
        f->level += held ? -d : d;
    }
    f->level = std::fmin(1.0f, std::fmax(f->floor, f->level));
    // The floor, like the request, holds for one update and must be set again.
    f->floor = 0;
    f->requested = 0;
}

// Returns false, with `out` untouched, when there is nothing to draw; `out` may be null for a
// plain test.
bool efc_fade_params(const OsoFade& f, EfcFadeParams* out) {
    if ((f.current == 0 || f.flag == 0) && std::fabs(f.output - 1.0f) < kEps) return false;
    const float* R = kStyle[f.current > 12 ? 12 : f.current];
    float c[4] = {R[0], R[1], R[2], R[3]}, e[3] = {R[4], R[5], R[6]}, g[4] = {R[7], R[8], R[9], R[10]};
    const float o = f.output;
    // An output below 1 pulls the factors towards 1, their neutral value.
    if (std::fabs(1.0f - o) >= kEps)
        for (float& x : c) x = x + (1.0f - x) * (1.0f - o);
    e[0] *= o;
    e[1] = e[1] + (1.0f - e[1]) * (1.0f - o);
    e[2] *= o;
    g[3] *= o;
    const float t = (f.level * o - 0.5f) * 2.0f;
    // k is 0 at both ends and 1 midway. A level of 0.25 with output 1 gives t = -0.5, k = 0.75 and
    // u = 0.75, so a factor of 0.6 becomes 0.7.
    const float k = 1.0f - t * t;
    const float u = 1.0f - f.level * o;
    for (float& x : c) x = 1.0f + (x - 1.0f) * k;
    g[3] *= k;
    e[0] *= u;
    e[1] *= u;
    e[2] *= k;
    const float secs = f.timer / std::trunc(nominal_fps);
    g[0] *= secs;
    g[1] *= secs;
    if (out) {
        const float p10[4] = {e[0], e[1], e[2], 0};
        std::memcpy(out->p10, p10, sizeof p10);
        std::memcpy(out->p12, g, sizeof out->p12);
        std::memcpy(out->p24, c, sizeof out->p24);
        out->alpha_style = int(R[11]);
    }
    return true;
}

bool efc_flash_kind_translucent(int kind) {
    if (kind < 0) return false;
    // Kinds past the table share row 12, as in efc_fade_params.
    return kStyle[kind > 12 ? 12 : kind][11] != 0;
}

void efc_fade_apply(const OsoFade* f) {
    EfcFadeParams p;
    if (!f || !efc_fade_params(*f, &p)) return;
    screen_copy_once();
    program_env_set(true, 10, p.p10[0], p.p10[1], p.p10[2], p.p10[3]);
    program_env_set(true, 12, p.p12[0], p.p12[1], p.p12[2], p.p12[3]);
    program_env_set(true, 24, p.p24[0], p.p24[1], p.p24[2], p.p24[3]);
    objdraw_set_program_override(4);
}

void efc_color_pulse_update(OsoColourAnim* p, float w) {
    if (!p) return;
    const float s = frame_step_scale * frame_speed_factor;
    const float prev = p->phase;
    float ph = p->phase + s * p->speed * nominal_frame_s;
    const float sign = ph >= 0 ? 1.0f : -1.0f;
    const float a = std::fabs(ph);
    p->phase = sign * (a - std::trunc(a));
    // Uses the phase from before this step: 0 gives colour a, 0.5 gives b, and it returns to a
    // towards 1.
    const float k = std::sin(prev * float(M_PI));
    for (int i = 0; i < 4; ++i) {
        p->colour[i] = p->a[i] + (p->b[i] - p->a[i]) * k;
        // Weights below 1 blend the result towards white; 0 gives plain white.
        if (w < 1.0f) p->colour[i] = 1.0f + (p->colour[i] - 1.0f) * w;
    }
}

void efc_scroll_step(OsoScroll* sc) {
    if (!sc) return;
    const float step = frame_step_scale * frame_speed_factor;
    auto advance = [](uint16_t phase, float by) {
        float p = float(phase) / 65536.0f + by;
        if (!std::isfinite(p)) return phase;
        // Floor, unlike truncation, also wraps backward scrolling: -0.25 becomes 0.75, stored as
        // 49152. The mask below turns a p rounded up to 1 into 0.
        p -= std::floor(p);
        return uint16_t(uint32_t(p * 65536.0f) & 0xFFFFu);
    };
    sc->u = advance(sc->u, sc->speed / 60.0f * step);
    // v ignores the record's speed and goes round once in 60 unit steps.
    sc->v = advance(sc->v, 1.0f / 60.0f * step);
}

void efc_scroll_apply(const OsoScroll& sc, int mode) {
    float phase;
    if (mode == 2) phase = float(sc.u) / 65536.0f;
    else if (mode == 10 || mode == 11) phase = float(sc.v) / 65536.0f;
    else return;
    const float v[4] = {0, phase, 1, 1};
    for (int bank = 0; bank < 5; ++bank) set_program_param(v, bank, 0);
}

// Accepts the same modes as efc_scroll_apply, so other modes leave the parameters alone.
void efc_scroll_reset(int mode) {
    if (mode != 2 && mode != 10 && mode != 11) return;
    for (int bank = 0; bank < 5; ++bank) set_program_param(nullptr, bank, 0);
}

void efc_tint_apply(float t) {
    if (std::fabs(t - 1.0f) < kEps) return;
    const float rgb[3] = {t, t, t};
    objdraw_set_tint(true, rgb);
}
