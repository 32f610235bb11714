// Collision files of rom/fld/ and their slots: the slot table with its file names, the
// reference-counted loading, and the parser that turns a file image into checked meshes.
// Every offset, count and index in a file is checked against the image; a file that
// fails is refused whole (logged), leaving its slot referenced with no parts.
#include <cmath>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/log.h"
#include "base/heap.h"
#include "model/fldcol_internal.h"
#include "model/fldmap.h"

namespace {

// The position is the slot number and becomes the upper half of every mesh_id, so inserting a name
// in the middle renumbers all the slots after it. Slot 0 has no name and so never loads a file.
const char* const kSlotNames[FLDCOL_SLOTS] = {
    nullptr,
    "view", "test", "test02", "test03", "test04", "test05", "ilnd01", "ilnd02",
    "euro01", "euro02", "cany01", "cany02", "ctst01", "ruin00", "ruin01", "ruin02",
    "valy00", "valy01", "valy02", "cmn", "osotest", "osocmn", "osoprops", "osovehicle",
    "bild00", "bild01", "bild02", "habr00", "habr01", "habr02", "hill00", "hill01",
    "hill02", "osohill01", "osohill02", "osobild01", "osobild02", "osohabr01", "osohabr02", "osogamedesign",
    "volc00", "volc01", "volc02", "iced00", "iced01", "iced02", "osoiced01", "osoiced02",
    "osovolc01", "osovolc02", "arch00", "arch01", "arch02", "lake00", "lake01", "lake02",
    "flot00", "flot01", "flot02", "osoarch01", "osoarch02", "osolake01", "osolake02", "osoflot01",
    "osoflot02", "osoenemy", "osotest02", "osotest03", "osotest04", "osotest05", "rock00", "rock01",
    "rock02", "cave00", "cave01", "cave02", "osorock01", "osorock02", "osocave01", "osocave02",
    "toch00", "toch01", "toch02", "tmpl00", "tmpl01", "tmpl02", "urbn00", "urbn01",
    "urbn02", "osotoch01", "osotoch02", "osotmpl01", "osotmpl02", "osourbn01", "osourbn02", "cost00",
    "cost01", "cost02", "vrtl00", "vrtl01", "vrtl02", "osocost01", "osocost02", "osovrtl01",
    "osovrtl02", "osoaether", "frez00", "frez01", "frez02", "alpn00", "alpn01", "alpn02",
    "lnch00", "lnch01", "lnch02", "osofrez01", "osofrez02", "osoalpn01", "osoalpn02", "osolnch01",
    "osolnch02", "nild00", "nild01", "nild02", "hngr00", "hngr01", "hngr02", "svtl01",
    "svtl02", "svtl03", "osonild01", "osonild02", "osohngr01", "osohngr02", "ososvtl01", "ososvtl02",
    "ososvtl03", "ssnd01", "ssnd02", "ssnd03", "eoss00", "eoss01", "eoss02", "osossnd01",
    "osossnd02", "osossnd03", "osoeoss01", "osoeoss02", "frez03", "lnch03", "osofrez03", "osolnch03",
    "ssnd04", "osossnd04", "habr03", "osohabr03", "ruin03", "osoruin03", "eoss03", "eoss04",
    "osoeoss03", "osoeoss04", "toch03", "osotoch03"
};

// With refs at 0 there are no meshes. With refs above 0 and meshes still null, the load failed,
// and the slot waits for its release like any other.
struct Slot {
    std::unique_ptr<std::vector<FldMesh>> meshes;
    int32_t part_count = 0;
    int32_t refs = 0;
};

Slot g_slots[FLDCOL_SLOTS];
// Holds the last path built by fldcol_slot_file_name; the next call overwrites it.
std::string g_name_buf;

// Limits that keep a hostile file from asking for unbounded work or memory.
constexpr uint32_t kMaxParts = 4096;
// With 65535 polygons the highest index is 0xFFFE, so no real index can equal the end mark.
constexpr uint32_t kMaxPolys = 0xFFFF;          // 0xffff ends a cell list
constexpr uint64_t kMaxCells = 1u << 22;
// Several cells may point at the same list, so the file's size does not bound the total by itself.
constexpr uint64_t kMaxCellEntries = 1u << 24;
constexpr size_t kMaxName = 255;

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 get_vec(const uint8_t* p) {
    return {bytes::get_f32le(p), bytes::get_f32le(p + 4), bytes::get_f32le(p + 8)};
}

// The offset is compared first so that size - off cannot wrap, and off + len is never formed. Size
// 100, offset 96, length 8: 96 passes, but 8 > 4 fails.
bool fits(size_t size, uint64_t off, uint64_t len) { return off <= size && len <= size - off; }

// The vertical probes' cell lists (FldMesh::up_polys, down_polys).
void facing_lists(FldMesh& m) {
    // Needs cell_start already filled with one entry more than there are cells; an empty vector
    // would wrap this count.
    const size_t ncells = m.cell_start.size() - 1;
    m.up_start.assign(ncells + 1, 0);
    m.down_start.assign(ncells + 1, 0);
    m.up_polys.clear();
    m.down_polys.clear();
    for (size_t c = 0; c < ncells; ++c) {
        m.up_start[c] = uint32_t(m.up_polys.size());
        m.down_start[c] = uint32_t(m.down_polys.size());
        for (uint32_t i = m.cell_start[c]; i < m.cell_start[c + 1]; ++i) {
            const FldPoly& p = m.polys[m.cell_polys[i]];
            if (p.degenerate) continue;
            const Vec3& n = m.normals[p.normal];
            // The record copies normal, plane and attributes so that a probe can reject a polygon
            // without reading m.polys. The copies go stale if those change, and the lists must
            // then be rebuilt.
            const FldProbePoly rec = {n, m.planes[p.plane], p.attr, m.cell_polys[i]};
            // Polygons steeper than the limit go in neither list. vertical_probe tests against the
            // same kFldUpright, so both must use one value or probes lose polygons.
            if (n.y >= kFldUpright) m.up_polys.push_back(rec);
            else if (n.y <= -kFldUpright) m.down_polys.push_back(rec);
        }
    }
    // Closing entry: a cell's end is read from the next cell's start, also for the last cell.
    m.up_start[ncells] = uint32_t(m.up_polys.size());
    m.down_start[ncells] = uint32_t(m.down_polys.size());
}

// The attribute bits all and any of the mesh's tested (not degenerate) polygons have.
void attr_bits(FldMesh& m) {
    // Starting from all ones and from zero makes the first polygon set both. Attributes 3 and 5
    // give all = 1 and any = 7; a mesh with nothing to test keeps 0xFFFFFF and 0.
    m.attr_all = 0xFFFFFFu;
    m.attr_any = 0;
    for (const FldPoly& p : m.polys) {
        if (p.degenerate) continue;
        m.attr_all &= p.attr & 0xFFFFFFu;
        m.attr_any |= p.attr & 0xFFFFFFu;
    }
}

// Expects a fresh mesh, since cell_polys is appended to and materials is only ORed into. On
// failure m is left half filled and the caller discards it.
bool parse_mesh(const uint8_t* d, size_t size, uint32_t rec, FldMesh& m, std::string& err) {
    if (!fits(size, rec, 32)) { err = "mesh record past the end"; return false; }
    // Offsets count from the start of the image: 0 vertices, 1 normals, 2 planes, 3 polygons, 4
    // grid header (0 for none), 5 cell table, 6 information record.
    uint32_t off[8];
    for (int i = 0; i < 8; ++i) off[i] = bytes::get_u32le(d + rec + 4 * i);
    const uint32_t info = off[6];
    if (!fits(size, info, 32)) { err = "information record past the end"; return false; }
    const uint32_t npoly = bytes::get_u32le(d + info + 4);
    if (npoly > kMaxPolys) { err = "too many polygons"; return false; }
    m.centre = get_vec(d + info + 12);
    m.radius = bytes::get_f32le(d + info + 24);
    if (!finite3(m.centre) || !std::isfinite(m.radius) || m.radius < 0) {
        err = "bad bounding sphere"; return false;
    }
    const uint32_t name_off = bytes::get_u32le(d + info + 28);
    if (name_off) {
        if (name_off >= size) { err = "name past the end"; return false; }
        // The count stops at 256 at the latest, so a 255-character name with its end byte passes
        // and a longer one is refused.
        size_t n = 0;
        while (name_off + n < size && d[name_off + n] && n <= kMaxName) ++n;
        if (name_off + n >= size || n > kMaxName) { err = "name not terminated"; return false; }
        m.name.assign(reinterpret_cast<const char*>(d + name_off), n);
    }
    // Polygons, then the arrays they index: their lengths are not stored, so each must
    // hold the largest index used.
    if (!fits(size, off[3], uint64_t(npoly) * 16)) { err = "polygon array past the end"; return false; }
    m.polys.resize(npoly);
    // These are lengths, the largest index plus one, and stay 0 for a mesh without polygons.
    uint32_t max_v = 0, max_n = 0, max_p = 0;
    for (uint32_t i = 0; i < npoly; ++i) {
        const uint8_t* p = d + off[3] + 16 * i;
        FldPoly& q = m.polys[i];
        q.attr = bytes::get_u32le(p);
        q.normal = bytes::get_u16le(p + 4);
        q.plane = bytes::get_u16le(p + 6);
        for (int k = 0; k < 4; ++k) {
            q.c[k] = bytes::get_u16le(p + 8 + 2 * k);
            if (q.c[k] + 1u > max_v) max_v = q.c[k] + 1u;
        }
        if (q.normal + 1u > max_n) max_n = q.normal + 1u;
        if (q.plane + 1u > max_p) max_p = q.plane + 1u;
        q.degenerate = false;
        const unsigned mat = q.attr >> 24;
        // The top attribute byte picks one of 256 bits spread over four 64-bit words: 130 sets bit
        // 2 of word 2.
        m.materials[mat >> 6] |= 1ull << (mat & 63);
    }
    if (!fits(size, off[0], uint64_t(max_v) * 12) || !fits(size, off[1], uint64_t(max_n) * 12) ||
        !fits(size, off[2], uint64_t(max_p) * 4)) {
        err = "vertex, normal or plane array past the end"; return false;
    }
    m.verts.resize(max_v);
    m.normals.resize(max_n);
    m.planes.resize(max_p);
    for (uint32_t i = 0; i < max_v; ++i) m.verts[i] = get_vec(d + off[0] + 12 * i);
    for (uint32_t i = 0; i < max_n; ++i) m.normals[i] = get_vec(d + off[1] + 12 * i);
    for (uint32_t i = 0; i < max_p; ++i) m.planes[i] = bytes::get_f32le(d + off[2] + 4 * i);
    // A bad polygon is flagged, not removed: the cell lists and hit results name polygons by
    // index, so the numbering must stay as in the file.
    for (FldPoly& q : m.polys) {
        const Vec3& n = m.normals[q.normal];
        bool bad = !finite3(n) || !std::isfinite(m.planes[q.plane]) || vec3_dot(n, n) < MATH_EPS;
        for (int k = 0; k < 4 && !bad; ++k) bad = !finite3(m.verts[q.c[k]]);
        if (!bad) {
            const Vec3& a = m.verts[q.c[0]];
            const Vec3& b = m.verts[q.c[1]];
            const Vec3& c = m.verts[q.c[2]];
            const Vec3& e = m.verts[q.c[3]];
            // Two edges for a triangle, the two diagonals for a quad; either cross product is
            // twice the area long. A unit square has diagonals (1,1) and (-1,1), giving 2.
            const Vec3 x = q.c[3] == q.c[0] ? vec3_cross(vec3_sub(b, a), vec3_sub(c, a))
                                            : vec3_cross(vec3_sub(c, a), vec3_sub(e, b));
            // Written as a negation so that a NaN from overflowing coordinates also counts as
            // degenerate.
            bad = !(vec3_dot(x, x) >= 1e-12f);
        }
        q.degenerate = bad;
    }
    // Must follow the loop above, which sets the degenerate flags it reads.
    attr_bits(m);
    // Grid.
    uint64_t ncells = 1;
    // Without a grid the mesh still has one cell, whose list is read from the cell table like the
    // others.
    if (off[4]) {
        if (!fits(size, off[4], 48)) { err = "grid header past the end"; return false; }
        const uint8_t* g = d + off[4];
        m.grid_min = get_vec(g);
        m.inv_cell = bytes::get_f32le(g + 12);
        for (int k = 0; k < 3; ++k) m.cells[k] = int32_t(bytes::get_u32le(g + 16 + 4 * k));
        m.total_cells = bytes::get_u32le(g + 28);
        m.cell_size = bytes::get_f32le(g + 32);
        m.grid_max = get_vec(g + 36);
        if (!finite3(m.grid_min) || !finite3(m.grid_max) || !std::isfinite(m.inv_cell) ||
            !(m.inv_cell > 0) || !std::isfinite(m.cell_size) || !(m.cell_size > 0)) {
            err = "bad grid header"; return false;
        }
        if (m.total_cells != 1) {
            uint64_t prod = 1;
            for (int k = 0; k < 3; ++k) {
                // The cap on each axis keeps the product within 2^48, so it cannot overflow before
                // it is compared with the stored total.
                if (m.cells[k] <= 0 || m.cells[k] > 65536) { err = "bad grid size"; return false; }
                prod *= uint64_t(m.cells[k]);
            }
            if (prod != m.total_cells || prod > kMaxCells) { err = "bad grid cell count"; return false; }
        } else {
            // With a total of one cell the stored counts are not checked, so they are replaced.
            m.cells[0] = m.cells[1] = m.cells[2] = 1;
        }
        m.has_grid = true;
        ncells = m.total_cells;
    }
    if (!fits(size, off[5], ncells * 4)) { err = "cell table past the end"; return false; }
    m.cell_start.resize(ncells + 1);
    for (uint64_t c = 0; c < ncells; ++c) {
        // Cell c owns the entries from its start up to the next start. Lists {3,5}, {} and {5}
        // give starts 0, 2, 2, 3.
        m.cell_start[c] = uint32_t(m.cell_polys.size());
        // Held in 64 bits so that stepping past a large 32-bit offset cannot wrap back into the
        // image.
        uint64_t at = bytes::get_u32le(d + off[5] + 4 * c);
        for (;; at += 2) {
            if (!fits(size, at, 2)) { err = "cell list not terminated"; return false; }
            const uint16_t v = bytes::get_u16le(d + at);
            // Has to come before the range check, which would refuse the end mark as a missing
            // polygon.
            if (v == 0xFFFF) break;
            if (v >= npoly) { err = "cell list names a missing polygon"; return false; }
            if (m.cell_polys.size() >= kMaxCellEntries) { err = "cell lists too long"; return false; }
            m.cell_polys.push_back(v);
        }
    }
    m.cell_start[ncells] = uint32_t(m.cell_polys.size());
    facing_lists(m);
    return true;
}

DbhdBundle* g_flddb = nullptr;

}  // namespace

