// Operator announcements: driver, team-battle rules, free-for-all and point-battle rules,
// the co-op gauge, countdown and result notices, and the queue of delayed messages.
#include "core/gamerule.h"
#include "hud/announce.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "card/card_services.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_request.h"
#include "hud/info_panel.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "hud/msg_comm.h"
#include "hud/overlay_env.h"
#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "gamenet/net_session.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"

namespace {
// State kept between updates: done bits, timers and the voice queue. Rule sets reuse some bits,
// for example bit 9 of announce_flags3 is a "said" mark in ffa_rules but last update's 0.8 state
// in point_rules, so check each rule set before taking a bit.
HudAnnounce g_ann;
// Timers in this code count frames at 60 per second, with any fraction cut off: secs(10) is 600.
int32_t secs(float s) { return int32_t(s * 60.0f); }
int own_player() { return has_local_player() ? get_local_player_index() : -2; }
// Any team value other than 1 becomes 0, so the result can index team_gauge directly.
int own_team() {
    const int t = has_local_player() ? get_player_team(get_local_player_index()) : 0;
    return t == 1 ? 1 : 0;
}
int play_type() { return int(game_flow().play_type); }
// The owner of every control point, -1 none.
int point_owner() { return ctpt_get_all_owner(); }
// The pilot's place in its team's list or in the all-players list; 99 when not listed.
int listed_place(bool all_players) {
    // The large value for an unlisted pilot makes tests such as "place < 3" fail without a
    // separate check.
    const int p = get_player_team_order(-2, all_players);
    return p < 0 ? 99 : p;
}
// An enemy pilot marked as an ace (bits 21 and 31 of its second flag word).
bool enemy_ace() {
    for (int p = 0; p < kPlayerCount; ++p) {
        const PlayerWork* w = get_player_work(p);
        if (w && w->state != 0 && is_enemy_player(p) && (w->flags2 & (1u << 21)) && (w->flags2 & (1u << 31))) return true;
    }
    return false;
}
// The stage's scene-event predicates as bits 0..3: P1 an event of kind 9 runs, P2 one of kind
// 5 or 9; the scene events keep no second event list, so P3 and P4 never hold.
uint32_t scene_events() {
    // Kind 9 sets both bits, so the result is 3 while one runs, 2 with kind 5 alone and 0 with
    // neither.
    const bool kind9 = scnev_unit_count(9) > 0;
    return (kind9 ? 1u : 0u) | ((kind9 || scnev_unit_count(5) > 0) ? 2u : 0u);
}
// The positions of the entered pilots, bots aside.
std::vector<Vec3> entered_pilots() {
    std::vector<Vec3> out;
    for (int p = 0; p < kPlayerCount; ++p) {
        const PlayerWork* w = get_player_work(p);
        if (w && is_player_present(p) && player_has_entered(p) && !is_player_bot(p)) out.push_back(w->pos);
    }
    return out;
}
// The pilot holds the item its customise selection picked (the player data's answer).
bool holds_selected_item() { return pdata_has_selected_item(); }
float np_ratio(int player) {
    // The share starts at 0 and a non-finite one is turned into 0, so every threshold test on it
    // simply fails.
    float r = 0.0f;
    score_get_aether(player, &r);
    return std::isfinite(r) ? r : 0.0f;
}
// The leader of the all-players list and its aether share; false without one.
bool leader_aether(int* leader, float* ratio) {
    const RankList& all = score_rank_table().lists[2];
    // Both outputs are left untouched on this return, so callers must set them first.
    if (all.count <= 0 || all.entries[0].player < 0) return false;
    *leader = all.entries[0].player;
    *ratio = np_ratio(*leader);
    return true;
}
// The other entered players whose NP share is at least 0.8 and at least 0.5.
void np_counts(int* high, int* half) {
    const int me = has_local_player() ? get_local_player_index() : -1;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (p == me || !is_player_present(p) || !player_has_entered(p)) continue;
        const float r = np_ratio(p);
        if (r >= 0.8f) ++*high;
        if (r >= 0.5f) ++*half;
    }
}
// Co-op posts go out only from the pilot the game flow plays for.
bool post_allowed() {
    const PlayerWork* w = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
    return w && w->id == game_flow().player_id;
}

// At least one frame passes per update, so timers still advance when no elapsed frame is reported.
int step_frames() { return std::max(1, frames_elapsed()); }
void count_down(int32_t& v) {
    if (v > 0) v = std::max(0, v - step_frames());
}
bool bit(uint32_t w, int b) { return (w >> b) & 1u; }

// A value N seconds is crossed when N s in frames is below the previous remaining frames
// and at or above the current ones; a slow frame that jumps over several values crosses
// each of them.
bool crossed(const BattleHudWork* w, float n) {
    const int32_t f = secs(n);
    return f < w->prev_remain_frames && f >= w->remain_frames;
}

void say_event(int32_t id) { hud_imports().say_system(id, own_player()); }

void effect(int32_t cue) { hud_cue(cue, 2); }

// Any one of the three signs is enough. hud_announce_update tests this before the battle kind, so
// a co-op battle gets the co-op rules whatever other kind it has.
bool coop_kind(const BattleHudWork* w) { return play_type() == 7 || w->rule.battle_kind == kBattleKindCoop || is_coop_battle(); }

// One countdown step: when it is crossed, its done bit in announce_flags is set and its voice,
// notice and cue are used.
struct Countdown {
    float seconds;
    int bit;
    int32_t voice;  // 0 none
    int notice;
    int32_t cue;
};
// Rows run from the highest time to the lowest. When a slow frame crosses several, the last one
// handled is the lowest, and its notice and cue are the ones that remain.
const Countdown kCountdown[18] = {
    {301, 3, 0x41004D3D, 0, 65538}, {181, 4, 0x41004D3E, 1, 65538}, {61, 5, 0x41004D3F, 2, 65539},
    {51, 6, 0, 3, 65539},           {41, 7, 0, 4, 65539},           {31, 8, 0x41004D42, 5, 65539},
    {21, 9, 0, 6, 65539},           {11, 10, 0x41004D44, 7, 65536}, {10, 11, 0, 8, 65540},
    {9, 12, 0, 9, 65540},           {8, 13, 0, 10, 65540},          {7, 14, 0, 11, 65540},
    {6, 15, 0, 12, 65540},          {5, 16, 0, 13, 65540},          {4, 17, 0, 14, 65540},
    {3, 18, 0, 15, 65540},          {2, 19, 0, 16, 65540},          {1, 20, 0, 17, 65540},
};

// The countdown notices of team and point battles.
void countdown_team(BattleHudWork* w, bool say) {
    int32_t cue = 0;
    for (const Countdown& c : kCountdown) {
        if (bit(g_ann.announce_flags, c.bit) || !crossed(w, c.seconds)) continue;
        // Marked before the say test, so a step passed while voices are muted is spent and is not
        // spoken late. The notice and cue do not depend on say.
        g_ann.announce_flags |= 1u << c.bit;
        // In a front-line battle the 11 s step keeps its notice and cue but has no voice.
        const bool voice = c.voice && !(c.seconds == 11 && w->rule.battle_kind == kBattleKindFrontLine);
        if (say && voice) hud_operator_say(c.voice, own_player());
        g_ann.operator_notice = c.notice;
        cue = c.cue;
    }
    if (cue) effect(cue);
}

