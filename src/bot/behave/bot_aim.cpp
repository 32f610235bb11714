// Aim geometry of the attack target, the turn and pitch laws toward the destination and
// the target, the aimed decision, watching, strafing and the push to the destination.
#include <algorithm>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace bbh;

namespace {

// An id outside 0 to 23, or a player without a work record, reads -1. bot_aim_geometry tests only
// for state 4, so such a target is not ruled out as an attacker here.
int player_state(int p) {
    const PlayerWork* w = p >= 0 && p < 24 ? get_player_work(p) : nullptr;
    return w ? w->state : -1;
}

// Whether a player's held arms are of a kind that can attack. A record without an arms
// unit or a weapon in use reads group -1, which attacks like every group below 23.
bool player_armed(int p) { return bot_arms_can_attack(get_player_arms_group(p, -1)); }

// For these kinds bot_aim_geometry replaces the target's height with the one bot_arc_aim_height
// finds, so the pitch follows a lobbed path instead of a straight line.
bool arcing_kind(int k) {
    return k == 9 || k == 10 || k == 20 || k == 41 || k == 48 || k == 62 || k == 65 || k == 81 || k == 100;
}
// These targets make bot_aim_target use skill row 5 instead of the bot's own and correct smaller
// pitch errors. Kind 28 is not among them.
bool object_kind(int k) { return k == 25 || k == 26 || k == 27 || k == 29 || k == 30; }

// Every writer tests the result, because both a missing action and an empty slot come back as
// null.
BotCommand* pad(BotAction* a, int i) { return a ? a->cmd[i] : nullptr; }
bool held_before(BotAction* a, uint32_t bit) { return a && a->cmd[2] && (a->cmd[2]->buttons & bit); }

// A step that is not finite or not above zero counts as 1, so it can neither cancel the turn
// commands nor spread a NaN into them.
float frame_scale() {
    const float s = frame_step_scale;
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// The angle (degrees) of a cosine, signed: positive when `side` < 0.
float signed_angle(float cosv, float side) {
    // The arc cosine gives only the size of the angle, so the sign has to come from `side`: a
    // cosine of 0.5 gives 60 with side -1 and -60 with side 0 or 1.
    const float e = safe_acos(cosv) * kDeg;
    return side < 0 ? e : -e;
}

}  // namespace

// Searches for the launch angle whose arc passes within one unit of aim[1] at the target's
// horizontal distance, then returns the height of the straight line at that angle over the target.
// The caller can then take its pitch from a point as usual. `s` is the speed per tick and y0 the
// launch height; from's own height is not used.
float bot_arc_aim_height(const float from[3], float y0, const float aim[3], float s, int arms_kind) {
    const float D = std::sqrt(d2xz(from, aim));
    // Both limits stay short of 90 degrees, which keeps the tangent in the result bounded.
    const float lo = (arms_kind == 41 ? -25.0f : -50.0f) / kDeg, hi = (arms_kind == 41 ? 80.0f : 70.0f) / kDeg;
    float angle = clampf(std::atan2(aim[1] - y0, D), lo, hi);
    // The first step is 10 degrees in radians. It halves each time the search changes direction:
    // tries of 0, 10 and 20 degrees that end with an overshoot go back to 15.
    float step = 0.17453294f;
    int last = 0;
    for (int i = 0; i <= 6; ++i) {
        // With almost no horizontal speed the flight time is taken as zero instead of dividing by
        // it, and the arc's height is then y0.
        const float cs = std::cos(angle) * s;
        const float t = cs < 1e-5f ? 0.0f : D / cs;
        // The last term is the fall after t ticks: about 4.9 units after 60 ticks.
        const float y = t * std::sin(angle) * s + y0 - t * t * 0.0013620347f;
        // The seventh pass ends the search whatever its miss, so the angle changes six times at
        // most and the best found so far is used.
        if (std::fabs(y - aim[1]) < 1.0f || i == 6) break;
        if (aim[1] > y) {
            if (last < 0) step *= 0.5f;
            angle += step, last = 1;
        } else {
            if (last > 0) step *= 0.5f;
            angle -= step, last = -1;
        }
        angle = clampf(angle, lo, hi);
    }
    return fin(y0 + std::tan(angle) * D);
}

// Works out the aim point, then distance, angles, tolerances and how the target faces the bot.
// BCTX_AIM_DONE makes later calls return at once until it is cleared, so the lag and the seen
// counter advance once per update however many methods ask. Without a target the earlier values
// stay as they were.
void bot_aim_geometry(BotActionContext& c) {
    if ((c.flags & BCTX_AIM_DONE) || !(c.flags & BCTX_TARGET)) return;
    const BotSelfState& s = self_of(c);
    const BotSkillRow& row = bot_skill_row(c.skill_row);
    float prev[3], E[3], F[3];
    // The point stored by the previous update, already lagged, is the base for both the moved test
    // and the new lag.
    copy3(prev, c.target_pos);
    if (!player_bone(c.player, 0, E)) copy3(E, s.position);
    bot_facing(s.facing_rotation, F);  // where the weapons point
    // Half width and half height of the target in world units; they become angular tolerances once
    // the distance is known.
    float h = 0.2f, v = 0.2f;
    // Set for targets with a known facing; the seen values and BCTX_AIMED are updated for those
    // alone.
    bool sighting = false;
    float target_facing[3] = {0, 0, -1};
    const int k = c.target_kind;
    float p[3];
    // Starting from the old point means that a world object that can't be found leaves the aim
    // where it was.
    copy3(p, c.target_pos);
    BotObjectInfo o;
    switch (k) {
    case 0: break;
    case 1: case 2: case 10: {
        int bone = 2;
        const int ak = s.arms_kind;
        const bool arms_ok = !(ak == 3 || ak == 4 || ak == 11 || ak == 13 || ak == 31 || ak == 37 || ak == 47 ||
                               ak == 51 || ak == 59 || ak == 89);
        // Bone 0, also the source of the bot's own eye point, takes the technique bit, clear
        // status bits and a suitable arms kind. For kind 10 the aim returns to bone 2 when the
        // target is off the ground, in certain motions or below 0.2 life.
        if ((row.techniques & 0x4u) && !(s.status & 0x70u) && arms_ok) {
            bone = 0;
            if (k == 10) {
                if (player_motion_type_is(c.target_id, 3) || player_motion_type_is(c.target_id, 4) ||
                    !player_on_ground(c.target_id) || player_motion_blocks_action(c.target_id) ||
                    player_life(c.target_id) < 0.2f)
                    bone = 2;
            }
        }
        player_bone(c.target_id, bone, p);
        float tp[3];
        // With these arms, a grounded target more than 5 units below is aimed at just above its
        // position instead of at a bone.
        if (s.arms_id == 638 && player_position(c.target_id, tp) && player_on_ground(c.target_id) &&
            tp[1] < s.position[1] - 5.0f) {
            copy3(p, tp);
            p[1] += 0.5f;
        }
        h = row.aim_error_a, v = row.aim_error_b;
        float speed2 = s.velocity[0] * s.velocity[0] + s.velocity[1] * s.velocity[1] + s.velocity[2] * s.velocity[2];
        // The airborne factor takes precedence over the moving one, and they are not combined. The
        // speed is squared, so 0.04 means 0.2 units.
        if (s.status & (0x08u | 0x20u)) h *= row.airborne_error, v *= row.airborne_error;
        else if (speed2 > 0.04f) h *= row.moving_error, v *= row.moving_error;
        sighting = player_facing(c.target_id, target_facing);
        break;
    }
    case 4: case 13: case 35:
        bot_target_position(k, c, c.target_id, p);
        h = v = 5.0f;
        break;
    case 14: {
        // The boss's own position is used only when the target id is the current boss and the bot
        // is on the boss's side in co-operative play.
        if (coop() && boss_side(c) && c.target_id == bot_boss_value())
            bot_world_boss_position(p);
        else
            bot_target_position(k, c, c.target_id, p);
        h = v = 5.8f;
        break;
    }
    case 25:
        if (bot_world_object(BOT_OBJ_ITEM, c.target_id, &o)) {
            copy3(p, o.position);
            p[1] += o.kind == 4 || o.kind == 15 ? 0.5f : o.kind == 12 ? 0.0f : 0.2f;
        }
        break;
    case 26:
        if (bot_world_object(BOT_OBJ_PLANT, c.target_id, &o)) {
            copy3(p, o.position);
            h = v = o.kind == 0 || o.kind == 2 ? 4.0f : o.kind >= 3 && o.kind <= 5 ? 2.0f : o.kind == 1 || o.kind == 6 ? 1.5f : 2.0f;
            // These two kinds have a facing, so they go through the seen test as players do.
            if (o.kind == 1 || o.kind == 6) {
                sighting = true;
                copy3(target_facing, o.facing);
            }
        }
        break;
    case 27:
        if (bot_world_object(BOT_OBJ_MARKER, c.target_id, &o)) copy3(p, o.position), p[1] += 0.5f;
        break;
    case 28:
        if (bot_world_object(BOT_OBJ_ZAKO, c.target_id, &o)) copy3(p, o.position), p[1] += 1.5f;
        h = v = 1.5f;
        break;
    case 29:
        if (bot_world_object(BOT_OBJ_ENEMY, c.target_id, &o)) {
            copy3(p, o.position);
            if (o.state == 1 || o.state == 2) h = v = 6.0f;
        }
        break;
    case 30:
        if (bot_world_object(BOT_OBJ_FIELD, c.target_id, &o)) {
            // The point lies 5 units from the matrix's translation along its second column, so it
            // tilts with the object. For an unrotated matrix this equals the fallback of 5 units
            // straight up.
            if (o.matrix[15] != 0.0f)
                p[0] = o.matrix[3] + o.matrix[1] * 5, p[1] = o.matrix[7] + o.matrix[5] * 5, p[2] = o.matrix[11] + o.matrix[9] * 5;
            else
                copy3(p, o.position), p[1] += 5.0f;
        }
        h = 1.5f, v = 2.0f;
        break;
    default: bot_target_position(k, c, c.target_id, p); break;
    }
    const float hd = std::sqrt(d2xz(p, E));
    // Fixes the pitch at 15 degrees below the eye whatever the target's height: 2.68 units down at
    // a distance of 10.
    if (s.arms_kind == 30) p[1] = E[1] - 0.26795f * hd;
    // Likewise 30 degrees upward, 5.77 units at a distance of 10.
    if (s.arms_id == 297 || s.arms_id == 298 || s.arms_id == 299 || s.arms_id == 600 || s.arms_id == 723)
        p[1] = E[1] + 0.57735026f * hd;
    if (arcing_kind(s.arms_kind)) {
        const BotArmsFacts f = bot_world_arms(s.arms_id);
        // The launch height is estimated from the pose; kinds 10 and 41 use the real muzzle height
        // when it can be read.
        float y0 = s.position[1] + (c.pose == 1 ? 2.0f : 4.0f);
        float muzzle[3];
        if ((s.arms_kind == 10 || s.arms_kind == 41) && bot_muzzle_point(c.player, muzzle) &&
            std::isfinite(muzzle[1]))
            y0 = muzzle[1];
        // Aimed at the ground under the point, where the shell lands.
        float ground = 0;
        if (bot_world_ground_height(p, &ground) && std::isfinite(ground)) p[1] = ground + 0.5f;
        p[1] = bot_arc_aim_height(s.position, y0, p, f.launch_speed / 60.0f, s.arms_kind);
    }
    for (int i = 0; i < 3; ++i) p[i] = fin(p[i]);
    bool moved = false;
    // Measured before the lag and the scatter, so neither of them counts as movement of the target
    // in this update.
    for (int i = 0; i < 3; ++i) moved |= std::fabs(p[i] - prev[i]) > 0.1f;
    if (moved) c.flags |= BCTX_AIM_MOVED;
    else c.flags &= ~BCTX_AIM_MOVED;
    // The lag behind a moving target; a step without ticks counts as one tick.
    const float ticks = c.frame_inc > 0 ? float(c.frame_inc) : 1.0f;
    // With follow 0.25, a target that went from 0 to 2 in one tick is aimed at 1.5; over two ticks
    // the pull back halves and the aim is at 1.75.
    for (int i = 0; i < 3; ++i) p[i] -= (p[i] - prev[i]) / ticks * row.follow;
    // This status scatters the aim by up to 4 units on each horizontal axis. The scattered point
    // is stored, so the next update lags from it.
    if (s.status & 0x1000u) {
        p[0] += rand_between(-4.0f, 4.0f);
        p[2] += rand_between(-4.0f, 4.0f);
    }
    copy3(c.target_pos, p);
    float d[3];
    sub3(d, p, E);
    c.target_dist = len3(d);
    const bool zero = std::fabs(d[0]) < 1e-5f && std::fabs(d[1]) < 1e-5f && std::fabs(d[2]) < 1e-5f;
    const float dh = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    c.aim_pitch = zero ? 0.0f : std::atan2(d[1], dh);
    // Yaw 0 looks along -z, and a target toward -x is at +90 degrees.
    c.aim_yaw = zero ? 0.0f : std::atan2(-d[0], -d[2]);
    float dx = d[0], dz = d[2], fx = F[0], fz = F[2];
    norm_xz(fx, fz);
    const bool flat = !norm_xz(dx, dz);
    // A target straight above or below has no horizontal direction. Taking the bot's own facing
    // gives a cosine of 1, so no turn is asked for.
    if (flat) dx = fx, dz = fz;
    c.aim_cos = clamp1(fx * dx + fz * dz);
    // The sign of this flat cross product tells which side the target is on, which the cosine
    // can't.
    c.aim_side = c.aim_cos < 1.0f ? fx * dz - fz * dx : 0.0f;
    c.aim_pitch_err = fin(std::atan2(d[1], dh) - s.facing_rotation[0]);
    const float D = c.target_dist;
    // Written as a negation so that a NaN distance also lands here. On top of the target the
    // tolerances open to 90 degrees.
    if (!(D >= 1e-5f)) {
        c.aim_cos_tol = 0.0f;
        c.aim_pitch_tol = 1.5707964f;
    } else {
        // The cosine of the angle that the half width covers at this distance: 5 units at distance
        // 5 give 0.707, or 45 degrees. The same size gets a tighter tolerance farther away.
        c.aim_cos_tol = clamp1(D / std::sqrt(D * D + h * h));
        c.aim_pitch_tol = safe_acos(D / std::sqrt(D * D + v * v));
    }
    if (sighting) {
        float w[3];
        sub3(w, s.position, p);
        // With no usable direction the target counts as facing the bot, and the counter and
        // BCTX_AIMED stay unchanged.
        if (flat || !norm3(w)) {
            c.seen_cos = 1.0f, c.seen_side = 0.0f;
        } else {
            c.seen_cos = clamp1(dot3(target_facing, w));
            c.seen_side = target_facing[0] * w[2] - w[0] * target_facing[2];
            // The cosine the target's facing must exceed: 0.99 from 20 units outward, about 0.849
            // at 12 and 0.707 at 4 or nearer, so a close target need not point so exactly.
            const float T = 0.99f - 0.28289318f * clampf((20.0f - D) * 0.0625f, 0.0f, 1.0f);
            const bool can_attack = k != 26 ? player_state(c.target_id) != 4 && player_armed(c.target_id) : true;
            if (can_attack) {
                if (c.seen_cos > T) {
                    // The count is tested before it grows. At one tick per update from zero, the
                    // flag comes on the 21st facing update, and a full count of 40 must run down
                    // to zero before looking away clears it.
                    if (c.seen_ticks >= 20) c.flags |= BCTX_AIMED;
                    c.seen_ticks += int32_t(c.frame_inc);
                } else {
                    if (c.seen_ticks < 1) c.flags &= ~BCTX_AIMED;
                    c.seen_ticks -= int32_t(c.frame_inc);
                }
                c.seen_ticks = c.seen_ticks < 0 ? 0 : c.seen_ticks > 40 ? 40 : c.seen_ticks;
            } else {
                // A target that can't attack loses the flag at once, without the slow run-down.
                c.flags &= ~BCTX_AIMED;
                c.seen_ticks = 0;
            }
            // The line from the eye to the target's held arms, which can only take the aim
            // away: asked only while the bot counts itself aimed at.
            if (c.flags & BCTX_AIMED) {
                float arms_point[3];
                copy3(arms_point, p);
                if (k != 26) bot_muzzle_point(c.target_id, arms_point);
                // The count is kept, so once the line is free the flag can return on the next
                // facing update.
                if (bot_world_sight_line_blocked(E, arms_point)) c.flags &= ~BCTX_AIMED;
            }
        }
    }
    c.flags |= BCTX_AIM_DONE;
}

float bot_target_dist2(BotActionContext& c) {
    if (!(c.flags & BCTX_TARGET)) return BOT_FLT_MAX;
    bot_aim_geometry(c);
    return c.target_dist * c.target_dist;
}

// Needs a target: without one the comparison runs on the values of an earlier update. The arms row
// replaces both tolerances, and only when both of its limits are set.
bool bot_is_sighting(BotActionContext& c, bool use_arms_limits) {
    bot_aim_geometry(c);
    float cos_lim = c.aim_cos_tol, pitch_lim = c.aim_pitch_tol;
    if (use_arms_limits) {
        const BotSkillRow& row = bot_skill_row(c.skill_row);
        if (const BotArmsAimRow* a = bot_arms_aim_row(row.arms_rows, self_of(c).arms_id)) {
            if (a->cone_cos != 0.0f && a->pitch_tol != 0.0f) cos_lim = a->cone_cos, pitch_lim = a->pitch_tol;
        }
    }
    return cos_lim < c.aim_cos && pitch_lim > std::fabs(c.aim_pitch_err);
}

// Tells whether an enemy target should be given up: it is dead, can't be targeted, or the
// find-enemy variable now names another player. Action classes 1 and 3 keep their target
// regardless.
bool bot_enemy_target_stale(BotActionContext& c) {
    if (c.target_kind != BTK_ENEMY || !(c.flags & BCTX_TARGET)) return false;
    const int act = self_of(c).action_class;
    if (act == 1 || act == 3) return false;
    if (player_life(c.target_id) <= 0.0f || !player_targetable(c.target_id)) return true;
    const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
    return e && var_value(c, BV_FIND_ENEMY) && e->player != c.target_id;
}

// ---- the turn and pitch laws ----

float bot_aim_destination(BotActionContext& c, BotAction* a) {
    bot_steer_geometry(c);
    const BotSkillRow& row = bot_skill_row(c.skill_row);
    // The time the turn is planned over: the longer of the reaction and the elapsed ticks, but at
    // least 1 because it divides below.
    const float F = float(std::max<int32_t>(row.reaction, int32_t(c.frame_inc)) > 0 ? std::max<int32_t>(row.reaction, int32_t(c.frame_inc)) : 1);
    BotCommand* p1 = pad(a, 1);
    if (c.steer_cos < 1.0f) {
        const float e = signed_angle(c.steer_cos, c.steer_side);
        float cmd = clamp1(-0.1875f * e);
        // Predicts the turn at 8 degrees per tick for a full command. With F 4 and an error of 20,
        // a command of -1 would turn 32 degrees, so it becomes -0.9375, held within max_turn and
        // cut by 1 percent to stop short.
        if ((e >= 0 && cmd * F * 8 + e < 0) || (e < 0 && cmd * F * 8 + e > 0))
            cmd = clampf(-0.1875f * e / F, -row.max_turn, row.max_turn) * 0.99f;
        if (p1) p1->value[0] = frame_scale() * cmd;
    }
    if (p1) {
        if (std::fabs(c.steer_pitch_err) > 0.005f) {
            const float pe = c.steer_pitch_err * kDeg;
            const float ticks = c.frame_inc > 0 ? float(c.frame_inc) : 1.0f;
            float q = clamp1(-1.1f * pe);
            // The same overshoot check for pitch: an error of 0.5 degrees over two ticks lowers
            // the command from -0.55 to -0.275.
            if ((pe >= 0 && q * ticks + pe < 0) || (pe < 0 && q * ticks + pe > 0)) q = clamp1(-1.1f * pe / ticks);
            p1->value[1] = q;
        }
        p1->value[1] *= -0.125f;
    }
    c.flags |= BCTX_AIM_DEST;
    copy3(c.last_aim_point, c.waypoint);
    return c.waypoint_dist;
}

// Turns and pitches toward the target, then decides BCTX_AIMED_CONE. A change of that verdict
// starts a hold of the row's reaction time, during which the turn is damped and the verdict stays.
// Returns the distance, or BOT_FLT_MAX without a target.
float bot_aim_target(BotActionContext& c, BotAction* a) {
    if (!(c.flags & BCTX_TARGET)) return BOT_FLT_MAX;
    bot_aim_geometry(c);
    const BotSelfState& s = self_of(c);
    const bool obj = object_kind(c.target_kind);
    const BotSkillRow& R = bot_skill_row(obj ? 5 : c.skill_row);
    // M caps the planned turn, k is the degrees per tick expected of a full turn command, and d
    // scales the pitch command and flips its sign. The arms cases below change them together.
    float M = R.max_turn, k = 8.0f, d = -8.0f;
    if ((s.arms_kind == 5 || s.arms_kind == 6) && (s.status & 0x800u)) M *= 3.0f, k = 2.0f, d = -2.0f;
    if (s.arms_kind == 41 || s.arms_kind == 80) k *= 0.5f, M *= 2.0f, d *= 0.5f;
    if (s.arms_id == 637) c.aim_hold = 0;
    if (c.aim_hold > 0) c.aim_hold = c.aim_hold > int32_t(c.frame_inc) ? c.aim_hold - int32_t(c.frame_inc) : 0;
    const int32_t fr = std::max<int32_t>(R.reaction, int32_t(c.frame_inc));
    const float F = fr > 0 ? float(fr) : 1.0f;
    const float S = frame_scale();
    BotCommand* p0 = pad(a, 0);
    BotCommand* p1 = pad(a, 1);
    bool quick = false;
    // With the target more than 135 degrees off and enough boost, a button press replaces the
    // normal turn. It must not have been held before, so that it counts as a new press.
    if (c.aim_cos < -0.7071068f && s.boost_gauge > 0.3f && s.button_action == 2 && !held_before(a, 0x20000u)) {
        if (p0) p0->buttons |= 0x20000u;
        quick = true;
    }
    if (!quick && c.aim_cos < 1.0f) {
        const float e = signed_angle(c.aim_cos, c.aim_side);
        const float phi = safe_acos(c.aim_cos_tol) * kDeg;
        // The turn aims for the far edge of the tolerance, not its centre: an error of 10 with a
        // tolerance of 2 heads for -2. Inside the tolerance it aims past the centre by a fraction
        // of the error.
        float L = e >= 0 ? -phi : phi;
        if (std::fabs(e) <= std::fabs(L)) L = obj ? -0.5f * e : -R.follow * e;
        if (s.arms_kind == 31) L *= 0.1f;
        float cmd = clamp1(-(e - L) / k);
        // With k 8, F 1 and L -2, an error of 4 gives -0.75, predicted to end exactly on L, so the
        // capped form is used. An error of 10 gives -1, which falls short of L and stays.
        if ((e >= 0 && cmd * F * k + e <= L) || (e < 0 && cmd * F * k + e >= L))
            cmd = clampf(-(e - L) / (k * F), -M, M) * 0.99f;
        if (c.aim_hold < 1) c.turn_command = cmd;
        if (p1) p1->value[0] = S * c.turn_command;
    }
    // During a hold this overrides the turn just written with half of slot 3's, or zero if that
    // slot is empty. A non-null p1 implies that `a` exists.
    if (c.aim_hold > 0 && p1) p1->value[0] = 0.5f * (a->cmd[3] ? a->cmd[3]->value[0] : 0.0f);
    const float limit = obj ? 0.0025f : 0.005f;
    if (std::fabs(c.aim_pitch_err) > limit && p1) {
        const float pe = c.aim_pitch_err * kDeg;
        const float ticks = c.frame_inc > 0 ? float(c.frame_inc) : 1.0f;
        float cmd = clamp1(-pe * M);
        // The pitch may pass the centre by half the error, except for BTK_ENEMY_CORE. With M 0.5
        // and 8 ticks, an error of 4 would go from -1 past the goal of -2, so the command drops to
        // -0.25.
        const float P = c.target_kind == BTK_ENEMY_CORE ? 0.0f : -0.5f * pe;
        if ((pe >= P && cmd * ticks + pe <= P) || (pe < P && cmd * ticks + pe >= P)) cmd = clamp1(-pe * M / ticks);
        p1->value[1] = (S / d) * cmd;
    }
    copy3(c.last_aim_point, c.target_pos);
    // Leaving here keeps BCTX_AIMED_CONE as it was until the hold runs out.
    if (c.aim_hold > 0) {
        c.flags |= BCTX_AIM_TARGET;
        return c.target_dist;
    }
    if (const BotArmsAimRow* ar = bot_arms_aim_row(R.arms_rows, s.arms_id)) {
        // A larger cosine is a narrower cone, so this can only tighten the turn tolerance, while
        // the next line can only widen the pitch. Both stay in the context for later readers such
        // as bot_is_sighting.
        if (ar->cone_cos != 0.0f && ar->cone_cos > c.aim_cos_tol) c.aim_cos_tol = ar->cone_cos;
        if (ar->pitch_tol != 0.0f && ar->pitch_tol > c.aim_pitch_tol) c.aim_pitch_tol = ar->pitch_tol;
        if (ar->range_min >= c.target_dist && s.arms_kind == 19) c.aim_cos_tol = 0.999f;
    }
    const bool aimed = c.aim_cos > c.aim_cos_tol && std::fabs(c.aim_pitch_err) <= c.aim_pitch_tol;
    if (aimed != bool(c.flags & BCTX_AIMED_CONE)) c.aim_hold = R.reaction;
    if (aimed) c.flags |= BCTX_AIMED_CONE;
    else c.flags &= ~BCTX_AIMED_CONE;
    const int cap = player_lock_capacity(c.player);
    // For arms that lock on, the locks decide instead of the cone: every lock taken, or at least
    // one and more than 60 ticks since the last gain. lock_count keeps its peak until the locks
    // return to zero, so regaining a lost lock does not restart the wait.
    if (cap > 0) {
        c.lock_ticks += int32_t(c.frame_inc);
        const int n = s.locks_now;
        if (n == 0 || n > c.lock_count) c.lock_ticks = 0, c.lock_count = n;
        if ((n > 0 && c.lock_ticks > 60) || n == cap) c.flags |= BCTX_AIMED_CONE;
        else c.flags &= ~BCTX_AIMED_CONE;
    }
    c.flags |= BCTX_AIM_TARGET;
    return c.target_dist;
}

// ---- watching ----

namespace {

// True while the present target should be kept. A lost target ends the watch at once, whatever
// time is left.
bool watch_countdown(BotActionContext& c) {
    c.watch_timer = c.watch_timer > int32_t(c.frame_inc) ? c.watch_timer - int32_t(c.frame_inc) : 0;
    return (c.flags & BCTX_TARGET) && c.watch_timer != 0;
}

void watch_cp_fallback(BotActionContext& c, int point) {
    c.target_kind = BTK_CP;
    if (point >= 0) {
        c.target_id = point;
        float p[3];
        if (bot_target_position(BTK_CP, c, point, p)) {
            copy3(c.target_pos, p);
            c.flags |= BCTX_TARGET;
        } else {
            // Without the flag bot_aim_target writes no commands, so the bot does not turn toward
            // an outdated point.
            c.flags &= ~BCTX_TARGET;
        }
    } else {
        bot_target_choose_attack(BTK_CP, c);
    }
}

}  // namespace

void bot_watch_player(BotActionContext& c, BotAction* a, int min_frames, int max_frames, int mode) {
    if (!watch_countdown(c)) {
        const BotSelfState& s = self_of(c);
        int cand[24], n = 0;
        for (int p = 0; p < 24; ++p) {
            float pos[3];
            if (p == c.player || !player_targetable(p) || !player_position(p, pos)) continue;
            // Squared distance: players nearer than 20 units are not watched.
            if (d2(pos, s.position) < 400.0f) continue;
            if ((mode & 2) && player_team(p) == s.team) continue;
            cand[n++] = p;
        }
        if (n) {
            bot_attack_player(c, cand[rand_pick(n)]);
        } else if (battle_kind() == kBattleKindSolo) {
            watch_cp_fallback(c, bot_random_cp(7u, -1));
        } else {
            // Mask bit 1 stands for team 0's points and bit 2 for team 1's, so each team watches
            // the other's.
            const int other = s.team == 0 ? 2u : s.team == 1 ? 1u : 0u;
            watch_cp_fallback(c, bot_random_cp(uint32_t(other), -1));
        }
        // Set even when nothing was found; watch_countdown then still asks for a new choice on the
        // next call, as there is no target.
        c.watch_timer = rand_int_between(min_frames, max_frames);
    }
    bot_aim_target(c, a);
}

void bot_watch_control_point(BotActionContext& c, BotAction* a, int min_frames, int max_frames, int mode) {
    if (!watch_countdown(c)) {
        const int team = team_of(c);
        uint32_t mask = 0;
        const uint32_t own = team == 0 ? 1u : team == 1 ? 2u : 0u, other = team == 0 ? 2u : team == 1 ? 1u : 0u;
        if (battle_kind() == kBattleKindSolo) {
            // In a solo battle mode bit 0x4 takes in both teams' points and 0x8 has no effect;
            // mode 0x14 gives mask 7. Otherwise 0x18 gives team 0 mask 6.
            if (mode & 0x4) mask |= 3u;
        } else {
            if (mode & 0x4) mask |= own;
            if (mode & 0x8) mask |= other;
        }
        if (mode & 0x10) mask |= 4u;
        // The point the bot is staying at is left out of the draw; -1 excludes none.
        const int exclude = var_value(c, BV_STAY_AT_CP) ? c.view->var[BV_STAY_AT_CP].arg : -1;
        const int point = bot_random_cp(mask, exclude);
        watch_cp_fallback(c, point);
        c.watch_timer = rand_int_between(min_frames, max_frames);
    }
    bot_aim_target(c, a);
}

// ---- strafing and pushing ----

namespace {

// One strafe step: the bot's own value moves by the target's facing and side.
float strafe_step(BotActionContext& c) {
    float s = c.strafe;
    // True when the target faces more than 60 degrees away from the bot; distance plays no part.
    // The strafe then hovers at a moderate value instead of running to the full 1 or -1.
    const bool near = c.seen_cos < 0.5f;
    if (c.seen_side >= 0) {
        if (!near) s = s <= -1.0f ? -1.0f : s - 0.2f;
        else s = s > -0.4f ? s - 0.2f : s + 0.2f;
    } else {
        if (!near) {
            s = s >= 1.0f ? 1.0f : s + 0.2f;
        } else {
            // From 0 this goes to 0.2 and is lifted to 0.4; from 1.0 it falls to 0.8.
            if (s < 0.4f) s += 0.2f;
            if (s < 0.4f) s = 0.4f;
            else s -= 0.2f;
        }
    }
    c.strafe = clampf(fin(s), -1.0f, 1.0f);
    return c.strafe;
}

}  // namespace

void bot_strafe_approach(BotActionContext& c, BotAction* a) {
    if (!(c.flags & BCTX_TARGET)) return;
    bot_aim_geometry(c);
    const float s = strafe_step(c);
    if (BotCommand* p0 = pad(a, 0)) {
        p0->value[0] = s;
        // Zero or negative, which is forward as in bot_push_to_destination: a strafe of -0.4 with
        // seen_side at or above 0 gives -0.7. bot_strafe_leave uses the same amount with the
        // opposite sign.
        p0->value[1] = c.seen_side >= 0 ? (s - 1.0f) * 0.5f : (s + 1.0f) * -0.5f;
    }
}

// Has no target test of its own: without one the strafe goes on from the last seen values.
void bot_strafe_leave(BotActionContext& c, BotAction* a) {
    bot_aim_geometry(c);
    const float s = strafe_step(c);
    if (BotCommand* p0 = pad(a, 0)) {
        p0->value[0] = s;
        p0->value[1] = c.seen_side >= 0 ? (s - 1.0f) * -0.5f : (s + 1.0f) * 0.5f;
    }
}

void bot_push_to_destination(BotActionContext& c, BotAction* a) {
    if (!(c.flags & BCTX_DEST)) return;
    bot_steer_geometry(c);
    const float x = 1.4142135f * c.steer_cos;
    if (BotCommand* p0 = pad(a, 0)) {
        p0->value[1] = -5.0f * x;
        // The sideways part comes from the sine of the same angle: straight ahead gives about
        // -7.07 and almost 0, 45 degrees gives 5 each way. The max keeps rounding from putting a
        // negative number under the root.
        const float side = 5.0f * std::sqrt(std::max(0.0f, 1.9999999f - x * x));
        p0->value[0] = c.steer_side < 0 ? -side : side;
    }
}
