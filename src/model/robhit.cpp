// Robot hit volumes: the kind table's sphere lists and the queries against a posed model.
#include <cfloat>
#include <cmath>

#include "base/geom.h"
#include "base/geom_project.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"

namespace {

// Tests spheres, segments, quads, screen discs and blade sweeps against a posed model. Each row of
// kRobKinds names a cull list and a hit list of spheres fixed to bones, both ended by bone -1, and
// world_sphere places a record through its bone's matrix. Several queries try the cull spheres
// first and walk the longer hit list only when one of them is touched, dropping records that the
// model's flags mask. The blade queries take a sweep of base and tip samples and run it through
// sweep_hits. Poses are read as they stand, so an answer belongs to the latest body pose.
constexpr uint32_t M = 0x400;
// Culling lists: crew figures and robots.
const RobSphere kCullCrew[] = {{12, 0, 0.15f, -0.15f, 0, 1.0f}, {-1, 0, 0, 0, 0, 0}};
// The cull walks do not call unmasked, so the M on this record does not hide the robot from them;
// it counts only in hit lists.
const RobSphere kCullRobot[] = {{12, M, 0, -0.3f, 0, 2.5f}, {-1, 0, 0, 0, 0, 0}};

// Hit lists: one sphere at the bone and, for the longer bones, one further along it.
#define ONE(b, f, r) {b, f, 0, 0, 0, r}
// The second sphere sits 0.25 down the bone's local Y with four fifths of the radius: TWO(3, 0,
// 0.45f) gives 0.45 at the bone and 0.36 at y -0.25. Both carry the same bone number, so a caller
// cannot tell which one was hit.
#define TWO(b, f, r) {b, f, 0, 0, 0, r}, {b, f, 0, -0.25f, 0, r * 0.8f}
// Order matters: the queries that stop at the first match report the earliest record touched, so
// moving a line can change the bone they return.
const RobSphere kHitRba[] = {
    ONE(0, 0, 0.35f), TWO(3, 0, 0.45f), TWO(4, 0, 0.35f), TWO(5, 0, 0.35f), TWO(8, 0, 0.2f), TWO(9, 0, 0.2f),
    TWO(10, 0, 0.18f), TWO(11, 0, 0.18f), TWO(12, M, 0.4f), TWO(13, M, 0.25f), TWO(14, M, 0.25f), TWO(15, M, 0.22f),
    TWO(16, M, 0.22f), TWO(17, M, 0.2f), TWO(18, M, 0.2f), TWO(19, 0, 0.2f), TWO(20, 0, 0.2f), TWO(21, M, 0.18f),
    TWO(22, M, 0.18f), TWO(29, M, 0.15f), TWO(30, M, 0.15f), {-1, 0, 0, 0, 0, 0}};
// Same records as kHitRba without bones 17, 18, 21 and 22.
const RobSphere kHitRbb[] = {
    ONE(0, 0, 0.35f), TWO(3, 0, 0.45f), TWO(4, 0, 0.35f), TWO(5, 0, 0.35f), TWO(8, 0, 0.2f), TWO(9, 0, 0.2f),
    TWO(10, 0, 0.18f), TWO(11, 0, 0.18f), TWO(12, M, 0.4f), TWO(13, M, 0.25f), TWO(14, M, 0.25f), TWO(15, M, 0.22f),
    TWO(16, M, 0.22f), TWO(19, 0, 0.2f), TWO(20, 0, 0.2f), TWO(29, M, 0.15f), TWO(30, M, 0.15f),
    {-1, 0, 0, 0, 0, 0}};
const RobSphere kHitCrew[] = {
    ONE(0, 0, 0.15f), TWO(2, 0, 0.2f), TWO(3, 0, 0.2f), TWO(4, 0, 0.1f), TWO(5, 0, 0.1f), TWO(6, 0, 0.08f),
    TWO(7, 0, 0.08f), TWO(8, 0, 0.07f), TWO(9, 0, 0.07f), ONE(10, 0, 0.06f), ONE(11, 0, 0.06f), ONE(12, M, 0.2f),
    ONE(13, M, 0.12f), ONE(14, M, 0.12f), ONE(15, M, 0.1f), ONE(16, M, 0.1f), ONE(17, M, 0.08f), ONE(18, M, 0.08f),
    {-1, 0, 0, 0, 0, 0}};
#undef ONE
#undef TWO

// Group per bone number, used as a hit priority by rob_hit_ray_groups and
// robmodel_part_hit_segment. Only bones 0 and 1 are in group 0.
constexpr uint8_t kBoneGroup[ROB_BONES] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 3, 3, 3,
                                           3, 3, 3, 2, 2, 3, 3, 1, 1, 1, 1, 2, 2, 3, 3};

