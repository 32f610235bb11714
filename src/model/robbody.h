// Robot motion bodies: one character played by a lower-body and an upper-body motion
// control, with the root motion taken out, the upper body turned toward an aim target
// and leaned, optional mirroring, and 31 named slot matrices for the part models.
// A fixed pool of 48 addressed by index; an index outside it addresses no body.
// Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct JointChainSet;

constexpr int ROB_BODY_POOL = 48;
constexpr int ROB_SLOTS = 31;

enum : uint32_t {
    BODY_IN_USE = 0x1,
    BODY_AIM_ACTIVE = 0x2,
    BODY_AIMING = 0x4,
    BODY_LOCK_X = 0x10,
    BODY_LOCK_Z = 0x20,
    BODY_NO_TURN_YAW = 0x40,
    BODY_WRAP_ROOT = 0x80,
    BODY_COMPOSED = 0x100,
    BODY_AIM_POINT = 0x200,
    BODY_AIM_DIR = 0x400,
    BODY_MIRRORED = 0x2000,
    BODY_FROZEN = 0x4000,
};

struct Skeleton;
struct MotSkeletonHeader;

// What a body's slot sources depend on: the halves' skeletons (and their trees and bone
// counts), motion sets, the upper walk's skip word and the mirroring. Compared as bytes.
struct SlotSourcesKey {
    const Skeleton* lower;
    const Skeleton* upper;
    const MotSkeletonHeader* lower_tree;
    const MotSkeletonHeader* upper_tree;
    int32_t lower_bones, upper_bones, lower_set, upper_set;
    uint32_t upper_skip;
    uint32_t mirrored;
};

struct MotionBody {
    uint32_t user;
    uint32_t flags;
    int32_t lower, upper;
    float aim_timer, aim_duration;
    Vec3 aim;
    float lean;
    // The matrices each on a cache line of its own (a frame makes about a third of the slots).
    alignas(64) Mat4 base;
    Mat4 placed;
    // The slot and world matrices are made when first read after an update (most are not
    // read in a frame): read them through rob_body_world_matrix, or rob_body_get.
    Mat4 slot[ROB_SLOTS];
    Mat4 world[ROB_SLOTS];
    Mat4 world_base;                       // `placed` as of the last world step
    Mat4 lower_base, upper_base, lean_turn;  // the last composition's bases
    uint32_t slot_pending, world_pending;  // bit per slot: not made yet
    uint8_t slot_from[ROB_SLOTS];          // kSlotFrom* of the last composition
    int32_t slot_bone[ROB_SLOTS];
    SlotSourcesKey sources_key;            // what slot_from and slot_bone were made from
    bool sources_made;
    alignas(64) Mat4 root;
    Mat4 world_root;
    Vec3 root_pos, world_root_pos, root_delta, world_root_delta, root_vel, world_root_vel;
    Vec3 root_rot, world_root_euler, root_rot_delta;
    Vec3 aim_angles, prev_aim_angles;
    // The position bone's own horizontal travel since the last pose (x and z, whatever the
    // root locks take out of the pose; y 0), in the body frame and turned by the placement:
    // what the motion carries the robot by. `travel_from` is where the last pose had the
    // bone, `travel_known` whether it is a reference (not after a start, wrap or skipped walk).
    Vec3 root_travel, world_root_travel, travel_from;
    bool travel_known;
    uint32_t fades[2];  // fades started on the lower and the upper control (the log's tally)
    JointChainSet* chains;
};

extern const char* const kRobSlotNames[ROB_SLOTS];

void motion_bodies_init();
void motion_bodies_free_all();
MotionBody* rob_body_get(int body);  // null outside 0..47 or when not in use
// The same body with its slot and world matrices left as they are (possibly not made yet):
// for its other fields, without making every matrix.
MotionBody* rob_body_fields(int body);
int rob_body_create();
void rob_body_free(int body);
void rob_body_update(int body, int level);  // 0 full, 1 motion only, 2 events only
const Mat4* rob_body_world_matrix(int body, int slot);

