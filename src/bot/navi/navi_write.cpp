/*
 * Builds navigation cell sets and turns them into binary images or text. A mesh set can come from
 * probing a floor over a rectangle, and a circle set can be derived from a mesh; the writers take
 * either kind as a plain list of cells. Cells refer to one another by their index in that list, so
 * its order must stay fixed from building to writing. The functions keep no state between calls.
 */
#include "bot/navi/navi_write.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "base/bytes.h"

namespace {

struct Out {
    std::vector<uint8_t> b;
    // Takes the address only after the resize, which may move the buffer; that is why the old end
    // is kept as an offset.
    void u32(uint32_t v) {
        const size_t at = b.size();
        b.resize(at + 4);
        bytes::put_u32le(b.data() + at, v);
    }
    void f32(float v) { u32(bytes::f32_bits(v)); }
    // Writes exactly four characters without a terminator, so `t` must hold at least four.
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    }
};

// Lets a cell with a short or empty neighbour list still fill its three slots, with -1 for no
// neighbour.
int32_t nb_at(const NaviWriteCell& c, size_t k) { return k < c.neighbours.size() ? c.neighbours[k] : -1; }

// Each number brings its own leading ", ", so the caller must already have put a first value in
// the row. Six significant digits are kept: 12345.678 comes out as 12345.7, where the binary form
// keeps the exact bits.
void put_floats(std::string& s, const float* v, int n) {
    char buf[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, ", %.6g", double(v[i]));
        s += buf;
    }
}

}  // namespace

std::vector<uint8_t> navi_write_mesh(const NaviWriteSet& set) {
    Out o;
    o.tag("NVMB");
    o.u32(1);
    o.tag("NVMC");
    o.u32(uint32_t(set.cells.size()));
    for (const NaviWriteCell& c : set.cells) {
        o.u32(c.flags);
        o.u32(c.area);
        for (float v : c.centre) o.f32(v);
        for (float v : c.second) o.f32(v);
        for (const auto& v : c.vertex)
            for (float x : v) o.f32(x);
    }
    // The section has no per-cell marker, so it is written only if every cell has its 41 values;
    // one cell without them drops it for the whole set. An empty set starts as false because the
    // loop would otherwise leave it true.
    bool danger = !set.cells.empty();
    for (const NaviWriteCell& c : set.cells) danger = danger && c.danger.size() == 41;
    if (danger) {
        o.tag("NVMD");
        o.u32(uint32_t(set.cells.size()));
        for (const NaviWriteCell& c : set.cells)
            for (float v : c.danger) o.f32(v);
    }
    o.tag("NVML");
    o.u32(uint32_t(set.cells.size()));
    for (const NaviWriteCell& c : set.cells)
        for (size_t k = 0; k < 3; ++k) o.u32(uint32_t(nb_at(c, k)));
    if (!set.area_pairs.empty()) {
        o.tag("NVMP");
        o.u32(uint32_t(set.area_pairs.size()));
        for (const auto& p : set.area_pairs) {
            o.b.push_back(p.first);
            o.b.push_back(p.second);
        }
    }
    // A zero stands where the next section's tag would be and ends the image. After byte pairs it
    // may fall on an offset that is not a multiple of four.
    o.u32(0);
    return o.b;
}

std::vector<uint8_t> navi_write_circle(const NaviWriteSet& set) {
    Out o;
    o.tag("NVCB");
    o.u32(1);
    o.tag("NVCC");
    o.u32(uint32_t(set.cells.size()));
    for (const NaviWriteCell& c : set.cells) {
        o.u32(c.flags);
        o.f32(c.cost);
        for (float v : c.centre) o.f32(v);
        o.f32(c.second[0]);
    }
    o.tag("NVCL");
    o.u32(uint32_t(set.cells.size()));
    for (const NaviWriteCell& c : set.cells) {
        // Circle cells can have any number of neighbours, so each list carries its own count,
        // unlike the fixed three of a mesh cell.
        o.u32(uint32_t(c.neighbours.size()));
        for (int32_t id : c.neighbours) o.u32(uint32_t(id));
    }
    o.u32(0);
    return o.b;
}

std::string navi_write_text(const NaviWriteSet& set, bool mesh) {
    std::string s = "# navigation cells: flags, cost, centre, second vector, corners\ncell = {\n";
    char buf[64];
    for (const NaviWriteCell& c : set.cells) {
        // The cost is cut to a whole number here: 1.9 is written as 1.
        std::snprintf(buf, sizeof buf, "  {%u, %d", unsigned(c.flags), int(c.cost));
        s += buf;
        put_floats(s, c.centre, 3);
        if (mesh) {
            put_floats(s, c.second, 3);
            for (const auto& v : c.vertex) put_floats(s, v, 3);
        } else {
            put_floats(s, c.second, 1);
        }
        s += "},\n";
    }
    s += "}\nlink = {\n";
    for (const NaviWriteCell& c : set.cells) {
        s += "  {";
        for (size_t k = 0; k < c.neighbours.size(); ++k) {
            std::snprintf(buf, sizeof buf, "%s%d", k ? ", " : "", int(c.neighbours[k]));
            s += buf;
        }
        s += "},\n";
    }
    s += "}\n";
    bool danger = mesh && !set.cells.empty();
    for (const NaviWriteCell& c : set.cells) danger = danger && c.danger.size() == 41;
    if (danger) {
        s += "danger = {\n";
        for (const NaviWriteCell& c : set.cells) {
            // The leading 0 gives put_floats a value to follow, so a row holds 42 numbers, the 41
            // danger values starting at the second.
            s += "  {0";
            put_floats(s, c.danger.data(), 41);
            s += "},\n";
        }
        s += "}\n";
    }
    return s;
}

