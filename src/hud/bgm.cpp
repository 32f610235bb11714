// Battle music selection.
#include "core/gamerule.h"
#include "hud/bgm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "player/player.h"
#include "score/score.h"

namespace {

// Rows follow the g worked out in lead_music (0 ahead, 1 even, 2 behind in the plain gauge
// comparison), columns the own team; all three tables must keep this shape, as one index pair
// serves them.
constexpr int kLeadA[3][2] = {{2, 6}, {13, 12}, {24, 3}};
constexpr int kLeadB[3][2] = {{70, 71}, {72, 73}, {74, 75}};
constexpr int kLeadC[3][2] = {{121, 122}, {123, 124}, {125, 126}};
constexpr int kPointBattle[2] = {95, 96};
constexpr int kControlPoint[2] = {51, 52};

int frames(float s) { return int(s * 60.0f); }

float gauge(const BattleHudWork* w, int t) { return w->team_gauge[t & 1].gauge; }

// Picks the music for the closing part of a battle in two choices: first a row g from the course
// of the battle, then a table from the stage or the pilot. The front line ignores the gap between
// the gauges and goes by the clock and the owner's gauge alone.
int lead_music(BattleHudWork* w, const BgmInputs& in, int own, int owner) {
    const int other = own == 0 ? 1 : 0;
    int g;
    // Time decides up to 420 s, the owner's gauge after that. Before 420 s hud_bgm_step gets here
    // only when that gauge has already fallen to 0.4 or less. Past 420 s, an owner at 0.5 gives
    // its own team row 0 and the other team row 2; at 0.3 both get row 1; at 0.1 the rows swap.
    if (w->rule.battle_kind == kBattleKindFrontLine) {
        const int e = w->elapsed_frames;
        if (e < frames(300))
            g = own == owner ? 2 : 0;
        else if (e < frames(420))
            g = 1;
        else if (gauge(w, owner) >= 0.4f)
            g = own != owner ? 2 : 0;
        else if (gauge(w, owner) >= 0.2f)
            g = 1;
        else
            g = own == owner ? 2 : 0;
    } else {
        // A gap of up to 0.2 counts as even: 0.70 against 0.45 gives row 0, 0.60 against 0.45
        // gives row 1.
        g = gauge(w, own) > gauge(w, other) + 0.2f ? 0 : gauge(w, other) > gauge(w, own) + 0.2f ? 2 : 1;
    }
    // Later tests win: bit 2 beats bit 0 when both are set, and under a plain rule a pilot variant
    // of 1 to 3 replaces the stage's choice with table 0 to 2.
    const uint32_t sf = in.stage_flags;
    int table = 0;
    if (sf & 1) table = 1;
    if (sf & 4) table = 2;
    if (in.plain_rule) {
        const int v = in.pilot_variant;
        if (v >= 1 && v <= 3) table = v - 1;
    }
    const int (*t)[2] = table == 0 ? kLeadA : table == 1 ? kLeadB : kLeadC;
    return t[g][own & 1];
}

// Builds the id by overriding: the enemy mode gives the base, the variant replaces it, state 6
// replaces that, and the last 180 s or a boss state of 4 or 5 comes on top, the boss first. The
// order of the lines is therefore the priority.
void coop_running(BattleHudWork* w, const BgmInputs& in, int other) {
    const bool m1 = in.stage_enemy_mode == 1;
    int id = m1 ? 86 : 67;
    if (in.enemy_variant) id = m1 ? 113 : 112;
    if (w->bgm_state == 6) id = 68;
    // Chosen once, while the field is still -1, and then kept: if the other team's gauge drops
    // below 0.3 after this point, the late music stays 69 instead of changing to 68.
    if (w->bgm_late_id == -1 && w->event_remain_sec <= 180.0f) w->bgm_late_id = w->bgm_state == 6 ? 68 : 69;
    const int boss = in.boss_state;
    if (boss == 4 || boss == 5)
        id = m1 ? 87 : 80;
    else if (w->event_remain_sec <= 180.0f && w->bgm_late_id != -1)
        id = w->bgm_late_id;
    w->bgm_id = id;
    // Set after the id is chosen, so the change is heard from the next step on. Nothing in this
    // state machine leads back from 6 to 5, so a gauge that recovers doesn't undo it.
    if (gauge(w, other) < 0.3f) w->bgm_state = 6;
}
}  // namespace

BgmInputs hud_bgm_read(const BattleHudWork* w) {
    BgmInputs in;
    in.own_team = has_local_player() && get_player_team(get_local_player_index()) == 1 ? 1 : 0;
    in.coop = is_coop_battle();
    in.plain_rule = is_plain_rule_battle();
    in.stage_enemy_mode = ene_get_stage_mode(w ? w->stage_id : 0);
    in.enemy_variant = ene_is_variant_rule();
    in.grade = score_grade_of_player(-2);
    // Not kept anywhere yet, so they read as none: the control points' single owner, the
    // pilot's music selection and lead table, the stage table's flag word, the enemy
    // manager's battle state word and boss state, the referenced object's flag word and
    // the special items in hand.
    return in;
}

void hud_bgm_update(BattleHudWork* w) {
    if (!w) return;
    hud_bgm_step(w, hud_bgm_read(w));
}

// The formula gives neighbouring ids to the two teams and stays within 14 to 37. Stage 7, team 1:
// (14 + 1) % 24 = 15, so id 29. A stage outside the range is clamped first, so -1 uses the fixed
// row of stage 0.
int hud_bgm_stage_music(int stage, int team) {
    // Fixed rows; the rest of the table is ours: pairs drawn from the stage number.
    static const struct {
        int stage, a, b;
    } kRows[] = {{0, 18, 16}, {4, 28, 19}, {5, 37, 36}, {12, 0, 26}, {14, 31, 34}};
    stage = std::clamp(stage, 0, 236);
    for (const auto& r : kRows)
        if (r.stage == stage) return team == 1 ? r.b : r.a;
    return 14 + (stage * 2 + (team == 1 ? 1 : 0)) % 24;
}