// Both scales multiply: a radius of 2.5 with scale 1 and scale2 0.5 becomes 1.25.
float radius_of(const RobModel* m, const RobSphere& s) { return s.radius * m->scale * m->scale2; }

// World sphere of a list record; false when its bone has no matrix (no body, or a bone
// outside the skeleton), so such a record is skipped rather than read from nothing.
bool world_sphere(const RobModel* m, const RobSphere& s, RobQuery* out) {
    const Mat4* b = (s.bone >= 0 && s.bone < ROB_BONES) ? rob_body_world_matrix(m->body, s.bone) : nullptr;
    if (!b) return false;
    // The offset is in the bone's own space, so the sphere swings with the bone. The matrix does
    // not affect the radius, which takes the model's scales instead.
    mat_transform_point(*b, {s.x, s.y, s.z}, out->c);
    out->r = radius_of(m, s);
    return true;
}

// Compares squares to avoid a root. Touching counts: radii 1 and 0.5 with centres 1.5 apart give
// 2.25 <= 2.25, a hit.
bool overlap(const RobQuery& a, const RobQuery& b) {
    const Vec3 d = vec3_sub(a.c, b.c);
    const float r = a.r + b.r;
    return vec3_dot(d, d) <= r * r;
}

// A record is dropped when it shares any flag bit with the model, so one with flags 0 passes
// whatever the model's flags are.
bool unmasked(const RobModel* m, const RobSphere& s) { return (s.flags & m->flags) == 0; }

// Null for a null model and for one whose kind is not set yet; the walks over this list treat that
// as an empty list.
const RobSphere* cull_list(const RobModel* m) { return m && m->kind_row ? m->kind_row->cull : nullptr; }
// Each row of kRobKinds has both lists, so once a cull test has succeeded this cannot be null.
// Walks below that skip the null check depend on that.
const RobSphere* hit_list(const RobModel* m) { return m && m->kind_row ? m->kind_row->hit : nullptr; }

}  // namespace

// The row index is the kind number that rob_model_set_kind stores, so rows must not be reordered.
// Kinds 3 to 5 share a name and a hit list, and differ in the fourth column.
const RobKindRow kRobKinds[6] = {
    {47, 0, 0, 0, 0, kCullCrew, kHitCrew, 1.0f, "CRW01_MAN"}, {48, 0, 0, 0, 0, kCullCrew, kHitCrew, 1.0f, "CRW02_MAN"},
    {-1, 1, 0, 1, 1, kCullRobot, kHitRba, 1.0f, "RBA"},       {-1, 1, 0, 2, 1, kCullRobot, kHitRbb, 1.0f, "RBB"},
    {-1, 1, 0, 3, 1, kCullRobot, kHitRbb, 1.0f, "RBB"},       {-1, 1, 0, 4, 1, kCullRobot, kHitRbb, 1.0f, "RBB"},
};

// A bone outside the skeleton falls into group 1 instead of reading past the table.
int rob_bone_group(int bone) { return bone >= 0 && bone < ROB_BONES ? kBoneGroup[bone] : 1; }

// Uses only the first cull record, which is enough while each cull list here has one. False when
// the kind is unset or the bone has no matrix, and then out is left untouched.
bool rob_model_bound_sphere(const RobModel* m, RobQuery* out) {
    const RobSphere* c = cull_list(m);
    return c && out && c->bone != -1 && world_sphere(m, *c, out);
}

