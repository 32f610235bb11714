// Collision file writer: lays out mesh records, arrays, grids and cell lists as the
// loader reads them (little-endian, offsets from the start of the file).
#include "model/fldcol_write.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/bytes.h"

namespace {

// Builds collision meshes from simple shapes and packs them into one binary image. A text
// description goes through fldcol_parse_text, which opens a mesh at each "part" line and sends
// later shape lines to the fldw_add_ functions; those append corners and polygons to the mesh.
// fldcol_write_file then turns the finished meshes into bytes through Out, deriving normals,
// planes, grid cells and bounds on the way. Indices are 16-bit, and the size limit on a mesh is
// checked in the text parser, not in the writer, so meshes built directly in code must keep to it
// themselves.
uint16_t add_vert(FldWriteMesh& m, const Vec3& v) {
    m.verts.push_back(v);
    // Corners are appended without merging equal ones, so a quad always costs four vertices. The
    // index is narrowed to 16 bits and wraps once a mesh holds more than 65536.
    return uint16_t(m.verts.size() - 1);
}

// Growing byte image addressed by offset, not by pointer, because a later reserve may move the
// buffer. Space must be reserved before u32, u16 or f32 write into it, as they don't extend it.
struct Out {
    std::vector<uint8_t> b;
    uint32_t at() const { return uint32_t(b.size()); }
    void align() { while (b.size() % 4) b.push_back(0); }
    // Starts each block on a multiple of 4 and fills it with zeros, so fields that are never
    // written read as 0. With 6 bytes present, the block starts at 8. A request for 0 bytes still
    // yields a valid offset.
    uint32_t reserve(size_t n) {
        align();
        const uint32_t o = at();
        b.resize(b.size() + n, 0);
        return o;
    }
    void u32(uint32_t o, uint32_t v) { bytes::put_u32le(b.data() + o, v); }
    void u16(uint32_t o, uint16_t v) { bytes::put_u16le(b.data() + o, v); }
    void f32(uint32_t o, float v) { bytes::put_f32le(b.data() + o, v); }
};

// The winding of the first three corners decides which way the polygon faces. For corners (0,y,0),
// (0,y,1), (1,y,1) the edges are (0,0,1) and (1,0,0), whose cross product is (0,1,0), facing up.
// The fourth corner is not consulted, so a quad must be flat for its plane to fit it.
Vec3 poly_normal(const FldWriteMesh& m, const FldWritePoly& p) {
    const Vec3& a = m.verts[p.c[0]];
    const Vec3& b = m.verts[p.c[1]];
    const Vec3& c = m.verts[p.c[2]];
    Vec3 n = vec3_cross(vec3_sub(b, a), vec3_sub(c, b));
    vec3_normalize(n);
    return n;
}

}  // namespace

void fldw_add_quad(FldWriteMesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                   uint32_t attr) {
    FldWritePoly p{attr, {add_vert(m, a), add_vert(m, b), add_vert(m, c), add_vert(m, d)}};
    m.polys.push_back(p);
}

void fldw_add_tri(FldWriteMesh& m, const Vec3& a, const Vec3& b, const Vec3& c, uint32_t attr) {
    FldWritePoly p{attr, {add_vert(m, a), add_vert(m, b), add_vert(m, c), 0}};
    // A triangle is a quad whose last corner repeats the first. Loops over four corners then need
    // no special case, and the repeat changes neither the polygon's box nor its normal.
    p.c[3] = p.c[0];
    m.polys.push_back(p);
}

void fldw_add_ground(FldWriteMesh& m, float x0, float z0, float x1, float z1, float y, int tiles,
                     uint32_t attr) {
    tiles = std::max(tiles, 1);
    const float sx = (x1 - x0) / float(tiles), sz = (z1 - z0) / float(tiles);
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            // Edges are computed from the tile index, not by adding up steps, so a tile's far edge
            // is the same expression as its neighbour's near edge and no rounding gap opens. From
            // 0 to 10 with 4 tiles, tile 1 spans 2.5 to 5.
            const float ax = x0 + sx * float(i), bx = x0 + sx * float(i + 1);
            const float az = z0 + sz * float(j), bz = z0 + sz * float(j + 1);
            // Counter-clockwise seen from above.
            fldw_add_quad(m, {ax, y, az}, {ax, y, bz}, {bx, y, bz}, {bx, y, az}, attr);
        }
}

