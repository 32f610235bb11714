// Navigation files: the binary chunk forms ("NVMB" mesh, "NVCB" circle) and the text form
// with the keys "cell", "link" and "danger"; the grid of 50-unit squares.
#include "bot/navi/navi_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "base/bytes.h"
#include "base/config.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "bot/navi/navi_area.h"
#include "core/gameflow.h"

namespace {

const char* const kStageCodes[NAVI_STAGE_COUNT] = {
#include "bot/navi/stage_codes.inc"
};

// Coordinates a file may use: the grid's square numbers are 16-bit.
constexpr float kMaxCoord = 32000.0f;

// The first character goes into the low byte, so the number equals what get_u32le reads from the
// same four characters in a file. "NVMB" gives 0x424D564E.
uint32_t tag(const char s[5]) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; }

// The finite test comes first so that NaN and infinity are refused. The limit leaves room for
// build_grid's added 50: 32,050 still fits 16 bits.
bool coord_ok(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoord; }
bool value_ok(float v) { return std::isfinite(v); }

// Cuts towards zero, so after the division by 50 both -49 and 49 fall in the same square.
// build_grid and bot_navi_grid_square must share this rounding, or a point would be looked up in a
// square its cell was not filed under.
int16_t trunc16(float v) { return int16_t(int32_t(v)); }

// A number of its own for each filled set (0 stays for an empty one).
uint32_t next_serial() {
    static uint32_t serials = 0;
    // When the count wraps to 0 the second increment moves it on to 1, so 0 is never handed out.
    return ++serials ? serials : ++serials;
}

// Edge k runs from corner k to corner k + 1, and its normal is that direction given a quarter
// turn. For (0,0) to (10,0) in x and z the normal is (0,1), so larger z is inside. The corners
// must run round in the matching order for the cell's inside to test at least 0.
void finish_mesh_cell(BotNaviCellData& c) {
    for (int k = 0; k < 3; ++k) {
        const float* a = c.vertex[k];
        const float* b = c.vertex[(k + 1) % 3];
        for (int i = 0; i < 3; ++i) c.edge_mid[k][i] = (a[i] + b[i]) * 0.5f;
        float dx = b[0] - a[0], dz = b[2] - a[2];
        // An edge of almost no length is left unscaled, so its normal stays near zero and there is
        // no division by zero. cell_inside_its_bounds later tells such a cell by that normal.
        if (!(std::fabs(dx) < 0.00001f && std::fabs(dz) < 0.00001f)) {
            const float len = std::sqrt(dx * dx + dz * dz);
            if (len != 0) {
                dx /= len;
                dz /= len;
            }
        }
        c.edge_normal[k][0] = -dz;
        c.edge_normal[k][1] = dx;
    }
}

// Centre and corners must lie within the grid's limit, while second and cost need only be finite.
// The corners are tested for a mesh only, since a circle cell has none read from its file.
bool cell_geometry_ok(const BotNaviCellData& c, bool mesh) {
    for (int i = 0; i < 3; ++i)
        if (!coord_ok(c.centre[i]) || !value_ok(c.second[i])) return false;
    if (mesh)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                if (!coord_ok(c.vertex[k][i])) return false;
    return value_ok(c.cost);
}

void build_grid(BotNaviSet* set) {
    float min_x = 3.4028235e38f, max_x = 1.17549435e-38f, min_z = 3.4028235e38f, max_z = 1.17549435e-38f;
    for (const BotNaviCellData& c : set->cells)
        for (const auto& v : c.vertex) {
            min_x = std::min(min_x, v[0]);
            max_x = std::max(max_x, v[0]);
            min_z = std::min(min_z, v[2]);
            max_z = std::max(max_z, v[2]);
        }
    if (set->cells.empty()) return;
    // The origin is the number added to a coordinate's own square to count from 0, with a spare
    // square at each border. For x from -120 to 130 it is 170 / 50 = 3 and the count 3 + 3 + 1 =
    // 7; -120 falls in square 1 and 130 in square 5.
    set->grid_x_origin = int16_t(trunc16(min_x - 50) / -50);
    set->grid_z_origin = int16_t(trunc16(min_z - 50) / -50);
    set->grid_x_count = int16_t(set->grid_x_origin + trunc16(max_x + 50) / 50 + 1);
    set->grid_z_count = int16_t(set->grid_z_origin + trunc16(max_z + 50) / 50 + 1);
    if (set->grid_x_count <= 0 || set->grid_z_count <= 0) {
        set->grid_x_count = set->grid_z_count = 0;
        return;
    }
    set->grid.assign(size_t(set->grid_x_count) * size_t(set->grid_z_count), {});
    // A cell is listed in each square its corners' bounding box touches, even where the triangle
    // itself misses the square. Going through the ids in order keeps each list ascending, so the
    // first holder found in a list is the one with the lowest id.
    for (int32_t id = 0; id < set->cell_count; ++id) {
        const BotNaviCellData& c = set->cells[size_t(id)];
        int lo_x = 1 << 30, hi_x = -(1 << 30), lo_z = 1 << 30, hi_z = -(1 << 30);
        for (const auto& v : c.vertex) {
            const int ix = trunc16(v[0]) / 50 + set->grid_x_origin;
            const int iz = trunc16(v[2]) / 50 + set->grid_z_origin;
            lo_x = std::min(lo_x, ix);
            hi_x = std::max(hi_x, ix);
            lo_z = std::min(lo_z, iz);
            hi_z = std::max(hi_z, iz);
        }
        lo_x = std::max(lo_x, 0);
        lo_z = std::max(lo_z, 0);
        hi_x = std::min(hi_x, int(set->grid_x_count) - 1);
        hi_z = std::min(hi_z, int(set->grid_z_count) - 1);
        for (int iz = lo_z; iz <= hi_z; ++iz)
            for (int ix = lo_x; ix <= hi_x; ++ix) set->grid[size_t(iz) * size_t(set->grid_x_count) + size_t(ix)].push_back(id);
    }
}

