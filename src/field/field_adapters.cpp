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
#include "player/player.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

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
// A machine turns with the stage object it is linked to (a moving floor): that object's rate.
bool field_obj_machine_turn_rate(uint32_t key, Vec3* out) {
    // The output is cleared before the lookups, so a machine with no link leaves a zero rate, not
    // the caller's old value. The link is tested for -1 before it goes to the stage object query.
    if (out) *out = Vec3{0, 0, 0};
    int32_t link = -1;
    return out && machine_get_link(link, key) && link != -1 && stgobj_floor_turn_rate(link, out) == 1;
}
int32_t field_obj_machine_stage_object(uint32_t key) {
    int32_t link = -1;
    // The result is ignored on purpose of the preset: a lookup that writes nothing leaves link at
    // -1, which is then the answer.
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
// The unnamed part argument has no effect here; the point depends on the marker and its class
// alone.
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

// The null test must come first, because the lookup binds *ref to a reference.
bool field_machine_ref(uint32_t key, MachineRef* ref) { return ref && ::machine_find(key, *ref); }

void field_item_hit(const HitArgs& h) {
    ItemWork* w = item_get(uint32_t(h.key));
    // A NaN or infinite multiplier is dropped here, before it can enter the damage product.
    if (!w || !std::isfinite(h.multiplier)) return;
    const float base = float(get_arms_param_value(h.arms_id, h.owner, item_target_kind(uint32_t(h.key)), h.alt));
    item_damage(h.owner, uint32_t(h.key), base * h.multiplier, false, h.source, false);
}

namespace {
// These arrays run parallel to the caller's list from the latest field_stage_repair_items call:
// entry n holds the key and owner of out[n].
constexpr int kRepairListMax = 64;
uint32_t g_repair_keys[kRepairListMax];
int32_t g_repair_owners[kRepairListMax];
int g_repair_count = 0;
}  // namespace

int field_stage_repair_items(StgRepairItem* out, int max) {
    // Reset before the argument test, so even a refused call makes every index of the previous
    // list invalid.
    g_repair_count = 0;
    if (!out || max <= 0) return 0;
    // The key and owner arrays bound the list as well as the caller's buffer: a max of 100 becomes
    // 64.
    max = std::min(max, kRepairListMax);
    // Kinds are gathered in this order, so when the list fills up it is the later kinds that go
    // short.
    for (int kind : {21, 5, 23}) {
        ItemIter it;
        for (bool ok = item_iter_init(it, kind, 0); ok && g_repair_count < max; ok = item_iter_next(it)) {
            const ItemWork& item = *it.item;
            // Skipped items take no slot, which keeps the indices dense from 0 to the count less
            // one.
            if (!item.def || !(item.flags & IF_LIVE) || (item.flags & IF_DEAD)) continue;
            StgRepairItem& r = out[g_repair_count];
            r = StgRepairItem{};
            r.kind = kind;
            r.pos = item.pos;
            r.age_frames = item.age;
            r.delay_seconds = item.def->arm_delay;
            r.target_key = int32_t(item.attach);
            // Only owners 0..23 count as players. An owner of 24 gives player -1 and side -1, and
            // the player queries below are not called for it.
            const bool player = item.owner >= 0 && item.owner < 24;
            r.player = player ? item.owner : -1;
            r.local = player && is_player_controlled_here(item.owner);
            r.side = player ? get_player_team(item.owner) : -1;
            r.category = get_arms_group(item.def->arms_id);
            r.alternate = (item.flags & IF_ALT_MODE) != 0;
            // Without parameters the strengths keep the values StgRepairItem{} gave them; a value
            // that is not finite becomes 0.
            if (const float* v = item_arms_params(item))
                for (int c = 0; c < 6; ++c) r.strength[c] = std::isfinite(v[c]) ? v[c] : 0.0f;
            // The item's own owner is stored, not r.player, so the later trigger gets it even when
            // it is outside 0..23.
            g_repair_keys[g_repair_count] = item.key;
            g_repair_owners[g_repair_count] = item.owner;
            ++g_repair_count;
        }
    }
    return g_repair_count;
}

void field_stage_repair_item_used(int index) {
    // The index refers to the most recent list only, so use it before the list is built again.
    if (index < 0 || index >= g_repair_count) return;
    item_trigger(g_repair_owners[index], OBJ_HANDLE_NONE, g_repair_keys[index]);
}
