// Battle music selection.
#include "core/gamerule.h"
#include "hud/bgm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hud/battle_hud.h"
#include "hud/frame_clock.h"

namespace {
BgmLinks g_links;

template <class T, class F>
T ask(const F& f, T fallback) {
    return f ? f() : fallback;
}

constexpr int kLeadA[3][2] = {{2, 6}, {13, 12}, {24, 3}};
constexpr int kLeadB[3][2] = {{70, 71}, {72, 73}, {74, 75}};
constexpr int kLeadC[3][2] = {{121, 122}, {123, 124}, {125, 126}};
constexpr int kPointBattle[2] = {95, 96};
constexpr int kControlPoint[2] = {51, 52};

int frames(float s) { return int(s * 60.0f); }

float gauge(const BattleHudWork* w, int t) { return w->team_gauge[t & 1].gauge; }

int lead_music(BattleHudWork* w, int own, int owner) {
    const int other = own == 0 ? 1 : 0;
    int g;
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
        g = gauge(w, own) > gauge(w, other) + 0.2f ? 0 : gauge(w, other) > gauge(w, own) + 0.2f ? 2 : 1;
    }
    const uint32_t sf = g_links.stage_flags ? g_links.stage_flags(std::clamp(w->stage_id, 0, 236)) : 0u;
    int table = 0;
    if (sf & 1) table = 1;
    if (sf & 4) table = 2;
    if (ask<bool>(g_links.plain_rule, false) && g_links.pilot_variant) {
        const int v = g_links.pilot_variant(own);
        if (v >= 1 && v <= 3) table = v - 1;
    }
    const int (*t)[2] = table == 0 ? kLeadA : table == 1 ? kLeadB : kLeadC;
    return t[g][own & 1];
}

void coop_running(BattleHudWork* w, int other) {
    const bool m1 = ask<int>(g_links.stage_enemy_mode, 0) == 1;
    int id = m1 ? 86 : 67;
    if (ask<bool>(g_links.enemy_variant, false)) id = m1 ? 113 : 112;
    if (w->bgm_state == 6) id = 68;
    if (w->bgm_late_id == -1 && w->event_remain_sec <= 180.0f) w->bgm_late_id = w->bgm_state == 6 ? 68 : 69;
    const int boss = ask<int>(g_links.boss_state, -1);
    if (boss == 4 || boss == 5)
        id = m1 ? 87 : 80;
    else if (w->event_remain_sec <= 180.0f && w->bgm_late_id != -1)
        id = w->bgm_late_id;
    w->bgm_id = id;
    if (gauge(w, other) < 0.3f) w->bgm_state = 6;
}
}  // namespace

void hud_bgm_set_links(const BgmLinks& links) { g_links = links; }
void hud_bgm_links_reset() { g_links = BgmLinks{}; }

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

void hud_bgm_update(BattleHudWork* w) {
    if (!w) return;
    const int own = std::clamp(ask<int>(g_links.own_team, 0), 0, 1);
    const int other = own == 0 ? 1 : 0;
    int owner = ask<int>(g_links.point_owner, -1);
    if (owner < 0 || owner > 1) owner = own;
    const int kind = w->rule.battle_kind;
    const bool coop = ask<bool>(g_links.coop, false);
    const bool tutorial = (w->flags & HUD_TUTORIAL) != 0;
    const uint16_t margin = w->rule.aetherpoint_qualify;
    int request = -1;
    bool done = false;
    while (!done) {
        done = true;
        switch (w->bgm_state) {
        case 0: {
            w->bgm_state = 1;
            int id = hud_bgm_stage_music(w->stage_id, own);
            if (kind == kBattleKindFrontLine) id = kControlPoint[own];
            if (coop) id = 66;
            if (kind == kBattleKindSolo) id = 97;
            if (kind == kBattleKindTeamAether) id = kPointBattle[own];
            if (ask<bool>(g_links.plain_rule, false) && g_links.pilot_music) {
                const int sel = g_links.pilot_music(own);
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
            w->bgm_id = lead_music(w, own, owner);
            w->bgm_state = 11;
            break;
        case 4:
            if (tutorial || ask<int>(g_links.enemy_battle_state, 0) == 0) break;
            if (w->flags & HUD_COOP_STARTED) {
                w->bgm_state = 5;
                done = false;
            }
            break;
        case 5:
        case 6:
            coop_running(w, other);
            break;
        case 7:
            if (float(w->remain_frames) <= 0.3f * float(w->time_limit_frames)) {
                const int g = ask<int>(g_links.grade, 2);
                w->bgm_id = g == 0 || g == 1 ? 98 : 99;
                w->bgm_state = 11;
            }
            break;
        case 8:
        case 9:
        case 10: {
            const int d = w->team_gauge[own].points - w->team_gauge[other].points;
            const float ad = std::fabs(float(d));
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
    request = w->bgm_id;
    // The special item's music.
    if (!(w->rule.flags & (1u << 18))) {
        bool item = w->item_bgm_frames > 0;
        bool special = false;
        if (ask<uint32_t>(g_links.object_flags, 0u) & 0x10) {
            special = true;
        } else {
            if (ask<bool>(g_links.holds_special_item, false)) item = true;
            special = item;
        }
        if (special) {
            if (!(g_links.music_playing && g_links.music_playing(88))) w->item_bgm_frames = frames(12);
            request = 88;
        }
    }
    if (w->item_bgm_frames > 0) w->item_bgm_frames = std::max(0, w->item_bgm_frames - std::max(1, frames_elapsed()));
    if (request != -1 && !(g_links.music_playing && g_links.music_playing(request)) && g_links.music_play)
        g_links.music_play(request);
}
