// The input layer's pad record and its per-frame timing: held, pressed,
// released and toggled bits with per-bit hold, repeat and double-press
// counters, 8 axes and 8 values. Cabinet pads and bot pads share it.
#pragma once
#include <cstdint>

struct PadState {
    uint32_t held;
    uint32_t pressed;      // new this frame
    uint32_t released;
    uint32_t toggled;
    uint32_t repeat;       // press pulses with auto-repeat
    uint32_t tap;          // released after a short hold
    uint32_t double_tap;   // second press inside the window
    uint16_t hold_count[32];
    uint8_t rep_count[32];
    uint8_t rep_state[32];
    uint8_t dt_count[32];
    uint8_t dt_state[32];
    uint16_t axis[8];      // raw values (0..0xFFFF, centre 0x8000; a bot's signed axes bit for bit)
    float value[8];        // the same as floats
};

// Thresholds of the pad timing, in frames.
struct InputSettings {
    uint8_t repeat_delay = 20;     // first repeat after this many frames held
    uint8_t repeat_interval = 4;   // then every this many frames
    uint8_t tap_max = 30;          // longest hold that still counts as a tap
    uint8_t double_window = 15;    // frames in which a second press is a double press
};
InputSettings& input_settings();

// Feeds the held bits of this frame: derives pressed, released, toggled.
void pad_state_set(PadState* pad, uint32_t now_held);
// Steps hold, tap, repeat and double-press counters (after pad_state_set).
void pad_state_step(PadState* pad);

// A bot's command record (buttons, 8 signed axes, 8 values).
struct BotCommand {
    uint32_t buttons;
    int16_t axis[8];
    float value[8];
};
// Remaps the command's buttons to pad bits, sets the edges and copies axes and values.
void pad_state_from_command(PadState* pad, const BotCommand* cmd);
// The button renumbering of a command (or a source switch word) into pad bits.
uint32_t pad_bits_from_command(uint32_t buttons);
