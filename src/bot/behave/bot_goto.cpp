// The default behaviours: goto with its destination legs, control point, front line, the
// default attack, escape along the danger vector and running away.
#include "base/log.h"
#include "base/log_levels.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_points.h"
#include "bot/bot_team.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "player/player.h"

using namespace bbh;

namespace {

// A navigation object with zero cells counts as no navigation. bot_goto then returns 1, which its
// callers read as arrival, and bot_attack_default falls back to strafing for a target beyond its
// range.
bool has_navi(const BotActionContext& c) { return c.navi && c.navi->cell_count > 0; }

// Route, destination and steering flags go together with route_state, so the next
// bot_set_destination doesn't inherit a half-finished route. dest_kind and dest_id keep their old
// values, so test BCTX_DEST before trusting them.
void drop_destination(BotActionContext& c) {
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
    c.route_state = 0;
}

// ready_to_move swaps to slot 0 when one of these kinds is held. bot_attack_line_special tests the
// same five kinds before it aims, so a change here probably belongs there too.
bool held_arms_block_moving(const BotSelfState& s) {
    const int k = s.arms_kind;
    return k == 28 || k == 23 || k == 41 || k == 55 || k == 80;
}

// A team number other than 1 reads block 0, and a null block counts as having no base.
bool own_team_has_base(const BotActionContext& c) {
    const BotTeamBlock* tb = bot_team_block(team_of(c) == 1 ? 1 : 0);
    return tb && tb->has_base;
}

// A goal too far to walk is left to the relocation (true: asked for it).
bool relocate_for(BotActionContext& c, int kind, int32_t id) {
    const BotSelfState& s = self_of(c);
    const bool base = own_team_has_base(c);
    // The limit is 900 ticks: a front point goal in a co-operative battle without an own base goes
    // to the relocation after the robot has been stuck for longer than that.
    const bool far = coop() && !base && kind == BTK_FRONT_POINT && c.stuck_ticks_xz > 15 * 60;
    bool inside = false;
    // With id -1 no particular point is named, so the area test is skipped and such a goal is left
    // to walking.
    if ((kind == BTK_CP || kind == BTK_FRIEND_CP) && id >= 0) {
        inside = bot_cp_in_area(int(id), s.position);
    }
    // Four cases go on from here: stuck short of the front, already inside the area of the named
    // point, the own core, and a friendly repair pod. For the rest the function stops before it
    // looks up a position.
    if (!(far || inside || kind == BTK_FRIEND_CORE || kind == BTK_REPAIRPOD_FRIEND)) return false;
    if (c.tactic == 7 || !bot_relocation_allowed(c)) return false;
    const int bk = battle_kind();
    if (is_aether_battle_kind(bk)) return false;   // no limit
    float goal[3];
    bool found = false;
    if (kind == BTK_FRIEND_CORE) {
        found = core_position(s.team, goal);
    } else if (kind == BTK_REPAIRPOD_FRIEND) {
        int32_t pod = -1;
        // With no pod to be found, the own core's position stands in as the goal. The pod id is
        // not used further, since the position is enough for the distance test.
        found = bot_target_find_nearest(BTK_REPAIRPOD_FRIEND, c, s.position, goal, &pod) || core_position(s.team, goal);
    } else {
        found = bot_target_position(kind, c, id, goal);
    }
    if (!found) return false;
    // The limits are squared distances: 250, 200 and 170 units. A goal 180 units off (32400)
    // passes the usual 28900 and is relocated, but in a front line battle with a base it stays
    // under 40000 and is walked.
    const float limit = far ? 62500.0f : (bk == kBattleKindFrontLine && base) ? 40000.0f : 28900.0f;
    // Written as a negated "greater than", so a distance that is not a number also returns false
    // and no relocation is requested.
    if (!(d2(goal, s.position) > limit)) return false;
    bot_request_relocation(c);
    return true;
}

// Before moving: the arms to move with, out of the aim mode, the special put away when it
// is of no use on the way.
void ready_to_move(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    bot_stand(c, a);
    if (held_arms_block_moving(s)) bot_change_arms(c, 0);
    // The 0x400 button goes into cmd[1] only when it is absent from cmd[3], so consecutive calls
    // give separate presses and not one long hold. The same pattern is used for cmd[0] against
    // cmd[2], the last command.
    if ((s.arms_kind == 5 || s.arms_kind == 6) && (s.status & 0x800u) && a && a->cmd[1] &&
        !(a->cmd[3] && (a->cmd[3]->buttons & 0x400u)))
        a->cmd[1]->buttons |= 0x400u;
    // Past this point the special is out, and asking bot_change_arms for slot 3 puts it away.
    // Without this return the same call would bring it out.
    if (!bot_special_active(c)) return;
    int count = 0, enemies = 0;
    const BotKnowEntry* e = list_of(c, BV_FIND_ENEMY_ALL, &count);
    // An entry adds one when both of its values are above zero, so a listed enemy with either at
    // zero doesn't keep the special out.
    for (int i = 0; i < count; ++i) enemies += e[i].value > 0 && e[i].value2 > 0;
    const int k = bot_special_arms_kind(s);
    // The repair special is put away once the robot is mended up to the level asked for.
    const bool mended = bot_slot3_special(c) && s.life_ratio >= c.repair_level && c.repair_pause < 1;
    // Kind 30 goes away without a condition, kinds 39 and 29 once no enemy was counted above, and
    // kind 32 as soon as repair_pause is below 1.
    if (k == 30 || ((k == 39 || k == 29) && enemies == 0) || (k == 32 && c.repair_pause < 1) || mended)
        bot_change_arms(c, 3);
}

// The enemy of "FIND_ENEMY" when it stands within 45 degrees of the way to the destination.
bool threat_on_the_way(BotActionContext& c) {
    const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
    if (!e || !var_value(c, BV_FIND_ENEMY) || !(e->value > 0.5f) || !player_targetable(e->player)) return false;
    if (is_player_down(e->player)) return false;
    const BotSelfState& s = self_of(c);
    float to_enemy[3], to_dest[3];
    sub3(to_enemy, e->position, s.position);
    // dest_pos must belong to the current destination, which is why bot_goto calls this after
    // bot_goto_legs has had its turn.
    sub3(to_dest, c.dest_pos, s.position);
    // Without a usable direction, as when the robot stands exactly on the enemy or on the
    // destination, there is no angle to compare and the enemy is not treated as a threat.
    if (!norm3(to_enemy) || !norm3(to_dest)) return false;
    // The dot product of two unit vectors is the cosine of their angle. An enemy 30 degrees off
    // the way gives 0.87 and counts, one 60 degrees off gives 0.5 and does not. The vectors are
    // three-dimensional, so a difference in height widens the angle as well.
    return dot3(to_enemy, to_dest) >= 0.7071068f;
}

// Co-operative battles: a bot whose robot has an enemy of the other category locked is
// taken out of its walk by the relocation (unless it is on its way to the core, the front
// or a piece of equipment).
bool coop_lock_relocation(BotActionContext& c) {
    if (!coop() || !own_team_has_base(c) || c.player < 0 || c.player >= 24) return false;
    if (!(bot_team_data().player[c.player].flags & BPE_LOCK_ENEMY)) return false;
    // bot_goto calls this before it sets a destination of its own, so the kind read here is the
    // one left by earlier steps and not the kind just asked for.
    const int k = c.dest_kind;
    if (k == BTK_ENEMY_CORE || k == BTK_FRONT_POINT || k == BTK_CATAPULT || k == BTK_STAGE_UNIT || k == BTK_LIFT) return false;
    if (!bot_relocation_allowed(c)) return false;
    bot_request_relocation(c);
    return true;
}

// A target nearly down is finished with the best-scoring usable slot; 0 or -1: the main arms.
int finishing_slot(BotActionContext& c) {
    // Above 15 percent of its vitality the target is not worth a special choice, and -1 sends
    // bot_goto to the main arms.
    if (!(bot_target_vital(c.target_kind, c.target_id) < 0.15f)) return -1;
    const BotSelfState& s = self_of(c);
    int best = -1;
    float best_score = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const int w = s.slot_arms_kinds[k];
        if (w == 17 || w == 73 || w == 92 || bot_slot_status_flag(c, k) || !bot_slot_attacks(c, k)) continue;
        const float score = bot_arms_score(c, k);
        // The comparison is strict and starts from 0, so a slot scoring 0 or less is not taken and
        // a tie stays with the lower slot. Scores 0.4, 0.9, 0.9, 0.2 give slot 1.
        if (score > best_score) best_score = score, best = k;
    }
    return best;
}

// Drops a target that is no longer valid or has gone stale, then asks for a new one of the given
// kind. The search may fail and nothing is returned, so callers have to test BCTX_TARGET
// afterwards.
void keep_target(BotActionContext& c, int kind) {
    if ((c.flags & BCTX_TARGET) && (!bot_target_is_valid(c.target_kind, c, c.target_id) || bot_enemy_target_stale(c)))
        c.flags &= ~BCTX_TARGET;
    if (!(c.flags & BCTX_TARGET)) bot_set_attack_target(kind, c, -1);
}

}  // namespace

