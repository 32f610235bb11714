// Geometric queries. Comparison strictness and the order of the tests matter to the
// callers (touching spheres overlap but do not hit), so each follows its rule exactly.
#include "base/geom.h"

#include <cfloat>
#include <cmath>

namespace {

// Answers overlap, hit and contact questions with plain float arithmetic and no shared state.
// sphere_hit decides whether a swept sphere reaches a sphere; sphere_hit_point adds the contact
// through contact_point, and the facing and segment variants build on those two. The triangle and
// quad tests go from plane distance to corners to face and rim, sharing edge_within.
// swept_segment_sphere_hit combines the triangle test with zero-radius sweeps. The box test stands
// alone.
Vec3 start_of(const SweptSphere& s) { return {s.sx, s.sy, s.sz}; }
Vec3 end_of(const SweptSphere& s) { return {s.ex, s.ey, s.ez}; }
Vec3 centre_of(const Sphere& s) { return {s.x, s.y, s.z}; }
float len_sq(const Vec3& v) { return vec3_dot(v, v); }
bool all_tiny(const Vec3& v) {
    return std::fabs(v.x) < MATH_EPS && std::fabs(v.y) < MATH_EPS && std::fabs(v.z) < MATH_EPS;
}

// Contact point of a swept sphere already known to hit: where the line first meets
// the sphere of radius rT, or, when the hit came from S's own radius, the point of T's
// surface nearest the line. Step 1 (start inside) is the caller's.
Vec3 contact_point(const Vec3& start, const Vec3& end, const Sphere& t) {
    const Vec3 c = centre_of(t);
    const Vec3 u = vec3_sub(end, start);
    const float uu = len_sq(u);
    if (uu < MATH_EPS) return start;
    const Vec3 m = vec3_sub(start, c);
    const float b = vec3_dot(m, u);
    // Solves |m + t*u| = t.r with the halved-b quadratic. From x = -5 to 5 past a unit sphere at
    // the origin: uu = 100, b = -50, disc = 2500 - 2400 = 100, so t = (50 - 10) / 100 = 0.4 and
    // the contact is x = -1. The smaller root is the entry side.
    const float disc = b * b - (vec3_dot(m, m) - t.r * t.r) * uu;
    if (disc > 0.0f) return vec3_add(start, vec3_scale(u, (-b - std::sqrt(disc)) / uu));
    // The line itself misses or just grazes T, so take its point nearest the centre and go out
    // from the centre towards it by T's radius.
    const Vec3 near = vec3_add(start, vec3_scale(u, -b / uu));
    Vec3 dir = vec3_sub(near, c);
    vec3_normalize(dir);
    return vec3_add(c, vec3_scale(dir, t.r));
}

// Closest approach of an edge V..V+E to c within R (R2 = R squared).
bool edge_within(const Vec3& v, const Vec3& e, const Vec3& c, float r2, Vec3* at) {
    const Vec3 vc = vec3_sub(v, c);
    const float t = -vec3_dot(vc, e) / len_sq(e);
    // Written as a negated range so that a NaN fails too: a zero-length edge gives 0/0 and is
    // rejected here. Its corners are left to the callers' own vertex tests.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    if (len_sq(vec3_add(vc, vec3_scale(e, t))) >= r2) return false;
    if (at) *at = vec3_add(v, vec3_scale(e, t));
    return true;
}

}  // namespace

// The returned parameter is 0 at a and 1 at b and is not clamped, so out may lie beyond either
// end. When a and b nearly coincide the result is a with 0.
float closest_point_on_line(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out) {
    const Vec3 ab = vec3_sub(b, a);
    const float l2 = len_sq(ab);
    if (l2 < MATH_EPS) {
        out = a;
        return 0.0f;
    }
    const float t = vec3_dot(vec3_sub(p, a), ab) / l2;
    out = vec3_add(a, vec3_scale(ab, t));
    return t;
}

// As for the line, but the parameter is clamped to 0..1 and out to the matching end point.
float closest_point_on_segment(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out) {
    const Vec3 ab = vec3_sub(b, a);
    const float l2 = len_sq(ab);
    if (l2 < MATH_EPS) {
        out = a;
        return 0.0f;
    }
    const float t = vec3_dot(vec3_sub(p, a), ab) / l2;
    if (t < 0.0f) {
        out = a;
        return 0.0f;
    }
    if (t > 1.0f) {
        out = b;
        return 1.0f;
    }
    out = vec3_add(a, vec3_scale(ab, t));
    return t;
}

// The plane is dot(n, x) = d and n must have unit length. With n = (0,1,0), d = 2 and p.y = 5, the
// point moves down by 3 to y = 2.
void plane_project_point(const Vec3& n, const Vec3& p, Vec3& out, float d) {
    out = vec3_sub(p, vec3_scale(n, vec3_dot(n, p) - d));
}

