// Body moves during an attack: when the long tackle, the vertical dive, a button action, a
// dash action or a jump action is worth it against the attack target, the routine that
// fires one of them, and the recorded button presses.
#include <initializer_list>

#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "arms/armstable.h"
#include "bot/bot_stage.h"
#include "bot/bot_move_links.h"
#include "bot/bot_team.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "player/player.h"

using namespace bbh;

namespace {

// Decides when a body move is worth making against the attack target, and when to glide or hover,
// and puts the button presses into the action. bot_try_body_action ties the attack moves together:
// it runs the cooldown, keeps aiming while a melee action is under way, then tests the button,
// dash and jump actions in that order. Presses go into cmd[0], and cmd[2] tells which buttons were
// held in the last step. The board keeps the cooldown, the glide timer and the target geometry
// between calls.
constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u, kAction = 0x20000u;
// The first three are cosines of 5, 15 and 30 degrees, compared with aim_cos: a larger cosine
// means a target nearer the middle of the view. k10Deg is an angle in radians, compared with the
// body's pitch directly.
constexpr float kCos5 = 0.9961947f, kCos15 = 0.9659258f, kCos30 = 0.8660254f, k10Deg = 0.17453294f;

bool held_before(BotAction* a, uint32_t bit) { return a && a->cmd[2] && (a->cmd[2]->buttons & bit); }
// Pressed in this step unless already held in the last one; true when pressed.
bool press_once(BotAction* a, uint32_t bit) {
    // A held button is left unpressed here so that it can come up; pressing it again would only
    // prolong the hold.
    if (!a || !a->cmd[0] || held_before(a, bit)) return false;
    a->cmd[0]->buttons |= bit;
    return true;
}

// Free: an attack target, energy left, a normal or reloading body and no danger.
bool free_to_move(BotActionContext& c) {
    const int ac = self_of(c).action_class;
    return (c.flags & BCTX_TARGET) && bot_energy(c) > 0 && (ac == 0 || ac == 2) && !bot_in_danger_field(c);
}

int member_subtype(const BotActionContext& c) {
    const int32_t link = self_of(c).enemy_link;
    return bot_enemy_member_subtype(link);
}

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

}  // namespace

bool bot_in_melee_action(const BotActionContext& c) {
    return in(self_of(c).action_class, {7, 11, 13, 14, 16, 17, 18, 20});
}

bool bot_long_tackle_effective(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (s.dash_action != 2 || !free_to_move(c)) return false;
    const float R = s.dash_variant == 6 ? 40.0f : 15.0f;
    // The allowed aim error widens as the target gets closer. With R = 15, a target at 15 gives t
    // = 0 and needs 15 degrees, one at 10 gives t = 0.5 and about 24 degrees, and one at 5 or
    // nearer gives t = 1 and 30 degrees.
    const float t = clampf((R - c.target_dist) / (R - 5.0f), 0.0f, 1.0f);
    return c.target_dist <= R && c.aim_cos >= kCos15 - 0.0999004f * t;
}

// Worth it when enough known enemies are below the robot. The attack target counts 2 and another
// enemy 1, and more than 1 is needed, so the target alone will do, or any two others.
bool bot_vertical_dive_effective(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (s.button_action != 7 || !(c.flags & BCTX_TARGET) || !(bot_energy(c) > 0) || !bot_can_crouch(c) ||
        !(c.flags & 0x1000000u))
        return false;
    const float ground = s.position[1] - s.height;
    int count = 0;
    const BotKnowEntry* list = list_of(c, BV_FIND_ENEMY_ALL, &count);
    int points = 0;
    for (int i = 0; i < count; ++i) {
        const BotKnowEntry& e = list[i];
        if (!(e.value > 0 && e.value2 > 0)) continue;
        float p[3];
        if (!player_position(e.player, p)) continue;
        // Keeps enemies lower than the robot, at most 4 below its ground and within 10 units
        // horizontally (100 is squared). At altitude 30 and height 12 the ground is 18, so enemies
        // from 14 up to just under 30 count.
        if (!(p[1] < s.position[1]) || p[1] < ground - 4.0f || d2xz(p, s.position) > 100.0f) continue;
        points += c.target_kind == BTK_ENEMY && c.target_id == e.player ? 2 : 1;
    }
    return points > 1;
}

