// What the player update hands the robot movement and takes back: the controller's input
// words and what the record copies after one pipeline run.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct RobCtrl;
struct PadState;

// Buttons of the controller's input beside the movement's own (bit 0 jump, bit 1 dash):
// the fire button pulls the trigger of the player's weapon; the action button boards and
// leaves machines.
constexpr uint32_t PLAYER_BTN_FIRE = 1u << 8;
constexpr uint32_t PLAYER_BTN_ACTION = 1u << 9;

// The body's turn a frame for an aim stick's x of 1, in radians at the robot's turn factor 1.
constexpr float PLAYER_STICK_TURN = 0.05f;

// The controller's input for one frame.
struct PlayerCtrlInput {
    uint32_t on = 0;       // held buttons
    uint32_t trigger = 0;  // pressed this frame
    float stick[4] = {};   // move x/y, aim x/y
};

// This cabinet's pilot's controls from the cabinet's pads: the move stick's pad (left) and
// the right grip's pad. Every value is finite and within -1..1.
void player_pilot_input(const PadState& left, const PadState& right, PlayerCtrlInput& out);

// A player's controls this frame: this cabinet's pilot from the cabinet's pads (a test
// battle's pilot from its bot record's), a bot run here from its bot record's pad states;
// false (no input) for any other record or a bot without a bot record.
bool player_control_input(int player, PlayerCtrlInput& out);

// A bot's controls from its two pad states: the first carries the movement stick (values 0
// and 1: x and forward, forward pushed negative) and the buttons, the second the aim stick
// (value 0 is a turn rate, right positive, value 1 a pitch rate, up positive: a value of 1
// is 8 degrees a frame at the robot's turn factor 1, so the turn stick exceeds 1). The bot's pitch is
// kept in `look` (-1..1 of the look's travel, up positive) from frame to frame.
void player_bot_input(const PadState& move, const PadState& aim, float& look, PlayerCtrlInput& out);
// The look pitch in radians (up positive) that a bot's kept `look` value stands for.
float player_bot_look_angle(float look);

// What one pipeline run leaves for the record.
struct PlayerCtrlResult {
    Vec3 pos{};
    Vec3 velocity{};
    Vec3 view_angles{};
    float motion_speed = 0.0f;
};

// The robot movement's answers (movectrl/robmove.h: robctrl_write_input, robctrl_run,
// robctrl_read_back and the controller questions) are plain calls; a record without a
// controller, or whose controller has no model, does not move.