// Returns 0 while under way, 1 on arrival at the kind asked for, 2 when the walk is lost or out of
// time, and -1 when leaving gas used the step. The checks at the top run first because each of
// them may take over the whole step; aiming and moving come after bot_goto_legs has settled the
// destination.
int bot_goto(BotActionContext& c, BotAction* a, int kind, int32_t id) {
    const BotSelfState& s = self_of(c);
    if (bot_route_step(c, a)) return 0;   // crossing to another platform
    if (coop_lock_relocation(c)) return 0;
    if (relocate_for(c, kind, id)) return 0;
    if (bot_leave_gas(c, a)) return -1;   // the way out of a gas cloud takes the step
    if (!has_navi(c)) return 1;
    c.navi->flags |= 0x1u;
    // The kind may be replaced just below by a detour. The original is kept so that reaching the
    // detour isn't reported as reaching the goal.
    const int asked = kind;
    {
        // A profit field object close by, or the way out of a danger, goes first.
        int k = 0;
        int32_t i = -1;
        // Both checks write the same pair, and the escape runs second, so the way out of a danger
        // wins over an object close by.
        if (bot_profit_object_near(c, &k, &i)) kind = k, id = i;
        if (bot_escape_choice(c, &k, &i)) kind = k, id = i;
    }
    ready_to_move(c, a);
    const int r = bot_goto_legs(c, kind, id, 3, a);
    // Codes 2 and 3 of bot_goto_legs both become "lost" here. bot_attack_close and
    // bot_attack_danger tell the two apart.
    if (r == 2 || r == 3) return 2;
    if (r == 0 || c.route_state == 2) return 0;
    if (!bot_check_arrival_timer(c)) return 2;
    // The button is pressed afresh when the last command did not hold it, and the walk goes on in
    // the same step. In state 18 the step ends instead, without any push or aim.
    if (coop() && own_team_has_base(c) && (c.dest_kind == BTK_ENEMY_CORE || c.dest_kind == BTK_FRONT_POINT) &&
        (c.tactic == 3 || c.tactic == 4) && (s.status & 0x400000u)) {
        if (s.state == 18) return 0;
        if (a && a->cmd[0] && !(a->cmd[2] && (a->cmd[2]->buttons & 0x20000u))) a->cmd[0]->buttons |= 0x20000u;
    }
    // Arrival counts when the kind reached is the kind asked for. On a walk to a friendly point
    // with a detour to a profit object, reaching the object leaves dest_kind different from asked,
    // and the code carries on below.
    if (bot_check_arrival(c) && c.dest_kind == asked) return 1;
    const bool threat = threat_on_the_way(c);
    if (bot_lift_step(c, a)) return 0;
    if (threat) {
        keep_target(c, BTK_ENEMY);
        if (c.flags & BCTX_TARGET) {
            bot_aim_target(c, a);
            const int finish = finishing_slot(c);
            // Slots 1 to 3 are finishing slots; 0 and -1 both fall to the main arms in the other
            // branch. In both cases the trigger is left alone until bot_change_arms returns 1 for
            // the slot.
            if (finish > 0) {
                if (bot_change_arms(c, finish) == 1) bot_shoot_default(c, a);
            } else if (bot_change_arms(c, 0) == 1) {
                bot_shoot_default(c, a);
            }
        }
    } else {
        bot_aim_destination(c, a);
    }
    bot_push_to_destination(c, a);
    // count adds up the ticks for which bot_jump_hurdle returns false, and a true return sets it
    // back to 0. With a frame_inc of 1, the 180th such call in a row returns 2.
    if (!bot_jump_hurdle(a, c)) {
        c.count += int32_t(c.frame_inc);
        if (c.count > 179) return 2;
    } else {
        c.count = 0;
    }
    bot_special_glide(c, a, 10.0f, 20.0f);
    bot_hover(c, a, 10.0f, 20.0f, false);
    // The distance is squared, so boosting stops within 10 units of the destination. A profit
    // field object is the exception and is boosted at right up to the end.
    if ((c.flags & BCTX_DEST) && (bot_dest_dist2(c) > 100.0f || c.dest_kind == BTK_PROFIT_FIELD_OBJECT))
        bot_boost(c, a, 0.3f, 0.95f);
    return 0;
}

// Returns 2 when the walk is lost or the point needs no capture, 0 on the way, and on arrival a
// positive head count: friends in the area less living enemies there.
int bot_goto_cp(BotActionContext& c, BotAction* a) {
    const int r = bot_goto(c, a, BTK_ENEMY_CP, -1);
    if (r == 2) return 2;
    // While an intermediate leg such as a catapult is the current destination, dest_id names that
    // leg, so the control point has to be read from the stack.
    const int point = c.dest_stack_count > 0 ? c.dest_stack[1][1] : c.dest_id;
    if (bot_target_is_friend(BTK_ENEMY_CP, point, c.player)) return 2;
    float p[3];
    // BOT_FLT_MAX is the answer for a point without an area; there is nothing to stand in, so the
    // walk is given up.
    if (bot_cp_area_nearest_point(self_of(c).position, p, point) >= BOT_FLT_MAX) return 2;
    int n = 0, count = 0;
    const BotKnowEntry* f = list_of(c, BV_FIND_FRIEND_ALL, &count);
    for (int i = 0; i < count; ++i) n += bot_cp_in_area(point, f[i].position) ? 1 : 0;
    const BotKnowEntry* e = list_of(c, BV_FIND_ENEMY_ALL, &count);
    for (int i = 0; i < count; ++i)
        if (e[i].life > 0 && bot_cp_in_area(point, e[i].position)) --n;
    // The count is raised to at least 1 so that an arrival can't be mistaken for "on the way".
    // Three friends against one enemy give 2; one friend against two enemies gives -1, returned as
    // 1.
    return r == 1 ? (n > 0 ? n : 1) : 0;
}

int bot_goto_frontline(BotActionContext& c, BotAction* a) {
    const BotTeamData& td = bot_team_data();
    const int F = td.front_point;
    // A negative front_point means there is no front at present, and the bot falls back to its own
    // core.
    if (F < 0) return bot_goto(c, a, BTK_FRIEND_CORE, -1);
    if (c.player >= 0 && c.player < 24) {
        const BotPlayerEntry& e = td.player[c.player];
        // Inside the front point the bot stops walking and keeps watch. A danger field there
        // cancels this, so bot_goto runs and its escape choice can lead the bot out.
        if (e.near_point == F && (e.flags & BPE_IN_NEAR_POINT) && !bot_in_danger_field(c)) {
            bot_watch_player(c, a, 60, 120, 2);
            return 0;
        }
    }
    return bot_goto(c, a, BTK_FRIEND_CP, F);
}

// Returns 0 while the fight goes on and 1 when no slot is usable or no target can be had;
// bot_attack and bot_attack_close pass on codes of their own. The slot is settled first, then the
// style of fighting, then aim, shot and movement, because each later choice depends on the slot.
int bot_attack_default(BotActionContext& c, BotAction* a, int slot, int crouch, int kind) {
    const BotSelfState& me = self_of(c);
    if (slot < 0 || slot > 3) slot = 0;
    // An unusable slot gives way to the first usable one.
    auto usable = [&](int k) {
        if (bot_slot_status_flag(c, k)) return false;
        // In a co-operative battle without an own base the second test is skipped, and the slot's
        // status flag alone decides.
        if (coop() && !own_team_has_base(c)) return true;
        return !bot_slot_unusable(me.team, c.player, k);
    };
    if (!usable(slot)) {
        int first = -1;
        for (int k = 0; k < 4 && first < 0; ++k)
            if (usable(k)) first = k;
        if (first < 0) return 1;
        slot = first;
    }
    bot_coop_self_repair(c);
    // Kinds 39 and 29 are brought out against a danger. ready_to_move puts the same two away again
    // once no enemy is counted. The active test matters, as the call would otherwise put the
    // special back.
    if (var_value(c, BV_DANGER) && (bot_special_arms_kind(me) == 39 || bot_special_arms_kind(me) == 29) && !bot_special_active(c))
        bot_change_arms(c, 3);
    if (me.state == 12 && (c.flags & (BCTX_WATER | BCTX_GROUND2))) return 0;
    // Inside a danger field close-combat arms give way to the main slot.
    if (slot != 0 && bot_in_danger_field(c)) {
        const BotArmsFacts f = bot_world_arms(me.slot_arms_ids[slot]);
        if (f.range_kind == 0 || me.slot_arms_kinds[slot] == 44) slot = 0;
    }
    // Fighting from a position: the tactic or an escort request asks for it with ranged arms.
    const BotArmsFacts facts = bot_world_arms(me.slot_arms_ids[slot]);
    const bool ranged = facts.range_kind != 0 && me.slot_arms_kinds[slot] != 44;
    const BotRequest* rq = var_value(c, BV_REQUEST) ? static_cast<const BotRequest*>(var_entry(c, BV_REQUEST)) : nullptr;
    const bool escort = rq && (rq->kind == 32 || rq->kind == 38 || rq->kind == 71 || rq->kind == 78);
    const auto* fe = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
    const bool near_base = var_value(c, BV_FIND_ENEMY) && fe && (fe->mark & BOT_MARK_NEAR_BASE);
    const int t = c.tactic;
    bool forced = false;
    // An enemy near the base lifts the rule. So does staying at the own base with tactic 5, or,
    // with tactic 1, already staying at the point that is the current destination.
    if ((t == 3 || t == 4 || t == 1 || t == 5 || escort) && !near_base && ranged &&
        !(t == 5 && var_value(c, BV_STAY_AT_FRIEND_BASE)) &&
        !(t == 1 && c.view && c.view->var[BV_STAY_AT_CP].value && c.view->var[BV_STAY_AT_CP].arg == c.dest_id))
        forced = true;
    // In co-operative battles tactic 1 forces it for ranged arms even where the exceptions above
    // had lifted it.
    if (coop() && t == 1 && ranged) forced = true;
    if (is_aether_battle_kind(battle_kind()) && var_value(c, BV_FIND_EMITTER_SPRINKLER)) forced = true;
    if (bot_in_danger_field(c) || bot_danger_vector(c) || forced) return bot_attack(c, a, slot, crouch, kind);
    // Close combat starts when the chosen slot is already in the hand. If it is chosen but not yet
    // held, the code below asks for the change first and a later call gets here.
    if (me.arms_slot == slot && (bot_world_arms(me.arms_id).range_kind == 0 || me.arms_kind == 44))
        return bot_attack_close(a, c, false);
    keep_target(c, kind);
    if (!(c.flags & BCTX_TARGET)) return 1;
    // With technique bit 0x2 the bot waits out the change and does nothing else in that step.
    // Without it, aiming and moving go on while the arms are being swapped.
    if (bot_change_arms(c, slot < 0 || slot > 3 ? 0 : slot) == 0 && (bot_skill_row(c.skill_row).techniques & 0x2u)) return 0;
    bot_aim_target(c, a);
    // Stays 0 while another slot is still in the hand. 0 is not a refused shot, so the bot may
    // already crouch during the change.
    int shot = 0;
    if (self_of(c).arms_slot == slot) shot = bot_shoot_default(c, a);
    if (crouch == 1 && shot >= 0 && !(c.flags & BCTX_AIMED) && !var_value(c, BV_DAMAGED)) bot_crouch(c, a);
    else bot_stand(c, a);
    // In pose 1 the bot stays where it is: everything below this line is movement.
    if (c.pose == 1) return 0;
    // Keep the held arms' best range: close in beyond it, circle inside it, back off when too near.
    const BotArmsAimRow* ar = bot_arms_aim_row(bot_skill_row(c.skill_row).arms_rows, self_of(c).arms_id);
    // Without a row for the arms the band is 20 to 100. A target at 120 is then walked to, one at
    // 60 is approached by strafing, and one at 15 is backed away from.
    const float lo = ar ? ar->range_min : 20.0f, hi = ar ? ar->range_max : 100.0f;
    if (c.target_dist > hi && has_navi(c)) {
        // The destination has to be this very target at its present place. One left over from
        // another behaviour, or one whose goal has moved, is dropped and set again before the
        // push.
        if (!(c.flags & BCTX_DEST) || c.dest_kind != c.target_kind || c.dest_id != c.target_id || bot_dest_moved(c)) {
            drop_destination(c);
            bot_destination_to_attack_target(c);
        }
        if (c.flags & BCTX_DEST) {
            bot_check_arrival(c);
            bot_push_to_destination(c, a);
            bot_jump_hurdle(a, c);
            bot_boost(c, a, 0.3f, 0.95f);
        }
        return 0;
    }
    if (c.target_dist < lo) bot_strafe_leave(c, a);
    else bot_strafe_approach(c, a);
    if (c.flags & BCTX_AIMED) bot_dodge(c, a, false);
    return 0;
}

