// Records shared by the particle system's files: instances, particles, frames, batches,
// the per-particle evaluation scratch and the kind table. Not for other modules.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file.h"

struct EffectDrawState;

// Instance flags.
enum : uint32_t {
    PI_ALIVE = 1u << 0, PI_FINISHED = 1u << 1, PI_RELEASED = 1u << 2, PI_SKIP = 1u << 3, PI_HIDDEN = 1u << 4,
    PI_ACCEL = 1u << 5, PI_SPIN = 1u << 6, PI_TARGET = 1u << 7, PI_ATTACHED = 1u << 8, PI_PERSISTENT = 1u << 9,
    PI_SINGLE = 1u << 10, PI_PASS_SHIFT = 1u << 11, PI_COUNT_SOURCE = 1u << 12, PI_CALLBACK = 1u << 13,
    PI_LOCAL_SPACE = 1u << 18, PI_NO_FRUSTUM = 1u << 19, PI_PAUSED = 1u << 20,
};
constexpr int PI_DRAW_MODE_SHIFT = 14, PI_LAYER_SHIFT = 16, PI_LOCATOR_SHIFT = 22;

// Record flags (the sub-emitter record's word 0).
enum : uint32_t {
    RF_BOUNCE = 1u << 0, RF_DISTANCE = 1u << 1, RF_PROJECT = 1u << 2, RF_CLAMP = 1u << 3, RF_REROLL = 1u << 4,
    RF_NO_HIDE = 1u << 5, RF_RANDOM_PHASE = 1u << 6, RF_ATTACH = 1u << 7, RF_VFLIP = 1u << 8, RF_NO_FRUSTUM = 1u << 9,
    RF_HFLIP = 1u << 10, RF_POSITION_ONLY = 1u << 11, RF_END_ON_FADE = 1u << 12, RF_PASS7 = 1u << 13,
    RF_BOX = 1u << 14, RF_MAT_OPTION = 1u << 15, RF_SIDE_FROM_DIR2 = 1u << 16, RF_SPHERE = 1u << 17,
    RF_PASS4 = 1u << 18,
};

// Particle flags.
enum : uint32_t { PP_ALIVE = 1, PP_NEW = 2, PP_KILL = 4, PP_BOUNCE = 8, PP_AGEING = 16 };

struct ParticleKindRow;

struct ParticleFrames {
    int32_t count[2] = {1, 1};
    float (*frames[2])[8] = {nullptr, nullptr};  // per layer: count records of 4 corner (u, v)
    int32_t object_ids[2] = {0, 0};              // object records: first object id of the layer
    int32_t batch = -1;
};

struct EmitterInstance {
    int32_t next, prev;     // batch list or free list (instance indices, -1 none)
    int32_t first, last;    // particle indices, -1 none
    uint32_t flags;
    uint32_t id;
    int32_t batch;
    const SubEmitterDef* record;
    const ParticleKindRow* kind;
    ParticleFrames* frames;
    const Mat4* matrix;
    float rate, accumulator, remaining;
    int32_t vertex_count;
    float pending_move[3], pending_distance;
    float travelled, travelled_prev;
    int32_t particle_count;
    float update_cull, alpha, life_scale, scale;
    float origin[3], dir[3], dir2[3];
    float angles[3];
    float accel[3], speed;
    float size_start[3], size_delta[3];
    int16_t colour_start[4], colour_delta[4];
    float clip[4];
    float drag, drag_inv;
    float extents[3];
    const void* user;  // count source (EmitterSpawnPoint table) or creation callback
};

struct Particle {
    int32_t next, prev;
    uint32_t flags;
    int32_t owner;
    float age, emitted_at, inv_life, t;
    uint32_t child[2];
    float spawn[3], dir[3], vel[3];
    float size_start[3], size_delta[3];
    float angles[3], spin[3];
    int16_t colour_start[4], colour_delta[4];
    float phase;
    float clip[4];
};

struct ParticleBatch {
    int32_t first = -1, last = -1;
    const EffectDrawState* material = nullptr;  // null: scene-object batch
    int32_t sort_key = 0;
    int32_t pass = 0;
    int32_t vertex_total = 0;
};

struct ParticleSnapshot {
    float focal = 1, inv_focal = 1;
    float x_min = -400, x_max = 400, y_min = -300, y_max = 300;
    float centre_x = 0, centre_y = 0;
    float eye[3] = {0, 0, 0};
    float zoom = 1;
    Mat4 view, inverse_view;
};

// The scratch of the particle being drawn (written by the evaluation, read by the builders).
struct ParticleEvalState {
    float local[3];
    float P[3];
    float V[3];
    float S[3];
    float A[3];
    float C[4];
    float drag_factor;
    const float* frame[2];
    float strip_prev[3];
    const Particle* strip_prev_particle;
    float inv_step;
    float strip_prev2[3];
    int32_t strip_counter;
};

using ParticleVertexBuilder = void (*)(const EmitterInstance& inst, const Particle& p, float* out);
using ParticleModelBuilder = void (*)(const EmitterInstance& inst, const Particle& p, Mat4& out);

struct ParticleKindRow {
    ParticleVertexBuilder builders[7];
    ParticleModelBuilder model;
    int32_t vertex_count;
    int32_t vertex_reserve;
    float hide_offset;
    float clamp_offset;
};

// The system's state, shared by the files of the particle system.
struct ParticleSystem {
    bool ready = false;
    const ParticleFile* file = nullptr;
    EmitterInstance* instances = nullptr;
    Particle* particles = nullptr;
    ParticleFrames* frames = nullptr;  // one per record of the file
    ParticleBatch batches[PARTICLE_BATCHES];
    int batch_count = 0;
    int32_t free_head = -1;
    int live_instances = 0;
    int live_particles = 0;
    int min_draw_layer = 0;
    bool updated_since_draw = false;
    ParticleSnapshot snap;
};
ParticleSystem& particle_sys();
extern ParticleEvalState particle_eval;

// Kinds (particle_kinds.cpp).
extern const ParticleKindRow particle_kind_table[PARTICLE_KINDS];
extern float particle_sincos_table[256][2];
void particle_sincos_init();
int particle_sincos_index(float angle);
float particle_curve(int index, float t);
void particle_eval_size(const EmitterInstance& inst, const Particle& p, float t);
void particle_eval_colour(const EmitterInstance& inst, const Particle& p, float t);
void particle_eval_frames(Particle& p, const EmitterInstance& inst, float t);
int particle_vertex_stride(int format);  // bytes; 0 for formats without a layout

// Drawing (particle_draw.cpp).
bool particle_batches_build();
int particle_batch_find_or_add(const EffectDrawState* material, int32_t sort_key, int32_t pass);  // -1 when full
void particle_snapshot_take(ParticleSnapshot& s);
bool particle_evaluate(EmitterInstance& inst, Particle& p);
int particle_build_instance(const EffectDrawState* material, EmitterInstance& inst, float* out, int limit);
int particle_strip_indices(int n, uint16_t* out, int first);
void particle_colour_expand(uint32_t argb, int16_t out[4]);
void particle_colour_scale(int16_t c[4], const float m[4]);

// Helpers shared by the builders and the model placement.
void dir_to_yaw_pitch_sc(const float d[3], float yaw[2], float pitch[2]);   // (sin, cos) pairs
void dir_to_roll_pitch_sc(const float d[3], float roll[2], float pitch[2]);
