// The field-body pool, its slab masks and world box, the query interface with its body
// filter, and the accessors of a hit. Queries move their volume into each body's mesh
// space, run the per-mesh geometry and move the results back.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/quat.h"
#include "model/fldcol_internal.h"
#include "model/fldmap.h"
#include "model/lifecycle.h"

// Keeps a linked list of collision bodies and answers ground, ceiling, segment and sphere
// questions over it. A world query clears the old hit, turns its volume into three 64-bit slab
// masks, walks the list from g_head, drops bodies that passes() refuses and hands the others to
// the fgeom functions in mesh space. In ground, ceiling, segment and push queries a hit moves the
// working result, so later bodies start from what earlier ones left. Handles carry a serial so
// that old ones stop resolving. Calls without a query argument share g_default and restore its
// filter afterwards.
bool fldcol_db_open();
void fldcol_db_close();
void fldcol_slots_clear();
void fldcol_slots_release_all();

namespace {

FldBody g_pool[FLDCOL_BODIES];
// List order is the order in which bodies are queried; it matters where results build on each
// other, as in the sphere pushes.
FldBody* g_head = nullptr;
FldBody* g_tail = nullptr;
int g_used = 0;
// Shared by the calls that take no query. A caller may set its filter before such a call; the
// filter lasts for that one call, while the hit stays for fldcol_last_hit_id.
FldColQuery g_default;
// Changes with every change of a body a query could see (see fldcol_epoch).
uint32_t g_epoch = 1;
void touch() { ++g_epoch; }

// inv holds slabs per unit of length, 64 / extent. While valid is false the masks have every bit
// set, so they reject nothing.
struct WorldBox {
    float min[3], max[3], inv[3];
    bool valid;
} g_box;

// Fixed world boxes for certain slots; -1 fills the unused places.
struct BoxRow {
    int slots[5];
    float min[3], max[3];
};
const BoxRow kBoxRows[] = {
    {{54, 55, 56, -1, -1}, {-410, -70, -395}, {525, 210, 510}},
    {{71, 72, 73, -1, -1}, {-435, -35, -500}, {550, 260, 590}},
    {{81, 82, 83, 163, -1}, {-450, -80, -440}, {435, 215, 390}},
    {{84, 85, 86, -1, -1}, {-410, -40, -635}, {215, 370, 655}},
    {{96, 97, 98, -1, -1}, {-370, -40, -525}, {330, 150, 540}},
    {{107, 108, 109, 149, -1}, {-380, -100, -576}, {450, 180, 610}},
    {{110, 111, 112, -1, -1}, {-500, -70, -300}, {550, 100, 385}},
    {{113, 114, 115, 150, -1}, {-560, -35, -335}, {615, 120, 430}},
    {{122, 123, 124, -1, -1}, {-475, 45, -475}, {520, 210, 445}},
    {{141, 142, 143, 159, 160}, {-515, -100, -265}, {515, 250, 265}},
};

const int kCommonSlots[] = {2, 20, 22, 21, 23, 24, 66, 106};

float ax(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// The slab of a coordinate, 0..63: the floor of its place in the box, clamped. Every query
// asks for six, so no floor is taken: below 1 (or NaN) is slab 0, from 64 on slab 63, and in
// between the truncation is the floor.
int slab(float c, int k) {
    // With x from -500 to 550 a slab is about 16.4 units wide, so x = 30 gives 530 * 64 / 1050 =
    // 32.3, slab 32. Things outside the box fall into the edge slabs and can still be found there.
    const float v = (c - g_box.min[k]) * g_box.inv[k];
    if (!(v >= 1.0f)) return 0;
    if (v >= 64.0f) return 63;
    return int(v);
}

uint64_t range_mask(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Slabs 2 to 4 give 31 & ~3 = 28, bits 2, 3 and 4. hi = 63 needs its own case, since shifting
    // a 64-bit value by 64 is undefined.
    const uint64_t upper = hi >= 63 ? ~0ull : ((1ull << (hi + 1)) - 1);
    return upper & ~((1ull << lo) - 1);
}

void box_masks(const Vec3& mn, const Vec3& mx, uint64_t out[3]) {
    if (!g_box.valid) {
        out[0] = out[1] = out[2] = ~0ull;
        return;
    }
    out[0] = range_mask(slab(mn.x, 0), slab(mx.x, 0));
    out[1] = range_mask(slab(mn.y, 1), slab(mx.y, 1));
    out[2] = range_mask(slab(mn.z, 2), slab(mx.z, 2));
}

// Masks for a vertical probe: one slab each in x and z, and in y everything from the start's slab
// to the top or the bottom. The probe's limit is not taken into account.
void column_masks(const Vec3& p, bool up, uint64_t out[3]) {
    if (!g_box.valid) {
        out[0] = out[1] = out[2] = ~0ull;
        return;
    }
    out[0] = 1ull << slab(p.x, 0);
    out[2] = 1ull << slab(p.z, 2);
    out[1] = up ? range_mask(slab(p.y, 1), 63) : range_mask(0, slab(p.y, 1));
}

Vec3 vmin(const Vec3& a, const Vec3& b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
Vec3 vmax(const Vec3& a, const Vec3& b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
Vec3 grow(const Vec3& v, float r) { return {v.x + r, v.y + r, v.z + r}; }

// The box around both ends, grown by r on each side, so a diagonal segment may also pick bodies
// that it does not come near. The geometry sorts those out.
void segment_masks(const Vec3& a, const Vec3& b, float r, uint64_t out[3]) {
    box_masks(grow(vmin(a, b), -r), grow(vmax(a, b), r), out);
}

void sphere_masks(const Vec3& c, float r, uint64_t out[3]) { box_masks(grow(c, -r), grow(c, r), out); }

// A part's box in mesh space: its grid box, or its bounding sphere's box without a grid.
void part_box(const FldMesh& m, Vec3& mn, Vec3& mx) {
    if (m.has_grid) {
        mn = m.grid_min;
        mx = m.grid_max;
    } else {
        mn = grow(m.centre, -m.radius);
        mx = grow(m.centre, m.radius);
    }
}

// Transposes the rotation and turns the negated translation by it, which is the inverse only for
// perpendicular unit axes without scale. A pure shift of 5 in x gives -5.
void rigid_inverse(const Mat4& m, Mat4& inv) {
    mat_identity(inv);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inv.m[4 * r + c] = m.m[4 * c + r];
    for (int r = 0; r < 3; ++r)
        inv.m[4 * r + 3] = -(inv.m[4 * r] * m.m[3] + inv.m[4 * r + 1] * m.m[7] + inv.m[4 * r + 2] * m.m[11]);
}

FldBody* body_of(uint32_t h) {
    // Handles are 16 bits wide: the low 10 are the pool index, the upper 6 the serial. Zero means
    // no body.
    if (h == 0 || h > 0xFFFF) return nullptr;
    const uint32_t idx = h & 0x3FF;
    if (idx >= uint32_t(FLDCOL_BODIES)) return nullptr;
    FldBody* b = &g_pool[idx];
    // The full handle is compared, so one kept from an earlier body in the same entry is refused.
    if (!(b->flags & FLDBODY_IN_USE) || b->handle != h) return nullptr;
    return b;
}

// Sharing a slab on all three axes only means that the two may meet; a missing one on any axis
// rules it out.
bool masks_overlap(const uint64_t a[3], const uint64_t b[3]) {
    return (a[0] & b[0]) && (a[2] & b[2]) && (a[1] & b[1]);
}

inline bool passes(const FldColQuery& q, const FldBody* b) {
    // Exclusion is tested first, so a body in both category masks is dropped.
    if (b->category & q.exclude) return false;
    if (!(b->category & q.include)) return false;
    // An owner's top four bits are its kind. Kind 15 in skip_owner switches the single-owner test
    // off, and 15 in skip_owner_kind the test for a whole kind.
    if ((q.skip_owner >> 28) != 0xF && q.skip_owner == b->owner) return false;
    if (q.skip_owner_kind != 15 && uint32_t(q.skip_owner_kind) == (b->owner >> 28)) return false;
    return masks_overlap(q.masks, b->masks) && fld_body_examinable(b, q.examined, q.required);
}

// Restores the attribute and owner filters only. The hit and the category masks stay, so the hit
// of a default call can be read after it.
void reset_default() {
    g_default.required = 1;
    g_default.spare_mask = 0x40000;
    g_default.examined = 0x40001;
    g_default.skip_owner = 0xFFFFFFFFu;
    g_default.skip_owner_kind = 15;
}

Vec3 to_mesh(const FldBody* b, const Vec3& p) {
    // A body that was not placed has its mesh already in world coordinates, so the matrix work is
    // skipped.
    if (!(b->flags & FLDBODY_PLACED)) return p;
    Vec3 o;
    mat_transform_point(b->inverse, p, o);
    return o;
}

Vec3 to_world(const FldBody* b, const Vec3& p) {
    if (!(b->flags & FLDBODY_PLACED)) return p;
    Vec3 o;
    mat_transform_point(b->matrix, p, o);
    return o;
}

Vec3 dir_to_world(const FldBody* b, const Vec3& v) {
    if (!(b->flags & FLDBODY_PLACED)) return v;
    Vec3 o;
    // Turns the vector without moving it, as a normal needs.
    mat_transform_dir(b->matrix, v, o);
    return o;
}

// Puts a start point where it was relative to the body one frame ago. If the body moved from x = 0
// to 1, a resting point at 5 starts at 5 and ends at 4 in mesh space, so the body's motion is
// swept as well.
Vec3 prev_to_mesh(const FldBody* b, const Vec3& p) {
    if (!(b->flags & FLDBODY_MOVING)) return to_mesh(b, p);
    Mat4 inv;
    rigid_inverse(b->prev_matrix, inv);
    Vec3 o;
    mat_transform_point(inv, p, o);
    return o;
}

bool body_segment(FldColQuery& q, const FldBody* b, const Vec3& start, Vec3& end) {
    const Vec3 a = prev_to_mesh(b, start);
    Vec3 e = to_mesh(b, end);
    if (!fgeom_segment(q, b, a, e)) return false;
    // The end is pulled back to the hit, so a following body can only win with a nearer one.
    end = to_world(b, e);
    return true;
}

// Vertical probe of one body; limit is the low (ground) or high (ceiling) y.
bool body_vertical(FldColQuery& q, const FldBody* b, Vec3& limit, const Vec3& start, bool down) {
    // Without a placement the vertical in the mesh is the world's, so the height is used as it is.
    if (!(b->flags & FLDBODY_PLACED)) {
        float y = limit.y;
        if (!(down ? fgeom_ground(q, b, start, y) : fgeom_ceiling(q, b, start, y))) return false;
        limit.y = y;
        return true;
    }
    // The world's vertical is slanted in a tilted mesh, so the ground and ceiling routines do not
    // apply and a segment is traced instead.
    if (b->flags & FLDBODY_TILTED) {
        const Vec3 c = to_world(b, b->mesh->centre);
        const float r = b->mesh->radius;
        float from = start.y, to = limit.y;
        if (down) {
            // Cuts the probe to the height of the bounding sphere: centre 10, radius 2 and a start
            // at 100 leave 12 down to 8. An empty range means the probe passes above or below the
            // body.
            from = std::fmin(from, c.y + r);
            to = std::fmax(to, c.y - r);
            if (from < to) return false;
        } else {
            from = std::fmax(from, c.y - r);
            to = std::fmin(to, c.y + r);
            if (from > to) return false;
        }
        const Vec3 a = to_mesh(b, {start.x, from, start.z});
        Vec3 e = to_mesh(b, {start.x, to, start.z});
        if (!fgeom_segment(q, b, a, e)) return false;
        limit.y = to_world(b, e).y;
        return true;
    }
    const Vec3 s = to_mesh(b, start);
    // The limit is taken into mesh space together with the start's x and z, and the found height
    // goes back the same way.
    float y = to_mesh(b, {start.x, limit.y, start.z}).y;
    if (!(down ? fgeom_ground(q, b, s, y) : fgeom_ceiling(q, b, s, y))) return false;
    limit.y = to_world(b, {s.x, y, s.z}).y;
    return true;
}

bool body_push(FldColQuery& q, const FldBody* b, Vec3& pos, float r, uint32_t stop, bool wall,
               bool* stopped) {
    Vec3 p = to_mesh(b, pos);
    // Wall pushes get the body's two matrices, or null pointers for an unplaced body. Other pushes
    // get no frame at all.
    FldWallFrame frame{nullptr, nullptr};
    if (b->flags & FLDBODY_PLACED) frame = {&b->matrix, &b->inverse};
    if (!fgeom_sphere_push(q, b, p, r, stop, wall ? &frame : nullptr, stopped)) return false;
    pos = to_world(b, p);
    return true;
}

// Adds at either end and keeps g_head and g_tail right for an empty list, where the new body
// becomes both.
void link(FldBody* b, bool at_tail) {
    if (at_tail) {
        b->prev = g_tail;
        b->next = nullptr;
        if (g_tail) g_tail->next = b; else g_head = b;
        g_tail = b;
    } else {
        b->next = g_head;
        b->prev = nullptr;
        if (g_head) g_head->prev = b; else g_tail = b;
        g_head = b;
    }
}

void unlink(FldBody* b) {
    if (b->prev) b->prev->next = b->next; else g_head = b->next;
    if (b->next) b->next->prev = b->prev; else g_tail = b->prev;
    b->next = b->prev = nullptr;
}

// Fits the slab box to a new part. A slot listed in kBoxRows sets the box to its fixed row and
// drops the old bounds; another slot only widens it by the part's box in mesh space.
void world_box_include(int slot, const FldMesh& m) {
    for (const BoxRow& row : kBoxRows)
        for (int s : row.slots)
            if (s == slot) {
                for (int k = 0; k < 3; ++k) {
                    g_box.min[k] = row.min[k];
                    g_box.max[k] = row.max[k];
                }
                goto set;
            }
    {
        Vec3 mn, mx;
        part_box(m, mn, mx);
        for (int k = 0; k < 3; ++k) {
            g_box.min[k] = std::fmin(g_box.min[k], ax(mn, k));
            g_box.max[k] = std::fmax(g_box.max[k], ax(mx, k));
        }
    }
set:
    for (int k = 0; k < 3; ++k) {
        const float ext = g_box.max[k] - g_box.min[k];
        // An axis without extent gets 0, which puts every finite coordinate into slab 0 instead of
        // dividing by zero.
        g_box.inv[k] = ext > 0.0f ? 64.0f / ext : 0.0f;
    }
    g_box.valid = true;
    touch();
    // The old masks were counted in slabs of the previous box and cannot be compared with new
    // ones, so each body is given fresh ones.
    for (FldBody* b = g_head; b; b = b->next) fldcol_body_update_masks(b);
}

void pool_clear() {
    for (int i = 0; i < FLDCOL_BODIES; ++i) {
        g_pool[i] = FldBody{};
        // Seeds serial 1. As creation raises the serial first, entry 5 holds 1029 here and the
        // first body in it gets 2053.
        g_pool[i].handle = (1u << 10) | uint32_t(i);
    }
    g_head = g_tail = nullptr;
    g_used = 0;
    touch();
}

}  // namespace

void fldcol_world_box_reset() {
    for (int k = 0; k < 3; ++k) {
        // Minimum and maximum start inside out so that the first part included sets both.
        g_box.min[k] = FLT_MAX;
        g_box.max[k] = -FLT_MAX;
        g_box.inv[k] = 1.0f;
    }
    g_box.valid = false;
    touch();
}

void fldcol_box_masks(const Vec3& mn, const Vec3& mx, uint64_t out[3]) { box_masks(mn, mx, out); }
void fldcol_column_masks(const Vec3& p, bool up, uint64_t out[3]) { column_masks(p, up, out); }

FldColQuery& fldcol_query_init(FldColQuery& q) {
    q = FldColQuery{};
    return q;
}

FldColQuery& fldcol_default_query() { return g_default; }

int fldcol_init() {
    // The database must be open, and pool, box and slots empty, before the common slots below are
    // loaded.
    fldcol_db_open();
    pool_clear();
    fldcol_query_init(g_default);
    fldcol_world_box_reset();
    fldcol_slots_clear();
    fldmap_reset();
    for (int slot : kCommonSlots) {
        fldmap_load(slot);
        fldcol_slot_load(slot);
    }
    return 1;
}

int fldcol_shutdown() {
    while (g_head) fldcol_body_destroy(g_head->handle);
    fldcol_slots_release_all();
    fldcol_db_close();
    return 1;
}

void fldcol_db_load() { fldcol_init(); }
void fldcol_db_free() { fldcol_shutdown(); }
void fldcol_frame_step() { fldcol_frame_keep_previous(); }

// Takes slot and part packed in one word, so slot 54, part 3 is 0x360003. Returns 0 for a slot
// without references, an unknown part or a full pool. The slab masks are not computed here;
// fldcol_body_create_part and fldcol_body_set_matrix see to that.
uint32_t fldcol_body_create(uint32_t mesh_id, uint32_t category, uint32_t owner, bool at_tail) {
    // 0xA5 is 165, which leaves slots 0 to 164.
    if (mesh_id >= 0xA50000u) return 0;
    const int slot = int(mesh_id >> 16), part = int(mesh_id & 0xFFFF);
    if (fldcol_slot_references(slot) <= 0) return 0;
    const FldMesh* m = fldcol_part(slot, part);
    if (!m || g_used >= FLDCOL_BODIES) return 0;
    FldBody* b = nullptr;
    for (FldBody& r : g_pool)
        if (!(r.flags & FLDBODY_IN_USE)) {
            b = &r;
            break;
        }
    if (!b) return 0;
    const uint32_t idx = uint32_t(b - g_pool);
    uint32_t serial = (b->handle >> 10) & 63;
    // The serial goes from 63 back to 1 and skips 0, so entry 0 cannot produce the handle 0 that
    // means failure.
    serial = serial >= 63 ? 1 : serial + 1;
    *b = FldBody{};
    b->handle = serial << 10 | idx;
    mat_identity(b->matrix);
    mat_identity(b->prev_matrix);
    mat_identity(b->inverse);
    b->mesh = m;
    // The body gets its own copy of the two attribute words, because fldcol_enable_material
    // changes them and other bodies may use the same mesh.
    b->attr_all = m->attr_all;
    b->attr_any = m->attr_any;
    b->mesh_id = mesh_id;
    b->category = category;
    b->owner = owner;
    b->flags = FLDBODY_IN_USE;
    link(b, at_tail);
    ++g_used;
    touch();
    return b->handle;
}

uint32_t fldcol_body_create_part(int slot, int part, uint32_t owner) {
    if (slot < 0 || slot > 164 || fldcol_slot_references(slot) <= 0) return 0;
    const FldMesh* m = fldcol_part(slot, part);
    if (!m) return 0;
    // The category follows from the start of the mesh name: 4 for fldcha_, 8 for fldvcl_, 2 for
    // everything else.
    uint32_t cat = 2;
    if (m->name.rfind("fldcha_", 0) == 0) cat = 4;
    else if (m->name.rfind("fldvcl_", 0) == 0) cat = 8;
    const uint32_t h = fldcol_body_create(uint32_t(slot) << 16 | uint32_t(part), cat, owner, false);
    if (!h) return 0;
    // Has to come after the creation: the loop over the list in there also gives the new body its
    // first masks.
    world_box_include(slot, *m);
    return h;
}

int fldcol_body_destroy(uint32_t handle) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    unlink(b);
    // The handle stays in the free entry, since the next body made here takes its serial from it.
    // The old handle stops resolving because the in-use flag is gone.
    b->flags = 0;
    b->mesh = nullptr;
    --g_used;
    touch();
    return 1;
}

void fldcol_slot_destroy_bodies(int slot) {
    for (FldBody* b = g_head; b;) {
        // Read before the body is destroyed, as unlinking clears its next pointer.
        FldBody* next = b->next;
        if (int(b->mesh_id >> 16) == slot) fldcol_body_destroy(b->handle);
        b = next;
    }
}

// Places a body in the world. A matrix with scaled axes or a value that is not finite is refused,
// and the body then stays as it was.
int fldcol_body_set_matrix(uint32_t handle, const Mat4& m) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    for (int c = 0; c < 3; ++c) {
        const float l = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
        // Written as a negated comparison so that a NaN length is refused too.
        if (!(std::fabs(l - 1.0f) < 1e-5f)) return 0;
    }
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i])) return 0;
    // Most placed bodies are placed again where they stand every frame.
    if (!(b->flags & FLDBODY_PLACED) || std::memcmp(&b->matrix, &m, sizeof(Mat4)) != 0) touch();
    mat_copy(m, b->matrix);
    // Queries use the stored inverse and the masks made at the end, so both must follow each
    // change of the matrix.
    rigid_inverse(m, b->inverse);
    b->flags |= FLDBODY_PLACED;
    // These two are the sideways parts of the mesh's y axis in the world. A turn about the
    // vertical leaves them 0, and the body can use the direct height probe instead of a traced
    // segment.
    if (std::fabs(m.m[1]) < 1e-5f && std::fabs(m.m[9]) < 1e-5f) b->flags &= uint8_t(~FLDBODY_TILTED);
    else b->flags |= FLDBODY_TILTED;
    fldcol_body_update_masks(b);
    return 1;
}