// Whether the points inside a cell's three edges (every side test at least 0) surely lie
// within its bounds widened by a unit: a triangle with each corner clearly inside the opposite
// edge, unit edge normals and no corner sharper than about a quarter of a degree (the side
// tests' rounding widens a sharp corner's tip by the rounding over the half angle's sine).
bool cell_inside_its_bounds(const BotNaviCellData& c) {
    for (int k = 0; k < 3; ++k) {
        const float nx = c.edge_normal[k][0], nz = c.edge_normal[k][1];
        if (std::fabs(nx * nx + nz * nz - 1.0f) > 0.01f) return false;
        const float* o = c.vertex[(k + 2) % 3];
        const float h = nx * (o[0] - c.vertex[k][0]) + nz * (o[2] - c.vertex[k][2]);
        // The corners at the ends of edge k: the height over the edge against the sides' lengths.
        for (int e = 0; e < 2; ++e) {
            const float* a = c.vertex[(k + e) % 3];
            const float len = std::sqrt((o[0] - a[0]) * (o[0] - a[0]) + (o[2] - a[2]) * (o[2] - a[2]));
            // h over len is the sine of the corner's angle, so a side 100 long needs a height
            // above 0.5. A negative h, from corners running the other way round, fails too, and
            // the negated tests also turn away NaN.
            if (!(h > 0.005f * len) || !(h > 0.001f)) return false;
        }
    }
    return true;
}

constexpr size_t kFineFrom = 32;       // squares with more cells than this are divided
constexpr int kFineMax = 16;           // finer squares a side at most
constexpr float kFineStep = 10.0f;     // their least width
constexpr float kFineMargin = 1.0f;    // cell bounds widened by this, and more far out
// A file of many wide or malformed cells would list them on every finer square: past this many
// entries in all the set keeps no finer squares (its look-ups walk whole squares).
constexpr size_t kFineEntries = size_t(1) << 22;

