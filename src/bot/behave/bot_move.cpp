// The state tests the moving verbs share and the obstacle handling while moving.
#include "base/log.h"
#include "base/objhandle.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_area.h"
#include "player/player.h"

using namespace bbh;

namespace {

constexpr uint32_t kBoost = 0x2000u, kJump = 0x8000u;

BotCommand* pad0(BotAction* a) { return a ? a->cmd[0] : nullptr; }
bool held_before(BotAction* a, uint32_t bit) { return a && a->cmd[2] && (a->cmd[2]->buttons & bit); }
void press(BotAction* a, uint32_t bit) {
    if (BotCommand* p = pad0(a)) p->buttons |= bit;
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

// One obstacle probe: a sphere swept from the robot raised by `height` to the point `length`
// ahead along d (raised the same). `known` tells whether the hit's object and surface are
// known.
struct Probe {
    bool hit = false, known = false;
    BotProbeHit h;
};
Probe probe(const BotSelfState& s, const float d[3], float height, float length, float radius) {
    Probe p;
    const float from[3] = {s.position[0], s.position[1] + height, s.position[2]};
    const float to[3] = {from[0] + d[0] * length, from[1] + d[1] * length, from[2] + d[2] * length};
    p.known = true;
    p.hit = bot_world_probe(from, to, radius, s.player, &p.h);
    return p;
}
bool static_clear(const BotSelfState& s, const float d[3], float height, float length, float radius) {
    const float from[3] = {s.position[0], s.position[1] + height, s.position[2]};
    const float to[3] = {from[0] + d[0] * length, from[1] + d[1] * length, from[2] + d[2] * length};
    return !bot_world_static_probe(from, to, radius);
}

// Ground-type surfaces (attribute bit 4 without bit 2): a slope, not a wall.
bool ground_type(const Probe& p) { return p.known && (p.h.surface & 0x10u) && !(p.h.surface & 0x4u); }

// What a tall obstacle asks of the bot: 0 nothing (give the step up), 1 step aside, 2 the
// destination is reset. An obstacle the probe cannot name is stepped around.
int tall_obstacle_rule(const Probe& p, bool far) {
    if (!p.known) return 1;
    switch (p.h.handle >> 28) {
    case OBJ_KIND_CONTROL_POINT: return p.h.id == 0x16000d || p.h.id == 0x160019 ? 0 : 1;
    case OBJ_KIND_FIELD_OBJECT: return p.h.field_kind == 5 && !far ? 0 : 1;
    case OBJ_KIND_MACHINE: case OBJ_KIND_STGOBJ_POINT: case OBJ_KIND_STGOBJ_UNIT: return 1;
    case 7: return 2;
    default: return 0;
    }
}

// Steps aside from a tall obstacle: the side by the sign of the cross product of the way to
// the hit and the probe direction.
void step_aside(BotAction* a, const BotSelfState& s, const float d[3], const float hit[3], float length) {
    const float cross = (hit[0] - s.position[0]) * d[2] * length - (hit[2] - s.position[2]) * d[0] * length;
    turn_stick(a, cross < 0);
}

// What a tall obstacle met by the near or the far probe makes the bot do.
void meet_tall_obstacle(BotAction* a, BotActionContext& c, const BotSelfState& s, const float d[3], const Probe& high,
                        bool far) {
    switch (tall_obstacle_rule(high, far)) {
    case 1: step_aside(a, s, d, high.h.point, far ? 10.0f : 3.0f); break;
    case 2:
        if (c.flags & BCTX_DEST) bot_reset_destination(c);
        break;
    default: break;
    }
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

// The stage unit the way goes on with: a stage-unit destination (the routes are cell lists;
// no link of theirs names a unit).
int32_t noted_unit(const BotActionContext& c) { return c.dest_kind == BTK_STAGE_UNIT ? c.dest_id : -1; }

}  // namespace

// How long the robot has been held: unmoved (horizontally with `xz`), or coming no nearer
// its goal though it moves (sliding along a wall, weaving about a corner it cannot pass, a
// way planned from where it no longer is): the freeing steps free both alike.
static int32_t held_ticks(const BotActionContext& c, bool xz) {
    return std::max(xz ? c.stuck_ticks_xz : c.stuck_ticks, c.no_progress_ticks);
}

bool bot_stuck_turn(BotAction* a, BotActionContext& c) {
    const int32_t held = held_ticks(c, true);
    if (held < 180 || held_before(a, kBoost)) return false;
    turn_stick(a, rand_pick(2) == 0);
    press(a, kBoost);
    // Against a wall the route is planned again from where the bot stands.
    if (held >= 360 && (c.flags & BCTX_DEST)) bot_route_replan(c);
    return true;
}

bool bot_jump_hurdle(BotAction* a, BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    c.hurdle_checked = 1;
    note_stuck(c);
    if (c.pose == 1) return false;
    float d[3];
    probe_dir(s, d);
    Probe low = probe(s, d, 1.5f, 3.0f, 1.0f);
    if (low.hit && (c.flags & BCTX_DEST)) {
        // The equipment the bot is on or in (or is after and touches) is no obstacle.
        const int k = c.dest_kind;
        const int32_t id = c.dest_id;
        const bool hit_it = low.known && low.h.id == id && (low.h.handle >> 28) == OBJ_KIND_MACHINE;
        if ((k == BTK_CATAPULT && s.catapult_id == id) || (k == BTK_LIFT && s.lift_id == id) ||
            ((k == BTK_REPAIRPOD_FRIEND || k == BTK_VEHICLE_FRIEND) && (s.machine_id == id || hit_it)))
            return false;
    }
    // A ramp of 40 to 90 degrees is walked up, not jumped.
    if (low.hit && ground_type(low) && low.h.slope >= 0.6981317f && low.h.slope <= 1.570796f) low.hit = false;
    if (bot_stuck_turn(a, c)) {
        return false;
    }
    if (held_before(a, kJump)) {
        if (c.jump_hold > 0) {
            bot_release_charger(c);
            if (!low.hit && !(s.status & 0x20000u) && c.jump_hold > 10) c.jump_hold = 10;
            press(a, kJump);
        }
        return true;
    }
    if (s.jump_action != 0 && s.jump_count >= 1 && s.jump_count <= s.jump_max) return false;   // mid-sequence
    const int ft = 60;
    float threshold = c.stuck_ticks_xz > int32_t(0.9f * ft) ? 0.9f : c.stuck_ticks_xz > int32_t(0.5f * ft) ? 0.5f : 0.3f;
    if (threshold == 0.5f && (c.flags & BCTX_WATER)) threshold = 0.9f;
    if (bot_energy(c) <= threshold) return false;
    // The high probe only once a jump may follow: the branches above read only the low one.
    Probe high = probe(s, d, 8.7f, 3.0f, 0.5f);
    if (high.hit && ground_type(high) && high.h.slope > 0.0f) high.hit = false;
    // Both probes hit on a planned way: a wall the static stage leaves room above is jumped.
    if (low.hit && high.hit && (c.flags & BCTX_ROUTE) && c.route_index <= c.route.count() && static_clear(s, d, 5.1f, 3.0f, 1.0f))
        high.hit = false;
    if (high.hit) {
        meet_tall_obstacle(a, c, s, d, high, false);
        return false;
    }
    if (held_ticks(c, false) < 60 && !low.hit) {
        // Nothing ahead: only a stage unit other than the one the way goes on needs a jump.
        const float from[3] = {s.position[0], s.position[1] + 0.5f, s.position[2]};
        const float to[3] = {from[0] + d[0] * 1.5f, from[1] + d[1] * 1.5f, from[2] + d[2] * 1.5f};
        bool active = false;
        const int32_t unit = bot_world_unit_probe(from, to, &active);
        if (unit < 0 || !active || unit == noted_unit(c)) return true;
    }
    BotGroundHit g;
    const float ahead[3] = {s.position[0] + d[0] * 3.0f, s.position[1] + 0.5f, s.position[2] + d[2] * 3.0f};
    if (bot_ground_probe(ahead, &g) && (g.attr & 0x20020u) && g.material != 0x13 && !(s.status & 0x20000u))
        return false;
    if (s.status & BSELF_AIRBORNE) return true;
    bot_release_charger(c);
    press(a, kJump);
    c.flags |= 0x100000u | BCTX_JUMP_HELD;
    c.jump_hold = 46;
    return true;
}

bool bot_jump_far_obstacle(BotAction* a, BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    if (c.pose == 1) return false;
    float d[3];
    probe_dir(s, d);
    Probe low = probe(s, d, 5.0f, 10.0f, 6.0f);
    if (low.hit && ground_type(low) && low.h.slope >= 0.0f) low.hit = false;
    Probe high = probe(s, d, 20.0f, 10.0f, 2.0f);
    if (high.hit && ground_type(high) && high.h.slope > 0.0f) high.hit = false;
    const bool airborne = (s.status & BSELF_AIRBORNE) != 0;
    if (held_before(a, kJump) && airborne) {
        if (c.jump_hold > 0) {
            bot_release_charger(c);
            if (!low.hit && !(s.status & 0x20000u) && c.jump_hold > 10) c.jump_hold = 10;
            press(a, kJump);
        }
        return true;
    }
    if (s.jump_action != 0 && s.jump_count >= 1 && s.jump_count <= s.jump_max) return false;
    if (!(fin(s.boost_gauge) > 0.3f)) return false;
    if (high.hit) {
        meet_tall_obstacle(a, c, s, d, high, true);
        return false;
    }
    if (!low.hit || airborne) return false;
    bot_release_charger(c);
    press(a, kJump);
    c.flags |= 0x900000u;
    c.jump_hold = 46;
    return true;
}

namespace {

int32_t cell_at(BotActionContext& c, const float p[3]) {
    int32_t cell = -1;
    if (!c.navi || c.navi->cell_count <= 0) return -1;
    c.navi->locate(p, 0, &cell);
    return cell >= 0 && cell < c.navi->cell_count ? cell : -1;
}

}  // namespace

bool bot_route_request(int32_t to_cell, BotActionContext& c, int32_t from_cell) {
    if (!c.navi || c.navi->cell_count <= 1 || !bot_path_ready(c.navi->set)) return false;
    if (to_cell < 0 || from_cell < 0 || to_cell >= c.navi->cell_count || from_cell >= c.navi->cell_count) return false;
    int32_t cell = -1;
    uint8_t area = 0;
    if (!bot_path_search(c.navi->set, c.navi, from_cell, to_cell, &cell, &area) || cell < 0) return false;
    c.route_cell = cell;
    c.route_flag = area;
    c.route_state = 1;
    return true;
}

bool bot_route_step(BotActionContext& c, BotAction* a) {
    if (c.route_state != 2) return false;
    const BotSelfState& s = self_of(c);
    float p[3];
    if (c.navi && c.navi->area_exit(c.route_cell, c.route_flag, p)) {
        copy3(c.waypoint, p);
        c.flags &= ~BCTX_TARGET;
        c.flags |= BCTX_ARRIVAL;
        c.route_state = 3;
        const float v = 0.75f * bot_world_move_speed(c.player, 0);
        const float f = v > 1e-6f ? std::sqrt(d2(c.waypoint, s.position)) / v : 0.0f;
        c.arrival_timer = std::isfinite(f) ? (f >= 2.0e9f ? 2000000000 : int32_t(std::lround(f))) : 0;
        return true;
    }
    // The platform is away: look around a control point and ask again later.
    c.watch_timer -= int32_t(c.frame_inc);
    if (c.watch_timer < 1) {
        const int point = bot_random_cp(7u, -1);
        if (point >= 0) bot_set_attack_target(BTK_CP, c, point);
        c.watch_timer = 120 + rand_pick(61);
    }
    bot_aim_target(c, a);
    return true;
}

bool bot_route_rebuild(BotActionContext& c) {
    if (c.route_state != 3) return false;
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST);
    c.route_state = 0;
    if (!c.navi || c.navi->cell_count <= 0) return true;
    const int32_t from = cell_at(c, self_of(c).position);
    int32_t to = cell_at(c, c.dest_pos);
    if (from < 0 || to < 0) return true;
    if (bot_route_request(to, c, from)) to = c.route_cell;
    if (c.navi->route(&c.route, from, to)) {
        // The new route is followed from its start (the waypoint step takes it up next).
        c.flags |= BCTX_DEST | BCTX_ROUTE;
        c.route_index = 0;
    }
    return true;
}

bool bot_route_replan(BotActionContext& c) {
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
