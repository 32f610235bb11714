// The dynamic collision world: its task, body building and placement, the per-query
// settings with their body filter, and the queries that keep the nearest hit.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/geom_project.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "base/task_open.h"
#include "model/robcol.h"
#include "model/colworld_internal.h"
#include "model/model_imports.h"

namespace {

// The attached world, which the slot-based body calls and the queries work on. It is null until
// task_init or colworld_attach sets it, and the calls that need it test for that and answer 0,
// false or nothing.
ColWorld* g_world = nullptr;

// Changes with every change a query of the world's meshes could see (colworld_mesh_epoch).
uint32_t g_mesh_epoch = 1;
void touch() { ++g_mesh_epoch; }

// Changes with every change the body filter could see: a body joining or leaving a world,
// its flags or its owner (the filter lists below are made again after it).
uint32_t g_filter_epoch = 1;
void filter_touch() { ++g_filter_epoch; }

void grid_reset(const ColWorld* w);
void grid_world_gone(const void* w);

constexpr int kTid = 80;
constexpr int kUid = ('R' << 24) | ('G' << 16) | ('N' << 8) | '3';
constexpr int kPriority = 14;

// The settings that last for one query: each query that has made its Finish guard comes back here
// when it returns. fq.exclude and the skip_owner fields are left alone, so a change to those
// outlives the query, and so do the hit fields, which the caller reads afterwards.
void reset_settings(ColWorld& w) {
    w.include = 0;
    w.exclude = 4;
    w.kind_mask = 0;
    w.fq.include = 2;
    w.fq.required = 1;
    w.fq.spare_mask = 0x40000;
    w.fq.examined = 0x40001;
    w.ignore.count = 0;
}

// Clears the whole world, its body list and counts included, so it must run before bodies are
// linked. The order matters: fldcol_query_init fills fq first, then the values this world wants
// are written over it.
void world_defaults(ColWorld& w) {
    w = ColWorld{};
    fldcol_query_init(w.fq);
    w.fq.exclude = 17;
    reset_settings(w);
}

// The world is built in place in the task's work memory, so the task owns it and nothing here
// deletes it. The grid and both epochs move on as well, because lists kept for an earlier world
// could otherwise be matched by address.
void task_init(void* work) {
    ColWorld* w = new (work) ColWorld();
    world_defaults(*w);
    g_world = w;
    grid_reset(w);
    touch();
    filter_touch();
}
void task_update(void*) { colworld_frame_keep_previous(); }
void task_exit(void* work) {
    // Another world may have been attached since this task began, and then it must stay attached.
    // The same test guards the grid in grid_world_gone.
    if (g_world == work) g_world = nullptr;
    grid_world_gone(work);
    touch();
    filter_touch();
}
void task_draw(void*) {}

Vec3 mv(const Mat4& m, const Vec3& p) {
    Vec3 o;
    mat_transform_point(m, p, o);
    return o;
}

// Inverts a placement by transposing its 3x3 part and turning the negated translation through the
// result. This holds only for a pure rotation with a translation; scale or shear would give a
// wrong inverse. With no rotation and a translation of (1, 2, 3), the inverse translation is (-1,
// -2, -3).
void rigid_inverse(const Mat4& m, Mat4& inv) {
    mat_identity(inv);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inv.m[4 * r + c] = m.m[4 * c + r];
    // Reads the rotation rows written just above, so the transpose has to be finished first.
    // Translation sits in elements 3, 7 and 11.
    for (int r = 0; r < 3; ++r)
        inv.m[4 * r + 3] = -(inv.m[4 * r] * m.m[3] + inv.m[4 * r + 1] * m.m[7] + inv.m[4 * r + 2] * m.m[11]);
}

// prev placement -> current placement
Vec3 carry(const ColBody& b, const Vec3& p) {
    // Takes the point into the body's space as it stood at the previous placement, then out again
    // through the present one. A body that went from x = 10 to x = 12 without turning carries a
    // point at x = 11 to x = 13.
    Mat4 inv;
    rigid_inverse(b.prev_matrix, inv);
    return mv(b.matrix, mv(inv, p));
}

// Gives the slot's body, making and linking an empty one when the slot is null. The new body has
// identity matrices and no shapes, and at_tail is read only when a body is made. Null comes back
// without a world, without a slot or when the allocation fails.
ColBody* ensure(ColBody** slot, bool at_tail = false) {
    if (!g_world || !slot) return nullptr;
    if (*slot) return *slot;
    ColBody* b = new (std::nothrow) ColBody();
    if (!b) return nullptr;
    b->shapes.reserve(4);
    mat_identity(b->matrix);
    mat_identity(b->prev_matrix);
    colworld_link_body(g_world, b, at_tail);
    *slot = b;
    return b;
}

// Common end of the builders for shapes that are not field meshes. It does not compute box masks:
// those come with the next placement call or colbody_update_shapes, so a new body has to be placed
// before a query with masks can find it.
bool add(ColBody** slot, ColShape s, const ColShapeTag* tag = nullptr) {
    ColBody* b = ensure(slot);
    if (!b) return false;
    if (tag) s.tag = *tag;
    // The body's flags are the union of its shapes' flags, less the two bits of 0x6000, which stay
    // on the shape. The comparison comes before the union is stored, since afterwards no change
    // would show and the filter lists would go stale.
    if ((b->flags | (s.flags & ~0x6000u)) != b->flags) filter_touch();
    b->flags |= s.flags & ~0x6000u;
    b->shapes.push_back(s);
    touch();
    return true;
}

// Tells whether an entry of the ignore list covers the owner. The entry's mode decides how its
// value is read: a player number for items, a bit set for enemies, nothing for modes 3 and 4, and
// a whole owner handle for other modes.
bool ignored(const ColWorld& w, uint32_t owner) {
    for (int i = 0; i < w.ignore.count && i < 4; ++i) {
        const ColIgnore& g = w.ignore.items[i];
        const uint32_t kind = owner >> 28;
        switch (g.mode) {
        case 1:
            if (kind == OBJ_KIND_ITEM && model_imports().item_owner_player(obj_handle_key(owner)) == int(g.value))
                return true;
            break;
        case 2:
            if (kind == OBJ_KIND_ENEMY) {
                // Maps the low three bits of an enemy's owner handle to a bit of the ignore value.
                // Low bits of 5 select bit 4, so a value of 0x10 ignores that enemy; low bits of 0
                // and 4 share bit 0.
                static const int kBit[8] = {0, 1, 2, 3, 0, 4, 31, 31};
                if ((g.value >> kBit[owner & 7]) & 1u) return true;
            }
            break;
        case 3:
            break;  // machines are in no ignore group
        case 4:
            break;  // field objects keep no ignore word
        default:
            if (owner == g.value) return true;
            break;
        }
    }
    return false;
}

// The boxes can meet only if they share a slab on all three axes. Since slabs are coarse, a true
// answer means "maybe" and the shape tests still decide; an empty mask on one axis makes the
// answer false.
bool masks_overlap(const uint64_t a[3], const uint64_t b[3]) {
    return (a[0] & b[0]) && (a[2] & b[2]) && (a[1] & b[1]);
}

// The filter past the box masks: colworld_body_passes's, written out. Its first part reads
// only the body's flags and owner and the settings (the filter lists keep its answers).
bool body_passes_kind(const ColWorld& w, const ColBody& b) {
    // An exclude bit drops the whole body even when just one of its shapes brought the bit in. The
    // include test is looser: one matching shape lets the body through, and shape_passes then
    // picks among its shapes.
    if (b.flags & w.exclude) return false;
    if (w.include && !(b.flags & w.include)) return false;
    return !w.kind_mask || obj_handle_matches_mask(b.owner, w.kind_mask);
}

bool body_passes_flags(const ColWorld& w, const ColBody& b) {
    return body_passes_kind(w, b) && (w.ignore.count <= 0 || !ignored(w, b.owner));
}

// The box masks first: most bodies of a world are far from a query's volume, and the
// tests have no effects, so their order changes no answer. Every query visits bodies
// through this, and most fail the masks, so that test is made in the query's own loop.
inline bool body_passes(const ColWorld& w, const ColBody& b, const uint64_t* masks) {
    if (masks && !masks_overlap(masks, b.masks)) return false;
    return body_passes_flags(w, b);
}

// The broad phase. A body's box masks are 64 slabs of the field's box along each axis; the
// grid lists each body in every cell of kCellSlabs x kCellSlabs slabs (x by z) that its
// masks' lowest and highest slabs span. A body whose masks overlap a query's on x and z
// shares a slab with it on both, so it is listed in a cell the query's span covers: the
// cells give every body the masks would pass, and the masks are still tested. Candidates
// are visited in the world's order (each body's order key follows its place in the list),
// so ties resolve as in the walk over the whole list. Cells change only when a body's
// masks leave its span; each cell keeps its bodies in the world's order. One grid, for the
// attached world; a query inside a query, or one over more than one cell, walks the list.
constexpr int kCellSlabs = 4;
// 64 slabs in groups of 4 give 16 cells along x and along z, so the grid has 256 cells.
constexpr int kCellsAcross = 64 / kCellSlabs;

struct BodyGrid {
    const ColWorld* world = nullptr;
    // Bodies carry the epoch they were listed under, and a body counts as listed only while the
    // two agree. Epoch 0 is kept for "in no grid".
    uint32_t epoch = 1;
    std::vector<ColBody*> cells[kCellsAcross * kCellsAcross];
    // The candidates of the query now running. There is one such buffer, which is why busy has to
    // stop a query made inside another from filling it again.
    std::vector<ColBody*> found;
    // Order keys grow from both ends of the list: bodies linked at the head, the tail and the head
    // again get -1, 1 and -2, which sort as -2, -1, 1, just as the list runs. No body has to be
    // renumbered when another joins.
    int64_t head_order = 0, tail_order = 0;
    bool busy = false;
    bool on = true;
};
BodyGrid g_grid;

void grid_reset(const ColWorld* w) {
    for (auto& c : g_grid.cells) c.clear();
    g_grid.found.clear();
    g_grid.world = w;
    g_grid.head_order = g_grid.tail_order = 0;
    // Moving the epoch on makes the marks of all bodies listed so far stale without visiting them.
    // The step past 0 after a wrap is needed because unlinked bodies hold 0 and would otherwise
    // seem listed.
    ++g_grid.epoch;
    if (g_grid.epoch == 0) g_grid.epoch = 1;
}

void grid_world_gone(const void* w) {
    if (g_grid.world == w) grid_reset(nullptr);
}

bool in_grid(const ColBody& b) { return g_grid.world && b.grid_epoch == g_grid.epoch; }

// Turns a slab mask into its first and last cell from its lowest and highest set bits. Bits 5 to 9
// give cells 5 / 4 = 1 to 9 / 4 = 2. The empty mask is turned away first because counting the
// zeros of 0 is undefined.
bool slab_span(uint64_t m, int& lo, int& hi) {
    if (!m) return false;
    lo = __builtin_ctzll(m) / kCellSlabs;
    hi = (63 - __builtin_clzll(m)) / kCellSlabs;
    return true;
}

// The cells of masks: false when no body's masks could overlap them.
bool cell_span(const uint64_t m[3], int8_t out[4]) {
    int x0, x1, z0, z1;
    // The grid has no y axis, so y is tested only for being empty: with no y slab the masks cannot
    // overlap any others.
    if (!m[1] || !slab_span(m[0], x0, x1) || !slab_span(m[2], z0, z1)) return false;
    out[0] = int8_t(x0), out[1] = int8_t(x1), out[2] = int8_t(z0), out[3] = int8_t(z1);
    return true;
}

// Calls f on each cell of the span, whose order is x low, x high, z low, z high. A span of -1
// marks an unlisted body and must not be passed in, as it would index outside the array.
template <class F>
void each_cell(const int8_t c[4], F f) {
    for (int z = c[2]; z <= c[3]; ++z)
        for (int x = c[0]; x <= c[1]; ++x) f(g_grid.cells[z * kCellsAcross + x]);
}

bool by_order(const ColBody* a, const ColBody* b) { return a->order < b->order; }

void grid_leave(ColBody& b) {
    // A span from before the last grid_reset refers to cells that were cleared since, so it is
    // only forgotten, not searched.
    if (b.cells[0] >= 0 && in_grid(b))
        each_cell(b.cells, [&](std::vector<ColBody*>& v) {
            const auto it = std::find(v.begin(), v.end(), &b);
            if (it != v.end()) v.erase(it);
        });
    b.cells[0] = b.cells[1] = b.cells[2] = b.cells[3] = -1;
}

// After the body's masks change: its cells follow them when they leave the span.
void grid_follow(ColBody& b) {
    if (!in_grid(b)) return;
    int8_t c[4] = {-1, -1, -1, -1};
    cell_span(b.masks, c);
    // Most small moves stay within the same cells and end here, without touching the vectors.
    // Where the masks are empty, c stays at -1, so a body that was listed is taken out and not put
    // back.
    if (std::equal(c, c + 4, b.cells)) return;
    grid_leave(b);
    if (c[0] < 0) return;
    std::copy(c, c + 4, b.cells);
    each_cell(c, [&](std::vector<ColBody*>& v) {
        // upper_bound puts the body at its place by order key, so the key must be set before the
        // first call, and it must not change while the body is listed or the cell would lose its
        // sorting.
        v.insert(std::upper_bound(v.begin(), v.end(), &b, by_order), &b);
    });
}

// Copies the candidates of the query's masks into g_grid.found, in the world's order (a
// copy: a body that moves while the query runs changes the cells, not the candidates);
// false when the query should walk the list: its masks span more than one cell (on the
// demo stage the field's box is much wider than the arena, so a query over several cells
// meets most bodies anyway, and gathering them costs more than the walk).
bool grid_gather(const ColWorld& w, const uint64_t* masks) {
    if (!masks || !g_grid.on || g_grid.busy || g_grid.world != &w) return false;
    g_grid.found.clear();
    int8_t c[4];
    // Empty masks can overlap no body, so the answer is an empty candidate list and not a walk
    // over the world.
    if (!cell_span(masks, c)) return true;
    if (c[0] != c[1] || c[2] != c[3]) return false;
    const std::vector<ColBody*>& v = g_grid.cells[c[2] * kCellsAcross + c[0]];
    g_grid.found.assign(v.begin(), v.end());
    return true;
}

// Runs f over the bodies of the world that may pass the masks (all of them without masks),
// in the world's order, until f answers true.
template <class F>
void each_body(ColWorld& w, const uint64_t* masks, F f) {
    if (grid_gather(w, masks)) {
        // While the flag is up, grid_gather refuses, and a query started from f walks the linked
        // list without disturbing found.
        g_grid.busy = true;
        for (ColBody* b : g_grid.found)
            if (f(b)) break;
        g_grid.busy = false;
        return;
    }
    for (ColBody* b = w.head; b; b = b->next)
        if (f(b)) break;
}

// The bodies of a world that pass a query's flags and owner kind, in the world's order, kept
// for the last few settings: the grid's cell holds nearly every body of the demo arena, and a
// robot's ground rays and lines walk them all to keep a few (the robot ground probe passes
// about one body in thirty). That part of the filter reads only the body's flags and owner
// and the settings, so a list stays exact until g_filter_epoch moves; the ignore list (whose
// test asks the owners' state) is tested as the list is walked. Not inside another walk of
// a list.
struct FilterList {
    const ColWorld* world = nullptr;
    uint32_t epoch = 0, include = 0, exclude = 0, kind_mask = 0, used = 0;
    std::vector<ColBody*> bodies;
};
FilterList g_filters[4];
uint32_t g_filter_clock = 0;
bool g_filter_busy = false;
bool g_filter_lists_on = true;

// Finds the list made for these exact settings in the present filter epoch, or makes it again over
// the least recently used of the four. Unused entries hold epoch 0, which the starting epoch of 1
// does not match. The result is null when lists are off or one is being walked.
const std::vector<ColBody*>* filtered_bodies(const ColWorld& w) {
    if (!g_filter_lists_on || g_filter_busy) return nullptr;
    FilterList* pick = &g_filters[0];
    for (FilterList& f : g_filters) {
        // The ignore list is not part of the key, because its test is made anew during the walk.
        // Any further setting that body_passes_kind comes to read would have to be added here.
        if (f.world == &w && f.epoch == g_filter_epoch && f.include == w.include && f.exclude == w.exclude &&
            f.kind_mask == w.kind_mask) {
            f.used = ++g_filter_clock;
            return &f.bodies;
        }
        if (f.used < pick->used) pick = &f;
    }
    FilterList& f = *pick;
    f.world = &w;
    f.epoch = g_filter_epoch;
    f.include = w.include;
    f.exclude = w.exclude;
    f.kind_mask = w.kind_mask;
    f.used = ++g_filter_clock;
    f.bodies.clear();
    for (ColBody* b = w.head; b; b = b->next)
        if (body_passes_kind(w, *b)) f.bodies.push_back(b);
    return &f.bodies;
}

// Runs f over the bodies that pass the masks and the filter, in the world's order, until f
// answers true: through the filter list when it is shorter than the grid's cell (both keep
// the world's order and hold every body that passes, so the answer is the same).
template <class F>
void each_passing_body(ColWorld& w, const uint64_t* masks, F f) {
    // Without masks the list is not used, and each_body walks the whole world. The same path
    // serves a query made inside a list walk, as filtered_bodies answers null then.
    const std::vector<ColBody*>* list = masks ? filtered_bodies(w) : nullptr;
    int8_t c[4];
    // The cell is preferred when the query fits in one cell holding fewer bodies than the list.
    // With 12 bodies in the cell and 30 in the list, the cell is walked and each body takes the
    // full filter.
    if (list && g_grid.on && !g_grid.busy && g_grid.world == &w && cell_span(masks, c) && c[0] == c[1] &&
        c[2] == c[3] && g_grid.cells[c[2] * kCellsAcross + c[0]].size() < list->size())
        list = nullptr;
    if (!list) {
        each_body(w, masks, [&](ColBody* b) { return body_passes(w, *b, masks) && f(b); });
        return;
    }
    // Keeps a query made from f from rebuilding one of the four lists while this loop holds
    // iterators into it.
    g_filter_busy = true;
    const bool ignore = w.ignore.count > 0;
    // The flags and owner kind were settled when the list was made, so only the masks and the
    // ignore list remain to be tested.
    for (ColBody* b : *list)
        if (masks_overlap(masks, b->masks) && (!ignore || !ignored(w, b->owner)) && f(b)) break;
    g_filter_busy = false;
}

// Shapes: skipped when they share a bit with the exclude flags, or, with include flags
// set, when they share none.
bool shape_passes(const ColWorld& w, const ColShape& s) {
    if (s.flags & w.exclude) return false;
    return w.include == 0 || (s.flags & w.include);
}

// Forgets the last hit before a query. The hit point and normal keep their old values, so they
// mean something only after a query that found a hit and wrote them.
void begin(ColWorld& w) {
    w.hit_body = nullptr;
    w.hit_shape = -1;
    w.hit_id = 0;
}

// Works out the slabs a shape's box covers at the body's present placement. Caps and outer spheres
// use the box of their full sphere. Cylinders and rects take the default branch and get empty
// masks, so by themselves they do not bring their body into a masked query.
void shape_masks(const ColBody& b, ColShape& s, bool full) {
    uint64_t* m = s.masks;
    auto sphere = [&](const Vec3& c, float r) {
        fldcol_box_masks({c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}, m);
    };
    switch (s.kind) {
    case COL_SPHERE:
    case COL_CAP:
    case COL_OUTER_SPHERE: {
        // Works on a copy, because the tag's place callback may change the matrix for this one
        // shape and the body's own must stay as it is.
        Mat4 pm = b.matrix;
        if (s.tag.place) s.tag.place(s.tag.a, s.tag.b, pm);
        sphere(mv(pm, {s.data[0], s.data[1], s.data[2]}), s.data[3]);
        break;
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        // Both bounds start from a real corner and not from zero, which would stretch the box to
        // the origin.
        Vec3 lo = q.c[0], hi = q.c[0];
        for (const Vec3& c : q.c) {
            lo = {std::fmin(lo.x, c.x), std::fmin(lo.y, c.y), std::fmin(lo.z, c.z)};
            hi = {std::fmax(hi.x, c.x), std::fmax(hi.y, c.y), std::fmax(hi.z, c.z)};
        }
        fldcol_box_masks(lo, hi, m);
        break;
    }
    case COL_MESH:
        // Without full, a mesh keeps the masks it got when it was added or last placed.
        if (full) fldcol_body_refresh_masks(s.handle, m);
        break;
    case COL_MODEL: {
        Vec3 c;
        float r;
        // The bounds are used as they come, without the body's matrix. A shape without a model, or
        // a model without bounds, covers no slabs.
        if (s.model && rob_col_bounds(s.model, c, r)) sphere(c, r);
        else m[0] = m[1] = m[2] = 0;
        break;
    }
    default:
        m[0] = m[1] = m[2] = 0;
        break;
    }
}

// Releases what a mesh shape owns. The effect marks go first, while the handle still names a live
// body, and the handle is cleared so that a second call does nothing.
void drop_mesh(ColShape& s) {
    if (s.kind != COL_MESH || !s.handle) return;
    model_imports().effect_marks_remove(s.handle);
    fldcol_body_destroy(s.handle);
    s.handle = 0;
}

template <class F>
int for_mesh_shapes(ColBody** slot, F f) {
    // The result tells whether there is a body, not whether f ran: a body without meshes answers
    // 1.
    if (!g_world || !slot || !*slot) return 0;
    for (ColShape& s : (*slot)->shapes)
        if (s.kind == COL_MESH && s.handle) f(s);
    return 1;
}

}  // namespace


