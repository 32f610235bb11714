// The exposure gain: sun glare, flash and blast envelopes, the adaptive scale and
// the render thread's brightness measurement.
#include "render/exposure.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/geom_project.h"
#include "base/log.h"
#include "base/mat.h"
#include "core/frametiming.h"
#include "base/heap.h"
#include "base/task.h"
#include "base/task_open.h"
#include "render/capture.h"
#include "render/render_imports.h"
#include "render/render_thread.h"

// gain_update writes the same gain to the first three components and keeps the fourth at 1;
// gain_init sets all four to the neutral 1.
float exposure_color[4] = {1.f, 1.f, 1.f, 1.f};
float last_blast_factor = 1.f;

namespace {

// Shared by the main thread and the render thread. The measured luminance and the ring index are
// atomics; the pack buffer names are plain data, so they change only after measuring is switched
// off or before it is switched on, with a sync in between.
ExposureGainState g_gain;
const ExposureSettings* g_settings = nullptr;  // the scene environment's, when it gave them
// Borrowed, not copied: it is read again on each glare update, so the vector must outlive its use
// here.
const float* g_sun = nullptr;
// What the render thread reads: set by the main thread, never the task table.
std::atomic<bool> g_measure_on{false};
// These two are copies of scene settings that gain_update publishes each step, so the render
// thread never has to follow g_settings.
std::atomic<int32_t> g_auto_enabled{0};
std::atomic<float> g_mix_weight{0.f};

constexpr float kEps = 0.00001f;

const ExposureSettings& settings() {
    static const ExposureSettings kDefault = {0, 0.5f, 0.5f, 0.5f, 2.0f, 1.0f, 0, 10.f, 40.f, 1.f, 1.f, 1.f, 0};
    return g_settings ? *g_settings : kDefault;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A lifetime of about zero is the only mark of a free slot. The handle stays in place so that the
// next spawn can count its generation on.
bool slot_free(const LightSlot& s) { return std::fabs(s.lifetime) < kEps; }

// The current camera's position and its forward direction, (0, 0, -1) through the camera
// matrix (view to world); without a camera: the origin looking down -Z.
void camera(float pos[3], float fwd[3]) {
    const Mat4& m = geom_camera().inverse_view_matrix();
    pos[0] = m.m[3];
    pos[1] = m.m[7];
    pos[2] = m.m[11];
    Vec3 f;
    mat_transform_dir(m, Vec3{0.f, 0.f, -1.f}, f);
    fwd[0] = f.x;
    fwd[1] = f.y;
    fwd[2] = f.z;
}

// A world point on the current camera: centred screen x, y and the size of one world unit
// at its depth; false behind the camera or without one.
bool project(const float p[3], float* x, float* y, float* size) {
    Vec3 s;
    const float k = calc_screen_position(Vec3{p[0], p[1], p[2]}, s);
    // The tests are written negated so that a NaN depth or scale is rejected too.
    if (!(s.z < 0.f) || !(k > 0.f)) return false;
    *x = s.x;
    *y = s.y;
    *size = k;
    return true;
}

// Half the viewport of the current camera; a 640 x 480 screen without one.
void screen_half(float* hw, float* hh) {
    const GeomCamera& c = geom_camera();
    const bool known = c.screen_width() > 0.f && c.screen_height() > 0.f;
    *hw = known ? c.screen_width() * 0.5f : 320.f;
    *hh = known ? c.screen_height() * 0.5f : 240.f;
}

void wait_render_idle() {
    if (!render_thread_is_current()) render_thread_sync();
}

// A slot op's checks: handle not 0, task alive, index in range, same handle, not free.
LightSlot* slot_for(uint32_t handle, LightSlot* slots) {
    // The low 16 bits of a handle are the slot index, the high 16 its generation: 0x00020003 is
    // slot 3, generation 2. Once the slot is reused the generation differs, so an old handle finds
    // nothing.
    if (handle == 0 || !slots || !task_is_alive(GAIN_TASK_ID)) return nullptr;
    uint32_t idx = handle & 0xFFFFu;
    if (idx >= GAIN_SLOTS) return nullptr;
    LightSlot& s = slots[idx];
    if (s.handle != handle || slot_free(s)) return nullptr;
    return &s;
}

// Starts from the slot's age rather than zero, so a light picked late joins the curve where it
// would be by now. The started mark takes a flash out of later picks; blast_pick ignores it, so a
// blast can restart the envelope again and again.
void restart_envelope(GainEnvelope& env, LightSlot& slot, float score) {
    env.t = slot.age;
    env.weight = score;
    env.peak_stage = 1;
    env.decay_stage = 1;
    env.out = 1.0f;
    slot.started = 1;
}


// Ages a live slot by one step; false when the slot is free, inactive or has just
// run out (its lifetime is then cleared).
bool slot_tick(LightSlot& s, float dt) {
    if (slot_free(s) || !s.active) return false;
    // Tested before ageing, so a slot that passes its lifetime in this step still counts as live
    // now and is cleared on the next one.
    if (s.age >= s.lifetime) {
        s.lifetime = 0.f;
        return false;
    }
    s.age += dt;
    return true;
}

// Scores each waiting flash by the share of the screen it covers, 0 at area_min and 1 at area_max.
// The areas are in pixels of a 640 x 480 screen (307200), so the limits hold at any resolution.
int flash_pick(const GainEnvelopeParams& p, LightSlot* slots, float* score) {
    const float min_frac = float(p.area_min) / 307200.f;
    const float max_frac = float(p.area_max) / 307200.f;
    float hw = 320.f, hh = 240.f;
    screen_half(&hw, &hh);
    const float screen = hw * hh * 4.f;
    const float dt = gain_dt();
    float best = 0.f;
    int chosen = -1;
    for (int i = 0; i < GAIN_SLOTS; ++i) {
        LightSlot& s = slots[i];
        // Ageing comes before the started test: a flash already playing must still run out and
        // free its slot.
        if (!slot_tick(s, dt)) continue;
        if (s.started) continue;
        float x = 0.f, y = 0.f, size = 0.f;
        if (!project(s.position, &x, &y, &size)) {
            // Frees the slot for good: a flash that is behind the camera when first considered
            // does not go off later when the camera turns.
            s.lifetime = 0.f;
            continue;
        }
        // The light counts as a square of half-side r, clipped to the screen. With hw 320, x 300
        // and r 100 it spans 200 to 320, a width of 120.
        const float r = size * s.radius;
        const float x0 = std::fmax(x - r, -hw), x1 = std::fmin(x + r, hw);
        const float y0 = std::fmax(y - r, -hh), y1 = std::fmin(y + r, hh);
        const float area = (x1 > x0 && y1 > y0) ? (x1 - x0) * (y1 - y0) : 0.f;
        const float covered = screen > 0.f ? area / screen : 0.f;
        if (covered < min_frac) {
            s.lifetime = 0.f;
            continue;
        }
        const float span = max_frac - min_frac;
        const float sc = span > 0.f ? clampf((covered - min_frac) / span, 0.f, 1.f) : 1.f;
        // A weaker flash than the best so far is dropped, and on a tie the later slot wins. An
        // earlier choice that gets beaten keeps its slot and competes again next step.
        if (sc < best) {
            s.lifetime = 0.f;
            continue;
        }
        chosen = i;
        best = sc;
    }
    *score = best;
    return chosen;
}

// Scores blasts on the horizontal plane only, height ignored, as facing times distance falloff. At
// 150 units the falloff is 0.5, so a blast straight ahead scores 0.5, one to the side 0.25 and one
// behind 0.
int blast_pick(LightSlot* slots, float* score) {
    float pos[3], fwd[3];
    camera(pos, fwd);
    float fx = fwd[0], fz = fwd[2];
    float fl = std::sqrt(fx * fx + fz * fz);
    // Looking straight up or down leaves no horizontal direction; the zero vector then gives every
    // blast a facing of 0.5.
    if (fl > 0.f) {
        fx /= fl;
        fz /= fl;
    }
    const float dt = gain_dt();
    float best = 0.f;
    int chosen = -1;
    for (int i = 0; i < GAIN_SLOTS; ++i) {
        LightSlot& s = slots[i];
        if (!slot_tick(s, dt)) continue;
        float dx = s.position[0] - pos[0], dz = s.position[2] - pos[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d >= kEps) {
            dx /= d;
            dz /= d;
        }
        const float falloff = clampf(1.f - d / 300.f, 0.f, 1.f);
        const float facing = (dx * fx + dz * fz + 1.f) * 0.5f;
        const float sc = facing * falloff;
        // Unlike flash_pick, a zero score is never chosen and the losers keep their slots.
        if (sc >= kEps && sc >= best) {
            chosen = i;
            best = sc;
        }
    }
    *score = best;
    return chosen;
}

void draw_nothing(void*) {}

}  // namespace

// Keeps both pointers without copying. Null settings select the built-in defaults.
void exposure_set_scene(const ExposureSettings* settings, const float* sun_direction) {
    g_settings = settings;
    g_sun = sun_direction;
}
ExposureGainState& gain_state() { return g_gain; }

// Seconds per step: a frame time factor of 1 is 1/60 s. Slots and envelopes both advance by this,
// which keeps their times comparable.
float gain_dt() {
    return frame_time_factor() / 60.f;
}

GainEnvelopeParams gain_flash_params(const ExposureSettings& s) {
    return {s.lights_enabled, 30000, 3000, 2.5f, 0.75f, 0.3f, 0.3f, 5.0f, 0.3f};
}
GainEnvelopeParams gain_blast_params(const ExposureSettings& s) {
    return {s.lights_enabled, 30000, 3000, 2.5f, 0.35f, 0.3f, 0.3f, 1000.0f, 0.3f};
}

// Two curves run on one clock: the peak stage holds p.peak and then ramps to 1, while the decay
// stage pulls the result towards the sustain level. Stage 0 means idle and gives 1.
void gain_envelope_step(const GainEnvelopeParams& p, GainEnvelope& e) {
    e.t += gain_dt();
    float x = 1.f;
    if (e.peak_stage == 1) {
        if (e.t < p.peak_until) x = p.peak;
        else e.peak_stage = 2;
    }
    // Not an else: the step that leaves stage 1 must compute its ramp value here, or x would stay
    // 1 for one frame and the gain would flicker.
    if (e.peak_stage == 2) {
        const float span = p.ramp_end - p.peak_until;
        x = span < kEps ? 1.f : p.peak + (1.f - p.peak) * clampf((e.t - p.peak_until) / span, 0.f, 1.f);
        if (e.t >= p.ramp_end) {
            // With the weight and both stages cleared, the rest of this step yields exactly 1, and
            // any later score can start the envelope again.
            e.t = 0.f;
            e.weight = 0.f;
            e.peak_stage = 0;
            e.decay_stage = 0;
            e.out = 1.f;
        }
    }
    // The weight scales only the excess over 1: x 2.5 with weight 0.4 gives 1.6.
    const float y = 1.f + (x - 1.f) * e.weight;
    if (e.decay_stage == 1) {
        if (e.t < p.decay_start) {
            e.out = y;
            return;
        }
        e.decay_stage = 2;
    }
    if (e.decay_stage == 2) {
        // Exponential approach: one decay_time after decay_start, k is about 0.63.
        const float k = clampf(1.f - std::exp(-(e.t - p.decay_start) / p.decay_time), 0.f, 1.f);
        // Maps y from the range 1..peak to 1..sustain: with peak 2.5 and sustain 1.5, y 1.75
        // becomes 1.25. A peak of 1 would divide by zero, so it takes sustain directly.
        const float z = std::fabs(p.peak - 1.f) < kEps ? p.sustain
                                                        : 1.f + (p.sustain - 1.f) * (y - 1.f) / (p.peak - 1.f);
        e.out = y + (z - y) * k;
    } else {
        e.out = y;
    }
}

float sun_glare_factor(SunGlareState& sun, const ExposureSettings& s) {
    if (!s.sun_enabled) {
        sun.visibility = sun.level = sun.rate = 0.f;
        return 1.f;
    }
    float pos[3], view[3];
    camera(pos, view);
    float d[3] = {0.f, 0.f, 0.f};
    if (g_sun) std::memcpy(d, g_sun, sizeof d);
    const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (dl > 0.f)
        for (float& c : d) c /= dl;
    const float cx = d[1] * view[2] - d[2] * view[1];
    const float cy = d[2] * view[0] - d[0] * view[2];
    const float cz = d[0] * view[1] - d[1] * view[0];
    const float cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    const float dot = d[0] * view[0] + d[1] * view[1] + d[2] * view[2];
    // atan2 of the cross length and the dot stays accurate near 0 and 180 degrees, where acos
    // loses precision.
    const float angle = std::fabs(std::atan2(cross, dot)) * 57.29578f;
    const float span = s.angle_none - s.angle_full;
    // With angle_full 10 and angle_none 40, 25 degrees gives 0.5. Equal angles would divide by
    // zero and become a hard step instead.
    const float frac = std::fabs(span) < kEps ? (angle <= s.angle_full ? 0.f : 1.f)
                                               : clampf((angle - s.angle_full) / span, 0.f, 1.f);
    const float v = 1.f - frac;
    const float dv = v - sun.visibility;
    sun.visibility = v;
    const float a = 1.f + (s.glare_peak - 1.f) * v;
    const float b = 1.f + (s.glare_adapted - 1.f) * v;
    if (a > 1.f) {
        // While the sun's visibility is steady or falling, level climbs by 1 a call and the eye
        // adapts. A jump of 0.01 or more starts draining it at 1/30 of its value per call, so the
        // glare comes back; the sign test keeps that drain rate fixed while visibility goes on
        // rising.
        if (dv < 0.01f) sun.rate = 1.f;
        else if (sun.rate > 0.f) sun.rate = sun.level * (-1.f / 30.f);
    } else {
        sun.level = 0.f;
        sun.rate = 0.f;
    }
    sun.level += sun.rate;
    if (sun.level < 0.f) {
        sun.level = 0.f;
        sun.rate = 0.f;
    }
    const float adapt = std::fabs(s.adapt_seconds) < kEps ? kEps : s.adapt_seconds;
    // Level counts calls, taken as 60 a second: with adapt_seconds 2 and level 120, k is about
    // 0.63 and the result has moved that far from the peak glare a to the adapted glare b.
    const float k = clampf(1.f - std::exp(-(sun.level / adapt) / 60.f), 0.f, 1.f);
    return a + (b - a) * k;
}

float flash_factor(const GainEnvelopeParams& p, LightSlot* slots, GainEnvelope& env) {
    float s = 0.f;
    int i = flash_pick(p, slots, &s);
    // A weaker flash cannot interrupt a stronger one still playing. It stays unstarted and is
    // picked again until it wins or expires.
    if (i >= 0 && (s >= env.weight || env.out <= 1.f)) restart_envelope(env, slots[i], s);
    gain_envelope_step(p, env);
    // The switch is applied last, so slots and envelope keep advancing while the effect is off.
    return p.enabled ? env.out : 1.f;
}

// The envelope advances only while a blast is picked. After that env.out stays frozen and its
// excess fades linearly over 60 frame units: out 1.6 with 30 left gives 1.3.
float blast_factor(const GainEnvelopeParams& p, LightSlot* slots, GainEnvelope& env, float& hold) {
    float s = 0.f;
    int i = blast_pick(slots, &s);
    float f;
    if (i >= 0) {
        if (s >= env.weight || env.out <= 1.f) restart_envelope(env, slots[i], s);
        gain_envelope_step(p, env);
        f = env.out;
        hold = 60.f;
    } else {
        f = 1.f;
        if (hold > kEps) {
            hold -= frame_time_factor();
            const float h = clampf(hold / 60.f, 0.f, 1.f);
            f = 1.f + (env.out - 1.f) * h;
        }
    }
    return p.enabled ? f : 1.f;
}

// Needs 256 pixels of four bytes, read as blue, green, red, alpha. Alpha multiplies the colour by
// up to 8, so values above 1 are possible. At w = 1 only the mean counts.
float gain_luminance_of(const uint8_t* px, float w) {
    float sum = 0.f, mn = FLT_MAX, mx = 0.f;
    for (int i = 0; i < 256; ++i) {
        const float b = float(px[4 * i]), g = float(px[4 * i + 1]), r = float(px[4 * i + 2]), a = float(px[4 * i + 3]);
        const float l = (0.587f * g / 255.f + 0.299f * r / 255.f + 0.114f * b / 255.f) * a * 8.f / 255.f;
        sum += l;
        if (l < mn) mn = l;
        else if (l > mx) mx = l;
    }
    return (mx + mn) * 0.5f * (1.f - w) + (sum / 256.f) * w;
}

// Rotates three buffers: with index 0 it reads the scene into buffer 0 and maps buffer 1, which in
// steady running was filled two calls ago, giving the GPU time to finish. When the map fails the
// previous measurement is returned.
float gain_sample_luminance(float w) {
    const int r = g_gain.ring_index.load();
    const int n = (r + 1) % 3;
    g_gain.ring_index.store(int8_t(n));
    float result = g_gain.measured_luma.load();
    const RenderImports& gl = render_imports();
    gl.gain_read_scene(g_gain.pack_buffers[r < 0 || r > 2 ? 0 : r]);
    if (const uint8_t* px = gl.gain_buffer_map(g_gain.pack_buffers[n])) {
        result = gain_luminance_of(px, w);
        gl.gain_buffer_unmap(g_gain.pack_buffers[n]);
    }
    return result;
}

void gain_measure() {
    if (!g_measure_on.load()) return;
    if (g_auto_enabled.load()) g_gain.measured_luma.store(gain_sample_luminance(g_mix_weight.load()));
    // Runs after the sampling so that the fixed 1.0 wins in these capture modes, even with the
    // automatic scale off.
    const int cap = capture_render_mode();
    if (cap >= 1 && cap <= 3) g_gain.measured_luma.store(1.0f);
}

void gain_task_open() {
    TaskInfo* t = open_task_with(0, GAIN_TASK_ID, GAIN_TASK_ID, 6,
                                 {gain_init, gain_update, gain_exit, draw_nothing},
                                 "exposure", LOG_STAMP | LOG_SEV_ERROR);
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
}

void gain_init(void*) {
    g_gain.scale = 1.f;
    g_gain.measured_luma.store(0.f);
    g_gain.ring_index.store(0);
    std::memset(g_gain.pack_buffers, 0, sizeof g_gain.pack_buffers);
    g_gain.sun = {};
    g_gain.flash_env = {};
    g_gain.blast_env = {};
    g_gain.blast_hold = 0.f;
    for (int i = 0; i < GAIN_SLOTS; ++i) {
        g_gain.flashes[i] = {};
        g_gain.blasts[i] = {};
        // Generation 1 keeps even slot 0's handle from being 0, the invalid value. Flashes and
        // blasts get equal handles, so a handle means something only together with its own array.
        g_gain.flashes[i].handle = g_gain.blasts[i].handle = uint32_t(i) | (1u << 16);
    }
    g_gain.flash_env.out = 1.f;
    g_gain.blast_env.out = 1.f;
    exposure_color[0] = exposure_color[1] = exposure_color[2] = exposure_color[3] = 1.f;
    last_blast_factor = 1.f;
    // Lets the render thread finish before the buffer names are replaced.
    wait_render_idle();
    if (void* zeros = mem_alloc_tagged(GAIN_PACK_BYTES, make_tag("GAIN"))) {
        // Zero-filled contents make the first measurements, mapped before any scene read reaches
        // those buffers, come out as 0, which gain_update takes as no correction.
        std::memset(zeros, 0, GAIN_PACK_BYTES);
        render_imports().gain_buffers_create(g_gain.pack_buffers, zeros, GAIN_PACK_BYTES);
        mem_free(zeros);
    } else {
        log_print(11, "exposure: no memory for the pack buffers\n");
    }
    // Last on purpose: from here on the render thread may use the pack buffers.
    g_measure_on.store(true);
}

void gain_exit(void*) {
    // The order matters: stop new measurements, wait for one in progress, then delete the buffers
    // it could be using.
    g_measure_on.store(false);
    wait_render_idle();
    render_imports().gain_buffers_delete(g_gain.pack_buffers);
    std::memset(g_gain.pack_buffers, 0, sizeof g_gain.pack_buffers);
}

void gain_update(void*) {
    const ExposureSettings& s = settings();
    g_auto_enabled.store(s.auto_enabled);
    g_mix_weight.store(s.mix_weight);
    const float sun = sun_glare_factor(g_gain.sun, s);
    const float flash = flash_factor(gain_flash_params(s), g_gain.flashes, g_gain.flash_env);
    const float blast = blast_factor(gain_blast_params(s), g_gain.blasts, g_gain.blast_env, g_gain.blast_hold);
    last_blast_factor = blast;
    const float m = std::fmax(sun, std::fmax(flash, blast));
    // The product is capped by the largest single factor, so overlapping effects don't pile up:
    // 1.5 * 2 * 1 gives 2, not 3. A factor below 1 still darkens.
    float g = std::fmin(sun * flash * blast, m);
    if (s.auto_enabled) {
        // The scale holds still while the effects darken the picture to 0.9 or less.
        if (g > 0.9f) {
            const float luma = g_gain.measured_luma.load();
            // The distance to the scale that would bring the measured luminance to the target. A
            // luminance of about 0 gives no correction instead of a division by zero.
            const float e = std::fabs(luma) < kEps ? 0.f : g_gain.scale / luma * s.target_luma - g_gain.scale;
            // Squared with its sign kept, so small errors settle gently and large ones move at
            // most 0.025 a step: an error of 0.1 moves 0.01, an error of 1 moves 0.025.
            const float step = clampf(e * std::fabs(e), -0.025f, 0.025f);
            g_gain.scale = std::fmin(std::fmax(g_gain.scale + step, s.scale_min), s.scale_max);
        }
        g *= g_gain.scale;
    } else {
        // Stored in scale as well, so switching to the automatic mode continues from the gain now
        // on screen.
        g_gain.scale = g * s.fixed_scale;
        g = g_gain.scale;
    }
    exposure_color[0] = exposure_color[1] = exposure_color[2] = g;
    exposure_color[3] = 1.f;
}

// Takes the first free slot and returns 0 when all are taken; nothing live is evicted. Frames are
// 60ths of a second, so 30 lasts 0.5 s.
uint32_t light_slot_spawn(LightSlot* slots, int frames, const float position[3], float radius) {
    if (!slots || !task_is_alive(GAIN_TASK_ID)) return 0;
    for (int i = 0; i < GAIN_SLOTS; ++i) {
        LightSlot& s = slots[i];
        if (!slot_free(s)) continue;
        uint32_t gen = s.handle >> 16;
        // Wraps from 65535 to 1, skipping 0, so slot 0 can never produce the invalid handle 0.
        gen = gen >= 65535u ? 1u : gen + 1u;
        s.handle = uint32_t(i) | (gen << 16);
        s.lifetime = float(frames) / 60.f;
        s.age = 0.f;
        for (int k = 0; k < 3; ++k) s.position[k] = position ? position[k] : 0.f;
        s.radius = radius;
        s.started = 0;
        s.active = 1;
        return s.handle;
    }
    return 0;
}

// The caller's handle is cleared even when it is stale or the task is gone, so a second release
// does nothing.
void light_slot_release(uint32_t* handle, LightSlot* slots) {
    if (!handle || *handle == 0) return;
    const uint32_t h = *handle;
    *handle = 0;
    if (LightSlot* s = slot_for(h, slots)) s->lifetime = 0.f;
}

void light_slot_move(uint32_t handle, const float position[3], LightSlot* slots) {
    LightSlot* s = slot_for(handle, slots);
    if (!s || !position) return;
    for (int k = 0; k < 3; ++k) s->position[k] = position[k];
}

// An inactive slot does not age, so it keeps its place until it is activated again or released.
void light_slot_set_active(uint32_t handle, int value, LightSlot* slots) {
    if (LightSlot* s = slot_for(handle, slots)) s->active = uint8_t(value);
}