// Each face is wound so that its normal points out of the box, which holds only while lo is below
// hi on every axis.
void fldw_add_box(FldWriteMesh& m, const Vec3& lo, const Vec3& hi, uint32_t attr) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    fldw_add_quad(m, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, attr);  // top
    fldw_add_quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, attr);  // bottom
    fldw_add_quad(m, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, attr);  // +x
    fldw_add_quad(m, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, attr);  // -x
    fldw_add_quad(m, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, attr);  // +z
    fldw_add_quad(m, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, attr);  // -z
}

// Rises along x from height 0 at x0 to h at x1. The faces point outward for x0 < x1, z0 < z1 and h
// > 0; there is no face underneath.
void fldw_add_ramp(FldWriteMesh& m, float x0, float z0, float x1, float z1, float h, uint32_t attr) {
    fldw_add_quad(m, {x0, 0, z0}, {x0, 0, z1}, {x1, h, z1}, {x1, h, z0}, attr);  // slope
    fldw_add_quad(m, {x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1}, attr);  // high end
    fldw_add_tri(m, {x0, 0, z1}, {x1, 0, z1}, {x1, h, z1}, attr);                // +z side
    fldw_add_tri(m, {x0, 0, z0}, {x1, h, z0}, {x1, 0, z0}, attr);                // -z side
}

