// Moving verbs and default behaviours of the bots' behaviour library: boost, jump, stance
// and dodge, the obstacle handling, the shot bursts, the goto, attack and escape defaults.
// Results of the defaults: 0 going on, 1 finished, 2 failed (-1 the gas avoidance took the step).
#pragma once
#include <cstdint>

struct BotVehicleSeat;

struct BotActionContext;
struct BotWork;
class BotAction;

bool bot_charger_active(const BotActionContext& c);
float bot_energy(const BotActionContext& c);
bool bot_can_crouch(const BotActionContext& c);
// Boost between random bounds of the energy gauge, through the skill's technique patterns
// unless `no_pattern`.
void bot_boost(BotActionContext& c, BotAction* a, float lower, float upper, bool no_pattern = false);
void bot_boost_hold(BotActionContext& c, BotAction* a, float lower, float upper);
// Boost 12 frames, rest 12; true when a phase restarted and boost is pressed in this step.
bool bot_boost_pulse(BotActionContext& c, BotAction* a);
void bot_charger_dash_a(BotActionContext& c, BotAction* a, float lower, float upper);
void bot_charger_dash_b(BotActionContext& c, BotAction* a, float lower, float upper);
int bot_jump(BotActionContext& c, BotAction* a, int hold, float chance);
void bot_crouch(BotActionContext& c, BotAction* a);
void bot_stand(BotActionContext& c, BotAction* a);
void bot_dodge(BotActionContext& c, BotAction* a, bool forward);
void bot_special_dodge(BotActionContext& c, BotAction* a, bool forward);
bool bot_jump_hurdle(BotAction* a, BotActionContext& c);
// The obstacle handling's stuck step: a robot that has not moved 180 ticks, or come no nearer
// its goal for as long, turns its stick by 90 degrees either way and boosts (from 360 ticks
// its route is planned again); true when it did.
bool bot_stuck_turn(BotAction* a, BotActionContext& c);
// The obstacle handling of fast, high moves: longer and wider probes, a jump only over a low
// obstacle with the high probe clear.
bool bot_jump_far_obstacle(BotAction* a, BotActionContext& c);
// The route search states (0 none, 1 requested, 2 answered, 3 following): a request asks
// the path search for the cell to head for when the destination rides another platform;
// the step turns an answered search into the waypoint on the next platform (or watches a
// random control point while the platform is away); the rebuild plans again from where the
// bot stands once it follows that waypoint (true only then).
bool bot_route_request(int32_t to_cell, BotActionContext& c, int32_t from_cell);
bool bot_route_step(BotActionContext& c, BotAction* a);
bool bot_route_rebuild(BotActionContext& c);
// Plans the destination again from where the bot stands, whatever the route state (the
// way out for a bot pressed against a wall).
bool bot_route_replan(BotActionContext& c);
int bot_change_arms(BotActionContext& c, int slot);    // 1 held, 0 change requested, -1 no such slot
// Shot results: 1 the trigger is pressed (or the held slot cannot shoot), 0 not pressed,
// -1 not allowed now (line of fire blocked, a team-mate in the way, the target too far below).
int bot_shoot(BotAction* a, BotActionContext& c, int cycle, int length, bool hold, bool free_fire);
int bot_shoot_default(BotActionContext& c, BotAction* a);
int bot_shoot_to_repair(BotActionContext& c, BotAction* a);
void bot_release_charger(BotActionContext& c);

