// The area graph for moving platforms: which areas connect, their state each frame, the
// area route toward a destination on another platform and the exit point into an area.
#include "bot/navi/navi_area.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "base/log.h"
#include "base/log_levels.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_internal.h"
#include "bot/navi/navi_set.h"

namespace {

// Simple area paths examined per pair of end areas: the enumeration is exhaustive, so a
// file with many connected areas must not make it run for ever.
constexpr size_t kMaxPaths = 20000;

// Squared distance: enough for comparisons, and the limit of 100 used below means 10 units.
float dist2(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool area_ok(const BotNaviAreaGraph* g, int area) { return area >= 0 && size_t(area) < g->area_cells.size(); }
// The first cell stands for its whole area when the area's platform is looked up. The answer is -1
// for an area that is out of range or has no cells.
int32_t first_cell(const BotNaviAreaGraph* g, int area) {
    return area_ok(g, area) && !g->area_cells[size_t(area)].empty() ? g->area_cells[size_t(area)][0] : -1;
}
bool cell_ok(const BotNaviAreaGraph* g, int32_t cell) { return cell >= 0 && cell < g->cell_count; }

// The static ground (a negative id) counts as a platform standing at the origin. The output is
// zeroed again after a failed query, so that nothing the query may have written is used.
void platform_position(int32_t id, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (id >= 0 && !navi_platform_position(id, out)) out[0] = out[1] = out[2] = 0;
}

// Works out whether one link can be crossed now and at what cost. Areas on the same platform are
// joined at cost 0. Otherwise the cost is the smallest qualifying gap between their cells divided
// by the distance between the two platforms: a gap of 30 with platforms 10 apart costs 3.
void evaluate(BotNaviAreaGraph* g, BotNaviAreaLink& l) {
    const int32_t ca = first_cell(g, l.a), cb = first_cell(g, l.b);
    if (ca < 0 || cb < 0) {
        l.usable = 0;
        l.cost = 0;
        return;
    }
    const int32_t pa = g->cells[ca].platform, pb = g->cells[cb].platform;
    if (pa == pb) {
        l.usable = 1;
        l.cost = 0;
        return;
    }
    float a[3], b[3];
    platform_position(pa, a);
    platform_position(pb, b);
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float tiny = 1.0f / float(1 << 23);
    // The unreachable mark counts only while both platforms are at the same place: the cell scan
    // is then skipped and the link keeps its last state. Once they are apart, the link is worked
    // out again.
    if (l.unreachable && dd <= tiny) return;
    // The floor keeps the division below away from zero.
    const float len = dd <= tiny ? 0.01f : std::sqrt(dd);
    float best = std::numeric_limits<float>::infinity();
    for (int32_t u : g->area_cells[l.a])
        for (int32_t v : g->area_cells[l.b]) {
            float p[3], q[3];
            area_cell_position(g->cells[u], p);
            area_cell_position(g->cells[v], q);
            const float c = dist2(p, q);
            // Cells whose centres are less than 10 units apart count as touching: the link is free
            // and the scan ends.
            if (c < 100.0f) {
                l.usable = 1;
                l.cost = 0;
                return;
            }
            // A pair counts only if moving q further along the line from platform a to platform b
            // would bring it nearer to p. With p at 0, q at 30 and d of -10, the shifted q is at
            // 20 and the pair counts (900 > 400); with d of +10 it is at 40 and does not.
            const float q2[3] = {q[0] + d[0], q[1] + d[1], q[2] + d[2]};
            if (c > dist2(p, q2) && c < best) best = c;
        }
    if (best < std::numeric_limits<float>::infinity()) {
        l.usable = 1;
        l.cost = std::sqrt(best) / len;
    } else {
        l.unreachable = 1;
        l.usable = 0;
        l.cost = 0;
    }
}

// The cell of `area` nearest to `to` (positions with platform offsets), -1 none.
int32_t nearest_in(const BotNaviAreaGraph* g, int area, const float to[3]) {
    if (!area_ok(g, area)) return -1;
    int32_t best = -1;
    float best_d = std::numeric_limits<float>::infinity();
    for (int32_t c : g->area_cells[size_t(area)]) {
        float p[3];
        area_cell_position(g->cells[c], p);
        const float d = dist2(p, to);
        // The strict comparison keeps the earlier cell on a tie.
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

// Platform -1 gives the areas of the static ground.
std::vector<int> areas_of(const BotNaviAreaGraph* g, int32_t platform) {
    std::vector<int> out;
    for (const BotNaviPlatformArea& r : g->platform_areas)
        if (r.platform == platform) out.push_back(r.area);
    return out;
}

}  // namespace

// Gives zero for a cell on static ground, and also when the id is not a platform at present.
void area_cell_offset(const BotNaviCellData& cell, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (cell.platform >= 0 && !navi_platform_displacement(cell.platform, out)) out[0] = out[1] = out[2] = 0;
}

void area_cell_position(const BotNaviCellData& cell, float out[3]) {
    area_cell_offset(cell, out);
    for (int i = 0; i < 3; ++i) out[i] += cell.centre[i];
}

// The graph keeps the pointer and does not copy the cells: the array must outlive it and must not
// move. The caller frees the graph with area_graph_destroy.
BotNaviAreaGraph* area_graph_create(int32_t cell_count, BotNaviCellData* cells) {
    BotNaviAreaGraph* g = new BotNaviAreaGraph;
    g->cell_count = cell_count;
    g->cells = cells;
    return g;
}

void area_graph_destroy(BotNaviAreaGraph* graph) { delete graph; }

void area_graph_set_pairs(BotNaviAreaGraph* g, const BotNaviAreaPair* pairs, int count) {
    if (!g) return;
    g->pairs.assign(pairs, pairs + std::max(count, 0));
    // The highest area number decides the size of the table in area_graph_build_cells, so the
    // pairs have to be set before that call.
    g->max_area = 0;
    for (const BotNaviAreaPair& p : g->pairs) g->max_area = std::max({g->max_area, p.a, p.b});
}

// Records each combination of platform and area once. It reads cell.platform, which must therefore
// be assigned first.
void area_graph_add_platform_area(const BotNaviCellData& cell, BotNaviAreaGraph* g) {
    if (!g) return;
    for (const BotNaviPlatformArea& r : g->platform_areas)
        if (r.platform == cell.platform && r.area == cell.area) return;
    g->platform_areas.push_back({cell.platform, cell.area});
}

void area_graph_build_cells(BotNaviAreaGraph* g) {
    if (!g || g->max_area == 0) return;
    // The table is indexed by area number, hence the extra entry for 0. Only areas named in a pair
    // receive cells: with the single pair (1, 4) it has five entries, and 2 and 3 stay empty.
    g->area_cells.assign(size_t(g->max_area) + 1, {});
    std::vector<bool> paired(256, false);
    for (const BotNaviAreaPair& p : g->pairs) paired[p.a] = paired[p.b] = true;
    // Cells are added in ascending order, so first_cell returns the lowest cell id of an area.
    for (int32_t i = 0; i < g->cell_count; ++i)
        if (paired[g->cells[i].area]) g->area_cells[g->cells[i].area].push_back(i);
}

void area_graph_build_links(BotNaviAreaGraph* g) {
    if (!g) return;
    g->links.clear();
    // A new link is unusable until area_graph_update has evaluated it.
    for (const BotNaviAreaPair& p : g->pairs) g->links.push_back({p.a, p.b, 0, 0, 0});
}

// Joins areas of the static ground that a walker can reach without a platform, by searching a
// route between their first cells. Needs the platform areas, the area cells and the links to be
// built, and a navigation object already set up on the same set.
void area_graph_link_static_areas(BotNaviAreaGraph* g, BotNavi* navi) {
    if (!g || !navi) return;
    struct Entry {
        int area;
        int32_t cell;
    };
    std::vector<Entry> list;
    for (const BotNaviPlatformArea& r : g->platform_areas) {
        if (r.platform != -1) continue;
        const int32_t c = first_cell(g, r.area);
        list.push_back({r.area, c < 0 ? 0 : c});
    }
    // Sorting makes the order of the added pairs independent of the order in which the areas were
    // recorded, and puts the lower area number first in each pair.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.area != b.area ? a.area < b.area : a.cell < b.cell; });
    BotNaviRoute route;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!navi->route(&route, list[i].cell, list[j].cell) || route.cells.empty()) continue;
            const BotNaviAreaPair p{uint8_t(list[i].area), uint8_t(list[j].area)};
            g->pairs.push_back(p);
            // The links were built before: a pair without its link could never be used.
            g->links.push_back({p.a, p.b, 0, 0, 0});
        }
}

// Has to run again whenever platforms have moved, since next-hop searches read the stored link
// states and do not work them out themselves.
void area_graph_update(BotNaviAreaGraph* g) {
    if (!g) return;
    for (BotNaviAreaLink& l : g->links) evaluate(g, l);
}

// Direction does not matter, and the first matching link answers. An unknown pair reads as
// unusable.
BotNaviLinkState area_graph_link_state(const BotNaviAreaGraph* g, int a, int b) {
    if (g)
        for (const BotNaviAreaLink& l : g->links)
            if ((l.a == a && l.b == b) || (l.a == b && l.b == a)) return {l.usable, l.cost};
    return {0, 0};
}

bool area_graph_present(const BotNaviSet* set) { return set && set->area_graph && !set->area_graph->pairs.empty(); }

bool area_graph_cells_differ(const BotNaviAreaGraph* g, int a, int b) {
    if (!g || g->pairs.empty() || !cell_ok(g, a) || !cell_ok(g, b)) return false;
    return g->cells[a].platform != g->cells[b].platform;
}

// Tries every area on the mover's platform against every area on the destination's platform, lists
// the simple area paths between them breadth first, and picks one by link cost, length and ground
// cost. Returns the cell to head for in the path's first area together with the second area; cell
// -1 means no hop, while {0, 0} means the set has no pairs. The ground searches overwrite navi's
// previous search state.
BotNaviHop area_graph_next_hop(const BotNaviSet* set, int to, BotNavi* navi, int from) {
    if (!area_graph_present(set)) return {0, 0};
    const BotNaviAreaGraph* g = set->area_graph;
    if (!cell_ok(g, to) || !cell_ok(g, from)) return {-1, 0};
    const std::vector<int> xs = areas_of(g, g->cells[from].platform), ys = areas_of(g, g->cells[to].platform);
    std::vector<int> chosen;
    float chosen_cost = 0, ground_best = 0;
    bool logged = false;
    for (int x : xs)
        for (int y : ys) {
            std::vector<int> cand;
            float cand_cost = 0;
            size_t shortest = std::numeric_limits<size_t>::max();
            std::deque<std::vector<int>> queue{{x}};
            size_t examined = 0;
            while (!queue.empty()) {
                std::vector<int> p = std::move(queue.front());
                queue.pop_front();
                if (p.size() > shortest) continue;
                // The count starts anew for each pair of end areas, and a candidate found before
                // the cut is still used. The notice is logged once per call.
                if (++examined > kMaxPaths) {
                    if (!logged) log_print(LOG_SEV_NOTICE, "navi: area paths cut at %zu\n", kMaxPaths);
                    logged = true;
                    break;
                }
                if (p.back() == y) {
                    // The queue grows by path length, so the first arrival is a shortest one and
                    // longer paths are dropped. The length is noted before the link is checked, so
                    // an unusable link still sets the limit.
                    shortest = std::min(shortest, p.size());
                    if (p.size() < 2) continue;
                    const int32_t c0 = first_cell(g, p[0]), c1 = first_cell(g, p[1]);
                    // When the first two areas share a platform, the first real crossing is the
                    // next link. For the path 1, 2, 5 with 1 and 2 on the ground and 5 on a
                    // platform, the link judged is 2 to 5. A two-area path on one platform has no
                    // crossing and is skipped.
                    const bool same = c0 >= 0 && c1 >= 0 && g->cells[c0].platform == g->cells[c1].platform;
                    if (same && p.size() < 3) continue;
                    const int ha = same ? p[1] : p[0], hb = same ? p[2] : p[1];
                    const BotNaviLinkState s = area_graph_link_state(g, ha, hb);
                    if (!s.usable) continue;
                    if (cand.empty() || s.cost < cand_cost) {
                        cand = p;
                        cand_cost = s.cost;
                    }
                    continue;
                }
                if (p.size() >= shortest) continue;
                for (const BotNaviAreaPair& e : g->pairs) {
                    int next = -1;
                    if (e.a == p.back()) next = e.b;
                    else if (e.b == p.back()) next = e.a;
                    // An area may not occur twice in a path, which keeps cycles in the pairs from
                    // running for ever.
                    if (next < 0 || std::find(p.begin(), p.end(), next) != p.end()) continue;
                    std::vector<int> q = p;
                    q.push_back(next);
                    queue.push_back(std::move(q));
                }
            }
            if (cand.empty()) continue;
            const bool better = chosen.empty() || cand_cost < chosen_cost || (cand_cost == chosen_cost && cand.size() < chosen.size());
            if (!better) continue;
            // Ground cost from the mover's cell to the hop's first area.
            const int32_t start = first_cell(g, cand[0]);
            float ground = 0;
            bool reach = true;
            if (start != from) {
                BotNaviRoute r;
                reach = start >= 0 && navi && navi->route(&r, from, start) && !r.cells.empty();
                // The route search runs backward from the goal, so the cost of the whole walk is
                // read at the mover's own cell.
                if (reach) ground = navi->cell_g(from) + navi->cell_h(from);
            }
            // A better link replaces the choice only if the walk to it is no longer. With a choice
            // of link cost 1 and ground 50, a link of cost 0.5 at ground 80 is refused, and at
            // ground 50 it is taken.
            if (reach && (chosen.empty() || ground <= ground_best)) {
                chosen = cand;
                chosen_cost = cand_cost;
                ground_best = ground;
            }
        }
    if (chosen.size() < 2) return {-1, 0};
    float f[3];
    area_cell_position(g->cells[from], f);
    // Two steps: the cell of the next area nearest to the mover, then the cell of the first area
    // nearest to that one. The mover is sent to the second, which lies on its own side of the
    // crossing.
    const int32_t m1 = nearest_in(g, chosen[1], f);
    if (m1 < 0) return {-1, 0};
    float p1[3];
    area_cell_position(g->cells[m1], p1);
    const int32_t m0 = nearest_in(g, chosen[0], p1);
    if (m0 < 0) return {-1, 0};
    return {m0, chosen[1]};
}

// Finds the point to step to when the mover's cell is next to the given area. point_out is written
// only on success.
bool NaviObject::area_exit(int32_t cell, int area, float point_out[3]) {
    if (!mesh || !valid(cell) || !area_graph_present(set)) return false;
    const BotNaviAreaGraph* g = set->area_graph;
    if (!area_ok(g, area) || g->area_cells[size_t(area)].empty()) return false;
    float p[3];
    area_cell_position(*cells[size_t(cell)].data, p);
    const std::vector<int32_t>& list = g->area_cells[size_t(area)];
    float o[3];
    // The first cell's displacement is applied to the whole area, which relies on an area riding a
    // single platform.
    area_cell_offset(g->cells[list[0]], o);
    int32_t m = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int32_t c : list) {
        const float q[3] = {g->cells[c].centre[0] + o[0], g->cells[c].centre[1] + o[1], g->cells[c].centre[2] + o[2]};
        const float d = dist2(p, q);
        if (d < best) {
            best = d;
            m = c;
        }
    }
    if (m < 0) return false;
    const BotNaviCellData& mc = g->cells[m];
    const BotNaviCellData& cc = *cells[size_t(cell)].data;
    float mp[3];
    area_cell_position(mc, mp);
    // The cells count as adjacent when their centres, or any of the nine pairs of edge midpoints,
    // are less than 10 units apart with both platforms' displacements added.
    bool close = dist2(p, mp) < 100.0f;
    float co[3], mo[3];
    area_cell_offset(cc, co);
    area_cell_offset(mc, mo);
    for (int i = 0; i < 3 && !close; ++i)
        for (int j = 0; j < 3 && !close; ++j) {
            const float a[3] = {cc.edge_mid[i][0] + co[0], cc.edge_mid[i][1] + co[1], cc.edge_mid[i][2] + co[2]};
            const float b[3] = {mc.edge_mid[j][0] + mo[0], mc.edge_mid[j][1] + mo[1], mc.edge_mid[j][2] + mo[2]};
            close = dist2(a, b) < 100.0f;
        }
    if (!close) return false;
    for (int i = 0; i < 3; ++i) point_out[i] = mc.centre[i] + o[i];
    return true;
}

