// The game's small 3D math layer: 4x4 float matrices and 3-vectors as plain caller
// storage. Mat4 is row-major (element 4*row + col) and used with column vectors, so a
// point p maps to M*(p, 1) and the translation sits in elements 3, 7, 11. Every
// elementary operation post-multiplies (M = M * X). World space is right-handed, +Y
// up, forward -Z. Stateless: any thread may call these. Not here: angles, quaternions
// (quat.h), geometric queries (geom.h), the global matrix stack (base/mtxstack.h).
#pragma once
#include <cstdint>

struct Vec3 {
    float x, y, z;
};

struct alignas(16) Mat4 {
    float m[16];
};

// Sizes below this count as zero in the geometric tests.
constexpr float MATH_EPS = 1e-5f;

// A module's way of handing out matrices on request. A callback gets (user word, key
// byte, destination or null) and returns true when it wrote the matrix.
using MatSourceFn = bool (*)(uint32_t user, uint8_t key, Mat4* out);
struct MatSource {
    uint32_t user;
    uint8_t reserved;
    uint8_t key;
    MatSourceFn get[3];
};

void mat_copy(const Mat4& src, Mat4& dst);
void mat_zero(Mat4& m);
void mat_identity(Mat4& m);
void mat_mul(const Mat4& a, const Mat4& b, Mat4& out);  // out = a*b; out may alias
void mat_translate(Mat4& m, float x, float y, float z);
void mat_scale(Mat4& m, float x, float y, float z);
void mat_rot_x_sc(Mat4& m, float s, float c);
void mat_rot_y_sc(Mat4& m, float s, float c);
void mat_rot_z_sc(Mat4& m, float s, float c);
void mat_rot_x(Mat4& m, float angle);
void mat_rot_y(Mat4& m, float angle);
void mat_rot_z(Mat4& m, float angle);
void mat_rot_zyx(Mat4& m, float x, float y, float z);  // M = M*Rz*Ry*Rx
void mat_rot_yxz(Mat4& m, float x, float y, float z);  // M = M*Ry*Rx*Rz
void mat_transform_dir(const Mat4& m, const Vec3& v, Vec3& out);
void mat_transform_dir_to(const Mat4& m, const Vec3& v, Vec3& out);  // out may be v
void mat_transform_point(const Mat4& m, const Vec3& p, Vec3& out);
void mat_transform_point_to(const Mat4& m, const Vec3& p, Vec3& out);  // out may be p

// The game's own sine and cosine polynomial: out[0] = sine, out[1] = cosine.
void math_sincos(float angle, float out[2]);

void vec3_normalize(Vec3& v);        // left alone at length exactly 0
float vec_normalize(Vec3& v);        // left alone below 1e-5; returns the length
float vec3_normalize_len(const Vec3& src, Vec3* dst);  // 0 and no write without dst
void vec_reflect(const Vec3& n, const Vec3& v, Vec3* out);
float point_dist(const Vec3* a, const Vec3* b);
float point_dist_sq(const Vec3* a, const Vec3* b);
float point_line_dist(const Vec3& q, const Vec3& dir, const Vec3& p);
float point_line_dist_sq(const Vec3& q, const Vec3& dir, const Vec3& p);

bool mat_source_get0(const MatSource& src, Mat4* out);
bool mat_source_get1(const MatSource& src, Mat4* out);
bool mat_source_get2(const MatSource& src, Mat4* out);

// Small vector helpers shared by the math modules.
inline float vec3_dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 vec3_sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 vec3_add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 vec3_scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 vec3_cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
