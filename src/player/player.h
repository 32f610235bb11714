// What other subsystems use of the player robot: plain functions over the one set of
// 24 records the player module keeps (player_reset() empties it). The record itself is
// in player_work.h.
//
// Player ids: 0..23 index the records; -2/-3 this cabinet's own player (record 0 while
// none is set); -4/-5/-6 the master player (as teams: the master's, 0, 1); -11/-12
// teams 0/1; -10 and -32..-63 enemies; anything else no record. Every operation
// resolves an id once through resolve_player_index and gives its neutral value for an
// id that names no record.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "core/gamerule.h"

struct PlayerWork;
struct RobotAssembly;
struct RobModel;
struct ArmsUnit;
struct DamageRecord;
struct CustomBlock;
class AbstractNetForm;
class NetForm_Player;
class NetForm_PlayerExt;

using PlayerId = int;

constexpr int kPlayerCount = 24;
// A pilot whose player data holds no name (a credit without a card), here and on the
// other cabinets' screens alike.
constexpr const char* kUnnamedPilot = "PILOT";

struct Vec2 {
    float x, y;
};

// What id resolution depends on besides the id.
struct PlayerIdContext {
    int local_index = -1;   // this cabinet's own player, -1 none
    int master_index = -1;  // the master player, -1 none
    int battle_kind = 0;
};

// The record index 0..23 an id names, or -1.
int resolve_player_index(PlayerId id, const PlayerIdContext& ctx);
// The team an id names: the record's team word for player ids, 0/1 for the team
// ids, the master's team for -4, the enemy manager's answer for enemy ids
// (enemy_team may be null: -1), else -1. `records` holds the 24 records.
int resolve_player_team(PlayerId id, const PlayerIdContext& ctx, const PlayerWork* records,
                        int (*enemy_team)(PlayerId) = nullptr);
// Same team: in the solo battle kind the same record; else both teams set and equal.
bool resolve_same_team(PlayerId a, PlayerId b, const PlayerIdContext& ctx, const PlayerWork* records,
                       int (*enemy_team)(PlayerId) = nullptr);
// Opponents: in the solo battle kind two different records; else teams 0 and 1.
bool resolve_other_team(PlayerId a, PlayerId b, const PlayerIdContext& ctx, const PlayerWork* records,
                        int (*enemy_team)(PlayerId) = nullptr);
// -32..-63 -> enemy slot 0..31; else -1.
int enemy_slot_of_id(PlayerId id);

// Records, ids, local and master.
PlayerWork* get_player_work(PlayerId);
int get_local_player_index();
bool has_local_player();
void set_local_player(int index);  // outside 0..23 clears
bool is_local_player(PlayerId);
bool is_player_controlled_here(PlayerId);
int get_master_player();
void set_master_player(int index);
// This cabinet's player is the master (false without a local or a master player).
bool player_master_here();
int master_frames_since_change();
int player_battle_kind();
int get_player_enemy_id(PlayerId);
int get_player_avatar_key(PlayerId);
void player_records_reset();
// The module as at start-up: every record empty, no local or master player, the battle
// kind taken from the game rule again.
void player_reset();
bool player_task_create();

// Teams and relations.
int get_player_team(PlayerId);
int get_player_team2(PlayerId);
bool is_same_team(PlayerId, PlayerId);
bool is_other_team(PlayerId, PlayerId);
bool player_id_differs(int team, PlayerId);
bool is_enemy_team(PlayerId);
bool is_friend_player(PlayerId);
bool is_enemy_player(PlayerId);
int player_set_team(int index, int team);  // the old team
int get_player_team_order(PlayerId, bool all_players = false, bool byte6 = false, bool place = true);
PlayerId get_player_by_team_rank(int team, int rank);
bool player_same_clan(PlayerId, PlayerId);
int count_enemies_near(PlayerId, uint32_t& mask);

