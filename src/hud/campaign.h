// The campaign banner, the campaign minute notice and the free-for-all milestones: small
// panels of the battle HUD. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "ui2d/aet_obj.h"

struct BattleHudWork;

constexpr uint32_t CAMPAIGN_LAYOUT = 0x20054;


struct HudCampaign {
    AetObj* banner = nullptr;
    uint32_t flags = 3;
    int32_t shown = 0, plain = 0;
    std::string name;
};
HudCampaign& hud_campaign();

void hud_campaign_init(BattleHudWork* w);
void hud_campaign_update(BattleHudWork* w);
void hud_campaign_draw(BattleHudWork* w);
void hud_campaign_exit(BattleHudWork* w);
// One HUD update of the campaign minute notice; true when a notice is due (the information
// overlay has no campaign notice to show it with yet, so it is only counted).
bool hud_minute_notice(BattleHudWork* w);
// One panel update of the free-for-all milestones; true when one was crossed.
bool hud_ffa_milestones(BattleHudWork* w);
// The banner's composition name and bits for a setting and flow (tests).
std::string hud_campaign_name(uint32_t setting, uint32_t flow, bool locked, bool coop, int event_mode,
                              int32_t* bits, int32_t* plain);
