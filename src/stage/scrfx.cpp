// Screen effects: which full-screen reaction plays (one at a time, by priority), its frame
// count, the screen-filter requests of each kind, the scene's normal filter scaled by the
// effect's level, the proximity flash with its shake, and the fog event's tint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/geom_project.h"
#include "base/numeric.h"
#include "base/rand.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "render/camera/cmac_state.h"
#include "render/filter.h"
#include "sound/sound.h"
#include "stage/stage_imports.h"
#include "stage/scnenv_data.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFrameRate = 60.0f;

struct Kind {
    int priority;
    // Time the kind takes to fade once its requests stop. Zero drops it on the first update
    // without a request.
    float seconds;
    int32_t cue;  // the pulse kinds' held cue, -1 none
};
// Indexed by kind. Kind 9 (priority 4) outranks kind 10 (priority 3), so the order of the rows is
// not the order of priority.
const Kind kKinds[11] = {{0, 0, -1}, {1, 0, -1},    {5, 0.5f, 0x1010f}, {6, 0.5f, 0x1010f},
                         {6, 0.5f, 0x10110},        {6, 0.5f, 0x10110}, {2, 0, -1}, {2, 0, -1},
                         {2, 0, -1}, {4, 0, -1},    {3, 0, -1}};

// The pulse kinds' grading parameters p, q, r, c1, c2 (the others are 0.6 and 1.0).
struct Pulse {
    float p, q, r, c1, c2;
};
const Pulse kPulses[4] = {{50, 50, 0.55f, 0.65f, 1.0f}, {50, 50, 0.9f, 0.9f, 0.65f},
                          {35, 40, 0.5f, 0.75f, 0.45f}, {40, 40, 0.9f, 0.45f, 0.85f}};

// The impact and shock records (design values): colour scale, colour strength, and the
// shock's grading parameters.
constexpr float kImpactScale[3] = {1.3f, 1.3f, 1.3f}, kImpactValue = 0.3f;
constexpr float kShockScale[3] = {1.2f, 1.1f, 0.9f}, kShockValue = 0.3f;
constexpr float kShockGrading[7] = {1.1f, 1.1f, 1.0f, 1.2f, 1.0f, 0.9f, 1.0f};

// State shared by the request functions and scrfx_update. The defaults are the idle state, since
// scrfx_reset assigns a fresh State.
struct State {
    // pending holds the winning request since the last update, and prev_pending the one that
    // update used, which tells a held request from a renewed one.
    int current = 0, pending = 0, prev_pending = 0;
    float remaining = 0, total = 1, level = 1;
    SoundRequest* sound = nullptr;
    float blur = 0;
    float pulse_time = 0, pulse_period = 0;
    bool pulse_started = false;
    float phase = 0;
    int variant = 0;
    Vec3 point{0, 0, 0};
    float strength = 0, progress = 0;
    bool near_set = false;
    float near_distance = 0, near_radius = 0;
    bool tint_set = false, tint_seen = false;
    float tint[4] = {0, 0, 0, 0};
};
State g;

// Clamping lets an out-of-range kind read an end row: -1 counts as kind 0 and 11 as kind 10.
int prio(int kind) { return kKinds[std::clamp(kind, 0, 10)].priority; }

void release_sound() {
    if (!g.sound) return;
    snd_handle_stop(&g.sound);
    snd_handle_release(&g.sound);
    g.sound = nullptr;
}

FilterRequest preset(int kind) {
    FilterRequest r{};
    screen_filter_preset(kind, &r);
    r.kind = kind;
    r.duration = 1;
    return r;
}

