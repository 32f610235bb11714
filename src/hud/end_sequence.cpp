// The end-of-battle sequence.
#include "core/gamerule.h"
#include "hud/end_sequence.h"

#include <algorithm>

#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "field/item.h"
#include "hud/banner.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/hud_battle_facts.h"
#include "hud/msg_db.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"

namespace {
EndChoice g_choice;

constexpr int kOwnPlayer = -2;
int own_team() { return has_local_player() && get_player_team(get_local_player_index()) == 1 ? 1 : 0; }
// The own player heads the all-players list of the ranking.
bool first_in_roster() {
    const RankList& all = score_rank_table().lists[2];
    return has_local_player() && all.count > 0 && all.entries[0].player == get_local_player_index();
}
// The enemy manager's battle-enemy mode (the stage's enemy mode and the variant rule bit);
// the sound layer's voice-off bits (0 and 3) mute the victory voice.
int enemy_mode() { return ene_get_battle_enemy_mode(); }
uint8_t voice_option() { return uint8_t(snd_voice_off_bits()); }
// A message of the text base, its voice played exclusively (a message without a voice, or
// one the base does not hold, plays nothing).
void play_message_voice(int32_t id) {
    const MsgLine* line = msgdb_find_line(uint32_t(id));
    if (line && line->voice_id != 0xFFFFFFFFu) snd_play_voice_exclusive(int32_t(line->voice_id));
}
// The end cut-scene of a result index (0..2 won, 3..5 lost): the Aether battles (kinds 5
// and 6) close on their lose or win scene; no end scene of the other kinds is known, so
// they start none (0).
int32_t end_cutscene_id(int kind, int index) {
    if (kind != kBattleKindSolo && kind != kBattleKindTeamAether) return 0;
    return index < 3 ? 120 : 119;
}

int32_t secs(float s) { return int32_t(s * 60.0f); }
constexpr float kResultBannerSeconds = 6.0f;  // the longest the battle's end waits for its banner

void choose_message(BattleHudWork* w, const BattleOutcome* o) {
    const int own = own_team();
    const int me = kOwnPlayer;
    const bool coop = is_coop_battle();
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
            const bool goal = score_kind5_complete(me);
            c.message = goal ? "np_complete" : "end_mission_r";
            if (goal) c.cue = 66959;
        } else {
            c.message = won ? "end_tsc_bigwin" : "end_tsc_biglose";
        }
        break;
    case 0:
        if (won && coop) {
            c.message = "union_success";
            const int mode = enemy_mode();
            if (!(voice_option() & 0x09)) hud_imports().voice_play(mode == 1 || mode == 3 ? 1137597019 : 1137465947);
        } else {
            c.message = won ? "core_success" : "core_failure";
        }
        break;
    case 1: {
        const uint32_t gs = hud_battle_facts().setting_flags;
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
        c.message = coop ? "uni_trial_end" : is_event_play() ? "ev_trial_end" : "trial_end";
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
    const int own = own_team();
    const int me = kOwnPlayer;
    const int reason = o ? int(o->factor) : 1;
    EndChoice& c = g_choice;
    if (w->rule.battle_kind == kBattleKindSolo) {
        const int g = score_grade_of_player(me);
        int b = g == 0 ? 1 : g == 1 ? 2 : 3;
        if (reason == 4 && score_kind5_complete(me) && first_in_roster()) b = 0;
        c.result = b;
        play_message_voice(0x8A + b);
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
    hud_show_banner(c.banner, true);
    const int32_t scene = end_cutscene_id(w->rule.battle_kind, c.cutscene);
    if (scene != 0) hud_imports().cutscene_start(scene);
    hud_imports().cutscene_battle_ended();
    hud_imports().music_volume(0.5f);
    // (The information overlay keeps no notice kinds, so no won or lost notice shows there.)
    hud_imports().sortie_screen_close();
    item_remove_all();  // every field item ends with the battle
    score_mark_team_places();
}
}  // namespace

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
            w->end_wait_frames = secs(kResultBannerSeconds);
            w->end_step = 3;
            break;
        case 3:
            // The end cut-scene plays to its end (it then holds its last frame); the
            // result's banner plays out before the battle ends, cut at its bound.
            if ((game_cutscene_playing() && !hud_imports().cutscene_finished()) ||
                (hud_banner_showing() && w->end_wait_frames > 0))
                return true;
            w->end_wait_frames = 60;
            return false;
        case 5:
            return !(hud_obj_done(&w->end_obj) && w->end_wait_frames <= 0);
        default:
            return false;
        }
    }
}