// Returns 0 and leaves out untouched when dir is nearly parallel to the plane. The line is
// followed both ways, so a plane behind origin also counts as met.
int ray_plane_intersect(const Vec3& n, const Vec3& dir, const Vec3& origin, Vec3& out, float d) {
    const float dn = vec3_dot(dir, n);
    if (std::fabs(dn) < MATH_EPS) return 0;
    const float t = (d - vec3_dot(origin, n)) / dn;
    out = vec3_add(origin, vec3_scale(dir, t));
    return 1;
}

// The cylinder's axis runs from p to q; the segment runs from s to s + v. This finds where the
// segment enters the curved side; the flat ends are not surfaces here, and a start inside the
// radius puts the entry root below 0, giving false.
bool segment_cylinder_hit(const Vec3& p, const Vec3& q, const Vec3& s, const Vec3& v, float r,
                          Vec3& out) {
    const Vec3 d = vec3_sub(q, p);
    const Vec3 m = vec3_sub(s, p);
    const float md = vec3_dot(m, d), nd = vec3_dot(v, d), dd = vec3_dot(d, d);
    // md and md + nd place the segment's two ends along the axis, scaled so that 0 is p and dd is
    // q. Both ends beyond the same cap cannot hit.
    if (md < 0.0f && md + nd < 0.0f) return false;
    if (md > dd && md + nd > dd) return false;
    // Near zero when the segment runs parallel to the axis or has no length; the division below
    // needs it non-zero.
    const float a = vec3_dot(v, v) * dd - nd * nd;
    if (std::fabs(a) < MATH_EPS) return false;
    const float k = vec3_dot(m, m) - r * r;
    const float c = dd * k - md * md;
    const float b = dd * vec3_dot(m, v) - nd * md;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    // For an axis from the origin to (0,10,0), r = 1, s = (5,5,0) and v = (-10,0,0): a = 10000, b
    // = -5000, c = 2400, disc = 1000000, so t = 0.4 and the hit is at x = 1.
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f || t > 1.0f) return false;
    const float along = md + t * nd;
    if (along < 0.0f || along > dd) return false;
    out = vec3_add(s, vec3_scale(v, t));
    return true;
}

// Uses >=, so touching spheres overlap, unlike in sphere_hit. A null sphere overlaps nothing.
bool sphere_overlap(const Sphere* a, const Sphere* b) {
    if (!a || !b) return false;
    const float rs = a->r + b->r;
    return rs * rs >= len_sq(vec3_sub(centre_of(*a), centre_of(*b)));
}

bool sphere_hit(const SweptSphere& s, const Sphere& t) {
    const Vec3 c = centre_of(t), start = start_of(s), end = end_of(s);
    const float rs = s.r + t.r;
    const float r2 = rs * rs;
    // The end is tested first because it alone decides a sweep that barely moves; the return after
    // all_tiny also keeps len_sq(se) from being a zero divisor.
    if (len_sq(vec3_sub(end, c)) < r2) return true;
    const Vec3 se = vec3_sub(start, end);
    if (all_tiny(se)) return false;
    if (len_sq(vec3_sub(start, c)) < r2) return true;
    const float tt = vec3_dot(vec3_sub(c, end), se) / len_sq(se);
    // tt runs from the end (0) back to the start (1). Outside that range the nearest point is an
    // end already tested.
    if (tt < 0.0f || tt > 1.0f) return false;
    const Vec3 near = vec3_add(end, vec3_scale(se, tt));
    return len_sq(vec3_sub(c, near)) < r2;
}

bool sphere_hit_point(const SweptSphere& s, const Sphere& t, Vec3* out) {
    if (!sphere_hit(s, t)) return false;
    if (!out) return true;
    const Vec3 start = start_of(s);
    // A start within T's own radius is itself the contact; contact_point relies on this having
    // been handled.
    if (len_sq(vec3_sub(start, centre_of(t))) <= t.r * t.r)
        *out = start;
    else
        *out = contact_point(start, end_of(s), t);
    return true;
}

bool sphere_hit_facing(const SweptSphere& s, const Sphere& t, Vec3* out, const Vec3& dir,
                       float threshold) {
    Vec3 hit;
    if (!sphere_hit_point(s, t, &hit)) return false;
    // The contact is stored before the facing test, so out may be written although the answer is
    // false.
    if (out) *out = hit;
    Vec3 n = vec3_sub(hit, centre_of(t));
    vec3_normalize(n);
    return vec3_dot(dir, n) > threshold;
}

