// Attachment locators: the pool, creation, reads by id and the per-frame refresh.
#include "effect/locator.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/heap.h"
#include "effect/effect_camera.h"
#include "render/camera/camera.h"

namespace {
Locator* g_pool = nullptr;
Mat4 g_identity;

void identity(Mat4& m) { mat_identity(m); }

// With six identity matrices, a record whose callback has not yet placed it reads as the world
// origin.
void reset(Locator& l) {
    for (Mat4& m : l.m) identity(m);
    l.in_use = 0;
    l.triple = LocatorTriple{};
}

// Recomputes one locator from the view matrix V.
void compute(Locator& l, const Mat4& V) {
    // Stays zero for a record without a callback, such as record 0, so its LOC_VIEW_POSITION is
    // the plain view matrix.
    float pos[3] = {0, 0, 0};
    float w[16];
    // The callback writes into a copy, so a refusal after a partial write leaves the stored matrix
    // intact.
    std::memcpy(w, l.m[LOC_WORLD].m, sizeof w);
    if (l.triple.callback && l.triple.callback(l.triple.first, l.triple.second, w)) {
        Mat4& W = l.m[LOC_WORLD];
        std::memcpy(W.m, w, sizeof w);
        // Scale is taken out of each axis column, since mat_rigid_inverse needs unit axes: (0, 2,
        // 0) becomes (0, 1, 0). A zero column is left alone to avoid dividing by zero.
        for (int c = 0; c < 3; ++c) {
            const float n = std::sqrt(W.m[c] * W.m[c] + W.m[4 + c] * W.m[4 + c] + W.m[8 + c] * W.m[8 + c]);
            if (n != 0.f)
                for (int r = 0; r < 3; ++r) W.m[4 * r + c] /= n;
        }
        Mat4& P = l.m[LOC_POSITION];
        identity(P);
        P.m[3] = W.m[3];
        P.m[7] = W.m[7];
        P.m[11] = W.m[11];
        l.m[LOC_INV_WORLD] = W;
        mat_rigid_inverse(l.m[LOC_INV_WORLD]);
        // Just the translation is written; the rest is still the identity from reset.
        Mat4& IP = l.m[LOC_INV_POSITION];
        IP.m[3] = -W.m[3];
        IP.m[7] = -W.m[7];
        IP.m[11] = -W.m[11];
        pos[0] = W.m[3];
        pos[1] = W.m[7];
        pos[2] = W.m[11];
    }
    mat_mul(V, l.m[LOC_WORLD], l.m[LOC_VIEW_WORLD]);
    Mat4& VP = l.m[LOC_VIEW_POSITION];
    VP = V;
    for (int r = 0; r < 3; ++r) VP.m[4 * r + 3] = V.m[4 * r] * pos[0] + V.m[4 * r + 1] * pos[1] + V.m[4 * r + 2] * pos[2] + V.m[4 * r + 3];
}

bool same(const LocatorTriple& a, const LocatorTriple& b) {
    return a.callback == b.callback && a.first == b.first && a.second == b.second;
}

// Each read sets the flag that carries the record through the next refresh.
Locator* get(int32_t id) {
    if (!g_pool) return nullptr;
    Locator& l = g_pool[(id < 0 || id >= LOCATOR_COUNT) ? 0 : id];
    l.in_use = 1;
    return &l;
}
}  // namespace

const Camera* effect_scene_camera() {
    if (camera_table.primary && camera_table.primary->in_use) return camera_table.primary;
    if (camera_table.current && camera_table.current->in_use) return camera_table.current;
    return nullptr;
}

void locator_scene_view(Mat4& out) {
    if (const Camera* c = effect_scene_camera()) std::memcpy(out.m, c->view, sizeof out.m);
    else mat_identity(out);
}

