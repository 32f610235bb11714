// Adapters of the field equipment for other seams, installed by the wiring.
#pragma once
#include "core/neighbour_types.h"

class ObjOwnerFieldEquipIF;
class RefOwnerFieldEquipIF;
class ColOwnersIF;

// A weapon's or wave's hit on an item (damage from the arms value of the target kind).
void field_item_hit(const HitArgs& hit);
// The item side of the object accessors (machines and markers answer "none").
ObjOwnerFieldEquipIF* field_object_owner();
// The collision world's owner questions (items' placers; the rest answer "none").
ColOwnersIF* field_collision_owners();
// Item references for the reference initialisers.
RefOwnerFieldEquipIF* field_ref_owner();
