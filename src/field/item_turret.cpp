// The unmanned turret (kind 4, the portable turret is arms 561) and the repair device (kind
// 15): set on the ground, they turn their "GUN" node toward the target the search finds and
// fire their own arms unit at it on the owner's cabinet.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "base/quat.h"
#include "core/frametiming.h"
#include "field/item_internal.h"
#include "model/scnobj.h"

using namespace item_detail;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
constexpr float kFireCone = 0.034906585f;    // 2 degrees
constexpr float kTurnSound = 0.0008726647f;  // 0.05 degrees
// A turret or repair device whose parameters give it no life time would stand for ever:
// it ends after this many frames of activity (60 s).
constexpr int kDefaultLife = 3600;

// Parameters this close to zero count as not given, which makes spec_of take its default.
bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }

struct Spec {
    // The halves are half of the full opening in the parameters: a pitch of 40 lets the gun find
    // targets 20 degrees to either side.
    float speed, pitch_half, yaw_half;  // degrees per second, degrees
    uint32_t classes;
    int filter;
    int deploy_cue, turn_cue;
};

// The two kinds lay out their parameters differently: a turret has its turn speed at 2 and its
// angles at 3 and 4, a repair device has its angles at 2 and 3 and a fixed speed. A missing table
// or a non-finite value reads as 0 and so gives the default.
Spec spec_of(const ItemWork& it, bool repair) {
    const float* p = item_arms_params(it);
    auto par = [&](int n) { return p && std::isfinite(p[n]) ? p[n] : 0.0f; };
    const bool portable = it.def->arms_id == 561;
    Spec s;
    if (repair) {
        s = {120.0f, (nonzero(par(2)) ? par(2) : 40.0f) / 2, (nonzero(par(3)) ? par(3) : 120.0f) / 2, 0xFFFFFFFFu, 4,
             -1, 65814};
    } else {
        s = {nonzero(par(2)) ? par(2) : 120.0f, (nonzero(par(3)) ? par(3) : 40.0f) / 2,
             (nonzero(par(4)) ? par(4) : 90.0f) / 2, ITC_PLAYERS | ITC_ENEMIES, portable ? 32 : 1,
             portable ? 66783 : 65902, portable ? 66784 : 65814};
    }
    return s;
}

// Negative mags means the supply never ends. Pending shots count as rounds, so with 0 mags, 0
// rounds and 2 pending the turret stays until they are gone.
bool out_of_rounds(const ItemWork& it) {
    const auto* u = static_cast<const ArmsUnit*>(it.arms);
    if (!u || !u->current) return false;
    const ArmsSlot& s = *u->current;
    return s.mags >= 0 && s.mags * s.mag_size + s.rounds + u->pending_shots <= 0;
}

// Phase 0 sets up, phase 1 waits for the model, and phase 2 runs every frame after that.
// kind_data[0] carries the angle turned from one frame to the next.
void run(ItemWork& it, bool repair) {
    const Spec s = spec_of(it, repair);
    switch (it.phase) {
    case 0:
        it.phase = 1;
        if (!repair) {
            Vec3 z{it.matrix.m[2], it.matrix.m[6], it.matrix.m[10]};
            if (vec_normalize(z) > 1e-5f) it.dir = z;
            if (s.deploy_cue >= 0) play_cue(s.deploy_cue, it.pos);
        }
        return;
    case 1:
        if (it.model && model_busy(it.model)) return;
        // Tested once, on leaving phase 1; a portable turret that passes is not tested again here.
        if (!repair && it.def->arms_id == 561 && item_gun_blocked(it)) {
            mark_dead(it);
            return;
        }
        model_play(it.model, "item1");
        if (!repair) item_life_from_activation(it);
        // The age so far is added so that deploying costs no life: activated at age 90, it ends at
        // 3690.
        if (it.life_frames <= 0) it.life_frames = int(it.age) + kDefaultLife;
        it.kind_data[0] = 0;
        it.timer = 0;
        it.phase = 2;
        [[fallthrough]];
    default:
        break;
    }
    if (repair) keep_owner_arms(it);
    else it.dir = it.up;
    // This reads the previous frame's turn, so it must come before the reset below. After the
    // reset, any early return leaves 0 and the sound stops on the next frame.
    if (it.kind_data[0] > kTurnSound) start_held_cue(it, s.turn_cue);
    else release_sounds(it);
    it.kind_data[0] = 0;
    if (it.model && !oso_is_motion(it.model, "itemshoot0") && !oso_is_motion(it.model, "item1"))
        model_play(it.model, "item1");
    if (!repair && out_of_rounds(it)) {
        mark_dead(it);
        return;
    }
    if (it.flags & IF_DEBUG) return;
    const int gun = it.model ? oso_find_node_exact(it.model, "GUN") : 0;
    if (gun <= 0) return;
    Vec3 eye{}, rot{};
    oso_get_node_world(gun, it.model, &eye, &rot, nullptr);
    const float cone[2] = {s.pitch_half * kDeg, s.yaw_half * kDeg};
    uint32_t target = ITEM_KEY_NONE;
    Vec3 aim{};
    item_find_target(it, eye, &target, &aim, cone, s.classes, s.filter);
    it.aim_target = target;
    // Keys from 0xF0000000 up mean no target. aim_target is written first, so an old target does
    // not linger.
    if (target >= 0xF0000000u) return;
    Mat4 m;
    mat_identity(m);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    Vec3 forward{};
    mat_transform_dir(m, {0, 0, 1}, forward);
    const Vec3 to = vec3_sub(aim, eye);
    const float angle = vec_angle_between(forward, to);
    it.flags &= ~IF_FIRED;
    // The angle is the one before this frame's turn, so a gun that comes within 2 degrees now
    // fires on the next frame at the earliest.
    if (controlled_here(it.owner) && angle <= kFireCone && it.arms) {
        TargetSet none;
        target_set_init(none);
        arms_unit_fire_at_point(*static_cast<ArmsUnit*>(it.arms), aim, none);
        it.flags |= IF_FIRED;
    }
    // Turn toward the target by at most the turn speed of one frame.
    const float per_frame = s.speed * frame_speed_factor / 60.0f * kDeg;
    // At 120 degrees per second and a speed factor of 1 the step is 2 degrees; the smaller value
    // keeps the gun from swinging past the target.
    const float a = std::min(angle, per_frame);
    Vec3 axis = vec3_cross(forward, to);
    // Parallel directions give no axis to turn about, so the gun keeps its pose.
    if (!(a > 0) || vec_normalize(axis) <= 1e-5f) return;
    Quat q{};
    quat_from_axis_angle(axis.x, axis.y, axis.z, a, q);
    Vec3 turned{};
    quat_rotate_vec(forward, q, turned);
    float py[2];
    if (!dir_to_pitch_yaw(turned, py)) return;
    // Roll is set to 0 each time, so repeated turns about slanted axes cannot tilt the gun.
    const Vec3 r{-py[0], py[1] + kPi, 0};
    oso_set_node_pos_rot(gun, it.model, nullptr, &r);
    it.kind_data[0] = a;
}

void turret_update(ItemWork& it) { run(it, false); }
void repair_device_update(ItemWork& it) { run(it, true); }

}  // namespace

void item_turret_register() {
    item_kind_set_hooks(4, nullptr, turret_update, nullptr);
    item_kind_set_hooks(15, nullptr, repair_device_update, nullptr);
}

void item_behaviours_register() {
    item_turret_register();
    item_sentry_register();
    item_aircraft_register();
    item_mine_register();
    item_boomerang_register();
    item_sensor_register();
    item_support_register();
    item_bit_register();
}
