// The control-point task: set-up from the stage's definitions, the per-frame update
// (attached objects, occupancy, presence scoring, gauge smoothing, sounds, counts, order
// by distance), owner-change and gauge-receipt reactions, and the exit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/stable_sort.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "field/item.h"
#include "gamenet/net_session.h"
#include "hud/hud_services.h"
#include "hud/msg_comm.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/ctpt_model.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_events.h"
#include "stage/scene.h"

using namespace objective_detail;

namespace {

constexpr uint32_t kTag = make_tag("CTPT");
constexpr float kLoopRange = 80.0f;
// age_frames goes up at the end of task_update, so counting from 0 the first ten updates see 0 to
// 9, and the eleventh is the first that may start a loop or play a cue.
constexpr int kQuietUpdates = 10;

// Team 0's bit wins when both are set; with neither, the point starts neutral as -1.
int initial_owner(uint32_t flags) { return (flags & CPF_TEAM0) ? 0 : (flags & CPF_TEAM1) ? 1 : -1; }

float dist2(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A definition offset placed by an attached stage object's matrix.
Vec3 attach(const Mat4& m, const Vec3& p) {
    Vec3 out;
    mat_transform_point(m, p, out);
    return out;
}

// The first point flagged as home decides, even when it carries no team bit; the answer is then
// -1, the same as with no home point at all.
int home_team_of(const ControlPointTaskWork& w) {
    for (const ControlPointWork& p : w.points)
        if (p.flags & CPF_HOME) return initial_owner(p.flags);
    return -1;
}

// Letters go to the points that are not cores. ordinal is shared by the whole set-up loop, so
// core, plain, core, plain yields no letter, A, no letter, B, and reordering a stage's definitions
// renames its points.
void set_names(ControlPointWork& p, int owner, int& ordinal) {
    if (p.flags & CPF_CORE) {
        const char* side = owner == 0 ? "VOVA" : "ZIV";
        if (is_coop_battle()) side = owner == ene_get_enemy_team(-1) ? "敵軍" : "連合軍";
        std::snprintf(p.name, sizeof p.name, "%sベース", side);
        p.letter = 0;
        p.letter_text[0] = 0;
        return;
    }
    p.letter = 'A' + ordinal++;
    std::snprintf(p.name, sizeof p.name, "プラント%c", char(p.letter));
    std::snprintf(p.letter_text, sizeof p.letter_text, "%c", char(p.letter));
}

// The cues are reset along with the handles because point_sounds and core_sounds judge by the cue
// whether a loop must be started; a stale one would make them take it as running.
void stop_sounds(ControlPointWork& p) {
    loop_stop(p.loop_sound);
    loop_stop(p.state_sound);
    loop_stop(p.warn_sound);
    loop_stop(p.active_sound);
    loop_stop(p.alert_sound);
    p.loop_cue = -1;
    p.damage_level_cue = -1;
}

void task_init(void* work) {
    // The work is constructed in place in the task's memory, so task_exit has to call the
    // destructor by hand.
    auto* w = new (work) ControlPointTaskWork();
    core_gauge_values_reset();
    w->all_owner = -1;
    for (int32_t& p : w->player_point) p = -1;
    w->stage = scn_current_stage();
    w->data = ctpt_stage_data(w->stage);
    const CtptStageData& data = w->data;
    if (data.points.empty()) return;
    if (!stage_info_work()) log_print(LOG_SEV_ERROR, "ctpt: no stage-information table; gauges stay neutral\n");
    GameRuleRecord rule{};
    get_game_rule(&rule);
    const float life = float(w->params.core_life_base) * rule_factor(rule.ratio_c);
    // The cap keeps p.index inside the CTPT_MAX_POINTS device masks used by task_update.
    const int n = std::min(int(data.points.size()), CTPT_MAX_POINTS);
    // The list gets its final size before the loop because cores, bases and local_point hold
    // addresses of its elements; growing it later could leave them dangling.
    w->points.resize(size_t(n));
    w->order.resize(size_t(n));
    w->point_count = n;
    int ordinal = 0;
    for (int i = 0; i < n; ++i) {
        ControlPointWork& p = w->points[size_t(i)];
        const ControlPointDef& d = data.points[size_t(i)];
        p.index = p.entry = i;
        p.pos = d.pos;
        p.flags = d.flags;
        // def points into the stage's definitions, which must stay in place while the task lives:
        // the update and ctpt_zone_next read through it.
        p.def = &d;
        stage_info_init_entry(initial_owner(d.flags), &p.entry);
        for (int z = 0; z < CTPT_MAX_ZONES; ++z) p.zone_pos[z] = d.zones[z].pos;
        p.life = p.life_max = life;
        p.aux = p.aux_max = float(w->params.aux_base);
        p.core_param = w->params.core_param;
        const StageInfoEntry* e = stage_info_entry(i);
        p.gauge = p.shown_gauge = e ? e->gauge : 0.0f;
        const int owner = e ? e->owner : initial_owner(d.flags);
        // The first core of a side is kept and further ones are ignored, whereas for the bases
        // below the last definition wins.
        if ((d.flags & CPF_CORE) && (owner == 0 || owner == 1) && !w->cores[owner]) w->cores[owner] = &p;
        if (d.flags & CPF_BASE) {
            if (d.flags & CPF_BASE_TEAM1)
                w->bases[1] = &p;
            else if (d.flags & CPF_BASE_TEAM0)
                w->bases[0] = &p;
        }
        set_names(p, owner, ordinal);
        w->order[size_t(i)] = int16_t(i);
        TgifData t;
        t.team = owner;
        t.flags = p.flags;
        // Point 3 gets the handle 0x40000003. The update and task_exit must build the same value
        // to reach this entry.
        hud_target_set(6, int(0x40000000u | uint32_t(i)), t);
    }
    w->home_team = home_team_of(*w);
    // The sides are 0 and 1, so 1 - home gives the other one; without a home team there is no
    // attacker either.
    w->attacker_team = w->home_team < 0 ? -1 : 1 - w->home_team;
    // The server answers with the current core lives and gauges.
    if (net_get_task()) {
        NetForm_Query q;
        q.request = 4;
        send_form(q, my_player_id());
    }
}

// Per point, the players owning an occupation device (item kind 33) at work in it.
void device_owners(uint32_t (&mask)[CTPT_MAX_POINTS]) {
    for (uint32_t& m : mask) m = 0;
    item_for_each(
        [](ItemWork& it, void* user) {
            auto& m = *static_cast<uint32_t(*)[CTPT_MAX_POINTS]>(user);
            const bool working = (it.flags & IF_LIVE) && !(it.flags & IF_DEAD) && it.kind == 33 && it.state >= 1 &&
                                 it.state <= 3;
            // Both ids are range-checked before use, the point as an array index and the owner as
            // a shift count. Player 5 with a device on point 2 sets bit 5, 0x20, in m[2].
            if (working && it.conquest_id >= 0 && it.conquest_id < CTPT_MAX_POINTS && it.owner >= 0 && it.owner < 24)
                m[it.conquest_id] |= 1u << it.owner;
            return true;
        },
        &mask);
}

// Occupancy of one point for every player id.
void occupancy(ControlPointTaskWork& w, ControlPointWork& p, int local, uint32_t devices) {
    // A closed point counts nobody, so the loop below takes out whoever was still listed.
    const bool closed = (p.flags & CPF_CLOSED) != 0;
    const StageInfoEntry* e = stage_info_entry(p.entry);
    // p.gauge still holds the last update's value, since task_update overwrites it after this
    // call; the difference is this update's movement. Without an entry the two are equal and the
    // gain is 0.
    const float entry_gauge = e ? e->gauge : p.gauge;
    const int owner = e ? e->owner : -1;
    for (int id = 0; id < 24; ++id) {
        Vec3 pos{0, 0, 0};
        const bool counts = !closed && is_player_on_field(id) && get_player_position(id, pos) &&
                            ctpt_point_contains(p, pos);
        if (counts) {
            // This runs on every update a player stands inside, and the occupant mask turns
            // repeats away. Where points overlap, the later one in the list ends up in
            // player_point and local_point.
            ctpt_occupant_add(id, p);
            w.player_point[id] = p.index;
            if (id == local) w.local_point = &p;
        } else if (p.occupant_mask & (1u << (id & 31))) {
            ctpt_occupant_remove(id, p);
        }
        if (!is_player_controlled_here(id)) continue;
        // A working device scores for its owner from a distance, but does not make the owner an
        // occupant.
        if (counts || (!closed && ((devices >> id) & 1u))) {
            float gain = entry_gauge - p.gauge;
            // Team 1 gains when the gauge falls: from 0.2 to 0.1 the change is -0.1, which counts
            // as +0.1 for its players.
            if (get_player_team(id) == 1) gain = -gain;
            count_score_conquer_existence(id, gain, p.index, owner);
        } else {
            score_reset_point(id, p.index);  // the presence accumulator starts again
        }
    }
}

void point_sounds(ControlPointTaskWork& w, ControlPointWork& p, int owner, float level) {
    const bool quiet = p.age_frames < kQuietUpdates;
    const bool scene_ok = !cutscene_playing();
    // Owned loop: one handle while the entry has an owner; an owner change lets it go. The
    // owner's first update is marked by the loop's cue, not its handle: a loop the sound layer
    // refuses (a sheet without the cue) has none, and the taking cue would play every update.
    if (p.owner_changed && p.loop_cue != -1) {
        if (owner < 0 && p.loop_sound) play_cue(65916, p.pos);
        loop_stop(p.loop_sound);
        // With the cue cleared, the test below treats a new owner like a first one, so a direct
        // change of hands plays the taking cue and starts a new loop. With no owner left, it keeps
        // the release cue from playing twice.
        p.loop_cue = -1;
    }
    if (owner >= 0 && p.loop_cue == -1 && !quiet) {
        play_cue(65917, p.pos);
        p.loop_cue = (p.flags & CPF_RING_ZONES) ? 67074 : 65915;
        p.loop_sound = loop_start(p.loop_cue, p.pos, kLoopRange, level);
    } else if (owner < 0 && p.loop_cue != -1) {
        if (p.loop_sound) play_cue(65916, p.pos);
        loop_stop(p.loop_sound);
        p.loop_cue = -1;
    } else if (p.loop_sound) {
        loop_move(p.loop_sound, p.pos, kLoopRange, level);
    }
    // State loop while the enemies hold the point in state 1.
    if (p.state == 1 && !p.state_sound && !quiet)
        p.state_sound = loop_start(66596, p.pos, kLoopRange, level);
    else if (p.state != 1)
        loop_stop(p.state_sound);
    // A cue that arrives during the quiet updates is dropped, not postponed.
    if (p.pending_cue != -1) {
        if (!quiet) play_cue(p.pending_cue, p.pos);
        p.pending_cue = -1;
    }
    const float scene_level = scene_ok ? level : 0.0f;
    if ((p.flags & CPF_RING_ZONES) && (p.flags & CPF_WARN_LOOP)) {
        if (!p.warn_sound && !quiet)
            p.warn_sound = loop_start(67073, p.pos, kLoopRange, scene_level);
        else
            loop_move(p.warn_sound, p.pos, kLoopRange, scene_level);
    }
    // The level follows active_fade, so the loop swells after its start; when the point stops
    // being active it is cut at once.
    if (p.active && !p.active_sound && !quiet)
        p.active_sound = loop_start(66969, p.pos, kLoopRange, scene_level * p.active_fade);
    else if (!p.active)
        loop_stop(p.active_sound);
    else
        loop_move(p.active_sound, p.pos, kLoopRange, scene_level * p.active_fade);
    (void)w;
}

// Each limit belongs to the lower step: 300 of 400 life is exactly 0.75 and gives 65551. At 0
// there is no cue, and core_sounds just stops the loop.
int damage_level_cue(float ratio) {
    if (ratio > 0.75f) return 65548;
    if (ratio > 0.5f) return 65551;
    if (ratio > 0.25f) return 65550;
    if (ratio > 0.0f) return 65549;
    return -1;
}

void core_sounds(ControlPointTaskWork& w, ControlPointWork& p) {
    p.life_ratio = p.life_max > 0.0f ? std::max(0.0f, p.life) / p.life_max : 0.0f;
    const int cue = p.age_frames < kQuietUpdates ? -1 : damage_level_cue(p.life_ratio);
    // A cutscene mutes the loops through the level and keeps their handles, so they need no
    // restart afterwards.
    const float level = cutscene_playing() ? 0.0f : w.fade_in;
    // The loop is replaced only when the cue changes; otherwise the running one is moved and its
    // level refreshed.
    if (cue != p.damage_level_cue) {
        loop_stop(p.loop_sound);
        p.damage_level_cue = cue;
        if (cue != -1) p.loop_sound = loop_start(cue, p.pos, kLoopRange, level);
    } else {
        loop_move(p.loop_sound, p.pos, kLoopRange, level);
    }
    if ((w.flags & 2u) && !p.alert_sound && p.age_frames >= kQuietUpdates)
        p.alert_sound = loop_start(66967, p.pos, kLoopRange, level);
    else if (!(w.flags & 2u))
        loop_stop(p.alert_sound);
}

// The models are made once the task is live: whether a core takes part asks the points.
void display_setup(ControlPointTaskWork& w) {
    w.display_ready = 1;
    for (ControlPointWork& p : w.points) {
        ctpt_point_display_setup(p, p.pos, {0.0f, p.def->facing, 0.0f});
        // task_exit repeats this test before it clears the kind 7 entry, so the two must be
        // changed together.
        if (!(p.flags & CPF_CORE) || !p.visible) continue;  // a core that takes no part has no entry
        TgifData t;
        t.team = ctpt_entry_owner(p);
        hud_target_set(7, int(0x80000000u | uint32_t(p.index)), t);
    }
    ctpt_pods_build(w);
}

void task_update(void* work) {
    auto* w = static_cast<ControlPointTaskWork*>(work);
    if (!w->display_ready) display_setup(*w);
    const int local = has_local_player() ? get_local_player_index() : -1;
    w->local_point = nullptr;
    w->owned0 = w->owned1 = 0;
    for (int32_t& p : w->player_point) p = -1;
    int ordinary = 0, ordinary0 = 0, ordinary1 = 0;
    Vec3 me{0, 0, 0};
    get_player_position(local >= 0 ? local : 0, me);
    const float step = frame_step_scale > 0.0f ? frame_step_scale : 1.0f;
    uint32_t devices[CTPT_MAX_POINTS];
    device_owners(devices);
    for (ControlPointWork& p : w->points) {
        const ControlPointDef& d = *p.def;
        // 1. Position: attached objects carry the point and its sub-zones.
        Mat4 m;
        // Positions come first because the occupancy test measures against p.pos and zone_pos.
        // When the object gives no matrix, the definition's offset itself serves as the position.
        if (object_matrix(d.object, m)) {
            p.pos = attach(m, d.pos);
            p.attach_object = d.object;
        } else {
            p.pos = d.pos;
            p.attach_object = -1;
        }
        // A sub-zone may ride another object than its point, so each looks up its own matrix.
        for (int z = 0; z < CTPT_MAX_ZONES; ++z)
            p.zone_pos[z] = object_matrix(d.zones[z].object, m) ? attach(m, d.zones[z].pos) : d.zones[z].pos;
        // 2-3. Occupancy and presence scoring.
        occupancy(*w, p, local, devices[p.index]);
        // 4. Gauge smoothing toward the entry's gauge.
        const StageInfoEntry* e = stage_info_entry(p.entry);
        const float entry_gauge = e ? e->gauge : p.gauge;
        const int owner = e ? e->owner : -1;
        if (p.shown_gauge != entry_gauge) {
            // Dividing the rest by the updates left gives even steps that end on the target: from
            // 0 to 0.3 with 3 left the gauge shows 0.1, 0.2, 0.3. With none left it jumps.
            if (p.smooth_frames < 1) {
                p.shown_gauge = entry_gauge;
            } else {
                p.shown_gauge += (entry_gauge - p.shown_gauge) / float(p.smooth_frames);
                --p.smooth_frames;
            }
        }
        ++p.frames_since_update;
        if (!(p.flags & CPF_CORE)) {
            // 5-6. Active state and the point's sounds.
            const bool was_active = p.active != 0;
            // The flag is cleared at the end of every update, so a point stays active only while
            // ctpt_set_alert is called again before each one.
            p.active = (w->flags & 1u) ? 1 : 0;
            // A full fade takes 60 updates at step 1 and 30 at step 2.
            p.active_fade = std::clamp(p.active_fade + (p.active ? step : -step) / 60.0f, 0.0f, 1.0f);
            const float level = (cutscene_playing() || p.age_frames < kQuietUpdates) ? 0.0f : 1.0f;
            point_sounds(*w, p, owner, level);
            ctpt_point_display_update({0.0f, d.facing, 0.0f}, p, p.pos, p.active && !was_active);
        } else {
            // 7-8. Core display, sounds and the damage step.
            p.life_ratio = p.life_max > 0.0f ? std::max(0.0f, p.life) / p.life_max : 0.0f;
            ctpt_core_display_update(p, p.pos, {0.0f, d.facing, 0.0f});
            core_sounds(*w, p);
            ctpt_core_damage_step(p);
        }
        TgifData t;
        t.team = owner;
        t.flags = p.flags;
        hud_target_update(6, int(0x40000000u | uint32_t(p.index)), t);
        // 9. Gauge bookkeeping and counts.
        p.owner_changed_prev = p.owner_changed;
        p.owner_changed = 0;
        // Old minus new, the opposite sign of the gain in occupancy: 0.2 to 0.5 leaves -0.3. It
        // must be taken before the next line replaces p.gauge.
        p.gauge_delta = p.gauge - entry_gauge;
        p.gauge = entry_gauge;
        if (owner == 0) ++w->owned0;
        if (owner == 1) ++w->owned1;
        // owned0 and owned1 above also count cores and closed points; the ordinary counts serve
        // all_owner alone.
        if (!(p.flags & (CPF_CLOSED | CPF_NOT_ORDINARY))) {
            ++ordinary;
            if (owner == 0) ++ordinary0;
            if (owner == 1) ++ordinary1;
        }
        // 10. Distance to this cabinet's player.
        p.player_distance = std::sqrt(dist2(p.pos, me));
        p.prev_state = p.state;
        if (p.age_frames < kQuietUpdates) ++p.age_frames;
    }
    // One neutral point is enough to deny both sides: owners 0, 0 and -1 make 3 against 2 and 0,
    // so the result is -1.
    w->all_owner = ordinary == ordinary0 ? 0 : ordinary == ordinary1 ? 1 : -1;
    w->home_points = w->home_points_held = w->home_points_taken = 0;
    for (const ControlPointWork& p : w->points) {
        if (!(p.flags & CPF_HOME) || (p.flags & CPF_CORE)) continue;
        ++w->home_points;
        const int home = initial_owner(p.flags);
        const int owner = ctpt_entry_owner(p);
        // A neutral home point is neither held nor taken: three points of home team 0 with owners
        // 0, 1 and -1 give 1 held and 1 taken.
        if (owner >= 0 && owner == home) ++w->home_points_held;
        if (owner >= 0 && home >= 0 && owner != home) ++w->home_points_taken;
    }
    w->fade_in = std::min(1.0f, w->fade_in + 1.0f / 60.0f);
    // Only indices are sorted, so pointers to the points stay valid. The stable sort keeps the
    // last update's order for equal distances.
    base::stable_sort_with(w->order, w->order_scratch, [w](int16_t a, int16_t b) {
        return w->points[size_t(a)].player_distance < w->points[size_t(b)].player_distance;
    });
    ctpt_pods_update(*w);
    // The stage-information table learns where each player stands.
    stage_info_update_players();
    // Both alert requests expire here, after the point loop has read them; clearing them earlier
    // would silence the alerts.
    w->flags &= ~3u;
}

void task_exit(void* work) {
    auto* w = static_cast<ControlPointTaskWork*>(work);
    ctpt_pods_free(*w);
    for (ControlPointWork& p : w->points) {
        // Sounds, models and HUD entries are reached through the points, so they are given back
        // before the destructor below ends those points.
        stop_sounds(p);
        ctpt_point_display_free(p);
        hud_target_clear(6, int(0x40000000u | uint32_t(p.index)));
        if ((p.flags & CPF_CORE) && w->display_ready && p.visible) hud_target_clear(7, int(0x80000000u | uint32_t(p.index)));
    }
    w->~ControlPointTaskWork();
}

void task_draw(void*) {}

}  // namespace

void ctpt_task_open() {
    open_task_once(int(sizeof(ControlPointTaskWork)), CTPT_TID, int32_t(kTag), 6,
                   {task_init, task_update, task_exit, task_draw}, "ctpt");
}

void ctpt_task_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != CTPT_TID) return;
    // While init is pending the work has not been constructed, so the exit must not touch it.
    // Clearing the pointer afterwards keeps the exit from being called a second time on a
    // destroyed work.
    if (!(t->flags & TASK_INIT_PENDING) && t->exit) t->exit(t->work);
    t->exit = nullptr;
    del_task_info(t);
}

