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
    int battle_kind() override { return 0; }
    int get_player_team(PlayerId) override { return -1; }
    int get_player_team2(PlayerId) override { return -1; }
    bool is_same_team(PlayerId, PlayerId) override { return false; }
    bool is_other_team(PlayerId, PlayerId) override { return false; }
    bool is_enemy_team(PlayerId) override { return false; }
    bool is_friend_player(PlayerId) override { return false; }
    int player_set_team(int, int) override { return -1; }
    bool is_player_down(PlayerId) override { return false; }
    bool is_player_targetable(PlayerId) override { return false; }
    bool is_player_in_battle(PlayerId) override { return false; }
    bool is_player_present(PlayerId) override { return false; }
    bool player_has_entered(PlayerId) override { return false; }
    bool is_player_on_field(PlayerId) override { return false; }
    bool is_player_bot(PlayerId) override { return false; }
    bool is_player_cpu(PlayerId) override { return false; }
    bool player_on_ground(PlayerId) override { return false; }
    bool robot_wide_view_flag(PlayerId) override { return false; }
    int get_player_stance(PlayerId) override { return 0; }
    bool get_player_position(PlayerId, Vec3&) override { return false; }
    bool get_player_rotation(PlayerId, Vec3&) override { return false; }
    bool get_player_bone0_matrix(PlayerId, Mat4&) override { return false; }
    RobModel* get_player_robot(PlayerId) override { return nullptr; }
    bool is_player_in_reaction(PlayerId) override { return false; }
    bool player_drain_field_gauge(PlayerId, float) override { return false; }
    bool player_request_vehicle_state(PlayerId) override { return false; }
    const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly*) override { return nullptr; }
    float get_player_life_ratio(PlayerId) override { return 0.0f; }
    int player_find_on_sight(PlayerId, int, Vec2, float, Vec3&) override { return -1; }
    ArmsUnit* player_current_arms_unit(PlayerId) override { return nullptr; }
    unsigned get_player_arms_slot_mask(PlayerId, int) override { return 15; }
    int find_player_arms_slot(PlayerId, int, unsigned) override { return 0; }
    bool get_player_aim_state(PlayerId, float&, int&, int&) override { return false; }
    void player_request_arms_slot(PlayerId, int) override {}
    void player_set_shot_target(PlayerId, uint32_t) override {}
    void player_add_recoil(PlayerId, float, float) override {}
    void player_set_equip_state(PlayerId, int, bool) override {}
    void player_apply_damage(PlayerId, float, float, float, const DamageRecord&, const Vec3&, int) override {}
    void player_apply_repair(PlayerId, PlayerId, float, bool) override {}
    void start_player_reaction(PlayerId, bool, bool) override {}
    bool player_set_detected(PlayerId, PlayerId, int, float, bool, bool) override { return false; }
    bool player_set_detected_by(bool, PlayerId, PlayerId) override { return false; }
    void player_start_link(PlayerId, PlayerWork*, const Vec3&, int) override {}
    void player_apply_item_effect(int, PlayerId, PlayerId, int, bool) override {}
    void player_play_comm_sound(PlayerId) override {}
    int get_player_class(PlayerId) override { return 0; }
    int get_player_grade(PlayerId, int) override { return 0; }
    void player_add_coin_value(PlayerId, int, bool) override {}
    void player_request_warp(PlayerId, const Vec3*, const Vec3*, int, bool) override {}
    bool send_game_in(PlayerId) override { return false; }

private:
    PlayerWork* empty_ = nullptr;  // 24 records that stay empty
};