void colworld_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(ColWorld)), kTid, kUid, kPriority,
                                 {task_init, task_update, task_exit, task_draw});
    if (!t) return;
    t->flags |= TASK_SCREEN;
    task_init_now(t);
}

ColWorld* colworld() { return g_world; }

// Makes w the world in use, or detaches with null. Its settings and body list are wiped, so it has
// to be attached before bodies are built in it. Bodies of the world attached before are neither
// unlinked nor freed here.
void colworld_attach(ColWorld* w) {
    if (w) world_defaults(*w);
    g_world = w;
    grid_reset(w);
    touch();
    filter_touch();
}

void colworld_use_grid(bool on) { g_grid.on = on; }
void colworld_use_filter_lists(bool on) { g_filter_lists_on = on; }

// Run by the task's update. Placements made after it in a frame are what carry() sees as motion;
// run after them, it would make both placements equal and the carried points would stand still.
// Bodies without COL_MOVING keep their old previous matrix.
void colworld_frame_keep_previous() {
    if (!g_world) return;
    for (ColBody* b = g_world->head; b; b = b->next)
        if (b->flags & COL_MOVING) mat_copy(b->matrix, b->prev_matrix);
}

// ---- building ----

bool colbody_create(ColBody** slot, float x, float y, float z, float r, uint32_t flags, const ColShapeTag* tag) {
    ColShape s;
    s.kind = COL_SPHERE;
    s.flags = flags;
    s.data[0] = x, s.data[1] = y, s.data[2] = z, s.data[3] = r;
    return add(slot, s, tag);
}

