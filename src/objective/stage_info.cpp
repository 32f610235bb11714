// The stage-information table: the task that holds it, the gauge byte, the receipt of
// NetForm_ConquestObject with its owner rule, and the server cabinet's hand-over of the
// stage description, situation and gauges.
#include "objective/stage_info.h"

#include <cmath>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "enemy/zako/zako.h"
#include "field/item.h"
#include "gamesrv/gs_host.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "stage/scene.h"

namespace {

// This tag is the task's uid. Opening, lookup and closing all use it together with STAGE_INFO_TID,
// so a task found under the tag with another tid is not taken for this table.
constexpr uint32_t kTag = make_tag("CQOJ");

// Builds the table inside the task's raw work block; task_exit ends it with an explicit destructor
// call.
void task_init(void* work) {
    auto* w = new (work) StageInfoTaskWork();
    // The array has no initial value of its own, and 0 would mean control point 0, so "nowhere"
    // must be written as -1.
    for (int32_t& p : w->player_objective) p = -1;
    capture_gauge_setup(*w);
}

// Zako units of kinds 1 and 2 record the objective they stand in; the others none.
void place_units(const StageInfoTaskWork& w) {
    ZakoList* list = zako_list();
    if (!list) return;
    for (ZakoUnit& u : list->units) u.conquest = (u.kind == 1 || u.kind == 2) ? objective_at_position(w, u.body.pos) : -1;
}

// Capture devices (item kind 33) record the objective they work in, when their team may
// take it.
void place_devices(StageInfoTaskWork& w) {
    item_for_each(
        [](ItemWork& it, void* user) {
            if (!(it.flags & IF_LIVE) || it.kind != 33) return true;
            const auto& w = *static_cast<const StageInfoTaskWork*>(user);
            const int o = objective_at_position(w, it.pos);
            // Bit 0 of the target bits set means the device works for team 0, clear means team 1.
            const int team = (it.target_bits & 1u) ? 0 : 1;
            // A facility accepts either team's device, while a point must be capturable by that
            // team. Outside every objective o is -1, which belongs to neither class, so the device
            // gets -1.
            const bool accepted = objective_is_facility(o) || (objective_is_point(o) && ctpt_point_capturable(team, o));
            it.conquest_id = accepted ? o : -1;
            return true;
        },
        &w);
}

void task_update(void* work) {
    // Presence sums start from zero every frame; the occupancy step adds to them.
    auto* w = static_cast<StageInfoTaskWork*>(work);
    for (StageInfoEntry& e : w->entries) e.presence[0] = e.presence[1] = 0;
    if (!ctpt_work()) return;  // without the control points nothing moves
    // The facilities are built once the table is live (their entries are set up then).
    if (!w->facilities_built) {
        w->facilities_built = 1;
        facility_build_all(*w);
    }
    // Units and devices are placed before the gauges and facilities are updated, so anything read
    // from them later in this frame belongs to their current positions.
    place_units(*w);
    place_devices(*w);
    capture_gauge_update(*w);
    for (int i = 0; i < w->facility_count && i < FACILITY_MAX; ++i) facility_update(w->facilities[i]);
}
void task_exit(void* work) {
    auto* w = static_cast<StageInfoTaskWork*>(work);
    // Both releases work on the live table, so they must come before the destructor.
    facility_free_all(*w);
    capture_gauge_free(*w);
    w->~StageInfoTaskWork();
}
void task_draw(void* work) { capture_gauge_draw(*static_cast<StageInfoTaskWork*>(work)); }

// Rule bytes are signed tenths: 15 gives 1.5. Zero and negative values (bytes from 128 up) give 1,
// so an unset rule leaves the value it multiplies unchanged.
float rule_factor(uint8_t raw) {
    const float f = float(int8_t(raw)) * 0.1f;
    return f > 0.0f ? f : 1.0f;
}

}  // namespace

void stage_info_task_open() {
    open_task_once(int(sizeof(StageInfoTaskWork)), STAGE_INFO_TID, int32_t(kTag), 6,
                   {task_init, task_update, task_exit, task_draw}, "cqoj");
}

