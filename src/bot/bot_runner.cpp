// The action runner: action lists, one step per decision pass, stuck counters, hazard
// steering and the pad states built from the commands.
#include "bot/bot_runner.h"

#include <cmath>
#include <cstring>

#include "base/log.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_stage.h"
#include "bot/bot_logic.h"
#include "bot/bot_core.h"
#include "bot/bot_internal.h"
#include "bot/bot_manager.h"
#include "core/frametiming.h"
#include "bot/navi/navi_set.h"
#include "player/player.h"
#include "score/battle_report.h"

namespace {

constexpr float kStuckDist2 = 4.0f;   // 2 units
constexpr float kProbeAhead = 14.0f;
constexpr float kProbeUp = 1.5f;
constexpr uint32_t kStepBits = BCTX_STEER_DONE | BCTX_AIM_DONE | BCTX_DANGER_DONE | BCTX_AIM_DEST | BCTX_AIM_TARGET;

const int8_t kOctant[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

void count_down(int32_t& v, uint32_t by) { v = v > int32_t(by) ? v - int32_t(by) : 0; }

void clear_context_keeping(BotActionContext& c) {
    const uint32_t kept_flags = c.flags & (BCTX_JUMP_HELD | BCTX_AIRBORNE);
    const int32_t repair_pause = c.repair_pause < 61 ? c.repair_pause : 0;
    const float repair_level = c.repair_level;
    const int32_t danger_hold = c.danger_hold;
    BotNaviRoute route = std::move(c.route);
    route.cells.clear();   // the route's cell list is freed when an action ends; the buffer is reused
    route.flags = 0;
    route.word = 1;
    route.first_one_way = -1;
    c = BotActionContext{};
    c.route = std::move(route);
    c.flags = kept_flags;
    c.repair_pause = repair_pause;
    c.repair_level = repair_level;
    c.danger_hold = danger_hold;
}

void bind_context(BotActionRunner* r) {
    BotActionContext& c = r->ctx;
    c.player = r->player;
    c.view = r->view;
    c.self = r->self;
    c.navi = r->navi;
}

int32_t current_id(const BotActionRunner* r) { return r->actions ? r->actions[r->action_index] : 0; }

void start_action(BotActionRunner* r, int32_t id) {
    BotAction* a = bot_logic().action_for(id);
    clear_context_keeping(r->ctx);
    bind_context(r);
    r->ctx.lift_id = -1;
    r->ctx.catapult_skip_count = 0;
    r->action_id = id;
    if (!a) {
        log_print(4, "bot %d: action %d is not in the action table\n", int(r->player), int(id));
        r->script = nullptr;
        return;
    }
    a->cmd[0] = &r->cmd[0];
    a->cmd[1] = &r->cmd[1];
    a->cmd[2] = &r->prev_cmd[0];
    a->cmd[3] = &r->prev_cmd[1];
    a->init(r->ctx);
    r->script = a;
}

// A press in dest (leaving a seat as the action ends) goes out with the next step's command:
// dest runs after this step's pads are built, or just before the next step clears the command.
void end_action(BotActionRunner* r) {
    if (r->script) {
        const uint32_t before = r->cmd[0].buttons;
        r->script->cmd[0] = &r->cmd[0];
        r->script->cmd[1] = &r->cmd[1];
        r->script->cmd[2] = &r->prev_cmd[0];
        r->script->cmd[3] = &r->prev_cmd[1];
        r->script->dest(r->ctx);
        r->dest_buttons |= r->cmd[0].buttons & ~before;
        r->cmd[0].buttons = before;
    }
    r->script = nullptr;
}

int32_t owner_elapsed(const BotActionRunner* r) { return r->work ? r->work->d.elapsed : 0; }

bool ground_at(const float p[3], BotGroundHit* hit) {
    return bot_ground_probe(p, hit);
}

bool forbidden_ground(const float p[3]) {
    BotGroundHit h;
    if (!ground_at(p, &h)) return false;
    const bool water = (h.attr & (1u << 5)) && h.material != 19;
    return water || (h.attr & ((1u << 15) | (1u << 17) | (1u << 18)));
}

bool normalise(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l < 1e-5f) return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}

int octant_of(float x, float f) {
    int best = 0;
    float best_dot = -2.0f;
    const float l = std::sqrt(x * x + f * f);
    if (l < 1e-6f) return 0;
    for (int o = 0; o < 8; ++o) {
        const float ox = kOctant[o][0], of = kOctant[o][1];
        const float dot = (x * ox + f * of) / (l * std::sqrt(ox * ox + of * of));
        if (dot > best_dot) best_dot = dot, best = o;
    }
    return best;
}

void probe_point(const BotSelfState& s, const float local[3], float out[3]) {
    float dir[3] = {local[0], local[1], local[2]};
    normalise(dir);
    bot_turn_vector(s.body_rotation, dir, dir);
    for (int i = 0; i < 3; ++i) out[i] = s.position[i] + dir[i] * kProbeAhead;
    out[1] += kProbeUp;
}

void hazard_steering(BotActionRunner* r) {
    BotActionContext& c = r->ctx;
    const BotSelfState* s = r->self;
    if (!s) return;
    BotCommand& m = r->cmd[0];
    if (!(s->status & 0x70u) && (m.buttons & BOT_BTN_BOOST) &&
        (((c.flags & BCTX_AIM_DEST) && c.steer_cos < 0.866f) || ((c.flags & BCTX_AIM_TARGET) && c.aim_cos < 0.866f)))
        r->cmd[1].value[0] = 0.0f;
    if ((s->status & BSELF_RIDING) || (c.flags & (BCTX_WATER | BCTX_GROUND2)) || c.danger_hold > 0) return;

    float local[3] = {m.value[0], 0.0f, m.value[1]};
    if (std::sqrt(local[0] * local[0] + local[2] * local[2]) < 1e-5f)
        local[0] = s->move_vector[0], local[1] = s->move_vector[1], local[2] = s->move_vector[2];
    float wish[3] = {local[0], local[1], local[2]};
    if (!normalise(wish)) return;
    bot_turn_vector(s->body_rotation, wish, wish);
    if (c.flags & BCTX_DEST) {
        float to[3] = {c.dest_pos[0] - s->position[0], c.dest_pos[1] - s->position[1], c.dest_pos[2] - s->position[2]};
        if (normalise(to) && wish[0] * to[0] + wish[1] * to[1] + wish[2] * to[2] >= 0.9f) return;
    }
    float probe[3];
    probe_point(*s, local, probe);
    if (!forbidden_ground(probe)) return;
    const float stick = std::sqrt(m.value[0] * m.value[0] + m.value[1] * m.value[1]);
    const int o = octant_of(local[0], local[2]);
    static const int kOrder[5] = {0, 1, -1, 2, -2};
    for (int k : kOrder) {
        const int q = (o + k + 8) % 8;
        const float oct[3] = {float(kOctant[q][0]), 0.0f, float(kOctant[q][1])};
        probe_point(*s, oct, probe);
        if (forbidden_ground(probe)) continue;
        const float l = std::sqrt(oct[0] * oct[0] + oct[2] * oct[2]);
        m.value[0] = oct[0] / l * stick;
        m.value[1] = oct[2] / l * stick;
        return;
    }
}

bool asks_to_move(const BotCommand& m) {
    return std::fabs(m.value[0]) > 0.2f || std::fabs(m.value[1]) > 0.2f || (m.buttons & (BOT_BTN_BOOST | BOT_BTN_JUMP));
}

// A bot that pushes its stick without moving is freed by the obstacle handling's stuck step
// (the turn with boost at 180 ticks, a new route at 360) even where the running action moves
// it without that handling (an attack's approach, a watch). Not by its jump at 60: there it
// is no obstacle's jump, and a fighting bot whose strafe went to and fro hopped on the spot.
// Past all that, after 15 s, it asks to be placed anew at a spawn spot, as the scripts ask for
// an enemy robot stuck that long.
void free_stuck_bot(BotActionRunner* r, BotAction* a) {
    BotActionContext& c = r->ctx;
    if (!asks_to_move(r->cmd[0])) return;
    if (c.stuck_ticks_xz > int32_t(nominal_fps * 15.0f) && bot_relocation_allowed(c)) {
        bot_request_relocation(c);
        return;
    }
    if (!c.hurdle_checked) bot_stuck_turn(a, c);
}

int action_step(BotActionRunner* r) {
    BotAction* a = r->script;
    a->cmd[0] = &r->cmd[0];
    a->cmd[1] = &r->cmd[1];
    a->cmd[2] = &r->prev_cmd[0];
    a->cmd[3] = &r->prev_cmd[1];
    const BotSelfState* s = r->self;
    if (!s || (!(s->status & BSELF_CONTROLLABLE) && s->state != 3 && s->state != 4)) return 0;

    BotActionContext& c = r->ctx;
    const BotWork* w = r->work;
    c.frame_inc = uint32_t(owner_elapsed(r));
    if (w) {
        c.grade = w->grade;
        int row = w->grade + w->grade_bonus;
        row = row < 0 ? 0 : (row > 5 ? 5 : row);
        c.skill_row = row < w->grade ? w->grade : row;
        const BotTeamBlock* tb = bot_team_block(s->team);
        c.team_humans = tb ? tb->humans : 0;
        c.team_bots = tb ? tb->bots : 0;
        c.tactic = w->d.tactic;
        c.owner_player = w->player;
    }
    const bool was_airborne = c.flags & BCTX_AIRBORNE;
    const bool was21 = c.flags & BCTX_STATUS21;
    c.flags &= ~(BCTX_WATER | BCTX_GROUND2 | BCTX_AIRBORNE | BCTX_LANDED | BCTX_STATUS21 | BCTX_STATUS21_END);
    if (!(s->status & (1u << 7))) c.flags &= ~BCTX_CHOICE;
    if (s->status & BSELF_AIRBORNE) c.flags |= BCTX_AIRBORNE;
    else if (was_airborne) c.flags |= BCTX_LANDED;
    if (s->status & (1u << 21)) c.flags |= BCTX_STATUS21;
    else if (was21) c.flags |= BCTX_STATUS21_END;

    const float from[3] = {s->position[0], s->position[1] + 1.0f, s->position[2]};
    BotGroundHit h;
    c.flags_hi &= ~1u;
    if (ground_at(from, &h)) {
        if (((h.attr & (1u << 5)) && h.material != 19 && !(s->status & BSELF_MATERIAL19)) || (h.attr & (1u << 17)))
            c.flags |= BCTX_WATER;
        if (h.attr & (1u << 18)) c.flags |= BCTX_GROUND2;
    } else if (bot_ground_probe_ready()) {
        // Only a probe that found nothing means no ground: without the collision link the
        // ground is unknown, and a bot asking to be relocated every step would never act.
        c.flags_hi |= 1u;
    }
    if (s->status & BSELF_ON_WATER) c.flags |= BCTX_WATER;
    if (c.flags & BCTX_WATER) c.danger_hold = 120;
    else count_down(c.danger_hold, c.frame_inc);

    if (r->navi) {
        r->navi->flags &= ~1u;
        r->navi->flags |= 2u;
        r->navi->flags &= ~(8u | 16u);   // hovering is the behaviour layer's to report
    }
    count_down(c.jump_hold, c.frame_inc);
    count_down(c.boost_timer, c.frame_inc);
    count_down(c.countdown4, c.frame_inc);
    count_down(c.aim_hold, c.frame_inc);

    c.hurdle_checked = 0;
    int result = a->exec(c);
    free_stuck_bot(r, a);
    if (!bot_arms_kind_keeps_life(s->arms_kind)) count_down(c.life, c.frame_inc);
    if (c.life == 0 && result == 0) result = 2;
    hazard_steering(r);
    c.flags &= ~kStepBits;
    if (!(c.flags & BCTX_AIRBORNE) && c.jump_hold <= 0) c.flags &= ~BCTX_JUMP_HELD;
    return result;
}

void stuck_check(BotActionRunner* r) {
    const BotSelfState* s = r->self;
    if (!s) return;
    const int32_t el = owner_elapsed(r);
    if (asks_to_move(r->prev_cmd[0])) {
        float d2 = 0, dxz = 0;
        for (int i = 0; i < 3; ++i) d2 += (s->position[i] - r->stuck_pos[i]) * (s->position[i] - r->stuck_pos[i]);
        for (int i : {0, 2}) dxz += (s->position[i] - r->stuck_pos_xz[i]) * (s->position[i] - r->stuck_pos_xz[i]);
        if (d2 >= kStuckDist2 || (s->status & BSELF_AIRBORNE)) {
            std::memcpy(r->stuck_pos, s->position, sizeof r->stuck_pos);
            r->stuck_ticks = 0;
        } else {
            r->stuck_ticks += el;
        }
        if (dxz >= kStuckDist2) {
            std::memcpy(r->stuck_pos_xz, s->position, sizeof r->stuck_pos_xz);
            r->stuck_ticks_xz = 0;
        } else {
            r->stuck_ticks_xz += el;
        }
    }
    if (s->state != 5) r->stuck_ticks = r->stuck_ticks_xz = 0;
    r->ctx.stuck_ticks = r->stuck_ticks;
    r->ctx.stuck_ticks_xz = r->stuck_ticks_xz;
}

}  // namespace

