// Motion controls: a fixed pool of players, each playing one motion on its own
// skeleton instance with play head, speed, looping, play range, the fade from the
// previous pose, the motion-head script and the motion's timed events. Main thread.
#pragma once
#include <cstdint>

#include "model/motdata.h"
#include "model/skeleton.h"

constexpr int MOTCTL_POOL = 96;

enum : uint32_t {
    MOTCTL_IN_USE = 0x1,
    MOTCTL_LOOP = 0x2,
    MOTCTL_PLAYING = 0x10,
    MOTCTL_CHANGE = 0x20,
    MOTCTL_HOLD = 0x40,
    MOTCTL_STARTED = 0x80,
    MOTCTL_AT_END = 0x100,
    MOTCTL_LEAVING = 0x200,
    MOTCTL_POSED = 0x400,
    MOTCTL_HEAD_END = 0x800,
    MOTCTL_JUMPED = 0x1000,
    MOTCTL_JUMP_HELD = 0x2000,
    MOTCTL_DROP_OVERSHOOT = 0x4000,
};

constexpr float MOTCTL_NO_JUMP = -3.4028235e38f;

struct MotPass {
    float blend_progress;
    float blend_duration;
    float turn_angle;
    uint32_t mode;
};

struct MotionControl {
    int32_t index;
    int32_t set;
    uint32_t flags;
    uint32_t requested_id, current_id, previous_id;
    float current, next, start, length, overshoot, step, speed, rate, play_end;
    float jump_request, play_end_request, head_play_end_f;
    MotPass pass, saved;
    IkOverride ik[6];
    MotScript head, cursor;
    uint32_t event_bits, event_flags;
    int32_t head_a;
    int16_t head_short1, head_short0;
    int32_t head_b;
    float head_angle;
    int32_t head_play_end;
    int32_t op10_value;
    int32_t op6_first[4], op6_second[4];
    int32_t variant, next_variant;
    float op16_value;
    float fslot[22];
    int32_t triplet[4][3];
    int32_t op5_first, op4_first, op5_second, op4_second;
    uint8_t one_shot;
    Skeleton* skel;
};

int motctl_alloc();
void motctl_init(MotionControl& c);
void motctl_free(int index);
void motctl_free_all();
MotionControl* motctl_get(int index);  // null outside 0..95
void motctl_request(int index, uint32_t motion_id);
void motctl_advance(int index, int32_t root_bone, int32_t turn_bone, Vec3* root_pos, Vec3* root_rot);
void motctl_pose_pass(int index, int32_t root_bone, int32_t turn_bone);
void motctl_run_events(MotionControl& c);
void motctl_set_skip(int index, int32_t bone);
void motctl_set_ik_offset(int index, int slot, const Vec3& v);
void motctl_load_overrides(const MotionControl& c);
void motctl_store_overrides(MotionControl& c);

// The frame-time factor the controls advance by (frames of 60 Hz per step); the game
// sets it each frame from the frame timing and any slow-motion factor.
void motctl_set_time_factor(float f);
float motctl_time_factor();

// Per-set bone tables of the robot bodies (motion set 0..4).
// The position bone: bone 5 in every motion set.
constexpr int32_t MOTION_POSITION_BONE = 5;
int32_t motion_ik_bone(int set, int slot);
