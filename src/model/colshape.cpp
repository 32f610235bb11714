// Per-shape geometry of the dynamic collision world: segments, sphere touches, sphere
// pushes, sphere contacts and swept boxes against each shape kind, in world space (each
// shape placed by its body's matrix).
#include <algorithm>
#include <cmath>

#include "base/geom.h"
#include "model/robcol.h"
#include "model/colworld_internal.h"

namespace {

// Answers collision queries for one shape at a time by switching on its kind, after placing its
// local data in the world with the body's matrix. Line and box queries record a hit in the
// ColWorld, with point, normal and, for meshes, an id; touch tests give only yes or no, and pushes
// add to a caller's offset. Quads and spheres are solved here with the helpers below, while mesh
// and model shapes are handed to the field and robot collision code. A kind without a case in a
// query gives false.
constexpr float kEps = 1e-5f;

Vec3 pt(const Mat4& m, const float* d) {
    Vec3 o;
    mat_transform_point(m, {d[0], d[1], d[2]}, o);
    return o;
}

Vec3 dir(const Mat4& m, const float* d) {
    Vec3 o;
    mat_transform_dir(m, {d[0], d[1], d[2]}, o);
    return o;
}

Vec3 unit(Vec3 v) {
    vec3_normalize(v);
    return v;
}

// Edge inside test of a point in the quad's plane, no tolerance.
bool quad_inside(const WorldQuad& q, const Vec3& p) {
    // The corners must run counter-clockwise seen from the side n points to; the reverse winding
    // would reject inner points. For a unit square with n = +z, the point (2, 0.5) gives -1
    // against the edge from (1, 0) to (1, 1) and is outside. A point on an edge gives 0 and counts
    // as inside.
    for (int i = 0; i < 4; ++i) {
        const Vec3 e = vec3_sub(q.c[(i + 1) & 3], q.c[i]);
        if (vec3_dot(vec3_cross(e, vec3_sub(p, q.c[i])), q.n) < 0.0f) return false;
    }
    return true;
}

// Nearest edge point within r of p (edge parameter clamped to [0, 1]).
bool quad_edge_near(const WorldQuad& q, const Vec3& p, float r, Vec3& k) {
    bool found = false;
    // The limit starts at r squared and shrinks with each nearer edge, so a distance of exactly r
    // still counts. When no edge is close enough, k is left as it was.
    float best = r * r;
    for (int i = 0; i < 4; ++i) {
        Vec3 c;
        closest_point_on_segment(q.c[i], q.c[(i + 1) & 3], p, c);
        const float d2 = point_dist_sq(&c, &p);
        if (d2 <= best) {
            best = d2;
            k = c;
            found = true;
        }
    }
    return found;
}

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Called once a shape has accepted the hit, so a rejected shape leaves the previous hit point and
// normal in place. The normal may be passed at any length.
void set_hit(ColWorld& w, const Vec3& p, const Vec3& n) {
    w.hit_point = p;
    w.hit_normal = unit(n);
}

// Distance from point c to the box (centre m, half extents h).
float box_dist(const Vec3& c, const Vec3& m, const Vec3& h, Vec3* closest) {
    // Each axis is clamped on its own: c = (3, 0, 0) against a box of half extent 1 at the origin
    // gives (1, 0, 0) and distance 2. A centre inside the box gives distance 0 and itself as the
    // closest point. Half extents must not be negative, since std::clamp needs its bounds in
    // order.
    const float cc[3] = {c.x, c.y, c.z}, mm[3] = {m.x, m.y, m.z}, hh[3] = {h.x, h.y, h.z};
    float q[3], d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        q[k] = std::clamp(cc[k], mm[k] - hh[k], mm[k] + hh[k]);
        d2 += (cc[k] - q[k]) * (cc[k] - q[k]);
    }
    if (closest) *closest = {q[0], q[1], q[2]};
    return std::sqrt(d2);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return vec3_add(a, vec3_scale(vec3_sub(b, a), t)); }