int ctpt_task_live_bits() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == CTPT_TID ? int(t->flags & 3u) : 0;
}

// Null until task_init has run, so outside callers must test the result; the reactions below do
// nothing in that case.
ControlPointTaskWork* ctpt_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != CTPT_TID || !(t->flags & 3u) || (t->flags & TASK_INIT_PENDING) || !t->work) return nullptr;
    return static_cast<ControlPointTaskWork*>(t->work);
}

ControlPointWork* ctpt_point(int n) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || n < 0 || n >= w->point_count) return nullptr;
    return &w->points[size_t(n)];
}

// Hands out default values without asking the live task, so it also works while none is open.
bool ctpt_get_params(ControlPointParams* out) {
    if (!out) return false;
    *out = ControlPointParams{};
    return true;
}

// Appending keeps each list in order of arrival, which lets ctpt_on_owner_change take the front as
// the longest present. False means nothing changed: no team, an id outside 0 to 23, or a player
// already listed.
bool ctpt_occupant_add(int player, ControlPointWork& p) {
    const int team = get_player_team(player);
    if (team < 0 || player < 0 || player >= 24) return false;
    const uint32_t bit = 1u << (player & 31);
    if (p.occupant_mask & bit) return false;
    p.occupants[team == 1 ? 1 : 0].push_back(player);
    p.occupant_mask |= bit;
    ++p.occupant_count;
    return true;
}

