// Matrices and vectors. Rows are handled four floats at a time (GCC/clang vector
// extension, plain IEEE lane arithmetic, so results equal the scalar formulas bit for
// bit under -ffp-contract=off).
#include "base/mat.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

typedef float v4 __attribute__((vector_size(16)));

inline v4 load_row(const Mat4& m, int r) {
    v4 v;
    std::memcpy(&v, &m.m[4 * r], sizeof v);
    return v;
}
inline void store_row(Mat4& m, int r, v4 v) { std::memcpy(&m.m[4 * r], &v, sizeof v); }

// The polynomial's float constants, by bit pattern.
constexpr float TWO_PI_F = std::bit_cast<float>(0x40C90FDBu);
constexpr float SC_C3 = std::bit_cast<float>(0x3E2AAAE8u);
constexpr float SC_C5 = std::bit_cast<float>(0x3C088889u);
constexpr float SC_C7 = std::bit_cast<float>(0x39500D01u);
constexpr float SC_C9 = std::bit_cast<float>(0x3638EF1Du);
constexpr double INV_TWO_PI_D = 0.15915493866300567;  // 0x3FC45F306446F9B4

inline float sincos_poly(float x) {
    float x2 = x * x;
    float x3 = x2 * x;
    float x5 = x3 * x2;
    float x7 = x5 * x2;
    float x9 = x7 * x2;
    return x - SC_C3 * x3 + SC_C5 * x5 - SC_C7 * x7 + SC_C9 * x9;
}

bool mat_source_get(const MatSource& src, int slot, Mat4* out) {
    MatSourceFn fn = src.get[slot];
    if (fn && fn(src.user, src.key, out)) return true;
    if (out) mat_identity(*out);
    return false;
}

}  // namespace

void mat_copy(const Mat4& src, Mat4& dst) {
    if (&src != &dst) std::memcpy(dst.m, src.m, sizeof dst.m);
}

void mat_zero(Mat4& m) { std::memset(m.m, 0, sizeof m.m); }

void mat_identity(Mat4& m) {
    mat_zero(m);
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
}

void mat_mul(const Mat4& a, const Mat4& b, Mat4& out) {
    // Every row in a register before the first store (out may be a or b); written out row by
    // row, a loop over a row array kept the rows on the stack.
    // Each of a's rows is read once and its four values spread across lanes from it.
    const v4 b0 = load_row(b, 0), b1 = load_row(b, 1), b2 = load_row(b, 2), b3 = load_row(b, 3);
    auto row = [&](v4 ar) {
        return b0 * __builtin_shufflevector(ar, ar, 0, 0, 0, 0) + b1 * __builtin_shufflevector(ar, ar, 1, 1, 1, 1) +
               b2 * __builtin_shufflevector(ar, ar, 2, 2, 2, 2) + b3 * __builtin_shufflevector(ar, ar, 3, 3, 3, 3);
    };
    const v4 r0 = row(load_row(a, 0)), r1 = row(load_row(a, 1)), r2 = row(load_row(a, 2)), r3 = row(load_row(a, 3));
    store_row(out, 0, r0);
    store_row(out, 1, r1);
    store_row(out, 2, r2);
    store_row(out, 3, r3);
}

void mat_translate(Mat4& m, float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        float* row = &m.m[4 * r];
        row[3] = row[0] * x + row[1] * y + row[2] * z + row[3];
    }
}

void mat_scale(Mat4& m, float x, float y, float z) {
    const v4 s = {x, y, z, 1.0f};
    for (int r = 0; r < 3; ++r) store_row(m, r, load_row(m, r) * s);
}

void mat_rot_x_sc(Mat4& m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        float* row = &m.m[4 * r];
        const float m1 = row[1], m2 = row[2];
        row[1] = c * m1 + s * m2;
        row[2] = c * m2 - s * m1;
    }
}

void mat_rot_y_sc(Mat4& m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        float* row = &m.m[4 * r];
        const float m0 = row[0], m2 = row[2];
        row[0] = c * m0 - s * m2;
        row[2] = c * m2 + s * m0;
    }
}

void mat_rot_z_sc(Mat4& m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        float* row = &m.m[4 * r];
        const float m0 = row[0], m1 = row[1];
        row[0] = c * m0 + s * m1;
        row[1] = c * m1 - s * m0;
    }
}

void mat_rot_x(Mat4& m, float angle) {
    float sc[2];
    math_sincos(angle, sc);
    mat_rot_x_sc(m, sc[0], sc[1]);
}

void mat_rot_y(Mat4& m, float angle) {
    float sc[2];
    math_sincos(angle, sc);
    mat_rot_y_sc(m, sc[0], sc[1]);
}