// Earliest t in [0, 1] at which the moving box comes within r of c. The distance is convex
// in t, so a ternary search finds its minimum and a bisection the first touching time.
bool box_sphere_sweep(const ColBoxSweep& bx, const Vec3& c, float r, float& t_out, Vec3& contact) {
    auto dist = [&](float t) {
        return box_dist(c, lerp(bx.start_centre, bx.end_centre, t), lerp(bx.start_half, bx.end_half, t), nullptr);
    };
    float lo = 0.0f, hi = 1.0f;
    // A box already touching at the start skips the search and reports time 0.
    if (dist(0.0f) > r) {
        float a = 0.0f, b = 1.0f;
        for (int i = 0; i < 60; ++i) {
            const float m1 = a + (b - a) / 3.0f, m2 = b - (b - a) / 3.0f;
            // Each round drops a third of the interval; on a tie the later third goes.
            if (dist(m1) <= dist(m2)) b = m2; else a = m1;
        }
        const float tmin = (a + b) * 0.5f;
        // Even the closest approach stays outside r, so the sweep misses.
        if (dist(tmin) > r) return false;
        lo = 0.0f;
        hi = tmin;
        // lo is kept apart and hi touching, and convexity allows only one crossing between them.
        // Returning hi gives a time that does touch. With r = 1 at x = 5 and a box of half extent
        // 1 moving from x = 0 to 10, this settles at t = 0.3.
        for (int i = 0; i < 40; ++i) {
            const float m = (lo + hi) * 0.5f;
            if (dist(m) <= r) hi = m; else lo = m;
        }
    } else {
        hi = 0.0f;
    }
    t_out = hi;
    box_dist(c, lerp(bx.start_centre, bx.end_centre, hi), lerp(bx.start_half, bx.end_half, hi), &contact);
    return true;
}

// Earliest t at which the moving box meets the quad: separating axes, each giving an interval
// of t (the box's projection moves linearly), intersected.
bool box_quad_sweep(const ColBoxSweep& bx, const WorldQuad& q, float& t_out) {
    // Room for the three box axes, the quad normal and nine cross products of box axes with quad
    // edges.
    Vec3 axes[13];
    int n = 0;
    const Vec3 ex[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& e : ex) axes[n++] = e;
    axes[n++] = q.n;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = vec3_cross(ex[i], vec3_sub(q.c[(k + 1) & 3], q.c[k]));
            // An edge parallel to a box axis gives a near-zero product, which cannot separate
            // anything and is left out.
            if (vec3_dot(a, a) > 1e-12f) axes[n++] = a;
        }
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = axes[i];
        float qmin = INFINITY, qmax = -INFINITY;
        for (const Vec3& c : q.c) {
            const float p = vec3_dot(a, c);
            qmin = std::min(qmin, p);
            qmax = std::max(qmax, p);
        }
        // Box projection: centre c(t) = c0 + t dc, radius r(t) = r0 + t dr.
        const float c0 = vec3_dot(a, bx.start_centre), dc = vec3_dot(a, bx.end_centre) - c0;
        // Half the box's width as projected on a. The axes need not be unit length: every
        // projection scales alike, so the times stay the same.
        auto rad = [&](const Vec3& h) { return std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z; };
        const float r0 = rad(bx.start_half), dr = rad(bx.end_half) - r0;
        // c - r <= qmax  and  c + r >= qmin
        const float lin[2][2] = {{dc - dr, qmax - (c0 - r0)}, {-(dc + dr), (c0 + r0) - qmin}};
        // Example on the x axis: a box of half extent 1 moving from 0 to 10 and a quad in the
        // plane x = 5. The pairs are {10, 6} and {-10, -4}, so t <= 0.6 and t >= 0.4, and the
        // first meeting is at 0.4.
        for (const auto& l : lin) {  // l[0] * t <= l[1]
            // With no relative motion on this side the condition holds for the whole sweep or for
            // none of it.
            if (std::fabs(l[0]) < 1e-12f) {
                if (l[1] < 0.0f) return false;
            } else if (l[0] > 0.0f) {
                t1 = std::min(t1, l[1] / l[0]);
            } else {
                // Dividing by a negative factor turns the inequality round, so this bounds t from
                // below.
                t0 = std::max(t0, l[1] / l[0]);
            }
        }
        // The box must overlap the quad on all axes at the same time, so an empty interval settles
        // it as a miss.
        if (t0 > t1) return false;
    }
    t_out = t0;
    return true;
}

}  // namespace

