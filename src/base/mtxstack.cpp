// The global matrix stack: a fixed array of 128 matrices, no allocation, no lock.
#include "base/mtxstack.h"

#include <cmath>
#include <cstring>

#include "base/quat.h"

namespace {

// depth is the index of the top slot, not a count, so 128 slots allow 127 pushes above the bottom
// matrix.
struct MtxStack {
    Mat4 slots[MTX_STACK_SIZE];
    int depth;
    int limit;
};

// Constant-initialised, so the stack is ready (bottom = identity) before any code runs.
MtxStack g_stack = {{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}}, 0, MTX_STACK_SIZE};
constexpr double HALF_PI_D = 1.5707963267948966;

Mat4& top() { return g_stack.slots[g_stack.depth]; }
const Mat4& or_top(const Mat4* m) { return m ? *m : top(); }

// Rounding can leave a rotation element slightly beyond 1, where asin would give NaN; such values
// become a quarter turn instead.
float asin_clamped(float v) {
    if (v >= 1.0f) return float(HALF_PI_D);
    if (v <= -1.0f) return float(-HALF_PI_D);
    return float(std::asin(double(v)));
}

// Scale is post-multiplied and so sits in the columns. A length has no sign: a scale of (-2, 1, 1)
// reads back as (2, 1, 1).
float col_len(const Mat4& m, int c) {
    const float* a = m.m;
    return std::sqrt(a[c] * a[c] + a[4 + c] * a[4 + c] + a[8 + c] * a[8 + c]);
}

}  // namespace

void mtx_init() {
    std::memset(g_stack.slots, 0, sizeof g_stack.slots);
    g_stack.depth = 0;
    g_stack.limit = MTX_STACK_SIZE;
    mat_identity(g_stack.slots[0]);
}

// A full stack is left untouched and answers false. The caller must then skip its matching pop,
// which would otherwise remove an outer level.
bool mtx_push() {
    if (g_stack.depth + 1 >= g_stack.limit) return false;
    mat_copy(g_stack.slots[g_stack.depth], g_stack.slots[g_stack.depth + 1]);
    ++g_stack.depth;
    return true;
}

// Does nothing at depth 0, so the bottom slot always remains as a top.
void mtx_pop() {
    if (g_stack.depth > 0) --g_stack.depth;
}

// On a full stack the identity replaces the current top, although the answer is false.
bool mtx_push_identity() {
    const bool ok = mtx_push();
    mat_identity(top());
    return ok;
}

bool mtx_push_load(const Mat4& m) {
    // One copy: a full stack loads the top in place, as a failed push followed by the load.
    const bool ok = g_stack.depth + 1 < g_stack.limit;
    // Depth goes up first so that top() names the new slot; the old top is neither copied nor
    // changed.
    if (ok) ++g_stack.depth;
    mat_copy(m, top());
    return ok;
}

// A null m leaves the pushed copy of the previous top, so the caller can pop in either case.
bool mtx_push_load_opt(const Mat4* m) {
    const bool ok = mtx_push();
    if (m) mat_copy(*m, top());
    return ok;
}

void mtx_get_current(Mat4* out) {
    if (out) mat_copy(top(), *out);
}

int mtx_depth() { return g_stack.depth; }

// Relies on mat_mul allowing its output to alias an input. Points pass through m first, then
// through the former top.
void mtx_mul_current(const Mat4* m) {
    if (m) mat_mul(top(), *m, top());
}

void mtx_translate_vec(const Vec3& v) { mat_translate(top(), v.x, v.y, v.z); }

// Undoes mtx_translate_vec with the same vector, provided that nothing else was multiplied in
// between.
void mtx_translate_back(const Vec3* v) {
    if (v) mat_translate(top(), -v->x, -v->y, -v->z);
}

void mtx_rotate_x(float angle) { mat_rot_x(top(), angle); }
void mtx_rotate_y(float angle) { mat_rot_y(top(), angle); }
void mtx_rotate_z(float angle) { mat_rot_z(top(), angle); }
void mtx_rotate_sc(int axis, float s, float c) {
    if (axis == 0) mat_rot_x_sc(top(), s, c);
    else if (axis == 1) mat_rot_y_sc(top(), s, c);
    else mat_rot_z_sc(top(), s, c);
}
void mtx_rotate_vec(const Vec3& a) { mat_rot_zyx(top(), a.x, a.y, a.z); }
void mtx_rotate_yxz(float x, float y, float z) { mat_rot_yxz(top(), x, y, z); }

void mtx_rotate_zyx(Mat4& m, const Vec3& a) {
    mat_rot_z(m, a.z);
    mat_rot_y(m, a.y);
    mat_rot_x(m, a.x);
}

void mtx_scale_xyz(float x, float y, float z) { mat_scale(top(), x, y, z); }
void mtx_scale_uniform(float s) { mat_scale(top(), s, s, s); }

// Clears scale along with rotation and sets the bottom row to 0, 0, 0, 1; only the translation
// survives.
void mtx_reset_rotation() {
    Mat4& t = top();
    const float x = t.m[3], y = t.m[7], z = t.m[11];
    mat_identity(t);
    t.m[3] = x;
    t.m[7] = y;
    t.m[11] = z;
}