// Has to run before the frame's new placements. Called after them it would make the previous
// matrix equal the current one, and the motion would vanish from the queries.
void fldcol_frame_keep_previous() {
    for (FldBody* b = g_head; b; b = b->next)
        if ((b->flags & FLDBODY_MOVING) && std::memcmp(&b->matrix, &b->prev_matrix, sizeof(Mat4)) != 0) {
            mat_copy(b->matrix, b->prev_matrix);
            touch();
        }
}

// Must run whenever the placement or the world box changes, or queries will look for the body in
// its old slabs. The epoch moves only if a mask really differs.
int fldcol_body_update_masks(FldBody* b) {
    if (!b || !b->mesh) return 0;
    uint64_t m[3];
    if (b->flags & FLDBODY_PLACED) {
        // A sphere keeps its extent under any rotation, so a placed body is covered without
        // turning its box.
        sphere_masks(to_world(b, b->mesh->centre), b->mesh->radius, m);
    } else {
        Vec3 mn, mx;
        part_box(*b->mesh, mn, mx);
        box_masks(mn, mx, m);
    }
    if (m[0] != b->masks[0] || m[1] != b->masks[1] || m[2] != b->masks[2]) touch();
    for (int k = 0; k < 3; ++k) b->masks[k] = m[k];
    return 1;
}

