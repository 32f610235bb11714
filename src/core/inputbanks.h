// The game's input banks: per player and bank the cabinet's switches renumbered,
// with trigger, release, toggle, tap, double-tap, rapid-tap and auto-repeat bits
// derived with fixed frame thresholds; a pointer bank; a key block; and the
// system-switch word's edges and hold counters. Main thread only.
#pragma once
#include <cstdint>

constexpr int GI_BUTTONS = 28;

struct GameInput {
    uint16_t index;
    uint16_t kind;
    uint32_t on, trigger, release, toggle, tap;
    int32_t held[GI_BUTTONS];
    uint16_t raw[8];
    float axis[8];
    uint32_t double_tap, rapid_tap, repeat, repeat_or_fast;
    int32_t dt_count[GI_BUTTONS];
    uint8_t dt_state[GI_BUTTONS];
    int32_t rt_count[GI_BUTTONS];
    uint8_t rt_state[GI_BUTTONS];
    uint8_t rep_count[GI_BUTTONS];
    uint8_t rep_state[GI_BUTTONS];
    uint8_t rep_total[GI_BUTTONS];
    uint32_t single_tap;
};

struct KeyState {
    uint8_t key_flags;
    uint8_t last_key;
    uint8_t on[256], trigger[256], release[256], toggle[256], tap[256], repeat[256], double_tap[256];
    uint8_t hold_count[256], rep_count[256], rep_state[256], dt_count[256], dt_state[256];
};

struct SysSwitchState {
    uint16_t sys_prev, sys_trigger, sys_release, sys_toggle;
    int32_t sys_held0, sys_held1;
};

struct InputState;

// Banks 0..4 (four records each) and the per-player bank.
GameInput* game_input_bank(int bank);   // null outside 0..4
GameInput* game_input_player_bank();
// Record 0 of the per-player bank: held and newly pressed buttons (either may be null).
bool input_banks_player0(uint32_t* on, uint32_t* trigger);
KeyState& game_key_state();
SysSwitchState& game_sys_switches();
void game_input_set_player_map(int slot, int source);
void game_input_disable_source(int source, bool disabled);

void input_banks_init();
void input_banks_update();
bool key_triggered(const KeyState& keys, int key);

// One record's update from a source, and the button timing (exposed for tests).
void game_input_apply(GameInput& gi, const InputState& src);
void game_input_timing(GameInput& gi, int inc);

// Settings the banks read: the pointer speed factors (operator settings) and the
// render viewport; defaults 1.0, 1.0 and 1024 x 600.
struct InputBankSettings {
    float pointer_speed_x = 1.0f;
    float pointer_speed_y = 1.0f;
    int screen_width = 1024;
    int screen_height = 600;
};
void input_banks_set_settings(const InputBankSettings& s);