bool colbody_add_cap(ColBody** slot, const Vec3& c, float r, const Vec3& axis, float threshold, uint32_t flags) {
    ColShape s;
    s.kind = COL_CAP;
    s.flags = flags;
    // Layout of a cap: centre, radius, axis, threshold. The first four match the sphere's layout,
    // which lets shape_masks treat both kinds alike.
    const float d[8] = {c.x, c.y, c.z, r, axis.x, axis.y, axis.z, threshold};
    std::copy(d, d + 8, s.data);
    return add(slot, s);
}

bool colbody_add_outer_sphere(ColBody** slot, const Vec3& c, float r, uint32_t flags) {
    ColShape s;
    s.kind = COL_OUTER_SPHERE;
    s.flags = flags;
    s.data[0] = c.x, s.data[1] = c.y, s.data[2] = c.z, s.data[3] = r;
    return add(slot, s);
}

bool colbody_add_cylinder(ColBody** slot, float x, float y, float z, float r, float fifth, uint32_t flags) {
    ColShape s;
    s.kind = COL_CYLINDER;
    s.flags = flags;
    s.data[0] = x, s.data[1] = y, s.data[2] = z, s.data[3] = r, s.data[4] = fifth;
    return add(slot, s);
}

bool colbody_add_rect(ColBody** slot, float x, float y, float z, float w, float dpt, float band, uint32_t flags) {
    ColShape s;
    s.kind = COL_RECT;
    s.flags = flags;
    // Four corners, then the normal, the plane's distance, the band and a zero. For x = 0, y = 5,
    // z = 0, w = 10 and dpt = 20 the corners run (0,5,0), (0,5,20), (10,5,20), (10,5,0), which is
    // the winding that gives the upward normal written here, and the distance is y = 5.
    const float d[18] = {x, y, z, x, y, z + dpt, x + w, y, z + dpt, x + w, y, z, 0, 1, 0, y, band, 0};
    std::copy(d, d + 18, s.data);
    return add(slot, s);
}

