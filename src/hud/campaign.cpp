// Campaign banner, minute notice, free-for-all milestones.
#include "hud/campaign.h"

#include <algorithm>

#include "hud/announce.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/frame_clock.h"

namespace {
CampaignLinks g_links;
HudCampaign g_c;

template <class T, class F>
T ask(const F& f, T fallback) {
    return f ? f() : fallback;
}
constexpr uint32_t kFlowSign = 0x80000000u;
// The game setting's flag word: the link, else the battle HUD's own link.
uint32_t setting() {
    if (g_links.setting_flags) return g_links.setting_flags();
    const BattleHudLinks& l = battle_hud_links();
    return l.game_setting_flags ? l.game_setting_flags() : 0u;
}
}  // namespace

void hud_campaign_set_links(const CampaignLinks& links) { g_links = links; }
void hud_campaign_links_reset() { g_links = CampaignLinks{}; }
HudCampaign& hud_campaign() { return g_c; }

std::string hud_campaign_name(uint32_t gs, uint32_t flow, bool locked, bool coop, int event_mode, int32_t* bits_out,
                              int32_t* plain_out) {
    std::string name = "in";
    int32_t bits = 0, plain = 0;
    const bool s = !(flow & (0x100u | 0x4000u | kFlowSign)) && !(gs & 8u);
    if (s && (gs & 0x4000u)) {
        name += "_SB";
        bits = 16;
    } else {
        if (s && (gs & 0x10u)) {
            name += "_BC";
            bits |= 1;
            if (gs & 0x20u) plain |= 1;
        }
        if (s && (gs & 0x100u)) {
            name += "_DC";
            bits |= 2;
            if (gs & 0x200u) plain |= 2;
        }
        if (coop) {
            if (s && (gs & 0x400u)) {
                name += "_UC";
                bits |= 8;
                if (gs & 0x800u) plain |= 8;
            }
        } else if (!(flow & (0x100u | kFlowSign)) && !locked && !(gs & 8u) && (gs & 0x40u)) {
            name += "_CC";
            bits |= 4;
            if (gs & 0x80u) plain |= 4;
        }
    }
    if (event_mode == 1) {
        name += "_AD";
        bits |= 0x20;
    } else if (event_mode == 2) {
        name += "_AD2";
        bits |= 0x40;
    }
    if (bits_out) *bits_out = bits;
    if (plain_out) *plain_out = plain;
    return name;
}

void hud_campaign_init(BattleHudWork*) {
    if (!g_c.banner) g_c.banner = aet_obj_create();
    g_c.flags = 3;
    g_c.shown = g_c.plain = 0;
    g_c.name.clear();
    aet_obj_set_visible(&g_c.banner, true);
}

void hud_campaign_update(BattleHudWork*) {
    int32_t bits = 0, plain = 0;
    const std::string name =
        hud_campaign_name(setting(), ask<uint32_t>(g_links.flow_flags, 0u),
                          ask<bool>(g_links.flow_locked, false), ask<bool>(g_links.coop, false),
                          ask<int>(g_links.event_mode, 0), &bits, &plain);
    if (bits != g_c.shown || plain != g_c.plain) {
        if (bits) {
            g_c.name = name;
            if (aet_obj_setup_comp(CAMPAIGN_LAYOUT, 0, &g_c.banner, name.c_str(), 20.0f)) {
                aet_obj_finish(&g_c.banner);  // held at its end
                const struct {
                    int32_t bit;
                    const char* plain_node;
                    const char* sp_node;
                } nodes[4] = {{1, "break", "sp_break"}, {2, "double", "sp_double"}, {4, "classup", "sp_classup"},
                              {8, "union", "sp_union"}};
                for (const auto& n : nodes) {
                    aet_node_set_visible_by_name(n.plain_node, &g_c.banner, (bits & n.bit) && (plain & n.bit));
                    aet_node_set_visible_by_name(n.sp_node, &g_c.banner, (bits & n.bit) && !(plain & n.bit));
                }
            }
        } else {
            g_c.name.clear();
            aet_obj_stop(&g_c.banner);
        }
        g_c.shown = bits;
        g_c.plain = plain;
    }
    if (g_c.flags & 2) aet_obj_update(g_c.banner);
}

void hud_campaign_draw(BattleHudWork*) {
    if (ask<bool>(g_links.hidden, false)) return;
    if ((g_c.flags & 1) && g_c.banner && g_c.banner->flags) aet_obj_draw(g_c.banner);
}

void hud_campaign_exit(BattleHudWork*) { aet_obj_release(&g_c.banner); }

void hud_minute_notice(BattleHudWork* w) {
    static const int32_t kInterval = seconds_to_frames(60.0f);
    if (!w || w->phase != PHASE_RUNNING) return;
    const uint32_t gs = setting(), flow = ask<uint32_t>(g_links.flow_flags, 0u);
    if ((flow & 0x100u) || (gs & 8u)) return;
    const bool locked = ask<bool>(g_links.flow_locked, false);
    const bool breakc = (gs & 0x10u) && !(flow & (0x4000u | kFlowSign));
    const bool classup = (gs & 0x40u) && !(flow & kFlowSign) && !locked;
    const bool doublec = (gs & 0x100u) && !(flow & (0x4000u | kFlowSign));
    const bool unionc = (gs & 0x400u) && !(flow & (0x4000u | kFlowSign));
    if (!(breakc || classup || doublec || unionc)) return;
    w->minute_frames += std::max(1, frames_elapsed());
    if (w->minute_frames > kInterval) {
        w->minute_frames -= kInterval;
        if (g_links.minute_notice) g_links.minute_notice();
    }
}

void hud_ffa_milestones(BattleHudWork* w) {
    if (!w || w->rule.battle_kind != 5) return;
    const float scale = float(w->time_limit_frames) / 60.0f / 600.0f;
    const float remain = float(w->remain_frames) / 60.0f, prev = float(w->prev_remain_frames) / 60.0f;
    for (float base : {340.0f, 190.0f, 40.0f}) {
        const float m = base * scale;
        if (remain < m - 30.0f * scale || remain > m) continue;
        if (prev > m) {
            hud_announce_request3(1u << 17);
            if (g_links.milestone) g_links.milestone();
        }
        return;
    }
}

void hud_campaign_install_panels() {
    hud_panel_set(HUD_PANEL_CAMPAIGN, HudPanelOps{hud_campaign_init, hud_campaign_update, hud_campaign_exit, hud_campaign_draw});
    hud_panel_set(HUD_PANEL_MILESTONES, HudPanelOps{nullptr, hud_ffa_milestones, nullptr, nullptr});
}
