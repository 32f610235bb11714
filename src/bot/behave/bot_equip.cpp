// Field equipment use (catapults, repair pods, lifts), relocation and the respawn choice.
#include "base/log.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "core/gamerule.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/battle_report.h"

using namespace bbh;

namespace {

// The first three are bits in the context flags that remember, between calls, that the robot has
// got onto a catapult, a lift or into a pod. kAction is different: it is a button bit for the
// command.
constexpr uint32_t kLaunched = 0x200u, kHanging = 0x400u, kInPod = 0x800u, kAction = 0x20000u;

// Refuses while cmd[2] already carries the button, so the bit is not set again on top of that
// press. The result tells whether the press was really made.
bool press_once(BotAction* a, uint32_t bit) {
    if (!a || !a->cmd[0] || (a->cmd[2] && (a->cmd[2]->buttons & bit))) return false;
    a->cmd[0]->buttons |= bit;
    return true;
}
void drop_destination(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return;
    c.route_state = 0;
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
}

}  // namespace

// The equipment functions share their results: 0 when the robot is not at the equipment, 1 while
// the use goes on, 2 when it is over. The destination is dropped as soon as the robot is on, since
// the trip there has ended.
int bot_use_catapult(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    int r;
    if (!(c.flags & kLaunched)) {
        if (s.state == 13) {
            c.flags |= kLaunched;
            drop_destination(c);
            return 1;
        }
        // The robot's own catapult_id has to match the destination, so standing at a different
        // catapult does not trigger the button.
        if (s.catapult_id != c.dest_id) return 0;
        press_once(a, kAction);
        return 1;
    }
    // Once off the catapult, a robot able to hover is finished at once. Otherwise, between heights
    // 4 and 10 it keeps waiting unless its special is charging. In the remaining cases the
    // airborne bit decides: at height 12 and airborne the result is 1, after landing it is 2.
    if (s.state != 13 && bot_can_hover(c)) r = 2;
    else if (s.state != 13 && s.height > 4.0f && s.height < 10.0f) r = bot_special_charging(c) ? 2 : 1;
    else r = (s.status & BSELF_AIRBORNE) ? 1 : 2;
    // Clearing the bit on completion lets the next catapult start from the approach phase again.
    if (r == 2) c.flags &= ~kLaunched;
    if (c.flags & (BCTX_WATER | 0x400000u)) bot_boost(c, a, 0.0f, 0.3f);
    return r;
}

int bot_use_repairpod(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    // This test comes before the entry test so that leaving state 10 is reported once as 2; after
    // that the flag is clear and the function starts over.
    if (c.flags & kInPod) {
        if (s.state == 10) return 1;
        c.flags &= ~kInPod;
        return 2;
    }
    if (s.state == 10) {
        c.flags |= kInPod;
        drop_destination(c);
        return 1;
    }
    if (s.machine_id >= 0 && bot_machine_is_class0(c)) {
        // Once: a second press while the seat is on its way takes the ask back.
        if (!c.seat_asked) c.seat_asked = press_once(a, kAction);
        return 1;
    }
    return 0;
}

// Follows the same two phases as the pod, with state 12 as hanging: press until the state appears,
// then report 1 until it ends and 2 once.
int bot_use_lift(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    if (!(c.flags & kHanging)) {
        if (s.state == 12) {
            c.flags |= kHanging;
            drop_destination(c);
            return 1;
        }
        if (s.lift_id != c.dest_id) return 0;
        press_once(a, kAction);
        return 1;
    }
    if (s.state == 12) return 1;
    c.flags &= ~kHanging;
    return 2;
}

bool bot_relocation_allowed(const BotActionContext& c) {
    const int bk = battle_kind();
    if (!is_aether_battle_kind(bk)) return true;
    // Only the aether battle kinds restrict relocation: more than 30 seconds must remain and the
    // status bit must be clear. At exactly 30 seconds it is refused.
    return bot_time_left() > 30.0f && !(self_of(c).status & 0x800000u);
}