// Finds a place to run to along the danger vector and writes kind and id just when it returns
// true. The nearest control point ahead comes first; the cores and the navigation cell are tried
// when no point qualifies.
bool bot_escape_choice(BotActionContext& c, int* kind, int32_t* id) {
    if (!bot_danger_vector(c)) return false;
    const BotSelfState& s = self_of(c);
    float e[3];
    copy3(e, c.escape_vec);
    norm3(e);
    // escape_vec is used twice: at full length to give the far point F from which the later
    // searches start, and as the unit vector e for the direction test. From (10, 0, 0) with a
    // vector of (0, 0, 20), F is (10, 0, 20).
    const float F[3] = {s.position[0] + c.escape_vec[0], s.position[1] + c.escape_vec[1], s.position[2] + c.escape_vec[2]};
    auto ahead = [&](const float p[3]) {
        float u[3];
        sub3(u, p, s.position);
        // "Ahead" is the half-space within 90 degrees of the escape direction. A place so close
        // that it gives no direction counts as ahead, since it means no step back into the danger.
        return !norm3(u) || dot3(u, e) >= 0;
    };
    int best = -1;
    float bd = BOT_FLT_MAX;
    for (int j = 0; j < cp_count(); ++j) {
        float p[3];
        const float d = bot_cp_area_nearest_point(s.position, p, j);
        if (d < BOT_FLT_MAX && ahead(p) && d < bd) bd = d, best = j;
    }
    if (best >= 0) {
        *kind = BTK_CP, *id = best;
        return true;
    }
    // The order is a ranking and not a distance test: the first kind that is found and lies ahead
    // wins, even if a later one would be nearer.
    for (int k : {int(BTK_FRIEND_CORE), int(BTK_ENEMY_CORE), int(BTK_CONTAINING_NAVI_CELL)}) {
        float p[3];
        int32_t found = -1;
        if (bot_target_find_nearest(k, c, F, p, &found) && ahead(p)) {
            *kind = k, *id = found;
            return true;
        }
    }
    return false;
}

bool bot_escape(BotActionContext& c, BotAction* a) {
    int kind = 0;
    int32_t id = -1;
    if (!bot_escape_choice(c, &kind, &id)) return false;
    // The old destination goes before the new one is set, so a false from the next line leaves the
    // bot without a destination.
    drop_destination(c);
    if (!bot_set_destination(kind, c, id)) return false;
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    bot_boost(c, a, 0.0f, 0.3f);
    return true;
}

namespace {

// The navigation weight of the cell holding a point (0 without a cell).
float cell_weight_at(BotActionContext& c, const float p[3], int32_t* cell_out = nullptr) {
    int32_t cell = -1;
    // A point off the mesh gives 0, the same as a cell of weight 0. A caller that must tell them
    // apart passes cell_out and checks for -1, as bot_runaway does for a catapult's landing.
    if (!c.navi || !c.navi->locate(p, 0, &cell) || cell < 0) {
        if (cell_out) *cell_out = -1;
        return 0.0f;
    }
    if (cell_out) *cell_out = cell;
    return fin(c.navi->get_cell_weight(cell));
}

bool threatening(const BotKnowEntry& e) { return e.valid > 0 && e.life > 0 && (e.mark & BOT_MARK_THREAT); }

}  // namespace

// Runs from place to place according to c.mode: 0 looks for cover, 1 uses the catapult's landing
// cell, 2 to 5 are the places in kGoal. It returns 2 when a walk to a chosen place is lost, and
// otherwise 0, so arrival never ends it.
int bot_runaway(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    // A catapult at hand whose landing is safe ground.
    int32_t landing_cell = -1;
    {
        float cp[3];
        int32_t cat = -1;
        BotUnitInfo u;
        if (bot_target_find_nearest(BTK_CATAPULT, c, s.position, cp, &cat) && cat >= 0 && bot_world_unit(cat, &u)) {
            int32_t cell = -1;
            // A weight of 0 or less marks the landing as acceptable. The cell test is needed as
            // well, because a landing off the mesh also reads as 0.
            if (cell_weight_at(c, u.landing, &cell) <= 0.0f && cell >= 0) {
                const float dd = d2(cp, s.position);
                // Squared distances: within 10 units the bot heads for the landing cell itself,
                // and under 30 units it first goes to the catapult. Farther away the mode stays as
                // it was.
                if (dd <= 100.0f) c.mode = 1, landing_cell = cell;
                else if (dd < 900.0f) c.mode = 2;
            }
        }
    }
    // Indexed by mode. kPlaces further down writes modes 2 to 5 into c.mode, so its pairs have to
    // match the entries here.
    static const int kGoal[6] = {BTK_NAVI_CELL, BTK_CONTAINING_NAVI_CELL, BTK_CATAPULT, BTK_REPAIRPOD_FRIEND,
                                 BTK_FRIEND_CP, BTK_EMITTER_CRYSTAL};
    const int mode = c.mode >= 0 && c.mode <= 5 ? c.mode : 0;
    const int r = bot_goto(c, a, kGoal[mode], mode == 1 ? landing_cell : -1);
    bool search = false;
    if (r == 2) {
        // A lost walk to a chosen place ends the behaviour, whereas a lost search for cover in
        // mode 0 just starts over.
        if (mode != 0) return 2;
        search = true;
        drop_destination(c);   // lost: look for cover again
    } else if (r == 1) {
        // Reaching a chosen place switches to looking for cover from the next call on. Reaching
        // cover starts a new search at once, with the old destination dropped.
        if (mode != 0) c.mode = 0;
        else search = true, drop_destination(c);
    }
    if (search) {
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
        if (e && var_value(c, BV_FIND_ENEMY) && threatening(*e)) {
            bot_attack_player(c, e->player);
            bot_aim_target(c, a);
        } else {
            bot_watch_player(c, a, 60, 120, 0);
        }
        // A new place is chosen just under an alarm: a danger, being aimed at, or one threatening
        // enemy in the list. Without it the bot stays in mode 0 and looks for cover again.
        bool alarm = var_value(c, BV_DANGER) || (c.flags & BCTX_AIMED);
        int count = 0;
        const BotKnowEntry* all = list_of(c, BV_FIND_ENEMY_ALL, &count);
        for (int i = 0; i < count && !alarm; ++i) alarm = threatening(all[i]);
        if (alarm) {
            // The safest of the places to run to (the lowest weight of its cell; ties at random).
            static const int kPlaces[4][2] = {{2, BTK_CATAPULT}, {3, BTK_REPAIRPOD_FRIEND}, {4, BTK_FRIEND_CP},
                                              {5, BTK_EMITTER_CRYSTAL}};
            int modes[4], n = 0;
            float best = BOT_FLT_MAX;
            for (const auto& pl : kPlaces) {
                float p[3];
                int32_t id = -1;
                if (!bot_target_find_nearest(pl[1], c, s.position, p, &id)) continue;
                const float w = cell_weight_at(c, p);
                // A lower weight restarts the list, and an equal one is added to it. Weights 3, 1,
                // 1, 2 leave modes 3 and 4, one of which is picked at random. A place off the mesh
                // weighs 0 and so ranks ahead of these. Four places can't overflow modes.
                if (w < best) best = w, n = 0;
                if (w == best) modes[n++] = pl[0];
            }
            if (n) c.mode = modes[rand_pick(n)];
        }
    }
    const int sk = bot_special_arms_kind(s);
    const bool locked = (s.status & 0x10000000u) != 0;
    if (var_value(c, BV_DANGER) && (sk == 39 || sk == 29) && !bot_special_active(c) && !locked && s.arms_slot != 3)
        bot_change_arms(c, 3);
    // A worn-out bot mends itself when repair is enabled, but not with a target in hand unless
    // slot 3 is a special. The level of 1.0 set below makes ready_to_move keep the repair special
    // out until life is full.
    if (var_value(c, BV_EXHAUST) > 1 && var_value(c, BV_REPAIR_ENABLE) == 1 &&
        (!(c.flags & BCTX_TARGET) || bot_slot3_special(c))) {
        if (bot_slot3_special(c)) {
            if (!bot_special_active(c)) bot_change_arms(c, 3);
            c.repair_pause = 0;
            c.repair_level = 1.0f;
        } else if (!locked && s.arms_slot != 3) {
            bot_change_arms(c, 3);
        }
    } else {
        bot_runaway_drop_sub_arms(c, a);
    }
    // A dodge ends the step, so that the boost below isn't laid over it.
    if (c.flags & BCTX_AIMED) {
        bot_dodge(c, a, false);
        return 0;
    }
    if ((c.flags & BCTX_DEST) && c.mode != 1) bot_boost(c, a, 0.3f, 0.3f);
    return 0;
}

