// Transitional: the plain calls forward to the installed services until every test
// uses the real records.
#include "player/player_services.h"

PlayerWork* get_player_work(PlayerId a0) { return player_services().get_player_work(a0); }
int get_local_player_index() { return player_services().get_local_player_index(); }
bool has_local_player() { return player_services().has_local_player(); }
void set_local_player(int index) { return player_services().set_local_player(index); }
bool is_local_player(PlayerId a0) { return player_services().is_local_player(a0); }
bool is_player_controlled_here(PlayerId a0) { return player_services().is_player_controlled_here(a0); }
int get_master_player() { return player_services().get_master_player(); }
void set_master_player(int index) { return player_services().set_master_player(index); }
uint32_t& master_flags() { return player_services().master_flags(); }
int master_frames_since_change() { return player_services().master_frames_since_change(); }
int player_battle_kind() { return player_services().battle_kind(); }
int get_player_enemy_id(PlayerId a0) { return player_services().get_player_enemy_id(a0); }
int get_player_avatar_key(PlayerId a0) { return player_services().get_player_avatar_key(a0); }
void player_records_reset() { return player_services().player_records_reset(); }
void player_rematch_reset(bool on) { return player_services().player_rematch_reset(on); }
bool player_task_create() { return player_services().player_task_create(); }
int get_player_team(PlayerId a0) { return player_services().get_player_team(a0); }
int get_player_team2(PlayerId a0) { return player_services().get_player_team2(a0); }
bool is_same_team(PlayerId a0, PlayerId a1) { return player_services().is_same_team(a0, a1); }
bool is_other_team(PlayerId a0, PlayerId a1) { return player_services().is_other_team(a0, a1); }
bool player_id_differs(int team, PlayerId a1) { return player_services().player_id_differs(team, a1); }
bool is_enemy_team(PlayerId a0) { return player_services().is_enemy_team(a0); }
bool is_friend_player(PlayerId a0) { return player_services().is_friend_player(a0); }
bool is_enemy_player(PlayerId a0) { return player_services().is_enemy_player(a0); }
int player_set_team(int index, int team) { return player_services().player_set_team(index, team); }
int get_player_team_order(PlayerId a0, bool all_players, bool byte6, bool place) { return player_services().get_player_team_order(a0, all_players, byte6, place); }
PlayerId get_player_by_team_rank(int team, int rank) { return player_services().get_player_by_team_rank(team, rank); }
bool player_same_clan(PlayerId a0, PlayerId a1) { return player_services().player_same_clan(a0, a1); }
bool player_comm_blocked(PlayerId a0, PlayerId a1) { return player_services().player_comm_blocked(a0, a1); }
int count_enemies_near(PlayerId a0, uint32_t&mask) { return player_services().count_enemies_near(a0, mask); }
bool is_player_down(PlayerId a0) { return player_services().is_player_down(a0); }
bool player_is_state7(PlayerId a0) { return player_services().player_is_state7(a0); }
bool player_in_state_3(PlayerId a0) { return player_services().player_in_state_3(a0); }
bool is_player_targetable(PlayerId a0) { return player_services().is_player_targetable(a0); }
bool is_player_in_battle(PlayerId a0) { return player_services().is_player_in_battle(a0); }
bool is_player_present(PlayerId a0) { return player_services().is_player_present(a0); }
bool player_has_entered(PlayerId a0) { return player_services().player_has_entered(a0); }
bool is_player_on_field(PlayerId a0) { return player_services().is_player_on_field(a0); }
bool is_player_warping(PlayerId a0, bool require_not_deployed) { return player_services().is_player_warping(a0, require_not_deployed); }
bool is_player_bot(PlayerId a0) { return player_services().is_player_bot(a0); }
bool is_player_cpu(PlayerId a0) { return player_services().is_player_cpu(a0); }
bool player_is_unhelpable(PlayerId a0) { return player_services().player_is_unhelpable(a0); }
bool player_ignored_by_enemies(PlayerId a0) { return player_services().player_ignored_by_enemies(a0); }
bool player_no_support(PlayerId a0) { return player_services().player_no_support(a0); }
bool robot_shown(PlayerId a0) { return player_services().robot_shown(a0); }
bool player_on_ground(PlayerId a0) { return player_services().player_on_ground(a0); }
bool player_action_locked(PlayerId a0) { return player_services().player_action_locked(a0); }
int player_motion_state(PlayerId a0) { return player_services().player_motion_state(a0); }
bool player_motion_type_is(PlayerId a0, int type) { return player_services().player_motion_type_is(a0, type); }
bool player_motion_blocks_action(PlayerId a0) { return player_services().player_motion_blocks_action(a0); }
bool robot_wide_view_flag(PlayerId a0) { return player_services().robot_wide_view_flag(a0); }
bool robot_turn_flag(PlayerId a0) { return player_services().robot_turn_flag(a0); }
bool player_has_chat(PlayerId a0) { return player_services().player_has_chat(a0); }
bool player_can_show_balloon(PlayerId a0) { return player_services().player_can_show_balloon(a0); }
bool player_spotted(PlayerId a0, int team, int which) { return player_services().player_spotted(a0, team, which); }
bool is_player_detected(int team, PlayerId a1) { return player_services().is_player_detected(team, a1); }
bool player_has_bot_link(PlayerId a0) { return player_services().player_has_bot_link(a0); }
bool player_select_flag() { return player_services().player_select_flag(); }
int player_down_link(PlayerId a0) { return player_services().player_down_link(a0); }
int get_player_stance(PlayerId a0) { return player_services().get_player_stance(a0); }
bool get_player_position(PlayerId a0, Vec3&out) { return player_services().get_player_position(a0, out); }
bool get_player_rotation(PlayerId a0, Vec3&out) { return player_services().get_player_rotation(a0, out); }
bool get_player_velocity(PlayerId a0, Vec3&out) { return player_services().get_player_velocity(a0, out); }
bool get_player_move_vector(PlayerId a0, Vec3&out) { return player_services().get_player_move_vector(a0, out); }
bool get_player_bone0_matrix(PlayerId a0, Mat4&out) { return player_services().get_player_bone0_matrix(a0, out); }
bool get_player_bone2_matrix(PlayerId a0, Mat4&out) { return player_services().get_player_bone2_matrix(a0, out); }
bool get_player_model_matrix(PlayerId a0, Mat4&out) { return player_services().get_player_model_matrix(a0, out); }
RobModel* get_player_robot(PlayerId a0) { return player_services().get_player_robot(a0); }
int get_player_model_variant(PlayerId a0) { return player_services().get_player_model_variant(a0); }
const RobParam* get_player_robot_params(PlayerId a0) { return player_services().get_player_robot_params(a0); }
const RobotAssembly* get_player_assembly(PlayerId a0, RobotAssembly*out) { return player_services().get_player_assembly(a0, out); }
bool get_player_custom(PlayerId a0, CustomBlock&out) { return player_services().get_player_custom(a0, out); }
float get_player_life_ratio(PlayerId a0) { return player_services().get_player_life_ratio(a0); }
int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3&out) { return player_services().player_find_on_sight(owner, view, point, depth, out); }
bool player_held_weapon_matrix(PlayerId a0, Mat4&out) { return player_services().player_held_weapon_matrix(a0, out); }
void mtx_axis_angle(Mat4&out, const Vec3&axis, float angle) { return player_services().mtx_axis_angle(out, axis, angle); }
const AimRange* aim_range(int group, int slot) { return player_services().aim_range(group, slot); }
bool get_player_held_arms_info(PlayerId a0, HeldArmsInfo&out) { return player_services().get_player_held_arms_info(a0, out); }
ArmsUnit* player_current_arms_unit(PlayerId a0) { return player_services().player_current_arms_unit(a0); }
unsigned get_player_arms_slot_mask(PlayerId a0, int robot_class) { return player_services().get_player_arms_slot_mask(a0, robot_class); }
int find_player_arms_slot(PlayerId a0, int start, unsigned mask) { return player_services().find_player_arms_slot(a0, start, mask); }
int get_player_weapon_index(PlayerId a0) { return player_services().get_player_weapon_index(a0); }
const WeaponState* player_current_weapon_block(PlayerId a0) { return player_services().player_current_weapon_block(a0); }
bool player_weapon_is_type2(PlayerId a0) { return player_services().player_weapon_is_type2(a0); }
bool player_weapon_prop(PlayerId a0, int prop) { return player_services().player_weapon_prop(a0, prop); }
bool get_player_aim_state(PlayerId a0, float&zoom, int&snap, int&target) { return player_services().get_player_aim_state(a0, zoom, snap, target); }
int player_lock_capacity(PlayerId a0) { return player_services().player_lock_capacity(a0); }
bool player_arms_exhausted(PlayerId a0) { return player_services().player_arms_exhausted(a0); }
void player_arms_notify(PlayerId a0, int arms, int value, bool a, bool b) { return player_services().player_arms_notify(a0, arms, value, a, b); }
void player_request_arms_slot(PlayerId a0, int slot) { return player_services().player_request_arms_slot(a0, slot); }
void player_set_shot_target(PlayerId a0, uint32_t handle) { return player_services().player_set_shot_target(a0, handle); }
void player_add_recoil(PlayerId a0, float yaw_kick, float pitch_kick) { return player_services().player_add_recoil(a0, yaw_kick, pitch_kick); }
void player_note_shot(uint32_t shooter_handle) { return player_services().player_note_shot(shooter_handle); }
int player_melee_hit_report(bool lower_posture, int arms, int effect, int variant) { return player_services().player_melee_hit_report(lower_posture, arms, effect, variant); }
void player_set_equip_state(PlayerId a0, int group, bool on) { return player_services().player_set_equip_state(a0, group, on); }
int player_repair_target() { return player_services().player_repair_target(); }
float player_repair_progress() { return player_services().player_repair_progress(); }
float player_compute_damage(PlayerId target, float damage, PlayerId shooter, int arms, int part, const Vec3&pos, uint32_t attr_mask, float charged, float&reaction, float&extra) { return player_services().player_compute_damage(target, damage, shooter, arms, part, pos, attr_mask, charged, reaction, extra); }
void player_apply_damage(PlayerId target, float damage, float reaction, float extra, const DamageRecord&record, const Vec3&pos, int part) { return player_services().player_apply_damage(target, damage, reaction, extra, record, pos, part); }
void player_init_damage_record(DamageRecord&record, PlayerId source, int value) { return player_services().player_init_damage_record(record, source, value); }
void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag) { return player_services().player_apply_repair(source, target, amount, flag); }
void player_repair_ratio(PlayerId a0, float ratio, float cap) { return player_services().player_repair_ratio(a0, ratio, cap); }
void player_heal(PlayerId a0) { return player_services().player_heal(a0); }
void player_notify_attacked(PlayerId target, PlayerId attacker, bool force) { return player_services().player_notify_attacked(target, attacker, force); }
bool player_apply_arms_effect(PlayerId a0, int arms) { return player_services().player_apply_arms_effect(a0, arms); }
void start_player_reaction(PlayerId a0, bool strong, bool add_only) { return player_services().start_player_reaction(a0, strong, add_only); }
void player_set_reaction(PlayerId a0, int row) { return player_services().player_set_reaction(a0, row); }
bool is_player_in_reaction(PlayerId a0) { return player_services().is_player_in_reaction(a0); }
bool player_drain_field_gauge(PlayerId a0, float amount) { return player_services().player_drain_field_gauge(a0, amount); }
bool player_request_vehicle_state(PlayerId a0) { return player_services().player_request_vehicle_state(a0); }
bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong, bool notify) { return player_services().player_set_detected(detector, target, slot, seconds, strong, notify); }
bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) { return player_services().player_set_detected_by(notify, target, detector); }
void player_mark_bit_target(PlayerId a0) { return player_services().player_mark_bit_target(a0); }
void player_start_link(PlayerId a0, PlayerWork*target, const Vec3&hit_point, int part) { return player_services().player_start_link(a0, target, hit_point, part); }
bool player_apply_item(PlayerId a0, int kind) { return player_services().player_apply_item(a0, kind); }
void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt) { return player_services().player_apply_item_effect(arms, owner, player, kind, alt); }
bool player_take_item(PlayerId a0, int arms) { return player_services().player_take_item(a0, arms); }
void player_on_hit_by_item(PlayerId attacker, PlayerId owner, bool splash) { return player_services().player_on_hit_by_item(attacker, owner, splash); }
void player_note_item_break(PlayerId a0, int count) { return player_services().player_note_item_break(a0, count); }
void player_repair_notice(PlayerId a0, uint32_t item_key, bool full) { return player_services().player_repair_notice(a0, item_key, full); }
void player_machine_hit_notice(PlayerId attacker, float factor, float direction, PlayerId shooter) { return player_services().player_machine_hit_notice(attacker, factor, direction, shooter); }
void player_barrier_hit_mark() { return player_services().player_barrier_hit_mark(); }
void player_clear_boss_tally() { return player_services().player_clear_boss_tally(); }
void player_play_hit_voice(PlayerId a0, bool unpositioned) { return player_services().player_play_hit_voice(a0, unpositioned); }
void player_queue_voice(PlayerId a0, int cue, int arg) { return player_services().player_queue_voice(a0, cue, arg); }
void player_play_voice_at(PlayerId a0, int cue, float volume, const Vec3&pos) { return player_services().player_play_voice_at(a0, cue, volume, pos); }
void player_play_comm_sound(PlayerId who) { return player_services().player_play_comm_sound(who); }
int player_voice_variant(PlayerId a0) { return player_services().player_voice_variant(a0); }
void player_console_print(PlayerId a0, int addressee, const char*text) { return player_services().player_console_print(a0, addressee, text); }
void player_set_comm_message(PlayerId sender, int msg, int value, int rule, float seconds) { return player_services().player_set_comm_message(sender, msg, value, rule, seconds); }
void player_set_comm_target(PlayerId sender, int control_point, uint32_t flags) { return player_services().player_set_comm_target(sender, control_point, flags); }
float player_low_life_threshold(int level) { return player_services().player_low_life_threshold(level); }
int get_player_level(PlayerId a0) { return player_services().get_player_level(a0); }
int get_player_class(PlayerId a0) { return player_services().get_player_class(a0); }
int get_player_grade(PlayerId a0, int kind) { return player_services().get_player_grade(a0, kind); }
int get_handicap_mode() { return player_services().get_handicap_mode(); }
void player_show_aether_gain(PlayerId a0, int amount) { return player_services().player_show_aether_gain(a0, amount); }
void player_add_coin_value(PlayerId a0, int value, bool flag) { return player_services().player_add_coin_value(a0, value, flag); }
void player_play_gesture(PlayerId a0, int motion) { return player_services().player_play_gesture(a0, motion); }
bool score_get_self_record(ScoreRecord&out) { return player_services().score_get_self_record(out); }
bool pdata_add_counter_stat(int row, int index, int amount) { return player_services().pdata_add_counter_stat(row, index, amount); }
bool player_register_friend(PlayerId a0) { return player_services().player_register_friend(a0); }
void player_request_warp(PlayerId a0, const Vec3*pos, const Vec3*rot, int mode, bool revive) { return player_services().player_request_warp(a0, pos, rot, mode, revive); }
void player_set_tutorial_hold(bool on) { return player_services().player_set_tutorial_hold(on); }
int tutorial_battle_state() { return player_services().tutorial_battle_state(); }
int set_player_role(PlayerId a0, int role) { return player_services().set_player_role(a0, role); }
void player_spawn_enemy_robot(int slot, int team, int id, int count) { return player_services().player_spawn_enemy_robot(slot, team, id, count); }
void player_take_enemy_control(int slot, int team, int id) { player_services().player_take_enemy_control(slot, team, id); }
void player_release_enemy_control(int slot) { player_services().player_release_enemy_control(slot); }
void player_remove_enemy_robot(int slot, int id, bool end) { return player_services().player_remove_enemy_robot(slot, id, end); }
void player_reannounce_enemy_robot(int id) { return player_services().player_reannounce_enemy_robot(id); }
void cockpit_input_init(CockpitHudInput&input) { return player_services().cockpit_input_init(input); }
void apply_event_custom_parts(CustomBlock&block) { return player_services().apply_event_custom_parts(block); }
bool send_game_in(PlayerId player) { return player_services().send_game_in(player); }
bool net_apply_player_form(const AbstractNetForm*form) { return player_services().net_apply_player_form(form); }
int player_enter_local_game_server() { return player_services().player_enter_local_game_server(); }
int robots_replay_to_server() { return player_services().robots_replay_to_server(); }
bool ene_replay_to_server(int index) { return player_services().ene_replay_to_server(index); }
void player_fill_net_form(PlayerId a0, NetForm_Player&form) { return player_services().player_fill_net_form(a0, form); }
