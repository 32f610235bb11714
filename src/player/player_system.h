// The player robot subsystem's own view: the real services over the 24 records, the
// received-form handlers, the announcement builders, the per-frame update and the
// dropped pick-ups. Other subsystems use player/player.h.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "netform/form.h"
#include "player/player_move.h"
#include "player/player.h"
#include "player/player_work.h"

struct ArmsLoadout;
struct PlayerRobotKit;

// A received shot to replay with the shooter's weapon (the arms task builds the
// bullets and effects from it).
struct PlayerShotRequest {
    int owner = -1;
    int arms_id = 1011;
    Vec3 position{}, velocity{};
    float trip = 0.0f;
    uint32_t item = 0xFFFFFFFFu;
    int charge = 0;
    uint32_t target = 0xFFFFFFFFu;
    uint32_t shooter = 0xFFFFFFFFu;
    int individual = 0;
    int32_t hit_target = -1;
    int hit_part = 255;
    int type = 0;
};

// A bot the game server placed on this cabinet (or a test battle's pilot) takes a free bot
// record at the game rule's bot level for its player record; the record goes back when the
// player record is cleared.
void player_bot_enter(int player, int team);
void player_bot_release(int player);
// A hit on a bot-driven robot: its bot learns who hurt it (the hitter's player index).
void player_bot_note_hit(int player, int source);

// One dropped pick-up.
struct PickupItem {
    Vec3 pos{};
    Vec3 rot{};
    float timer = 0.0f;   // frames left
    float radius = 5.0f;  // reach
    float alpha = 1.0f;
    int32_t slot = 0;     // 0..39
    int32_t kind = 0;     // 0 ammo box, 1 repair kit
    int32_t phase = 1;    // 1 lying, 2 taken
};
constexpr int kPickupSlots = 40;

class PlayerSystem {
public:
    PlayerSystem();
    ~PlayerSystem();

    // ---- set-up and frame ----
    void reset_all();              // every record empty, no local or master player
    void set_battle_kind(int kind);  // -1: from the game rule (the default)
    void set_frame_step(float frames) { frame_step_ = frames; }
    void update_frame();           // the per-frame player update
    void draw_frame();             // the player's draw step (the cockpit HUD)
    void release_all_robots();     // every record's robot model, controller and arms unit (task exit)
    // Makes record `index` this cabinet's pilot (or a bot it runs) in the battle.
    // enemy: the enemy id a bot slot stands for (-1 none), set before its robot is built.
    bool enter_local(int index, bool bot, int team, const char* name, int enemy = -1);
    // A bot the game server dispatched to this cabinet (the join request of record `index`):
    // entered as a bot run here, given its bot record, announced with its game-in form.
    bool enter_dispatched_bot(int index);
    // The bots run here give back their bot records (battle end; the records stay for results).
    void release_bots();

    // ---- services ----
    PlayerWork* get_player_work(PlayerId id);
    int get_local_player_index() { return has_local_player() ? ctx_.local_index : 0; }
    bool has_local_player();
    void set_local_player(int index);
    bool is_local_player(PlayerId id);
    bool is_player_controlled_here(PlayerId id);
    int get_master_player() { return ctx_.master_index; }
    void set_master_player(int index);
    int master_frames_since_change() { return master_frames_; }
    int battle_kind();
    int get_player_enemy_id(PlayerId id);
    void player_records_reset() { reset_all(); }
    bool player_task_create();

    int get_player_team(PlayerId id);
    int get_player_team2(PlayerId id);
    bool is_same_team(PlayerId a, PlayerId b);
    bool is_other_team(PlayerId a, PlayerId b);
    bool player_id_differs(int team, PlayerId id);
    bool is_enemy_team(PlayerId id);
    bool is_friend_player(PlayerId id);
    int get_player_team_order(PlayerId id, bool all_players, bool byte6, bool place);
    // The player in the place `rank` of the team's ranking (team 2: every player), or -1.
    PlayerId get_player_by_team_rank(int team, int rank);
    bool player_same_clan(PlayerId a, PlayerId b);  // both name records of one non-zero clan
    bool is_enemy_player(PlayerId id);
    int player_set_team(int index, int team);
    int count_enemies_near(PlayerId id, uint32_t& mask);

