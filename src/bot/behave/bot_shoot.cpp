// Shooting in bursts with the line-of-fire and team-mate tests, the default bursts of the
// held arms, shooting to repair, the arms-slot change and the assault charger's release.
#include <initializer_list>

#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_manager.h"
#include "bot/bot_team.h"
#include "core/frametiming.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace bbh;

namespace {

constexpr uint32_t kFire = 0x200u, kModeButton = 0x400u;
constexpr uint32_t kPressedLast = 0x2u, kOnTarget = BCTX_AIMED_CONE;

bool held_before(BotAction* a, int pad, uint32_t bit) {
    const BotCommand* p = a ? a->cmd[2 + pad] : nullptr;
    return p && (p->buttons & bit);
}
void press(BotAction* a, int pad, uint32_t bit) {
    if (a && a->cmd[pad]) a->cmd[pad]->buttons |= bit;
}

// Elapsed ticks of the burst cycle on the bot manager's tick sum; 0 without a cycle. A cycle
// begun on a tick sum of 0 is stored as begun at 1 (0 means no cycle), so a sum below the
// start counts as no time gone.
uint32_t burst_elapsed(const BotActionContext& c) {
    if (c.shot_start == 0) return 0;
    const uint32_t now = bot_manager_tick_sum();
    return now >= c.shot_start ? now - c.shot_start : 0u;
}
void burst_begin(BotActionContext& c) {
    if (c.shot_start == 0) {
        const uint32_t now = bot_manager_tick_sum();
        c.shot_start = now ? now : 1u;
    }
}

void hand_target(const BotActionContext& c) {
    if (c.player >= 0 && (self_of(c).status & 0x400u))
        player_set_shot_target(c.player, uint32_t(c.target_id));
}

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// A team-mate stands in the line of fire.
bool mate_in_the_way(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (c.target_kind == BTK_ENEMY && c.target_id >= 0 && c.target_id < 24 &&
        (bot_team_data().player[c.target_id].flags & BPE_IN_OTHER_BASE))
        return false;
    if (in(s.arms_kind, {9, 20, 48, 62, 65, 81})) return false;
    float fwd[3];
    bot_facing(s.facing_rotation, fwd);  // the line of fire
    const float reach2 = 2.0f * c.target_dist * c.target_dist;
    for (int p = 0; p < 24; ++p) {
        if (p == c.player) continue;
        if (c.target_kind >= BTK_FRIEND && c.target_kind <= BTK_HUMAN_FRIEND && p == c.target_id) continue;
        float pos[3], off[3];
        if (!player_position(p, pos)) continue;
        sub3(off, pos, s.position);
        const float dd = dot3(off, off);
        // The side's look-up only for a robot near enough to stand in the way.
        if (!(dd <= reach2) || !player_same_side(p, c.player)) continue;
        if (dd < 1e-10f) return true;
        const float l = std::sqrt(dd);
        if (dot3(off, fwd) / l > 0.99f) return true;
    }
    return false;
}

// The line from the muzzle to the target is blocked by the stage or a body.
bool fire_blocked(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const BotArmsFacts af = bot_world_arms(s.arms_id);
    float muzzle[3] = {s.position[0], s.position[1], s.position[2]};
    const bool body_arms = af.range_kind == 0 || s.arms_kind == 44;
    if (body_arms || !bot_muzzle_point(c.player, muzzle)) player_bone(c.player, 2, muzzle);
    float base[3] = {s.position[0], s.position[1], s.position[2]};
    player_bone(c.player, 0, base);
    if (s.machine_id == -1 && bot_stage_segment_hit(base, muzzle)) return true;
    float end[3];
    copy3(end, c.target_pos);
    if (c.target_kind == BTK_DANGER_PLANT && bot_boss_plant(c.target_id)) {
        float d[3];
        sub3(d, end, muzzle);
        if (norm3(d))
            for (int k = 0; k < 3; ++k) end[k] += d[k] * 3.0f;
    }
    if (s.arms_id == 640 || s.arms_id == 792) end[1] += fin(af.blast) + 4.0f;
    return bot_world_fire_line_blocked(muzzle, end, c.target_kind, c.target_id, s.machine_id, c.player);
}

}  // namespace

