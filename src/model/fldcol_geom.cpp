// Per-mesh geometry of the field-collision queries, in the mesh's own space: choosing the
// grid cells a query volume touches (box lists, vertical columns, segment walks, the cells
// near a swept sphere) and testing the polygons listed in them. Static cell buffers serve
// every query (main thread only). Degenerate polygons are never tested, so no query
// reports NaN.
#include <algorithm>
#include <cmath>

#include "base/geom.h"
#include "model/fldcol_internal.h"

bool g_fldcol_brute_force = false;

namespace {

constexpr float kParallel = 1e-5f;
constexpr float kInsideTol = -1e-4f;
constexpr float kWalkLimit = 4000.0f;
constexpr float kProbe = 9999.0f;
constexpr int kMaxCells = 255;
constexpr int kMaxSweepCells = 4096;
constexpr int kAllPolys = -2;  // pseudo cell: every polygon of the mesh (brute force)

struct WalkEntry {
    int32_t cell;
    float t;
};

int32_t g_cells[kMaxCells + 1];
WalkEntry g_walk[kMaxCells + 1];
WalkEntry g_sweep[kMaxSweepCells + 1];
uint32_t g_seen[0x10000];  // the sweep that last tested each polygon
uint32_t g_sweep_id = 0;
uint16_t g_all[0x10000];
bool g_all_ready = false;

struct PolyRange {
    const uint16_t* p;
    size_t n;
};

PolyRange all_polys(const FldMesh& m) {
    if (!g_all_ready) {
        for (uint32_t i = 0; i < 0x10000; ++i) g_all[i] = uint16_t(i);
        g_all_ready = true;
    }
    return {g_all, m.polys.size()};
}

inline PolyRange polys_of(const FldMesh& m, int32_t cell) {
    if (cell == kAllPolys) return all_polys(m);
    if (cell < 0 || size_t(cell) + 1 >= m.cell_start.size()) return {nullptr, 0};
    const uint32_t a = m.cell_start[size_t(cell)], b = m.cell_start[size_t(cell) + 1];
    return {m.cell_polys.data() + a, b - a};
}

// A vertical probe's polygons of a cell: only those facing it (FldMesh::up_polys).
struct ProbeRange {
    const FldProbePoly* p;
    size_t n;
};
inline ProbeRange facing_polys(const FldMesh& m, int32_t cell, bool down) {
    const std::vector<uint32_t>& start = down ? m.up_start : m.down_start;
    if (cell < 0 || size_t(cell) + 1 >= start.size()) return {nullptr, 0};
    const uint32_t a = start[size_t(cell)], b = start[size_t(cell) + 1];
    return {(down ? m.up_polys : m.down_polys).data() + a, b - a};
}

float axis(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// floor((c - min) * inv) as an int, far out of range (never UB) for huge or NaN values.
// The floor is the truncation less one below a negative fraction: floor(v) > -1e7 exactly
// when v >= -9999999, and floor(v) > 1e7 when v >= 10000001.
int32_t cell_of(float c, float min, float inv) {
    const float v = (c - min) * inv;
    if (!(v >= -9999999.0f)) return -10000000;
    if (v >= 10000001.0f) return 10000000;
    const int32_t i = int32_t(v);
    return v < float(i) ? i - 1 : i;
}

bool single_cell(const FldMesh& m) { return g_fldcol_brute_force || !m.has_grid || m.total_cells == 1; }
int32_t whole_cell() { return g_fldcol_brute_force ? kAllPolys : 0; }

int32_t cell_index(const FldMesh& m, int ix, int iy, int iz) {
    return (iy * m.cells[2] + iz) * m.cells[0] + ix;
}

// Cells of a box widened by r; returns the count (the list ends with -1).
int box_cells(const FldMesh& m, const Vec3& bmin, const Vec3& bmax, float r) {
    int n = 0;
    if (single_cell(m)) {
        g_cells[n++] = whole_cell();
        g_cells[n] = -1;
        return n;
    }
    // The axes one by one (x, then z, then y: a box beside the grid ends at its first axis).
    int lo[3], hi[3];
    auto span = [&](int k, float a, float b, float mn) {
        lo[k] = cell_of(a - r, mn, m.inv_cell);
        hi[k] = cell_of(b + r, mn, m.inv_cell);
        if (hi[k] < 0 || lo[k] >= m.cells[k]) return false;
        lo[k] = std::max(lo[k], 0);
        hi[k] = std::min(hi[k], m.cells[k] - 1);
        return true;
    };
    if (!span(0, bmin.x, bmax.x, m.grid_min.x) || !span(2, bmin.z, bmax.z, m.grid_min.z) ||
        !span(1, bmin.y, bmax.y, m.grid_min.y)) {
        g_cells[0] = -1;
        return 0;
    }
    // A row of cells along x has consecutive indices.
    const int row = hi[0] - lo[0] + 1;
    for (int y = lo[1]; y <= hi[1]; ++y)
        for (int z = lo[2]; z <= hi[2]; ++z) {
            const int32_t first = cell_index(m, lo[0], y, z);
            for (int x = 0; x < row; ++x) {
                if (n >= kMaxCells) { g_cells[n] = -1; return n; }
                g_cells[n++] = first + x;
            }
        }
    g_cells[n] = -1;
    return n;
}

// Vertical column from a point, downwards (up = false) or upwards: its cells are walked one
// by one from the start cell (most probes end in the first or second), never listed whole.
// `first` is the bottom (top) of the start cell.
struct Column {
    int32_t base = 0;  // the start cell's index; -1: every polygon (brute force)
    int32_t step = 0;  // index change from one cell to the next
    int n = 0;         // cells in the column, at most kMaxCells
    int32_t cell(int i) const { return base < 0 ? kAllPolys : base + i * step; }
};

Column column_of(const FldMesh& m, const Vec3& p, bool up, float& first) {
    Column c;
    if (single_cell(m)) {
        if (g_fldcol_brute_force || !m.has_grid)
            first = up ? p.y + kProbe : p.y - kProbe;
        else
            first = up ? m.grid_max.y : m.grid_min.y;
        c.base = g_fldcol_brute_force ? -1 : 0;
        c.n = 1;
        return c;
    }
    const int ix = cell_of(p.x, m.grid_min.x, m.inv_cell);
    const int iz = cell_of(p.z, m.grid_min.z, m.inv_cell);
    const int iy = cell_of(p.y, m.grid_min.y, m.inv_cell);
    if (ix < 0 || ix >= m.cells[0] || iz < 0 || iz >= m.cells[2]) return c;
    const int32_t layer = m.cells[2] * m.cells[0];
    if (!up) {
        if (iy < 0) return c;
        const int y0 = std::min(iy, m.cells[1] - 1);
        first = m.grid_min.y + float(y0) * m.cell_size;
        c.base = cell_index(m, ix, y0, iz);
        c.step = -layer;
        c.n = std::min(y0 + 1, kMaxCells);
    } else {
        if (iy >= m.cells[1]) return c;
        const int y0 = std::max(iy, 0);
        first = m.grid_min.y + float(y0 + 1) * m.cell_size;
        c.base = cell_index(m, ix, y0, iz);
        c.step = layer;
        c.n = std::min(m.cells[1] - y0, kMaxCells);
    }
    return c;
}

// Whether a..b comes within the mesh's bounding sphere widened by `margin` (a sphere of
// that radius along the segment reaches the mesh only within R + margin of its centre).
bool bound_pretest(const FldMesh& m, const Vec3& a, const Vec3& b, float margin) {
    const float bound = (m.radius + margin) * (m.radius + margin);
    if (point_dist_sq(&a, &m.centre) <= bound || point_dist_sq(&b, &m.centre) <= bound) return true;
    const Vec3 d = vec3_sub(b, a);
    const float len = vec3_dot(d, d);
    if (!(len >= kParallel)) return false;
    const float u = vec3_dot(vec3_sub(m.centre, a), d) / len;
    if (!(u >= 0.0f && u <= 1.0f)) return false;
    const Vec3 c = vec3_add(a, vec3_scale(d, u));
    return point_dist_sq(&c, &m.centre) <= bound;
}

// A cell list of one cell, met from the segment's start.
int one_cell(WalkEntry* list, int32_t cell) {
    list[0] = {cell, 0.0f};
    list[1] = {-1, 1.0f};
    return 1;
}

// 3D grid traversal of a..b; returns the number of cells (the list ends with {-1, 1}).
int walk_cells(const FldMesh& m, const Vec3& a, const Vec3& b, float margin) {
    g_walk[0] = {-1, 1.0f};
    if (!bound_pretest(m, a, b, margin)) return 0;
    if (single_cell(m)) return one_cell(g_walk, whole_cell());
    int ca[3], cb[3], step[3];
    float tmax[3], tdelta[3];
    const Vec3 d = vec3_sub(b, a);
    for (int k = 0; k < 3; ++k) {
        const float mn = axis(m.grid_min, k);
        ca[k] = cell_of(axis(a, k), mn, m.inv_cell);
        cb[k] = cell_of(axis(b, k), mn, m.inv_cell);
        if ((ca[k] < 0 && cb[k] < 0) || (ca[k] >= m.cells[k] && cb[k] >= m.cells[k])) return 0;
        const float span = float(std::abs(cb[k] - ca[k]) + 1);
        if (span > kWalkLimit * m.inv_cell) return 0;
        const float dk = axis(d, k);
        step[k] = dk > 0 ? 1 : (dk < 0 ? -1 : 0);
        if (step[k] == 0) {
            tmax[k] = tdelta[k] = INFINITY;
        } else {
            const float boundary = mn + float(ca[k] + (step[k] > 0 ? 1 : 0)) * m.cell_size;
            tmax[k] = (boundary - axis(a, k)) / dk;
            tdelta[k] = m.cell_size / std::fabs(dk);
        }
    }
    // Start where the segment enters the grid's box: the approach from outside records
    // nothing, and a hostile cell size must not make it long.
    float tin = 0.0f, tout = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float lo = axis(m.grid_min, k), hi = lo + float(m.cells[k]) * m.cell_size;
        const float ak = axis(a, k), dk = axis(d, k);
        if (step[k] == 0) {
            if (ak < lo || ak > hi) return 0;
            continue;
        }
        float t0 = (lo - ak) / dk, t1 = (hi - ak) / dk;
        if (t0 > t1) std::swap(t0, t1);
        tin = std::max(tin, t0);
        tout = std::min(tout, t1);
    }
    if (!(tin <= tout)) return 0;
    int cur[3] = {ca[0], ca[1], ca[2]};
    float t = 0.0f;
    if (tin > 0.0f) {
        t = tin;
        for (int k = 0; k < 3; ++k) {
            const float mn = axis(m.grid_min, k);
            const float at = axis(a, k) + axis(d, k) * tin;
            cur[k] = std::clamp(cell_of(at, mn, m.inv_cell), 0, m.cells[k] - 1);
            if (step[k] != 0) {
                const float boundary = mn + float(cur[k] + (step[k] > 0 ? 1 : 0)) * m.cell_size;
                tmax[k] = (boundary - axis(a, k)) / axis(d, k);
            }
        }
    }
    int n = 0;
    bool entered = false;
    const long limit = long(m.cells[0]) + m.cells[1] + m.cells[2] + 3;
    for (long it = 0; it <= limit; ++it) {
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && cur[k] >= 0 && cur[k] < m.cells[k];
        if (inside) {
            entered = true;
            g_walk[n++] = {cell_index(m, cur[0], cur[1], cur[2]), std::clamp(t, 0.0f, 1.0f)};
            if (n >= kMaxCells) break;
        } else if (entered) {
            break;
        }
        if (cur[0] == cb[0] && cur[1] == cb[1] && cur[2] == cb[2]) break;
        int k;
        if (tmax[0] < tmax[1] && tmax[0] < tmax[2]) k = 0;
        else if (tmax[1] < tmax[2]) k = 1;
        else k = 2;
        if (!(tmax[k] <= 1.0f)) break;
        cur[k] += step[k];
        t = tmax[k];
        tmax[k] += tdelta[k];
    }
    g_walk[n] = {-1, 1.0f};
    return n;
}

// The parameter span [t0, t1] within [0, 1] over which a + t d lies in the box lo..hi
// widened by r on each axis; false when it never does.
bool widened_box_span(const Vec3& a, const Vec3& d, const Vec3& lo, const Vec3& hi, float r, float& t0,
                      float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float l = axis(lo, k) - r, h = axis(hi, k) + r, ak = axis(a, k), dk = axis(d, k);
        if (!(std::fabs(dk) >= 1e-12f)) {
            if (!(ak >= l && ak <= h)) return false;
            continue;
        }
        float u0 = (l - ak) / dk, u1 = (h - ak) / dk;
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (!(t0 <= t1)) return false;
    }
    return true;
}

