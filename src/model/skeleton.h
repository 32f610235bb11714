// Skeleton instances: a live copy of one skeleton with one motion bound to it,
// evaluated at a frame time into a world matrix per bone (keyframe curves, the bone
// walk on the matrix stack, one- and two-link IK chains and the blend from a
// captured pose). Main thread only: the evaluation context is one global.
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "model/motdata.h"

struct MotKey {
    float frame, in_tangent, out_tangent, value;
};

// One cache line: a keyed channel's every read is one line of its bone.
struct alignas(64) MotChannel {
    MotKey a, b;
    const uint8_t* first;
    const uint8_t* pos;
    const uint8_t* end;
    uint16_t count;
    uint16_t left;
    float rest;
};
static_assert(sizeof(MotChannel) == 64);

// On a cache line's start, with what every walk reads or writes of every bone it reaches
// first (most bones hold their values: a walk then reads little else of them).
struct alignas(64) Bone {
    int32_t index;
    uint8_t kind, chain, local_frame, child_count;
    // `plain`: this bone and every bone below it are placed from their values alone (no IK),
    // so on a skeleton that defers worlds the walk leaves their matrices `pending` until read.
    uint8_t plain, pending;
    // Set by a plain walk that left the held values in trans, rot, scale and their last_*
    // (a bone with no keyed channel): the next plain walk has nothing to write. Anything
    // else that writes them clears it.
    uint8_t values_held;
    // Set when a motion is bound: bit k for a channel of two keys or more; the others' values
    // in `held` (the pose reads these for every bone every frame).
    uint16_t keyed;
    // Bit k: channel k holds one key or more (the others' count and position are zero, so a
    // bind that gives them none again leaves them untouched).
    uint16_t counted;
    Bone* parent;
    Vec3 trans, rot, scale;
    // The second and third lines: what a walk writes of a keyed bone besides its values, then
    // the children (a walk reads a held bone's first line and its children alone).
    float held[9];
    Vec3 last_trans, last_rot, last_scale;
    // Bit c: child c is walked (skel_set_needed; every child while nothing is named).
    uint16_t walked_children;
    Bone* children[MOT_BONE_MAX_CHILDREN];
    const MotBoneDesc* desc;
    MotChannel ch[9];  // translation x y z, rotation x y z, scale x y z
    Vec3 ik_target, last_ik;
    Vec3 cap_ik, cap_trans, cap_rot, cap_scale;
    alignas(64) Mat4 world;  // one line
};

// A bone of the walk in depth-first order: its parent (-1 for the root) and the step after
// its walked subtree.
struct WalkStep {
    int16_t bone, parent, end;
};

struct Skeleton {
    int32_t set;
    int16_t bone_count;
    uint16_t frame_count;
    uint16_t id;
    uint16_t motion_flags;
    uint32_t skip;  // bit 31: leave out the subtree whose root is bits 0..30
    const MotSkeletonHeader* header;
    std::vector<Bone> bones;
    int32_t start_frame, end_frame;
    MotWords channels;
    const uint8_t* key_pos;
    int32_t depth;  // levels of the bone tree, for the matrix-stack room check
    // Per bone: whether it or a bone below it is read after the walk; empty: every bone.
    // A subtree nobody reads is left out of the walk (its own pose state waits unchanged).
    std::vector<uint8_t> needed;
    // The walked bones in the walk's order (every bone reached from bone 0 while nothing is named).
    std::vector<WalkStep> order;
    // The last mark walk's marks per bone (bone_mark_walk) and the marker and skip word it
    // was walked for: the tree does not change, so the walk is repeated only when they do.
    mutable std::vector<uint8_t> marks;
    mutable int32_t marks_marker = 0;
    mutable uint32_t marks_skip = 0;
    // Set by skel_defer_worlds: a plain bone's world is made when first read (skel_bone_world)
    // after the walk, from the values and parent world that walk left. `walk_skip` is the skip
    // word of the last walk: a walk that leaves out other bones settles the pending ones first.
    bool defer = false;
    uint32_t walk_skip = 0;
    // The motion bound last, the motion data's generation then and where its key scan ended:
    // the same motion bound again only takes its keyed channels back to their first keys.
    const MotionRecord* bound = nullptr;
    uint32_t bound_generation = 0;
    const uint8_t* bound_key_end = nullptr;
};

enum : uint32_t {
    EVAL_BLEND = 0x2,
    EVAL_CAPTURE = 0x4,
    EVAL_TURN = 0x20,
    EVAL_ROOT_HEIGHT = 0x40,
};

struct IkOverride {
    uint32_t mode;  // bit 0 replace, bit 1 add; cleared after one use
    int32_t bone;
    Vec3 v;
    Vec3 reported;
};

struct EvalContext {
    uint32_t mode;
    float weight;
    int32_t root_bone, turn_bone;
    float turn_angle;
    float root_dy;
    Vec3 root_offset;
    IkOverride ik[6];
};

EvalContext& eval_context();
void eval_setup(uint32_t mode, float weight, float turn_angle, int32_t root_bone, int32_t turn_bone);

Skeleton* skel_create(const MotSkeletonHeader* header, int set);
void skel_free(Skeleton* s);
int skel_bind_motion(const MotionRecord* motion, Skeleton* s);
void skel_eval(Skeleton* s, float t);
// Limits the walk to the listed bones and the bones above them (negative or out-of-range
// entries are ignored); with no entries every bone is walked again.
void skel_set_needed(Skeleton* s, const int32_t* bones, int count);
// Lets the walks leave plain bones' world matrices to be made on first read (most of a robot
// half's bones are read by nothing in a frame); off: every walked bone's world is made at once.
void skel_defer_worlds(Skeleton* s, bool on);
// The bone's world matrix as of the last walk (made now if it was left pending); null for a
// bone the skeleton does not have.
const Mat4* skel_bone_world(Skeleton* s, int bone);

// One channel's value at time t (exposed for tests and the motion tools).
float channel_eval(MotChannel& c, float t);

// Marks, in `out`, the list entries whose bone the depth-first walk reaches at or
// after `marker` (1) or before it (0); `list` holds `count` entries of `stride` bytes
// starting with an int32 bone index.
void bone_mark_walk(const Skeleton* s, int32_t marker, const uint8_t* list, int count, int stride, uint8_t* out);
