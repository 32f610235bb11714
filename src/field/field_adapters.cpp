// Adapters of the item and machine families for the object accessors and the reference
// initialisers.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/objhandle_records.h"
#include "core/objowner_seam.h"
#include "field/field_services_adapters.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "stage/colworld.h"

namespace {

class ItemObjOwner final : public ObjOwnerFieldEquipIF {
public:
    bool machine_team(uint32_t handle, int32_t* team) override {
        const MachineWork* m = machine_find_record(handle);
        if (!m || !team) return false;
        *team = m->team;
        return true;
    }
    bool machine_get_info_team(uint32_t key, int32_t* team) override { return machine_team(key, team); }
    int machine_type_class(uint32_t key) override { return ::machine_type_class(key); }
    bool machine_position(uint32_t key, Vec3* out) override {
        const MachineWork* m = machine_find_record(key);
        if (!m || !out) return false;
        *out = m->pos;
        return true;
    }
    bool machine_pose(uint32_t key, Vec3* pos, Vec3* rot) override {
        const MachineWork* m = machine_find_record(key);
        if (!m) return false;
        if (pos) *pos = m->pos;
        if (rot) *rot = m->rot;
        return true;
    }
    bool machine_turn_rate(uint32_t, Vec3*) override { return false; }
    bool machine_stage_is_active(uint32_t key) override { return machine_link_state(key); }
    int32_t machine_stage_object(uint32_t key) override {
        int32_t link = -1;
        machine_get_link(link, key);
        return link;
    }
    bool item_find_position(uint32_t key, Vec3* out) override { return item_position(key, out); }
    bool item_position(uint32_t key, Vec3* out) override {
        ItemWork* w = item_get(key);
        if (!w) return false;
        *out = w->pos;
        return true;
    }
    bool item_pose(uint32_t key, Vec3* pos, Vec3* rot) override {
        ItemWork* w = item_get(key);
        if (!w) return false;
        *pos = w->pos;
        *rot = w->rot;
        return true;
    }
    bool item_part_matrix(uint32_t key, Mat4* out) override { return item_get_matrix(out, key); }
    // Markers: their team, their point at the height of their display class, their nodes.
    bool marker_team(uint32_t key, int32_t* out) override {
        MarkerRef r = nullptr;
        if (!out || !::marker_find(r, key)) return false;
        *out = r->team;
        return true;
    }
    bool marker_get_position(uint32_t key, int, Vec3* out) override {
        MarkerRef r = nullptr;
        return ::marker_find(r, key) && ::marker_get_position(r, out, ::marker_get_class(r));
    }
    bool marker_part_matrix(uint32_t key, int part, Mat4* out) override {
        return ::marker_get_node_matrix(key, part, out);
    }
};


}  // namespace

int field_item_owner(uint32_t key) {
    ItemWork* w = item_get(key);
    return w ? w->owner : -1;
}

ObjOwnerFieldEquipIF* field_object_owner() {
    static ItemObjOwner o;
    return &o;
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
