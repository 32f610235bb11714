// The player services class, on its way out: every operation is a plain function of
// player/player.h; these are the ones some suite still replaces with a stand-in (the
// others reach the player's records whatever is installed).
#pragma once
#include "player/player.h"

class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // Records, ids, local and master.
    virtual int battle_kind() = 0;

    // Teams and relations.

    // State predicates.
    virtual bool is_player_bot(PlayerId) = 0;
    virtual bool is_player_cpu(PlayerId) = 0;
    virtual bool player_on_ground(PlayerId) = 0;
    virtual bool robot_wide_view_flag(PlayerId) = 0;
    virtual int get_player_stance(PlayerId) = 0;

    // Geometry and model. Copy-out getters leave the out untouched when they fail.
    virtual bool get_player_bone0_matrix(PlayerId, Mat4& out) = 0;
    virtual const RobotAssembly* get_player_assembly(PlayerId, RobotAssembly* out = nullptr) = 0;
    virtual int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3& out) = 0;

    // Arms.
    virtual unsigned get_player_arms_slot_mask(PlayerId, int robot_class = -1) = 0;
    virtual int find_player_arms_slot(PlayerId, int start, unsigned mask) = 0;
    virtual bool get_player_aim_state(PlayerId, float& zoom, int& snap, int& target) = 0;
    virtual void player_request_arms_slot(PlayerId, int slot) = 0;
    virtual void player_set_shot_target(PlayerId, uint32_t handle) = 0;
    virtual void player_set_equip_state(PlayerId, int group, bool on) = 0;

    // Damage, reactions, detection, items.
    virtual void player_apply_damage(PlayerId target, float damage, float reaction, float extra,
                                     const DamageRecord& record, const Vec3& pos, int part) = 0;
    virtual bool is_player_in_reaction(PlayerId) = 0;
    virtual bool player_drain_field_gauge(PlayerId, float amount) = 0;  // true when drained
    virtual bool player_request_vehicle_state(PlayerId) = 0;             // true when requested
    virtual bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                                     bool notify) = 0;
    virtual bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) = 0;
    virtual void player_start_link(PlayerId, PlayerWork* target, const Vec3& hit_point, int part) = 0;
    virtual void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt) = 0;

    // Communication, sound, HUD, scoring, tutorial.
    virtual int get_player_grade(PlayerId, int kind) = 0;
    virtual void player_add_coin_value(PlayerId, int value, bool flag) = 0;
    virtual void player_request_warp(PlayerId, const Vec3* pos, const Vec3* rot, int mode, bool revive) = 0;

    // Network and game server.
    virtual bool send_game_in(PlayerId player) = 0;
};

PlayerServices& player_services();                // never null
void install_player_services(PlayerServices* s);  // start-up; null restores the null one
PlayerServices& player_services_null();