// Builds the 18-float quad layout from its corners. The normal comes from the first three, so
// their winding chooses the side it points to, they must not lie on one line, and the fourth
// should lie in their plane.
bool colbody_add_quad_corners(ColBody** slot, const Vec3 c[4], float extra, uint32_t flags) {
    Vec3 n = vec3_cross(vec3_sub(c[1], c[0]), vec3_sub(c[2], c[1]));
    vec3_normalize(n);
    float d[18];
    for (int k = 0; k < 4; ++k) d[3 * k] = c[k].x, d[3 * k + 1] = c[k].y, d[3 * k + 2] = c[k].z;
    d[12] = n.x, d[13] = n.y, d[14] = n.z;
    // The plane's distance along the unit normal, so this must follow the normalizing.
    d[15] = vec3_dot(n, c[0]);
    d[16] = extra;
    d[17] = 0;
    return colbody_add_quad(slot, d, flags);
}

bool colbody_add_quad(ColBody** slot, const float layout[18], uint32_t flags) {
    ColShape s;
    s.kind = COL_QUAD;
    s.flags = flags;
    std::copy(layout, layout + 18, s.data);
    return add(slot, s);
}

// Adds a field mesh, either a part of a numbered slot or, with a negative slot, a mesh given by
// its part. Unlike the other builders it fills in the masks and the grid cells at once, so the
// mesh can be found without a placement call.
bool colbody_add_mesh(const ColShapeTag* tag, ColBody** slot, const ColMeshDesc& mesh) {
    if (!g_world || !slot) return false;
    // Nothing to add counts as success, and the slot may then still be null.
    if (mesh.slot < 0 && mesh.part == 0) return true;
    // Remembers whether the body is made by this call, so that a failure removes only a body made
    // here and leaves one that already had shapes.
    const bool fresh = *slot == nullptr;
    ColBody* b = ensure(slot, mesh.at_tail);
    if (!b) return false;
    ColShape s;
    s.kind = COL_MESH;
    uint32_t h = 0;
    if (mesh.slot >= 0) {
        h = fldcol_body_create_part(mesh.slot, int(mesh.part), b->owner);
        const uint32_t cat = fldcol_get_category(h);
        // Turns the mesh's category into shape flags, the reverse of the mapping in
        // colquery_set_flags. If one changes without the other, a query's flags and its mesh
        // categories would choose different meshes.
        s.flags = cat == 8 ? 0x20u : (cat == 4 ? 0x80010u : 8u);
    } else {
        // Flag bits 3, 4 and 5 become category bits 1, 2 and 3, and 0x10 is added. Flags of 0x20
        // give (0x20 >> 3) * 2 = 8, then 8 | 0x10 = 0x18.
        h = fldcol_body_create(mesh.part, ((mesh.flags >> 3) & 7) * 2 | 0x10, b->owner, mesh.at_tail);
        if (h) fldcol_set_user_word(h, tag ? tag->b : 0);
        s.flags = mesh.flags;
    }
    if (!h) {
        if (fresh) colbody_destroy(slot);
        return false;
    }
    s.handle = h;
    fldcol_body_masks(h, s.masks);
    if (tag) {
        s.tag = *tag;
        // A mesh has its own matrix, set through colbody_place_meshes, so the callback is dropped
        // and query results report a place word of 0 for it.
        s.tag.place = nullptr;
    }
    for (int k = 0; k < 3; ++k) b->masks[k] |= s.masks[k];
    if ((b->flags | (s.flags & ~0x6000u) | COL_HAS_MESH) != b->flags) filter_touch();
    b->flags |= (s.flags & ~0x6000u) | COL_HAS_MESH;
    b->shapes.push_back(s);
    grid_follow(*b);
    touch();
    return true;
}

bool colbody_add_model(ColBody** slot, RobModel* model, uint32_t flags, const ColShapeTag* tag) {
    ColShape s;
    s.kind = COL_MODEL;
    s.flags = flags;
    s.model = model;
    return add(slot, s, tag);
}

// ---- placement and state ----

int colbody_set_transform(const Vec3* pos, ColBody** slot, const Vec3* angles, const Vec3* extra) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    if (angles) {
        Mat4 r;
        mat_identity(r);
        mat_rot_yxz(r, angles->x, angles->y, angles->z);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) b->matrix.m[4 * i + j] = r.m[4 * i + j];
        b->last_angles = *angles;
    }
    if (pos) {
        b->matrix.m[3] = pos->x, b->matrix.m[7] = pos->y, b->matrix.m[11] = pos->z;
        b->last_pos = *pos;
    }
    if (extra) b->last_extra = *extra;
    colbody_update_shapes(b, false);
    return 1;
}

// Differs from colbody_set_transform in the order of rotation, Z-Y-X here, so the same angles can
// give another matrix. last_angles is not updated.
int colbody_set_matrix(const Vec3* pos, const Vec3* angles, ColBody** slot) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    if (angles) {
        Mat4 r;
        mat_identity(r);
        mat_rot_zyx(r, angles->x, angles->y, angles->z);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) b->matrix.m[4 * i + j] = r.m[4 * i + j];
    }
    if (pos) {
        b->matrix.m[3] = pos->x, b->matrix.m[7] = pos->y, b->matrix.m[11] = pos->z;
        b->last_pos = *pos;
    }
    colbody_update_shapes(b, false);
    return 1;
}

int colbody_set_matrix_ext(const Mat4& m, ColBody** slot, const Vec3* extra) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    mat_copy(m, b->matrix);
    // The position is read out of the matrix so that colhit_from_body reports it. last_angles
    // keeps its earlier value, since no angles are given.
    b->last_pos = {m.m[3], m.m[7], m.m[11]};
    if (extra) b->last_extra = *extra;
    colbody_update_shapes(b, false);
    return 1;
}

// Recomputes each shape's masks and the body's union of them, then moves the body to its new
// cells. It must follow every change of the matrix, or masked queries would go on looking for the
// body where it was.
void colbody_update_shapes(ColBody* b, bool full) {
    if (!b) return;
    const uint64_t was[3] = {b->masks[0], b->masks[1], b->masks[2]};
    b->masks[0] = b->masks[1] = b->masks[2] = 0;
    for (ColShape& s : b->shapes) {
        shape_masks(*b, s, full);
        for (int k = 0; k < 3; ++k) b->masks[k] |= s.masks[k];
    }
    // Only a body with meshes matters to the mesh queries; the others move every frame.
    if ((b->flags & COL_HAS_MESH) && !std::equal(was, was + 3, b->masks)) touch();
    grid_follow(*b);
}

int colbody_set_owner(ColBody** slot, uint32_t owner) {
    if (!g_world || !slot || !*slot) return 0;
    if ((*slot)->owner != owner) {
        touch();
        filter_touch();
    }
    (*slot)->owner = owner;
    // The field meshes hold the owner as well, so it is passed on to them even when the body's own
    // value did not change.
    for_mesh_shapes(slot, [&](ColShape& s) { fldcol_set_owner(s.handle, owner); });
    return 1;
}

