// The action runner: it starts the actions of the list the state selection chose, gives
// the running action one step per decision pass, keeps the robot off hazardous ground and
// turns the two commands into the two pad states the player robot code reads for a bot.
#pragma once
#include <cstdint>

#include "bot/bot_progress.h"
#include "bot/navi/navi.h"
#include "input/pad_state.h"

struct BotWork;
struct BotSelfState;
struct BotKnowledgeView;

// Context flag bits.
enum : uint32_t {
    BCTX_BOOST_REST = 1u << 0, BCTX_ROUTE = 1u << 2, BCTX_DEST = 1u << 3, BCTX_TARGET = 1u << 4,
    BCTX_STEER_DONE = 1u << 5, BCTX_AIM_DONE = 1u << 6, BCTX_AIM_MOVED = 1u << 7, BCTX_AIMED = 1u << 8,
    BCTX_AIMED_CONE = 1u << 13, BCTX_WATER = 1u << 14, BCTX_ARRIVAL = 1u << 15, BCTX_CHOICE = 3u << 17,
    BCTX_DANGER_DONE = 1u << 21, BCTX_GROUND2 = 1u << 22, BCTX_JUMP_HELD = 1u << 23, BCTX_AIRBORNE = 1u << 24,
    BCTX_LANDED = 1u << 25, BCTX_AIM_DEST = 1u << 28, BCTX_AIM_TARGET = 1u << 29, BCTX_STATUS21 = 1u << 30,
    BCTX_STATUS21_END = 1u << 31,
};
// Self status bits the runner reads.
enum : uint32_t {
    BSELF_FULL_LIFE = 1u << 1, BSELF_CONTROLLABLE = 1u << 2, BSELF_AIRBORNE = 1u << 3, BSELF_SPECIAL_HOLD = 1u << 16,
    BSELF_RIDING = 1u << 17, BSELF_MATERIAL19 = 1u << 19, BSELF_ON_WATER = 1u << 24,
};

struct BotActionContext {
    uint32_t flags = 0;
    bool seat_asked = false;          // the pod action pressed for the seat (a second press takes the ask back)
    uint32_t flags_hi = 0;            // bit 0 no ground below the robot
    int32_t life = 0;                 // ticks the action may still run
    int32_t target_kind = 0, target_id = 0;
    float target_pos[3] = {};
    float aim_pitch = 0, aim_yaw = 0;
    float aim_pitch_err = 0, aim_cos = 0, aim_side = 0, aim_cos_tol = 0, aim_pitch_tol = 0, target_dist = 0;
    float seen_cos = 0, seen_side = 0;
    int32_t seen_ticks = 0;
    float turn_command = 0;
    int32_t dest_kind = 0, dest_id = 0;
    float waypoint[3] = {};
    float waypoint_radius = 0;
    float steer_pitch_err = 0, steer_cos = 0, steer_side = 0, waypoint_dist = 0;
    float dest_pos[3] = {};
    int32_t arrival_timer = 0, watch_timer = 0, timer = 0, count = 0;
    int32_t jump_hold = 0, boost_timer = 0;
    int32_t repair_pause = 0;
    float repair_level = 0;
    int32_t boost_phase = 0, mode = 0;
    BotNaviRoute route;
    uint32_t frame_inc = 0;
    float last_aim_point[3] = {};
    int32_t aim_hold = 0;
    int32_t grade = 0, skill_row = 0;
    int32_t danger_hold = 0;
    const void* snipe_record = nullptr;
    int32_t dest_stack[6][2] = {};    // the destination (kind, id) and five saved pairs
    int32_t dest_stack_count = 0;
    int32_t team_humans = 0, team_bots = 0;
    int32_t tactic = 0;
    int32_t arms_hold = 0;
    int32_t pose = 0;
    uint32_t release_mask = 0, hold_mask = 0;
    int32_t lift_state = 0, lift_dir = 0, lift_id = -1;
    float gas_escape[3] = {};
    float escape_vec[3] = {};
    float danger_depth = 0, danger_weight = 0;
    int32_t attack_phase = 0, snipe_blocked = 0, request_phase = 0;
    int32_t catapult_skip_count = 0;
    int32_t catapult_skip[3] = {};
    int32_t stuck_ticks = 0, stuck_ticks_xz = 0;
    int32_t no_progress_ticks = 0;    // ticks without coming nearer the goal (the runner's GoalProgress)
    uint8_t relocation_asked = 0;     // bot_request_relocation ran in this step
    int32_t owner_player = -1;
    int32_t countdown4 = 0;
    int32_t lock_count = 0, lock_ticks = 0;
    float arms_scores[4] = {};
    int32_t route_state = 0, route_cell = 0;
    uint8_t route_flag = 0;
    int32_t player = -1;
    BotKnowledgeView* view = nullptr;
    BotSelfState* self = nullptr;
    BotNavi* navi = nullptr;
    // What the action scripts read and write besides the above.
    uint32_t shot_start = 0;
    float dest_dir[2] = {};              // horizontal unit direction toward the next waypoint
    const void* follow_target = nullptr; // a human friend to follow
    int32_t hover_mode = 0;
    int32_t area_hop = 0, area_hop_cell = 0, area_hop_area = 0;
    uint8_t script_failed = 0;           // the running script's init failed: its exec fails
    // The behaviour library's own words.
    int32_t route_index = 0;             // next route entry the waypoint step uses
    float route_min_height = 0;          // lowest height word of the entries passed in the last step
    float dest_yaw = 0;                  // yaw of a stage-unit destination
    float strafe = 0;                    // this bot's strafe value (cleared when an action starts)
    int32_t goal_kind = 0, goal_id = -1; // the pair the goto was last asked for
    uint8_t stuck_logged = 0;            // the stuck spell was logged
    uint8_t hurdle_checked = 0;          // the obstacle handling ran in this step
    int32_t body_action_cooldown = 0;    // frames before the next button, dash or jump move is tried
    uint32_t own_buttons = 0, own_buttons_log = 0;   // buttons the body moves pressed themselves
    int32_t glide_timer = 0;             // frames of forced glide thrust
    int32_t dodge_timer = 0;             // frames between strafe changes of the special dodge
    uint8_t heading_override = 0;        // 1 riding a stage unit, 2 left it: boost toward `heading_angle` (a yaw)
    float heading_angle = 0;
    int32_t detour_kind = 0, detour_id = -1;   // a detour to take at the next opportunity (kind 0: none)
};