// ---- prowling, emitters, pick-ups and the repair pod ----

int bot_prowl(BotActionContext& c, BotAction* a) {
    // Returns 1 when a danger item of kind 7 is known and 2 when the emitter variable reads 2.
    // Reaching an inspection point becomes 0, so prowling goes on with the next one; a -1 for gas
    // is passed through.
    const auto* d = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_DANGER_ITEM));
    if (d && var_value(c, BV_FIND_DANGER_ITEM) && d->kind == 7) return 1;
    if (var_value(c, BV_FIND_EMITTER) == 2) return 2;
    const int r = bot_goto(c, a, BTK_INSPECT_POINT, -1);
    return r == 1 ? 0 : r;
}

namespace {

// A value outside 1 to 3 gives -1, which is no target kind. Callers have to rule it out before
// using the result.
int emitter_kind(const BotActionContext& c) {
    switch (var_value(c, BV_FIND_EMITTER)) {
    case 1: return BTK_EMITTER_PLAYER;
    case 2: return BTK_EMITTER_SPRINKLER;
    case 3: return BTK_EMITTER_CRYSTAL;
    default: return -1;
    }
}

}  // namespace

int bot_goto_emitter(BotActionContext& c, BotAction* a) {
    const int kind = emitter_kind(c);
    if (kind < 0) return 2;
    const int r = bot_goto(c, a, kind, -1);
    if (r == 2) return 2;
    // Having arrived is not enough by itself: the step is finished once the view also says that
    // the bot is staying at the emitter. Until then 0 keeps the behaviour running.
    if (r == 1) return var_value(c, BV_STAY_AT_EMITTER) ? 1 : 0;
    return 0;
}

int bot_emitter_approach(BotActionContext& c, BotAction* a) {
    const int fe = var_value(c, BV_FIND_EMITTER);
    if (var_value(c, BV_FIND_PROFIT_ITEM) != 0 || !fe) return 1;
    if (!var_value(c, BV_STAY_AT_EMITTER) || var_value(c, BV_DANGER)) return 2;
    // An existing destination is used as it is. A new one is set for emitter values 1 and 2; with
    // value 3 and no destination the function returns 1.
    const bool dest = (c.flags & BCTX_DEST) || ((fe == 1 || fe == 2) && bot_set_destination(emitter_kind(c), c, -1));
    if (!dest) return 1;
    bot_steer_geometry(c);
    if (c.waypoint_dist < 3.0f) {
        bot_watch_player(c, a, 60, 120, 2);
    } else {
        bot_push_to_destination(c, a);
        bot_jump_hurdle(a, c);
    }
    bot_stand(c, a);
    return 0;
}

// mode 0 rolls for what to do, 1 walks up to the emitter and 2 guards it at a distance. It returns
// 1 when a profit item turns up or the emitter is gone, and 2 when the bot is no longer staying
// there.
int bot_wait_at_emitter(BotActionContext& c, BotAction* a) {
    const int fe = var_value(c, BV_FIND_EMITTER);
    if (c.mode == 0) {
        // Half the time for value 1 and three times in ten for value 2 the bot walks up first. For
        // other values the chance is 0, which leads straight to guarding.
        const float chance = fe == 1 ? 0.5f : fe == 2 ? 0.3f : 0.0f;
        c.mode = rand_fraction() < chance ? 1 : 2;
    }
    if (c.mode == 1) {
        // Both ending codes of the approach mean the same here: guarding begins with the next
        // call, which checks afresh whether the emitter is still there.
        if (bot_emitter_approach(c, a) != 0) c.mode = 2;
        return 0;
    }
    // Guarding it.
    if (var_value(c, BV_FIND_PROFIT_ITEM) || fe == 0) return 1;
    if (!var_value(c, BV_STAY_AT_EMITTER)) return 2;
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(emitter_kind(c), c, -1)) return 1;
    bot_aim_geometry(c);
    // The bot keeps to a ring between 8 and 15 units. Inside it the last sideways direction is
    // carried on so that it circles steadily; with no last direction a random side is drawn.
    if (c.target_dist > 15.0f) {
        bot_strafe_approach(c, a);
    } else if (c.target_dist < 8.0f) {
        bot_strafe_leave(c, a);
    } else {
        const float last = a && a->cmd[2] ? a->cmd[2]->value[0] : 0.0f;
        const float side = last > 0 ? 1.0f : last < 0 ? -1.0f : (rand_pick(2) ? 1.0f : -1.0f);
        if (a && a->cmd[0]) a->cmd[0]->value[0] = side, a->cmd[0]->value[1] = 0.0f;
        const auto* p = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_EMITTER_PLAYER));
        // Reached just inside the ring. A busy player at an emitter of value 1 makes the bot walk
        // up again; otherwise mode 0 rolls anew on the next call. Outside the ring it stays in
        // mode 2.
        c.mode = fe == 1 && p && var_value(c, BV_FIND_EMITTER_PLAYER) && p->busy ? 1 : 0;
    }
    bot_stand(c, a);
    bot_aim_target(c, a);
    bot_jump_hurdle(a, c);
    bot_jump(c, a, 30, bot_skill_row(c.skill_row).jump_chance);
    return 0;
}

int bot_pickup_profit(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    if (s.state == 12 && (c.flags & (BCTX_WATER | 0x400000u))) return 0;
    int kind = -1;
    int32_t id = -1;
    // The order ranks the kinds: a field object is taken before a marker even when the marker is
    // nearer. Distance decides within one kind.
    for (int k : {int(BTK_PROFIT_FIELD_OBJECT), int(BTK_PROFIT_MARKER), int(BTK_PROFIT_HAPPENING), int(BTK_PROFIT_ITEM)}) {
        float p[3];
        if (bot_target_find_nearest(k, c, s.position, p, &id)) {
            kind = k;
            break;
        }
    }
    if (kind < 0) return 1;
    if (kind == BTK_PROFIT_MARKER) {
        BotObjectInfo m;
        // The bot's own marker is no prize, so the behaviour ends. The test for a negative owner
        // keeps a marker without an owner from matching a bot without a player number.
        if (bot_world_object(BOT_OBJ_MARKER, id, &m) && m.owner_player >= 0 && m.owner_player == c.player) return 2;
        if (s.touched_marker != -1 && s.touched_marker == id) {
            if (m.kind == 1 && a && a->cmd[0] && !(a->cmd[2] && (a->cmd[2]->buttons & 0x20000u)))
                a->cmd[0]->buttons |= 0x20000u;
            return 1;
        }
    }
    if (kind == BTK_PROFIT_FIELD_OBJECT && var_value(c, BV_FIND_ENEMY)) return bot_attack(c, a, 0, 0, BTK_ENEMY);
    // Arrival also gives 0. The pick-up ends by the search above finding nothing more, not by
    // reaching the place.
    return bot_goto(c, a, kind, -1) == 2 ? 2 : 0;
}

int bot_goto_repairpod(BotActionContext& c, BotAction* a) {
    // The walk to the pod is for a bot that can't repair itself or can't attack at present.
    // Otherwise slot 3 does the work below.
    if (var_value(c, BV_REPAIR_ENABLE) != 1 || var_value(c, BV_POSSIBLE_TO_ATTACK) == 0)
        return bot_goto(c, a, BTK_REPAIRPOD_FRIEND, -1);
    // The bot mends itself with its special arms.
    if (bot_slot3_special(c)) {
        if (!bot_special_active(c)) bot_change_arms(c, 3);
        c.repair_pause = 0;
        c.repair_level = 1.0f;
        return 1;
    }
    // Without a special in slot 3 the change may take several calls; 0 keeps the behaviour alive
    // until the arms are in the hand.
    return bot_change_arms(c, 3) == 1 ? 1 : 0;
}