// Each row fires once per team when the gauge is at or below its threshold. Enemy rows keep their
// bits in announce_flags2 (0 to 9), own rows in announce_flags (21 to 30). For example, own team 1
// at 0.5 uses bit 23 + 1 = 24.
void gauge_notices(BattleHudWork* w, bool say, int own, int enemy) {
    struct Row {
        bool enemy;
        float threshold;
        int base;  // done bit for team 0; team 1 is the next bit
        int32_t voice;
        int notice;
    } rows[] = {
        {true, 0.75f, 0, 60, 23},   {true, 0.5f, 2, 61, 24},    {true, 0.25f, 4, 62, 25},
        {true, 0.1f, 6, 0, 26},     {true, 0.05f, 8, 0, 27},    {false, 0.75f, 21, 52, 18},
        {false, 0.5f, 23, 53, 19},  {false, 0.25f, 25, 54, 20}, {false, 0.1f, 27, 0, 21},
        {false, 0.05f, 29, 0, 22},
    };
    bool fired = false;
    for (const Row& r : rows) {
        const int team = r.enemy ? enemy : own;
        uint32_t& word = r.enemy ? g_ann.announce_flags2 : g_ann.announce_flags;
        const int b = r.base + (team & 1);
        // A gauge falling from 1.0 to 0.4 in one update passes two thresholds: both voices are
        // requested and the later row's notice stays. Own rows come after enemy rows, so an own
        // notice wins over an enemy one.
        if (bit(word, b) || w->team_gauge[team & 1].gauge > r.threshold) continue;
        word |= 1u << b;
        if (say && r.voice) hud_operator_say(r.voice, own_player());
        g_ann.operator_notice = r.notice;
        fired = true;
    }
    if (fired) effect(65555);
}

// Handles a request bit that may be raised again and again. The first request says one line; while
// requests keep coming, a reminder follows after 30 s and then every 10 s. The index k selects the
// bits, the two message ids and one set of timers.
void repeated_alert(int k, bool say) {
    const uint32_t req = k == 0 ? ANN2_ALERT_A : ANN2_ALERT_B;
    const int first_bit = k == 0 ? 17 : 18;
    const int32_t first = k == 0 ? 59 : 66, reminder = k == 0 ? 56 : 64;
    int32_t &quiet = g_ann.alert_quiet[k], &repeat = g_ann.alert_repeat[k], &count = g_ann.alert_count[k];
    if (g_ann.announce_flags2 & req) {
        if (!bit(g_ann.announce_flags2, first_bit)) {
            // quiet is set to 10 s on each request and runs down between them, so a value of 0
            // means that no request came for about 10 s.
            if (quiet <= 0) {
                if (say) hud_operator_say(first, own_player());
                g_ann.announce_flags2 |= 1u << first_bit;
                repeat = secs(30);
                count = 1;
            }
        } else if (quiet <= 0) {
            // Requests resuming after a quiet spell rearm the 30 s wait without speaking, because
            // the first line is said once per battle.
            repeat = secs(30);
            count = 1;
        } else if (repeat <= 0 && count > 0) {
            if (say) hud_operator_say(reminder, own_player());
            count = std::min(count + 1, 65535);
            repeat = secs(10);
        }
        // The request is consumed here. A caller must raise the bit again to keep the alert alive,
        // otherwise quiet runs out and the count returns to 0.
        g_ann.announce_flags2 &= ~req;
        quiet = secs(10);
    } else if (quiet <= 0) {
        count = 0;
    }
    count_down(quiet);
    count_down(repeat);
}

int lead_index(const BattleHudWork* w, int own, int enemy) {
    const float lead = w->team_gauge[own].gauge - w->team_gauge[enemy].gauge;
    return std::fabs(lead) < 0.2f ? 2 : lead >= 0.2f ? 0 : 1;
}

// Capped so that time running past the limit cannot push the elapsed time beyond it.
int32_t elapsed_capped(const BattleHudWork* w) { return std::min(w->elapsed_frames, w->time_limit_frames); }

void final_result_team(BattleHudWork* w, bool say, int own) {
    if (!(g_ann.announce_flags2 & ANN2_FINAL) || bit(g_ann.announce_flags2, 20)) return;
    const BattleOutcome* o = get_battle_outcome();
    const bool crushing = o && o->flag2;
    // Without an outcome record the reason counts as nonzero and the win as not crushing, which
    // selects message 133 or 134 outside front-line battles.
    const int reason = o ? int(o->factor) : 1;
    const bool won = w->winner_team == own;
    int32_t id;
    if (w->rule.battle_kind == kBattleKindFrontLine) {
        // The offsets 0 or 2 (won or lost), 4 (own side holds every point) and 1 (not crushing)
        // give each case its own id in 137 to 144. A normal win while holding the points is 137 +
        // 4 + 1 = 142.
        id = won ? 137 : 139;
        if (point_owner() == own) id += 4;
        if (!crushing) id += 1;
    } else {
        const int32_t base = reason != 0 ? 133 : crushing ? 135 : 131;
        id = won ? base : base + 1;
    }
    if (say) hud_operator_say(id, own_player());
    // A winner among the first three of the team gets one more message. It goes through the queue,
    // so it comes after the result spoken directly above.
    if (won && listed_place(false) < 3) hud_queue_operator_message(w, 145, own_player(), false);
    g_ann.announce_flags2 |= 1u << 20;
}

// Reports progress at six elapsed times, each once, from the gauge of the side that holds every
// control point. Example at 300 s with the own side as owner: gauge 0.8 says 26, 0.7 says 32 and
// 0.5 says 29. With the enemy as owner, 0.5 says 20.
void cp_progress(BattleHudWork* w, bool say, int own) {
    struct Row {
        float at;
        int bit;
        float own_hi, own_lo;  // owner is own: c >= hi says a, c < lo says b*, else c*
        int32_t a, b, c;
        float en_lo, en_hi;    // owner is the enemy: c < lo says d*, c >= hi says e, else f*
        int32_t d, e, f;
    } rows[] = {
        {240, 21, 0.85f, 0.7f, 25, 28, 31, 0.7f, 0.85f, 19, 22, 31},
        {300, 22, 0.75f, 0.6f, 26, 29, 32, 0.6f, 0.75f, 20, 23, 32},
        {360, 23, 0.65f, 0.5f, 26, 29, 32, 0.5f, 0.65f, 20, 23, 32},
        {420, 24, 0.5f, 0.35f, 26, 29, 32, 0.35f, 0.5f, 20, 23, 32},
        {480, 25, 0.35f, 0.2f, 27, 30, 33, 0.2f, 0.35f, 21, 24, 33},
        {540, 26, 0.35f, 0.1f, 27, 30, 33, 0.1f, 0.35f, 21, 24, 33},
    };
    int owner = point_owner();
    // With no single owner the own side stands in, which also keeps the gauge index in 0..1.
    if (owner < 0 || owner > 1) owner = own;
    const float c = w->team_gauge[owner].gauge;
    // Messages marked with a star in the table are dropped once less than 60 s remain. Their row
    // bit is spent all the same.
    const bool time_left = w->remain_frames >= secs(60);
    for (const Row& r : rows) {
        if (bit(g_ann.announce_flags2, r.bit) || elapsed_capped(w) < secs(r.at)) continue;
        g_ann.announce_flags2 |= 1u << r.bit;
        int32_t id;
        bool starred;
        if (owner == own) {
            if (c >= r.own_hi) id = r.a, starred = false;
            else if (c < r.own_lo) id = r.b, starred = true;
            else id = r.c, starred = true;
        } else {
            if (c < r.en_lo) id = r.d, starred = true;
            else if (c >= r.en_hi) id = r.e, starred = false;
            else id = r.f, starred = true;
        }
        if (say && (!starred || time_left)) hud_operator_say(id, own_player());
    }
}