    bool is_player_down(PlayerId id);
    bool player_is_state7(PlayerId id);
    bool player_in_state_3(PlayerId id);
    bool is_player_targetable(PlayerId id);
    bool is_player_in_battle(PlayerId id);
    bool is_player_present(PlayerId id);
    bool player_has_entered(PlayerId id);
    bool is_player_on_field(PlayerId id);
    bool is_player_warping(PlayerId id, bool require_not_deployed);
    bool is_player_bot(PlayerId id);
    bool is_player_cpu(PlayerId id);
    bool player_is_unhelpable(PlayerId id);  // second flag bit 18, or state 10
    bool robot_shown(PlayerId id);           // a record in play whose robot model is drawn
    bool player_select_flag();

    bool get_player_position(PlayerId id, Vec3& out);
    bool get_player_rotation(PlayerId id, Vec3& out);
    bool get_player_velocity(PlayerId id, Vec3& out);
    bool get_player_move_vector(PlayerId id, Vec3& out);
    RobModel* get_player_robot(PlayerId id);
    bool get_player_bone0_matrix(PlayerId id, Mat4& out) { return robot_matrix(id, 0, out); }
    bool get_player_bone2_matrix(PlayerId id, Mat4& out) { return robot_matrix(id, 2, out); }
    bool get_player_model_matrix(PlayerId id, Mat4& out) { return robot_matrix(id, -1, out); }
    ArmsUnit* player_current_arms_unit(PlayerId id);
    bool player_on_ground(PlayerId id);
    bool player_action_locked(PlayerId id);
    int player_motion_state(PlayerId id);
    bool player_motion_type_is(PlayerId id, int type);
    bool player_motion_blocks_action(PlayerId id);
    bool robot_wide_view_flag(PlayerId id);
    bool robot_turn_flag(PlayerId id);
    int get_player_stance(PlayerId id);
    int get_player_weapon_index(PlayerId id);
    bool get_player_aim_state(PlayerId id, float& zoom, int& snap, int& target);
    bool player_can_show_balloon(PlayerId id);
    int get_player_class(PlayerId id);
    void player_request_warp(PlayerId id, const Vec3* pos, const Vec3* rot, int mode, bool revive);
    int find_player_arms_slot(PlayerId id, int start, unsigned mask);
    void player_request_arms_slot(PlayerId id, int slot);
    int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3& out);
    const RobotAssembly* get_player_assembly(PlayerId id, RobotAssembly* out);
    bool get_player_custom(PlayerId id, CustomBlock& out);
    float get_player_life_ratio(PlayerId id);

    void player_set_equip_state(PlayerId id, int group, bool on);
    void player_add_recoil(PlayerId id, float yaw_kick, float pitch_kick);

    float player_compute_damage(PlayerId target, float damage, PlayerId shooter, int arms, int part, const Vec3& pos,
                                uint32_t attr_mask, float charged, float& reaction, float& extra);
    void player_apply_damage(PlayerId target, float damage, float reaction, float extra, const DamageRecord& record,
                             const Vec3& pos, int part);
    void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag);
    // Frames of another robot's repair on a downed target; true when it stands up revived.
    bool player_fill_revival(PlayerId source, PlayerId target, float frames);
    void player_repair_ratio(PlayerId id, float ratio, float cap);
    void player_heal(PlayerId id);
    void start_player_reaction(PlayerId id, bool strong, bool add_only);
    bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                             bool notify);
    bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector);
    void player_show_aether_gain(PlayerId id, int amount);
    void player_add_coin_value(PlayerId id, int value, bool flag);
    float player_low_life_threshold(int level) { return level > 0 ? 0.25f : 0.5f; }

    bool send_game_in(PlayerId player);
    bool net_apply_player_form(const AbstractNetForm* form);
    void player_fill_net_form(PlayerId id, NetForm_Player& form);
    void player_fill_net_form_ext(PlayerId id, NetForm_PlayerExt& form);

    // ---- received forms ----
    // The entry point with the transport's identity of the delivering station: a
    // form naming a player is dropped unless it comes from that player's station, a
    // trusted relay (the room's or the game server's station) or this process.
    bool net_apply_player_form_from(NetSource source, const AbstractNetForm* form);
    bool apply_net_form_player(const NetForm_Player& f);
    int remote_reports_missing() const;  // player_remote_reports_missing
    bool apply_net_form_player_ext(const NetForm_PlayerExt& f);
    bool apply_net_form_leave_player(const NetForm_LeavePlayer& f);
    bool apply_net_form_entry_player5(const NetForm_EntryPlayer5& f);
    bool apply_net_form_entry_player34(const AbstractNetForm& f);
    void apply_net_form_down_player2(const NetForm_DownPlayer2& f);
    bool apply_net_form_shot_hit2(const NetForm_ShotHit2& f);
    bool apply_net_form_shot2(const NetForm_Shot2& f);
    bool apply_net_form_shot_double(const NetForm_ShotDouble& f);
    bool apply_net_form_shot_hit_double(const NetForm_ShotHitDouble& f);
    bool player_set_bot_request(PlayerWork& w, bool join, int team, int tag);
    // One hit against a player; only the cabinet that simulates the target applies it.
    void apply_shot_hit_to_player(PlayerId shooter, PlayerId target, float damage, int arms, const Vec3& pos,
                                  int part, int hit_flags, uint32_t time_stamp);

    // ---- announcement forms ----
    bool build_game_in(PlayerId player, NetForm_GameIn5& out);
    bool build_entry_player5(int index, NetForm_EntryPlayer5& out);
    void fill_entry_player5(int index, NetForm_EntryPlayer5& out);  // any record, no check
    int record_player_entries();  // the number of players recorded
    // A take-over's seeding: each player of this cabinet (its entry and running state) to the
    // battle server it now hosts, and another cabinet's pilot under that cabinet; the others'
    // bots leave. The number handed over.
    int robots_replay_to_server();
    // The same for an enemy-side bot this cabinet runs, on behalf of the enemy manager.
    bool ene_replay_to_server(int index);
    void player_spawn_enemy_robot(int slot, int team, int id, int count);
    void player_remove_enemy_robot(int slot, int id, bool end);
    void player_take_enemy_control(int slot, int team, int id);
    void player_release_enemy_control(int slot);
    bool record_bot_player_forms(PlayerId id);

    // ---- record accessors ----
    bool player_setup_bot_entry(PlayerId id, int team, int tag, int count);
    bool player_request_leave(PlayerId id, int reason, int count);
    void player_notify_reaction(PlayerId victim, PlayerId attacker, bool add_only);
    void player_mark_repaired(PlayerId id);
    int get_player_arms_group(PlayerId id, int slot);
    void player_arms_signal(PlayerId id, bool flag);
    void player_set_comm_display(PlayerId id, int message, int a, int b, float seconds);
    bool player_comm_display_active(PlayerId id);
    int get_player_voice_pitch(PlayerId id);
    void player_set_target_handle(PlayerId id, int number, int kind);
    void player_set_shot_target(PlayerId id, uint32_t handle);
    int player_nearest_locker(const PlayerWork& w);
    int pick_team_mate_lowest(PlayerId id);
    bool player_drain_field_gauge(PlayerId id, float amount);
    bool is_player_flag13_active(PlayerId id);
    bool is_player_in_reaction(PlayerId id);
    bool player_request_vehicle_state(PlayerId id);
    bool set_local_player_flag3_bit1(bool on);
    float get_local_player_gauge_ratio();
    int get_local_player_counter();
    bool player_clear_flag_word(PlayerId id);

    // ---- event forms ----
    bool apply_net_form_repair_event(const NetForm_RepairEvent& f);
    bool apply_net_form_arise_event(const NetForm_AriseEvent& f);
    bool apply_net_form_arise_event4(const NetForm_AriseEvent4& f);

    // ---- dropped pick-ups ----
    void player_drop_pickup(PlayerId id, const Vec3& pos, float yaw, int kind);
    void pickup_list_update(PlayerId id);
    bool player_apply_pickup(int kind, PlayerId id);
    void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt);
    const std::vector<PickupItem>& pickups() const { return pickups_; }

    std::array<PlayerWork, kPlayerCount>& records() { return records_; }
    // The launcher whose pad a robot on foot stands on (-1 none): a catapult to ride.
    int launcher_at(int index) const;
    // The lift whose platform a robot on foot stands on (-1 none).
    int32_t lift_under(int index) const;
    int entered_count() const;  // the robots taking part in the running battle
    const PlayerIdContext& id_context();

    // The tutorial holds this cabinet's pilot while its explanations show: bit 1 of the own
    // player's control flag word; a held pilot's controls give nothing.
    void player_set_tutorial_hold(bool on);
    bool pilot_held() const { return (own_control_flags_ & 0x2u) != 0; }