int bot_goto(BotActionContext& c, BotAction* a, int kind, int32_t id);
int bot_goto_cp(BotActionContext& c, BotAction* a);
int bot_goto_frontline(BotActionContext& c, BotAction* a);
int bot_attack_default(BotActionContext& c, BotAction* a, int slot, int crouch, int kind);
// The position-taking attack and the co-operative self-repair request (bot_attack.cpp).
int bot_attack(BotActionContext& c, BotAction* a, int slot, int crouch, int kind);
bool bot_coop_self_repair(BotActionContext& c);
// Close combat against an enemy: strikes in reach, closes in otherwise; `stay` keeps it
// fighting inside a danger field.
int bot_attack_close(BotAction* a, BotActionContext& c, bool stay);
// The enemy core from its base: fire with the slot's arms, keep an angle it can be hit from.
int bot_attack_core(BotAction* a, BotActionContext& c, int slot);
// A known danger (enemy object, zako, field object, plant, item, marker in that order).
int bot_attack_danger(BotAction* a, BotActionContext& c);
// The default attack with the best-scoring slot the mask allows (bit s: slot s).
int bot_attack_optimum(BotAction* a, BotActionContext& c, uint32_t mask);
// Sniping: go to a sniping point, then hold it while an enemy is in view and a shot is allowed.
int bot_attack_snipe(BotAction* a, BotActionContext& c);
// Bombarding with the special arms through the bombard selection; a line special (kinds 41,
// 80) aims, changes to the special and fires while the target stays in front.
int bot_attack_bombard(BotAction* a, BotActionContext& c);
int bot_attack_line_special(BotAction* a, BotActionContext& c);
// Fighting from a vehicle seat: every seat shoots, the driver (seat 0) moves the vehicle.
int bot_attack_from_vehicle(BotAction* a, BotActionContext& c, int kind);
// The same for the seat the vehicle manager gave: 1 (done) unless it is a used seat of a
// vehicle with arms.
int bot_attack_from_seat(BotAction* a, BotActionContext& c, int kind, const BotVehicleSeat& seat);
bool bot_in_vehicle_type5(const BotActionContext& c);
bool bot_escape(BotActionContext& c, BotAction* a);
bool bot_escape_choice(BotActionContext& c, int* kind, int32_t* id);
int bot_runaway(BotActionContext& c, BotAction* a);
// Prowling the bombing points, going to and waiting at an emitter, picking up profit and
// going to a repair pod (or mending with the special arms).
int bot_prowl(BotActionContext& c, BotAction* a);
int bot_goto_emitter(BotActionContext& c, BotAction* a);
int bot_emitter_approach(BotActionContext& c, BotAction* a);   // 0 going on, 1 nothing to approach, 2 leave it
int bot_wait_at_emitter(BotActionContext& c, BotAction* a);
int bot_pickup_profit(BotActionContext& c, BotAction* a);
int bot_goto_repairpod(BotActionContext& c, BotAction* a);
// The support behaviours (bot_support.cpp). The legs: 0 waiting, 1 go on, 2 failed, 3 the
// equipment wait timed out.
int bot_goto_legs(BotActionContext& c, int kind, int32_t id, int options, BotAction* a = nullptr);
int bot_follow(BotActionContext& c, BotAction* a, int life_value, int kind, int32_t id);
int bot_support_shot(BotActionContext& c, BotAction* a, int kind, int32_t id, int slot);
int bot_repair_friend(BotActionContext& c, BotAction* a, int kind, int32_t id);
// The extra arms of a request: used on a target of a kind, thrown at the throw point (0 going
// on, 1 done, 2 failed); the throw point in the ground plane (always found).
int bot_use_extra(BotActionContext& c, BotAction* a, int kind);
int bot_throw_extra(BotActionContext& c, BotAction* a);
bool bot_extra_throw_point(BotActionContext& c, int arms_id, float out[3]);
class BotAccedeRequestWork;
int bot_accede_to_request(BotActionContext& c, BotAction* a, BotAccedeRequestWork* work);

// Equipment, relocation and the respawn choice.
int bot_use_catapult(BotActionContext& c, BotAction* a);
int bot_use_repairpod(BotActionContext& c, BotAction* a);
int bot_use_lift(BotActionContext& c, BotAction* a);
bool bot_relocation_allowed(const BotActionContext& c);
void bot_request_relocation(BotActionContext& c);
int bot_select_respawn_point(BotActionContext& c);   // 1 chosen (or already), 0 nothing
// The decision pass's care of a downed bot: the choice is retried every pass until one is
// found; a bot down past `limit` ticks is logged once with its position.
void bot_down_step(BotWork* w, int32_t limit);
