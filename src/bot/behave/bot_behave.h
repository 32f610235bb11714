// The bots' behaviour library: target kinds and their operations, finding, choosing and
// setting destinations and attack targets, waypoints and steering geometry, aim geometry,
// arms evaluation, danger avoidance, the catapult decision and bombard point, aiming and
// watching. The action scripts reach it through the behaviour seam (bot_behaviour_real);
// every routine works on the running action's context and changes nothing of another bot.
#pragma once
#include <cstdint>

struct BotActionContext;
struct BotSelfState;
struct BotWork;
class BotAction;

constexpr int BOT_TARGET_KINDS = 45;
constexpr float BOT_FLT_MAX = 3.4028235e38f;

enum BotTargetKind : int {
    BTK_POINT, BTK_FRIEND, BTK_EXHAUST_FRIEND, BTK_HUMAN_FRIEND, BTK_FRIEND_CP, BTK_FRIEND_CORE,
    BTK_FRIEND_MARKED_CP, BTK_REPAIRPOD_FRIEND, BTK_VEHICLE_FRIEND, BTK_GUNPOD_FRIEND, BTK_ENEMY,
    BTK_EXHAUST_ENEMY, BTK_HUMAN_ENEMY, BTK_ENEMY_CP, BTK_ENEMY_CORE, BTK_ENEMY_MARKED_CP, BTK_REPAIRPOD_ENEMY,
    BTK_VEHICLE_ENEMY, BTK_GUNPOD_ENEMY, BTK_SNIPE_POINT, BTK_HIDE_POINT, BTK_INSPECT_POINT, BTK_NONE22, BTK_LIFT,
    BTK_CATAPULT, BTK_DANGER_ITEM, BTK_DANGER_PLANT, BTK_DANGER_MARKER, BTK_DANGER_ZAKO, BTK_DANGER_ENEMY_OBJECT,
    BTK_DANGER_FIELD_OBJECT, BTK_PROFIT_ITEM, BTK_PROFIT_MARKER, BTK_PROFIT_FIELD_OBJECT, BTK_PROFIT_HAPPENING,
    BTK_CP, BTK_NAVI_CELL, BTK_CONTAINING_NAVI_CELL, BTK_FRONT_POINT, BTK_STAGE_UNIT, BTK_EMITTER_PLAYER,
    BTK_EMITTER_SPRINKLER, BTK_EMITTER_CRYSTAL, BTK_GATE, BTK_DETECTOR,
};
inline bool bot_target_kind_ok(int kind) { return kind >= 0 && kind < BOT_TARGET_KINDS; }

// ---- target operations (a kind outside 0..44 is refused: the defaults, logged once) ----
bool bot_target_find_nearest(int kind, BotActionContext& c, const float from[3], float out[3], int32_t* id);
bool bot_target_position(int kind, BotActionContext& c, int32_t id, float out[3]);
bool bot_target_is_enemy(int kind, int32_t id, int player);
bool bot_target_is_friend(int kind, int32_t id, int player);
bool bot_target_choose_destination(int kind, BotActionContext& c);
bool bot_target_choose_attack(int kind, BotActionContext& c);
bool bot_target_is_valid(int kind, BotActionContext& c, int32_t id);
float bot_target_vital(int kind, int32_t id);

// Control-point geometry and the line test.
float bot_cp_area_nearest_point(const float from[3], float out[3], int point);
float bot_cp_piece_radius(int point, const float at[3]);
bool bot_cp_piece_covers_cell(int point, const float at[3]);
// Routes of the destination step. Kind 43: among the cells around the gate's point whose
// centres lie on the gate's passable side, the route with the fewest cells is taken (the
// route record holds it); false when none is found. Kind 42: the cell whose centre lies
// below the point by the smallest positive height, -1 none.
bool bot_gate_route(BotActionContext& c, int32_t start_cell);
int32_t bot_cell_below(BotActionContext& c, const float point[3]);
struct BotLineRecord {
    float a[3] = {}, b[3] = {};
    float normal[2] = {};
    bool valid = false;
};
int bot_line_side(BotLineRecord& line, const float p[3]);