bool bot_button_action_effective(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const int k = s.button_action;
    if (!(c.flags & BCTX_TARGET) || !in(k, {4, 5, 7, 8, 9, 10})) return false;
    if ((s.action_class != 0 && s.action_class != 2) || !bot_can_crouch(c) || bot_in_danger_field(c)) return false;
    // With this status bit set, a robot more than 5 above the ground is limited to kind 7, whose
    // own test looks for enemies underneath.
    if (k != 7 && (s.status & 0x100u) && s.height > 5.0f) return false;
    // Refreshes target_dist and aim_cos, which the two lines below read. The dash and jump tests
    // do not do this and use the values already on the board.
    bot_aim_geometry(c);
    const float d = c.target_dist;
    const bool facing = c.aim_cos > kCos15;
    switch (k) {
    case 4: return facing && d <= (s.button_variant == 2 ? 15.0f : 10.0f);
    case 5: return facing && d <= 10.0f;
    case 7: return bot_vertical_dive_effective(c);
    case 8: return d <= 5.0f;
    case 9: return facing && d >= 5.0f && d <= 15.0f;
    // The filter at the top lets six kinds through and five have a case, so only 10 arrives here.
    default: return facing && d <= 5.0f;   // 10
    }
}

bool bot_dash_action_effective(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const int k = s.dash_action;
    if (!free_to_move(c) || !in(k, {2, 3, 4})) return false;
    // The player's near point behind the robot: dashing would carry it away.
    if (s.player >= 0 && s.player < 24) {
        const int np = bot_team_data().player[s.player].near_point;
        float p[3], fwd[3], off[3];
        if (np >= 0 && cp_position(np, p)) {
            bot_facing(s.body_rotation, fwd);
            sub3(off, p, s.position);
            // Only the sign matters: a point exactly to the side gives 0 and does not stop the
            // dash.
            if (dot3(off, fwd) < 0) return false;
        }
    }
    // A pitch that is not finite becomes 0 and so passes as level.
    const float pitch = fin(s.body_rotation[0]), d = c.target_dist;
    switch (k) {
    case 2: return c.aim_cos > kCos15 && d <= 15.0f && std::fabs(pitch) <= k10Deg;
    case 3: return c.aim_cos > kCos15 && d >= 5.0f && d <= 15.0f && std::fabs(pitch) <= k10Deg;
    // Pitch is bounded on one side only here, unlike kinds 2 and 3: -0.5 passes, 0.2 does not.
    default: return c.aim_cos > kCos5 && d >= 10.0f && d <= 25.0f && pitch <= k10Deg;   // 4
    }
}

bool bot_jump_action_effective(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const int k = s.jump_action;
    if (!free_to_move(c) || !in(k, {2, 3, 4})) return false;
    if ((s.status & BSELF_AIRBORNE) && s.jump_count > s.jump_max) return false;
    const float d = c.target_dist;
    if (k == 2) return c.aim_cos >= kCos30 && d >= 10.0f && d <= 20.0f;
    // Kinds 3 and 4 want the target behind the robot, within 30 degrees of straight back: an
    // aim_cos of -0.9 passes, -0.8 does not.
    return c.aim_cos <= -kCos30 && d <= 10.0f;
}

// The button is recorded in own_buttons only when it was newly pressed, so a true result and the
// record agree. Unlike the logged variants below, it leaves own_buttons_log alone.
bool bot_press_boost_own(BotActionContext& c, BotAction* a) {
    if (!(bot_energy(c) > 0) || !press_once(a, kBoost)) return false;
    c.own_buttons |= kBoost;
    return true;
}
bool bot_press_boost_logged(BotActionContext& c, BotAction* a) {
    if (!(bot_energy(c) > 0) || !press_once(a, kBoost)) return false;
    c.own_buttons |= kBoost;
    c.own_buttons_log |= kBoost;
    return true;
}
bool bot_press_jump_logged(BotActionContext& c, BotAction* a) {
    if (!(bot_energy(c) > 0) || !press_once(a, kJump)) return false;
    c.own_buttons |= kJump;
    c.own_buttons_log |= kJump;
    return true;
}

// Returns true when a body move takes up this step, which does not promise a press: the button may
// still be held from the last step, or a melee action may already be running.
bool bot_try_body_action(BotActionContext& c, BotAction* a) {
    // The cooldown runs down with the game ticks of the steps that try a move.
    if (c.body_action_cooldown > 0) c.body_action_cooldown -= int32_t(c.frame_inc);
    const int sub = member_subtype(c);
    if (sub == 0 || sub == 2) return false;
    const BotSelfState& s = self_of(c);
    // Scales the chance of a pause drawn at the end, so a smaller k means fewer pauses. Each
    // usable action takes off a fifth; all three leave 0.512.
    float k = 1.0f;
    if (in(s.button_action, {4, 5, 7, 8, 9, 10})) k *= 0.8f;
    if (in(s.dash_action, {2, 3, 4})) k *= 0.8f;
    if (in(s.jump_action, {2, 3, 4})) k *= 0.8f;
    // Replaces the product above instead of scaling it further.
    if (sub == 1 || sub == 3) k = 0.5f;
    // Tested before the cooldown check, so a move under way keeps its aim while the cooldown runs.
    if (bot_in_melee_action(c)) {
        bot_aim_target(c, a);
        bot_release_charger(c);
        // Drawn only once the old value has run out. Renewing it in each melee step would keep
        // pushing the end of the wait back.
        if (c.body_action_cooldown < 1) c.body_action_cooldown = rand_int_between(180, 360);
        return true;
    }
    if (c.body_action_cooldown >= 1) return false;
    if (bot_button_action_effective(c)) {
        press_once(a, kAction);
        return true;
    }
    if (bot_dash_action_effective(c)) {
        bot_press_boost_logged(c, a);
        return true;
    }
    if (bot_jump_action_effective(c)) {
        bot_press_jump_logged(c, a);
        return true;
    }
    // One draw per game tick keeps the pause rate independent of the step length: at k = 1, two
    // ticks give about 5.9 percent. A step of 0 ticks counts as one, and 16 draws are the limit. A
    // hit blocks new moves for 300 ticks.
    const uint32_t ticks = c.frame_inc > 0 ? c.frame_inc : 1u;
    for (uint32_t i = 0; i < ticks && i < 16; ++i)
        if (rand_fraction() <= 0.03f * k) {
            c.body_action_cooldown = 300;
            break;
        }
    return false;
}