bool rob_hit_sphere_vs_cull(const RobQuery& q, const RobModel* m) {
    const RobSphere* c = cull_list(m);
    for (; c && c->bone != -1; ++c) {
        RobQuery w;
        if (world_sphere(m, *c, &w) && overlap(q, w)) return true;
    }
    return false;
}

// Index i counts records from the list's start, masked ones included; rob_hit_sphere_masked tells
// those apart. The bone is written before the sphere is placed, so it can be set even when the
// result is false.
bool rob_hit_sphere_world(const RobModel* m, int i, RobQuery* out, int* bone) {
    const RobSphere* h = hit_list(m);
    if (!h || i < 0) return false;
    // Walks up to i first, so an index beyond the end stops at the closing record instead of
    // reading past the array. kHitRba has 41 spheres: 40 is the last valid index and 41 lands on
    // the closing record.
    for (int k = 0; k < i; ++k)
        if (h[k].bone == -1) return false;
    if (h[i].bone == -1) return false;
    if (bone) *bone = h[i].bone;
    return out && world_sphere(m, h[i], out);
}

// Masked spheres are counted too, so indices keep their meaning when the model's flags change.
int rob_hit_sphere_count(const RobModel* m) {
    int n = 0;
    for (const RobSphere* h = hit_list(m); h && h->bone != -1; ++h) ++n;
    return n;
}

// False also for an index out of range, so false alone does not prove the sphere exists.
bool rob_hit_sphere_masked(const RobModel* m, int i) {
    return i >= 0 && i < rob_hit_sphere_count(m) && !unmasked(m, hit_list(m)[i]);
}

// Sweeps a sphere of radius r from a to b. With first set it returns the earliest record hit in
// list order; otherwise the one whose hit point is nearest a.
bool rob_hit_nearest_along(const RobModel* m, const Vec3& a, const Vec3& b, float r, bool first, Vec3* point,
                           Vec3* normal) {
    // One walk of the list: the index accessors above rescan it on every call, which made a
    // ray against a robot quadratic in its sphere count.
    const RobSphere* h = hit_list(m);
    RobQuery cull;
    if (!h || !rob_model_bound_sphere(m, &cull)) return false;
    const SweptSphere sw = {a.x, a.y, a.z, r, b.x, b.y, b.z};
    // The swept path must meet the bounding sphere before any hit sphere is placed, so a hit
    // sphere reaching outside that bound can be missed.
    if (!sphere_hit(sw, {cull.c.x, cull.c.y, cull.c.z, cull.r})) return false;
    bool any = false;
    float best = 0;
    Vec3 best_p{}, best_c{};
    for (; h->bone != -1; ++h) {
        RobQuery s;
        if (!unmasked(m, *h) || !world_sphere(m, *h, &s)) continue;
        Vec3 p;
        const Sphere t = {s.c.x, s.c.y, s.c.z, s.r};
        // A radius of zero or less has no volume to sweep, so the plain segment test is used
        // instead.
        if (!(r > 0 ? sphere_hit_point(sw, t, &p) : segment_sphere_hit_point(t, sw, &p))) continue;
        const float d = point_dist_sq(&a, &p);
        // On equal distances the earlier record stays, which keeps the result stable.
        if (any && d >= best) continue;
        any = true;
        best = d;
        best_p = p;
        best_c = s.c;
        if (first) break;
    }
    if (!any) return false;
    if (point) *point = best_p;
    if (normal) {
        Vec3 n = vec3_sub(best_p, best_c);
        vec3_normalize(n);
        *normal = n;
    }
    return true;
}

// Returns the first hit sphere in list order that overlaps q, not the nearest or deepest one.
bool rob_hit_sphere(const RobQuery& q, const RobModel* m, int* bone, RobQuery* out) {
    if (!rob_hit_sphere_vs_cull(q, m)) return false;
    // No null check is needed: the cull test above succeeds only with a kind row, and each row has
    // a hit list.
    for (const RobSphere* h = hit_list(m); h->bone != -1; ++h) {
        RobQuery w;
        if (!unmasked(m, *h) || !world_sphere(m, *h, &w) || !overlap(q, w)) continue;
        if (bone) *bone = h->bone;
        if (out) *out = w;
        return true;
    }
    return false;
}

