// The battle's single boss: its record (slot 6 of the enemy singletons), the per-frame
// update with its ten-state machine, the presentation (model motions, cues, effect, fade,
// alerts), the synchronisation form and the queries the rest of the game asks. The enemy
// master alone decides state and vital; the others follow NetForm_EneBoss.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "enemy/ene_manager.h"

class AbstractNetForm;
class NetForm_EneBoss;
struct BossPartList;
struct BossPart;
struct SoundRequest;
namespace ene {
class EneBossMotion;
}

constexpr uint32_t BOSS_HANDLE = 0xB0000002u;

// flags
constexpr uint32_t BOSS_F_MASTER = 1u << 0, BOSS_F_SYNC_RECEIVED = 1u << 1, BOSS_F_HIDDEN = 1u << 2,
                   BOSS_F_TARGETABLE = 1u << 3, BOSS_F_JUMP_OWED = 1u << 4, BOSS_F_SUBCORES_LOST = 1u << 5;

enum BossState {
    BOSS_CREATED = 0, BOSS_WAIT_START = 1, BOSS_WAIT_APPEAR = 2, BOSS_ACTIVE = 3, BOSS_DOWN = 4,
    BOSS_DOWN_FLAGGED = 5, BOSS_ATTACK = 6, BOSS_ATTACK_BOSS = 7, BOSS_JUMP_WINDUP = 8, BOSS_JUMP_TRAVEL = 9,
};

// What the enemy task hands to the set-up.
struct BossSetup {
    float start_progress = 0;
    int32_t team = 1;
    int32_t kind = 0;   // 1 the walker, other values the citadel
    int32_t status_word = 0;
    uint8_t status_bytes[8] = {};
    int32_t status_tail = 0;
};

struct BossGate {
    uint8_t usable = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
};

struct EneRoute;
struct EneStepSet;
struct BossRecord {
    uint32_t handle = BOSS_HANDLE;
    int32_t team = 1;
    uint32_t flags = 0;
    int32_t state = 0;
    int32_t sync_stat = 0;
    int32_t boss_kind = 0;
    int32_t navi_count = 0;
    int32_t down_count_at_down = 0;
    int32_t motion_id = 0;
    int32_t sync_countdown = 0;
    // The route and the walker's step set chosen from the battle's shared random table.
    int32_t route_index = 0;
    const EneRoute* route = nullptr;
    const EneStepSet* step_set = nullptr;
    uint32_t part_mask = 0;
    NetForm_EneBoss* sync_form = nullptr;   // the last received form (owned)
    float vital_base = 0, vital = 0, vital_max = 0;
    float damage_ratio = 0, part_damage_scale = 0;
    float difficulty_scale = 1.0f, part_scale = 1.0f;
    int32_t downed_by = -1, subcores_lost_by = -1;
    float boarding_radius = 0, marker_radius = 0;
    uint32_t model = 0;
    bool gates_valid = false;
    BossGate gates[4];
    int32_t gen_nodes[4] = {}, cgen_nodes[2] = {}, ride_node = 0, entry_node = 0, dmzl_node = 0, efx_node = 0,
            core_node = 0;
    int32_t navi_nodes[7] = {}, exit_nodes[4] = {}, exit_values[4] = {1, 1, 1, 1};
    SoundRequest *walk_sound = nullptr, *air_sound = nullptr, *alert_sound = nullptr, *down_sound = nullptr;
    float alert_tick = 0, sweep_delay = 0;
    ene::EneBossMotion* motion = nullptr;   // owned
    float fade_elapsed = 0, fade_length = 0;
    float fade_level = 1.0f;                // the level applied this frame
    int32_t core_hit_logged = -1;           // the down whose first hit on the core was logged
    uint32_t riders = 0;                    // robots run here that boarded in this down (bit per player)
    uint8_t rider_spot[24] = {};            // each rider's spot beside the seat (its rank)
    float core_life_ratio = 1.0f;
    uint32_t effect_flags = 0;              // the flags written to the effect this frame
    int32_t effect_mode = 0, effect_units = 0;
    int32_t frame_word = 0;
    BossPartList* parts = nullptr;          // owned
    // Component state the form carries (the components' own records hold the rest).
    uint8_t mortar_dir = 0, mortar_mode = 0, launcher_slot_mode = 0, main_gun_mode = 0;
    uint32_t core_handle = 0xFFFFFFFFu;
    bool master_seen = false;               // this cabinet was the master last frame
    bool parts_shared = false;              // the parts' hit points are shared out over the core
    bool parts_unattached = false;          // some part has no field object yet
    struct BossComponents* comp = nullptr;  // owned
};

