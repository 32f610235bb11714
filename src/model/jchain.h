// Joint chains: a small physics rig over the 31 slots of a motion body. While the body
// is frozen the rig starts from the body's world matrices, moves under gravity on its
// own and writes its link matrices back, so the robot model draws the simulated pose.
// Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "base/quat.h"

constexpr int JCHAIN_POOL = 48;
constexpr int JCHAIN_LINKS = 31;

enum : uint32_t {
    JCHAIN_LIVE = 0x1,
    JCHAIN_HALTED = 0x2,
    JCHAIN_GRAVITY = 0x4,
    JCHAIN_SIMULATE = 0x8,
    JCHAIN_CREATED = 0x10,
    JCHAIN_PULL = 0x20,
    JCHAIN_TURN = 0x40,
    JCHAIN_SETTLING = 0x80,
    JCHAIN_ENABLED = 0x100,
    JCHAIN_HARD_CONTACT = 0x200,
};

struct JchainSphere {
    int32_t flags;  // bit 0 ground contact, bit 1 field collision, bit 2 link collision
    float x, y, z, radius;
};

struct JchainDesc {
    int32_t link, slot, kind, parent;
    int32_t euler_order;  // 0: Z then Y then X; 1: Y then X then Z
    Vec3 tip;
    JchainSphere spheres[4];
    int32_t box_enable[2];
    float box[2][6];  // min x, max x, min y, max y, min z, max z
    const char* name;
};

struct JointChainLink {
    const JchainDesc* desc;
    JointChainLink *child, *sibling, *parent, *attach;
    uint32_t flags;  // bit 0 pending linear impulse, bit 1 pending angular, bit 2 at a limit
    Mat4 prev_world, matrix, local;
    Vec3 trans, euler;
    Quat q;
    Vec3 vel, ang_vel, imp_lin, imp_ang;
    Vec3 tip;
    JchainSphere spheres[4];
};

struct JointChainSet {
    uint32_t flags;
    const int32_t* slot_to_link;
    Vec3 gravity;
    float resp[9];
    float gravity_scale, impulse_scale;
    int32_t row, link_count;
    JointChainLink links[JCHAIN_LINKS];
    Vec3 target_pos, target_angles;
    uint32_t hit_handle;
    float elapsed;
    float settle_timer;
    float cooldown, step_t;
    uint32_t word;
    Vec3 last_impulse;
    Vec3 impact_vel;  // the root's velocity as it met the field this step
    bool ground;      // the ground line found the field within 3 units below the root
};

// Globals reset by the motion-body start-up.
void jchain_globals_reset();
void jchain_set_enabled(bool on);
bool jchain_enabled();
// The frame-time factor a step runs by (1 = one 60 Hz frame); set by the game each frame.
void jchain_set_time_factor(float t);

// How far beyond its radius a link's field-collision sphere is kept from the field.
constexpr float JCHAIN_FIELD_MARGIN = 0.02f;
// The upper bound of the impact-sound pause in seconds (the lower bound is half a second).
void jchain_set_impact_pause(float seconds);
constexpr int32_t JCHAIN_IMPACT_CUE = 65649;

JointChainSet* jchain_set_create();
void jchain_set_free(JointChainSet* s);
void jchain_set_setup(int row, JointChainSet* s);
void jchain_set_simulate(int row, JointChainSet* s, const Mat4* world);
void jchain_set_update(JointChainSet* s);
void jchain_set_sync(const JointChainSet* s, Mat4* world);
void jchain_apply_impulse(int slot, const Vec3& v, JointChainSet* s);
const JchainDesc* jchain_preset(int row, int link);  // null outside the table

// Ground support of a chain moving along `axis`: the ground-contact spheres (bit 0) of its
// links that lie on the axis side of the root and touch the field. Answers 0 (none), 1
// (one contact: `point`), 2 (turning about the segment seg[0]..seg[1]; `point` its
// nearest point to the root) or 3 (the contacts lie round the root: resting).
struct JchainSupport {
    int count = 0;  // contacts found (at most 16)
    Vec3 point = {0, 0, 0};
    Vec3 seg[2] = {{0, 0, 0}, {0, 0, 0}};
};
int jchain_contacts(const JointChainSet* s, const Vec3& axis, JchainSupport* out);
// The field within 3 units below the root (the chain's ground line); set each step.
bool jchain_ground_contact(const JointChainSet* s);