std::vector<uint8_t> fldcol_write_file(const std::vector<FldWriteMesh>& meshes) {
    Out o;
    // One entry more than there are meshes, and the last stays zero. Offset 0 is this table
    // itself, so it can't be mistaken for a mesh record.
    const uint32_t table = o.reserve(4 * (meshes.size() + 1));
    for (size_t mi = 0; mi < meshes.size(); ++mi) {
        const FldWriteMesh& m = meshes[mi];
        // Eight offsets, filled in at the end of the loop once the blocks they point to have been
        // placed.
        const uint32_t rec = o.reserve(32);
        o.u32(table + 4 * uint32_t(mi), rec);
        const size_t np = m.polys.size();
        const uint32_t verts = o.reserve(12 * m.verts.size());
        for (size_t i = 0; i < m.verts.size(); ++i) {
            o.f32(verts + 12 * uint32_t(i), m.verts[i].x);
            o.f32(verts + 12 * uint32_t(i) + 4, m.verts[i].y);
            o.f32(verts + 12 * uint32_t(i) + 8, m.verts[i].z);
        }
        // One normal and one plane per polygon.
        const uint32_t normals = o.reserve(12 * np);
        const uint32_t planes = o.reserve(4 * np);
        const uint32_t polys = o.reserve(16 * np);
        Vec3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
        for (const Vec3& v : m.verts) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        // Without vertices the bounds would stay infinite, and the grid size and centre below
        // could not be computed from them.
        if (m.verts.empty()) lo = hi = {0, 0, 0};
        for (size_t i = 0; i < np; ++i) {
            const FldWritePoly& p = m.polys[i];
            const Vec3 n = poly_normal(m, p);
            const uint32_t at = uint32_t(i);
            o.f32(normals + 12 * at, n.x);
            o.f32(normals + 12 * at + 4, n.y);
            o.f32(normals + 12 * at + 8, n.z);
            // The plane value is the dot product of the normal with a corner, so points p on the
            // plane satisfy dot(n, p) = d. A floor at y = 5 facing up stores 5.
            o.f32(planes + 4 * at, vec3_dot(n, m.verts[p.c[0]]));
            o.u32(polys + 16 * at, p.attr);
            // Normal and plane share the polygon's own index, since one of each was written per
            // polygon.
            o.u16(polys + 16 * at + 4, uint16_t(i));
            o.u16(polys + 16 * at + 6, uint16_t(i));
            for (int k = 0; k < 4; ++k) o.u16(polys + 16 * at + 8 + 2 * uint32_t(k), p.c[k]);
        }
        // Grid: cubic cells over the mesh's box (one cell wider on each side), each listing the
        // polygons whose box touches it.
        std::vector<std::vector<uint16_t>> cells;
        uint32_t grid = 0;
        int n[3] = {1, 1, 1};
        Vec3 gmin = lo;
        const float cs = m.cell_size;
        if (cs > 0.0f) {
            gmin = {lo.x - cs, lo.y - cs, lo.z - cs};
            const float ext[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
            // An extent of 10 with cells of 4 gives floor(2.5) + 3 = 5 cells, running from 4 below
            // the low side to 6 past the high side. A flat axis still gets 3.
            for (int k = 0; k < 3; ++k) n[k] = int(std::floor(ext[k] / cs)) + 3;
            cells.resize(size_t(n[0]) * size_t(n[1]) * size_t(n[2]));
            for (size_t i = 0; i < np; ++i) {
                const FldWritePoly& p = m.polys[i];
                Vec3 pl = m.verts[p.c[0]], ph = pl;
                for (int k = 1; k < 4; ++k) {
                    const Vec3& v = m.verts[p.c[k]];
                    pl = {std::min(pl.x, v.x), std::min(pl.y, v.y), std::min(pl.z, v.z)};
                    ph = {std::max(ph.x, v.x), std::max(ph.y, v.y), std::max(ph.z, v.z)};
                }
                // A small margin lists a polygon lying on a cell face in both cells, so a
                // probe whose span ends on that face still meets it.
                constexpr float kMargin = 0.01f;
                int a[3], b[3];
                const float pa[3] = {pl.x - kMargin, pl.y - kMargin, pl.z - kMargin};
                const float pb[3] = {ph.x + kMargin, ph.y + kMargin, ph.z + kMargin};
                const float gm[3] = {gmin.x, gmin.y, gmin.z};
                for (int k = 0; k < 3; ++k) {
                    // With cells of 4 and gmin.x at -4, a polygon standing at x = 4 covers 3.99 to
                    // 4.01, hence cells 1 and 2. The clamp matters when cells are smaller than the
                    // margin, where the widened box can leave the grid.
                    a[k] = std::clamp(int(std::floor((pa[k] - gm[k]) / cs)), 0, n[k] - 1);
                    b[k] = std::clamp(int(std::floor((pb[k] - gm[k]) / cs)), 0, n[k] - 1);
                }
                for (int y = a[1]; y <= b[1]; ++y)
                    for (int z = a[2]; z <= b[2]; ++z)
                        for (int x = a[0]; x <= b[0]; ++x)
                            cells[size_t((y * n[2] + z) * n[0] + x)].push_back(uint16_t(i));
            }
            grid = o.reserve(48);
            o.f32(grid, gmin.x);
            o.f32(grid + 4, gmin.y);
            o.f32(grid + 8, gmin.z);
            o.f32(grid + 12, 1.0f / cs);
            for (int k = 0; k < 3; ++k) o.u32(grid + 16 + 4 * uint32_t(k), uint32_t(n[k]));
            o.u32(grid + 28, uint32_t(cells.size()));
            o.f32(grid + 32, cs);
            o.f32(grid + 36, gmin.x + cs * float(n[0]));
            o.f32(grid + 40, gmin.y + cs * float(n[1]));
            o.f32(grid + 44, gmin.z + cs * float(n[2]));
        } else {
            // Without a positive cell size there is one cell listing every polygon, and the grid
            // offset stays 0 to mark that no grid was written.
            cells.resize(1);
            for (size_t i = 0; i < np; ++i) cells[0].push_back(uint16_t(i));
        }
        const uint32_t table_off = o.reserve(4 * cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            const uint32_t list = o.reserve(2 * (cells[c].size() + 1));
            for (size_t k = 0; k < cells[c].size(); ++k) o.u16(list + 2 * uint32_t(k), cells[c][k]);
            // 0xFFFF ends the list, so it can't serve as a polygon index. An empty cell still gets
            // a list, holding just this end mark.
            o.u16(list + 2 * uint32_t(cells[c].size()), 0xFFFF);
            o.u32(table_off + 4 * uint32_t(c), list);
        }
        const uint32_t info = o.reserve(32);
        const Vec3 centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        float r = 0.0f;
        for (const Vec3& v : m.verts) r = std::max(r, point_dist(&v, &centre));
        o.u32(info + 4, uint32_t(np));
        o.f32(info + 12, centre.x);
        o.f32(info + 16, centre.y);
        o.f32(info + 20, centre.z);
        // Slightly enlarged so that rounding doesn't leave the farthest vertex outside the sphere.
        // A flat 6 by 8 floor has its corners 5 from the centre and stores about 5.0005.
        o.f32(info + 24, r * 1.0001f);
        uint32_t name = 0;
        if (!m.name.empty()) {
            // The extra byte is already zero and terminates the name. The copy must take its
            // iterator after this reserve, which may reallocate the buffer. An unnamed mesh keeps
            // offset 0.
            name = o.reserve(m.name.size() + 1);
            std::copy(m.name.begin(), m.name.end(), o.b.begin() + name);
        }
        o.u32(info + 28, name);
        const uint32_t offs[8] = {verts, normals, planes, polys, grid, table_off, info, 0};
        for (int k = 0; k < 8; ++k) o.u32(rec + 4 * uint32_t(k), offs[k]);
    }
    o.align();
    return o.b;
}

// Reads one statement per line, with '#' starting a comment. On failure err names the line,
// counting blank ones, and out keeps what was parsed before it, so callers should use out only
// after true.
bool fldcol_parse_text(const std::string& text, std::vector<FldWriteMesh>& out, std::string& err) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word)) continue;
        auto fail = [&](const char* what) {
            err = "line " + std::to_string(no) + ": " + what;
            return false;
        };
        if (word == "part") {
            FldWriteMesh m;
            // A cell size of 0 is accepted and selects the single-cell layout without a grid.
            if (!(ls >> m.name >> m.cell_size) || m.cell_size < 0) return fail("part NAME CELL_SIZE");
            out.push_back(std::move(m));
            continue;
        }
        if (out.empty()) return fail("shape before the first part");
        FldWriteMesh& m = out.back();
        uint32_t attr = 1;
        if (word == "ground") {
            float x0, z0, x1, z1, y;
            int tiles;
            if (!(ls >> x0 >> z0 >> x1 >> z1 >> y >> tiles) || tiles < 1 || tiles > 256)
                return fail("ground X0 Z0 X1 Z1 Y TILES [ATTR]");
            // The attribute is optional: at the end of the line the read fails and leaves the
            // default of 1. It is read as hexadecimal, so "10" means 16; the stream is new for
            // each line, so the numbers before it stay decimal.
            if (ls >> std::hex >> attr) {}
            fldw_add_ground(m, x0, z0, x1, z1, y, tiles, attr);
        } else if (word == "box") {
            Vec3 lo, hi;
            if (!(ls >> lo.x >> lo.y >> lo.z >> hi.x >> hi.y >> hi.z)) return fail("box X0 Y0 Z0 X1 Y1 Z1 [ATTR]");
            if (ls >> std::hex >> attr) {}
            fldw_add_box(m, lo, hi, attr);
        } else if (word == "ramp") {
            float x0, z0, x1, z1, h;
            if (!(ls >> x0 >> z0 >> x1 >> z1 >> h)) return fail("ramp X0 Z0 X1 Z1 HEIGHT [ATTR]");
            if (ls >> std::hex >> attr) {}
            fldw_add_ramp(m, x0, z0, x1, z1, h, attr);
        } else {
            return fail("unknown statement");
        }
        // Keeps vertex indices within 16 bits and polygon indices below the 0xFFFF end mark.
        // Ground tiles share no vertices, so 127 tiles a side fit with 64516 vertices, while 128
        // need 65536 and are refused here despite passing the tile check.
        if (m.polys.size() > 0xFFFE || m.verts.size() > 0xFFFF) return fail("part too large");
    }
    return true;
}
