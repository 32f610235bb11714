// What the hint searches read of the battle, from the owners of its objects: the control
// points and cores, machines, plants, happenings, stage objects, markers, enemy targets and
// the Aether task's lists, the own robot, the rule, the boss and the view.
#include "attract/hint_search.h"

#include <cmath>

#include "arms/arms.h"
#include "base/geom_project.h"
#include "base/mat.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "field/happening.h"
#include "field/machine.h"
#include "field/marker.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stgobj/stgobj.h"

namespace {

// The hint searches' view of the battle by index: the control points, cores, machines,
// plants (test1: a boss part's plant), happening units and stage-information entries.
bool target_at(int family, int i, HintTarget* t) {
    switch (family) {
    case HINT_FAM_POINT: {
        Vec3 p;
        if (!(ctpt_point(i) != nullptr) || !ctpt_get_point_position(i, p)) return false;
        t->pos[0] = p.x, t->pos[1] = p.y, t->pos[2] = p.z;
        t->id = i;
        t->team = ctpt_get_point_team(i);
        t->flags = ctpt_get_flags(i);
        t->status = ctpt_get_state(i);
        return true;
    }
    case HINT_FAM_CORE: {
        Vec3 p;
        if (!ctpt_get_core_position(i, p)) return false;
        t->pos[0] = p.x, t->pos[1] = p.y, t->pos[2] = p.z;
        t->id = i;
        t->team = ctpt_get_point_team(ctpt_get_core(i));
        return true;
    }
    case HINT_FAM_MACHINE: {
        const int32_t key = machine_get_by_index(i);
        MachineRef h = machine_ref_none();
        Vec3 p, r;
        if (!machine_find(uint32_t(key), h) || !machine_get_position(&p, &r, h)) return false;
        t->pos[0] = p.x, t->pos[1] = p.y, t->pos[2] = p.z;
        t->id = key;
        t->team = machine_get_team(h);
        t->cls = machine_type_class(uint32_t(key));
        t->active = vehicle_find(uint32_t(key)) != nullptr;
        return true;
    }
    case HINT_FAM_FIELD_OBJECT: {
        // The plants: their type as the object kind, their team; the id is the key below its
        // kind nibble (the body's owner is 0x30000000 + id).
        if (!plant_task_live()) return false;
        const int32_t key = plant_key_at(i);
        const PlantRecord* r = plant_key_valid(key) ? plant_find(key) : nullptr;
        if (!r) return false;
        t->pos[0] = r->pos.x, t->pos[1] = r->pos.y, t->pos[2] = r->pos.z;
        t->id = int32_t(uint32_t(key) & 0x0FFFFFFFu);
        t->kind = r->type;
        t->team = r->team;
        t->test1 = r->type == 6 && ene_is_boss_plant(key);  // a boss part's plant
        return true;
    }
    case HINT_FAM_HAPPENING: return false;  // read in one walk (happening_targets)
    case HINT_FAM_STAGE_INFO: return false;  // no stage of ours places recon facilities
    default: return false;
    }
}


// The units of the active happenings of kinds 4 and 5 (the hints' kind words 16 and 32 are
// their kind bits), in the walk's order: one walk, where reading the i-th unit by index
// would walk from the first unit again for every unit.
void happening_targets(std::vector<HintTarget>& out, size_t max) {
    HappeningUnitIter it;
    int k = 0;
    for (bool more = happening_unit_first(it, 0x30u); more && k < 256 && out.size() < max;
         more = happening_unit_next(it), ++k) {
        if (!it.current) continue;
        const std::vector<Happening>* list = happening_list();
        if (!list || it.happening < 0 || it.happening >= int(list->size())) continue;
        Vec3 p;
        if (!happening_unit_position(*it.current, p)) continue;
        HintTarget t;
        t.pos[0] = p.x, t.pos[1] = p.y, t.pos[2] = p.z;
        t.id = it.current->id;
        t.kind = int32_t(1u << ((*list)[size_t(it.happening)].kind & 31));
        t.active = it.current->state == 1;  // placed
        out.push_back(t);
    }
}

void push(std::vector<HintTarget>& out, const Vec3& p, int32_t id, uint32_t handle, HintTarget t = HintTarget()) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    t.pos[0] = p.x, t.pos[1] = p.y, t.pos[2] = p.z;
    t.id = id;
    t.handle = handle;
    out.push_back(t);
}