int colbody_set_flags(ColBody** slot, uint32_t bits) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    const bool was = b->flags & COL_DISABLED;
    if ((b->flags | bits) != b->flags) {
        touch();
        filter_touch();
    }
    b->flags |= bits;
    // The meshes are switched off only on the step from enabled to disabled, so setting the bit
    // twice does not write their categories again. colbody_clear_flags mirrors this for the step
    // back.
    if ((b->flags & COL_HAS_MESH) && !was && (b->flags & COL_DISABLED)) colbody_enable_mesh(b, false);
    return 1;
}

int colbody_clear_flags(uint32_t bits, ColBody** slot) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    const bool was = b->flags & COL_DISABLED;
    if ((b->flags & ~bits) != b->flags) {
        touch();
        filter_touch();
    }
    b->flags &= ~bits;
    if ((b->flags & COL_HAS_MESH) && was && !(b->flags & COL_DISABLED)) colbody_enable_mesh(b, true);
    return 1;
}

int colbody_mark_shapes(ColBody** slot) {
    if (!g_world || !slot || !*slot) return 0;
    // The filter reads the body's flags, so its lists go stale only if the body did not carry the
    // mark yet. The mesh epoch moves on every call.
    if (!((*slot)->flags & COL_MARKED)) filter_touch();
    (*slot)->flags |= COL_MARKED;
    for (ColShape& s : (*slot)->shapes) s.flags |= COL_MARKED;
    touch();
    return 1;
}

// Switches the shapes that share a bit with mask. The body's own flags are not changed, so it
// still passes the body filter, and shapes outside the mask can still be hit.
int colbody_enable_shapes(ColBody** slot, uint32_t mask, bool on) {
    if (!g_world || !slot || !*slot) return 0;
    touch();
    for (ColShape& s : (*slot)->shapes) {
        if (!(s.flags & mask)) continue;
        if (on) s.flags &= ~COL_DISABLED; else s.flags |= COL_DISABLED;
        if (s.kind == COL_MESH && s.handle) {
            const uint32_t c = fldcol_get_category(s.handle);
            // Bit 0 of the category is the off switch and the other bits are kept: category 4
            // becomes 5 when switched off and 4 again when switched on.
            fldcol_set_category(s.handle, on ? c & ~1u : c | 1u);
        }
    }
    return 1;
}

void colbody_enable_mesh(ColBody* b, bool on) {
    if (!b) return;
    for (ColShape& s : b->shapes) {
        if (s.kind != COL_MESH || !s.handle) continue;
        const uint32_t c = fldcol_get_category(s.handle);
        fldcol_set_category(s.handle, on ? c & ~1u : c | 1u);
    }
}

int colbody_set_moving(ColBody** slot) {
    if (!g_world || !slot || !*slot) return 0;
    if (!((*slot)->flags & COL_MOVING_MESH)) {
        touch();
        filter_touch();
    }
    (*slot)->flags |= COL_MOVING_MESH;
    for_mesh_shapes(slot, [](ColShape& s) { fldcol_set_moving(s.handle, true); });
    return 1;
}

int colbody_set_suppressed_material(ColBody** slot, int material) {
    return for_mesh_shapes(slot, [&](ColShape& s) { fldcol_set_suppressed_material(s.handle, material); });
}

int colbody_enable_material(ColBody** slot, int material, bool off) {
    return for_mesh_shapes(slot, [&](ColShape& s) { fldcol_enable_material(s.handle, material, !off); });
}

// How much of a tag must agree depends on its kind: a and b for kinds 1 and 3, only a for kind 2,
// and just kind and sub for the rest. A shape of kind 0 matches nothing, so untagged shapes cannot
// be removed or placed by tag.
bool colshape_tag_matches(const ColShape& s, const ColShapeTag& t) {
    if (s.tag.kind == 0 || s.tag.kind != t.kind || s.tag.sub != t.sub) return false;
    if (t.kind == 1 || t.kind == 3) return s.tag.a == t.a && s.tag.b == t.b;
    if (t.kind == 2) return s.tag.a == t.a;
    return true;
}

int colbody_remove_shapes(ColBody** slot, const ColShapeTag& tag) {
    if (!g_world || !slot || !*slot) return 0;
    auto& v = (*slot)->shapes;
    // The meshes are released in a pass of their own, before remove_if starts moving shapes over
    // one another. Removal shifts the indexes of later shapes, so a hit should be read before
    // shapes are removed.
    for (ColShape& s : v)
        if (colshape_tag_matches(s, tag)) drop_mesh(s);
    v.erase(std::remove_if(v.begin(), v.end(), [&](const ColShape& s) { return colshape_tag_matches(s, tag); }), v.end());
    touch();
    return 1;
}

int colbody_detach_marks(ColBody** slot, const ColShapeTag& tag) {
    return for_mesh_shapes(slot, [&](ColShape& s) {
        if (colshape_tag_matches(s, tag)) model_imports().effect_marks_remove(s.handle);
    });
}

// Sets the matrix of the tagged meshes and renews the masks of tagged sphere-like shapes, whose
// place callbacks may now answer differently. Shapes without the tag keep the masks they have.
int colbody_place_meshes(ColBody** slot, const ColShapeTag& tag, const Mat4& m) {
    if (!g_world || !slot || !*slot) return 0;
    ColBody* b = *slot;
    for (ColShape& s : b->shapes) {
        if (!colshape_tag_matches(s, tag)) continue;
        if (s.kind == COL_MESH && s.handle) {
            fldcol_body_set_matrix(s.handle, m);
            fldcol_body_masks(s.handle, s.masks);
        } else if (s.kind <= COL_OUTER_SPHERE) {
            shape_masks(*b, s, false);
        }
    }
    const uint64_t was[3] = {b->masks[0], b->masks[1], b->masks[2]};
    b->masks[0] = b->masks[1] = b->masks[2] = 0;
    // The union is made again from all shapes, because bits of the old placement cannot be taken
    // out of it one shape at a time.
    for (const ColShape& s : b->shapes)
        for (int k = 0; k < 3; ++k) b->masks[k] |= s.masks[k];
    if (!std::equal(was, was + 3, b->masks)) touch();
    grid_follow(*b);
    return 1;
}

void colbody_clear_shapes(ColBody* b) {
    if (!b) return;
    for (ColShape& s : b->shapes) drop_mesh(s);
    b->shapes.clear();
    touch();
}

// Puts the body at one end of the list, which decides the order in which queries visit it and so
// which body wins a tie. The body must not be in a list already, as its links are overwritten.
void colworld_link_body(ColWorld* w, ColBody* b, bool at_tail) {
    if (!w || !b) return;
    if (at_tail) {
        b->prev = w->tail;
        b->next = nullptr;
        if (w->tail) w->tail->next = b; else w->head = b;
        w->tail = b;
    } else {
        b->next = w->head;
        b->prev = nullptr;
        if (w->head) w->head->prev = b; else w->tail = b;
        w->head = b;
    }
    ++w->count;
    if (b->flags & COL_HAS_MESH) touch();
    filter_touch();
    // The old cells must be left while the body still has its old epoch and order key; both are
    // replaced below.
    grid_leave(*b);
    b->grid_epoch = 0;
    // A body of a world other than the grid's stays at epoch 0, and queries reach it by walking
    // the list.
    if (w != g_grid.world) return;
    b->order = at_tail ? ++g_grid.tail_order : --g_grid.head_order;
    b->grid_epoch = g_grid.epoch;
    grid_follow(*b);
}

void colworld_unlink_body(ColBody* b, ColWorld* w) {
    if (!w || !b) return;
    // The head and tail are moved only if they point at this body, so a body with null links that
    // is not in the list leaves both ends alone.
    if (b->prev) b->prev->next = b->next; else if (w->head == b) w->head = b->next;
    if (b->next) b->next->prev = b->prev; else if (w->tail == b) w->tail = b->prev;
    b->next = b->prev = nullptr;
    // The hit is kept as a bare pointer, which colquery_get_result would follow after the body was
    // freed.
    if (w->hit_body == b) w->hit_body = nullptr;
    --w->count;
    if (b->flags & COL_HAS_MESH) touch();
    filter_touch();
    grid_leave(*b);
    b->grid_epoch = 0;
}

