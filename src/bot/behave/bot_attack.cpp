// The position-taking attack: fight from a chosen position (a control point, a base, the
// front, a friend who asked) while keeping the target, and the co-operative self-repair.
#include <cmath>

#include "base/rand.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "core/gamerule.h"
#include "enemy/ene_id.h"
#include "player/player.h"

using namespace bbh;

namespace {

constexpr uint32_t kCrouched = 0x10000u, kStandOn = 0x100000u;

// Clears only the flags and the route state: dest_kind, dest_id and the saved pairs stay, so the
// caller must set a new destination or leave that to a later step.
void drop_destination(BotActionContext& c) {
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
    c.route_state = 0;
}

bool stays_at_cp(const BotActionContext& c, int32_t point) {
    return c.view && c.view->var[BV_STAY_AT_CP].value && c.view->var[BV_STAY_AT_CP].arg == point;
}

// The push comes first, then the hurdle jump and the boost, the same order as in the enemy
// approach of bot_attack.
void push_boost(BotActionContext& c, BotAction* a, float lo, float hi) {
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    bot_boost(c, a, lo, hi);
}

}  // namespace

// True means nothing is left to do: no repair is called for, or the change to slot 3 was just
// asked for. False means a repair is wanted but held up by the slot's status bit, a running
// special or the pause.
bool bot_coop_self_repair(BotActionContext& c) {
    if (!coop()) return true;
    const BotSelfState& s = self_of(c);
    // Enemy ids carry their handle kind in the top bits: as signed words they are negative.
    const int code = s.enemy_link != ENEMY_ID_NONE ? ene_get_marker_code(s.enemy_link, false) : -1;
    if ((code != 15 && code != 16 && code != 17) || bot_special_arms_kind(s) != 74 || !(s.life_ratio < 0.7f)) return true;
    if ((s.status & 0x10000000u) || bot_special_active(c) || c.repair_pause >= 1) return false;
    bot_change_arms(c, 3);
    // Makes the next calls answer false while the pause is 1 or more, so the change is not asked
    // for again at once.
    c.repair_pause = 120;
    return true;
}