// States 0 and 1 choose the opening music and then the branch by battle kind: 2 and 3 for ordinary
// battles, 4 to 6 for coop, 7 for solo, 8 to 10 for points. State 11 has no case of its own, so
// the id set on entering it holds from then on.
void hud_bgm_step(BattleHudWork* w, const BgmInputs& in) {
    if (!w) return;
    const int own = std::clamp(in.own_team, 0, 1);
    const int other = own == 0 ? 1 : 0;
    // With no single owner the own team stands in, so the front-line tests below always have a
    // valid gauge to read.
    int owner = in.point_owner;
    if (owner < 0 || owner > 1) owner = own;
    const int kind = w->rule.battle_kind;
    const bool coop = in.coop;
    const bool tutorial = (w->flags & HUD_TUTORIAL) != 0;
    const uint16_t margin = w->rule.aetherpoint_qualify;
    int request = -1;
    bool done = false;
    // A state that clears done has its successor run in the same step, so the new music is
    // requested without a step's delay; the other transitions wait for the next call.
    while (!done) {
        done = true;
        switch (w->bgm_state) {
        case 0: {
            w->bgm_state = 1;
            // Each later match replaces the earlier one, so the battle kind beats the stage music
            // and, under a plain rule, a pilot selection of 0 or more beats them all.
            int id = hud_bgm_stage_music(w->stage_id, own);
            if (kind == kBattleKindFrontLine) id = kControlPoint[own];
            if (coop) id = 66;
            if (kind == kBattleKindSolo) id = 97;
            if (kind == kBattleKindTeamAether) id = kPointBattle[own];
            if (in.plain_rule) {
                const int sel = in.pilot_music;
                if (sel >= 0) id = sel;
            }
            w->bgm_id = id;
            break;
        }
        case 1:
            w->bgm_state = 2;
            if (coop) w->bgm_state = 4;
            if (kind == kBattleKindSolo) w->bgm_state = 7;
            if (kind == kBattleKindTeamAether) w->bgm_state = 8;
            break;
        case 2: {
            if (tutorial) break;
            bool go;
            if (kind == kBattleKindFrontLine)
                go = w->elapsed_frames >= frames(420) || gauge(w, owner) <= 0.4f;
            else
                go = float(w->remain_frames) <= 0.3f * float(w->time_limit_frames) || gauge(w, 0) <= 0.25f ||
                     gauge(w, 1) <= 0.25f;
            if (go) {
                w->bgm_state = 3;
                done = false;
            }
            break;
        }
        case 3:
            // The lead is judged only at this moment; going to 11 keeps the music from flipping
            // when the lead changes later.
            w->bgm_id = lead_music(w, in, own, owner);
            w->bgm_state = 11;
            break;
        case 4:
            if (tutorial || in.enemy_battle_state == 0) break;
            if (w->flags & HUD_COOP_STARTED) {
                w->bgm_state = 5;
                done = false;
            }
            break;
        case 5:
        case 6:
            coop_running(w, in, other);
            break;
        case 7:
            if (float(w->remain_frames) <= 0.3f * float(w->time_limit_frames)) {
                const int g = in.grade;
                w->bgm_id = g == 0 || g == 1 ? 98 : 99;
                w->bgm_state = 11;
            }
            break;
        case 8:
        case 9:
        case 10: {
            const int d = w->team_gauge[own].points - w->team_gauge[other].points;
            const float ad = std::fabs(float(d));
            // The entry and exit thresholds differ so that the music doesn't flutter around one
            // value. With a margin of 1000, state 9 or 10 begins at a difference of 800 and ends
            // only below 600. A change of leader has to pass through 8, and a margin of 0 never
            // leaves it.
            if (w->bgm_state == 8) {
                if (margin > 0 && ad >= 0.8f * float(margin))
                    w->bgm_state = d > 0 ? 9 : 10;
                else
                    w->bgm_id = kPointBattle[own];
            } else {
                w->bgm_id = w->bgm_state == 9 ? 98 : 99;
                if (margin > 0 && ad < 0.6f * float(margin)) w->bgm_state = 8;
            }
            break;
        }
        default:
            break;
        }
    }
    // The special music replaces only the request, not bgm_id, so the battle music comes back by
    // itself when the item's music ends.
    request = w->bgm_id;
    // The special item's music.
    if (!(w->rule.flags & (1u << 18))) {
        // A running timer counts as holding the item, so the music goes on for the rest of its 12
        // s after the item is gone.
        bool item = w->item_bgm_frames > 0;
        bool special = false;
        if (in.object_flags & 0x10) {
            special = true;
        } else {
            if (in.holds_special_item) item = true;
            special = item;
        }
        if (special) {
            // The timer is armed only when 88 is not yet playing; arming it on each step would
            // restart the 12 s for as long as the item is held.
            if (!hud_imports().music_playing(88)) w->item_bgm_frames = frames(12);
            request = 88;
        }
    }
    // Takes off at least one frame per step, even when the frame clock reports none, and stops at
    // 0.
    if (w->item_bgm_frames > 0) w->item_bgm_frames = std::max(0, w->item_bgm_frames - std::max(1, frames_elapsed()));
    if (request != -1 && !hud_imports().music_playing(request)) hud_imports().music_play(request);
}
