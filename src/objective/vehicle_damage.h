// Vehicle damage and repair: what the world does to a vehicle each frame (decay of an
// abandoned vehicle, death areas and kill surfaces, scene hazards, stage repair zones,
// area bullets, lasting hits, damage-area markers, bosses' areas, shock waves) and the
// repair items touching it. Nothing is applied to the vehicle itself: every source goes to
// the machine family's damage, barrier and repair batches, and the game server decides.
// Sources that need the master act only on the master player's cabinet. Main thread only.
#pragma once
struct Vehicle;
struct ShockWave;

void vehicle_damage_pass(Vehicle& v);
void vehicle_blast_check(Vehicle& v);
// A wave's hit on a hazard point of `kind` (2: the barrier) with the wave's strength there.
void vehicle_blast_damage(Vehicle& v, int kind, float strength, const ShockWave& wave);
// The repair items (kinds 21, 5, 23) of this cabinet's players touching or stuck to the
// vehicle repair its machine.
void vehicle_item_repair_pass(Vehicle& v);
