// Cost of the per-frame math: matrix multiply, point transform, the sine/cosine
// polynomial and the geometric queries, each against a plain reference loop measured in
// the same run. Prints the ratio ours / reference per pair at the end.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/geom.h"
#include "base/mat.h"
#include "base/rand.h"

namespace {

// Inputs per pass; a benchmark that reports iterations times N items gives a cost per single
// operation.
constexpr int N = 1024;

// A draw of 0 gives lo and one of 32767 gives hi; for -2 to 2, a draw of 16384 lands just above 0.
float rnd(float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; }
// Braces evaluate left to right, so x, y and z take their draws in that order and the data stay
// repeatable.
Vec3 rnd_vec(float r) { return {rnd(-r, r), rnd(-r, r), rnd(-r, r)}; }

// Both sides of a pair read these same arrays, and entry i of one array is used with entry i of
// another. The seed and the order of the draws fix the contents: a draw added in the middle
// changes all the data after it, and with it the share of hits the queries see.
struct Data {
    std::vector<Mat4> a, b, out;
    std::vector<Vec3> p, q;
    std::vector<float> angles;
    std::vector<SweptSphere> sweeps;
    std::vector<Sphere> spheres;
    std::vector<Aabb> boxes;
    struct Tri {
        Vec3 v[3];
        Vec3 n;
    };
    std::vector<Tri> tris;
    Data() {
        game_srand(1234);
        a.resize(N);
        b.resize(N);
        out.resize(N);
        for (int i = 0; i < N; ++i) {
            for (float& v : a[i].m) v = rnd(-2, 2);
            for (float& v : b[i].m) v = rnd(-2, 2);
            p.push_back(rnd_vec(10));
            q.push_back(rnd_vec(10));
            angles.push_back(rnd(-20, 20));
            const Vec3 s = rnd_vec(10), e = rnd_vec(10);
            sweeps.push_back({s.x, s.y, s.z, rnd(0, 1), e.x, e.y, e.z});
            const Vec3 c = rnd_vec(8);
            spheres.push_back({c.x, c.y, c.z, rnd(0.5f, 3)});
            // The extents are at least 0.5, so each minimum stays below its maximum, which the
            // slab test relies on.
            const Vec3 lo = rnd_vec(8), ext = {rnd(0.5f, 4), rnd(0.5f, 4), rnd(0.5f, 4)};
            boxes.push_back({lo.x, lo.y, lo.z, lo.x + ext.x, lo.y + ext.y, lo.z + ext.z});
        }
        // A second loop, because triangle i also takes the next entry of p. The remainder wraps
        // the last one: triangle 1023 uses p[0].
        for (int i = 0; i < N; ++i) {
            Tri t = {{p[i], q[i], p[(i + 1) % N]}, {}};
            // The same normal the hit test derives when given none.
            t.n = vec3_cross(vec3_sub(t.v[1], t.v[0]), vec3_sub(t.v[0], t.v[2]));
            vec3_normalize(t.n);
            tris.push_back(t);
        }
    }
};

const Data& data() {
    static const Data d;
    return d;
}

// ---- references: the textbook scalar forms ----

__attribute__((noinline)) void ref_mat_mul(const Mat4& a, const Mat4& b, Mat4& out) {
    // Built in a local and copied at the end, so out may be the same matrix as a or b.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Row i of a against column j of b, stored by rows: for i = 1, j = 2 this sums
            // a.m[4..7] times b.m[2], b.m[6], b.m[10] and b.m[14] into r.m[6].
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    out = r;
}

// Ours is a call into the library: so is the reference, the three rows of the matrix
// against the point with w = 1, stored through the result as ours does (which must allow
// the result to be the point itself).
__attribute__((noinline)) void ref_transform_point(const Mat4& m, const Vec3& p, Vec3& out) {
    // The translation sits in elements 3, 7 and 11; the fourth row is not read and there is no
    // divide by w.
    const float* r = m.m;
    out.x = r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3];
    out.y = r[4] * p.x + r[5] * p.y + r[6] * p.z + r[7];
    out.z = r[8] * p.x + r[9] * p.y + r[10] * p.z + r[11];
}

