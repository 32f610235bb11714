// The process-wide matrix stack (128 matrices) on which model code builds object
// transforms: push a copy of the top, post-multiply into it, read it, pop. Main thread
// only, no lock. Also the readers of Euler angles, scale and forward direction that
// work on any caller matrix. Conventions are those of base/mat.h.
#pragma once
#include "base/mat.h"

constexpr int MTX_STACK_SIZE = 128;

void mtx_init();
bool mtx_push();
void mtx_pop();
bool mtx_push_identity();
bool mtx_push_load(const Mat4& m);
bool mtx_push_load_opt(const Mat4* m);
void mtx_get_current(Mat4* out);
int mtx_depth();  // 0 = the bottom matrix is on top

// Operations on the top matrix T.
void mtx_mul_current(const Mat4* m);
void mtx_translate_vec(const Vec3& v);
void mtx_translate_back(const Vec3* v);
void mtx_rotate_x(float angle);
void mtx_rotate_y(float angle);
void mtx_rotate_z(float angle);
void mtx_rotate_sc(int axis, float s, float c);     // T = T*R(axis 0 x, 1 y, 2 z) of that sine and cosine
void mtx_rotate_vec(const Vec3& angles);           // T = T*Rz*Ry*Rx, zero angles skipped
void mtx_rotate_yxz(float x, float y, float z);    // T = T*Ry*Rx*Rz, zero angles skipped
void mtx_rotate_zyx(Mat4& m, const Vec3& angles);  // on m, every factor applied
void mtx_scale_xyz(float x, float y, float z);
void mtx_scale_uniform(float s);
void mtx_reset_rotation();
void mtx_invert_rigid();
void mtx_look_at(const Vec3& target);
void mtx_get_translation(Vec3* out);
void mtx_get_scale(Vec3* out);
void mtx_transform_point(const Vec3& p, Vec3& out);

// Operations on a given matrix; a null matrix means the top matrix.
void mtx_get_euler_zyx(const Mat4* m, Vec3* out);  // inverse of mat_rot_zyx
void mtx_get_euler_yxz(const Mat4* m, Vec3* out);  // inverse of mat_rot_yxz
void mtx_get_euler_zxy(const Mat4* m, Vec3* out);  // for M = Rz*Rx*Ry
void mtx_get_forward_angles(const Mat4* m, float out[2]);
void mat_transpose(const Mat4& in, Mat4& out);
void mat_scale_of(const Mat4& m, Vec3* out);
void mtx_scale_of(const Mat4* m, Vec3* out);
void mat_transform_point_copy(const Vec3& p, Vec3* out, const Mat4& m);
void mat_forward_dir(const Mat4& m, Vec3& out);
