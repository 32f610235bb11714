// Small reference and query records that game modules set up around object handles,
// with their initialisers. The records' owners (field equipment, collision) use these
// shapes; lookups go through the owner interfaces of objhandle_owner.h.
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

// The handle-bearing head of a bullet description. The weapons subsystem's description
// starts with it; its bullet_desc_init (installed below) sets the rest of the defaults.
struct BulletState {
    float motion[9];
    ObjHandle handles[2];
    HandleList4 hits;
    ObjHandle links[3];
    float extra[3];
};
using BulletDescInitFn = void (*)(BulletState* desc);
void objhandle_set_bullet_desc_init(BulletDescInitFn fn);

// Lookups of the field-equipment subsystem used by the reference initialisers.
class RefOwnerFieldEquipIF {
public:
    virtual ~RefOwnerFieldEquipIF() = default;
    virtual bool item_find(uint32_t key, ItemRef* ref) = 0;
    virtual bool machine_find(uint32_t key, MachineRef* ref) = 0;
    virtual bool happening_get(uint32_t key, HappeningRef* ref) = 0;
    virtual bool happening_find(HappeningRef* ref, uint32_t search) = 0;
};
void objhandle_set_ref_owner(RefOwnerFieldEquipIF* owner);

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
