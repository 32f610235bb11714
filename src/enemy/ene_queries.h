// Enemy queries other subsystems call (the rest live beside what they ask about).
#pragma once
#include "base/mat.h"
#include "base/enemy_id_fields.h"

struct EneEvent;

// The type of the event of the id's key (0: none, unknown key or not an enemy id).
int ene_event_type_of_id(EnemyId id);
// True while the most important event, counting those not yet due, is a boss event and
// the most important due event is not.
bool ene_boss_event_pending();
// The kind of the enemy object of an object id: 0 plant, 1 missile, 2 hopper; 3 none.
int ene_get_object_kind(EnemyId id);
bool ene_object_is_missile(EnemyId id);
// The confirmed count of the designated event (0 when none is designated).
int ene_event_confirmed_count(EneEvent* const* designated);
// True for an id whose marker is of class 5, or a plain robot while the lock is clear.
bool ene_marker_or_plain_robot(EnemyId id);
void ene_set_plain_robot_lock(bool on);   // cleared by ene_manager_begin

// The object accessors' questions about enemies (core/core_imports.h), by enemy handle (the
// enemy id): the enemies' team of a stage (-1 the current one; -1 without enemy data); a
// zako's or an enemy object's position and aim point (a zako's by selector, an object's its
// placement); an enemy object's matrix; the main boss's pose and rate of turn; the main
// boss's and the boss object's points (true whenever asked, as the accessors expect); a boss
// part's position and node matrix. False when the enemy or part is missing.
int ene_stage_has_enemies(int stage);
bool ene_position(uint32_t handle, Vec3* out);
bool ene_part_matrix(uint32_t handle, int part, Mat4* out);
bool ene_zako_point(uint32_t handle, int selector, Vec3* out);
bool ene_object_point(uint32_t handle, int selector, Vec3* out);
bool ene_boss_pose(Vec3* pos, Vec3* rot);
bool ene_main_boss_point(Vec3* out);
bool ene_boss_object_point(Vec3* out);
bool ene_boss_of_object_point(uint32_t key, int selector, Vec3* out);
bool ene_boss_part_matrix(uint32_t key, int part, Mat4* out);
