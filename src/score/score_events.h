// The score events: the only way a battle event becomes score. Each takes the acting
// player (-2 = this cabinet's own player, else 0..23; any other id is refused), counts
// only for a record this cabinet controls, runs the adder and, for the own player,
// posts a notice. Returns the points (or true/false where stated).
#pragma once
#include <cstdint>

// Lists the counters through which battle events become score. Some are reached from
// score_count_arise_event and score_count_arise_event4, which switch on an event's factor and hand
// its subject, object and 32-bit value on in the form the counter takes. Others are called by
// scoring itself: score_aether_event reports gains and transfers, and score_sortie counts a sortie
// before it hands out aether. ScoreRecord needs no definition here because the header passes it by
// pointer only.
struct ScoreRecord;

int count_score_kill(int killer, int victim, bool headshot);
bool count_score_kill_close(int player, int victim);
bool count_score_kill_counter(int player, int victim, int level);
bool count_score_kill_knife(int player, int victim);
int count_score_kill_assist(int player, int victim);
int count_score_kill_support(int player);
bool count_score_kill_headshot(int player, int victim);
bool count_score_kill_bombard(int player, int victim);
bool count_score_kill_item(int player, int victim);
bool count_score_kill_marker(int player);
bool count_score_kill_machine(int player, int victim);
bool count_score_kill_machine_vehicle(int player, int victim);
bool count_score_kill_machine_boarding(int player, int victim);
int count_score_kill_reqarms_equipped(int player);
bool count_score_kill_reqarms(int player);
int count_score_kill_friend(int player);
int count_score_kill_enemy(int player, int enemy_id, int shooter, bool tally);
bool count_score_kill_my_frontline(int killer, int victim);
int count_score_fire_friend(int player, int victim, float damage);
int count_score_backattack_thwarted(int player);
// Comes on top of count_score_backattack_thwarted and does not replace it: event factor 35 runs
// both, the plain one first, while factor 29 runs the plain one alone.
int count_score_backattack_thwarted_ex(int player);
int count_score_backattack_existence(int player, float seconds);
// `captured` tells two outcomes of one event apart: factors 6 and 7 pass true, 8 and 9 pass false.
// The event's object arrives as `point`.
int count_score_conquer(int player, bool captured, int point);
int count_score_conquer_exclusive(int player);
int count_score_conquer_thwarted(int player);
int count_score_conquer_existence(int player, float amount, int point, int key);
int count_score_conquer_keeping(int player);
int count_score_defense(int player, bool base);
// Split like count_score_conquer: factors 45 and 46 pass `captured` as true, 47 and 48 as false.
int count_score_detector(int player, bool captured, int target);
int count_score_intrude_base(int player);
int count_score_core_damage(int player, int team, float damage);
int count_score_first_strike(int player);
int count_score_core_attacked(int player);
int count_score_stalemate_broken(int player, int level);
// Goes to the breaker's team mates, not to the breaker. The distance test includes the edge: a
// mate 60 units off in x and 80 in z has 3600 + 6400 = 10000 and still counts.
int count_score_stalemate_broken_bonus(int player, int level);
int count_score_machine_damage(int player, int team, float damage);
int count_score_marker_damage(int player, int team, float damage);
int count_score_boss_plant_damage(int player, uint32_t object, float damage);
// A player controlled here boarded a vehicle; a vehicle's rider gained distance toward the
// enemy core (seat 0 drives). Counted on the record; they award no points of their own.
bool count_score_vehicle_boarding(int player, uint32_t vehicle);
bool count_score_vehicle_advance(int player, float gain, bool driver);
bool count_score_downed(int player, int killer);
bool count_score_destroyed(int player, int killer);
int count_score_enemy_destroyed(int player);
// score_sortie reads the record's sortie count right after a true result and treats 1 as the first
// sortie, so the count must already include this one.
bool count_score_sortie(int player, int robot_type);
bool count_score_relocate(int player, int robot_type);
bool count_score_armament_change(int player);
int count_score_repair(int player, float amount, int target);
int count_score_repair_plant(int player, float amount);
int count_score_repair_machine(int player, float amount, int team);
// Takes a player as the target. When the event's object is no player id, score_count_arise_event4
// calls count_score_revive_plant instead and reads the value as a handle.
int count_score_revive(int player, int target);
int count_score_revive_plant(int player, uint32_t handle);
int count_score_ammo_recharge(int player, float amount, int target);
// Factor 18 pays its subject here and its object through count_score_driver_support. The two are
// checked apart, so one cabinet may count both, one or neither.
int count_score_driver_bonus(int player);
int count_score_driver_support(int player);
int count_score_detection(int player, int target);
int count_score_scouter_detection(int player, int target, bool scouter);
int count_score_detection_core(ScoreRecord* record, int target, bool scouter);
int count_score_detection_flush(ScoreRecord* record);
int count_score_suicide(int player, bool wreck);
int count_score_dest_item(int player, int victim, bool kind_a, bool kind_b);
int count_score_dest_plant(int player, uint32_t key);
int count_score_dest_plant_bonus(int player, uint32_t key);
bool count_score_dest_machine(int player, int machine_type, int owner_team);
int count_score_wl_advance(int player, int team, bool boosted, float seconds);
int count_score_diversion_internal(ScoreRecord* record);
int count_score_diversion(int player, int enemies, float seconds);
int count_score_disturbance(int player, uint32_t mask);
int count_score_barrier_damage(int player, float damage);
int count_score_friend_defence(int player, float share, float damage);
int count_score_field_damage(int player, float damage);
int count_score_bunker_secure(int player);
int count_score_bunker_carry(int player, float* seconds, float distance);
int count_score_bunker_escort(int player);
int count_score_bunker_r_defence(int player);
int count_score_bunker_hit(int player, bool on_boss);
int count_score_bunker_destroy(int player, bool own);
int count_score_marker_failed(int player);
int count_score_wl_secure(int player);
int count_score_top_order(int player);
int count_score_advance_support(int player, float distance);
int count_score_joint_advance(int player);
int count_score_failure_escape(int player);
int count_score_boss_down(int player, bool tally);
int count_score_boss_damage(int player, float damage);
int count_score_bunker_boss(int player, int owner, bool hit, bool tally);
int count_score_enemy_unit(int player, bool tally);
int count_score_appear_named(int player);
int count_score_zako_phase_success(int player);
int count_score_order_success(int player, int value_a, int value_b);
int count_score_dest_enemy_object(int player, int enemy_id);
int count_score_enemy_object_damage(int player, int enemy_id, float damage);
// Receives the gain before the clamp to the aether maximum, so an overflow is part of `amount`.
int count_score_aether_gain(int player, int amount);
int count_score_team_aether_gain(int player, int amount);
int count_score_team_aether_transfer(int player, int amount);
// `amount` includes the bonuses for newly reached levels, though these were not taken from the
// player's aether.
int count_score_aether_transfer(int player, int amount);
// `count` is the number of levels one transfer newly reached: going from level 1 to level 3 gives
// 2.
int count_score_aether_mass_transfer(int player, int count);

// The score counts of an arising event form (and of its version 4) about a player run here.
void score_count_arise_event(int factor, int subject, int object, int32_t param);
void score_count_arise_event4(int factor, int subject, int object, int32_t param);
