// The per-bot start step, decision pass and hold step; the base census and the tactic choice.
#include <cmath>

#include "arms/armstable.h"
#include "base/log.h"
#include "base/rand.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_core.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_logic.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// A bot down this long without a respawn point is logged (20 s of ticks).
constexpr int32_t kRespawnLimit = 20 * 60;

// The values are positional in BotSkillRow's order, so a field moved there shifts every row here.
// The last but one selects the arms aim table, which rows 4 to 7 share; rows 6 and 7 differ only
// in reaction, 8 against 0.
const BotSkillRow kSkill[8] = {
    {0.1f, 2, 2, 0.99f, 40, 1.5f, 1.7f, 0.01f, 0.005f, 0.005f, 0.01f, 0, 0x3},
    {0.1f, 2, 2, 0.99f, 40, 1.5f, 1.7f, 0.01f, 0.005f, 0.005f, 0.01f, 1, 0x3},
    {0.1f, 2, 2, 0.99f, 40, 1.5f, 1.7f, 0.01f, 0.005f, 0.005f, 0.01f, 2, 0x11},
    {0.14f, 2, 2, 0.95f, 40, 1.4f, 1.6f, 0.02f, 0.005f, 0.005f, 0.1f, 3, 0x11},
    {0.16f, 2, 2, 0.85f, 32, 1.3f, 1.5f, 0.04f, 0.01f, 0.01f, 0.3f, 4, 0x38},
    {0.2f, 2, 2, 0.65f, 16, 1, 1, 0.16f, 0.025f, 0.025f, 1, 4, 0x98},
    {0.25f, 2, 2, 0.5f, 8, 1, 1, 0.16f, 0.025f, 0.025f, 1, 4, 0x15c},
    {0.25f, 2, 2, 0.5f, 0, 1, 1, 0.16f, 0.025f, 0.025f, 1, 4, 0x15c},
};
// Every arms uses its table's common row (burst length 10, 20..100 m).
const BotArmsAimRow kArmsCommon[5] = {
    {120, 10, 0, 0, 0, 0, 20, 100}, {110, 10, 0, 0, 0, 0, 20, 100}, {90, 10, 0, 0, 0, 0, 20, 100},
    {70, 10, 0, 0, 0, 0, 20, 100},  {60, 10, 0, 0, 0, 0, 20, 100},
};

// The largest float, used as the distance of a base that was not measured, so it loses every
// "nearer" comparison against a real one.
constexpr float kFar = 3.4028235e38f;

// The bonus can raise a bot only up to row 5 and cannot lower it below its own grade: grade 4 with
// bonus 3 gives 5, grade 3 with bonus -2 gives 3, and grade 6 with no bonus is cut to 5, then
// restored to 6.
int skill_row_of(const BotWork* w) {
    int row = w->grade + w->grade_bonus;
    row = row < 0 ? 0 : (row > 5 ? 5 : row);
    return row < w->grade ? w->grade : row;
}

}  // namespace