void mat_rot_z(Mat4& m, float angle) {
    float sc[2];
    math_sincos(angle, sc);
    mat_rot_z_sc(m, sc[0], sc[1]);
}

void mat_rot_zyx(Mat4& m, float x, float y, float z) {
    // A zero angle (either sign) skips its factor, so a zero triple keeps M bit-exact.
    if (z != 0.0f) mat_rot_z(m, z);
    if (y != 0.0f) mat_rot_y(m, y);
    if (x != 0.0f) mat_rot_x(m, x);
}

void mat_rot_yxz(Mat4& m, float x, float y, float z) {
    if (y != 0.0f) mat_rot_y(m, y);
    if (x != 0.0f) mat_rot_x(m, x);
    if (z != 0.0f) mat_rot_z(m, z);
}

void mat_transform_dir(const Mat4& m, const Vec3& v, Vec3& out) {
    const float* a = m.m;
    out.x = a[0] * v.x + a[1] * v.y + a[2] * v.z;
    out.y = a[4] * v.x + a[5] * v.y + a[6] * v.z;
    out.z = a[8] * v.x + a[9] * v.y + a[10] * v.z;
}

void mat_transform_dir_to(const Mat4& m, const Vec3& v, Vec3& out) {
    const Vec3 in = v;
    mat_transform_dir(m, in, out);
}

void mat_transform_point(const Mat4& m, const Vec3& p, Vec3& out) {
    const float* a = m.m;
    out.x = a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3];
    out.y = a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7];
    out.z = a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11];
}

void mat_transform_point_to(const Mat4& m, const Vec3& p, Vec3& out) {
    const Vec3 in = p;
    mat_transform_point(m, in, out);
}

namespace {

// The plain scalar chain: angles of 2^21 turns or more (or not finite), where the rounding
// to half turns below no longer lands on a grid of halves.
void sincos_without_fraction(float t, float out[2]) {
    float f = t - std::trunc(t);
    float ss = 1.0f, sc = 1.0f;
    if (f < 0.0f) {
        f = -f;
        ss = -1.0f;
    }
    if (f > 0.5f) {
        f = f - 0.5f;
        ss = -ss;
        sc = -1.0f;
    }
    if (f > 0.25f) {
        f = 0.5f - f;
        sc = -sc;
    }
    out[0] = sincos_poly(f * TWO_PI_F) * ss;
    out[1] = sincos_poly((0.25f - f) * TWO_PI_F) * sc;
}

typedef int32_t v4i __attribute__((vector_size(16)));
typedef int64_t v2l __attribute__((vector_size(16)));
constexpr v4 splat(float v) { return v4{v, v, v, v}; }

// 1.5 * 2^22: added to |t| < 2^21 it leaves a sum whose last place is half a turn.
constexpr float kHalfTurnRound = 6291456.0f;

struct SinCosConstants {
    v4 round, cos_sign, cos_base, two_pi, c3, c5, c7, c9;
};
alignas(16) constexpr SinCosConstants kSinCos = {
    splat(kHalfTurnRound), v4{0.0f, -0.0f, 0.0f, -0.0f}, v4{-0.0f, 0.25f, -0.0f, 0.25f}, splat(TWO_PI_F),
    splat(SC_C3),          splat(SC_C5),                 splat(SC_C7),                  splat(SC_C9)};

// The signs of the scalar chain's results (sine: bit 31, cosine: bit 63) for each case of
// t = n/2 + d, |d| <= 1/4. Index: bit 0 n odd, bit 1 d's sign bit, bit 2 d = 0, bit 3
// |d| = 1/4, bit 4 t's sign bit. The sine lane's polynomial already carries d's sign
// (it is odd, except that it gives +0 for both zeros), so its bit is the change from that.
struct SinCosSigns {
    uint64_t m[32];
    constexpr SinCosSigns() : m{} {
        for (uint32_t i = 0; i < 32; ++i) {
            const uint32_t odd = i & 1, d_neg = (i >> 1) & 1, d_zero = (i >> 2) & 1, d_quarter = (i >> 3) & 1,
                           t_neg = (i >> 4) & 1;
            // The scalar chain's fraction f of |t|: |t| = n/2 + e with e = -d for negative t.
            const uint32_t e_neg = d_zero ? 0 : d_neg ^ t_neg, e_pos = !e_neg && !d_zero;
            const uint32_t past_half = odd ? e_pos : e_neg;               // f > 1/2
            const uint32_t cos_neg = odd | (d_quarter & e_neg);           // 1/4 < f <= 3/4
            const uint32_t sin_neg = (t_neg & (odd | !d_zero)) ^ past_half;  // f taken from a negative t, or past a half
            m[i] = (uint64_t(sin_neg ^ (d_zero ? 0 : d_neg)) << 31) | (uint64_t(cos_neg) << 63);
        }
    }
};
alignas(64) constexpr SinCosSigns kSinCosSigns;

}  // namespace

