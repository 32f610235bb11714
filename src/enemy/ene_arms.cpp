/*
 * Lets an enemy own, test, fire and release a weapon unit through the arms unit calls. Creation
 * can return null, which the other functions accept; a unit that was created stays with the caller
 * until it is passed to the destroy function.
 */
#include "enemy/ene_arms.h"

#include "arms/arms.h"
#include "base/mat.h"

ArmsUnit* ene_arms_unit_create(int owner, uint32_t owner_object, int arms_id, int alt_id) {
    ArmsUnit* u = nullptr;
    if (!arms_unit_create(&u, owner)) return nullptr;
    arms_unit_set_owner_id(&u, owner_object);
    u->flags &= ~0x4000000u;
    ArmsLoadout lo;
    lo.arms[0] = arms_id;
    lo.count = 1;
    if (alt_id > 0) lo.arms[1] = alt_id, lo.count = 2;
    arms_unit_setup_loadout(&u, lo, true);
    return u;
}

void ene_arms_unit_destroy(ArmsUnit* u) {
    if (u) arms_unit_destroy(&u);
}

bool ene_arms_unit_ready(const ArmsUnit* u) {
    return u && u->current && u->current->rounds >= 1 && !arms_unit_slot_is_reloading(u->current_slot, *u);
}

void ene_arms_unit_fire_along(ArmsUnit* u, const Vec3& from, const Vec3& dir) {
    if (!u) return;
    TargetSet t;
    target_set_init(t);
    arms_unit_fire_at_point(*u, vec3_add(from, vec3_scale(dir, 100.0f)), t);
}
