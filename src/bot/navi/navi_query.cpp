// Position queries over a navigation object: which cell holds a point, the cells under a
// point, how far along a route a mover can head in a straight line, the cells around a
// cell and the one least exposed to given threats.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bot/navi/navi_area.h"
#include "bot/navi/navi_internal.h"

namespace {

BotNaviLineBlocked g_line_blocked = nullptr;

float side(const BotNaviCellData& d, int k, float x, float z) {
    return d.edge_normal[k][0] * (x - d.vertex[k][0]) + d.edge_normal[k][1] * (z - d.vertex[k][2]);
}

bool contains_xz(const BotNaviCellData& d, float x, float z) {
    return side(d, 0, x, z) >= 0 && side(d, 1, x, z) >= 0 && side(d, 2, x, z) >= 0;
}

float dist2(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Candidate cells of a position: its grid square, else the 3 x 3 block around it, else all.
// `near` (at most 150, no mask): of all, only those whose centre may lie within it across,
// in id order (the caller passes over every other cell anyway).
void candidates(const NaviObject& n, float x, float z, uint32_t mask, std::vector<int32_t>& out, float near = -1.0f) {
    out.clear();
    const BotNaviSet& s = *n.set;
    auto keep = [&](int32_t id) {
        if (mask == 0 || (s.cells[size_t(id)].flags & mask)) out.push_back(id);
    };
    auto all = [&] {
        if (mask == 0 && near >= 0.0f && bot_navi_cells_near_centre(s, x, z, near, out)) return;
        for (int32_t id = 0; id < s.cell_count; ++id) keep(id);
    };
    const int32_t sq = bot_navi_grid_square(s, x, z);
    if (sq < 0) return all();
    if (!s.grid[size_t(sq)].empty()) {
        for (int32_t id : s.grid[size_t(sq)]) keep(id);
        return;
    }
    const int ix = sq % s.grid_x_count, iz = sq / s.grid_x_count;
    bool any = false;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            const int jx = ix + dx, jz = iz + dz;
            if (jx < 0 || jz < 0 || jx >= s.grid_x_count || jz >= s.grid_z_count) continue;
            for (int32_t id : s.grid[size_t(jz) * size_t(s.grid_x_count) + size_t(jx)]) {
                keep(id);
                any = true;
            }
        }
    if (!any) all();
}

}  // namespace

void bot_navi_set_line_query(BotNaviLineBlocked query) { g_line_blocked = query; }

