// The named-unit slots' loading over the model code: each slot's pilot avatar (pool key
// set-up order + 20, from the avatar data's default set of the unit's character when
// there is one) and one emblem per unit class (key class + 20). The robot models wait for
// the customise model loader; until it exists a slot's model counts as loaded.
#pragma once
#include "enemy/ene_slots.h"

EneSlotLinks ene_slot_model_links();