// ---- the flight special ----

int bot_special_class(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (bot_special_arms_kind(s) != 26) return 0;
    const int id = s.slot_arms_ids[3];
    if (id == 217 || id == 218 || id == 789 || id == 797) return 4;
    // An id outside 0..1010 reads record 0, which keeps the table lookup in range.
    const ArmsRecord& r = get_arms_record(id >= 0 && id <= 1010 ? id : 0, false);
    return r.charge_hold == 1.0f ? 1 : 2;
}

bool bot_special_charging(const BotActionContext& c) {
    return bot_special_arms_kind(self_of(c)) == 26 && bot_special_active(c) && bot_special_class(c) == 4;
}

namespace {

// The next route entry's height above the robot's ground, or false when the route is done.
bool route_link_height(const BotActionContext& c, float* need) {
    if (!c.navi || c.route_index < 0 || c.route_index >= c.route.count()) return false;
    // cell_data is given this local buffer and may return a pointer to it, so the result must not
    // outlive the function.
    BotNaviCellData copy;
    const int32_t cell = c.route.cells[size_t(c.route_index)];
    const BotNaviCellData* d = cell >= 0 && cell < c.navi->cell_count ? c.navi->cell_data(cell, &copy) : nullptr;
    if (!d) return false;
    const BotSelfState& s = self_of(c);
    *need = fin(d->centre[1] - (s.position[1] - s.height));
    return true;
}

// The glide's stop conditions.
bool glide_stops(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (s.footing != -1 && (uint32_t(s.footing) >> 28) == 4u) return true;   // on a control-point object
    if (c.flags & BCTX_DEST) {
        const int k = c.dest_kind;
        if ((k == 24 || k == 23 || k == 7 || k == 8) && d2xz(c.dest_pos, s.position) <= 100.0f) return true;
        if (!(c.flags & BCTX_TARGET) && (k == 35 || k == 13)) {
            float p[3];
            // This stop applies only without an attack target. It measures in three dimensions, 5
            // units beyond the point's radius.
            const float r = bot_cp_radius(c.dest_id) + 5.0f;
            if (cp_position(c.dest_id, p) && d2(p, s.position) <= r * r) return true;
        }
    }
    float need = 0;
    // Both heights count from the same ground, so this compares the next cell with the robot
    // itself: it stops when the cell is at most 8 above it, or lower. Without a next cell the
    // glide goes on.
    return route_link_height(c, &need) && need - s.height <= 8.0f;
}

}  // namespace

// Keeps the robot between low and high by holding jump, and returns true in the steps where it
// wants the button down. Below low it always climbs; between the two it acts only when the robot
// starts to fall.
bool bot_special_glide(BotActionContext& c, BotAction* a, float low, float high, bool use_altitude) {
    if (bot_special_class(c) != 4) return false;
    const BotSelfState& s = self_of(c);
    const float h = use_altitude ? s.position[1] : s.height;
    const bool locked = (s.status & 0x10000000u) != 0;
    if (!bot_special_active(c) && !locked) bot_change_arms(c, 3);
    // Set or cleared on each call that gets this far, so the stop lasts only while its conditions
    // hold.
    if (glide_stops(c)) c.flags |= 0x4000000u;
    else c.flags &= ~0x4000000u;
    if (c.flags & (0x4000000u | 0x8000000u)) return false;
    // On the ground with jump still held, a step without the press lets the button come up first.
    if (locked || (!(s.status & BSELF_AIRBORNE) && held_before(a, kJump))) return false;
    float lo = fin(low), hi = fin(high);
    const int id = s.slot_arms_ids[3];
    if (id == 217 || id == 797) lo *= 0.5f, hi *= 0.5f;
    float need = 0;
    // Comes after the halving so that the route's height is not halved too. A next cell at 50 with
    // hi at 40 raises hi to 56.
    if (route_link_height(c, &need) && need > hi) hi = need + 6.0f;
    c.glide_timer -= int32_t(c.frame_inc);
    if (c.glide_timer < 0) c.glide_timer = 0;
    BotCommand* p0 = a ? a->cmd[0] : nullptr;
    if (h < lo || c.glide_timer > 0) {
        if (p0) p0->buttons |= kJump;
        return true;
    }
    if (h < hi && s.vertical_speed < 0) {
        if (p0) p0->buttons |= kJump;
        // The timer keeps the button down for 30 to 60 ticks, so the robot does not tap jump at
        // each small drop.
        c.glide_timer = rand_int_between(30, 60);
        return true;
    }
    return false;
}