void team_rules(BattleHudWork* w, bool say, int own, int enemy) {
    const int kind = w->rule.battle_kind;
    gauge_notices(w, say, own, enemy);
    countdown_team(w, say);
    if (kind != kBattleKindFrontLine) {
        const int index = lead_index(w, own, enemy);
        // Two ways to report the lead, split by time. In the first 75 s or with less than 345 s
        // left, fixed clock marks do it; in between, lead_timer does. The timer stands still
        // outside its window, so the two do not speak in the same update.
        if (w->elapsed_frames < secs(75) || w->remain_frames < secs(345)) {
            if (w->remain_frames > secs(30) && w->remain_frames < secs(300))
                for (float n : {286.0f, 226.0f, 166.0f, 106.0f, 46.0f})
                    if (crossed(w, n)) {
                        if (say) hud_operator_say(7 + index, own_player());
                        break;
                    }
        } else if (g_ann.lead_timer >= 1) {
            // The message is said only in the update in which the timer reaches 0. Another one
            // needs hud_announce_set_lead_timer to start it again.
            g_ann.lead_timer = std::max(0, g_ann.lead_timer - step_frames());
            if (g_ann.lead_timer == 0 && say) hud_operator_say(10 + index, own_player());
        }
        if (!bit(g_ann.announce_flags2, 14) && scn_timer_seconds() >= 290.0f) {
            g_ann.announce_flags2 |= 1u << 14;
            // Ordered by lead_index: ahead 13, behind 15, close 14. Only the first three places of
            // the own team hear it.
            static const int32_t kPlace[3] = {13, 15, 14};
            if (say && listed_place(false) < 3) hud_operator_say(kPlace[index], own_player());
        }
    }
    // Low gauges.
    if (w->team_gauge[own].gauge <= 0.25f) {
        // The timer runs only while the gauge is at 0.25 or less and starts at 10 s. The first
        // reminder therefore comes after 10 s at a low gauge and repeats every 10 s; recovering
        // above 0.25 pauses it.
        if (g_ann.own_low_timer <= 0) {
            if (say) hud_operator_say(55, own_player());
            g_ann.own_low_timer = secs(10);
        }
        count_down(g_ann.own_low_timer);
    }
    if (w->team_gauge[enemy].gauge <= 0.25f) {
        if (g_ann.enemy_low_timer <= 0) {
            if (say) hud_operator_say(63, own_player());
            g_ann.enemy_low_timer = secs(10);
        }
        count_down(g_ann.enemy_low_timer);
    }
    repeated_alert(0, say);
    repeated_alert(1, say);
    final_result_team(w, say, own);
    // Enemy ace.
    if ((kind != kBattleKindFrontLine || point_owner() == own) && enemy_ace() &&
        g_ann.ace_alert_timer <= 0) {
        if (say) hud_operator_say(0, own_player());
        g_ann.ace_alert_timer = secs(10);
    }
    // Runs down whether or not an ace is present, so an ace that returns after 10 s is announced
    // at once.
    count_down(g_ann.ace_alert_timer);
    // Scene events around 576 s.
    const uint32_t p = scene_events();
    if (!bit(g_ann.announce_flags3, 0) && w->remain_frames <= secs(576)) {
        g_ann.announce_flags3 |= 1u;
        // The bit is set on the first update at or below 576 s, but speech also needs the mark to
        // be passed in that very update. A clock already below it stays silent. Kind 9 is tested
        // first because it also sets bit 1.
        if (say && crossed(w, 576)) {
            if (p & 1) hud_operator_say(74, own_player());
            else if (p & 2) hud_operator_say(73, own_player());
        }
    }
    if (!bit(g_ann.announce_flags2, 27)) {
        if (!(p & 4)) {
            g_ann.announce_flags2 |= 1u << 27;
        } else if (crossed(w, 576)) {
            g_ann.announce_flags2 |= 1u << 27;
            if (say) hud_operator_say((p & 8) ? 77 : 94, own_player());
        }
    }
    // One-shot requests.
    static const int32_t kOneShot[4] = {95, 98, 99, 81};
    // The bits are not cleared here. hud_announce_update drops bits 28 to 31 after the rules have
    // run, which limits each request to one update.
    for (int i = 0; i < 4; ++i)
        if (bit(g_ann.announce_flags2, 28 + i) && say) hud_operator_say(kOneShot[i], own_player());
    // The start notice.
    if (!bit(g_ann.announce_flags3, 1)) {
        // Without this rule flag the notice is marked done straight away and is not tested again.
        if (!(w->rule.flags & (1u << 18))) {
            g_ann.announce_flags3 |= 2u;
        } else if (elapsed_capped(w) >= secs(15)) {
            g_ann.announce_flags3 |= 2u;
            if (say) hud_operator_say(76, own_player());
        }
    }
    if (kind == kBattleKindFrontLine) cp_progress(w, say, own);
    // A time-limit extension.
    if (w->flags & HUD_LIMIT_CHANGED) {
        // While the limit-changed flag is up the 4 s delay is armed but does not run. It counts
        // down once the flag drops, and then the message goes out.
        if (g_ann.extension_timer <= 0) g_ann.extension_timer = secs(4);
        // The countdown steps at 61, 31 and 11 s are opened again when the new limit leaves enough
        // time, so they can be announced a second time. Extending to 45 s reopens the last two;
        // the other steps stay spent.
        if (w->remain_frames >= secs(60)) g_ann.announce_flags &= ~(1u << 5);
        if (w->remain_frames >= secs(30)) g_ann.announce_flags &= ~(1u << 8);
        if (w->remain_frames >= secs(10)) g_ann.announce_flags &= ~(1u << 10);
    } else if (g_ann.extension_timer > 0) {
        g_ann.extension_timer = std::max(0, g_ann.extension_timer - step_frames());
        if (g_ann.extension_timer == 0 && say) {
            const int owner = point_owner();
            // 35 is said when the enemy holds every point, 37 when the own side does or nobody
            // does.
            hud_operator_say(owner >= 0 && owner != own ? 35 : 37, own_player());
        }
    }
}