NaviWriteSet navi_triangulate(float x0, float z0, float x1, float z1, float step, NaviFloorFn floor, const void* user) {
    NaviWriteSet set;
    // Written as negated comparisons so that a NaN also gives the empty set.
    if (!(step > 0) || !(x1 > x0) || !(z1 > z0)) return set;
    // Only whole squares are covered: a width of 130 with step 50 gives 2 squares, and the last 30
    // units get no cells.
    const int nx = int((x1 - x0) / step), nz = int((z1 - z0) / step);
    // Square (i, j) holds triangles 2k (lower-right) and 2k + 1 (upper-left), or none.
    std::vector<int32_t> first(size_t(nx) * size_t(nz), -1);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            float p[4][3];
            bool ok = true;
            // Corners are computed from the index, not by adding up steps, so adjoining squares
            // get identical values for a shared corner and their edges match below.
            const float cx[4] = {x0 + i * step, x0 + (i + 1) * step, x0 + (i + 1) * step, x0 + i * step};
            const float cz[4] = {z0 + j * step, z0 + j * step, z0 + (j + 1) * step, z0 + (j + 1) * step};
            for (int k = 0; k < 4 && ok; ++k) {
                float y = 0;
                ok = floor(cx[k], cz[k], &y, user);
                p[k][0] = cx[k];
                p[k][1] = y;
                p[k][2] = cz[k];
            }
            float cy = 0;
            // The middle must have floor too, but its height is not used; a square gets both
            // triangles or neither.
            ok = ok && floor(x0 + (i + 0.5f) * step, z0 + (j + 0.5f) * step, &cy, user);
            if (!ok) continue;
            first[size_t(j) * size_t(nx) + size_t(i)] = int32_t(set.cells.size());
            // Corners p0 (x0,z0) p1 (x1,z0) p2 (x1,z1) p3 (x0,z1): counter-clockwise seen
            // from above with x right and z up.
            const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : tri) {
                NaviWriteCell c;
                for (int v = 0; v < 3; ++v)
                    for (int a = 0; a < 3; ++a) c.vertex[v][a] = p[t[v]][a];
                for (int a = 0; a < 3; ++a) c.centre[a] = (c.vertex[0][a] + c.vertex[1][a] + c.vertex[2][a]) / 3.0f;
                c.neighbours.assign(3, -1);
                set.cells.push_back(c);
            }
        }
    // Neighbours by shared edges (the same two corner positions).
    std::map<std::pair<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>>, std::pair<int32_t, int>> edges;
    // Positions are compared in thousandths of a unit across x and z; height plays no part.
    auto key = [](const float* v) { return std::make_pair(int64_t(std::lround(v[0] * 1000)), int64_t(std::lround(v[2] * 1000))); };
    for (int32_t id = 0; id < int32_t(set.cells.size()); ++id)
        for (int k = 0; k < 3; ++k) {
            auto a = key(set.cells[size_t(id)].vertex[k]), b = key(set.cells[size_t(id)].vertex[(k + 1) % 3]);
            // Sorting the ends makes the key independent of direction, as two triangles run along
            // their shared edge in opposite ways. With step 50 from (0, 0), cell 0's edge 2 goes
            // (50, 50) to (0, 0) and cell 1's edge 0 goes back; both give the same key, so cell 0
            // gets neighbours[2] = 1 and cell 1 gets neighbours[0] = 0.
            auto e = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
            auto it = edges.find(e);
            if (it == edges.end()) {
                edges[e] = {id, k};
            } else {
                set.cells[size_t(id)].neighbours[size_t(k)] = it->second.first;
                set.cells[size_t(it->second.first)].neighbours[size_t(it->second.second)] = id;
            }
        }
    return set;
}

// Makes one circle per triangle in the same order, which keeps the neighbour ids valid.
NaviWriteSet navi_circles_of(const NaviWriteSet& mesh) {
    NaviWriteSet out;
    out.cells.reserve(mesh.cells.size());
    for (const NaviWriteCell& m : mesh.cells) {
        NaviWriteCell c;
        for (int a = 0; a < 3; ++a) c.centre[a] = m.centre[a];
        float r = 0;
        for (const auto& v : m.vertex) {
            const float dx = v[0] - m.centre[0], dz = v[2] - m.centre[2];
            // The radius reaches the farthest corner, measured across only. Corners (0, 0), (50,
            // 0), (50, 50) have their centre near (33.3, 16.7) and give about 37.3.
            r = std::fmax(r, std::sqrt(dx * dx + dz * dz));
        }
        c.second[0] = r;
        c.cost = 1;
        // Circle lists have no fixed slots, so the -1 entries are dropped.
        for (int32_t id : m.neighbours)
            if (id >= 0) c.neighbours.push_back(id);
        out.cells.push_back(c);
    }
    return out;
}