// The image opens with 32-bit record offsets, one per part, ended by a zero. A zero at the very
// start is a valid file with no parts; on failure out is empty.
bool fldcol_parse_file(const uint8_t* d, size_t size, std::vector<FldMesh>& out, std::string& err) {
    out.clear();
    for (uint32_t i = 0;; ++i) {
        if (!fits(size, uint64_t(i) * 4, 4)) { err = "mesh offsets not terminated"; return false; }
        const uint32_t rec = bytes::get_u32le(d + 4 * i);
        if (rec == 0) break;
        // Tested after the zero, so exactly 4096 parts followed by the end mark are accepted.
        if (i >= kMaxParts) { err = "too many parts"; return false; }
        out.emplace_back();
        if (!parse_mesh(d, size, rec, out.back(), err)) { out.clear(); return false; }
    }
    return true;
}

const char* fldcol_slot_file_name(int slot) {
    if (slot <= 0 || slot >= FLDCOL_SLOTS) return nullptr;
    g_name_buf = std::string("rom/fld/fld_") + kSlotNames[slot] + ".bin";
    return g_name_buf.c_str();
}

// The reference is taken before the file is read and kept on failure, so a call that returns 0 for
// a valid slot still needs its release. Later calls return 1 without retrying, even if the first
// load failed.
int fldcol_slot_load(int slot) {
    const char* path = fldcol_slot_file_name(slot);
    if (!path) return 0;
    Slot& s = g_slots[slot];
    if (s.refs++ > 0) return 1;
    uint8_t* img = load_file(path);
    if (!img) {
        log_print(2, "fldcol: cannot read %s\n", path);
        return 0;
    }
    // Read straight after load_file, before another load can replace it.
    const uint32_t size = fs_state()->file_last_size;
    // Parsed into a local vector, so the slot receives meshes only once the whole file has passed.
    auto meshes = std::make_unique<std::vector<FldMesh>>();
    std::string err;
    const bool ok = fldcol_parse_file(img, size, *meshes, err);
    // The meshes hold copies of everything, so the image can go before the result is looked at, on
    // both paths.
    mem_free(img);
    if (!ok) {
        log_print(2, "fldcol: %s refused: %s\n", path, err.c_str());
        return 0;
    }
    // Slot 3, part 2 becomes 0x00030002; kMaxParts keeps the part number within the lower 16 bits.
    for (size_t i = 0; i < meshes->size(); ++i) (*meshes)[i].mesh_id = uint32_t(slot) << 16 | uint32_t(i);
    s.part_count = int32_t(meshes->size());
    s.meshes = std::move(meshes);
    return 1;
}

