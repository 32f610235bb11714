// The navigation object's life cycle and its cells' rules: passability of mesh cells by
// their crossing bits, crossing costs and estimates.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bot/navi/navi_area.h"
#include "bot/navi/navi_internal.h"

namespace {

// Straight-line length, square root included, since the result goes into costs and estimates that
// are added together.
float dist3(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Each of the six crossing bits stands for one directed crossing of a triangle: it sits once in
// this table and once in kLeaveBits. Bit 0 enters by slot 0 and leaves by slot 1; bit 3 enters by
// slot 1 and leaves by slot 0, which is why kReverse pairs 0 with 3. The three tables must change
// together.
constexpr uint32_t kEnterBits[3] = {1u << 0 | 1u << 5, 1u << 1 | 1u << 3, 1u << 2 | 1u << 4};
constexpr uint32_t kLeaveBits[3] = {1u << 2 | 1u << 3, 1u << 0 | 1u << 4, 1u << 1 | 1u << 5};
constexpr int kReverse[6] = {3, 4, 5, 0, 1, 2};

// The crossing bits a mesh cell offers this object, or -1 for "always", -2 for "never".
int64_t crossing_bits(const NaviObject& n, const BotNaviCell& c) {
    // The order of the tests matters: closed cells and linked cells refuse even an object with
    // NAVI_ANY_CROSSING. The 64-bit result keeps both negative answers apart from every 32-bit
    // mask.
    const uint32_t f = c.data->flags;
    if (f & NAVI_CELL_CLOSED) return -2;
    if (c.data->linked_id[1] != -1 && !(n.flags & NAVI_LINKED_USABLE)) return -2;
    if ((f & NAVI_CELL_CROSSINGS) == 0 || (n.flags & NAVI_ANY_CROSSING)) return -1;
    uint32_t d = f;
    if (f & NAVI_CELL_ONE_WAY) {
        if (!(f & NAVI_CELL_ONE_WAY_SIDE)) {
            if (n.flags & NAVI_SIDE) return -1;
            // Only the lowest set crossing bit is turned round for an object on the other side.
            // With bit 0 alone set, the mask 1 becomes 8 (bit 3).
            for (int b = 0; b < 6; ++b)
                if (f & (1u << b)) {
                    d = (d & ~(1u << b)) | (1u << kReverse[b]);
                    break;
                }
        } else if (!(n.flags & NAVI_SIDE)) {
            return -2;
        }
    }
    // Tested after the one-way rule, so a connector on the wrong side has already been refused.
    if (f & NAVI_CELL_CONNECTOR) return -1;
    return int64_t(d & NAVI_CELL_CROSSINGS);
}

// A slot outside 0 to 2 passes when the cell is unrestricted and fails when it has a crossing
// mask.
bool passes(const NaviObject& n, const BotNaviCell& c, int k, const uint32_t (&table)[3]) {
    if (!n.mesh) return true;
    const int64_t bits = crossing_bits(n, c);
    if (bits == -2) return false;
    if (bits == -1) return true;
    return k >= 0 && k < 3 && (uint32_t(bits) & table[k]) != 0;
}

}  // namespace

// The caller owns the object and deletes it through the base class.
BotNavi* bot_navi_create(int kind) { return new NaviObject(kind == NAVI_KIND_MESH); }

bool NaviObject::can_enter(const BotNaviCell& c, int k) const { return passes(*this, c, k, kEnterBits); }
// Gives the same answers as can_enter for slots 0 to 31. A mask of 33 (bits 0 and 5) yields 1,
// since both bits enter by slot 0.
uint32_t NaviObject::enter_slots(const BotNaviCell& c) const {
    if (!mesh) return ~0u;
    const int64_t bits = crossing_bits(*this, c);
    if (bits == -2) return 0u;
    if (bits == -1) return ~0u;
    uint32_t slots = 0;
    for (int k = 0; k < 3; ++k)
        if (uint32_t(bits) & kEnterBits[k]) slots |= 1u << k;
    return slots;
}
bool NaviObject::can_leave(const BotNaviCell& c, int k) const { return passes(*this, c, k, kLeaveBits); }

float NaviObject::crossing_cost(const BotNaviCell& c, int i) const {
    // The mesh table is indexed by the slot difference, not by the two edges' own midpoints.
    const int at = mesh ? std::abs(i - c.edge) : i;
    // An index outside the cell's run costs 0 instead of reading into the next cell's part of the
    // shared table.
    return at >= 0 && at < int(c.cross.size()) ? c.cross[size_t(at)] : 0.0f;
}

// Needs target set beforehand. Only the circle kind adds the cell's penalty and extra here; the
// mesh estimate is the plain distance.
void NaviObject::estimate(BotNaviCell& c) const {
    const float d = dist3(c.data->centre, target);
    c.h = mesh ? d : d + c.extra + c.penalty;
}

void NaviObject::setup(const BotNaviSet* s) {
    const int32_t n = s ? s->cell_count : 0;
    // A bot builds its cells again at every start on the set it had: the neighbour and
    // crossing tables come from the set alone, so they stay; the search state starts afresh.
    if (n > 0 && s == set && s->serial != 0 && s->serial == built_serial && cells.size() == size_t(n)) {
        open.clear();
        weighted.clear();
        scratch.assign(size_t(n), 0);
        for (BotNaviCell& c : cells) {
            // A default cell clears the stamp, costs, open mark and heap position, which reset()
            // leaves alone.
            BotNaviCell fresh;
            fresh.index = c.index;
            fresh.data = c.data;
            fresh.nb = c.nb;
            fresh.cross = c.cross;
            c = std::move(fresh);
        }
        reset();
        return;
    }
    release();
    built_serial = 0;
    if (n <= 0) {
        set = nullptr;
        cell_count = 0;
        return;
    }
    set = s;
    cell_count = n;
    built_serial = s->serial;
    cells.assign(size_t(n), BotNaviCell{});
    scratch.assign(size_t(n), 0);
    size_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += s->links[size_t(i)].neighbours.size();
    // Sized once, before any cell takes its pointer: growing the table later would leave the runs
    // dangling. Two cells with three links each need six entries, and the second run starts at 3.
    cross_table.assign(total, 0.0f);
    size_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        BotNaviCell& c = cells[size_t(i)];
        const std::vector<int32_t>& links = s->links[size_t(i)].neighbours;
        c.index = i;
        // The cells point into the set's own cells and links, so the set must stay alive and
        // unmoved while this object uses it.
        c.data = &s->cells[size_t(i)];
        c.nb = {links.data(), links.size()};
        float* cross = cross_table.data() + at;
        c.cross = {cross, links.size()};
        at += links.size();
        for (size_t k = 0; k < c.nb.size(); ++k) {
            if (mesh) {
                // Slot k holds the distance from edge midpoint k to the next one, and slot 2 wraps
                // round to midpoint 0. Entries without a value of their own stay 0.
                const size_t k2 = (k + 1) % 3;
                if (k < 3) cross[k] = dist3(c.data->edge_mid[k], c.data->edge_mid[k2]);
            } else if (c.nb[k] >= 0) {
                cross[k] = dist3(c.data->centre, s->cells[size_t(c.nb[k])].centre);
            }
        }
    }
    reset();
}

