// Surface marks. Placement collects the collision triangles around the hit, clips each
// qualifying one against the six planes of the mark's box and keeps the pieces as quads
// with texture coordinates from the row's texture frame; the update ages them, the draw
// writes world-space vertices for the effect renderer.
#include "effect/efc_marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/quat.h"
#include "base/rand.h"
#include "effect/effect_manager.h"
#include "effect/efc_tables.h"
#include "effect/locator.h"
#include "effect/particle.h"
#include "effect/particle_internal.h"
#include "render/effect_batch.h"
#include "model/fldcol.h"

namespace {

// Settings for one surface group and layer. The row index is group * 3 + layer, so group 9 with
// layer 2 is row 29.
struct RowDef {
    uint32_t flags;  // 0 random size, 1 each on its own (depth-sorted), 2 projected onto triangles
    int32_t emitter;
    float size_scale;
    // Depth used when a row is drawn as one batch; rows with the own flag use each mark's view
    // depth instead.
    float sort;
    float life;
    float uv_scale;
    int32_t pass;
};

constexpr uint32_t MR_RANDOM = 1, MR_OWN = 2, MR_PROJECT = 4;

RowDef g_defs[EFC_MARK_ROWS];

// Fills the table from two sources: size, sort, life and pass depend on the layer, while flags and
// emitter come from the group's entry. Group 8, layer 0 has flags 7, so it is random in size,
// drawn mark by mark and projected.
void build_defs() {
    static const float kSize[3] = {0.5f, 0.5f, 6.0f}, kSort[3] = {-10000, -2, -10001}, kLife[3] = {120, 1, 120};
    static const int32_t kPass[3] = {4, 10, 4};
    // {flags, emitter} per group and layer; -1: empty row.
    static const int32_t kRows[14][3][2] = {
        {{5, 955}, {4, 966}, {4, 978}}, {{5, 955}, {4, 966}, {4, 978}}, {{5, 956}, {4, 967}, {4, 978}},
        {{-1, 0}, {-1, 0}, {-1, 0}},    {{5, 957}, {4, 968}, {4, 978}}, {{5, 958}, {4, 969}, {4, 978}},
        {{5, 959}, {4, 970}, {4, 978}}, {{5, 960}, {4, 971}, {4, 978}}, {{7, 961}, {6, 972}, {-1, 0}},
        {{5, 962}, {4, 973}, {4, 979}}, {{5, 963}, {4, 974}, {4, 980}}, {{5, 964}, {4, 975}, {4, 978}},
        {{5, 965}, {4, 976}, {4, 978}}, {{0, 977}, {-1, 0}, {-1, 0}}};
    // Writes 14 * 3 = 42 rows, so EFC_MARK_ROWS must be at least that.
    for (int g = 0; g < 14; ++g)
        for (int l = 0; l < 3; ++l) {
            RowDef& d = g_defs[g * 3 + l];
            // An empty row gets emitter 0, which row_frame takes as a sign that there is nothing
            // to place.
            const bool empty = kRows[g][l][0] < 0;
            d.flags = empty ? 0 : uint32_t(kRows[g][l][0]);
            d.emitter = empty ? 0 : kRows[g][l][1];
            d.size_scale = kSize[l];
            d.sort = kSort[l];
            d.life = kLife[l];
            d.uv_scale = 0.85f;
            d.pass = kPass[l];
        }
    // Row 39, the flat quad of group 13, differs from the other layer 0 rows, so its values are
    // set after the loop has written the common ones.
    RowDef& last = g_defs[13 * 3];
    last.size_scale = 0.7f, last.sort = -2, last.life = 1, last.pass = 10;
}

// First and last pool index of a row's linked marks, -1 when the row is empty. New marks join at
// the end.
struct RowState {
    int32_t first = -1, last = -1;
};

// Shared state of all marks. The rows link records of one pool by index, and live has to equal the
// number of records with the alive bit, because take_record relies on it.
struct Marks {
    bool ready = false;
    int live = 0;
    int min_layer = 0;
    EfcMark* pool = nullptr;
    RowState rows[EFC_MARK_ROWS];
};
Marks g;

// The two lowest bits of a mark's flags; the locator number sits above them, from bit 2.
constexpr uint32_t MK_ALIVE = 1, MK_SKIP = 2;

// Takes a mark out of its row's list. The row's first or last index moves when the mark was at
// that end, and the mark's own links become -1.
void unlink(int i) {
    EfcMark& m = g.pool[i];
    RowState& r = g.rows[m.row];
    if (m.prev >= 0) g.pool[m.prev].next = m.next;
    else r.first = m.next;
    if (m.next >= 0) g.pool[m.next].prev = m.prev;
    else r.last = m.prev;
    m.next = m.prev = -1;
}

// Clears the mark's links as well, so a loop along a row has to read next before calling this.
void remove_mark(int i) {
    unlink(i);
    g.pool[i].flags &= ~MK_ALIVE;
    g.live--;
}

// A free record, or the one that has lived longest (lowest index among equals).
int take_record() {
    if (g.live < EFC_MARKS) {
        for (int i = 0; i < EFC_MARKS; ++i)
            if (!(g.pool[i].flags & MK_ALIVE)) return i;
    }
    // With the pool full, the mark with the highest age gives way. It is unlinked before its
    // record is reused, otherwise its old row would still lead to it.
    int best = -1;
    for (int i = 0; i < EFC_MARKS; ++i)
        if ((g.pool[i].flags & MK_ALIVE) && (best < 0 || g.pool[i].age > g.pool[best].age)) best = i;
    if (best >= 0) remove_mark(best);
    return best;
}

// The texture frame of a row: the four corners (u, v) of its emitter's first frame.
bool row_frame(int row, float out[8]) {
    const RowDef& d = g_defs[row];
    if (!d.emitter) return false;
    int n = 0;
    const float* f = instance_frames_of(d.emitter, &n);
    if (!f) {
        static const float kUnit[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        if (!particle_system_ready()) return false;
        // A definition without sprite frames still marks with the unit square.
        if (!instance_material_of(d.emitter)) return false;
        std::memcpy(out, kUnit, sizeof kUnit);
        return true;
    }
    std::memcpy(out, f, sizeof(float) * 8);
    return true;
}

// Uses just the plane's normal. Callers that want a distance subtract pl[3] themselves; init_mark
// uses the bare product as a length along a box axis.
float dotp(const float pl[4], const Vec3& p) { return pl[0] * p.x + pl[1] * p.y + pl[2] * p.z; }

// Keeps the part of the polygon at or above the plane.
int clip(const Vec3* in, int n, const float pl[4], Vec3* out) {
    // Walks the edges, keeping each start point that is inside and adding the crossing point when
    // the two ends lie on different sides. Distances of 2 and -1 cross at t = 2/3. The divisor
    // cannot be zero because the signs differ. Each plane adds at most one vertex to a convex
    // polygon, so a triangle cut by six planes has at most 9 of the 12 slots.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = in[i];
        const Vec3& b = in[(i + 1) % n];
        const float da = dotp(pl, a) - pl[3], db = dotp(pl, b) - pl[3];
        if (da >= 0 && m < 12) out[m++] = a;
        if ((da >= 0) != (db >= 0) && m < 12) {
            const float t = da / (da - db);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        }
    }
    return m;
}

// Fills a record and links it into its row. The record must lie in the pool and be unlinked, as
// take_record returns it, since its index is worked out from its address.
void init_mark(EfcMark& m, int row, const EfcMarkRequest& R, const float size[3], const Vec3* poly, int count,
               const Vec3& poly_normal, const float frame[8]) {
    const RowDef& d = g_defs[row];
    m.row = row;
    // Overwrites old flags, so a reused record starts without its skip bit. The low 16 bits of the
    // locator are kept in bits 2 to 17.
    m.flags = (uint32_t(R.locator) & 0xFFFF) << 2;
    // A life of 120 becomes 7200, which update lowers by the frame time scale.
    m.timer = std::trunc(d.life * 60.0f);
    m.age = 0;
    std::memcpy(m.size, size, sizeof m.size);
    m.radius = std::max({size[0], size[1], size[2]});
    m.vertex_count = 0;
    auto corner_uv = [&](float u, float v, float out[2]) {
        // Bilinear over the frame's corners (0 top left, 1 top right, 2 bottom right, 3 bottom left).
        const float tu = frame[0] + (frame[2] - frame[0]) * u, bu = frame[6] + (frame[4] - frame[6]) * u;
        const float tv = frame[1] + (frame[3] - frame[1]) * u, bv = frame[7] + (frame[5] - frame[7]) * u;
        out[0] = tu + (bu - tu) * v;
        out[1] = tv + (bv - tv) * v;
    };
    if (d.flags & MR_PROJECT) {
        Vec3 a[12], b[12];
        int n = std::min(count, 12);
        std::copy(poly, poly + n, a);
        // Each pass cuts the polygon by one face of the box. Fewer than three points left means
        // that the triangle lies outside, and the mark then ends up with no vertices.
        for (int k = 0; k < 6 && n >= 3; ++k) {
            n = clip(a, n, R.planes[k], b);
            std::copy(b, b + n, a);
        }
        if (n >= 3) {
            // Box-local normal of the polygon (the box's rotation is orthonormal).
            const Mat4& B = R.box;
            // The columns of the box matrix are its axes, so these products give the normal's x
            // and y parts in box space.
            const float mx = B.m[0] * poly_normal.x + B.m[4] * poly_normal.y + B.m[8] * poly_normal.z;
            const float my = B.m[1] * poly_normal.x + B.m[5] * poly_normal.y + B.m[9] * poly_normal.z;
            const float s = d.uv_scale;
            // Splits the polygon into a fan of quads around a[0]. Five points give 0, 1, 2, 3 and
            // 0, 3, 4, 0, where the repeated corner folds the quad into a triangle. Sixteen
            // vertices leave room for four quads.
            for (int k = 1; k < n && m.vertex_count + 4 <= 16; k += 2) {
                const Vec3 q[4] = {a[0], a[k], a[k + 1 < n ? k + 1 : 0], k + 2 < n ? a[k + 2] : a[0]};
                for (const Vec3& v : q) {
                    const Vec3 r = vec3_sub(v, R.position);
                    // Planes 0, 2 and 4 have the negated box axes as normals, so these are offsets
                    // from the centre along them.
                    const float ax = dotp(R.planes[0], r), ay = dotp(R.planes[2], r), az = dotp(R.planes[4], r);
                    // The centre maps to 0.5 and a box edge, with a scale of 0.85, to 0.925. The
                    // last term shifts the coordinate with depth by the tilt of the surface, so
                    // that the picture does not smear on slanted triangles; it vanishes where the
                    // normal has no x part.
                    const float u = s * ax / size[0] + 0.5f - mx * s * az / size[2];
                    const float w = s * ay / size[1] + 0.5f - my * s * az / size[2];
                    m.pos[m.vertex_count] = v;
                    corner_uv(u, w, m.uv[m.vertex_count]);
                    m.vertex_count++;
                }
            }
        }
    } else {
        // A flat mark needs no triangle: its quad lies in the box's own xy plane around the hit
        // point.
        const float hx = size[0] * 0.5f, hy = size[1] * 0.5f;
        const Vec3 c[4] = {{-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {-hx, -hy, 0}};
        static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            mat_transform_point(R.box, c[k], m.pos[k]);
            corner_uv(kUv[k][0], kUv[k][1], m.uv[k]);
        }
        m.vertex_count = 4;
    }
    // The colour change is stored as a difference, so drawing needs one multiply and one add per
    // channel.
    for (int k = 0; k < 4; ++k) {
        m.start[k] = R.start[k];
        m.delta[k] = R.end[k] - R.start[k];
    }
    m.normal = poly_normal;
    m.hit_id = R.hit_id;
    m.centre = R.position;
    // Marks drawn on their own are sorted by their centre, so they use the middle of their
    // triangle. Marks from one request would otherwise all share the hit point's depth.
    if ((d.flags & MR_OWN) && count > 0) {
        Vec3 c{0, 0, 0};
        for (int k = 0; k < count; ++k) c = vec3_add(c, poly[k]);
        m.centre = vec3_scale(c, 1.0f / float(count));
    }
    // With a locator the mark is stored in that locator's space, and drawing brings it back with
    // the current world matrix, which makes it move along. Locator 0 leaves it in world space.
    if (R.locator != 0) {
        const Mat4& inv = locator_get_inverse(R.locator, 0);
        for (int k = 0; k < m.vertex_count; ++k) mat_transform_point_to(inv, m.pos[k], m.pos[k]);
        mat_transform_point_to(inv, m.centre, m.centre);
        mat_transform_dir_to(inv, m.normal, m.normal);
    }
    m.flags |= MK_ALIVE;
    mat_identity(m.matrix);
    RowState& rs = g.rows[row];
    m.prev = rs.last;
    m.next = -1;
    // The lists hold indices, so the record's index comes from its distance to the start of the
    // pool.
    const int self = int(&m - g.pool);
    if (rs.last >= 0) g.pool[rs.last].next = self;
    else rs.first = self;
    rs.last = self;
    g.live++;
}

// Places one mark on a triangle (or the flat quad); false when no record was left.
bool place_on(int row, const EfcMarkRequest& R, const float size[3], uint32_t triangle, const float frame[8]) {
    Vec3 pts[4];
    int n = 0;
    Vec3 normal = R.normal;
    if (g_defs[row].flags & MR_PROJECT) {
        // The count is clamped to the four points that pts can hold. With no triangle it stays 0
        // and the request's normal is used.
        n = triangle ? std::clamp(fldcol_triangle_vertices(triangle, pts), 0, 4) : 0;
        float d;
        if (triangle) fldcol_triangle_plane(triangle, normal, d);
    } else {
        // The flat quad takes its corners from the box, so the hit point alone is enough here.
        pts[0] = R.position;
        n = 1;
    }
    const int i = take_record();
    if (i < 0) return false;
    init_mark(g.pool[i], row, R, size, pts, n, normal, frame);
    return true;
}

}  // namespace