// The shape data holds four corners in 0..11, the normal in 12..14 and the height band in 16. The
// normal must be unit length after the transform, because dot(n, p) - d is compared directly with
// radii as a distance.
WorldQuad cshape_quad(const ColBody& b, const ColShape& s) {
    WorldQuad q;
    for (int k = 0; k < 4; ++k) q.c[k] = pt(b.matrix, s.data + 3 * k);
    q.n = dir(b.matrix, s.data + 12);
    q.d = vec3_dot(q.n, q.c[0]);
    q.band = s.data[16];
    return q;
}

// The radius is taken as stored; the body's matrix moves the centre but does not scale the sphere.
Sphere cshape_sphere(const ColBody& b, const ColShape& s) {
    const Vec3 c = pt(b.matrix, s.data);
    return {c.x, c.y, c.z, s.data[3]};
}

// On a hit, end is pulled back to the hit point, so passing the same end on to another shape looks
// only at the part of the line still open. On a miss, end keeps its value.
bool cshape_line(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& a, Vec3& end) {
    switch (s.kind) {
    case COL_SPHERE:
    case COL_CAP: {
        const Sphere sp = cshape_sphere(b, s);
        Vec3 p;
        // A swept sphere of radius 0 is the plain segment from a to end.
        const SweptSphere seg = {a.x, a.y, a.z, 0.0f, end.x, end.y, end.z};
        if (s.kind == COL_SPHERE) {
            if (!sphere_hit_point(seg, sp, &p)) return false;
        } else {
            // A cap is a sphere limited to directions around an axis: data 4..6 hold the axis and
            // 7 the limit, which cshape_box_sweep compares with a cosine.
            const Vec3 axis = dir(b.matrix, s.data + 4);
            if (!sphere_hit_facing(seg, sp, &p, axis, s.data[7])) return false;
        }
        set_hit(w, p, vec3_sub(p, {sp.x, sp.y, sp.z}));
        end = p;
        return true;
    }
    case COL_OUTER_SPHERE: {
        const Sphere sp = cshape_sphere(b, s);
        const SweptSphere seg = {a.x, a.y, a.z, 0.0f, end.x, end.y, end.z};
        Vec3 p;
        if (!segment_sphere_hit_point(sp, seg, &p)) return false;
        set_hit(w, p, vec3_sub(p, {sp.x, sp.y, sp.z}));
        end = p;
        return true;
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        const float sa = vec3_dot(q.n, a) - q.d, sb = vec3_dot(q.n, end) - q.d;
        // One-sided: the line must start on or in front of the plane and end strictly behind it.
        // Lines from behind pass through, unlike in cshape_line_any.
        if (!(sb < 0.0f && sa >= 0.0f)) return false;
        const Vec3 d = vec3_sub(end, a);
        const float g = vec3_dot(q.n, d);
        if (!(std::fabs(g) >= kEps)) return false;
        // With sa = 2 and sb = -1, g is -3 and the crossing lies two thirds of the way along d.
        const Vec3 x = vec3_add(a, vec3_scale(d, -sa / g));
        if (!quad_inside(q, x)) return false;
        set_hit(w, x, q.n);
        end = x;
        return true;
    }
    case COL_MESH: {
        Vec3 out;
        // The end is passed before the start here, as in cshape_box_sweep;
        // fldcol_body_segment_test is given them the other way round.
        if (!s.handle || !fldcol_body_segment(out, w.fq, s.handle, end, a)) return false;
        Vec3 n = {0, 1, 0};
        fldcol_hit_normal(n, w.fq);
        set_hit(w, out, n);
        // Among the shape kinds only a mesh writes hit_id here, so it says nothing about a hit on
        // another kind.
        w.hit_id = fldcol_query_hit_id(w.fq);
        end = out;
        return true;
    }
    case COL_MODEL: {
        Vec3 p, n;
        // The call gets a copy, so end changes only once the result is accepted. A point that is
        // not finite counts as a miss.
        Vec3 e = end;
        if (!s.model || !rob_col_segment(s.model, s.tag.b, a, e, p, n) || !finite3(p)) return false;
        set_hit(w, p, n);
        end = p;
        return true;
    }
    default:
        return false;
    }
}

