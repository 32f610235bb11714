// The quick-message window: the chat tab opens five or six buttons that each send a fixed
// communication message to the team through the chat gate; dark while the chat lock-out
// runs. The window remembers across battles whether it was left open (option bit 3).
// Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct BattleHudWork;
struct TouchRegion;

constexpr uint32_t QUICK_LAYOUT = 0x20028;

// The pilot left the window open in the last battle (kept at the HUD's exit, read at its init).
bool hud_quick_left_open();
void hud_quick_reset();  // forgets it

struct QuickButton {
    AetObj* obj = nullptr;
    AetObj* dark = nullptr;
    TouchRegion* region = nullptr;
    uint8_t enabled = 0;
    int state = 0, dark_state = 0;
};
struct HudQuick {
    int32_t open = 0;
    AetObj* base = nullptr;
    int base_state = 0;
    float depth = 21.0f;
    int32_t timer = 0, request = 0;
    uint8_t silent = 0;
    int32_t message_set = 0;
    QuickButton buttons[6];
};
HudQuick& hud_quick();

void hud_quick_init(BattleHudWork* w);
void hud_quick_update(BattleHudWork* w);
void hud_quick_draw(BattleHudWork* w);
void hud_quick_exit(BattleHudWork* w);
// The message id of button i (0..5) in a set, with the battle's substitutions; -1 none.
int hud_quick_message(int set, int button, int battle_kind, bool coop, bool variant);
const char* hud_quick_button_name(int set, int button, bool dark);
