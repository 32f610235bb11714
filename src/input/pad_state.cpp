// Pad records: edges, holds, taps, repeats; bot commands into pads.
#include "input/pad_state.h"

#include <cstring>

InputSettings& input_settings() {
    static InputSettings s;
    return s;
}

void pad_state_set(PadState* pad, uint32_t n) {
    if (!pad) return;
    uint32_t o = pad->held;
    pad->pressed = n & ~o;
    pad->released = o & ~n;
    pad->toggled ^= pad->pressed;
    pad->held = n;
}

namespace {

// Whether any counter of any button is set (a double-press window open included).
bool any_counter(const PadState& pad) {
    uint64_t any = 0;
    auto fold = [&any](const void* bytes, size_t size) {
        for (size_t at = 0; at < size; at += sizeof(uint64_t)) {
            uint64_t w;
            std::memcpy(&w, static_cast<const unsigned char*>(bytes) + at, sizeof w);
            any |= w;
        }
    };
    fold(pad.hold_count, sizeof pad.hold_count);
    fold(pad.rep_count, sizeof pad.rep_count);
    fold(pad.rep_state, sizeof pad.rep_state);
    fold(pad.dt_count, sizeof pad.dt_count);
    fold(pad.dt_state, sizeof pad.dt_state);
    return any != 0;
}

}  // namespace

void pad_state_step(PadState* pad) {
    if (!pad) return;
    const InputSettings& s = input_settings();
    pad->repeat = 0;
    pad->tap = 0;
    pad->double_tap = 0;
    // Every pad is stepped every frame and most buttons rest: a button neither held nor
    // just released, with all its counters clear and no double-press window open, keeps
    // its state, so it is passed over (and a pad of such buttons at once).
    const uint32_t edges = pad->held | pad->released | pad->pressed;
    if (edges == 0 && !any_counter(*pad)) return;
    for (int b = 0; b < 32; ++b) {
        uint32_t m = 1u << b;
        if (!(edges & m) && pad->dt_state[b] != 1 &&
            (pad->hold_count[b] | pad->rep_count[b] | pad->rep_state[b] | pad->dt_count[b]) == 0)
            continue;
        bool held = pad->held & m;
        // Hold and tap.
        if (held) {
            if (pad->hold_count[b] < 0xFFFF) ++pad->hold_count[b];
        } else if (pad->released & m) {
            if (pad->hold_count[b] <= s.tap_max) pad->tap |= m;
            pad->hold_count[b] = 0;
        } else {
            pad->hold_count[b] = 0;
        }
        // Double press: a second press within the window.
        if (pad->dt_state[b] == 1) {
            if (++pad->dt_count[b] > s.double_window) {
                pad->dt_state[b] = 0;
            } else if (pad->pressed & m) {
                pad->double_tap |= m;
                pad->dt_state[b] = 0;
            }
        } else {
            pad->dt_count[b] = 0;
            if (pad->pressed & m) pad->dt_state[b] = 1;
        }
        // Auto-repeat: the press, then after the delay every interval.
        if (!held) {
            pad->rep_state[b] = 0;
            pad->rep_count[b] = 0;
            continue;
        }
        if (pad->rep_state[b] == 0) {
            pad->rep_state[b] = 1;
            pad->rep_count[b] = 0;
            pad->repeat |= m;
        } else {
            if (pad->rep_count[b] < 0xFF) ++pad->rep_count[b];
            uint8_t limit = pad->rep_state[b] == 1 ? s.repeat_delay : s.repeat_interval;
            if (pad->rep_count[b] >= limit) {
                pad->repeat |= m;
                pad->rep_state[b] = 2;
                pad->rep_count[b] = 0;
            }
        }
    }
}

uint32_t pad_bits_from_command(uint32_t in) {
    // Command bit -> pad bit; command bit 4 and bits 22..24, 29..31 are not carried.
    static const int8_t kMap[32] = {0,  2,  1,  3,  -1, 5,  4,  7,  6,  8,  9,  10, 11, 12, 13, 14,
                                    15, 16, 17, 18, 19, 20, -1, -1, -1, 25, 24, 27, 26, -1, -1, -1};
    uint32_t out = 0;
    for (uint32_t rest = in; rest != 0; rest &= rest - 1) {   // the set bits only (a bot's, every frame)
        const int b = __builtin_ctz(rest);
        if (kMap[b] >= 0) out |= 1u << kMap[b];
    }
    return out;
}

void pad_state_from_command(PadState* pad, const BotCommand* cmd) {
    if (!pad || !cmd) return;
    pad_state_set(pad, pad_bits_from_command(cmd->buttons));
    for (int i = 0; i < 8; ++i) {
        pad->axis[i] = uint16_t(cmd->axis[i]);
        pad->value[i] = cmd->value[i];
    }
}
