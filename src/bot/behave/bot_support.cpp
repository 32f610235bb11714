// The support behaviours: the destination legs with their equipment waits, following a
// player, the support shot, repairing a friend and carrying out a player's request.
#include <array>
#include <cmath>

#include "base/log.h"
#include "arms/armstable.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/bot_navi_setup.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "bot/behave/bot_world.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_world_real.h"
#include "bot/bot_manager.h"
#include "bot/bot_team.h"
#include "bot/script/bot_script.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/battle_report.h"

using namespace bbh;

namespace {

void drop_destination(BotActionContext& c) {
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
    c.route_state = 0;
}

bool held_arms_block_moving(const BotSelfState& s) {
    const int k = s.arms_kind;
    return k == 28 || k == 23 || k == 41 || k == 55 || k == 80;
}

bool near_dest(const BotActionContext& c, float lim) {
    return (c.flags & BCTX_DEST) && bot_dest_dist2(const_cast<BotActionContext&>(c)) < lim * lim;
}

// The request record of "REQUEST", null without one.
const BotRequest* request_of(BotActionContext& c) {
    if (!var_value(c, BV_REQUEST)) return nullptr;
    return static_cast<const BotRequest*>(var_entry(c, BV_REQUEST));
}

void clear_request(BotActionContext& c) {
    if (c.view) c.view->var[BV_REQUEST].value = 0;
}

// Hold: watch for 600 ticks, then the request is done.
int hold(BotActionContext& c, BotAction* a, BotAccedeRequestWork* w) {
    if (w && !w->wait_active) {
        w->wait_active = 1;
        w->wait_ticks = 600;
    }
    bot_watch_player(c, a, 60, 120, 0);
    if (w && w->wait_ticks > 0) return 0;
    const BotRequest* rq = request_of(c);
    brep_request(c.player, 0, rq ? int(rq->kind) : -1);
    clear_request(c);
    return 0;
}

// A slot's arms counter: its rounds as the player services report them (0 without a
// holder). Not its arms kind, which never changes as it fires: a deploy or throw waiting
// for the change never ended.
int32_t slot_counter(const BotActionContext& c, int slot) {
    const BotSelfState& s = self_of(c);
    if (slot < 0 || slot > 3) return 0;
    return s.arms_counts[slot];
}

// Whether a slot's counter tells of a round used since `mark` was noted. A slot that
// refills by itself (our mines and sensors reload) raises its counter: that is no use, and
// the mark follows it up, else the refill would end a deploy or throw that placed nothing.
bool counter_used(const BotActionContext& c, int slot, int32_t& mark) {
    const int32_t now = slot_counter(c, slot);
    if (now > mark) mark = now;
    return now < mark;
}

// The battle report's placements of each robot when its deploy began: the slot's rounds can
// fall with nothing placed (a round spent on a trigger's release), so the report counts a
// deploy only when an item was placed since.
std::array<int, 24> g_placed_mark{};

void deploy_begun(const BotActionContext& c) {
    if (c.player >= 0 && c.player < 24) g_placed_mark[size_t(c.player)] = brep_placed(c.player);
}
void deploy_done(const BotActionContext& c) {
    if (c.player >= 0 && c.player < 24 && brep_placed(c.player) > g_placed_mark[size_t(c.player)])
        brep_request(c.player, 2);
}

void deploy(BotActionContext& c, BotAction* a, BotAccedeRequestWork* w) {
    const int k = self_of(c).slot_arms_kinds[1];
    if (!w || (k != 16 && k != 50 && k != 82) || bot_change_arms(c, 1) != 1) return;
    if (w->deploy_step == 0) {
        w->deploy_mark = slot_counter(c, 1);
        w->deploy_step = 1;
        deploy_begun(c);
    } else if (w->deploy_step == 1) {
        if (!counter_used(c, 1, w->deploy_mark)) {
            bot_shoot_default(c, a);
        } else {
            w->deploy_step = 2;
            deploy_done(c);
        }
    }
}

// The deploy at a gate, its step and mark kept in the context's `mode` and `count`.
void deploy_here(BotActionContext& c, BotAction* a) {
    const int k = self_of(c).slot_arms_kinds[1];
    if ((k != 16 && k != 50 && k != 82) || bot_change_arms(c, 1) != 1) return;
    if (c.mode == 0) {
        c.count = slot_counter(c, 1);
        c.mode = 1;
        deploy_begun(c);
    } else if (c.mode == 1) {
        if (!counter_used(c, 1, c.count)) {
            bot_shoot_default(c, a);
        } else {
            c.mode = 2;
            deploy_done(c);
        }
    }
}

// The stage object (gate) a request names: present and passing its state test.
bool gate_ready(int32_t gate) {
    BotGate g;
    return gate >= 0 && bot_gate(int(gate), &g) && g.open_or_ready;
}

}  // namespace