// Transposes the rotation and turns the negated translation by it, which is an inverse only for
// perpendicular unit axes. An unrotated matrix at (3, 0, 0) gives (-3, 0, 0).
void mat_rigid_inverse(Mat4& m) {
    const Mat4 s = m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * r + c] = s.m[4 * c + r];
    for (int r = 0; r < 3; ++r)
        m.m[4 * r + 3] = -(m.m[4 * r] * s.m[3] + m.m[4 * r + 1] * s.m[7] + m.m[4 * r + 2] * s.m[11]);
    m.m[12] = m.m[13] = m.m[14] = 0;
    m.m[15] = 1;
}

bool locator_pool_init() {
    if (g_pool) return true;
    void* mem = mem_alloc_tagged(sizeof(Locator) * LOCATOR_COUNT, make_tag('E', 'F', 'C', 'L'));
    if (!mem) return false;
    g_pool = new (mem) Locator[LOCATOR_COUNT];
    for (int i = 0; i < LOCATOR_COUNT; ++i) reset(g_pool[i]);
    g_pool[0].in_use = 1;
    return true;
}

void locator_pool_free() {
    mem_free(g_pool);
    g_pool = nullptr;
}

bool locator_pool_ready() { return g_pool != nullptr; }

// A matching triple is looked for before a free record, so repeated requests share one. Both
// searches start at 1, because 0 is the null locator and also the failure result.
int32_t locator_create(const LocatorTriple& t) {
    if (!t.callback || !g_pool) return 0;
    int found = 0;
    for (int i = 1; i < LOCATOR_COUNT && !found; ++i)
        if (g_pool[i].in_use && same(g_pool[i].triple, t)) found = i;
    if (found) return found;
    for (int i = 1; i < LOCATOR_COUNT && !found; ++i)
        if (!g_pool[i].in_use) found = i;
    if (!found) return 0;
    Locator& l = g_pool[found];
    reset(l);
    l.in_use = 1;
    l.triple = t;
    Mat4 V;
    locator_scene_view(V);
    // Computed at once, so the new locator can be read before the next refresh.
    compute(l, V);
    return found;
}

// Rebuilt on every call, so it needs no set-up and works without a pool.
const Mat4& locator_identity() {
    mat_identity(g_identity);
    return g_identity;
}

const Mat4& locator_get_matrix(int32_t id, int index) {
    Locator* l = get(id);
    if (!l) return locator_identity();
    return l->m[(index < 0 || index > 5) ? 0 : index];
}

const Mat4& locator_get_world(int32_t id, int position_only) {
    return locator_get_matrix(id, position_only ? LOC_POSITION : LOC_WORLD);
}

const Mat4& locator_get_inverse(int32_t id, int position_only) {
    return locator_get_matrix(id, position_only ? LOC_INV_POSITION : LOC_INV_WORLD);
}

// The flag is cleared after each computation. A reader has to ask again before the next refresh,
// otherwise the record is skipped there and locator_create may give it to another triple.
void locator_refresh() {
    if (!g_pool) return;
    Mat4 V;
    locator_scene_view(V);
    g_pool[0].in_use = 1;
    for (int i = 0; i < LOCATOR_COUNT; ++i) {
        if (!g_pool[i].in_use) continue;
        compute(g_pool[i], V);
        g_pool[i].in_use = 0;
    }
    // The loop cleared record 0 as well; it is marked again because it must stay reserved.
    g_pool[0].in_use = 1;
}

bool locator_triple_position(float out[3], const LocatorTriple& t) {
    if (!t.callback) return false;
    float m[16] = {};
    if (!t.callback(t.first, t.second, m)) return false;
    out[0] = m[3];
    out[1] = m[7];
    out[2] = m[11];
    return true;
}

// Applies the upper 3x3 part as the callback wrote it, so a scale in the matrix also scales the
// result. The input is copied first, which lets `in` and `out` be the same array.
bool locator_triple_transform_dir(const float in[3], float out[3], const LocatorTriple& t) {
    if (!t.callback) return false;
    float m[16] = {};
    if (!t.callback(t.first, t.second, m)) return false;
    const float v[3] = {in[0], in[1], in[2]};
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2];
    return true;
}