void colbody_free(ColBody* b) { delete b; }

void colbody_destroy(ColBody** slot) {
    if (!slot || !*slot) return;
    // Unlinking comes first, while the flags and cells still describe the body, so that no list,
    // cell or hit refers to it when it is deleted.
    colworld_unlink_body(*slot, g_world);
    colbody_clear_shapes(*slot);
    colbody_free(*slot);
    *slot = nullptr;
}

// Moves a point along with what it rests on. A mesh hit is carried by its hit id; otherwise the
// first COL_MOVING body with b's owner does it, which need not be b itself. The point is unchanged
// if there is none.
int colbody_carry_point(Vec3& point, const ColBody* b, uint32_t hit_id) {
    if (!g_world) return 0;
    if (hit_id) return fldcol_carry_point(hit_id, point);
    if (!b) return 0;
    for (ColBody* o = g_world->head; o; o = o->next)
        if (o->owner == b->owner && (o->flags & COL_MOVING)) {
            point = carry(*o, point);
            return 1;
        }
    return 0;
}

int colbody_shape_sphere(const ColBody* b, int index, Sphere* out) {
    if (!g_world || !b || !out || index < 0 || size_t(index) >= b->shapes.size()) return 0;
    if (b->shapes[size_t(index)].kind != COL_SPHERE) return 0;
    *out = cshape_sphere(*b, b->shapes[size_t(index)]);
    return 1;
}

bool colworld_first_body(ColBody** out) {
    if (!g_world || !g_world->head) return false;
    if (out) *out = g_world->head;
    return true;
}

int colhit_from_body(ColBodyInfo* out, const ColBody* b) {
    if (!out || !b) return 0;
    *out = {b->owner, b->flags, b->last_pos, b->last_angles, b->last_extra};
    return 1;
}

// ---- settings ----

uint32_t colquery_set_flags(uint32_t flags, ColWorld* w, uint32_t kind_mask) {
    if (!w) return 0;
    w->include = flags;
    w->kind_mask = kind_mask;
    uint32_t cats = 0;
    if (flags & 8) cats |= 2;
    if (flags & (0x10 | 0x80000)) cats |= 4;
    if (flags & 0x20) cats |= 8;
    w->fq.include = cats ? cats : 2;
    return cats ? flags : 2;
}

uint32_t colquery_set_default_flags(uint32_t flags, uint32_t kind_mask) {
    return colquery_set_flags(flags, g_world, kind_mask);
}

void colquery_set_masks(uint32_t bits) {
    if (!g_world) return;
    g_world->fq.required = 1;
    g_world->fq.examined = bits | 0x40001;
    g_world->fq.spare_mask = bits | 0x40000;
}

bool colquery_set_ignore(uint32_t value, uint32_t mode) {
    // Refuses owner values whose top four bits are all set, and a fifth entry, as the list has
    // room for four. The list is emptied again after a query.
    if (!g_world || (value >> 28) == 0xF || g_world->ignore.count >= 4) return false;
    g_world->ignore.items[g_world->ignore.count++] = {value, mode};
    return true;
}

void colquery_set_ignore_list(const ColIgnoreList* list) {
    if (!g_world) return;
    if (!list) {
        g_world->ignore.count = 0;
        return;
    }
    g_world->ignore = *list;
    // The caller's count is brought into 0 to 4, since colquery_set_ignore uses it as the index of
    // the next entry.
    g_world->ignore.count = std::clamp(list->count, 0, 4);
}

// Two counters side by side, this file's in the high half and the field collision's in the low
// half, so a change in either gives a new value. Compare it only for equality.
uint64_t colworld_mesh_epoch() { return uint64_t(g_mesh_epoch) << 32 | fldcol_epoch(); }

// True when a query made now would use the starting settings. The numbers repeat those of
// reset_settings and world_defaults and must change with them; the two skip fields are included
// because they are not reset after a query.
bool colquery_settings_default() {
    if (!g_world) return false;
    const ColWorld& w = *g_world;
    const FldColQuery& q = w.fq;
    return w.include == 0 && w.exclude == 4 && w.kind_mask == 0 && w.ignore.count == 0 && q.include == 2 &&
           q.required == 1 && q.spare_mask == 0x40000 && q.examined == 0x40001 && q.exclude == 17 &&
           q.skip_owner == 0xFFFFFFFFu && q.skip_owner_kind == 15;
}

bool colworld_body_passes(const ColWorld* w, const ColBody* b) {
    if (!w || !b) return false;
    if (b->flags & w->exclude) return false;
    if (w->include && !(b->flags & w->include)) return false;
    return obj_handle_matches_mask(b->owner, w->kind_mask);
}

// ---- queries ----

namespace {

void segment_masks(const Vec3& a, const Vec3& b, float r, uint64_t m[3]) {
    fldcol_box_masks({std::fmin(a.x, b.x) - r, std::fmin(a.y, b.y) - r, std::fmin(a.z, b.z) - r},
                     {std::fmax(a.x, b.x) + r, std::fmax(a.y, b.y) + r, std::fmax(a.z, b.z) + r}, m);
}

// Resets the settings on every way out of a query, early returns included. A caller therefore sets
// flags, masks and ignores again before each query, while the hit stays readable.
struct Finish {
    ColWorld& w;
    ~Finish() { reset_settings(w); }
};

}  // namespace

// Finds the nearest shape along a segment. One end point is shared by all the tests and the last
// accepted shape is the answer, so the result depends on cshape_line drawing end in at each hit.
// Without a hit, out gets the segment's own end.
int colquery_line(const ColSegment& seg, Vec3* out) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    segment_masks(seg.start, seg.end, 0.0f, w.fq.masks);
    Vec3 end = seg.end;
    each_passing_body(w, w.fq.masks, [&](ColBody* b) {
        for (size_t i = 0; i < b->shapes.size(); ++i) {
            const ColShape& s = b->shapes[i];
            if (!shape_passes(w, s)) continue;
            // For a moving shape the start is carried along with the body's motion since the
            // previous placement. If the body rose by 1, the start is raised by 1 too, so a
            // platform does not slip past a point that stood on it.
            const Vec3 a = (s.flags & COL_MOVING) ? carry(*b, seg.start) : seg.start;
            if (cshape_line(w, *b, s, a, end)) {
                w.hit_body = b;
                w.hit_shape = int(i);
                // Clears the id an earlier, farther mesh hit may have left.
                if (s.kind != COL_MESH) w.hit_id = 0;
            }
        }
        // The walk never stops early, because a later body may be nearer.
        return false;
    });
    if (out) *out = w.hit_body ? w.hit_point : seg.end;
    return w.hit_body != nullptr;
}

namespace {
ColSegment screen_segment(float x, float y, float depth) {
    ColSegment seg{};
    calc_view_position_scaled({x, y, 0.0f}, seg.start);
    calc_view_position_scaled({x, y, -depth}, seg.end);
    return seg;
}

// What a query resets afterwards, so the spread rays can each start from the caller's.
struct QuerySettings {
    uint32_t include, exclude, kind_mask;
    FldColQuery fq;
    ColIgnoreList ignore;
};
QuerySettings save_settings(const ColWorld& w) { return {w.include, w.exclude, w.kind_mask, w.fq, w.ignore}; }
void restore_settings(ColWorld& w, const QuerySettings& q) {
    w.include = q.include;
    w.exclude = q.exclude;
    w.kind_mask = q.kind_mask;
    w.fq = q.fq;
    w.ignore = q.ignore;
}
}  // namespace

int colquery_screen_ray(float x, float y, float depth) {
    return colquery_line(screen_segment(x, y, depth), nullptr);
}