FldBody* fldcol_body_masks(uint32_t handle, uint64_t out[3]) {
    FldBody* b = body_of(handle);
    // An unknown handle gives empty masks, which overlap nothing.
    for (int k = 0; k < 3; ++k) out[k] = b ? b->masks[k] : 0;
    return b;
}

int fldcol_body_refresh_masks(uint32_t handle, uint64_t out[3]) {
    FldBody* b = body_of(handle);
    if (b) fldcol_body_update_masks(b);
    return fldcol_body_masks(handle, out) != nullptr;
}

int fldcol_set_user_word(uint32_t handle, uint32_t value) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    if (b->user_word != value) touch();
    b->user_word = value;
    return 1;
}

uint32_t fldcol_get_category(uint32_t handle) {
    const FldBody* b = body_of(handle);
    return b ? b->category : 0;
}

// Returns the previous category so that it can be put back later; 0 also stands for an unknown
// handle.
uint32_t fldcol_set_category(uint32_t handle, uint32_t value) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    const uint32_t old = b->category;
    if (old != value) touch();
    b->category = value;
    return old;
}

int fldcol_set_owner(uint32_t handle, uint32_t owner) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    if (b->owner != owner) touch();
    b->owner = owner;
    return 1;
}

int fldcol_set_moving(uint32_t handle, bool on) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    const uint8_t was = b->flags;
    if (on) b->flags |= FLDBODY_MOVING; else b->flags &= uint8_t(~FLDBODY_MOVING);
    if (b->flags != was) touch();
    return 1;
}