// Divides crowded squares so that locate tests few cells. Each finer list must hold every cell of
// the square that could contain a point there: locate does not repeat the holding test when it
// walks the whole square afterwards.
void build_fine(BotNaviSet* set) {
    set->fine.clear();
    bool any = false;
    for (const auto& list : set->grid) any = any || list.size() > kFineFrom;
    if (!any) return;
    set->fine.resize(set->grid.size());
    std::vector<uint8_t> bounded(size_t(set->cell_count));
    for (int32_t id = 0; id < set->cell_count; ++id) bounded[size_t(id)] = cell_inside_its_bounds(set->cells[size_t(id)]);
    // The widening grows with the coordinates, as the side tests' rounding does.
    auto bounds = [&](int32_t id, float b[4]) {
        const BotNaviCellData& c = set->cells[size_t(id)];
        b[0] = std::min({c.vertex[0][0], c.vertex[1][0], c.vertex[2][0]});
        b[1] = std::max({c.vertex[0][0], c.vertex[1][0], c.vertex[2][0]});
        b[2] = std::min({c.vertex[0][2], c.vertex[1][2], c.vertex[2][2]});
        b[3] = std::max({c.vertex[0][2], c.vertex[1][2], c.vertex[2][2]});
        // At coordinates up to 5,000 the widening is 1 + 1 = 2 units.
        const float m = kFineMargin + 2e-4f * std::max({std::fabs(b[0]), std::fabs(b[1]), std::fabs(b[2]), std::fabs(b[3])});
        b[0] -= m, b[1] += m, b[2] -= m, b[3] += m;
    };
    size_t entries = 0;
    for (size_t sq = 0; sq < set->grid.size(); ++sq) {
        const std::vector<int32_t>& list = set->grid[sq];
        if (list.size() <= kFineFrom) continue;
        // The extent covers the widened bounds of all the square's cells, so it can reach well
        // past the 50-unit square itself.
        float ext[4] = {3.4e38f, -3.4e38f, 3.4e38f, -3.4e38f};
        for (int32_t id : list) {
            float b[4];
            bounds(id, b);
            ext[0] = std::min(ext[0], b[0]), ext[1] = std::max(ext[1], b[1]);
            ext[2] = std::min(ext[2], b[2]), ext[3] = std::max(ext[3], b[3]);
        }
        BotNaviFineSquare& f = set->fine[sq];
        // An extent of 64 keeps the least step of 10 and gives 7 finer squares. One of 240 gives a
        // step of 15; 240 / 15 + 1 would be 17, which the clamp brings to 16.
        f.step = std::max({kFineStep, (ext[1] - ext[0]) / float(kFineMax), (ext[3] - ext[2]) / float(kFineMax)});
        f.x0 = ext[0];
        f.z0 = ext[2];
        f.nx = std::clamp(int((ext[1] - ext[0]) / f.step) + 1, 1, kFineMax);
        f.nz = std::clamp(int((ext[3] - ext[2]) / f.step) + 1, 1, kFineMax);
        f.lists.assign(size_t(f.nx) * size_t(f.nz), {});
        for (int32_t id : list) {
            // A cell that failed cell_inside_its_bounds may test as holding points beyond its
            // corners, so it starts with the full range and is listed on every finer square.
            int lx = 0, hx = f.nx - 1, lz = 0, hz = f.nz - 1;
            if (bounded[size_t(id)]) {
                float b[4];
                bounds(id, b);
                lx = std::clamp(int(std::floor((b[0] - f.x0) / f.step)), 0, f.nx - 1);
                hx = std::clamp(int(std::floor((b[1] - f.x0) / f.step)), 0, f.nx - 1);
                lz = std::clamp(int(std::floor((b[2] - f.z0) / f.step)), 0, f.nz - 1);
                hz = std::clamp(int(std::floor((b[3] - f.z0) / f.step)), 0, f.nz - 1);
            }
            // Counted before the ids are added, so the limit also bounds the memory used. Passing
            // it drops the finer squares of the whole set, including those already finished, and
            // bot_navi_fine_cells then answers null for each square.
            entries += size_t(hx - lx + 1) * size_t(hz - lz + 1);
            if (entries > kFineEntries) {
                set->fine.clear();
                return;
            }
            for (int iz = lz; iz <= hz; ++iz)
                for (int ix = lx; ix <= hx; ++ix) f.lists[size_t(iz) * size_t(f.nx) + size_t(ix)].push_back(id);
        }
    }
}

// Files each cell once, by its centre, where build_grid files it under each square it touches. The
// result serves bot_navi_cells_near_centre, and the reach serves locate's skipping of cells that
// are too far off.
void build_centre_grid(BotNaviSet* set) {
    if (set->cells.empty()) return;
    float min_x = set->cells[0].centre[0], max_x = min_x, min_z = set->cells[0].centre[2], max_z = min_z;
    for (const BotNaviCellData& c : set->cells) {
        min_x = std::min(min_x, c.centre[0]);
        max_x = std::max(max_x, c.centre[0]);
        min_z = std::min(min_z, c.centre[2]);
        max_z = std::max(max_z, c.centre[2]);
    }
    // Coordinates are within +-32,000, so the counts stay below 1,300 a side.
    set->centre_min_x = min_x;
    set->centre_min_z = min_z;
    // The 1 added makes room for the cell at the greatest centre, and gives one square when all
    // the centres coincide. The std::min below keeps rounding from stepping past the last square.
    set->centre_x_count = int32_t((max_x - min_x) / NAVI_GRID_SQUARE) + 1;
    set->centre_z_count = int32_t((max_z - min_z) / NAVI_GRID_SQUARE) + 1;
    set->centre_grid.assign(size_t(set->centre_x_count) * size_t(set->centre_z_count), {});
    for (int32_t id = 0; id < set->cell_count; ++id) {
        const BotNaviCellData& c = set->cells[size_t(id)];
        const int ix = std::min(int((c.centre[0] - min_x) / NAVI_GRID_SQUARE), set->centre_x_count - 1);
        const int iz = std::min(int((c.centre[2] - min_z) / NAVI_GRID_SQUARE), set->centre_z_count - 1);
        set->centre_grid[size_t(iz) * size_t(set->centre_x_count) + size_t(ix)].push_back(id);
    }
    set->cell_reach.assign(size_t(set->cell_count), 0.0f);
    for (int32_t id = 0; id < set->cell_count; ++id) {
        const BotNaviCellData& c = set->cells[size_t(id)];
        // The reach is the distance from the centre to the farthest of the six points locate
        // measures to. It is rounded up so that locate never skips a cell with a nearer point: 20
        // becomes 20.03. The edge middles must already be filled in.
        double far2 = 0;
        for (int k = 0; k < 3; ++k)
            for (const float* q : {c.vertex[k], c.edge_mid[k]}) {
                double d2 = 0;
                for (int i = 0; i < 3; ++i) d2 += (double(q[i]) - c.centre[i]) * (double(q[i]) - c.centre[i]);
                far2 = std::max(far2, d2);
            }
        set->cell_reach[size_t(id)] = float(std::sqrt(far2) * 1.001 + 0.01);
    }
}

