// The game's input layer: once per frame it samples the cabinet (the emulated
// board's JVS switches, coin mech and push switches), the SDL joysticks, the
// keyboard and the mouse, and builds the records the game reads: the
// InputState banks, the pad records with their edges and repeats, the key
// bitmap, the keyboard record, the system-switch word, the coin flag and the
// current credits. Key map: docs/input-keys.md. Main thread only, except the
// serial thread of serial_port.h.
#pragma once
#include <cstdint>

#include "input/pad_state.h"

// ---- entry points ----
void input_init();
void input_update();          // samples all devices, builds edges and repeats
void input_device_step();     // first in every frame step: takes the window's key and mouse events
int input_post_step();        // after each frame: sends the output word; 0, -3 before input_init
void input_exit();
bool input_started();

// Called by the window procedure (or by input_device_step from the event queue).
void input_key_down(int code);       // character code 0..255
void input_key_up(int code);
void input_special_down(int code);   // special code 1..108; others count as 0
void input_special_up(int code);
void input_mouse_button(int button, int state, int x, int y);   // button 0..2, state 0 down, 1 up
void input_mouse_motion(int x, int y);
void input_set_modifiers(int modifiers);                        // shift 1, control 4, alt 8
void input_set_mouse_reference(int x, int y);                   // the point motion offsets are taken from

// ---- InputState banks ----
struct InputState {
    uint32_t sw;
    uint16_t raw[8];
    float axis[8];
};
constexpr int kInputPlayers = 4;
struct InputBanks {
    InputState combined[kInputPlayers];   // menu/system switches per player slot (system pad layout)
    InputState second[kInputPlayers];     // move stick: JUMP 0x100, DASH 0x200, ACTION 0x400, CARD IN 0x8000
    InputState third[kInputPlayers];      // right grip: A 0x100, B 0x200, C 0x400, fourth 0x800
    InputState pointer;                   // raw 0/1 cursor position, axis 0/1 the grip stick, 0x100.. buttons
};
// Read once per frame after input_update; the auto-input step may write into it.
InputBanks& input_banks();

// ---- key bitmap and keyboard ----
// Key index: character codes 0..127, 128 + n for F1..F12 (129..140), the
// cursor block 141..149 (left, up, right, down, page up, page down, home, end,
// insert), 160 shift, 161 control, 162 alt.
constexpr int kKeyLeft = 141, kKeyUp = 142, kKeyRight = 143, kKeyDown = 144;
constexpr int kKeyShift = 160, kKeyCtrl = 161, kKeyAlt = 162;
int input_key_index_special(int special_code);   // -1 when none
// 256 bytes (1 while the key is down) followed by one byte (the modifiers)
// that is copied unchanged.
const uint8_t* key_bitmap();
constexpr int kKeyBitmapSize = 257;

struct KeyboardRecord {
    uint8_t modifiers;        // bit 0 SHIFT, bit 2 CTRL, bit 3 ALT
    uint8_t typed;            // the character typed this frame, 0 when none
    uint8_t held[32];         // bit sets indexed by key index
    uint8_t pressed[32];
    uint8_t mouse_buttons;    // bit n: button n held
    uint8_t mouse_pressed;
    uint8_t mouse_double;     // double clicks this frame
    int16_t mouse_dx, mouse_dy;
    int32_t mouse_x, mouse_y;
    float mouse_fx, mouse_fy; // offset from the reference point / 128, clamped to -1..1
    uint32_t mode;            // bit 0: keyboard control disabled
};
KeyboardRecord& input_keyboard();

// ---- pads (records with held, pressed, repeat...) ----
PadState& input_sys_pad();    // system pad, panel 1: 0x01 START, 0x08 SELECT, 0x10 DOWN, 0x20 UP, 0x40 RIGHT,
                              // 0x80 LEFT, 0x100 SANKAKU, 0x200 MARU, 0x400 BATSU, 0x800 SHIKAKU, 0x1000 L2,
                              // 0x2000 R2, 0x4000 L1, 0x8000 R1, 0x10000/0x20000 thumbs, right stick
                              // 0x1000000 down, 0x2000000 up, 0x4000000 right, 0x8000000 left; axes 0/1 move stick
