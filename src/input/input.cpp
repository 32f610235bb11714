// The input layer's per-frame sampling and its records.
#include "input/input.h"

#include <cctype>
#include <cstring>

#include "base/log.h"
#include "input/serial_port.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "platform/board.h"
#include "platform/keys.h"

namespace {

constexpr uint32_t kStart = 0x01, kSelect = 0x08, kDown = 0x10, kUp = 0x20, kRight = 0x40, kLeft = 0x80;
constexpr int kDoubleClickFrames = 20;

// The one shared state of the layer. Event handlers write the raw part (keys, mouse, typed, given)
// at any moment between frames; input_update then derives the edges and records that the accessors
// hand out by reference.
struct Layer {
    bool started = false;
    uint64_t frame = 0;
    InputBanks banks{};
    // One byte per key in 0..255, while slot 256 carries the modifier mask. keys_prev covers just
    // the first 256, so the mask takes no part in edge detection.
    uint8_t keys[kKeyBitmapSize] = {};
    uint8_t keys_prev[256] = {};
    KeyboardRecord kb{};
    PadState sys[2]{}, left{}, right{}, aux{}, dbg{}, combined0{};
    uint32_t switch_words[5] = {};
    DebugKeyState dbgkeys{};
    InputLayerState st{};
    PushSwitches push{};
    uint16_t sysw = 0;
    uint32_t out_word = 0;
    uint32_t leds = 0;
    uint32_t event_word = 0;
    uint8_t credits = 0;
    uint8_t costs[5] = {};
    TouchRecord touch{};
    TouchRecord given{};
    bool touch_given = false;
    bool touch_prev = false;
    StickCalibration cal{0x2700, 0x8000, 0xC880, 0x2A00, 0x8000, 0xC640};
    // mouse
    int mouse_x = 0, mouse_y = 0, ref_x = 0, ref_y = 0, last_x = 0, last_y = 0;
    uint8_t mouse_btn = 0, mouse_btn_prev = 0, mouse_double = 0;
    // Frame of the last press of each button; 0 means no click is waiting for a second one.
    uint64_t last_click[3] = {};
    uint8_t typed = 0;
    int modifiers = 0;
    bool stick_dir[4][2] = {};   // key-driven analog directions: stick X, stick Y, grip X, grip Y; [-, +]
};
Layer L;

// Index 10 lands in byte 1, bit 2. Indices outside the 32-byte set are ignored.
void set_bit(uint8_t* set, int index, bool on) {
    if (index < 0 || index > 255) return;
    if (on) set[index >> 3] |= uint8_t(1u << (index & 7));
    else set[index >> 3] &= uint8_t(~(1u << (index & 7)));
}

// Turns two held directions into a full deflection. Both or neither held gives the centre 0x8000,
// so releasing one of two opposed keys swings the channel to the other.
void apply_analog_keys(int which) {
    static const int kChannel[4] = {0, 1, 6, 7};
    uint16_t v = 0x8000;
    if (L.stick_dir[which][1] && !L.stick_dir[which][0]) v = 0xFFFF;
    else if (L.stick_dir[which][0] && !L.stick_dir[which][1]) v = 0x0000;
    board_jvs_set_analog(kChannel[which], v);
}

// The key map drives the emulated cabinet, as the real panel's switches would.
void apply_switch(const CabSwitch& s, bool down) {
    switch (s.target) {
    case CabTarget::None: break;
    case CabTarget::SysPad: board_jvs_set_bits(s.player, s.bits, down); break;
    case CabTarget::Left: board_jvs_set_bits(2, s.bits, down); break;
    case CabTarget::Right: board_jvs_set_bits(3, s.bits, down); break;
    case CabTarget::Push: board_jvs_set_bits(4, s.bits, down); break;
    // Coins and service credits act on the press alone; the release must not count a second time.
    case CabTarget::Coin: if (down) board_coin_insert(int(s.bits)); break;
    case CabTarget::Service: if (down) board_service_credit(); break;
    case CabTarget::StickX:
    case CabTarget::StickY:
    case CabTarget::GripX:
    case CabTarget::GripY: {
        // The subtraction needs StickX, StickY, GripX and GripY to stay consecutive in CabTarget
        // and in the order of kChannel. The sign of bits, read as a signed number, picks the
        // direction: above zero is slot 1, otherwise slot 0.
        int which = int(s.target) - int(CabTarget::StickX);
        L.stick_dir[which][int32_t(s.bits) > 0 ? 1 : 0] = down;
        apply_analog_keys(which);
        break;
    }
    }
}

// Characters use indices 0..127 with letters folded to lower case, so 'A' (65) and 'a' share 97.
// Codes from 128 up are refused because special keys are stored there.
int key_index_char(int code) {
    if (code < 0 || code > 255) return -1;
    if (code < 128 && std::isupper(code)) return std::tolower(code);   // a released shift must not leave 'A' stuck
    return code < 128 ? code : -1;
}

// Keeps the byte map and the held bit set in step; change a key through here, not in one of them
// alone.
void key_event(int index, bool down) {
    if (index < 0 || index > 255) return;
    L.keys[index] = down ? 1 : 0;
    set_bit(L.kb.held, index, down);
}

// 0x8000 gives 0 and 0xFFFF gives 1. Raw 0 comes out a hair below -1, as nothing is clamped here.
float axis_from_raw(uint16_t raw) { return (float(raw) - 32768.0f) / 32767.0f; }

// Scales each side of the centre on its own, after pulling both ends in by 2080 so that full
// deflection is reached before the physical stop. With the default X range, hi is 51328 - 2080 =
// 49248, so raw 41008 gives 8240 / 16480 = 0.5 and anything from 49248 up gives 1. If the margin
// leaves no room on a side, that side jumps straight to -1 or 1, which also avoids a division by
// zero.
float convert(uint16_t v, uint16_t mn, uint16_t centre, uint16_t mx) {
    int lo = int(mn) + 2080, hi = int(mx) - 2080;
    int c = centre;
    float f = 0.0f;
    if (v < c) f = c > lo ? float(int(v) - c) / float(c - lo) : -1.0f;
    else if (v > c) f = hi > c ? float(int(v) - c) / float(hi - c) : 1.0f;
    if (f < -1.0f) f = -1.0f;
    if (f > 1.0f) f = 1.0f;
    return f;
}

uint16_t joy_raw(int16_t a, bool invert) {
    // The extra -1 keeps the inverted value in 16 bits: -32768 becomes 32767 and then 65535, where
    // a plain negation would wrap to 0.
    int v = invert ? -int(a) - 1 : int(a);
    return uint16_t(v + 32768);
}

void fill_pad_axes(PadState& p, const uint16_t raw[8]) {
    for (int i = 0; i < 8; ++i) {
        p.axis[i] = raw[i];
        p.value[i] = axis_from_raw(raw[i]);
    }
    // Channels 0 and 1 are the stick, so the plain scaling from the loop is replaced by the
    // calibrated one.
    p.value[0] = input_stick_convert(0, raw[0]);
    p.value[1] = input_stick_convert(1, raw[1]);
}

}  // namespace

