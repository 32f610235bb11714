// Initialisers of the handle-related reference and query records.
#include "base/objhandle_records.h"

namespace {
RefOwnerFieldEquipIF* g_ref_owner = nullptr;
BulletDescInitFn g_bullet_desc_init = nullptr;
}  // namespace

void objhandle_set_bullet_desc_init(BulletDescInitFn fn) { g_bullet_desc_init = fn; }

void init_bullet_state(BulletState& b) {
    for (float& f : b.motion) f = 0.0f;
    b.handles[0] = b.handles[1] = OBJ_HANDLE_NONE;
    handle_list4_init(b.hits);
    b.links[0] = b.links[1] = b.links[2] = OBJ_HANDLE_NONE;
    b.extra[0] = b.extra[1] = b.extra[2] = 0.0f;
    if (g_bullet_desc_init) g_bullet_desc_init(&b);
}

void objhandle_set_ref_owner(RefOwnerFieldEquipIF* owner) { g_ref_owner = owner; }

void init_item_ref(ItemRef& ref, uint32_t key) {
    ref = {nullptr, OBJ_HANDLE_NONE, -1, {0, 0}, 0};
    if (g_ref_owner) g_ref_owner->item_find(key, &ref);
}

void init_machine_ref(MachineRef& ref, uint32_t key) {
    ref = {OBJ_HANDLE_NONE, nullptr};
    if (g_ref_owner) g_ref_owner->machine_find(key, &ref);
}

void init_happening_ref(HappeningRef& ref, uint32_t key) {
    ref = {nullptr, 0};
    if (g_ref_owner) g_ref_owner->happening_get(key, &ref);
}

void init_happening_ref_find(HappeningRef& ref, uint32_t search) {
    ref = {nullptr, 0};
    if (g_ref_owner) g_ref_owner->happening_find(&ref, search);
}

void colquery_hit_init(ColQueryHit& hit) {
    hit = ColQueryHit{};
    hit.owner = OBJ_HANDLE_NONE;
    hit.scale = 1.0f;
}
