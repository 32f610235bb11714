// Shock waves: expanding spheres, cones and capsules of blast kept by the "SKWV" task.
// Damageable objects ask each frame which wave reaches them and how strong it is there,
// and record themselves in the wave so that it hits them once. Main thread only.
#pragma once
#include <cstdint>

enum : uint32_t {
    SKWV_NEW = 0x1, SKWV_DEAD = 0x2, SKWV_CONE = 0x4, SKWV_CAPSULE = 0x8, SKWV_FALLOFF = 0x10,
    SKWV_NO_SIGHT = 0x20, SKWV_FULL = 0x40,
};
constexpr int SKWV_HITS = 16;
constexpr int SKWV_MAX = 256;  // live waves at once

struct ShockWave {
    uint32_t flags;
    float position[3];
    float direction[3];  // cone axis, or the capsule's second end relative to the position
    float half_angle;
    int32_t active;
    float radius, max_radius, growth;
    int32_t attack[10];  // the spawner's attack record: owner, kind, arms id, flag byte, ..., group
    int32_t damage;
    int32_t group;
    float power, power2;
    int32_t hit_count;
    uint32_t hits[SKWV_HITS];
    uint32_t sight_ignore;
    uint32_t attach_handle;
    int32_t attach_part;
    float attach_offset[3];
    float attach_direction[3];
};

// A wave follows an object part through the object accessors; the players' teams, the
// master player, the weapons' groups and the visual effect are imports (render_imports.h);
// the line of sight asks the collision world.

// The settings of a wave's line-of-sight query toward a target handle.
struct ShockwaveSightQuery {
    uint32_t filter_flags;  // 8, or 64 toward handle kind 1
    uint32_t hit_mask;
    uint32_t query_word;    // the owner's team mask | 4
    uint32_t categories;    // 0x22020
    uint32_t ignore;        // the wave's ignore handle, 0xFFFFFFFF none
};
ShockwaveSightQuery shockwave_sight_query(const ShockWave& w, uint32_t target);
// The stage collision's line test with those settings: true when nothing blocks the line.
bool shockwave_line_of_sight(const ShockWave& w, const float from[3], const float to[3], uint32_t target,
                             const void* query_volume);

void shockwave_task_open();
void shockwave_init();
void shockwave_update(float frame_step);
void shockwave_exit();
int shockwave_count();

ShockWave* shockwave_spawn(const float position[3], const int32_t attack[10], float radius, int damage, int group,
                           float power, float power2);
ShockWave* shockwave_spawn_plain(int damage, const float position[3], const int32_t attack[10], float radius,
                                 int group, float power, float power2);
ShockWave* shockwave_spawn_cone(int damage, const float axis[3], const float position[3], float half_angle,
                                const int32_t attack[10], float radius, int group, float power2);
ShockWave* shockwave_spawn_capsule(int damage, const float offset[3], const float position[3],
                                   const int32_t attack[10], float radius, int group, bool falloff, bool no_sight,
                                   float power2);
bool shockwave_attach(ShockWave* w, int part, uint32_t handle, const float offset[3]);

// target_sphere: centre and radius (4 floats) or null; quad: four corners (12 floats) or null.
ShockWave* shockwave_hit_objects(const float* target_sphere, const float* quad, uint32_t target,
                                 uint32_t owner_mask, float* contact, const void* query_volume);
float shockwave_strength_at(const float point[3], const ShockWave* w);
bool shockwave_list_push(ShockWave* w, uint32_t handle);
float shockwave_get_damage(const ShockWave* w);
bool shockwave_get_position(const ShockWave* w, float out[3]);
float shockwave_get_radius(const ShockWave* w);
float shockwave_get_power(const ShockWave* w);