// ---- close combat ----

int bot_attack_close(BotAction* a, BotActionContext& c, bool stay) {
    // Returns 0 while fighting, 1 without a target or on leg code 2, and 2 on leg code 3 or in a
    // danger field unless stay is set. The blow is settled before the movement, because a blow
    // struck, a dodge or a back-off each end the step before the push.
    const BotSelfState& s = self_of(c);
    const float th = c.target_pos[1];
    bot_special_glide(c, a, th, th + 5.0f, true);
    bot_hover(c, a, 0.0f, 5.0f, true);
    if (bot_try_body_action(c, a)) return 0;
    if (!stay && bot_in_danger_field(c)) return 2;
    bot_stand(c, a);
    // The check applies to player targets. For other kinds target_id is not a player number and
    // mustn't be looked up as one.
    if ((c.flags & BCTX_TARGET) && (c.target_kind == BTK_ENEMY || c.target_kind == BTK_FRIEND) &&
        !player_targetable(c.target_id))
        c.flags &= ~BCTX_TARGET;
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(BTK_ENEMY, c, -1)) return 1;
    const float D = bot_aim_target(c, a);
    float P[3];
    copy3(P, c.target_pos);
    bot_target_position(c.target_kind, c, c.target_id, P);
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    const BotArmsAimRow* ar = bot_arms_aim_row(R.arms_rows, s.arms_id);
    // K is the reach of a plain blow and L the reach of one out of a boost; without a row they are
    // 0 and 5.
    const float K = ar ? ar->range_min : 0.0f, L = ar ? ar->range_max : 5.0f;
    const BotArmsFacts af = bot_world_arms(s.arms_id);
    const bool back_off = s.arms_kind == 19 && D <= K - 1.0f;
    const bool level = std::fabs(P[1] - s.position[1]) < 6.0f;
    const bool boost_held = a && a->cmd[2] && (a->cmd[2]->buttons & 0x2000u);
    bool hit = false, boost_after = false;
    if (af.class_bits & 0x8000000u) {
        // Charge and release: hold the trigger to charge, the blow falls when it is let go.
        if (level) {
            if (D > 5.0f) bot_shoot_default(c, a);
            // While a charge is held beyond reach the trigger bit is kept set, so the blow isn't
            // let go into empty air. This is lifted when the robot has a 0x70 status bit and boost
            // was held, as the boost then carries the blow.
            if (D > K && s.action_class == 6 && (!(s.status & 0x70u) || !boost_held) && a && a->cmd[0])
                a->cmd[0]->buttons |= 0x200u;
        }
        const bool now = a && a->cmd[0] && (a->cmd[0]->buttons & 0x200u);
        const bool before = a && a->cmd[2] && (a->cmd[2]->buttons & 0x200u);
        // The release shows as the trigger bit being in the last command and missing from this
        // one, so this test has to come after the code that sets the bit.
        if (!now && before) {
            hit = true;
            boost_after = (R.techniques & 0x8u) && D > K;
        }
        if (D <= 5.0f) bot_dodge(c, a, false);
    } else if (level && !back_off && D <= L) {
        int shot = -1;
        // Between K and L a blow needs a running boost to cover the gap. With K at 6 and L at 12,
        // an enemy at 9 units is struck at while boosting; otherwise shot stays -1 and the bot
        // closes in.
        if (D <= K || ((s.status & 0x70u) && boost_held)) shot = bot_shoot_default(c, a);
        hit = shot > 0;
        boost_after = (R.techniques & 0x8u) && D > K;
    }
    int gk = c.target_kind, pk = 0;
    int32_t gid = c.target_id, pid = -1;
    // A profit object close by changes where the feet go. The target, and so aim and blows, stays
    // the same.
    if (bot_profit_object_near(c, &pk, &pid)) gk = pk, gid = pid;
    const int g = bot_goto_legs(c, gk, gid, 2, a);
    if (g == 3) return 2;
    if (g == 2) return 1;
    if (g == 0) return 0;
    // A blow ends the step, with a boost added when it was struck from beyond K. Kind 44 is left
    // out and goes on to the movement below.
    if (hit && s.arms_kind != 44) {
        if (boost_after && a && a->cmd[0]) a->cmd[0]->buttons |= 0x2000u;
        return 0;
    }
    if (s.action_class == 3) {
        bot_release_charger(c);
        return 0;
    }
    const int damaged = var_value(c, BV_DAMAGED);
    // BV_DAMAGED is a mask with one bit per player. The target's own bit is taken out, so blows
    // from the opponent in hand don't cause a dodge. With target 3, a mask of 8 is ignored, while
    // 10 leaves bit 1 and the bot dodges.
    const uint32_t own_bit = c.target_id >= 0 && c.target_id < 24 ? 1u << c.target_id : 0u;
    if ((c.flags & BCTX_AIMED) || (uint32_t(damaged) & ~own_bit)) {
        bot_dodge(c, a, true);
        return 0;
    }
    if (back_off) {
        bot_strafe_leave(c, a);
        bot_jump_hurdle(a, c);
        bot_boost(c, a, 0.0f, 0.95f);
        return 0;
    }
    if (bot_check_arrival(c)) return 0;
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    if (D <= K) return 0;
    if (!(R.techniques & 0xc0u)) {
        if (bot_special_arms_kind(s) == 26) {
            const bool active = bot_special_active(c);
            // 0.9659 is the cosine of 15 degrees: with special class 1, a course further off than
            // that counts as off the way.
            const bool off_way = bot_special_class(c) == 1 && c.steer_cos <= 0.9659258f;
            // The roll decides whether the special comes out. Once it is active the roll no longer
            // matters, so it isn't put away by bad luck but by leaving the way or lacking the
            // technique.
            if ((R.techniques & 0x10u) && !off_way && (rand_fraction() <= R.charger_chance || active)) {
                if (!active && !(s.status & 0x10000000u)) bot_change_arms(c, 3);
            } else if (active) {
                bot_change_arms(c, 3);
            }
        }
        // The last argument is true beyond the middle of K and L: with 4 and 10, from above 7
        // units. Bots with technique bits 0xc0 use "within L" instead.
        bot_boost(c, a, 0.0f, 0.95f, D > (K + L) * 0.5f);
    } else {
        bot_boost(c, a, 0.0f, 0.95f, D <= L);
    }
    return 0;
}

// ---- the enemy core ----

namespace {

// The enemy manager's mode of the stage's enemy data row (stage ids outside 0..236 read row
// 5): 1, or 0 without a row.
int enemy_stage_mode() {
    const int id = game_flow().stage_id;
    const EneStageRow* row = ene_find_stage_entry(id >= 0 && id <= 236 ? id : 5);
    // A missing row gives 0, the same as another mode, and 0 is what sends bot_attack_core to
    // core_attack_by_the_boss.
    return row && row->stage_mode == 1 ? 1 : 0;
}

// A co-operative team with a base on a stage where the boss stands at the core: close in when
// no shot is made, and side-step across the line from the core to the boss, holding a step
// for 60..90 ticks once the robot has stopped making way.
int core_attack_by_the_boss(BotActionContext& c, BotAction* a, int shot) {
    const BotSelfState& s = self_of(c);
    BotCommand* p0 = a ? a->cmd[0] : nullptr;
    const BotCommand* last = a ? a->cmd[2] : nullptr;
    if (shot < 0) {
        if (!(c.flags & BCTX_DEST)) bot_destination_to_attack_target(c);
        // Closing in waits while the robot is stuck or a side step is running. Between 20 and 30
        // units it neither advances nor backs off.
        if (c.stuck_ticks_xz < 30 && c.timer <= 0) {
            if (c.target_dist > 30.0f) bot_push_to_destination(c, a);
            else if (c.target_dist < 20.0f) bot_strafe_leave(c, a);
        }
        bot_jump_hurdle(a, c);
    }
    const float prev = last ? fin(last->value[0]) : 0.0f;
    // With no last sideways input the side is +1, so a held step has a direction from its first
    // tick.
    const float kept = prev < 0.0f ? -1.0f : 1.0f;
    if (c.stuck_ticks_xz >= 30 && c.timer <= 0) {
        // On the line itself, or without a boss, the previous side is kept.
        int side = 0;
        float boss[3];
        if (bot_world_boss_position(boss)) {
            BotLineRecord line;
            copy3(line.a, c.target_pos);
            copy3(line.b, boss);
            side = bot_line_side(line, s.position);
        }
        // Side 1 steps to -1 and side 2 to +1. The drawn time then keeps this branch from running
        // again until the step is over.
        if (p0) p0->value[0] = side == 1 ? -1.0f : side == 2 ? 1.0f : kept;
        c.timer = rand_int_between(60, 90);
    } else if (c.timer > 0) {
        if (p0) p0->value[0] = kept;
        c.timer -= int32_t(c.frame_inc);
    } else if (!var_value(c, BV_DAMAGED)) {
        // Undisturbed and with a shot to be had, the bot stands still and fires; returning here
        // also skips the boost.
        if (shot >= 0) return 0;
    } else {
        float v = prev;
        // Under fire the side flips with a chance of one in five per call, and an input of 0.3 or
        // less is replaced by a full step to a random side.
        if (rand_fraction() < 0.2f) v = -v;
        if (std::fabs(v) <= 0.3f) v = rand_fraction() < 0.5f ? -1.0f : 1.0f;
        if (p0) p0->value[0] = v;
    }
    if (bot_special_class(c) == 1) bot_boost_hold(c, a, 0.3f, 0.95f);
    else bot_boost(c, a, 0.3f, 0.95f);
    return 0;
}

// A robot's first shot on the core in each of the boss's downs, for the raid's log.
void log_first_core_shot(const BotActionContext& c, const BotSelfState& s) {
    static int logged[24];  // the down last logged, plus one
    if (!coop() || c.player < 0 || c.player > 23) return;
    const int down = ene_status_block().down_count;
    // The array starts at zero, so down + 1 is stored: the first down, number 0, is kept as 1 and
    // differs from "nothing logged yet".
    if (logged[c.player] == down + 1) return;
    logged[c.player] = down + 1;
    log_print(LOG_SEV_NOTICE, "bot %d: first shot on the core in down %d from (%.1f, %.1f, %.1f), %.1f m off\n", int(c.player), down,
              double(s.position[0]), double(s.position[1]), double(s.position[2]), double(c.target_dist));
}

}  // namespace

