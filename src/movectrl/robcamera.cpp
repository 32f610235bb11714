/*
 * Copies the controller's position, weapon ids and scope zoom into the camera's view, writing
 * nothing when the player, controller or view is missing; an absent weapon is reported as -1.
 */
#include "movectrl/robcamera.h"

#include <cmath>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "core/frametiming.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/cmac_state.h"

void robctrl_camera_view(int id, CmacRobotView* out) {
    const PlayerWork* w = get_player_work(id);
    const RobCtrl* c = w ? w->robctrl : nullptr;
    if (!c || !out) return;
    out->has_controller = true;
    out->base[0] = c->pos.x, out->base[1] = c->pos.y, out->base[2] = c->pos.z;
    const int held = robctrl_held_arms(*c);
    out->held_arms = out->current_arms = held == ARMS_NONE ? -1 : held;
    const int used = robmotion_arms_id(c->motion);
    out->arms_in_use = (used < 0 || used == ARMS_NONE) ? -1 : used;
    ArmsUnit* u = robmotion_unit_holder(c->motion);
    if (!u) u = c->motion.main_unit;
    out->scope_zoom = u ? arms_unit_zoom_value(-1, &u) : 0.f;
    // The wide view lasts the turn motion at the robot's turn speed and the game's speed.
    const float rate = c->turn_speed_factor * frame_speed_factor;
    // With a length of 24 and a rate of 2 this gives 12 ticks. A rate of zero or less gives 0,
    // which fails the test below, so the view keeps its earlier wide_view_ticks.
    const float ticks = rate > 0.f ? c->turn_motion_length / rate : 0.f;
    if (std::isfinite(ticks) && ticks >= 1.f) out->wide_view_ticks = ticks;
}
