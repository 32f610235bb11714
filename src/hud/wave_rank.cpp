// Wave ranking panel.
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/wave_rank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/feed_text.h"
#include "hud/hud_counters.h"
#include "hud/overlay_env.h"
#include "hud/hud_imports.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {
// The panel's whole state. Setup resets it, show changes it and draw reads it, so only one panel
// can exist at a time.
WaveRank g_w;

// A finished animation counts as not up even while its object is still active, so callers start it
// again.
bool up(AetObj* const* s) { return aet_obj_is_active(s) && !aet_obj_is_finished(s); }
const char* const kRegions[3] = {"t_1st", "t_2nd", "t_3rd"};
const char* const kMomentumRegions[3] = {"t_ikioi_1st", "t_ikioi_2nd", "t_ikioi_3rd"};

// Centre of a placement region of the layout, in whole pixels.
void place_at(AetObj** slot, const char* region) {
    // A missing region leaves the object where it is. Halves are cut to whole pixels: x 10 with
    // width 25 gives 22.
    const AetLayer* l = aet_find_comp_layer(WAVE_RANK_LAYOUT, "region");
    const AetLayer* r = l ? aet_layer_find(l, region) : nullptr;
    AetRegion g;
    if (!r || !aet_region_from_layer(r, &g)) return;
    aet_obj_set_pos(slot, float(int(g.v[0] + g.v[2] / 2)), float(int(g.v[1] + g.v[3] / 2)), 0);
}
// Undoes the packing used when callbacks are attached: -2 travels as 0xFFFFFFFE and comes back as
// -2 through the signed cast, whatever the pointer width.
int user_player(uintptr_t v) { return int(int32_t(uint32_t(v))); }
// -2 stands for the own pilot. The -1 of an empty row is refused, so a node callback draws nothing
// for it.
bool valid_player(int p) { return p == -2 || (p >= 0 && p < 24); }

int own_player() { return has_local_player() ? get_local_player_index() : -1; }
// Turns the -2 alias into a real index, which is still -1 when there is no local player.
int record_of(int player) { return player == -2 ? own_player() : player; }
const RankList& all_players() { return score_rank_table().lists[2]; }
// The clamp keeps loops over the entries within kPlayerCount whatever count the table holds.
int ranked_count() { return std::clamp(int(all_players().count), 0, kPlayerCount); }
// The pilot's place in the all-players list; 255 not listed.
int rank_byte(int player) {
    for (int i = 0; i < ranked_count(); ++i)
        if (all_players().entries[i].player == player) return all_players().entries[i].place;
    return 255;
}
// 0 is the own side, the own pilot included, and 1 the enemy; show picks the plate's animation by
// it.
int side_of(int player) { return is_friend_player(record_of(player)) || record_of(player) == own_player() ? 0 : 1; }
// The wave value is the pilot's aether share of the maximum, the momentum its rank-change
// streak, both kept by the pilot's score record.
float wave_of(int player) {
    float ratio = 0.0f;
    score_get_aether(record_of(player), &ratio);
    // A ratio that is not finite becomes 0, so the 0.8 comparison in show always gets a usable
    // number.
    return std::isfinite(ratio) ? ratio : 0.0f;
}
int momentum_of(int player) { return score_get_rank_streak(record_of(player)); }
// Stops only the drawing; update keeps the animations running meanwhile, so they are current when
// the panel returns.
bool hidden() { return game_cutscene_playing() || ckw::quiet_level() >= 2; }

void np_digits(SprDraw* sprite, int player, bool large) {
    const int np = std::clamp(score_get_aether(player, nullptr), 0, 999);
    const uint32_t first = large ? 0x204E2u : 0x204D7u;
    uint32_t d[11];
    for (int i = 0; i < 11; ++i) d[i] = first + uint32_t(i);
    SprDraw copy = *sprite;
    if (large) copy.flags |= 0x10;
    const std::string text = wave_rank_np_text(np);
    // The small form keeps the padding in front of the number: 7 pads to "::7", the last digit is
    // cut off and the format becomes "::%d". The large form has no padding.
    const std::string format = large ? std::string("%d") : text.substr(0, text.size() - std::to_string(np).size()) + "%d";
    spr_draw_number(&copy, np, format.c_str(), -hud_counters_spacing().small, d);
}