// Returns 2 when the bot isn't at the enemy base, 1 when the core can't be targeted, and 0 while
// attacking. How it moves depends on whether a shot could be made and on how steeply it looks up
// at the core.
int bot_attack_core(BotAction* a, BotActionContext& c, int slot) {
    const BotSelfState& s = self_of(c);
    if (!var_value(c, BV_STAY_AT_ENEMY_BASE)) return 2;
    const int sk = bot_special_arms_kind(s);
    if (var_value(c, BV_DANGER) && (sk == 39 || sk == 29) && !bot_special_active(c)) bot_change_arms(c, 3);
    bot_stand(c, a);
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(BTK_ENEMY_CORE, c, -1)) return 1;
    bot_aim_target(c, a);
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    int shot = -1;
    const int r = bot_change_arms(c, slot < 0 || slot > 3 ? 0 : slot);
    // A change in progress holds up bots with technique bit 0x2. Others go on with shot at -1 and
    // therefore keep closing in.
    if (r == 0 && (R.techniques & 0x2u)) return 0;
    if (r != 0) {
        shot = bot_shoot_default(c, a);
        if (shot == 1) log_first_core_shot(c, s);
        if ((R.techniques & 0x1u) && c.shot_start != 0) return 0;   // the burst is held out
    }
    // The core's elevation seen from the robot, in degrees.
    const float h = std::sqrt(d2xz(c.target_pos, s.position));
    // With the core 30 units up and 20 away on the ground the angle is about 56 degrees, so the
    // bot backs off. At 20 up and 22 away it is about 42, so it side-steps instead.
    const float e = std::atan2(c.target_pos[1] - s.position[1], h) * kDeg;
    BotCommand* p0 = a ? a->cmd[0] : nullptr;
    const BotCommand* last = a ? a->cmd[2] : nullptr;
    if (coop() && own_team_has_base(c) && enemy_stage_mode() == 0) return core_attack_by_the_boss(c, a, shot);
    if (e > 50.0f) {
        bot_strafe_leave(c, a);
    } else if (e >= 40.0f) {
        if (p0) {
            // The signs of the last command are kept, so the robot goes on in one direction and
            // doesn't tremble between two.
            p0->value[0] = last && last->value[0] < 0 ? -1.0f : 1.0f;
            p0->value[1] = last && last->value[1] < 0 ? -0.3f : 0.3f;
        }
    } else if (shot < 0) {
        if (!(c.flags & BCTX_DEST)) bot_destination_to_attack_target(c);
        if ((c.flags & BCTX_DEST) && !bot_check_arrival(c)) bot_push_to_destination(c, a);
    } else {
        bot_strafe_approach(c, a);
    }
    bot_jump_hurdle(a, c);
    if ((R.techniques & 0x100u) && var_value(c, BV_DANGER)) {
        if (bot_boost_pulse(c, a) && p0) p0->value[0] = -p0->value[0];
    } else {
        bot_boost(c, a, 0.3f, 0.95f);
    }
    return 0;
}

// ---- a known danger ----

namespace {

// The danger list's entry type of a danger target kind, -1 for other kinds.
int danger_entry_type(int kind) {
    // The result is compared with the type of a BotKnowEntry. For -1 bot_attack_danger leaves the
    // target alone, as that list can't confirm or refute it.
    switch (kind) {
    case BTK_DANGER_ITEM: return 0;
    case BTK_DANGER_PLANT: return 2;
    case BTK_DANGER_MARKER: return 3;
    case BTK_DANGER_ZAKO: return 4;
    case BTK_DANGER_ENEMY_OBJECT: return 6;
    case BTK_DANGER_FIELD_OBJECT: return 7;
    default: return -1;
    }
}

}  // namespace

int bot_attack_danger(BotAction* a, BotActionContext& c) {
    // Returns 0 while attacking, 1 when no danger can be targeted or leg code 2 comes back, and 2
    // on leg code 3 or an expired arrival timer. Calls handed to bot_attack or to the vehicle code
    // return their own results.
    const BotSelfState& s = self_of(c);
    if (s.state == 12 && (c.flags & (BCTX_WATER | 0x400000u))) return 0;
    if ((c.flags & BCTX_TARGET) && !bot_target_is_valid(c.target_kind, c, c.target_id)) c.flags &= ~BCTX_TARGET;
    if ((c.flags & BCTX_TARGET) && var_value(c, BV_FIND_DANGER_ITEM)) {
        // A danger target is kept only while it is the danger in view.
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_DANGER_ITEM));
        const int type = danger_entry_type(c.target_kind);
        if (type >= 0 && (!e || e->type != type || e->id != c.target_id)) c.flags &= ~BCTX_TARGET;
    }
    if (!(c.flags & BCTX_TARGET)) {
        bool found = false;
        // The list is a ranking: the first kind for which a target can be set is taken, whatever
        // the distance of the others.
        for (int k : {int(BTK_DANGER_ENEMY_OBJECT), int(BTK_DANGER_ZAKO), int(BTK_DANGER_FIELD_OBJECT), int(BTK_DANGER_PLANT),
                      int(BTK_DANGER_ITEM), int(BTK_DANGER_MARKER)})
            if (bot_set_attack_target(k, c, -1)) {
                found = true;
                break;
            }
        if (!found) return 1;
    }
    if (bot_in_vehicle_type5(c)) return bot_attack_from_vehicle(a, c, BTK_DANGER_PLANT);
    const int kind = c.target_kind;
    // A walk to another field object is dropped, so that the legs below lead to the one now aimed
    // at.
    if (kind == BTK_DANGER_FIELD_OBJECT && (c.flags & BCTX_DEST) &&
        (c.dest_kind == BTK_DANGER_FIELD_OBJECT || c.dest_kind == BTK_PROFIT_FIELD_OBJECT) && c.dest_id != c.target_id)
        bot_clear_destination(c);
    if (bot_danger_vector(c) || (coop() && c.tactic == 1 && kind == BTK_DANGER_ZAKO)) return bot_attack(c, a, 0, 0, kind);
    bool no_crouch = kind == BTK_DANGER_ZAKO || kind == BTK_DANGER_ENEMY_OBJECT || kind == BTK_DANGER_FIELD_OBJECT;
    bot_aim_target(c, a);
    if (c.navi) c.navi->flags |= 0x1u;
    const int g = bot_goto_legs(c, kind, c.target_id, 3, a);
    if (g == 3) return 2;
    if (g == 2) return 1;
    if (g == 0) return 0;
    const bool arrived = bot_check_arrival(c);
    int shot = 0;
    if (bot_change_arms(c, 0) == 1) shot = bot_shoot_default(c, a);
    if (shot > 0 && c.life < 0) c.life = 300;   // the attack ends 300 ticks after its first shot
    if (c.pose == 1) {
        // The difference is folded into 0 to pi. Aiming at 3.0 while facing -3.0 gives 6.0, which
        // folds to 0.28. The limit of 0.698 below is 40 degrees, beyond which a bot with the
        // 0x80000 status stands up to turn.
        float dy = std::fabs(fin(c.aim_yaw) - fin(s.facing_rotation[1]));
        while (dy > kPi) dy = std::fabs(dy - 2.0f * kPi);
        if (var_value(c, BV_DANGER) || shot < 0 || ((s.status & 0x80000u) && dy > 0.6981317f)) no_crouch = true;
    }
    if (no_crouch) bot_stand(c, a);
    else bot_crouch(c, a);
    // Approach and back-off ranges.
    float A = 20.0f, B = 12.0f;
    // A is the distance that is near enough to shoot from, B the one below which the bot backs
    // off. A plant of kind 0 gives 130 and 30, but 10 and 6 for a bot inside another base. A plant
    // that can't be read falls to 170 and 6.
    if (kind == BTK_DANGER_ENEMY_OBJECT) {
        A = 170.0f;
    } else if (kind == BTK_DANGER_PLANT) {
        BotObjectInfo plant;
        const int pk = bot_world_object(BOT_OBJ_PLANT, c.target_id, &plant) ? plant.kind : -1;
        if (pk == 0) {
            const bool in_other_base = s.player >= 0 && s.player < 24 &&
                                       (bot_team_data().player[s.player].flags & BPE_IN_OTHER_BASE);
            A = in_other_base ? 10.0f : 130.0f, B = in_other_base ? 6.0f : 30.0f;
        } else if (pk == 2) {
            A = 10.0f, B = 6.0f;
        } else if (pk == 6) {
            A = 170.0f, B = bot_boss_plant(c.target_id) ? 6.0f : 100.0f;
        } else {
            A = 170.0f, B = 6.0f;
        }
    }
    // A plant or field object that can be shot at counts as close at any distance. Other kinds
    // also need to be within A.
    const bool close = arrived || (shot >= 0 && (c.target_dist <= A || kind == BTK_DANGER_PLANT || kind == BTK_DANGER_FIELD_OBJECT));
    if (bot_lift_step(c, a)) return 0;
    if (var_value(c, BV_DAMAGED)) {
        if (kind == BTK_DANGER_PLANT) {
            bot_strafe_leave(c, a);
            bot_jump_hurdle(a, c);
            bot_boost(c, a, 0.3f, 0.95f);
        } else {
            bot_dodge(c, a, false);
        }
        return 0;
    }
    if (shot >= 0 && close) {
        if (c.target_dist < B) bot_strafe_leave(c, a);
        return 0;
    }
    if ((c.flags & BCTX_DEST) && (c.dest_kind == BTK_LIFT || c.dest_kind == BTK_CATAPULT)) {
        bot_push_to_destination(c, a);
        bot_boost(c, a, 0.3f, 0.3f);
        return 0;
    }
    if (!bot_check_arrival_timer(c)) return 2;
    // A shot from close by has already returned above, so this is a bot standing at the plant with
    // no line of fire. It tries another random spot, and without one the attack is over.
    if (c.dest_kind == BTK_DANGER_PLANT && close && !bot_destination_random(c)) return 1;
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    if (c.target_dist > A || kind == BTK_DANGER_PLANT || kind == BTK_DANGER_ENEMY_OBJECT || kind == BTK_DANGER_FIELD_OBJECT)
        bot_boost(c, a, 0.3f, 0.95f);
    return 0;
}

