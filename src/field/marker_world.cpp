// What the markers and happenings ask of their neighbours: collision probes, control-point
// zones and the enemies' timed requests, the goal of a carried marker, the bosses' lethal
// areas, shock waves, the marker model and the clock. Where no owner offers an answer
// yet (the scene's area map, the battle flow's hold, the notices and the happening units'
// models) the answer is the one of a field without them, said at each function.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/objhandle.h"
#include "core/gameflow.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_event.h"
#include "effect/effect.h"
#include "field/field_imports.h"
#include "field/marker_internal.h"
#include "hud/battle_hud.h"
#include "hud/hud_request.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "effect/shockwave.h"
#include "stage/scene.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

namespace marker_detail {

namespace {

// The marker itself (and a player's robot when asked) is no obstacle of its own probes.
void ignore(uint32_t key, int player) {
    ColIgnoreList l;
    if (key) l.items[l.count++] = {key, 0};  // 0 would name every body without an owner
    if (player >= 0 && player < MARKER_PLAYERS) l.items[l.count++] = {obj_handle_make(0, uint32_t(player)), 0};
    colquery_set_ignore_list(&l);
}

bool read_hit(MarkerContact& out) {
    ColHit h{};
    if (!colquery_get_result_default(&h)) return false;
    out.point = h.point;
    out.normal = h.normal;
    out.surface = h.shape_flags;
    out.material = -1;  // the hit record names no material
    return true;
}

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool probes_ready() { return colworld() != nullptr; }

bool probe_sweep(const Vec3& from, const Vec3& to, float radius, uint32_t key, MarkerContact& out) {
    if (!colworld() || !finite3(from) || !finite3(to)) return false;
    ignore(key, -1);
    const bool hit = colquery_swept_sphere({from, radius, to}, nullptr) > 0 && read_hit(out);
    colquery_set_ignore_list(nullptr);
    return hit;
}

bool probe_segment(const Vec3& from, const Vec3& to, uint32_t key, MarkerContact& out) {
    if (!colworld() || !finite3(from) || !finite3(to)) return false;
    ignore(key, -1);
    const bool hit = colquery_line({from, 0.0f, to}, nullptr) > 0 && read_hit(out);
    colquery_set_ignore_list(nullptr);
    return hit;
}

bool probe_line_blocked(const Vec3& from, const Vec3& to, int exclude_player) {
    if (!colworld() || !finite3(from) || !finite3(to)) return false;
    ignore(0, exclude_player);
    const bool blocked = colquery_line_any({from, 0.0f, to});
    colquery_set_ignore_list(nullptr);
    return blocked;
}

// The scene's battle-area map at a point: 0 open, 1 partly covered, 2 covered.
int area_coverage(const Vec3& p) { return finite3(p) ? scn_area_state_at(p) : 0; }

bool robot_node_matrix(int player, int node, Mat4& out) {
    const RobModel* r = player_ok(player) ? get_player_robot(player) : nullptr;
    return r && rob_model_copy_bone_matrix(r, node, &out);
}

bool point_requested(int point) { return ene_list_has_active_key(point); }

int point_zones(int point, Vec3* centres, float* radii, int max) {
    const ControlPointWork* p = ctpt_point(point);
    if (!p || max <= 0) return 0;
    int n = 0;
    CtptZone z;
    for (int i = 0; n < max && ctpt_zone_next(z, i, *p); ++i) centres[n] = z.pos, radii[n] = z.radius, ++n;
    return n;
}

bool goal_position(int team, Vec3& out) {
    if (team != 0 && team != 1) return false;
    return ctpt_get_core_position(team == 0 ? 1 : 0, out);
}

bool boss_area(const Vec3& p, float r, float& damage, int& kind, uint32_t& id) {
    return ene_boss_lethal_area_at(p, r, damage, kind, id);
}

bool shock_hit(uint32_t key, const Vec3& centre, float& damage, int& shooter, uint32_t& source) {
    float sphere[4] = {centre.x, centre.y, centre.z, 1.0f};
    ShockWave* w = shockwave_hit_objects(sphere, nullptr, key, 0, nullptr, nullptr);
    if (!w) return false;
    // Whatever this wave does, the marker is listed as hit so that the next ask moves on.
    const float c[3] = {centre.x, centre.y, centre.z};
    const float s = shockwave_strength_at(c, w);
    const int arms = w->attack[2];
    const bool arms_wave = arms >= 0 && arms < ARMS_COUNT;
    const int group = arms_wave ? get_arms_group(arms) : -1;
    shockwave_list_push(w, key);
    damage = 0;
    shooter = w->attack[0];
    source = w->sight_ignore;
    if (group == 20 || group == 102 || !(s > 0) || !std::isfinite(s)) return true;
    const int kind = std::clamp(arms_target_kind(int(key >> 28), 0), 0, 11);
    if (arms_wave)
        damage = s * float(get_arms_param_value(arms, shooter, kind, (w->attack[3] & 1) != 0));
    else
        damage = std::floor(s * float(w->damage)) * arms_target_factor(kind);
    if (!std::isfinite(damage) || damage < 0) damage = 0;
    return true;
}

void blast(uint32_t key, const Vec3& centre, float radius, int power, int owner, int wave_class) {
    const float p[3] = {centre.x, centre.y, centre.z};
    int32_t attack[10] = {owner, 7, -1, 0, 0, 0, 0, 0, 0, wave_class};
    ShockWave* w = shockwave_spawn(p, attack, radius, power, 0, 1.0f, 1.0f);
    if (!w) return;
    w->sight_ignore = key;
    shockwave_list_push(w, key);
}

bool objects_visible() { return game_cutscene_objects_visible(); }

// Marker sounds keep quiet while a cut-scene plays (the cut-scene player mutes the battle's
// sounds as a whole, as it does the weapons'). The sound settings keep no effect-sound
// switch, so nothing else silences them.
bool sounds_permitted() { return !game_cutscene_playing(); }

// The battle sequence keeps no hold of the field timers yet: they always run.
bool timers_held() { return false; }

uint32_t model_create(uint32_t object_id) { return oso_create(object_id, nullptr, nullptr); }

void model_release(uint32_t model) {
    OsoHandle h = model;
    if (h) oso_destroy(&h);
}

void model_place(uint32_t model, const Vec3& pos, const Vec3& rot, bool shown, int, int colour_set, float strength) {
    OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
    if (!inst || !finite3(pos) || !finite3(rot)) return;
    inst->placement.pos = pos;
    inst->placement.rot = rot;
    inst->flags |= OSO_POSE_CHANGED;
    inst->flags = shown ? (inst->flags & ~OSO_NO_TASK_DRAW) : (inst->flags | OSO_NO_TASK_DRAW);
    oso_set_material_scale(model, colour_set, strength);
}

bool model_node_matrix(uint32_t model, int node, Mat4& out) {
    const OsoNode* n = model ? oso_get_node_matrix(node, model) : nullptr;
    if (!n) return false;
    out = n->world;
    return true;
}

// The marker post that made the marker shows its countdown.
void stage_countdown(int post_index, int frames) { stgobj_set_countdown(post_index, frames); }

// The HUD has no reader of the marker's event flags yet.
void hud_event_flag(int) {}
void happening_notice(int kind, int phase) { hud_happening_notice(int32_t(uint32_t(kind) << 16 | uint32_t(phase))); }
// Once the battle is over the happenings end and tell nothing more.
bool hud_happenings_blocked() { return (battle_hud_work().flags & HUD_BATTLE_OVER) != 0; }

// An access speed-up alerts the control points, a shield failure the cores, for this frame.
void set_alerts(int kind) {
    if (kind == 2) ctpt_set_alert();
    if (kind == 3) ctpt_set_core_alert();
}

void unit_effect(int effect_id, const Vec3& pose) { efc_spawn_at_pose(effect_id, pose); }

// The capsule's arms-gauge fill is not built yet (the weapons name no gauge it fills).
void fill_arms_gauge(int) {}

}  // namespace marker_detail
