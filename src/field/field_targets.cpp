/*
 * Adding and refreshing each start from a freshly initialised descriptor and override just the
 * fields they know; the HUD finds the entry by kind and key together, the key passed as a signed
 * integer.
 */
#include "field/field_targets.h"

#include "hud/tgif.h"

void field_target_set(int kind, uint32_t key, int team) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = team;
    d.life = 1.0f;
    d.item_sprite = -1;
    tgif_set_target(kind, int32_t(key), &d);
}

void field_target_update(int kind, uint32_t key, const FieldTargetInfo& info) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = info.team;
    d.life = info.weight;
    d.display_flags = info.target_bits;
    d.near_floor = info.visibility;
    // The record's 0 for no icon becomes -1.
    d.item_sprite = info.icon ? int32_t(info.icon) : -1;
    d.height_offset = info.icon_height;
    d.world_point[0] = info.pos.x, d.world_point[1] = info.pos.y, d.world_point[2] = info.pos.z;
    tgif_update_target(&d, kind, int32_t(key));
}

void field_target_clear(int kind, uint32_t key) { tgif_clear_target(kind, int32_t(key)); }
