// Game input banks and button timing.
#include "core/inputbanks.h"

#include <cstring>

#include "base/debugflags.h"
#include "base/task.h"
#include "input/input.h"

namespace {
constexpr int kFirstRepeat = 20, kRepeatInterval = 1, kFastAfter = 30, kTap = 30, kDoubleTap = 15, kRapidTap = 10;

GameInput g_banks[5][4];
GameInput g_player[4];
int g_map[4] = {0, 1, 2, 3};
bool g_disabled[4] = {};
KeyState g_keys;
SysSwitchState g_sys;
InputBankSettings g_settings;

// Source switch bit -> GameInput bit; -1 dropped.
const int8_t kRenumber[32] = {
    0, 2, 1, 3, -1, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, -1, -1, -1, 25, 24, 27, 26, -1, -1, -1,
};

// The renumbering a byte of the switch word at a time: every bank record takes it each frame.
struct RenumberTable {
    uint32_t part[4][256];
    RenumberTable() {
        for (int byte = 0; byte < 4; ++byte)
            for (int v = 0; v < 256; ++v) {
                uint32_t n = 0;
                for (int b = 0; b < 8; ++b)
                    if ((v >> b) & 1 && kRenumber[byte * 8 + b] >= 0) n |= 1u << kRenumber[byte * 8 + b];
                part[byte][v] = n;
            }
    }
};
const RenumberTable kRenumberTable;

uint32_t renumber(uint32_t sw) {
    const auto& t = kRenumberTable.part;
    return t[0][sw & 0xFF] | t[1][(sw >> 8) & 0xFF] | t[2][(sw >> 16) & 0xFF] | t[3][sw >> 24];
}

int frame_increment() { return task_pass_count() == 0 ? 1 : 0; }

// The bytes of p[0..n) or-ed together, eight at a time.
uint64_t or_bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, b + i, 8);
        any |= w;
    }
    for (; i < n; ++i) any |= b[i];
    return any;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void update_bank(GameInput* bank, const InputState* src, int inc) {
    for (int i = 0; i < 4; ++i) {
        game_input_apply(bank[i], src[i]);
        game_input_timing(bank[i], inc);
    }
}

// True when no key is down, let go or counting and the bitmap holds no key: a step would
// leave every array as it is (all zero but the toggles).
bool keys_at_rest(const KeyState& k, const uint8_t* bitmap) {
    const uint8_t* rows[] = {bitmap,       k.on,         k.trigger,   k.release,  k.tap,     k.repeat,
                             k.double_tap, k.hold_count, k.rep_state, k.dt_count, k.dt_state};
    uint64_t any = 0;
    for (const uint8_t* r : rows) any |= or_bytes(r, 210);
    return any == 0;
}

void key_block_update(const uint8_t* bitmap, int inc) {
    KeyState& k = g_keys;
    k.key_flags = bitmap[256];
    k.last_key = 0;
    if (keys_at_rest(k, bitmap)) return;
    for (int i = 0; i < 210; ++i) {
        const uint8_t n = bitmap[i] ? 1 : 0;
        k.trigger[i] = n && !k.on[i];
        k.release[i] = !n && k.on[i];
        k.toggle[i] ^= k.trigger[i];
        k.on[i] = n;
        k.tap[i] = 0;
        if (n) {
            if (k.hold_count[i] < 255) k.hold_count[i] = uint8_t(k.hold_count[i] + inc);
        } else if (k.release[i]) {
            if (k.hold_count[i] <= kTap) k.tap[i] = 1;
        } else {
            k.hold_count[i] = 0;
        }
        k.repeat[i] = 0;
        if (!n) {
            k.rep_state[i] = 0;
        } else if (k.rep_state[i] == 0) {
            k.rep_state[i] = 1;
            k.rep_count[i] = 0;
            k.repeat[i] = 1;
        } else {
            k.rep_count[i] = uint8_t(k.rep_count[i] + inc);
            const int limit = k.rep_state[i] == 1 ? kFirstRepeat : kRepeatInterval;
            if (k.rep_count[i] > limit) {
                k.repeat[i] = 1;
                k.rep_count[i] = 0;
                k.rep_state[i] = 2;
            }
        }
        if (k.repeat[i] && i < 128) k.last_key = uint8_t(i);
        k.double_tap[i] = 0;
        if (k.dt_state[i] == 1) {
            if (k.dt_count[i] < 255) k.dt_count[i] = uint8_t(k.dt_count[i] + inc);
            if (k.dt_count[i] > kDoubleTap) k.dt_state[i] = 0;
            else if (k.trigger[i]) {
                k.double_tap[i] = 1;
                k.dt_state[i] = 0;
            }
        } else {
            k.dt_state[i] = 0;
            k.dt_count[i] = 0;
            if (k.trigger[i]) k.dt_state[i] = 1;
        }
    }
}
}  // namespace