int bot_shoot(BotAction* a, BotActionContext& c, int cycle, int length, bool hold, bool free_fire) {
    const BotSelfState& s = self_of(c);
    if (bot_slot_unusable(s.team, c.player, s.arms_slot)) return 1;
    const int ac = s.action_class;
    if ((!free_fire && !(c.flags & BCTX_TARGET)) || (ac >= 2 && ac <= 5) ||
        (s.arms_kind == 44 && (ac == 1 || !(s.status & 0x40000u))) || s.ride_state == 2) {
        c.shot_start = 0;
        c.flags &= ~kPressedLast;
        return 0;
    }
    if (cycle == 0 && length == 0 && hold) {
        press(a, 0, kFire);
        c.flags |= kPressedLast;
        hand_target(c);
        return 1;
    }
    if (s.arms_kind == 5 || s.arms_kind == 6) {
        // The aim mode is worth it on a target within 10 degrees both ways or nearer than 20 m,
        // unless it is the enemy in view that is not armed against the bot.
        bool good = (c.aim_cos > 0.9848078f && std::fabs(c.aim_pitch_err) < 0.17453294f) || c.target_dist < 20.0f;
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
        if (e && var_value(c, BV_FIND_ENEMY) && c.target_kind == BTK_ENEMY && e->player == c.target_id &&
            !(e->mark & BOT_MARK_ARMED))
            good = false;
        const bool mode_on = (s.status & 0x800u) != 0;
        if (!good || !mode_on) {
            if (good != mode_on && !held_before(a, 1, kModeButton)) press(a, 1, kModeButton);
            c.flags &= ~kPressedLast;
            return 0;
        }
    }
    const uint32_t elapsed = burst_elapsed(c);
    const bool in_window = hold && c.shot_start != 0 && int64_t(elapsed) < length;
    if (c.shot_start != 0 && int64_t(elapsed) > cycle) c.shot_start = 0;
    // The steep-aim refusal first: the lines of fire cost far more and give the same -1.
    if (c.aim_pitch < -0.87266463f && !(s.status & 0x400u)) return -1;
    if (!free_fire && (mate_in_the_way(c) || fire_blocked(c))) return -1;
    if (((c.flags & kOnTarget) || free_fire || in_window) && (c.aim_pitch <= 1.2217305f || (s.status & 0x400u))) {
        if (!hold && (c.flags & kPressedLast)) {
            c.flags &= ~kPressedLast;   // single shots: every other step
        } else {
            burst_begin(c);
            c.flags &= ~kPressedLast;
            if (int64_t(burst_elapsed(c)) < length) {
                press(a, 0, kFire);
                c.flags |= kPressedLast;
                hand_target(c);
            }
        }
        return (c.flags & kPressedLast) ? 1 : 0;
    }
    return 0;
}

int bot_shoot_default(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    const BotSkillRow& R = bot_skill_row(c.skill_row);
    const BotArmsAimRow* ar = bot_arms_aim_row(R.arms_rows, s.arms_id);
    if (!ar) return 1;   // nothing usable in the hand
    if (ar->cone_cos != 0.0f) c.aim_cos_tol = ar->cone_cos;
    if (ar->pitch_tol != 0.0f) c.aim_pitch_tol = ar->pitch_tol;
    int cycle = ar->burst_cycle, length = ar->burst_length;
    bool hold = ar->hold_fire != 0;
    const bool free_fire = ar->free_fire != 0;
    const BotArmsFacts af = bot_world_arms(s.arms_id);
    const bool charge = (af.class_bits & 0x4008u) != 0;
    const int k = c.target_kind;
    if (charge && in(k, {14, 25, 26, 27, 29, 30})) {
        if (k == 14) {
            cycle = 0, hold = true;
        } else if (af.class_bits & 0x4000u) {
            const float fps = nominal_fps > 0 ? nominal_fps : 60.0f;
            const float xf = fin(af.charge_time) * fps;
            const int x = xf > 0 ? int(std::lround(xf < 100000.0f ? xf : 100000.0f)) : 0;
            cycle = 80 + x, length = 60 + x;
        } else {
            cycle = 80, length = 60;
        }
    } else if ((k == 10 || k == 28) && c.target_id >= 0 && c.target_id < 24) {
        const uint32_t f = bot_team_data().player[c.target_id].flags;
        if (f & (BPE_IN_OWN_BASE | BPE_IN_NEAR_POINT)) {
            if (charge) cycle = 0, hold = true;
            else if (af.range_kind != 0 && af.range_kind != 10 && s.arms_kind != 44) cycle = 1, length = 1;
        }
    }
    return bot_shoot(a, c, cycle, length, hold, free_fire);
}

int bot_shoot_to_repair(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    switch (s.arms_kind) {
    case 31: case 89: return s.ride_state == 2 ? 1 : bot_shoot(a, c, 10, 5, false, false);
    case 32: case 57: {
        if (bot_special_active(c)) return 1;
        const int r = bot_shoot(a, c, 20, 5, false, true);
        c.repair_pause = 120;
        c.repair_level = 0;
        return r;
    }
    case 51: case 76: return bot_shoot(a, c, 10, 5, false, false);
    default: return bot_shoot(a, c, 0, 0, true, false);
    }
}

int bot_change_arms(BotActionContext& c, int slot) {
    if (slot < 0 || slot > 3) return -1;
    const BotSelfState& s = self_of(c);
    if (coop() && (slot == 0 || slot == 2) && s.enemy_link != -1) {
        // A robot standing for an enemy member in state 4 has only its sub slot.
        if (bot_enemy_member_state(s.enemy_link) == 4) slot = 1;
    }
    if (slot != 0 && (s.status & (1u << (25 + slot)))) return -1;
    if (bot_slot_unusable(s.team, c.player, slot)) return -1;
    if (s.arms_slot == slot) return 1;
    if (c.player >= 0) player_request_arms_slot(c.player, slot);
    return 0;
}

void bot_release_charger(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (bot_special_class(c) == 4 && !(c.flags & 0x4000000u)) return;
    if (bot_special_arms_kind(s) != 26 || c.player < 0 || c.player > 23) return;
    const PlayerWork* w = get_player_work(c.player);
    if (w && (w->flags2 & 0x4u)) bot_change_arms(c, 3);
}