PadState& input_sys_pad2();   // its second record (panel 2)
PadState& input_left_pad();   // left grip and move stick: 0x4 TEST, 0x100 JUMP, 0x200 DASH, 0x400 ACTION, 0x8000 CARD IN
PadState& input_right_pad();  // right grip: 0x100 A, 0x200 B, 0x400 C; axes/values 6, 7 the grip's X and Y
PadState& input_aux_pad();    // fourth tracked-pad group, record 0: system pad layout (the first joystick)
PadState& input_dbg_pad();    // debug game pad: bit 0 SELECT, bit 3 START
// The menu switch words of the test menu and debug screens are input_sys_pad's.

// Five words of the current state: held, pressed, released, tap, double tap of
// the combined record of panel 1; bits 0x100, 0x200, 0x400 include the pointer buttons.
const uint32_t* input_switch_words();

struct DebugKeyState {
    uint32_t trigger;   // pressed this frame
    uint32_t hold;
};
constexpr uint32_t kDbgCapture = 0x1, kDbgArm = 0x2, kDbgMode = 0x4, kDbgOverlay = 0x8;   // F9..F12 (triggers)
constexpr uint32_t kDbgSequence = 0x10, kDbgRestart = 0x20;                              // shift, control (holds)
const DebugKeyState& debug_key_state();

// The composite state read by the network and matching screens.
struct InputLayerState {
    uint32_t sw1;          // panel 1 held (system pad layout)
    uint32_t sw2;          // panel 2 held
    uint32_t repeat;       // panel 1 direction repeats moved up: 0x1000000 down, 0x2000000 up, 0x4000000 right, 0x8000000 left
    uint32_t start[2];     // 0x400 while the player's START is held
    uint32_t edge;         // panel 1 pressed
    uint32_t trigger;      // panel 1 pressed (0x100 decide)
    uint32_t app_flags;    // 0x20: the keyboard drives the cabinet (keyboard control not disabled)
    uint8_t exit_key;      // 1 while Escape is held
    struct {
        bool touching;
        int x, y;
    } touch;
};
const InputLayerState& input_state();

// ---- system switches ----
uint16_t sys_switch_word();            // bit 0 TEST, bit 1 SERVICE
struct PushSwitches {
    uint32_t held, pressed;            // bit 0 TEST, bit 1 SERVICE
};
const PushSwitches& board_push_switches();
uint32_t board_switches();             // bits 0..1 push switches, bits 2..9 DIP switches 1..8

// ---- outputs and lamps ----
// The first I/O board's general-purpose output word (lamps, 0x40 card lock,
// 0x80 coin lockout), written every frame by its owner, sent by input_post_step.
uint32_t& io_output_word();
uint32_t& cabinet_output_word();       // the same word
int board_led_set(uint32_t command);   // 1/2 lamp 1 on/off, 4/8 lamp 2 on/off; -3 before input_init
uint32_t board_led_state();            // bit 0 lamp 1, bit 1 lamp 2

// ---- I/O board link ----
int io_board_status();                 // 0 fine; negative I/O-link errors

// ---- coins and credits as the input step sees them ----
uint32_t input_event_word();           // bit 0: a coin or credit arrived this frame
uint8_t input_current_credits();       // copied from the credit module every frame
const uint8_t* input_credit_costs();   // 5 bytes: credits of cost entries 0..4

// ---- touch ----
struct TouchRecord {
    uint32_t word;     // 0x200 touching, 0x400 touch began, 0x800 touch ended
    int16_t x, y;      // pixels
};
// Takes this frame's touch record in place of the panel's own reading.
void touch_input(const TouchRecord* t);
const TouchRecord& input_touch();

// ---- stick calibration ----
struct StickCalibration {
    uint16_t x_min, x_centre, x_max, y_min, y_centre, y_max;
};
void input_apply_stick_calibration(const StickCalibration* cal);
float input_stick_convert(int axis, uint16_t raw);   // axis 0 X, 1 Y -> -1..1

// ---- HID lookup ----
int input_hid_find(const char* name_part);   // joystick index, -1 when none
