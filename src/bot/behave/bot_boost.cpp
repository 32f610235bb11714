// Boost, jump, stance and dodge: the plain boost between random gauge bounds, the skill's
// technique patterns (boost hold, the assault charger's two dashes), the boost pulse of
// the dodge, jumps with a hold time, crouching and standing, the dodge and the special
// dodge.
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_core.h"
#include "bot/bot_team.h"

using namespace bbh;

namespace {

constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u, kAction = 0x20000u;
// Kept in c.flags between calls: normally set when the gauge falls to the lower bound and cleared
// once it climbs above the upper one, so boost does not flicker around a single threshold. The
// boost routines below share it, so a rest begun by one also holds back the others.
constexpr uint32_t kResting = BCTX_BOOST_REST;
// kPatterns is the union 0x20 | 0x40 | 0x80, so clearing it from a technique word drops the hold
// and both dashes but keeps kCharger and kPulse.
constexpr uint32_t kPatterns = 0xe0u, kHold = 0x20u, kDashA = 0x40u, kDashB = 0x80u, kCharger = 0x10u, kPulse = 0x100u;

BotCommand* pad0(BotAction* a) { return a ? a->cmd[0] : nullptr; }
// cmd[2] is the earlier command that new presses are compared with; cmd[0] is the one being
// filled.
bool held_before(BotAction* a, uint32_t bit) { return a && a->cmd[2] && (a->cmd[2]->buttons & bit); }
bool pressed_now(BotAction* a, uint32_t bit) { return a && a->cmd[0] && (a->cmd[0]->buttons & bit); }
void press(BotAction* a, uint32_t bit) {
    if (BotCommand* p = pad0(a)) p->buttons |= bit;
}
// Leaves the bit out when the earlier command already has it, so the button is released between
// presses instead of being held down.
void press_once(BotAction* a, uint32_t bit) {
    if (!held_before(a, bit)) press(a, bit);
}
// One draw per tick against a chance: true when any succeeds.
bool chance_per_tick(float chance, uint32_t ticks) {
    // With a chance of 0.1 and 4 ticks the result is true in 1 - 0.9^4, about 34% of calls. The
    // cap of 16 bounds the loop after a long frame, and the test for a chance above 0 keeps a draw
    // of exactly 0 from succeeding.
    for (uint32_t i = 0; i < ticks && i < 16; ++i)
        if (rand_fraction() <= chance && chance > 0) return true;
    return false;
}
// A fresh value between y and x (y when they are within 1e-5).
float between(float x, float y) { return std::fabs(x - y) < 1e-5f ? y : y + rand_fraction() * (x - y); }

bool rises_above(const BotActionContext& c) { return bot_special_charging(c) || bot_can_hover(c); }

// The gauge bounds' rest rule shared by the patterns: true when boost may be pressed.
bool gauge_allows(BotActionContext& c, BotAction* a, float lower, float upper) {
    // With bounds 0.3 and 0.95, reaching 0.3 starts a rest that lasts until the gauge passes 0.95;
    // a value of 0.6 on the way up is still refused. A jump pressed in this step starts a rest
    // too, whatever the gauge shows.
    const float G = bot_energy(c);
    if (G > upper) c.flags &= ~kResting;
    if (G <= lower || (c.flags & kResting) || pressed_now(a, kJump)) {
        c.flags |= kResting;
        return false;
    }
    return true;
}

// The two assault-charger dash patterns may run: a ground robot with the charger as its
// special, the slot not locked, and (for a class-1 charger) moving forwards.
bool charger_dash_fits(const BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    if (s.robot_class != 0 || bot_special_arms_kind(s) != 26 || (s.status & 0x10000000u)) return false;
    if (bot_special_class(c) != 1) return true;
    const BotCommand* p = pad0(a);
    const float x = p ? fin(p->value[0]) : 0.0f, y = p ? fin(p->value[1]) : 0.0f;
    // A negative y is forwards, so a positive one rules the dash out. Otherwise the robot must be
    // steering within about 15 degrees (cosine 0.966) or pushing more along y than sideways; a
    // missing pad counts as 0, 0 and leaves only the steering test.
    if (y > 0) return false;
    return c.steer_cos > 0.9659258f || std::fabs(y) > std::fabs(x);
}

// The press of a dash pattern once its phase step asked for one.
void dash_press(BotActionContext& c, BotAction* a, float lower, float upper, bool want, bool own) {
    // The bounds are drawn afresh at each call: the upper between `upper` and 1, the lower between
    // 0 and `lower`. A step that does not want boost passes without starting a rest, so the pauses
    // of a dash pattern do not end it.
    const float u = between(1.0f, upper), l = between(lower, 0.0f);
    const float G = bot_energy(c);
    if (G > u) c.flags &= ~kResting;
    if (G > l && !(c.flags & kResting) && !pressed_now(a, kJump)) {
        if (want) {
            press(a, kBoost);
            if (own) c.own_buttons |= kBoost;
        }
        return;
    }
    c.flags |= kResting;
}

void plain_boost(BotActionContext& c, BotAction* a, float lower, float upper) {
    const BotSelfState& s = self_of(c);
    if (c.pose != 0) return;
    const float G = bot_energy(c);
    const float u = between(1.0f, upper), l = between(lower, 0.0f);
    if (G > u) c.flags &= ~kResting;
    // With this status bit set the rest ends as soon as the gauge is above the lower bound,
    // without waiting for the upper one.
    if ((s.status & 0x20000u) && G > l) c.flags &= ~kResting;
    if (G <= l || (c.flags & kResting)) {
        c.flags |= kResting;
        return;
    }
    if (pressed_now(a, kJump)) {
        // Boost joins a jump only for a robot that can rise on it; for others the jump starts a
        // rest.
        if (rises_above(c)) press(a, kBoost);
        else c.flags |= kResting;
        return;
    }
    press(a, kBoost);
}

// The unit facing (0, 0, -1) turned about the vertical by a yaw.
void yaw_dir(float yaw, float out[3]) {
    out[0] = -std::sin(yaw), out[1] = 0.0f, out[2] = -std::cos(yaw);
}

}  // namespace