// Free-for-all battles.
void ffa_rules(BattleHudWork* w, bool say) {
    // True during the first fifth of the time limit. A limit of 0 counts as not early and avoids a
    // division by zero. With a limit of 310 s, the 301 s mark falls about 9 s in, some 3 percent,
    // and passes without voice or notice.
    const bool early = w->time_limit_frames > 0 && float(w->elapsed_frames) / float(w->time_limit_frames) < 0.2f;
    // Shares the done bits and the descending order of kCountdown but has no steps at 51, 41 and
    // 21 s. Its voices go out as system events.
    static const Countdown kFfa[] = {
        {301, 3, 0x44004D33, 0, 65538}, {181, 4, 0x44004D29, 1, 65538}, {61, 5, 0x44004D0B, 2, 65539},
        {31, 8, 0x44004D15, 5, 65539},  {11, 10, 0x44004D1F, 7, 65536}, {10, 11, 0, 8, 65540},
        {9, 12, 0, 9, 65540},           {8, 13, 0, 10, 65540},          {7, 14, 0, 11, 65540},
        {6, 15, 0, 12, 65540},          {5, 16, 0, 13, 65540},          {4, 17, 0, 14, 65540},
        {3, 18, 0, 15, 65540},          {2, 19, 0, 16, 65540},          {1, 20, 0, 17, 65540},
    };
    int32_t cue = 0;
    for (const Countdown& c : kFfa) {
        if (bit(g_ann.announce_flags, c.bit) || !crossed(w, c.seconds)) continue;
        g_ann.announce_flags |= 1u << c.bit;
        if (early) continue;  // marked silently, no notice
        if (say && c.voice) say_event(c.voice);
        g_ann.operator_notice = c.notice;
        cue = c.cue;
    }
    if (cue) effect(cue);
    if (!early) {
        const int place = listed_place(true);
        // Each reminder comes 4 s after a spoken countdown step (301, 181 and 61 s), which keeps
        // the two messages apart.
        const struct {
            float at;
            int bit;
        } reminders[3] = {{297, 14}, {177, 15}, {57, 16}};
        for (const auto& r : reminders) {
            if (bit(g_ann.announce_flags3, r.bit) || !crossed(w, r.at)) continue;
            g_ann.announce_flags3 |= 1u << r.bit;
            // First place hears 189, second and third 190, and everyone else 191, including a
            // pilot who is not listed and has place 99.
            if (say) say_event(place == 0 ? 189 : place <= 2 ? 190 : 191);
        }
    }
    // Leader progress.
    if (!bit(g_ann.announce_flags3, 8) || !bit(g_ann.announce_flags3, 11)) {
        int leader = -1;
        float ratio = 0;
        // Runs until both marks, share 0.8 (bit 8) and share 0.5 (bit 11), are spent for the
        // battle.
        if (leader_aether(&leader, &ratio) && leader >= 0) {
            int msg = 0;
            if (!bit(g_ann.announce_flags3, 8) && ratio >= 0.8f) g_ann.announce_flags3 |= 1u << 8, msg = 43;
            if (!bit(g_ann.announce_flags3, 11) && ratio >= 0.5f) g_ann.announce_flags3 |= 1u << 11, msg = 42;
            // The bits are set on every machine that runs this, but only the one controlling the
            // leader sends the event, so the same event is not sent from each of them.
            if (msg && is_player_controlled_here(leader)) net_send_arise_event(leader, msg, leader, leader, 0);
        }
    }
    // These counts leave out the own pilot, so the tests below can tell another player's progress
    // from the own one.
    int high = 0, half = 0;
    np_counts(&high, &half);
    const int me = own_player();
    if (g_ann.first_np_player >= 0) {
        // The own pilot being first says 194 once. After that, 195 waits until another player has
        // a share of at least 0.8. If someone else was first, 195 is said straight away, also
        // once.
        if (g_ann.first_np_player == me && !bit(g_ann.announce_flags3, 9)) {
            if (say) say_event(194);
            g_ann.announce_flags3 |= 1u << 9;
        } else if (!(bit(g_ann.announce_flags3, 10) || (bit(g_ann.announce_flags3, 9) && high < 1))) {
            if (say) say_event(195);
            g_ann.announce_flags3 |= 1u << 10;
        }
        // A known first player also closes the 0.8 leader check above, so no further event is sent
        // for it.
        g_ann.announce_flags3 |= 1u << 8;
    }
    if (g_ann.second_np_player >= 0) {
        // The same scheme for the 0.5 mark: 192 for the own pilot, then 193 once another player
        // has reached 0.5, with bit 11 closing the leader check.
        if (g_ann.second_np_player == me && !bit(g_ann.announce_flags3, 12)) {
            if (say) say_event(192);
            g_ann.announce_flags3 |= 1u << 12;
        } else if (!(bit(g_ann.announce_flags3, 13) || (bit(g_ann.announce_flags3, 12) && half < 1))) {
            if (say) say_event(193);
            g_ann.announce_flags3 |= 1u << 13;
        }
        g_ann.announce_flags3 |= 1u << 11;
    }
    if (high > 0) {
        g_ann.ffa_repeat += step_frames();
        if (g_ann.ffa_repeat >= secs(20)) {
            // Subtracting the period keeps the frames beyond it: 1199 + 3 gives 1202, which speaks
            // and leaves 2. The sum is also kept while nobody else is at 0.8 and goes on from
            // there later.
            g_ann.ffa_repeat -= secs(20);
            if (say) say_event(200);
        }
    }
    const struct {
        int bit;
        int32_t id;
    } requests[3] = {{6, 196}, {7, 197}, {17, 198}};
    for (const auto& r : requests)
        if (bit(g_ann.announce_flags3, r.bit)) {
            if (say) say_event(r.id);
            // Cleared even when muted, so a request is not held back and spoken later.
            g_ann.announce_flags3 &= ~(1u << r.bit);
        }
}