// The extra arms (slot 2) used on a target of a kind: aim, change to the slot, fire until
// its counter moves. 0 going on, 1 used, 2 the slot cannot be held.
int bot_use_extra(BotActionContext& c, BotAction* a, int kind) {
    const BotSelfState& s = self_of(c);
    switch (c.request_phase) {
    case 0:
        if (held_arms_block_moving(s) && bot_change_arms(c, 0) != 1) return 0;
        if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(kind, c, -1)) return 0;
        bot_aim_target(c, a);
        if (!bot_is_sighting(c, false)) return 0;
        c.count = slot_counter(c, 2);
        c.request_phase = 1;
        return 0;
    case 1: {
        const int r = bot_change_arms(c, 2);
        if (r == 1) c.request_phase = 2;
        return r == -1 ? 2 : 0;
    }
    default:
        if (s.arms_slot != 2) {
            c.request_phase = 0;
            return 0;
        }
        if (counter_used(c, 2, c.count)) {
            brep_request(c.player, 1);
            return 1;
        }
        bot_shoot_default(c, a);
        return 0;
    }
}

// The throw point of the extra arms, in the ground plane: toward the team's stage entry
// point by the arms' reach (10 m short of it when nearer, 10 m when nearer than that), else
// 10 m toward the nearest enemy core, else the robot's own place.
bool bot_extra_throw_point(BotActionContext& c, int arms_id, float out[3]) {
    const BotSelfState& s = self_of(c);
    out[0] = s.position[0], out[1] = 0.0f, out[2] = s.position[2];
    float p[3];
    float step = 10.0f;
    if (bot_team_stage_entry(s.team, p)) {
        const float d = std::sqrt(d2xz(p, s.position));
        const float R = arms_id >= 0 && arms_id <= 1010 ? fin(get_arms_record(arms_id, false).range) : 0.0f;
        step = d > R ? R : d > 10.0f ? d - 10.0f : 10.0f;
    } else {
        int32_t id = -1;
        if (!bot_target_find_nearest(BTK_ENEMY_CORE, c, s.position, p, &id)) return true;
    }
    float dx = p[0] - s.position[0], dz = p[2] - s.position[2];
    if (!norm_xz(dx, dz)) return true;
    out[0] = s.position[0] + dx * step, out[2] = s.position[2] + dz * step;
    return true;
}

// Throwing the extra arms at the throw point. 0 going on, 1 thrown, 2 failed.
int bot_throw_extra(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    BotWork* w = work_of(c);
    switch (c.request_phase) {
    case 0:
        if (!(c.flags & BCTX_AIRBORNE)) c.request_phase = 1;
        return 0;
    case 1:
        c.count = slot_counter(c, 2);
        if (w) w->flags = (w->flags | BOT_AIM_REQUEST) & ~BOT_AIM_VALID;
        c.request_phase = 2;
        return 0;
    case 2: {
        const int r = bot_change_arms(c, 2);
        if (r == 1 && s.action_class != 4) c.request_phase = 3;
        return r == -1 ? 2 : 0;
    }
    case 3:
        if (s.arms_slot != 2) {
            c.request_phase = 0;
            return 0;
        }
        if (w && (w->flags & BOT_AIM_REQUEST)) {
            if (!bot_extra_throw_point(c, s.arms_id, w->aim_point)) {
                bot_bombard_select_end(c);
                return 2;
            }
            w->flags |= BOT_AIM_VALID;
        }
        c.request_phase = 4;
        return 0;
    default:
        if (w) w->flags &= ~BOT_AIM_REQUEST;
        if (counter_used(c, 2, c.count)) {
            brep_request(c.player, 1);
            return 1;
        }
        bot_shoot_default(c, a);
        return 0;
    }
}