int fldcol_set_suppressed_material(uint32_t handle, int material) {
    FldBody* b = body_of(handle);
    if (!b) return 0;
    // Stored in one byte and compared as such. fldcol_hit_material reports this material as 0.
    if (b->suppressed_material != uint8_t(material)) touch();
    b->suppressed_material = uint8_t(material);
    return 1;
}

// Sets an on or off override for one material on this body alone and clears the opposite one.
// Material 70 is bit 6 of word 1. The result tells whether the mesh contains the material at all;
// the override is stored either way.
int fldcol_enable_material(uint32_t handle, int material, bool on) {
    FldBody* b = body_of(handle);
    if (!b || material < 0 || material > 255) return 0;
    const unsigned m = unsigned(material);
    const uint64_t bit = 1ull << (m & 63);
    touch();
    b->switches = true;
    // Polygons may now differ in bit 0, so it is no longer recorded as common to the whole body,
    // and it is recorded as possible.
    b->attr_all &= ~1u;
    b->attr_any |= 1u;
    if (on) {
        b->material_on[m >> 6] |= bit;
        b->material_off[m >> 6] &= ~bit;
    } else {
        b->material_off[m >> 6] |= bit;
        b->material_on[m >> 6] &= ~bit;
    }
    return fld_bit(b->mesh->materials, m) ? 1 : 0;
}