bool segment_sphere_hit_point(const Sphere& t, const SweptSphere& s, Vec3* out) {
    SweptSphere seg = s;
    seg.r = 0.0f;
    if (!sphere_hit(seg, t)) return false;
    const Vec3 start = start_of(seg);
    // Unlike sphere_hit_point, a segment that starts inside or on the sphere is no hit, and out
    // stays untouched.
    if (len_sq(vec3_sub(start, centre_of(t))) <= t.r * t.r) return false;
    if (out) *out = contact_point(start, end_of(seg), t);
    return true;
}

bool sphere_triangle_hit(const Vec3 tri[3], const Vec3* normal, const Sphere& s, float below,
                         float above) {
    const Vec3 &a = tri[0], &b = tri[1], &cc = tri[2];
    const Vec3 c = centre_of(s);
    Vec3 n;
    if (normal) {
        n = *normal;
    } else {
        // This order gives the opposite of the usual (b - a) x (c - a) normal. The inside test
        // below depends on that sense, so a normal passed in must point the same way.
        n = vec3_cross(vec3_sub(b, a), vec3_sub(a, cc));
        vec3_normalize(n);
    }
    const float h = vec3_dot(n, vec3_sub(c, a));
    const float hu = n.y < 0.0f ? -h : h;  // heights measured on the upward side
    if (hu < -s.r - below) return false;
    if (hu > s.r + above) return false;
    // Above the sphere's radius the upper margin widens the reach, otherwise the lower one does.
    // With r = 1, below = 0.5 and above = 0.2, a height of 1.1 gives 1.2 and a height of 0.3 gives
    // 1.5.
    const float rr = hu > s.r ? s.r + above : s.r + below;
    const float r2 = rr * rr;
    for (int i = 0; i < 3; ++i)
        if (len_sq(vec3_sub(tri[i], c)) < r2) return true;
    const Vec3 q = vec3_sub(c, vec3_scale(n, h));
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
        const Vec3& v = tri[i];
        const Vec3 e = vec3_sub(tri[(i + 1) % 3], v);
        // A positive sign means outside this edge; a point exactly on an edge counts as inside.
        if (vec3_dot(vec3_cross(e, vec3_sub(q, v)), n) > 0.0f) inside = false;
    }
    // No distance check is needed over the face, as the height limits above already passed.
    if (inside) return true;
    for (int i = 0; i < 3; ++i) {
        const Vec3& v = tri[i];
        if (edge_within(v, vec3_sub(tri[(i + 1) % 3], v), c, r2, nullptr)) return true;
    }
    return false;
}

bool sphere_quad_hit(const Vec3 quad[4], const Sphere& s, Vec3* out) {
    const Vec3 c = centre_of(s);
    Vec3 n = vec3_cross(vec3_sub(quad[1], quad[0]), vec3_sub(quad[0], quad[3]));
    vec3_normalize(n);
    const float dist = vec3_dot(n, vec3_sub(c, quad[0]));
    if (std::fabs(dist) > s.r) return false;
    const float r2 = s.r * s.r;
    for (int i = 0; i < 4; ++i) {
        // Corners come first, so a sphere that covers one reports the corner even when its centre
        // is over the face.
        if (len_sq(vec3_sub(quad[i], c)) < r2) {
            if (out) *out = quad[i];
            return true;
        }
    }
    const Vec3 q = vec3_sub(c, vec3_scale(n, dist));
    for (int i = 0; i < 4; ++i) {
        const Vec3 e = vec3_sub(quad[(i + 1) % 4], quad[i]);
        if (vec3_dot(vec3_cross(e, vec3_sub(q, quad[i])), n) > 0.0f) {
            // Outside this edge: the sphere can only touch the rim.
            for (int j = 0; j < 4; ++j) {
                Vec3 at;
                if (edge_within(quad[j], vec3_sub(quad[(j + 1) % 4], quad[j]), c, r2, &at)) {
                    if (out) *out = at;
                    return true;
                }
            }
            return false;
        }
    }
    if (out) *out = q;
    return true;
}