// Also clears flags, so a caller sets its NAVI_ flags after setup() or reset(). The cells' stamps,
// g and h are kept.
void NaviObject::reset() {
    state = 0;
    work_count = 0;
    std::memset(work, 0, sizeof work);
    route_weight = 1.0f;
    danger_scale = 1.0f;
    decay_step = 0;
    flags = 0;
    for (BotNaviCell& c : cells) {
        c.penalty = 0;
        c.extra = 0;
        c.weighted = 0;
    }
    weighted.clear();
}

void NaviObject::update(int32_t elapsed) {
    decay_step = elapsed;
    size_t kept = 0;
    for (const int32_t i : weighted) {
        BotNaviCell& c = cells[size_t(i)];
        if (c.penalty > 0) {
            // The mesh kind loses 1 per call whatever the elapsed step; the circle kind loses the
            // step. A penalty of 5 takes five mesh calls, or three circle calls with a step of 2.
            c.penalty -= mesh ? 1.0f : float(decay_step);
            if (c.penalty < 0) c.penalty = 0;
        }
        if (c.penalty <= 0) {
            c.weighted = 0;
            continue;
        }
        // Compacts the list in place: kept never runs ahead of the reading position, so no unread
        // entry is overwritten.
        weighted[kept++] = i;
    }
    weighted.resize(kept);
}

void NaviObject::release() {
    cells.clear();
    cells.shrink_to_fit();
    cross_table.clear();
    scratch.clear();
    open.clear();
    weighted.clear();
    cell_count = 0;
    set = nullptr;
}

void NaviObject::set_cell_weight(int32_t cell, float weight) {
    if (!valid(cell)) return;
    BotNaviCell& c = cells[size_t(cell)];
    c.penalty = weight;
    // The mark keeps a cell in the list once; a second entry would make its penalty decay twice
    // per update.
    if (!c.weighted) {
        c.weighted = 1;
        weighted.push_back(cell);
    }
}
float NaviObject::get_cell_weight(int32_t cell) { return valid(cell) ? cells[size_t(cell)].penalty : 0.0f; }

// The returned pointer refers to the set's data and lives as long as the set. For an invalid cell
// copy_out is left untouched.
const BotNaviCellData* NaviObject::cell_data(int32_t cell, BotNaviCellData* copy_out) {
    if (!valid(cell)) return nullptr;
    const BotNaviCellData* d = cells[size_t(cell)].data;
    if (copy_out) *copy_out = *d;
    return d;
}

float NaviObject::cell_g(int32_t cell) const { return valid(cell) ? cells[size_t(cell)].g : 0.0f; }
float NaviObject::cell_h(int32_t cell) const { return valid(cell) ? cells[size_t(cell)].h : 0.0f; }
float NaviObject::cell_safety(int32_t cell) const { return valid(cell) ? cells[size_t(cell)].safety : 0.0f; }

void NaviObject::platform_offset(float out[3], int32_t cell) {
    out[0] = out[1] = out[2] = 0;
    if (mesh && valid(cell)) area_cell_offset(*cells[size_t(cell)].data, out);
}