int fldcol_slot_release(int slot) {
    if (slot < 0 || slot >= FLDCOL_SLOTS) return 0;
    Slot& s = g_slots[slot];
    if (s.refs <= 0) return 0;
    if (--s.refs > 0) return 1;
    // Bodies point at the slot's meshes, so they must go before the meshes are freed.
    fldcol_slot_destroy_bodies(slot);
    s.meshes.reset();
    s.part_count = 0;
    return 1;
}

// Gives up one reference only: a slot held twice keeps its meshes, though the two fldmap calls run
// either way.
void fldcol_slot_unload(int slot) {
    if (slot < 0 || slot >= FLDCOL_SLOTS) return;
    fldmap_release_bank(slot);
    fldmap_reset();
    fldcol_slot_release(slot);
}

int fldcol_slot_part_count(int slot) {
    return slot >= 0 && slot < FLDCOL_SLOTS ? g_slots[slot].part_count : 0;
}

int fldcol_slot_references(int slot) {
    return slot >= 0 && slot < FLDCOL_SLOTS ? g_slots[slot].refs : 0;
}

// The pointer leads into the slot's own vector and is good until the last reference is released. A
// slot whose file was refused gives null for every part.
const FldMesh* fldcol_part(int slot, int part) {
    if (slot < 0 || slot >= FLDCOL_SLOTS || part < 0) return nullptr;
    const Slot& s = g_slots[slot];
    if (s.refs <= 0 || !s.meshes || part >= s.part_count) return nullptr;
    return &(*s.meshes)[size_t(part)];
}