// ---- binary form ----

struct Chunk {
    // A view into the file's bytes, which must outlive it. The count is in records, not bytes; for
    // "NVCL" it is the number of lists, whose lengths differ.
    uint32_t tag;
    uint32_t count;
    const uint8_t* data;
};

// Checks each chunk's length against the bytes left before noting it, so that the parser can read
// records without further bounds tests. A tag of 0 ends the list, and anything after it is not
// looked at.
bool read_chunks(const uint8_t* data, size_t size, std::vector<Chunk>& out, std::string& why) {
    // Bytes in one record of each chunk. The 0 marks "NVCL", whose records vary in length and are
    // stepped through one by one.
    static const std::map<uint32_t, size_t> kRecord = {
        {tag("NVMC"), 17 * 4}, {tag("NVMD"), 41 * 4}, {tag("NVML"), 3 * 4}, {tag("NVMP"), 2},
        {tag("NVCC"), 6 * 4},  {tag("NVCL"), 0},
    };
    // The chunks start after an 8-byte head, and the caller has made sure of those 8 bytes. From
    // here on each step is checked first, so size - at cannot wrap below zero.
    size_t at = 8;
    for (;;) {
        if (size - at < 4) {
            why = "chunk list not ended";
            return false;
        }
        const uint32_t t = bytes::get_u32le(data + at);
        if (t == 0) return true;
        if (size - at < 8) {
            why = "chunk header cut short";
            return false;
        }
        const uint32_t count = bytes::get_u32le(data + at + 4);
        at += 8;
        auto rec = kRecord.find(t);
        if (rec == kRecord.end()) {
            why = "unknown chunk";
            return false;
        }
        // With repeats refused, find_chunk's first match is the only one.
        for (const Chunk& c : out)
            if (c.tag == t) {
                why = "chunk repeated";
                return false;
            }
        if (count > uint32_t(NAVI_MAX_CELLS) * 3) {
            why = "chunk count too large";
            return false;
        }
        const uint8_t* body = data + at;
        if (rec->second) {
            const size_t len = size_t(count) * rec->second;
            // Compared with what is left instead of adding len to the position, so a large count
            // cannot overflow the sum.
            if (size - at < len) {
                why = "chunk cut short";
                return false;
            }
            at += len;
        } else {   // NVCL: one count word and its ids per cell
            for (uint32_t i = 0; i < count; ++i) {
                if (size - at < 4) {
                    why = "link list cut short";
                    return false;
                }
                const uint32_t n = bytes::get_u32le(data + at);
                // A list of 3 ids takes 16 bytes with its count word. The 4 can be taken off
                // without wrapping because the test above found the count word present.
                if (n > uint32_t(NAVI_MAX_NEIGHBOURS) || size - at - 4 < size_t(n) * 4) {
                    why = "link list cut short";
                    return false;
                }
                at += 4 + size_t(n) * 4;
            }
        }
        out.push_back({t, count, body});
    }
}

const Chunk* find_chunk(const std::vector<Chunk>& chunks, const char* name) {
    for (const Chunk& c : chunks)
        if (c.tag == tag(name)) return &c;
    return nullptr;
}

// Words are 4 bytes and little-endian, counted from the record's start. There is no bounds check
// here: the index must stay within the record size that read_chunks used.
float f32_at(const uint8_t* p, size_t word) { return bytes::get_f32le(p + 4 * word); }
uint32_t u32_at(const uint8_t* p, size_t word) { return bytes::get_u32le(p + 4 * word); }

