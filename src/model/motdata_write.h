// Writers of the motion formats (skeleton file, motion set files, motion heads), used
// by romtool for the demo data and by the tests for their fixtures.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct MotWriteBone {
    uint8_t kind = 0, chain = 0, local_frame = 0;
    float rest[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    std::vector<uint16_t> children;
};

struct MotWriteSkeleton {
    uint16_t id = 0;
    std::vector<MotWriteBone> bones;
};

struct MotWriteMotion {
    uint16_t flags = 0;  // bit 1: 16-bit channel list
    uint16_t frames = 0;
    std::vector<std::pair<uint16_t, uint16_t>> channels;  // (bone, mask), ascending bones
    std::vector<uint16_t> keys;
};

uint16_t float_to_half(float f);
// Appends one key: payload 0..3 halves (value, in-tangent, out-tangent as the kind says).
void mot_put_key(std::vector<uint16_t>& out, uint16_t frame, int payload, float value = 0, float tin = 0,
                 float tout = 0);
void mot_put_constant(std::vector<uint16_t>& out, float value);
void mot_put_end(std::vector<uint16_t>& out);

std::vector<uint8_t> mot_bone_write(const std::vector<MotWriteSkeleton>& skeletons);
std::vector<uint8_t> motion_set_write(const std::vector<MotWriteMotion>& motions);
// Heads: (motion id, script words) pairs.
std::vector<uint8_t> mothead_write(const std::vector<std::pair<uint32_t, std::vector<int32_t>>>& heads);

// The demo generator: a tree skeleton of `bones` bones and a swinging motion over
// `frames` frames (swing 0 gives a still pose), one per set.
MotWriteSkeleton mot_demo_skeleton(uint16_t id, int bones);
MotWriteMotion mot_demo_motion(int bones, uint16_t frames, float swing_degrees, float bob);

// A limb of the demo figures: a bone that swings about its x axis, as a leg or an arm, by
// `share` of the motion's swing (the sign picks the half of the stride it leads in).
struct MotDemoLimb {
    uint16_t bone = 0;
    bool arm = false;
    float share = 1.0f;
};
// The limbs of motion set `set`'s demo skeleton (0..4; none for another): the thighs, upper
// arms, hands and (robots) weapon slots its body's slot lists read.
std::vector<MotDemoLimb> mot_demo_limbs(int set);
// The demo stride: the limbs swing (legs by `leg_degrees`, arms and hands by `arm_degrees`),
// every other bone keeps its turn in the world (one the tree hangs under a limb turns back by
// the limb's swing), and the root bobs once a step (twice a cycle).
MotWriteMotion mot_demo_stride(const std::vector<MotDemoLimb>& limbs, int bones, uint16_t frames, float leg_degrees,
                               float arm_degrees, float bob);

// The demo robots' size: their joints and part shapes are drawn 1.35 units tall and stand
// kDemoRobotHeight metres tall (the head's top; the antenna reaches a little above), the size
// the battle camera, the robot's movement body and its hit spheres are made for.
constexpr float kDemoRobotHeight = 3.0f;
constexpr float kDemoRobotScale = kDemoRobotHeight / 1.35f;  // metres a drawing unit

// The demo robots' skeleton of motion set `set` (1..4; 0 or another: the tree above): the
// bones the robot body reads for its slots stand at the joints of the demo robot (standing
// at the origin, facing +z, metres) and chain as a body does: hips, thigh, shin, foot and
// toe; chest, shoulder, upper arm, forearm and the weapon slot at the hand; neck and head.
// The slot of the forearm is the hand's (its bone is the elbow); the other bones hang from
// the root and stay still.
MotWriteSkeleton mot_demo_robot_skeleton(uint16_t id, int set, int bones);
// A bone's rest position: the rest translations summed from the root (the demo skeletons
// have no rest turns); zeros for a bone outside the skeleton.
void mot_rest_position(const MotWriteSkeleton& sk, int bone, float out[3]);
// The demo stride over a robot skeleton: the thighs and upper arms swing as the tree's
// stride does, the knee bends as its leg swings forward and the elbow as its arm does; the
// weapon slots ride the forearms, body, head and hips hold still, the root bobs.
MotWriteMotion mot_demo_robot_stride(int set, int bones, uint16_t frames, float leg_degrees, float arm_degrees,
                                     float bob);
