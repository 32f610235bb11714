// The marker queries of the player robot, movement, arms, bots, enemies, HUD and map,
// camera, cut-scenes, stage objects and the sortie briefing. None sends a form; each
// answers its neutral value when the task or the marker is missing.
#include <algorithm>
#include <cmath>

#include "base/geom_project.h"
#include "field/marker_internal.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace marker_detail;

namespace {

MarkerWork* by_key(uint32_t key) { return marker_lookup(work(), key); }

// Folds the states into the six classes that index kClassHeight. States without a case, such as 0,
// 1 and 10 upwards, are class 0 and get no height offset.
int class_of(int state) {
    switch (state) {
    case 2: case 3: case 5: return 1;
    case 6: case 7: return 2;
    case 4: return 3;
    case 8: return 4;
    case 9: return 5;
    default: return 0;
    }
}
constexpr float kClassHeight[6] = {0, 1.0f, 2.5f, 2.5f, 2.5f, 1.0f};

}  // namespace

// On a miss the slot keeps its earlier value, so callers must go by the result.
bool marker_find(MarkerRef& slot, uint32_t key) {
    MarkerWork* m = by_key(key);
    if (!m) return false;
    slot = m;
    return true;
}

// True means that the task exists, not that there is a marker: with an empty list the slot is left
// as it was, so clear it beforehand and test it afterwards.
bool marker_first(MarkerRef& slot) {
    MarkerTaskWork* w = work();
    if (!w) return false;
    if (!w->list->records.empty()) slot = &w->list->records.front();
    return true;
}

// Finds the current record by its address and steps to the one behind it. At the end of the list,
// or when the slot's record is not in it, the slot becomes null and the walk ends.
bool marker_next(MarkerRef& slot) {
    MarkerTaskWork* w = work();
    if (!w || !slot) return false;
    auto& recs = w->list->records;
    for (auto i = recs.begin(); i != recs.end(); ++i) {
        if (&*i != slot) continue;
        ++i;
        slot = i == recs.end() ? nullptr : &*i;
        return slot != nullptr;
    }
    slot = nullptr;
    return false;
}

int marker_team_of(const MarkerRef& slot) { return slot && work() ? slot->team : -1; }

int marker_get_class(const MarkerRef& slot) {
    if (!slot || !work()) return 0;
    int s = slot->prev_state;
    // State 4 without a carrier is classed by how the marker was released: a release_stat of 8
    // gives class 4, and anything other than 5 or 8 is treated as 5, which gives class 1.
    if (s == 4 && slot->carrier == -1) s = (slot->release_stat == 5 || slot->release_stat == 8) ? slot->release_stat : 5;
    return class_of(s);
}

// The height comes from the class the caller passes, not from the marker's own: class 4 lifts the
// point by 2.5, class 1 by 1.
bool marker_get_position(const MarkerRef& slot, Vec3* out, int cls) {
    if (!slot || !out || !work()) return false;
    *out = slot->pos;
    out->y += kClassHeight[std::clamp(cls, 0, 5)];
    return true;
}

// Drops the point onto the surface below. With no surface found it still answers true, with the
// unchanged height.
bool marker_ground_position(const MarkerRef& slot, Vec3& out) {
    if (!slot || !work()) return false;
    Vec3 p = (slot->flags & MKF_TRAIL) ? slot->return_point : slot->pos;
    MarkerContact c;
    const Vec3 from{p.x, p.y + 0.5f, p.z};
    if (probe_segment(from, {p.x, p.y - 9999.0f, p.z}, slot->key, c)) {
        const bool visible = objects_visible();
        // While objects are hidden, ground more than 2 units below is ignored: from height 10, a
        // hit at 7 is taken when visible but leaves the point at 10 otherwise.
        if (visible || c.point.y >= p.y - 2.0f) p.y = c.point.y;
    }
    out = p;
    return true;
}

int marker_get_carrier(uint32_t key) {
    const MarkerWork* m = by_key(key);
    return m ? m->carrier : -1;
}
int marker_get_last_carrier(uint32_t key) {
    const MarkerWork* m = by_key(key);
    return m ? m->last_carrier : -1;
}
int marker_get_team(uint32_t key) {
    const MarkerWork* m = by_key(key);
    return m ? m->team : -1;
}

// Returns the key of the first marker this player has deployed, in list order, and not a position
// in the list.
int32_t marker_find_index(int player) {
    MarkerTaskWork* w = work();
    if (!w || !player_ok(player)) return -1;
    for (const MarkerWork& m : w->list->records)
        if (m.deployer == player) return int32_t(m.key);
    return -1;
}

void marker_forget_carrier(int player) {
    MarkerTaskWork* w = work();
    if (!w || !player_ok(player)) return;
    for (MarkerWork& m : w->list->records)
        if (m.last_carrier == player) m.last_carrier = -1;
}

bool marker_is_foothold(uint32_t key) {
    const MarkerWork* m = by_key(key);
    return m && m->kind == 1;
}

