// Initialisers of the handle-related reference and query records.
#include "base/objhandle_records.h"

#include "base/base_imports.h"

void init_bullet_state(BulletState& b) {
    for (float& f : b.motion) f = 0.0f;
    b.handles[0] = b.handles[1] = OBJ_HANDLE_NONE;
    handle_list4_init(b.hits);
    b.links[0] = b.links[1] = b.links[2] = OBJ_HANDLE_NONE;
    b.extra[0] = b.extra[1] = b.extra[2] = 0.0f;
}

void init_item_ref(ItemRef& ref, uint32_t key) {
    ref = {nullptr, OBJ_HANDLE_NONE, -1, {0, 0}, 0};
    base_imports().item_ref_find(key, &ref);
}

void init_machine_ref(MachineRef& ref, uint32_t key) {
    ref = {OBJ_HANDLE_NONE, nullptr};
    base_imports().machine_ref_find(key, &ref);
}

// The happening task keeps no look-up by key or search word: a happening reference
// stays cleared.
void init_happening_ref(HappeningRef& ref, uint32_t) { ref = {nullptr, 0}; }

void init_happening_ref_find(HappeningRef& ref, uint32_t) { ref = {nullptr, 0}; }

void colquery_hit_init(ColQueryHit& hit) {
    hit = ColQueryHit{};
    hit.owner = OBJ_HANDLE_NONE;
    hit.scale = 1.0f;
}