void stage_info_task_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != STAGE_INFO_TID) return;
    // The exit step destroys the table, so it may run only once init has constructed it. The
    // pointer is cleared afterwards so that the task no longer carries an exit that has already
    // run.
    if (!(t->flags & TASK_INIT_PENDING) && t->exit) t->exit(t->work);
    t->exit = nullptr;
    del_task_info(t);
}

StageInfoTaskWork* stage_info_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    // A task still waiting for its init has a work block but no constructed table, so it counts as
    // absent.
    if (!t || t->tid != STAGE_INFO_TID || !(t->flags & 3u) || (t->flags & TASK_INIT_PENDING) || !t->work)
        return nullptr;
    return static_cast<StageInfoTaskWork*>(t->work);
}

StageInfoEntry* stage_info_entry(int id) {
    StageInfoTaskWork* w = stage_info_work();
    if (!w || id < 0 || id >= STAGE_INFO_ENTRIES) return nullptr;
    return &w->entries[id];
}

int objective_class(int id) {
    if (id >= 0 && id < 20) return 0;
    if (id >= 20 && id < 28) return 1;
    if (id >= 28 && id < 32) return 2;
    return 3;
}
bool objective_is_point(int id) { return objective_class(id) == 0; }
bool objective_is_facility(int id) { return objective_class(id) == 1; }

int objective_owner(const int* id) {
    // A null id, an id out of range, a missing table and an unowned objective all give -1; callers
    // cannot tell them apart.
    StageInfoEntry* e = id ? stage_info_entry(*id) : nullptr;
    return e ? e->owner : -1;
}

int stage_info_player_objective(int player) {
    StageInfoTaskWork* w = stage_info_work();
    if (!w) return -1;
    // -2 stands for this cabinet's player; without one it becomes -1 and fails the range check
    // below.
    if (player == -2) {
        player = has_local_player() ? get_local_player_index() : -1;
    }
    return player >= 0 && player < 24 ? w->player_objective[player] : -1;
}

void stage_info_update_players() {
    StageInfoTaskWork* w = stage_info_work();
    if (!w) return;
    for (int i = 0; i < 24; ++i) {
        int o = ctpt_player_point(i);
        Vec3 pos;
        // A facility is looked for only when no control point holds the player, so points take
        // precedence. Facility index 3 becomes objective 23.
        if (o == -1 && is_player_on_field(i) && get_player_position(i, pos)) {
            const int j = facility_at(*w, pos);
            if (j >= 0) o = 20 + j;
        }
        const int p = w->player_objective[i];
        // The lists are touched only when the objective changes, which keeps them in arrival order
        // and free of repeated entries for a player who stays put.
        if (o != p) {
            const int team = get_player_team(i);
            if (team == 0 || team == 1) {
                if (p >= 0 && p < STAGE_INFO_ENTRIES) {
                    std::vector<int>& l = w->entries[p].occupants[team];
                    for (auto it = l.begin(); it != l.end(); ++it)
                        if (*it == i) {
                            l.erase(it);
                            // The erase invalidates the iterator, so the loop must end here.
                            break;
                        }
                }
                if (o >= 0 && o < STAGE_INFO_ENTRIES) w->entries[o].occupants[team].push_back(i);
            }
        }
        // Recorded even for a player on neither team, who is left out of the occupant lists.
        w->player_objective[i] = o;
    }
}

void stage_info_capture_step(StageInfoTaskWork& w) { capture_gauge_update(w); }

int objective_at_position(const StageInfoTaskWork& w, const Vec3& pos) {
    const int n = ctpt_count_owned(-1);
    for (int i = 0; i < n; ++i)
        if (const ControlPointWork* p = ctpt_point(i); p && ctpt_point_contains(*p, pos)) return i;
    const int j = facility_at(w, pos);
    return j >= 0 ? 20 + j : -1;
}

