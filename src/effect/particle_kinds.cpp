// Particle kinds: the kind table, curves, the sine table, the size, colour and frame
// evaluation, and the vertex builders of the quad, strip and point kinds. Each kind's
// geometry is one routine; the format only decides where its attributes are stored.
#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "base/quat.h"
#include "base/rand.h"
#include "effect/locator.h"
#include "effect/particle_internal.h"

// Turns one particle at a time into vertices or a model matrix. The evaluation functions fill the
// shared particle_eval with size, colour and frame pointers; a builder picked from
// particle_kind_table by kind and format then reads them, along with the position and angles held
// there. Quad kinds describe a Quad that write_quad stores, while strip kinds emit vertex pairs
// directly, and three of them keep the previous position in particle_eval. Strip builders
// therefore need an instance's particles in list order. Angles go through the sine table, so
// particle_sincos_init must run before the first build.
ParticleEvalState particle_eval;
float particle_sincos_table[256][2];

namespace {
constexpr float kEps = 0.00001f;
ParticleEvalState& E = particle_eval;

// Vector helpers on float[3].
struct V3 {
    float x, y, z;
};
V3 v(const float* a) { return {a[0], a[1], a[2]}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float len(V3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of dividing by zero. The builders rely on this:
// parallel vectors give a zero side, so the quad or strip collapses to zero width instead of
// filling with NaN.
V3 norm(V3 a) {
    const float l = len(a);
    return l != 0.f ? a * (1.0f / l) : a;
}
const Mat4& M(const EmitterInstance& in) { return *in.matrix; }
// Matrices are stored row by row with the translation in elements 3, 7 and 11. mrot leaves these
// out, so it suits directions and mpoint suits positions.
V3 mpoint(const Mat4& m, V3 p) {
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3], m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
            m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}
V3 mrot(const Mat4& m, V3 p) {
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z, m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z,
            m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z};
}
// Angles snap to 256 steps of about 1.4 degrees each, so a slow spin advances in small jumps.
void tsc(float angle, float& s, float& c) {
    const int i = particle_sincos_index(angle);
    s = particle_sincos_table[i][0];
    c = particle_sincos_table[i][1];
}
// Returns exactly 0 for a negligible shift, so callers can test against 0 and skip the offset.
float anchor(const EmitterInstance& in) {
    const float a = in.record->anchor_shift;
    return std::fabs(a) >= kEps ? a : 0.0f;
}

// Float offsets of each format's attributes (-1: absent).
struct Layout {
    int stride, uv0, uv1, normal, tangent;
};
// Indexed by format number, with offsets in floats. Position takes 0 to 2 and colour 3 to 6 in
// every format. Row 6 adds two coordinate pairs at 7 and 9, a normal at 11 and a tangent at 14,
// which makes 17.
constexpr Layout kLayout[7] = {{7, -1, -1, -1, -1}, {7, -1, -1, -1, -1}, {8, -1, -1, -1, -1}, {9, 7, -1, -1, -1},
                               {11, 7, 9, -1, -1},  {12, 7, -1, 9, -1},  {17, 7, 9, 11, 14}};

// The colour comes from E.C and not from an argument, so a builder that fades alpha must change
// E.C before calling. Attributes the format lacks are skipped.
template <int F>
void put(float* o, V3 pos, const float uv0[2], const float uv1[2], V3 n, V3 t) {
    constexpr Layout L = kLayout[F];
    o[0] = pos.x, o[1] = pos.y, o[2] = pos.z;
    std::memcpy(o + 3, E.C, 16);
    if (L.uv0 >= 0) o[L.uv0] = uv0[0], o[L.uv0 + 1] = uv0[1];
    if (L.uv1 >= 0) o[L.uv1] = uv1[0], o[L.uv1 + 1] = uv1[1];
    if (L.normal >= 0) o[L.normal] = n.x, o[L.normal + 1] = n.y, o[L.normal + 2] = n.z;
    if (L.tangent >= 0) o[L.tangent] = t.x, o[L.tangent + 1] = t.y, o[L.tangent + 2] = t.z;
}

const float kNoFrame[8] = {0, 0, 0, 0, 0, 0, 0, 0};
// A missing frame reads as zero coordinates, so the builders need no null test. A frame is eight
// floats: u and v for corners 0 to 3.
const float* frame(int layer) { return E.frame[layer] ? E.frame[layer] : kNoFrame; }

// One quad: corners, normal, tangent and the format-4 second coordinates.
struct Quad {
    // Corners run left top, left bottom, right bottom, right top. The frame coordinates and kSign
    // follow the same order, so the helpers below must keep it.
    V3 c[4];
    V3 n{0, 0, 0}, t{0, 0, 0};
    bool k_rule = false;  // format 4: from the unit side and up directions, else the fixed values
    V3 rp{0, 0, 0}, up{0, 0, 0};
};
// R and U are half extents measured from the centre. In the next two helpers R is still a half
// width, but H is the full height, because corners 1 and 2 lie on B itself.
void centred(Quad& q, V3 B, V3 R, V3 U) { q.c[0] = B - R + U, q.c[1] = B - R - U, q.c[2] = B + R - U, q.c[3] = B + R + U; }
void from_base(Quad& q, V3 B, V3 R, V3 H) { q.c[0] = B - R + H, q.c[1] = B - R, q.c[2] = B + R, q.c[3] = B + R + H; }
void backward(Quad& q, V3 B, V3 R, V3 H) { q.c[0] = B - R - H, q.c[1] = B - R, q.c[2] = B + R, q.c[3] = B + R - H; }

template <int F>
void write_quad(const Quad& q, float* out) {
    static constexpr float kFixed[4][2] = {{1800, -1800}, {1800, 1800}, {-1800, 1800}, {-1800, -1800}};
    static constexpr float kSign[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    constexpr float k = -1272.790771484375f;
    const float* f0 = frame(0);
    const float* f1 = frame(1);
    for (int i = 0; i < 4; ++i) {
        // Layer 1 serves format 6. Format 4 overwrites it below, and put drops it for formats
        // without a second pair.
        float uv1[2] = {f1[2 * i], f1[2 * i + 1]};
        if (F == 4) {
            if (q.k_rule) {
                // With rp = (1,0,0) and up = (0,1,0), corner 0 sums to (-1,1), which k turns into
                // about (1272.8, -1272.8): the same signs as the first row of kFixed.
                const V3 w = (q.rp * kSign[i][0] + q.up * kSign[i][1]) * k;
                uv1[0] = w.x, uv1[1] = w.y;
            } else {
                uv1[0] = kFixed[i][0], uv1[1] = kFixed[i][1];
            }
        }
        put<F>(out + i * kLayout[F].stride, q.c[i], f0 + 2 * i, uv1, q.n, q.t);
    }
}

V3 P() { return v(E.P); }

// Ignores the emitter's matrix for orientation: the quad lies in the xy plane of the view. Angle 0
// gives the side (1,0,0) and up (0,1,0).
void g_screen(const EmitterInstance&, const Particle&, Quad& q) {
    float s, c;
    tsc(E.A[0], s, c);
    const V3 rp{c, s, 0}, up{-s, c, 0};
    centred(q, P(), rp * (E.S[0] * 0.5f), up * (E.S[1] * 0.5f));
    q.n = {0, 0, 1}, q.t = rp, q.k_rule = true, q.rp = rp, q.up = up;
}

void g_flat(const EmitterInstance& in, const Particle&, Quad& q) {
    float s, c;
    tsc(E.A[0], s, c);
    const Mat4& m = M(in);
    // These matrix columns are the emitter's own x and z axes after the transform, and the quad
    // lies in their plane. At angle 0 rp is -X and up is Z, whose cross product is the emitter's y
    // axis for a pure rotation.
    const V3 X{m.m[0], m.m[4], m.m[8]}, Z{m.m[2], m.m[6], m.m[10]};
    const V3 rp = -(X * c + Z * s), up = Z * c - X * s;
    centred(q, P(), rp * (E.S[0] * 0.5f), up * (E.S[1] * 0.5f));
    q.n = cross(rp, up), q.t = rp;
}

void g_upright(const EmitterInstance& in, const Particle&, Quad& q) {
    const Mat4& m = M(in);
    const V3 Y{m.m[1], m.m[5], m.m[9]};
    const float a = anchor(in);
    const V3 B = a != 0.f ? P() + Y * (E.S[1] * a) : P();
    // The height uses just the y component of Y, so the quad stays upright on screen and shortens
    // as the view tilts: height 2 with Y.y = 0.5 rises by 1.
    from_base(q, B, V3{E.S[0] * 0.5f, 0, 0}, V3{0, E.S[1] * Y.y, 0});
    q.n = {0, -Y.z, Y.y}, q.t = {1, 0, 0};
}

void g_streak(const EmitterInstance& in, const Particle& p, Quad& q) {
    // A newborn particle has no earlier position to stretch from. Its corners collapse onto one
    // point, which covers no area but still fills the four vertices.
    if (std::fabs(p.age) < kEps) {
        for (V3& c : q.c) c = {0, 0, 0};
        return;
    }
    // Q is the position one step back, found by taking E.V off before the transform. D spans from
    // there to P, so S[1] = 1 ends the quad at P and 2 overshoots by the same distance again.
    const V3 Q = mpoint(M(in), v(E.local) - v(E.V));
    const V3 D = P() - Q;
    // Perpendicular to both the line of sight and the motion, so the quad turns its face to the
    // viewer. Motion straight along the line of sight leaves zero width.
    const V3 W = norm(cross(P(), D));
    from_base(q, Q, W * (E.S[0] * 0.5f), D * E.S[1]);
    q.n = norm(P()), q.t = W;
}

void g_axial(const EmitterInstance& in, const Particle& p, Quad& q) {
    const V3 Ap = mrot(M(in), v(p.dir));
    const V3 W = norm(cross(P(), Ap));
    const V3 H = Ap * E.S[1];
    const float a = anchor(in);
    from_base(q, a != 0.f ? P() + H * a : P(), W * (E.S[0] * 0.5f), H);
    q.n = norm(P()), q.t = W, q.k_rule = true, q.rp = W, q.up = Ap;
}

void g_oriented(const EmitterInstance& in, const Particle&, Quad& q) {
    float sx, cx, sy, cy, sz, cz;
    tsc(E.A[0], sx, cx);
    tsc(E.A[1], sy, cy);
    tsc(E.A[2], sz, cz);
    // Side and up are the first two columns of a rotation that rolls about z, then tilts about x,
    // then turns about y. Zero angles give (1,0,0) and (0,1,0).
    const V3 r{sz * sy * sx + cz * cy, sz * cx, sz * cy * sx - cz * sy};
    const V3 u{cz * sy * sx - sz * cy, cz * cx, cz * cy * sx + sz * sy};
    const V3 rp = mrot(M(in), r), up = mrot(M(in), u);
    centred(q, P(), rp * (E.S[0] * 0.5f), up * (E.S[1] * 0.5f));
    q.n = cross(rp, up), q.t = rp;
}

void g_stretched(const EmitterInstance& in, const Particle&, Quad& q) {
    const V3 Ev = norm(-P());
    const V3 Vv = mrot(M(in), v(E.V) * E.inv_step);
    const float L = len(Vv);
    const V3 D = L >= kEps ? Vv * (1.0f / L) : Vv;
    const V3 T9 = norm(cross(Ev, D));
    const V3 Ep = norm(cross(Ev, T9));
    const float c = dot(Ev, D);
    // Sine of the angle between the motion and the line of sight. fmax protects the root when
    // rounding lifts c above 1.
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
    float pitch = 0, yaw = 0;
    if (!(std::fabs(D.x) < kEps && std::fabs(D.y) < kEps && std::fabs(D.z) < kEps)) {
        pitch = math_atan2(D.y, std::sqrt(D.x * D.x + D.z * D.z));
        yaw = math_atan2(-D.x, -D.z);
    }
    const float a = E.S[0] * 0.5f;
    // Half length: the speed capped at S[1], foreshortened by s, but no less than the half width.
    // With S = {1, 4}, a speed of 10 seen from the side gives 0.5 * 4 = 2; as the motion turns
    // toward the eye it falls to 0.5.
    const float ln = 0.5f * std::fmax(E.S[0], (L >= E.S[1] ? E.S[1] : L) * s);
    float ys, yc, ps, pc;
    tsc(yaw, ys, yc);
    tsc(pitch, ps, pc);
    // G stretches by ln along D and by a across it: turn to the direction, scale, turn back. The
    // last two rotations must undo the first two in reverse order, or the quad would stay turned.
    Mat4 G;
    mat_identity(G);
    mat_rot_y_sc(G, ys, yc);
    mat_rot_x_sc(G, ps, pc);
    mat_scale(G, a, a, ln);
    mat_rot_x_sc(G, -ps, pc);
    mat_rot_y_sc(G, -ys, yc);
    const V3 U = mrot(G, Ep), R = mrot(G, T9);
    const float an = anchor(in);
    // No normal or tangent is set, because the kind table offers this geometry for formats 1 and
    // 3, which store neither.
    centred(q, an != 0.f ? P() + U * an : P(), R, U);
}

void g_disc(const EmitterInstance& in, const Particle&, Quad& q) {
    const V3 d1 = v(in.dir), d2 = v(in.dir2);
    V3 K0;
    // K0 has to be perpendicular to d1. The general choice {-d1.z, 0, d1.x} vanishes when d1
    // points up the y axis, so that case takes a vector in the yz plane.
    if (in.record->flags & RF_SIDE_FROM_DIR2) K0 = cross(d1, d2);
    else if (std::fabs(d1.y - 1.0f) < kEps) K0 = {0, d1.z, -d1.y};
    else K0 = {-d1.z, 0, d1.x};
    K0 = norm(K0);
    float s, c;
    tsc(E.A[0] * 0.5f, s, c);
    // Turns K0 about d1 by a quaternion with vector part qv and scalar part c, hence the halved
    // angle above. For d1 = (0,1,0) and a quarter turn, K0 = (0,0,-1) becomes K = (-1,0,0). d1
    // must have length 1.
    const V3 qv = d1 * s;
    const float rw = c + dot(qv, K0);
    const V3 r = K0 * c - qv + cross(qv, K0);
    const V3 K = r * c + qv * rw + cross(qv, r);
    const V3 rp = mrot(M(in), K), D1 = mrot(M(in), d1);
    const V3 up = norm(cross(rp, D1));
    centred(q, P(), rp * (E.S[0] * 0.5f), up * (E.S[1] * 0.5f));
    q.n = norm(D1), q.t = rp, q.k_rule = true, q.rp = rp, q.up = up;
}

// The streak toward the spawn position shared by kinds 12 and 14: unit direction and height.
void toward_spawn(const EmitterInstance& in, const Particle& p, V3& Ap, float& h) {
    const V3 O = mpoint(M(in), v(p.spawn));
    Ap = P() - O;
    const float L = len(Ap);
    if (L >= kEps) Ap = Ap * (1.0f / L);
    // S[1] = 0 means the full distance to the spawn position; otherwise S[1] is an upper limit. At
    // a distance of 5, values of 0, 3 and 8 give 5, 3 and 5.
    h = std::fabs(E.S[1]) < kEps ? L : (L >= E.S[1] ? E.S[1] : L);
}

void g_origin_streak(const EmitterInstance& in, const Particle& p, Quad& q) {
    V3 Ap;
    float h;
    toward_spawn(in, p, Ap, h);
    const V3 W = norm(cross(P(), Ap));
    const V3 H = Ap * h;
    const float a = anchor(in);
    backward(q, a != 0.f ? P() + H * a : P(), W * (E.S[0] * 0.5f), H);
    q.n = norm(P()), q.t = W, q.k_rule = true, q.rp = W, q.up = Ap;
}

void g_origin_sheet(const EmitterInstance& in, const Particle& p, Quad& q) {
    V3 Ap;
    float h;
    toward_spawn(in, p, Ap, h);
    // instance_create stores the caller's target vector in accel for this kind, and here it sets
    // the side. It is not halved, so a unit vector gives a sheet 2 * S[0] wide.
    const V3 R = mrot(M(in), v(in.accel) * E.S[0]);
    const V3 H = Ap * h;
    const float a = anchor(in);
    backward(q, a != 0.f ? P() + H * a : P(), R, H);
    q.n = norm(cross(R, Ap)), q.t = R, q.k_rule = true, q.rp = norm(R), q.up = Ap;
}

using QuadGeom = void (*)(const EmitterInstance&, const Particle&, Quad&);
// One function per geometry and format, so the kind table can hold plain function pointers.
template <QuadGeom G, int F>
void quad_builder(const EmitterInstance& in, const Particle& p, float* out) {
    Quad q;
    G(in, p, q);
    write_quad<F>(q, out);
}

// Strip kinds. Texture v along the strip from the emission distance.
float strip_v(const EmitterInstance& in, float distance, const float* f) {
    // A zero divisor is replaced by a factor of 1. With 10 travelled and a particle emitted at 5,
    // t is 0.5 and v lies halfway between corners 3 and 1.
    const float inv = std::fabs(in.travelled_prev) < kEps ? 1.0f : 1.0f / in.travelled_prev;
    const float t = distance * inv;
    return f[7] + (f[3] - f[7]) * t;  // vT (corner 3) toward vB (corner 1)
}

// Writes one cross-section of a strip: u comes from corners 0 and 2 of the frame, and both
// vertices share v. uv1a and uv1b reach format 4, while format 6 replaces them with layer 1 and
// v1.
template <int F>
void pair(float* out, V3 a, V3 b, float v0, float v1, const float uv1a[2], const float uv1b[2], V3 n, V3 t) {
    const float* f0 = frame(0);
    const float ua[2] = {f0[0], v0}, ub[2] = {f0[4], v0};
    float ia[2] = {uv1a[0], uv1a[1]}, ib[2] = {uv1b[0], uv1b[1]};
    if (F == 6) {
        const float* f1 = frame(1);
        ia[0] = f1[0], ia[1] = v1, ib[0] = f1[4], ib[1] = v1;
    }
    put<F>(out, a, ua, ia, n, t);
    put<F>(out + kLayout[F].stride, b, ub, ib, n, t);
}

template <int F>
void b_ribbon(const EmitterInstance& in, const Particle& p, float* out) {
    ParticleSystem& s = particle_sys();
    const Particle* pred = p.prev >= 0 ? &s.particles[p.prev] : nullptr;
    // The stored position counts just when this particle's own predecessor left it; otherwise it
    // belongs to another strip, and the emission direction stands in. D must be taken before the
    // next lines overwrite the store.
    V3 D = (pred && E.strip_prev_particle == pred) ? norm(v(E.strip_prev) - P()) : mrot(M(in), v(p.dir));
    std::memcpy(E.strip_prev, E.P, sizeof E.strip_prev);
    E.strip_prev_particle = &p;
    const V3 Ev = norm(P());
    if (in.record->flags & RF_END_ON_FADE) {
        // Fades a ribbon seen end on. With D at 30 degrees to the line of sight the root is 0.5,
        // so alpha drops to a quarter; side on it is still halved.
        const float c = dot(Ev, D);
        E.C[3] = E.C[3] * std::sqrt(std::fmax(0.0f, 1.0f - c * c)) * 0.5f;
    }
    const V3 W = norm(cross(D, Ev));
    const float vv = strip_v(in, p.emitted_at, frame(0));
    const float v1 = strip_v(in, p.emitted_at, frame(1));
    const float a4[2] = {1800, -1800}, b4[2] = {1800, 1800};
    pair<F>(out, P() - W * (E.S[0] * 0.5f), P() + W * (E.S[0] * 0.5f), vv, v1, a4, b4, Ev, W);
}

template <int F>
void b_trail(const EmitterInstance& in, const Particle& p, float* out) {
    // The first particle has no direction, so c and W are zero: alpha is unchanged and both
    // vertices meet, starting the strip in a tip.
    const V3 D = p.prev >= 0 ? norm(P() - v(E.strip_prev)) : V3{0, 0, 0};
    std::memcpy(E.strip_prev, E.P, sizeof E.strip_prev);
    const V3 Ev = norm(P());
    const float c = dot(Ev, D);
    E.C[3] = E.C[3] * (1.0f - c * c);
    const V3 W = norm(cross(D, Ev));
    const float vv = strip_v(in, p.emitted_at, frame(0));
    const float a4[2] = {-1800 * W.y, -1800 * W.x}, b4[2] = {1800 * W.y, 1800 * W.x};
    pair<F>(out, P() - W * (E.S[0] * 0.5f), P() + W * (E.S[0] * 0.5f), vv, vv, a4, b4, Ev, W);
}

template <int F>
void b_depth(const EmitterInstance& in, const Particle& p, float* out) {
    // Counts this particle too, so the first one sees 1. The counter must start from 0 for each
    // strip, or the texture fraction below is wrong.
    E.strip_counter += 1;
    V3 Pp = P();
    const V3 Ev = norm(Pp);
    const V3 Q = mpoint(M(in), v(in.origin));
    if (std::fabs(Ev.z) >= kEps) {
        // Slides the point along its line of sight until its z equals Q.z + 1, which keeps its
        // place on screen. A ray with almost no z component would need a huge step and is left
        // alone.
        Pp = Pp + Ev * ((Q.z - Pp.z + 1.0f) / Ev.z);
        E.P[0] = Pp.x, E.P[1] = Pp.y, E.P[2] = Pp.z;
    }
    const V3 D = v(p.dir);
    const float c = dot(D, Ev);
    E.C[3] = E.C[3] * (1.0f - c * c);
    const V3 W = norm(cross(D, Ev));
    // Width follows depth and replaces the size from the curve: z = -50 adds half of size_delta, z
    // = -100 adds the whole.
    E.S[0] = p.size_start[0] + p.size_delta[0] * (-0.01f * Pp.z);
    const float* f0 = frame(0);
    // Spreads v by order and not by distance: five particles get 0, 0.25, 0.5, 0.75 and 1. A lone
    // particle would divide by zero and gets 0.
    const float f = in.particle_count > 1 ? float(E.strip_counter - 1) / float(in.particle_count - 1) : 0.0f;
    const float vv = f0[7] + (f0[3] - f0[7]) * f;
    const float a4[2] = {-1800 * W.y, -1800 * W.x}, b4[2] = {1800 * W.y, 1800 * W.x};
    pair<F>(out, Pp - W * (E.S[0] * 0.5f), Pp + W * (E.S[0] * 0.5f), vv, vv, a4, b4, Ev, W);
}

template <int F>
void b_spline(const EmitterInstance& in, const Particle& p, float* out) {
    ParticleSystem& s = particle_sys();
    const Mat4& m = M(in);
    // The strip's two edges are separate curves. Edge b takes p.dir as a second point, hence
    // mpoint and not mrot.
    const V3 a1 = P(), b1 = mpoint(m, v(p.dir));
    const bool has_pred = p.prev >= 0;
    const V3 a0 = has_pred ? v(E.strip_prev) : a1, b0 = has_pred ? v(E.strip_prev2) : b1;
    // Missing successors repeat the nearest known point. Existing ones are transformed here
    // because their own build comes later, while the predecessor's points were left behind by the
    // previous call.
    V3 a2 = a1, b2 = b1, a3 = a1, b3 = b1;
    float d1 = p.emitted_at, d0 = has_pred ? s.particles[p.prev].emitted_at : d1, d2 = d1, d3 = d1;
    if (p.next >= 0) {
        const Particle& n1 = s.particles[p.next];
        a2 = a3 = mpoint(m, v(n1.spawn));
        b2 = b3 = mpoint(m, v(n1.dir));
        d2 = d3 = n1.emitted_at;
        if (n1.next >= 0) {
            const Particle& n2 = s.particles[n1.next];
            a3 = mpoint(m, v(n2.spawn));
            b3 = mpoint(m, v(n2.dir));
            d3 = n2.emitted_at;
        }
    }
    // Cubic B-spline weights at t = 0, 0.25, 0.5 and 0.75, matching w0 to w3 below. At t = 0 the
    // particle's own point counts two thirds and each neighbour one sixth, so the curve smooths
    // the points instead of passing through them.
    static constexpr float kW[4][4] = {{1.0f / 6, 2.0f / 3, 1.0f / 6, 0},
                                       {0.0703125f, 0.6119792f, 0.3151042f, 0.0026041667f},
                                       {0.0208333f, 0.4791667f, 0.4791667f, 0.0208333f},
                                       {0.0026041667f, 0.3151042f, 0.6119792f, 0.0703125f}};
    V3 ua{0, 0, 0}, ub{0, 0, 0};
    if (has_pred) {
        ua = norm(a1 - v(E.strip_prev)) * -1800.0f;
        ub = norm(b1 - v(E.strip_prev2)) * -1800.0f;
    }
    const float i4a[2] = {ua.x, ua.y}, i4b[2] = {ub.x, ub.y};
    // Four pairs make the eight vertices given in the kind table. t stops at 0.75 because the next
    // particle's first pair supplies the end of the segment.
    for (int k = 0; k < 4; ++k) {
        const float t = 0.25f * float(k);
        const float w0 = (1 - t) * (1 - t) * (1 - t) * 0.16666667f;
        const float w1 = (3 * t * t * t - 6 * t * t + 4) * 0.16666667f;
        const float w2 = (-3 * t * t * t + 3 * t * t + 3 * t + 1) * 0.16666667f;
        const float w3 = t * t * t * 0.16666667f;
        const V3 va = a0 * w0 + a1 * w1 + a2 * w2 + a3 * w3;
        const V3 vb = b0 * w0 + b1 * w1 + b2 * w2 + b3 * w3;
        const float d = d0 * kW[k][0] + d1 * kW[k][1] + d2 * kW[k][2] + d3 * kW[k][3];
        const float vv = strip_v(in, d, frame(0));
        pair<F>(out + 2 * k * kLayout[F].stride, va, vb, vv, vv, i4a, i4b, V3{0, 0, 0}, V3{0, 0, 0});
    }
    // Saved last, because the code above still needs the predecessor's points.
    std::memcpy(E.strip_prev, E.P, sizeof E.strip_prev);
    E.strip_prev2[0] = b1.x, E.strip_prev2[1] = b1.y, E.strip_prev2[2] = b1.z;
}

template <int F>
void b_point(const EmitterInstance&, const Particle&, float* out) {
    const float zero[2] = {0, 0};
    float uv0[2] = {E.S[0], 0};
    std::memset(out, 0, sizeof(float) * size_t(kLayout[F].stride));
    // A point has no texture corners, so format 3 carries the size in u.
    put<F>(out, P(), F == 3 ? uv0 : zero, zero, V3{0, 0, 0}, V3{0, 0, 0});
    if (F == 3) out[8] = 0;  // v carries nothing
}

// Model placement.
void rot_yaw_pitch(Mat4& m, const float d[3]) {
    float y[2], p[2];
    dir_to_yaw_pitch_sc(d, y, p);
    mat_rot_y_sc(m, y[0], y[1]);
    mat_rot_x_sc(m, p[0], p[1]);
}
// Scales the three axis columns and leaves the translation alone, so size acts along the model's
// own axes without moving it.
void scale_cols(Mat4& m) {
    for (int r = 0; r < 3; ++r) {
        m.m[4 * r] *= E.S[0];
        m.m[4 * r + 1] *= E.S[1];
        m.m[4 * r + 2] *= E.S[2];
    }
}
bool attached(const EmitterInstance& in) { return in.flags & PI_ATTACHED; }
const Mat4& world_of(const EmitterInstance& in) {
    return locator_get_world(int32_t(in.flags >> PI_LOCATOR_SHIFT), (in.record->flags & RF_POSITION_ONLY) ? 1 : 0);
}
// W = Lw(p) when attached, else p; d turned by Lw's rotation when attached.
void place(const EmitterInstance& in, const float dir[3], Mat4& out, float d[3]) {
    // The result starts from identity, so the locator affects position and direction here but its
    // rotation does not reach the model, as it does in m_default.
    V3 W = v(E.local);
    V3 dv = dir ? v(dir) : V3{0, 0, 0};
    if (attached(in)) {
        const Mat4& L = world_of(in);
        W = mpoint(L, W);
        dv = mrot(L, dv);
    }
    mat_identity(out);
    mat_translate(out, W.x, W.y, W.z);
    d[0] = dv.x, d[1] = dv.y, d[2] = dv.z;
}

void m_default(const EmitterInstance& in, const Particle&, Mat4& out) {
    out = attached(in) ? world_of(in) : locator_get_world(0, 0);
    mat_translate(out, E.local[0], E.local[1], E.local[2]);
    float s, c;
    tsc(E.A[2], s, c);
    mat_rot_z_sc(out, s, c);
    tsc(E.A[1], s, c);
    mat_rot_y_sc(out, s, c);
    tsc(E.A[0], s, c);
    mat_rot_x_sc(out, s, c);
    scale_cols(out);
}

void m_face_camera(const EmitterInstance& in, const Particle&, Mat4& out) {
    float unused[3];
    place(in, nullptr, out, unused);
    const float* eye = particle_sys().snap.eye;
    // place has just written the world position into the translation column, so d runs from the
    // model to the eye.
    const float d[3] = {eye[0] - out.m[3], eye[1] - out.m[7], eye[2] - out.m[11]};
    rot_yaw_pitch(out, d);
    float s, c;
    tsc(E.A[0], s, c);
    mat_rot_z_sc(out, s, c);
    scale_cols(out);
}

void m_along_direction(const EmitterInstance& in, const Particle& p, Mat4& out) {
    float d[3];
    place(in, p.dir, out, d);
    rot_yaw_pitch(out, d);
    scale_cols(out);
}

void m_along_velocity(const EmitterInstance& in, const Particle&, Mat4& out) {
    float d[3];
    place(in, E.V, out, d);
    rot_yaw_pitch(out, d);
    scale_cols(out);
}

// Lines the model's y axis up with the direction first, then spins it about that axis by A[1].
void m_axis_up(const EmitterInstance& in, const Particle& p, Mat4& out) {
    float d[3];
    place(in, p.dir, out, d);
    float r[2], q[2];
    dir_to_roll_pitch_sc(d, r, q);
    mat_rot_z_sc(out, r[0], r[1]);
    mat_rot_x_sc(out, q[0], q[1]);
    float s, c;
    tsc(E.A[1], s, c);
    mat_rot_y_sc(out, s, c);
    scale_cols(out);
}

// Formats 0 and 2 have no builder. STRIP3_ROW leaves 5 and 6 empty as well, so a lookup can yield
// null.
#define QUAD_ROW(G) {nullptr, quad_builder<G, 1>, nullptr, quad_builder<G, 3>, quad_builder<G, 4>, quad_builder<G, 5>, quad_builder<G, 6>}
#define STRIP_ROW(B) {nullptr, B<1>, nullptr, B<3>, B<4>, B<5>, B<6>}
#define STRIP3_ROW(B) {nullptr, B<1>, nullptr, B<3>, B<4>, nullptr, nullptr}
}  // namespace

// The row number is the kind number in a record, so rows must not be reordered. In rows with
// builders the two counts match what is written per particle: 4 for a quad, 2 for a pair, 8 for
// the spline, 1 for a point.
const ParticleKindRow particle_kind_table[PARTICLE_KINDS] = {
    {{}, nullptr, 0, 2, -0.01f, 0.4f},
    {QUAD_ROW(g_screen), m_face_camera, 4, 4, -0.01f, 0.4f},
    {QUAD_ROW(g_flat), m_default, 4, 4, -0.01f, 0.4f},
    {QUAD_ROW(g_upright), m_default, 4, 4, -1.0f, -0.01f},
    {QUAD_ROW(g_streak), m_default, 4, 4, -0.01f, 0.4f},
    {QUAD_ROW(g_axial), m_along_direction, 4, 4, -1.0f, -0.01f},
    {STRIP_ROW(b_ribbon), m_default, 2, 2, -0.01f, 0.4f},
    {QUAD_ROW(g_oriented), m_default, 4, 4, -0.01f, 0.4f},
    {{nullptr, b_point<1>, nullptr, b_point<3>, nullptr, nullptr, b_point<6>}, m_default, 1, 1, -0.01f, 0.4f},
    {{nullptr, quad_builder<g_stretched, 1>, nullptr, quad_builder<g_stretched, 3>, nullptr, nullptr, nullptr},
     m_along_velocity, 4, 4, -0.01f, 0.4f},
    {STRIP3_ROW(b_spline), m_default, 8, 8, -0.01f, 0.4f},
    {QUAD_ROW(g_disc), m_axis_up, 4, 4, -0.01f, 0.4f},
    {QUAD_ROW(g_origin_streak), m_default, 4, 4, -0.01f, 0.4f},
    {STRIP3_ROW(b_trail), m_default, 2, 2, -0.01f, 0.4f},
    {QUAD_ROW(g_origin_sheet), m_default, 4, 4, -0.01f, 0.4f},
    {STRIP3_ROW(b_depth), m_default, 2, 2, -0.01f, 0.4f},
};

// In bytes: format 3 gives 9 * 4 = 36. Formats outside 1 to 6 give 0.
int particle_vertex_stride(int format) { return format >= 1 && format <= 6 ? kLayout[format].stride * 4 : 0; }

void particle_sincos_init() {
    for (int i = 0; i < 256; ++i) {
        const float f = float(i) * 0.00390625f;
        const float a = float(double(f) * 6.283185307179586);
        particle_sincos_table[i][0] = std::sin(a);
        particle_sincos_table[i][1] = std::cos(a);
    }
}

int particle_sincos_index(float angle) {
    // The factor is 256 / (2 pi). The remainder keeps the sign of x, hence the correction below:
    // -pi/2 gives -64, which becomes 192.
    const double x = double(angle) * 40.74366543152521;
    if (!(std::fabs(x) < 2147483647.0)) return 0;  // not finite or out of range: angle 0
    int r = int(x) % 256;
    if (r < 0) r += 256;
    return r;
}

float particle_curve(int index, float t) {
    auto sq = [](float x) { return x * x; };
    // Curve 0 holds the start value. 2 and 3 are a hump and its inverse about t = 0.5. 4 to 11
    // pair up powers 2, 4, 8 and 16: even numbers start slowly, odd ones end slowly.
    switch (index) {
        case 0: return 0.0f;
        case 1: return t;
        case 2: return 1.0f - sq(2 * t - 1);
        case 3: return sq(2 * t - 1);
        case 4: return sq(t);
        case 5: return 1.0f - sq(1 - t);
        case 6: return sq(sq(t));
        case 7: return 1.0f - sq(sq(1 - t));
        case 8: return sq(sq(sq(t)));
        case 9: return 1.0f - sq(sq(sq(1 - t)));
        case 10: return sq(sq(sq(sq(t))));
        case 11: return 1.0f - sq(sq(sq(sq(1 - t))));
        case 12: case 13: case 14: {
            // Peaks at t = 0.1 and falls to 0 at the end, so 0.05 and 0.55 both give 0.5. Curves
            // 13 and 14 narrow the peak by squaring once and twice.
            const float p = t - 0.1f < 0 ? 10.0f * t : 1.0f - (t - 0.1f) * 1.1111112f;
            return index == 12 ? p : index == 13 ? sq(p) : sq(sq(p));
        }
        case 15: case 16: case 17: {
            // The mirror image, with its peak at t = 0.9: 0.45 and 0.95 both give 0.5.
            const float q = t - 0.9f < 0 ? 1.1111112f * t : 1.0f - (t - 0.9f) * 9.999998f;
            return index == 15 ? q : index == 16 ? sq(q) : sq(sq(q));
        }
        default: return 0.0f;  // refused at load
    }
}

void particle_eval_size(const EmitterInstance& in, const Particle& p, float t) {
    const float c = particle_curve(in.record->size_curve, t);
    for (int k = 0; k < 3; ++k) E.S[k] = p.size_start[k] + p.size_delta[k] * c;
}

void particle_eval_colour(const EmitterInstance& in, const Particle& p, float t) {
    const float c = particle_curve(in.record->colour_curve, t);
    const float a = particle_curve(in.record->alpha_curve, t);
    for (int k = 0; k < 4; ++k) {
        const float f = k == 3 ? a : c;
        const float x = float(p.colour_delta[k]) * f + float(p.colour_start[k]);
        // A huge or non-finite value becomes 0, since its conversion to int would be undefined.
        // The next line keeps the low 16 bits as a signed number and scales them so that 8160
        // becomes 1.0.
        const int32_t i = std::fabs(x) < 2147483647.0f ? int32_t(x) : 0;
        E.C[k] = float(int16_t(uint16_t(uint32_t(i) & 0xFFFF))) * 0.00012254903f;
    }
}

void particle_eval_frames(Particle& p, const EmitterInstance& in, float t) {
    const ParticleFrames& f = *in.frames;
    const uint32_t rf = in.record->flags;
    float phase = t;
    if (f.count[0] <= 1) {
        E.frame[0] = f.frames[0] ? f.frames[0][0] : nullptr;
    } else {
        // A new phase is drawn only after an update, so repeated evaluation of the same state can
        // keep its frame. The 0.99 holds the phase below 1: with 4 frames the product stays under
        // 4.
        if ((rf & RF_REROLL) && particle_sys().updated_since_draw) p.phase = float(game_rand()) * (1.0f / 32767.0f) * 0.99f;
        if (rf & (RF_REROLL | RF_RANDOM_PHASE)) phase = p.phase;
        int n = int(float(f.count[0]) * phase);
        if (n >= f.count[0]) n = f.count[0] - 1;
        E.frame[0] = f.frames[0][n < 0 ? 0 : n];
    }
    if (f.count[1] <= 1) {
        E.frame[1] = f.frames[1] ? f.frames[1][0] : nullptr;
    } else {
        // Layer 1 shares the phase chosen for layer 0, so the two stay in step. If layer 0 has a
        // single frame, the random phase is passed over and t drives layer 1.
        int n = int(float(f.count[1]) * phase);
        if (n >= f.count[1]) n = f.count[1] - 1;
        E.frame[1] = f.frames[1][n < 0 ? 0 : n];
    }
}

// Gives {sine, cosine} pairs without trigonometric calls. A vertical direction has no yaw and
// keeps angle 0: (0,1,0) gives yaw {0,1} and pitch {1,0}.
void dir_to_yaw_pitch_sc(const float d[3], float yaw[2], float pitch[2]) {
    const float h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    yaw[0] = 0, yaw[1] = 1, pitch[0] = 0, pitch[1] = 1;
    if (h >= kEps) yaw[0] = -d[0] / h, yaw[1] = -d[2] / h;
    const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (l2 >= kEps) {
        const float l = std::sqrt(l2);
        pitch[0] = d[1] / l, pitch[1] = h / l;
    }
}

// Here +y is the rest direction: (0,1,0) needs no turn and (1,0,0) gives roll {-1,0}. A direction
// along z keeps roll 0 and is reached by pitch.
void dir_to_roll_pitch_sc(const float d[3], float roll[2], float pitch[2]) {
    const float h = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    roll[0] = 0, roll[1] = 1, pitch[0] = 0, pitch[1] = 1;
    if (h >= kEps) roll[0] = -d[0] / h, roll[1] = d[1] / h;
    const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (l2 >= kEps) {
        const float l = std::sqrt(l2);
        pitch[0] = d[2] / l, pitch[1] = h / l;
    }
}