// Point battles.
void point_rules(BattleHudWork* w, bool say, int own, int enemy) {
    countdown_team(w, say);
    // Positive when the own side leads. The thresholds below are in points, not gauge shares.
    const int d = w->team_gauge[own].points - w->team_gauge[enemy].points;
    const struct {
        float at;
        int bit;
    } reminders[3] = {{361, 18}, {241, 19}, {121, 20}};
    for (const auto& r : reminders) {
        if (bit(g_ann.announce_flags3, r.bit) || !crossed(w, r.at)) continue;
        g_ann.announce_flags3 |= 1u << r.bit;
        // Differences of 101 to 199 either way have no message: at 150 the reminder bit is spent
        // in silence.
        const int32_t id = d >= 200 ? 177 : std::abs(d) <= 100 ? 178 : d <= -200 ? 179 : 0;
        if (say && id) hud_operator_say(id, own_player());
    }
    if (g_ann.trend_timer <= 0) {
        // Speaks on crossing a threshold, not while beyond it: the difference must have been under
        // 500 in the previous update, or at least -799 for the losing side. After a message no
        // crossing is looked for until the 30 s timer has run out.
        if (d >= 500 && g_ann.prev_point_diff < 500) {
            if (say) hud_operator_say(182, own_player());
            g_ann.trend_timer = secs(30);
        } else if (d < -799 && g_ann.prev_point_diff >= -799) {
            if (say) hud_operator_say(183, own_player());
            g_ann.trend_timer = secs(30);
        }
    } else {
        count_down(g_ann.trend_timer);
    }
    // Must come after the crossing tests, which need the previous value. It is also stored while
    // the timer runs, so a crossing in that time is not reported afterwards.
    g_ann.prev_point_diff = d;
    if (d < -799) {
        // Needs 60 s without a break at 800 or more points behind. One update above that starts
        // the count again, and so does the message.
        g_ann.behind_frames += step_frames();
        if (g_ann.behind_frames >= secs(60)) {
            if (say) hud_operator_say(193, own_player());
            g_ann.behind_frames = 0;
        }
    } else {
        g_ann.behind_frames = 0;
    }
    const float u = np_ratio(own_player());
    // Bits 9 and 25 hold the previous update's state, so a message needs the share to rise past
    // its mark and its own 10 s timer to be free. A jump from 0.7 to 1.0 says only 195, as the
    // full mark is tested first.
    if (u >= 1.0f && !bit(g_ann.announce_flags3, 25) && g_ann.np_timer_full <= 0) {
        if (say) hud_operator_say(195, own_player());
        g_ann.np_timer_full = secs(10);
    } else if (u >= 0.8f && !bit(g_ann.announce_flags3, 9) && g_ann.np_timer_high <= 0) {
        if (say) hud_operator_say(194, own_player());
        g_ann.np_timer_high = secs(10);
    }
    count_down(g_ann.np_timer_high);
    count_down(g_ann.np_timer_full);
    // Rewrites both bits from the current share, so it must follow the tests. Falling below a mark
    // clears its bit and lets a later rise speak again.
    g_ann.announce_flags3 = (g_ann.announce_flags3 & ~((1u << 9) | (1u << 25))) | (u >= 0.8f ? 1u << 9 : 0u) | (u >= 1.0f ? 1u << 25 : 0u);
    // Point gains.
    for (int side = 0; side < 2; ++side) {
        const int team = side == 0 ? own : enemy;
        const HudPointGain& g = w->gain[team & 1];
        const int first_bit = side == 0 ? 26 : 27, big_bit = side == 0 ? 28 : 29;
        // The first gain of each side is announced once per battle, and so is a gain above 500.
        // Each side has its own pair of bits.
        if (g.gained > 0 && !bit(g_ann.announce_flags3, first_bit)) {
            g_ann.announce_flags3 |= 1u << first_bit;
            if (say) hud_operator_say(side == 0 ? 197 : 196, own_player());
        }
        if (g.gained > 500 && !bit(g_ann.announce_flags3, big_bit)) {
            g_ann.announce_flags3 |= 1u << big_bit;
            if (say) hud_operator_say(side == 0 ? 200 : 201, own_player());
        }
        // Repeats during a long gain, when the frame count stands at 1800, 2400, 3000 and so on.
        if (g.gain_frames >= secs(30) && g.gain_frames % secs(10) == 0 && say)
            hud_operator_say(side == 0 ? 199 : 198, own_player());
    }
    // Control-point majority.
    const int mine = ctpt_points_owned_by(own), theirs = ctpt_points_owned_by(enemy);
    // Counts an unbroken majority. A tie or a change of sides resets the count to 0.
    g_ann.own_majority_frames = mine > theirs ? g_ann.own_majority_frames + step_frames() : 0;
    g_ann.enemy_majority_frames = theirs > mine ? g_ann.enemy_majority_frames + step_frames() : 0;
    count_down(g_ann.own_majority_timer);
    count_down(g_ann.enemy_majority_timer);
    // The counts above also run during the first 180 s, so a majority already 30 s old is
    // announced as soon as that time is up. Each side then waits 180 s for its next message.
    if (elapsed_capped(w) >= secs(180)) {
        if (g_ann.own_majority_frames >= secs(30) && g_ann.own_majority_timer <= 0) {
            if (say) hud_operator_say(16, own_player());
            g_ann.own_majority_timer = secs(180);
        }
        if (g_ann.enemy_majority_frames >= secs(30) && g_ann.enemy_majority_timer <= 0) {
            if (say) hud_operator_say(18, own_player());
            g_ann.enemy_majority_timer = secs(180);
        }
    }
    const struct {
        int bit;
        int32_t id;
    } requests[7] = {{6, 184}, {7, 185}, {17, 186}, {21, 189}, {22, 190}, {24, 191}, {23, 192}};
    for (const auto& r : requests)
        if (bit(g_ann.announce_flags3, r.bit)) {
            if (say) hud_operator_say(r.id, own_player());
            g_ann.announce_flags3 &= ~(1u << r.bit);
        }
}

// Co-op battles.
int ask_owner(int point) { return ctpt_get_point_team(point); }

// Data for one co-op update, handed to each step below. r refers to the lasting request work, so
// marks set through it survive the update. st and elapsed mean something only when have_state is
// true.
struct Coop {
    BattleHudWork* w;
    HudRequestWork& r;
    bool say, post;
    int own, enemies, enemy_type;
    EnemyBattleState st;
    bool have_state;
    float elapsed;  // seconds since the enemy side's battle state started

    void ev(int32_t id) const {
        if (say) say_event(id);
    }
    void post_all(int message) const {
        if (post) comm_post_all(message, enemy_type);
    }
    // Sets the bit and returns true the first time, false later. Its place in a condition matters:
    // tests to its left keep the bit unspent when they fail, while tests to its right fail after
    // the bit is already spent.
    bool once(uint32_t& word, int b) const {
        if (bit(word, b)) return false;
        word |= 1u << b;
        return true;
    }
    // A timer counted down while positive says its message in the update it runs out.
    bool timer(int32_t& t) const {
        // A value of 0 means stopped, so the message comes once: 2 frames left and a step of 3
        // gives -1, stored as 0 and reported as true.
        if (t <= 0) return false;
        t -= step_frames();
        if (t > 0) return false;
        t = 0;
        return true;
    }
};

void coop_gauges(Coop& c) {
    bool own_marked = false;
    const float thresholds[3] = {0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        // The bits match those of gauge_notices. Events 0 to 2 are for the enemy side and 3 to 5
        // for the own side; own team 1 at 0.5 uses bit 24, event 4 and notice 19. Enemy thresholds
        // set no notice and play no cue.
        const int eb = 2 * i + (c.enemies & 1);
        if (!bit(g_ann.announce_flags2, eb) && c.w->team_gauge[c.enemies].gauge <= thresholds[i]) {
            g_ann.announce_flags2 |= 1u << eb;
            c.ev(i);
        }
        const int ob = 21 + 2 * i + (c.own & 1);
        if (!bit(g_ann.announce_flags, ob) && c.w->team_gauge[c.own].gauge <= thresholds[i]) {
            g_ann.announce_flags |= 1u << ob;
            c.ev(3 + i);
            g_ann.operator_notice = 18 + i;
            own_marked = true;
        }
    }
    if (own_marked) effect(65555);
}