// Codes 1..12 become 129..140 and 100..108 run on from kKeyLeft; -1 marks a code without a slot.
int input_key_index_special(int code) {
    if (code >= 1 && code <= 12) return 128 + code;
    if (code >= 100 && code <= 108) return kKeyLeft + (code - 100);
    return -1;
}

void input_init() {
    if (L.started) return;
    // Wipes everything, calibration included, so a stick calibration has to be applied after this
    // call. A second init while started leaves the state alone.
    L = Layer{};
    board_jvs_clear();
    plat_keys_open_joysticks();
    L.started = true;
}

bool input_started() { return L.started; }

void input_exit() {
    if (!L.started) return;
    serial_shutdown();
    plat_keys_close_joysticks();
    L.started = false;
}

void input_set_modifiers(int m) {
    if (m < 0) return;   // -1: no key event is being handled
    // Keeps bits 1, 4 and 8. The mask goes to slot 256 as a whole, and shift, control and alt also
    // get key slots of their own so that they have edges like other keys.
    L.modifiers = m & 0x0D;
    L.kb.modifiers = uint8_t(L.modifiers);
    L.keys[256] = uint8_t(L.modifiers);
    key_event(kKeyShift, m & 1);
    key_event(kKeyCtrl, m & 4);
    key_event(kKeyAlt, m & 8);
}