bool NaviObject::locate(const float point[3], uint32_t mask, int32_t* cell_out) {
    int32_t best = 0;
    bool found = false;
    if (cells.empty() || !point || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
        if (cell_out) *cell_out = 0;
        return false;
    }
    float p[3] = {point[0], point[1], point[2]};
    if (mesh) {
        if (area_graph_present(set)) {   // into the frame of the platform under the point
            const int32_t id = navi_platform_under(p);
            float d[3];
            if (id >= 0 && navi_platform_displacement(id, d))
                for (int i = 0; i < 3; ++i) p[i] -= d[i];
        }
        // Without a mask a cell whose centre is more than 100 across from the point is passed
        // over: far from every cell's grid square, only the cells near it by centre are walked.
        auto passed_over = [&](const BotNaviCellData& d) {
            if (mask != 0) return false;
            if (d.flags & (NAVI_CELL_ONE_WAY_SIDE | NAVI_CELL_CLOSED)) return true;
            const float hx = d.centre[0] - p[0], hz = d.centre[2] - p[2];
            return hx * hx + hz * hz > 100.0f * 100.0f || d.centre[1] - p[1] > 4.0f;
        };
        auto holds = [&](const BotNaviCellData& d) { return contains_xz(d, p[0], p[2]) && std::fabs(p[1] - d.centre[1]) <= 4.0f; };
        auto nearness = [&](const BotNaviCellData& d) {
            float m = std::numeric_limits<float>::infinity();
            for (int k = 0; k < 3; ++k) m = std::min({m, dist2(p, d.vertex[k]), dist2(p, d.edge_mid[k])});
            return m;
        };
        float best_d = std::numeric_limits<float>::infinity();
        // The first cell of the square holding the point is among the square's few cells near
        // it; only when none holds it is the whole square walked for the nearest.
        const int32_t square = bot_navi_grid_square(*set, p[0], p[2]);
        const std::vector<int32_t>* near = bot_navi_fine_cells(*set, square, p[0], p[2]);
        if (near) {
            for (int32_t id : *near) {
                const BotNaviCellData& d = set->cells[size_t(id)];
                if ((mask != 0 && !(d.flags & mask)) || passed_over(d)) continue;
                if (holds(d)) {
                    if (cell_out) *cell_out = id;
                    return true;
                }
            }
            // None holds it, and those cells are the square's that could: the walk below takes
            // the nearest, which they (close by) most likely give. Their nearest first bounds
            // the walk from the start; ties still go to the lowest id, as in id order.
            for (int32_t id : *near) {
                const BotNaviCellData& d = set->cells[size_t(id)];
                if ((mask != 0 && !(d.flags & mask)) || passed_over(d)) continue;
                const float m = nearness(d);
                if (m < best_d || (m == best_d && id < best)) best_d = m, best = id;
            }
        }
        // With the near cells walked the candidates are the square's cells with the mask (a
        // divided square has cells): walked in place, not copied.
        const std::vector<int32_t>* walk = &candidate_scratch;
        if (near) walk = &set->grid[size_t(square)];
        else candidates(*this, p[0], p[2], mask, candidate_scratch, mask == 0 ? 100.0f : -1.0f);
        // A cell whose centre is farther than its reach plus the best distance so far has no
        // nearer point: its six distances are not taken (the margins are far above rounding).
        const bool bounded = set->cell_reach.size() == size_t(set->cell_count);
        auto prune_of = [](float m) {
            const double b = std::sqrt(double(m)) * 1.001 + 0.01;
            return b * b;
        };
        double prune2 = best_d < std::numeric_limits<float>::infinity() ? prune_of(best_d) : std::numeric_limits<double>::infinity();
        for (int32_t id : *walk) {
            const BotNaviCellData& d = set->cells[size_t(id)];
            if ((mask != 0 && !(d.flags & mask)) || passed_over(d)) continue;
            // With the near cells walked, no candidate holds the point (they are the square's
            // candidates, and the near ones every cell of them that could).
            if (!near && holds(d)) {
                best = id;
                found = true;
                break;
            }
            if (bounded) {
                const double dx = double(p[0]) - d.centre[0], dy = double(p[1]) - d.centre[1], dz = double(p[2]) - d.centre[2];
                const double r = double(set->cell_reach[size_t(id)]);
                if (dx * dx + dy * dy + dz * dz > prune2 + r * (2.0 * std::sqrt(prune2) + r)) continue;
            }
            const float m = nearness(d);
            if (m < best_d || (m == best_d && id < best)) {
                best_d = m;
                best = id;
                prune2 = prune_of(m);
            }
        }
    } else {
        float best_l = std::numeric_limits<float>::infinity();
        for (int32_t id = 0; id < cell_count; ++id) {
            const BotNaviCellData& d = set->cells[size_t(id)];
            if (mask != 0 && !(d.flags & mask)) continue;
            if (d.flags & NAVI_CELL_CLOSED) continue;
            const float l = dist2(p, d.centre) - d.second[0] * d.second[0];
            if (!(l < best_l)) continue;
            if (mask == 0) {
                if (d.centre[1] - p[1] > 4.0f) continue;
                if (g_line_blocked) {
                    const float a[3] = {d.centre[0], d.centre[1] + 4, d.centre[2]};
                    float dir[3] = {p[0] - d.centre[0], p[1] - d.centre[1], p[2] - d.centre[2]};
                    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                    if (len > 0)
                        for (float& v : dir) v /= len;
                    const float b[3] = {p[0] + dir[0], p[1] + 4 + dir[1], p[2] + dir[2]};
                    if (g_line_blocked(a, b)) continue;
                }
            }
            if (l < 0) {
                best = id;
                found = true;
                break;
            }
            best_l = l;
            best = id;
        }
    }
    if (cell_out) *cell_out = best;
    return found;
}

