// The pilot's cabinet controls as the robot controller's input: the move stick (left pad
// values 0, 1: x and forward) moves, the right grip's stick (right pad values 6, 7) turns
// and tilts the look (pushed up it looks up), JUMP and DASH of the move stick jump and
// dash, grip button A fires.
#include "input/pad_state.h"
#include "player/player_move.h"

namespace {

constexpr uint32_t kLeftJump = 0x100u, kLeftDash = 0x200u;  // the move stick's buttons
constexpr uint32_t kRightA = 0x100u;                         // the grip's first button
constexpr uint32_t kCtrlJump = 1u << 0, kCtrlDash = 1u << 1;  // the controller's own buttons
// The grip stick is read raw (the move stick's calibration already has a dead zone).
constexpr float kGripDeadZone = 0.1f;

float clamp_unit(float v) {
    if (!(v == v)) return 0.0f;
    return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
}

float grip_axis(float raw) {
    const float v = clamp_unit(raw);
    if (v > -kGripDeadZone && v < kGripDeadZone) return 0.0f;
    return (v - (v > 0.0f ? kGripDeadZone : -kGripDeadZone)) / (1.0f - kGripDeadZone);
}

uint32_t buttons(uint32_t left, uint32_t right) {
    uint32_t b = 0;
    if (left & kLeftJump) b |= kCtrlJump;
    if (left & kLeftDash) b |= kCtrlDash;
    if (right & kRightA) b |= PLAYER_BTN_FIRE;
    return b;
}

}  // namespace

void player_pilot_input(const PadState& left, const PadState& right, PlayerCtrlInput& out) {
    out = PlayerCtrlInput{};
    out.on = buttons(left.held, right.held);
    out.trigger = buttons(left.pressed, right.pressed);
    out.stick[0] = clamp_unit(left.value[0]);
    out.stick[1] = clamp_unit(left.value[1]);
    out.stick[2] = grip_axis(right.value[6]);
    out.stick[3] = -grip_axis(right.value[7]);  // the look's pitch is positive downwards
}
