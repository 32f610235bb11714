// Start-up: the objectives' imports from the cut-scene player; their links to the stage objects
// and the main boss's model; the Aether objects' scoring and HUD; the stage objects' plants,
// machines, markers, items and teams.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "enemy/boss/ene_boss.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "hud/battle_hud.h"
#include "hud/hud_services.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "movectrl/robmove.h"
#include "netform/forms.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/objective_imports.h"
#include "objective/objective_links.h"
#include "objective/plant.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "score/score.h"
#include "stage/scnenv_data.h"
#include "stage/stgobj.h"

namespace {

int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }

void rows(ImportsRows& r) {
    ObjectiveImports& t = r.table("objective", objective_imports());
    r.row("objects_visible", t.objects_visible, autoscene_objects_visible);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("clock_ms", t.clock_ms, battle_clock_ms);
}

// A vehicle body's team variant shows the objectives' team colour set.
void vehicle_team_material(uint32_t body, int variant, float scale) { oso_set_material_scale(body, variant, scale); }

bool objective_link_object_matrix(int32_t object, Mat4& out) {
    const int32_t owner = stgobj_owner_by_link(object);
    return owner != -1 && stgobj_get_object_matrix(owner, &out) != 0;
}

// The co-op enemies' core stands at the main boss's model.
bool objective_link_main_boss_position(Vec3& out) {
    const BossRecord* b = ene_boss();
    if (!b || !b->model || !oso_get_instance(b->model)) return false;
    oso_get_node_world(0, b->model, &out, nullptr, nullptr);
    return true;
}

void aether_link_score_destroy_event(int player, int cause, int value) {
    score_aether_event(player, cause, value, 0, nullptr, nullptr, nullptr, nullptr);
}

int aether_link_carried_aether(int player) {
    const ScoreRecord* r = score_record(player);
    return r ? r->aether : 0;
}

bool aether_link_hud_over() { return (battle_hud_work().flags & 0x100u) != 0; }

int32_t stage_objects_plant_create(int kind, int index, int team, bool announce) {
    // The key is the object's own even while the plant registry is absent.
    const Key key = plant_set(kind, index, team, 0.0f, announce);
    return key != -1 ? int32_t(key) : plant_make_key(kind, index);
}

bool stage_objects_plant_get(int32_t key, StgPlant* out) {
    const PlantRecord* p = plant_find(key);
    if (!p || !out) return p != nullptr;
    out->life = p->vital;
    out->max_life = p->vital_max;
    out->flags = p->flags & PLF_SET;  // bit 10: ready
    out->last_repairer = p->repairer;
    return true;
}

void stage_objects_plant_set_pose(int32_t key, const Vec3& pos, const Vec3& rot) {
    plant_set_pose(plant_find(key), rot, pos);
}

void stage_objects_apply_damage(int32_t key, float damage, uint32_t attacker, uint32_t flags, bool by_class) {
    if (by_class) plant_damage_by_target_class(key, damage, int32_t(attacker), flags);
    else plant_damage(key, damage, int32_t(attacker), flags);
}

bool stage_objects_master_here() {
    return has_local_player() && get_master_player() >= 0 &&
           get_master_player() == get_local_player_index();
}

// Turrets and ports: the machines in play, a rider's machine, control-point teams and
// the marker posts' markers.
int stage_objects_machines(StgMachine* out, int max) {
    int n = 0;
    for (int i = 0; i < machine_get_count() && n < max; ++i) {
        const int32_t key = machine_get_by_index(i);
        MachineRef h = machine_ref_none();
        if (key == -1 || !machine_find(uint32_t(key), h)) continue;
        StgMachine& m = out[n++];
        m.key = key;
        m.life_ratio = machine_get_life_ratio(h);
        m.side = machine_get_team(h);
        Vec3 rot{};
        if (!machine_get_position(&m.pos, &rot, h)) --n;
    }
    return n;
}

int stage_objects_machine_of_player(int player) { return int(machine_of_player(player)); }

int stage_objects_point_team(int id) { return ctpt_get_point_team(id); }