// A field marker as the boss's damage intake reads it.
struct BossMarker {
    Vec3 pos{0, 0, 0};
    int32_t owner = -1;   // the player who set it
    int32_t type = 0;     // 9: a damaging marker
    float reach = 0, rate = 0;
    uint32_t flags = 0;
};

// What the boss asks of the game around it (ene_boss_world.cpp; plain calls into the control
// points, plants, markers, items, scene objects and collision).
// The boss team's core: life and maximum life (false: no core).
bool ene_boss_core_life(int team, float& life, float& life_max);
// The parts' field objects in the plant registry: create or refresh (key or -1; a refresh
// sets the hit points back to the given ones), hit points, whether the field object is set
// (by this cabinet's set with authority, or by a set or status the room sent), repair by an
// amount (the fall is credited to whoever brought the part down). A created or refreshed part's plant takes no
// single hit above `damage_cap` (0: no cap) and posts the announcement `event_kind` when it
// falls (-1: none).
int ene_boss_plant_create(int kind, int key, int team, int hit_points, bool authority, float damage_cap = 0,
                          int event_kind = -1);
bool ene_boss_plant_life(int key, float& hp, float& hp_max);
bool ene_boss_plant_is_set(int key);
// The part's place written into its field object (position and rotation angles).
void ene_boss_plant_pose(int key, const Vec3& pos, const Vec3& rot);
void ene_boss_plant_repair(int key, float amount);
// Items attached to a part are flagged when its motion state changes.
void ene_boss_part_items_flag(int part_id);
// The scene object's second test flag (a closed part stays closed).
bool ene_boss_part_flag2(uint32_t object);
// Aether field objects of kind 1 of another team with hit points left, k-th (false past the last).
bool ene_boss_field_object_at(int k, int team, int& key, Vec3& pos);
// The threat question about a player: its current arms state carries flag 0x10.
bool ene_boss_player_arms_flagged(int player);
// A line query for a shot, ignoring the target; true when blocked.
bool ene_boss_line_blocked(const Vec3& from, const Vec3& to, uint32_t ignore);
// Field markers: the k-th (false past the last), its use by the boss (once; with the contact
// flag), a flag bit set, the markers' proximity radius; the boss's used-up bit (22) cleared on
// every marker (true when one had it).
bool ene_boss_marker_at(int k, BossMarker& out);
void ene_boss_marker_used(int k, bool contact);
void ene_boss_marker_set_flags(int k, uint32_t bits);
float ene_boss_marker_proximity();
bool ene_boss_clear_marker_bits();
// The enemy panel's guide flag word: the HUD's co-operative event word, whose one-shot guide
// bits the boss form carries between cabinets.
uint32_t ene_boss_guide_flags();
void ene_boss_set_guide_flags(uint32_t flags);
// The motion a set-up creates for a boss kind: the walker for kind 1, else the citadel.
ene::EneBossMotion* ene_boss_make_motion(int kind);