bool cshape_line_any(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& a, const Vec3& e) {
    const SweptSphere seg = {a.x, a.y, a.z, 0.0f, e.x, e.y, e.z};
    switch (s.kind) {
    case COL_SPHERE:
        return sphere_hit(seg, cshape_sphere(b, s));
    case COL_CAP:
    case COL_OUTER_SPHERE: {
        Vec3 end = e;
        // cshape_line writes its hit into the world it is given; the copy takes those writes, so
        // this yes-or-no query leaves w's hit alone.
        ColWorld scratch = w;
        return cshape_line(scratch, b, s, a, end);
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        const float sa = vec3_dot(q.n, a) - q.d, sb = vec3_dot(q.n, e) - q.d;
        // Two-sided: a crossing in either direction counts, and a line wholly on one side does
        // not.
        if ((sa >= 0.0f) == (sb >= 0.0f)) return false;
        const Vec3 d = vec3_sub(e, a);
        const float g = vec3_dot(q.n, d);
        if (!(std::fabs(g) >= kEps)) return false;
        return quad_inside(q, vec3_add(a, vec3_scale(d, -sa / g)));
    }
    case COL_MESH:
        return s.handle && fldcol_body_segment_test(w.fq, s.handle, a, e);
    case COL_MODEL:
        return s.model && rob_col_segment_any(s.model, a, e);
    default:
        return false;
    }
}

bool cshape_touch(const ColBody& b, const ColShape& s, const Vec3& p, float r) {
    switch (s.kind) {
    case COL_SPHERE: {
        const Sphere sp = cshape_sphere(b, s);
        const Vec3 c = {sp.x, sp.y, sp.z};
        // Comparing squares avoids the root; spheres that just touch count.
        return (r + sp.r) * (r + sp.r) >= point_dist_sq(&p, &c);
    }
    case COL_RECT: {
        const WorldQuad q = cshape_quad(b, s);
        // The next step divides by n.y, so an upright rectangle, which has no single height at x
        // and z, is refused first.
        if (!(std::fabs(q.n.y) >= kEps)) return false;
        // The point of the plane straight above or below p. With n = (0, 1, 0) and d = 2 its
        // height is 2 wherever p stands.
        const Vec3 at = {p.x, (q.d - q.n.x * p.x - q.n.z * p.z) / q.n.y, p.z};
        // The band limits how far p may be from the surface in height; zero or less switches that
        // limit off.
        if (q.band > 0.0f && std::fabs(p.y - at.y) > q.band) return false;
        Vec3 k;
        return quad_inside(q, at) || quad_edge_near(q, p, r, k);
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        const float sv = vec3_dot(q.n, p) - q.d;
        if (!(std::fabs(sv) <= r)) return false;
        Vec3 k;
        // Stepping back by sv along n drops p onto the plane. If that foot is outside the quad, an
        // edge within r of p still counts.
        return quad_inside(q, vec3_sub(p, vec3_scale(q.n, sv))) || quad_edge_near(q, p, r, k);
    }
    default:
        return false;
    }
}