int stage_objects_marker_create(int index, const Vec3& pos, const Vec3& rot, float a, float b, bool flag, float c) {
    return int(marker_set(index & 0xFFFF, pos, rot, a, b, flag ? 1 : 0, int(c)));
}

void stage_objects_send_master(uint16_t word) {
    NetForm_Master f;
    f.master = int8_t(get_master_player());
    f.flag = word;
    net_queue_my_form(f);
}

// This cabinet's team (team colours, the intruder step): its own player's team word.
int stage_objects_own_team() {
    return has_local_player() ? get_player_team(PlayerId(get_local_player_index())) : -1;
}

// The intruder step: the objectives' field side, the markers and the items in play.
int stage_objects_side_team(const Vec3& p) { return point_nearer_base_team(ctpt_field_side_at(p)); }

int stage_objects_markers(StgFieldThing* out, int max) {
    MarkerRef it = nullptr;
    int n = 0;
    for (bool ok = marker_first(it) && it; ok && n < max; ok = marker_next(it)) {
        MarkerMapState st;
        if (!marker_map_state(it, st)) continue;
        out[n].id = int32_t(it->key & 0xFFFFu);  // the spawn index marker_reveal names
        out[n].team = st.owner;
        out[n].pos = st.pos;
        ++n;
    }
    return n;
}

void stage_objects_marker_reveal(int32_t index, float seconds) {
    const int32_t key = marker_key_from_index(index);
    if (key != -1) marker_set_player_view(-1, uint32_t(key), seconds);
}

int stage_objects_items(StgFieldThing* out, int max) {
    struct Fill {
        StgFieldThing* out;
        int max, n;
    } fill{out, max, 0};
    item_for_each(
        [](ItemWork& item, void* u) {
            auto* f = static_cast<Fill*>(u);
            if (f->n >= f->max) return false;
            StgFieldThing& t = f->out[f->n++];
            t.id = int32_t(item.key);
            t.team = (item.target_bits & 1u) ? 0 : 1;
            t.pos = item.pos;
            t.kind = item.kind;
            t.arms_id = item.def ? item.def->arms_id : -1;
            return true;
        },
        &fill);
    return fill.n;
}

void stage_objects_item_reveal(int32_t key, float seconds) {
    item_set_mark(uint32_t(key), -1, seconds);
}

int stage_objects_local_robot_type() {
    const RobModel* m = has_local_player() ? get_player_robot(PlayerId(get_local_player_index())) : nullptr;
    return m ? int(m->kind) : -1;
}

void install_objective_links() {
    vehicle_set_material_hook(vehicle_team_material);
    ObjectiveLinks o;
    o.object_matrix = objective_link_object_matrix;
    o.main_boss_position = objective_link_main_boss_position;
    objective_set_links(o);
    AetherLinks a;
    a.score_destroy_event = aether_link_score_destroy_event;
    a.host_situation = host_situation_ext;
    a.carried_aether = aether_link_carried_aether;
    a.hud_over = aether_link_hud_over;
    aether_set_links(a);
    StgObjLinks s{};
    s.plant_create = stage_objects_plant_create;
    s.plant_get = stage_objects_plant_get;
    s.plant_set_pose = stage_objects_plant_set_pose;
    s.apply_damage = stage_objects_apply_damage;
    s.team_gauge = hud_team_gauge;
    s.battle_time_fraction = scn_timer_fraction;
    s.master_here = stage_objects_master_here;
    s.machines = stage_objects_machines;
    s.machine_of_player = stage_objects_machine_of_player;
    s.point_team = stage_objects_point_team;
    s.marker_create = stage_objects_marker_create;
    s.send_master = stage_objects_send_master;
    s.own_team = stage_objects_own_team;
    s.side_team = stage_objects_side_team;
    s.markers = stage_objects_markers;
    s.marker_reveal = stage_objects_marker_reveal;
    s.items = stage_objects_items;
    s.item_reveal = stage_objects_item_reveal;
    s.throw_step = robmove_throw_step;
    s.local_robot_type = stage_objects_local_robot_type;
    stgobj_set_links(s);
}

}  // namespace

void objective_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    install_objective_links();
}

void objective_imports_check(ImportsRows& r) { rows(r); }
