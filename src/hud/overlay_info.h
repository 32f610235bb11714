// The information overlay (task 57): over every screen outside the battle it shows the
// credits and the game-point (GP) panel, drives the two board lamps, the three colour
// lamps and the coin lockout output (its share of the cabinet output word), and runs the
// volume window. The information board is part of the same task (overlay_board.h).
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

struct AetObj;

constexpr int INFO_OVERLAY_TASK = 57;
constexpr uint32_t INFO_CREDIT_LAYOUT = 0x20011;
constexpr uint32_t INFO_VOLUME_LAYOUT = 0x20048;
constexpr uint32_t INFO_BACK_LAYOUT_1 = 0x2003B, INFO_BACK_LAYOUT_2 = 0x20049;
// The GP panel's warning loop (while 0 < points <= 30).
constexpr int32_t INFO_GP_WARNING_CUE = 0x100DA;

// Output bits of the overlay's share of the cabinet output word.
enum : uint32_t {
    INFO_OUT_COIN = 0x80,
    INFO_OUT_LEFT_BLUE = 0x400, INFO_OUT_LEFT_GREEN = 0x100, INFO_OUT_LEFT_RED = 0x200,
    INFO_OUT_RIGHT_BLUE = 0x2000, INFO_OUT_RIGHT_GREEN = 0x1000, INFO_OUT_RIGHT_RED = 0x800,
    INFO_OUT_GRIP_BLUE = 0x4, INFO_OUT_GRIP_GREEN = 0x20, INFO_OUT_GRIP_RED = 0x8,
};


void info_overlay_open();
void info_overlay_close();
void info_overlay_init();
void info_overlay_update();
void info_overlay_exit();
void info_overlay_draw();

bool info_overlay_exists();
bool info_overlay_is_busy();
void info_overlay_set_panel(uint8_t b);
void info_overlay_set_bonus(uint8_t b);
uint8_t info_overlay_get_bonus();
void info_overlay_flash_gp_button();
// A GP press that passed the limit and credit checks since the last call (taken once).
bool info_overlay_take_gp_press();
void info_overlay_show_bonus(bool with_value, int value);
// The overlay's work; null while the task does not exist.
struct InfoOverlayWork;
// Sets the overlay's mark byte (the next update clears it).
InfoOverlayWork* info_overlay_touch();
// Sets the first display-mode byte (0 hides the credit block).
InfoOverlayWork* info_overlay_get(uint8_t mode);
void info_overlay_post_request();

// Colour lamps: (colour 0..7 or -1 for the pattern's own, pattern 0..16, lamp bits 1 left
// cabinet, 2 right cabinet, 4 grip, frames) -> lamps set; 0 without the overlay.
int info_lamp_request(int colour, int pattern, uint32_t lamps, int frames);

// Volume window.
bool info_volume_open();
void info_volume_close();
int info_volume_get();
bool info_volume_is_open();
bool info_volume_changed();
bool volume_set(int volume);
// One frame of the plus/minus buttons (held or not): steps with the repeat timing.
void info_volume_buttons(bool plus, bool minus);

// The meter panel.
constexpr uint32_t INFO_METER_LAYOUT = 0x2004D;
constexpr int32_t INFO_METER_UP_CUE = 0x100CD;
void info_meter_show(bool on);
void info_meter_set_caution(uint8_t b);
bool info_meter_request_up();
// The current player's meter value, the amount waiting to be added and its maximum (no card
// field holds them yet: the overlay keeps what it is given; 0, 0, 0 at start).
void info_meter_set(float value, float pending, int maximum);
float info_meter_value();
float info_meter_pending();

// The version lines of the start-up screen and the test menu.
void version_banner_draw();
void option_user_draw(const char* mode_name, int mode, int number);

// The news line along the bottom of the attract screens: printer font and cell, its top
// INFO_TICKER_FROM_BOTTOM pixels above the screen's bottom edge.
constexpr int INFO_TICKER_FONT = 10, INFO_TICKER_SIZE = 20, INFO_TICKER_FROM_BOTTOM = 24;

// For tests: which credit-panel slots are up (bit per slot), the meter's digits, the
// ticker, the debug lines, the volume window's level text.
uint32_t info_overlay_credit_slots();
uint32_t info_overlay_meter_slots();
const char* info_overlay_meter_digits();
const std::string& info_overlay_ticker();
float info_overlay_ticker_x();
bool info_overlay_debug_lines();
const char* info_overlay_volume_text();
uint32_t info_overlay_status_icon(int i);  // 0 network, 1 network battle, 2 title server
// A touch on the panel's regions (tests, and the region update).
void info_overlay_press(int region);  // 0 "t_base", 1 "t_gp_button"
// For tests: the last published output bits, the credit text, the panel's warning.
uint32_t info_overlay_output_bits();
const char* info_overlay_credit_text();
bool info_overlay_gp_warning();