bool bot_arms_kind_keeps_life(int kind) {
    return kind == 1 || kind == 3 || kind == 7 || kind == 11 || kind == 13 || kind == 14;
}

void runner_construct(BotActionRunner* r) {
    if (!r) return;
    r->navi = nullptr;
    *r = BotActionRunner{};
}

void runner_build(BotActionRunner* r, BotWork* work, const BotNaviSet* navi_data) {
    if (!r) return;
    r->work = bot_work_validate(work);
    r->player = r->work ? r->work->player : -1;
    r->view = r->work ? &r->work->view : nullptr;
    r->self = r->work ? &r->work->self : nullptr;
    r->actions = nullptr;
    r->action_index = 0;
    r->action_id = 0;
    clear_context_keeping(r->ctx);
    r->ctx = BotActionContext{};
    if (r->navi) {
        r->navi->release();
        delete r->navi;
    }
    r->navi = bot_navi_create(navi_data ? navi_data->kind : NAVI_KIND_MESH);
    if (r->navi) r->navi->setup(navi_data);
    r->script = nullptr;
    r->result = -1;
    r->list_done = 0;
    r->force_end = 0;
    r->stuck_ticks = r->stuck_ticks_xz = 0;
    for (int i = 0; i < 3; ++i) r->stuck_pos[i] = r->stuck_pos_xz[i] = 0.0f;
    r->progress = GoalProgress{};
}