// Alpha goes in the top byte, then red, green and blue. Fractions are cut, not rounded: 0.5 gives
// 127.
uint32_t packed(float a, float r, float gr, float b) {
    auto c = [](float v) { return uint32_t(std::clamp(int(v * 255.0f), 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(gr) << 8 | c(b);
}

Vec3 random_horizontal() {
    Vec3 d{2.0f * float(game_rand()) / 32767.0f - 1.0f, 0.0f, 2.0f * float(game_rand()) / 32767.0f - 1.0f};
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // A vector too short to normalise falls back to the x axis, which avoids dividing by almost
    // zero.
    if (len > 1e-6f) d.x /= len, d.z /= len;
    else d = {1, 0, 0};
    return d;
}

void shake(float size, int frames) {
    const Vec3 d = random_horizontal();
    const float v[3] = {d.x * size, 0.0f, d.z * size};
    camera_shake_request(3, 3, v, frames);
}

void request_wave(int variant) {
    FilterRequest w = preset(37);
    w.params[0].f = -30.0f;
    for (int i = 1; i <= 4; ++i) w.params[i].f = 1.0f;
    w.params[5].i = variant;
    screen_filter_request(&w);
}

void request_sway(float s) {
    FilterRequest f = preset(8);
    f.params[0].f = s;
    f.params[1].i = 10;
    f.params[2].f = 0.25f;
    screen_filter_request(&f);
}

// Kinds 2..5: a fading pulse of blur, colour and grading.
float pulse_step() {
    // Valid only for kinds 2 to 5, which map to rows 0 to 3.
    const Pulse& pk = kPulses[g.current - 2];
    if (!g.pulse_started) {
        g.pulse_started = true;
        // Picks a random period of 0.5 to 2 seconds, 30 to 120 frames, so repeated pulses do not
        // beat alike.
        const float r = 0.5f + 1.5f * float(game_rand()) / 32767.0f;
        g.pulse_period = std::max(1.0f, float(int(r * kFrameRate)));
        g.pulse_time = g.pulse_period;
    } else {
        g.pulse_time -= frame_time_factor();
    }
    // o stays at 1 while the kind is requested, then falls to 0 as remaining runs out: 15 of 30
    // frames left gives 0.5.
    const float o = g.remaining / g.total;
    const float t = 1.0f - std::sin(g.pulse_time / g.pulse_period * kPi);
    FilterRequest blur = preset(16);
    // At full strength the blur starts at 8.5 (t = 1) and peaks at 16 half a period later (t = 0).
    blur.params[0].f = blur.params[1].f = 15.0f * ((2.0f - t * t) / 2.0f * o) + 1.0f;
    screen_filter_request(&blur);
    FilterRequest colour = preset(31);
    for (int i = 0; i < 3; ++i) colour.params[i].f = 1.0f;  // scale 1: 1 + (1 - 1) o
    colour.params[3].f = 0.12f * o;
    colour.params[4].f = 2.0f;
    screen_filter_request(&colour);
    FilterRequest grade = preset(30);
    const float v[7] = {pk.p, pk.q, 0.6f, pk.r, pk.c1, pk.c2, 1.0f};
    // The first two parameters fade to 0 and the others to the neutral 1: kind 2's 0.55 becomes
    // 0.775 at o = 0.5.
    grade.params[0].f = v[0] * o;
    grade.params[1].f = v[1] * o;
    for (int i = 2; i < 7; ++i) grade.params[i].f = 1.0f + (v[i] - 1.0f) * o;
    screen_filter_request(&grade);
    return 1.0f - o;
}

// Kinds 9 and 10: an impact or shock centred on the requester's world point.
float impact_step(bool shock) {
    const float x = std::clamp(g.progress, 0.0f, 1.0f);
    // Rises fast and then levels off: x = 0.5 already gives 0.9375.
    const float c = 1.0f - std::pow(1.0f - x, 4.0f);
    const float* scale = shock ? kShockScale : kImpactScale;
    FilterRequest colour = preset(31);
    for (int i = 0; i < 3; ++i) colour.params[i].f = 1.0f + (scale[i] - 1.0f) * c;
    colour.params[3].f = c * (shock ? kShockValue : kImpactValue);
    screen_filter_request(&colour);
    FilterRequest radial = preset(10);
    Vec3 sp{0, 0, 0};
    calc_screen_position(g.point, sp);
    radial.params[0].f = sp.x;
    radial.params[1].f = sp.y;
    radial.params[2].f = c * g.strength;
    screen_filter_request(&radial);
    if (shock) {
        FilterRequest grade = preset(30);
        for (int i = 0; i < 7; ++i) grade.params[i].f = 1.0f + (kShockGrading[i] - 1.0f) * c;
        screen_filter_request(&grade);
    }
    // Shakes up to 0.5 in size for 7 to 16 frames, requested anew on each update.
    shake(0.5f * c, 7 + game_rand() % 10);
    return 1.0f - x;
}

void normal_filter() {
    if (g.level <= 1e-5f) return;
    FilterRequest f = preset(12);
    const uint8_t* block = scnenv_current().block;
    // Copies seven 4-byte values, bytes 1172 to 1199 of the block. memcpy makes no demand on the
    // block's alignment.
    for (int i = 0; i < 7; ++i) std::memcpy(&f.params[i], block + 1172 + 4 * i, 4);
    f.params[4].f *= g.level;
    f.params[6].f *= g.level;
    screen_filter_request(&f);
}

void proximity_flash() {
    if (!g.near_set) return;
    // A report serves one update, so the source must report again each frame to keep the flash.
    g.near_set = false;
    const float d = g.near_distance, r = g.near_radius;
    // Guards the divisions by r below, and rejects NaN too.
    if (!(r > 0)) return;
    if (d < r) {
        FilterRequest f = preset(20);
        // White whose alpha grows with closeness: 178 at distance 0, 89 at half the radius.
        const uint32_t a = uint32_t(int((1.0f - d / r) * 0.7f * 255.0f));
        f.params[0].u = f.params[1].u = a << 24 | 0xFFFFFFu;
        screen_filter_request(&f);
    }
    // The shake reaches three times as far as the flash and weakens linearly, from 0.3 at the
    // centre to 0.15 at 1.5 radii.
    if (d < 3.0f * r) shake((1.0f - d / (3.0f * r)) * 0.3f, rand_range(16, 7));
}

void fog_tint() {
    if (!g.tint_set) return;
    FilterRequest f = preset(20);
    f.params[0].u = f.params[1].u = packed(g.tint[3], g.tint[0], g.tint[1], g.tint[2]);
    screen_filter_request(&f);
}

}  // namespace

void scrfx_reset() {
    // Must come before the assignment, which would overwrite the only pointer to the held sound.
    release_sound();
    g = State();
}

void scrfx_request(int kind) {
    // A request must match or beat both the running kind and the one already pending. On a tie the
    // later wins: 3 then 4 leaves 4.
    if (prio(kind) >= prio(g.current) && prio(kind) >= prio(g.pending)) g.pending = std::clamp(kind, 0, 10);
}

int scrfx_current_kind() { return g.current; }
float scrfx_level() { return g.level; }

void scrfx_set_blur(float strength) { g.blur = strength; }
void scrfx_set_wave(float phase, int variant) {
    g.phase = phase;
    g.variant = variant;
}
void scrfx_set_impact(const Vec3& point, float strength, float progress) {
    g.point = point;
    g.strength = strength;
    g.progress = progress;
}
void scrfx_report_proximity(float distance, float radius) {
    // Keeps the nearest report until the next update; on equal distances the first stays.
    if (g.near_set && distance >= g.near_distance) return;
    g.near_set = true;
    g.near_distance = distance;
    g.near_radius = radius;
}

// Run once per frame, after that frame's requests. It settles which kind plays, issues that kind's
// filters, then adds the normal filter, the flash and the tint. Pending is cleared each time, so
// an effect lasts only while its requests are repeated, plus its fade.
void scrfx_update() {
    int p = g.pending;
    const int c = g.current, q = g.prev_pending;
    // The same kind restarts only if the previous update had no request, as when it is asked for
    // again mid-fade. Another kind takes over at once, while no request ends the current kind only
    // when remaining has run out.
    bool restart = p == c ? (q == 0 && p != 0) : (p != 0 || g.remaining < 1e-5f);
    // A cut-scene or the sortie screen cuts every effect at once.
    if (game_cutscene_playing() || game_sortie_screen_open()) {
        p = 0;
        restart = true;
    }
    g.prev_pending = p;
    if (restart) {
        g.current = p;
        const float frames = kKinds[p].seconds * kFrameRate;
        // At least 1, because pulse_step divides by it.
        g.total = std::max(1.0f, float(int(frames)));
        g.remaining = float(int(frames));
        release_sound();
        g.pulse_started = false;
        // Drops a strength left from an earlier run; a value set before this update is lost as
        // well.
        if (p == 1) g.blur = 0;
        if (kKinds[p].cue >= 0) g.sound = snd_se_request(kKinds[p].cue, 1.0f, 0, 0.0f, 0.0f);
    }
    // The fade counts down only while nothing is requested.
    if (p == 0) g.remaining = std::max(0.0f, g.remaining - frame_time_factor());
    g.pending = 0;
    float level = 1.0f;
    switch (g.current) {
    case 1:
        if (g.blur > 1e-5f) {
            FilterRequest f = preset(26);
            for (int i = 2; i <= 4; ++i) f.params[i].f = 1.0f + g.blur;
            f.params[5].f = 0.6f * g.blur;
            f.params[7].f = 2.0f - 0.5f * g.blur;
            f.params[8].i = 10;
            screen_filter_request(&f);
            level = 1.0f - g.blur;
        } else {
            // With no blur yet, the previous level is kept so the normal filter does not jump.
            level = g.level;
        }
        break;
    case 2: case 3: case 4: case 5:
        level = pulse_step();
        break;
    case 6: case 7:
        request_wave(g.current - 6);
        request_sway(std::sin(g.phase * kPi));
        break;
    case 8: {
        FilterRequest a = preset(30), b = preset(24);
        screen_filter_request(&a);
        screen_filter_request(&b);
        // Variant 0 swings from 0 up to 1 and back over phase 0 to 1; the others start at 1 and
        // fall to 0.
        const float angle = g.variant == 0 ? g.phase * kPi : 0.5f * g.phase * kPi + kPi / 2;
        request_sway(std::sin(angle));
        break;
    }
    case 9: case 10:
        level = impact_step(g.current == 10);
        break;
    default:
        break;
    }
    // The floor stays above normal_filter's cut-off, so that filter is still requested at a
    // hundredth of its strength.
    g.level = std::max(0.01f, level);
    normal_filter();
    proximity_flash();
    fog_tint();
    // Remembers the tint for one more update, so scrfx_fog_tint still answers before the next
    // request arrives.
    g.tint_seen = g.tint_set;
    g.tint_set = false;
}

void scrfx_request_fog_tint(const float rgb[3], float alpha) {
    for (int i = 0; i < 3; ++i) g.tint[i] = rgb[i];
    g.tint[3] = alpha;
    g.tint_set = true;
}

bool scrfx_fog_tint(float rgb[3], float* alpha) {
    const bool on = g.tint_set || g.tint_seen;
    // When no tint is on, rgb and alpha are left untouched.
    if (on) {
        for (int i = 0; i < 3; ++i) rgb[i] = g.tint[i];
        if (alpha) *alpha = g.tint[3];
    }
    return on;
}
