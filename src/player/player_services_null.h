// The services before the player robot runs, and the base of test fakes and of the
// real services: 24 empty records (state 0), no local player, every answer neutral
// (false, -1, 0, null; 15 for the arms slot mask).
#pragma once
#include "player/player_services.h"

// Implements every operation of the services interface with a body that reads nothing, writes
// nothing and returns a constant. A derived class overrides just the operations it cares about and
// inherits the neutral answer for the rest. The class holds no state, so calls do not depend on
// one another or on their order. Getters with an out reference return false and leave the out as
// the caller set it, so the result has to be tested before the out is used.
class NullPlayerServices : public PlayerServices {
public:
    int battle_kind() override { return 0; }
    bool is_player_bot(PlayerId) override { return false; }
    bool is_player_cpu(PlayerId) override { return false; }
    bool player_on_ground(PlayerId) override { return false; }
    bool robot_wide_view_flag(PlayerId) override { return false; }
    int get_player_stance(PlayerId) override { return 0; }
    bool get_player_bone0_matrix(PlayerId, Mat4&) override { return false; }
    bool is_player_in_reaction(PlayerId) override { return false; }
    bool player_drain_field_gauge(PlayerId, float) override { return false; }
    bool player_request_vehicle_state(PlayerId) override { return false; }
    const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly*) override { return nullptr; }
    int player_find_on_sight(PlayerId, int, Vec2, float, Vec3&) override { return -1; }
    // 15 is 0xF, one bit for each of the four arms slots, so a caller that tests a slot from 0 to
    // 3 against this mask finds it available.
    unsigned get_player_arms_slot_mask(PlayerId, int) override { return 15; }
    int find_player_arms_slot(PlayerId, int, unsigned) override { return 0; }
    bool get_player_aim_state(PlayerId, float&, int&, int&) override { return false; }
    void player_request_arms_slot(PlayerId, int) override {}
    void player_set_shot_target(PlayerId, uint32_t) override {}
    void player_set_equip_state(PlayerId, int, bool) override {}
    void player_apply_damage(PlayerId, float, float, float, const DamageRecord&, const Vec3&, int) override {}
    bool player_set_detected(PlayerId, PlayerId, int, float, bool, bool) override { return false; }
    bool player_set_detected_by(bool, PlayerId, PlayerId) override { return false; }
    void player_start_link(PlayerId, PlayerWork*, const Vec3&, int) override {}
    void player_apply_item_effect(int, PlayerId, PlayerId, int, bool) override {}
    int get_player_grade(PlayerId, int) override { return 0; }
    void player_add_coin_value(PlayerId, int, bool) override {}
    void player_request_warp(PlayerId, const Vec3*, const Vec3*, int, bool) override {}
    bool send_game_in(PlayerId) override { return false; }
};