// Both lists are searched, so a player is found even after a change of team. The mask bit is
// cleared in any case, or ctpt_occupant_add would refuse the player later.
bool ctpt_occupant_remove(int player, ControlPointWork& p) {
    bool changed = false;
    for (std::vector<int>& list : p.occupants) {
        auto i = std::find(list.begin(), list.end(), player);
        if (i == list.end()) continue;
        list.erase(i);
        --p.occupant_count;
        changed = true;
    }
    p.occupant_mask &= ~(1u << (player & 31));
    return changed;
}

// Numbers the zones without gaps: with a main radius, 0 is the main zone and 1 is sub-zone 0;
// without one, 0 is already sub-zone 0. False marks the end and stops the loop in
// ctpt_point_contains.
bool ctpt_zone_next(CtptZone& out, int zone, const ControlPointWork& p) {
    if (!p.def || zone < 0) return false;
    const bool main = p.def->radius > 0.0f;
    if (main && zone == 0) {
        out = {p.pos, p.def->radius};
        return true;
    }
    const int sub = zone - (main ? 1 : 0);
    if (sub >= std::clamp(p.def->zone_count, 0, CTPT_MAX_ZONES)) return false;
    out = {p.zone_pos[sub], p.def->zones[sub].radius};
    return true;
}

// The zones are spheres and their edge belongs to them. A zone of radius 0 is passed over without
// ending the search.
bool ctpt_point_contains(const ControlPointWork& p, const Vec3& pos) {
    CtptZone z;
    for (int i = 0; ctpt_zone_next(z, i, p); ++i)
        if (z.radius > 0.0f && dist2(pos, z.pos) <= z.radius * z.radius) return true;
    return false;
}