void runner_restart(BotActionRunner* r) {
    if (!r) return;
    BotWork* w = r->work;
    r->player = w ? w->player : -1;
    r->view = w ? &w->view : nullptr;
    r->self = w ? &w->self : nullptr;
    r->actions = nullptr;
    r->action_index = 0;
    r->action_id = 0;
    r->ctx.route.cells.clear();
    r->ctx = BotActionContext{};
    if (r->navi) r->navi->reset();
    r->runner_bits &= ~7u;
    r->stuck_ticks = r->stuck_ticks_xz = 0;   // a new battle starts with fresh stuck counters
    r->progress = GoalProgress{};
    for (int i = 0; i < 3; ++i) r->stuck_pos[i] = r->stuck_pos_xz[i] = 0.0f;
    r->script = nullptr;
    r->list_done = 0;
    r->result = -1;
    r->force_end = 0;
    runner_clear_pads(r);
}

void runner_clear_pads(BotActionRunner* r) {
    if (!r) return;
    for (int i = 0; i < 2; ++i) r->cmd[i] = r->prev_cmd[i] = BotCommand{}, r->pad[i] = PadState{};
    r->dest_buttons = 0;
}

void runner_release(BotActionRunner* r) {
    if (!r) return;
    r->script = nullptr;
    r->actions = nullptr;
    if (r->navi) {
        r->navi->release();
        delete r->navi;
        r->navi = nullptr;
    }
    r->ctx.route.cells = std::vector<int32_t>();
}