// All four nodes get the same packed player, so a plate that changes hands must have them attached
// again.
void attach_plate_nodes(AetObj** slot, int player) {
    const uintptr_t user = uintptr_t(uint32_t(player));
    aet_node_set_callback("rank_DM", slot, wave_rank_draw_rank, user);
    aet_node_set_callback("np_DM", slot, wave_rank_draw_np, user);
    aet_node_set_callback("name_DM", slot, wave_rank_draw_name, user);
    aet_node_set_callback("avatar_DM", slot, wave_rank_draw_avatar, user);
}
}  // namespace

// Places count from 0. Anything past 2, such as the 255 of an unlisted pilot, shows the third
// icon.
uint32_t wave_rank_icon(int rank_byte) { return 0x209F5u + uint32_t(std::clamp(rank_byte, 0, 2)); }

bool wave_rank_draw_rank(SprDraw* sprite, uintptr_t v) {
    const int p = user_player(v);
    if (!sprite || !valid_player(p)) return false;
    SprDraw copy = *sprite;
    copy.sprite_id = wave_rank_icon(rank_byte(p));
    spr_draw(&copy);
    return true;
}

bool wave_rank_draw_np(SprDraw* sprite, uintptr_t v) {
    const int p = user_player(v);
    if (!sprite || !valid_player(p)) return false;
    np_digits(sprite, p, false);
    return true;
}

bool wave_rank_draw_np_large(SprDraw* sprite, uintptr_t v) {
    const int p = user_player(v);
    if (!sprite || !valid_player(p)) return false;
    np_digits(sprite, p, true);
    return true;
}

bool wave_rank_draw_name(SprDraw* sprite, uintptr_t v) {
    const int p = user_player(v);
    if (!sprite || !valid_player(p)) return false;
    const PlayerWork* w = get_player_work(record_of(p));
    char clean[128];
    // A pilot without a work record or with an empty name gets the unnamed text. The cleaned copy
    // is bounded by the local buffer.
    feed_clean_text(clean, w && w->name[0] ? w->name : kUnnamedPilot, sizeof clean);
    SprDraw copy = *sprite;
    return spr_draw_text(-1, clean, &copy, 13.0f, copy.color, 0, 0);
}

bool wave_rank_draw_avatar(SprDraw* sprite, uintptr_t v) {
    const int p = user_player(v);
    if (!sprite || !valid_player(p)) return false;
    SprDraw copy = *sprite;
    copy.flags |= 0x8000;
    return hud_draw_avatar(&copy, hud_pilot_avatar_key(record_of(p)), 64.0f);
}

// Rows follow the order of the all-players list. Each is reset first, so a row beyond the ranked
// count keeps the WavePilot defaults.
void wave_rank_read(WavePilot out[3]) {
    for (int i = 0; i < 3; ++i) {
        WavePilot& p = out[i];
        p = WavePilot{};
        if (i >= ranked_count()) continue;
        p.player = all_players().entries[i].player;
        p.wave = wave_of(p.player);
        p.momentum = momentum_of(p.player);
        p.side = side_of(p.player);
    }
}
WaveRank& wave_rank() { return g_w; }

std::string wave_rank_np_text(int np) {
    np = std::clamp(np, 0, 999);
    const std::string digits = std::to_string(np);
    // Pads to three characters with colons: 7 gives "::7", 42 gives ":42" and 1200 is held to
    // "999". Without the clamp a longer number would make the unsigned pad length wrap.
    return std::string(3 - digits.size(), ':') + digits;
}

void wave_rank_setup(BattleHudWork* w) {
    // Release must come before the reset, which would otherwise overwrite the object pointers and
    // the sound handle still in use.
    wave_rank_release(w);
    g_w = WaveRank{};
    g_w.base = aet_obj_create();
    // The base is set up for a solo battle only, but the row slots are created in every kind.
    if (w && w->rule.battle_kind == kBattleKindSolo && aet_obj_setup_comp(WAVE_RANK_LAYOUT, 0, &g_w.base, "nprank_base", 11.0f))
        aet_obj_pause(&g_w.base);
    for (WaveRow& r : g_w.rows)
        for (AetObj*& o : r.slots) o = aet_obj_create();
}

void wave_rank_update(BattleHudWork* w) {
    if (!w || w->rule.battle_kind != kBattleKindSolo) return;
    WavePilot pilots[3];
    wave_rank_read(pilots);
    wave_rank_show(w, pilots);
}