void input_key_down(int code) {
    int idx = key_index_char(code);
    if (idx < 0) return;
    // Only presses are blocked. input_key_up has no such test, so a key held when control is
    // disabled can still be released.
    if (L.kb.mode & 1) return;   // keyboard control disabled
    bool was = L.keys[idx];
    key_event(idx, true);
    // Stores the code as typed, with its case, not the folded index. Repeats store it again, and
    // the last character before the next update wins.
    if (code >= 0x20 && code < 0x7F) L.typed = uint8_t(code);
    else if (code == 13 || code == 8 || code == 27) L.typed = uint8_t(code);
    // Auto-repeat sends further downs for a held key; the old state filters them, so one press
    // cannot insert several coins.
    if (!was) apply_switch(plat_keys_map(idx, false), true);
}

void input_key_up(int code) {
    int idx = key_index_char(code);
    if (idx < 0) return;
    bool was = L.keys[idx];
    key_event(idx, false);
    if (was) apply_switch(plat_keys_map(idx, false), false);
}

void input_special_down(int code) {
    // Code 0 has no slot, so out-of-range codes are dropped just below.
    if (code < 1 || code > 108) code = 0;
    int idx = input_key_index_special(code);
    if (idx < 0 || (L.kb.mode & 1)) return;
    bool was = L.keys[idx];
    key_event(idx, true);
    // Special keys are looked up by their original code with the flag true, while characters use
    // their index with the flag false.
    if (!was) apply_switch(plat_keys_map(code, true), true);
}

void input_special_up(int code) {
    if (code < 1 || code > 108) code = 0;
    int idx = input_key_index_special(code);
    if (idx < 0) return;
    bool was = L.keys[idx];
    key_event(idx, false);
    if (was) apply_switch(plat_keys_map(code, true), false);
}

void input_mouse_button(int button, int state, int x, int y) {
    if (button < 0 || button > 2) return;
    L.mouse_x = x;
    L.mouse_y = y;
    uint8_t m = uint8_t(1u << button);
    if (state == 0) {
        // State 0 is a press. A press within 20 frames of the previous one makes a double click
        // and clears the time, so a third starts a new pair: presses at frames 100, 115 and 125
        // give one double click, at 115.
        if (!(L.mouse_btn & m) && L.last_click[button] && L.frame - L.last_click[button] <= kDoubleClickFrames) {
            L.mouse_double |= m;
            L.last_click[button] = 0;
        } else {
            // Frame 0 is stored as 1, since 0 means no click.
            L.last_click[button] = L.frame ? L.frame : 1;
        }
        L.mouse_btn |= m;
    } else {
        L.mouse_btn &= uint8_t(~m);
    }
}

void input_mouse_motion(int x, int y) {
    L.mouse_x = x;
    L.mouse_y = y;
    auto scale = [](int d) {
        // 128 pixels from the reference point is full deflection, so 64 gives 0.5; farther out it
        // stays at 1 or -1.
        float f = float(d) / 128.0f;
        return f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;
    };
    L.kb.mouse_fx = scale(x - L.ref_x);
    L.kb.mouse_fy = scale(y - L.ref_y);
}

void input_set_mouse_reference(int x, int y) {
    L.ref_x = x;
    L.ref_y = y;
}