void runner_start_list(const int32_t* list, BotActionRunner* r) {
    if (!r) return;
    end_action(r);
    r->actions = list;
    r->action_index = 0;
    r->action_id = 0;
    if (list && list[0] != 0) {
        start_action(r, list[0]);
        return;
    }
    // A list that starts with id 0 starts nothing: the bot stands idle, and says so.
    if (r->idle_logged++ % 100 == 0)
        log_print(4, "bot %d: the selected action list is empty; the bot idles\n", int(r->player));
}

// An attack target within the reach of the arms in hand: the bot fights it where it stands
// or strafes about it (BCTX_AIMED is the target aiming at the bot, no test of the fight).
static bool fighting_in_reach(const BotActionRunner* r) {
    const BotActionContext& c = r->ctx;
    if (!r->self || !(c.flags & BCTX_TARGET)) return false;
    const BotArmsAimRow* row = bot_arms_aim_row(bot_skill_row(c.skill_row).arms_rows, r->self->arms_id);
    return row && std::isfinite(c.target_dist) && c.target_dist <= row->range_max;
}

// One frame of the way to the goal: the robot's place read from its player record, which
// every frame moves (a robot weaving about its goal came nearest between two steps, about
// one in 24 frames, and a count that missed it ran seconds past the 15 s before the
// relocation), counted as the battle report counts it.
static void progress_frame(BotActionRunner* r) {
    Vec3 p{};
    if (r->player < 0 || r->player >= 24 || !goal_progress_in_play(r->player, p)) {
        r->progress.out_of_play();
        return;
    }
    r->progress.frame(p.x, p.z, bot_manager_frame_ticks());
}

void runner_progress_sample(BotActionRunner* r) {
    if (r && r->self) progress_frame(r);
}

// The goal the bot heads for this step, told to the battle report too.
static void tell_goal(BotActionRunner* r, bool has_goal, const float goal[3]) {
    brep_goal(r->player, has_goal, goal);
    r->progress.tell(has_goal, goal);
}

