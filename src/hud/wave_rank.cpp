// Wave ranking panel.
#include "hud/wave_rank.h"

#include <algorithm>
#include <cstdio>

#include "hud/battle_hud.h"
#include "hud/overlay_env.h"

namespace {
WaveRankLinks g_links;
WaveRank g_w;

template <class T, class F>
T ask(const F& f, T fallback) {
    return f ? f() : fallback;
}
bool up(AetObj* const* s) { return aet_obj_is_active(s) && !aet_obj_is_finished(s); }
const char* const kRegions[3] = {"t_1st", "t_2nd", "t_3rd"};
const char* const kMomentumRegions[3] = {"t_ikioi_1st", "t_ikioi_2nd", "t_ikioi_3rd"};

// Centre of a placement region of the layout, in whole pixels.
void place_at(AetObj** slot, const char* region) {
    const AetLayer* l = aet_find_comp_layer(WAVE_RANK_LAYOUT, "region");
    const AetLayer* r = l ? aet_layer_find(l, region) : nullptr;
    AetRegion g;
    if (!r || !aet_region_from_layer(r, &g)) return;
    aet_obj_set_pos(slot, float(int(g.v[0] + g.v[2] / 2)), float(int(g.v[1] + g.v[3] / 2)), 0);
}
}  // namespace

void wave_rank_set_links(const WaveRankLinks& links) { g_links = links; }
void wave_rank_links_reset() { g_links = WaveRankLinks{}; }
WaveRank& wave_rank() { return g_w; }

std::string wave_rank_np_text(int np) {
    np = std::clamp(np, 0, 999);
    const std::string digits = std::to_string(np);
    return std::string(3 - digits.size(), ':') + digits;
}

void wave_rank_setup(BattleHudWork* w) {
    wave_rank_release(w);
    g_w = WaveRank{};
    g_w.base = aet_obj_create();
    if (w && w->rule.battle_kind == 5 && aet_obj_setup_comp(WAVE_RANK_LAYOUT, 0, &g_w.base, "nprank_base", 11.0f))
        aet_obj_pause(&g_w.base);
    for (WaveRow& r : g_w.rows)
        for (AetObj*& o : r.slots) o = aet_obj_create();
}

void wave_rank_update(BattleHudWork* w) {
    if (!w || w->rule.battle_kind != 5) return;
    const int count = ask<int>(g_links.rank_count, 0);
    bool wanted = false;
    for (int i = 0; i < 3; ++i) {
        WaveRow& r = g_w.rows[i];
        r.player = i < count && g_links.rank_player ? g_links.rank_player(i) : -1;
        const bool has = r.player != -1;
        r.wave = has && g_links.wave ? g_links.wave(r.player) : 0.0f;
        r.momentum = has && g_links.momentum ? g_links.momentum(r.player) : 0;
        if (r.wave >= 0.8f) wanted = true;
    }
    if (ask<bool>(g_links.cutscene, false)) wanted = false;
    for (int i = 0; i < 3; ++i) {
        WaveRow& r = g_w.rows[i];
        const bool riding = r.wave >= 0.8f;
        static const char* const kWave[3] = {"wave_rank1", "wave_rank2", "wave_rank3"};
        if (riding && !up(&r.slots[0])) hud_loop_in(&r.slots[0], WAVE_RANK_LAYOUT, kWave[i], 11.0f);
        if (!riding && aet_obj_is_active(&r.slots[0])) aet_obj_stop(&r.slots[0]);
        const int side = r.player == -1 ? -1 : (g_links.side ? g_links.side(r.player) : 0) ? 1 : 0;
        if (side != r.side) {
            if (side >= 0) {
                if (hud_loop_in(&r.slots[1], WAVE_RANK_LAYOUT, side == 0 ? "pop_player_cnsl_info" : "pop_enemy", 11.0f))
                    place_at(&r.slots[1], kRegions[i]);
            } else {
                aet_obj_stop(&r.slots[1]);
            }
            r.side = side;
        }
        if (riding && !up(&r.slots[2])) {
            if (aet_obj_setup_segment_loop(WAVE_RANK_LAYOUT, 0, &r.slots[2], "pop_flash", nullptr, "loop_st", "loop_st",
                                           nullptr, 11.0f))
                place_at(&r.slots[2], kRegions[i]);
        }
        if (!riding && aet_obj_is_active(&r.slots[2])) aet_obj_stop(&r.slots[2]);
        if (r.momentum != r.shown_momentum) {
            static const char* const kMomentum[3] = {"ikioi_s_01", "ikioi_s_02", "ikioi_s_03"};
            if (r.momentum < 1)
                aet_obj_stop(&r.slots[3]);
            else if (hud_loop_in(&r.slots[3], WAVE_RANK_LAYOUT, kMomentum[std::min(r.momentum, 3) - 1], 11.0f))
                place_at(&r.slots[3], kMomentumRegions[i]);
            r.shown_momentum = r.momentum;
        }
        aet_obj_set_visible(&r.slots[3], ask<float>(g_links.battle_seconds, 0.0f) >= 120.0f);
        for (AetObj* o : r.slots) aet_obj_update(o);
    }
    aet_obj_update(g_w.base);
    if (wanted && g_w.sound < 0) g_w.sound = hud_cue_loop_start(WAVE_RANK_CUE);
    if (!wanted && g_w.sound >= 0) hud_cue_loop_stop(g_w.sound);
}

void wave_rank_release(BattleHudWork*) {
    aet_obj_release(&g_w.base);
    for (WaveRow& r : g_w.rows)
        for (AetObj*& o : r.slots) aet_obj_release(&o);
    hud_cue_loop_stop(g_w.sound);
}

void wave_rank_draw(BattleHudWork* w) {
    if (!w || w->rule.battle_kind != 5 || ask<bool>(g_links.cutscene, false) || ask<int>(g_links.quiet_level, 0) >= 2)
        return;
    if (g_w.base && g_w.base->flags) aet_obj_draw(g_w.base);
    for (WaveRow& r : g_w.rows)
        for (AetObj* o : r.slots)
            if (o && o->flags) aet_obj_draw(o);
}

void wave_rank_install_panel() {
    hud_panel_set(HUD_PANEL_WAVE_RANKING, HudPanelOps{wave_rank_setup, wave_rank_update, wave_rank_release, wave_rank_draw});
}