void bot_request_relocation(BotActionContext& c) {
    // An index outside 0 to 23 gives no player record; the request is then noted only in the
    // context.
    PlayerWork* w = c.player >= 0 && c.player < 24 ? get_player_work(c.player) : nullptr;
    if (w) w->flags2 |= 0x10000u;
    c.relocation_asked = 1;
    // The report measures the way from the new place: a relocated robot is freed, though its
    // spawn spot may lie near where it was held.
    if (w) brep_relocation(c.player);
}

namespace {

// The choice being made: a control point (respawn spot) and a respawn marker.
struct RespawnChoice {
    // Both at -1 means nothing is chosen yet. The rules below run in turn on the same object, and
    // a later one may overwrite or clear what an earlier one set.
    int32_t spot = -1, marker = -1;
    bool empty() const { return spot < 0 && marker < 0; }
    void clear() { spot = marker = -1; }
};

int32_t core_point(int team) {
    return ctpt_get_core(team);
}

// The team's respawn spot of the control points: its base point, -1 none.
int32_t team_respawn_spot(int team) {
    return ctpt_team_base_point(team);
}

// The friendly control point nearest to a place, -1 none.
int32_t friendly_point_near(BotActionContext& c, const float at[3], float out[3]) {
    int32_t id = -1;
    return bot_target_find_nearest(BTK_FRIEND_CP, c, at, out, &id) ? id : -1;
}

// The team's respawn marker nearest to a place within a squared bound, -1 none.
int32_t marker_near(const float at[3], int team, float bound2) {
    int32_t key = -1;
    float bound = bound2;
    bot_nearest_marker(at, &key, team, &bound);
    return key;
}

// The defence rule: the nearest aware enemy to the base, unless a friend stands nearer.
void defence_choice(BotActionContext& c, const float base[3], RespawnChoice& ch) {
    int ne = 0, nf = 0;
    const BotKnowEntry* enemies = list_of(c, BV_FIND_ENEMY_ALL, &ne);
    const BotKnowEntry* friends = list_of(c, BV_FIND_FRIEND_ALL, &nf);
    const BotKnowEntry* near = nullptr;
    float d = BOT_FLT_MAX;
    for (int i = 0; i < ne; ++i) {
        const float e = d2(enemies[i].position, base);
        // Only entries with a value above 0.5 are considered. Afterwards d holds the squared
        // distance from the base to the nearest of them.
        if (enemies[i].value > 0.5f && e < d) d = e, near = &enemies[i];
    }
    if (!near) return;
    // One friend closer to the base than that enemy is enough to leave the choice unchanged.
    for (int i = 0; i < nf; ++i)
        if (d2(friends[i].position, base) < d) return;
    const int team = self_of(c).team;
    float p[3];
    const int32_t point = friendly_point_near(c, near->position, p);
    if (point >= 0) {
        ch.spot = point;
        // The bound is the point's own squared distance to the enemy, so a marker is accepted only
        // when it lies nearer to the enemy than the point does.
        ch.marker = marker_near(near->position, team, d2(p, near->position));
    }
    // Falls back to the core when no friendly point exists or the enemy is already closer to the
    // base than the point is. With squared distances of 400 for the enemy and 900 for the point,
    // the core wins.
    if (point < 0 || d < d2(p, base)) ch.spot = core_point(team), ch.marker = -1;
}

// The battle-kind rules.
void battle_kind_choice(BotActionContext& c, RespawnChoice& ch) {
    const BotSelfState& s = self_of(c);
    const int team = s.team, bk = battle_kind();
    const BotTeamBlock* tb = bot_team_block(team == 1 ? 1 : 0);
    const BotTeamData& td = bot_team_data();
    const int F = td.front_point;
    // The neighbour of the front point on the team's own side: with the front at 3, team 0 looks
    // at 2 and team 1 at 4. It can fall outside the list, so its use depends on the checks further
    // down.
    const int side = team == 0 ? F - 1 : F + 1;
    if (bk == 2 && F >= 0) {
        int cand = -1;
        if (!tb || !tb->has_base) {
            cand = side;
            float p[3];
            if (cp_position(cand, p)) ch.marker = marker_near(p, team, BOT_FLT_MAX);
        } else {
            int n = 0, nf = 0;
            const BotKnowEntry* friends = list_of(c, BV_FIND_FRIEND_ALL, &nf);
            for (int i = 0; i < nf; ++i) {
                const int p = friends[i].player;
                if (p >= 0 && p < 24 && td.player[p].near_point == F) ++n;
            }
            const int members = c.team_humans + c.team_bots;
            // The fewer friends near the front, the more likely a class 1 robot is to take the
            // side point. With 10 members and 3 friends there, the chance is (1 - 4/10) * 0.5 =
            // 0.3.
            const float k = members > 0 ? (1.0f - float(n + 1) / float(members)) * 0.5f : 0.0f;
            if (s.robot_class == 1 && rand_fraction() < k) cand = side;
            else cand = cp_team(F) == team ? F : side;
        }
        // A point the team does not hold is discarded, but a marker found above stays in the
        // choice.
        if (cand >= 0 && cp_team(cand) == team) ch.spot = cand;
    } else if ((coop() || bk == 3) && (td.team_flags & 1u) && tb && tb->has_base && F >= 0) {
        if (cp_team(F) == team) {
            ch.spot = F;
        } else {
            int up = -1, down = -1;
            // When the front is not held, the search goes outward by index for the first held
            // point in each direction. If both exist, the one closer to the front by distance
            // wins, and a tie goes to the higher index.
            for (int j = F + 1; j < cp_count() && up < 0; ++j)
                if (cp_team(j) == team) up = j;
            for (int j = F - 1; j >= 0 && down < 0; --j)
                if (cp_team(j) == team) down = j;
            float fp[3], a[3], b[3];
            if (up >= 0 && down >= 0 && cp_position(F, fp) && cp_position(up, a) && cp_position(down, b))
                ch.spot = d2(a, fp) <= d2(b, fp) ? up : down;
            else if (up >= 0 || down >= 0)
                ch.spot = up >= 0 ? up : down;
        }
    } else if (bk == 5 || bk == 6) {
        // The field objects that serve as respawn points: a drawn one, and the nearest point to
        // it that is closed for capture.
        const int n = bot_respawn_object_count();
        float at[3];
        if (n > 0 && bot_respawn_object(rand_pick(n), at)) {
            float best = BOT_FLT_MAX;
            for (int j = 0; j < cp_count(); ++j) {
                float p[3];
                // Open points are skipped, so the choice stays as it was when no closed point has
                // a position.
                if (ctpt_point_is_open(j) || !cp_position(j, p)) continue;
                if (d2(p, at) < best) best = d2(p, at), ch.spot = j;
            }
        } else if (bk == 5) {
            ch.spot = bot_random_cp(7u, -1);
        } else {
            const int phase = var_value(c, BV_TS_PHASE);
            float p[3];
            int32_t gate = -1;
            float gp[3];
            if (phase == 0) ch.spot = friendly_point_near(c, s.position, p);
            else if (phase == 2 && bot_target_find_nearest(BTK_GATE, c, s.position, gp, &gate))
                ch.spot = friendly_point_near(c, gp, p);
            // Reached in phases that set no rule, or when the lookup found nothing: any accepted
            // point of the own team is drawn.
            if (ch.spot < 0) ch.spot = bot_random_cp(team == 0 ? 1u : 2u, -1);
        }
    }
}

}  // namespace