// Fills cells and links from the chunks and sets cell_count last. On failure the set is left half
// filled, and bot_navi_set_parse empties it.
bool parse_binary(bool mesh, const uint8_t* data, size_t size, BotNaviSet* set, std::string& why) {
    std::vector<Chunk> chunks;
    if (!read_chunks(data, size, chunks, why)) return false;
    const Chunk* cells = find_chunk(chunks, mesh ? "NVMC" : "NVCC");
    if (!cells || cells->count == 0) {
        why = "no cells";
        return false;
    }
    if (cells->count > uint32_t(NAVI_MAX_CELLS)) {
        why = "too many cells";
        return false;
    }
    const int32_t n = int32_t(cells->count);
    set->cells.assign(size_t(n), BotNaviCellData{});
    set->links.assign(size_t(n), BotNaviLink{});
    const Chunk* pairs = mesh ? find_chunk(chunks, "NVMP") : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        BotNaviCellData& c = set->cells[size_t(i)];
        if (mesh) {
            // Word 0 holds the flags, 1 the area, 2 to 4 the centre, 5 to 7 second and 8 to 16 the
            // corners. The z of corner 2 is word 8 + 6 + 2 = 16, the last of the 17.
            const uint8_t* r = cells->data + size_t(i) * 17 * 4;
            c.flags = u32_at(r, 0);
            const uint32_t area = u32_at(r, 1);
            // Area numbers count only when the file also has area pairs. They must then fit a
            // byte, as the pairs' own numbers do; without pairs the word is passed over, whatever
            // it holds.
            if (pairs) {
                if (area > 255) {
                    why = "area number out of range";
                    return false;
                }
                c.area = uint8_t(area);
            }
            for (int k = 0; k < 3; ++k) {
                c.centre[k] = f32_at(r, 2 + size_t(k));
                c.second[k] = f32_at(r, 5 + size_t(k));
            }
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k) c.vertex[v][k] = f32_at(r, 8 + size_t(v) * 3 + size_t(k));
            // The mesh record has no cost word, so the flag alone decides the cost. route_expand
            // takes the same amount off again under NAVI_NO_COSTLY_CHARGE.
            c.cost = (c.flags & NAVI_CELL_COSTLY) ? 10000.0f : 0.0f;
        } else {
            const uint8_t* r = cells->data + size_t(i) * 6 * 4;
            c.flags = u32_at(r, 0);
            c.cost = f32_at(r, 1);
            for (int k = 0; k < 3; ++k) c.centre[k] = f32_at(r, 2 + size_t(k));
            c.second[0] = f32_at(r, 5);
            c.linked_id[0] = c.linked_id[1] = 0;
        }
        if (!cell_geometry_ok(c, mesh)) {
            why = "cell coordinates out of range";
            return false;
        }
    }
    if (mesh) {
        // A danger chunk of another length is passed over and the cells keep their default values,
        // whereas a link chunk of another length refuses the file.
        if (const Chunk* d = find_chunk(chunks, "NVMD"); d && d->count == uint32_t(n)) {
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* r = d->data + size_t(i) * 41 * 4;
                BotNaviCellData& c = set->cells[size_t(i)];
                for (int k = 0; k < 40; ++k) c.danger_table[k] = f32_at(r, size_t(k));
                c.danger = f32_at(r, 40);
            }
        }
        const Chunk* l = find_chunk(chunks, "NVML");
        if (l && l->count != uint32_t(n)) {
            why = "link count differs from the cell count";
            return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            std::vector<int32_t>& nb = set->links[size_t(i)].neighbours;
            // A mesh cell has a slot for each edge, with -1 where there is no neighbour. The order
            // matters: slot k belongs to edge k, and smooth and the route both rely on it.
            nb.assign(3, -1);
            if (l)
                for (int k = 0; k < 3; ++k) nb[size_t(k)] = int32_t(u32_at(l->data + size_t(i) * 12, size_t(k)));
        }
    } else if (const Chunk* l = find_chunk(chunks, "NVCL")) {
        if (l->count != uint32_t(n)) {
            why = "link count differs from the cell count";
            return false;
        }
        // read_chunks has already stepped through these lists, and the count test above keeps this
        // walk to the same number of them, so p stays within the checked bytes.
        const uint8_t* p = l->data;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t m = bytes::get_u32le(p);
            std::vector<int32_t>& nb = set->links[size_t(i)].neighbours;
            for (uint32_t k = 0; k < m; ++k) nb.push_back(int32_t(bytes::get_u32le(p + 4 + 4 * size_t(k))));
            p += 4 + 4 * size_t(m);
        }
    }
    if (mesh) {
        // The graph is given the address of the cells, so it is made once they have their final
        // size. Resizing the vector later would leave that address stale.
        set->area_graph = area_graph_create(n, set->cells.data());
        if (pairs) {
            std::vector<BotNaviAreaPair> list(pairs->count);
            for (uint32_t i = 0; i < pairs->count; ++i) list[i] = {pairs->data[2 * i], pairs->data[2 * i + 1]};
            area_graph_set_pairs(set->area_graph, list.data(), int(list.size()));
        }
    }
    set->cell_count = n;
    return true;
}

// ---- text form ----

const std::vector<std::string>* entry(ConfigStore* store, const char* key, int index) {
    // Numbered entries are stored under keys such as "cell{3}". A missing one gives null, which
    // value_f and value_i read as 0.
    auto it = store->entries.find(std::string(key) + "{" + std::to_string(index) + "}");
    return it == store->entries.end() ? nullptr : &it->second;
}
int32_t entry_count(ConfigStore* store, const char* key) {
    auto it = store->entries.find(key);
    return it == store->entries.end() ? 0 : int32_t(it->second.size());
}
float value_f(const std::vector<std::string>* v, size_t i) { return v && i < v->size() ? config_parse_float((*v)[i].c_str()) : 0.0f; }
int32_t value_i(const std::vector<std::string>* v, size_t i) { return v && i < v->size() ? config_parse_int((*v)[i].c_str()) : 0; }

