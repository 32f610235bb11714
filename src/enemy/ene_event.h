// The battle event schedule: the opening and main phases, appearances at control points
// and boss events, each an EneEvent in the situation's list keyed 1..31. The game server
// keeps the authoritative list and sends every change as NetForm_EneTerm; every cabinet
// applies them here, plays the start and finish effects and runs the per-event timers
// (object confirmation and re-requests, overdue and placeholder queries).
#pragma once
#include <cstdint>
#include <deque>

#include "base/enemy_id_fields.h"

struct EneSnapshot;

enum EneEventType { ENE_EV_NONE = 0, ENE_EV_OPENING = 1, ENE_EV_APPEARANCE = 2, ENE_EV_BOSS = 3, ENE_EV_MAIN = 4 };
constexpr int ENE_EVENT_KEY_MAX = 31;
constexpr int ENE_CONTROL_POINTS = 20;

// flags bits
constexpr int32_t ENE_EVF_SUCCESS = 1 << 0;
constexpr int32_t ENE_EVF_CHECKED = 1 << 1;
constexpr int32_t ENE_EVF_ANNOUNCED = 1 << 2;
constexpr int32_t ENE_EVF_ANNOUNCE_SUB = 1 << 3;
constexpr int32_t ENE_EVF_CARRIED = 1 << 4;
constexpr int32_t ENE_EVF_CONFIRMED = 1 << 5;
constexpr int32_t ENE_EVF_OVERDUE = 1 << 6;
constexpr int32_t ENE_EVF_PHASE_CHANCE = 1 << 7;

struct EneEvent {
    uint8_t key = 0;
    int32_t type = 0;
    int32_t sub_kind = 0;
    int32_t flag_word = 0;
    int32_t request_state = 0;   // requests: 1 create/query, 3 finish; listed: the state applied
    int32_t state = 0;           // carried by the last form: 2 running, 3 finished
    uint32_t start = 0;
    uint32_t finish = 0;
    int16_t duration = 0;        // seconds; not positive: open-ended
    int32_t control_point = -1;
    int32_t points = 0;
    int32_t conquered = 0;
    int32_t object_total = 0;
    int32_t object_downed = 0;
    int32_t object_effective = 0;
    int32_t expression = 0;
    uint16_t result[2] = {0, 0};
    int32_t object_count = 0;
    int32_t confirmed_count = 0;
    float confirm_delay = 0, rerequest = 0, query = 0;   // frames
    int32_t flags = 0;
    // Bounds of our own on the re-sends (not carried by forms).
    int32_t queries_sent = 0;
    int32_t rerequests_sent = 0;
};

struct EnePhaseInfo {
    int32_t is_main = -1;   // -1: not stored
    uint32_t start = 0, end = 0, finish_or_now = 0;
    int32_t duration = 0;
    float elapsed = 0;
    int32_t key = 0;
    bool started = false, finished = false, success = false;
    int32_t conquered = 0;
};

struct EneEventHudInfo {
    int32_t key = 0, type = 0, sub_kind = 0, duration = 0;
    uint32_t start = 0, end = 0;
    int32_t control_point = -1, expression = 0, remaining = 0, object_total = 0, live = 0;
    uint16_t result[2] = {0, 0};
    uint32_t flags = 0;   // bit 0 finished, 1 success, 2 success checked, 3 delayed boss event
};

// Placeholders and overdue events query every two seconds; a placeholder gives up after
// this many queries (logged), an event after this many object re-requests.
constexpr int ENE_PLACEHOLDER_QUERY_MAX = 15;
constexpr int ENE_OBJECT_REREQUEST_MAX = 10;

