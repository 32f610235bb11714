// Markers: the carryable bunkers of the bunker battles. One task ("SCMK") keeps every
// marker of the battle on every cabinet; each cabinet updates every marker each frame.
// The cabinet holding the master player decides drops, arming, firing, losses and
// resets; the cabinet simulating a player decides that player's touches, releases and
// deployments; the battle server owns the vital and relays every form. Every public call
// finds the task and answers its neutral value (-1, false, null, 0) when it is absent or
// not live, or when the key is unknown. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;
class NetForm_SetMarker;
class NetForm_UpdateMarker;
class NetForm_MarkerStatus;
struct AetObj;
struct ColBody;

constexpr int MARKER_TASK_ID = 80;
constexpr int MARKER_TASK_PRIORITY = 7;
constexpr int MARKER_PLAYERS = 24;
constexpr int MARKER_PARAM_ROWS = 3;
constexpr int MARKER_STATES = 15;
constexpr int MARKER_TRAIL = 10;
// The list holds at most this many markers; a set beyond is refused (logged).
constexpr int MARKER_LIST_MAX = 256;

struct MarkerParam {
    int32_t vital = 0;
    int32_t carry_vital = 0;
    float weight = 0;
    float throw_speed = 0;
    float away_grace = 0;
    uint8_t revive_on_break = 0;
    float reset_time = 0;
    float arm_delay = 0;
    float fire_delay = 0;
    int32_t armed_damage = 0;
    float armed_radius = 0;
    int32_t blast_power = 0;
    float blast_radius = 0;
    float hazard_limit = 0;
    float away_radius = 0;
    float guard_radius = 0;
    float area_grace = 0;
    int32_t hold_limit = 0;
    float player_factor_a = 0;
    float player_factor_b = 0;
};

// Status bits of MarkerWork::flags.
enum : uint32_t {
    MKF_LIVE = 1u << 0,
    MKF_REMOVE = 1u << 1,
    MKF_REPAIR_OPEN = 1u << 2,
    MKF_FRESH = 1u << 4,
    MKF_CORE_SCORED = 1u << 5,
    MKF_RESET_ACK = 1u << 6,
    MKF_DESTROYED_BY_ME = 1u << 8,
    MKF_LOSING_PLACE = 1u << 9,
    MKF_REPORTED = 1u << 10,
    MKF_HAZARD_FULL = 1u << 11,
    MKF_TRAIL = 1u << 12,
    MKF_BOSS_SCORED = 1u << 13,
    MKF_DISCOVERED = 1u << 15,
    MKF_BLAST_CHECK = 1u << 16,
    MKF_LETHAL = 1u << 17,
    MKF_BOSS_AREA = 1u << 18,
    MKF_ATTACHED = 1u << 20,
    MKF_QUICK = 1u << 21,
    MKF_QUICK_DEPLOYED = 1u << 22,
    MKF_PRESENT = 1u << 23,
    MKF_SHOWN = 1u << 24,
};

struct MarkerSound {
    int32_t cue = -1;
    struct SoundRequest* handle = nullptr;  // the sound layer's held sound, null none
};

struct MarkerWork {
    uint32_t flags = 0;
    uint32_t key = 0xFFFFFFFFu;
    int32_t state = 0, prev_state = 0, remote_state = 0, sent_state = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    Vec3 spawn_pos{0, 0, 0}, spawn_rot{0, 0, 0};
    Vec3 last_pos{0, 0, 0};
    int32_t kind = 0;
    int32_t param_row = 0;
    float drop_delay = 0, respawn_delay = 0, quick_respawn_delay = 0;
    float timer = 0;
    float vital = 0, vital_max = 0, vital_prev = 0;
    float damage_pending = 0, damage_cont = 0;
    int32_t damage_cont_frames = 0;
    int32_t last_attacker = -1, destroyer = -1;
    int32_t carrier = -1, last_carrier = -1, deployer = -1;
    int32_t release_stat = 0;
    int32_t team = -1;
    int32_t arm_time = 0;
    float hazard = 0, hazard_resend = 0, away_time = 0, area_time = 0;
    int32_t guard_frames = 0;
    int32_t repair_pid = -1;
    float transport_total = 0, transport_best = 0;
    int32_t spotted_frames = 0, release_frames = 0;
    Vec3 return_point{0, 0, 0};
    Vec3 trail[MARKER_TRAIL] = {};
    int32_t trail_count = 0;
    int32_t occupied_time = 0, hold_limit_ms = 0, deploy_time = 0;
    int32_t parent = -1;
    int8_t parent_part = 0;
    const MarkerParam* param = nullptr;
    uint32_t model = 0;  // scene-object handle, 0 none
    int32_t motion_index = -1;
    ColBody* body = nullptr;
    uint32_t effect = 0, damage_effect = 0;  // effect ids, 0 none
    float flight_time = 0, flight_total = 0;
    Vec3 flight_pos{0, 0, 0}, flight_start{0, 0, 0}, flight_vel{0, 0, 0};
    Vec3 upright_axis{0, 1, 0};
    float bounce_angles[2] = {0, 0};
    uint8_t flying = 0, landed_sound = 0, wake = 0;
    MarkerSound snd[3];
};