void area_graph_stage_setup(BotNaviSet* set) {
    if (!set || set->kind != NAVI_KIND_MESH || !set->area_graph || set->area_graph->staged) return;
    // Leaves staged unset, so a later call can still do the work once the cell array is complete.
    if (set->cells.size() != size_t(set->cell_count)) return;
    BotNaviAreaGraph* g = set->area_graph;
    g->staged = 1;
    const bool pairs = !g->pairs.empty();
    for (BotNaviCellData& d : set->cells) {
        // Without pairs no platform matters, so the query under each cell is saved. The platform
        // must be stored before the area is recorded, as the record copies it.
        d.platform = pairs ? navi_platform_under(d.centre) : -1;
        if (d.area != 0) area_graph_add_platform_area(d, g);
    }
    area_graph_build_cells(g);
    area_graph_build_links(g);
    // A temporary object serves the ground searches only; it has to go through setup() before it
    // can search.
    BotNavi* n = bot_navi_create(NAVI_KIND_MESH);
    n->setup(set);
    area_graph_link_static_areas(g, n);
    n->release();
    delete n;
}

bool bot_path_ready(const BotNaviSet* set) {
    // The table includes an entry for area 0, so a size above 1 means that some pair names an area
    // of 1 or higher and that the area cells have been built.
    return area_graph_present(set) && set->area_graph->area_cells.size() > 1;
}

bool bot_path_search(const BotNaviSet* set, BotNavi* navi, int32_t from, int32_t to, int32_t* cell_out, uint8_t* area_out) {
    if (!bot_path_ready(set) || !navi || !area_graph_cells_differ(set->area_graph, from, to)) return false;
    // The destination comes before the mover's cell in this call, the reverse of this function's
    // own order. True only means that the question was accepted: the cell can still be -1 when no
    // hop was found, so callers check it.
    const BotNaviHop hop = area_graph_next_hop(set, to, navi, from);
    if (cell_out) *cell_out = hop.cell;
    if (area_out) *area_out = uint8_t(hop.area);
    return true;
}
