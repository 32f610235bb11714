// Frame behaviour of the four special movements: the two glide attacks, the stomp and the
// fall after firing.
#include <cmath>

#include "base/quat.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

constexpr float kG = 0.0027240694f;
constexpr float kFourPi = 12.566371f;

// Without a model both the fraction and *L come out 0, which keeps a glide attack on its rising
// branch.
float progress(const RobCtrl& c, float* L) {
    const float len = c.model ? c.model->length(1) : 0.f;
    if (L) *L = len;
    // A motion of no length has made no progress.
    return len > 0.f ? c.model->frame(1) / len : 0.f;
}

int marker(const RobCtrl& c) { return c.model ? c.model->motion_marker(1) : 0; }

// The acceleration makes the stretch from progress 0.4 to 0.7, t frames long, cover half the drop:
// v*t - a*t*t/2 = -drop/2. With L = 100, drop = 20 and no vertical speed left, t is 30 and
// dive_accel about 0.022. The drop is measured to the point 1 above the target that start()
// stored. A motion of no length gives 0 and avoids dividing by zero.
void dive_start(MoveCtrlSpecialGlideAttack3& g, RobCtrl& r, float L) {
    g.phase = 1;
    g.drop = r.pos.y - g.target.y;
    const float t = 0.3f * L;
    g.move_speed = 0.f;
    g.dive_accel = t > 0.f ? 2.f * (g.vert_speed * t + g.drop * 0.5f) / (t * t) : 0.f;
}

void spin_step(MoveCtrlSpecialGlideAttack4& g, float dt) {
    // N approximates the frames needed to shed the full spin rate, and braking the angle turned
    // meanwhile. At dt = 1 N is 49 and braking about 3.6, so the spin speeds up until roll reaches
    // about 8.96 and then slows towards two full turns.
    const int N = int(0.15f / 0.003f - dt);
    const float braking = 0.5f * 0.003f * float(N) * float(N);
    if (g.roll < kFourPi - braking) g.spin_rate = std::fmin(g.spin_rate + 0.003f * dt, 0.15f);
    else g.spin_rate = std::fmax(g.spin_rate - 0.003f * dt, 0.f);
    Vec3 d{g.spin_rate / 0.15f * 1.5f, 0.f, -1.f};
    const float l = std::sqrt(vec3_dot(d, d));
    // Scaling by the length of d keeps the forward part equal to glide_speed, with the sideways
    // part on top. At full spin d is (1.5, 0, -1) and move_speed about 1.8 times glide_speed.
    g.move_speed = l * g.glide_speed;
    g.move_dir = vec3_scale(d, 1.f / l);
}

}  // namespace

void MoveCtrlSpecialGlideAttack3::start(const Vec3& t, const Vec3& s) {
    target = t;
    second = s;
    target.y += 1.f;
    drive = 1.f;
    yaw_turn_scale = 1.f;
    pitch_turn_scale = 0.3f;
    phase = 0;
    ctl_flags = (ctl_flags & ~2u) | (begin_flags & 2u) | 1u;
}

void MoveCtrlSpecialGlideAttack3::update(RobCtrl& r) {
    const float dt = robctrl_frame_step();
    const float e = r.look_angles.y - r.rot.y;
    if (std::fabs(e) < 1e-5f) {
        roll -= roll * 0.1f;
    } else {
        // The bank grows with the yaw error and tops out at a quarter of pi once the error reaches
        // 0.1; an error of 0.05 asks for about 0.39. Each frame closes a tenth of the gap.
        float c = e * 10.f * 0.7853982f;
        c = c > 0.7853982f ? 0.7853982f : (c < -0.7853982f ? -0.7853982f : c);
        roll = r.rot.z + (c - r.rot.z) * 0.1f;
    }
    float L = 0.f;
    const float p = progress(r, &L);
    switch (r.motion.upper_phase) {
        case 0:
            if (phase == 0) {
                if (p < 0.4f) {
                    move_dir = Vec3{0, 0, 1};
                    move_speed = 0.1f;
                    // The climb fades linearly, from 0.3 at progress 0 through 0.15 at 0.2 to
                    // nothing at 0.4, where the dive takes over.
                    vert_speed = (0.4f - p) * 2.5f * 0.3f;
                    return;
                }
                dive_start(*this, r, L);
            }
            if (phase != 1) return;
            if (p < 0.7f) {
                vert_speed -= dive_accel * dt;
                move_speed += 0.017778f;
            } else {
                vert_speed = std::fmin(vert_speed + dive_accel * dt, 0.01f);
                move_speed += dive_accel * dt;
            }
            move_speed = std::fmin(move_speed, 0.8f);
            move_dir = Vec3{0, 0, -1};
            break;
        case 1:
            r.motion.motion_rate *= 0.5f;
            vert_speed = std::fmin(vert_speed + dive_accel * dt, 0.01f);
            move_speed = std::fmin(move_speed + 0.017778f, 0.8f);
            move_dir = Vec3{0, 0, -1};
            break;
        case 2:
            ctl_flags &= ~2u;
            move_dir = Vec3{0, 0, -1};
            if (p < 0.5f) {
                move_speed = 0.8f;
                vert_speed += 5.f * kG * dt;
            } else {
                move_speed = std::fmax(0.f, move_speed - 0.017778f);
                vert_speed -= 5.f * kG * dt;
            }
            break;
        default:
            break;
    }
}