struct MarkerList;
struct MarkerTaskWork {
    MarkerList* list = nullptr;
    int32_t count = 0;
    int32_t carried[MARKER_PLAYERS];
    MarkerWork* notice_marker = nullptr;
    int32_t notice_phase = 0;
    float notice_seconds = 0;
    int32_t lost_phase = 0;
    uint32_t draw_flags = 0;
    uint8_t lost_request = 0;
    // Layout objects of the notices (null none): the deploy notice, its countdown, "bunkerlost".
    AetObj* notice_layout = nullptr;
    AetObj* notice_counter = nullptr;
    AetObj* lost_layout = nullptr;
};

// ---- parameters -----------------------------------------------------------------------
extern MarkerParam marker_param_table[MARKER_PARAM_ROWS];
extern bool marker_params_ready;
void marker_reset_params();
bool marker_set_param(int row, int code, float value);
// The row a marker of a kind takes (2 bunker R, 1 co-operative, 0 otherwise).
int marker_param_row(int kind);
// Reads a row, making the table ready first; rows outside 0..2 read row 0.
const MarkerParam& marker_param(int row);

// ---- keys --------------------------------------------------------------------------
inline uint32_t marker_key_of(int spawn_index) { return 0xC0000000u | (uint32_t(spawn_index) & 0x7FFFFFu); }
int marker_index_from_handle(uint32_t handle);

// ---- the task ------------------------------------------------------------------------
void marker_task_open();
MarkerTaskWork* marker_task_work();  // null while the task is absent or not live
void marker_task_init(void* work);
void marker_task_update(void* work);
void marker_task_exit(void* work);
void marker_task_draw(void* work);
// Tests run two cabinets in one process: while set, every marker call works on this block
// instead of the task's (null returns to the task).
void marker_set_work_override(MarkerTaskWork* work);

// ---- records -----------------------------------------------------------------------
int32_t marker_set(int spawn_index, const Vec3& pos, const Vec3& rot, float drop_delay, float respawn_delay, int kind,
                   int hold_limit_s);
MarkerWork* marker_lookup(MarkerTaskWork* w, uint32_t key);
MarkerWork* marker_create(MarkerTaskWork* w, int kind);
void marker_init(MarkerWork& m, int kind);

// ---- life cycle (marker_life.cpp) ------------------------------------------------------
void marker_update(MarkerWork& m, float dt);
bool marker_request_pickup(uint32_t key, int player);
bool marker_release(uint32_t key, int player, bool thrown);
bool marker_deploy(int player, uint32_t key);
void marker_wake_all();
void marker_reset(MarkerWork& m);
Vec3 marker_get_center(const MarkerWork& m);
void marker_flight_reset(MarkerWork& m);
void marker_flight_start_at(MarkerWork& m, const Vec3& centre, const Vec3& vel);
bool marker_flight_step(MarkerWork& m, float n);
void marker_hazard_step(MarkerWork& m, float dt);
float marker_goal_distance(const MarkerWork& m);
bool marker_is_master();
uint32_t marker_now();  // battle clock ms