GameInput* game_input_bank(int bank) { return (bank >= 0 && bank < 5) ? g_banks[bank] : nullptr; }
GameInput* game_input_player_bank() { return g_player; }
bool input_banks_player0(uint32_t* on, uint32_t* trigger) {
    if (on) *on = g_player[0].on;
    if (trigger) *trigger = g_player[0].trigger;
    return true;
}
KeyState& game_key_state() { return g_keys; }
SysSwitchState& game_sys_switches() { return g_sys; }
void game_input_set_player_map(int slot, int source) {
    if (slot >= 0 && slot < 4 && source >= 0 && source < 4) g_map[slot] = source;
}
void game_input_disable_source(int source, bool disabled) {
    if (source >= 0 && source < 4) g_disabled[source] = disabled;
}
void input_banks_set_settings(const InputBankSettings& s) { g_settings = s; }

void input_banks_init() {
    std::memset(g_banks, 0, sizeof g_banks);
    std::memset(g_player, 0, sizeof g_player);
    std::memset(&g_keys, 0, sizeof g_keys);
    std::memset(&g_sys, 0, sizeof g_sys);
    for (int i = 0; i < 4; ++i) {
        g_map[i] = i;
        g_disabled[i] = false;
    }
    for (int bank = 1; bank <= 4; ++bank)
        for (int i = 0; i < 4; ++i) {
            g_banks[bank][i].index = uint16_t(bank == 4 ? 0 : i);
            g_banks[bank][i].kind = uint16_t(bank - 1);
        }
}

void game_input_apply(GameInput& gi, const InputState& src) {
    const uint32_t n = renumber(src.sw);
    gi.trigger = n & ~gi.on;
    gi.release = gi.on & ~n;
    gi.toggle ^= gi.trigger;
    gi.on = n;
    std::memcpy(gi.raw, src.raw, sizeof gi.raw);
    std::memcpy(gi.axis, src.axis, sizeof gi.axis);
}

namespace {
// No button pressed, let go or counting: every timer would stay at rest and every output
// word be 0 (twenty banks of 28 buttons each frame, nearly all idle).
bool timing_at_rest(const GameInput& gi) {
    if (gi.on | gi.trigger | gi.release) return false;
    return (or_bytes(gi.held, sizeof gi.held) | or_bytes(gi.dt_count, sizeof gi.dt_count) |
            or_bytes(gi.rt_count, sizeof gi.rt_count) | or_bytes(gi.dt_state, sizeof gi.dt_state) |
            or_bytes(gi.rt_state, sizeof gi.rt_state) | or_bytes(gi.rep_state, sizeof gi.rep_state)) == 0;
}
}  // namespace