void NaviObject::cells_at(const float point[3], std::vector<int32_t>& list) {
    if (!mesh || cells.empty() || !point || !std::isfinite(point[0]) || !std::isfinite(point[2])) return;
    candidates(*this, point[0], point[2], 0, candidate_scratch);
    for (int32_t id : candidate_scratch)
        if (contains_xz(set->cells[size_t(id)], point[0], point[2])) list.push_back(id);
}

int32_t NaviObject::smooth(const BotNaviRoute& route, const float point[3], int32_t start, const float final_target[3]) {
    const int32_t n = route.count();
    if (!mesh || n == 0 || start < 0 || start >= n - 1) return start;
    for (int32_t id : route.cells)
        if (!valid(id)) return start;
    float off[3];
    platform_offset(off, route.cells[size_t(start)]);
    const float s[2] = {point[0] - off[0], point[2] - off[2]};
    int32_t last = start;
    for (int32_t i = start;; ++i) {
        float t[2];
        if (i + 1 == n) {
            t[0] = final_target[0];
            t[1] = final_target[2];
        } else {
            const BotNaviCell& c = cells[size_t(route.cells[size_t(i)])];
            const BotNaviCellData& next = *cells[size_t(route.cells[size_t(i) + 1])].data;
            const int e = c.edge >= 0 && c.edge < 3 ? c.edge : 0;
            t[0] = c.data->edge_mid[e][0];
            t[1] = c.data->edge_mid[e][2];
            float dx = next.centre[0] - t[0], dz = next.centre[2] - t[1];
            const float len = std::sqrt(dx * dx + dz * dz);
            if (len > 0) {
                t[0] += dx / len * 0.01f;
                t[1] += dz / len * 0.01f;
            }
        }
        // Walk S -> T through the mesh from the route's start cell.
        int32_t w = route.cells[size_t(start)];
        bool reached = false;
        for (int32_t steps = 0; steps <= cell_count; ++steps) {
            const BotNaviCell& wc = cells[size_t(w)];
            const BotNaviCellData& d = *wc.data;
            // T against the cell's three edges, once for the inside test and the crossing.
            const bool t_in[3] = {side(d, 0, t[0], t[1]) > 0.00001f, side(d, 1, t[0], t[1]) > 0.00001f,
                                  side(d, 2, t[0], t[1]) > 0.00001f};
            if (t_in[0] && t_in[1] && t_in[2]) {
                reached = true;
                break;
            }
            int32_t into = -1;
            for (int k = 0; k < 3 && into < 0; ++k) {
                if (t_in[k]) continue;   // T is not outside this edge
                if (side(d, k, s[0], s[1]) < -0.00001f) continue;  // S is clearly outside it
                const float a0[2] = {d.vertex[k][0], d.vertex[k][2]};
                const float a1[2] = {d.vertex[(k + 1) % 3][0], d.vertex[(k + 1) % 3][2]};
                const int cls = segment_classify(a0, a1, s, t);
                if (cls != 2 && cls != 3) continue;
                const int32_t m = k < int(wc.nb.size()) ? wc.nb[size_t(k)] : -1;
                if (m < 0) break;
                const BotNaviCell& mc = cells[size_t(m)];
                int back = -1;
                for (size_t j = 0; j < mc.nb.size(); ++j)
                    if (mc.nb[j] == w) {
                        back = int(j);
                        break;
                    }
                const bool ok = back >= 0 && can_enter(mc, back) && can_leave(wc, k) && d.cost < 500.0f && !d.marker_a &&
                                !d.marker_b && d.linked_id[1] == -1 &&
                                ((flags & NAVI_STRAIGHT_NO_PENALTY) ||
                                 (mc.penalty <= 0 && ((flags & NAVI_NO_COSTLY_CHARGE) || !(mc.data->flags & NAVI_CELL_COSTLY))));
                if (!ok) break;
                into = m;
            }
            if (into < 0) break;
            w = into;
        }
        if (!reached) return last;
        if (i + 1 == n) return n;
        last = i;
    }
}