void bot_boost(BotActionContext& c, BotAction* a, float lower, float upper, bool no_pattern) {
    const BotSelfState& s = self_of(c);
    // While a counted dash runs and boost was not held before, nothing is pressed; a boost still
    // held goes on to the checks below.
    if (s.dash_action != 0 && !held_before(a, kBoost) && s.dash_count > 0) return;
    if (c.heading_override) {
        // One push along the forced heading; the waypoint is put back and its geometry redone.
        float keep[3], d[3];
        copy3(keep, c.waypoint);
        yaw_dir(fin(c.heading_angle), d);
        for (int k = 0; k < 3; ++k) c.waypoint[k] = s.position[k] + d[k];
        c.flags &= ~BCTX_STEER_DONE;
        bot_push_to_destination(c, a);
        copy3(c.waypoint, keep);
        c.flags &= ~BCTX_STEER_DONE;
    }
    if (s.status & 0x200000u) return;
    float lo = fin(lower);
    const float hi = fin(upper);
    const float G = bot_energy(c);
    // This and the water case below use press_once, so boost comes as separate presses, and both
    // return before any technique pattern can run.
    if ((c.flags & (1u << 31)) && (c.flags & 0x1000000u) && G > lo && !rises_above(c)) {
        press_once(a, kBoost);
        return;
    }
    // An active class 4 charger may drain the gauge to 0: the rest is lifted and the lower bound
    // dropped, so the caller's reserve does not apply.
    if (bot_charger_active(c) && bot_special_class(c) == 4) {
        c.flags &= ~kResting;
        lo = 0.0f;
    }
    if (G > lo && c.jump_hold < 1 && (c.flags & BCTX_WATER) && !rises_above(c)) {
        press_once(a, kBoost);
        return;
    }
    // The skill's technique patterns.
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    uint32_t T = R.techniques;
    const int danger = var_value(c, BV_DANGER);
    if (s.robot_class == 0 && c.dest_kind == BTK_ENEMY_CORE && s.player >= 0 && s.player < 24 &&
        bot_team_data().player[s.player].other_base_dist < 100.0f && danger) {
        if (T & kCharger) {
            const bool active = bot_special_active(c);
            // Close to the enemy core the charge needs a heading within about 26 degrees (cosine
            // 0.9). The draw matters only for starting it; once the special is active the charge
            // goes on while the heading holds, and the patterns are dropped so that plain boost
            // drives it.
            if (c.steer_cos > 0.9f && (rand_fraction() <= R.charger_chance || active)) {
                if (!active && !(s.status & 0x10000000u)) bot_change_arms(c, 3);
                T &= ~kPatterns;
            } else if (active) {
                bot_change_arms(c, 3);
            }
        }
    }
    if (c.target_kind == BTK_ENEMY_CORE && !danger) T &= ~kPatterns;
    if (no_pattern) T &= ~kPatterns;
    // Pattern A has a phase of only 6 on the timer, too short for a step of more than 6 frames;
    // pattern B, whose phases last 12 or more, takes its place.
    if ((T & kDashA) && c.frame_inc > 6) T = (T & ~kDashA) | kDashB;
    if ((bot_special_class(c) == 4 && !(s.status & 0x10000000u)) || bot_can_hover(c)) T &= ~kPatterns;
    // When several pattern bits are set the hold wins, then B, then A.
    if (T & kHold) bot_boost_hold(c, a, lo, hi);
    else if (T & kDashB) bot_charger_dash_b(c, a, lo, hi);
    else if (T & kDashA) bot_charger_dash_a(c, a, lo, hi);
    else plain_boost(c, a, lo, hi);
}

