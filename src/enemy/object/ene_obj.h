// Enemy objects: plants, missiles and hoppers. Every cabinet keeps its own copy of every
// object in one list; positions come from the shared battle clock and the numbers of the
// creating form, hit points from the game server's damage answers, and the hoppers' aim
// from the enemy master. Models are scene objects (ene_obj_models.h); effects, sounds, the
// HUD's entries and scoring are called directly.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "base/mat.h"
#include "base/enemy_id_fields.h"

struct EnePlacementBlock;
struct ArmsUnit;
class AbstractNetForm;

enum EneObjKind { ENE_OBJ_PLANT = 0, ENE_OBJ_MISSILE = 1, ENE_OBJ_HOPPER = 2 };

// flags bits
constexpr uint32_t ENE_OBJ_RETIRE = 1u << 0;
constexpr uint32_t ENE_OBJ_AIM_WAITS = 1u << 1;
constexpr uint32_t ENE_OBJ_KILLED = 1u << 2;        // killed by notification
constexpr uint32_t ENE_OBJ_HIDDEN = 1u << 3;
constexpr uint32_t ENE_OBJ_TIME_SHORT = 1u << 4;    // hopper: less than 12 s left
constexpr uint32_t ENE_OBJ_TIME_UP = 1u << 5;       // hopper: its time is up
constexpr uint32_t ENE_OBJ_DAMAGE_KILL = 1u << 6;   // killed by damage, not yet shown
constexpr uint32_t ENE_OBJ_APPEARED = 1u << 7;
constexpr uint32_t ENE_OBJ_BEAM = 1u << 8;
constexpr uint32_t ENE_OBJ_KILL_SEEN = 1u << 9;     // the kill was taken once (never again)

// The received hopper aim (the payload of NetForm_EneHopper).
struct EneHopperAim {
    float pitch = 0, yaw = 0, spare = 0;
};

struct EneHopperBlock {
    uint32_t time_base = 0, end_time = 0;
    int32_t route = 0, start_step = 0;
    int32_t variants[6] = {};
    int32_t final_group = 10;
    int32_t hop_state = 0;       // 0 standing, 1 dropping in, 2 crouching, 3 in the air
    float jump_start = 0;        // seconds
    int32_t serial = 0;
    int32_t hop_count = 1;
    int32_t leg_node[2] = {0, 0};
    Vec3 leg_rest[2] = {{0, 0, 0}, {0, 0, 0}};
    int32_t main_weapon_node = 0, muzzle_node = 0;
};

struct SoundRequest;

