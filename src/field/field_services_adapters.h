// Adapters of the field equipment for other seams, installed at start-up.
#pragma once
#include "core/neighbour_types.h"

class ObjOwnerFieldEquipIF;
struct ItemRef;
struct MachineRef;

// A weapon's or wave's hit on an item (damage from the arms value of the target kind).
void field_item_hit(const HitArgs& hit);
// The item side of the object accessors (machines and markers answer "none").
ObjOwnerFieldEquipIF* field_object_owner();
// Who placed an item (the collision world's ignore mode 1); -1 when none.
int field_item_owner(uint32_t key);
// Item and machine references for the reference initialisers of the base services.
bool field_item_ref(uint32_t key, ItemRef* ref);
bool field_machine_ref(uint32_t key, MachineRef* ref);
