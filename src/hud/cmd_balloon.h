// The communication balloon over the own robot (the last message the own or the master
// player sent, five seconds) and the target command menu's request, step and send: a
// released choice goes through the chat send gate with the target as value or addressee
// by target kind. The menu object is the HUD's target command menu (cmdmenu.h), kept in
// BattleHudWork::info_panel. Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;
struct TouchDeviceState;

constexpr uint32_t COMM_BALLOON_LAYOUT = 0x20040;

// The pilot's settings switch chat off (no holder of that byte yet: never).
bool hud_chat_off();
// Robots a and b (player ids) stand within `limit` units of each other.
bool hud_players_within(int a, int b, float limit);

struct HudMenuState {
    int32_t state = 0;  // 0 none, 1 requested, 2 open, 3 closed
    int32_t kind = 0, target = -1;
    float x = 0, y = 0;
    int32_t countdown = 0;
    uint8_t done = 0;
    bool was_touching = false;
};
HudMenuState& hud_menu_state();

bool target_menu_request(BattleHudWork* w, int target, float x, int kind, float y);
void target_menu_update(BattleHudWork* w);
void comm_balloon_update(BattleHudWork* w);
void hud_cmd_init(BattleHudWork* w);
void hud_cmd_exit(BattleHudWork* w);
void hud_cmd_draw(BattleHudWork* w);

// The value and addressee of command c on a target of `kind` (the table of the menu's
// send); marker and map key are the target's when its kind needs them.
void hud_menu_command_args(int kind, int target, int c, int marker, int map_key, int* value, int* addressee);
// Sends command c on the menu's target through the chat gate (the extras by kind).
bool hud_menu_send(BattleHudWork* w, int kind, int target, int c);