int whole_mesh_sweep() { return one_cell(g_sweep, kAllPolys); }

// Every cell a sphere of radius r swept along a..b comes near (the segment passes within r
// of the cell's box on each axis), in the order the sweep first reaches them (ties by
// index), each with that parameter; returns the count (the list ends with {-1, 1}). A cell
// touched only by the sphere's side is missed by a walk of the centre line's cells, and the
// nearest contact may lie in it. More cells than the list holds: the whole mesh at once.
int sweep_cells(const FldMesh& m, const Vec3& a, const Vec3& b, float r) {
    g_sweep[0] = {-1, 1.0f};
    if (!bound_pretest(m, a, b, r)) return 0;
    if (single_cell(m)) return one_cell(g_sweep, whole_cell());
    const Vec3 d = vec3_sub(b, a);
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const float mn = axis(m.grid_min, k), pa = axis(a, k), pb = axis(b, k);
        const float span = float(std::abs(cell_of(pb, mn, m.inv_cell) - cell_of(pa, mn, m.inv_cell)) + 1);
        if (span > kWalkLimit * m.inv_cell) return 0;
        lo[k] = cell_of(std::min(pa, pb) - r, mn, m.inv_cell);
        hi[k] = cell_of(std::max(pa, pb) + r, mn, m.inv_cell);
        if (hi[k] < 0 || lo[k] >= m.cells[k]) return 0;
        lo[k] = std::max(lo[k], 0);
        hi[k] = std::min(hi[k], m.cells[k] - 1);
    }
    if (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2]) {
        // Most sweeps stay within one cell: there is no order to find.
        return one_cell(g_sweep, cell_index(m, lo[0], lo[1], lo[2]));
    }
    if (long(hi[1] - lo[1] + 1) * long(hi[2] - lo[2] + 1) > kMaxSweepCells) return whole_mesh_sweep();
    const float cs = m.cell_size;
    int n = 0;
    for (int y = lo[1]; y <= hi[1]; ++y) {
        for (int z = lo[2]; z <= hi[2]; ++z) {
            // The row's cells along x near the part of the sweep that comes near the row.
            const Vec3 rlo = {m.grid_min.x, m.grid_min.y + float(y) * cs, m.grid_min.z + float(z) * cs};
            const Vec3 rhi = {m.grid_min.x + float(m.cells[0]) * cs, rlo.y + cs, rlo.z + cs};
            float t0, t1;
            if (!widened_box_span(a, d, rlo, rhi, r, t0, t1)) continue;
            const float x0 = a.x + d.x * t0, x1 = a.x + d.x * t1;
            const int xl = std::max(cell_of(std::min(x0, x1) - r, m.grid_min.x, m.inv_cell), lo[0]);
            const int xh = std::min(cell_of(std::max(x0, x1) + r, m.grid_min.x, m.inv_cell), hi[0]);
            for (int x = xl; x <= xh; ++x) {
                const Vec3 clo = {m.grid_min.x + float(x) * cs, rlo.y, rlo.z};
                const Vec3 chi = {clo.x + cs, rhi.y, rhi.z};
                float c0, c1;
                if (!widened_box_span(a, d, clo, chi, r, c0, c1)) continue;
                if (n >= kMaxSweepCells) return whole_mesh_sweep();
                g_sweep[n++] = {cell_index(m, x, y, z), c0};
            }
        }
    }
    std::sort(g_sweep, g_sweep + n, [](const WalkEntry& p, const WalkEntry& q) {
        return p.t < q.t || (p.t == q.t && p.cell < q.cell);
    });
    g_sweep[n] = {-1, 1.0f};
    return n;
}