// Offers each placed cull sphere to fn until it returns true.
bool rob_hit_cull_callback(bool (*fn)(const RobQuery&, void*), void* user, const RobModel* m) {
    if (!fn) return false;
    for (const RobSphere* c = cull_list(m); c && c->bone != -1; ++c) {
        RobQuery w;
        if (world_sphere(m, *c, &w) && fn(w, user)) return true;
    }
    return false;
}

// Calls fn for the cull spheres first and, if it accepts one, for the unmasked hit spheres. fn
// therefore sees both sorts without being told which, and should not count its calls as hits.
bool rob_hit_spheres_callback(bool (*fn)(const RobQuery&, void*), void* user, const RobModel* m) {
    if (!rob_hit_cull_callback(fn, user, m)) return false;
    for (const RobSphere* h = hit_list(m); h->bone != -1; ++h) {
        RobQuery w;
        if (unmasked(m, *h) && world_sphere(m, *h, &w) && fn(w, user)) return true;
    }
    return false;
}

// Finds the first overlapping sphere of one bone group, optionally of one bone only (filter -1
// accepts any). Without precise the contact is the sphere's centre, and both reference and normal
// are ignored.
bool rob_hit_group_test(const RobModel* m, const RobQuery& q, Vec3* point, Vec3* normal, int* bone, int filter,
                        bool precise, int group, const Vec3* reference) {
    if (!rob_hit_sphere_vs_cull(q, m)) return false;
    const float ref_d2 = reference ? point_dist_sq(&q.c, reference) : 0.0f;
    for (const RobSphere* h = hit_list(m); h->bone != -1; ++h) {
        if ((filter != -1 && h->bone != filter) || !unmasked(m, *h) || rob_bone_group(h->bone) != group) continue;
        RobQuery w;
        if (!world_sphere(m, *h, &w) || !overlap(q, w)) continue;
        Vec3 contact = w.c;
        if (precise) {
            // The contact point is the hit sphere's surface point toward the query centre.
            Vec3 d = vec3_sub(q.c, w.c);
            const float len = std::sqrt(vec3_dot(d, d));
            // With the sphere at the origin, w.r 0.5 and the query centre at (2, 0, 0), len is 2
            // and the contact (0.5, 0, 0). Nearly coincident centres give no direction, so the
            // contact stays at the centre.
            if (len > 1e-6f) contact = {w.c.x + d.x / len * w.r, w.c.y + d.y / len * w.r, w.c.z + d.z / len * w.r};
            // A contact farther from the query centre than the reference loses to it, and the walk
            // goes on to later spheres; an equal distance is accepted.
            if (reference && point_dist_sq(&q.c, &contact) > ref_d2) continue;
            if (normal) {
                Vec3 n = vec3_sub(contact, w.c);
                vec3_normalize(n);
                *normal = n;
            }
        }
        if (point) *point = contact;
        if (bone) *bone = h->bone;
        return true;
    }
    return false;
}

// Ranks the groups: group 0 wins outright, group 1 is held back while group 2 is tried, and group
// 3 counts only when none of the others hit.
bool rob_hit_ray_groups(bool precise, int filter, const RobModel* m, const RobQuery& q, Vec3* point, Vec3* normal,
                        int* bone) {
    if (rob_hit_group_test(m, q, point, normal, bone, filter, precise, 0, nullptr)) return true;
    // Group 1's result goes to locals so that group 2 can still beat it without the caller's
    // outputs being touched. The normal starts as up because an imprecise test does not write one.
    Vec3 p1{0, 0, 0}, n1{0, 1, 0};
    int b1 = -1;
    const bool hit1 = rob_hit_group_test(m, q, &p1, &n1, &b1, filter, precise, 1, nullptr);
    // In precise mode group 2 wins only if its contact is no farther than group 1's: with p1 at
    // 0.8 and a group 2 contact at 1.0, group 1 is returned. In imprecise mode the reference is
    // ignored and any group 2 hit wins.
    if (rob_hit_group_test(m, q, point, normal, bone, filter, precise, 2, hit1 ? &p1 : nullptr)) return true;
    if (!hit1) return rob_hit_group_test(m, q, point, normal, bone, filter, precise, 3, nullptr);
    if (point) *point = p1;
    if (normal) *normal = n1;
    if (bone) *bone = b1;
    return true;
}