void NaviObject::flood(int32_t origin, float radius, int32_t from) {
    if (!mesh || !valid(origin) || work_count > NAVI_WORK_LIST - 2) return;
    const int32_t stamp = stamp_counter;
    const float* oc = cells[size_t(origin)].data->centre;
    auto append = [&](int32_t id) {
        if (work_count > NAVI_WORK_LIST - 2) return false;
        work[work_count++] = id;
        return true;
    };
    if (from >= 0) {
        if (!valid(from)) return;
        BotNaviCell& f = cells[size_t(from)];
        if (f.stamp == stamp) return;
        f.stamp = stamp;
        for (int32_t id : f.nb) {
            if (id < 0 || cells[size_t(id)].stamp == stamp) continue;
            if (std::sqrt(dist2(cells[size_t(id)].data->centre, oc)) >= radius) continue;
            if (!append(id)) return;
        }
        return;
    }
    BotNaviCell& o = cells[size_t(origin)];
    if (o.stamp == stamp) return;
    o.stamp = stamp;
    if (!append(origin)) return;
    for (int32_t id : o.nb)
        if (id >= 0 && !append(id)) return;
    int32_t begin = 1;   // the origin's neighbours are the first pass
    for (;;) {
        const int32_t end = work_count;
        if (begin >= end) return;
        for (int32_t i = begin; i < end; ++i) flood(origin, radius, work[i]);
        if (work_count == end || work_count > NAVI_WORK_LIST - 2) return;
        begin = end;
    }
}

int32_t NaviObject::find_safe_cell(int32_t cell, float radius, const float (*threats)[3], int count) {
    if (!mesh || !valid(cell)) return -1;
    ++stamp_counter;
    work_count = 0;
    flood(cell, radius, -1);
    constexpr float kTwoPi = 6.28318530718f, kQuarter = 4.0f / 3.14159265359f;
    int32_t winner = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int32_t w = 0; w < work_count; ++w) {
        BotNaviCell& c = cells[size_t(work[w])];
        const BotNaviCellData& d = *c.data;
        if (threats && count > 0) {
            float sum = 0, elevation = 0, yaw = 0;
            for (int t = 0; t < count; ++t) {
                const float dv[3] = {threats[t][0] - d.centre[0], threats[t][1] - d.centre[1] - 3, threats[t][2] - d.centre[2]};
                const float o = (dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]) * 1.5625e-6f;
                if (!(std::fabs(dv[0]) < 0.00001f && std::fabs(dv[1]) < 0.00001f && std::fabs(dv[2]) < 0.00001f)) {
                    elevation = std::atan2(dv[1], std::sqrt(dv[0] * dv[0] + dv[2] * dv[2]));
                    yaw = std::atan2(-dv[0], -dv[2]);
                    if (yaw < 0) yaw += kTwoPi;
                    if (yaw >= kTwoPi) yaw -= kTwoPi;
                }
                const int elev_index = int(elevation * kQuarter + 0.5f);
                const int yaw_index = int(yaw * kQuarter + 0.5f) % 8;
                const int sector = std::clamp(yaw_index * 5 + elev_index + 2, 0, 39);
                const float v = d.danger_table[sector];
                sum += v > o ? 1.0f : v;
            }
            if (c.penalty > 0) sum += c.penalty;
            if (sum < best) {
                best = sum;
                winner = c.index;
            }
            c.safety = std::clamp(1.0f - d.danger - sum / float(count), 0.0f, 1.0f);
        } else {
            if (d.danger < 1.0f && d.danger < best) {
                best = d.danger;
                winner = c.index;
            }
            c.safety = d.danger > 1.0f ? 0.0f : 1.0f - d.danger;
        }
    }
    return winner;
}
