// The route search: an A* search run backwards from the goal cell over a binary heap of
// cells. Each cell keeps its heap position so that a lowered cost moves its entry at once.
#include <algorithm>
#include <cmath>

#include "bot/navi/navi_internal.h"

namespace {

bool g_scan = false;

// Entry and heap_pos change together here, so a cell's heap_pos is the index of its entry. A move
// that went around this would make route_open_update change another cell's key.
void place(NaviObject& g, size_t at, const NaviOpenEntry& e) {
    g.open[at] = e;
    g.cells[size_t(e.cell)].heap_pos = int32_t(at);
}

// The moving entry is held aside while greater parents come down into the gap. The final place
// runs even when nothing moved, which is what gives a newly pushed cell its heap_pos.
void sift_up(NaviObject& g, size_t at) {
    const NaviOpenEntry e = g.open[at];
    while (at > 0) {
        const size_t parent = (at - 1) / 2;
        if (!(e.key < g.open[parent].key)) break;
        place(g, at, g.open[parent]);
        at = parent;
    }
    place(g, at, e);
}

void sift_down(NaviObject& g, size_t at) {
    const size_t n = g.open.size();
    const NaviOpenEntry e = g.open[at];
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= n) break;
        if (child + 1 < n && g.open[child + 1].key < g.open[child].key) ++child;
        if (!(g.open[child].key < e.key)) break;
        place(g, at, g.open[child]);
        at = child;
    }
    place(g, at, e);
}

int32_t slot_of(const BotNaviCell& n, int32_t cell) {
    for (size_t k = 0; k < n.nb.size(); ++k)
        if (n.nb[k] == cell) return int32_t(k);
    return -1;
}

// Whether a mesh cell's flags allow the crossing from edge `in` to edge `out`.
bool allows_crossing(uint32_t flags, int in, int out) {
    // Bit b allows the crossing from kIn[b] to kOut[b]: in by edge 2 and out by edge 1 is bit 4,
    // so 0x10. Leaving by the edge of entry has no bit and gives false.
    static const int kIn[6] = {0, 1, 2, 1, 2, 0}, kOut[6] = {1, 2, 0, 0, 1, 2};
    for (int b = 0; b < 6; ++b)
        if (kIn[b] == in && kOut[b] == out && (flags & (1u << b))) return true;
    return false;
}

void clear_route(BotNaviRoute* out) {
    out->cells.clear();
    out->flags = 0;
    out->first_one_way = -1;
    out->word = 1;
}

}  // namespace

void route_open_use_scan(bool on) { g_scan = on; }

void route_open_reset(NaviObject& g, const float target[3], int32_t stamp) {
    for (int i = 0; i < 3; ++i) g.target[i] = target[i];
    g.search_stamp = stamp;
    for (const NaviOpenEntry& e : g.open) g.cells[size_t(e.cell)].heap_pos = -1;
    g.open.clear();
}

void route_open_push(NaviObject& g, BotNaviCell& c) {
    g.open.push_back({c.index, c.g + c.h});
    sift_up(g, g.open.size() - 1);
}

BotNaviCell* route_open_pop(NaviObject& g) {
    if (g.open.empty()) return nullptr;
    BotNaviCell* top = &g.cells[size_t(g.open[0].cell)];
    top->heap_pos = -1;
    const NaviOpenEntry last = g.open.back();
    g.open.pop_back();
    if (!g.open.empty()) {
        g.open[0] = last;
        sift_down(g, 0);
    }
    return top;
}

void route_open_update(NaviObject& g, BotNaviCell& c) {
    int32_t at = c.heap_pos;
    if (g_scan) {   // the entry found by walking the list, for the benchmark's comparison
        at = -1;
        for (size_t i = 0; i < g.open.size(); ++i)
            if (g.open[i].cell == c.index) {
                at = int32_t(i);
                break;
            }
    }
    if (at < 0 || size_t(at) >= g.open.size()) return;
    g.open[size_t(at)].key = c.g + c.h;
    // Upwards only: route_relax calls this after lowering g, so the key has dropped. A raised key
    // would need sift_down.
    sift_up(g, size_t(at));
}

bool route_expand(NaviObject& g, BotNaviCell& c) {
    if (c.stamp != g.search_stamp) return false;
    c.open = 0;
    // What a mover pays from entering c to the goal. With scale 2, danger 0.5, penalty 3, g 100
    // and the rest 0, a is 104; a crossing cost of 10 offers that neighbour 114.
    float a = g.danger_scale * c.data->danger + c.data->cost + c.extra + c.penalty + c.g;
    // Takes back the 10,000 that the parsers put into a costly mesh cell's cost.
    if ((g.flags & NAVI_NO_COSTLY_CHARGE) && (c.data->flags & NAVI_CELL_COSTLY)) a -= 10000.0f;
    const uint32_t enter = g.enter_slots(c);
    for (size_t i = 0; i < c.nb.size(); ++i) {
        const int32_t id = c.nb[i];
        // The search runs backwards, so the mover would enter c through slot i; route_relax checks
        // that it can leave the neighbour. The mask covers 32 slots, and later ones are asked
        // singly.
        if (id < 0 || !(i < 32 ? (enter >> i) & 1u : g.can_enter(c, int(i)))) continue;
        route_relax(g.cells[size_t(id)], &c, g, a + g.crossing_cost(c, int(i)));
    }
    return true;
}

