// Adapters of the field equipment for other seams, installed at start-up.
#pragma once
#include "core/neighbour_types.h"

struct ItemRef;
struct MachineRef;
struct StgRepairItem;

// A weapon's or wave's hit on an item (damage from the arms value of the target kind).
void field_item_hit(const HitArgs& hit);
// The object accessors' questions about machines, placed items and markers, by key
// (core/core_imports.h): false / -1 when the object is missing.
bool field_obj_machine_team(uint32_t key, int32_t* team);
bool field_obj_machine_position(uint32_t key, Vec3* out);
bool field_obj_machine_pose(uint32_t key, Vec3* pos, Vec3* rot);
bool field_obj_machine_turn_rate(uint32_t key, Vec3* out);
int32_t field_obj_machine_stage_object(uint32_t key);
bool field_obj_item_position(uint32_t key, Vec3* out);
bool field_obj_item_pose(uint32_t key, Vec3* pos, Vec3* rot);
bool field_obj_item_part_matrix(uint32_t key, Mat4* out);
bool field_obj_marker_team(uint32_t key, int32_t* team);
bool field_obj_marker_point(uint32_t key, int selector, Vec3* out);
bool field_obj_marker_part_matrix(uint32_t key, int part, Mat4* out);
// Who placed an item (the collision world's ignore mode 1); -1 when none.
int field_item_owner(uint32_t key);
// Item and machine references for the reference initialisers of the base services.
bool field_item_ref(uint32_t key, ItemRef* ref);
bool field_machine_ref(uint32_t key, MachineRef* ref);
// The repair items in play for the stage objects' repair poll: the live items of kinds 21, 5
// and 23, in that order, at most `max` (64) of them, each with its definition's delay, its
// owner (simulated here or not, and its side) and the six values of its arms record. The
// index of an item in the last list names it to `field_stage_repair_item_used`, which tells
// the item it was used (nothing for an index outside that list or an item gone since).
int field_stage_repair_items(StgRepairItem* out, int max);
void field_stage_repair_item_used(int index);