constexpr size_t HINT_FAMILY_MAX = 4096;

// Fills one family: the control points, cores, machines, plants, happenings and
// stage-information entries by index; the stage-object points (the line objects' first
// ends), units (launchers; active: the object the launcher rides has its state bit), spots
// (kind 0, test1 the layout's first flag) and the second spots (the static props, kind 1,
// ids from 0x10000), the stage objects (test1: the object's state bit), the markers (type,
// display class, team and goal distance), the enemy targets (category and the object's
// attribute) and the Aether task's lists 0..2 (coins, crystals, sprinklers: test1 active,
// test2 pending, test3 landed).
}  // namespace

int hint_family_read(int family, int own_team, std::vector<HintTarget>& out) {
    out.clear();
    int n = 0;
    switch (family) {
    case HINT_FAM_POINT: n = ctpt_work() ? ctpt_count_owned(-1) : 0; break;
    case HINT_FAM_CORE: n = ctpt_work() ? 2 : 0; break;
    case HINT_FAM_MACHINE: n = machine_get_count(); break;
    case HINT_FAM_STAGE_INFO: n = stage_info_work() ? 0 : -1; break;  // no stage of ours places recon facilities
    case HINT_FAM_FIELD_OBJECT: n = plant_task_live() ? plant_count() : 0; break;
    case HINT_FAM_HAPPENING:
        happening_targets(out, HINT_FAMILY_MAX);
        return int(out.size());
    case HINT_FAM_STAGE_POINT:
        for (int i = 0, k = stgobj_point_count(); i < k && out.size() < HINT_FAMILY_MAX; ++i) {
            Vec3 a;
            if (stgobj_get_point(i, &a, nullptr)) push(out, a, i, 0);
        }
        return int(out.size());
    case HINT_FAM_STAGE_UNIT:
        for (int i = 0, k = stgobj_unit_count(); i < k && out.size() < HINT_FAMILY_MAX; ++i) {
            Vec3 p;
            HintTarget t;
            t.active = stgobj_launcher_parent_hidden(i);
            if (stgobj_get_unit(i, &p, nullptr, nullptr, nullptr)) push(out, p, i, 0, t);
        }
        return int(out.size());
    case HINT_FAM_STAGE_SPOT:
        for (int i = 0, k = stgobj_spot_count(); i < k && out.size() < HINT_FAMILY_MAX; ++i) {
            Vec3 p;
            HintTarget t;
            t.kind = 0;
            t.test1 = stgobj_spot_flags(i) & 1u;
            if (stgobj_get_spot(i, &p, nullptr)) push(out, p, i, 0, t);
        }
        for (int i = 0, k = stgobj_prop_count(); i < k && out.size() < HINT_FAMILY_MAX; ++i) {
            Vec3 p;
            HintTarget t;
            t.kind = 1;
            if (stgobj_prop_place(i, &p, nullptr)) push(out, p, 0x10000 + i, 0, t);
        }
        return int(out.size());
    case HINT_FAM_STAGE_OBJECT:
        if (const StgObjWork* w = stgobj_work())
            for (const StgObject& o : w->objects) {
                StgObjectInfo info;
                if (out.size() >= HINT_FAMILY_MAX || o.owner_key < 0 || !stgobj_object_info(&info, o.owner_key)) continue;
                HintTarget t;
                t.team = info.team;
                t.test1 = stgobj_get_object_state(o.owner_key) == 1;
                push(out, info.pos, o.owner_key, 0, t);
            }
        return int(out.size());
    case HINT_FAM_MARKER: {
        MarkerRef r = nullptr;
        if (!marker_first(r)) return 0;
        for (; r && out.size() < HINT_FAMILY_MAX; marker_next(r)) {
            HintTarget t;
            t.type = r->kind;
            t.cls = marker_get_class(r);
            t.team = marker_team_of(r);
            t.distance = marker_goal_distance(*r);
            Vec3 p;
            if (marker_get_position(r, &p, t.cls)) push(out, p, int32_t(r->key), r->key, t);
        }
        return int(out.size());
    }
    case HINT_FAM_ENEMY_TARGET:
        for (EneRecord* r = ene_target_first(); r && out.size() < HINT_FAMILY_MAX; r = ene_target_next(r)) {
            if (r->id == ENEMY_ID_NONE) continue;
            HintTarget t;
            t.type = r->category;
            t.kind = ene_get_target_attr(*r);
            t.team = r->team;
            Vec3 p;
            if (ene_target_get_position(*r, p)) push(out, p, r->id, uint32_t(r->id), t);
        }
        return int(out.size());
    case HINT_FAM_AETHER_1: case HINT_FAM_AETHER_2: case HINT_FAM_AETHER_3:
        if (AetherManager* m = aether_manager())
            for (AetherObj* o : m->lists[family - HINT_FAM_AETHER_1]) {
                Vec3 p;
                if (!o || out.size() >= HINT_FAMILY_MAX || !o->get_position(p)) continue;
                HintTarget t;
                t.team = o->get_team();
                t.test1 = o->is_active(), t.test2 = o->is_pending(), t.test3 = o->is_landed();
                // A crystal's body belongs to its plant: the line of sight leaves that out.
                const int32_t plant = o->get_plant_key();
                push(out, p, o->key, plant < 0 ? 0u : uint32_t(plant), t);
            }
        return int(out.size());
    default: return 0;
    }
    for (int i = 0; i < n && out.size() < HINT_FAMILY_MAX; ++i) {
        HintTarget t;
        if (!target_at(family, i, &t)) continue;
        if (family == HINT_FAM_POINT) {
            t.capturable = (own_team == 0 || own_team == 1) && t.team != own_team && ctpt_point_capturable(own_team, t.id);
            t.behind_front = ctpt_on_attacker_side(own_team, t.id);
        }
        out.push_back(t);
    }
    return int(out.size());
}

