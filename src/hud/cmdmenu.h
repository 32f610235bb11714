// The target command menu: a five-way menu around the touch point with the chat commands
// that fit the touched target (a player, a vehicle, a base, a plant, a facility, a carried
// objective, or an empty spot for the general menus). Sliding the finger picks a command,
// releasing confirms it; the owner sends the chosen chat row with the target as its value.
// Main thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct TouchDeviceState;

constexpr uint32_t TGTMENU_LAYOUT = 0x20029;
constexpr int TGTMENU_KINDS = 44;

// The target's name the menu shows: a player's name for the player kinds 0..6, the control
// point's for the plant kinds 11..13, the transfer device's (a gate's, by its key) for kind
// 28; null for the rest (the kind's own name is shown).
const char* tgtmenu_target_name(int kind, int value);
// The index 0..4 of the transfer device (the gate of that key) in the battle's gate list, by
// which the device menu's rows name it; -1 for any other key or a later gate.
int tgtmenu_device_index(int value);
// The target is gone: for the plant kinds, the plant's owner no longer matches the menu's
// side (0 own team, 1 the enemy, 2 nobody).
bool tgtmenu_target_lost(int kind, int value, int side);

struct TargetChoice {
    AetObj* layout;
    AetObj* cover;
    int32_t step;
    uint8_t disabled;
    int32_t row;    // chat row, -1 none
    int32_t rule;   // communication rule index, -1 none
    const char* label;
};

struct TargetMenu {
    uint8_t open;
    int32_t state;      // 0 opening, 1 selecting, 2 confirmed, 3 closing
    int32_t kind;
    int32_t selection;  // -1 none, 0..4
    int32_t value;
    int32_t cx, cy;
    float fx, fy;
    int32_t side;
    int32_t count;
    uint8_t confirm, cancel, lost, done;
    AetObj* target;
    TargetChoice choices[5];
};

void tgtmenu_create(TargetMenu** slot);
void tgtmenu_init(TargetMenu* menu);
void tgtmenu_release(TargetMenu** slot);
void tgtmenu_open(int kind, float x, TargetMenu* menu, float y, int value);
bool tgtmenu_update(TargetMenu* menu);
void tgtmenu_draw(TargetMenu* menu);
bool tgtmenu_confirm(TargetMenu** slot, uint8_t cancel);
bool tgtmenu_disable_all(TargetMenu** slot);
int tgtmenu_chosen_row(TargetMenu* const* slot);
bool tgtmenu_cancel_for_target(TargetMenu** slot, int value);
bool tgtmenu_kind_is(const TargetMenu* menu, int code);
// The choice a finger offset from the centre points at: -1 outside, 0 the middle, 1..4
// the quarters (upper-left 1, upper-right 2, lower-left 3, lower-right 4).
int tgtmenu_direction_choice(float dx, float dy);
