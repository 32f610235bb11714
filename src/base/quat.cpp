// Angles, quaternions and interpolation. The arc tangent and the wrapping follow the
// game's own rules (some steps in double, some in float) so that results match to the
// bit; the quaternion algebra is plain single precision.
#include "base/quat.h"

#include <cmath>

#include "base/mtxstack.h"

namespace {

constexpr double PI_D = 3.141592653589793;
constexpr double TWO_PI_D = 6.283185307179586;
constexpr double TWENTY_PI_D = 62.83185307179586;
constexpr float TWO_PI_F = 6.2831855f;

float dot4(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Double precision keeps the small difference from 1 that quat_slerp needs for close rotations.
double ddot4(const Quat& a, const Quat& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
}

void quat_normalize(Quat& q) {
    const float len = std::sqrt(dot4(q, q));
    // A zero quaternion stays zero, and quat_slerp tests for that afterwards.
    if (len == 0.0f) return;
    q.x /= len;
    q.y /= len;
    q.z /= len;
    q.w /= len;
}

void quat_negate(Quat& q) { q = {-q.x, -q.y, -q.z, -q.w}; }

bool all_tiny(const Vec3& v) {
    return std::fabs(v.x) < MATH_EPS && std::fabs(v.y) < MATH_EPS && std::fabs(v.z) < MATH_EPS;
}

// Rotation-only matrix from a quaternion: translation 0, bottom row (0, 0, 0, 1).
void rot_from_quat(const Quat& q, Mat4& m) {
    // quat_to_mat writes only the nine rotation elements, so the rest must be cleared first.
    mat_zero(m);
    quat_to_mat(m, q);
    m.m[15] = 1.0f;
}

// Slerp two rotation matrices' quaternions the shorter way into a rotation matrix.
void slerp_rotations(const Mat4& a, const Mat4& b, float t, Mat4& out) {
    Quat qa, qb;
    mat_get_quat(a, qa);
    mat_get_quat(b, qb);
    // q and -q are the same rotation. A negative dot product means the blend would go the long way
    // round, and quat_slerp does not correct this itself.
    if (dot4(qa, qb) < 0.0f) quat_negate(qb);
    quat_slerp(qa, qb, t);
    rot_from_quat(qa, out);
}

}  // namespace

float math_atan2(float y, float x) {
    const float a = std::fabs(y);
    // Splitting by sector keeps every quotient within -1..1. x can be 0 here only when y is 0 too,
    // and that case returns before the division.
    if (x >= a) {
        if (x == 0.0f) return 0.0f;
        return float(std::atan(double(y / x)));
    }
    if (x < -a) {
        // The quotient is zero or negative, so adding pi lands in the second quadrant: y = 1, x =
        // -2 gives -0.464 + 3.142 = 2.678. With y = 0 the result is -pi, where std::atan2 gives
        // +pi for a positive zero.
        const float d = float(std::atan(double(a / x)) + PI_D);
        return y > 0.0f ? d : -d;
    }
    const float d = float(PI_D / 2 - std::atan(double(x / a)));
    return y >= 0.0f ? d : -d;
}

bool vec_to_angles(const Vec3& d, float out[2]) {
    // The test is per component, not on the length. On false, out is left untouched.
    if (all_tiny(d)) return false;
    out[0] = math_atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
    // Both signs are flipped because yaw 0 faces -Z. A direction exactly along Y gives yaw 0, and
    // one exactly along +Z gives -pi.
    out[1] = math_atan2(-d.x, -d.z);
    return true;
}

bool dir_to_pitch_yaw(const Vec3& dir, float* out) {
    if (!out) return false;
    return vec_to_angles(dir, out);
}

// Pitch and yaw of a minus those of b, each taken the short way: yaws of 3 and -3 differ by 6,
// which wraps to about -0.283. If either direction is tiny, out is not written.
bool dir_angle_delta(const Vec3& a, const Vec3& b, Vec3* out) {
    if (!out) return false;
    float pa[2], pb[2];
    if (!vec_to_angles(a, pa) || !vec_to_angles(b, pb)) return false;
    *out = {angle_wrap_pi(pa[0] - pb[0]), angle_wrap_pi(pa[1] - pb[1]), 0.0f};
    return true;
}

float vec_angle_between(const Vec3& a, const Vec3& b) {
    const float lens = std::sqrt(vec3_dot(a, a)) * std::sqrt(vec3_dot(b, b));
    if (lens < MATH_EPS) return 0.0f;
    float c = vec3_dot(a, b) / lens;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

float angle_wrap_pi(float x) {
    // Large angles lose their whole turns in one double step, which limits the loops below to
    // about ten passes. An infinite input becomes NaN here, and NaN ends both loops.
    if (std::fabs(double(x)) > TWENTY_PI_D) {
        const double turns = std::trunc(double(x) / TWO_PI_D);
        x = float(double(x) - TWO_PI_D * turns);
    }
    while (double(x) < -PI_D) x = x + TWO_PI_F;
    while (double(x) > PI_D) x = x - TWO_PI_F;
    // The float nearest pi is slightly larger than PI_D, so both it and its negative come out as
    // the negative one.
    return x;
}

float angle_wrap_2pi(float a) {
    const float w = angle_wrap_pi(a);
    return w < 0.0f ? float(double(w) + TWO_PI_D) : w;
}

float angle_wrap_neg_2pi(float a) {
    const float w = angle_wrap_pi(a);
    return w > 0.0f ? float(double(w) - TWO_PI_D) : w;
}

float angle_diff(float a, float b) { return angle_wrap_pi(a - b); }

float angle_approach(float target, float current, float t) {
    // The step is a fraction of the short way round: from 3 toward -3 with t = 0.25 the difference
    // is 0.283 and the result about 3.071, not a swing back through 0.
    return angle_wrap_pi(current + angle_diff(target, current) * t);
}

Quat quat_mul(const Quat& r, const Quat& m) {
    return {r.w * m.x + r.x * m.w + r.y * m.z - r.z * m.y,
            r.w * m.y - r.x * m.z + r.y * m.w + r.z * m.x,
            r.w * m.z + r.x * m.y - r.y * m.x + r.z * m.w,
            r.w * m.w - r.x * m.x - r.y * m.y - r.z * m.z};
}

void quat_rotate_vec(const Vec3& v, const Quat& q, Vec3& out) {
    // The w of 1 only adds to the w of the product, which is dropped, so it does not affect the
    // vector. q should have unit length, since the result is scaled by its squared length.
    const Quat p = {v.x, v.y, v.z, 1.0f};
    const Quat conj = {-q.x, -q.y, -q.z, q.w};
    const Quat r = quat_mul(quat_mul(q, p), conj);
    out = {r.x, r.y, r.z};
}

void quat_to_mat(Mat4& out, const Quat& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length makes quaternions of any non-zero length give a pure
    // rotation; a zero one gives the identity. Elements 3, 7, 11 and 12..15 are left alone, which
    // mat_turn_axis_toward uses to keep the translation.
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    float* m = out.m;
    m[0] = 1.0f - s * (q.y * q.y + q.z * q.z);
    m[1] = s * (q.x * q.y - q.w * q.z);
    m[2] = s * (q.x * q.z + q.w * q.y);
    m[4] = s * (q.x * q.y + q.w * q.z);
    m[5] = 1.0f - s * (q.x * q.x + q.z * q.z);
    m[6] = s * (q.y * q.z - q.w * q.x);
    m[8] = s * (q.x * q.z - q.w * q.y);
    m[9] = s * (q.y * q.z + q.w * q.x);
    m[10] = 1.0f - s * (q.x * q.x + q.y * q.y);
}

void mat3_to_quat(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                  float m21, float m22, Quat& q) {
    const float tr = m00 + m11 + m22;
    // With a non-negative trace, w is at least one half, so dividing by s is well conditioned.
    if (tr >= 0.0f) {
        const float s = std::sqrt(tr + 1.0f);
        const float f = 0.5f / s;
        q.w = s / 2.0f;
        q.x = (m21 - m12) * f;
        q.y = (m02 - m20) * f;
        q.z = (m10 - m01) * f;
        return;
    }
    // Otherwise the largest diagonal element picks the component to solve first, which keeps s
    // away from 0. Half a turn about X has the diagonal 1, -1, -1: s is 2, x becomes 1 and w 0,
    // where dividing by w would fail. Ties go to the earlier axis.
    int big = 0;
    float top = m00;
    if (m11 > top) {
        big = 1;
        top = m11;
    }
    if (m22 > top) big = 2;
    if (big == 0) {
        const float s = std::sqrt(m00 - (m11 + m22) + 1.0f);
        const float f = 0.5f / s;
        q.x = s / 2.0f;
        q.y = (m01 + m10) * f;
        q.z = (m02 + m20) * f;
        q.w = (m21 - m12) * f;
    } else if (big == 1) {
        const float s = std::sqrt(m11 - (m00 + m22) + 1.0f);
        const float f = 0.5f / s;
        q.y = s / 2.0f;
        q.x = (m01 + m10) * f;
        q.z = (m12 + m21) * f;
        q.w = (m02 - m20) * f;
    } else {
        const float s = std::sqrt(m22 - (m00 + m11) + 1.0f);
        const float f = 0.5f / s;
        q.z = s / 2.0f;
        q.x = (m02 + m20) * f;
        q.y = (m12 + m21) * f;
        q.w = (m10 - m01) * f;
    }
}

void mat_get_quat(const Mat4& m, Quat& out) {
    const float* a = m.m;
    mat3_to_quat(a[0], a[1], a[2], a[4], a[5], a[6], a[8], a[9], a[10], out);
}

void quat_from_axis_angle(float ax, float ay, float az, float angle, Quat& out) {
    Vec3 axis = {ax, ay, az};
    vec3_normalize(axis);
    // Half the angle is used because quat_rotate_vec applies the quaternion on both sides; a
    // quarter turn about Y gives y and w of 0.707 each.
    const double half = double(angle) / 2.0;
    const float s = float(std::sin(half));
    out = {axis.x * s, axis.y * s, axis.z * s, float(std::cos(half))};
}

// The angle is taken in double: in single precision two rotations less than about 3e-4 rad
// apart give a dot product of exactly 1 (and a coarse arc cosine just above), so a fade
// between close poses would stop at its start and then jump to its end.
void quat_slerp(Quat& q1, const Quat& q2in, float t) {
    Quat q2 = q2in;
    // q1 is both input and result, so it comes back normalized even when one of the early returns
    // below is taken.
    quat_normalize(q1);
    quat_normalize(q2);
    const double n1 = std::sqrt(ddot4(q1, q1)), n2 = std::sqrt(ddot4(q2, q2));
    if (n1 == 0.0 || n2 == 0.0) return;
    const double d = ddot4(q1, q2) / (n1 * n2);
    // Equal rotations have no angle to divide by, and q1 is already the answer.
    if (d >= 1.0) return;
    const double theta = std::acos(d < -1.0 ? -1.0 : d);
    const double st = std::sin(theta);
    if (st == 0.0) return;
    // At t = 0 the weights are 1 and 0, at t = 1 they are 0 and 1; halfway across a theta of 60
    // degrees both are 0.577.
    const double a = std::sin((1.0 - double(t)) * theta) / st;
    const double b = std::sin(double(t) * theta) / st;
    q1 = {float(q1.x * a + q2.x * b), float(q1.y * a + q2.y * b), float(q1.z * a + q2.z * b),
          float(q1.w * a + q2.w * b)};
}

void mat_lerp(const Mat4& a, const Mat4& b, Mat4& out, float t) {
    // The translation is blended linearly and read before out is written, so out may be a or b.
    // The rotation part is rebuilt from quaternions, so any scale in the inputs is not carried
    // over.
    const float tx = a.m[3] + (b.m[3] - a.m[3]) * t;
    const float ty = a.m[7] + (b.m[7] - a.m[7]) * t;
    const float tz = a.m[11] + (b.m[11] - a.m[11]) * t;
    Mat4 r;
    slerp_rotations(a, b, t, r);
    mat_copy(r, out);
    out.m[3] = tx;
    out.m[7] = ty;
    out.m[11] = tz;
}

// Blends the orientations rather than the three angles, so the turn takes the shorter way and
// angles on either side of pi need no special care.
void euler_lerp_zyx(const Vec3& from, const Vec3& to, float t, Vec3& out) {
    Mat4 a, b, r;
    mat_identity(a);
    mat_rot_zyx(a, from.x, from.y, from.z);
    mat_identity(b);
    mat_rot_zyx(b, to.x, to.y, to.z);
    slerp_rotations(a, b, t, r);
    mtx_get_euler_zyx(&r, &out);
}

void euler_lerp_yxz(const Vec3& from, const Vec3& to, float t, Vec3& out) {
    Mat4 a, b, r;
    mat_identity(a);
    mat_rot_yxz(a, from.x, from.y, from.z);
    mat_identity(b);
    mat_rot_yxz(b, to.x, to.y, to.z);
    slerp_rotations(a, b, t, r);
    mtx_get_euler_yxz(&r, &out);
}

void pitch_yaw_lerp(const float from[2], const float to[2], float t, float out[2]) {
    Mat4 a, b, r;
    mat_identity(a);
    // Yaw is applied before pitch, although a pair stores pitch first.
    mat_rot_y(a, from[1]);
    mat_rot_x(a, from[0]);
    mat_identity(b);
    mat_rot_y(b, to[1]);
    mat_rot_x(b, to[0]);
    slerp_rotations(a, b, t, r);
    // The pair has no place for roll, so any that arises during the blend is dropped.
    mtx_get_forward_angles(&r, out);
}

void mat_turn_axis_toward(const Vec3& local_axis, const Vec3& target, Mat4& m, float fraction) {
    Vec3 v;
    mat_transform_dir(m, local_axis, v);
    // This is a cosine only if target has unit length and the turned axis does too; the clamp
    // absorbs rounding alone.
    float c = vec3_dot(v, target);
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    const Vec3 axis = vec3_cross(v, target);
    Quat qr, qm;
    quat_from_axis_angle(axis.x, axis.y, axis.z, std::acos(c) * fraction, qr);
    mat_get_quat(m, qm);
    // With the turn on the left it acts after m's own rotation, in the same space as target. A
    // fraction of 1 brings the axis onto the target, 0.5 halfway.
    quat_to_mat(m, quat_mul(qr, qm));
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
}