// Errors are carried in ok instead of returned at once, because the store made here has to be
// destroyed on each way out.
bool parse_text(bool mesh, const uint8_t* data, size_t size, BotNaviSet* set, std::string& why) {
    ConfigStore* store = nullptr;
    config_store_reset(&store);
    config_parse_text(reinterpret_cast<const char*>(data), store, size);
    const int32_t n = entry_count(store, "cell");
    bool ok = true;
    if (n <= 0) {
        why = "no cells";
        ok = false;
    } else if (n > NAVI_MAX_CELLS) {
        why = "too many cells";
        ok = false;
    }
    if (ok) {
        set->cells.assign(size_t(n), BotNaviCellData{});
        set->links.assign(size_t(n), BotNaviLink{});
        for (int32_t i = 0; i < n && ok; ++i) {
            const std::vector<std::string>* v = entry(store, "cell", i);
            BotNaviCellData& c = set->cells[size_t(i)];
            c.flags = uint32_t(value_i(v, 0));
            c.cost = float(value_i(v, 1));
            // The charge comes on top of the file's own cost: a costly cell written with 5 gets
            // 10,005.
            if (c.flags & NAVI_CELL_COSTLY) c.cost += 10000.0f;
            for (int k = 0; k < 3; ++k) c.centre[k] = value_f(v, 2 + size_t(k));
            if (mesh) {
                for (int k = 0; k < 3; ++k) c.second[k] = value_f(v, 5 + size_t(k));
                for (int p = 0; p < 3; ++p)
                    for (int k = 0; k < 3; ++k) c.vertex[p][k] = value_f(v, 8 + size_t(p) * 3 + size_t(k));
            } else {
                c.second[0] = value_f(v, 5);
                c.linked_id[0] = c.linked_id[1] = 0;
            }
            if (!cell_geometry_ok(c, mesh)) {
                why = "cell coordinates out of range";
                ok = false;
            }
            const std::vector<std::string>* l = entry(store, "link", i);
            std::vector<int32_t>& nb = set->links[size_t(i)].neighbours;
            const size_t m = l ? l->size() : 0;
            if (m > size_t(mesh ? 3 : NAVI_MAX_NEIGHBOURS)) {
                why = "too many neighbours";
                ok = false;
            }
            for (size_t k = 0; k < m && ok; ++k) nb.push_back(value_i(l, k));
            // Short lists are filled up with -1, so a mesh cell has its three edge slots here as
            // in the binary form.
            if (mesh) nb.resize(3, -1);
        }
        // The danger lines are used only when there is one for each cell; otherwise the cells keep
        // their defaults and the file is still accepted.
        if (ok && mesh && entry_count(store, "danger") == n) {
            for (int32_t i = 0; i < n; ++i) {
                const std::vector<std::string>* d = entry(store, "danger", i);
                BotNaviCellData& c = set->cells[size_t(i)];
                for (int k = 0; k < 40; ++k) c.danger_table[k] = value_f(d, size_t(k));
                c.danger = value_f(d, 40);
            }
        }
    }
    config_store_destroy(&store);
    if (ok) set->cell_count = n;
    return ok;
}

// Searches index the cells by these ids after testing only for negative ones, so an id past the
// end has to be refused here. -1 stands for no neighbour and is allowed.
bool neighbours_ok(const BotNaviSet* set, std::string& why) {
    for (const BotNaviLink& l : set->links)
        for (int32_t id : l.neighbours)
            if (id < -1 || id >= set->cell_count) {
                why = "neighbour id out of range";
                return false;
            }
    return true;
}

}  // namespace

BotNaviSet::~BotNaviSet() { bot_navi_set_free(this); }

const char* bot_navi_stage_code(int stage) { return stage >= 0 && stage < NAVI_STAGE_COUNT ? kStageCodes[stage] : nullptr; }

// Only set numbers 0 and 3 have files. Any other number, or a stage out of range, gives an empty
// name, which bot_navi_set_load_stage takes as nothing to load.
std::string bot_navi_file_name(int set_number, int stage) {
    const char* code = bot_navi_stage_code(stage);
    if (!code) return "";
    switch (set_number) {
    case 0: return std::string("navi_mesh_") + code + ".nav";
    case 3: return std::string("navi_mesh_") + code + "_bigdrone.nav";
    default: return "";
    }
}