// ---- the optimum attack ----

namespace {

bool special_arms_id(int id) { return id == 499 || id == 500 || id == 501 || id == 726 || id == 934 || id == 992; }

}  // namespace

int bot_attack_optimum(BotAction* a, BotActionContext& c, uint32_t mask) {
    // Scores the slots allowed by mask and hands the winner to bot_attack_default, or to
    // bot_attack_bombard for the kinds that need it. arms_hold delays a switch, so that small
    // changes in score don't make the bot swap back and forth.
    const BotSelfState& s = self_of(c);
    bot_coop_self_repair(c);
    if (bot_in_vehicle_type5(c)) return bot_attack_from_vehicle(a, c, BTK_ENEMY);
    if (c.flags & 0x80000u) return bot_attack_bombard(a, c);   // the bombard latch
    const int last = s.special_count > 4 ? 3 : 1;
    const int held_slot = s.arms_slot >= 0 && s.arms_slot <= 3 ? s.arms_slot : 0;
    // A held slot that can attack starts at 0 even if the mask leaves it out; -1 marks one that
    // can't, which cancels the waiting time below.
    float held = bot_slot_attacks(c, held_slot) ? 0.0f : -1.0f;
    float best = 0.0f;
    int choice = -1;
    bool candidates = false;
    for (int k = 0; k <= last; ++k) {
        c.arms_scores[k] = -1.0f;
        const int w = s.slot_arms_kinds[k];
        if (!(mask & (1u << k)) || w == 17 || w == 73 || w == 92 || !bot_slot_attacks(c, k) || bot_slot_status_flag(c, k))
            continue;
        candidates = true;
        const float score = bot_arms_score(c, k);
        c.arms_scores[k] = score;
        if (score > best) best = score, choice = k;
        if (k == held_slot) held = score;
    }
    if (choice < 0 && candidates) {
        for (int k = 0; k <= last; ++k) {
            const int w = s.slot_arms_kinds[k];
            if (w == 17 || w == 73 || w == 92 || bot_slot_status_flag(c, k)) continue;
            if (bot_slot_attacks(c, k)) {
                choice = k, best = 2.0f;
                break;
            }
        }
    } else if (held - best >= 0.5f) {
        choice = -1, best = 0.0f;
    }
    // Keep the held slot a while before switching.
    if (choice != held_slot && c.arms_hold <= 0) c.arms_hold = 180;
    else if (c.arms_hold > 0) c.arms_hold -= int32_t(c.frame_inc);
    // With 0.6 held against a best of 0.9 the bot keeps its arms for the 180 ticks. With 0.2
    // against 1.5 the lead is 1.3 and the wait is dropped.
    if (held < 0 || best - held > 1.0f) c.arms_hold = 0;
    if (c.arms_hold > 0 || choice < 0) choice = held_slot;
    const int ck = s.slot_arms_kinds[choice];
    // The latch sends the following calls straight to bot_attack_bombard, past the scoring, so a
    // bombardment under way isn't broken off by a change in score.
    if (ck == 28 || ck == 41 || ck == 80) {
        c.flags |= 0x80000u;
        return bot_attack_bombard(a, c);
    }
    // With the special already out, slot 3 isn't asked for again, as that would put it away. For
    // another slot with such arms the special is put away first.
    if (special_arms_id(s.slot_arms_ids[choice]) && bot_special_active(c)) {
        if (choice == 3) choice = held_slot;
        else bot_change_arms(c, 3);
    }
    return bot_attack_default(c, a, choice, 1, BTK_ENEMY);
}

// ---- sniping ----

int bot_attack_snipe(BotAction* a, BotActionContext& c) {
    // c.life tells the two halves apart: above 0 the bot is in position, otherwise it is on its
    // way to a point. Damage ends either half with 2.
    const BotSelfState& s = self_of(c);
    if (var_value(c, BV_DAMAGED)) return 2;
    if ((c.flags & BCTX_TARGET) && (c.target_kind == BTK_ENEMY || c.target_kind == BTK_FRIEND) &&
        !player_targetable(c.target_id))
        c.flags &= ~BCTX_TARGET;
    const bool seen = var_value(c, BV_FIND_ENEMY) != 0;
    if (c.life > 0) {
        // In position.
        const auto* rec = static_cast<const BotPoint*>(c.snipe_record);
        if ((c.flags & BCTX_DEST) && c.dest_kind == BTK_SNIPE_POINT && rec) {
            if ((rec->kind & 1) && !c.snipe_blocked) bot_crouch(c, a);
            else bot_stand(c, a);
        }
        if (!seen) {
            bot_watch_player(c, a, 120, 180, 0);
            // life is set to 900 on arrival and renewed while firing at an enemy. Without one in
            // sight the place is given up once life is below 300, and the next call looks for
            // another.
            if (c.life < 300) c.dest_kind = 0, c.life = 0;
            return 0;
        }
        if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(BTK_ENEMY, c, -1)) return 2;
        bot_aim_target(c, a);
        if (s.robot_class == 2 && s.special_count > 4 && !(s.status & 0x10000000u) && !bot_special_active(c)) {
            const int r = bot_change_arms(c, 3);
            if (r != 0 && s.arms_kind == 30 && bot_is_sighting(c, true)) bot_shoot_default(c, a);
            return 0;
        }
        c.life = 900;
        // A refused shot makes the place useless. snipe_blocked stays set, so at the next point
        // the bot stands even where the record asks for crouching.
        if (bot_change_arms(c, 0) == 1 && bot_shoot_default(c, a) == -1) {
            // No shot from here: look for another place.
            c.flags &= ~BCTX_TARGET;
            bot_clear_destination(c);
            c.dest_kind = 0, c.life = 0, c.snipe_blocked = 1;
        }
        return 0;
    }
    // Going to a sniping point.
    bot_change_arms(c, bot_special_active(c) ? 3 : 0);
    if (c.navi) c.navi->flags |= 0x1u;
    bot_stand(c, a);
    if ((s.arms_kind == 5 || s.arms_kind == 6) && (s.status & 0x800u) && a && a->cmd[1] &&
        !(a->cmd[3] && (a->cmd[3]->buttons & 0x400u)))
        a->cmd[1]->buttons |= 0x400u;
    if (!seen) {
        bot_watch_player(c, a, 120, 180, 0);
    } else if (!(c.flags & BCTX_TARGET)) {
        // A new target clears the destination, so that the point is chosen again further down with
        // this target known.
        if (bot_set_attack_target(BTK_ENEMY, c, -1)) bot_clear_destination(c);
    } else {
        bot_aim_target(c, a);
    }
    int k = BTK_SNIPE_POINT;
    int32_t i = -1;
    if (c.flags & BCTX_DEST) {
        if (c.dest_kind == BTK_SNIPE_POINT) {
            int count = 0;
            const BotKnowEntry* list = list_of(c, BV_SNIPEPOINT, &count);
            for (int n = 0; n < count; ++n)
                if (list[n].id == c.dest_id && list[n].busy) return 2;   // somebody else took it
        } else if (c.dest_kind == BTK_LIFT || c.dest_kind == BTK_CATAPULT) {
            const int r = bot_goto_legs(c, k, i, 0, a);
            if (r == 0) return 0;
            if (r == 2 || r == 3) return 2;
        }
    }
    if (!(c.flags & BCTX_DEST)) {
        // Without a free sniping point the bot heads for an enemy control point. Arriving there
        // doesn't start the sniping half, which needs a sniping point.
        if (!bot_set_destination(k, c, i) && !bot_set_destination(BTK_ENEMY_CP, c, -1)) return 2;
        // A catapult that shortens the way goes first (a catapult without a route is skipped later).
        const int cat = bot_should_use_catapult(c, c.dest_kind, c.dest_id);
        if (cat >= 0 && !bot_dest_contains(c, cat, BTK_CATAPULT)) {
            const int ok = c.dest_kind;
            const int32_t oi = c.dest_id;
            bot_clear_destination(c);
            // The catapult becomes the destination and the real goal is pushed onto the stack to
            // follow it. Without a route to the catapult the goal is restored and the catapult
            // noted as one to skip.
            if (bot_set_destination(BTK_CATAPULT, c, cat) && (c.flags & BCTX_ROUTE)) {
                bot_dest_push(c, ok, oi);
            } else {
                bot_clear_destination(c);
                bot_set_destination(ok, c, oi);
                bool listed = false;
                for (int n = 0; n < c.catapult_skip_count && n < 3; ++n) listed |= c.catapult_skip[n] == cat;
                // The list holds three catapults and takes each once; when it is full, nothing
                // more is noted.
                if (!listed && c.catapult_skip_count < 3) c.catapult_skip[c.catapult_skip_count++] = cat;
                return 0;
            }
        }
    }
    // Set before arrival is tested, because the in-position half reads this record to choose
    // between crouching and standing. For another destination it is null, and that half checks for
    // it.
    c.snipe_record = c.dest_kind == BTK_SNIPE_POINT ? bot_snipe_point(c.dest_id) : nullptr;
    if (!bot_check_arrival_timer(c)) return 2;
    if (bot_check_arrival(c) && c.dest_kind == BTK_SNIPE_POINT) {
        c.life = 900;
        return 0;
    }
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    if (bot_dest_dist2(c) > 100.0f) bot_boost(c, a, 0.3f, 0.95f);
    return 0;
}

