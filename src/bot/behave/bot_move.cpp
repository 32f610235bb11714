// Boost, jump, stance and dodge; the obstacle handling while moving; the shot bursts and
// the arms-slot change the default behaviours use.
#include "base/log.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_links.h"
#include "bot/bot_manager.h"
#include "player/player_services.h"

using namespace bbh;

namespace {

constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u, kAction = 0x20000u, kFire = 0x200u;
constexpr uint32_t kResting = BCTX_BOOST_REST;

BotCommand* pad0(BotAction* a) { return a ? a->cmd[0] : nullptr; }
bool held_before(BotAction* a, uint32_t bit) { return a && a->cmd[2] && (a->cmd[2]->buttons & bit); }
bool pressed_now(BotAction* a, uint32_t bit) { return a && a->cmd[0] && (a->cmd[0]->buttons & bit); }
void press(BotAction* a, uint32_t bit) {
    if (BotCommand* p = pad0(a)) p->buttons |= bit;
}
void press_once(BotAction* a, uint32_t bit) {
    if (!held_before(a, bit)) press(a, bit);
}
// One draw per tick against a chance: true when any succeeds.
bool chance_per_tick(float chance, uint32_t ticks) {
    for (uint32_t i = 0; i < ticks && i < 16; ++i)
        if (rand_fraction() <= chance && chance > 0) return true;
    return false;
}

}  // namespace

// ---- state tests ----

bool bot_charger_active(const BotActionContext& c) {
    return bot_special_arms_kind(self_of(c)) == 26 && bot_special_active(c);
}
float bot_energy(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    return fin(bot_charger_active(c) ? s.special_gauge : s.boost_gauge);
}
bool bot_can_crouch(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (s.button_action == 0 || s.touched_marker != -1 || s.state == 12) return false;
    if (!(s.status & BSELF_AIRBORNE))
        return s.machine_id == -1 && s.lift_id == -1 && s.catapult_id == -1 && !(s.status & 0x400000u);
    return s.button_action != 1;
}

// ---- boost, jump, stance, dodge ----

void bot_boost(BotActionContext& c, BotAction* a, float lower, float upper) {
    const BotSelfState& s = self_of(c);
    if (s.status & 0x200000u) return;
    const float G = bot_energy(c);
    if ((c.flags & (1u << 31)) && (c.flags & 0x1000000u) && G > lower) {
        press_once(a, kBoost);
        return;
    }
    if (G > lower && c.jump_hold < 1 && (c.flags & BCTX_WATER)) {
        press_once(a, kBoost);
        return;
    }
    if (c.pose != 0) return;
    const float u = std::fabs(1.0f - upper) < 1e-5f ? upper : upper + rand_fraction() * (1.0f - upper);
    const float l = std::fabs(lower) < 1e-5f ? 0.0f : rand_fraction() * lower;
    if (G > u) c.flags &= ~kResting;
    if ((s.status & 0x20000u) && G > l) c.flags &= ~kResting;
    if (G <= l || (c.flags & kResting)) {
        c.flags |= kResting;
        return;
    }
    if (pressed_now(a, kJump)) {
        c.flags |= kResting;
        return;
    }
    press(a, kBoost);
}

int bot_jump(BotActionContext& c, BotAction* a, int hold, float chance) {
    const BotSelfState& s = self_of(c);
    if (held_before(a, kJump)) {
        if (c.jump_hold > 0) press(a, kJump);
        return 1;
    }
    if (bot_energy(c) <= 0.3f) return 0;
    if ((s.status & BSELF_AIRBORNE) || !chance_per_tick(chance, c.frame_inc)) return 1;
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
    press_once(a, bot_can_crouch(c) ? kAction : kBoost);
}

void bot_dodge(BotActionContext& c, BotAction* a, bool forward) {
    if (!(c.flags & BCTX_TARGET)) return;
    bot_aim_geometry(c);
    float s = a && a->cmd[2] ? a->cmd[2]->value[0] : 0.0f;
    const bool up = c.seen_side < 0;
    if (up) s = s < 1.0f ? s + 0.4f : s - 0.4f;
    else s = s > -1.0f ? s - 0.4f : s + 0.4f;
    s = clampf(fin(s), -1.5f, 1.5f);
    if (BotCommand* p = pad0(a)) {
        p->value[0] = s;
        if (forward) p->value[1] = c.steer_cos < 0 ? std::fabs(s) : -std::fabs(s);
    }
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    if (c.target_dist < 20.0f && (c.flags & BCTX_AIMED) && !(self_of(c).status & 0x100u)) bot_jump(c, a, 30, R.jump_chance);
    if (!(self_of(c).status & 0x20u) && chance_per_tick(R.boost_chance, c.frame_inc)) bot_boost(c, a, 0.3f, 0.95f);
}