// State predicates.
bool is_player_down(PlayerId);
bool player_is_state7(PlayerId);
bool player_in_state_3(PlayerId);
bool is_player_targetable(PlayerId);
bool is_player_in_battle(PlayerId);
bool is_player_present(PlayerId);
bool player_has_entered(PlayerId);
// The players of the battle simulated on other cabinets (entered, not leaving) whose
// cabinets' finished report has not come yet (with it, their points are that cabinet's last).
int player_remote_reports_missing();
bool is_player_on_field(PlayerId);
bool is_player_warping(PlayerId, bool require_not_deployed);
bool is_player_bot(PlayerId);
bool is_player_cpu(PlayerId);
bool player_is_unhelpable(PlayerId);
bool player_ignored_by_enemies(PlayerId);
bool player_no_support(PlayerId);
bool robot_shown(PlayerId);
bool player_on_ground(PlayerId);
bool player_action_locked(PlayerId);
int player_motion_state(PlayerId);
bool player_motion_type_is(PlayerId, int type);
bool player_motion_blocks_action(PlayerId);
bool robot_wide_view_flag(PlayerId);
bool robot_turn_flag(PlayerId);
bool player_has_chat(PlayerId);
bool player_can_show_balloon(PlayerId);
bool player_spotted(PlayerId, int team, int which);
bool is_player_detected(int team, PlayerId);
bool player_select_flag();
int player_down_link(PlayerId);
int get_player_stance(PlayerId);

// Geometry and model. Copy-out getters leave the out untouched when they fail.
bool get_player_position(PlayerId, Vec3& out);
bool get_player_rotation(PlayerId, Vec3& out);
bool get_player_velocity(PlayerId, Vec3& out);
bool get_player_move_vector(PlayerId, Vec3& out);
bool get_player_bone0_matrix(PlayerId, Mat4& out);
bool get_player_bone2_matrix(PlayerId, Mat4& out);
bool get_player_model_matrix(PlayerId, Mat4& out);
// The object accessors' questions (core/core_imports.h): the team word of the player's record
// (false without one) and a bone of its robot model (false without a record, model or bone).
bool player_record_team(int32_t id, int32_t* team);
bool player_part_matrix(int32_t id, int part, Mat4* out);
// Where a stage turret aims at the player's robot: in the air (its body more than 3 above
// the floor under it) bone 12 lowered by 1, on the ground its ground contact point;
// `vertical` (lead the vertical part too) is false for every robot kind. False without a
// record, controller or (in the air) bone: the caller aims at the position.
bool player_turret_aim_point(int32_t id, Vec3* out, bool* vertical);
RobModel* get_player_robot(PlayerId);
int get_player_model_variant(PlayerId);
const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly* out = nullptr);
bool get_player_custom(PlayerId, CustomBlock& out);
float get_player_life_ratio(PlayerId);
int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3& out);
bool player_held_weapon_matrix(PlayerId, Mat4& out);
void mtx_axis_angle(Mat4& out, const Vec3& axis, float angle);

// Arms.
ArmsUnit* player_current_arms_unit(PlayerId);
unsigned get_player_arms_slot_mask(PlayerId, int robot_class = -1);
int find_player_arms_slot(PlayerId, int start, unsigned mask);
int get_player_weapon_index(PlayerId);
// The current weapon's state block (8 bytes: bytes 4..6 the cartridge range); false while
// the player keeps none (the records do not keep it yet).
bool player_current_weapon_block(PlayerId, uint8_t out[8]);
// Whether the player's current weapon, `weapon_id`, is firing (with the second test of
// the weapons that have one); false while the records keep no firing state.
bool player_weapon_firing(PlayerId, int weapon_id, bool second_test);
bool get_player_aim_state(PlayerId, float& zoom, int& snap, int& target);
int player_lock_capacity(PlayerId);
bool player_arms_exhausted(PlayerId);
void player_arms_notify(PlayerId, int arms, int value, bool a, bool b);
void player_request_arms_slot(PlayerId, int slot);
// What the arms ask of a player's robot and HUD: the HUD's attacker mark (ids 0..23; an
// attacker of the player's own side marks nothing), whether the upper body plays a
// weapon switch (action 4), and the controller's requested arms type (255 none; -1
// without a controller).
void player_hud_mark_attacker(PlayerId id, uint32_t attacker, int value);
bool player_upper_action_is4(PlayerId id);
int get_player_ctrl_byte(PlayerId id);
// The weapon part queries: whether the part of the current slot of the weapon the robot
// controller holds plays its charge motion (false without a controller, unit or part),
// and the muzzle point of the player's own arms unit's current part, the midpoint of its
// two muzzle nodes (false when either is missing).
bool player_weapon_action_playing(PlayerId id);
bool get_player_weapon_muzzle(PlayerId id, Vec3& out);
// The object the robot controller stands on: whether it is alive (false without a
// controller or object), and the velocity it carries the robot with, metres per frame
// (zero without a controller).
bool get_player_ctrl_target_alive(PlayerId id);
Vec3 get_player_ctrl_carry(PlayerId id);
// The arms group of a slot of the player's own arms unit (the weapon in use for a negative
// or absent slot); -1 without a record, a unit or a weapon in use.
int get_player_arms_group(PlayerId id, int slot);
// A repair this cabinet's pilot made: its arms HUD shows the repair cue (and the second cue
// with `flag`). Nothing for other players.
void player_arms_signal(PlayerId id, bool flag);
// A player mended or its arms refilled (ids 0..23): its HUD's mark, the alert bit and
// the refill sound at its position.
void player_mark_repaired(PlayerId id);
void player_set_shot_target(PlayerId, uint32_t handle);
void player_add_recoil(PlayerId, float yaw_kick, float pitch_kick);
void player_note_shot(uint32_t shooter_handle);
void player_set_equip_state(PlayerId, int group, bool on);
int player_repair_target();
float player_repair_progress();

