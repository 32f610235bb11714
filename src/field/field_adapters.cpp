// Adapters of the item and machine families for the object accessors and the reference
// initialisers.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/objhandle_records.h"
#include "field/field_services_adapters.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "stage/colworld.h"

// The object accessors' questions about machines, placed items and markers (by key).
bool field_obj_machine_team(uint32_t key, int32_t* team) {
    const MachineWork* m = machine_find_record(key);
    if (!m || !team) return false;
    *team = m->team;
    return true;
}
bool field_obj_machine_position(uint32_t key, Vec3* out) {
    const MachineWork* m = machine_find_record(key);
    if (!m || !out) return false;
    *out = m->pos;
    return true;
}
bool field_obj_machine_pose(uint32_t key, Vec3* pos, Vec3* rot) {
    const MachineWork* m = machine_find_record(key);
    if (!m) return false;
    if (pos) *pos = m->pos;
    if (rot) *rot = m->rot;
    return true;
}
// Machines keep no rate of turn of their own.
bool field_obj_machine_turn_rate(uint32_t, Vec3*) { return false; }
int32_t field_obj_machine_stage_object(uint32_t key) {
    int32_t link = -1;
    machine_get_link(link, key);
    return link;
}
bool field_obj_item_position(uint32_t key, Vec3* out) {
    ItemWork* w = item_get(key);
    if (!w || !out) return false;
    *out = w->pos;
    return true;
}
bool field_obj_item_pose(uint32_t key, Vec3* pos, Vec3* rot) {
    ItemWork* w = item_get(key);
    if (!w) return false;
    if (pos) *pos = w->pos;
    if (rot) *rot = w->rot;
    return true;
}
bool field_obj_item_part_matrix(uint32_t key, Mat4* out) { return item_get_matrix(out, key); }
// Markers: their team, their point at the height of their display class, their nodes.
bool field_obj_marker_team(uint32_t key, int32_t* out) {
    MarkerRef r = nullptr;
    if (!out || !::marker_find(r, key)) return false;
    *out = r->team;
    return true;
}
bool field_obj_marker_point(uint32_t key, int, Vec3* out) {
    MarkerRef r = nullptr;
    return ::marker_find(r, key) && ::marker_get_position(r, out, ::marker_get_class(r));
}
bool field_obj_marker_part_matrix(uint32_t key, int part, Mat4* out) { return ::marker_get_node_matrix(key, part, out); }

int field_item_owner(uint32_t key) {
    ItemWork* w = item_get(key);
    return w ? w->owner : -1;
}

bool field_item_ref(uint32_t key, ItemRef* ref) {
    ItemRefPair r;
    if (!ref || !::item_find(key, &r)) return false;
    ref->object = r.record;
    ref->key = key;
    return true;
}

bool field_machine_ref(uint32_t key, MachineRef* ref) { return ref && ::machine_find(key, *ref); }

void field_item_hit(const HitArgs& h) {
    ItemWork* w = item_get(uint32_t(h.key));
    if (!w || !std::isfinite(h.multiplier)) return;
    const float base = float(get_arms_param_value(h.arms_id, h.owner, item_target_kind(uint32_t(h.key)), h.alt));
    item_damage(h.owner, uint32_t(h.key), base * h.multiplier, false, h.source, false);
}
