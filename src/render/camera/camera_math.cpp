/*
 * Builds the camera's row-major 4x4 matrices and inverts them. The rotation, projection and
 * look-at helpers multiply onto the right of the caller's matrix in place, so with column vectors
 * the transform added last acts on a point first, and the caller must start from a set matrix. The
 * inverse and the determinant share one cofactor routine.
 */
#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "render/camera/camera.h"

namespace {
// The product goes to a temporary because each new element needs a whole old row of m.
void mul_right(float m[16], const float x[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = m[4 * i] * x[j] + m[4 * i + 1] * x[4 + j] + m[4 * i + 2] * x[8 + j] + m[4 * i + 3] * x[12 + j];
    std::memcpy(m, r, sizeof r);
}
void identity(float m[16]) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}
float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
// The 3x3 determinant left without row r and column c, negated where r + c is odd, as for (0, 1).
float cofactor(const float m[16], int r, int c) {
    float s[9];
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c) s[k++] = m[4 * i + j];
    const float d = det3(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    return ((r + c) & 1) ? -d : d;
}
}  // namespace

float mat_determinant(const float m[16]) {
    float d = 0;
    for (int c = 0; c < 4; ++c) d += m[c] * cofactor(m, 0, c);
    return d;
}

void mat_inverse(float m[16]) {
    const float det = mat_determinant(m);
    // A singular matrix is left as it was, with no signal to the caller.
    if (det == 0.f) return;
    float r[16];
    // Cofactor (i, j) is stored at row j, column i: this transpose is part of the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[4 * j + i] = cofactor(m, i, j) / det;
    std::memcpy(m, r, sizeof r);
}

void mat_scale_all(float m[16], float s) {
    for (int i = 0; i < 16; ++i) m[i] *= s;
}

// Appends Rz(a), Rx(b), Ry(c) in that order, so a point turns about y first. Angles are
// radians-to-sine pairs from math_sincos: sc[0] sine, sc[1] cosine.
void mat_rotate_xyz(float m[16], float a, float b, float c) {
    float sc[2];
    if (a != 0.f) {  // Rz
        math_sincos(a, sc);
        const float z[16] = {sc[1], -sc[0], 0, 0, sc[0], sc[1], 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mul_right(m, z);
    }
    if (b != 0.f) {  // Rx
        math_sincos(b, sc);
        const float x[16] = {1, 0, 0, 0, 0, sc[1], -sc[0], 0, 0, sc[0], sc[1], 0, 0, 0, 0, 1};
        mul_right(m, x);
    }
    if (c != 0.f) {  // Ry
        math_sincos(c, sc);
        const float y[16] = {sc[1], 0, sc[0], 0, 0, 1, 0, 0, -sc[0], 0, sc[1], 0, 0, 0, 0, 1};
        mul_right(m, y);
    }
}

namespace {
bool degenerate(float l, float r, float b, float t, float n, float f) {
    return std::fabs(r - l) < 1e-5f || std::fabs(t - b) < 1e-5f || std::fabs(f - n) < 1e-5f;
}
}  // namespace

void mat_mul_ortho(float m[16], float l, float r, float b, float t, float n, float f) {
    if (degenerate(l, r, b, t, n, f)) return;
    float o[16] = {};
    o[0] = 2 / (r - l);
    o[3] = -(r + l) / (r - l);
    o[5] = 2 / (t - b);
    o[7] = -(t + b) / (t - b);
    o[10] = -2 / (f - n);
    o[11] = -(f + n) / (f - n);
    o[15] = 1;
    mul_right(m, o);
}

// Depth -n maps to -1 and -f to 1: with n = 1, f = 3, z = -1 gives (2 - 3) / 1 = -1. A range
// narrower than 1e-5 leaves m unchanged.
void mat_mul_frustum(float m[16], float l, float r, float b, float t, float n, float f) {
    if (degenerate(l, r, b, t, n, f)) return;
    float o[16] = {};
    o[0] = 2 * n / (r - l);
    o[2] = (r + l) / (r - l);
    o[5] = 2 * n / (t - b);
    o[6] = (t + b) / (t - b);
    o[10] = -(f + n) / (f - n);
    o[11] = -2 * f * n / (f - n);
    o[14] = -1;
    mul_right(m, o);
}

// The view looks down -z. The up vector must not be parallel to the line of sight, or the side
// vector has no direction.
void mat_mul_look_at(float m[16], const float target[3], const float eye[3], const float up[3]) {
    Vec3 d{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    vec3_normalize(d);
    Vec3 s = vec3_cross(d, Vec3{up[0], up[1], up[2]});
    vec3_normalize(s);
    const Vec3 u = vec3_cross(s, d);
    const float L[16] = {s.x, s.y, s.z, 0, u.x, u.y, u.z, 0, -d.x, -d.y, -d.z, 0, 0, 0, 0, 1};
    mul_right(m, L);
    float T[16];
    identity(T);
    T[3] = -eye[0];
    T[7] = -eye[1];
    T[11] = -eye[2];
    mul_right(m, T);
}
