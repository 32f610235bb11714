// The stage objects' questions of the battle subsystems beside them (players, weapons, field
// equipment, objectives, effects, the HUD), answered by plain calls. Not the stage's
// imports: those remain only where the engine layer below asks the stage objects or the
// tests still watch a neighbour through them.
#pragma once
#include <cstdint>

#include "stgobj/stgobj.h"
#include "stage/stage_imports.h"

// The damage factor of an attacker handle: a player's or its robot's (top nibble 0 or 2)
// robot assembly factor, else 1.
float stgobj_attacker_factor(uint32_t attacker);
// An arms id's damage against the target class of a stage object's plant, for the player
// behind the attacker handle; the level picks the alternate record. Negative: no plant.
float stgobj_arms_damage(int32_t arms_id, uint32_t attacker, int32_t level, int32_t plant_key);
// The beams in play (the continuous bullets of arms groups 28, 65 and 80 still flying), at
// most `max` into `out`, with their damage against the stage object of `key`: once on
// contact, then per second.
int stgobj_beams(StgBeam* out, int max, int32_t key);
// The field machines in play as the turrets aim at them, at most `max` into `out`.
int stgobj_machines(StgMachine* out, int max);
// A stage object's entry in the HUD's target-info list: registered, refreshed, cleared.
void stgobj_target_set(int kind, int id, const StgTarget& t);
void stgobj_target_update(int kind, int id, const StgTarget& t);
void stgobj_target_clear(int kind, int id);
