// The player services class, on its way out: every operation is a plain function of
// player/player.h; tests still install stand-ins through it.
#pragma once
#include "player/player.h"

class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // Records, ids, local and master.
    virtual PlayerWork* get_player_work(PlayerId) = 0;
    virtual int get_local_player_index() = 0;
    virtual bool has_local_player() = 0;
    virtual void set_local_player(int index) = 0;  // outside 0..23 clears
    virtual bool is_local_player(PlayerId) = 0;
    virtual bool is_player_controlled_here(PlayerId) = 0;
    virtual int get_master_player() = 0;
    virtual void set_master_player(int index) = 0;
    virtual uint32_t& master_flags() = 0;
    virtual int master_frames_since_change() = 0;
    virtual int battle_kind() = 0;
    virtual int get_player_enemy_id(PlayerId) = 0;
    virtual int get_player_avatar_key(PlayerId) = 0;
    virtual void player_records_reset() = 0;
    virtual void player_rematch_reset(bool on) = 0;
    virtual bool player_task_create() = 0;

    // Teams and relations.
    virtual int get_player_team(PlayerId) = 0;
    virtual int get_player_team2(PlayerId) = 0;
    virtual bool is_same_team(PlayerId, PlayerId) = 0;
    virtual bool is_other_team(PlayerId, PlayerId) = 0;
    virtual bool player_id_differs(int team, PlayerId) = 0;
    virtual bool is_enemy_team(PlayerId) = 0;
    virtual bool is_friend_player(PlayerId) = 0;
    virtual bool is_enemy_player(PlayerId) = 0;
    virtual int player_set_team(int index, int team) = 0;  // the old team
    virtual int get_player_team_order(PlayerId, bool all_players = false, bool byte6 = false, bool place = true) = 0;
    virtual PlayerId get_player_by_team_rank(int team, int rank) = 0;
    virtual bool player_same_clan(PlayerId, PlayerId) = 0;
    virtual bool player_comm_blocked(PlayerId, PlayerId) = 0;
    virtual int count_enemies_near(PlayerId, uint32_t& mask) = 0;

    // State predicates.
    virtual bool is_player_down(PlayerId) = 0;
    virtual bool player_is_state7(PlayerId) = 0;
    virtual bool player_in_state_3(PlayerId) = 0;
    virtual bool is_player_targetable(PlayerId) = 0;
    virtual bool is_player_in_battle(PlayerId) = 0;
    virtual bool is_player_present(PlayerId) = 0;
    virtual bool player_has_entered(PlayerId) = 0;
    virtual bool is_player_on_field(PlayerId) = 0;
    virtual bool is_player_warping(PlayerId, bool require_not_deployed) = 0;
    virtual bool is_player_bot(PlayerId) = 0;
    virtual bool is_player_cpu(PlayerId) = 0;
    virtual bool player_is_unhelpable(PlayerId) = 0;
    virtual bool player_ignored_by_enemies(PlayerId) = 0;
    virtual bool player_no_support(PlayerId) = 0;
    virtual bool robot_shown(PlayerId) = 0;
    virtual bool player_on_ground(PlayerId) = 0;
    virtual bool player_action_locked(PlayerId) = 0;
    virtual int player_motion_state(PlayerId) = 0;
    virtual bool player_motion_type_is(PlayerId, int type) = 0;
    virtual bool player_motion_blocks_action(PlayerId) = 0;
    virtual bool robot_wide_view_flag(PlayerId) = 0;
    virtual bool robot_turn_flag(PlayerId) = 0;
    virtual bool player_has_chat(PlayerId) = 0;
    virtual bool player_can_show_balloon(PlayerId) = 0;
    virtual bool player_spotted(PlayerId, int team, int which) = 0;
    virtual bool is_player_detected(int team, PlayerId) = 0;
    virtual bool player_has_bot_link(PlayerId) = 0;
    virtual bool player_select_flag() = 0;
    virtual int player_down_link(PlayerId) = 0;
    virtual int get_player_stance(PlayerId) = 0;

    // Geometry and model. Copy-out getters leave the out untouched when they fail.
    virtual bool get_player_position(PlayerId, Vec3& out) = 0;
    virtual bool get_player_rotation(PlayerId, Vec3& out) = 0;
    virtual bool get_player_velocity(PlayerId, Vec3& out) = 0;
    virtual bool get_player_move_vector(PlayerId, Vec3& out) = 0;
    virtual bool get_player_bone0_matrix(PlayerId, Mat4& out) = 0;
    virtual bool get_player_bone2_matrix(PlayerId, Mat4& out) = 0;
    virtual bool get_player_model_matrix(PlayerId, Mat4& out) = 0;
    virtual RobModel* get_player_robot(PlayerId) = 0;
    virtual int get_player_model_variant(PlayerId) = 0;
    virtual const RobParam* get_player_robot_params(PlayerId) = 0;
    virtual const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly* out = nullptr) = 0;
    virtual void robot_assembly_reset(RobotAssembly&) = 0;
    virtual bool get_player_custom(PlayerId, CustomBlock& out) = 0;
    virtual float get_player_life_ratio(PlayerId) = 0;
    virtual int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3& out) = 0;
    virtual bool player_held_weapon_matrix(PlayerId, Mat4& out) = 0;
    virtual void mtx_axis_angle(Mat4& out, const Vec3& axis, float angle) = 0;
    virtual const AimRange* aim_range(int group, int slot) = 0;  // null outside the table

    // Arms.
    virtual bool get_player_held_arms_info(PlayerId, HeldArmsInfo& out) = 0;
    virtual ArmsUnit* player_current_arms_unit(PlayerId) = 0;
    virtual unsigned get_player_arms_slot_mask(PlayerId, int robot_class = -1) = 0;
    virtual int find_player_arms_slot(PlayerId, int start, unsigned mask) = 0;
    virtual int get_player_weapon_index(PlayerId) = 0;
    virtual const WeaponState* player_current_weapon_block(PlayerId) = 0;
    virtual bool player_weapon_is_type2(PlayerId) = 0;
    virtual bool player_weapon_prop(PlayerId, int prop) = 0;
    virtual bool get_player_aim_state(PlayerId, float& zoom, int& snap, int& target) = 0;
    virtual int player_lock_capacity(PlayerId) = 0;
    virtual bool player_arms_exhausted(PlayerId) = 0;
    virtual void player_arms_notify(PlayerId, int arms, int value, bool a, bool b) = 0;
    virtual void player_request_arms_slot(PlayerId, int slot) = 0;
    virtual void player_set_shot_target(PlayerId, uint32_t handle) = 0;
    virtual void player_add_recoil(PlayerId, float yaw_kick, float pitch_kick) = 0;
    virtual void player_note_shot(uint32_t shooter_handle) = 0;
    virtual int player_melee_hit_report(bool lower_posture, int arms, int effect, int variant) = 0;
    virtual void player_set_equip_state(PlayerId, int group, bool on) = 0;
    virtual int player_repair_target() = 0;
    virtual float player_repair_progress() = 0;

    // Damage, reactions, detection, items.
    virtual float player_compute_damage(PlayerId target, float damage, PlayerId shooter, int arms, int part,
                                        const Vec3& pos, uint32_t attr_mask, float charged, float& reaction,
                                        float& extra) = 0;
    virtual void player_apply_damage(PlayerId target, float damage, float reaction, float extra,
                                     const DamageRecord& record, const Vec3& pos, int part) = 0;
    virtual void player_init_damage_record(DamageRecord& record, PlayerId source, int value) = 0;
    virtual void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag) = 0;
    virtual void player_repair_ratio(PlayerId, float ratio, float cap) = 0;
    virtual void player_heal(PlayerId) = 0;
    virtual void player_notify_attacked(PlayerId target, PlayerId attacker, bool force) = 0;
    virtual bool player_apply_arms_effect(PlayerId, int arms) = 0;
    virtual void start_player_reaction(PlayerId, bool strong, bool add_only) = 0;
    virtual void player_set_reaction(PlayerId, int row) = 0;
    virtual bool is_player_in_reaction(PlayerId) = 0;
    virtual bool player_drain_field_gauge(PlayerId, float amount) = 0;  // true when drained
    virtual bool player_request_vehicle_state(PlayerId) = 0;             // true when requested
    virtual bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                                     bool notify) = 0;
    virtual bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) = 0;
    virtual void player_mark_bit_target(PlayerId) = 0;
    virtual void player_start_link(PlayerId, PlayerWork* target, const Vec3& hit_point, int part) = 0;
    virtual bool player_apply_item(PlayerId, int kind) = 0;
    virtual void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt) = 0;
    virtual bool player_take_item(PlayerId, int arms) = 0;
    virtual void player_on_hit_by_item(PlayerId attacker, PlayerId owner, bool splash) = 0;
    virtual void player_note_item_break(PlayerId, int count) = 0;
    virtual void player_repair_notice(PlayerId, uint32_t item_key, bool full) = 0;
    virtual void player_machine_hit_notice(PlayerId attacker, float factor, float direction, PlayerId shooter) = 0;
    virtual void player_barrier_hit_mark() = 0;
    virtual void player_clear_boss_tally() = 0;

    // Communication, sound, HUD, scoring, tutorial.
    virtual void player_play_hit_voice(PlayerId, bool unpositioned) = 0;
    virtual void player_queue_voice(PlayerId, int cue, int arg) = 0;
    virtual void player_play_voice_at(PlayerId, int cue, float volume, const Vec3& pos) = 0;
    virtual void player_play_comm_sound(PlayerId who = -2) = 0;
    virtual int player_voice_variant(PlayerId) = 0;
    virtual void player_console_print(PlayerId, int addressee, const char* text) = 0;
    virtual void player_set_comm_message(PlayerId sender, int msg, int value, int rule, float seconds) = 0;
    virtual void player_set_comm_target(PlayerId sender, int control_point, uint32_t flags) = 0;
    virtual float player_low_life_threshold(int level) = 0;
    virtual int get_player_level(PlayerId) = 0;
    virtual int get_player_class(PlayerId) = 0;
    virtual int get_player_grade(PlayerId, int kind) = 0;
    virtual int get_handicap_mode() = 0;
    virtual void player_show_aether_gain(PlayerId, int amount) = 0;
    virtual void player_add_coin_value(PlayerId, int value, bool flag) = 0;
    virtual void player_play_gesture(PlayerId, int motion) = 0;
    virtual bool score_get_self_record(ScoreRecord& out) = 0;
    virtual bool pdata_add_counter_stat(int row, int index, int amount) = 0;
    virtual bool player_register_friend(PlayerId) = 0;
    virtual void player_request_warp(PlayerId, const Vec3* pos, const Vec3* rot, int mode, bool revive) = 0;
    virtual void player_set_tutorial_hold(bool on) = 0;
    virtual int tutorial_battle_state() = 0;
    virtual int set_player_role(PlayerId, int role) = 0;
    virtual void player_spawn_enemy_robot(int slot, int team, int id, int count) = 0;
    virtual void player_take_enemy_control(int slot, int team, int id) = 0;
    virtual void player_release_enemy_control(int slot) = 0;
    virtual void player_remove_enemy_robot(int slot, int id, bool end) = 0;
    virtual void player_reannounce_enemy_robot(int id) = 0;
    virtual void cockpit_input_init(CockpitHudInput& input) = 0;
    virtual void apply_event_custom_parts(CustomBlock& block) = 0;

    // Network and game server.
    virtual bool send_game_in(PlayerId player) = 0;
    virtual bool net_apply_player_form(const AbstractNetForm* form) = 0;
    virtual int player_enter_local_game_server() = 0;
    virtual int robots_replay_to_server() = 0;
    virtual bool ene_replay_to_server(int index) = 0;
    virtual void player_fill_net_form(PlayerId, NetForm_Player& form) = 0;
};

PlayerServices& player_services();                // never null
void install_player_services(PlayerServices* s);  // start-up; null restores the null one
PlayerServices& player_services_null();