void game_input_timing(GameInput& gi, int inc) {
    if (timing_at_rest(gi)) {
        gi.tap = gi.double_tap = gi.rapid_tap = gi.single_tap = gi.repeat = gi.repeat_or_fast = 0;
        return;
    }
    uint32_t tap = 0, dtap = 0, rtap = 0, stap = 0, rep = 0, fast = 0;
    for (int b = 0; b < GI_BUTTONS; ++b) {
        const uint32_t m = 1u << b;
        const bool on = gi.on & m, trig = gi.trigger & m, rel = gi.release & m;
        if (on) {
            gi.held[b] += inc;
        } else if (rel) {
            if (gi.held[b] <= kTap) tap |= m;
        } else {
            gi.held[b] = 0;
        }
        if (gi.dt_state[b] == 1) {
            gi.dt_count[b] += inc;
            if (gi.dt_count[b] > kDoubleTap) {
                stap |= m;
                gi.dt_state[b] = 0;
            } else if (trig) {
                dtap |= m;
                gi.dt_state[b] = 0;
            }
        } else {
            gi.dt_state[b] = 0;
            gi.dt_count[b] = 0;
            if (trig) gi.dt_state[b] = 1;
        }
        if (gi.rt_state[b] == 1 || gi.rt_state[b] == 2) {
            gi.rt_count[b] += inc;
            if (gi.rt_count[b] > kRapidTap) {
                gi.rt_state[b] = 0;
            } else if (trig) {
                if (gi.rt_state[b] == 2) rtap |= m;
                gi.rt_state[b] = 2;
                gi.rt_count[b] = 0;
            }
        } else {
            gi.rt_count[b] = 0;
            if (trig) gi.rt_state[b] = 1;
        }
        if (!on) {
            gi.rep_state[b] = 0;
        } else {
            switch (gi.rep_state[b]) {
            case 0:
                gi.rep_state[b] = 1;
                gi.rep_count[b] = 0;
                gi.rep_total[b] = 0;
                rep |= m;
                break;
            case 1:
                gi.rep_count[b] = uint8_t(gi.rep_count[b] + inc);
                if (gi.rep_count[b] > kFirstRepeat) {
                    rep |= m;
                    if (gi.rep_total[b] < 255) gi.rep_total[b]++;
                    gi.rep_state[b] = 2;
                    gi.rep_count[b] = 0;
                }
                break;
            case 2:
                gi.rep_count[b] = uint8_t(gi.rep_count[b] + inc);
                if (gi.rep_count[b] > kRepeatInterval) {
                    rep |= m;
                    if (gi.rep_total[b] < 255) gi.rep_total[b]++;
                    gi.rep_count[b] = 0;
                    if (gi.rep_total[b] > kFastAfter) gi.rep_state[b] = 3;
                }
                break;
            default:
                gi.rep_count[b] = uint8_t(gi.rep_count[b] + inc);
                fast |= m;
                if (gi.rep_count[b] > kRepeatInterval) {
                    rep |= m;
                    gi.rep_count[b] = 0;
                }
                break;
            }
        }
        if (gi.rep_state[b] == 3) fast |= m;
    }
    gi.tap = tap;
    gi.double_tap = dtap;
    gi.rapid_tap = rtap;
    gi.single_tap = stap;
    gi.repeat = rep;
    gi.repeat_or_fast = rep | fast;
}

void input_banks_update() {
    const int inc = frame_increment();
    InputBanks snap = input_banks();
    update_bank(g_banks[0], snap.combined, inc);
    // The automatic input generator belongs to the attract code; without it the
    // auto-input step ("-autoinput", debug flag 32) leaves the sources as they are.
    update_bank(g_banks[1], snap.combined, inc);
    update_bank(g_banks[2], snap.second, inc);
    update_bank(g_banks[3], snap.third, inc);
    for (int i = 0; i < 4; ++i) {
        GameInput& p = g_banks[4][i];
        game_input_apply(p, snap.pointer);
        game_input_timing(p, inc);
        float ax = clampf(p.axis[0], -1.2f, 1.2f) * g_settings.pointer_speed_x;
        float ay = clampf(p.axis[1], -1.2f, 1.2f) * g_settings.pointer_speed_y;
        p.axis[0] = ax;
        p.axis[1] = ay;
        int x = int(p.raw[0]) + int(ax * 72.0f);
        int y = int(p.raw[1]) + int(ay * -72.0f);
        x = clampi(x, 0, g_settings.screen_width - 1);
        y = clampi(y, 0, g_settings.screen_height - 1);
        p.raw[0] = uint16_t(x);
        p.raw[1] = uint16_t(y);
        p.index = 0;
    }
    key_block_update(key_bitmap(), inc);
    for (int i = 0; i < 4; ++i) {
        const int s = g_map[i];
        if (g_disabled[s]) std::memset(&g_player[i], 0, sizeof g_player[i]);
        else g_player[i] = g_banks[1][s];
        g_player[i].index = uint16_t(i);
    }
    const uint16_t n = sys_switch_word();
    g_sys.sys_trigger = uint16_t(n & ~g_sys.sys_prev);
    g_sys.sys_release = uint16_t(g_sys.sys_prev & ~n);
    g_sys.sys_toggle ^= g_sys.sys_trigger;
    for (int b = 0; b < 2; ++b) {
        int32_t& h = b == 0 ? g_sys.sys_held0 : g_sys.sys_held1;
        if (n & (1u << b)) h += inc;
        else if (!(g_sys.sys_release & (1u << b))) h = 0;
    }
    g_sys.sys_prev = n;
}

bool key_triggered(const KeyState& keys, int key) { return key >= 0 && key < 256 && keys.trigger[key]; }
