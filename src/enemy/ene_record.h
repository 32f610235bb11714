// Enemy records (one per unit sent into the battle, on every cabinet), the pending spawn
// list of this cabinet's requests, and the spawner that the master cabinet runs.
#pragma once
#include <cstdint>

#include "base/enemy_id_fields.h"

// flags bits
constexpr int32_t ENE_RF_LOCAL = 1 << 0;
constexpr int32_t ENE_RF_REMOVE = 1 << 1;
constexpr int32_t ENE_RF_SPAWN_COPY = 1 << 2;
constexpr int32_t ENE_RF_TERMINATE = 1 << 3;
constexpr int32_t ENE_RF_SPAWN_LOCAL = 1 << 4;
constexpr int32_t ENE_RF_RETIRE_LOCAL = 1 << 5;
constexpr int32_t ENE_RF_LIVE = 1 << 6;
// A zako this cabinet ran and retired, kept (not live) until the game server's end notice
// for it, so that the server's late create-copy notice for the same unit is not taken up.
constexpr int32_t ENE_RF_AWAIT_END = 1 << 7;
// How long such a record waits for the end notice (frames); the server's own request
// time-out is as long.
constexpr float ENE_AWAIT_END_FRAMES = 600.0f;

struct EneRecord {
    int32_t id = ENEMY_ID_NONE;
    int32_t category = 0;
    int32_t object_ref = 0;
    int32_t bot_player = 0;
    int32_t team = 0;
    int32_t control_point = -1;
    int32_t count = 0;
    int32_t end_value = 0;
    int32_t flags = 0;
    int32_t state = 0;   // 0 new, 2 alive, 3 retiring, 4 gone
    int32_t report_value = 0;
    int32_t report_frames = 0;
    int32_t detect[2] = {0, 0};
    bool spawned = false;   // our own: put into play here and not taken out yet
    float end_wait = 0;     // frames an ENE_RF_AWAIT_END record has waited
    bool ended = false;     // the server's end notice for the unit has come
};

// Records kept at most (a battle holds far fewer); a create beyond it is refused, logged.
constexpr int ENE_RECORD_MAX = 512;

void ene_records_create();   // the record and pending lists, when missing
void ene_records_free();
bool ene_records_exist();
EneRecord* ene_find_record(EnemyId id);
bool ene_find_target(EneRecord** out, EnemyId id);
EneRecord* ene_record_create(EnemyId id);
EneRecord* ene_record_first();
EneRecord* ene_record_next(const EneRecord* r);
int ene_record_count();
void ene_on_notify_local(EnemyId id, int bot_player, int team, int control_point);
void ene_on_notify_copy(EnemyId id, int bot_player, int team, int control_point, int count);
void ene_on_notify_end(EnemyId id, int end_value);
void ene_add_pending(EnemyId id, int control_point);
bool ene_remove_pending(EnemyId id);
int ene_pending_count();   // entries not marked removed
void ene_drop_old_pending(uint32_t now);
void ene_records_step(float frames);
int ene_unit_cost(EnemyId id);
int ene_record_cost_at_point(int control_point);
int ene_effective_cost_limit();
int ene_count_units_of(int member_type, int member_state);
int ene_unit_point(EnemyId id);
// Where a robot or zako record's unit appears: a spawn spot of its control point for its team
// (kind 3 for spots of flag 4, else 0); false without a point or a spot, outputs untouched.
struct Vec3;
bool ene_unit_spawn_spot(EnemyId id, Vec3& pos, float& facing, int& kind);
bool ene_report_zako_kill(EnemyId id, int player);

// Spawner.
struct EneSpawnerState {
    int serial = 0;
    int ack_serial = 0;
    float cooldown = 0;   // frames
    int chosen_group = -1;   // index in the current group table
    uint32_t chosen_at = 0;
    bool rush = false;
    float robot_countdown = 0;
    uint32_t used_points = 0;
};
EneSpawnerState& ene_spawner();
void ene_spawner_reset(int serial);
void ene_spawner_step(float frames);
bool ene_send_spawn_request(int group_index);
// Chooses the control point of a request (-1 none). Public for the tests.
int ene_choose_request_point(const struct EneEvent* e);