// One step of the attack. Returns 0 to go on, 1 when no target or destination could be set, and 2
// when the wait for a lift ran out. Target and shot come first, then the destination, then the
// move, since the moves depend on all three.
int bot_attack(BotActionContext& c, BotAction* a, int slot, int crouch, int kind) {
    const BotSelfState& s = self_of(c);
    // Flight: the special's glide and hovering; a body move fired takes the step.
    if ((c.flags & BCTX_DEST) && c.dest_kind == BTK_CP) bot_special_glide(c, a, 5.0f, 10.0f);
    else bot_special_glide(c, a, 10.0f, 20.0f);
    bot_hover(c, a, 10.0f, 20.0f, false);
    if (bot_try_body_action(c, a)) return 0;
    if (c.navi) c.navi->flags |= 0x1u;
    const BotSkillRow& row = bot_skill_row(c.skill_row);
    if (slot < 0 || slot > 3) slot = 0;
    // Skill rows with technique bit 0x2 end the step here when the change returns 0; the others go
    // on aiming and moving meanwhile.
    if (bot_change_arms(c, slot) == 0 && (row.techniques & 0x2u)) return 0;
    // Target upkeep.
    if ((c.flags & BCTX_TARGET) && (!bot_target_is_valid(c.target_kind, c, c.target_id) || bot_enemy_target_stale(c)))
        c.flags &= ~BCTX_TARGET;
    // An invalid or stale target has just lost its flag, so a replacement of the asked kind is
    // sought in the same step.
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(kind, c, -1)) return 1;
    bot_aim_target(c, a);
    // Stays 0 until the wanted slot is in hand. The moves below read a negative shot as a reason
    // to change position, so a pending arms change does not count as one.
    int shot = 0;
    if (s.arms_slot == slot) shot = bot_shoot_default(c, a);
    // Crouching.
    const BotArmsAimRow* ar = bot_arms_aim_row(row.arms_rows, s.arms_id);
    // The range belongs to the held arms, which may not yet be those of the wanted slot.
    const float K = ar ? ar->range_min : 20.0f, L = ar ? ar->range_max : 100.0f;
    // Mode 1 is a latch: once the crouch was reached, leaving it sets kStandOn, and nothing in
    // this function clears that again. Other non-zero modes skip these tests.
    if (crouch == 1) {
        if (c.pose == 1) c.flags |= kCrouched;
        else if (c.flags & kCrouched) c.flags |= kStandOn;
        // 0.8660254 is the cosine of 30 degrees.
        if (var_value(c, BV_DAMAGED) || (c.seen_cos > 0.8660254f && c.target_dist < L) || (c.flags & BCTX_AIMED) ||
            (s.status & 0x20000u) || shot < 0 || (c.flags & BCTX_WATER))
            c.flags |= kStandOn;
    }
    if (!(c.flags & kStandOn) && crouch != 0) bot_crouch(c, a);
    else bot_stand(c, a);
    // With technique bit 0x1 the bot does not move while a shot is under way, though aim and
    // stance were already handled.
    if ((row.techniques & 0x1u) && c.shot_start != 0) return 0;
    int count = 0, crowd = 0;
    const BotKnowEntry* enemies = list_of(c, BV_FIND_ENEMY_ALL, &count);
    // 400 is 20 squared. The target itself is counted when it is in the list, so a crowd of 1 can
    // mean it is alone.
    for (int i = 0; i < count; ++i)
        if (enemies[i].valid > 0 && enemies[i].life > 0 && d2(enemies[i].position, c.target_pos) < 400.0f) ++crowd;

    // The threat weight of the target's near point.
    int32_t P = -1;
    float w = 0.0f;
    if (c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id <= 23) {
        const BotPlayerEntry& e = bot_team_data().player[c.target_id];
        if (e.near_point >= 0 && e.near_point_radius > 0.0f) {
            P = e.near_point;
            // Inside the radius k is 1, at twice the radius 0. Radius 20 and distance 30 give k
            // 0.5 and w 0.25; an own point doubles that to 0.5, an unowned one makes it 0.375, an
            // enemy one leaves it.
            float k = 1.0f - (e.near_point_dist - e.near_point_radius) / e.near_point_radius;
            k = clampf(k, 0.0f, 1.0f);
            w = k * k;
            const int owner = bot_cp_owner(P);
            const bool own = battle_kind() == kBattleKindSolo || owner == s.team;
            const bool other = !own && owner >= 0;
            if (own) w *= 2.0f;
            else if (!other) w *= 1.5f;
        }
        if (player_motion_state(c.target_id) > 1 || (s.status & 0x20000u) || (c.flags & BCTX_WATER) ||
            c.danger_hold != 0)
            w = 1.0f;
    }
    // Requests.
    int32_t helped = -1;
    const BotRequest* rq = var_value(c, BV_REQUEST) ? static_cast<const BotRequest*>(var_entry(c, BV_REQUEST)) : nullptr;
    if (rq) {
        const uint32_t k = rq->kind;
        // The first kinds send the bot to the requester. The ranges name a point instead and give
        // it full weight for the draw below.
        if (k == 32 || k == 38 || k == 71 || k == 78) helped = rq->requester;
        else if ((k >= 48 && k <= 67) || (k >= 93 && k <= 112)) P = rq->subject, w = 1.0f;
    }
    // The fighting position.
    int pk = BTK_ENEMY_CP;
    int32_t pid = -1;
    const BotTeamBlock* tb = bot_team_block(s.team == 1 ? 1 : 0);
    // Order of preference: the friend who asked, base defence, base attack, then the point P by a
    // weighted draw, where w 0.25 passes about one time in four. With a request open the two base
    // orders are skipped.
    if (rq && helped >= 0) {
        pk = BTK_FRIEND, pid = helped;
    } else if (!rq && var_value(c, BV_DEFENCE_BASE)) {
        if (coop() && !tb->has_base) pk = bot_in_danger_field(c) ? BTK_CP : BTK_FRONT_POINT, pid = bot_in_danger_field(c) ? P : -1;
        else pk = BTK_FRIEND_CORE;
    } else if (!rq && var_value(c, BV_ATTACK_BASE)) {
        if (coop() && tb->has_base) pk = bot_in_danger_field(c) ? BTK_CP : BTK_FRONT_POINT, pid = bot_in_danger_field(c) ? P : -1;
        else pk = BTK_ENEMY_CORE;
    } else if (P >= 0 && float(game_rand()) / 32767.0f <= w) {
        pk = BTK_CP, pid = P;
    }
    // P may still be -1 when a base order picked it, so the choice falls back to an enemy point.
    if (pk == BTK_CP && pid < 0) pk = BTK_ENEMY_CP;
    const BotTeamData& td = bot_team_data();
    const bool enemy_player = c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id <= 23;
    // This overwrites the choice made above, a friend's request included.
    if (battle_kind() == kBattleKindFrontLine && tb->has_base) {
        // The front rules of battle kind 2: by the target's front class, else the point the
        // team fights for, or its own core while it holds few points.
        const uint32_t cls = enemy_player ? td.player[c.target_id].flags : 0u;
        const int F = td.front_point;
        bool chase = false;
        if (enemy_player && (cls & BPE_FRONT6)) {
            if (F >= 0) pk = BTK_CP, pid = F;
            else chase = true;
        } else if (enemy_player && (cls & BPE_FRONT7)) {
            chase = true;
        } else {
            const int held = bot_points_held(s.team);
            if (F < 0 || (s.robot_class == 0 && held <= 2)) pk = BTK_FRIEND_CORE, pid = s.team;
            else pk = BTK_CP, pid = F;
        }
        if (chase) {
            pk = BTK_ENEMY, pid = c.target_id;
            // The chased player moves, so the way is renewed here once the destination has
            // shifted.
            if ((c.flags & BCTX_DEST) && bot_dest_moved(c)) bot_reset_destination(c);
        }
    }
    if (coop() && tb->has_base) {
        // Co-operative battles: the boss up sends the team to the front; a wave to the enemy
        // point nearest to the robot.
        BotCoopEnemy ce;
        float p[3];
        int32_t id = -1;
        if (bot_coop_enemy(&ce) && ce.boss && (ce.boss_state == 4 || ce.boss_state == 5))
            pk = BTK_FRONT_POINT;
        else if ((td.team_flags & 1u) && !rq && bot_target_find_nearest(BTK_ENEMY_CP, c, s.position, p, &id))
            pk = BTK_ENEMY_CP, pid = id;
    }
    // Only a sprinkler that is found replaces the choice; otherwise the earlier one stands.
    if (is_aether_battle_kind(battle_kind())) {
        float p[3];
        int32_t id = -1;
        if (bot_target_find_nearest(BTK_EMITTER_SPRINKLER, c, s.position, p, &id)) pk = BTK_EMITTER_SPRINKLER, pid = id;
    }
    // An enemy standing on its point: go for the enemy and hold the point.
    int32_t hold = -1;
    if ((pk == BTK_CP || pk == BTK_ENEMY_CP) && c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id <= 23) {
        const BotPlayerEntry& e = bot_team_data().player[c.target_id];
        // Applies only when the chosen point is the one the enemy stands on. The pair turns into
        // the enemy, and hold keeps the point for the approach further down.
        if ((e.flags & BPE_IN_NEAR_POINT) && e.near_point == pid) hold = pid, pk = BTK_ENEMY, pid = c.target_id;
    }
    // The last finder to succeed wins, so escaping outranks picking something up, and both outrank
    // the choices above.
    int ek = 0;
    int32_t eid = -1;
    if (bot_profit_object_near(c, &ek, &eid)) pk = ek, pid = eid;   // a field object worth picking up
    if (bot_escape_choice(c, &ek, &eid)) pk = ek, pid = eid;
    // A lift on the way: wait while boarding or riding it (a ride may outlast the wait),
    // then back to the saved pair; a lift that cannot be boarded ends the attack after 60
    // ticks.
    if (c.dest_kind == BTK_LIFT) {
        const int ride = bot_use_lift(c, a);
        // The timer is refilled while the lift is still the destination and the ride has not
        // begun, so the countdown runs only once that ends.
        if (ride == 0 && (c.flags & BCTX_DEST)) c.timer = 60;
        else c.timer -= int32_t(c.frame_inc);
        if (ride == 1) return 0;
        if (ride == 2) {
            c.timer = 0;
            drop_destination(c);
            int k = 0;
            int32_t i = -1;
            // With nothing saved the pair chosen in this step stands.
            if (bot_dest_pop(c, &k, &i) > 0) pk = k, pid = i;
        } else if (!(c.flags & BCTX_DEST)) {
            return c.timer > 0 ? 0 : 2;
        }
    }
    // Destination upkeep.
    if (c.detour_kind != 0 && (c.flags & BCTX_DEST)) drop_destination(c);
    bool lift_needed = false;
    if ((c.flags & BCTX_DEST) && (bot_dest_moved(c) || ((c.flags & 0x2000000u) && !(c.flags & 0x800000u)))) {
        bot_reset_destination(c);
        // Read after the reset, because the flag belongs to the new route.
        lift_needed = (c.route.flags & 1u) != 0;
        c.dest_stack_count = 0;
    }
    if (!(c.flags & BCTX_DEST)) {
        if (c.detour_kind != 0) {
            // Copied first because the fields are cleared before the destination is set; a detour
            // is thus used once, even if setting it fails.
            const int dk = c.detour_kind;
            const int32_t did = c.detour_id;
            c.detour_kind = 0, c.detour_id = -1;
            if (!bot_set_destination(dk, c, did)) return 1;
        } else if (!bot_set_destination(pk, c, pid)) {
            return 1;
        }
        lift_needed = (c.route.flags & 1u) != 0;
    } else if (c.dest_stack_count == 0 && (c.dest_kind != pk || (pid != -1 && c.dest_id != pid))) {
        // Reached only with no saved pair: while one is saved, the current destination is a detour
        // and must not be replaced. A pid of -1 accepts any id of the right kind, so an unchanged
        // wish does not restart the route.
        drop_destination(c);
        if (!bot_set_destination(pk, c, pid)) return 1;
        lift_needed = (c.route.flags & 1u) != 0;
    }
    if (lift_needed && c.dest_kind != BTK_LIFT && (c.flags & BCTX_DEST)) {
        float lp[3];
        const int32_t lift = bot_lift_choice(c, lp);
        if (lift >= 0 && c.dest_stack_count < 5) {
            // The present destination is saved for after the ride, and the lift only noted as a
            // detour; the next step that gets to the destination upkeep drops the old route and
            // heads for it.
            bot_dest_push(c, c.dest_kind, c.dest_id);
            c.detour_kind = BTK_LIFT, c.detour_id = lift;
        }
    }
    bot_check_arrival(c);
    // Moving while fighting.
    if (bot_in_danger_field(c)) {
        push_boost(c, a, 0.3f, 0.3f);
        return 0;
    }
    // From here the order of the tests is the priority: danger, then being aimed at or hurt, then
    // range. Here only the hurdle and boost run, without a push to the destination.
    if (bot_danger_vector(c)) {
        bot_jump_hurdle(a, c);
        bot_boost(c, a, 0.0f, 0.3f);
        return 0;
    }
    const bool at_point = (c.dest_kind == BTK_ENEMY_CP || c.dest_kind == BTK_CP) && stays_at_cp(c, c.dest_id);
    const uint32_t damaged = uint32_t(var_value(c, BV_DAMAGED));
    // At a point it has to hold, the bot dodges but keeps its destination; the general case below
    // drops it outside co-operative battles.
    if (at_point && ((c.flags & BCTX_AIMED) || damaged)) {
        bot_dodge(c, a, false);
        return 0;
    }
    // The damage value has one bit per player, and the target's own is masked out: for target 3,
    // 0x8 leaves nothing, while 0x28 leaves 0x20, another attacker. The limit of 32 keeps the
    // shift valid.
    const bool other_hurt = c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id < 32 &&
                            (damaged & ~(1u << c.target_id)) != 0;
    if ((c.flags & BCTX_AIMED) || other_hurt) {
        if (!coop()) {
            bot_dodge(c, a, false);
            drop_destination(c);
            return 0;
        }
        float u[3], v[3];
        sub3(u, c.waypoint, s.position);
        sub3(v, c.target_pos, s.position);
        // 0.7071068 is the cosine of 45 degrees: a way leading 45 to 135 degrees across the line
        // to the target is followed with a boost; nearer to that line the bot dodges instead.
        if (c.target_kind != c.dest_kind && norm3(u) && norm3(v) && std::fabs(dot3(u, v)) < 0.7071068f) {
            push_boost(c, a, 0.3f, 0.95f);
        } else {
            bot_dodge(c, a, true);
        }
        return 0;
    }
    if (c.dest_kind == BTK_ENEMY) {
        // With K 20: beyond 30 it closes in, from 20 to 30 it strafes closer or, when the shot was
        // negative, pushes on, and at 20 or less it backs off. A point still to be held comes
        // before these distances.
        if (hold != -1 && !stays_at_cp(c, hold)) bot_push_to_destination(c, a);
        else if (c.target_dist > K + 10.0f) bot_push_to_destination(c, a);
        else if (c.target_dist > K) (shot < 0 ? bot_push_to_destination(c, a) : bot_strafe_approach(c, a));
        else bot_strafe_leave(c, a);
        bot_jump_hurdle(a, c);
        bot_boost(c, a, 0.3f, 0.3f);
        return 0;
    }
    if (at_point) {
        const BotKnowEntry* f = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
        // With no known enemy, inside counts as true, so a negative shot alone makes the bot
        // shift. Otherwise it stays put unless that enemy is in the point.
        const bool inside = var_value(c, BV_FIND_ENEMY) && f ? (f->mark & BOT_MARK_IN_CP) != 0 : true;
        if (shot >= 0 || !inside) return 0;
        bot_strafe_approach(c, a);
        bot_jump_hurdle(a, c);
        bot_boost(c, a, 0.3f, 0.95f);
        return 0;
    }
    // Against at most one enemy, the bot keeps travelling unless the target is in the band from K
    // to K + 10. In the band, or facing more, it stops as long as the shot is not negative.
    if (crowd <= 1 && (c.target_dist > K + 10.0f || c.target_dist <= K)) {
        push_boost(c, a, 0.3f, 0.95f);
        return 0;
    }
    if (shot >= 0) return 0;
    push_boost(c, a, 0.3f, 0.3f);
    return 0;
}