void bot_boost_hold(BotActionContext& c, BotAction* a, float lower, float upper) {
    bot_release_charger(c);
    if (c.pose != 0) return;
    // For bounds 0.3 and 0.95 the upper limit falls in 0.95..1 and the lower in 0..0.3, drawn anew
    // at each call.
    const float u = std::fabs(1.0f - upper) < 1e-5f ? upper : upper + rand_fraction() * (1.0f - upper);
    const float l = std::fabs(lower) < 1e-5f ? 0.0f : rand_fraction() * lower;
    if (!gauge_allows(c, a, l, u)) return;
    // Pressed only when boost was up before and the timer has run out, so each press starts a new
    // dash.
    if (held_before(a, kBoost) || c.boost_timer >= 1) return;
    press(a, kBoost);
    const BotSelfState& s = self_of(c);
    // Waits one longer than the current dash; a duration that is not positive or is 100000 and
    // above counts as 0, giving a timer of 1.
    if (s.dash_action != 0) c.boost_timer = (s.dash_duration > 0 && s.dash_duration < 100000 ? s.dash_duration : 0) + 1;
}

// Cycles 12 on the timer with boost and 12 without. The phases advance even when the gauge refuses
// the press. The result is true at a phase change with boost pressed in this step, normally the
// end of the push, which bot_dodge uses to turn its strafe.
bool bot_boost_pulse(BotActionContext& c, BotAction* a) {
    bot_release_charger(c);
    if (c.pose != 0) return false;
    bool want = false, restart = false;
    switch (c.boost_phase) {
    case 0: c.boost_timer = 12, c.boost_phase = 1, want = true; break;
    case 1:
        want = true;
        if (c.boost_timer < 1) c.boost_timer = 12, c.boost_phase = 2, restart = true;
        break;
    case 2:
        if (c.boost_timer < 1) c.boost_phase = 0, restart = true;
        break;
    default: c.boost_phase = 0; break;
    }
    const float upper = 0.4f + rand_fraction() * 0.6f, lower = rand_fraction() * 0.3f;
    if (gauge_allows(c, a, lower, upper) && want) press(a, kBoost);
    return restart && pressed_now(a, kBoost);
}

