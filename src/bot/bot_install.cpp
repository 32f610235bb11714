// Start-up: the bots' services, their core steps in the bot manager, the planner and the
// behaviour library; their questions to the stage (the control points, the battle clock, the
// co-operative enemies, the gas vents, the obstacle probes) and to the field equipment (the
// markers).
#include <cmath>

#include "base/mat.h"
#include "base/objhandle.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_logic.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_move_links.h"
#include "bot/bot_world_real.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/lifecycle.h"
#include "bot/navi/navi_area.h"
#include "bot/script/bot_behaviour.h"
#include "bot/script/bot_script_logic.h"
#include "core/gameflow.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_event.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "field/marker.h"
#include "hud/hud_request.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stage/colworld.h"
#include "stage/fldcol.h"
#include "stage/scnev.h"
#include "stage/stgobj.h"

namespace {

// The bots' view of a marker (its class as the kind; other families keep the answer installed
// before).
bool (*g_object_before)(int, int32_t, BotObjectInfo*) = nullptr;
bool marker_object(int family, int32_t key, BotObjectInfo* out) {
    if (family != BOT_OBJ_MARKER) return g_object_before && g_object_before(family, key, out);
    MarkerRef r = nullptr;
    if (!out || !marker_find(r, uint32_t(key))) return false;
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

// The markers' view comes first: the world links' own object answer (filled below) asks it for
// the families it does not hold.
void install_markers() {
    BotWorldLinks wl = bot_world_links();
    g_object_before = wl.object;
    wl.object = marker_object;
    bot_set_world_links(wl);
}

int world_gas_count() {
    int n = 0;
    while (n < 256 && scnev_gas_unit_state(n) >= 0) ++n;
    return n;
}

bool world_gas_active(int unit) { return scnev_gas_state(unit) != 0; }

bool world_gas_contains(int unit, const float centre[3], float radius) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    const float sphere[4] = {centre[0], centre[1], centre[2], radius};
    return r && scnev_gas_sphere_touch(*r, m, sphere);
}

// The enemy manager for the co-operative tactics: the boss's state and its presence (the
// fade level of its appearance), the raid flag (the spawner's rush) and the wave record
// (state 1 while an appearance event runs).
bool world_coop_enemy(BotCoopEnemy* out) {
    if (!ene_manager().active) return false;
    if (const BossRecord* b = ene_boss()) {
        out->boss = true;
        out->boss_state = b->state;
        out->presence = b->fade_level;
    }
    out->raid = ene_status_block().rush;
    out->wave_state = ene_count_running_appearances(0) > 0 ? 1 : 0;
    return true;
}

int world_coop_target_group_state(int player) {
    const PlayerWork* w = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    const EneRecord* r = w && w->net_lockon != -1 ? ene_find_record(w->net_lockon) : nullptr;
    return r ? int(r->state) : -1;
}

bool world_gas_inside(int unit, const float p[3]) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    const float point[4] = {p[0], p[1], p[2], 0.0f};
    return r && scnev_gas_sphere_touch(*r, m, point);
}

float world_gas_dist2(int unit, const float p[3]) {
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

bool world_gas_way_out(int unit, const float p[3], float* depth, float dir[3]) {
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
    Vec3 d{};
    if (!r || !scnev_gas_escape(*r, m, Vec3{p[0], p[1], p[2]}, &d, depth)) return false;
    dir[0] = d.x, dir[1] = d.y, dir[2] = d.z;
    return true;
}

bool world_boss_position(float out[3]) {
    Vec3 p{};
    if (!ene_get_main_boss_pos(p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

// The bots' planner, behaviour library and the world facts the behaviours read.
void install_links() {
    // The state selection and the actions: the planner over rom/bot/bot_data.bin and its
    // action scripts, and the behaviour library behind the script functions.
    install_bot_logic(&bot_script_logic());
    install_bot_behaviour(&bot_behaviour_real());
    // The behaviour library's stage facts: the boss's position when the objectives know it;
    // the gas vents' shapes; the rest keep their "none there" answers until their owners
    // serve them.
    BotWorldLinks wl = bot_world_links();
    wl.coop_enemy = world_coop_enemy;
    wl.coop_target_group_state = world_coop_target_group_state;
    wl.gas_count = world_gas_count;
    wl.gas_active = world_gas_active;
    wl.gas_contains = world_gas_contains;
    wl.gas_inside = world_gas_inside;
    wl.gas_dist2 = world_gas_dist2;
    wl.gas_way_out = world_gas_way_out;
    wl.boss_position = world_boss_position;
    // Lifts, enemy members, boss plants and requests, the muzzle, the line of fire, the
    // teams' stage entries and the vehicle seats from their modules.
    bot_world_fill_providers(wl);
    bot_set_world_links(wl);
}

bool bot_probe(const float a[3], const float b[3], float radius, int player, BotProbeHit* out) {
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
    if (h.hit_id) {
        out->surface = fldcol_hit_attr(h.hit_id, &h.point);
        out->material = fldcol_hit_material(h.hit_id, &h.point);
    }
    const float ny = h.normal.y < -1.0f ? -1.0f : h.normal.y > 1.0f ? 1.0f : h.normal.y;
    out->slope = std::asin(ny);
    return true;
}

bool bot_static_probe(const float a[3], const float b[3], float radius) {
    Vec3 out;
    return fldcol_thick_segment_query(Vec3{a[0], a[1], a[2]}, out, Vec3{b[0], b[1], b[2]}, radius) != 0;
}

// Stage units are the launchers (their bodies' owners are kind 6 with the index); the
// stage objects keep no state that idles one, so every launcher counts as running.
int32_t bot_unit_probe(const float a[3], const float b[3], bool* active) {
    if (active) *active = false;
    const ColSegment seg{Vec3{a[0], a[1], a[2]}, 0.0f, Vec3{b[0], b[1], b[2]}};
    ColHit h{};
    if (!colworld() || !colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return -1;
    if (h.owner == OBJ_HANDLE_NONE || obj_handle_kind(h.owner) != OBJ_KIND_STGOBJ_UNIT) return -1;
    const int32_t unit = int32_t(h.owner & 0x0FFFFFFFu);
    if (unit >= stgobj_unit_count()) return -1;
    if (active) *active = true;
    return unit;
}

// The moving bots' obstacle probes: a sphere swept through the dynamic collision world with the
// robot's own bodies left out, answering the body's owner, the surface attribute and material
// of a field-mesh hit and the slope of its normal; the static stage's thick segment for the
// probe over a planned way; the launchers as the stage units ahead. Field-object kinds stay
// unknown (no field-object list exists).
void install_probes() {
    BotWorldLinks wl = bot_world_links();
    wl.probe = bot_probe;
    wl.static_probe = bot_static_probe;
    wl.unit_probe = bot_unit_probe;
    bot_set_world_links(wl);
}

}  // namespace

void bot_install() {
    install_markers();
    install_links();
    install_probes();
}
