// The behaviour library's stage facts (bot/behave/bot_world.h) served by the modules that hold
// the data, and the robot values of a bot's self state read from its movement controller.
#include "bot/bot_world_real.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/mat.h"
#include "base/objhandle.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_runner.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "movectrl/robctrl.h"
#include "movectrl/robparam.h"
#include "objective/aether.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "player/player_work.h"
#include "objective/ctpt.h"
#include "objective/ctpt_pods.h"
#include "objective/facility.h"
#include "objective/stage_info.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stage/scnev.h"
#include "stgobj/stgobj.h"

namespace {

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A lift's movement and platform: the object itself when it is a lift, else the lift it
// belongs to (one level of parents); false when either is unknown or broken.
bool bot_lift_motion(int32_t lift, float move[3], float platform[3]) {
    Vec3 v, p;
    if (!stgobj_lift_motion(0, lift, &v)) return false;
    if (!stgobj_lift_platform(lift, &p) && !stgobj_lift_platform(stgobj_object_parent(lift), &p)) return false;
    if (!finite3(v) || !finite3(p)) return false;
    move[0] = v.x, move[1] = v.y, move[2] = v.z;
    platform[0] = p.x, platform[1] = p.y, platform[2] = p.z;
    return true;
}

// The held arms' muzzle: the current slot's muzzle of the player's arms unit.
bool bot_muzzle_point(int player, float out[3]) {
    PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    if (!w || !arms_unit_is_live(w->arms_unit)) return false;
    Vec3 m;
    if (!arms_unit_muzzle_pos(w->arms_unit->current_slot, m, &w->arms_unit) || !finite3(m)) return false;
    out[0] = m.x, out[1] = m.y, out[2] = m.z;
    return true;
}

// The boss is named in the target tables by its enemy id, the boss record's handle.
int32_t bot_boss_value() {
    const BossRecord* b = ene_boss();
    return b ? int32_t(b->handle) : int32_t(-1);
}

int bot_enemy_member_subtype(int32_t link) { return link == -1 ? -1 : ene_member_subtype(link); }
int bot_enemy_member_state(int32_t link) { return link == -1 ? -1 : ene_member_state(link); }
bool bot_enemy_member_ready(int32_t link) { return link != -1 && ene_member_is_ready(link); }
// A robot tied to no enemy member is no enemy of the manager's: the test holds.
bool bot_line_danger_self_test(int32_t link) { return link == -1 || ene_member_in_state_1_or_3(link); }

bool bot_boss_plant(int32_t id) { return id >= 0 && ene_is_boss_plant(id); }

// The line of fire's stage test (the shooter's body to its muzzle).
bool bot_stage_segment_hit(const float a[3], const float b[3]) {
    return fldcol_segment_test_default(Vec3{b[0], b[1], b[2]}, Vec3{a[0], a[1], a[2]}) != 0;
}

namespace {

// The collision owner of a bot target (kind, id), OBJ_HANDLE_NONE when it has none.
ObjHandle target_owner(int kind, int32_t id) {
    // An enemy's id is its handle (kind 11 in the top bits): negative as a signed id.
    if (kind == BTK_DANGER_ZAKO || kind == BTK_DANGER_ENEMY_OBJECT)
        return obj_handle_kind(uint32_t(id)) == OBJ_KIND_ENEMY ? ObjHandle(id) : OBJ_HANDLE_NONE;
    if (id < 0) return OBJ_HANDLE_NONE;
    switch (kind) {
    case BTK_FRIEND: case BTK_EXHAUST_FRIEND: case BTK_HUMAN_FRIEND:
    case BTK_ENEMY: case BTK_EXHAUST_ENEMY: case BTK_HUMAN_ENEMY:
        return id < 24 ? obj_handle_make(OBJ_KIND_PLAYER, uint32_t(id)) : OBJ_HANDLE_NONE;
    case BTK_REPAIRPOD_FRIEND: case BTK_VEHICLE_FRIEND: case BTK_GUNPOD_FRIEND:
    case BTK_REPAIRPOD_ENEMY: case BTK_VEHICLE_ENEMY: case BTK_GUNPOD_ENEMY:
        return obj_handle_make(OBJ_KIND_MACHINE, uint32_t(id));
    case BTK_FRIEND_CORE: case BTK_ENEMY_CORE:
        return obj_handle_make(OBJ_KIND_CONTROL_POINT_BASE, uint32_t(id));
    case BTK_DANGER_ITEM: case BTK_PROFIT_ITEM:
        return obj_handle_make(OBJ_KIND_ITEM, uint32_t(id));
    case BTK_DANGER_PLANT: case BTK_DANGER_FIELD_OBJECT: case BTK_PROFIT_FIELD_OBJECT:
        return obj_handle_make(OBJ_KIND_FIELD_OBJECT, uint32_t(id));
    case BTK_DANGER_MARKER: case BTK_PROFIT_MARKER: {
        ObjHandle h = OBJ_HANDLE_NONE;
        obj_handle_make_composite(OBJ_SUB_MARKER, uint32_t(id), &h);
        return h;
    }
    default: return OBJ_HANDLE_NONE;
    }
}

// The vehicle seat a player holds, -1 none.
int seat_of(const Vehicle& v, int player) {
    const int n = v.seat_count < 0 ? 0 : v.seat_count > VEHICLE_SEATS ? VEHICLE_SEATS : v.seat_count;
    for (int s = 0; s < n; ++s)
        if (v.seats[s].rider == player) return s;
    return -1;
}

// The machine a player's target sits in, when it is a player in a vehicle.
ObjHandle player_machine(int32_t player) {
    for (int i = 0; i < vehicle_count() && i < 1024; ++i) {
        const Vehicle* v = vehicle_at(i);
        if (v && seat_of(*v, player) >= 0) return obj_handle_make(OBJ_KIND_MACHINE, v->key);
    }
    return OBJ_HANDLE_NONE;
}

// The dynamic bodies on the line of fire. The shooter, its target (and the machine a
// target player sits in) and the shooter's own machine are passed through; shot shapes of
// every object kind block.
bool fire_line_blocked(const float from[3], const float to[3], int target_kind, int32_t target_id,
                       int32_t own_machine, int shooter) {
    if (!colworld()) return false;
    colquery_set_default_flags(0x10, 0);
    colquery_set_ignore_list(nullptr);
    // The movement bodies first: the muzzle and the aim point sit inside the shooter's and
    // the target's own, which would block every shot.
    colquery_set_ignore(ROBCTRL_BODY_OWNER, 0);
    if (shooter >= 0 && shooter < 24) colquery_set_ignore(obj_handle_make(OBJ_KIND_PLAYER, uint32_t(shooter)), 0);
    const ObjHandle target = target_owner(target_kind, target_id);
    if (target != OBJ_HANDLE_NONE) colquery_set_ignore(target, 0);
    if (obj_handle_kind(target) == OBJ_KIND_PLAYER) {
        const ObjHandle seat = player_machine(int32_t(obj_handle_key(target)));
        if (seat != OBJ_HANDLE_NONE) colquery_set_ignore(seat, 0);
    }
    if (own_machine >= 0) colquery_set_ignore(obj_handle_make(OBJ_KIND_MACHINE, uint32_t(own_machine)), 0);
    // The query puts its settings back to the defaults when it ends.
    return colquery_line_any(ColSegment{Vec3{from[0], from[1], from[2]}, 0.0f, Vec3{to[0], to[1], to[2]}});
}

// The hit bits of the four enemy body composites.
uint32_t enemy_body_mask() {
    return obj_handle_hit_mask(OBJ_SUB_FIELD_LIST3) | obj_handle_hit_mask(OBJ_SUB_FIELD_LIST2) |
           obj_handle_hit_mask(OBJ_SUB_STAGE_INFO) | obj_handle_hit_mask(OBJ_SUB_STGOBJ_SPOT);
}

// An enemy object's point lowered onto the enemy bodies below it: a downward ray over the
// dynamic bodies of the four enemy body handle kinds (and kinds 3 and 7).
bool lower_onto_bodies(int32_t object, float pos[3]) {
    if (!colworld() || !ene_find_object(ene_obj_list(), object)) return false;
    colquery_set_default_flags(0x10, enemy_body_mask() | 0x88u);
    const Vec3 from{pos[0], pos[1], pos[2]};
    Vec3 hit{};
    if (!colquery_line(ColSegment{from, 0.0f, Vec3{from.x, from.y - 9999.0f, from.z}}, &hit) || !std::isfinite(hit.y))
        return false;
    pos[1] = hit.y;
    return true;
}

// A line over the dynamic bodies with a query mode and a kind mask.
bool body_line(const float a[3], const float b[3], uint32_t mode, uint32_t mask) {
    if (!colworld()) return false;
    colquery_set_default_flags(mode, mask);
    return colquery_line_any(ColSegment{Vec3{a[0], a[1], a[2]}, 0.0f, Vec3{b[0], b[1], b[2]}});
}

// The field collision's ground under a point, up to 1000 units down: the field collision
// refuses long walks on a gridded mesh (9999 units down found no ground).
bool ground_height(const float from[3], float* out) {
    const Vec3 a{from[0], from[1], from[2]};
    Vec3 hit{};
    if (!fldcol_segment_query_default(a, hit, Vec3{a.x, a.y - 1000.0f, a.z}) || !std::isfinite(hit.y)) return false;
    *out = hit.y;
    return true;
}

// The enemy side's objects by enemy id: enemy objects (live in state 1; flag bit 7 once
// they have appeared) and zako units (live in states 1 and 2).

bool enemy_object(int32_t id, BotObjectInfo* out) {
    const EneObj* o = ene_find_object(ene_obj_list(), id);
    if (!o) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    for (int k = 0; k < 16; ++k) out->matrix[k] = o->matrix.m[k];
    out->position[0] = o->matrix.m[3], out->position[1] = o->matrix.m[7], out->position[2] = o->matrix.m[11];
    out->facing[0] = -o->matrix.m[2], out->facing[1] = -o->matrix.m[6], out->facing[2] = -o->matrix.m[10];
    out->team = o->team;
    out->life_ratio = o->hp_max > 0 ? o->hp / o->hp_max : 0.0f;
    out->kind = o->kind;
    out->state = o->state;
    out->flags = o->flags;
    out->active = o->state == 1;
    out->in_use = true;
    return true;
}

bool zako_object(int32_t id, BotObjectInfo* out) {
    const ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    out->position[0] = u->body.pos.x, out->position[1] = u->body.pos.y, out->position[2] = u->body.pos.z;
    out->team = u->team;
    out->life_ratio = u->hp_max > 0 ? u->hp / u->hp_max : 0.0f;
    out->kind = u->kind;
    out->state = u->state;
    out->flags = u->flags;
    out->active = u->state == 1 || u->state == 2;
    out->in_use = true;
    return true;
}

// Plants by their keys: position, facing (-Z of the matrix), team, vital ratio, the kind the
// key carries, the flag word.
bool plant_object(int32_t key, BotObjectInfo* out) {
    const PlantRecord* p = plant_key_valid(key) ? plant_find(key) : nullptr;
    if (!p) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    for (int k = 0; k < 16; ++k) out->matrix[k] = p->matrix.m[k];
    out->position[0] = p->pos.x, out->position[1] = p->pos.y, out->position[2] = p->pos.z;
    out->facing[0] = -p->matrix.m[2], out->facing[1] = -p->matrix.m[6], out->facing[2] = -p->matrix.m[10];
    out->team = p->team;
    out->life_ratio = p->vital_max > 0 ? p->vital / p->vital_max : 0.0f;
    out->kind = p->type;
    out->flags = p->flags;
    out->value = p->vital;
    out->active = p->vital > 0;
    out->in_use = true;
    // A boss plant stands where its boss part is, and is hittable only while that part is.
    if (p->type == 6) {
        BossPart* part = nullptr;
        ene_get_boss(key, &part);
        Vec3 c;
        if (!part || !ene_part_get_center(*part, c)) return false;
        out->position[0] = c.x, out->position[1] = c.y, out->position[2] = c.z;
        out->active = out->active && !ene_part_is_inactive(*part);
    }
    return true;
}

// ---- field objects, gates, items, happenings and machines ----

// The field object of a key in the field-object manager's lists, null without one.
AetherObj* field_obj(int32_t key) {
    AetherManager* m = aether_manager();
    return m && key != -1 ? aether_list_find(*m, key) : nullptr;
}

// The gate list (the manager's list 3) in its order; the bots name a gate by its index there.
int gate_total() { return aether_gate_count(); }
AetherObj* gate_at(int index) { return aether_gate_at(index); }

// What the bots read of a field object: its position and matrix, team, vital ratio, the
// kind list it is in, its state, the active and in-use (pending) tests, and its value (a
// gate's size, any other object's worth).
bool field_info(const AetherObj* o, BotObjectInfo* out) {
    if (!o) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    Vec3 p{};
    if (!o->get_position(p) || !finite3(p)) return false;
    Mat4 m;
    o->get_matrix(m);
    bool matrix_ok = true;
    for (float v : m.m) matrix_ok = matrix_ok && std::isfinite(v);
    if (matrix_ok) {
        for (int k = 0; k < 16; ++k) out->matrix[k] = m.m[k];
        out->facing[0] = -m.m[2], out->facing[1] = -m.m[6], out->facing[2] = -m.m[10];
    }
    out->position[0] = p.x, out->position[1] = p.y, out->position[2] = p.z;
    const int kind = int((uint32_t(o->key) >> 18) & 3u);
    out->kind = kind;
    out->code = o->key;
    out->team = o->get_team();
    const float r = o->get_vital_ratio();
    out->life_ratio = std::isfinite(r) ? r : 0.0f;
    const float v = kind == AETHER_GATE ? o->get_radius() : float(o->get_value());
    out->value = std::isfinite(v) ? v : 0.0f;
    out->radius = kind == AETHER_GATE && std::isfinite(o->get_radius()) ? o->get_radius() : 0.0f;
    out->state = o->state;
    out->active = o->is_active();
    out->in_use = o->is_pending();
    return true;
}

// An item by key: position, owner's team, the definition's kind, the definition index as
// its type code, the owner word (player id, -1 none), state, flags and shape radius.
bool item_object(int32_t key, BotObjectInfo* out) {
    const ItemWork* it = item_get(uint32_t(key));
    if (!it || !(it->flags & IF_LIVE) || (it->flags & IF_DEAD)) return false;
    if (!out) return true;
    if (!finite3(it->pos)) return false;
    *out = BotObjectInfo{};
    for (int k = 0; k < 16; ++k) out->matrix[k] = it->matrix.m[k];
    if (!std::isfinite(out->matrix[15])) out->matrix[15] = 0.0f;
    out->position[0] = it->pos.x, out->position[1] = it->pos.y, out->position[2] = it->pos.z;
    out->facing[0] = it->dir.x, out->facing[1] = it->dir.y, out->facing[2] = it->dir.z;
    out->owner_word = it->owner;
    out->owner_player = it->owner >= 0 && it->owner < 24 ? it->owner : -1;
    out->team = out->owner_player >= 0 ? get_player_team(out->owner_player) : -1;
    out->life_ratio = it->life_max > 0 ? it->life / it->life_max : 0.0f;
    if (!std::isfinite(out->life_ratio)) out->life_ratio = 0.0f;
    out->kind = it->kind;
    out->code = it->def_index;
    out->state = it->state;
    out->flags = it->flags;
    out->radius = std::isfinite(it->radius) && it->radius > 0.0f ? it->radius : 0.0f;
    out->active = true;
    out->in_use = true;
    return true;
}

// A happening's unit (a dropped repair box or capsule) by its unit id: the kind is the
// happening kind's bit (16 repair boxes, 32 capsules), active while it is placed and not
// collected.
bool happening_object(int32_t id, BotObjectInfo* out) {
    if (id < 0 || id > 0xFFFF) return false;
    const HappeningUnit* u = happening_unit_by_id(id);
    if (!u) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    Vec3 p{};
    const bool placed = happening_unit_position(*u, p) && finite3(p);
    if (placed) out->position[0] = p.x, out->position[1] = p.y, out->position[2] = p.z;
    out->kind = placed ? int(1u << ((uint32_t(id) >> 8) & 31u)) : 0;
    out->code = u->type;
    out->state = u->state;
    out->active = placed && u->state >= 1 && u->state <= 3;
    out->in_use = placed;
    return true;
}

// A machine by key through the field equipment: position, team word, life ratio, state.
bool machine_object(int32_t key, BotObjectInfo* out) {
    MachineRef h = machine_ref_none();
    if (!machine_find(uint32_t(key), h)) return false;
    if (!out) return true;
    Vec3 p{}, r{};
    if (!machine_get_position(&p, &r, h) || !finite3(p)) return false;
    *out = BotObjectInfo{};
    out->position[0] = p.x, out->position[1] = p.y, out->position[2] = p.z;
    out->team = machine_get_team(h);
    const float life = machine_get_life_ratio(h);
    out->life_ratio = std::isfinite(life) ? life : 0.0f;
    out->kind = machine_type_class(uint32_t(key));
    out->state = h.record ? int(static_cast<const MachineWork*>(h.record)->flags) : -1;
    out->active = out->life_ratio > 0.0f;
    out->in_use = true;
    return true;
}

// A marker by key: its class as the kind, present while the field equipment shows it.
bool marker_object(int32_t key, BotObjectInfo* out) {
    MarkerRef r = nullptr;
    if (!marker_find(r, uint32_t(key))) return false;
    if (!out) return true;
    *out = BotObjectInfo{};
    out->position[0] = r->pos.x, out->position[1] = r->pos.y, out->position[2] = r->pos.z;
    out->team = r->team;
    out->life_ratio = r->vital_max > 0 ? r->vital / r->vital_max : 0.0f;
    out->kind = marker_get_class(r);
    out->state = r->state;
    out->active = (r->flags & MKF_PRESENT) != 0;
    out->in_use = true;
    return true;
}

bool world_object(int family, int32_t key, BotObjectInfo* out) {
    if (family == BOT_OBJ_PLANT) return plant_object(key, out);
    if (family == BOT_OBJ_ENEMY) return enemy_object(key, out);
    if (family == BOT_OBJ_ZAKO) return zako_object(key, out);
    if (family == BOT_OBJ_FIELD || family == BOT_SRC_PICKUP || family == BOT_SRC_USABLE)
        return field_info(field_obj(key), out);
    if (family == BOT_OBJ_GATE) return field_info(gate_at(key), out);
    if (family == BOT_OBJ_ITEM) return item_object(key, out);
    if (family == BOT_OBJ_HAPPENING) return happening_object(key, out);
    if (family == BOT_OBJ_MACHINE) return machine_object(key, out);
    if (family == BOT_OBJ_MARKER) return marker_object(key, out);
    return false;
}

// The keys a knowledge scan walks for the families held outside the enemy side: items,
// markers, happening units, the sprinklers (pick-ups) and the crystals (usable objects).
// `source_count` takes a snapshot that `source_key` then reads by index.
std::vector<int32_t> g_keys[5];
std::vector<int32_t>* snapshot_of(int family) {
    switch (family) {
    case BOT_OBJ_ITEM: return &g_keys[0];
    case BOT_OBJ_MARKER: return &g_keys[1];
    case BOT_OBJ_HAPPENING: return &g_keys[2];
    case BOT_SRC_PICKUP: return &g_keys[3];
    case BOT_SRC_USABLE: return &g_keys[4];
    default: return nullptr;
    }
}
void take_snapshot(int family, std::vector<int32_t>& keys) {
    keys.clear();
    if (family == BOT_OBJ_ITEM) {
        item_for_each(
            [](ItemWork& it, void* u) {
                auto* k = static_cast<std::vector<int32_t>*>(u);
                if ((it.flags & IF_LIVE) && !(it.flags & IF_DEAD)) k->push_back(int32_t(it.key));
                return k->size() < 4096;
            },
            &keys);
    } else if (family == BOT_OBJ_MARKER) {
        MarkerRef r = nullptr;
        for (bool ok = marker_first(r) && r; ok && r && keys.size() < 4096; ok = marker_next(r)) keys.push_back(int32_t(r->key));
    } else if (family == BOT_OBJ_HAPPENING) {
        HappeningUnitIter it;
        for (bool ok = happening_unit_first(it, 0x3Eu); ok && it.current && keys.size() < 4096; ok = happening_unit_next(it))
            keys.push_back(it.current->id);
    } else if (AetherManager* m = aether_manager()) {
        for (const AetherObj* o : m->lists[family == BOT_SRC_PICKUP ? AETHER_SPRINKLER : AETHER_CRYSTAL]) {
            if (keys.size() >= 4096) break;
            keys.push_back(o->key);
        }
    }
}

int source_count(int family) {
    if (family == BOT_OBJ_PLANT) {
        const int n = plant_count();
        return n < 0 ? 0 : n > 4096 ? 4096 : n;
    }
    if (family == BOT_OBJ_ENEMY) {
        const EneObjList* l = ene_obj_list();
        return l ? int(l->objs.size() < 4096 ? l->objs.size() : 4096) : 0;
    }
    if (family == BOT_OBJ_ZAKO) {
        const ZakoList* l = zako_list();
        return l ? int(l->units.size() < 4096 ? l->units.size() : 4096) : 0;
    }
    if (std::vector<int32_t>* keys = snapshot_of(family)) {
        take_snapshot(family, *keys);
        return int(keys->size());
    }
    return 0;
}

int32_t source_key(int family, int index) {
    if (index < 0) return -1;
    if (family == BOT_OBJ_PLANT) return plant_key_at(index);
    if (family == BOT_OBJ_ENEMY) {
        const EneObjList* l = ene_obj_list();
        if (!l) return -1;
        for (const EneObj& o : l->objs)
            if (index-- == 0) return o.id;
        return -1;
    }
    if (family == BOT_OBJ_ZAKO) {
        const ZakoUnit* u = ene_zako_at(zako_list(), index);
        return u ? u->id : -1;
    }
    if (const std::vector<int32_t>* keys = snapshot_of(family))
        return index < int(keys->size()) ? (*keys)[size_t(index)] : -1;
    return -1;
}

// The stage-object units: the launchers, every one a catapult, with the point it throws to
// and its flight frames as the cost word.
bool stage_unit(int index, BotUnitInfo* out) {
    const StgLauncher* l = stgobj_launcher(index);
    if (!l || !out) return false;
    *out = BotUnitInfo{};
    Vec3 aim = l->aim_pos;
    int frames = l->aim_frames;
    stgobj_launcher_aim(index, &aim, &frames);
    if (!finite3(l->pos) || !finite3(aim)) return false;
    out->position[0] = l->pos.x, out->position[1] = l->pos.y, out->position[2] = l->pos.z;
    out->landing[0] = aim.x, out->landing[1] = aim.y, out->landing[2] = aim.z;
    out->yaw = std::isfinite(l->rot.y) ? l->rot.y : 0.0f;
    out->flight_cost = frames < 0 ? 0 : frames;
    out->flag = false;
    return true;
}

bool vehicle_seat(int player, BotVehicleSeat* out) {
    if (!out || !vehicle_manager()) return false;
    *out = BotVehicleSeat{};
    for (int i = 0; i < vehicle_count() && i < 1024; ++i) {
        const Vehicle* v = vehicle_at(i);
        const int s = v ? seat_of(*v, player) : -1;
        if (s < 0) continue;
        const VehicleSeat& seat = v->seats[s];
        out->vehicle = int32_t(v->key);
        out->seat = s;
        out->seat_count = v->seat_count;
        out->used = true;
        out->has_arms = seat.has_weapon && arms_unit_is_live(seat.weapon);
        if (out->has_arms && seat.weapon->current) {
            out->arms_id = seat.weapon->current->arms_id;
            out->grade = seat.weapon->current->charge;
            out->grade_needed = seat.weapon->current->charge_limit;
        }
        return true;
    }
    return true;   // a manager, and no seat: the vehicle attack ends
}

// The robot's travel speeds, metres a frame, from the parameter row its controller runs on
// (the default row 0 without one): which 0 (the arrival timer) is the upright walk, base
// speed 0x28 times its scale 0x38; which 1 (the travel estimates) the forward dash, the
// forward direction group's base 0x58 times the dash scale 0xA8.
float move_speed(int player, int which) {
    const PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    const RobParam& p = w && w->robctrl ? w->robctrl->params : robparam_row(0);
    const float v = which == 0 ? p.at(0x028) * p.at(0x038) : p.at(0x058) * p.at(0x0A8);
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace

bool bot_team_stage_entry(int team, float out[3]) {
    if (team != 0 && team != 1) return false;
    Vec3 p;
    if (!ctpt_get_point_position(ctpt_team_base_point(team), p) || !finite3(p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

bool bot_world_object(int family, int32_t key, BotObjectInfo* out) {
    // The world families and the knowledge scans' own (100..104).
    const bool known = (family >= 0 && family < BOT_OBJ_KINDS) || (family >= 100 && family <= 104);
    BotObjectInfo tmp;
    if (!known || !world_object(family, key, &tmp)) return false;
    if (out) *out = tmp;
    return true;
}

int bot_world_source_count(int family) {
    const int n = source_count(family);
    return n < 0 ? 0 : (n > 4096 ? 4096 : n);
}
int32_t bot_world_source_key(int family, int index) {
    return source_key(family, index);
}

int bot_world_unit_count() { return stgobj_unit_count(); }
bool bot_world_unit(int index, BotUnitInfo* out) { return stage_unit(index, out); }
bool bot_world_stage_point(int index, float out[3]) {
    Vec3 a;
    if (!stgobj_get_point(index, &a, nullptr) || !finite3(a)) return false;
    out[0] = a.x, out[1] = a.y, out[2] = a.z;
    return true;
}

int bot_world_gate_key_count() { return gate_total(); }
int32_t bot_world_gate_key(int index) { return index >= 0 && index < gate_total() ? int32_t(index) : int32_t(-1); }

bool bot_world_boss_position(float out[3]) {
    Vec3 p{};
    if (!ene_get_main_boss_pos(p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

// The free point's line (mode 16) and the sighting's (mode 8) over the enemy bodies and the
// object kinds each names.
bool bot_world_line_blocked(const float a[3], const float b[3]) {
    return body_line(a, b, 0x10, enemy_body_mask() | 0xCAu);
}
bool bot_world_sight_line_blocked(const float a[3], const float b[3]) {
    return body_line(a, b, 0x8, enemy_body_mask() | 0x196u);
}

bool bot_world_ceiling(const float p[3]) {
    float h = 0;
    return fldcol_ceiling_height(Vec3{p[0], p[1], p[2]}, &h) != 0;
}

float bot_world_move_speed(int player, int which) { return move_speed(player, which); }

// ---- the scene events' gas units ----

int bot_world_gas_count() {
    int n = 0;
    while (n < 256 && scnev_gas_unit_state(n) >= 0) ++n;
    return n;
}

bool bot_world_gas_active(int unit) { return scnev_gas_state(unit) != 0; }

bool bot_world_gas_contains(int unit, const float centre[3], float radius) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    const float sphere[4] = {centre[0], centre[1], centre[2], radius};
    return r && scnev_gas_sphere_touch(*r, m, sphere);
}

bool bot_world_gas_inside(int unit, const float p[3]) {
    return bot_world_gas_contains(unit, p, 0.0f);
}

float bot_world_gas_dist2(int unit, const float p[3]) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    if (!r) return 3.4028235e38f;
    if (r->shape == 1) {   // a sphere: to its centre
        Vec3 c;
        mat_transform_point(m, r->centre, c);
        const float x = p[0] - c.x, y = p[1] - c.y, z = p[2] - c.z;
        return x * x + y * y + z * z;
    }
    // A box: the point in the vent's rigid space, to the nearest point of the box.
    const float t[3] = {p[0] - m.m[3], p[1] - m.m[7], p[2] - m.m[11]};
    const float lo[3] = {r->box_min.x, r->box_min.y, r->box_min.z}, hi[3] = {r->box_max.x, r->box_max.y, r->box_max.z};
    float d = 0;
    for (int k = 0; k < 3; ++k) {
        const float l = m.m[k] * t[0] + m.m[4 + k] * t[1] + m.m[8 + k] * t[2];
        const float q = l < lo[k] ? lo[k] : l > hi[k] ? hi[k] : l;
        d += (l - q) * (l - q);
    }
    return d;
}

bool bot_world_gas_way_out(int unit, const float p[3], float* depth, float dir[3]) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    Vec3 d{};
    if (!r || !scnev_gas_escape(*r, m, Vec3{p[0], p[1], p[2]}, &d, depth)) return false;
    dir[0] = d.x, dir[1] = d.y, dir[2] = d.z;
    return true;
}

// ---- the enemy manager ----

bool bot_world_fire_line_blocked(const float from[3], const float to[3], int target_kind, int32_t target_id,
                                 int32_t own_machine, int shooter) {
    return fire_line_blocked(from, to, target_kind, target_id, own_machine, shooter);
}

// The co-operative tactics: the boss's state and its presence (how far along its route it has
// come: fully present at the route's end, before the players' core), the raid flag (the
// spawner's rush) and the wave record (state 1 while an appearance event runs).
bool bot_coop_enemy(BotCoopEnemy* out) {
    *out = BotCoopEnemy{};
    if (!ene_manager().active) return false;
    if (const BossRecord* b = ene_boss()) {
        out->boss = true;
        out->boss_state = b->state;
        const float progress = ene_boss_progress();
        out->presence = std::isfinite(progress) ? progress : 0.0f;
    }
    out->raid = ene_status_block().rush;
    out->wave_state = ene_count_running_appearances(0) > 0 ? 1 : 0;
    return true;
}

bool bot_coop_boss_boarding_place(float out[3]) {
    const BossRecord* b = ene_boss();
    if (!b || !ene_boss_is_down(*b) || b->entry_node == 0) return false;
    Vec3 p{};
    if (!ene_boss_entry_point(*b, p) || !std::isfinite(p.x + p.y + p.z)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

// The state of the enemy record the robot's targeted enemy (its enemy link, as T reads it) was
// sent with, -1 without a link or a record. Not the lock-on's record: a bot locked on to a
// zako is no unit of the enemies' and its group's state is not what it aims at.
int bot_coop_target_group_state(int player) {
    const PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    const EneRecord* r = w && w->enemy_id != -1 ? ene_find_record(EnemyId(w->enemy_id)) : nullptr;
    return r ? int(r->state) : -1;
}

bool bot_world_enemy_request_active(int point) { return point >= 0 && ene_list_has_active_key(point); }

bool bot_world_vehicle_seat(int player, BotVehicleSeat* out) { return vehicle_seat(player, out); }

bool bot_world_lower_onto_bodies(int32_t object, float pos[3]) { return lower_onto_bodies(object, pos); }

bool bot_world_ground_height(const float p[3], float* out) { return ground_height(p, out); }

// ---- the moving bots' obstacle probes ----

namespace {

// The point of triangle a b c nearest to p (by the triangle's regions: vertices, edges, face).
Vec3 nearest_on_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = vec3_sub(b, a), ac = vec3_sub(c, a), ap = vec3_sub(p, a);
    const float d1 = vec3_dot(ab, ap), d2 = vec3_dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = vec3_sub(p, b);
    const float d3 = vec3_dot(ab, bp), d4 = vec3_dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return vec3_add(a, vec3_scale(ab, d1 / (d1 - d3)));
    const Vec3 cp = vec3_sub(p, c);
    const float d5 = vec3_dot(ab, cp), d6 = vec3_dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return vec3_add(a, vec3_scale(ac, d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return vec3_add(b, vec3_scale(vec3_sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const float den = va + vb + vc;
    if (!(std::fabs(den) > 1e-12f)) return a;  // a degenerate triangle
    const float v = vb / den, w = vc / den;
    return vec3_add(a, vec3_add(vec3_scale(ab, v), vec3_scale(ac, w)));
}

// Where a sphere stopped at `centre` touches the polygon it hit: the polygon's point nearest
// the centre; false when the hit names no polygon.
bool touch_point(uint32_t hit_id, const Vec3& centre, Vec3& out) {
    Vec3 v[4];
    const int n = hit_id ? fldcol_triangle_vertices(hit_id, v) : 0;
    if (n < 3) return false;
    out = nearest_on_triangle(centre, v[0], v[1], v[2]);
    if (n == 4) {
        const Vec3 q = nearest_on_triangle(centre, v[0], v[2], v[3]);
        const Vec3 dq = vec3_sub(q, centre), dp = vec3_sub(out, centre);
        if (vec3_dot(dq, dq) < vec3_dot(dp, dp)) out = q;
    }
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

}  // namespace

// A sphere swept through the dynamic collision world with the robot's own bodies left out,
// answering where it touched the obstacle, the body's owner, the surface attribute and
// material of a field-mesh hit and the slope of its normal. The point is the touched
// polygon's point nearest the sphere's stop (the stop itself lies on the probe's own line,
// which left the step-aside's side to rounding). Field-object kinds stay unknown (no
// field-object list exists).
bool bot_world_probe(const float a[3], const float b[3], float radius, int player, BotProbeHit* out) {
    if (!colworld() || !out) return false;
    ColIgnoreList l;
    if (player >= 0 && player < 24) l.items[l.count++] = {obj_handle_make(OBJ_KIND_PLAYER, uint32_t(player)), 0};
    colquery_set_ignore_list(&l);
    const ColSegment seg{Vec3{a[0], a[1], a[2]}, radius, Vec3{b[0], b[1], b[2]}};
    Vec3 p{};
    const bool hit = colquery_swept_sphere(seg, &p) != 0;
    ColHit h{};
    const bool known = hit && colquery_get_result_default(&h);
    colquery_set_ignore_list(nullptr);
    if (!hit) return false;
    *out = BotProbeHit{};
    out->point[0] = p.x, out->point[1] = p.y, out->point[2] = p.z;
    if (!known) return true;
    out->handle = h.owner;
    out->id = h.owner == OBJ_HANDLE_NONE ? -1 : int32_t(h.owner & 0x0FFFFFFFu);
    if (Vec3 touch; touch_point(h.hit_id, p, touch))
        out->point[0] = touch.x, out->point[1] = touch.y, out->point[2] = touch.z;
    if (h.hit_id) {
        out->surface = fldcol_hit_attr(h.hit_id, &h.point);
        out->material = fldcol_hit_material(h.hit_id, &h.point);
    }
    const float ny = h.normal.y < -1.0f ? -1.0f : h.normal.y > 1.0f ? 1.0f : h.normal.y;
    out->slope = std::asin(ny);
    return true;
}

// The static stage's thick segment, the probe over a planned way.
bool bot_world_static_probe(const float a[3], const float b[3], float radius) {
    Vec3 out;
    return fldcol_thick_segment_query(Vec3{a[0], a[1], a[2]}, out, Vec3{b[0], b[1], b[2]}, radius) != 0;
}

// Stage units are the launchers (their bodies' owners are kind 6 with the index); the stage
// objects keep no state that idles one, so every launcher counts as running. The answer is a
// unit only when the nearest body on the line is one: without launchers, or with no
// launcher's body on the line (the same query over their bodies alone), the nearest-hit walk
// through every robot and mesh is skipped.
int32_t bot_world_unit_probe(const float a[3], const float b[3], bool* active) {
    if (active) *active = false;
    if (!colworld() || stgobj_unit_count() <= 0) return -1;
    const ColSegment seg{Vec3{a[0], a[1], a[2]}, 0.0f, Vec3{b[0], b[1], b[2]}};
    colquery_set_default_flags(0, 1u << OBJ_KIND_STGOBJ_UNIT);
    if (!colquery_line(seg, nullptr)) return -1;
    ColHit h{};
    if (!colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return -1;
    if (h.owner == OBJ_HANDLE_NONE || obj_handle_kind(h.owner) != OBJ_KIND_STGOBJ_UNIT) return -1;
    const int32_t unit = int32_t(h.owner & 0x0FFFFFFFu);
    if (unit >= stgobj_unit_count()) return -1;
    if (active) *active = true;
    return unit;
}

// The ground under a point: the field collision's ground below it, or the robots' own ground
// ray over the collision world's bodies (0.5 m above the point to 1000 m below) where that
// meets something higher (a moving floor over the field); with the hit triangle's attribute
// bits and material.
bool bot_ground_probe(const float from[3], BotGroundHit* out) {
    if (!from || !colworld()) return false;
    const Vec3 p{from[0], from[1], from[2]};
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 at{p.x, p.y - 9999.0f, p.z};
    const bool field = fldcol_ground_query(q, at, p) != 0 && std::isfinite(at.y);
    uint32_t hit_id = field ? fldcol_query_hit_id(q) : 0u, body_hit = 0, owner = 0;
    float y = 0.0f;
    if (colquery_robot_ground_ray(p, body_hit, owner, &y) && std::isfinite(y) && (!field || y > at.y + 0.01f)) {
        hit_id = body_hit;
        at.y = y;
    } else if (!field) {
        return false;
    }
    BotGroundHit h;
    if (hit_id) {
        h.attr = fldcol_hit_attr(hit_id, &at);
        h.material = fldcol_hit_material(hit_id, &at);
    }
    if (out) *out = h;
    return true;
}
// Without a collision world the ground is unknown rather than missing.
bool bot_ground_probe_ready() { return colworld() != nullptr; }

// The eye: the translation of bone 0 of the robot's model; false without a model (callers
// take the robot's position).
bool bot_know_eye(int player, float out[3]) {
    Mat4 m;
    if (player < 0 || player >= 24 || !get_player_bone0_matrix(PlayerId(player), m)) return false;
    if (!std::isfinite(m.m[3]) || !std::isfinite(m.m[7]) || !std::isfinite(m.m[11])) return false;
    out[0] = m.m[3], out[1] = m.m[7], out[2] = m.m[11];
    return true;
}

bool bot_know_segment_blocked(const float a[3], const float b[3]) {
    return fldcol_segment_test_default(Vec3{b[0], b[1], b[2]}, Vec3{a[0], a[1], a[2]}) != 0;
}

// The enemy member behind the bot's enemy link (the link stays -1 until the co-operative
// enemies tie bots to their members).
bool bot_know_enemy_link_ready(int player, int* subtype) {
    const BotWork* w = bot_work_of_player(player);
    const int32_t link = w ? w->self.enemy_link : -1;
    if (link == -1 || !ene_member_is_ready(link)) return false;
    if (subtype) *subtype = ene_member_subtype(link);
    return true;
}

// The watched stage-information object is a detector: the recon facility of the index the
// sight step names, with its sphere.
bool bot_know_stage_info(int32_t id, float position[3], float* radius) {
    const ReconFacility* f = id >= 0 ? facility_get_record(id) : nullptr;
    if (!f || !finite3(f->pos) || !std::isfinite(f->radius)) return false;
    position[0] = f->pos.x, position[1] = f->pos.y, position[2] = f->pos.z;
    *radius = f->radius;
    return true;
}

// The search points are the manager's inspect points (battle kinds 5 and 6): a control
// point's entry is seen from nowhere (its area decides), a field object's from 40 m.
int bot_know_search_point_count() { return bot_inspect_point_count(); }
bool bot_know_search_point(int index, BotSearchPoint* out) {
    const BotInspectPoint* p = bot_inspect_point(index);
    if (!p || !out) return false;
    out->index = index;
    out->flags = p->flags;
    std::memcpy(out->position, p->position, sizeof out->position);
    out->radius = p->radius;
    out->sight = p->sight;
    out->area_key = p->source;
    return true;
}
// An area key is reached while the census finds the robot inside that control point's
// radius (the census's nearest point and its bit 8).
bool bot_know_area_reached(int player, int32_t key) {
    if (player < 0 || player >= 24 || key < 0) return false;
    const BotPlayerEntry& e = bot_team_data().player[player];
    return (e.flags & BPE_IN_NEAR_POINT) && e.near_point == key;
}
// No module builds these yet: the team records' selection word, a machine's special state,
// the enemy groups' sizes and the enemy-request rule answer "none".
int bot_know_team_selection(int) { return -1; }
bool bot_know_machine_special(int32_t) { return false; }
int bot_know_enemy_group_size(int) { return 0; }
bool bot_know_request_rule(bool*, float[3], float*) { return false; }

// T: the control point the enemies' manager sends the enemy unit the robot stands for (its
// enemy link) to, -1 without a link or a record. Not the robot's lock-on: that is what it
// aims at, and only the enemies' own robots stand for a unit.
int bot_coop_target_point(int player) {
    const PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    return w && w->enemy_id != -1 ? ene_unit_point(EnemyId(w->enemy_id)) : -1;
}

int bot_coop_boss_point() {
    const BossRecord* b = ene_boss();
    return b ? ene_boss_enemy_core(*b) : -1;
}

// The special hold state: the robot's arms run their special (a thrown or designated strike
// from choosing its point until its last shell has left).
bool bot_special_hold(int player) {
    const PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    const ArmsUnit* u = w && arms_unit_is_live(w->arms_unit) ? w->arms_unit : nullptr;
    return u && (u->flags & aflag::STRIKE) != 0;
}

// Whether a position lies in a control point's area is bot_cp_in_area (bot_stage.cpp).

// The detectors: the stage's recon facilities (stage-information objectives 20..27) in their
// order, with their sphere, the owner of their stage-information entry and the navigation's
// unreachable mark; no guard team is kept for them.
int bot_detector_count() {
    const StageInfoTaskWork* w = stage_info_work();
    const int n = w ? w->facility_count : 0;
    return n < 0 ? 0 : n > FACILITY_MAX ? FACILITY_MAX : n;
}

bool bot_detector(int index, BotDetector* out) {
    const ReconFacility* f = index >= 0 && index < bot_detector_count() ? facility_get_record(index) : nullptr;
    if (!out || !f || !finite3(f->pos)) return false;
    *out = BotDetector{};
    out->position[0] = f->pos.x, out->position[1] = f->pos.y, out->position[2] = f->pos.z;
    out->radius = std::isfinite(f->radius) && f->radius > 0.0f ? f->radius : 0.0f;
    const StageInfoEntry* e = stage_info_entry(f->objective);
    out->owner = e && (e->owner == 0 || e->owner == 1) ? e->owner : -1;
    out->guard = -1;
    out->unreachable = bot_detector_unreachable(index);
    return true;
}

// The gates: the field-object task's gate list, ready while open or on standby, and the gate's
// own cylinder for "inside".
int bot_gate_count() { return gate_total(); }

bool bot_gate(int index, BotGate* out) {
    BotObjectInfo o;
    if (!out || !field_info(gate_at(index), &o)) return false;
    *out = BotGate{};
    out->position[0] = o.position[0], out->position[1] = o.position[1], out->position[2] = o.position[2];
    out->open_or_ready = o.active || o.in_use;
    return true;
}

bool bot_gate_contains(int index, const float pos[3]) {
    const AetherObj* g = gate_at(index);
    return g && pos && g->contains_point(Vec3{pos[0], pos[1], pos[2]});
}

int bot_pod_point(int32_t pod) { return pod < 0 ? -1 : ctpt_pod_point(uint32_t(pod)); }

// The line from the shooter's held arms (its muzzle, else its body point) to the watcher's
// eye over the dynamic bodies of the sighting, both robots' own bodies left out.
bool bot_sight_blocked(int from, int to) {
    if (from < 0 || from >= 24 || to < 0 || to >= 24 || !colworld()) return false;
    float a[3], b[3];
    if (!bot_muzzle_point(from, a)) {
        Mat4 m;
        Vec3 p{};
        if (get_player_bone2_matrix(PlayerId(from), m)) a[0] = m.m[3], a[1] = m.m[7], a[2] = m.m[11];
        else if (get_player_position(PlayerId(from), p)) a[0] = p.x, a[1] = p.y, a[2] = p.z;
        else return false;
    }
    if (!bot_know_eye(to, b)) {
        Vec3 p{};
        if (!get_player_position(PlayerId(to), p)) return false;
        b[0] = p.x, b[1] = p.y, b[2] = p.z;
    }
    ColIgnoreList l;
    l.items[l.count++] = {obj_handle_make(OBJ_KIND_PLAYER, uint32_t(from)), 0};
    l.items[l.count++] = {obj_handle_make(OBJ_KIND_PLAYER, uint32_t(to)), 0};
    colquery_set_ignore_list(&l);
    const bool blocked = body_line(a, b, 0x8, enemy_body_mask() | 0x196u);
    colquery_set_ignore_list(nullptr);
    return blocked;
}

void bot_self_robot_values(const RobCtrl* ctrl, BotSelfState& s) {
    if (!ctrl) return;
    const RobCtrl& r = *ctrl;
    // The body's yaw is the frame the controller reads the move stick in; the record's view
    // angles (the facing) are the aim's, which the shots follow and which leans toward the
    // walking direction while the robot walks aslant. The pitch stays the look's.
    if (std::isfinite(r.rot.y)) s.body_rotation[1] = r.rot.y;
    if (std::isfinite(r.rot.z)) s.body_rotation[2] = r.rot.z;
    const RobCtrlAssembly a = r.assembly ? *r.assembly : RobCtrlAssembly{};
    // The action kinds: the boost button's (boost type 1 dash .. 6), the jump button's
    // second jump (1 double jump, 2 air stamp, 3 and 4 after-fire), the action button's
    // special (1 posture, 2 quick turn ...), each with the value that varies it.
    s.dash_action = a.boost_type;
    s.dash_variant = a.boost_style;
    s.jump_action = a.second_jump_kind;
    s.button_action = a.special_kind;
    s.button_variant = a.special_arg;
    s.jump_max = a.second_jump_kind == 1 ? 2 : 1;
    const bool airborne = !r.on_ground;
    s.jump_count = !airborne ? 0 : (r.second_jump == 1 || robctrl_in_second_jump(r)) ? 2 : 1;
    s.dash_count = r.special_state != 0 ? 1 : 0;
    // The first frame count of the dash pair the boost type runs (class 3 for the plain
    // dash, 7 for the forward dash, 6 for the action dashes).
    const RobParamCommon& c = robparam_common();
    int frames;
    if (a.boost_type == 1) frames = int(float(c.i(0x1C)) * (std::isfinite(a.dash_time_mul) ? a.dash_time_mul : 1.0f));
    else if (a.boost_type == 5) frames = c.i(0x34);
    else frames = a.boost_style == 1 ? c.i(0x28) : c.i(0x24);
    s.dash_duration = frames < 0 ? 0 : frames > 600 ? 600 : frames;
    // Hovering: the double-jump robot holds the hover posture up to the hover limit.
    const int limit = c.i(0x98);
    if (a.second_jump_kind == 1 && limit > 0) {
        s.status |= 0x80000u;
        s.hover_param = float(limit);
        s.hover_ratio = r.hover_frames > 0 ? float(r.hover_frames) / float(limit) : 0.0f;
        s.hover_cost = 1.0f;
    } else {
        s.status &= ~0x80000u;
        s.hover_param = s.hover_ratio = s.hover_cost = 0.0f;
    }
    s.status = airborne ? (s.status | BSELF_AIRBORNE) : (s.status & ~uint32_t(BSELF_AIRBORNE));
    const float h = r.pos.y - r.ground_point.y;
    s.height = airborne && std::isfinite(h) && h > 0.0f ? h : 0.0f;
    s.vertical_speed = std::isfinite(r.vert_speed) ? r.vert_speed : 0.0f;
    // The scripts' landing cushion (jump pressed when falling fast near the ground) compares
    // the climb with the speed: the vertical speed against the robot's own jump speed, so a
    // robot standing or in a plain jump's fall never cushions (with both 0 it pressed jump
    // every other frame and never came down). The press acts two frames after the state it
    // was decided on (the bot steps on the state read for the previous frame's input, and the
    // player reads the pad of the bot's last step): a robot that lands within them shows no
    // fall, else the press arrives on the ground as a new jump and the bot hops on the spot.
    constexpr float kPressLeadFrames = 2.0f;
    const bool lands_first = s.height + kPressLeadFrames * s.vertical_speed <= 0.0f;
    s.climb_value = lands_first ? 0.0f : s.vertical_speed;
    s.speed_value = std::isfinite(r.params.jump_speed) && r.params.jump_speed > 0.0f ? r.params.jump_speed : 0.2f;
    const float g = r.energy_max > 0.0f ? r.energy / r.energy_max : 0.0f;
    s.boost_gauge = std::isfinite(g) ? (g < 0.0f ? 0.0f : g > 1.0f ? 1.0f : g) : 0.0f;
}