// ---- damage and forms (marker_forms.cpp) -------------------------------------------------
bool marker_apply_damage(uint32_t key, float damage, int shooter, uint32_t source, bool continuous, bool lethal);
void marker_damage_intake(MarkerWork& m, float dt);
void marker_damage_report(MarkerWork& m, float frames);
void marker_carry_repair(MarkerWork& m);
void marker_send_state_change(MarkerWork& m);
bool marker_receive(const AbstractNetForm& form);
int marker_report_to_server();
void marker_send_update(MarkerWork& m);
void marker_fill_set_form(const MarkerWork& m, NetForm_SetMarker& f);
void marker_fill_update_form(const MarkerWork& m, NetForm_UpdateMarker& f);
void marker_fill_status_form(const MarkerWork& m, NetForm_MarkerStatus& f);
bool marker_score_core_attack(MarkerWork& m, int core_team);
bool marker_score_boss_attack(MarkerWork& m, bool giant);
bool marker_notice_discovered(uint32_t observer, MarkerWork& m);
float marker_elapsed_since(uint32_t time);
void marker_send_touch(uint32_t key, int sw, int stat, int player);

// ---- presentation (marker_present.cpp) ---------------------------------------------------
struct MarkerSoundEntry {
    uint8_t loop = 0;
    float distance = 0;
    int32_t cue = -1;
};
const MarkerSoundEntry& marker_sound_entry(int state, int slot);
void marker_model_update(MarkerWork& m);
void marker_sound_update(MarkerWork& m);
void marker_sounds_stop(MarkerWork& m);
void marker_end_effects(MarkerWork& m);
bool marker_notify_deploy(MarkerWork& m);
void marker_deploy_notice_step(MarkerTaskWork& w);
bool marker_lost_notice_step(MarkerTaskWork& w);
// The task's draw and exit: the notices drawn at their depth, released.
void marker_notices_draw(MarkerTaskWork& w);
void marker_notices_release(MarkerTaskWork& w);
float marker_time_left(const MarkerWork& m);
void marker_record_release(MarkerWork& m);
void marker_record_setup_presentation(MarkerWork& m);

// ---- queries (marker_query.cpp) -----------------------------------------------------------
using MarkerRef = MarkerWork*;
bool marker_find(MarkerRef& slot, uint32_t key);
// The armed markers' damage areas (state 9), at most `max` into `out`: the items take their
// damage per second.
struct MarkerArmedArea {
    uint32_t key = 0xFFFFFFFFu;
    int team = -1;
    int deployer = -1;
    Vec3 pos{0, 0, 0};
    float radius = 0, damage = 0;  // damage per second
};
int marker_armed_areas(MarkerArmedArea* out, int max);
bool marker_first(MarkerRef& slot);
bool marker_next(MarkerRef& slot);
int marker_team_of(const MarkerRef& slot);
int marker_get_class(const MarkerRef& slot);
bool marker_get_position(const MarkerRef& slot, Vec3* out, int cls);
bool marker_ground_position(const MarkerRef& slot, Vec3& out);
int marker_get_carrier(uint32_t key);
int marker_get_last_carrier(uint32_t key);
int marker_get_team(uint32_t key);
int32_t marker_find_index(int player);
void marker_forget_carrier(int player);
bool marker_is_foothold(uint32_t key);
float marker_get_weight(uint32_t key);
bool marker_set_player_view(int player, uint32_t key, float seconds);
bool marker_is_spotted(uint32_t key);
bool marker_get_node_matrix(uint32_t key, int node, Mat4* out);
int32_t marker_key_from_index(int spawn_index);
int32_t marker_find_pickable(int player);
int32_t marker_find_aimed(float sx, float sy, float radius);

// An armed marker's damage area: it burns what stands within `radius` of its centre (kind 9),
// `power` per second, on its deployer's account. False for a marker that is not armed.
struct MarkerDamageArea {
    int kind = 0;
    Vec3 pos{0, 0, 0};
    float radius = 0, power = 0;
    int attacker = -1;
};
bool marker_damage_area(const MarkerRef& slot, MarkerDamageArea& out);
// What the map shows of a marker.
struct MarkerMapState {
    int type = 0, fallback = 0;  // type words 0..9
    int holder = -1;
    int owner = -1;              // owner team, -1 neutral
    int timed = 0;
    Vec3 pos{0, 0, 0};
    float start = 0, duration = 0;  // milliseconds of the battle clock
    bool stopped = false;
    float stop_time = 0;
    int spotted = 0;
};
bool marker_map_state(const MarkerRef& slot, MarkerMapState& out);
