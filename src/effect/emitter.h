// Emitter groups and the emitter API: a request starts up to six sub-emitters of an
// emitter definition (and direction-pattern copies of them), gathered under one group
// handle that the caller keeps to move, steer, stop or kill the whole effect.
#pragma once
#include <cstdint>

struct EmitterParams {
    uint32_t flags = 0;  // bit 0 locator space, 1 no frustum test, 2 attach all, 3 attach distance-driven,
                         // 4-5 draw layer, 6 patterns by the locator
    float rate_scale = 1.0f;
    float spawn_cull = -1.0f;   // 0 never culled, negative: the definition's class default
    float update_cull = -1.0f;  // negative: the class default times the scale
    const float* position = nullptr;
    const float* direction = nullptr;
    const float* direction2 = nullptr;
    const float* target = nullptr;
    const float* clip_plane = nullptr;  // normal x, y, z, distance
    const float* colour = nullptr;      // red, green, blue, alpha multipliers
    const float* size = nullptr;        // x, y, z multipliers
    const float* placement = nullptr;   // 4x4 row-major
    float scale = 1.0f;
    float alpha = 1.0f;
    float life_scale = 1.0f;
};

constexpr int EMITTER_GROUPS = 640;
constexpr int EMITTER_GROUP_IDS = 12;

void emitter_params_init(EmitterParams* p, int draw_layer);
// Tests and tools: told of every request made while the system is ready (null: none).
using EmitterSpawnObserver = void (*)(int emitter, int32_t locator, const EmitterParams& p);
void emitter_set_spawn_observer(EmitterSpawnObserver fn);
int emitter_spawn(uint32_t* out, int emitter, int32_t locator, const EmitterParams& p);
int emitter_spawn_handle(int32_t locator, int emitter, uint32_t* out, const EmitterParams& p);
int emitter_fire(int32_t locator, int emitter, const EmitterParams& p);

void emitter_kill(uint32_t* handle);
void emitter_stop(uint32_t* handle);
void emitter_detach(uint32_t* handle);
void emitter_stop_distance_driven(const uint32_t* handle);
void emitter_move(const uint32_t* handle, const float position[3]);
void emitter_move_distance_driven(const uint32_t* handle, const float position[3]);
void emitter_set_origin(const uint32_t* handle, const float position[3]);
void emitter_set_direction(const uint32_t* handle, const float direction[3]);
void emitter_set_rate(const uint32_t* handle, float rate);
void emitter_set_clip_plane(const uint32_t* handle, const float plane[4]);
void emitter_set_alpha(const uint32_t* handle, float alpha);
int emitter_set_hidden(const uint32_t* handle, bool hidden);
void emitter_set_paused(const uint32_t* handle, bool paused);
// Offered every new particle (position, direction, velocity, base life, locator); false drops it.
using EmitterParticleCallback = bool (*)(float position[3], float direction[3], float velocity[3], float life,
                                         int32_t locator);
void emitter_set_callback(const uint32_t* handle, EmitterParticleCallback fn);
void emitter_set_particle_positions(const uint32_t* handle, const float position[3]);
void emitter_draw_apart(const uint32_t* handle);
// Persistent kinds: the caller's spawn-point table of 8 entries (a word, a position, a
// direction). The first entry's word is the count: the next update emits that many
// particles (at most 8), particle i at entry i, then forgets the table.
struct EmitterSpawnPoint {
    uint32_t word;
    float position[3];
    float direction[3];
};
void emitter_set_count_source(const uint32_t* handle, const EmitterSpawnPoint* table);
bool emitter_spawn_point_get(uint32_t i, float* position, float* direction, const EmitterSpawnPoint* table);

struct EmitterGroup;
EmitterGroup* emitter_group_lookup(uint32_t handle);
int emitter_group_instances(uint32_t handle, uint32_t out[EMITTER_GROUP_IDS]);  // the living ids
int emitter_active_groups();

bool emitter_groups_init();
void emitter_groups_step();
void emitter_groups_exit();
bool emitter_groups_ready();
void emitter_set_spawn_cull(bool on);

// Groups spawned while an effect's operation runs belong to that effect: when the effect
// is deleted, their persistent instances (kinds 10, 13, 15, whose particles never age
// until released) are released so their particles run out.
void emitter_release_persistent_of(uint32_t owner);