// ---- obstacles ----

namespace {

void turn_stick(BotAction* a, bool left) {
    BotCommand* p = pad0(a);
    if (!p) return;
    const float x = p->value[0], y = p->value[1];
    if (left) p->value[0] = y, p->value[1] = -x;
    else p->value[0] = -y, p->value[1] = x;
}

void probe_dir(const BotSelfState& s, float d[3]) {
    bot_turn_vector(s.body_rotation, s.move_vector, d);
    if (!norm3(d)) bot_facing(s.body_rotation, d);
}

bool sweep(const BotSelfState& s, const float d[3], float height, float length, float radius) {
    const BotWorldLinks& W = bot_world_links();
    if (!W.sweep) return false;
    const float from[3] = {s.position[0], s.position[1] + height, s.position[2]};
    const float to[3] = {from[0] + d[0] * length, from[1] + d[1] * length, from[2] + d[2] * length};
    return W.sweep(from, to, radius, s.player);
}

// A bot pushing against something for 10 s says where (once per stuck spell).
void note_stuck(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (c.stuck_ticks_xz < 600) {
        c.stuck_logged = 0;
        return;
    }
    if (c.stuck_logged) return;
    c.stuck_logged = 1;
    log_print(4, "bot %d: stuck for %d ticks at (%.1f, %.1f, %.1f); no jump or route frees it\n", int(c.player),
              int(c.stuck_ticks_xz), double(s.position[0]), double(s.position[1]), double(s.position[2]));
}

}  // namespace

bool bot_jump_hurdle(BotAction* a, BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    note_stuck(c);
    if (c.pose == 1) return false;
    float d[3];
    probe_dir(s, d);
    const bool low = sweep(s, d, 1.5f, 3.0f, 1.0f);
    const bool high = sweep(s, d, 8.7f, 3.0f, 0.5f);
    if (c.stuck_ticks_xz >= 180 && !held_before(a, kBoost)) {
        turn_stick(a, rand_pick(2) == 0);
        press(a, kBoost);
        // Against a wall the route is planned again from where the bot stands.
        if (c.stuck_ticks_xz >= 360 && (c.flags & BCTX_DEST)) bot_route_rebuild(c);
        return false;
    }
    if (held_before(a, kJump)) {
        if (c.jump_hold > 0) {
            if (!low && !(s.status & 0x20000u) && c.jump_hold > 10) c.jump_hold = 10;
            press(a, kJump);
        }
        return true;
    }
    const int ft = 60;
    float threshold = c.stuck_ticks_xz > int32_t(0.9f * ft) ? 0.9f : c.stuck_ticks_xz > int32_t(0.5f * ft) ? 0.5f : 0.3f;
    if (threshold == 0.5f && (c.flags & BCTX_WATER)) threshold = 0.9f;
    if (bot_energy(c) <= threshold) return false;
    if (high) {
        // A tall obstacle: step aside, the side by the sign of the cross product.
        turn_stick(a, (d[2] * 3.0f - d[0] * 3.0f) < 0);
        return false;
    }
    if (c.stuck_ticks < 60 && !low) return true;
    const BotStageLinks& L = bot_stage_links();
    BotGroundHit g;
    const float ahead[3] = {s.position[0] + d[0] * 3.0f, s.position[1] + 0.5f, s.position[2] + d[2] * 3.0f};
    if (L.ground_probe && L.ground_probe(ahead, &g) && (g.attr & 0x20020u) && g.material != 0x13 && !(s.status & 0x20000u))
        return false;
    if (s.status & BSELF_AIRBORNE) return true;
    press(a, kJump);
    c.flags |= 0x100000u | BCTX_JUMP_HELD;
    c.jump_hold = 46;
    return true;
}

bool bot_route_rebuild(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return false;
    const int kind = c.dest_kind;
    const int32_t id = c.dest_id;
    const float keep[3] = {c.dest_pos[0], c.dest_pos[1], c.dest_pos[2]};
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
    c.route_state = 0;
    c.dest_kind = kind, c.dest_id = id;
    copy3(c.dest_pos, keep);
    return bot_set_destination(-1, c, -1);
}