// Tries groups 0 to 3 in turn and returns the segment's earliest entry within the first group that
// is hit. A nearer sphere of a later group does not win. There is no cull test first.
bool robmodel_part_hit_segment(const RobModel* m, const Vec3& from, const Vec3& to, Vec3* point, Vec3* normal,
                               int* part) {
    const RobSphere* list = hit_list(m);
    if (!list) return false;
    const Vec3 d = vec3_sub(to, from);
    const float dd = vec3_dot(d, d);
    // Written as a negated comparison so that NaN is refused along with a segment too short to
    // divide by.
    if (!(dd > 1e-12f)) return false;
    for (int group = 0; group < 4; ++group) {
        // Entry parameters run from 0 to 1, so 2 lies above any that can be accepted.
        float best = 2.0f;
        RobQuery best_s{};
        int best_bone = -1;
        for (const RobSphere* h = list; h->bone != -1; ++h) {
            if (!unmasked(m, *h) || rob_bone_group(h->bone) != group) continue;
            RobQuery w;
            if (!world_sphere(m, *h, &w)) continue;
            // Entry parameter of the segment into the sphere (0 when it starts inside).
            const Vec3 f = vec3_sub(from, w.c);
            const float b = vec3_dot(f, d), c = vec3_dot(f, f) - w.r * w.r;
            float t;
            if (c <= 0) {
                t = 0;
            } else {
                // Solves the quadratic for the first crossing. From (0,0,0) to (4,0,0) with a
                // sphere of radius 0.5 at (2,0,0): b = -8, c = 3.75, dd = 16, disc = 4, t = (8 -
                // 2) / 16 = 0.375, so the entry is at x = 1.5.
                const float disc = b * b - dd * c;
                // The start is outside the sphere here, so b >= 0 means the segment moves away
                // from it or sideways, and a negative disc means its line passes by.
                if (b >= 0 || disc < 0) continue;
                t = (-b - std::sqrt(disc)) / dd;
            }
            if (t > 1.0f || t >= best) continue;
            best = t;
            best_s = w;
            best_bone = h->bone;
        }
        if (best_bone < 0) continue;
        const Vec3 p = vec3_add(from, vec3_scale(d, best));
        if (point) *point = p;
        if (normal) {
            Vec3 n = vec3_sub(p, best_s.c);
            // A hit point at the sphere's centre gives no outward direction, so the normal faces
            // back along the segment.
            if (vec3_dot(n, n) < 1e-12f) n = vec3_scale(d, -1.0f);
            vec3_normalize(n);
            *normal = n;
        }
        if (part) *part = best_bone;
        return true;
    }
    return false;
}

// Takes a bone number such as robmodel_part_hit_segment returns; true for the two bones of group
// 0.
bool weak_part_test(int part) { return part == 0 || part == 1; }