// Moves a point along with the body it touches: it is read in last frame's placement and written
// back in the current one. A body that went from x = 0 to 1 carries 5 to 6. Bodies not flagged as
// moving return 0 and leave the point alone.
int fldcol_carry_point(uint32_t hit_id, Vec3& point) {
    const FldBody* b = body_of(hit_id >> 16);
    if (!b || !(b->flags & FLDBODY_MOVING)) return 0;
    point = to_world(b, prev_to_mesh(b, point));
    return 1;
}

FldBody* fldcol_body_by_handle(uint32_t handle) { return body_of(handle); }
int fldcol_body_count() { return g_used; }
void fldcol_set_brute_force(bool on) {
    g_fldcol_brute_force = on;
    // Counts as a change so that results kept under the old epoch are not reused across the
    // switch.
    touch();
}
uint32_t fldcol_epoch() { return g_epoch; }

// ---- queries ----

int fldcol_ground_query(FldColQuery& q, Vec3& low, const Vec3& start) {
    // low comes in as the lowest height to look at and is raised by each hit, so the highest
    // ground below start remains. Without a hit it is unchanged.
    q.hit = 0;
    column_masks(start, false, q.masks);
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next)
        if (passes(q, b) && body_vertical(q, b, low, start, true)) any = 1;
    return any;
}

int fldcol_ceiling_query(FldColQuery& q, Vec3& high, const Vec3& start) {
    // The mirror of the ground query: high is lowered by each hit until the nearest ceiling above
    // start remains.
    q.hit = 0;
    column_masks(start, true, q.masks);
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next)
        if (passes(q, b) && body_vertical(q, b, high, start, false)) any = 1;
    return any;
}

int fldcol_ground_query_height(const Vec3& p, FldColQuery& q, float* out) {
    // The probe reaches 9999 units below the point. out is written only on a hit.
    Vec3 low = {p.x, p.y - 9999.0f, p.z};
    const int r = fldcol_ground_query(q, low, p);
    if (r && out) *out = low.y;
    return r;
}