void MoveCtrlSpecialGlideAttack4::start(const Vec3& t, const Vec3& s) {
    MoveCtrlSpecialGlideAttack3::start(t, s);
    pitch_turn_scale = 0.4f;
    spin_rate = 0.f;
    glide_speed = 0.f;
}

void MoveCtrlSpecialGlideAttack4::update(RobCtrl& r) {
    const float dt = robctrl_frame_step();
    float L = 0.f;
    const float p = progress(r, &L);
    switch (r.motion.upper_phase) {
        case 0:
            if (phase == 0) {
                if (p < 0.4f) {
                    move_dir = Vec3{0, 0, 1};
                    // glide_speed carries the forward speed from frame to frame; move_speed
                    // cannot, because spin_step() overwrites it with the longer diagonal speed.
                    glide_speed = move_speed = 0.1f;
                    vert_speed = (0.4f - p) * 2.5f * 0.3f;
                    return;
                }
                dive_start(*this, r, L);
            }
            if (phase != 1) return;
            if (p < 0.7f) {
                vert_speed -= dive_accel * dt;
                glide_speed = marker(r) == 2 ? 0.8f : std::fmin(glide_speed + 0.017778f, 0.8f);
            } else {
                vert_speed = std::fmin(vert_speed + dive_accel * dt, 0.01f);
                glide_speed = std::fmin(glide_speed + dive_accel * dt, 0.8f);
            }
            move_speed = glide_speed;
            move_dir = Vec3{0, 0, -1};
            if (marker(r) == 2) {
                // This comes after the straight course is set, so that the spin's speed and
                // direction win once marker 2 is reached.
                spin_step(*this, dt);
                roll = std::fmin(roll + spin_rate * dt, kFourPi);
            }
            break;
        case 1:
            r.motion.motion_rate *= 0.35f;
            vert_speed = -5.f * kG * dt;
            glide_speed = std::fmin(glide_speed + 0.017778f, 0.8f);
            spin_step(*this, dt);
            // A spin braked to nothing short of two turns would leave roll stuck below its cap, so
            // a tiny rate keeps it turning.
            if (spin_rate == 0.f) spin_rate = 0.003f * dt;
            roll = std::fmin(roll + spin_rate * dt, kFourPi);
            break;
        case 2: {
            ctl_flags &= ~2u;
            glide_speed = std::fmax(0.f, glide_speed - 0.017778f);
            spin_rate = std::fmax(0.f, spin_rate - 0.003f * dt);
            Vec3 d{spin_rate / 0.15f * 1.5f, 0.f, -1.f};
            const float l = std::sqrt(vec3_dot(d, d));
            move_speed = l * glide_speed;
            move_dir = vec3_scale(d, 1.f / l);
            if (r.on_ground) vert_speed = -5.f * kG * dt;
            else vert_speed -= 5.f * kG * dt;
            // Wrapping first drops whole turns, so a roll of two turns fades from about zero and
            // does not unwind.
            roll = angle_wrap_pi(roll) * 0.9f;
            break;
        }
        default:
            break;
    }
}

void MoveCtrlStamp::start(const Vec3& t, const Vec3& s) {
    target = t;
    second = s;
    vert_speed = owner ? owner->vert_speed : 0.f;
    hop = 0;
    if (owner && robmotion_posture(owner->motion, false) == 2) {
        vert_speed = 4.f * owner->params.jump_speed;
        hop = 1;
    }
}

void MoveCtrlStamp::update(RobCtrl& r) {
    const float dt = robctrl_frame_step();
    drive = 0.f;
    // On the ground a small constant downward speed is kept. In the air the pull is 20 kG per unit
    // of dt until upper phase 2, and 5 kG per update from then on.
    if (r.on_ground) vert_speed = -5.f * kG;
    else if (r.motion.upper_phase == 2) vert_speed -= 0.013620348f;
    else vert_speed += -20.f * kG * dt;
    const int po = robmotion_posture(r.motion, false);
    if (hop && (po == 2 || po == 3) && !r.on_ground && r.motion.upper_phase != 2) {
        drive = 1.f;
        move_dir = Vec3{0, 0, -1};
        move_speed = 0.35f - r.move_input.z * r.params.at(0x028) * r.params.at(0x038);
    }
    vert_speed = std::fmax(vert_speed, -2.f);
}

void MoveCtrlAfterFire::start(const Vec3& t, const Vec3& s) {
    target = t;
    second = s;
    vert_speed = owner ? owner->vert_speed : 0.f;
    // Within 4 of the ground point the robot gets a hop of half its jump speed; higher up, say at
    // 5, it starts falling from rest.
    if (owner && robmotion_posture(owner->motion, false) == 2)
        vert_speed = owner->pos.y - owner->ground_point.y > 4.f ? 0.f : 0.5f * owner->params.jump_speed;
}

void MoveCtrlAfterFire::update(RobCtrl&) { vert_speed += -kG * robctrl_frame_step(); }