// Inspection points (the stage's search points in the bots' knowledge): position, arrival
// radius, sight range (the knowledge marks a point seen from that far), flag word and source.
struct BotInspectPoint {
    float position[3] = {};
    float radius = 4.0f;
    float sight = 0.0f;
    uint32_t flags = 0;
    int32_t source = -1;          // the control point's index, or the field object's id
    bool control_point = false;   // built from a control point (it follows the point)
};
void bot_inspect_points_set(const BotInspectPoint* points, int count);
// Battle kinds 5 and 6: one entry per accepted control point (radius 20, no sight range),
// then up to 10 of the field-object task's first list, farthest from the control points first
// and 20 m apart (radius 5, sight range 40); other battle kinds: none. The refresh moves the
// control points' entries with their points (every frame).
void bot_inspect_points_build();
void bot_inspect_points_refresh();
int bot_inspect_point_count();
const BotInspectPoint* bot_inspect_point(int i);

// ---- setting destinations and attack targets ----
bool bot_resolve_destination(int kind, int32_t id, BotActionContext& c);
// A co-operative team with a base attacking while the boss is down, not aboard it yet: its
// way is to the boss's boarding place, not to a control point.
bool bot_goes_for_downed_boss(const BotActionContext& c);
bool bot_set_destination(int kind, BotActionContext& c, int32_t id);
void bot_clear_destination(BotActionContext& c);
bool bot_reset_destination(BotActionContext& c);
bool bot_destination_to_attack_target(BotActionContext& c);
bool bot_destination_random(BotActionContext& c);
// The own team's control point nearest to any active or used gate of the gate list; -1 none.
int bot_cp_nearest_gate(BotActionContext& c);
// The escape chooser's kind and id as the destination (false when it finds none).
bool bot_destination_escape(BotActionContext& c);
bool bot_set_attack_target(int kind, BotActionContext& c, int32_t id);
bool bot_attack_player(BotActionContext& c, int player);
void bot_dest_push(BotActionContext& c, int kind, int32_t id);
int bot_dest_pop(BotActionContext& c, int* kind, int32_t* id);
bool bot_dest_contains(const BotActionContext& c, int32_t id, int kind);
int bot_random_cp(uint32_t team_mask, int exclude);
int bot_nearest_own_cp(float* dist2, BotActionContext& c, const float point[3]);
bool bot_cp_on_player_team(int point, int player);

// ---- waypoints, arrival, steering ----
bool bot_next_waypoint(BotActionContext& c);
bool bot_check_arrival(BotActionContext& c);
bool bot_check_arrival_timer(BotActionContext& c);
bool bot_dest_moved(BotActionContext& c);
bool bot_target_moved(BotActionContext& c);
void bot_steer_geometry(BotActionContext& c);
void bot_facing(const float angles[3], float out[3]);
// v turned about Z, then Y, then X by the angles (x, y, z); out may be v.
void bot_turn_vector(const float angles[3], const float v[3], float out[3]);
float bot_dest_dist2(const BotActionContext& c);
float bot_final_radius(BotActionContext& c);   // the final waypoint's radius of the destination kind
// Arrival timer of a distance at a speed: frames, 0 for a speed that cannot move the robot.
int32_t bot_arrival_frames(float distance, float speed);
int32_t bot_player_hanging_lift(int kind, int32_t id);
int32_t bot_player_riding_catapult(int kind, int32_t id);
// The lift to use on the way to the destination (its point written out), -1 none.
int32_t bot_lift_choice(BotActionContext& c, float out[3]);
// One step of the lift-riding state machine (states 0..7 in `lift_state`).
void bot_lift_riding(BotActionContext& c);
// The goto's lift step: the riding step on a followed route; true while the bot waits for the
// lift or rides it (it stands and watches the players around it, and does not walk).
bool bot_lift_step(BotActionContext& c, BotAction* a);