// Slot 6.
BossRecord* ene_boss();
void ene_boss_create_and_setup(const BossSetup& setup);
void ene_boss_task_exit();
void ene_boss_task_draw();
void ene_boss_update(BossRecord& b);
void ene_boss_teardown(BossRecord& b);
bool ene_boss_record_construct(BossRecord& b);
void ene_boss_record_destruct(BossRecord& b);
void ene_boss_setup(const BossSetup& setup, BossRecord& b);
void ene_boss_set_state(BossRecord& b, int state);
bool ene_boss_takes_marker_damage(const BossRecord& b);
bool ene_boss_is_active(const BossRecord& b);
bool ene_boss_is_down(const BossRecord& b);
bool ene_boss_should_appear(const BossRecord& b);
bool ene_boss_down_active(const BossRecord& b);
bool ene_boss_down_flagged(const BossRecord& b);
bool ene_boss_jump_windup(const BossRecord& b);
bool ene_boss_jump_travel(const BossRecord& b);
float ene_boss_player_factor();
void ene_boss_set_hidden(BossRecord& b, bool hidden);
void ene_boss_set_collision_off(uint32_t instance, bool off);

// Presentation.
void ene_boss_select_motion(BossRecord& b);
bool ene_boss_one_shot_playing(const BossRecord& b);
void ene_boss_fill_effect(BossRecord& b, const Vec3& pos, const Vec3& rot);
void ene_boss_update_fade(BossRecord& b);
void ene_boss_update_alert(BossRecord& b);
void ene_boss_clear_marker_alerts();
void ene_boss_sound_step(BossRecord& b);
const char* ene_boss_motion_name(int motion_id);
void ene_boss_cue_release(SoundRequest** handle);
void ene_boss_cue_2d(int32_t cue);
void ene_boss_cue_at(int32_t cue, const Vec3& p, bool far);
void ene_boss_cue_keep(SoundRequest*& handle, int32_t cue, const Vec3& p);
// A failed appearance's penalty, as the schedule tells it on every cabinet: the main gun's
// strike on the players' core at the event's finish time (the hoppers' beam for an object
// appearance of sub-kind 4), its lethal area holding the value as core damage.
void ene_boss_take_penalty(float value, uint32_t finish, bool from_objects);
// A player's boss-damage tally (cleared when a down begins).
void ene_boss_clear_tally(int player);

// Synchronisation.
bool ene_boss_on_form(AbstractNetForm* form);
void ene_boss_sync_store(BossRecord& b, const NetForm_EneBoss& form);
void ene_boss_sync_fill(const BossRecord& b, NetForm_EneBoss& form);
void ene_boss_sync_send(BossRecord& b);
void ene_boss_sync_apply(BossRecord& b);
void ene_boss_sync_record(BossRecord& b, NetForm_EneBoss& out);
BossStatus* ene_boss_status();
// This cabinet's co-operative counts (the score module keeps no such record: they are kept
// here): a down scored by the master, the reset at set-up.
void ene_boss_count_down();
void ene_boss_counts_reset(int downs);
// This cabinet's co-operative counts as the form carries them: four kill counts, the
// core-damage count and the down count.
bool ene_boss_score_counts(uint16_t kills[4], uint8_t* core_damage, uint8_t* downs);
void ene_boss_write_score_counts(const uint16_t kills[4], uint8_t core_damage, uint8_t downs);
// The same counts laid out as the boss form writes them: the four kill counts (16-bit),
// the core-damage count at byte 10 and the down count at byte 12, the rest zero.
bool ene_boss_self_record(uint8_t out[16]);
void ene_boss_status_init(const BossSetup& setup);
// The status block from a received form on every cabinet (also without a boss record).
bool ene_boss_status_from_form(const NetForm_EneBoss& form);