bool rob_hit_box(const RobQuad& q, const RobModel* m, int* bone, Vec3* normal) {
    const RobSphere* list = hit_list(m);
    if (!list) return false;
    const Vec3 axis = vec3_sub(q.end, q.start);
    Vec3 n1 = vec3_cross(axis, q.start_half), n2 = vec3_cross(axis, q.end_half);
    vec3_normalize(n1);
    vec3_normalize(n2);
    if (std::fabs(axis.x) < 1e-5f && std::fabs(axis.y) < 1e-5f && std::fabs(axis.z) < 1e-5f) {
        // A point: the first sphere holding it (unscaled radius).
        for (const RobSphere* h = list; h->bone != -1; ++h) {
            RobQuery w;
            if (!unmasked(m, *h) || !world_sphere(m, *h, &w)) continue;
            if (h->radius * h->radius > point_dist_sq(&w.c, &q.start)) {
                if (bone) *bone = h->bone;
                if (normal) *normal = n2;
                return true;
            }
        }
        return false;
    }
    // The quad between the two cross segments, as two triangles.
    const Vec3 a0 = vec3_sub(q.start, q.start_half), a1 = vec3_add(q.start, q.start_half);
    const Vec3 b0 = vec3_sub(q.end, q.end_half), b1 = vec3_add(q.end, q.end_half);
    // The triangles share the diagonal from a0 to b1. Each has its own normal, from the half-width
    // at its end, because the two halves may point in different directions.
    const Vec3 tris[2][3] = {{a0, a1, b1}, {a0, b1, b0}};
    const Vec3 normals[2] = {n1, n2};
    auto degenerate = [](const Vec3 t[3]) {
        for (int e = 0; e < 3; ++e) {
            const Vec3 d = vec3_sub(t[(e + 1) % 3], t[e]);
            // Compares a squared length, so edges shorter than about 0.003 drop the triangle.
            if (vec3_dot(d, d) < 1e-5f) return true;
        }
        return false;
    };
    // The whole hit list is tried on the first triangle before the second, so the bone returned
    // follows that order and not distance.
    for (int t = 0; t < 2; ++t) {
        if (degenerate(tris[t])) continue;
        for (const RobSphere* h = list; h->bone != -1; ++h) {
            RobQuery w;
            if (!unmasked(m, *h) || !world_sphere(m, *h, &w)) continue;
            const Sphere s{w.c.x, w.c.y, w.c.z, w.r};
            if (!sphere_triangle_hit(tris[t], &normals[t], s, 0.1f, 0.1f)) continue;
            if (bone) *bone = h->bone;
            if (normal) *normal = normals[t];
            return true;
        }
    }
    return false;
}

// Picks by a screen disc of centre x, y and radius in disc[0..2]. Returns the first matching hit
// sphere in list order, not the one nearest the camera, and point is that sphere's centre.
bool rob_model_pick_screen(const float disc[3], const RobModel* m, Vec3* point, int* bone) {
    if (!m || !disc) return false;
    auto projects = [&](const RobQuery& w, float* depth) {
        Vec3 s;
        const float k = std::fabs(calc_screen_position(w.c, s));
        // The projection's scale turns the world radius into screen units, and the disc's radius
        // widens it: k 100, w.r 0.5 and disc[2] 10 give a reach of 60.
        const float dx = s.x - disc[0], dy = s.y - disc[1], r = k * w.r + disc[2];
        if (depth) *depth = s.z;
        return dx * dx + dy * dy <= r * r;
    };
    // The cull pass checks only the screen overlap; depth is judged later for each hit sphere.
    bool candidate = false;
    for (const RobSphere* c = cull_list(m); c && c->bone != -1 && !candidate; ++c) {
        RobQuery w;
        candidate = world_sphere(m, *c, &w) && projects(w, nullptr);
    }
    if (!candidate) return false;
    for (const RobSphere* h = hit_list(m); h && h->bone != -1; ++h) {
        RobQuery w;
        float depth = 0;
        if (!unmasked(m, *h) || !world_sphere(m, *h, &w) || !projects(w, &depth)) continue;
        // Rejects positive depths, and through the negated test NaN as well.
        if (depth > 0 || !(depth < FLT_MAX)) continue;
        if (point) *point = w.c;
        if (bone) *bone = h->bone;
        return true;
    }
    return false;
}