namespace {

// The charger dashes' common start: without room for a dash, the plain boost hold; a jump,
// the air or a rest starts the pattern again. False when the hold was taken instead.
bool charger_dash_starts(BotActionContext& c, BotAction* a, float lower, float upper) {
    if (!charger_dash_fits(c, a)) {
        c.boost_phase = 0;
        bot_boost_hold(c, a, lower, upper);
        return false;
    }
    // With the phase back at 0 the pattern begins anew in this same call, but dash_press still
    // refuses boost during a jump or a rest.
    if (pressed_now(a, kJump) || (self_of(c).status & BSELF_AIRBORNE) || (c.flags & kResting)) c.boost_phase = 0;
    return true;
}

}  // namespace

void bot_charger_dash_a(BotActionContext& c, BotAction* a, float lower, float upper) {
    if (!charger_dash_starts(c, a, lower, upper)) return;
    bool want = false;
    // Read before the switch, because the phases reload the timer; a value set in this call is
    // judged at the next one.
    const bool expired = c.boost_timer < 1;
    switch (c.boost_phase) {
    // The cycle is 18 of boost, then the special is brought up for 6 more with boost still held,
    // then the charger is released for 8 without boost: 32 on the timer before phase 0 returns.
    case 0: bot_release_charger(c), c.boost_timer = 18, c.boost_phase = 1, want = true; break;
    case 1:
        want = true;
        if (expired) {
            if (!bot_special_active(c)) bot_change_arms(c, 3);
            c.boost_timer = 6, c.boost_phase = 2;
        }
        break;
    case 2:
        want = !expired;
        if (expired) bot_release_charger(c), c.boost_timer = 8, c.boost_phase = 3;
        break;
    default:
        if (expired) c.boost_timer = 0, c.boost_phase = 0;
        break;
    }
    dash_press(c, a, lower, upper, want, false);
}

void bot_charger_dash_b(BotActionContext& c, BotAction* a, float lower, float upper) {
    if (!charger_dash_starts(c, a, lower, upper)) return;
    bool want = false;
    const bool expired = c.boost_timer < 1;
    switch (c.boost_phase) {
    // Unlike pattern A, boost is pressed singly at the start, after 19 and after a further 12,
    // when the special comes up, and is then held for the last 12. That makes 43 on the timer, and
    // the presses are recorded in own_buttons.
    case 0: bot_release_charger(c), c.boost_timer = 19, c.boost_phase = 1, want = true; break;
    case 1:
        if (expired) c.boost_timer = 12, c.boost_phase = 2, want = true;
        break;
    case 2:
        if (expired) {
            if (!bot_special_active(c)) bot_change_arms(c, 3);
            c.boost_timer = 12, c.boost_phase = 3, want = true;
        }
        break;
    default:
        want = !expired;
        if (expired) c.boost_timer = 0, c.boost_phase = 0;
        break;
    }
    dash_press(c, a, lower, upper, want, true);
}

// Returns 0 when a jump is not possible now (one is under way, or energy is at 0.3 or less) and 1
// otherwise. A 1 does not mean jump was pressed: a failed draw, being airborne or letting go of a
// finished hold gives it too.
int bot_jump(BotActionContext& c, BotAction* a, int hold, float chance) {
    const BotSelfState& s = self_of(c);
    if (held_before(a, kJump)) {
        // Keeps the button down while the hold time lasts; at 0 it is left out, which releases the
        // jump.
        if (c.jump_hold > 0) {
            bot_release_charger(c);
            press(a, kJump);
        }
        return 1;
    }
    if (s.jump_action != 0 && s.jump_count >= 1 && s.jump_count <= s.jump_max) return 0;
    if (bot_energy(c) <= 0.3f) return 0;
    if ((s.status & BSELF_AIRBORNE) || !chance_per_tick(chance, c.frame_inc)) return 1;
    bot_release_charger(c);
    press(a, kJump);
    c.flags |= BCTX_JUMP_HELD;
    c.jump_hold = hold;
    return 1;
}

void bot_crouch(BotActionContext& c, BotAction* a) {
    if (self_of(c).button_action == 1 && bot_can_crouch(c) && c.pose != 1) press_once(a, kAction);
}
void bot_stand(BotActionContext& c, BotAction* a) {
    if (self_of(c).button_action != 1 || c.pose == 0) return;
    // A robot that cannot crouch leaves its pose with boost instead of the action button.
    press_once(a, bot_can_crouch(c) ? kAction : kBoost);
}

