// The campaign banner, the campaign minute notice and the free-for-all milestones: small
// panels of the battle HUD. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ui2d/aet_obj.h"

struct BattleHudWork;

constexpr uint32_t CAMPAIGN_LAYOUT = 0x20054;

struct CampaignLinks {
    std::function<uint32_t()> setting_flags;   // the game setting's flag word
    std::function<uint32_t()> flow_flags;      // the game flow's flags
    std::function<bool()> flow_locked;         // is_game_flow_locked
    std::function<bool()> coop;                // is_coop_battle
    std::function<int()> event_mode;           // score_get_event_mode
    std::function<bool()> hidden;              // tutorial in mode 0, or a cut-scene
    std::function<void()> minute_notice;       // the information overlay's campaign notice (kind 13, 3 s)
    std::function<void()> milestone;           // info panel byte, map flash, every entered player detected
};
void hud_campaign_set_links(const CampaignLinks& links);
void hud_campaign_links_reset();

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
void hud_minute_notice(BattleHudWork* w);
void hud_ffa_milestones(BattleHudWork* w);
void hud_campaign_install_panels();
// The banner's composition name and bits for a setting and flow (tests).
std::string hud_campaign_name(uint32_t setting, uint32_t flow, bool locked, bool coop, int event_mode,
                              int32_t* bits, int32_t* plain);