// One action of a list. The runner points `cmd` at its four command records (command 0,
// command 1, previous 0, previous 1) before each step; exec returns 0 running, 1 done
// (go on to the next action), 2 list done.
class BotAction {
public:
    virtual ~BotAction() = default;
    virtual void init(BotActionContext& ctx) = 0;
    virtual int exec(BotActionContext& ctx) = 0;
    virtual void dest(BotActionContext& ctx) = 0;
    BotCommand* cmd[4] = {};
};

struct BotActionRunner {
    BotWork* work = nullptr;
    int32_t player = -1;
    BotKnowledgeView* view = nullptr;
    BotSelfState* self = nullptr;
    const int32_t* actions = nullptr;   // action ids ending with 0 (owned by the state selection)
    int32_t action_index = 0;
    int32_t action_id = 0;              // id of the running action
    BotActionContext ctx;
    BotCommand cmd[2] = {};
    BotCommand prev_cmd[2] = {};
    PadState pad[2] = {};
    BotNavi* navi = nullptr;
    uint8_t list_done = 0;
    uint8_t runner_bits = 0;
    int32_t result = -1;
    uint8_t force_end = 0;
    float stuck_pos[3] = {};
    int32_t stuck_ticks = 0;
    float stuck_pos_xz[3] = {};
    int32_t stuck_ticks_xz = 0;
    BotAction* script = nullptr;        // the running action
    uint32_t idle_logged = 0;           // lists that started nothing (logged once per bot)
    int32_t equipment_state = 0;        // the robot's state last step (its equipment rides counted)
    // The way to the goal: ticks without coming nearer (measured every frame).
    GoalProgress progress;
    uint32_t dest_buttons = 0;          // buttons an ending action's dest pressed, for the next step
};

// Button bits of command 0 the runner reads.
enum : uint32_t { BOT_BTN_BOOST = 1u << 13, BOT_BTN_JUMP = 1u << 15 };

void runner_construct(BotActionRunner* r);
void runner_build(BotActionRunner* r, BotWork* work, const BotNaviSet* navi_data);
void runner_restart(BotActionRunner* r);
// Clears the commands and pad states (a record taken again must not drive its new robot
// with the last battle's sticks and buttons).
void runner_clear_pads(BotActionRunner* r);
void runner_release(BotActionRunner* r);   // deletes the navigation object
void runner_start_list(const int32_t* list, BotActionRunner* r);
void runner_step(BotActionRunner* r);
void runner_build_pads(BotActionRunner* r);
// The way to the goal in a frame between two steps (the hold step): the robot's nearest
// approach to the goal counts as progress though no step saw it.
void runner_progress_sample(BotActionRunner* r);
// Whether `kind` is a held arms kind for which an action's life does not run down.
bool bot_arms_kind_keeps_life(int kind);