// Takes the pilots from the caller and compares them with what each row last showed, so animations
// restart on a change and not every frame.
void wave_rank_show(BattleHudWork* w, const WavePilot pilots[3]) {
    if (!w || w->rule.battle_kind != kBattleKindSolo) return;
    bool wanted = false;
    for (int i = 0; i < 3; ++i) {
        WaveRow& r = g_w.rows[i];
        r.player = pilots[i].player;
        const bool has = r.player != -1;
        r.wave = has ? pilots[i].wave : 0.0f;
        r.momentum = has ? pilots[i].momentum : 0;
        // One pilot at 0.8 of the maximum is enough to want the looping cue.
        if (r.wave >= 0.8f) wanted = true;
    }
    // A cutscene silences the cue only; the rows below still follow their pilots.
    if (game_cutscene_playing()) wanted = false;
    for (int i = 0; i < 3; ++i) {
        WaveRow& r = g_w.rows[i];
        const bool riding = r.wave >= 0.8f;
        static const char* const kWave[3] = {"wave_rank1", "wave_rank2", "wave_rank3"};
        // Slot 0 holds the wave, started only when not already up, so a running loop is not thrown
        // back to its beginning.
        if (riding && !up(&r.slots[0])) hud_loop_in(&r.slots[0], WAVE_RANK_LAYOUT, kWave[i], 11.0f);
        if (!riding && aet_obj_is_active(&r.slots[0])) aet_obj_stop(&r.slots[0]);
        // -1 marks an empty row; any side other than 1 counts as the own side.
        const int side = r.player == -1 ? -1 : pilots[i].side == 1 ? 1 : 0;
        if (side != r.side) {
            if (side >= 0) {
                if (hud_loop_in(&r.slots[1], WAVE_RANK_LAYOUT, side == 0 ? "pop_player_cnsl_info" : "pop_enemy", 11.0f))
                    place_at(&r.slots[1], kRegions[i]);
            } else {
                aet_obj_stop(&r.slots[1]);
            }
            r.side = side;
            // The new plate has no callbacks yet, so forgetting the named player forces them to be
            // attached below.
            r.named = -1;
        }
        // Also covers a new pilot of the same side: the plate keeps running and only its callbacks
        // change.
        if (side >= 0 && up(&r.slots[1]) && r.named != r.player) {
            attach_plate_nodes(&r.slots[1], r.player);
            r.named = r.player;
        }
        if (riding && !up(&r.slots[2])) {
            if (aet_obj_setup_segment_loop(WAVE_RANK_LAYOUT, 0, &r.slots[2], "pop_flash", nullptr, "loop_st", "loop_st",
                                           nullptr, 11.0f))
                place_at(&r.slots[2], kRegions[i]);
        }
        // Set on every update while riding, so the large number follows the row's current pilot
        // without a restart.
        if (riding && up(&r.slots[2]))
            aet_node_set_callback("np_l_DM", &r.slots[2], wave_rank_draw_np_large, uintptr_t(uint32_t(r.player)));
        if (!riding && aet_obj_is_active(&r.slots[2])) aet_obj_stop(&r.slots[2]);
        // Streaks of 3 and more share the last animation: 5 is cut to 3 and picks index 2. Below 1
        // the slot is stopped.
        if (r.momentum != r.shown_momentum) {
            static const char* const kMomentum[3] = {"ikioi_s_01", "ikioi_s_02", "ikioi_s_03"};
            if (r.momentum < 1)
                aet_obj_stop(&r.slots[3]);
            else if (hud_loop_in(&r.slots[3], WAVE_RANK_LAYOUT, kMomentum[std::min(r.momentum, 3) - 1], 11.0f))
                place_at(&r.slots[3], kMomentumRegions[i]);
            r.shown_momentum = r.momentum;
        }
        // The momentum mark runs from the start but stays invisible until 120 seconds of battle
        // have passed.
        aet_obj_set_visible(&r.slots[3], w->elapsed_frames >= seconds_to_frames(120.0f));
        for (AetObj* o : r.slots) aet_obj_update(o);
    }
    aet_obj_update(g_w.base);
    // A negative handle means no loop is held, so the cue is not started again on each update.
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
    if (!w || w->rule.battle_kind != kBattleKindSolo || hidden()) return;
    // The base is drawn before the rows, and objects whose flags are zero are skipped.
    if (g_w.base && g_w.base->flags) aet_obj_draw(g_w.base);
    for (WaveRow& r : g_w.rows)
        for (AetObj* o : r.slots)
            if (o && o->flags) aet_obj_draw(o);
}

