// The exposure gain task (task 55): one brightness factor for the rendered
// picture, made every frame of three short-term effects (sun glare, flashes,
// blasts) and an adaptive scale that follows the brightness the render thread
// measures from the picture. The effects code registers flashes and blasts as
// light slots here.
// Threads: everything runs on the main thread except gain_measure, which runs on
// the render thread; it hands the measured brightness and the ring index over as
// atomics. The camera and the projection are the base services' (base/geom_project.h), the
// clock the frame timing's; the GL pack-buffer reads are the rendering core's imports.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int GAIN_TASK_ID = 55;
constexpr int GAIN_SLOTS = 16;
constexpr int GAIN_PACK_BYTES = 1024;

struct LightSlot {
    uint32_t handle;   // low 16 bits index, high 16 bits generation
    float lifetime;    // seconds; below 0.00001 the slot is free
    float age;
    float position[3];
    float radius;
    uint8_t started;
    uint8_t active;
};

struct GainEnvelope {
    float t;
    float weight;
    int32_t peak_stage;
    int32_t decay_stage;
    float out;
};

struct SunGlareState {
    float visibility;
    float level;
    float rate;
};

struct GainEnvelopeParams {
    int32_t enabled;
    int32_t area_max;
    int32_t area_min;
    float peak;
    float sustain;
    float decay_start;
    float peak_until;
    float ramp_end;
    float decay_time;
};

struct ExposureGainState {
    float scale;
    std::atomic<float> measured_luma;   // written by the render thread
    std::atomic<int8_t> ring_index;     // written by the render thread
    uint32_t pack_buffers[3];
    SunGlareState sun;
    LightSlot flashes[GAIN_SLOTS];
    GainEnvelope flash_env;
    LightSlot blasts[GAIN_SLOTS];
    GainEnvelope blast_env;
    float blast_hold;
};

struct ExposureSettings {
    int32_t auto_enabled;
    float target_luma;
    float mix_weight;
    float scale_min;
    float scale_max;
    float fixed_scale;
    int32_t sun_enabled;
    float angle_full;
    float angle_none;
    float glare_peak;
    float glare_adapted;
    float adapt_seconds;
    int32_t lights_enabled;
};

// The scene environment's exposure settings and its sun direction, as its owner hands them
// over (kept by pointer: the owner's values in force); null: the defaults (automatic
// exposure off, fixed scale 1, no sun, no lights) and no sun.
void exposure_set_scene(const ExposureSettings* settings, const float* sun_direction);

void gain_task_open();
void gain_init(void* work);
void gain_update(void* work);
void gain_exit(void* work);
void gain_measure();   // render thread

ExposureGainState& gain_state();
extern float exposure_color[4];
extern float last_blast_factor;

uint32_t light_slot_spawn(LightSlot* slots, int frames, const float position[3], float radius);
void light_slot_release(uint32_t* handle, LightSlot* slots);
void light_slot_move(uint32_t handle, const float position[3], LightSlot* slots);
void light_slot_set_active(uint32_t handle, int value, LightSlot* slots);

// The pieces of gain_update, exposed for tests.
GainEnvelopeParams gain_flash_params(const ExposureSettings& s);
GainEnvelopeParams gain_blast_params(const ExposureSettings& s);
float gain_dt();
float sun_glare_factor(SunGlareState& sun, const ExposureSettings& s);
float flash_factor(const GainEnvelopeParams& p, LightSlot* slots, GainEnvelope& env);
float blast_factor(const GainEnvelopeParams& p, LightSlot* slots, GainEnvelope& env, float& hold);
void gain_envelope_step(const GainEnvelopeParams& p, GainEnvelope& env);
// The luminance of 256 BGRA pixels mixed with weight w.
float gain_luminance_of(const uint8_t* bgra, float w);
float gain_sample_luminance(float w);