// The push is added to o, so several shapes can build up one correction while p itself stays put.
// True reports contact and does not promise that o changed.
bool cshape_push(const ColBody& b, const ColShape& s, const Vec3& p, float r, Vec3& o) {
    switch (s.kind) {
    case COL_SPHERE: {
        const Sphere sp = cshape_sphere(b, s);
        const Vec3 c = {sp.x, sp.y, sp.z};
        const Vec3 d = vec3_sub(p, c);
        const float dist2 = vec3_dot(d, d);
        if (!((r + sp.r) * (r + sp.r) >= dist2)) return false;
        const float dist = std::sqrt(dist2);
        // The depth of overlap: radii 1 and 2 with centres 2.5 apart give 0.5, applied away from
        // the shape's centre. Coincident centres have no direction, so nothing is added although
        // the result is true.
        const float e = r + sp.r - dist;
        if (!(e > 0.0f)) return false;
        o = vec3_add(o, vec3_scale(dist > 0.0f ? vec3_scale(d, 1.0f / dist) : d, e));
        return true;
    }
    case COL_CYLINDER: {
        const Vec3 c = pt(b.matrix, s.data);
        const float rad = s.data[3];
        // The cylinder starts at the height of its centre and has no top; a point below that
        // height is not pushed.
        if (!(c.y <= p.y)) return false;
        const float dx = p.x - c.x, dz = p.z - c.z;
        const float h = std::sqrt(dx * dx + dz * dz);
        if (s.flags & COL_CYL_WALL) {
            // As a wall the cylinder holds the sphere inside: with radius 10 and r = 1, an h of
            // 9.5 is 0.5 too far out and is moved back towards the axis. h must be above 0 because
            // the direction is divided by it.
            const float excess = h - (rad - r);
            if (!(excess > 0.0f) || !(h > 0.0f)) return false;
            o.x -= dx / h * excess;
            o.z -= dz / h * excess;
            return true;
        }
        // Both spheres are put at the same height, so the overlap test depends only on the
        // horizontal distance.
        const Sphere a = {p.x, c.y, p.z, r}, cyl = {c.x, c.y, c.z, rad};
        if (!sphere_overlap(&a, &cyl) || !(h > 0.0f)) return false;
        const float move = r + rad - h;
        o.x += dx / h * move;
        o.z += dz / h * move;
        return true;
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        const float sv = vec3_dot(q.n, p) - q.d;
        if (!(std::fabs(sv) <= r)) return false;
        Vec3 k = vec3_sub(p, vec3_scale(q.n, sv));
        if (!quad_inside(q, k) && !quad_edge_near(q, p, r, k)) {
            bool corner = false;
            for (const Vec3& c : q.c)
                if (point_dist_sq(&c, &p) <= r * r) {
                    k = c;
                    corner = true;
                    break;
                }
            if (!corner) return false;
        }
        const Vec3 w = vec3_sub(p, k);
        const float h = std::sqrt(vec3_dot(w, w));
        if (!(h < r)) return false;
        // v points from the nearest quad point to p and is as long as the missing distance r - h.
        // With p exactly on the quad it is zero, and nothing is added.
        const Vec3 v = h > 0.0f ? vec3_scale(w, (r - h) / h) : vec3_scale(w, r - h);
        const Vec3 vh = {v.x, 0.0f, v.z};
        const float lv = std::sqrt(vec3_dot(v, v)), lh = std::sqrt(vh.x * vh.x + vh.z * vh.z);
        if (lv > 0.0f) {
            const float c = lh / lv;  // cosine of the angle between v and its horizontal part
            // 0.5235988 radians is 30 degrees, a cosine of about 0.866. A push steeper than that,
            // as from a floor or gentle slope, gives only its horizontal part: length 0.5 at
            // cosine 0.6 adds 0.3. o.y stays unchanged in both branches.
            if (c < std::cos(0.5235988f)) {
                o = vec3_add(o, vh);
            } else if (c >= kEps) {
                // On steeper walls the push is turned level and lengthened so that it still gains
                // r - h along v: 0.5 at cosine 0.9 becomes about 0.556.
                o.x += vh.x / lh * (r - h) / c;
                o.z += vh.z / lh * (r - h) / c;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool cshape_contact(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& p, float r) {
    if (s.kind != COL_SPHERE) return false;
    const Sphere sp = cshape_sphere(b, s);
    // Start and end are the same point, so the sweep test becomes a test of the sphere at rest.
    const SweptSphere at = {p.x, p.y, p.z, r, p.x, p.y, p.z};
    if (!sphere_hit(at, sp)) return false;
    w.hit_point = p;
    // This normal runs from p towards the shape, with last_extra taken off the shape's centre
    // first; cshape_line's sphere normals run outwards instead. The hit point is p, not a point on
    // the surface.
    Vec3 n = vec3_sub(vec3_sub({sp.x, sp.y, sp.z}, b.last_extra), p);
    vec3_normalize(n);
    w.hit_normal = n;
    return true;
}

bool cshape_box_sweep(ColWorld& w, const ColBody& b, const ColShape& s, const ColBoxSweep& bx, float& t) {
    switch (s.kind) {
    case COL_SPHERE:
    case COL_CAP:
    case COL_OUTER_SPHERE: {
        const Sphere sp = cshape_sphere(b, s);
        const Vec3 c = {sp.x, sp.y, sp.z};
        if (s.kind == COL_OUTER_SPHERE) {
            const Vec3 pts[3] = {bx.start_centre, vec3_sub(bx.start_centre, bx.start_half),
                                 vec3_add(bx.start_centre, bx.start_half)};
            // No hit is given when the start box's centre, or its minimum or maximum corner, is
            // already inside the sphere.
            for (const Vec3& q : pts)
                if (point_dist_sq(&q, &c) < sp.r * sp.r) return false;
        }
        Vec3 contact;
        if (!box_sphere_sweep(bx, c, sp.r, t, contact)) return false;
        if (s.kind == COL_CAP) {
            const Vec3 axis = dir(b.matrix, s.data + 4);
            // The cap is judged by the contact of the whole sphere's sweep. t has been written by
            // now, so callers may read it only when the result is true.
            if (!(vec3_dot(unit(vec3_sub(contact, c)), axis) > s.data[7])) return false;
        }
        set_hit(w, contact, vec3_sub(contact, c));
        w.sweep_point = contact;
        return true;
    }
    case COL_QUAD: {
        const WorldQuad q = cshape_quad(b, s);
        if (!box_quad_sweep(bx, q, t)) return false;
        // The contact: the quad point nearest the box centre at that time.
        const Vec3 m = lerp(bx.start_centre, bx.end_centre, t);
        Vec3 k = vec3_sub(m, vec3_scale(q.n, vec3_dot(q.n, m) - q.d));
        if (!quad_inside(q, k)) quad_edge_near(q, k, INFINITY, k);
        set_hit(w, k, q.n);
        w.sweep_point = k;
        return true;
    }
    case COL_MESH: {
        Vec3 out;
        // A mesh is met by the path of the box centre alone; the half extents play no part.
        if (!s.handle || !fldcol_body_segment(out, w.fq, s.handle, bx.end_centre, bx.start_centre)) return false;
        Vec3 n = {0, 1, 0};
        fldcol_hit_normal(n, w.fq);
        set_hit(w, out, n);
        w.hit_id = fldcol_query_hit_id(w.fq);
        const Vec3 d = vec3_sub(bx.end_centre, bx.start_centre);
        const float l = vec3_dot(d, d);
        // The time is the hit's position projected on the centre's path: a hit at x = 4 on a path
        // from 0 to 10 gives 40 / 100 = 0.4. A box that does not move gets 0 and avoids the
        // division.
        t = l > 0.0f ? std::clamp(vec3_dot(vec3_sub(out, bx.start_centre), d) / l, 0.0f, 1.0f) : 0.0f;
        return true;
    }
    case COL_MODEL: {
        Vec3 p, n;
        if (!s.model || !rob_col_box_sweep(s.model, bx, p, n) || !finite3(p)) return false;
        set_hit(w, p, n);
        const Vec3 d = vec3_sub(bx.end_centre, bx.start_centre);
        const float l = vec3_dot(d, d);
        // Worked out as for a mesh; the clamp keeps t within the sweep when the contact lies
        // beyond either end of the centre's path.
        t = l > 0.0f ? std::clamp(vec3_dot(vec3_sub(p, bx.start_centre), d) / l, 0.0f, 1.0f) : 0.0f;
        return true;
    }
    default:
        return false;
    }
}
