// The touch panel's three tabs (ranking, chat, options) and the option window, panels of
// the battle HUD. The option window switches the battle and chat windows, the reverse
// option, the hint information and the cut-ins (HUD flag bits 17, 18, 23, 20, 21) and sets
// the pointer speed; the pointer speed, reverse and hint bits are stored into the pilot's
// customise block at once, the rest at the HUD's exit. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct BattleHudWork;
struct TouchRegion;

constexpr uint32_t TABS_LAYOUT = 0x2002F;
constexpr uint32_t OPTIONS_LAYOUT = 0x20048;

struct HudTabs {
    AetObj* tab_slots[7] = {};
    int tab_state[3] = {};
    TouchRegion* tab_regions[3] = {};  // "t_rank", "t_chat", "t_opt"
    uint8_t rank_open = 0, chat_open = 0, options_open = 0;
    uint8_t rank_filter = 0, chat_filter = 0, options_filter = 0;
    float tab_depth = 20.0f;
    uint8_t rank_shown = 0;
    int32_t rank_request = 0;  // +1 open, -1 close (other parts)
    int32_t rank_timer = 0;
    int32_t chat_request = 0;  // the quick-message window's
    // Option window.
    uint8_t options_visible = 0;
    AetObj* option_slots[13] = {};
    TouchRegion* option_regions[7] = {};
    bool option_held[2] = {};
    int32_t repeat_interval = 0;
};
HudTabs& hud_tabs();


void hud_tabs_init(BattleHudWork* w);
void hud_tabs_update(BattleHudWork* w);
void hud_tabs_draw(BattleHudWork* w);
void hud_tabs_exit(BattleHudWork* w);
void hud_rank_window_update(BattleHudWork* w);
void hud_options_init(BattleHudWork* w);
void hud_options_update(BattleHudWork* w);
void hud_options_draw(BattleHudWork* w);
void hud_options_exit(BattleHudWork* w);
// Installs the tabs, ranking window and option window into the battle HUD's panel table.

// One step of the pointer speed (+1 or -1) through the customise block; false when the
// block cannot be read or the speed is at its end.
bool hud_options_speed_step(BattleHudWork* w, int step);
// The option buttons' effect, for the touch handler and tests: 0 battle window, 1 chat
// window, 2 reverse, 3 hint information, 4 cut-ins.
void hud_options_toggle(BattleHudWork* w, int which);
bool hud_draw_speed_level(struct SprDraw* sprite, uintptr_t user);