void input_device_step() {
    PlatKeyEvent e;
    // Bounded: a frame takes at most the queue's size.
    for (int n = 0; n < 1024 && plat_keys_poll(&e); ++n) {
        // Modifiers come first so the key handled next sees them up to date; an event carrying -1
        // leaves them unchanged.
        input_set_modifiers(e.modifiers);
        switch (e.kind) {
        case PlatKeyKind::KeyDown: input_key_down(e.code); break;
        case PlatKeyKind::KeyUp: input_key_up(e.code); break;
        case PlatKeyKind::SpecialDown: input_special_down(e.code); break;
        case PlatKeyKind::SpecialUp: input_special_up(e.code); break;
        case PlatKeyKind::MouseButton: input_mouse_button(e.code, e.state, e.x, e.y); break;
        case PlatKeyKind::MouseMotion: input_mouse_motion(e.x, e.y); break;
        }
    }
}

namespace {

// The frame's sources: the board's I/O, the joysticks (a pushed stick overrides the
// board's analog channel) and the panel switch words.
void read_sources(BoardJvsState& jvs, uint16_t raw[8], uint32_t panel[2]) {
    board_jvs_read(&jvs);
    PlatJoyState joy[kPlatMaxJoysticks];
    int njoy = plat_keys_joysticks(joy, kPlatMaxJoysticks);

    // Analog channels: the board's, unless a joystick stick is pushed.
    std::memcpy(raw, jvs.analog, 8 * sizeof raw[0]);
    if (njoy > 0 && joy[0].present) {
        constexpr int kDead = 4000;
        // Past the dead zone the full value is taken without rescaling, so 4001 becomes raw 36769.
        // Within it the board's value stands, which lets key-driven directions work with a
        // joystick plugged in. Axes 1 and 3 are inverted.
        if (joy[0].axes[0] > kDead || joy[0].axes[0] < -kDead) raw[0] = joy_raw(joy[0].axes[0], false);
        if (joy[0].axes[1] > kDead || joy[0].axes[1] < -kDead) raw[1] = joy_raw(joy[0].axes[1], true);
        if (joy[0].axes[2] > kDead || joy[0].axes[2] < -kDead) raw[6] = joy_raw(joy[0].axes[2], false);
        if (joy[0].axes[3] > kDead || joy[0].axes[3] < -kDead) raw[7] = joy_raw(joy[0].axes[3], true);
    }

    // The index test comes before the joystick is read, so entries that plat_keys_joysticks did
    // not report are not used. Board and joystick switches are merged, and either can hold a bit.
    for (int p = 0; p < 2; ++p) panel[p] = jvs.player[p] | (p < njoy ? plat_keys_joystick_switches(joy[p]) : 0);
}

// Each pad gets its new switch word before its step. The pads share one set of analog channels,
// except dbg, which has switches alone.
void step_pads(const BoardJvsState& jvs, const uint16_t raw[8], const uint32_t panel[2]) {
    for (int p = 0; p < 2; ++p) {
        pad_state_set(&L.sys[p], panel[p]);
        fill_pad_axes(L.sys[p], raw);
        pad_state_step(&L.sys[p]);
    }
    // Push switch bit 0 also counts as bit 0x4 of the left pad.
    pad_state_set(&L.left, jvs.left | ((jvs.push & 1) ? 0x4u : 0u));
    fill_pad_axes(L.left, raw);
    pad_state_step(&L.left);
    pad_state_set(&L.right, jvs.right);
    fill_pad_axes(L.right, raw);
    pad_state_step(&L.right);
    pad_state_set(&L.aux, panel[0]);
    fill_pad_axes(L.aux, raw);
    pad_state_step(&L.aux);
    pad_state_set(&L.dbg, ((panel[0] & kSelect) ? 0x1u : 0u) | ((panel[0] & kStart) ? 0x8u : 0u));
    pad_state_step(&L.dbg);
}

// Mouse edges; the button bits as the switch words carry them.
uint32_t step_mouse() {
    // The edge has to be taken before mouse_btn_prev is overwritten below.
    L.kb.mouse_pressed = uint8_t(L.mouse_btn & ~L.mouse_btn_prev);
    L.kb.mouse_buttons = L.mouse_btn;
    L.kb.mouse_double = L.mouse_double;
    L.kb.mouse_dx = int16_t(L.mouse_x - L.last_x);
    L.kb.mouse_dy = int16_t(L.mouse_y - L.last_y);
    L.kb.mouse_x = L.mouse_x;
    L.kb.mouse_y = L.mouse_y;
    L.last_x = L.mouse_x;
    L.last_y = L.mouse_y;
    L.mouse_btn_prev = L.mouse_btn;
    // Cleared once published, so a double click is visible for one update.
    L.mouse_double = 0;
    // Buttons 0..2 move to bits 8..10: the left button is 0x100.
    uint32_t mouse_bits = uint32_t(L.mouse_btn & 7) << 8;
    return mouse_bits;
}

// The InputState banks.
void fill_banks(const uint16_t raw[8], const uint32_t panel[2], uint32_t mouse_bits) {
    InputBanks& b = L.banks;
    b = InputBanks{};
    float sx = input_stick_convert(0, raw[0]), sy = input_stick_convert(1, raw[1]);
    float gx = axis_from_raw(raw[6]), gy = axis_from_raw(raw[7]);
    for (int p = 0; p < kInputPlayers; ++p) {
        for (int i = 0; i < 8; ++i) {
            // The centre, not zero: a raw 0 would read as a full deflection for players without a
            // source.
            b.combined[p].raw[i] = 0x8000;
            b.second[p].raw[i] = 0x8000;
            b.third[p].raw[i] = 0x8000;
        }
    }
    // There is one set of analog channels, so both panels show the same stick; the mouse bits go
    // to the first panel alone.
    for (int p = 0; p < 2; ++p) {
        b.combined[p].sw = panel[p];
        std::memcpy(b.combined[p].raw, raw, 8 * sizeof raw[0]);
        b.combined[p].axis[0] = sx;
        b.combined[p].axis[1] = sy;
    }
    b.combined[0].sw |= mouse_bits;
    b.second[0].sw = L.left.held;
    std::memcpy(b.second[0].raw, raw, 8 * sizeof raw[0]);
    b.second[0].axis[0] = sx;
    b.second[0].axis[1] = sy;
    b.third[0].sw = L.right.held;
    std::memcpy(b.third[0].raw, raw, 8 * sizeof raw[0]);
    // This bank presents the grip as its main stick, so channels 6 and 7 are copied over 0 and 1
    // and the grip values fill both pairs of axes.
    b.third[0].raw[0] = raw[6];
    b.third[0].raw[1] = raw[7];
    b.third[0].axis[0] = b.third[0].axis[6] = gx;
    b.third[0].axis[1] = b.third[0].axis[7] = gy;
    b.pointer.sw = mouse_bits;
    // Clamped because the mouse can leave the window: -5 would otherwise wrap to 65531.
    b.pointer.raw[0] = uint16_t(L.mouse_x < 0 ? 0 : L.mouse_x > 0xFFFF ? 0xFFFF : L.mouse_x);
    b.pointer.raw[1] = uint16_t(L.mouse_y < 0 ? 0 : L.mouse_y > 0xFFFF ? 0xFFFF : L.mouse_y);
    b.pointer.axis[0] = gx;
    b.pointer.axis[1] = gy;
}

// Switch words of the combined record of panel 1.
void step_switch_words() {
    // Reads the bank, so it must run after fill_banks; that way the words include the mouse bits.
    pad_state_set(&L.combined0, L.banks.combined[0].sw);
    pad_state_step(&L.combined0);
    L.switch_words[0] = L.combined0.held;
    L.switch_words[1] = L.combined0.pressed;
    L.switch_words[2] = L.combined0.released;
    L.switch_words[3] = L.combined0.tap;
    L.switch_words[4] = L.combined0.double_tap;
}

// Keyboard edges and the debug keys (F9..F12 triggers, shift and control holds).
void step_keyboard() {
    // Most frames no key moved: nothing was pressed and the last frame's keys are these.
    if (std::memcmp(L.keys, L.keys_prev, sizeof L.keys_prev) == 0) {
        // Without this, the previous frame's press edges would stay set.
        std::memset(L.kb.pressed, 0, sizeof L.kb.pressed);
    } else {
        for (int i = 0; i < 256; ++i) {
            set_bit(L.kb.pressed, i, L.keys[i] && !L.keys_prev[i]);
            L.keys_prev[i] = L.keys[i];
        }
    }
    L.kb.typed = L.typed;
    L.typed = 0;

    // Debug keys: F9..F12 triggers, shift and control holds.
    L.dbgkeys.trigger = 0;
    L.dbgkeys.hold = 0;
    for (int k = 0; k < 4; ++k) {
        // F9 sits at 128 + 9 = 137, which is byte 17, bit 1. The trigger comes from the press edge
        // and lasts one update, the hold from the key state.
        int idx = 128 + 9 + k;
        if (L.kb.pressed[idx >> 3] & (1u << (idx & 7))) L.dbgkeys.trigger |= 1u << k;
        if (L.keys[idx]) L.dbgkeys.hold |= 1u << k;
    }
    if (L.keys[kKeyShift]) L.dbgkeys.hold |= kDbgSequence;
    if (L.keys[kKeyCtrl]) L.dbgkeys.hold |= kDbgRestart;
}

// System switches, coins and credits.
void step_system(const BoardJvsState& jvs) {
    uint32_t push = jvs.push & 3u;
    // Needs the old held value, so it comes before the assignment below.
    L.push.pressed = push & ~L.push.held;
    L.push.held = push;
    L.sysw = uint16_t(push);

    // Coins and credits.
    L.event_word = ku_credit_poll() > 0 ? 1u : 0u;
    L.credits = uint8_t(ku_credit_current());
    uint8_t cfg[16];
    // The five costs are bytes 7..11 of the configuration; if the read fails, the earlier ones
    // stay.
    if (kuCreditGetConfig(cfg) == KU_OK) std::memcpy(L.costs, cfg + 7, 5);
}

// Touch: a record handed in this frame, else the mouse's left button.
void step_touch() {
    // A given record serves one update. Its touching bit is remembered, so if the mouse takes over
    // next with the button up, the word becomes 0x800, a release, and the touch ends properly.
    if (L.touch_given) {
        L.touch = L.given;
        L.touch_given = false;
        L.touch_prev = L.touch.word & 0x200;
    } else {
        bool now = L.mouse_btn & 1;
        // 0x200 is touching, 0x400 the first frame of a touch, 0x800 the frame it ends.
        L.touch.word = (now ? 0x200u : 0u) | ((now && !L.touch_prev) ? 0x400u : 0u) | ((!now && L.touch_prev) ? 0x800u : 0u);
        L.touch.x = int16_t(L.mouse_x);
        L.touch.y = int16_t(L.mouse_y);
        L.touch_prev = now;
    }
}

// The composite state.
void fill_composite() {
    InputLayerState& s = L.st;
    s.sw1 = L.sys[0].held;
    s.sw2 = L.sys[1].held;
    // Moves the four direction bits from 0x10..0x80 up to 0x01000000..0x08000000.
    s.repeat = (L.sys[0].repeat & (kDown | kUp | kRight | kLeft)) << 20;
    s.start[0] = (L.sys[0].held & kStart) ? 0x400u : 0u;
    s.start[1] = (L.sys[1].held & kStart) ? 0x400u : 0u;
    s.edge = L.sys[0].pressed;
    s.trigger = L.sys[0].pressed;
    s.app_flags = (L.kb.mode & 1) ? 0u : 0x20u;
    s.exit_key = L.keys[27];
    s.touch.touching = L.touch.word & 0x200;
    s.touch.x = L.touch.x;
    s.touch.y = L.touch.y;
}

}  // namespace