// A bot that comes no nearer its goal (the next waypoint, else the destination) for 15 s,
// though it moves (sliding to and fro along a wall, round a corner it cannot pass), is
// relocated as a stuck one is: the stuck steps count only a robot that stands.
static void progress_check(BotActionRunner* r, bool has_goal, const float goal[3]) {
    const BotSelfState* s = r->self;
    tell_goal(r, s && has_goal, goal);
    // Asked to be relocated in this step (a freeing step, no ground below): the way starts
    // afresh, as the report's does.
    if (r->ctx.relocation_asked) r->progress.restart();
    r->ctx.relocation_asked = 0;
    progress_frame(r);
    r->ctx.no_progress_ticks = r->progress.ticks;
    if (r->progress.ticks <= int32_t(nominal_fps * 15.0f) || botc::coop()) return;
    const BotActionContext& c = r->ctx;
    if (!bot_relocation_allowed(c)) {
        // No relocation now (the free-for-all's and the gates' last 30 s): the way is planned
        // again from where the robot stands and the running list ends, so the bot chooses
        // anew instead of weaving about a goal it does not reach until the battle ends.
        log_print(14, "bot %d: no nearer its goal for %d ticks at (%.1f, %.1f, %.1f), action %d, goal kind %d; "
                  "no relocation now, the goal chosen anew\n", int(r->player), int(r->progress.ticks),
                  double(s->position[0]), double(s->position[1]), double(s->position[2]), int(r->action_id), int(c.dest_kind));
        bot_reset_destination(r->ctx);
        r->force_end = 1;
        tell_goal(r, false, nullptr);
        return;
    }
    log_print(14, "bot %d: no nearer its goal for %d ticks at (%.1f, %.1f, %.1f), action %d, goal kind %d, %.1f m off, "
              "moved %d; relocation asked\n", int(r->player), int(r->progress.ticks), double(s->position[0]),
              double(s->position[1]), double(s->position[2]), int(r->action_id), int(c.dest_kind),
              double(std::hypot(s->position[0] - goal[0], s->position[2] - goal[2])), int(c.stuck_ticks_xz));
    bot_request_relocation(r->ctx);
    r->ctx.relocation_asked = 0;
    r->progress.restart();
}

// The battle report's equipment count: a robot that comes to ride a catapult (state 13), a
// repair pod (10), a lift (12) or another machine (11).
static void note_equipment(BotActionRunner* r) {
    const int st = r->self ? r->self->state : 0;
    if (st != r->equipment_state) {
        const int kind = st == 13 ? 0 : st == 10 ? 1 : st == 12 ? 2 : st == 11 ? 3 : -1;
        if (kind >= 0) brep_equipment(r->player, kind);
        r->equipment_state = st;
    }
}

void runner_step(BotActionRunner* r) {
    if (!r) return;
    note_equipment(r);
    if (r->navi) r->navi->update(owner_elapsed(r));
    if (!r->script) {
        // Between its plans the bot heads for nothing.
        tell_goal(r, false, nullptr);
        progress_frame(r);
        return;
    }
    std::memcpy(r->prev_cmd, r->cmd, sizeof r->cmd);
    std::memset(r->cmd, 0, sizeof r->cmd);
    r->cmd[0].buttons = r->dest_buttons;
    r->dest_buttons = 0;
    stuck_check(r);
    int result = action_step(r);
    // The battle report's progress measure: the next waypoint on a planned way, else the goal;
    // none while the bot fights a target within its arms' reach (it is where it means to be).
    const BotActionContext& c = r->ctx;
    const bool routed = (c.flags & BCTX_ROUTE) && c.route_index <= c.route.count();
    const bool has_goal = (c.flags & BCTX_DEST) != 0 && !fighting_in_reach(r);
    progress_check(r, has_goal, routed ? c.waypoint : c.dest_pos);
    if (r->force_end) {
        result = 2;
        r->force_end = 0;
    }
    r->result = result;
    runner_build_pads(r);
    if (result == 1) {
        end_action(r);
        if (current_id(r) != 0) {
            ++r->action_index;
            const int32_t next = current_id(r);
            if (next != 0) start_action(r, next);
        }
    } else if (result == 2) {
        r->actions = nullptr;
        r->action_index = 0;
        end_action(r);
    }
    r->list_done = result == 2;
}

void runner_build_pads(BotActionRunner* r) {
    if (!r) return;
    if (!r->script) std::memset(r->cmd, 0, sizeof r->cmd);
    for (int i = 0; i < 2; ++i) {
        pad_state_from_command(&r->pad[i], &r->cmd[i]);
        pad_state_step(&r->pad[i]);
    }
}