// ---- hovering and the ace tackle ----

bool bot_can_hover(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    return (s.status & 0x80000u) && s.hover_param > 0 && s.hover_ratio < 1.0f && s.boost_gauge > 0 && c.hover_mode != 1;
}

bool bot_hover(BotActionContext& c, BotAction* a, float rise, float band, bool near_target) {
    if (!bot_can_hover(c)) return false;
    const BotSelfState& s = self_of(c);
    float ra = fin(rise), b = fin(band);
    float g = s.position[1] - s.height;
    if (near_target && (c.flags & BCTX_TARGET) && b > 1e-5f) {
        const float d = std::sqrt(d2xz(c.target_pos, s.position));
        // Closer than the band, the rise shrinks with the distance: rise 20, band 40 and distance
        // 10 give a rise of 5 and a band of 10. The rise must be scaled before b is overwritten.
        if (d < b) ra *= d / b, b = d;
    }
    float need = 0;
    // g is an altitude, not a height. Adding the robot's ground to need gives the next cell's
    // altitude, which takes over as the base when it is higher.
    if (route_link_height(c, &need) && need + (s.position[1] - s.height) > g) g = need + (s.position[1] - s.height);
    const float top = g + ra;
    if (glide_stops(c)) return false;
    const bool airborne = (s.status & BSELF_AIRBORNE) != 0;
    // In hover mode 2 a robot that is already falling gets no hover.
    if (!(c.hover_mode != 2 || !airborne || s.vertical_speed >= 0)) return false;
    if (!airborne && held_before(a, kJump)) return false;
    if (airborne && s.vertical_speed < 0) {
        // Above the top it lets itself fall, unless it keeps level with an enemy in the air.
        const bool air_target = near_target && (c.flags & BCTX_TARGET) && c.target_kind == BTK_ENEMY &&
                                c.target_id >= 0 && c.target_id < 24 && !player_on_ground(c.target_id);
        if (s.position[1] > top && !air_target) return false;
        // bot_danger_vector runs before danger_weight is read. The result is the gauge to keep in
        // reserve while in danger.
        const float want = bot_danger_vector(c) ? s.hover_cost * c.danger_weight : 0.0f;
        float gauge = s.boost_gauge;
        if (bot_special_arms_kind(s) == 39 && bot_special_active(c))
            gauge += fin(s.special_gauge * s.hover_item_value * s.hover_cost * 0.0001f);
        // Small reserves are ignored: a want of 0.25 never stops the hover, while a want of 0.4
        // stops it when the gauge is at 0.35.
        if (gauge < want && want > 0.3f) return false;
    }
    const float limit = g + b + ((s.status & 0x100u) ? 20.0f : 0.0f);
    if (!(s.position[1] < limit)) return false;
    // The hover is the double jump's second jump, which only a new press in the air starts
    // (the button held on from the take-off lets the first jump end): from the ground the
    // press was a plain jump, and the bots hopped on the spot.
    if (!airborne) return false;
    // Reports the hover as wanted but leaves jump unpressed for this step, so that the next step
    // can make the new press. Once jump_count reaches 2, the line below holds the button down.
    if (s.jump_count < 2 && held_before(a, kJump)) return true;
    if (a && a->cmd[0]) a->cmd[0]->buttons |= kJump;
    return true;
}

void bot_ace_tackle(BotActionContext& c, BotAction* a, bool option) {
    const BotSelfState& s = self_of(c);
    if (s.special_gauge == 0 || bot_special_arms_kind(s) != 26 || !bot_special_active(c) || bot_special_class(c) != 4) return;
    // The mask drops the top four bits of the id, so 0x40000005 becomes 5. The tackle target is
    // set only for an enemy, while the boost press below happens for other targets too.
    if (c.target_kind == BTK_ENEMY) bot_tackle_target(c.player, int32_t(uint32_t(c.target_id) & 0x0FFFFFFFu), option ? 2 : 0);
    bot_press_boost_own(c, a);
}