void hint_world_clear(HintWorld* w) {
    // The family lists keep their storage: a search pass reads the world every frame.
    static_cast<HintWorldState&>(*w) = HintWorldState();
    for (int f = 0; f < HINT_FAMILIES; ++f) {
        w->fam[f].clear();
        w->family_read[f] = false;
    }
}

void hint_world_read(HintWorld* w) {
    hint_world_clear(w);
    const bool own = has_local_player();
    const int me = own ? get_local_player_index() : 0;
    w->own_team = own ? get_player_team(me) : 0;
    if (const PlayerWork* p = own ? get_player_work(me) : nullptr) {
        w->own_placed = true;
        w->own_pos[0] = p->pos.x, w->own_pos[1] = p->pos.y, w->own_pos[2] = p->pos.z;
        w->own_in_battle = p->state == 5;
        w->own_side = ctpt_field_side_at(p->pos);
        w->boss_near_own = ene_boss_near(p->pos);
    }
    w->battle_kind = game_flow().rule ? int(game_flow().rule->battle_kind) : 0;
    w->coop = is_coop_battle();
    w->point_owner_all = ctpt_get_all_owner();
    w->point_state_all = ctpt_get_point_team(-1);
    w->entry_point = ctpt_team_base_point(w->own_team);
    Mat4 m;
    if ((w->boss_matrix_valid = ene_boss_get_matrix(m)))
        for (int k = 0; k < 16; ++k) w->boss_matrix[k] = m.m[k];
    // The scene object's query writes nothing when the boss has no core node: the main
    // boss's place stands then.
    Vec3 b{0, 0, 0};
    if ((w->boss_valid[0] = ene_get_main_boss_pos(b) != nullptr)) w->boss_pos[0][0] = b.x, w->boss_pos[0][1] = b.y, w->boss_pos[0][2] = b.z;
    if ((w->boss_valid[1] = ene_get_boss_object_pos(b) != nullptr)) w->boss_pos[1][0] = b.x, w->boss_pos[1][1] = b.y, w->boss_pos[1][2] = b.z;
    // Enemies are present while the enemy task runs its manager; the enemy list's state has
    // no reader here (never state 1).
    w->enemies_present = ene_manager().active;
    // The eye of the camera the projection uses (none without a camera).
    const GeomCamera& cam = geom_camera();
    if ((w->eye_valid = cam.focal_length() > 0.0f)) {
        Vec3 e;
        mat_transform_point(cam.inverse_view_matrix(), Vec3{0, 0, 0}, e);
        w->eye[0] = e.x, w->eye[1] = e.y, w->eye[2] = e.z;
    }
    // The aiming sight, from the screen centre as the projection gives points (the centre
    // without a weapon in hand).
    if (!arms_set_sight(w->sight, false)) w->sight[0] = w->sight[1] = 0.0f;
}
