// Keyboard, mouse and joysticks of the platform layer. Window events are
// translated the way the original window procedure did (a character code, or a
// special-key code 1..108 for F1..F12 and the cursor block) and queued; the
// input layer drains the queue once per frame. Headless runs and tests inject
// events into the same queue. The key map from keys to cabinet switches lives
// here too (docs/input-keys.md).
#pragma once
#include <cstdint>

enum class PlatKeyKind : uint8_t { KeyDown, KeyUp, SpecialDown, SpecialUp, MouseButton, MouseMotion };
struct PlatKeyEvent {
    PlatKeyKind kind = PlatKeyKind::KeyDown;
    int code = 0;        // character code, special code 1..108, or mouse button 0..2
    int state = 0;       // mouse button: 0 down, 1 up
    int x = 0, y = 0;    // client position
    int modifiers = 0;   // shift 1, control 4, alt 8
    bool repeat = false; // a key-down repeated by the keyboard
};

// Special-key codes (the GLUT numbering).
constexpr int kSpecialF1 = 1;    // F1..F12 = 1..12
constexpr int kSpecialLeft = 100, kSpecialUp = 101, kSpecialRight = 102, kSpecialDown = 103;
constexpr int kSpecialPageUp = 104, kSpecialPageDown = 105, kSpecialHome = 106, kSpecialEnd = 107,
              kSpecialInsert = 108;

void plat_keys_inject(const PlatKeyEvent& e);
bool plat_keys_poll(PlatKeyEvent* out);     // false when the queue is empty
void plat_keys_clear();
// Called by the window pump with each SDL_Event; true when it was a key or mouse event.
bool plat_keys_sdl_event(const void* sdl_event);

// Cabinet switch that a key drives (the key map).
enum class CabTarget : uint8_t { None, SysPad, Left, Right, Push, Coin, Service, StickX, StickY, GripX, GripY };
struct CabSwitch {
    CabTarget target = CabTarget::None;
    int player = 0;      // SysPad: panel 0 or 1
    uint32_t bits = 0;   // switch bits; Coin: chute; Stick/Grip: +1 or -1 direction
};
// special: the code is a special-key code, else a character code.
CabSwitch plat_keys_map(int code, bool special);
// The cabinet control of a name of docs/input-keys.md ("coin1", "start1", "decide",
// "grip-a", ...); None for a name that is not one. Input scripts use these names.
CabSwitch plat_keys_control(const char* name);
// The control names, in the order of docs/input-keys.md (null-terminated list).
const char* const* plat_keys_control_names();

// Joysticks (SDL), sampled once per frame. Tests inject states.
constexpr int kPlatMaxJoysticks = 4;
struct PlatJoyState {
    bool present = false;
    uint32_t buttons = 0;   // bit n = button n
    int16_t axes[6] = {};   // -32768..32767
    uint8_t hat = 0;        // SDL hat bits: 1 up, 2 right, 4 down, 8 left
};
bool plat_keys_open_joysticks();   // starts SDL's joystick layer; false when unavailable
void plat_keys_close_joysticks();
int plat_keys_joysticks(PlatJoyState* out, int max);   // fills up to max, returns the count
void plat_keys_inject_joystick(int index, const PlatJoyState& s);   // index < 0 clears all
// Maps a joystick state to the cabinet's switch bits of a panel (system pad layout).
uint32_t plat_keys_joystick_switches(const PlatJoyState& s);
// HID lookup: index of the joystick whose name contains the text, -1 when none.
int plat_keys_find_device(const char* name_part);
