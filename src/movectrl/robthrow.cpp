// One frame of a thrown robot, as the movement pipeline flies a launched robot (move-to mode
// 3): the horizontal velocity dies away by the mode's drag complement (locomotion), the robot
// moves by the velocity (position step), then the heavy gravity acts on the vertical speed.
#include <cmath>

#include "base/mat.h"
#include "movectrl/robmove.h"
#include "movectrl/robparam.h"

namespace {
constexpr float kHeavyGravity = -0.01362034771591425f;
}

void robmove_throw_step(Vec3* pos, Vec3* vel, bool kind3) {
    if (!pos || !vel) return;
    // A robot of kind 3 flies with its own parameter row.
    const float keep = robparam_row(kind3 ? 1 : 0).drag_keep[3];
    if (std::sqrt(vel->x * vel->x + vel->z * vel->z) >= 1e-5f) {
        vel->x *= keep;
        vel->z *= keep;
    }
    pos->x += vel->x;
    pos->y += vel->y;
    pos->z += vel->z;
    vel->y += kHeavyGravity;
}