void ene_situation_reset(const EneSnapshot* snapshot);
void ene_situation_free();
void ene_situation_step(bool master);
bool ene_situation_has_list();
void ene_event_apply(const EneEvent& received);
EneEvent* ene_find_event(int key);
EneEvent* ene_event_at(int type, bool running_only, int n);
// A deque: appending keeps references to the events already listed valid.
const std::deque<EneEvent>* ene_event_list();
int ene_highest_key();
uint32_t ene_situation_now();
uint32_t ene_situation_prev_now();   // the previous frame's battle time
void ene_situation_set_now(uint32_t now);   // tests and the first frame

uint32_t ene_event_end_time(const EneEvent& e);
uint32_t ene_event_finish_time(const EneEvent& e);
bool ene_event_is_running(const EneEvent& e, uint32_t now);
bool ene_event_is_due(const EneEvent& e, uint32_t now);
int ene_count_running_appearances(int sub_kind);
int ene_count_events_by_subkind(int sub_kind);
EneEvent* ene_get_main_event(bool any);
EneEvent* ene_current_phase_event();
// The phase word the map reads: 1 in the opening phase, 2 in the main phase; -1 without an
// event list, with an empty one or without a current phase event.
int ene_phase_word();
uint32_t ene_latest_end();
bool ene_point_has_appearance(int control_point);
bool ene_list_has_active_key(int control_point);
uint32_t ene_point_event_end(int type, int control_point);
float ene_event_timeline(int n);
int ene_get_phase_info(const EneEvent* e, EnePhaseInfo* out);
bool ene_phase_info_at(int which, EnePhaseInfo* out);
// The two boss gauges that scoring and the co-operative results read: gauge 0 is the opening
// phase, gauge 1 the main phase (the finished phase's stored record, else the running phase
// event of that type): its key, duration (seconds, 0 none), elapsed seconds and the control
// points it conquered. False (id -1) for a phase that never started.
struct EneBossGauge {
    int32_t id = -1, limit = 0;
    float running = 0;
    int32_t count = 0;
};
bool ene_boss_gauge(int which, EneBossGauge* out);
// An order as the co-operative panel and announcements read it: an appearance event with its
// kind (the sub-kind 1..4), its applied state (2 running, 3 finished), its limit (seconds, 0
// open-ended), start and end on the battle clock, its objects' total, those still in play
// (left) and those gone (done) against the number to take (required: the second count for
// kind 3, else the total), and the HUD record's flag bits. `ene_get_current_order` is the
// first running appearance; false without one (or without an event list).
struct EneOrderState {
    int32_t key = 0, state = 0, kind = 0;
    int32_t limit = 0;
    uint32_t start = 0, end = 0;
    int32_t total = 0, left = 0, required = 0, done = 0;
    uint32_t flags = 0;
};
bool ene_copy_order_state(const EneEvent* e, EneOrderState* out);
bool ene_find_order(int key, EneOrderState* out);
bool ene_get_current_order(EneOrderState* out);
bool ene_get_event_hud_info(const EneEvent* e, EneEventHudInfo* out);
bool ene_find_event_hud_info(int key, EneEventHudInfo* out);
bool ene_first_appearance_hud_info(EneEventHudInfo* out);
void ene_add_event_points(EneEvent* e, int points);
void ene_on_unit_destroyed(EnemyId id);
void ene_mark_announced(EnemyId id);
int ene_count_finished_boss_events();
int ene_control_point_state(int control_point);   // 0 none, 1 running, 2 succeeded, 3 failed
int ene_appearance_count();
int ene_success_count();
// The phases' durations (seconds) from the rule; the sub-kind of the last finished appearance.
// The penalty a failed appearance costs the players (their core, through the boss): by
// sub-kind, scaled by the share of its objects left and the rule's enemy percentage; 0 for
// sub-kinds without one.
float ene_appearance_penalty(const EneEvent& e);
int ene_opening_duration();
int ene_main_duration();
int ene_last_finished_sub_kind();
void ene_clear_last_finished_sub_kind();
int ene_point_count();
void ene_event_timers(EneEvent& e, uint32_t now, float frames);