// Tries the centre ray, then a ring of 4, 6 or 8 rays around it, and stops at the first hit, not
// the nearest. With 4 rays and a spread of 10 they go through x + 10, y + 10, x - 10 and y - 10.
// The last hit query's result stays in the world.
int colquery_screen_ray_spread(float x, float y, float depth, float spread, int rays) {
    if (!g_world) return 0;
    const QuerySettings caller = save_settings(*g_world);
    if (colquery_screen_ray(x, y, depth)) return 1;
    // Written as a negation so that a NaN spread is turned away too.
    if (!(spread >= 1e-5f) || (rays != 4 && rays != 6 && rays != 8)) return 0;
    for (int i = 0; i < rays; ++i) {
        const float a = 6.28318530718f * float(i) / float(rays);
        // The ray before has reset the settings, so the caller's are put back each time.
        // COL_DISABLED is added to the exclusions for the ring only.
        restore_settings(*g_world, caller);
        g_world->exclude |= COL_DISABLED;
        if (colquery_screen_ray(x + spread * std::cos(a), y + spread * std::sin(a), depth)) return 1;
    }
    return 0;
}

// Answers only whether something blocks the segment, stopping at the first shape found. Neither
// begin nor the start carried for moving shapes is used here, so this is no way to get hit
// details.
bool colquery_line_any(const ColSegment& seg) {
    if (!g_world) return false;
    ColWorld& w = *g_world;
    Finish fin{w};
    segment_masks(seg.start, seg.end, 0.0f, w.fq.masks);
    bool hit = false;
    each_passing_body(w, w.fq.masks, [&](ColBody* b) {
        for (const ColShape& s : b->shapes)
            if (shape_passes(w, s) && cshape_line_any(w, *b, s, seg.start, seg.end)) return hit = true;
        return false;
    });
    return hit;
}

int colquery_box_sweep(const ColBoxSweep& bx, Vec3* out) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    const Vec3 lo0 = vec3_sub(bx.start_centre, bx.start_half), hi0 = vec3_add(bx.start_centre, bx.start_half);
    const Vec3 lo1 = vec3_sub(bx.end_centre, bx.end_half), hi1 = vec3_add(bx.end_centre, bx.end_half);
    // The masks cover both the starting and the ending box, and so everything the sweep passes
    // between them.
    fldcol_box_masks({std::fmin(lo0.x, lo1.x), std::fmin(lo0.y, lo1.y), std::fmin(lo0.z, lo1.z)},
                     {std::fmax(hi0.x, hi1.x), std::fmax(hi0.y, hi1.y), std::fmax(hi0.z, hi1.z)}, w.fq.masks);
    // Any sweep time below 2 is accepted as the first hit. Later ones must be strictly smaller, so
    // the earlier body in the world's order wins a tie.
    float best = 2.0f;
    // The shape test writes its hit into w even when that hit turns out farther than the best so
    // far. The world is therefore copied at each improvement, and the hit fields are put back from
    // the copy at the end.
    ColWorld keep = w;
    each_body(w, w.fq.masks, [&](ColBody* b) {
        if (!body_passes(w, *b, w.fq.masks)) return false;
        for (size_t i = 0; i < b->shapes.size(); ++i) {
            const ColShape& s = b->shapes[i];
            float t;
            if (!shape_passes(w, s) || !cshape_box_sweep(w, *b, s, bx, t) || !(t < best)) continue;
            best = t;
            w.hit_body = b;
            w.hit_shape = int(i);
            if (s.kind != COL_MESH) w.hit_id = 0;
            keep = w;
        }
        return false;
    });
    w.hit_point = keep.hit_point;
    w.hit_normal = keep.hit_normal;
    w.hit_id = keep.hit_id;
    w.sweep_point = keep.sweep_point;
    w.hit_body = keep.hit_body;
    w.hit_shape = keep.hit_shape;
    if (out && w.hit_body) *out = w.hit_point;
    return w.hit_body != nullptr;
}

namespace {

// Runs f(body, shape index) over every mesh shape of the bodies with meshes that pass.
template <class F>
void each_mesh(ColWorld& w, const uint64_t* masks, F f) {
    each_passing_body(w, masks, [&](ColBody* b) {
        if (!(b->flags & COL_HAS_MESH)) return false;
        for (size_t i = 0; i < b->shapes.size(); ++i) {
            const ColShape& s = b->shapes[i];
            if (s.kind == COL_MESH && s.handle && shape_passes(w, s)) f(b, i, s.handle);
        }
        return false;
    });
}

// Must come straight after the mesh test that hit, because the id and the normal are read from
// what that test left in w.fq. If no normal is found, the world's former one stays.
void mesh_hit(ColWorld& w, ColBody* b, size_t i, const Vec3& p) {
    w.hit_body = b;
    w.hit_shape = int(i);
    w.hit_point = p;
    w.hit_id = fldcol_query_hit_id(w.fq);
    Vec3 n = {0, 1, 0};
    if (fldcol_hit_normal(n, w.fq)) w.hit_normal = n;
}

}  // namespace

int colquery_thick_segment(const ColSegment& seg) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    segment_masks(seg.start, seg.end, seg.radius, w.fq.masks);
    Vec3 end = seg.end;
    each_mesh(w, w.fq.masks, [&](ColBody* b, size_t i, uint32_t h) {
        Vec3 c;
        if (fldcol_body_thick_segment(w.fq, &c, h, end, seg.start, seg.radius)) {
            mesh_hit(w, b, i, c);
            // Shortens the sweep to the contact, so later meshes are tested only up to there.
            // colquery_swept_sphere works the same way and also returns this point, or the full
            // end when nothing is hit.
            end = c;
        }
    });
    return w.hit_body != nullptr;
}

int colquery_swept_sphere(const ColSegment& seg, Vec3* out) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    segment_masks(seg.start, seg.end, seg.radius, w.fq.masks);
    Vec3 end = seg.end;
    each_mesh(w, w.fq.masks, [&](ColBody* b, size_t i, uint32_t h) {
        Vec3 c;
        if (fldcol_body_swept_sphere(c, w.fq, h, end, seg.start, seg.radius)) {
            mesh_hit(w, b, i, c);
            end = c;
        }
    });
    if (out) *out = end;
    return w.hit_body != nullptr;
}

namespace {
// Looks straight down or up from p, starting with a limit 9999 away. The code takes lim.y as the
// height of each hit, which then bounds the next test. On a miss, out is not written.
int vertical(const Vec3& p, float* out, bool down, ColBody* only) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    fldcol_column_masks(p, !down, w.fq.masks);
    Vec3 lim = {p.x, down ? p.y - 9999.0f : p.y + 9999.0f, p.z};
    auto probe = [&](ColBody* b, size_t i, uint32_t h) {
        if (only && b != only) return;
        if (down ? fldcol_body_ground(w.fq, h, lim, p) : fldcol_body_ceiling(w.fq, h, lim, p)) {
            Vec3 hp = {p.x, lim.y, p.z};
            mesh_hit(w, b, i, hp);
        }
    };
    // With one body wanted, null masks are passed, so that body is tested whatever its own masks
    // say. The flags and ignore list still apply to it.
    each_mesh(w, only ? nullptr : w.fq.masks, probe);
    if (w.hit_body && out) *out = lim.y;
    return w.hit_body != nullptr;
}
}  // namespace

int colquery_ground(const Vec3& p, float* out) { return vertical(p, out, true, nullptr); }
int colquery_ceiling(const Vec3& p, float* out) { return vertical(p, out, false, nullptr); }
int colquery_body_ground(const Vec3& p, ColBody* b, float* out) { return b ? vertical(p, out, true, b) : 0; }

// Pushes a sphere out of the meshes one after another, each starting from where the last one left
// it, so the order of bodies can affect the result. The masks stay those of the first position,
// and the last push is the hit reported.
int colquery_sphere_push(const Vec3& c, Vec3* out, float r) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    fldcol_box_masks({c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}, w.fq.masks);
    Vec3 pos = c;
    each_mesh(w, w.fq.masks, [&](ColBody* b, size_t i, uint32_t h) {
        Vec3 o;
        if (fldcol_body_sphere(o, w.fq, h, pos, r)) {
            pos = o;
            Vec3 hp;
            fldcol_hit_world_point(w.fq, hp);
            mesh_hit(w, b, i, hp);
        }
    });
    if (out) *out = pos;
    return w.hit_body != nullptr;
}