// Battle state 1: lead messages, the countdown by the event clock, the posts to every player.
void coop_running(Coop& c) {
    BattleHudWork* w = c.w;
    // Same idea as crossed(), but on the event clock in seconds: the previous value lies above the
    // mark and the current one at or below it.
    auto crossed_event = [w](float n) { return w->prev_event_remain_sec > n && w->event_remain_sec <= n; };
    const float mine = w->team_gauge[c.own].gauge, theirs = w->team_gauge[c.enemies].gauge;
    for (int i = 0; i < 5; ++i) {
        const float at = 286.0f - 60.0f * float(i);
        if (bit(c.r.coop_flags, 1 + i) || !crossed_event(at)) continue;
        c.r.coop_flags |= 1u << (1 + i);
        // Equal gauges say nothing, yet the mark is spent.
        if (mine != theirs) c.ev(mine > theirs ? 6 : 7);
    }
    // Shares its done bits with the other countdown tables. An id of 0 means that the step has a
    // notice and a cue but no message.
    const struct {
        float at;
        int bit;
        int32_t id;
        int notice;
        int32_t cue;
    } rows[] = {{301, 3, 0, 0, 65538},  {181, 4, 0, 1, 65538},  {61, 5, 119, 2, 65539},  {31, 8, 120, 5, 65539},
                {11, 10, 121, 7, 65536}, {10, 11, 0, 8, 65540}, {9, 12, 0, 9, 65540},    {8, 13, 0, 10, 65540},
                {7, 14, 0, 11, 65540},  {6, 15, 0, 12, 65540}, {5, 16, 0, 13, 65540},   {4, 17, 0, 14, 65540},
                {3, 18, 0, 15, 65540},  {2, 19, 0, 16, 65540}, {1, 20, 0, 17, 65540}};
    int32_t cue = 0;
    for (const auto& row : rows) {
        if (bit(g_ann.announce_flags, row.bit) || !crossed_event(row.at)) continue;
        g_ann.announce_flags |= 1u << row.bit;
        if (row.id) c.ev(row.id);
        g_ann.operator_notice = row.notice;
        cue = row.cue;
    }
    if (cue) effect(cue);
    if (w->event_remain_sec <= 181.0f) {
        // once() comes before the gauge tests, so the choice is made in the first update at 181 s
        // or less and not again. A gauge of 0.3 or more posts 394, except for enemy types 3 and 7;
        // a lower one posts 393.
        if (c.once(c.r.coop_flags, 29) && theirs >= 0.3f && c.enemy_type != 3 && c.enemy_type != 7) c.post_all(394);
        if (c.once(c.r.coop_flags, 30) && theirs < 0.3f) c.post_all(393);
    }
    if (hud_battle_facts().gauge_latch && c.once(c.r.coop_flags2, 0)) c.post_all(405);
}

void coop_guards(Coop& c) {
    // Taken by reference because the flags set below are the records' own done marks.
    for (HudGuardEntry& g : hud_info_guard_records()) {
        // Read as a signed difference, so a record stamped just after now_ms gets a small negative
        // age and not a huge one.
        const float age = float(int32_t(c.w->now_ms - g.created_ms)) / 1000.0f;
        // After 30 s the record is checked once: 98 is said if its point is not held by the own
        // side. A negative point number is marked without a message.
        if (age > 30.0f && !(g.flags & 2)) {
            g.flags |= 2;
            if (g.point >= 0 && ask_owner(g.point) != c.own) c.ev(98);
        }
        if (g.flags & 4) {
            const float previous = c.r.guard_last_age;
            c.r.guard_last_age = age;
            if (!(g.flags & 8) && age >= 10.0f) {
                g.flags |= 8;
                // Speaks only when the age last stored was less than 1 s earlier, so the 10 s mark
                // was passed under watch: 9.9 then 10.0 speaks. A record first met at 14 s after a
                // stored 0 is marked in silence. guard_last_age is one value shared by all
                // records.
                if (age - previous < 1.0f) c.ev(115);
            }
        }
    }
}

void coop_orders(Coop& c) {
    if (!hud_battle_facts().order_valid) return;
    const HudCoopOrder o = hud_battle_facts().order;
    uint32_t& f2 = c.r.coop_flags2;
    // A total of 0 or less gives 0, which reaches none of the thresholds.
    auto ratio = [](int32_t num, int32_t den) { return den > 0 ? float(num) / float(den) : 0.0f; };
    if (o.kind == 4) {
        // Bit 22 is spent on the first count, whether or not bit 21 is set. The message needs bit
        // 21 in that same update.
        if (o.count >= 1 && c.once(f2, 22) && bit(f2, 21)) c.ev(91);
    } else if (o.kind == 3) {
        const float damage = ratio(o.total - o.left, o.total), second = ratio(o.done, o.required);
        // Until damage is seen, each update with request bit 9 says 10. The first damage sets bit
        // 10 and closes this.
        if (!bit(f2, 10)) {
            if (bit(f2, 9)) c.ev(10);
            if (damage > 0.0f) f2 |= 1u << 10;
        }
        if (damage >= 0.5f && c.once(f2, 11) && bit(f2, 9)) c.ev(11);
        // The 0.8 mark is tested first and also spends the 0.5 bit, so going from 4 of 10 to 8 of
        // 10 says 88 without a later 87.
        if (second >= 0.8f && !bit(f2, 20)) {
            f2 |= (1u << 19) | (1u << 20);
            if (bit(f2, 18)) c.ev(88);
        } else if (second >= 0.5f && c.once(f2, 19) && bit(f2, 18)) {
            c.ev(87);
        }
    } else if (o.kind == 2) {
        const float r = ratio(o.done, o.required);
        if (r >= 1.0f) {
            f2 |= (1u << 16) | (1u << 17);  // a jump to the end marks both silently
        } else if (r >= 0.8f && !bit(f2, 16)) {
            f2 |= (1u << 16) | (1u << 17);
            if (bit(f2, 15)) c.ev(90);
        } else if (r >= 0.5f && c.once(f2, 17) && bit(f2, 15)) {
            c.ev(89);
        }
    }
    // Kind 2 is unfinished while fewer are done than required; the other kinds use what is left.
    const bool left = o.kind == 2 ? o.done < o.required : o.left > 0;
    if (!bit(f2, 12) && left && o.limit_sec > 0) {
        const float part = o.elapsed_sec / o.limit_sec;
        // One time warning per bit 12: kind 2 at half the limit and kind 4 at 80 percent. For a
        // limit of 120 s that is 60 s and 96 s. Kind 3 has none.
        if ((o.kind == 2 && part >= 0.5f) || (o.kind == 4 && part >= 0.8f)) {
            f2 |= 1u << 12;
            c.ev(o.kind == 2 ? 12 : 13);
        }
    }
}

void coop_boss(Coop& c) {
    float health = 0, max = 0;
    // Stays at full when no boss is present or its value is not finite, so neither health message
    // can fire.
    float ratio = 1.0f;
    // The boss manager's core life share.
    const EneBossStatus& boss = ene_status_block();
    if (boss.present) health = boss.core_life_ratio, max = 1.0f;
    if (max > 0 && std::isfinite(health)) ratio = health / max;
    if (ratio < 0.98f && c.once(c.r.coop_flags2, 1)) c.ev(109);
    if (ratio < 0.2f && c.once(c.r.coop_flags2, 2)) c.ev(110);
    const HudBattleFacts& f = hud_battle_facts();
    // The order record counts only when its key equals the nonzero key held in the request work. A
    // record of another order is ignored and the values below stay 0.
    const bool rec = c.r.order_key != 0 && f.order_record_valid && f.order_key == c.r.order_key;
    const uint32_t rec_flags = rec ? f.order_flags : 0;
    const int rec_state = rec ? f.order_state : 0;
    const float to_end = rec ? f.order_to_end : 0.0f;
    if (bit(c.r.coop_flags, 23)) {
        if (c.once(c.r.coop_flags, 19)) c.ev(111);
        if (!bit(c.r.coop_flags, 20) && rec && (rec_flags & 8)) {
            c.r.coop_flags |= 1u << 20;
            if (hud_battle_facts().state3_entries == 1) c.ev(82);
        }
    }
    // rec has to be part of this test, because without a record to_end is 0 and would pass as ten
    // seconds or less.
    if (rec && rec_state == 3 && to_end <= 10.0f && c.once(c.r.coop_flags, 18)) c.ev(112);
    // Written as a negated comparison, so a value that is not a number also leads to the message.
    if (bit(c.r.coop_flags, 24) && !(hud_battle_facts().boss_sub_value >= 1.0f)) c.ev(113);
}