// Damage, reactions, detection, items.
float player_compute_damage(PlayerId target, float damage, PlayerId shooter, int arms, int part,
                                    const Vec3& pos, uint32_t attr_mask, float charged, float& reaction,
                                    float& extra);
void player_apply_damage(PlayerId target, float damage, float reaction, float extra,
                                 const DamageRecord& record, const Vec3& pos, int part);
void player_init_damage_record(DamageRecord& record, PlayerId source, int value);
void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag);
void player_repair_ratio(PlayerId, float ratio, float cap);
void player_heal(PlayerId);
void start_player_reaction(PlayerId, bool strong, bool add_only);
void player_set_reaction(PlayerId, int row);
bool is_player_in_reaction(PlayerId);
bool player_drain_field_gauge(PlayerId, float amount);  // true when drained
bool player_request_vehicle_state(PlayerId);             // true when requested
// The machine a player's robot is in, or on foot the one within its reach to board (usable
// or not); -1 none. A machine key, its type in bits 12..19.
int32_t player_machine_at(int index);
// The catapult a player's robot flies from (state 13), or on foot the launcher whose pad it
// stands on; -1 none. A launcher index of the stage objects.
int32_t player_catapult_at(int index);
// The lift a robot hangs on (state 12), else the one whose platform it stands on; -1 none.
int32_t player_lift_at(int index);
bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                                 bool notify);
bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector);
void player_mark_bit_target(PlayerId);
void player_start_link(PlayerId, PlayerWork* target, const Vec3& hit_point, int part);
bool player_apply_item(PlayerId, int kind);
void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt);
bool player_take_item(PlayerId, int arms);
void player_on_hit_by_item(PlayerId attacker, PlayerId owner, bool splash);
void player_note_item_break(PlayerId, int count);
void player_repair_notice(PlayerId, uint32_t item_key, bool full);
void player_machine_hit_notice(PlayerId attacker, float factor, float direction, PlayerId shooter);
void player_barrier_hit_mark();

// Communication, sound, HUD, scoring, tutorial.
void player_set_comm_target(PlayerId sender, int control_point, uint32_t seconds);
float player_low_life_threshold(int level);
int get_player_level(PlayerId);
int get_player_class(PlayerId);
int get_player_grade(PlayerId, int kind);
void player_show_aether_gain(PlayerId, int amount);
void player_add_coin_value(PlayerId, int value, bool flag);
void player_play_gesture(PlayerId, int motion);
void player_request_warp(PlayerId, const Vec3* pos, const Vec3* rot, int mode, bool revive);
void player_set_tutorial_hold(bool on);
void player_spawn_enemy_robot(int slot, int team, int id, int count);
// An enemy robot this cabinet runs: its bot slot under local enemy control (the slot's enemy id
// and team), and released again (no enemy id; the leave bit 30 set). Slots outside 0..23 are
// ignored.
void player_take_enemy_control(int slot, int team, int id);
void player_release_enemy_control(int slot);
void player_remove_enemy_robot(int slot, int id, bool end);

// Network and game server.
bool send_game_in(PlayerId player);
bool net_apply_player_form(const AbstractNetForm* form);
int robots_replay_to_server();
bool ene_replay_to_server(int index);
void player_fill_net_form(PlayerId, NetForm_Player& form);
// The extended report of a player simulated here (its counts the results need from every
// cabinet: bots killed, core damage, aether, the six kinds' points, the acquire rate).
void player_fill_net_form_ext(PlayerId, NetForm_PlayerExt& form);