int fldcol_ceiling_query_height(const Vec3& p, FldColQuery& q, float* out) {
    Vec3 high = {p.x, p.y + 9999.0f, p.z};
    const int r = fldcol_ceiling_query(q, high, p);
    if (r && out) *out = high.y;
    return r;
}

int fldcol_ground_height(const Vec3& p, float* out) {
    const int r = fldcol_ground_query_height(p, g_default, out);
    // Done after the query, so a filter set in g_default beforehand applies to this one call.
    reset_default();
    return r;
}

int fldcol_ceiling_height(const Vec3& p, float* out) {
    const int r = fldcol_ceiling_query_height(p, g_default, out);
    reset_default();
    return r;
}

// Asks a single body directly: neither the filter nor the masks are consulted, and an unknown
// handle gives 0.
int fldcol_body_ground(FldColQuery& q, uint32_t handle, Vec3& low, const Vec3& start) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    return b && body_vertical(q, b, low, start, true);
}

int fldcol_body_ceiling(FldColQuery& q, uint32_t handle, Vec3& high, const Vec3& start) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    return b && body_vertical(q, b, high, start, false);
}

// Each body pushes the position that the bodies before it left, so out gathers all pushes in list
// order. The masks come from the original centre and are not renewed as it moves.
int fldcol_sphere_query(const Vec3& centre, FldColQuery& q, Vec3& out, float radius, uint32_t stop) {
    q.hit = 0;
    sphere_masks(centre, radius, q.masks);
    out = centre;
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next) {
        if (!passes(q, b)) continue;
        bool stopped = false;
        if (body_push(q, b, out, radius, stop, false, &stopped)) any = 1;
        // A stop ends the walk at once and counts as a hit, even if this body did not push.
        if (stopped) return 1;
    }
    return any;
}

int fldcol_body_sphere(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& centre, float radius) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    out = centre;
    return b && body_push(q, b, out, radius, 0, false, nullptr);
}

// Works as the sphere query without a stop mask, but passes the wall frame so that the geometry
// knows the body's placement.
int fldcol_wall_push(const Vec3& centre, FldColQuery& q, Vec3& out, float radius) {
    q.hit = 0;
    sphere_masks(centre, radius, q.masks);
    out = centre;
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next)
        if (passes(q, b) && body_push(q, b, out, radius, 0, true, nullptr)) any = 1;
    return any;
}

int fldcol_wall_push_default(const Vec3& centre, Vec3& out) {
    const int r = fldcol_wall_push(centre, g_default, out, 0.25f);
    reset_default();
    return r;
}

int fldcol_segment_query(const Vec3& end, FldColQuery& q, Vec3& out, const Vec3& start) {
    q.hit = 0;
    // Built from the full segment before any hit shortens it, so the masks cover whatever remains
    // of it.
    segment_masks(start, end, 0.0f, q.masks);
    out = end;
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next)
        if (passes(q, b) && body_segment(q, b, start, out)) any = 1;
    return any;
}

int fldcol_segment_query_default(const Vec3& start, Vec3& out, const Vec3& end) {
    const int r = fldcol_segment_query(end, g_default, out, start);
    reset_default();
    return r;
}

int fldcol_body_segment(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& end, const Vec3& start) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    out = end;
    return b && body_segment(q, b, start, out);
}

namespace {
bool body_segment_test(FldColQuery& q, const FldBody* b, const Vec3& start, const Vec3& end) {
    // As in the shortening trace, the start goes through last frame's placement for a moving body,
    // so both agree on what is swept.
    return fgeom_segment_test(q, b, prev_to_mesh(b, start), to_mesh(b, end));
}
}  // namespace

int fldcol_segment_test(FldColQuery& q, const Vec3& start, const Vec3& end) {
    q.hit = 0;
    segment_masks(start, end, 0.0f, q.masks);
    // Any blocker will do, so the walk ends with the first one found, which need not be the
    // nearest.
    for (FldBody* b = g_head; b; b = b->next)
        if (passes(q, b) && body_segment_test(q, b, start, end)) return 1;
    return 0;
}

int fldcol_segment_test_default(const Vec3& end, const Vec3& start) {
    const int r = fldcol_segment_test(g_default, start, end);
    reset_default();
    return r;
}

int fldcol_body_segment_test(FldColQuery& q, uint32_t handle, const Vec3& start, const Vec3& end) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    return b && body_segment_test(q, b, start, end);
}

namespace {
bool body_thick(FldColQuery& q, const FldBody* b, const Vec3& start, const Vec3& end, float r, Vec3& out) {
    Vec3 c;
    // Both ends use the current placement, so a moving body's own motion is not part of this
    // sweep.
    if (!fgeom_thick_segment(q, b, to_mesh(b, start), to_mesh(b, end), r, c)) return false;
    out = to_world(b, c);
    return true;
}

// The contact nearest to start over every body that passes the query; contact(b, point)
// gives a body's contact in world space. The query keeps the nearest body's hit.
template <class Contact>
int nearest_contact(FldColQuery& q, const Vec3& start, Vec3& out, Contact contact) {
    // Each contact writes its hit into q, also one that lies farther away. The nearest query state
    // is therefore kept aside and put back at the end.
    FldColQuery best;
    float best_d = INFINITY;
    int any = 0;
    for (FldBody* b = g_head; b; b = b->next) {
        Vec3 c;
        if (!passes(q, b) || !contact(b, c)) continue;
        const float d = point_dist_sq(&c, &start);
        // Squared distances are enough for the comparison. It is strict, so of two equally near
        // contacts the one earlier in the list stays.
        if (d < best_d) {
            best_d = d;
            out = c;
            best = q;
            any = 1;
        }
    }
    if (any) q = best;
    return any;
}
}  // namespace