void ctpt_set_alert() {
    if (ControlPointTaskWork* w = ctpt_work()) w->flags |= 1u;
}
void ctpt_set_core_alert() {
    if (ControlPointTaskWork* w = ctpt_work()) w->flags |= 2u;
}

int ctpt_entry_owner(const ControlPointWork& p) {
    const StageInfoEntry* e = stage_info_entry(p.entry);
    return e ? e->owner : -1;
}

void ctpt_on_value_update(int n) {
    ControlPointWork* p = ctpt_point(n);
    if (!p) return;
    // The window stretches over the spacing of receipts: with 6 updates left and 4 gone by it is
    // 10 again. After a gap of more than 10 it restarts at 10.
    p->smooth_frames = p->frames_since_update > 10 ? 10 : p->smooth_frames + p->frames_since_update;
    p->frames_since_update = 0;
}

void ctpt_on_owner_change(int n) {
    ControlPointWork* p = ctpt_point(n);
    if (!p) return;
    // The entry must already hold the new owner when this is called, since the message, the
    // closing and the pods all follow it.
    const int owner = ctpt_entry_owner(*p);
    if ((owner == 0 || owner == 1) && !p->occupants[owner].empty())
        hud_post_event_message(0, p->occupants[owner].front(), n, 0);
    // A base closes as soon as its own team does not own it, even when it turns neutral. Nothing
    // here opens it again, and the next update empties its occupants.
    if (p->flags & CPF_BASE) {
        if (((p->flags & CPF_BASE_TEAM0) && owner != 0) || ((p->flags & CPF_BASE_TEAM1) && owner != 1))
            p->flags |= CPF_CLOSED;
    }
    ctpt_pods_set_team(n, owner);  // the repair pods change hands with the point
    p->owner_changed = 1;
}

int ctpt_get_home_team(int point) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    // A point number asks about that point alone; a negative one asks about the stage, where the
    // first home point decides.
    if (point >= 0) {
        const ControlPointWork* p = ctpt_point(point);
        return p && (p->flags & CPF_HOME) ? initial_owner(p->flags) : -1;
    }
    return home_team_of(*w);
}
