// Angles, quaternions and orientation interpolation over caller storage (no state).
// Angles are radians. A pitch/yaw pair is (pitch about X, positive raises the forward
// direction toward +Y; yaw about +Y, 0 faces -Z, +pi/2 faces -X). Not here: the
// matrix primitives (mat.h) and reading Euler angles back out of a matrix
// (base/mtxstack.h).
#pragma once
#include "base/mat.h"

struct Quat {
    float x, y, z, w;
};

float math_atan2(float y, float x);
bool vec_to_angles(const Vec3& dir, float out[2]);
bool dir_to_pitch_yaw(const Vec3& dir, float* out);
bool dir_angle_delta(const Vec3& a, const Vec3& b, Vec3* out);
float vec_angle_between(const Vec3& a, const Vec3& b);

float angle_wrap_pi(float a);       // [-pi, pi]
float angle_wrap_2pi(float a);      // [0, 2pi)
float angle_wrap_neg_2pi(float a);  // [-2pi, 0]
float angle_diff(float a, float b);
float angle_approach(float target, float current, float t);

void quat_rotate_vec(const Vec3& v, const Quat& q, Vec3& out);
void quat_to_mat(Mat4& out, const Quat& q);  // upper-left 3x3 only
void mat3_to_quat(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                  float m21, float m22, Quat& out);
void mat_get_quat(const Mat4& m, Quat& out);
void quat_from_axis_angle(float ax, float ay, float az, float angle, Quat& out);
Quat quat_mul(const Quat& r, const Quat& m);  // Hamilton product r*m
void quat_slerp(Quat& q1, const Quat& q2, float t);

void mat_lerp(const Mat4& a, const Mat4& b, Mat4& out, float t);
void euler_lerp_zyx(const Vec3& from, const Vec3& to, float t, Vec3& out);
void euler_lerp_yxz(const Vec3& from, const Vec3& to, float t, Vec3& out);
void pitch_yaw_lerp(const float from[2], const float to[2], float t, float out[2]);
void mat_turn_axis_toward(const Vec3& local_axis, const Vec3& target, Mat4& m, float fraction);