// Tests a sphere of radius 1 at c against shapes of all kinds, without masks. The centre passed in
// stays c for each shape, and the last shape that pushes is the one recorded.
int colquery_sphere_test(const Vec3& c, Vec3* out) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    Vec3 o = c;
    for (ColBody* b = w.head; b; b = b->next) {
        if (!body_passes(w, *b, nullptr)) continue;
        for (size_t i = 0; i < b->shapes.size(); ++i) {
            const ColShape& s = b->shapes[i];
            if (shape_passes(w, s) && cshape_push(*b, s, c, 1.0f, o)) {
                w.hit_body = b;
                w.hit_shape = int(i);
            }
        }
    }
    if (out) *out = o;
    return w.hit_body != nullptr;
}

// There is no early stop, so when several meshes touch the sphere, the last in the world's order
// is reported.
int colquery_sphere_touch(const Vec3& c, float r) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    fldcol_box_masks({c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}, w.fq.masks);
    each_mesh(w, w.fq.masks, [&](ColBody* b, size_t i, uint32_t h) {
        if (fldcol_body_sphere_touch(w.fq, h, c, r)) {
            Vec3 hp;
            fldcol_hit_world_point(w.fq, hp);
            mesh_hit(w, b, i, hp);
        }
    });
    return w.hit_body != nullptr;
}

namespace {
// The first shape of the body touching the sphere becomes the hit shape.
bool touch_first_shape(ColWorld& w, ColBody& b, const Vec3& c, float r) {
    for (size_t i = 0; i < b.shapes.size(); ++i)
        if (shape_passes(w, b.shapes[i]) && cshape_touch(b, b.shapes[i], c, r)) {
            w.hit_body = &b;
            w.hit_shape = int(i);
            return true;
        }
    return false;
}
}  // namespace

int colquery_point_touch(const Vec3& c) {
    if (!g_world) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    for (ColBody* b = w.head; b; b = b->next)
        if (body_passes(w, *b, nullptr) && touch_first_shape(w, *b, c, 1.0f)) return 1;
    return 0;
}

int colquery_body_sphere_touch(ColBody** slot, const Vec3& c, float r) {
    if (!g_world || !slot || !*slot) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    ColBody* b = *slot;
    // Naming the body does not bypass the filter: a body that is excluded or ignored answers 0.
    return body_passes(w, *b, nullptr) && touch_first_shape(w, *b, c, r) ? 1 : 0;
}

int colquery_body_sphere_contact(ColBody** slot, const Vec3& p, float r) {
    if (!g_world || !slot || !*slot) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    ColBody* b = *slot;
    if (!body_passes(w, *b, nullptr)) return 0;
    for (size_t i = 0; i < b->shapes.size(); ++i)
        if (shape_passes(w, b->shapes[i]) && cshape_contact(w, *b, b->shapes[i], p, r)) {
            w.hit_body = b;
            w.hit_shape = int(i);
            return 1;
        }
    return 0;
}

int colquery_model_touch(RobModel* model, uint32_t word) {
    if (!g_world || !model) return 0;
    ColWorld& w = *g_world;
    Finish fin{w};
    begin(w);
    for (ColBody* b = w.head; b; b = b->next) {
        if (!body_passes(w, *b, nullptr)) continue;
        for (size_t i = 0; i < b->shapes.size(); ++i) {
            const ColShape& s = b->shapes[i];
            if (s.kind != COL_SPHERE || !shape_passes(w, s)) continue;
            Mat4 m = b->matrix;
            // A place callback that answers false may already have changed m, so the body's matrix
            // is copied in again.
            if (!(s.tag.place && s.tag.place(s.tag.a, s.tag.b, m))) m = b->matrix;
            const Vec3 c = mv(m, {s.data[0], s.data[1], s.data[2]});
            Vec3 contact;
            if (rob_col_sphere(model, word, c, s.data[3], contact)) {
                w.hit_body = b;
                w.hit_shape = int(i);
                w.hit_point = contact;
                return 1;
            }
        }
    }
    return 0;
}

int colquery_get_result(const ColWorld* w, ColHit* out) {
    // The hit is a body and an index, and shapes may have been removed since the query; an index
    // beyond the list gives no result instead of a read past its end.
    if (!w || !out || !w->hit_body || w->hit_shape < 0 || size_t(w->hit_shape) >= w->hit_body->shapes.size())
        return 0;
    const ColShape& s = w->hit_body->shapes[size_t(w->hit_shape)];
    *out = ColHit{};
    out->owner = w->hit_body->owner;
    out->shape_flags = s.flags;
    // Only a mesh hit has an id; for other kinds, a value left in the world is not passed on.
    out->hit_id = s.kind == COL_MESH ? w->hit_id : 0;
    out->point = w->hit_point;
    out->normal = w->hit_normal;
    out->sweep_point = w->sweep_point;
    out->tag_kind = s.tag.kind;
    out->tag_sub = s.tag.sub;
    out->tag_a = s.tag.a;
    out->tag_b = s.tag.b;
    out->tag_c = s.tag.c;
    out->place_word = s.tag.place ? 1u : 0u;
    return 1;
}

int colquery_get_result_default(ColHit* out) { return colquery_get_result(g_world, out); }

// Tests one body under the settings the caller has put in w. It skips the body filter, does not
// clear the earlier hit and does not reset the settings, so all three are the caller's to handle.
bool colbody_sphere_contact(ColBody* b, ColWorld* w, const Sphere& sp) {
    if (!b || !w) return false;
    for (size_t i = 0; i < b->shapes.size(); ++i)
        if (shape_passes(*w, b->shapes[i]) && cshape_contact(*w, *b, b->shapes[i], {sp.x, sp.y, sp.z}, sp.r)) {
            w->hit_body = b;
            w->hit_shape = int(i);
            return true;
        }
    return false;
}

int colhit_from_last_body(ColBodyInfo* out) {
    return g_world && g_world->hit_body ? colhit_from_body(out, g_world->hit_body) : 0;
}

uint32_t colquery_robot_ground_mask() {
    // The composite handles' subtypes come from the handles' fixed formats: made once (every
    // robot's three ground rays a frame asked for it).
    static const uint32_t kMask = [] {
        uint32_t mask = 0x11FA;
        static const ObjHandle kComposites[4] = {0xC1000000u, 0xC0800000u, 0xC1800000u, 0xC2000000u};
        for (ObjHandle h : kComposites) {
            const int32_t st = obj_handle_subtype(h);
            // Subtypes go into the upper half of the mask: subtype 3 sets 1 << 19, that is
            // 0x80000. Subtypes 16 to 31 are cut off by the 0xFFFF and add nothing.
            if (st >= 0 && st < 32) mask |= ((1u << st) & 0xFFFFu) << 16;
        }
        return mask;
    }();
    return kMask;
}

void colquery_set_robot_ground_probe() {
    // Of these flags only 0x20 maps to a mesh category, so the probe searches meshes of category
    // 8. It has to be set again before each ray.
    colquery_set_default_flags(0x160021u, colquery_robot_ground_mask());
}

bool colquery_robot_ground_ray(const Vec3& p, uint32_t& hit_id, uint32_t& owner, float* ground_y) {
    hit_id = 0;
    owner = 0xFFFFFFFFu;
    colquery_set_robot_ground_probe();
    // Starts half a unit above p, so ground level with p or slightly higher is still crossed, and
    // reaches 1000 below it. For p.y = 10 the ray runs from 10.5 to -990.
    const ColSegment s = {{p.x, p.y + 0.5f, p.z}, 0.0f, {p.x, p.y - 1000.0f, p.z}};
    ColHit h;
    // On a miss the id stays 0, the owner stays 0xFFFFFFFF and ground_y is not written.
    if (!colquery_line(s, nullptr) || !colquery_get_result_default(&h)) return false;
    hit_id = h.hit_id;
    owner = h.owner;
    if (ground_y) *ground_y = h.point.y;
    return true;
}