struct EneObj {
    uint32_t flags = 0;
    Mat4 matrix{}, prev_matrix{};
    int32_t state = 0;
    float state_timer = 0;
    int32_t team = 0;
    float appear_time = 0;
    float progress = 0;
    Vec3 hit_offset{0, 0, 0};
    float hit_radius = 0;
    int32_t motion_state = 0;
    Vec3 velocity{0, 0, 0};
    float prev_hp = 0;
    // damage
    float damage = 0, delayed = 0;
    int32_t delay_count = 0;
    int32_t attacker = -1, attacker_word = -1, killer = -1;
    // hopper weapons
    ArmsUnit* main_arms = nullptr;
    ArmsUnit* sub_arms = nullptr;
    int32_t body_node = 0, turret_node = 0;
    float body_yaw = 0, turret_pitch = 0, gun_pitch = 0;   // the nodes' angles
    int32_t target = -1;
    float target_weight = 0;
    float yaw_speed = 0, pitch_target = 0, yaw_target = 0, spare_aim = 0, last_yaw_target = 0;
    int32_t aim_countdown = 0;
    float target_countdown = 0, on_target = 0;
    float search_radius = 120.0f;
    bool body_turned = false;
    EneHopperAim received;
    // identity
    EnemyId id = ENEMY_ID_NONE;
    int32_t kind = 0;
    int32_t model = -1;   // scene-object handle, -1 none
    float hp = 0, hp_max = 0;
    uint32_t appear_stamp = 0, end_stamp = 0;
    int32_t point = -1;   // plant point or missile path index
    float life = 0;
    uint32_t path_ms = 0;
    EneHopperBlock hop;
    int32_t state_at_start = 0;
    // presentation: the kind's effect and the damage effect (effect references, 0 none), the
    // effect's request bits of this frame, the damage effect shown (1) or hidden (0)
    uint32_t effect = 0, damage_effect = 0;
    uint32_t effect_bits = 0;
    int32_t damage_shown = 1;
    // held sounds: the state's cue, the beam's end, the hopper in the air, its body turning;
    // the cue the state asked for this frame (-1 none) and its volume row
    SoundRequest* sounds[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t state_cue = -1, state_row = 0;
};
constexpr int ENE_OBJ_SOUND_STATE = 0, ENE_OBJ_SOUND_BEAM = 1, ENE_OBJ_SOUND_AIR = 2, ENE_OBJ_SOUND_TURN = 3;

struct EneObjList {
    std::list<EneObj> objs;   // creation order; records stay where they are
    int32_t send_countdown = 0;
    float path_duration = 16.0f;
    int32_t hop_count = 4;
    bool beam_sound = false;
    SoundRequest* beam_loop = nullptr;   // the list's held beam sound (66757)
};

// Base approach: whether a point lies in an area of the players' side.
bool ene_obj_in_players_base(const Vec3& p);
// The battle HUD's warning word (bit 0x2000: a hopper reached the base) and its missile
// warning countdown in frames.
void ene_obj_hud_warning(uint32_t bits);
void ene_obj_hud_missile_warning(int frames);

// The battle is over as the battle HUD shows it: the objects stop acting.
bool ene_obj_battle_over();

// ---- the list (slot 8) ----
EneObjList* ene_obj_list();   // null outside the enemy task's life
void ene_obj_list_init();
void ene_obj_list_update();
void ene_obj_list_term();   // releases what the records hold, then frees the list
// Adds an object from a received description unless its id is listed; true when added.
bool ene_obj_add(EneObjList& list, const EneObj& desc);
void ene_obj_create(EneObj& obj);
void ene_obj_update(EneObj& obj, int send_countdown);
void ene_obj_release(EneObj& obj);

EneObj* ene_find_object(EneObjList* list, EnemyId id);
EneObj* ene_obj_first(EneObjList* list);
EneObj* ene_obj_next(EneObjList* list, const EneObj* obj);
int ene_obj_count_alive(const EneObjList* list, int key);
int ene_obj_count_gone(const EneObjList* list, int key);
int ene_obj_count(const EneObjList* list, int key);
void ene_obj_collect_used_points(const EneObjList* list, std::vector<int>& set, int key);

// The level tables the list reads once.
float ene_level_object_value();
int ene_level_value_a();
float ene_level_object_life();

// ---- hits, damage and queries ----
bool ene_obj_hit(int attacker, EnemyId id, float damage, int attacker_word, bool delay, bool explosive);
void ene_obj_share_hopper_damage(EnemyId id, int attacker, float damage, bool explosive);
// An item's arms hit (item kind 24) by an attacker simulated here.
void ene_obj_hit_by_arms(int attacker, EnemyId id, int arms_id, bool flag);
// The landing burst of a hopper (and a plant's): impact, the enemy side's shock wave that
// skips the object itself.
void ene_obj_landing_burst(EneObj& obj);
// Plays a cue at a point (the sound layer holds it).
void ene_obj_play_state_cue(const Vec3& at, int cue, float distance, float floor);
void ene_obj_damage_step(EneObj& obj);
void ene_obj_check_shockwaves(EneObj& obj);   // the hit checks of an active object
void ene_obj_check_timed_damage(EneObj& obj);
void ene_obj_check_markers(EneObj& obj);
// In an area of the players' side: detected for every player; a hopper in a co-operative
// battle raises the HUD's "hopper at the base" warning (0x2000).
void ene_obj_base_approach(EneObj& obj);
// A missile becoming active in a co-operative battle: when it is the first of the last launch
// phase, the HUD's missile warning (3 s) and, from the master outside cut-scenes and before
// the battle's end, message 370 (385 in a pinch); true when the warning was given.
bool ene_obj_missile_warning(const EneObj& obj);
// The object's effects for the frame: request bits (hidden 1, cut-scene 2), the damage
// effect's life ratio, a missile's progress; the target-info entry (kind 14).
void ene_obj_present(EneObj& obj, bool cutscene_hides);
// The hopper's final attack: a lethal area of the boss, a cylinder of 2 x 100 on the
// "MMZL01" node, owned by the hopper, for 3 s.
void ene_hopper_final_attack(EneObj& obj);
void ene_obj_check_items(EneObj& obj);
void ene_obj_check_touch_items(EneObj& obj);
void ene_obj_on_damage_form(EneObjList& list, const AbstractNetForm& form);
// Whether this cabinet counts the kill of `killer`: its cabinet simulates it, or the enemy
// master when the killer is no player or its cabinet left.
bool ene_obj_counts_kill(int killer);
void ene_obj_hit_centre(const EneObj& obj, Vec3& out);
void ene_obj_raised_centre(const EneObj& obj, Vec3& out);
bool ene_obj_velocity(const EneObj& obj, Vec3& out);
bool ene_obj_is_present(const EneObj& obj);
bool ene_obj_is_active(const EneObj& obj);
const char* ene_obj_kind_name(const EneObj& obj);
bool ene_obj_node_matrix(Mat4& out, EnemyId id, const char* node);

// ---- hoppers ----
void ene_hopper_init_block(EneHopperBlock& b);
// The two leg nodes "ASI_L" and "ASI_R" with their rest positions, "MAIN_WEAPON" (by prefix)
// and "MMZL01" of the hopper's model (0 when missing or without a model).
void ene_hopper_bind_nodes(int32_t model, EneHopperBlock& b);
// Each leg back at its rest position, then its foot put on the ground found along the node's
// up axis from 5 above.
void ene_hopper_place_legs(const EneHopperBlock& b, int32_t model);
int ene_group_step_count(const EnePlacementBlock& table, int group);
int ene_group_entry(const EnePlacementBlock& table, int group, int step, int n);
int ene_hopper_pick_point(const EnePlacementBlock& table, const EneHopperBlock& b, bool* final_flag, int step,
                          int random);
int ene_hopper_random(const EneHopperBlock& b, int k);
int ene_hopper_schedule(const EneHopperBlock& b, const EnePlacementBlock& table, Mat4& out, Vec3& jump, uint32_t now);
void ene_hopper_arc(const Vec3& to, const Vec3& from, float fraction, Vec3& out);
void ene_hopper_keep_apart(const Vec3& jump, const EneObj& hopper, Vec3& pos);
bool ene_hopper_plan_route(uint32_t event_end, uint32_t start, EneHopperBlock& nb, const EneHopperBlock* const* existing,
                           int count);
int ene_hopper_start_step(const EnePlacementBlock& table, int route, int32_t remaining_ms);
bool ene_hopper_turn(EneObj& obj);
// The two arms units of a hopper (main 554, sub 555) for the enemy side's owner id.
void ene_hopper_make_arms(EneObj& obj);
// Target choice among hostile players by threat: around a centre, or in the 35-degree cone
// of a direction among the first three the muzzle sees. -1 none.
int ene_hopper_pick_target(const EneObj& obj, const Vec3& centre, float radius);
int ene_hopper_pick_target_in_cone(const EneObj& obj, const Vec3& muzzle, float radius, const Vec3& dir);
void ene_hopper_aim(EneObj& obj);
void ene_hopper_fire(EneObj& obj);
float ene_hopper_yaw_to(const EneObj& obj, const Vec3& p);
void ene_hopper_beam(EneObj& obj);
// A held sound of the object: started at a point, or moved there when it plays (distance,
// floor, volume); released (stopped and freed) with ene_sound_release.
void ene_obj_hold_sound(SoundRequest*& h, int cue, const Vec3& at, float distance, float floor, float volume);
void ene_sound_release(SoundRequest*& h);
// The object's held sounds after its state step: the cue the state asked for (its volume
// row), the hopper's air (66827) and turning (66742, at "BODY") cues, each released when not
// asked for; the beam's released while the beam is off.
void ene_obj_update_sounds(EneObj& obj);
// The beam's end: where the segment from s to t first meets the side of the upright cylinder
// of radius 8.1 about t (20 below to 20 above it); t itself (false) when it does not.
bool ene_hopper_beam_end(const Vec3& s, const Vec3& t, Vec3& end);
void ene_hopper_movement(EneObj& obj);
// The hop motions by schedule result; true when the hopper has just landed.
bool ene_hopper_set_motion(EneObj& obj, int schedule_result);

// ---- spawning and forms ----
struct EneEvent;
class NetForm_EneObj;
class NetForm_EneObjNotify;
class NetForm_EneHopper;
int ene_obj_spawn(int key, int count, EneObjList& list, int kind);
int ene_obj_spawn_plants(EneObjList& list, EneEvent& e, int count);
int ene_obj_spawn_missiles(EneObjList& list, EneEvent& e, int count);
int ene_obj_spawn_hoppers(EneObjList& list, EneEvent& e, int count);
NetForm_EneObj ene_obj_build_form(const EneObj& obj);
bool ene_obj_on_obj_form(EneObjList& list, const NetForm_EneObj& form);
bool ene_obj_on_notify_form(EneObjList& list, const NetForm_EneObjNotify& form);
bool ene_obj_apply_aim_form(EneObj& obj, const NetForm_EneHopper& form);
float ene_obj_initial_hp(int kind);
bool ene_obj_on_form(AbstractNetForm& form);
void ene_obj_send_ack(const EneObj& obj);
void ene_obj_resend_all(EneObjList& list);
void ene_obj_send_aim(EneObj& obj);
// A scratch record for the receive and resend paths: every field at its initial value.
void ene_obj_form_record_init(EneObj& obj);
// The id of object `serial` of event `key`.
inline EnemyId ene_obj_make_id(int key, int serial) {
    return EnemyId(0xB0000000u | (uint32_t(key) & 31u) << 23 | (uint32_t(serial) & 255u) << 15 | 5u);
}