namespace {

// The equipment rides' context marks (set and cleared by the equipment use).
constexpr uint32_t kLaunchedMark = 0x200u, kHangingMark = 0x400u;

// The stage unit that carries the route's current item up: the unit word of the current
// cell; at the first of the next three cells off that unit, a rise of more than 7 m. -1 none.
int32_t route_unit_up(BotActionContext& c) {
    const std::vector<int32_t>& cells = c.route.cells;
    const int32_t i = c.route_index;
    if (!c.navi || i < 0 || size_t(i) >= cells.size()) return -1;
    const BotNaviLists& lists = bot_navi_lists();
    auto unit_of = [&](int32_t cell) { return cell >= 0 && size_t(cell) < lists.cells.size() ? lists.cells[size_t(cell)].unit : -1; };
    auto height = [&](int32_t cell, float* y) {
        BotNaviCellData copy;
        const BotNaviCellData* d = cell >= 0 && cell < c.navi->cell_count ? c.navi->cell_data(cell, &copy) : nullptr;
        if (d) *y = d->centre[1];
        return d != nullptr;
    };
    const int32_t u = unit_of(cells[size_t(i)]);
    float from = 0, to = 0;
    if (u < 0 || !height(cells[size_t(i)], &from)) return -1;
    for (size_t k = size_t(i) + 1; k < cells.size() && k <= size_t(i) + 3; ++k) {
        if (unit_of(cells[k]) == u) continue;
        return height(cells[k], &to) && to - from > 7.0f ? u : -1;
    }
    return -1;
}

// The escape step at a held point: the escape destination, then the goto to it.
bool escape_step(BotActionContext& c, BotAction* a) {
    int kind = 0;
    int32_t id = -1;
    if (!bot_escape_choice(c, &kind, &id)) return false;
    bot_goto(c, a, kind, id);
    return true;
}

}  // namespace

