// The walker boss's motion: the body follows its route only while a leg takes a step (eased
// between footfalls), the four legs are placed foot by foot from the step list and bent by
// two-bone reach, and at the route's jump windows the walker leaps over a stretch of its
// route in one bound. Progress may run on to 2.0: after the route's end come resting steps.
#pragma once
#include <cstdint>
#include <string>

#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_walker_steps.h"

struct EneRoute;
struct EneStepSet;

struct WalkerTuning {
    float step_height = 0, lift_height = 0, stride = 0, turn_limit = 0;
    float box_min_x = 0, box_min_z = 0, box_max_x = 0, box_max_z = 0;
    float lift_part = 0, swing_part = 0, drop_part = 0;
    float stomp_cue_at = 0, settle_at = 0;
};

struct WalkerJump {
    int32_t start_step = 0, end_step = 0;
    float end_progress = 0;
    float lead = 0, lead_reload = 0;
    float anim = 0, anim_length = 0, anim_hold = 0;
    uint32_t landed_legs = 0;
    bool crouch_cue_done = false, takeoff_cue_done = false, landing_cue_done = false;
    float start_progress = 0, skip = 0, skip_seconds = 0;
};

namespace ene {

class EneBossMotionWalker : public EneBossMotion {
public:
    EneBossMotionWalker();
    void set_route_data(const EneRoute* r, const EneStepSet* s) override;
    bool pose_at(Mat4& out, float progress) override;
    void setup() override;
    void update(int mode, bool authority, double factor) override;
    void release() override;
    void draw() override {}
    void debug_print() override;
    // The debug console's text (with the four leg blocks when `legs`).
    std::string debug_text(bool legs) const;

    bool start_jump(float lead_seconds, float skip_seconds) override;
    void restart_jump_countdown() override { jump.lead = jump.lead_reload; }
    bool in_jump_window() override;
    bool is_jump_pending() override { return jump.lead > 0; }
    bool is_jumping() override { return !is_jump_pending() && jump.anim > 0; }
    bool can_jump() override { return true; }
    void* jump_state() override { return &jump; }
    float time_to_jump_window() override;
    int weak_area_at(const Vec3& point) override;
    bool hit_test(const Vec3& point) override { return hit_test_margin(point, 0.0f); }
    bool hit_test_margin(const Vec3& point, float margin) override;
    int part_group_count() override { return 4; }
    bool part_group_exposed(int group) override;
    float foot_position(Vec3& out, int group, int flag) override;
    int part_count(int group) override;
    bool get_part(BossPartRef& out, int group, int index) override;

    // The step list, the legs, the maker's flags and error progress and its floor live in
    // the stepper (which the step list's operations take).
    WalkerStepper stepper;
    WalkerTuning tuning;
    WalkerJump jump;
    float jump_frames = 0;
    int32_t section = 0;
    BossAreaShape body_areas[5];
    BossAreaShape weak_areas[2];
    int32_t body_part_count = 0;
    BossPartRef body_parts[2];
    bool airborne = false;
    const EneRoute* route_data = nullptr;
    const EneStepSet* step_set = nullptr;
    // Where footholds are searched when the list is made (null: the stage's walking mesh).
    WalkerCells* cells = nullptr;
    // The route could not be evaluated: the walker stands at the origin out of play.
    bool route_broken = false;
    bool collision_parked = false;
};

}  // namespace ene

// The eased body progress: the body moves only during steps.
double walker_body_progress(const ene::EneBossMotionWalker& w, double progress);
// The jump animation at t (0..1); true while the body is in the air.
bool walker_jump_animate(ene::EneBossMotionWalker& w, float t);