// t is rounded to the nearest half turn n/2 by one addition (ties to an even n), which
// leaves d = t - n/2 exactly; the sine lane takes d (its sign is fixed from a table later),
// the cosine lane 1/4 - |d|: the same values, by exact steps, that the scalar chain's
// folds give, and then the polynomial in the same order. The signs come from the bits of
// n and d through a table of 32, in the integer unit: the kernel's own steps decide how
// many calls overlap, and each compare mask or mispredicted branch counted. The results
// are bit for bit those of sincos_without_fraction over every input.
void math_sincos(float angle, float out[2]) {
    const float t = float(double(angle) * INV_TWO_PI_D);
    // The constants are read as whole vectors through an opaque pointer: GCC otherwise
    // rebuilds every splat from a scalar load and a shuffle.
    const SinCosConstants* k = &kSinCos;
    asm("" : "+r"(k));
    const v4 tv = splat(t);
    const v4 big = tv + k->round;
    const uint32_t big_bits = std::bit_cast<uint32_t>(big[0]);
    // In [2^22, 2^23) exactly when -2^21 <= t < 2^21 (about): there its last place is 1/2.
    if (big_bits - 0x4A800000u >= 0x00800000u) {
        sincos_without_fraction(t, out);
        return;
    }
    const v4 d = tv - (big - k->round);
    const uint32_t d_bits = std::bit_cast<uint32_t>(d[0]), d2 = d_bits << 1;
    // |d| <= 1/4, so d2 runs from 0 to 1/4's bits doubled: the two ends found without branches.
    const uint32_t index = (big_bits & 1u) | (d_bits >> 30) | (((d2 - 1u) >> 29) & 4u) |
                           (((0x7CFFFFFFu - d2) >> 28) & 8u) | ((std::bit_cast<uint32_t>(t) >> 27) & 16u);
    const v2l sign = {int64_t(kSinCosSigns.m[index]), 0};
    // Lanes {d, 1/4 - |d|}: "d + -0" keeps d as it is, zeros included.
    const v4 x = ((v4)((v4i)d | (v4i)k->cos_sign) + k->cos_base) * k->two_pi;
    const v4 x2 = x * x, x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2;
    const v4 p = (v4)((v2l)(x - k->c3 * x3 + k->c5 * x5 - k->c7 * x7 + k->c9 * x9) ^ sign);
    std::memcpy(out, &p, 2 * sizeof(float));
}

void vec3_normalize(Vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0f) return;
    v.x /= len;
    v.y /= len;
    v.z /= len;
}

float vec_normalize(Vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len < MATH_EPS) return len;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return len;
}

float vec3_normalize_len(const Vec3& src, Vec3* dst) {
    if (!dst) return 0.0f;
    *dst = src;
    return vec_normalize(*dst);
}

void vec_reflect(const Vec3& n, const Vec3& v, Vec3* out) {
    if (!out) return;
    const float d2 = 2.0f * vec3_dot(n, v);
    *out = {v.x - d2 * n.x, v.y - d2 * n.y, v.z - d2 * n.z};
}

float point_dist_sq(const Vec3* a, const Vec3* b) {
    if (!a || !b) return 0.0f;
    const Vec3 d = vec3_sub(*a, *b);
    return vec3_dot(d, d);
}

float point_dist(const Vec3* a, const Vec3* b) { return std::sqrt(point_dist_sq(a, b)); }

float point_line_dist_sq(const Vec3& q, const Vec3& dir, const Vec3& p) {
    const Vec3 d = vec3_sub(p, q);
    const float h = vec3_dot(d, dir);
    const Vec3 e = vec3_sub(d, vec3_scale(dir, h));
    return vec3_dot(e, e);
}

float point_line_dist(const Vec3& q, const Vec3& dir, const Vec3& p) {
    return std::sqrt(point_line_dist_sq(q, dir, p));
}

bool mat_source_get0(const MatSource& src, Mat4* out) { return mat_source_get(src, 0, out); }
bool mat_source_get1(const MatSource& src, Mat4* out) { return mat_source_get(src, 1, out); }
bool mat_source_get2(const MatSource& src, Mat4* out) { return mat_source_get(src, 2, out); }