namespace {

// A blade sweep against one sphere: the tip capsule, then the two triangles of each step.
bool sweep_hits(const RobBladeSweep& sw, const Sphere& s) {
    // Each pair of neighbouring samples is one step, so count samples give count - 1 steps.
    for (int i = 0; i + 1 < sw.count; ++i) {
        const Vec3 &bc = sw.samples[i].base, &tc = sw.samples[i].tip;
        const Vec3 &bd = sw.samples[i + 1].base, &td = sw.samples[i + 1].tip;
        if (sw.tip_radius >= 1e-5f) {
            const SweptSphere cap{tc.x, tc.y, tc.z, sw.tip_radius, td.x, td.y, td.z};
            if (sphere_hit(cap, s)) return true;
        }
        // The area swept between two samples is cut along the line from the new base to the old
        // tip. This half collapses when the tip has not moved, so it is skipped then.
        if (point_dist_sq(&tc, &td) >= 1e-5f) {
            const Vec3 tri[3] = {bd, td, tc};
            if (sphere_triangle_hit(tri, nullptr, s, sw.back, sw.front)) return true;
        }
        // The other half needs the base to have moved. A blade turning about a still base is
        // covered by the tip half alone.
        if (point_dist_sq(&bc, &bd) >= 1e-5f) {
            const Vec3 tri[3] = {bd, bc, tc};
            if (sphere_triangle_hit(tri, nullptr, s, sw.back, sw.front)) return true;
        }
    }
    return false;
}

// One step needs two samples, so a shorter sweep cannot hit anything.
bool usable(const RobBladeSweep& sw) { return sw.samples && sw.count >= 2; }
}  // namespace

bool rob_hit_melee(const RobModel* attacker, const RobModel* target, Vec3* point, int* bone, int key) {
    RobBladeSweep sw{};
    if (!attacker || !target || !rob_act_blade_for_hits(attacker, key, &sw)) return false;
    return rob_hit_melee_sweep(sw, attacker, target, point, bone);
}

// Walks the steps in time order and the target's spheres in list order within each, so the
// earliest step with a hit decides the bone. The point returned is that sphere's centre, not the
// contact.
bool rob_hit_melee_sweep(const RobBladeSweep& sw, const RobModel* attacker, const RobModel* target, Vec3* point,
                         int* bone) {
    if (!attacker || !target || !usable(sw)) return false;
    RobQuery reach;
    if (!rob_model_bound_sphere(target, &reach)) return false;
    // A coarse reach test before the sweep: with both robots at scale 1 and cull radii of 2.5,
    // centres more than 2.5 + 8 + 2.5 = 13 apart are rejected.
    reach.r += 8.0f;
    if (!rob_hit_sphere_vs_cull(reach, attacker)) return false;
    for (int i = 0; i + 1 < sw.count; ++i) {
        // The copy keeps the radius and the other settings but is narrowed to two samples, which
        // limits sweep_hits to this one step.
        RobBladeSweep step = sw;
        step.samples = sw.samples + i;
        step.count = 2;
        for (const RobSphere* h = hit_list(target); h && h->bone != -1; ++h) {
            RobQuery w;
            if (!unmasked(target, *h) || !world_sphere(target, *h, &w)) continue;
            if (!sweep_hits(step, {w.c.x, w.c.y, w.c.z, w.r})) continue;
            if (point) *point = w.c;
            if (bone) *bone = h->bone;
            return true;
        }
    }
    return false;
}

bool rob_hit_trail_vs_sphere(const RobModel* m, const RobQuery& q, Vec3* point, int key) {
    RobBladeSweep sw{};
    return m && rob_act_blade_for_hits(m, key, &sw) && rob_hit_trail_sweep(sw, m, q, point);
}

// Tests the whole sweep against one sphere, after checking that the sphere grown by 8 touches the
// model's cull spheres. On a hit the point is simply the query's centre.
bool rob_hit_trail_sweep(const RobBladeSweep& sw, const RobModel* m, const RobQuery& q, Vec3* point) {
    if (!m || !usable(sw)) return false;
    const RobQuery reach{q.c, q.r + 8.0f};
    if (!rob_hit_sphere_vs_cull(reach, m)) return false;
    if (!sweep_hits(sw, {q.c.x, q.c.y, q.c.z, q.r})) return false;
    if (point) *point = q.c;
    return true;
}