// The order matters: fill_banks takes the left and right pads' held words from step_pads and the
// bits from step_mouse, the switch words come from the banks, and the composite reads pads,
// keyboard and touch last. Events must be delivered before this call to count in the same frame.
void input_update() {
    if (!L.started) return;
    ++L.frame;
    BoardJvsState jvs{};
    uint16_t raw[8];
    uint32_t panel[2];
    read_sources(jvs, raw, panel);
    step_pads(jvs, raw, panel);
    const uint32_t mouse_bits = step_mouse();
    fill_banks(raw, panel, mouse_bits);
    step_switch_words();
    step_keyboard();
    step_system(jvs);
    step_touch();
    fill_composite();
}

int input_post_step() {
    if (!L.started) return KU_ERR_NOT_INIT;
    // Both output accessors refer to this one word, so writers should change their own bits and
    // leave the rest.
    board_jvs_write_outputs(L.out_word);
    return 0;
}

InputBanks& input_banks() { return L.banks; }
const uint8_t* key_bitmap() { return L.keys; }
KeyboardRecord& input_keyboard() { return L.kb; }
PadState& input_sys_pad() { return L.sys[0]; }
PadState& input_sys_pad2() { return L.sys[1]; }
PadState& input_left_pad() { return L.left; }
PadState& input_right_pad() { return L.right; }
PadState& input_aux_pad() { return L.aux; }
PadState& input_dbg_pad() { return L.dbg; }
const uint32_t* input_switch_words() { return L.switch_words; }
const DebugKeyState& debug_key_state() { return L.dbgkeys; }
const InputLayerState& input_state() { return L.st; }
uint16_t sys_switch_word() { return L.sysw; }
const PushSwitches& board_push_switches() { return L.push; }