// Starts from an empty state without freeing an earlier pool, so efc_marks_exit has to come before
// a second init. If the allocation fails, ready stays false and placing, updating and drawing
// return at once.
bool efc_marks_init() {
    g = Marks{};
    build_defs();
    g.pool = static_cast<EfcMark*>(mem_alloc_tagged(sizeof(EfcMark) * EFC_MARKS, make_tag('E', 'F', 'C', 'M')));
    if (!g.pool) return false;
    std::memset(static_cast<void*>(g.pool), 0, sizeof(EfcMark) * EFC_MARKS);
    // Index 0 is a real record, so zeroed links would point at it; -1 means no neighbour.
    for (int i = 0; i < EFC_MARKS; ++i) g.pool[i].next = g.pool[i].prev = -1;
    g.ready = true;
    return true;
}

void efc_marks_exit() {
    if (g.pool) mem_free(g.pool);
    g = Marks{};
}

void efc_marks_set_min_draw_layer(int layer) { g.min_layer = layer; }
int efc_marks_live() { return g.live; }
// Gives null for free records and for indices out of range, so a caller can run over the whole
// pool.
const EfcMark* efc_mark_at(int i) {
    if (!g.ready || i < 0 || i >= EFC_MARKS || !(g.pool[i].flags & MK_ALIVE)) return nullptr;
    return &g.pool[i];
}

