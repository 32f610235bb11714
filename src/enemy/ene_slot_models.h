// The named-unit slots' loading over the model code: each slot's pilot avatar (pool key
// set-up order + 20, from the avatar data's default set of the unit's character when
// there is one) and one emblem per unit class (key class + 20). The robot models wait for
// the customise model loader; until it exists a slot's model counts as loaded.
#pragma once
#include "enemy/ene_slots.h"

// Starts the slot's pilot avatar when `avatar` (in pool slot order + 20).
void ene_slot_model_setup(int slot, const EneNamedUnit& unit, int order, bool avatar);
// Creates and starts the emblem of id `emblem_id` (once per class and battle).
void ene_slot_model_emblem(int emblem_id);
// True when the slot's avatar is loaded (or it has none).
bool ene_slot_model_step(int slot);
void ene_slot_model_release(int slot);
// The slot's avatar instance number, or -1.
int ene_slot_model_avatar_number(int slot);
// Releases the emblems made for the classes (at the end of the battle).
void ene_slot_model_release_emblems();