namespace {

// The strafe value's next step: toward +1 or -1, jumping around the end it reaches.
float strafe_step(const BotActionContext& c, float s) {
    bool up;
    if (c.tactic == 1 && (c.dest_kind == BTK_CP || c.dest_kind == BTK_ENEMY_CP)) {
        // Which side of the robot the destination lies on (its right hand: yaw - 90 degrees).
        const BotSelfState& me = self_of(c);
        float right[3], off[3];
        yaw_dir(fin(me.body_rotation[1]) - kPi / 2.0f, right);
        sub3(off, c.dest_pos, me.position);
        // At yaw 0 the right-hand vector is (1, 0, 0), so a destination 5 m toward negative x
        // gives -5 and sends the strafe toward +1. Straight ahead counts as the left side.
        up = dot3(off, right) <= 0.0f;
    } else {
        up = c.seen_side < 0;
    }
    // From 0 going up the values are 0.4, 0.8, 1.2, then 0.8 and 1.2 in turn, since anything at or
    // past 1 steps back.
    if (up) s = s < 1.0f ? s + 0.4f : s - 0.4f;
    else s = s > -1.0f ? s - 0.4f : s + 0.4f;
    return clampf(fin(s), -1.5f, 1.5f);
}

}  // namespace

void bot_dodge(BotActionContext& c, BotAction* a, bool forward) {
    const BotSelfState& me = self_of(c);
    const int cls = bot_special_class(c);
    if (cls == 2 || cls == 4) {
        // Sampled before the switch, so a special brought up here still gets the ordinary dodge in
        // this call; the special dodge takes over on a later one.
        const bool active = bot_special_active(c);
        if (me.special_gauge > 0 && me.boost_gauge <= 0 && !active) bot_change_arms(c, 3);
        if (active) {
            bot_special_dodge(c, a, forward);
            return;
        }
    }
    if (!(c.flags & BCTX_TARGET)) return;
    bot_aim_geometry(c);
    float s = a && a->cmd[2] ? a->cmd[2]->value[0] : 0.0f;
    s = strafe_step(c, s);
    if (BotCommand* p = pad0(a)) {
        p->value[0] = s;
        // Forward is negative, so a heading that points away (negative cosine) backs the robot up
        // instead.
        if (forward) p->value[1] = c.steer_cos < 0 ? std::fabs(s) : -std::fabs(s);
    }
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    // No second jump over an obstacle jump of this step.
    if (!pressed_now(a, kJump) && c.target_dist < 20.0f && (c.flags & BCTX_AIMED) && !(me.status & 0x100u))
        bot_jump(c, a, 30, R.jump_chance);
    if (!(R.techniques & kPulse)) {
        if (!(me.status & 0x20u) && chance_per_tick(R.boost_chance, c.frame_inc)) bot_boost(c, a, 0.3f, 0.95f);
    } else if (bot_boost_pulse(c, a)) {
        if (BotCommand* p = pad0(a)) p->value[0] = -p->value[0];   // the strafe turns at every pulse
    }
}

void bot_special_dodge(BotActionContext& c, BotAction* a, bool forward) {
    if (!(c.flags & BCTX_TARGET)) return;
    bot_aim_geometry(c);
    float s = a && a->cmd[2] ? a->cmd[2]->value[0] : 0.0f;
    // The strafe changes only when the timer runs out; in between the earlier value is written
    // again. With one frame per step the side value holds for 60 frames.
    if (c.dodge_timer < 1) {
        s = strafe_step(c, s);
        c.dodge_timer = 60;
    } else {
        c.dodge_timer -= int32_t(c.frame_inc);
    }
    if (BotCommand* p = pad0(a)) {
        p->value[0] = s;
        if (forward) p->value[1] = -std::fabs(s);
    }
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    if (!pressed_now(a, kJump) && c.target_dist < 20.0f && (c.flags & BCTX_AIMED)) bot_jump(c, a, 30, R.jump_chance);
    bot_boost(c, a, 0.3f, 0.95f);
}