// Queries (neutral answers without a boss).
float ene_boss_progress();
float ene_boss_core_life_ratio();
uint32_t ene_boss_core_handle();
int ene_boss_kind();
int ene_present_boss_kind();  // -1 without a boss
bool ene_boss_down_now();
bool ene_boss_can_board_at(const Vec3& p);
bool ene_boss_hit_point(const Vec3& p);
bool ene_boss_hit_point_margin(const Vec3& p);
// The first lethal area of the boss reaching the sphere (p, r): its damage, the boss's kind
// and handle; false without a boss or an area reaching it.
bool ene_boss_lethal_area_at(const Vec3& p, float r, float& damage, int& kind, uint32_t& id);
ene::EneBossMotion* ene_get_main_boss_pos(Vec3& out);
BossRecord* ene_get_boss_object_pos(Vec3& out);
void ene_boss_motion_pos_rot(Vec3* pos, Vec3* rot);
// The boss's world matrix (its motion's pose); false without a boss or a motion.
bool ene_boss_get_matrix(Mat4& out);
// The boss proximity test at a point: the boss is in play and the point lies in one of its
// motion's body areas (the hit test with no margin).
bool ene_boss_near(const Vec3& p);
bool ene_boss_part_group_exposed(int group);
bool ene_boss_appeared();
bool ene_boss_jumping();
bool ene_boss_velocity(const BossRecord& b, Vec3& out);
bool ene_boss_carry_velocity(const Vec3& p, Vec3& out);
bool ene_boss_motion_prev_pose(const BossRecord& b, Vec3& pos, Vec3& rot);
bool ene_boss_turn_rate(Vec3& out);
float ene_boss_vital_ratio();
bool ene_is_boss_part_a(int id);
bool ene_is_boss_part_b(int id);
bool ene_is_boss_part_c(int id);
bool ene_is_boss_part_d(int id);
bool ene_is_boss_part_e(int id);
bool ene_is_boss_plant(int id);
bool ene_boss_in_attack();
int ene_boss_enemy_core(const BossRecord& b);
// Element max(0, int(t / period)) of the battle's shared random table (0 without one).
int32_t ene_battle_rand_at_time(float t);
bool ene_boss_alert();
bool ene_boss_first_part(BossPart** out);
bool ene_boss_find_part(int id, BossPart** out);
bool ene_boss_part_unavailable(const BossPart* part);
bool ene_boss_part_node_matrix(const BossPart* part, int node, Mat4& out);
bool ene_boss_part_position(Vec3& out, const BossPart* part);
bool ene_boss_part_leg_exposed(const BossPart* part);
bool ene_boss_node_matrix(const BossRecord& b, uint32_t owner, int node, Mat4& out);
bool ene_boss_point_touches(const Vec3& p);
bool ene_boss_line_hits(const Vec3& from, const Vec3& to);
bool ene_boss_opposing_core_point(Vec3& pos, float& radius);
void ene_boss_point_of(Vec3& out, const float* record);
bool ene_boss_can_board(const BossRecord& b, const Vec3& p);
bool ene_boss_hit_test(const BossRecord& b, const Vec3& p);
bool ene_boss_entry_point(const BossRecord& b, Vec3& out);
// The seat: its place and its heading (turn about the vertical, radians, the whole circle).
bool ene_boss_ride_pose(const BossRecord& b, float& heading, Vec3& pos);
// Where the boss sets the robot of spot `aboard` (a boarder takes the first spot no rider
// holds): the seat for the first, then beside it across the seat's heading (y rotation),
// alternately right and left, so no two riders are set on one spot.
constexpr float ENE_BOSS_RIDER_SPACING = 3.0f;
Vec3 ene_boss_rider_place(const Vec3& seat, float heading, int aboard);
// The boarding step of the boss update: in a down, every robot run here that stands at the
// entry boards (it is set on the seat, the boss its lock target); when the down ends the
// riders are set down at the exits and let go of the boss.
void ene_boss_board_riders(BossRecord& b);
int ene_boss_exit_point(Vec3& out, const BossRecord& b, int index);
bool ene_boss_cgen_point(Vec3& rot, const BossRecord& b, Vec3& pos, int index);
bool ene_boss_pick_gate(const BossRecord& b, Vec3& pos, Vec3& rot);
int ene_boss_usable_gate_count(const BossRecord& b);
void ene_boss_update_gates(BossRecord& b);
bool ene_boss_node_cb_a(uint32_t instance, int muzzle, Mat4* out);
bool ene_boss_node_cb_b(uint32_t instance, int muzzle, Mat4* out);
bool ene_boss_node_cb_c(uint32_t instance, int muzzle, Mat4* out);
bool ene_boss_node_cb_d(uint32_t instance, int muzzle, Mat4* out);
// A model node's world position (false: id 0, no instance or no node).
bool ene_boss_node_pos(uint32_t model, int node, Vec3& out);