struct PolyView {
    Vec3 n;
    float d;
    Vec3 c[4];
    int count;
};

// Whether the query tests the polygon at all (its attributes).
inline bool poly_examined(const FldColQuery& q, const FldBody* b, const FldPoly& p) {
    return !p.degenerate && (fld_poly_attr(b, p) & q.examined & 0xFFFFFFu) == q.required;
}

// The polygon's corners (a triangle repeats its first as its fourth).
void view_corners(const FldMesh& m, const FldPoly& p, PolyView& v) {
    for (int k = 0; k < 4; ++k) v.c[k] = m.verts[p.c[k]];
    v.count = p.c[3] == p.c[0] ? 3 : 4;
}

// Attribute test and plane; false when the polygon is skipped. Most polygons a query lists
// fail its plane test, so the corners (view_corners) are read only after it passes.
inline bool take_plane(const FldColQuery& q, const FldBody* b, const FldMesh& m, const FldPoly& p, PolyView& v) {
    if (!poly_examined(q, b, p)) return false;
    v.n = m.normals[p.normal];
    v.d = m.planes[p.plane];
    return true;
}

// A triangle's fourth edge runs from its first corner to itself: its test reads zero (or
// not a number), never below the tolerance, so it is left out.
bool inside(const PolyView& v, const Vec3& p) {
    for (int i = 0; i < v.count; ++i) {
        const Vec3 e = vec3_sub(v.c[(i + 1) & 3], v.c[i]);
        if (vec3_dot(vec3_cross(e, vec3_sub(p, v.c[i])), v.n) < kInsideTol) return false;
    }
    return true;
}