float marker_get_weight(uint32_t key) {
    const MarkerWork* m = by_key(key);
    // An unknown key answers with the weight of parameter row 0.
    return marker_param(m ? m->param_row : 0).weight;
}

// Sets the reveal time anew instead of adding to what remains. A time that is not finite and
// positive becomes 7 seconds; with a bonus of 2 that makes 540 frames.
bool marker_set_player_view(int player, uint32_t key, float seconds) {
    MarkerWork* m = by_key(key);
    if (!m) return false;
    float s = std::isfinite(seconds) && seconds > 0 ? seconds : 7.0f;
    // A player's robot lengthens every reveal it makes by its assembly's spotting bonus.
    if (player >= 0 && player < 24)
        if (const PlayerWork* w = get_player_work(player))
            if (std::isfinite(w->assembly.spotting_bonus) && w->assembly.spotting_bonus > 0) s += w->assembly.spotting_bonus;
    // Capping before the conversion keeps the frame count within 216000, well inside an int32_t.
    s = std::min(s, 3600.0f);
    m->spotted_frames = int32_t(60.0f * s);
    return true;
}

bool marker_is_spotted(uint32_t key) {
    const MarkerWork* m = by_key(key);
    return m && m->spotted_frames > 0;
}

bool marker_get_node_matrix(uint32_t key, int node, Mat4* out) {
    const MarkerWork* m = by_key(key);
    if (!m || !out || !m->model) return false;
    return model_node_matrix(m->model, node, *out);
}

int32_t marker_key_from_index(int spawn_index) {
    MarkerTaskWork* w = work();
    if (!w) return -1;
    for (const MarkerWork& m : w->list->records)
        if (int(m.key & 0xFFFFu) == spawn_index) return int32_t(m.key);
    return -1;
}

// Lists the markers in state 9 of every team, so telling friend from foe is left to the caller.
// Stops at max entries and returns how many were written.
int marker_armed_areas(MarkerArmedArea* out, int max) {
    MarkerTaskWork* w = work();
    if (!w || !out) return 0;
    int n = 0;
    for (const MarkerWork& m : w->list->records) {
        if (n >= max) break;
        if (m.state != 9 || !m.param) continue;
        out[n++] = {m.key, m.team, m.deployer, m.pos, m.param->armed_radius, float(m.param->armed_damage)};
    }
    return n;
}

// Picks the marker nearest to the player within 5 units, the distance being compared squared
// against 25, that the camera can see.
int32_t marker_find_pickable(int player) {
    MarkerTaskWork* w = work();
    Vec3 pp;
    if (!w || !player_ok(player) || !get_player_position(player, pp)) return -1;
    // The sight origin is the camera.
    const Mat4& inv = geom_camera().inverse_view_matrix();
    const Vec3 eye{inv.m[3], inv.m[7], inv.m[11]};
    float best = 0;
    int32_t found = -1;
    for (const MarkerWork& m : w->list->records) {
        const Vec3 d = vec3_sub(m.pos, pp);
        const float d2 = vec3_dot(d, d);
        // The cheap distance test comes before the sight probe, so a marker that cannot win costs
        // no probe. best means nothing until found is set.
        if (d2 > 25.0f || (found != -1 && d2 >= best)) continue;
        if (probe_line_blocked(eye, marker_get_center(m), player)) continue;
        // Updated only after the sight test, so a blocked marker at 2 units does not shut out a
        // clear one at 4.
        best = d2;
        found = int32_t(m.key);
    }
    return found;
}

int32_t marker_find_aimed(float sx, float sy, float radius) {
    (void)sx, (void)sy, (void)radius;
    // The screen projection belongs to the camera; until it offers one, nothing is aimed.
    return -1;
}

bool marker_damage_area(const MarkerRef& slot, MarkerDamageArea& out) {
    if (!slot || !work() || slot->state != 9 || !slot->param) return false;
    out = MarkerDamageArea{9, slot->pos, slot->param->armed_radius, float(slot->param->armed_damage), slot->deployer};
    return true;
}

// Fills a fresh record from the marker. Start, duration and stop time are passed on in
// milliseconds, unlike marker_time_left, which gives seconds.
bool marker_map_state(const MarkerRef& slot, MarkerMapState& out) {
    if (!slot || !work()) return false;
    out = MarkerMapState{};
    out.type = marker_get_class(slot);
    out.fallback = out.type;
    out.holder = slot->carrier;
    out.owner = slot->team;
    out.timed = slot->kind == 1 ? 1 : 0;
    out.pos = slot->pos;
    out.start = float(slot->occupied_time);
    out.duration = float(slot->hold_limit_ms);
    // A deployer stops the hold clock at deploy_time, the same rule marker_time_left applies.
    out.stopped = slot->deployer != -1;
    out.stop_time = float(slot->deploy_time);
    out.spotted = slot->spotted_frames > 0 ? 1 : 0;
    return true;
}