// Empties the set, parses the binary or text form, then builds the look-up tables for a mesh. On
// failure the set is left empty with its kind kept, and why gets the reason; on success why is not
// touched.
bool bot_navi_set_parse(int kind, const uint8_t* data, size_t size, BotNaviSet* set, std::string* why) {
    bot_navi_set_free(set);
    set->kind = kind;
    std::string reason;
    bool ok = false;
    const bool mesh = kind == NAVI_KIND_MESH;
    if (!data || size < 8) {
        reason = "file too short";
    } else {
        const uint32_t magic = bytes::get_u32le(data);
        // Data that starts with neither tag is read as text.
        if (magic == tag("NVMB") || magic == tag("NVCB")) {
            if ((magic == tag("NVMB")) != mesh) reason = "file kind differs from the set's";
            else ok = parse_binary(mesh, data, size, set, reason);
        } else {
            ok = parse_text(mesh, data, size, set, reason);
        }
    }
    ok = ok && neighbours_ok(set, reason);
    if (ok && mesh) {
        // The order matters: build_fine needs the edge normals and the grid's lists, and
        // build_centre_grid needs the edge middles.
        for (BotNaviCellData& c : set->cells) finish_mesh_cell(c);
        build_grid(set);
        build_fine(set);
        build_centre_grid(set);
    }
    if (ok) set->serial = next_serial();
    if (!ok) {
        bot_navi_set_free(set);
        set->kind = kind;
        if (why) *why = reason;
    }
    return ok;
}

namespace {

// The last parse of each file: every battle's start loads its stage's sets again, and the
// text form takes a tenth of a second to parse where a copy of the parsed set takes little.
// An entry answers only for the same kind and the same bytes.
struct ParsedFile {
    std::string key;
    int kind = 0;
    // A full copy of the file's bytes. They are compared whole, so a file changed under the same
    // name is parsed anew.
    std::vector<uint8_t> image;
    // Refusals are kept as well: the same bad bytes give the same reason again without another
    // parse.
    bool ok = false;
    std::string why;
    BotNaviSet set;
};
constexpr size_t kParsedKept = 4;
std::vector<std::unique_ptr<ParsedFile>> g_parsed;   // the latest used first

// Copies field by field, so a field added to BotNaviSet has to be added here too, or sets taken
// from the kept parses would lack it.
void copy_set(const BotNaviSet& from, BotNaviSet* to) {
    bot_navi_set_free(to);
    to->kind = from.kind;
    to->cell_count = from.cell_count;
    to->cells = from.cells;
    to->links = from.links;
    to->grid = from.grid;
    to->grid_x_count = from.grid_x_count;
    to->grid_z_count = from.grid_z_count;
    to->grid_x_origin = from.grid_x_origin;
    to->grid_z_origin = from.grid_z_origin;
    to->fine = from.fine;
    to->centre_grid = from.centre_grid;
    to->cell_reach = from.cell_reach;
    to->centre_min_x = from.centre_min_x;
    to->centre_min_z = from.centre_min_z;
    to->centre_x_count = from.centre_x_count;
    to->centre_z_count = from.centre_z_count;
    if (from.area_graph) {
        // Each set destroys its own graph, so the copy needs one of its own. Its cells pointer
        // must then be moved to the copy's cells, or it would go on pointing into the kept set.
        to->area_graph = new BotNaviAreaGraph(*from.area_graph);
        to->area_graph->cells = to->cells.data();
    }
    // A set of its own: the objects built over an earlier copy rebuild their tables.
    to->serial = from.serial ? next_serial() : 0;
}

}  // namespace

bool bot_navi_set_parse_kept(int kind, const std::string& key, const uint8_t* data, size_t size, BotNaviSet* set,
                             std::string* why) {
    auto same = [&](const std::unique_ptr<ParsedFile>& e) {
        return e->kind == kind && e->key == key && e->image.size() == size &&
               (size == 0 || std::memcmp(e->image.data(), data, size) == 0);
    };
    auto it = data ? std::find_if(g_parsed.begin(), g_parsed.end(), same) : g_parsed.end();
    if (it == g_parsed.end()) {
        if (!data) return bot_navi_set_parse(kind, data, size, set, why);
        auto e = std::make_unique<ParsedFile>();
        e->key = key;
        e->kind = kind;
        e->image.assign(data, data + size);
        e->ok = bot_navi_set_parse(kind, data, size, &e->set, &e->why);
        // Room is made before the insert, so at most four stay. With A B C D kept, a hit on C
        // gives C A B D; a new E then drops D and gives E C A B.
        if (g_parsed.size() >= kParsedKept) g_parsed.pop_back();
        it = g_parsed.insert(g_parsed.begin(), std::move(e));
    } else if (it != g_parsed.begin()) {
        std::rotate(g_parsed.begin(), it, it + 1);
        it = g_parsed.begin();
    }
    const ParsedFile& e = **it;
    copy_set(e.set, set);
    set->kind = kind;
    if (!e.ok && why) *why = e.why;
    return e.ok;
}