void efc_mark_request_init(EfcMarkRequest* r) {
    if (r) *r = EfcMarkRequest{};
}

// Returns 0 when the request is turned down and 1 when it was worked through, even if no mark came
// of it. The request also serves as work space: its triangle list, box and planes are filled here
// and read by init_mark.
int efc_mark_place(EfcMarkRequest* r) {
    if (!g.ready || !r || r->draw_layer < g.min_layer) return 0;
    if (r->group < 0 || r->group > 13) return 0;
    int first = 0;
    while (first < 3 && !(r->layers & (1u << first))) ++first;
    if (first == 3) first = 0;
    // The size is worked out once, from the lowest layer asked for, and shared by the others.
    // Layers 6 has bits 1 and 2, so layer 1 decides.
    const RowDef& d = g_defs[r->group * 3 + first];
    float size[3];
    for (int k = 0; k < 3; ++k) {
        size[k] = d.size_scale * r->size_scale * r->size[k];
        // Each axis varies separately between 0.9 and 1.1 of its size: a draw of 0 gives 0.9 and
        // one of 32767 gives 1.1.
        if (d.flags & MR_RANDOM) size[k] *= 0.9f + 0.2f * float(game_rand()) / 32767.0f;
    }
    const float radius = 0.4f * std::max({size[0], size[1], size[2]});
    FldColQuery q;
    fldcol_query_init(q);
    r->triangle_count = fldcol_sphere_hits(q, r->position, radius, r->triangles, r->normal);
    // The list holds 32: a full list may have left triangles out, so the request is dropped.
    if (r->triangle_count > EFC_MARK_TRIANGLES - 1) {
        log_print(LOG_SEV_DETAIL, "marks: %d triangles around the point, request dropped\n", int(r->triangle_count));
        return 0;
    }
    float py[2] = {0, 0};
    dir_to_pitch_yaw(r->normal, py);
    // A random turn of up to half a circle about the box's z axis keeps marks on one surface from
    // looking alike.
    const float roll = float(M_PI) * float(game_rand()) / 32767.0f;
    mat_identity(r->box);
    // The translation comes first, so the rotations after it turn the box around the hit point.
    mat_translate(r->box, r->position.x, r->position.y, r->position.z);
    mat_rot_y(r->box, py[1]);
    mat_rot_x(r->box, py[0] + float(M_PI));
    mat_rot_z(r->box, roll);
    static const Vec3 kAxes[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        Vec3 n;
        mat_transform_dir(r->box, kAxes[k], n);
        r->planes[k][0] = n.x, r->planes[k][1] = n.y, r->planes[k][2] = n.z;
        // The normals point inward, so inside means at or above the plane, as clip expects. For a
        // size of 2 at the origin, the first plane has the offset -1 and keeps x up to 1 along the
        // box's axis. Two opposite faces share one size, hence k / 2.
        r->planes[k][3] = vec3_dot(n, r->position) - size[k / 2] * 0.5f;
    }
    for (int j = 0; j < 3; ++j) {
        if (!(r->layers & (1u << j))) continue;
        const int row = r->group * 3 + j;
        float frame[8];
        if (!row_frame(row, frame)) continue;
        // With layer 2 requested and attribute bit 23 set, the triangle that was hit gets no mark
        // in any layer; its neighbours are still tried below.
        if (!((r->layers & 4) && (r->attribute & (1u << 23)))) {
            if (!place_on(row, *r, size, r->hit_id, frame)) return 1;
        }
        // A flat row is complete with its one quad and does not spread to other triangles.
        if (!(g_defs[row].flags & MR_PROJECT)) continue;
        for (int t = 0; t < r->triangle_count; ++t) {
            const uint32_t id = r->triangles[t];
            // The triangle that was hit has been dealt with above, and a second mark would lie
            // exactly on the first.
            if (id == r->hit_id) continue;
            const uint32_t attr = fldcol_hit_attr(id, &r->position);
            bool ok;
            if (j == 2) {
                // Layer 2 goes by attribute bits: group 9 needs bit 12, group 10 needs bit 21, and
                // other groups need both clear.
                ok = r->group == 9 ? (attr & (1u << 12)) != 0
                   : r->group == 10 ? (attr & (1u << 21)) != 0
                                    : !(attr & (1u << 12)) && !(attr & (1u << 21));
            } else {
                // Layers 0 and 1 spread to a neighbour if its material gives the same group for
                // this weapon, so a mark stops where the surface changes.
                ok = efc_arms_mark_group(r->arms, fldcol_hit_material(id, &r->position), attr) == r->group;
            }
            if (ok && !place_on(row, *r, size, id, frame)) return 1;
        }
    }
    return 1;
}

