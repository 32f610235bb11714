// Campaign banner, minute notice, free-for-all milestones.
#include "core/gamerule.h"
#include "hud/campaign.h"

#include <algorithm>

#include "hud/announce.h"
#include "hud/battle_clock.h"
#include "core/gameflow.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/info_panel.h"
#include "hud/hud_battle_facts.h"
#include "score/score.h"

namespace {
HudCampaign g_c;

// The game setting's flag word (the battle HUD's).
uint32_t setting() {
    return hud_battle_facts().setting_flags;
}
// The banner is not drawn while the tutorial is in its selection phase or a cut-scene plays.
bool hidden() {
    return game_cutscene_playing() || ckw::tutorial_silent();
}
}  // namespace

HudCampaign& hud_campaign() { return g_c; }

// Builds the composition name by adding suffixes in a fixed order, so the order of the tests is
// part of the name. A setting of 0x130 outside coop, with nothing blocking, gives "in_BC_DC", bits
// 3 and plain 1. A plain bit is set only together with its bit in bits.
std::string hud_campaign_name(uint32_t gs, uint32_t flow, bool locked, bool coop, int event_mode, int32_t* bits_out,
                              int32_t* plain_out) {
    std::string name = "in";
    int32_t bits = 0, plain = 0;
    const bool s = !(flow & (cflag::NET_ABORT | cflag::PLAY_STOPPED | cflag::LATE_NIGHT)) && !(gs & 8u);
    // This one excludes the four campaigns below, but not the event suffix, which is added even
    // when s is false.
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
        // Coop decides which of the two can appear, never both. The second has its own test
        // instead of s: PLAY_STOPPED doesn't hold it back, while a locked game flow does.
        if (coop) {
            if (s && (gs & 0x400u)) {
                name += "_UC";
                bits |= 8;
                if (gs & 0x800u) plain |= 8;
            }
        } else if (!(flow & (cflag::NET_ABORT | cflag::LATE_NIGHT)) && !locked && !(gs & 8u) && (gs & 0x40u)) {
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

// Reuses an existing banner object, so a second init doesn't create another. Zeroing shown and
// plain makes the next update treat any active campaign as a change and set up the layout again.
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
        hud_campaign_name(setting(), game_flow().flags, is_game_flow_locked(), is_coop_battle(),
                          score_get_event_mode(), &bits, &plain);
    // The layout is set up again only when the bits change; doing it on each update would keep
    // restarting the composition.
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
                // Of each pair one node shows when its campaign is on, and neither when it is off.
                // With bits 3 and plain 1, "break" and "sp_double" are visible and the other six
                // are hidden. The bits from 16 up have no nodes here and act through the name
                // alone.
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
    // Bit 1 of flags lets the banner advance, bit 0 lets it be drawn; init sets both.
    if (g_c.flags & 2) aet_obj_update(g_c.banner);
}

void hud_campaign_draw(BattleHudWork*) {
    if (hidden()) return;
    if ((g_c.flags & 1) && g_c.banner && g_c.banner->flags) aet_obj_draw(g_c.banner);
}

void hud_campaign_exit(BattleHudWork*) { aet_obj_release(&g_c.banner); }

// Counts frames only while the battle runs and at least one campaign is active. Otherwise
// minute_frames keeps its value, so a pause delays the notice but doesn't restart the minute.
bool hud_minute_notice(BattleHudWork* w) {
    static const int32_t kInterval = seconds_to_frames(60.0f);
    if (!w || w->phase != PHASE_RUNNING) return false;
    const uint32_t gs = setting(), flow = game_flow().flags;
    if ((flow & cflag::NET_ABORT) || (gs & 8u)) return false;
    const bool locked = is_game_flow_locked();
    const bool breakc = (gs & 0x10u) && !(flow & (cflag::PLAY_STOPPED | cflag::LATE_NIGHT));
    // As in the banner's name, PLAY_STOPPED doesn't hold this campaign back, but a locked flow
    // does.
    const bool classup = (gs & 0x40u) && !(flow & cflag::LATE_NIGHT) && !locked;
    const bool doublec = (gs & 0x100u) && !(flow & (cflag::PLAY_STOPPED | cflag::LATE_NIGHT));
    const bool unionc = (gs & 0x400u) && !(flow & (cflag::PLAY_STOPPED | cflag::LATE_NIGHT));
    if (!(breakc || classup || doublec || unionc)) return false;
    w->minute_frames += std::max(1, frames_elapsed());
    if (w->minute_frames <= kInterval) return false;
    // Subtracting instead of zeroing carries the overshoot, so the notices don't drift. With an
    // interval of 3600, a count of 3599 plus 2 frames is due and leaves 1; exactly 3600 is not yet
    // due.
    w->minute_frames -= kInterval;
    return true;
}

bool hud_ffa_milestones(BattleHudWork* w) {
    if (!w || w->rule.battle_kind != kBattleKindSolo) return false;
    const float scale = float(w->time_limit_frames) / 60.0f / 600.0f;
    const float remain = float(w->remain_frames) / 60.0f, prev = float(w->prev_remain_frames) / 60.0f;
    for (float base : {340.0f, 190.0f, 40.0f}) {
        const float m = base * scale;
        // Each mark has a window of 30 scaled seconds below it, 310 to 340 s at full length. The
        // windows don't overlap, so at most one mark can match, and a clock that jumps past a
        // whole window skips that mark.
        if (remain < m - 30.0f * scale || remain > m) continue;
        // Crossed in this update: the operator's line and the information panel's byte. The
        // map console keeps no flash word and the player records no detection marks yet.
        if (prev <= m) return false;
        hud_announce_request3(1u << 17);
        hud_info_panel_work().trigger = 1;
        return true;
    }
    return false;
}

