// Small reference and query records that game modules set up around object handles,
// with their initialisers. The records' owners (field equipment, collision) use these
// shapes; lookups go through the owner interface below.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/objhandle.h"

// A reference to an item of the item task.
struct ItemRef {
    void* object;
    uint32_t key;
    int32_t aux;
    uint32_t words[2];
    uint8_t flag;
};

// A reference to a machine of the machine task.
struct MachineRef {
    uint32_t key;
    void* record;
};

// A reference to a happening of the happening task.
struct HappeningRef {
    void* record;
    uint32_t key;
};

// Nearest-hit record of a dynamic collision query.
struct ColQueryHit {
    ObjHandle owner;
    uint32_t words[2];
    float point[4];
    float scale;
    float normal[4];
    uint16_t shorts[2];
    uint32_t tail[4];
};

// The handle-bearing head of a bullet description. The weapons' own description
// (arms/bullet.h) is set up by their bullet_desc_init; init_bullet_state gives the head
// the same defaults (no handles, an empty hit list).
struct BulletState {
    float motion[9];
    ObjHandle handles[2];
    HandleList4 hits;
    ObjHandle links[3];
    float extra[3];
};

// The reference initialisers resolve items and machines through the field (imports of
// the base services, base_imports.h).
void init_item_ref(ItemRef& ref, uint32_t key);
void init_machine_ref(MachineRef& ref, uint32_t key);
void init_happening_ref(HappeningRef& ref, uint32_t key);
void init_happening_ref_find(HappeningRef& ref, uint32_t search);
void init_bullet_state(BulletState& b);
void colquery_hit_init(ColQueryHit& hit);

// Constructs a robot assembly in place: zero-filled, then reset by its owner's
// robot_assembly_reset (found by the caller's type).
template <class Assembly>
void robot_assembly_init(Assembly* a) {
    std::memset(static_cast<void*>(a), 0, sizeof *a);
    robot_assembly_reset(a);
}