void coop_late(Coop& c) {
    HudRequestWork& r = c.r;
    // Bit 26 is a request that lasts one update. Bit 27 remembers it, and from then on the hold
    // time grows in every update.
    if (bit(r.coop_flags, 26)) r.coop_flags |= 1u << 27;
    if (bit(r.coop_flags, 27)) {
        // The cap keeps the counter from growing without end, far above the 6 s and 12 s it is
        // compared with.
        r.coop_hold_frames = std::min(r.coop_hold_frames + step_frames(), secs(3600));
        if (r.coop_hold_frames >= secs(6) && c.once(r.coop_flags2, 3)) c.ev(93);
        if (r.coop_hold_frames >= secs(12) && c.once(r.coop_flags2, 4)) c.post_all(397);
    }
    if (bit(r.coop_flags2, 7)) {
        if (c.once(r.coop_flags2, 8)) c.ev(81);
        if (hud_battle_facts().living_kind5 == 1) c.ev(82);
    }
    if (!bit(r.coop_flags2, 5)) {
        bool near = bit(r.coop_flags2, 6);
        if (!near) {
            const std::vector<Vec3> pilots = entered_pilots();
            for (const HudPoint3& e : hud_battle_facts().kind5_enemies)
                for (const Vec3& p : pilots) {
                    const float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
                    // Compares squared distances: 40000 is 200 units squared.
                    if (dx * dx + dy * dy + dz * dz <= 40000.0f) near = true;
                }
        }
        // Held back during the first 20 s of battle state 1. Bit 5 is not spent then, so the
        // distance test runs again in later updates.
        if (near && (!c.have_state || c.st.state != 1 || c.elapsed >= 20.0f)) {
            r.coop_flags2 |= 1u << 5;
            if (c.say) hud_queue_operator_message(c.w, 117, own_player(), true);
        }
    }
}

void hud_announce_coop(BattleHudWork* w, bool say, int own) {
    HudRequestWork& r = hud_request_work();
    // The first co-op update runs in silence. Everything already reached is marked, so a battle
    // joined midway does not begin with a burst of old messages.
    if (!bit(r.coop_flags, 0)) {
        r.coop_flags |= 1u;
        say = false;
    }
    Coop c{w, r, say, false, own, own == 0 ? 1 : 0, 0, EnemyBattleState{}, false, 0.0f};
    c.post = say && post_allowed();
    // The mode, limited to 0..3, is doubled and the gauge latch added, giving 0 to 7. Types 3 and
    // 7, tested in coop_running, are modes 1 and 3 with the latch set.
    c.enemy_type = 2 * std::clamp(ene_get_battle_enemy_mode(), 0, 3) + (hud_battle_facts().gauge_latch ? 1 : 0);
    c.have_state = enemy_battle_state(&c.st);
    if (c.have_state) c.elapsed = std::max(0.0f, float(int32_t(w->now_ms - c.st.start_ms)) / 1000.0f);
    // -1 matches none of the states tested below.
    const int state = c.have_state ? c.st.state : -1;
    // 1. Gauges, in every battle state.
    coop_gauges(c);
    // 2. and 3. by the battle state.
    if (state == 1) {
        coop_running(c);
    } else if (state == 0 && !bit(g_ann.announce_flags3, 0)) {
        // With no scene event of kind 5 or 9 running, the notice is given up for good; otherwise
        // it waits until state 0 has lasted 30 s.
        if (!(scene_events() & 2)) {
            g_ann.announce_flags3 |= 1u;
        } else if (c.elapsed >= 30.0f) {
            g_ann.announce_flags3 |= 1u;
            c.ev(79);
        }
    }
    // 4. The lead timer.
    if (g_ann.lead_timer > 0) {
        g_ann.lead_timer = std::max(0, g_ann.lead_timer - step_frames());
        const float a = w->team_gauge[own].gauge, b = w->team_gauge[c.enemies].gauge;
        // The timer runs down at any time, but speaks only if it ends with 345 to 525 s left on
        // the event clock and the gauges differ.
        if (g_ann.lead_timer == 0 && w->event_remain_sec >= 345.0f && w->event_remain_sec <= 525.0f && a != b)
            c.ev(a > b ? 8 : 9);
    }
    // 5. Requests said while their bit is set.
    if (bit(r.coop_flags, 8)) c.ev(116);
    if (bit(r.coop_flags, 6)) c.ev(95);
    if (bit(r.coop_flags, 21)) c.ev(99);
    if (bit(r.coop_flags, 22)) c.ev(105);
    if (bit(r.coop_flags, 25)) {
        c.ev(112);
        r.coop_flags |= 1u << 28;
    }
    // The request is tested first, so the done bit is spent only when a request really came.
    if (bit(r.coop_flags2, 23) && c.once(r.coop_flags2, 24)) c.ev(106);
    if (bit(r.coop_flags2, 13) && c.once(r.coop_flags2, 14)) c.ev(14);
    // 6. Guard records.
    coop_guards(c);
    // 7. Timers, the first two before the orders.
    if (c.timer(r.coop_timer_2)) {
        // The kind stored with the timer selects the message; other kinds end without one.
        const int32_t k = r.coop_timer_2_kind;
        if (k == 2) c.ev(85);
        else if (k == 3) c.ev(84);
        else if (k == 4) c.ev(86);
    }
    if (c.timer(r.coop_timer_1)) c.ev(18);
    // 8. to 12.
    coop_orders(c);
    coop_boss(c);
    coop_late(c);
    // 7. The other timers.
    if (c.timer(r.coop_timer_3)) c.ev(19);
    if (c.timer(r.coop_timer_5)) c.ev(21);
    if (r.coop_timer_5 > 0 && r.coop_timer_4 > 0) {
        // While timer 5 runs, timer 4 is kept at 5 s or more, and a smaller value is raised to
        // that. Message 92 thus comes about 5 s after message 21 at the earliest.
        r.coop_timer_4 = std::max(r.coop_timer_4 - step_frames(), secs(5));  // held while timer 5 runs
    } else if (c.timer(r.coop_timer_4)) {
        c.ev(92);
    }
    if (c.timer(r.coop_timer_6)) c.ev(20);
    // 13. One-update requests.
    r.coop_flags &= ~((1u << 6) | (1u << 8) | (0x3Fu << 21));
    // Must stay behind all the steps that read these bits: a request is seen by every step of one
    // update and then dropped. Lasting marks such as bits 14 and 24 are left alone.
    r.coop_flags2 &= ~((1u << 6) | (1u << 7) | (1u << 9) | (1u << 13) | (1u << 15) | (1u << 18) | (1u << 21) | (1u << 23));
    // 14. Final result and start notice.
    if ((g_ann.announce_flags2 & ANN2_FINAL) && !bit(g_ann.announce_flags2, 20)) {
        const BattleOutcome* o = get_battle_outcome();
        const bool crushing = o && o->flag2;
        // Won gives 132 when crushing and 133 otherwise; lost gives 135 and 134. A missing outcome
        // record counts as not crushing.
        c.ev(w->winner_team == own ? (crushing ? 132 : 133) : (crushing ? 135 : 134));
        g_ann.announce_flags2 |= 1u << 20;
    }
    if (bit(g_ann.announce_flags2, 28)) c.ev(107);
    g_ann.announce_flags2 &= ~(0x7u << 28);
    if (!bit(g_ann.announce_flags3, 1)) {
        // The notice is wanted when the rule flag asks for it or the pilot does not hold the
        // selected item. Leaving battle state 0 before 30 s have passed drops it.
        const bool wants = (w->rule.flags & (1u << 18)) || !holds_selected_item();
        if (!wants || state != 0) {
            g_ann.announce_flags3 |= 2u;
        } else if (c.elapsed >= 30.0f) {
            g_ann.announce_flags3 |= 2u;
            c.ev(76);
        }
    }
}