namespace botc {
int battle_kind() { return battle_setup().rule.battle_kind; }
// Play type 7 counts as co-operative whatever battle kind the rule carries, so callers need both
// tests, not the kind alone.
bool coop() { return game_flow().play_type == 7 || battle_kind() == kBattleKindCoop; }
float dist2(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
float dist2_xz(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}
// Null outside 0..23; bot_choose_tactic puts a default entry in its place.
const BotPlayerEntry* entry_of(int p) { return p >= 0 && p < 24 ? &bot_team_data().player[p] : nullptr; }
const PlayerWork* player(int index) {
    return index >= 0 && index < 24 ? get_player_work(index) : nullptr;
}
bool in_play(int index) {
    const PlayerWork* w = player(index);
    return w && (w->flags2 & pflag2::IN_HITS);
}
// Guards the divisions by member count. It logs once per bot, as the flag stays set in the bot's
// decision data, and a false answer makes the caller leave the per-member weights out.
bool team_has_members(BotWork* w, int32_t members) {
    if (members > 0) return true;
    if (!w->d.empty_team_logged) {
        w->d.empty_team_logged = 1;
        log_print(3, "bot %d: its team block has no members; the per-member weights are left out\n", int(w->player));
    }
    return false;
}
}  // namespace botc

const BotSkillRow& bot_skill_row(int row) { return kSkill[row < 0 ? 0 : (row > 7 ? 7 : row)]; }
// Close-combat arms (class 0 other than the shot groups 71 and 91) are taken up and close
// in from 30 m, and strike from 8 m: a demo blade reaches 4 m beyond the target's body and
// the strike's hit window opens a sixth of a second after the swing begins.
const BotArmsAimRow kArmsMelee[5] = {
    {0, 1, 0, 0, 0, 0, 10, 30}, {0, 1, 0, 0, 0, 0, 10, 30}, {0, 1, 0, 0, 0, 0, 10, 30},
    {0, 1, 0, 0, 0, 0, 10, 30}, {0, 1, 0, 0, 0, 0, 10, 30},
};
// Machine guns (group 7) and fixed guns (group 59) fire short bursts of a quick cycle, are
// taken up from 5 m and reach 150 m (the demo machine guns' range, beyond the rifles' 120):
// far off they lead the rifles.
const BotArmsAimRow kArmsRapid[5] = {
    {20, 5, 0, 0, 0, 0, 5, 150}, {20, 5, 0, 0, 0, 0, 5, 150}, {20, 5, 0, 0, 0, 0, 5, 150},
    {20, 5, 0, 0, 0, 0, 5, 150}, {20, 5, 0, 0, 0, 0, 5, 150},
};
// Order matters: a record not in use gets the common row before its class is looked at, then class
// 0 takes the melee row except for groups 71 and 91, which fall through to the common one. Only
// ids or tables out of range give null.
const BotArmsAimRow* bot_arms_aim_row(int table, int arms_id) {
    if (table < 0 || table > 4 || arms_id < 0 || arms_id > 1010) return nullptr;
    const ArmsRecord& r = get_arms_record(arms_id, false);
    if (!(r.flags & ARMS_FLAG_IN_USE)) return &kArmsCommon[table];
    if (r.arms_class == 0 && r.group != 71 && r.group != 91) return &kArmsMelee[table];
    if ((r.group == 7 || r.group == 59) && r.arms_class != 0) return &kArmsRapid[table];
    return &kArmsCommon[table];
}

// A missing record writes -1 to both results, so a caller can tell it from a bot that is simply
// not stuck, with a count of 0.
int32_t bot_stuck_ticks(const BotWork* w, int32_t* xz) {
    if (!w) {
        if (xz) *xz = -1;
        return -1;
    }
    if (xz) *xz = w->runner.stuck_ticks_xz;
    return w->runner.stuck_ticks;
}

const PadState* bot_pad_state(const BotWork* w, int pad) {
    if (pad != 0 && pad != 1) return nullptr;
    if (w) return &w->runner.pad[pad];
    int size = 0;
    const uint8_t* idle = bot_idle_pad_state(&size);
    // The idle state comes as raw bytes with a size; a buffer shorter than PadState gives null, so
    // the cast cannot lead to a read past its end.
    return size >= int(sizeof(PadState)) ? reinterpret_cast<const PadState*>(idle) : nullptr;
}

void bot_work_start(BotWork* w, const BotNaviSet* navi_data) {
    if (!w) return;
    BotLogic& logic = bot_logic();
    // A bot already built is only reset and keeps its runner and knowledge; the other branch
    // builds them once and sets BOT_BUILT.
    if (w->flags & BOT_BUILT) {
        logic.selector_enter(w);
        runner_restart(&w->runner);
        logic.knowledge_clear(w);
    } else {
        logic.selector_enter(bot_work_validate(w));
        // The runner must be built before the knowledge, which is handed the runner's navi.
        runner_build(&w->runner, w, navi_data);
        logic.knowledge_build(w, w->runner.navi);
        w->flags |= BOT_BUILT;
    }
    w->flags |= BOT_STARTED;
    // The stamps start one tick apart. The first decision pass moves decide_stamp into prev_stamp,
    // so its elapsed time counts from this start.
    w->d.decide_stamp = bot_manager_tick_sum();
    w->d.prev_stamp = w->d.decide_stamp - 1;
    // The biases multiply the finished weights, so 1 is neutral; 0 would switch a tactic's weight
    // off.
    for (float& b : w->d.tactic_bias) b = 1.0f;
    w->d.tactic = 0;
    w->d.tactic_hold = 0;
    w->d.answered_request = 0;
    w->d.answered_timer = 0;
}

void bot_release_built(BotWork* w) {
    if (!w) return;
    bot_logic().selector_clear(w);
    runner_release(&w->runner);
    bot_logic().knowledge_release(w);
}

void bot_work_decide(BotWork* w) {
    if (!w || !(w->flags & BOT_STARTED)) return;
    BotDecision& d = w->d;
    d.prev_stamp = d.decide_stamp;
    d.decide_stamp = bot_manager_tick_sum();
    d.elapsed = int32_t(d.decide_stamp - d.prev_stamp);
    if (d.decide_stamp < d.prev_stamp) d.elapsed -= 1;
    // The hold bit is set or cleared afresh each pass, before the knowledge and selector steps
    // that receive this bot's record.
    const bool hold = bot_special_hold(w->player);
    w->self.status = hold ? (w->self.status | BSELF_SPECIAL_HOLD) : (w->self.status & ~BSELF_SPECIAL_HOLD);
    BotLogic& logic = bot_logic();
    // The order carries the data: the census counts over the knowledge view, the tactic weighs the
    // census, and the selector runs after both. Moving a step up would make it work on the
    // previous pass's values.
    logic.knowledge_update(w);
    bot_check_request(w);
    bot_census(w);
    bot_choose_tactic(w);
    bot_sight_step(w);
    // A new action list starts only when the selector reports a change; runner_step below runs
    // either way and so carries on the current list.
    if (logic.selector_select(w, w->runner.list_done != 0, w->runner.script != nullptr))
        runner_start_list(logic.selector_list(w), &w->runner);
    runner_step(&w->runner);
    bot_down_step(w, kRespawnLimit);
    // Alerts and events are cleared last, so whatever was raised since the previous pass is
    // visible to every step of this one and is not handled twice.
    w->flags &= ~uint32_t(BOT_TEAM_ALERT | BOT_ALERT2);
    w->events = 0;
}

// Runs on ticks without a decision: it settles the buttons from the masks, rebuilds the pads and
// samples progress, but leaves knowledge and tactic as they are.
void bot_work_hold(BotWork* w) {
    if (!w || !(w->flags & BOT_STARTED)) return;
    BotActionRunner& r = w->runner;
    const uint32_t h = r.ctx.hold_mask, rel = r.ctx.release_mask, b = r.cmd[0].buttons;
    // The result is (held or pressed) and not released. With hold 0110, release 0010 and buttons
    // 0001 the buttons become 0101 and the hold mask keeps 0010. If nothing else changes them, the
    // next call gives 0111: a bit both held and released goes up for one tick and down again.
    r.cmd[0].buttons = ((h & ~(rel | b)) | b) & ~rel;
    r.ctx.hold_mask = h & (rel | b);
    r.ctx.release_mask = 0;
    runner_build_pads(&r);
    runner_progress_sample(&r);
    // A changed navi ends the current action, as its route may rest on the old data.
    if (bot_manager_flags() & BOTMGR_NAVI_CHANGED) r.force_end = 1;
}

void bot_census(BotWork* w) {
    if (!w) return;
    BotDecision& d = w->d;
    const int t = w->self.team == 1 ? 1 : 0;
    // The old phase, point word and state word are saved before being refreshed; bot_choose_tactic
    // compares the pairs to see whether anything moved since the last pass.
    d.prev_team_phase = d.team_phase;
    d.team_phase = bot_team_phase(t);
    d.prev_team_word = d.team_word;
    d.team_word = bot_team_block(t)->points_held;
    d.prev_state_word = d.state_word;
    d.state_word = bot_logic().selector_state(w);

    d.enemies_at_own_base = d.friends_at_own_base = d.enemies_at_enemy_base = d.friends_at_enemy_base = 0;
    d.enemies_nearer_own_base = d.friends_nearer_own_base = d.enemies_nearer_enemy_base = 0;
    d.friends_nearer_enemy_base = d.enemies_near_me = d.friends_near_me = d.enemies_marked = 0;
    d.enemy_long_stay = d.at_own_base = d.at_enemy_base = d.target_enemy_at_own_base = 0;
    // Everything is reset first because a side can be skipped below, when its census is off or its
    // base has no position. Its counts then read 0 and its distance kFar.
    d.own_base_dist2 = d.enemy_base_dist2 = kFar;

    const BotKnowledgeView& v = w->view;
    const BotKnowEntry* enemies = v.list(BV_FIND_ENEMY_ALL);
    const int n_enemies = enemies ? v[BV_FIND_ENEMY_ALL].value : 0;
    const BotKnowEntry* friends = v.list(BV_FIND_FRIEND_ALL);
    const int n_friends = friends ? v[BV_FIND_FRIEND_ALL].value : 0;
    // This is compared by address with the list's entries, so target_enemy_at_own_base can be set
    // only when the found enemy is an entry of that same list.
    const BotKnowEntry* found = v.found(BV_FIND_ENEMY);
    const float* me = w->self.position;
    // Twenty seconds in frames, 1200 at 60 frames per second.
    const int32_t long_stay = int32_t(std::lround(nominal_fps * 20.0f));

    for (int side = 0; side < 2; ++side) {   // 0: own base, 1: enemy base
        const int team = side == 0 ? t : 1 - t;
        const BotTeamBlock* own = bot_team_block(t);
        if (side == 0 ? own->own_census_off : own->other_census_off) continue;
        float base[3];
        if (!bot_cp_position(team, base)) continue;
        const float radius = bot_team_block(team)->base_radius;
        // A squared distance cannot be negative, so -1 fails each comparison with it; squaring a
        // negative radius would instead have produced a real area.
        const float r2 = radius < 0 ? -1.0f : radius * radius;   // no base: nobody stands at it
        const float vme = botc::dist2(me, base);
        int32_t& e_at = side == 0 ? d.enemies_at_own_base : d.enemies_at_enemy_base;
        int32_t& f_at = side == 0 ? d.friends_at_own_base : d.friends_at_enemy_base;
        int32_t& e_near = side == 0 ? d.enemies_nearer_own_base : d.enemies_nearer_enemy_base;
        int32_t& f_near = side == 0 ? d.friends_nearer_own_base : d.friends_nearer_enemy_base;
        for (int i = 0; i < n_enemies; ++i) {
            const BotKnowEntry& e = enemies[i];
            // Invalid and dead enemies are left out of every count; the friends loop has no such
            // filter.
            if (e.valid <= 0 || e.life <= 0) continue;
            const float dd = botc::dist2(e.position, base);
            if (dd <= r2) {
                ++e_at;
                if (side == 0 && &e == found) d.target_enemy_at_own_base = 1;
            }
            // The yardstick is this bot's own distance to the base, and an equal distance counts
            // as nearer.
            if (dd <= vme) ++e_near;
            // These counts do not depend on the base, so they are taken on one side only to avoid
            // doubling. They stay 0 when the own side is skipped. 3600 is 60 m squared.
            if (side == 0) {
                if (e.mark & BOT_MARK_IN_CP) ++d.enemies_marked;
                if (botc::dist2(e.position, me) < 3600.0f) ++d.enemies_near_me;
            } else if (e.stay >= long_stay) {
                d.enemy_long_stay = 1;
            }
        }
        for (int i = 0; i < n_friends; ++i) {
            const BotKnowEntry& f = friends[i];
            const float dd = botc::dist2(f.position, base);
            if (dd <= r2) ++f_at;
            if (dd <= vme) ++f_near;
            if (side == 0 && botc::dist2(f.position, me) < 3600.0f) ++d.friends_near_me;
        }
        if (side == 0) {
            d.own_base_dist2 = vme;
            d.at_own_base = vme < r2;
        } else {
            d.enemy_base_dist2 = vme;
            d.at_enemy_base = vme < r2;
        }
    }
}

// Works in layers, each able to override the one before: weights give a first choice, base counts
// correct it, the hold time steadies it, low life or charge turns it to 6, then the battle kind's
// rules, an accepted request and the co-operative rules have the last word. Moving a layer changes
// which one wins.
void bot_choose_tactic(BotWork* w) {
    if (!w) return;
    BotDecision& d = w->d;
    const BotKnowledgeView& v = w->view;
    const BotSelfState& s = w->self;
    const BotTeamData& td = bot_team_data();
    const int t = s.team == 1 ? 1 : 0, u = 1 - t;
    const BotTeamBlock& bt = td.team[t];
    const BotTeamBlock& bu = td.team[u];
    const int kind = botc::battle_kind();
    const bool coop = botc::coop();
    const bool nobase_rule = kind == kBattleKindFrontLine || coop;
    const bool rule_has_base = !nobase_rule || bt.has_base;
    const bool kind56 = is_aether_battle_kind(kind);
    static const BotPlayerEntry kNone;
    const BotPlayerEntry& me = botc::entry_of(w->player) ? *botc::entry_of(w->player) : kNone;
    const float a = me.near_point_dist, b = me.near_point_radius;
    // Falls from 1 at the point's radius to 0 at 60 m and below 0 beyond: with radius 20 and
    // distance 40 it is 20 / 40 = 0.5. A radius of exactly 60 gives 0 instead of a division by
    // zero.
    const float s_ratio = (60.0f - b) != 0.0f ? (60.0f - a) / (60.0f - b) : 0.0f;
    const int32_t members = bt.members;
    const bool can_divide = botc::team_has_members(w, members);
    const float m = can_divide ? float(members) : 1.0f;
    const int prev = d.tactic;
    d.prev_tactic = prev;

    // Quiet means the action list is still running and phase, points, state and base alarm give no
    // cause to think again.
    const bool quiet = !w->runner.list_done && w->runner.result != 1 && d.team_phase == d.prev_team_phase &&
                       d.team_word == d.prev_team_word && d.state_word == d.prev_state_word &&
                       bt.base_alarm_ticks == 0;
    float wt[10] = {};
    int tactic = prev;
    // The weights are skipped only when it is quiet and the nearby point has no pull; the previous
    // tactic then goes into the later layers.
    if (!(quiet && s_ratio <= 0)) {
        if (can_divide && d.enemies_at_own_base > d.friends_at_own_base)
            wt[5] = float(d.enemies_at_own_base - d.friends_at_own_base) / m;
        if (rule_has_base) {
            // With 3 enemies and 1 friend nearer the base and 4 members, tactic 5 gains (3 - 1 +
            // 2) / 4 = 1. The 2 keeps the gain positive when the numbers are equal.
            if (d.enemies_nearer_own_base >= d.friends_nearer_own_base && d.enemies_nearer_own_base >= 1) {
                if (can_divide) wt[5] += float(d.enemies_nearer_own_base - d.friends_nearer_own_base + 2) / m;
                wt[1] = -2;
            } else if (d.friends_nearer_own_base > 2) {
                wt[1] = 2;
            }
        }
        if (const BotKnowEntry* e = v.found(BV_FIND_ENEMY)) {
            const BotSkillRow& row = bot_skill_row(skill_row_of(w));
            float range = 0;
            for (int i = 0; i < 4; ++i)
                if (const BotArmsAimRow* ar = bot_arms_aim_row(row.arms_rows, s.slot_arms_ids[i]))
                    range = ar->range_max > range ? ar->range_max : range;
            const float dist = std::sqrt(botc::dist2(e->position, s.position));
            // Uses the longest reach among the four slots: at reach 150 and distance 30 the weight
            // is 1.6, at the full reach 0, and beyond it negative.
            if (range > 0) wt[0] = (range - dist) / range * 2.0f;
        }
        wt[0] += float(d.enemies_marked);
        if (rule_has_base && !kind56) {
            if (can_divide && d.friends_at_enemy_base > d.enemies_at_enemy_base)
                wt[3] = float(d.friends_at_enemy_base - d.enemies_at_enemy_base) / m;
            if (bu.base_owner == t) {
                wt[3] += 1;
                if (d.at_enemy_base) wt[3] += 1;
                if (d.enemies_nearer_enemy_base == 0 && d.own_base_dist2 > d.enemy_base_dist2) wt[3] += 6;
            } else if (d.at_enemy_base) {
                wt[1] += 2;
            }
        }
        if (bt.base_owner == u) {
            wt[1] += 1;
            int holder = -1;
            // The scan stops at the first match from index 23 down, so of several teammates at the
            // base point one alone counts as holder and gets the bonus below.
            for (int p = 23; p >= 0 && holder < 0; --p) {
                const PlayerWork* pw = botc::player(p);
                const BotPlayerEntry* pe = botc::entry_of(p);
                if (!pw || !(pw->flags & pflag::ENTERED) || !(pw->flags2 & pflag2::IN_HITS) || pw->team != t) continue;
                if (pe->near_point == bt.base_point && pe->near_point_dist < kFar) holder = p;
            }
            if (((d.friends_nearer_enemy_base == 0 && d.own_base_dist2 < d.enemy_base_dist2) || holder == w->player) &&
                d.enemies_nearer_own_base <= d.friends_nearer_own_base)
                wt[1] += 6;
        }
        const int exhaust = v[BV_EXHAUST].value;
        if (exhaust != 0 && v[BV_REPAIR_ENABLE].value != 0) {
            const float dd = v[BV_REPAIR_ENABLE].dist;
            // Distance enters squared and cancels the bonus at 10000: exhaust 3 at distance 5000
            // gives 0.3 + 0.75 * 4 = 3.3. Farther away the term turns negative.
            wt[6] = float(exhaust) * 0.1f + (1.0f - dd * dd * 1e-8f) * 4.0f;
            if (s.weapon_charge < 1.0f) wt[6] += 1.0f - s.weapon_charge;
        }
        // The fewer friends close by, the larger the value: 6 members with 2 near give 3 / 5 * 6 =
        // 3.6. A team of one takes 6 outright, which avoids dividing by zero.
        float front = members - 1 < 1 ? 6.0f : float(members - d.friends_near_me - 1) / float(members - 1) * 6.0f;
        if (!nobase_rule || (me.near_point >= 0 && me.near_point == td.front_point)) {
            const int sign = me.near_point >= 0 ? bot_cp_side_sign(me.near_point) : 0;
            // fmin stops a ratio above 1, inside the point's radius, from raising the value; a
            // negative ratio makes the whole term drop out at the test below.
            if ((t == 0 && sign != 1) || (t == 1 && sign != -1)) front = std::fmin(front, front * s_ratio);
        }
        if (front > 0) wt[1] += front, wt[3] -= front;
        const float enemy_base_dist = std::sqrt(d.enemy_base_dist2);
        if (bu.base_radius > 0 && enemy_base_dist > 0)
            wt[3] += std::fmin(1.0f, std::fmax(0.0f, bu.base_radius / enemy_base_dist));
        else if (bu.base_radius > 0)
            wt[3] += 1.0f;
        if (v[BV_STAY_AT_ENEMY_BASE].value) wt[3] += 2, wt[1] -= 2;
        // The alarm adds 0.15 per second and reaches its cap of 3 after 20 seconds.
        wt[5] += std::fmin(3.0f, float(bt.base_alarm_ticks) / nominal_fps * 0.15f);
        // This clears what tactic 1 has gathered so far; phase 1 below can still add to it, so the
        // order counts.
        if (bt.points_held + 1 == td.point_total || (v[BV_STAY_AT_FRIEND_BASE].value && d.enemies_at_own_base > 0))
            wt[1] = 0;
        switch (d.team_phase) {
            case 1: wt[1] += 1; break;
            case 2: wt[3] += 1; break;
            case 3: wt[3] += 3; break;
            case 4: wt[5] += 1; break;
            case 5: wt[5] += 3; break;
            case 6: (d.own_base_dist2 > d.enemy_base_dist2 ? wt[3] : wt[5]) += 1; break;
            case 7: wt[2] = 1; break;
            default: break;
        }
        // The factors scale negative weights too, pushing an unwanted tactic further down.
        switch (s.robot_class) {
            case 0: wt[3] *= 1.2f, wt[0] *= 1.2f; break;
            case 1: wt[1] *= 1.1f, wt[3] *= 1.2f, wt[0] *= 1.2f; break;
            case 2: wt[0] *= 1.1f, wt[1] *= 1.3f, wt[2] *= 1.1f; break;
            case 3: wt[1] *= 1.2f, wt[2] *= 1.3f; break;
            default: break;
        }
        for (int i = 0; i < 10; ++i) wt[i] *= d.tactic_bias[i];
        // Zeroed after the bias and class factors so that nothing can bring these tactics back
        // into the comparison.
        if (kind == kBattleKindFrontLine) (bt.has_base ? wt[3] : wt[5]) = 0;
        if (kind56) wt[1] = wt[3] = wt[5] = 0;
        float best = 0;
        // Only a weight above 0 can win and a tie keeps the lower index; when none is positive the
        // previous tactic stands.
        for (int i = 0; i < 10; ++i)
            if (wt[i] > best) best = wt[i], tactic = i;
        if (quiet && s_ratio > 0 && prev == 1 && tactic != 1) tactic = 1;
    }
    // Kept because the battle kind's rules below return to this choice when they reject what the
    // base counts made of it.
    const int p0 = tactic;

    if (!kind56) {
        const uint32_t ef = me.flags;
        if ((d.team_phase == 4 && d.friends_nearer_own_base == 0) || (d.team_phase == 5 && d.friends_nearer_own_base < 3)) {
            tactic = 5;
        } else if (d.enemies_at_own_base < d.friends_at_own_base || d.enemies_at_own_base < 1) {
            if ((bu.base_owner == t && (me.near_point == bu.base_point || d.friends_nearer_enemy_base < 2)) ||
                (ef & BPE_IN_OTHER_BASE))
                tactic = 3;
            else if (bt.base_owner != t && (ef & BPE_IN_OWN_BASE) && me.near_point == bt.base_point)
                tactic = 1;
        } else if (!(ef & BPE_IN_OWN_BASE) &&
                   (d.enemies_nearer_own_base <= d.friends_nearer_own_base || d.friends_nearer_enemy_base < 2)) {
            tactic = (bt.base_owner == t || bt.base_point != me.near_point) ? 0 : 1;
        } else {
            tactic = 5;
        }
    }
    // A change starts a hold of 60 ticks, and this bot's later passes keep the previous tactic
    // until it runs out: with 25 ticks a pass it goes 60, 35, 10, 0, and the fourth pass may
    // change. The layers below still override a held tactic.
    if (d.tactic_hold > 0) {
        tactic = prev;
        d.tactic_hold = d.tactic_hold > d.elapsed ? d.tactic_hold - d.elapsed : 0;
    } else if (tactic != prev) {
        d.tactic_hold = 60;
    }
    if ((tactic == 1 || tactic == 5 || (tactic == 3 && !d.at_enemy_base)) && v[BV_DANGER].value == 0 &&
        (s.life_ratio < 0.3f || s.weapon_charge < 0.5f))
        tactic = 6;

    const BotKnowEntry* found = v.found(BV_FIND_ENEMY);
    const BotPlayerEntry* fe = found ? botc::entry_of(found->player) : nullptr;
    if (kind == kBattleKindFrontLine && !bt.has_base) {
        if (tactic == 5) tactic = p0;
        const float r = td.point_total - 1 > 0 ? float(bt.points_held) / float(td.point_total - 1) : 0.0f;
        // Squaring makes the chance grow late: with 3 of 7 points held r is 0.5 and p 0.25, plus
        // 0.05 for class 0.
        float p = r * r;
        if (s.robot_class == 0) p += 0.05f;
        if (r < 0.25f) p += 0.05f;
        if (td.time_left < 200 && !v[BV_STAY_AT_ENEMY_BASE].value) {
            bool keep = d.friends_nearer_enemy_base < 2 && (r >= 0.5f || bu.team_gauge <= 0.1f);
            if (keep) {
                if (d.friends_nearer_enemy_base == 0) keep = r >= 1.0f || td.time_left > 49;
                else keep = r >= 1.0f || (td.time_left >= 100 && r >= 1.0f) || td.time_left > 149;
            }
            if (!keep) p = 0;
        }
        if (bu.points_held > 3) p = 0;
        if (s.state == 3 && tactic != 3) {
            // The draw is made only in state 3; in other states the next branch keeps a class 0
            // bot on tactic 3, so the choice is not rolled again midway.
            if (s.robot_class == 0 && float(game_rand()) / 32767.0f < p) tactic = 3;
        } else if (prev == 3 && s.state != 3 && s.robot_class == 0) {
            tactic = 3;
        }
        // A p of 0, set by the time or enemy point tests above, overrules the draw and the kept
        // tactic alike.
        if (p <= 0) tactic = 1;
        if (bt.points_held >= td.point_total - 2 && !v[BV_STAY_AT_ENEMY_BASE].value && tactic == 3 &&
            d.enemies_nearer_enemy_base >= (s.robot_class == 0 ? 3 : 2))
            tactic = 0;
        // p exceeds 1 for class 0 when all points but one are held: r is 1 and the added 0.05
        // makes 1.05.
        if (tactic == 3 && p > 1 &&
            (d.enemies_nearer_enemy_base < 3 || (s.robot_class == 0 && d.friends_at_enemy_base > d.enemies_at_enemy_base)))
            tactic = 4;
    } else if (kind == kBattleKindFrontLine) {
        if (tactic == 3) tactic = p0;
        if (bu.points_held == td.point_total - 1) {
            tactic = 5;
        } else if (fe) {
            if ((fe->flags & BPE_FRONT7) && s.robot_class == 0) tactic = 0;
            else if ((fe->flags & BPE_FRONT6) || v[BV_EXIST_CP].value) tactic = 1;
        }
        if (s.robot_class == 0 || (bt.in_own_radius < 2 && bt.ahead_count > 1)) {
            if (s.state == 3 && ((d.enemy_long_stay && tactic != 7) || prev == 7)) tactic = 7;
            else if (bu.attackers > 0 || bt.base_alarm_ticks > 0) tactic = 5;
        }
        if (fe && d.friends_nearer_own_base < 2 && bt.points_held >= td.point_total - 1 && (fe->flags & BPE_FRONT7))
            tactic = 0;
    } else if (coop && !bt.has_base) {
        const int target = bot_coop_target_point(w->player);
        tactic = 1;
        if (target >= 0 && target == bot_coop_boss_point())
            tactic = 5;
        else if (target >= 0 && target == ctpt_get_core(u) && ((w->level != 3 && w->level != 4) || !found))
            tactic = 3;
    } else if (coop) {
        if (tactic != 5) tactic = 0;
        BotCoopEnemy ce;
        if (bot_coop_enemy(&ce)) {
            if (ce.boss && ce.presence >= 1.0f) tactic = 5;
            else if (ce.boss && !ce.raid && (ce.boss_state == 4 || ce.boss_state == 5)) tactic = 3;
            if ((td.team_flags & 1u) || ce.wave_state == 1) tactic = 1;
        }
    } else if (kind56) {
        if (tactic == 1 || tactic == 3 || tactic == 4 || tactic == 5) tactic = p0;
    }

    // A request replaces the tactic whatever the hold time says; kinds not listed leave it
    // unchanged.
    if (v[BV_REQUEST].value) {
        if (const BotRequest* rq = static_cast<const BotRequest*>(v[BV_REQUEST].entry)) {
            const uint32_t k = rq->kind;
            if ((k >= 48 && k <= 67) || (k >= 93 && k <= 112)) tactic = 1;
            else if (k == 68 || k == 69 || k == 89 || k == 91) tactic = 3;
            else if (k == 71) {
                const bool held = bot_special_hold(rq->requester);
                tactic = (v[BV_STAY_AT_ENEMY_BASE].value || held) ? 3 : 0;
            } else if (k == 75 || k == 76) tactic = 5;
        }
    }
    // Placed after the request, so in co-operative battles these cases win over it.
    if (coop) {
        if ((w->level == 3 || w->level == 4) && found && !(td.team_flags & 1u)) tactic = 0;
        const int gs = bot_coop_target_group_state(w->player);
        if (gs == 2 || gs == 3 || gs == 4) tactic = 0;
        if (w->level == 10 && tactic == 3) tactic = 0;
    }
    d.tactic = tactic;
    // The weight goes to the navi for its later routes; a bot without one still keeps its tactic.
    if (BotNavi* n = w->runner.navi) {
        float weight = 1.0f;
        if (tactic == 0 || (tactic == 1 && found)) weight = 10.0f;
        else if (tactic == 4 || tactic == 6 || (tactic == 3 && found && !v[BV_STAY_AT_ENEMY_BASE].value)) weight = 20.0f;
        n->route_weight = weight;
    }
}