int bot_goto_legs(BotActionContext& c, int kind, int32_t id, int options, BotAction* act) {
    const BotSelfState& s = self_of(c);
    int32_t next = id;
    // On the way's equipment (or waiting to board it): wait while on it, then back to the
    // saved pair; a bot that cannot board gives up after 60 ticks.
    const int dk = c.dest_kind;
    const bool equipment = dk == BTK_LIFT || dk == BTK_CATAPULT || dk == BTK_STAGE_UNIT;
    // Boarding drops the destination, so the boarding wait alone would end a ride longer than
    // it and set a new destination in mid-ride over the saved pair: the ride's own mark
    // (hanging on the lift, launched, on the stage unit) keeps the equipment in use.
    const bool riding = (dk == BTK_LIFT && (c.flags & kHangingMark)) || (dk == BTK_CATAPULT && (c.flags & kLaunchedMark)) ||
                        (dk == BTK_STAGE_UNIT && (c.flags & BCTX_STATUS21));
    if (equipment && ((c.flags & BCTX_DEST) || c.timer > 0 || riding)) {
        int a = 0;
        if (dk == BTK_LIFT) a = bot_use_lift(c, act);
        else if (dk == BTK_CATAPULT) a = bot_use_catapult(c, act);
        else a = (c.flags & BCTX_STATUS21) ? 1 : (c.flags & BCTX_STATUS21_END) ? 2 : 0;
        if (a == 0 && (c.flags & BCTX_DEST)) c.timer = 60;
        else c.timer -= int32_t(c.frame_inc);
        if (a == 1) return 0;   // still on the equipment
        if (a == 2) {
            c.timer = 0;
            if (dk == BTK_STAGE_UNIT) {
                c.heading_override = 1;
            } else {
                int pk = 0;
                int32_t pid = -1;
                drop_destination(c);
                if (bot_dest_pop(c, &pk, &pid) > 0 && pk == kind) next = pid;
            }
            c.boost_timer = 20;
            c.boost_phase = 0;
        } else if (!(c.flags & BCTX_DEST)) {
            return c.timer > 0 ? 0 : 3;
        }
    } else if ((c.flags & BCTX_DEST) && c.dest_kind != kind) {
        drop_destination(c);
    }
    // Riding a stage unit: on it, then off it (the saved pair comes back).
    if (c.heading_override == 1 && (s.status & 0x10u)) {
        c.heading_override = 2;
    } else if (c.heading_override == 2 && !(s.status & 0x10u)) {
        c.heading_override = 0;
        int pk = 0;
        int32_t pid = -1;
        if (bot_dest_pop(c, &pk, &pid) > 0) next = pid;
        drop_destination(c);
        c.heading_angle = -1;
    }
    if ((options & 1) && (c.flags & BCTX_DEST) && c.goal_kind != 0) {
        // A catapult that shortens the way to the goal.
        const int cat = bot_should_use_catapult(c, c.goal_kind, c.goal_id);
        if (cat >= 0 && !bot_dest_contains(c, cat, BTK_CATAPULT)) {
            next = c.goal_id;
            drop_destination(c);
        }
    }
    if (c.flags & BCTX_DEST) {
        if (bot_dest_moved(c) || ((c.flags & 0x2000000u) && !(c.flags & 0x800000u) && c.lift_state == 0) ||
            !bot_target_is_valid(c.dest_kind, c, c.dest_id)) {
            drop_destination(c);
        } else if (c.detour_kind != 0) {
            next = c.detour_id;
            c.detour_kind = 0, c.detour_id = -1;
            drop_destination(c);
        }
    }
    if (!(c.flags & BCTX_DEST)) {
        if (!bot_set_destination(kind, c, next)) return c.timer > 0 ? 0 : 2;
        if (c.dest_kind == BTK_CATAPULT && !(c.flags & BCTX_ROUTE) && c.catapult_skip_count < 3)
            c.catapult_skip[c.catapult_skip_count++] = c.dest_id;
        if (c.dest_kind == kind) c.goal_kind = kind, c.goal_id = c.dest_id;
        c.count = 0;
        // Equipment on the way: the pair asked for is saved and the equipment goes first.
        int32_t via = -1;
        int via_kind = 0;
        if (options & 1) {
            const int cat = bot_should_use_catapult(c, c.dest_kind, c.dest_id);
            if (cat >= 0 && !bot_dest_contains(c, cat, BTK_CATAPULT)) via = cat, via_kind = BTK_CATAPULT;
        }
        if (via < 0 && (options & 2) && (c.route.flags & 1u) && c.dest_kind != BTK_LIFT) {
            float lp[3];
            const int32_t lift = bot_lift_choice(c, lp);
            if (lift >= 0 && !bot_dest_contains(c, lift, BTK_LIFT)) via = lift, via_kind = BTK_LIFT;
        }
        if (via >= 0) {
            bot_dest_push(c, c.dest_kind, c.dest_id);
            drop_destination(c);
            if (!bot_set_destination(via_kind, c, via)) {
                int pk = 0;
                int32_t pid = -1;
                bot_dest_pop(c, &pk, &pid);
                if (!bot_set_destination(pk, c, pid)) return 2;
            }
        }
    }
    // A stage unit that carries the way up is ridden first (the pair asked for is saved).
    if ((c.flags & BCTX_DEST) && (c.flags & BCTX_ROUTE) && c.dest_kind != BTK_STAGE_UNIT) {
        const int32_t unit = route_unit_up(c);
        if (unit >= 0 && !bot_dest_contains(c, unit, BTK_STAGE_UNIT)) {
            bot_dest_push(c, c.dest_kind, c.dest_id);
            drop_destination(c);
            if (!bot_set_destination(BTK_STAGE_UNIT, c, unit)) {
                int pk = 0;
                int32_t pid = -1;
                bot_dest_pop(c, &pk, &pid);
                if (!bot_set_destination(pk, c, pid)) return 2;
            }
        }
    }
    return 1;
}