// Offers n the cost x by way of parent and returns whether it was taken. A closed cell refuses,
// and so does an equal cost. A new cell that is refused stays unstamped, so another parent may
// still reach it.
bool route_relax(BotNaviCell& n, BotNaviCell* parent, NaviObject& g, float x) {
    if (n.stamp == g.search_stamp) {
        if (!n.open) return false;
        if (!(n.g + n.h > n.h + x)) return false;
        n.g = x;
        n.edge = slot_of(n, parent ? parent->index : -1);
        route_open_update(g, n);
        return true;
    }
    if (parent) {
        const int32_t slot = slot_of(n, parent->index);
        // A link that is not returned gives no way back to the parent: not a route.
        if (slot < 0) return false;
        n.edge = slot;
        if (!g.can_leave(n, slot)) return false;
        g.estimate(n);
        n.open = 1;
    } else {
        // The goal is closed at once so that no neighbour can lower it, yet it is still pushed, as
        // the search's first entry.
        n.open = 0;
        n.h = 0;
        n.edge = 0;
        x = 0;
    }
    n.g = x;
    n.stamp = g.search_stamp;
    route_open_push(g, n);
    return true;
}

// Equal ids give true with an empty list, before either id is checked. Otherwise success lists the
// cells from start to goal, both included, and failure leaves the list empty.
bool NaviObject::route(BotNaviRoute* out, int32_t from, int32_t to) {
    if (!out) return false;
    clear_route(out);
    if (from == to) return true;
    if (!valid(from) || !valid(to)) return false;
    search_stamp = ++stamp_counter;
    route_open_reset(*this, cells[size_t(from)].data->centre, search_stamp);
    route_relax(cells[size_t(to)], nullptr, *this, 0);
    bool found = false;
    while (BotNaviCell* c = route_open_pop(*this)) {
        // The search ends when the start is popped, not when it is first reached: until then a
        // cheaper way may still lower it.
        if (c->index == from) {
            found = true;
            break;
        }
        route_expand(*this, *c);
    }
    if (!found) return false;

    // Walk the toward-goal edges; a simple path never holds more cells than the set.
    const int32_t limit = mesh ? std::min(NAVI_ROUTE_MAX_CELLS, cell_count) : cell_count;
    int32_t at = from;
    int marker_state = 0;
    int32_t prev = -1;
    for (;;) {
        if (out->count() >= limit) {
            clear_route(out);
            return false;
        }
        const BotNaviCell& c = cells[size_t(at)];
        out->cells.push_back(at);
        if (mesh) {
            const uint32_t f = c.data->flags;
            if ((f & NAVI_CELL_ONE_WAY) && (flags & NAVI_SIDE)) {
                bool one_way = false;
                if ((f & NAVI_CELL_CROSSINGS) == 0) {
                    one_way = true;
                } else if (prev >= 0) {
                    const int32_t back = slot_of(c, prev);
                    one_way = back >= 0 && allows_crossing(f, back, c.edge);
                }
                if (one_way) {
                    if (!(out->flags & ROUTE_ONE_WAY)) out->first_one_way = out->count() - 1;
                    out->flags |= ROUTE_ONE_WAY;
                }
            }
            // The flag names the marker a route comes to after a connector, or after starting with
            // the other marker. Cells with a, none, then b set ROUTE_MARKER_B; a alone sets
            // nothing. Once a flag is set, later cells are not looked at.
            if (!(out->flags & (ROUTE_MARKER_A | ROUTE_MARKER_B))) {
                const bool a = c.data->marker_a != 0, b = c.data->marker_b != 0;
                switch (marker_state) {
                case 0:
                    if (f & NAVI_CELL_CONNECTOR) marker_state = 1;
                    else if (a) marker_state = 2;
                    else if (b) marker_state = 3;
                    break;
                case 1:
                    if (a) out->flags = (out->flags & ~ROUTE_MARKER_B) | ROUTE_MARKER_A;
                    else if (b) out->flags = (out->flags & ~ROUTE_MARKER_A) | ROUTE_MARKER_B;
                    break;
                case 2:
                    if (b) out->flags |= ROUTE_MARKER_B;
                    break;
                default:
                    if (a) out->flags |= ROUTE_MARKER_A;
                    break;
                }
            }
        }
        if (at == to) break;
        const int32_t next = c.edge >= 0 && size_t(c.edge) < c.nb.size() ? c.nb[size_t(c.edge)] : -1;
        if (next < 0) {
            clear_route(out);
            return false;
        }
        prev = at;
        at = next;
    }
    out->word = mesh ? 1 : 0;
    return true;
}

// t is the place along b and u along a, ends included. Result 2 is a crossing within both, 3
// within a only, 4 within b only, 1 within neither, 0 one common line, 5 parallel. For a
// (0,0)-(2,0) and b (1,-1)-(1,1), t and u are 0.5: 2. With b ending at (1,-0.5), t is 2: 3.
int segment_classify(const float a0[2], const float a1[2], const float b0[2], const float b1[2]) {
    const float d = (b1[0] - b0[0]) * (a1[1] - a0[1]) - (a1[0] - a0[0]) * (b1[1] - b0[1]);
    const float n = (a1[0] - a0[0]) * (b0[1] - a0[1]) - (a1[1] - a0[1]) * (b0[0] - a0[0]);
    if (std::fabs(d) < 1e-5f) return std::fabs(n) < 1e-5f ? 0 : 5;
    const float t = n / d;
    const float u = ((b1[0] - b0[0]) * (b0[1] - a0[1]) - (b1[1] - b0[1]) * (b0[0] - a0[0])) / d;
    const bool t_in = t >= 0 && t <= 1, u_in = u >= 0 && u <= 1;
    if (t_in && u_in) return 2;
    if (u_in) return 3;
    if (t_in) return 4;
    return 1;
}
