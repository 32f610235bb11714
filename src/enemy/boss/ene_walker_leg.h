// The walker boss's legs: three model nodes per leg (thigh, shin, foot) bent every frame by
// two-bone inverse kinematics to reach the foot point the walker chooses, the leg's damage
// parts, and the foot's lift-swing-drop track helpers. Not animated by motion data.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "enemy/boss/ene_boss_parts.h"

struct SoundRequest;

constexpr uint32_t WALKER_LEG_JOINT = 1u << 0, WALKER_LEG_BURIED = 1u << 1, WALKER_LEG_MOVING = 1u << 2;

struct WalkerLeg {
    uint32_t state = 0;
    float bend = 0;
    Vec3 hip{0, 0, 0};
    Vec3 rest_offset{0, 0, 0};
    float thigh_length = 0, shin_length = 0, ankle_height = 0, bend_limit = 0;
    Mat4 thigh_matrix{}, shin_matrix{}, foot_matrix{};
    Vec3 foot{0, 0, 0};
    uint32_t object = 0;
    int32_t thigh_node = 0, shin_node = 0, foot_node = 0;
    SoundRequest* loop_cue = nullptr;
    int32_t part_count = 0;
    BossPartRef parts[5];
};

void walker_leg_init(WalkerLeg& leg, const char* suffix, const Vec3& rest_offset, const Vec3& foot_offset,
                     uint32_t object);
// The bend at the hip to reach `foot` (radians): pi at the hip, 0 at or beyond full reach;
// with `angles`, the pitch and yaw of the line from the hip toward the foot.
float walker_leg_reach(const WalkerLeg& leg, const Vec3& hip, float* angles, const Vec3& foot);
bool walker_leg_check(const Vec3& hip, const Vec3& foot, const WalkerLeg& leg, Vec3* knee);
void walker_leg_solve(const Vec3& foot, WalkerLeg& leg, float yaw, bool moving);
void walker_hip_world(const WalkerLeg& leg, Vec3& out, const Mat4& body);
void walker_rest_foot_matrix(const Mat4& body, const WalkerLeg& leg, Mat4& out);
void walker_rest_foot_pos(Vec3& out, const WalkerLeg& leg, const Mat4& body);
void walker_node_pos(const WalkerLeg& leg, Vec3& out);
void walker_foot_clamp(const Mat4& body, const Vec3& in, const WalkerLeg& leg, Vec3& out);
bool walker_knee_side(const Vec3& a, const Vec3& b, const Vec3& c);
bool walker_leg_part(int m, BossPartRef& out, const WalkerLeg& leg);
// The foot's track helpers: the quadratic ease-in-out, the lift curve and the swing of an
// offset around the hip.
float walker_ease(float t);
float walker_lift_curve(float u, float lift_height, float step_height);
void walker_foot_swing(const Vec3& o0, const Vec3& o1, float v, Vec3& out);

namespace ene {
class EneBossMotion;
}
// A step of one leg as the foot track reads it: its start and end progress, the foot target
// and the yaw there.
struct WalkerTrackStep {
    float start = 0, end = 0;
    Vec3 target{0, 0, 0};
    float yaw = 0;
};
struct WalkerTrackTuning {
    float lift_part = 0.3f, swing_part = 0.5f, drop_part = 0.2f;
    float lift_height = 3.0f, step_height = 45.0f;
};
// The foot point and yaw of a leg at step fraction x of step s (prev: the leg's previous
// step, or null): lift on the previous target, swing around the hip (the body poses at the
// swing's start and end come from the motion), drop onto the target.
void walker_foot_track(ene::EneBossMotion& walker, Vec3& foot, float& yaw, const WalkerLeg& leg, float x,
                       const WalkerTrackStep& s, const WalkerTrackStep* prev,
                       const WalkerTrackTuning& tuning = WalkerTrackTuning());
