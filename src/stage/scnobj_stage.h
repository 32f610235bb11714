// The scene objects a stage places: its placement lists, compiled in like the stage file
// table, and the instances made with the current stage.
#pragma once
#include <cstdint>

#include "model/scnobj.h"

// The per-stage placement lists: records created with the stage (flag bits 0..1 non-zero; 2
// also hides the root node) and records whose value the stage's objects read back. A list
// ends with a record without a name; stages outside 0..236 have an empty list.
struct OsoPlacement {
    OsoDesc desc;
    int32_t value = 0;  // handed back by oso_stage_object_value (flag bit 13 with it)
};
const OsoPlacement* oso_stage_placements(int stage);
void oso_create_stage_objects();  // the current stage's records with flag bits 0..1
void oso_destroy_stage_objects();  // those instances again, when the stage's objects go
int32_t oso_stage_object_value(OsoObjectId id, bool* flag);