// Builds the choice in layers: defence, battle kind, general rule, fallback, then resupply. Later
// layers override earlier ones, so their order is part of the behaviour. Returns 1 when a spot or
// marker is stored and 0 otherwise.
int bot_select_respawn_point(BotActionContext& c) {
    BotWork* w = work_of(c);
    if (!w) return 0;
    // A stored choice is kept, so repeated calls do not draw again. bot_down_step clears it once
    // the robot is no longer down.
    if (w->respawn_spot >= 0 || w->respawn_marker >= 0) return 1;
    // (The respawn preparation the choice would run first for a robot not yet down returns
    // nothing the choice uses.)
    const BotSelfState& s = self_of(c);
    const int team = s.team;
    RespawnChoice ch;
    // The enemy core (the robot's own place when no core is known) and the own base.
    float H[3];
    int32_t core_id = -1;
    if (!bot_target_find_nearest(BTK_ENEMY_CORE, c, s.position, H, &core_id)) copy3(H, s.position);
    const BotTeamBlock* tb = bot_team_block(team == 1 ? 1 : 0);
    float B[3];
    if (tb && tb->base_point >= 0 && cp_position(tb->base_point, B)) defence_choice(c, B, ch);
    battle_kind_choice(c, ch);
    // The general rule.
    const bool defend = var_value(c, BV_DEFENCE_BASE) != 0 || c.tactic == 5 || c.tactic == 7;
    const bool attack = var_value(c, BV_ATTACK_BASE) != 0 || c.tactic == 3 || c.tactic == 4;
    // Defence wins when both defence and attack apply. Otherwise, phase 5 sends the robot to the
    // core in 80 percent of draws, and a base owned by the other team does so in half of them. An
    // attacker missed by both has its choice cleared, so that the fallback can place it near the
    // enemy core.
    if (!defend) {
        const int other = team == 0 ? 1 : 0;
        if (bot_team_phase(team) == 5 && rand_fraction() < 0.8f) ch.spot = core_point(team), ch.marker = -1;
        else if (tb && tb->base_owner == other && rand_fraction() < 0.5f) ch.spot = core_point(team), ch.marker = -1;
        else if (attack) ch.clear();
    } else {
        ch.spot = team_respawn_spot(team);
        ch.marker = -1;
    }
    if (ch.empty()) {
        // An attacker always goes near H; others do so in about 80 percent of draws and otherwise
        // take a random own point. A marker is looked for only when no friendly point is found.
        if (rand_fraction() > 0.2f || attack) {
            float p[3];
            ch.spot = friendly_point_near(c, H, p);
            if (ch.spot < 0) ch.marker = marker_near(H, team, BOT_FLT_MAX);
        } else {
            ch.spot = bot_random_cp(team == 0 ? 1u : team == 1 ? 2u : 0u, -1);
        }
        if (ch.empty()) ch.spot = core_point(team);
    }
    // Resupply comes last and so replaces whatever was chosen: the point of the nearest friendly
    // repair pod, or the core when there is no such pod or it has no point.
    if (var_value(c, BV_RESUPPLY_ENABLE)) {
        float p[3];
        int32_t pod = -1;
        const int32_t at = bot_target_find_nearest(BTK_REPAIRPOD_FRIEND, c, s.position, p, &pod) ? bot_pod_point(pod) : -1;
        ch.spot = at >= 0 ? at : core_point(team);
        ch.marker = -1;
    }
    w->respawn_spot = ch.spot;
    w->respawn_marker = ch.marker;
    return ch.empty() ? 0 : 1;
}

void bot_down_step(BotWork* w, int32_t limit) {
    if (!w) return;
    const BotSelfState& s = w->self;
    // States 3 and 4 are the ones treated as down. Leaving them resets the counter, the log mark
    // and the stored choice, so the next time down begins with a new selection.
    if (s.state != 3 && s.state != 4) {
        w->down_ticks = 0;
        w->down_logged = 0;
        w->respawn_spot = w->respawn_marker = -1;
        return;
    }
    // Adds at least one tick per call, so the count still grows when no elapsed time is recorded.
    w->down_ticks += w->d.elapsed > 0 ? w->d.elapsed : 1;
    // Tried again on each step for as long as neither a spot nor a marker is stored.
    if (w->respawn_spot < 0 && w->respawn_marker < 0) bot_select_respawn_point(w->runner.ctx);
    // down_logged limits the message to one for each time down.
    if (w->down_ticks > limit && !w->down_logged) {
        w->down_logged = 1;
        log_print(4, "bot %d: down for %d ticks with no respawn point (at %.1f, %.1f, %.1f)\n", int(w->player),
                  int(w->down_ticks), double(s.position[0]), double(s.position[1]), double(s.position[2]));
    }
}
