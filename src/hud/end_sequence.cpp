// The end-of-battle sequence.
#include "core/gamerule.h"
#include "hud/end_sequence.h"

#include <algorithm>

#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/frame_clock.h"
#include "hud/overlay_env.h"
#include "ui2d/aet_obj.h"

namespace {
EndLinks g_links;
EndChoice g_choice;

template <class T, class F>
T ask(const F& f, T fallback) {
    return f ? f() : fallback;
}

int32_t secs(float s) { return int32_t(s * 60.0f); }

void choose_message(BattleHudWork* w, const BattleOutcome* o) {
    const int own = ask<int>(g_links.own_team, 0);
    const int me = ask<int>(g_links.own_player, -2);
    const bool coop = ask<bool>(g_links.coop, false);
    const int kind = w->rule.battle_kind;
    const int reason = o ? int(o->factor) : 1;
    const bool won = w->winner_team == own;
    EndChoice& c = g_choice;
    c = EndChoice{};
    c.cue = 65562;
    uint32_t layout = END_MESSAGE_LAYOUT;
    switch (reason) {
    case 4:
        if (kind == kBattleKindSolo) {
            const bool goal = g_links.np_goal && g_links.np_goal(me);
            c.message = goal ? "np_complete" : "end_mission_r";
            if (goal) c.cue = 66959;
        } else {
            c.message = won ? "end_tsc_bigwin" : "end_tsc_biglose";
        }
        break;
    case 0:
        if (won && coop) {
            c.message = "union_success";
            const int mode = ask<int>(g_links.enemy_mode, 0);
            const uint8_t opt = ask<uint8_t>(g_links.voice_option, uint8_t(0));
            if (!(opt & 0x09) && g_links.play_voice) g_links.play_voice(mode == 1 || mode == 3 ? 1137597019 : 1137465947);
        } else {
            c.message = won ? "core_success" : "core_failure";
        }
        break;
    case 1: {
        const BattleHudLinks& bl = battle_hud_links();
        const uint32_t gs = bl.game_setting_flags ? bl.game_setting_flags() : 0u;
        c.cue = 65563;
        if (coop && (gs & 8u)) {
            c.message = "uni_trial_discon";
            layout = END_SHORT_LAYOUT;
            c.cue = 65562;
            c.short_ending = true;
        } else if (kind == kBattleKindFrontLine || coop) {
            c.message = won ? "def_success" : "end_timeover";
        } else if (kind == kBattleKindSolo) {
            c.message = "end_timeover_r";
        } else {
            c.message = "end_timeover";
        }
        break;
    }
    case 2:
        c.cue = 65563;
        c.short_ending = true;
        layout = END_SHORT_LAYOUT;
        c.message = coop ? "uni_trial_end" : ask<bool>(g_links.event_subtype, false) ? "ev_trial_end" : "trial_end";
        break;
    case 3:
        c.message = "end_mission";
        c.short_ending = true;
        break;
    default:
        c.message = "end_mission";
        break;
    }
    if (aet_obj_setup_comp(layout, 0x8000, &w->end_obj, c.message, 24.0f)) {}
    hud_cue(c.cue, 2);
}

void result_step(BattleHudWork* w, const BattleOutcome* o) {
    const int own = ask<int>(g_links.own_team, 0);
    const int me = ask<int>(g_links.own_player, -2);
    const int reason = o ? int(o->factor) : 1;
    EndChoice& c = g_choice;
    if (w->rule.battle_kind == kBattleKindSolo) {
        const int g = g_links.grade ? g_links.grade(me) : 3;
        int b = g == 0 ? 1 : g == 1 ? 2 : 3;
        if (reason == 4 && g_links.np_goal && g_links.np_goal(me) && ask<bool>(g_links.first_in_roster, false)) b = 0;
        c.result = b;
        if (g_links.play_message_voice) g_links.play_message_voice(0x8A + b);
        c.lost = reason != 4 ? 1 : 0;
        c.crush = 0;
        c.banner = 9 + b;
    } else {
        int lost = 0, crush = 2;
        const bool margin = w->rule.battle_kind == kBattleKindTeamAether && hud_point_margin_reached(w);
        if (w->winner_team == own) {
            if (w->remain_frames > 0) crush = w->rule.battle_kind == kBattleKindTeamAether ? (margin ? 1 : 0) : (w->team_gauge[own & 1].gauge > 0.75f ? 1 : 0);
        } else {
            lost = 1;
            if (w->remain_frames >= 1) {
                const int winner = w->winner_team == 0 || w->winner_team == 1 ? w->winner_team : (own == 0 ? 1 : 0);
                crush = w->rule.battle_kind == kBattleKindTeamAether ? (margin ? 1 : 0) : (w->team_gauge[winner].gauge > 0.75f ? 1 : 0);
            }
        }
        if (o && o->valid) {
            const bool crushing = o->flag2 != 0;
            if (reason == 0 || reason == 4)
                crush = crushing ? 1 : 0;
            else if (reason == 1)
                crush = crushing ? 1 : 2;
            else
                crush = 0;
        }
        static const int kBanner[2][3] = {{8, 7, 8}, {6, 5, 6}};
        c.lost = lost;
        c.crush = crush;
        c.banner = kBanner[lost][crush];
    }
    static const int kScene[2][3] = {{1, 0, 2}, {4, 3, 5}};
    c.cutscene = kScene[c.lost ? 1 : 0][std::clamp(c.crush, 0, 2)];
    if (g_links.banner) g_links.banner(c.banner);
    if (g_links.cutscene_start) g_links.cutscene_start(c.cutscene, own);
    if (g_links.autoscene_end) g_links.autoscene_end(w->winner_team);
    if (g_links.music_fade) g_links.music_fade(0.5f);
    if (g_links.overlay_notice) g_links.overlay_notice(w->winner_team == own ? 14 : 15);
    if (g_links.close_sortie) g_links.close_sortie();
    if (g_links.mark_items) g_links.mark_items();
    if (g_links.mark_places) g_links.mark_places();
}
}  // namespace

void end_sequence_set_links(const EndLinks& links) { g_links = links; }
void end_sequence_links_reset() { g_links = EndLinks{}; }
const EndChoice& end_sequence_choice() { return g_choice; }

bool end_sequence_step(BattleHudWork* w) {
    if (!w) return false;
    const int fe = std::max(1, frames_elapsed());
    if (w->end_wait_frames > 0) w->end_wait_frames = std::max(0, w->end_wait_frames - fe);
    if (w->end_spare_frames > 0) w->end_spare_frames = std::max(0, w->end_spare_frames - fe);
    const BattleOutcome* o = get_battle_outcome();
    for (;;) {
        switch (w->end_step) {
        case 0:
            choose_message(w, o);
            w->end_wait_frames = secs(3);
            w->end_spare_frames = secs(4);
            if (g_choice.short_ending) {
                w->end_step = 5;
                return true;
            }
            w->end_step = 1;
            return true;
        case 1:
            if ((w->end_obj && w->end_obj->flags && !aet_obj_is_finished(&w->end_obj)) || w->end_wait_frames > 0) return true;
            aet_obj_stop(&w->end_obj);
            w->end_step = 2;
            break;
        case 2:
            result_step(w, o);
            w->end_step = 3;
            break;
        case 3:
            if (g_links.cutscene_running && g_links.cutscene_running()) return true;
            w->end_wait_frames = 60;
            return false;
        case 5:
            return !(hud_obj_done(&w->end_obj) && w->end_wait_frames <= 0);
        default:
            return false;
        }
    }
}