int bot_follow(BotActionContext& c, BotAction* a, int life_value, int kind, int32_t id) {
    const BotSelfState& s = self_of(c);
    if (held_arms_block_moving(s)) bot_change_arms(c, 0);
    if (c.navi) c.navi->flags |= 0x1u;
    bool on_equipment = false;
    if (c.flags & BCTX_DEST) {
        int r = -1;
        if (c.dest_kind == BTK_CATAPULT) r = bot_use_catapult(c, a);
        else if (c.dest_kind == BTK_LIFT) r = bot_use_lift(c, a);
        if (r == 0) {
            c.life = 60;
            on_equipment = true;
        } else if (r > 0) {
            c.life = life_value;
            if (r == 1) return 0;
            drop_destination(c);
        }
    }
    if (!on_equipment && !(c.flags & BCTX_DEST)) {
        if (!bot_set_destination(kind, c, id)) return 1;
    } else if (!on_equipment && c.dest_kind == kind) {
        const int32_t p = c.dest_id;
        int32_t unit = bot_player_riding_catapult(kind, p);
        if (unit >= 0) {
            drop_destination(c);
            if (!bot_set_destination(BTK_CATAPULT, c, unit)) return 1;
        } else if ((unit = bot_player_hanging_lift(kind, p)) >= 0) {
            drop_destination(c);
            if (!bot_set_destination(BTK_LIFT, c, unit)) return 1;
        }
    }
    bot_stand(c, a);
    bot_watch_player(c, a, 120, 180, 0);
    if ((c.flags & BCTX_DEST) && bot_dest_moved(c) && std::fabs(s.position[1] - c.dest_pos[1]) <= 6.0f) {
        bot_reset_destination(c);
        bot_set_destination(kind, c, id);
        c.life = 180;
    }
    if ((c.flags & BCTX_DEST) && c.dest_kind != kind && !bot_check_arrival_timer(c)) bot_reset_destination(c);
    const bool arrived = (c.flags & BCTX_DEST) && bot_check_arrival(c);
    const bool equipment = (c.flags & BCTX_DEST) && (c.dest_kind == BTK_CATAPULT || c.dest_kind == BTK_LIFT);
    const float near_lim = equipment ? 1.0f : 8.0f, far_lim = equipment ? 8.0f : 24.0f;
    if ((c.flags & BCTX_DEST) && !near_dest(c, near_lim) && !arrived) {
        bot_push_to_destination(c, a);
        bot_jump_hurdle(a, c);
        if (!near_dest(c, far_lim)) bot_boost(c, a, 0.3f, 0.95f);
    }
    return 0;
}

int bot_support_shot(BotActionContext& c, BotAction* a, int kind, int32_t id, int slot) {
    bot_stand(c, a);
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(kind, c, id)) return 1;
    bot_aim_target(c, a);
    if (bot_change_arms(c, slot) == 1 && c.target_dist <= 15.0f && bot_is_sighting(c, false))
        return bot_shoot(a, c, 120, 10, false, true) == 1 ? 1 : 0;
    const int r = bot_goto_legs(c, c.target_kind, c.target_id, 2, a);
    if (r == 3) return 2;
    if (r == 2) return 1;
    if (r == 0) return 0;
    if (!bot_check_arrival(c)) {
        if (c.dest_kind == BTK_LIFT) {
            bot_push_to_destination(c, a);
            bot_boost(c, a, 0.3f, 0.3f);
        } else if (c.target_dist > 15.0f) {
            bot_push_to_destination(c, a);
            bot_jump_hurdle(a, c);
            if (c.target_dist > 25.0f) bot_boost(c, a, 0.3f, 0.95f);
        }
    }
    return 0;
}