// The hit on polygon `p` (its view `v`): only a polygon met is written into the query.
void record(FldColQuery& q, const FldBody* b, const PolyView& v, const FldPoly& p, uint16_t poly, const Vec3& pt) {
    q.hit = 1;
    q.hit_poly = int16_t(poly);
    q.hit_point = pt;
    q.hit_plane[0] = v.n.x;
    q.hit_plane[1] = v.n.y;
    q.hit_plane[2] = v.n.z;
    q.hit_plane[3] = v.d;
    q.hit_count_vertices = v.count;
    for (int k = 0; k < 4; ++k) q.hit_idx[k] = p.c[k];
    q.hit_body = const_cast<FldBody*>(b);
}

float plane_value(const PolyView& v, const Vec3& p) { return vec3_dot(v.n, p) - v.d; }

// Nearest point of the polygon's edges within r of p (ties to the later edge); false when
// none or when an edge is degenerate.
bool edge_contact(const PolyView& v, const Vec3& p, float r, Vec3& k) {
    bool found = false;
    float best = r * r;
    for (int i = 0; i < v.count; ++i) {
        const Vec3& a = v.c[i];
        const Vec3& b = v.c[(i + 1) % v.count];
        const Vec3 e = vec3_sub(b, a);
        if (vec3_dot(e, e) < kParallel) return false;
        Vec3 c;
        closest_point_on_segment(a, b, p, c);
        const float d2 = point_dist_sq(&c, &p);
        if (d2 <= best) {
            best = d2;
            k = c;
            found = true;
        }
    }
    return found;
}

bool corner_contact(const PolyView& v, const Vec3& p, float r, Vec3& k) {
    for (int i = 0; i < v.count; ++i) {
        if (point_dist_sq(&v.c[i], &p) < r * r) {
            k = v.c[i];
            return true;
        }
    }
    return false;
}