// ---- bombarding with the special arms ----

namespace {

bool in_pitch_band(const BotActionContext& c) {
    // Body pitch plus the remaining aim error is the pitch the robot would end up at. The band
    // runs from 25 degrees one way to 80 degrees the other.
    const float p = fin(self_of(c).body_rotation[0]) + fin(c.aim_pitch_err);
    return p >= -0.43633232f && p <= 1.3962635f;
}

}  // namespace

int bot_attack_line_special(BotAction* a, BotActionContext& c) {
    // Four phases: aim with ordinary arms, bring out the special, fire within 120 ticks, then keep
    // firing until it ends. It returns 1 when finished, or when no target can be had, and 2 when
    // given up.
    const BotSelfState& s = self_of(c);
    const bool locked = (s.status & 0x10000000u) != 0;
    if (c.attack_phase < 0 || c.attack_phase > 3) c.attack_phase = 0;
    switch (c.attack_phase) {
    case 0: {
        if (locked) return 2;
        if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(BTK_ENEMY, c, -1)) return 1;
        const int k = s.arms_kind;
        if ((k == 23 || k == 28 || k == 41 || k == 55 || k == 80) && bot_change_arms(c, 0) != 1) return 0;
        bot_aim_target(c, a);
        // The special is brought out only once yaw and pitch are both within tolerance. Until then
        // a target outside the pitch band ends the attempt, since more turning wouldn't reach it.
        if (c.aim_cos > c.aim_cos_tol && std::fabs(c.aim_pitch_err) < c.aim_pitch_tol) c.attack_phase = 1;
        else if (!in_pitch_band(c)) return 2;
        return 0;
    }
    case 1:
        if (locked) return 2;
        if (bot_change_arms(c, 3) == 1) c.attack_phase = 2, c.timer = 120;
        return 0;
    case 2:
        bot_aim_target(c, a);
        // 45 degrees off the line is too far to bring the special back on target, so the attempt
        // is given up.
        if (c.aim_cos < 0.7071068f || !in_pitch_band(c)) return 2;
        if (bot_shoot_default(c, a) > 0) {
            c.attack_phase = 3;
            return 0;
        }
        c.timer -= int32_t(c.frame_inc);
        return c.timer <= 0 ? 2 : 0;
    default:
        bot_aim_target(c, a);
        // A refused shot, a locked robot or the special no longer being active all mean that the
        // firing is over, which counts as finished and not as failed.
        if (bot_shoot_default(c, a) < 0 || locked || !bot_special_active(c)) return 1;
        return 0;
    }
}

int bot_attack_bombard(BotAction* a, BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    // Checked on each call and in every phase, so damage, water or a danger breaks off a
    // bombardment already under way.
    if (var_value(c, BV_DAMAGED) || (s.status & 0x20000u) || (c.flags & BCTX_WATER) || c.danger_hold != 0) return 2;
    const int sk = bot_special_arms_kind(s);
    if (sk == 41 || sk == 80) return bot_attack_line_special(a, c);
    const bool locked = (s.status & 0x10000000u) != 0;
    if (c.attack_phase < 0 || c.attack_phase > 3) c.attack_phase = 0;
    switch (c.attack_phase) {
    case 0:
        if (locked) return 2;
        c.attack_phase = 1;
        return 0;
    case 1:
        if (locked) return 2;
        bot_bombard_select_start(c);
        // The phase holds until slot 3 is ready and action class 4 has passed;
        // bot_bombard_select_start is called again on each of these steps.
        if (bot_change_arms(c, 3) != 1 || s.action_class == 4) return 0;
        c.attack_phase = 2;
        return 0;
    case 2:
        // Once the point is aimed at, the last phase closes the selection and waits for the
        // special to end. If aiming fails, the selection is closed here before giving up.
        if (bot_aim_bombard_point(c)) {
            c.attack_phase = 3;
            return 0;
        }
        bot_bombard_select_end(c);
        return 2;
    default:
        bot_bombard_select_end(c);
        return !locked && bot_special_active(c) ? 0 : 1;
    }
}

// ---- from a vehicle ----

bool bot_in_vehicle_type5(const BotActionContext& c) {
    const int32_t m = self_of(c).machine_id;
    // Bits 12 to 19 of the machine id hold the type: 0x5003 is of type 5. A negative id is ruled
    // out first, as its bits would otherwise be read as a type.
    return m >= 0 && ((uint32_t(m) >> 12) & 0xFFu) == 5u;
}

int bot_attack_from_vehicle(BotAction* a, BotActionContext& c, int kind) {
    BotVehicleSeat seat;
    if (!bot_world_vehicle_seat(c.player, &seat)) return 1;
    return bot_attack_from_seat(a, c, kind, seat);
}

// Gunner and driver share the aiming and shooting; the movement below belongs to seat 0. It
// returns 1 when the seat has no usable arms or no target or destination can be set, and otherwise
// 0.
int bot_attack_from_seat(BotAction* a, BotActionContext& c, int kind, const BotVehicleSeat& seat) {
    if (seat.vehicle < 0 || seat.seat < 0 || seat.seat >= seat.seat_count || !seat.used || !seat.has_arms) return 1;
    const auto* fe = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
    const bool near_base = var_value(c, BV_FIND_ENEMY) && fe && (fe->mark & BOT_MARK_NEAR_BASE);
    bool defend = false;
    if ((c.flags & BCTX_TARGET) && c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id < 24) {
        const BotPlayerEntry& e = bot_team_data().player[c.target_id];
        // An enemy inside a point held by the bot's own team is driven at closely, like one near
        // the base. In a solo battle the holder of the point doesn't matter.
        defend = (e.flags & BPE_IN_NEAR_POINT) && (battle_kind() == kBattleKindSolo || cp_team(e.near_point) == team_of(c));
    }
    if ((c.flags & BCTX_TARGET) && (!bot_target_is_valid(c.target_kind, c, c.target_id) || bot_enemy_target_stale(c)))
        c.flags &= ~BCTX_TARGET;
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(kind, c, -1)) return 1;
    bot_aim_target(c, a);
    const BotArmsAimRow* ar = bot_arms_aim_row(bot_skill_row(c.skill_row).arms_rows, seat.arms_id);
    const float K = ar ? ar->range_min : 20.0f, L = ar ? ar->range_max : 100.0f;
    int shot = 0;
    if (bot_world_arms(seat.arms_id).class_bits & 0x8000000u) {
        if (seat.grade < seat.grade_needed) {
            bot_shoot_default(c, a);   // the charge is held
        } else {
            const bool now = a && a->cmd[0] && (a->cmd[0]->buttons & 0x200u);
            const bool before = a && a->cmd[2] && (a->cmd[2]->buttons & 0x200u);
            // Once the charge has reached the needed grade the trigger isn't pressed here, which
            // lets the blow go. The step in which the bit disappears is the one reported as a
            // shot.
            shot = before && !now ? 1 : 0;
        }
    } else {
        shot = bot_shoot_default(c, a);
    }
    if (seat.seat != 0) return 0;   // a gunner: only the driver moves the vehicle
    if (!(c.flags & BCTX_DEST) && !bot_set_destination(kind, c, c.target_id)) return 1;
    if (bot_dest_moved(c)) bot_reset_destination(c);
    const bool arrived = bot_check_arrival(c);
    const float D = c.target_dist;
    // When defending, the ranges of the arms are set aside: the vehicle drives up until it is
    // within 12 units, and up to 10 it still closes in by strafing.
    if (near_base || defend) {
        if ((D > 12.0f || shot < 0) && !arrived) bot_push_to_destination(c, a);
        else if (D > 10.0f) bot_strafe_approach(c, a);
    } else if (D > K + 10.0f) {
        if ((D > L || shot < 0) && !arrived) bot_push_to_destination(c, a);
        else bot_strafe_approach(c, a);
    } else if (D > K) {
        if (shot >= 0) return 0;
        bot_push_to_destination(c, a);
    } else {
        if (shot < 0) {
            bot_push_to_destination(c, a);
        } else {
            bot_strafe_leave(c, a);
            // Too near already, so a destination that isn't the enemy is dropped; the next call
            // sets one for the target again.
            if ((c.flags & BCTX_DEST) && c.dest_kind != BTK_ENEMY) bot_clear_destination(c);
        }
    }
    bot_jump_far_obstacle(a, c);
    return 0;
}