private:
    // The walk both share: the pairs to the sink, a remote bot retired as a leave.
    int hand_over_entries(void (*sink)(const NetForm_EntryPlayer5& entry, const NetForm_Player& run));
    int index_of(PlayerId id);
    bool robot_matrix(PlayerId id, int which, Mat4& out);
    RobCtrl* controller(PlayerId id);
    bool source_owns(const NetSource& source, int pid);
    void update_one(int index);
    // The cockpit HUD of a record: made at set-up, fed and updated each frame, drawn,
    // destroyed with the record.
    void cockpit_create(int index);
    void cockpit_update(int index);
    void clear_record(int index);
    // The record's robot: built at entry, run and followed each frame, freed with the record.
    void robot_setup(int index);
    // A bot's robot from the bots' set-up presets, written into its entry profile.
    void bot_robot_entry(int index);
    void enemy_robot_destroyed(int index);
    void robot_release(int index);
    void robot_controls(int index, const PlayerCtrlInput& in);
    void robot_melee_contacts(int index);  // before the controller's frame
    void robot_blast_hits(int index);      // the shock waves that reach the robot
    void robot_gas_hits(int index);        // the venting gas the robot stands in
    void robot_item_contacts(int index);   // the field items the robot walks into
    void robot_follow(int index);
    bool robot_follow_snapshot(int index);  // false: no movement or controller to run
    bool robot_spawn(int index);            // placed at a spawn spot; false: none given yet
    bool spawn_spot_taken(int index, const Vec3& pos) const;  // another robot stands there (or over it)
    float spawn_spot_clearance(int index, const Vec3& pos) const;  // to the nearest robot, on the ground plane
    void robot_spawn_step(int index);       // a pending entry or restart placement
    void robot_warp_step(int index);        // a pending relocation
    bool note_sortie_wait(int index);       // the battle HUD's sortie-wait mark and frames
    void robot_place(int index, const Vec3& pos, float facing);  // the robot and its controller put there
    // Machines: the action button boards and leaves; true while the robot rides (the
    // machine carries it: its own movement and weapons rest).
    bool machine_controls(int index, const PlayerCtrlInput& in);
    void machine_step_off(int index);  // on foot again, beside the machine it sat in
    void pod_tend(int index, uint32_t key);  // a frame in a repair pod: it opens and mends its rider
    void machine_forget(int index);    // the record goes: its seat is given up
    void machine_give_up(int index);   // out of its seat (or its ask taken back), on foot beside the machine
    void robot_relocate_step(int index);
    void robots_show();
    // Catapults: the action button on a launcher's pad throws the robot; the flight ends on
    // the ground again.
    void launcher_controls(int index, const PlayerCtrlInput& in);
    void launcher_flight_step(int index);
    // Lifts: standing on a lift's platform hangs the robot on it, until it stands on other
    // ground or stays in the air.
    void lift_step(int index);

    std::array<PlayerWork, kPlayerCount> records_{};
    std::array<uint32_t, kPlayerCount> owner_peer_{};  // the station that announced each player
    // The extended report last sent for each player simulated here, and the frames since.
    std::array<NetForm_PlayerExt, kPlayerCount> ext_sent_{};
    std::array<int, kPlayerCount> ext_age_{};
    std::array<int, kPlayerCount> flight_frames_{};  // frames of each robot's catapult flight
    std::array<int, kPlayerCount> lift_air_{};       // frames a hanging robot has been in the air
    uint32_t ext_noted_ = 0, ext_applied_ = 0, ext_sent_noted_ = 0;  // players whose extended reports were logged once
    uint32_t final_sent_ = 0;  // players simulated here whose finished report went (reliably)
    PlayerIdContext ctx_;
    int forced_kind_ = -1;
    int master_frames_ = 0;
    float frame_step_ = 1.0f;
    std::vector<PickupItem> pickups_;  // this cabinet's pilot's
    std::array<uint8_t, kPickupSlots> pickup_slots_{};
    std::array<PlayerRobotKit*, kPlayerCount> kits_{};
    uint32_t own_control_flags_ = 0;  // the own player's control flag word
};

// The one instance start-up installs. Asked for by every player look-up (thousands of times
// a frame): after the first call a plain load, no call and no guard.
namespace player_instance {
extern PlayerSystem* built;   // null until the first call
PlayerSystem& build();
}  // namespace player_instance
inline PlayerSystem& player_system() {
    PlayerSystem* s = player_instance::built;
    return s ? *s : player_instance::build();
}