void stage_info_init_entry(int owner, const int* id) {
    StageInfoEntry* e = id ? stage_info_entry(*id) : nullptr;
    if (!e) return;
    // Full gauge for the owning team, +1 for team 0 and -1 for team 1; any other owner starts
    // neutral at 0. The previous gauge is set equal, so the starting value does not look like a
    // movement.
    e->gauge = owner == 0 ? 1.0f : owner == 1 ? -1.0f : 0.0f;
    e->owner = owner == 0 || owner == 1 ? owner : -1;
    e->changed = 0;
    e->prev_gauge = e->gauge;
}

uint8_t gauge_to_byte(float g) {
    // NaN fails every comparison below and has no valid integer conversion, so it is sent as
    // neutral.
    if (std::isnan(g)) return 100;
    if (g >= 1.0f) return 200;
    if (g <= -1.0f) return 0;
    if (g == 0.0f) return 100;
    // The size is rounded down towards neutral on both sides: 0.256 gives 125 and -0.256 gives 75.
    int v = 100 + (g >= 0.0f ? 1 : -1) * int(std::floor(std::fabs(g) * 100.0f));
    // The ends and the middle are reserved, because on receipt they decide ownership: 200 or 0
    // hands the objective to a team and 100 can take it away. A gauge of 0.004 would floor to 100
    // and is sent as 101, -0.004 as 99.
    if (v == 0) v = 1;
    if (v == 200) v = 199;
    if (v == 100) v = g < 0.0f ? 99 : 101;
    return uint8_t(v);
}

float gauge_from_byte(uint8_t b) {
    if (b >= 200) return 1.0f;
    if (b == 100) return 0.0f;
    if (b == 0) return -1.0f;
    // For example, 150 gives 0.5 and 75 gives -0.25.
    return float(b) / 100.0f - 1.0f;
}

bool stage_info_on_conquest_form(AbstractNetForm& form) {
    if (form.kind() != NetForm_ConquestObject::KIND) return false;
    const auto& f = static_cast<const NetForm_ConquestObject&>(form);
    const int id = f.conquest_id;  // signed: a byte above 127 is no objective
    StageInfoEntry* e = stage_info_entry(id);
    if (!e) {
        log_print(LOG_SEV_NOTICE, "cqoj: conquest form for objective %d dropped\n", id);
        return false;
    }
    // The old gauge and owner are kept before the overwrite, since the owner rule and the
    // notifications below compare against them.
    const float old = e->gauge;
    const int old_owner = e->owner;
    const float now = gauge_from_byte(f.ratio);
    e->gauge = now;
    // Ownership is gained only at a full gauge and lost only when the gauge reaches or crosses
    // zero. Team 0's objective falling from 0.4 to 0.1 stays theirs; falling on to -0.2 makes it
    // neutral, and team 1 owns it only at -1. A jump straight from one end to the other changes
    // the owner without a neutral step.
    if (now >= 1.0f)
        e->owner = 0;
    else if (now <= -1.0f)
        e->owner = 1;
    else if (e->owner == 0 && old > 0.0f && now <= 0.0f)
        e->owner = -1;
    else if (e->owner == 1 && old < 0.0f && now >= 0.0f)
        e->owner = -1;
    const bool owner_changed = e->owner != old_owner;
    // The control points are told after the entry is written, so a handler that reads the table
    // finds the new gauge and owner.
    if (objective_class(id) == 0) {
        if (now != old) ctpt_on_value_update(id);
        if (owner_changed) ctpt_on_owner_change(id);
    }
    if (owner_changed) e->changed = 1;
    if (objective_class(id) == 1 && owner_changed) facility_post_capture_notice(id - 20);
    return true;
}

