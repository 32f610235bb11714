// Vehicle damage and repair: what the world does to a vehicle each frame (decay of an
// abandoned vehicle, death areas and kill surfaces, stage repair zones, damage-area
// markers, shock waves). Nothing is applied to the vehicle itself: every source goes to
// the machine family's damage, barrier and repair batches, and the game server decides.
// Sources that need the master act only on the master player's cabinet. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct Vehicle;

struct VehicleDamageLinks {
    // The scene's area state at a position: 1 a slow death area, 2 instant death (null: 0).
    int (*area_state)(const Vec3& pos) = nullptr;
    // Whether the surface below a position (probed from 9999 above) kills (null: false).
    bool (*kill_surface)(const Vec3& pos, uint32_t key) = nullptr;
    // A stage repair zone within 5 of the position (index, -1 none; null: none) and the
    // stage object's note whether it repaired.
    int (*repair_zone)(const Vec3& pos) = nullptr;
    void (*repair_zone_used)(int zone, bool repaired) = nullptr;
};
void vehicle_damage_set_links(const VehicleDamageLinks& links);

void vehicle_damage_pass(Vehicle& v);
void vehicle_blast_check(Vehicle& v);