// Swept sphere against sphere: distance from the centre to the segment.
__attribute__((noinline)) bool ref_sphere_hit(const SweptSphere& s, const Sphere& t) {
    const Vec3 a = {s.sx, s.sy, s.sz}, b = {s.ex, s.ey, s.ez}, c = {t.x, t.y, t.z};
    const Vec3 ab = vec3_sub(b, a);
    // The floor on the divisor covers a sweep that goes nowhere: ab is zero, u becomes 0 and the
    // start point alone is tested.
    float u = vec3_dot(vec3_sub(c, a), ab) / std::fmax(vec3_dot(ab, ab), 1e-12f);
    // Keeps the nearest point on the segment. For a sweep from x = 0 to 10 and a centre at x = 12,
    // u is 1.2 and becomes 1, so the distance is taken from the end point, 2 away.
    u = std::fmin(1.0f, std::fmax(0.0f, u));
    const Vec3 d = vec3_sub(c, vec3_add(a, vec3_scale(ab, u)));
    const float r = s.r + t.r;
    // Squared on both sides to spare a square root; spheres that just touch do not count as a hit.
    return vec3_dot(d, d) < r * r;
}

// Segment against a box grown by the radius: the slab method.
__attribute__((noinline)) bool ref_sweep_box(const SweptSphere& s, const Aabb& b) {
    const float st[3] = {s.sx, s.sy, s.sz}, en[3] = {s.ex, s.ey, s.ez};
    // The grown box keeps square corners, so it reaches further there than a rounded one: with r =
    // 1 a point off a corner by (1, 1, 1), about 1.73 away, still counts.
    const float lo[3] = {b.min_x - s.r, b.min_y - s.r, b.min_z - s.r};
    const float hi[3] = {b.max_x + s.r, b.max_y + s.r, b.max_z + s.r};
    // The part of the segment inside every slab looked at so far, starting as the whole of it;
    // each axis can only narrow it.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = en[i] - st[i];
        // The segment runs along this slab, so dividing by d is avoided. Its coordinate hardly
        // changes, and the start alone decides whether it is inside.
        if (std::fabs(d) < 1e-12f) {
            if (st[i] < lo[i] || st[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - st[i]) / d, tb = (hi[i] - st[i]) / d;
        // Moving towards lower coordinates meets the high face first. From 5 to -5 through a slab
        // of -1 to 1, ta is 0.6 and tb 0.4, and the swap gives 0.4 to 0.6.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
        // The axes share no common stretch of the segment. Equal ends pass, so grazing the grown
        // box is a hit.
        if (t0 > t1) return false;
    }
    return true;
}

// Closest point on a triangle (Voronoi regions), then a distance test.
__attribute__((noinline)) bool ref_sphere_triangle(const Vec3 tri[3], const Sphere& s) {
    const Vec3 p = {s.x, s.y, s.z};
    const Vec3 &a = tri[0], &b = tri[1], &c = tri[2];
    const Vec3 ab = vec3_sub(b, a), ac = vec3_sub(c, a), ap = vec3_sub(p, a);
    Vec3 q;
    // The six products measure the point along the edges ab and ac, as seen from a (d1, d2), b
    // (d3, d4) and c (d5, d6). They suffice to tell which corner, edge or face is nearest.
    const float d1 = vec3_dot(ab, ap), d2 = vec3_dot(ac, ap);
    const Vec3 bp = vec3_sub(p, b), cp = vec3_sub(p, c);
    const float d3 = vec3_dot(ab, bp), d4 = vec3_dot(ac, bp), d5 = vec3_dot(ab, cp), d6 = vec3_dot(ac, cp);
    // Unscaled weights of a, b and c for the point's projection on the plane; one that is zero or
    // negative puts the projection on or beyond the edge opposite that corner.
    const float va = d3 * d6 - d5 * d4, vb = d5 * d2 - d1 * d6, vc = d1 * d4 - d3 * d2;
    // The first matching region wins. With a = (0,0,0), b = (1,0,0), c = (0,1,0), the point
    // (0.5,-1,0) fails both corner tests at a and b, then has vc = -1, d1 = 0.5 and d3 = -0.5, so
    // q is the middle of ab.
    if (d1 <= 0 && d2 <= 0) q = a;
    else if (d3 >= 0 && d4 <= d3) q = b;
    else if (vc <= 0 && d1 >= 0 && d3 <= 0) q = vec3_add(a, vec3_scale(ab, d1 / (d1 - d3)));
    else if (d6 >= 0 && d5 <= d6) q = c;
    else if (vb <= 0 && d2 >= 0 && d6 <= 0) q = vec3_add(a, vec3_scale(ac, d2 / (d2 - d6)));
    else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        q = vec3_add(b, vec3_scale(vec3_sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    else {
        // The projection falls inside the face. On the same triangle the point (0.25,0.25,1) has
        // weights 0.5, 0.25 and 0.25, which sum to 1, so q is (0.25,0.25,0) and the distance 1.
        const float den = 1.0f / (va + vb + vc);
        q = vec3_add(a, vec3_add(vec3_scale(ab, vb * den), vec3_scale(ac, vc * den)));
    }
    const Vec3 d = vec3_sub(p, q);
    return vec3_dot(d, d) < s.r * s.r;
}

// Segment against a capped-off cylinder side: the quadratic in the plane across the axis.
__attribute__((noinline)) bool ref_segment_cylinder(const Vec3& p, const Vec3& q, const Vec3& s, const Vec3& v, float r, Vec3& out) {
    // The axis runs from p to q; the segment starts at s and v is its whole displacement, so t
    // runs from 0 to 1 along it.
    const Vec3 d = vec3_sub(q, p), m = vec3_sub(s, p);
    // The squared axis length divides below, so p and q must differ.
    const float dd = vec3_dot(d, d);
    // Taking away the parts along the axis leaves a circle problem in the plane across it: find t
    // where mp + t * vp has length r.
    const Vec3 mp = vec3_sub(m, vec3_scale(d, vec3_dot(m, d) / dd));
    const Vec3 vp = vec3_sub(v, vec3_scale(d, vec3_dot(v, d) / dd));
    // b is half the usual linear coefficient, which is why the discriminant has no factor 4 and
    // the root no factor 2.
    const float a = vec3_dot(vp, vp), b = vec3_dot(mp, vp), c = vec3_dot(mp, mp) - r * r;
    const float disc = b * b - a * c;
    // A segment parallel to the axis never crosses the side, and its a would be a zero divisor; a
    // negative discriminant means the line passes clear.
    if (a < 1e-12f || disc < 0.0f) return false;
    // The smaller root is the way in. With mp = (-3,0), vp = (6,0) and r = 1, a = 36, b = -18 and
    // c = 8, so t = (18 - 6) / 36 = 1/3, at -1. A start inside the circle gives a negative t and
    // no hit.
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f || t > 1.0f) return false;
    // Not divided by the axis length, so it is 0 at p and dd at q. Outside that range the point
    // lies beyond an end; the caps themselves are not tested, and out is left unwritten on a miss.
    const float along = vec3_dot(vec3_add(m, vec3_scale(v, t)), d);
    if (along < 0.0f || along > dd) return false;
    out = vec3_add(s, vec3_scale(v, t));
    return true;
}

// ---- the pairs ----

void mat_mul_ours(benchmark::State& st) {
    const Data& d = data();
    std::vector<Mat4> out(N);
    for (auto _ : st) {
        for (int i = 0; i < N; ++i) mat_mul(d.a[i], d.b[i], out[i]);
        // Handing out the pointer and clobbering memory makes the compiler treat the results as
        // read; otherwise it could drop the stores, and the loop with them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
void mat_mul_ref(benchmark::State& st) {
    const Data& d = data();
    std::vector<Mat4> out(N);
    for (auto _ : st) {
        for (int i = 0; i < N; ++i) ref_mat_mul(d.a[i], d.b[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}

void transform_point_ours(benchmark::State& st) {
    const Data& d = data();
    std::vector<Vec3> out(N);
    for (auto _ : st) {
        for (int i = 0; i < N; ++i) mat_transform_point(d.a[i], d.p[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
void transform_point_ref(benchmark::State& st) {
    const Data& d = data();
    std::vector<Vec3> out(N);
    for (auto _ : st) {
        for (int i = 0; i < N; ++i) ref_transform_point(d.a[i], d.p[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}

void sincos_ours(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        float acc = 0.0f;
        for (int i = 0; i < N; ++i) {
            float sc[2];
            math_sincos(d.angles[i], sc);
            // Both outputs go into one sum that is kept after the loop, so neither half of the
            // work can be discarded; the reference pays for the same additions.
            acc += sc[0] + sc[1];
        }
        benchmark::DoNotOptimize(acc);
    }
    st.SetItemsProcessed(st.iterations() * N);
}
void sincos_ref(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        float acc = 0.0f;
        for (int i = 0; i < N; ++i) acc += std::sin(d.angles[i]) + std::cos(d.angles[i]);
        benchmark::DoNotOptimize(acc);
    }
    st.SetItemsProcessed(st.iterations() * N);
}

// The same over 65,536 angles: the 1,024 above repeat so often that a branch predictor
// learns their folds (and libm's), which callers posing a battle's bones never see.
const std::vector<float>& many_angles() {
    // Filled once, on the first call, which each caller makes before its timed loop.
    static const std::vector<float> a = [] {
        std::vector<float> v(65536);
        uint32_t s = 99;
        for (float& x : v) {
            s = s * 1664525u + 1013904223u;
            // The top 24 bits are a count a float holds exactly; divided by 2 to the 24th they
            // give 0 up to just under 1, so x runs from -20 to just under 20.
            x = -20.0f + 40.0f * float(s >> 8) / 16777216.0f;
        }
        return v;
    }();
    return a;
}
void sincos_many_ours(benchmark::State& st) {
    const std::vector<float>& a = many_angles();
    for (auto _ : st) {
        float acc = 0.0f;
        for (float x : a) {
            float sc[2];
            math_sincos(x, sc);
            acc += sc[0] + sc[1];
        }
        benchmark::DoNotOptimize(acc);
    }
    st.SetItemsProcessed(st.iterations() * int64_t(a.size()));
}
void sincos_many_ref(benchmark::State& st) {
    const std::vector<float>& a = many_angles();
    for (auto _ : st) {
        float acc = 0.0f;
        for (float x : a) acc += std::sin(x) + std::cos(x);
        benchmark::DoNotOptimize(acc);
    }
    st.SetItemsProcessed(st.iterations() * int64_t(a.size()));
}

// The function under test is a template argument, so both sides run the very same loop and the
// call target is known at compile time.
template <bool (*Fn)(const SweptSphere&, const Sphere&)>
void sweep_sphere(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        int hits = 0;
        // Each hit adds 1; keeping the total keeps the calls alive.
        for (int i = 0; i < N; ++i) hits += Fn(d.sweeps[i], d.spheres[i]);
        benchmark::DoNotOptimize(hits);
    }
    st.SetItemsProcessed(st.iterations() * N);
}

template <bool (*Fn)(const SweptSphere&, const Aabb&)>
void sweep_box(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        int hits = 0;
        for (int i = 0; i < N; ++i) hits += Fn(d.sweeps[i], d.boxes[i]);
        benchmark::DoNotOptimize(hits);
    }
    st.SetItemsProcessed(st.iterations() * N);
}

// The collision meshes keep each triangle's unit normal, and the hit test takes it; the
// textbook test needs none. "computed_normal" is ours deriving it per call.
bool ours_triangle(const Vec3 tri[3], const Vec3* n, const Sphere& s) { return sphere_triangle_hit(tri, n, s, 0.0f, 0.0f); }
// The normal is accepted only to fit the signature sphere_tri expects; the null passed on is what
// makes the hit test derive its own.
bool ours_triangle_computed_normal(const Vec3 tri[3], const Vec3*, const Sphere& s) {
    return sphere_triangle_hit(tri, nullptr, s, 0.0f, 0.0f);
}
bool ref_triangle(const Vec3 tri[3], const Vec3*, const Sphere& s) { return ref_sphere_triangle(tri, s); }

template <bool (*Fn)(const Vec3*, const Vec3*, const Sphere&)>
void sphere_tri(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        int hits = 0;
        for (int i = 0; i < N; ++i) hits += Fn(d.tris[i].v, &d.tris[i].n, d.spheres[i]);
        benchmark::DoNotOptimize(hits);
    }
    st.SetItemsProcessed(st.iterations() * N);
}

template <bool (*Fn)(const Vec3&, const Vec3&, const Vec3&, const Vec3&, float, Vec3&)>
void cylinder(benchmark::State& st) {
    const Data& d = data();
    for (auto _ : st) {
        int hits = 0;
        for (int i = 0; i < N; ++i) {
            // A miss may leave this unset, so it is not read here; only the hit count is kept.
            Vec3 out;
            const SweptSphere& s = d.sweeps[i];
            // The query takes a start and a displacement, while the sweep stores two end points.
            // The sweep's own radius is unused: the cylinder's comes from the sphere at the same
            // index.
            const Vec3 v = {s.ex - s.sx, s.ey - s.sy, s.ez - s.sz};
            hits += Fn(d.p[i], d.q[i], {s.sx, s.sy, s.sz}, v, d.spheres[i].r, out);
        }
        benchmark::DoNotOptimize(hits);
    }
    st.SetItemsProcessed(st.iterations() * N);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("mat_mul/ours", mat_mul_ours);
    benchmark::RegisterBenchmark("mat_mul/ref", mat_mul_ref);
    benchmark::RegisterBenchmark("transform_point/ours", transform_point_ours);
    benchmark::RegisterBenchmark("transform_point/ref", transform_point_ref);
    benchmark::RegisterBenchmark("sincos/ours", sincos_ours);
    benchmark::RegisterBenchmark("sincos/ref", sincos_ref);
    benchmark::RegisterBenchmark("sincos_64k/ours", sincos_many_ours);
    benchmark::RegisterBenchmark("sincos_64k/ref", sincos_many_ref);
    benchmark::RegisterBenchmark("sphere_hit/ours", sweep_sphere<sphere_hit>);
    benchmark::RegisterBenchmark("sphere_hit/ref", sweep_sphere<ref_sphere_hit>);
    benchmark::RegisterBenchmark("sphere_box/ours", sweep_box<swept_sphere_box_hit>);
    benchmark::RegisterBenchmark("sphere_box/ref", sweep_box<ref_sweep_box>);
    benchmark::RegisterBenchmark("sphere_triangle/ours", sphere_tri<ours_triangle>);
    benchmark::RegisterBenchmark("sphere_triangle/ref", sphere_tri<ref_triangle>);
    benchmark::RegisterBenchmark("sphere_triangle_computed_normal/ours", sphere_tri<ours_triangle_computed_normal>);
    benchmark::RegisterBenchmark("segment_cylinder/ours", cylinder<segment_cylinder_hit>);
    benchmark::RegisterBenchmark("segment_cylinder/ref", cylinder<ref_segment_cylinder>);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios need finished results, so this follows the run; each prefix must have both an ours
    // and a ref benchmark registered above.
    for (const char* pair : {"mat_mul", "transform_point", "sincos", "sincos_64k", "sphere_hit", "sphere_box", "sphere_triangle",
                             "segment_cylinder"})
        reporter.ratio(std::string(pair) + "/ours", std::string(pair) + "/ref");
    // This variant has no reference of its own and is set against the plain triangle one, which
    // runs over the same triangles and spheres.
    reporter.ratio("sphere_triangle_computed_normal/ours", "sphere_triangle/ref");
    benchmark::Shutdown();
    return 0;
}
