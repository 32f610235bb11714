// Navigation set-up and upkeep over the stage's walking mesh (row 0).
#include "bot/bot_navi_setup.h"

#include <cmath>

#include "base/log.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_internal.h"
#include "bot/bot_move_links.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_team.h"
#include "bot/navi/navi_area.h"
#include "bot/navi/navi.h"
#include "stgobj/stgobj.h"
#include "bot/navi/navi_set.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "objective/ctpt_query.h"

namespace {

// Ties the stage to the cells of the walking mesh and keeps that tie current during the battle.
// The set-up finds the cells of control points, lifts, barriers, gates, gas and areas, and writes
// flags and costs into the set and the lookup lists into g_lists. The upkeep then reopens cells
// whose barriers fell, follows the gate switch and the gas clouds, and reports whether any of
// these changed. g_lists.cells and g_cost run parallel to the set's cells, so the set-up must come
// first. The queries at the end read g_lists.
BotNaviLists g_lists;
// Extra cost of a closed gate (the route search knows it by the flag) and of a live gas cloud.
constexpr float kGateCost = 10000.0f;
constexpr float kGasCost = 10000.0f;
// Extra cost, battle kinds 5 and 6, of a cell outside the play area or on its border.
constexpr float kAreaCost = 10000.0f;

// Per cell: the file's cost and what the upkeep adds on top, so every change is recomputed
// from the file's value and closing and opening again gives back the exact cost.
struct CellCost {
    float base = 0;
    bool gate = false;
    // A count, because the regions of several units may share a cell: two active clouds add 20000,
    // and when one goes 10000 remains.
    int gas = 0;
    bool outside = false;
};
std::vector<CellCost> g_cost;

bool kind56() {
    const int k = botc::battle_kind();
    return is_aether_battle_kind(k);
}

void restate_cost(BotNaviSet* set, int32_t c) {
    const CellCost& k = g_cost[size_t(c)];
    // Always summed from the base, never from the current cost: a base of 5 with the gate on and
    // one cloud gives 20005. A negative sum is stored as 0 while the base keeps its value.
    float cost = k.base + (k.gate ? kGateCost : 0.0f) + float(k.gas) * kGasCost + (k.outside ? kAreaCost : 0.0f);
    set->cells[size_t(c)].cost = cost < 0 ? 0 : cost;
}

int32_t neighbour(const BotNaviSet* set, int32_t c, int k) {
    const auto& nb = set->links[size_t(c)].neighbours;
    // Accepts the slot -1 that chain_end passes when no mask fits, and answers -1 for it as for a
    // missing neighbour.
    if (k < 0 || size_t(k) >= nb.size()) return -1;
    const int32_t id = nb[size_t(k)];
    return id >= 0 && id < set->cell_count ? id : -1;
}

// One direction of a lift's link chain: masks per neighbour slot 0, 1, 2.
int32_t chain_end(const BotNaviSet* set, int32_t c, const uint32_t masks[3]) {
    // The step limit ends the walk on a chain that loops back on itself.
    for (int32_t steps = 0; steps < set->cell_count; ++steps) {
        const uint32_t f = set->cells[size_t(c)].flags;
        // The first cell that is no connector, or has no crossings, ends the chain and is itself
        // the result.
        if (!(f & NAVI_CELL_CONNECTOR) || !(f & NAVI_CELL_CROSSINGS)) break;
        int slot = -1;
        for (int k = 0; k < 3 && slot < 0; ++k)
            if (f & masks[k]) slot = k;
        const int32_t next = neighbour(set, c, slot);
        if (next < 0) break;
        c = next;
    }
    return c;
}

bool cell_of(BotNavi* n, const float p[3], int32_t* cell) {
    int32_t c = -1;
    // The cell is handed out even when the lookup fails, so callers have to go by the result.
    const bool in = n->locate(p, 0, &c);
    *cell = c;
    return in && c >= 0;
}

void setup_lift_stops(BotNavi* n, BotNaviSet* set) {
    const int count = stgobj_point_count();
    for (int i = 0; i < count && i < 1024; ++i) {
        float a[3], b[3];
        if (!bot_stage_lift_stop_pair(i, a, b)) continue;
        // Raised before the lookup, and the height test below uses the raised value: a stop at
        // height 10 is tested as 11, so a cell centre at 7 passes and one at 6.9 does not.
        a[1] += 1.0f, b[1] += 1.0f;
        int32_t ca, cb;
        if (!cell_of(n, a, &ca) || !cell_of(n, b, &cb)) continue;
        if (std::fabs(a[1] - set->cells[size_t(ca)].centre[1]) > 4.0f ||
            std::fabs(b[1] - set->cells[size_t(cb)].centre[1]) > 4.0f)
            continue;
        BotNaviRoute r;
        // Only the first cell of the route between the two ends carries the stop's index. A later
        // pair whose route begins in the same cell replaces it.
        if (n->route(&r, ca, cb) && !r.cells.empty()) g_lists.cells[size_t(r.cells[0])].lift_stop = i;
    }
}

bool covers_cell(const BotNaviCellData& d, const float p[3], float radius) {
    for (const auto& v : d.vertex) {
        const float x = v[0] - p[0], z = v[2] - p[2];
        // Height is left out: the cell is covered when all its corners lie within the radius seen
        // from above.
        if (x * x + z * z > radius * radius) return false;
    }
    return true;
}

void setup_control_points(BotNavi* n, BotNaviSet* set) {
    const int count = bot_cp_count();
    const bool k56 = kind56();
    for (int i = 0; i < count && i < 32; ++i) {
        float p[3];
        if (!bot_cp_position(i, p)) continue;
        BotCpNaviPoint e;
        e.point = i;
        e.sub = 0;
        int32_t c;
        if (cell_of(n, p, &c)) {
            e.flags |= CP_NAVI_FOUND;
            e.cell = c;
            if (covers_cell(set->cells[size_t(c)], p, bot_cp_radius(i))) e.flags |= CP_NAVI_COVERS_CELL;
        } else if (k56) {
            // In these battle kinds the mark stays, since apply_gates leaves the points alone
            // there. Elsewhere a point off the mesh merely lacks the found flag.
            e.flags |= CP_NAVI_BLOCKED;
        }
        g_lists.cp_points.push_back(e);
        // Cells whose centre lies inside the point's sphere.
        const float r = bot_cp_radius(i);
        // Done for every point with a position, even one without a cell of its own. The distance
        // includes height here, unlike the cover test.
        for (int32_t k = 0; k < set->cell_count; ++k)
            if (botc::dist2(set->cells[size_t(k)].centre, p) < r * r) set->cells[size_t(k)].flags |= NAVI_CELL_IN_CP_AREA;
    }
}

void setup_lifts(BotNavi* n, BotNaviSet* set) {
    // Each of the six bits occurs once in either row and names a different slot in each, so the
    // two walks leave a cell by different sides: 0x08 leads to slot 1 going up and slot 0 going
    // down.
    static const uint32_t up[3] = {0x21, 0x0A, 0x14}, down[3] = {0x0C, 0x11, 0x22};
    const int count = bot_stage_lift_count();
    for (int i = 0; i < count && i < 1024; ++i) {
        float p[3];
        int id = -1;
        if (!bot_stage_lift(i, p, &id)) continue;
        p[1] += 1.0f;
        int32_t c = -1;
        if (!n->locate(p, 0, &c)) {
            // A lift off the mesh still takes the cell the lookup left, if its centre is within 20
            // units (400 squared).
            if (c < 0 || botc::dist2(set->cells[size_t(c)].centre, p) > 400.0f) continue;
        }
        if (c < 0) continue;
        // Both walks begin at the lift's own cell. If that cell is no connector, both ends are
        // this cell and it gets both markers.
        const int32_t a = chain_end(set, c, up), b = chain_end(set, c, down);
        set->cells[size_t(a)].marker_a = 1;
        set->cells[size_t(b)].marker_b = 1;
        g_lists.cells[size_t(a)].lift_id = id;
        g_lists.cells[size_t(b)].lift_id = id;
    }
}

bool steep(const BotNaviCellData& d) {
    const float ux = d.vertex[1][0] - d.vertex[0][0], uy = d.vertex[1][1] - d.vertex[0][1], uz = d.vertex[1][2] - d.vertex[0][2];
    const float vx = d.vertex[2][0] - d.vertex[0][0], vy = d.vertex[2][1] - d.vertex[0][1], vz = d.vertex[2][2] - d.vertex[0][2];
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A triangle without area has no normal and counts as steep.
    if (!(len > 0)) return true;
    // The angle of the normal above the horizontal, whatever the winding: 90 degrees for a flat
    // floor, 20 for a slope of 70. At 30 or less, a slope of 60 degrees or more, the cell is
    // steep.
    const float angle = std::asin(std::fabs(ny) / len);
    return !(angle > 0.5235988f && angle <= 1.5707964f);
}

void setup_cells(BotNaviSet* set) {
    for (int32_t c = 0; c < set->cell_count; ++c) {
        BotNaviCellData& d = set->cells[size_t(c)];
        BotNaviCellRun& run = g_lists.cells[size_t(c)];
        uint32_t keys[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        int unit = -1;
        if (!bot_stage_cell_probe(d.centre, keys, &unit)) keys[0] = keys[1] = 0xFFFFFFFFu, unit = -1;
        run.unit = unit;
        if (steep(d)) d.flags |= NAVI_CELL_STEEP;   // no overhead ray without the scene: stays "nothing above"
        // Values from 0xF0000000 up name no object. One real key of the two is enough to close the
        // cell.
        if (keys[0] < 0xF0000000u || keys[1] < 0xF0000000u) {
            run.keys[0] = keys[0], run.keys[1] = keys[1];
            g_lists.barrier_cells.push_back(c);
            d.flags |= NAVI_CELL_CLOSED;
        }
        if (d.flags & NAVI_CELL_GATE) g_lists.gate_cells.push_back(c);
        if (d.flags & NAVI_CELL_GROUND_CHECK) g_lists.ground_cells.push_back(c);
        // Tested only here: the upkeep does not ask for the area again, so this extra cost lasts
        // for the battle.
        if (kind56() && bot_area_state(d.centre) != 0) {
            g_cost[size_t(c)].outside = true;
            restate_cost(set, c);
        }
    }
}

void setup_gas(BotNaviSet* set) {
    const int count = bot_world_gas_count();
    for (int u = 0; u < count && u < 256; ++u) {
        BotGasRegion r;
        r.unit = u;
        for (int32_t c = 0; c < set->cell_count; ++c) {
            const float* m = set->cells[size_t(c)].centre;
            // Tests a point 1 above the cell's centre rather than the floor itself.
            const float p[3] = {m[0], m[1] + 1.0f, m[2]};
            // The cells are gathered once, so that a cloud coming or going later costs only a walk
            // over its own list.
            if (bot_world_gas_contains(u, p, 4.0f)) r.cells.push_back(c);
        }
        g_lists.gas.push_back(std::move(r));
    }
}

bool gate_switch() { return bot_gate_switch(); }

// Which team has a base: battle kind 2 the control-point task's attacking side; co-operative
// battles the side opposite to the enemies' team of the stage's enemy data row (stage ids
// outside 0..236 read row 5). Battle kinds 5 and 6 switch the census off around both bases.
// The team block's side flag is the same word.
void setup_team_bases() {
    BotTeamData& d = bot_team_data();
    const int kind = botc::battle_kind();
    int front = -1;
    if (kind == kBattleKindFrontLine) {
        front = ctpt_get_attacker_team(-1);
    } else if (botc::coop()) {
        const int stage = game_flow().stage_id;
        // The side opposite the enemies: enemy team 0 gives front 1.
        front = 1 - ene_get_enemy_team(stage >= 0 && stage <= 236 ? stage : 5);
    }
    // With any other value the teams' base words stay as they were.
    if (front == 0 || front == 1) {
        d.front_team = front;
        for (int t = 0; t < 2; ++t) d.team[t].has_base = d.team[t].side_flag = t == front ? 1 : 0;
    }
    if (is_aether_battle_kind(kind))
        for (BotTeamBlock& b : d.team) b.own_census_off = b.other_census_off = 1;
}

// Gate cells carry the costly flag and cost while the switch is on; navigation points found
// by the mesh are blocked then (outside battle kinds 5 and 6).
void apply_gates(BotNaviSet* set, bool on) {
    for (int32_t c : g_lists.gate_cells) {
        g_cost[size_t(c)].gate = on;
        if (on) set->cells[size_t(c)].flags |= NAVI_CELL_COSTLY;
        else set->cells[size_t(c)].flags &= ~uint32_t(NAVI_CELL_COSTLY);
        restate_cost(set, c);
    }
    // In these kinds the blocked flag means that a point has no cell, and the gate switch must not
    // overwrite that.
    if (kind56()) return;
    for (BotCpNaviPoint& e : g_lists.cp_points) {
        if (!(e.flags & CP_NAVI_FOUND)) continue;
        if (on) e.flags |= CP_NAVI_BLOCKED;
        else e.flags &= ~uint32_t(CP_NAVI_BLOCKED);
    }
}

}  // namespace

void bot_navi_setup_on(BotNaviSet* set) {
    // Emptied before the checks, so a skipped set-up leaves no data of an earlier stage, and the
    // upkeep then stops at its size test.
    g_lists = BotNaviLists{};
    g_cost.clear();
    bot_inspect_points_build();
    if (!set || set->kind != NAVI_KIND_MESH || set->cell_count <= 0 || size_t(set->cell_count) != set->cells.size() ||
        set->links.size() != set->cells.size()) {
        log_print(5, "bot: navigation set-up skipped (row 0 is no mesh with cells)\n");
        return;
    }
    g_lists.cells.resize(size_t(set->cell_count));
    g_cost.resize(size_t(set->cell_count));
    // Has to precede every restate_cost, and the set must still carry the file's costs: an extra
    // already included would become part of the base for good.
    for (int32_t c = 0; c < set->cell_count; ++c) g_cost[size_t(c)].base = set->cells[size_t(c)].cost;
    BotNavi* n = bot_navi_create(NAVI_KIND_MESH);
    n->setup(set);
    n->flags |= 0x1;
    setup_lift_stops(n, set);
    setup_control_points(n, set);
    setup_lifts(n, set);
    setup_cells(set);
    n->release();
    delete n;
    area_graph_stage_setup(set);
    g_lists.gate_state_seen = gate_switch();
    // Needs the gate cells and control points gathered above. The remembered state lets the upkeep
    // act only when the switch turns.
    apply_gates(set, g_lists.gate_state_seen);
    setup_team_bases();
    setup_gas(set);
}

bool bot_navi_upkeep_on(BotNaviSet* set) {
    if (!set || set->cell_count <= 0 || g_cost.size() != size_t(set->cell_count) || set->cells.size() != g_cost.size()) return false;
    area_graph_update(set->area_graph);   // the platforms' links of this frame
    bool changed = false;
    for (int32_t c : g_lists.barrier_cells) {
        BotNaviCellData& d = set->cells[size_t(c)];
        // Reopening is final: a cell whose barriers are gone is not asked about again.
        if (!(d.flags & NAVI_CELL_CLOSED)) continue;
        const BotNaviCellRun& run = g_lists.cells[size_t(c)];
        bool stands = false;
        // Either barrier, the one under or the one over the cell, is enough to keep it closed.
        for (uint32_t k : run.keys)
            if (k < 0xF0000000u) stands = stands || bot_stage_object_alive(k);
        if (!stands) {
            d.flags &= ~uint32_t(NAVI_CELL_CLOSED);
            changed = true;
        }
    }
    const bool gate = gate_switch();
    if (gate != g_lists.gate_state_seen) {
        g_lists.gate_state_seen = gate;
        apply_gates(set, gate);
        changed = true;
    }
    for (BotGasRegion& r : g_lists.gas) {
        const int32_t on = bot_world_gas_active(r.unit) ? 1 : 0;
        if (on == r.active) continue;
        r.active = on;
        for (int32_t c : r.cells) {
            // Only a change of the cloud's state gets here, so each region adds to a cell's count
            // once and takes the same one back.
            g_cost[size_t(c)].gas += on ? 1 : -1;
            if (g_cost[size_t(c)].gas < 0) g_cost[size_t(c)].gas = 0;
            restate_cost(set, c);
        }
        changed = true;
    }
    return changed;
}

void bot_navi_setup() {
    bot_navi_setup_on(bot_navi_data_edit(0));
    // Set even when the set-up was skipped. Otherwise the manager would try again on every update
    // and no bot would ever run.
    bot_manager_set_flags(BOTMGR_NAVI_READY, 0);
}

void bot_navi_upkeep() {
    // The flag describes this update alone: the next one without a change clears it.
    if (bot_navi_upkeep_on(bot_navi_data_edit(0))) bot_manager_set_flags(BOTMGR_NAVI_CHANGED, 0);
    else bot_manager_set_flags(0, BOTMGR_NAVI_CHANGED);
}

const BotNaviLists& bot_navi_lists() { return g_lists; }

// The reference points into g_lists and holds until the next set-up. A miss gives a shared static
// record, not null.
const BotCpNaviPoint& bot_cp_navi_point_find(int point, int sub) {
    static const BotCpNaviPoint none{0, -1, 0, -1};
    for (const BotCpNaviPoint& e : g_lists.cp_points)
        if (e.point == point && e.sub == sub) return e;
    return none;
}

bool bot_cp_navi_point_blocked(int point) {
    for (const BotCpNaviPoint& e : g_lists.cp_points)
        if (e.point == point && (e.flags & CP_NAVI_BLOCKED)) return true;
    return false;
}

bool bot_point_in_cp_area(int point, const float position[3]) {
    float p[3];
    // A blocked point contains no position, however close it is.
    if (bot_cp_navi_point_blocked(point) || !bot_cp_position(point, p)) return false;
    const float r = bot_cp_radius(point);
    // The border is outside: with a radius of 10, a distance of exactly 10 does not count.
    return botc::dist2(p, position) < r * r;
}

bool bot_detector_unreachable(int index) {
    for (int32_t d : g_lists.unreachable_detectors)
        if (d == index) return true;
    return false;
}

void bot_detector_mark_unreachable(int index) {
    // An index is entered once, and the list starts empty with each set-up. Once it holds 256
    // entries, further marks are ignored.
    if (!bot_detector_unreachable(index) && g_lists.unreachable_detectors.size() < 256)
        g_lists.unreachable_detectors.push_back(index);
}
