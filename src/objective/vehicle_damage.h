// Vehicle damage and repair: what the world does to a vehicle each frame (decay of an
// abandoned vehicle, death areas and kill surfaces, scene hazards, stage repair zones,
// area bullets, lasting hits, damage-area markers, bosses' areas, shock waves) and the
// repair items touching it. Nothing is applied to the vehicle itself: every source goes to
// the machine family's damage, barrier and repair batches, and the game server decides.
// Sources that need the master act only on the master player's cabinet. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct Vehicle;
struct ShockWave;

// A boss's area reaching a point: the damage, the boss's kind (below 4: the whole life),
// its enemy id and the attacker id its hits carry.
struct VehicleBossArea {
    float damage = 0;
    int32_t boss_kind = 0;
    uint32_t enemy = 0xFFFFFFFFu;
    int32_t attacker = -10;
};

struct VehicleDamageLinks {
    // The scene's area state at a position: 1 a slow death area, 2 instant death (null: 0).
    int (*area_state)(const Vec3& pos) = nullptr;
    // Whether the surface below a position (probed from 9999 above) kills (null: false).
    bool (*kill_surface)(const Vec3& pos, uint32_t key) = nullptr;
    // A stage repair zone within 5 of the position (index, -1 none; null: none) and the
    // stage object's note whether it repaired.
    int (*repair_zone)(const Vec3& pos) = nullptr;
    void (*repair_zone_used)(int zone, bool repaired) = nullptr;
    // The scene events' hazard strength at a point for the machine's handle (null: 0).
    float (*scene_hazard)(const Vec3& pos, uint32_t key) = nullptr;
    // The first boss (of a side other than `team`, or any with the battle's flag) whose
    // area reaches the sphere with a positive damage (null: none).
    bool (*boss_area)(const Vec3& pos, float radius, int team, VehicleBossArea& out) = nullptr;
};
void vehicle_damage_set_links(const VehicleDamageLinks& links);

void vehicle_damage_pass(Vehicle& v);
void vehicle_blast_check(Vehicle& v);
// A wave's hit on a hazard point of `kind` (2: the barrier) with the wave's strength there.
void vehicle_blast_damage(Vehicle& v, int kind, float strength, const ShockWave& wave);
// The repair items (kinds 21, 5, 23) of this cabinet's players touching or stuck to the
// vehicle repair its machine.
void vehicle_item_repair_pass(Vehicle& v);