// The set is emptied first, so each early return leaves a valid empty set of the asked kind. A
// missing file is silent, while a refused one is logged.
void bot_navi_set_load_stage(int kind, int set_number, int stage, BotNaviSet* set) {
    bot_navi_set_free(set);
    set->kind = kind;
    const std::string name = bot_navi_file_name(set_number, stage);
    if (name.empty()) return;
    const std::string path = "rom/bot/" + name;
    uint8_t* img = load_file(path.c_str());
    if (!img) return;   // no file: the stage has no such set
    // Read straight after load_file, because this shared field holds the size of the last file
    // loaded.
    const size_t size = fs_state()->file_last_size;
    std::string why;
    if (!bot_navi_set_parse_kept(kind, path, img, size, set, &why))
        log_print(LOG_STAMP | LOG_SEV_ERROR, "navi: %s refused (%s); the set stays empty\n", path.c_str(), why.c_str());
    mem_free(img);
}

void bot_navi_set_load(int kind, int set_number, BotNaviSet* set) {
    bot_navi_set_load_stage(kind, set_number, game_flow().stage_id, set);
}

// Returns a set to empty so that it can be filled again; null is accepted. The kind is left as it
// was, and the serial goes back to 0, the number of an empty set.
void bot_navi_set_free(BotNaviSet* set) {
    if (!set) return;
    area_graph_destroy(set->area_graph);
    set->area_graph = nullptr;
    set->cells.clear();
    set->links.clear();
    set->grid.clear();
    set->fine.clear();
    set->centre_grid.clear();
    set->cell_reach.clear();
    set->centre_x_count = set->centre_z_count = 0;
    set->cell_count = 0;
    set->serial = 0;
    set->grid_x_count = set->grid_z_count = 0;
    set->grid_x_origin = set->grid_z_origin = 0;
}

// Gives the cells of each square the reach may touch, so some lie farther off and the caller still
// has to test the distance. False means no answer, and the caller should walk all cells; true with
// an empty list means none is near.
bool bot_navi_cells_near_centre(const BotNaviSet& set, float x, float z, float reach, std::vector<int32_t>& out) {
    out.clear();
    if (set.centre_grid.empty() || !(reach >= 0.0f && reach <= 150.0f)) return false;
    // In squares from the grid's corner; a margin of one square on each side for rounding.
    const float fx = (x - set.centre_min_x) / NAVI_GRID_SQUARE, fz = (z - set.centre_min_z) / NAVI_GRID_SQUARE;
    const float r = reach / NAVI_GRID_SQUARE + 1.0f;
    // Bounds the values before they are turned into int, where a huge one would have no defined
    // result. NaN fails the comparisons as well.
    if (!(fx > -1e6f && fx < 1e6f && fz > -1e6f && fz < 1e6f)) return false;
    // With squares of 50 and a reach of 100, r is 3, so a point at 4.2 squares reads squares 1 to
    // 7. For a point far outside, the range comes out empty.
    const int lo_x = std::max(0, int(std::floor(fx - r))), hi_x = std::min(set.centre_x_count - 1, int(std::floor(fx + r)));
    const int lo_z = std::max(0, int(std::floor(fz - r))), hi_z = std::min(set.centre_z_count - 1, int(std::floor(fz + r)));
    for (int iz = lo_z; iz <= hi_z; ++iz)
        for (int ix = lo_x; ix <= hi_x; ++ix) {
            const std::vector<int32_t>& sq = set.centre_grid[size_t(iz) * size_t(set.centre_x_count) + size_t(ix)];
            out.insert(out.end(), sq.begin(), sq.end());
        }
    // The squares were read row by row, which mixes the ids, while locate takes the first holder
    // in id order. A cell is filed under one square only, so there are no duplicates to remove.
    std::sort(out.begin(), out.end());
    return true;
}

// Null means there is no finer list, because the square is not divided or the point lies outside
// its extent, and the caller walks the whole square instead. The pointer leads into the set and
// lasts until the set is emptied or refilled.
const std::vector<int32_t>* bot_navi_fine_cells(const BotNaviSet& set, int32_t square, float x, float z) {
    if (square < 0 || size_t(square) >= set.fine.size()) return nullptr;
    const BotNaviFineSquare& f = set.fine[size_t(square)];
    if (f.nx <= 0) return nullptr;
    const float fx = (x - f.x0) / f.step, fz = (z - f.z0) / f.step;
    if (!(fx >= 0.0f && fx < float(f.nx) && fz >= 0.0f && fz < float(f.nz))) return nullptr;
    return &f.lists[size_t(int(fz)) * size_t(f.nx) + size_t(int(fx))];
}

// Uses the same arithmetic as build_grid, and the two have to change together. With 7 squares
// across, column 1 of row 2 is number 15. A point off the grid, beyond the coordinate limit or not
// finite gives -1.
int32_t bot_navi_grid_square(const BotNaviSet& set, float x, float z) {
    if (set.grid.empty() || !coord_ok(x) || !coord_ok(z)) return -1;
    const int ix = trunc16(x) / 50 + set.grid_x_origin;
    const int iz = trunc16(z) / 50 + set.grid_z_origin;
    if (ix < 0 || iz < 0 || ix >= set.grid_x_count || iz >= set.grid_z_count) return -1;
    return iz * set.grid_x_count + ix;
}