int bot_repair_friend(BotActionContext& c, BotAction* a, int kind, int32_t id) {
    const BotSelfState& s = self_of(c);
    if (bot_slot_status_flag(c, 3)) return 1;
    // A repair gun (group 107) in the last slot that is not one of the repair specials is
    // fired like the support shot arms: close by, in sight, one shot at a time.
    const int kind3 = bot_special_arms_kind(s);
    if (kind3 == 32 || kind3 == 57 || (kind3 == 107 && !bot_slot3_special(c))) return bot_support_shot(c, a, kind, id, 3);
    bot_stand(c, a);
    const bool player_kind = kind == BTK_FRIEND || kind == BTK_EXHAUST_FRIEND;
    if (player_kind && (c.flags & BCTX_TARGET) && !player_targetable(c.target_id) &&
        get_player_work(c.target_id) && get_player_work(c.target_id)->state != 6)
        c.flags &= ~BCTX_TARGET;
    if (!(c.flags & BCTX_TARGET) && !bot_set_attack_target(kind, c, id)) return 1;
    if (bot_target_vital(c.target_kind, c.target_id) >= 1.0f) return 1;
    bot_aim_target(c, a);
    int shot = 0;
    const bool repair_special = bot_slot3_special(c);
    if (repair_special) {
        if (!bot_special_active(c)) {
            bot_change_arms(c, 3);
            c.repair_pause = 120;
            c.repair_level = 0;
        } else if (bot_change_arms(c, 3) == 1) {
            const int id3 = s.slot_arms_ids[3];
            const float reach = id3 >= 0 && id3 <= 1010 ? get_arms_record(id3, false).range : 0.0f;
            if (reach >= c.target_dist) shot = bot_shoot_to_repair(c, a);
        }
    }
    const int r = bot_goto_legs(c, c.target_kind, c.target_id, 2, a);
    if (r == 3) return 2;
    if (r == 2) return 1;
    if (r == 0) return 0;
    float A = 8.0f, B = 4.0f;
    if (c.target_kind == BTK_DANGER_PLANT) A = repair_special ? 6.0f : 30.0f, B = repair_special ? 8.0f : 15.0f;
    const PlayerWork* tw = c.target_kind <= BTK_HUMAN_FRIEND ? get_player_work(c.target_id) : nullptr;
    if (tw && tw->state == 6) A += 4.0f, B += 4.0f;
    const bool close = bot_check_arrival(c) || (shot >= 0 && c.target_dist <= A);
    if (c.dest_kind == BTK_LIFT) {
        bot_push_to_destination(c, a);
        bot_boost(c, a, 0.3f, 0.3f);
        return 0;
    }
    if (shot >= 0 && close) {
        if (c.target_dist < B) bot_strafe_leave(c, a);
        return 0;
    }
    bot_push_to_destination(c, a);
    bot_jump_hurdle(a, c);
    if (c.target_dist > A || c.target_kind == BTK_DANGER_PLANT) bot_boost(c, a, 0.3f, 0.95f);
    return 0;
}

