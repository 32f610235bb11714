// Small helpers shared by the camera-control task's behaviours.
#pragma once
#include <cmath>

#include "base/mat.h"
#include "cmac/cmac.h"

namespace cmac {
constexpr float kPi = 3.14159265f;

inline Vec3 v3(const float* p) { return {p[0], p[1], p[2]}; }
inline void put(float* o, const Vec3& v) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
}
inline Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float len(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Mat4 rot_yxz(const float a[3]);
// Ryxz(a) * Ryxz(b) read back as pitch, yaw and roll.
void compose(const float a[3], const float b[3], float out[3]);
Vec3 rotate(const float angles[3], Vec3 v);

// The game clock of this frame: the frame step and its whole ticks.
float frame_step();
int whole_ticks();

// The current camera's field of view (fov x from the aspect) and lens shift.
void set_fov(float fov_y, const float shift[2]);

bool aim_angles_of(int id, float out[3]);
bool position_of(int id, Vec3& out);
int state_of(int id);
bool targetable(int id);
bool is_down(int id);
bool own_player(int id);
int master_index();

// The stage's collision: set the shared query, a swept sphere (false: no hit or no stage).
void collision_prepare(const CameraQueryFilter& f);
bool collision_sweep(const float from[3], const float to[3], float radius, float hit[3]);
}  // namespace cmac