bool stage_info_fill_form(AbstractNetForm& form) {
    if (form.kind() != NetForm_StageInfo::KIND) return false;
    const int stage = scn_current_stage();
    if (stage < 0 || stage >= CTPT_STAGE_COUNT) return false;
    auto& f = static_cast<NetForm_StageInfo&>(form);
    const CtptStageData& data = ctpt_stage_data(stage);
    ControlPointParams p;
    ctpt_get_params(&p);
    GameRuleRecord rule{};
    get_game_rule(&rule);
    const int n = int(data.points.size());
    f.nb_controlpoint = int8_t(n);
    f.cp_shield_intvl = uint8_t(p.shield_interval);
    f.cp_laser_first = uint8_t(p.laser_first);
    f.cp_laser_intvl = uint8_t(p.laser_interval);
    for (int i = 0; i < 16; ++i) {
        uint8_t bits = 0;
        // Slots past the stage's last point are sent as 0.
        if (i < n) {
            const uint32_t fl = data.points[size_t(i)].flags;
            // The low five flag bits go out as they are; the home flag is moved to bit 5.
            bits = uint8_t(fl & 0x1Fu);
            if (fl & CPF_HOME) bits |= 0x20;
        }
        f.cp_attr[i] = int8_t(bits);
    }
    f.cp_vital = int32_t(float(p.core_life_base) * rule_factor(rule.ratio_c));
    f.cp_shield = p.aux_base;
    f.cp_conquer_speed = p.capture_speed * rule_factor(rule.ratio_d);
    f.cp_conquer_multi_factor = p.weight_factor;
    f.cp_conquer_multi_max = int8_t(p.weight_cap);
    f.cp_laser_impact = int8_t(p.laser_impact);
    // An answer of 0 is sent as -1.
    const int enemies = ene_get_enemy_team(stage) ? ene_get_enemy_team(stage) : -1;
    f.enemy_team = int8_t(enemies);
    // The recon facilities: their initial owners (bit 0 team 0, bit 1 team 1; team 1 wins).
    int detectors = 0;
    for (int8_t& d : f.dt_attr) d = 0;
    for (const FacilityRow& row : data.facilities) {
        // A row with all bits set ends the list, and at most eight facilities are counted.
        if (row.flags == 0xFFFFFFFFu || detectors >= 8) break;
        // The count may run past the attribute array, so the write has its own bound. A row with
        // both owner bits set is sent as 2.
        if (detectors < int(sizeof f.dt_attr)) f.dt_attr[detectors] = int8_t((row.flags & 2u) ? 2 : (row.flags & 1u));
        ++detectors;
    }
    f.nb_detector = int8_t(detectors);
    return true;
}

bool stage_info_fill_situation(NetForm_Situation& f) {
    StageInfoTaskWork* w = stage_info_work();
    if (!w) return false;
    for (int i = 0; i < STAGE_INFO_ENTRIES; ++i) {
        f.conquestobject_ratio[i] = gauge_to_byte(w->entries[i].gauge);
        f.conquestobject_team[i] = int8_t(w->entries[i].owner);
    }
    ControlPointTaskWork* c = ctpt_work();
    for (int t = 0; t < 2; ++t) {
        const ControlPointWork* core = c ? c->cores[t] : nullptr;
        // The core's life goes out in ten-thousandths, so half life is 5000. A missing core or a
        // maximum of 0 gives 0 and avoids the division.
        const float ratio = core && core->life_max > 0.0f ? core->life / core->life_max : 0.0f;
        f.vital[t] = int16_t(ratio * 10000.0f);
    }
    for (int i = 0; i < 16; ++i) {
        const ControlPointWork* p = ctpt_point(i);
        f.controlpoint_vital[i] = p ? p->life : 0.0f;
        f.controlpoint_shield[i] = p ? p->aux : 0.0f;
    }
    return true;
}

void stage_info_send_situation() {
    if (!stage_info_work()) return;
    NetForm_StageInfo info;
    NetForm_Situation situation;
    // If either form cannot be filled, such as for a stage outside the table, neither is handed
    // over.
    if (!stage_info_fill_form(info) || !stage_info_fill_situation(situation)) return;
    host_stage_situation(info, situation);  // nothing unless this cabinet's server is in battle
}

void stage_info_send_conquest() {
    StageInfoTaskWork* w = stage_info_work();
    if (!w) return;
    // Every objective is handed over on each call, changed or not. Only the gauge is filled in,
    // and the receipt above works out the owner from it.
    for (int i = 0; i < STAGE_INFO_ENTRIES; ++i) {
        NetForm_ConquestObject f;
        f.conquest_id = int8_t(i);
        f.ratio = gauge_to_byte(w->entries[i].gauge);
        host_conquest_object(f);
    }
}