// A vertical probe of one mesh; down = ground, else ceiling. `limit` is the low (high) y.
bool vertical_probe(FldColQuery& q, const FldBody* b, const Vec3& start, float& limit, bool down) {
    const FldMesh& m = *b->mesh;
    float first = 0;
    const Column col = column_of(m, start, !down, first);
    const int n = col.n;
    if (n == 0) return false;
    float near = start.y;  // the span end at the start point
    float far = down ? std::max(first, limit) : std::min(first, limit);
    for (int ci = 0; ci < n; ++ci) {
        const Vec3 pn = {start.x, near, start.z};
        bool hit = false;
        // Whether the span meets the polygon's plane from its front; the hit when the point
        // met lies on the polygon.
        auto test = [&](const FldPoly& p, const Vec3& normal, float d, uint16_t poly) {
            PolyView v;
            v.n = normal;
            v.d = d;
            const Vec3 pf = {start.x, far, start.z};
            const float sn = plane_value(v, pn), sf = plane_value(v, pf);
            if (!(sf < 0.0f && sn >= 0.0f && std::fabs(v.n.y) >= kFldUpright)) return;
            view_corners(m, p, v);
            const float h = near - sn / v.n.y;
            const Vec3 pt = {start.x, h, start.z};
            if (!inside(v, pt)) return;
            record(q, b, v, p, poly, pt);
            far = h;
            hit = true;
        };
        // A span running the probe's way meets only the polygons facing the probe: one
        // facing away (or upright) has its plane value at the far end no lower than at the
        // near end (the rounding keeps the order), so it never passes the test. A span
        // the other way (a start cell's bottom rounded above the start) reads them all.
        const int32_t cell = col.cell(ci);
        const bool forward = down ? near >= far : near <= far;
        if (forward && cell != kAllPolys) {
            // Most polygons of a column miss the span: their own records and corners are
            // not read.
            const ProbeRange r = facing_polys(m, cell, down);
            for (size_t j = 0; j < r.n; ++j) {
                const FldProbePoly& f = r.p[j];
                if ((fld_attr_seen(b, f.attr) & q.examined & 0xFFFFFFu) != q.required) continue;
                test(m.polys[f.poly], f.n, f.d, uint16_t(f.poly));
            }
        } else {
            const PolyRange r = polys_of(m, cell);
            for (size_t j = 0; j < r.n; ++j) {
                const FldPoly& p = m.polys[r.p[j]];
                if (!poly_examined(q, b, p)) continue;
                test(p, m.normals[p.normal], m.planes[p.plane], r.p[j]);
            }
        }
        if (hit) {
            limit = far;
            return true;
        }
        near = far;
        far = down ? std::max(far - m.cell_size, limit) : std::min(far + m.cell_size, limit);
    }
    return false;
}

}  // namespace

bool fgeom_inside(const FldMesh& m, const FldPoly& p, const Vec3& n, const Vec3& pt) {
    PolyView v;
    v.n = n;
    view_corners(m, p, v);
    return inside(v, pt);
}

bool fgeom_ground(FldColQuery& q, const FldBody* b, const Vec3& start, float& low_y) {
    return vertical_probe(q, b, start, low_y, true);
}

bool fgeom_ceiling(FldColQuery& q, const FldBody* b, const Vec3& start, float& high_y) {
    return vertical_probe(q, b, start, high_y, false);
}