// Push switches fill bits 0 and 1, the DIP switches start at bit 2.
uint32_t board_switches() { return (L.push.held & 3u) | (uint32_t(board_settings().dipsw_b) << 2); }

uint32_t& io_output_word() { return L.out_word; }
uint32_t& cabinet_output_word() { return L.out_word; }

// Bits 1 and 4 light the first and second LED, 2 and 8 turn them off. Clearing runs after setting,
// so a command of 3 leaves the first LED off.
int board_led_set(uint32_t command) {
    if (!L.started) return KU_ERR_NOT_INIT;
    if (command & 1) L.leds |= 1;
    if (command & 2) L.leds &= ~1u;
    if (command & 4) L.leds |= 2;
    if (command & 8) L.leds &= ~2u;
    return KU_OK;
}

uint32_t board_led_state() { return L.leds; }

int io_board_status() { return board_jvs_status(); }

uint32_t input_event_word() { return L.event_word; }
uint8_t input_current_credits() { return L.credits; }
const uint8_t* input_credit_costs() { return L.costs; }

// Copies the record, so the caller's may go away; a second one before the next update replaces the
// first.
void touch_input(const TouchRecord* t) {
    if (!t) return;
    L.given = *t;
    L.touch_given = true;
}

const TouchRecord& input_touch() { return L.touch; }

// Accepts only strictly rising min, centre and max on both axes; otherwise L.cal is left
// untouched.
void input_apply_stick_calibration(const StickCalibration* cal) {
    if (!cal) return;
    // A calibration whose range cannot hold the dead zone falls back to the defaults.
    if (!(cal->x_min < cal->x_centre && cal->x_centre < cal->x_max && cal->y_min < cal->y_centre &&
          cal->y_centre < cal->y_max)) {
        log_print(11, "input: stick calibration out of order; defaults kept\n");
        return;
    }
    L.cal = *cal;
}

float input_stick_convert(int axis, uint16_t raw) {
    const StickCalibration& c = L.cal;
    // Axis 0 uses the X range and any other number the Y range.
    return axis == 0 ? convert(raw, c.x_min, c.x_centre, c.x_max) : convert(raw, c.y_min, c.y_centre, c.y_max);
}

int input_hid_find(const char* name_part) { return plat_keys_find_device(name_part); }