const char* fldcol_part_name(const FldMesh* m) { return m ? m->name.c_str() : ""; }
int fldcol_part_polygon_count(const FldMesh* m) { return m ? int(m->polys.size()) : 0; }

bool fldcol_db_open() {
    // The old database goes first, so reopening does not leak it; if the load fails, lookups
    // return 0.
    dbhd_free(g_flddb);
    g_flddb = dbhd_load("rom/fld/flddb.bin");
    return g_flddb != nullptr;
}

void fldcol_db_close() {
    dbhd_free(g_flddb);
    g_flddb = nullptr;
}

// 0 can serve as "none", because slot 0 never loads and real mesh ids therefore start at 0x10000.
uint32_t fldcol_find_mesh_id(const char* name) {
    if (!g_flddb || !name) return 0;
    return uint32_t(dbhd_lookup(g_flddb, name, 0));
}

// Frees the meshes and zeroes the counts whatever the references, without destroying bodies, so no
// body may still be using a slot's meshes.
void fldcol_slots_clear() {
    for (Slot& s : g_slots) s = Slot{};
}

void fldcol_slots_release_all() {
    for (int i = 0; i < FLDCOL_SLOTS; ++i) {
        if (g_slots[i].refs <= 0) continue;
        fldmap_release_bank(i);
        fldmap_reset();
        // Drops one reference per slot, as fldcol_slot_unload does; a slot held three times is
        // left with two.
        fldcol_slot_release(i);
    }
}