// Requests and play parameters.
void rob_body_play_lower(int body, uint32_t motion);
void rob_body_play_upper(int body, uint32_t motion);
void rob_body_restart_lower(int body, uint32_t motion);
void rob_body_restart_upper(int body, uint32_t motion);
float rob_body_rewind(int body);
void rob_body_set_jump(int body, float frame);
void rob_body_set_jump_lower(int body, float frame);
void rob_body_set_jump_upper(int body, float frame);
void rob_body_set_play_end(int body, float frame);
void rob_body_set_speed(int body, float speed);
void rob_body_set_speed_lower(int body, float speed);
void rob_body_set_speed_upper(int body, float speed);
void rob_body_set_loop(int body);
void rob_body_set_loop_lower(int body, bool on);
void rob_body_set_loop_upper(int body, bool on);
void rob_body_lock_root(int body, bool lock_x, bool lock_z);
void rob_body_set_turn(int body, float angle);
// A fade of the lower or upper control from the pose shown now into the motion being started,
// over `frames` of its steps (0 or less: none); the weight of the new motion (1: no fade).
void rob_body_blend_lower(int body, float frames);
void rob_body_blend_upper(int body, float frames);
float rob_body_blend_weight_lower(int body);
float rob_body_blend_weight_upper(int body);
void rob_body_set_variant_lower(int body, int32_t variant);
void rob_body_set_variant_upper(int body, int32_t variant);
void rob_body_keep_no_overshoot_lower(int body);
void rob_body_keep_no_overshoot_upper(int body);

// Play state.
int32_t rob_body_motion_lower(int body);
int32_t rob_body_motion_upper(int body);
float rob_body_frame_lower(int body);
float rob_body_frame_upper(int body);
float rob_body_speed_upper(int body);
float rob_body_length_upper(int body);
int rob_body_at_end_lower(int body);
int rob_body_at_end_upper(int body);
int rob_body_leaving_lower(int body);
int rob_body_leaving_upper(int body);
int rob_body_posed_lower(int body);

// Event results of this frame.
uint32_t rob_body_event_bits(int body);
uint32_t rob_body_event_flags(int body);
int32_t rob_body_op10_lower(int body);
int32_t rob_body_op10_upper(int body);
int32_t rob_body_op6_first_upper(int body, int sub);
int32_t rob_body_op6_second_upper(int body, int sub);
void rob_body_op17_upper(int body, int triplet, int32_t* out);
float rob_body_op23_lower(int body);
float rob_body_op23_upper(int body);
int32_t rob_body_op5_first_upper(int body);
int32_t rob_body_op4_first_upper(int body);
int32_t rob_body_op5_second_upper(int body);
int32_t rob_body_op4_second_upper(int body);
// The hand shapes the upper control's current motion holds (its head's two shape values:
// hand 0 the left, 1 the right; 0 without a body or a head that sets them).
int rob_body_hand_shape_upper(int body, int hand);
// A foot's sound event of this frame: the step event (op 4) carries the first foot's number
// as its first value and the second foot's as its second; the lower control's before the
// upper's (both may play the same walk, which steps once); -1 none, also when no step fired.
int32_t rob_body_foot_event(int body, bool second);

// Aim, IK, freezing and joint chains.
void rob_body_aim_angles(const Vec3& angles, int body);
void rob_body_set_ik_offset(int body, const Vec3& v, int kind);
void rob_body_freeze(bool frozen, int body, int chain_mode, bool update_before, bool update_after);
void rob_body_chains_enable(int body, bool on);
void rob_body_chains_targets(const Vec3* pos, const Vec3* angles, int body);
void rob_body_chains_word(int body, uint32_t value);

// The bones a body reads from motion set `set`'s skeleton (0..4; any other answers false /
// -1): the root, turn and position bones, the halves' skipped subtrees (the lower half skips
// the upper body's, the upper half the legs'), the aim pivot and the lean marker and its
// reference; and the bone each slot is read from (-1: the set's lists read none for it).
struct RobBodyBones {
    int32_t root, turn, pos, lower_skip, upper_skip, aim_pivot, lean_marker, lean_ref;
};
bool rob_body_set_bones(int set, RobBodyBones& out);
int32_t rob_body_slot_bone(int set, int slot);