int fldcol_thick_segment_query(const Vec3& start, Vec3& out, const Vec3& end, float radius) {
    FldColQuery& q = g_default;
    q.hit = 0;
    segment_masks(start, end, radius, q.masks);
    // nearest_contact leaves out alone when nothing is hit, so the caller then gets the full
    // segment's end.
    out = end;
    const int any = nearest_contact(q, start, out, [&](const FldBody* b, Vec3& c) {
        return body_thick(q, b, start, end, radius, c);
    });
    reset_default();
    return any;
}

int fldcol_body_thick_segment(FldColQuery& q, Vec3* out, uint32_t handle, const Vec3& end,
                              const Vec3& start, float radius) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    if (!out || !b) return 0;
    *out = end;
    return body_thick(q, b, start, end, radius, *out);
}

// Unlike the thick segment, this one starts from last frame's placement of a moving body, so a
// body that comes towards a resting sphere is caught as well.
int fldcol_body_swept_sphere(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& end,
                             const Vec3& start, float radius) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    out = end;
    if (!b) return 0;
    Vec3 c;
    if (!fgeom_swept_sphere(q, b, prev_to_mesh(b, start), to_mesh(b, end), radius, c)) return 0;
    out = to_world(b, c);
    return 1;
}

// Nearest swept-sphere contact over every body that passes the query; out = the sphere
// centre at the contact and the query holds that hit.
int fldcol_swept_sphere_query(FldColQuery& q, const Vec3& start, const Vec3& end, float radius, Vec3& out) {
    q.hit = 0;
    segment_masks(start, end, radius, q.masks);
    // Stays as the result when no body is touched.
    out = end;
    return nearest_contact(q, start, out, [&](const FldBody* b, Vec3& c) {
        Vec3 m;
        if (!fgeom_swept_sphere(q, b, prev_to_mesh(b, start), to_mesh(b, end), radius, m)) return false;
        c = to_world(b, m);
        return true;
    });
}

namespace {
int body_hits(FldColQuery& q, const FldBody* b, const Vec3& centre, float r, const Vec3& dir, uint32_t* ids) {
    Vec3 d = dir;
    // Only the rotation of the inverse applies to the direction; the centre is moved as a point.
    if (b->flags & FLDBODY_PLACED) mat_transform_dir(b->inverse, dir, d);
    return fgeom_sphere_hits(q, b, to_mesh(b, centre), r, d, ids);
}
}  // namespace

int fldcol_sphere_hits(FldColQuery& q, const Vec3& centre, float radius, uint32_t* ids, const Vec3& dir) {
    q.hit = 0;
    q.hit_count = 0;
    if (!ids) return 0;
    sphere_masks(centre, radius, q.masks);
    // The count in the query runs on from body to body, and no further body is taken once it has
    // reached the list's maximum.
    for (FldBody* b = g_head; b && q.hit_count < FLDCOL_HIT_LIST_MAX; b = b->next)
        if (passes(q, b)) body_hits(q, b, centre, radius, dir, ids);
    return q.hit_count;
}

int fldcol_body_sphere_hits(uint32_t handle, const Vec3& centre, uint32_t* ids, FldColQuery& q,
                            const Vec3& dir, float radius) {
    const FldBody* b = body_of(handle);
    if (!b || !ids) return 0;
    sphere_masks(centre, radius, q.masks);
    // Only the slab masks are checked for a single body; category and owner filters do not apply.
    if (!masks_overlap(q.masks, b->masks)) return 0;
    return body_hits(q, b, centre, radius, dir, ids);
}

int fldcol_body_sphere_touch(FldColQuery& q, uint32_t handle, const Vec3& centre, float radius) {
    const FldBody* b = body_of(handle);
    q.hit = 0;
    return b && fgeom_sphere_touch(q, b, to_mesh(b, centre), radius);
}

// ---- hits ----

uint32_t fldcol_query_hit_id(const FldColQuery& q) {
    if (!q.hit || !q.hit_body) return 0;
    // Handle in the upper half, polygon number in the lower: body 0x0805 and polygon 7 give
    // 0x08050007. The functions that take a hit id split it the same way.
    return (q.hit_body->handle << 16) | uint16_t(q.hit_poly);
}

uint32_t fldcol_query_hit_owner(const FldColQuery& q) {
    // All bits set stands for no hit, since 0 could be an owner.
    return q.hit && q.hit_body ? q.hit_body->owner : 0xFFFFFFFFu;
}

uint32_t fldcol_last_hit_id() { return fldcol_query_hit_id(g_default); }

int fldcol_hit_normal(Vec3& out, const FldColQuery& q) {
    if (!q.hit || !q.hit_body) return 0;
    // The hit's plane is stored in mesh space, so its normal is turned by the body's current
    // matrix.
    out = dir_to_world(q.hit_body, {q.hit_plane[0], q.hit_plane[1], q.hit_plane[2]});
    return 1;
}

namespace {
// First the elevation above the horizontal, then the heading about the vertical, with no roll. A
// normal along +x has elevation 0 and a quarter turn of heading; one along +z has 0 for both.
void angles_of(const Vec3& n, Vec3& out) {
    out = {math_atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)), math_atan2(n.x, n.z), 0.0f};
}
}  // namespace

int fldcol_hit_angles(const FldColQuery& q, Vec3& out) {
    Vec3 n;
    if (!fldcol_hit_normal(n, q)) return 0;
    angles_of(n, out);
    return 1;
}