bool fgeom_segment(FldColQuery& q, const FldBody* b, const Vec3& a, Vec3& end) {
    const FldMesh& m = *b->mesh;
    const int n = walk_cells(m, a, end, 0.0f);
    const Vec3 d = vec3_sub(end, a);
    for (int ci = 0; ci < n; ++ci) {
        const Vec3 s = vec3_add(a, vec3_scale(d, g_walk[ci].t));
        Vec3 e = vec3_add(a, vec3_scale(d, g_walk[ci + 1].t));
        const PolyRange r = polys_of(m, g_walk[ci].cell);
        bool hit = false;
        for (size_t j = 0; j < r.n; ++j) {
            const FldPoly& fp = m.polys[r.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            const float ss = plane_value(v, s), se = plane_value(v, e);
            if (!(se < 0.0f && ss >= 0.0f)) continue;
            const float g = vec3_dot(v.n, d);
            if (!(std::fabs(g) >= kParallel)) continue;
            const Vec3 x = vec3_add(s, vec3_scale(d, -ss / g));
            view_corners(m, fp, v);
            if (!inside(v, x)) continue;
            record(q, b, v, fp, r.p[j], x);
            e = x;
            hit = true;
        }
        if (hit) {
            end = e;
            return true;
        }
    }
    return false;
}

bool fgeom_segment_test(FldColQuery& q, const FldBody* b, const Vec3& a, const Vec3& end) {
    const FldMesh& m = *b->mesh;
    const int n = walk_cells(m, a, end, 0.0f);
    const Vec3 d = vec3_sub(end, a);
    for (int ci = 0; ci < n; ++ci) {
        const Vec3 s = vec3_add(a, vec3_scale(d, g_walk[ci].t));
        const Vec3 e = vec3_add(a, vec3_scale(d, g_walk[ci + 1].t));
        const PolyRange r = polys_of(m, g_walk[ci].cell);
        for (size_t j = 0; j < r.n; ++j) {
            const FldPoly& fp = m.polys[r.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            const float ss = plane_value(v, s), se = plane_value(v, e);
            if ((ss >= 0.0f) == (se >= 0.0f)) continue;
            const float g = vec3_dot(v.n, d);
            if (!(std::fabs(g) >= kParallel)) continue;
            const Vec3 x = vec3_add(s, vec3_scale(d, -ss / g));
            view_corners(m, fp, v);
            if (!inside(v, x)) continue;
            record(q, b, v, fp, r.p[j], x);
            return true;
        }
    }
    return false;
}

bool fgeom_sphere_push(FldColQuery& q, const FldBody* b, Vec3& p, float r, uint32_t stop_id,
                       const FldWallFrame* wall, bool* stopped) {
    const FldMesh& m = *b->mesh;
    const int n = box_cells(m, p, p, r);
    bool any = false;
    for (int ci = 0; ci < n; ++ci) {
        const PolyRange pr = polys_of(m, g_cells[ci]);
        for (size_t j = 0; j < pr.n; ++j) {
            const FldPoly& fp = m.polys[pr.p[j]];
            if (!poly_examined(q, b, fp)) continue;
            PolyView v;
            v.n = m.normals[fp.normal];
            v.d = m.planes[fp.plane];
            const float s = plane_value(v, p);
            if (!(s >= 0.0f && s < r)) continue;
            view_corners(m, fp, v);
            const Vec3 foot = vec3_sub(p, vec3_scale(v.n, s));
            if (inside(v, foot)) {
                record(q, b, v, fp, pr.p[j], foot);
                if (!wall) {
                    p = vec3_add(foot, vec3_scale(v.n, r));
                } else {
                    // Horizontal in world space: the world normal's horizontal part.
                    Vec3 u = v.n;
                    if (wall->to_world) mat_transform_dir(*wall->to_world, v.n, u);
                    u.y = 0.0f;
                    vec3_normalize(u);
                    if (wall->to_mesh) mat_transform_dir_to(*wall->to_mesh, u, u);
                    const float k = vec3_dot(v.n, u);
                    if (k >= kParallel) p = vec3_add(p, vec3_scale(u, std::min((r - s) / k, r)));
                }
            } else {
                Vec3 k;
                if (!edge_contact(v, p, r, k) && !corner_contact(v, p, r, k)) continue;
                record(q, b, v, fp, pr.p[j], k);
                const Vec3 w = vec3_sub(p, k);
                if (!wall) {
                    const float h = std::sqrt(vec3_dot(w, w));
                    p = h > 0.0f ? vec3_add(k, vec3_scale(w, r / h)) : vec3_add(k, vec3_scale(w, r));
                } else {
                    Vec3 ww = w;
                    if (wall->to_world) mat_transform_dir(*wall->to_world, w, ww);
                    Vec3 h = {ww.x, 0.0f, ww.z};
                    const float hl = std::sqrt(h.x * h.x + h.z * h.z);
                    if (hl > 0.0f) {
                        const float want = std::sqrt(std::max(r * r - ww.y * ww.y, 0.0f));
                        Vec3 delta = {h.x / hl * want - ww.x, 0.0f, h.z / hl * want - ww.z};
                        if (wall->to_mesh) mat_transform_dir_to(*wall->to_mesh, delta, delta);
                        p = vec3_add(p, delta);
                    }
                }
            }
            any = true;
            if (stop_id && ((b->handle << 16) | pr.p[j]) == stop_id) {
                if (stopped) *stopped = true;
                return true;
            }
        }
    }
    return any;
}

bool fgeom_sphere_touch(FldColQuery& q, const FldBody* b, const Vec3& p, float r) {
    const FldMesh& m = *b->mesh;
    const int n = box_cells(m, p, p, r);
    for (int ci = 0; ci < n; ++ci) {
        const PolyRange pr = polys_of(m, g_cells[ci]);
        for (size_t j = 0; j < pr.n; ++j) {
            const FldPoly& fp = m.polys[pr.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            const float s = plane_value(v, p);
            if (!(s >= 0.0f && s < r)) continue;
            view_corners(m, fp, v);
            Vec3 k = vec3_sub(p, vec3_scale(v.n, s));
            if (inside(v, k) || edge_contact(v, p, r, k)) {
                record(q, b, v, fp, pr.p[j], k);
                return true;
            }
        }
    }
    return false;
}

int fgeom_sphere_hits(FldColQuery& q, const FldBody* b, const Vec3& p, float r, const Vec3& dir,
                      uint32_t* ids) {
    const FldMesh& m = *b->mesh;
    const int n = box_cells(m, p, p, r);
    for (int ci = 0; ci < n && q.hit_count < FLDCOL_HIT_LIST_MAX; ++ci) {
        const PolyRange pr = polys_of(m, g_cells[ci]);
        for (size_t j = 0; j < pr.n; ++j) {
            const FldPoly& fp = m.polys[pr.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            if (!(vec3_dot(v.n, dir) >= -0.7f)) continue;
            const float s = plane_value(v, p);
            if (!(std::fabs(s) <= r)) continue;
            view_corners(m, fp, v);
            Vec3 k = vec3_sub(p, vec3_scale(v.n, s));
            if (!inside(v, k) && !edge_contact(v, p, r, k) && !corner_contact(v, p, r, k)) continue;
            const uint32_t id = (b->handle << 16) | pr.p[j];
            bool dup = false;
            for (int i = 0; i < q.hit_count && !dup; ++i) dup = ids[i] == id;
            if (dup) continue;
            ids[q.hit_count++] = id;
            if (q.hit_count >= FLDCOL_HIT_LIST_MAX) break;
        }
    }
    return q.hit_count;
}

namespace {

// Smaller root of a t^2 + 2 b t + c = 0, when real.
bool smaller_root(float a, float b, float c, float& t) {
    if (!(std::fabs(a) >= 1e-12f)) return false;
    const float disc = b * b - a * c;
    if (!(disc >= 0.0f)) return false;
    t = (-b - std::sqrt(disc)) / a;
    return std::isfinite(t);
}

}  // namespace

bool fgeom_swept_sphere(FldColQuery& q, const FldBody* b, const Vec3& a0, const Vec3& b0, float r,
                        Vec3& out_centre) {
    const FldMesh& m = *b->mesh;
    Vec3 dh = vec3_sub(b0, a0);
    const float len = std::sqrt(vec3_dot(dh, dh));
    if (!(len >= kParallel)) return false;
    dh = vec3_scale(dh, 1.0f / len);
    const Vec3 a = vec3_sub(a0, vec3_scale(dh, r));
    const Vec3 bb = vec3_add(b0, vec3_scale(dh, r));
    const Vec3 d = vec3_sub(bb, a);
    const int n = sweep_cells(m, a, bb, r);
    // Every polygon is tested over the whole sweep (from its start to the nearest contact so
    // far), once however many of its cells the sweep comes near; after a cell, a contact no
    // later than where the sweep first reaches the next cell is the nearest.
    if (++g_sweep_id == 0) {
        std::fill(g_seen, g_seen + 0x10000, 0u);
        g_sweep_id = 1;
    }
    const float dd = vec3_dot(d, d);
    const Vec3& s = a;
    Vec3 e = bb;
    bool hit = false;
    for (int ci = 0; ci < n; ++ci) {
        const PolyRange pr = polys_of(m, g_sweep[ci].cell);
        for (size_t j = 0; j < pr.n; ++j) {
            if (g_seen[pr.p[j]] == g_sweep_id) continue;
            g_seen[pr.p[j]] = g_sweep_id;
            const FldPoly& fp = m.polys[pr.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            const float ss = plane_value(v, s), se = plane_value(v, e);
            if (!(ss >= 0.0f && se <= r)) continue;
            // Only a polygon the sphere moves towards is met at all: one it leaves (or runs
            // along) cannot stop it at its face, its edges or its corners.
            const float g = vec3_dot(v.n, dh);
            if (!(g < -kParallel)) continue;
            // The centre where the sphere comes to the plane; one that starts nearer than r
            // meets it at once (its contact would lie behind the sweep's start).
            const Vec3 c = ss > r ? vec3_add(s, vec3_scale(dh, (r - ss) / g)) : s;
            view_corners(m, fp, v);
            if (inside(v, vec3_sub(c, vec3_scale(v.n, std::min(ss, r))))) {
                record(q, b, v, fp, pr.p[j], c);
                e = c;
                hit = true;
                continue;
            }
            // Edges as cylinders, then corners: the earliest contact along s..e.
            const Vec3 md = vec3_sub(e, s);
            float best = 2.0f;
            Vec3 contact = {0, 0, 0};
            for (int i = 0; i < v.count; ++i) {
                const Vec3& p0 = v.c[i];
                const Vec3 ed = vec3_sub(v.c[(i + 1) % v.count], p0);
                const float el = vec3_dot(ed, ed);
                if (!(el >= kParallel)) continue;
                const Vec3 w0 = vec3_sub(s, p0);
                const Vec3 w0p = vec3_sub(w0, vec3_scale(ed, vec3_dot(w0, ed) / el));
                const Vec3 mp = vec3_sub(md, vec3_scale(ed, vec3_dot(md, ed) / el));
                float t;
                if (!smaller_root(vec3_dot(mp, mp), vec3_dot(w0p, mp), vec3_dot(w0p, w0p) - r * r, t)) continue;
                if (!(t >= 0.0f && t <= 1.0f) || t >= best) continue;
                const Vec3 x = vec3_add(s, vec3_scale(md, t));
                const float u = vec3_dot(vec3_sub(x, p0), ed) / el;
                if (!(u >= 0.0f && u <= 1.0f)) continue;
                best = t;
                contact = vec3_add(p0, vec3_scale(ed, u));
            }
            for (int i = 0; i < v.count; ++i) {
                const Vec3 w0 = vec3_sub(s, v.c[i]);
                float t;
                if (!smaller_root(vec3_dot(md, md), vec3_dot(w0, md), vec3_dot(w0, w0) - r * r, t)) continue;
                if (!(t >= 0.0f && t <= 1.0f) || t >= best) continue;
                best = t;
                contact = v.c[i];
            }
            if (best <= 1.0f) {
                record(q, b, v, fp, pr.p[j], contact);
                e = vec3_add(s, vec3_scale(md, best));
                hit = true;
            }
        }
        if (hit && vec3_dot(vec3_sub(e, a), d) <= g_sweep[ci + 1].t * dd) break;
    }
    if (hit) out_centre = e;
    return hit;
}

namespace {

// min z over the points of segment p..q (frame space) with |x| <= r and |y| <= r.
bool clip_edge(Vec3 p, Vec3 q, float r, float& zmin) {
    float t0 = 0.0f, t1 = 1.0f;
    const float pa[2] = {p.x, p.y}, da[2] = {q.x - p.x, q.y - p.y};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(da[k]) < 1e-12f) {
            if (pa[k] < -r || pa[k] > r) return false;
            continue;
        }
        float ta = (-r - pa[k]) / da[k], tb = (r - pa[k]) / da[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    const float za = p.z + (q.z - p.z) * t0, zb = p.z + (q.z - p.z) * t1;
    zmin = std::min(zmin, std::min(za, zb));
    return true;
}

}  // namespace

bool fgeom_thick_segment(FldColQuery& q, const FldBody* b, const Vec3& a, const Vec3& end, float r,
                         Vec3& out) {
    const FldMesh& m = *b->mesh;
    const Vec3 d = vec3_sub(end, a);
    const float len = std::sqrt(vec3_dot(d, d));
    Vec3 f = {0, 0, 1}, rt = {1, 0, 0}, up = {0, 1, 0};
    if (std::fabs(d.x) >= kParallel || std::fabs(d.y) >= kParallel || std::fabs(d.z) >= kParallel) {
        f = vec3_scale(d, 1.0f / len);
        const float hl = std::sqrt(f.x * f.x + f.z * f.z);
        rt = hl >= kParallel ? Vec3{f.z / hl, 0.0f, -f.x / hl} : Vec3{1, 0, 0};
        up = vec3_cross(f, rt);
    } else {
        return false;
    }
    const Vec3 bmin = {std::min(a.x, end.x), std::min(a.y, end.y), std::min(a.z, end.z)};
    const Vec3 bmax = {std::max(a.x, end.x), std::max(a.y, end.y), std::max(a.z, end.z)};
    const int n = box_cells(m, bmin, bmax, r);
    float best = len;
    bool any = false;
    for (int ci = 0; ci < n; ++ci) {
        const PolyRange pr = polys_of(m, g_cells[ci]);
        for (size_t j = 0; j < pr.n; ++j) {
            const FldPoly& fp = m.polys[pr.p[j]];
            PolyView v;
            if (!take_plane(q, b, m, fp, v)) continue;
            const float sa = plane_value(v, a), se = plane_value(v, end);
            if (!(se < 0.0f && sa >= 0.0f)) continue;
            const float g = vec3_dot(v.n, f);
            if (!(g <= -kParallel)) continue;
            if (!(-sa / g > 0.0f)) continue;
            view_corners(m, fp, v);
            Vec3 c[4];
            float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
            for (int k = 0; k < v.count; ++k) {
                const Vec3 w = vec3_sub(v.c[k], a);
                c[k] = {vec3_dot(w, rt), vec3_dot(w, up), vec3_dot(w, f)};
                for (int ax = 0; ax < 3; ++ax) {
                    lo[ax] = std::min(lo[ax], axis(c[k], ax));
                    hi[ax] = std::max(hi[ax], axis(c[k], ax));
                }
            }
            if (hi[0] < -r || lo[0] > r || hi[1] < -r || lo[1] > r || hi[2] < 0.0f || lo[2] > len) continue;
            float zmin = INFINITY;
            for (int k = 0; k < v.count; ++k) clip_edge(c[k], c[(k + 1) % v.count], r, zmin);
            // The square's corner lines meeting the face inside the polygon.
            const Vec3 nf = {vec3_dot(v.n, rt), vec3_dot(v.n, up), vec3_dot(v.n, f)};
            const float df = v.d - vec3_dot(v.n, a);
            if (std::fabs(nf.z) >= kParallel) {
                for (int sx = -1; sx <= 1; sx += 2)
                    for (int sy = -1; sy <= 1; sy += 2) {
                        const float x = float(sx) * r, y = float(sy) * r;
                        const float z = (df - nf.x * x - nf.y * y) / nf.z;
                        const Vec3 wp = vec3_add(a, vec3_add(vec3_add(vec3_scale(rt, x), vec3_scale(up, y)), vec3_scale(f, z)));
                        if (inside(v, wp)) zmin = std::min(zmin, z);
                    }
            }
            if (!std::isfinite(zmin)) continue;
            const float dist = std::clamp(zmin, 0.0f, len);
            // The polygon's projection across the segment must come within r of the axis.
            bool near = false;
            bool all_pos = true, all_neg = true;
            for (int k = 0; k < v.count && !near; ++k) {
                const float px = c[k].x, py = c[k].y;
                if (px * px + py * py < r * r) near = true;
                const float qx = c[(k + 1) % v.count].x, qy = c[(k + 1) % v.count].y;
                const float ex = qx - px, ey = qy - py, el = ex * ex + ey * ey;
                float u = el > 0.0f ? -(px * ex + py * ey) / el : 0.0f;
                u = std::clamp(u, 0.0f, 1.0f);
                const float cx = px + ex * u, cy = py + ey * u;
                if (cx * cx + cy * cy <= r * r) near = true;
                const float turn = ex * (-py) - ey * (-px);
                all_pos = all_pos && turn >= 0.0f;
                all_neg = all_neg && turn <= 0.0f;
            }
            if (!near && !all_pos && !all_neg) continue;
            if (dist <= 0.0f) {
                record(q, b, v, fp, pr.p[j], a);
                out = a;
                return true;
            }
            if (dist < best || !any) {
                best = dist;
                out = vec3_add(a, vec3_scale(f, dist));
                record(q, b, v, fp, pr.p[j], out);
                any = true;
            }
        }
    }
    return any;
}