// Uses the transpose as the inverse rotation R' and -R'*t as the translation. This holds only
// without scale: a scale of 2 would stay 2 instead of becoming 0.5. A pure translation (1, 2, 3)
// becomes (-1, -2, -3).
void mtx_invert_rigid() {
    Mat4& t = top();
    const float* a = t.m;
    // Built apart from the top, because a still reads the elements that the result will replace.
    Mat4 r;
    mat_identity(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a[4 * j + i];
    const float tx = a[3], ty = a[7], tz = a[11];
    for (int i = 0; i < 3; ++i) {
        const float* row = &r.m[4 * i];
        r.m[4 * i + 3] = -(row[0] * tx + row[1] * ty + row[2] * tz);
    }
    r.m[12] = a[12];
    r.m[13] = a[13];
    r.m[14] = a[14];
    r.m[15] = a[15];
    mat_copy(r, t);
}

void mtx_look_at(const Vec3& target) {
    Mat4& t = top();
    const Vec3 pos = {t.m[3], t.m[7], t.m[11]};
    const Vec3 d = vec3_sub(pos, target);
    // A target at the matrix's own position gives no direction, so the top stays as it is.
    if (std::fabs(d.x) < MATH_EPS && std::fabs(d.y) < MATH_EPS && std::fabs(d.z) < MATH_EPS) return;
    Vec3 scale;
    // Must come before the reset, which wipes the scale. It is multiplied back last, so it acts
    // along the turned axes.
    mtx_get_scale(&scale);
    mtx_reset_rotation();
    // Yaw first, then pitch about the turned x axis, which adds no roll. The horizontal distance
    // is never negative, so pitch stays within a quarter turn.
    mtx_rotate_y(math_atan2(-d.x, -d.z));
    mtx_rotate_x(math_atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x)));
    mtx_scale_xyz(scale.x, scale.y, scale.z);
}

void mtx_get_translation(Vec3* out) {
    if (!out) return;
    const Mat4& t = top();
    *out = {t.m[3], t.m[7], t.m[11]};
}

void mtx_get_scale(Vec3* out) { mat_scale_of(top(), out); }

void mtx_transform_point(const Vec3& p, Vec3& out) { mat_transform_point_to(top(), p, out); }

// In Rz*Ry*Rx, element 8 is -sin(y), and the other angles come from pairs that share the factor
// cos(y). Element 8 is used as it stands, so the matrix must carry no scale.
void mtx_get_euler_zyx(const Mat4* mp, Vec3* out) {
    if (!out) return;
    const float* m = or_top(mp).m;
    const float m20 = m[8];
    out->y = asin_clamped(-m20);
    // Near y = ±90 degrees cos(y) vanishes and only a combination of x and z is defined. x is
    // fixed at 0 and z takes the whole turn; at y = -90 element 6 is -sin(z), hence the sign
    // change.
    if (std::fabs(m20) >= 0.99999f) {
        out->x = 0.0f;
        const float z = math_atan2(m[6], m[5]);
        out->z = m20 > 0.0f ? -z : z;
    } else {
        out->x = math_atan2(m[9], m[10]);
        out->z = math_atan2(m[4], m[0]);
    }
}

// Same scheme for Ry*Rx*Rz, where element 6 is -sin(x). Here z is the angle fixed at 0, and only
// once the element reaches 1 in size.
void mtx_get_euler_yxz(const Mat4* mp, Vec3* out) {
    if (!out) return;
    const float* m = or_top(mp).m;
    const float m12 = m[6];
    out->x = asin_clamped(-m12);
    if (std::fabs(m12) >= 1.0f) {
        const float y = math_atan2(m[1], m[0]);
        out->y = m12 > 0.0f ? -y : y;
        out->z = 0.0f;
    } else {
        out->y = math_atan2(m[2], m[10]);
        out->z = math_atan2(m[4], m[5]);
    }
}

void mtx_get_euler_zxy(const Mat4* mp, Vec3* out) {
    if (!out) return;
    const float* m = or_top(mp).m;
    const float m21 = m[9];
    // In Rz*Rx*Ry this element is +sin(x), so it is not negated as in the other two readers.
    out->x = asin_clamped(m21);
    if (std::fabs(m21) >= 1.0f) {
        const float y = math_atan2(-m[4], m[0]);
        out->y = m21 < 0.0f ? -y : y;
        out->z = 0.0f;
    } else {
        out->y = math_atan2(-m[8], m[10]);
        out->z = math_atan2(-m[1], m[5]);
    }
}

// out[0] is the pitch and out[1] the yaw, in radians. Only ratios of the components count, so the
// vector's length does not matter. A vanishing vector, as from a zero z scale, gives 0 for both.
void mtx_get_forward_angles(const Mat4* mp, float out[2]) {
    if (!out) return;
    Vec3 f;
    mat_forward_dir(or_top(mp), f);
    if (std::fabs(f.x) < MATH_EPS && std::fabs(f.y) < MATH_EPS && std::fabs(f.z) < MATH_EPS) {
        out[0] = out[1] = 0.0f;
        return;
    }
    out[0] = math_atan2(f.y, std::sqrt(f.z * f.z + f.x * f.x));
    out[1] = math_atan2(-f.x, -f.z);
}

void mat_transpose(const Mat4& in, Mat4& out) {
    // The temporary lets out be the same matrix as in.
    Mat4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[4 * c + r] = in.m[4 * r + c];
    mat_copy(t, out);
}

void mat_scale_of(const Mat4& m, Vec3* out) {
    if (!out) return;
    *out = {col_len(m, 0), col_len(m, 1), col_len(m, 2)};
}

void mtx_scale_of(const Mat4* m, Vec3* out) {
    // Same answer as pushing m and reading the top, without touching the stack (a
    // push on a full stack would overwrite the caller's top and pop a level too many).
    mat_scale_of(or_top(m), out);
}

void mat_transform_point_copy(const Vec3& p, Vec3* out, const Mat4& m) {
    if (out) mat_transform_point_to(m, p, *out);
}

void mat_forward_dir(const Mat4& m, Vec3& out) {
    // Despite its name this is the forward axis, -Z.
    const Vec3 back = {0.0f, 0.0f, -1.0f};
    mat_transform_dir(m, back, out);
}