int bot_accede_to_request(BotActionContext& c, BotAction* a, BotAccedeRequestWork* w) {
    const BotRequest* rq = request_of(c);
    if (!rq) return 1;
    if (w && (!w->request_seen || int32_t(rq->kind) != w->request_kind)) {
        *w = BotAccedeRequestWork{};
        w->request_seen = 1;
        w->request_kind = int32_t(rq->kind);
        c.request_phase = 0;   // the extra arms' steps start again with a new kind
    }
    const int k = int(rq->kind);
    const int32_t who = rq->requester, subject = rq->subject;
    int r = 1;
    auto at_point = [&](int var) { return var_value(c, var) && c.view && c.view->var[var].arg == subject; };
    const bool follow = k == 32 || k == 38 || k == 71 || k == 78;
    if (follow) {
        r = bot_follow(c, a, 600, BTK_FRIEND, who);
        // A follow or cover call is carried out once the bot stands at the caller's side (within
        // the follow's near limit); it goes on following while the call holds. (It never ends
        // by itself: counted at its end, a call that a later one replaced or whose caller went
        // down was never counted, and one whose caller could not be found was.)
        if (r == 0 && !rq->carried_out && (c.flags & BCTX_DEST) && c.dest_kind == BTK_FRIEND && near_dest(c, 8.0f)) {
            // Marked on the call's own record (the knowledge's, which the view points at): the
            // action and its work are made anew as the bot plans again, the call is not.
            const_cast<BotRequest*>(rq)->carried_out = 1;
            brep_request(c.player, 3, k);
        }
    } else if (k == 36) {
        r = bot_repair_friend(c, a, BTK_FRIEND, who);
    } else if (k == 37) {
        r = bot_support_shot(c, a, BTK_FRIEND, who, 2);
    } else if ((k >= 48 && k <= 57) || (k >= 93 && k <= 102)) {
        if (!at_point(BV_STAY_AT_CP)) {
            r = bot_goto(c, a, BTK_CP, subject) == 2 ? 2 : 0;
        } else {
            r = 0;
            if (!escape_step(c, a)) {
                bot_watch_player(c, a, 60, 120, 0);
                deploy(c, a, w);
            }
        }
        if (bot_cp_owner(subject) == self_of(c).team) {
            clear_request(c);
            brep_request(c.player, 0, k);
            return 0;
        }
    } else if ((k >= 58 && k <= 67) || (k >= 103 && k <= 112)) {
        if (!at_point(BV_STAY_AT_CP)) {
            r = bot_goto(c, a, BTK_CP, subject) == 2 ? 2 : 0;
        } else if (escape_step(c, a)) {
            r = 0;
        } else {
            deploy(c, a, w);
            return hold(c, a, w);
        }
    } else if (k == 68 || k == 69) {
        const BotTeamBlock* tb = bot_team_block(self_of(c).team == 1 ? 1 : 0);
        if (coop() && tb->has_base) {
            bot_goto(c, a, BTK_FRONT_POINT, -1);
            r = 0;
        } else if (var_value(c, BV_STAY_AT_ENEMY_BASE)) {
            r = 1;
        } else {
            r = bot_goto(c, a, BTK_ENEMY_CORE, -1) == 2 ? 2 : 0;
        }
    } else if (k == 75 || k == 76) {
        if (!var_value(c, BV_STAY_AT_FRIEND_BASE)) {
            const BotTeamBlock* tb = bot_team_block(self_of(c).team == 1 ? 1 : 0);
            if (coop() && !tb->has_base) bot_goto(c, a, BTK_FRONT_POINT, -1);
            else if ((c.flags & BCTX_DEST) && bot_dest_dist2(c) > 28900.0f && bot_relocation_allowed(c))
                bot_request_relocation(c);
            else bot_goto(c, a, BTK_FRIEND_CORE, -1);
            r = 0;
        } else {
            return hold(c, a, w);
        }
    } else if (k == 39) {
        const BotSelfState& s = self_of(c);
        if (s.slot_arms_kinds[2] == 67 && !(s.status & (1u << 27))) r = bot_throw_extra(c, a);
        else r = bot_use_extra(c, a, var_value(c, BV_EXIST_CP) > 0 ? BTK_ENEMY_CP : BTK_ENEMY_CORE);
    } else if (k == 42 || k == 44 || k == 83 || k == 87) {
        // Repair the field object the subject's low byte names.
        r = bot_repair_friend(c, a, BTK_DANGER_PLANT, subject & 0xFF);
    } else if (k >= 172 && k <= 177) {
        // Carried out on arrival; a gate that closes first ends the order undone.
        if (!gate_ready(subject)) {
            clear_request(c);
            return 1;
        }
        r = bot_goto(c, a, BTK_GATE, subject);
    } else if ((k >= 179 && k <= 190) || (k >= 203 && k <= 214)) {
        // Carried out once the bot stands at the gate; it keeps it until the gate closes.
        if (!gate_ready(subject)) {
            clear_request(c);
            return 1;
        } else if (!at_point(BV_STAY_AT_GATE)) {
            bot_goto(c, a, BTK_GATE, subject);
            r = 0;
        } else {
            r = 0;
            if (!rq->carried_out) {
                const_cast<BotRequest*>(rq)->carried_out = 1;
                brep_request(c.player, 0, k);
            }
            if (!escape_step(c, a)) {
                bot_watch_player(c, a, 60, 120, 0);
                deploy_here(c, a);
            }
        }
    } else if (k == 167 || k == 168) {
        r = bot_goto(c, a, BTK_EMITTER_SPRINKLER, -1);
    } else if (k == 178) {
        if (c.team_humans != 0 && !var_value(c, BV_FIND_ENEMY)) r = bot_follow(c, a, 1800, BTK_HUMAN_FRIEND, -1);
        else r = 1;
    } else {
        clear_request(c);
        return 1;   // a kind the bots do not carry out: done
    }
    if (r == 1 && !follow) brep_request(c.player, 0, k);
    if (r == 1 || r == 2) clear_request(c);
    return r;
}

void bot_runaway_drop_sub_arms(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    const int k = s.slot_arms_kinds[1];
    if ((c.flags & BCTX_TARGET) || (k != 16 && k != 50 && k != 82 && k != 14)) return;
    if (c.timer > 0) {
        c.timer -= int32_t(c.frame_inc);
        return;
    }
    if (bot_slot_status_flag(c, 1)) return;
    const BotTeamBlock* tb = bot_team_block(s.team == 1 ? 1 : 0);
    if (!(coop() && !(tb && tb->has_base)) && bot_slot_unusable(s.team, c.player, 1)) return;
    if (s.arms_slot != 1) {
        bot_change_arms(c, 1);
        return;
    }
    if (bot_shoot_default(c, a) == 1) c.timer = rand_int_between(180, 360);
}