int fldcol_hit_plane(const FldColQuery& q, float out[4]) {
    Vec3 n;
    if (!fldcol_hit_normal(n, q)) return 0;
    float d = q.hit_plane[3];
    const FldBody* b = q.hit_body;
    // Moving a body changes the plane's distance, so it is taken anew from a corner in the world:
    // a floor at y = 2 in a body raised by 3 gives 5. An unplaced body keeps the stored distance.
    if ((b->flags & FLDBODY_PLACED) && b->mesh && q.hit_idx[0] < b->mesh->verts.size()) {
        const Vec3 v0 = to_world(b, b->mesh->verts[q.hit_idx[0]]);
        d = vec3_dot(n, v0);
    }
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = d;
    return 1;
}

int fldcol_hit_world_point(const FldColQuery& q, Vec3& out) {
    if (!q.hit || !q.hit_body) return 0;
    out = to_world(q.hit_body, q.hit_point);
    return 1;
}

// Splits a hit id and checks both halves. A destroyed body or a polygon number past the mesh gives
// null and sets out_body to null; out_poly is then not written.
const FldMesh* fldcol_get_triangle(uint32_t hit_id, FldBody** out_body, int* out_poly) {
    FldBody* b = body_of(hit_id >> 16);
    if (out_body) *out_body = b;
    if (!b || (hit_id & 0xFFFF) >= b->mesh->polys.size()) {
        if (out_body) *out_body = nullptr;
        return nullptr;
    }
    if (out_poly) *out_poly = int(hit_id & 0xFFFF);
    return b->mesh;
}

uint32_t fldcol_query_hit_attr(const FldColQuery& q) {
    if (!q.hit || !q.hit_body) return 0;
    const FldBody* b = q.hit_body;
    if (uint16_t(q.hit_poly) >= b->mesh->polys.size()) return 0;
    const uint32_t a = fld_poly_attr(b, b->mesh->polys[uint16_t(q.hit_poly)]);
    // The top byte is removed here; fldcol_hit_material reads the material from it.
    uint32_t r = a & 0xFFFFFFu;
    // Bit 16 asks for the surface attributes at the hit position to be added. They are looked up
    // in world space, hence the conversion.
    if (a & 0x10000u) r |= fldcol_surface_attr_at(to_world(b, q.hit_point));
    return r;
}

int fldcol_triangle_normal(uint32_t hit_id, Vec3& out) {
    FldBody* b;
    int p;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, &p);
    if (!m) return 0;
    // Works from the id alone, so it does not need the query that produced it, but it uses the
    // body's placement at the time of the call.
    out = dir_to_world(b, m->normals[m->polys[size_t(p)].normal]);
    return 1;
}

int fldcol_triangle_angles(uint32_t hit_id, Vec3& out) {
    Vec3 n;
    if (!fldcol_triangle_normal(hit_id, n)) return 0;
    angles_of(n, out);
    return 1;
}

int fldcol_triangle_vertices(uint32_t hit_id, Vec3 out[4]) {
    FldBody* b;
    int p;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, &p);
    if (!m) return 0;
    const FldPoly& poly = m->polys[size_t(p)];
    // A triangle repeats its first corner as the fourth. Only three points are then written, and
    // out[3] keeps what it held.
    const int n = poly.c[3] == poly.c[0] ? 3 : 4;
    for (int k = 0; k < n; ++k) out[k] = to_world(b, m->verts[poly.c[k]]);
    return n;
}

int fldcol_triangle_plane(uint32_t hit_id, Vec3& out_n, float& out_d) {
    FldBody* b;
    int p;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, &p);
    if (!m) return 0;
    const FldPoly& poly = m->polys[size_t(p)];
    out_n = dir_to_world(b, m->normals[poly.normal]);
    // For a placed body the distance is the dot product of the turned normal with a corner in the
    // world, as the mesh's own value holds only in mesh space.
    out_d = (b->flags & FLDBODY_PLACED) ? vec3_dot(out_n, to_world(b, m->verts[poly.c[0]]))
                                        : m->planes[poly.plane];
    return 1;
}

uint32_t fldcol_hit_attr(uint32_t hit_id, const Vec3* point) {
    FldBody* b;
    int p;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, &p);
    if (!m) return 0;
    const uint32_t a = fld_poly_attr(b, m->polys[size_t(p)]);
    uint32_t r = a & 0xFFFFFFu;
    // Without a point the attributes come from the polygon alone, even when bit 16 is set.
    if ((a & 0x10000u) && point) r |= fldcol_surface_attr_at(*point);
    return r;
}

int fldcol_hit_material(uint32_t hit_id, const Vec3* point) {
    FldBody* b;
    int p;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, &p);
    if (!m) return 0;
    // Reads the mesh's own attribute word, so the on and off overrides of the body do not enter.
    // The material is the top byte: 0x05000000 gives 5.
    const uint32_t a = m->polys[size_t(p)].attr;
    int mat = int(a >> 24);
    if ((a & 0x10000u) && point) {
        const int s = fldcol_surface_material_at(*point);
        // A surface material found at the point replaces the polygon's; 0 means there is none and
        // keeps it.
        if (s) mat = s;
    }
    // Compared after the replacement, so the suppressed number is hidden wherever it came from.
    return mat == b->suppressed_material ? 0 : mat;
}

uint32_t fldcol_hit_mesh_id(uint32_t hit_id) {
    FldBody* b;
    const FldMesh* m = fldcol_get_triangle(hit_id, &b, nullptr);
    return m ? b->mesh_id : 0;
}
