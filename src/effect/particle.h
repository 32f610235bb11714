// The particle system: pools of 1024 emitter instances and 32768 packed particles, the
// creation of instances from sub-emitter records, the per-frame emission, ageing and
// removal, and the draw preparation that turns live particles into vertex blocks.
// Main thread only.
#pragma once
#include <cstdint>

struct EmitterParams;
struct SubEmitterDef;
struct ParticleFile;

constexpr int PARTICLE_INSTANCES = 1024;
constexpr int PARTICLE_MAX = 32768;
constexpr int PARTICLE_BATCHES = 128;

bool particle_system_init();  // loads the file (when none is held) and builds pools and batches
// The same from an already parsed file (tests, tools); the system keeps a pointer to it.
bool particle_system_init_with(const ParticleFile* file);
void particle_system_exit();
bool particle_system_ready();
void particle_update();         // the per-frame update pass
void particle_draw_prepare();   // the per-frame draw preparation

// Instances (ids: generation << 16 | index, 0 = none).
uint32_t instance_create(const SubEmitterDef& record, int32_t locator, const EmitterParams& p);
uint32_t instance_create_by_number(int emitter, int number, int32_t locator, const EmitterParams& p);
int instance_kill(uint32_t* id);
int instance_stop(uint32_t* id);
void instance_move(uint32_t id, const float position[3]);
void instance_move_distance_driven(uint32_t id, const float position[3]);
bool instance_alive(uint32_t id);
// The layer-0 frame corners (8 floats a frame) of an emitter's first record and their count,
// for borrowing a definition's texture; null when the index names nothing.
const float* instance_frames_of(int emitter, int* count);
// The draw state of that record's batch (null for none or an object record).
struct EffectDrawState;
const EffectDrawState* instance_material_of(int emitter);
// Queues one draw of `count` world-space vertices written at `first` (surface marks).
void particle_queue_draw(const EffectDrawState* material, int32_t first, int32_t count, float depth, int pass);

// Counters and the minimum draw layer (instances below it are not drawn).
int particle_live_count();
int particle_instance_count();
void particle_set_min_draw_layer(int layer);
int particle_min_draw_layer();
