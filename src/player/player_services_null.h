// The services before the player robot runs, and the base of test fakes and of the
// real services: 24 empty records (state 0), no local player, every answer neutral
// (false, -1, 0, null; 15 for the arms slot mask).
#pragma once
#include "player/player_services.h"

class NullPlayerServices : public PlayerServices {
public:
    NullPlayerServices();
    ~NullPlayerServices() override;
    NullPlayerServices(const NullPlayerServices&) = delete;
    NullPlayerServices& operator=(const NullPlayerServices&) = delete;

    PlayerWork* get_player_work(PlayerId) override;
    int get_local_player_index() override { return 0; }
    bool has_local_player() override { return false; }
    void set_local_player(int) override {}
    bool is_local_player(PlayerId) override;
    bool is_player_controlled_here(PlayerId) override { return false; }
    int get_master_player() override { return -1; }
    void set_master_player(int) override {}
    uint32_t& master_flags() override { return master_flags_; }
    int master_frames_since_change() override { return 0; }
    int battle_kind() override { return 0; }
    int get_player_enemy_id(PlayerId) override { return -1; }
    int get_player_avatar_key(PlayerId id) override { return id; }
    void player_records_reset() override {}
    void player_rematch_reset(bool) override {}
    bool player_task_create() override { return false; }
    int get_player_team(PlayerId) override { return -1; }
    int get_player_team2(PlayerId) override { return -1; }
    bool is_same_team(PlayerId, PlayerId) override { return false; }
    bool is_other_team(PlayerId, PlayerId) override { return false; }
    bool player_id_differs(int, PlayerId) override { return false; }
    bool is_enemy_team(PlayerId) override { return false; }
    bool is_friend_player(PlayerId) override { return false; }
    bool is_enemy_player(PlayerId) override { return false; }
    int player_set_team(int, int) override { return -1; }
    int get_player_team_order(PlayerId, bool, bool, bool) override { return -1; }
    PlayerId get_player_by_team_rank(int, int) override { return -1; }
    bool player_same_clan(PlayerId, PlayerId) override { return false; }
    bool player_comm_blocked(PlayerId, PlayerId) override { return false; }
    int count_enemies_near(PlayerId, uint32_t& mask) override {
        mask = 0;
        return 0;
    }
    bool is_player_down(PlayerId) override { return false; }
    bool player_is_state7(PlayerId) override { return false; }
    bool player_in_state_3(PlayerId) override { return false; }
    bool is_player_targetable(PlayerId) override { return false; }
    bool is_player_in_battle(PlayerId) override { return false; }
    bool is_player_present(PlayerId) override { return false; }
    bool player_has_entered(PlayerId) override { return false; }
    bool is_player_on_field(PlayerId) override { return false; }
    bool is_player_warping(PlayerId, bool) override { return false; }
    bool is_player_bot(PlayerId) override { return false; }
    bool is_player_cpu(PlayerId) override { return false; }
    bool player_is_unhelpable(PlayerId) override { return false; }
    bool player_ignored_by_enemies(PlayerId) override { return false; }
    bool player_no_support(PlayerId) override { return false; }
    bool robot_shown(PlayerId) override { return false; }
    bool player_on_ground(PlayerId) override { return false; }
    bool player_action_locked(PlayerId) override { return false; }
    int player_motion_state(PlayerId) override { return 0; }
    bool player_motion_type_is(PlayerId, int) override { return false; }
    bool player_motion_blocks_action(PlayerId) override { return false; }
    bool robot_wide_view_flag(PlayerId) override { return false; }
    bool robot_turn_flag(PlayerId) override { return false; }
    bool player_has_chat(PlayerId) override { return false; }
    bool player_can_show_balloon(PlayerId) override { return false; }
    bool player_spotted(PlayerId, int, int) override { return false; }
    bool is_player_detected(int, PlayerId) override { return false; }
    bool player_has_bot_link(PlayerId) override { return false; }
    bool player_select_flag() override { return false; }
    int player_down_link(PlayerId) override { return -1; }
    int get_player_stance(PlayerId) override { return 0; }
    bool get_player_position(PlayerId, Vec3&) override { return false; }
    bool get_player_rotation(PlayerId, Vec3&) override { return false; }
    bool get_player_velocity(PlayerId, Vec3&) override { return false; }
    bool get_player_move_vector(PlayerId, Vec3&) override { return false; }
    bool get_player_bone0_matrix(PlayerId, Mat4&) override { return false; }
    bool get_player_bone2_matrix(PlayerId, Mat4&) override { return false; }
    bool get_player_model_matrix(PlayerId, Mat4&) override { return false; }
    RobModel* get_player_robot(PlayerId) override { return nullptr; }
    bool is_player_in_reaction(PlayerId) override { return false; }
    bool player_drain_field_gauge(PlayerId, float) override { return false; }
    bool player_request_vehicle_state(PlayerId) override { return false; }
    int get_player_model_variant(PlayerId) override { return 0; }
    const RobParam* get_player_robot_params(PlayerId) override { return nullptr; }
    const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly*) override { return nullptr; }
    void robot_assembly_reset(RobotAssembly&) override;
    bool get_player_custom(PlayerId, CustomBlock&) override { return false; }
    float get_player_life_ratio(PlayerId) override { return 0.0f; }
    int player_find_on_sight(PlayerId, int, Vec2, float, Vec3&) override { return -1; }
    bool player_held_weapon_matrix(PlayerId, Mat4&) override { return false; }
    void mtx_axis_angle(Mat4& out, const Vec3& axis, float angle) override;
    const AimRange* aim_range(int, int) override { return nullptr; }
    bool get_player_held_arms_info(PlayerId, HeldArmsInfo&) override { return false; }
    ArmsUnit* player_current_arms_unit(PlayerId) override { return nullptr; }
    unsigned get_player_arms_slot_mask(PlayerId, int) override { return 15; }
    int find_player_arms_slot(PlayerId, int, unsigned) override { return 0; }
    int get_player_weapon_index(PlayerId) override { return -1; }
    const WeaponState* player_current_weapon_block(PlayerId) override { return nullptr; }
    bool player_weapon_is_type2(PlayerId) override { return false; }
    bool player_weapon_prop(PlayerId, int) override { return false; }
    bool get_player_aim_state(PlayerId, float&, int&, int&) override { return false; }
    int player_lock_capacity(PlayerId) override { return 0; }
    bool player_arms_exhausted(PlayerId) override { return false; }
    void player_arms_notify(PlayerId, int, int, bool, bool) override {}
    void player_request_arms_slot(PlayerId, int) override {}
    void player_set_shot_target(PlayerId, uint32_t) override {}
    void player_add_recoil(PlayerId, float, float) override {}
    void player_note_shot(uint32_t) override {}
    int player_melee_hit_report(bool, int, int, int) override { return 0; }
    void player_set_equip_state(PlayerId, int, bool) override {}
    int player_repair_target() override { return -1; }
    float player_repair_progress() override { return 0.0f; }
    float player_compute_damage(PlayerId, float, PlayerId, int, int, const Vec3&, uint32_t, float, float&, float&) override { return 0.0f; }
    void player_apply_damage(PlayerId, float, float, float, const DamageRecord&, const Vec3&, int) override {}
    void player_init_damage_record(DamageRecord& record, PlayerId source, int value) override;
    void player_apply_repair(PlayerId, PlayerId, float, bool) override {}
    void player_repair_ratio(PlayerId, float, float) override {}
    void player_heal(PlayerId) override {}
    void player_notify_attacked(PlayerId, PlayerId, bool) override {}
    bool player_apply_arms_effect(PlayerId, int) override { return false; }
    void start_player_reaction(PlayerId, bool, bool) override {}
    void player_set_reaction(PlayerId, int) override {}
    bool player_set_detected(PlayerId, PlayerId, int, float, bool, bool) override { return false; }
    bool player_set_detected_by(bool, PlayerId, PlayerId) override { return false; }
    void player_mark_bit_target(PlayerId) override {}
    void player_start_link(PlayerId, PlayerWork*, const Vec3&, int) override {}
    bool player_apply_item(PlayerId, int) override { return false; }
    void player_apply_item_effect(int, PlayerId, PlayerId, int, bool) override {}
    bool player_take_item(PlayerId, int) override { return false; }
    void player_on_hit_by_item(PlayerId, PlayerId, bool) override {}
    void player_note_item_break(PlayerId, int) override {}
    void player_repair_notice(PlayerId, uint32_t, bool) override {}
    void player_machine_hit_notice(PlayerId, float, float, PlayerId) override {}
    void player_barrier_hit_mark() override {}
    void player_clear_boss_tally() override {}
    void player_play_hit_voice(PlayerId, bool) override {}
    void player_queue_voice(PlayerId, int, int) override {}
    void player_play_voice_at(PlayerId, int, float, const Vec3&) override {}
    void player_play_comm_sound(PlayerId) override {}
    int player_voice_variant(PlayerId) override { return 0; }
    void player_console_print(PlayerId, int, const char*) override {}
    void player_set_comm_message(PlayerId, int, int, int, float) override {}
    void player_set_comm_target(PlayerId, int, uint32_t) override {}
    float player_low_life_threshold(int level) override { return level > 0 ? 0.25f : 0.5f; }
    int get_player_level(PlayerId) override { return 0; }
    int get_player_class(PlayerId) override { return 0; }
    int get_player_grade(PlayerId, int) override { return 0; }
    int get_handicap_mode() override { return 0; }
    void player_show_aether_gain(PlayerId, int) override {}
    void player_add_coin_value(PlayerId, int, bool) override {}
    void player_play_gesture(PlayerId, int) override {}
    bool score_get_self_record(ScoreRecord&) override { return false; }
    bool pdata_add_counter_stat(int, int, int) override { return false; }
    bool player_register_friend(PlayerId) override { return false; }
    void player_request_warp(PlayerId, const Vec3*, const Vec3*, int, bool) override {}
    void player_set_tutorial_hold(bool) override {}
    int tutorial_battle_state() override { return 0; }
    int set_player_role(PlayerId, int) override { return -1; }
    void player_spawn_enemy_robot(int, int, int, int) override {}
    void player_take_enemy_control(int, int, int) override {}
    void player_release_enemy_control(int) override {}
    void player_remove_enemy_robot(int, int, bool) override {}
    void player_reannounce_enemy_robot(int) override {}
    void cockpit_input_init(CockpitHudInput&) override {}
    void apply_event_custom_parts(CustomBlock&) override {}
    bool send_game_in(PlayerId) override { return false; }
    bool net_apply_player_form(const AbstractNetForm*) override { return false; }
    int player_enter_local_game_server() override { return 0; }
    int robots_replay_to_server() override { return 0; }
    bool ene_replay_to_server(int) override { return false; }
    void player_fill_net_form(PlayerId, NetForm_Player&) override {}

protected:
    uint32_t master_flags_ = 0;

private:
    PlayerWork* empty_ = nullptr;  // 24 records that stay empty
};