void queue_step() {
    if (g_ann.voice_delay > 0) {
        // The queue also rests in the update in which the delay reaches 0, so the next message
        // leaves one update later.
        g_ann.voice_delay = std::max(0, g_ann.voice_delay - step_frames());
        return;
    }
    if (g_ann.voice_queue.empty()) return;
    // Copied before the erase, which would leave a reference to the front entry invalid. One
    // message leaves per update, oldest first.
    const HudVoiceEntry e = g_ann.voice_queue.front();
    g_ann.voice_queue.erase(g_ann.voice_queue.begin());
    if (e.event) {
        hud_imports().say_system(e.message, e.player);
    } else {
        hud_operator_say(e.message, e.player);
    }
}
}  // namespace

HudAnnounce& hud_announce() { return g_ann; }
uint32_t hud_scene_events() { return scene_events(); }

void hud_announce_init(BattleHudWork* w) {
    g_ann = HudAnnounce{};
    // Starts the low-gauge reminders with a full wait, so they do not speak in the same update as
    // the 0.25 message of gauge_notices.
    g_ann.own_low_timer = g_ann.enemy_low_timer = secs(10);
    const int own = own_team();
    if (w) {
        // A gauge that starts below full marks the first line of the matching alert as said.
        // repeated_alert then gives only the reminders.
        if (w->team_gauge[own].gauge < 1.0f) g_ann.announce_flags2 |= 1u << 17;
        if (w->team_gauge[own == 0 ? 1 : 0].gauge < 1.0f) g_ann.announce_flags2 |= 1u << 18;
        if (w->rule.battle_kind == kBattleKindFrontLine)
            for (int b : {3, 4, 6, 7, 9}) g_ann.announce_flags |= 1u << b;  // 301, 181, 51, 41 and 21 s
    }
    g_ann.queue_made = true;
}

// Speaks an operator message, or its system counterpart where the battle uses that table. Co-op
// and aether battles replace a few ids; an id without a counterpart goes out unchanged through
// say_operator.
void hud_operator_say(int32_t id, int player) {
    const BattleHudWork& w = battle_hud_work();
    const int kind = w.rule.battle_kind;
    const bool type7 = play_type() == 7;
    const bool coop = type7 || kind == kBattleKindCoop || is_coop_battle();
    if (coop || is_aether_battle_kind(kind)) {
        int32_t to = -1;
        switch (id) {
        case 69: to = 72; break;
        case 78: to = 77; break;
        case 79: to = 78; break;
        case 80:
        case 90: to = 80; break;
        default: break;
        }
        // Shifts 157..176 to 169..188, in aether battles outside play type 7.
        if (to < 0 && is_aether_battle_kind(kind) && !type7 && id >= 157 && id <= 176) to = id + 12;
        if (to >= 0) {
            hud_imports().say_system(to, player);
            return;
        }
    }
    hud_imports().say_operator(id, player);
}

bool hud_queue_operator_message(BattleHudWork*, int32_t message, int player, bool event) {
    // Nothing is queued before hud_announce_init has run; the caller learns this from the false
    // result.
    if (!g_ann.queue_made) return false;
    if (g_ann.voice_queue.size() >= 64) return false;  // a flood cannot grow the queue without end
    g_ann.voice_queue.push_back({message, player, uint8_t(event ? 1 : 0)});
    return true;
}

// The request functions only add bits. They take effect at the next hud_announce_update that gets
// past its phase and running checks.
void hud_announce_request2(uint32_t bits) { g_ann.announce_flags2 |= bits; }
void hud_announce_request3(uint32_t bits) { g_ann.announce_flags3 |= bits; }
void hud_announce_set_lead_timer(int frames) { g_ann.lead_timer = frames; }

void hud_announce_update(BattleHudWork* w) {
    // Returning here leaves requests, timers and the queue as they are until the battle runs.
    if (!w || w->phase <= PHASE_WAITING || !(w->flags & HUD_RUNNING)) return;
    // Requests raised through the request interface.
    HudRequestWork& req = hud_request_work();
    g_ann.announce_flags2 |= req.alert_a;
    g_ann.announce_flags3 |= req.alert_b;
    // Cleared right after the merge, so the same request is not taken again next update.
    req.alert_a = req.alert_b = 0;
    // Read before the bit is set, so the first running update after init marks what has already
    // passed without speaking.
    bool say = bit(g_ann.announce_flags, 0);
    g_ann.announce_flags |= 1u;
    // Muting stops speech but not the rules below: timers run and marks are spent, so old messages
    // do not pile up for the moment when voices return.
    if ((w->flags & HUD_BATTLE_OVER) || game_cutscene_playing() || (w->flags & HUD_TUTORIAL))
        say = false;
    // Generic requests.
    const bool coop = coop_kind(w);
    const int kind = w->rule.battle_kind;
    if (g_ann.announce_flags2 & ANN2_ALERT) {
        if (g_ann.request_cooldown <= 0) {
            if (say) hud_operator_say(69, own_player());
            g_ann.request_cooldown = secs(5);
        }
        // Dropped even during the 5 s cooldown, so a request in that time is lost and not delayed.
        g_ann.announce_flags2 &= ~ANN2_ALERT;
    }
    count_down(g_ann.request_cooldown);
    const bool event_table = coop || is_aether_battle_kind(kind);
    if (bit(g_ann.announce_flags3, 4) && say) {
        if (event_table) say_event(80);
        else hud_operator_say(90, own_player());
    }
    if (bit(g_ann.announce_flags3, 5) && say) {
        if (event_table) say_event(80);
        else hud_operator_say(80, own_player());
    }
    if (bit(g_ann.announce_flags3, 2) && say) hud_operator_say(78, own_player());
    if (bit(g_ann.announce_flags3, 3) && say) hud_operator_say(79, own_player());
    // Clears bits 2 to 5, including when they were muted above.
    g_ann.announce_flags3 &= ~(0xFu << 2);
    const int own = own_team();
    const int enemy = own == 0 ? 1 : 0;
    if (coop)
        hud_announce_coop(w, say, own);
    else if (kind == kBattleKindSolo)
        ffa_rules(w, say);
    else if (kind == kBattleKindTeamAether)
        point_rules(w, say, own, enemy);
    else
        team_rules(w, say, own, enemy);
    // Must follow the rules, which read these one-shot bits without clearing all of them.
    g_ann.announce_flags2 &= ~(0xFu << 28);
    // Comes last, so a message queued by the rules can leave in the same update, after those
    // spoken directly.
    queue_step();
}