// The segment with centre p0 and half-extent u moves to centre p1 with half-extent v. The swept
// area is the quad k0, k1, k2, k3, split into two triangles along k0-k2.
bool swept_segment_sphere_hit(const Sphere& s, Vec3* out, const Vec3& p0, const Vec3& u,
                              const Vec3& p1, const Vec3& v) {
    const Vec3 c = centre_of(s);
    const Vec3 k0 = vec3_sub(p0, u), k1 = vec3_add(p0, u);
    const Vec3 k2 = vec3_add(p1, v), k3 = vec3_sub(p1, v);
    const Vec3 big_w = vec3_sub(p1, p0);
    // With no movement there is no area to test, so only the distance from p1 to the sphere's
    // centre counts, and out receives that centre.
    if (big_w.x == 0.0f && big_w.y == 0.0f && big_w.z == 0.0f) {
        if (!(s.r * s.r > len_sq(vec3_sub(p1, c)))) return false;
        if (out) *out = c;
        return true;
    }
    Vec3 w = big_w;
    vec3_normalize(w);
    Vec3 n1 = vec3_cross(u, big_w), n2 = vec3_cross(v, big_w);
    vec3_normalize(n1);
    vec3_normalize(n2);

    bool hit = false;
    if (len_sq(vec3_sub(k1, k0)) >= MATH_EPS) {
        const Vec3 t1[3] = {k0, k2, k1};
        hit = sphere_triangle_hit(t1, &n1, s, 0.1f, 0.1f);
        if (!hit && len_sq(vec3_sub(k2, k0)) >= MATH_EPS) {
            const Vec3 t2[3] = {k0, k3, k2};
            hit = sphere_triangle_hit(t2, &n2, s, 0.1f, 0.1f);
        }
    }
    if (!hit) return false;
    if (!out) return true;  // no contact wanted: the area test alone answers

    float best = FLT_MAX;
    bool found = false;
    Vec3 contact = {};
    const float p0w = vec3_dot(p0, w);
    // Sweeps a bare segment against the sphere and keeps the contact nearest to p0 along the
    // direction of movement.
    auto probe = [&](const Vec3& from, const Vec3& to) {
        const SweptSphere seg = {from.x, from.y, from.z, 0.0f, to.x, to.y, to.z};
        Vec3 at;
        if (!sphere_hit_point(seg, s, &at)) return;
        found = true;
        const float dist = std::fabs(vec3_dot(at, w) - p0w);
        if (dist < best) {
            best = dist;
            contact = at;
        }
    };
    probe(k0, k3);
    probe(k1, k2);

    const float h = vec3_dot(n1, vec3_sub(c, p0));
    const Vec3 qp = vec3_sub(c, vec3_scale(n1, h));
    Vec3 un = u;
    const float ulen = vec_normalize(un);
    const float e = vec3_dot(vec3_sub(qp, p0), un);
    const Vec3 q2 = vec3_sub(qp, vec3_scale(un, e));
    // The sides may miss a sphere that sits in the middle of the area. If its centre projects
    // within the half-length of the segment, a third probe runs to 0.05 past that projection.
    if (std::fabs(e) < ulen) {
        const float sw = vec3_dot(vec3_sub(q2, p0), w);
        probe(vec3_sub(q2, vec3_scale(w, sw)), vec3_add(qp, vec3_scale(w, 0.05f)));
    }
    // The triangle test allows margins of 0.1, so it can pass while no probe touches the sphere.
    if (!found) return false;
    // The caller gets the contact projected onto the path of the segment's centre, not the contact
    // itself.
    closest_point_on_line(p0, p1, contact, *out);
    return true;
}

// Separating-axis test of the path against the box grown by the radius on every side. The grown
// box keeps square corners, so near an edge or corner it can answer true slightly beyond the
// radius.
bool swept_sphere_box_hit(const SweptSphere& s, const Aabb& box) {
    const float st[3] = {s.sx, s.sy, s.sz};
    const float en[3] = {s.ex, s.ey, s.ez};
    const float lo[3] = {box.min_x, box.min_y, box.min_z};
    const float hi[3] = {box.max_x, box.max_y, box.max_z};
    float o[3], hh[3], d[3], a[3];
    for (int i = 0; i < 3; ++i) {
        const float gl = lo[i] - s.r, gh = hi[i] + s.r;
        // Offsets and extents are all kept doubled, which saves halving them. For a box side 0..2,
        // radius 1 and a path from 5 to 7: o = 12 - 2 = 10, hh = 4, a = 2, and 10 > 6 separates
        // them.
        o[i] = (st[i] + en[i]) - gl - gh;
        hh[i] = gh - gl;
        d[i] = en[i] - st[i];
        a[i] = std::fabs(d[i]);
    }
    for (int i = 0; i < 3; ++i)
        if (std::fabs(o[i]) > hh[i] + a[i]) return false;
    // The remaining axes are the cross products of the path with x, y and z; they catch diagonal
    // paths that pass a box edge.
    if (std::fabs(o[1] * d[2] - o[2] * d[1]) > hh[1] * a[2] + hh[2] * a[1]) return false;
    if (std::fabs(o[2] * d[0] - o[0] * d[2]) > hh[2] * a[0] + hh[0] * a[2]) return false;
    if (std::fabs(o[0] * d[1] - o[1] * d[0]) > hh[0] * a[1] + hh[1] * a[0]) return false;
    return true;
}