// The body's key is the upper half of the hit id: 0x00050012 belongs to key 5. The pool is
// searched by index, so removing marks does not disturb the loop.
void efc_marks_remove_body(uint32_t key) {
    if (!g.ready) return;
    for (int i = 0; i < EFC_MARKS; ++i)
        if ((g.pool[i].flags & MK_ALIVE) && (g.pool[i].hit_id >> 16) == key) remove_mark(i);
}

void efc_marks_update() {
    if (!g.ready || g.live == 0) return;
    const float step = efc_frame_time_scale();
    for (int row = 0; row < EFC_MARK_ROWS; ++row) {
        for (int i = g.rows[row].first; i >= 0;) {
            EfcMark& m = g.pool[i];
            // Read before the mark may be removed, since removal resets its links.
            const int next = m.next;
            if (m.timer > 0.0f) {
                // Age counts updates and decides which mark gives way, while the timer follows
                // frame time and decides when the mark ends.
                m.age++;
                m.timer -= step;
            } else {
                remove_mark(i);
            }
            i = next;
        }
    }
}

// Works through each row twice: the first pass refreshes matrices, decides what can be seen and
// counts vertices, the second writes and queues the visible marks. Both go by the skip bit, so the
// count matches what is written.
void efc_marks_draw() {
    if (!g.ready || g.live == 0) return;
    const ParticleSnapshot& snap = particle_sys().snap;
    Mat4 V;
    locator_scene_view(V);
    int rows_drawn = 0;
    for (int row = 0; row < EFC_MARK_ROWS; ++row) {
        if (g.rows[row].first < 0) continue;
        const EffectDrawState* mat = instance_material_of(g_defs[row].emitter);
        if (!mat || (mat->format != 3 && mat->format != 5 && mat->format != 6)) continue;
        int total = 0;
        for (int i = g.rows[row].first; i >= 0; i = g.pool[i].next) {
            EfcMark& m = g.pool[i];
            const int32_t loc = int32_t((m.flags >> 2) & 0xFFFF);
            // A mark on a locator gets its current world matrix on every draw. The number is held
            // to 255 although 16 bits are stored.
            m.matrix = loc ? locator_get_world(std::min(loc, 255), 0) : locator_identity();
            Vec3 w, v;
            mat_transform_point(m.matrix, m.centre, w);
            mat_transform_point(V, w, v);
            // The view looks along negative z. A radius of 1 at z = -10 with a focal length of 500
            // gives 50 on screen; anything nearer than 0.1 or behind gets 0.
            const float pr = v.z < -0.1f ? m.radius * snap.focal / -v.z : 0.0f;
            const float sx = v.x * snap.focal / (v.z < -0.1f ? -v.z : 1.0f) - snap.centre_x;
            const float sy = v.y * snap.focal / (v.z < -0.1f ? -v.z : 1.0f) - snap.centre_y;
            // Drops marks that are behind or too near, smaller than 3 on screen, or outside the
            // window by more than their own radius.
            const bool skip = v.z > -0.1f || pr < 3.0f || sx < snap.x_min - pr || sx > snap.x_max + pr ||
                              sy < snap.y_min - pr || sy > snap.y_max + pr;
            m.flags = skip ? (m.flags | MK_SKIP) : (m.flags & ~MK_SKIP);
            if (!skip) total += m.vertex_count;
        }
        if (total == 0) continue;
        // Writes one mark's vertices and returns their number. The material gives its stride and
        // offsets in bytes, so they are divided by 4 to index floats.
        auto write = [&](const EfcMark& m, float* out) {
            // The colour holds its start value until 60 is left on the timer, then moves to its
            // end value: 30 left gives 0.5. Rows with a life of 1 change over their whole time.
            const float f = std::clamp(1.0f - m.timer / 60.0f, 0.0f, 1.0f);
            const int stride = mat->stride / 4;
            for (int k = 0; k < m.vertex_count; ++k, out += stride) {
                Vec3 p;
                mat_transform_point(m.matrix, m.pos[k], p);
                out[mat->off_position / 4 + 0] = p.x;
                out[mat->off_position / 4 + 1] = p.y;
                out[mat->off_position / 4 + 2] = p.z;
                for (int c = 0; c < 4; ++c) out[mat->off_colour / 4 + c] = m.start[c] + m.delta[c] * f;
                out[mat->off_uv0 / 4 + 0] = m.uv[k][0];
                out[mat->off_uv0 / 4 + 1] = m.uv[k][1];
                // A negative offset means that the vertex layout has no such element.
                if (mat->off_normal >= 0) {
                    Vec3 n;
                    mat_transform_dir(m.matrix, m.normal, n);
                    std::memcpy(out + mat->off_normal / 4, &n, 12);
                }
                if (mat->off_tangent >= 0) {
                    Vec3 t;
                    mat_transform_dir(m.matrix, Vec3{1, 0, 0}, t);
                    std::memcpy(out + mat->off_tangent / 4, &t, 12);
                }
            }
            return m.vertex_count;
        };
        // These marks each get their own vertices and draw, so that they can be sorted by depth
        // among other effects.
        if (g_defs[row].flags & MR_OWN) {
            for (int i = g.rows[row].first; i >= 0; i = g.pool[i].next) {
                const EfcMark& m = g.pool[i];
                if ((m.flags & MK_SKIP) || m.vertex_count == 0) continue;
                void* out = nullptr;
                const int32_t first = effect_alloc_vertices(mat->stride, &out, m.vertex_count);
                // When no vertices can be had this mark is left out for the frame, and the next,
                // perhaps smaller, is still tried.
                if (first < 0) continue;
                write(m, static_cast<float*>(out));
                Vec3 w, v;
                mat_transform_point(m.matrix, m.centre, w);
                mat_transform_point(V, w, v);
                particle_queue_draw(mat, first, m.vertex_count, v.z, g_defs[row].pass);
            }
        } else {
            void* out = nullptr;
            // One block for the whole row, sized by the first pass; if it cannot be had the row is
            // not drawn this frame.
            const int32_t first = effect_alloc_vertices(mat->stride, &out, total);
            if (first < 0) continue;
            float* o = static_cast<float*>(out);
            for (int i = g.rows[row].first; i >= 0; i = g.pool[i].next)
                if (!(g.pool[i].flags & MK_SKIP)) o += write(g.pool[i], o) * (mat->stride / 4);
            // Rows of one layer share a sort value, so a small step for each row drawn before
            // keeps them in a fixed order.
            particle_queue_draw(mat, first, total, g_defs[row].sort + 0.001f * float(rows_drawn), g_defs[row].pass);
        }
        rows_drawn++;
    }
}
