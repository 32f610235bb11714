// The boss body's motion along its route: the base of the walker and the citadel. The
// progress exists twice: the authoritative progress (advanced by the enemy master and sent
// in the boss form) and the local progress every cabinet draws; a received progress is not
// jumped to but spread over a few frames as a correction.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct BossPartRef;
struct EneRoute;
struct EneStepSet;

namespace ene {

class EneBossMotion {
public:
    EneBossMotion();
    virtual ~EneBossMotion();
    EneBossMotion(const EneBossMotion&) = delete;
    EneBossMotion& operator=(const EneBossMotion&) = delete;

    // Pure operations of every motion.
    virtual bool pose_at(Mat4& out, float progress) = 0;
    virtual void setup() = 0;
    virtual void update(int mode, bool authority, double speed) = 0;
    virtual void release() = 0;
    virtual void draw() = 0;
    virtual void debug_print() = 0;
    // The route and step set the set-up chose (before `setup`).
    virtual void set_route_data(const EneRoute* route, const EneStepSet* steps) { (void)route, (void)steps; }
    // Jumps (the walker's); the base has none.
    virtual bool start_jump(float lead_seconds, float skip_length) { (void)lead_seconds, (void)skip_length; return false; }
    virtual void restart_jump_countdown() {}
    virtual bool in_jump_window() { return false; }
    virtual bool is_jump_pending() { return false; }
    virtual bool is_jumping() { return false; }
    virtual bool can_jump() { return false; }
    virtual void* jump_state() { return nullptr; }
    virtual float time_to_jump_window() { return -1.0f; }
    virtual int weak_area_at(const Vec3& point) { (void)point; return 0; }
    virtual bool hit_test(const Vec3& point) = 0;
    virtual bool hit_test_margin(const Vec3& point, float margin) = 0;
    // Leg groups and damage parts (the walker's); the base has none.
    virtual int part_group_count() { return 0; }
    virtual bool part_group_exposed(int group) { (void)group; return false; }
    virtual float foot_position(Vec3& out, int group, int flag) { (void)out, (void)group, (void)flag; return 0.0f; }
    virtual int part_count(int group) { (void)group; return 0; }
    virtual bool get_part(BossPartRef& out, int group, int index) { (void)out, (void)group, (void)index; return false; }

    int32_t route = 0;
    uint32_t object = 0;   // scene object of the boss model
    double progress = 0;
    double local_progress = 0;
    double correction = 0;
    int32_t correction_frames = 0;
    double progress_rate = 1.0 / 600.0;
    float duration = 600.0f;
    Mat4 pose{};
    Vec3 pose_angles{0, 0, 0};
    Mat4 prev_pose{};
    Vec3 prev_angles{0, 0, 0};
    // What the boss form writes on a cabinet that does not simulate the enemies.
    double progress_delta = 0;
    int32_t progress_source = 0;
};

// Shared steps of every derived motion.
void motion_start(EneBossMotion& m, int32_t route, uint32_t object, double start_progress);
void motion_advance(EneBossMotion& m);
void motion_apply(EneBossMotion& m);
// The progress rule of every derived update: mode 1 advances by frame tick × rate × speed
// (the authority also copies it into the authoritative progress), then one step of the
// pending correction; both values are capped at `cap`.
void motion_progress_step(EneBossMotion& m, int mode, bool authority, double speed, double frame_tick, double cap);
// A received authoritative progress on a cabinet that does not simulate the enemies.
void motion_receive_progress(EneBossMotion& m, double progress);

}  // namespace ene
