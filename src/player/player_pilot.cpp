// The pilot's cabinet controls as the robot controller's input: the move stick (left pad
// values 0, 1: x and forward) moves, the right grip's stick (right pad values 6, 7) turns
// and tilts the look (pushed up it looks up), JUMP and DASH of the move stick jump and
// dash, its ACTION boards and leaves machines, grip button A fires.
#include "input/pad_state.h"
#include "player/player_move.h"

namespace {

constexpr uint32_t kLeftJump = 0x100u, kLeftDash = 0x200u, kLeftAction = 0x400u;  // the move stick's buttons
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
    if (left & kLeftAction) b |= PLAYER_BTN_ACTION;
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

namespace {

// A bot's command buttons as its pad carries them (the input banks' numbering): fire 0x200,
// boost 0x2000, jump 0x8000 and action 0x20000 of its command.
constexpr uint32_t kBotFire = 0x100u, kBotBoost = 0x1000u, kBotJump = 0x4000u, kBotAction = 0x10000u;
// The bots' aim laws expect 8 degrees of turn and of pitch a frame for a value of 1.
constexpr float kBotPitchPerValue = 8.0f * 3.14159265f / 180.0f;
constexpr float kBotTurnStick = kBotPitchPerValue / PLAYER_STICK_TURN;
// The look's travel: the controller takes -1..1 as -0.5..0.5 radians.
constexpr float kLookTravel = 0.5f;

uint32_t bot_buttons(uint32_t bits) {
    uint32_t b = 0;
    if (bits & kBotJump) b |= kCtrlJump;
    if (bits & kBotBoost) b |= kCtrlDash;
    if (bits & kBotFire) b |= PLAYER_BTN_FIRE;
    if (bits & kBotAction) b |= PLAYER_BTN_ACTION;
    return b;
}

}  // namespace

void player_bot_input(const PadState& move, const PadState& aim, float& look, PlayerCtrlInput& out) {
    out = PlayerCtrlInput{};
    out.on = bot_buttons(move.held);
    out.trigger = bot_buttons(move.pressed);
    out.stick[0] = clamp_unit(move.value[0]);
    out.stick[1] = clamp_unit(-move.value[1]);  // the bots push forward negative
    out.stick[2] = clamp_unit(aim.value[0]) * kBotTurnStick;  // a turn rate, not a stick's travel
    const float rate = clamp_unit(aim.value[1]) * kBotPitchPerValue / kLookTravel;
    look = clamp_unit(clamp_unit(look) + rate);
    out.stick[3] = -look;  // the bot's look is positive upwards, the controller's downwards
}

float player_bot_look_angle(float look) { return clamp_unit(look) * kLookTravel; }