// ---- aim geometry ----
void bot_aim_geometry(BotActionContext& c);
float bot_target_dist2(BotActionContext& c);
bool bot_is_sighting(BotActionContext& c, bool use_arms_limits);
bool bot_enemy_target_stale(BotActionContext& c);
// The arcing elevation: the aim height for a launch from (`from`, y0) at s metres a frame.
float bot_arc_aim_height(const float from[3], float y0, const float aim[3], float speed, int arms_kind);

// ---- arms evaluation and robot-state tests ----
float bot_arms_score(BotActionContext& c, int slot);
bool bot_arms_can_attack(int arms_kind);
bool bot_slot_attacks(const BotActionContext& c, int slot);
bool bot_slot_ordinary(const BotActionContext& c, int slot);
bool bot_held_arms_ordinary(const BotActionContext& c);
bool bot_slot3_special(const BotActionContext& c);
bool bot_slot_status_flag(const BotActionContext& c, int slot);
// True when the player's first usable arms slot at or after `slot` is another slot (false in
// co-operative battles for a team without its co-operative flag).
bool bot_slot_unusable(int team, int player, int slot);
// Outside battle kind 5: the team's markers in state 1 nearer than the running squared bound
// lower it and write their key; nothing is written otherwise.
void bot_nearest_marker(const float point[3], int32_t* key, int team, float* bound);
bool bot_machine_is_class0(const BotActionContext& c);
bool bot_special_active(const BotActionContext& c);

// ---- danger, catapult, bombard ----
bool bot_danger_vector(BotActionContext& c);
bool bot_in_danger_field(BotActionContext& c);
bool bot_profit_object_near(BotActionContext& c, int* kind, int32_t* id);
// Gas units: the nearest one (-1 none), the way out of (or away from) the nearest active one,
// the free point along a direction (nothing written when every direction is blocked) and
// the step that leaves a gas cloud (true: it took the step).
int bot_nearest_gas(const BotSelfState& s, float* dist2);
bool bot_gas_escape(const BotSelfState& s, float off[3]);
void bot_free_point(float out[3], const BotSelfState& s, const float dir[3], float dist);
bool bot_leave_gas(BotActionContext& c, BotAction* a);
int32_t bot_travel_estimate(int32_t* id, int kind, const float from[3], BotActionContext& c, float out[3]);
int bot_should_use_catapult(BotActionContext& c, int kind, int32_t id);
bool bot_bombard_point(int arms_id, BotActionContext& c, float out[3]);
// The bombard point selection: the bot record's aim request (bit 4, its point not yet
// chosen: bit 5 clear), which the arms read for the strike point, and the body's bombard
// record's bit 4. Start leaves a running selection as it is.
void bot_bombard_select_start(BotActionContext& c);
void bot_bombard_select_end(BotActionContext& c);
void bot_bombard_select(BotWork* work, BotSelfState* self, bool start);
bool bot_aim_bombard_point(BotActionContext& c);

// ---- aiming and watching (write the action's commands) ----
float bot_aim_destination(BotActionContext& c, BotAction* a);
float bot_aim_target(BotActionContext& c, BotAction* a);
void bot_watch_player(BotActionContext& c, BotAction* a, int min_frames, int max_frames, int mode);
void bot_watch_control_point(BotActionContext& c, BotAction* a, int min_frames, int max_frames, int mode);
void bot_strafe_approach(BotActionContext& c, BotAction* a);
void bot_strafe_leave(BotActionContext& c, BotAction* a);
void bot_push_to_destination(BotActionContext& c, BotAction* a);

// ---- running away ----
// Sub arms that are dropped behind (kinds 16, 50, 82, 14) are laid while nothing is
// targeted: once the countdown in `timer` is out the bot takes slot 1 and fires; a press
// winds it up again with 3 to 6 s of ticks.
void bot_runaway_drop_sub_arms(BotActionContext& c, BotAction* a);

// The behaviour seam's real implementation (bot/script/bot_behaviour.h).
class BotBehaviour;
BotBehaviour& bot_behaviour_real();
