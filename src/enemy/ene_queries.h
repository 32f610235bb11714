// Enemy queries other subsystems call (the rest live beside what they ask about).
#pragma once
#include "enemy/enemy_id_fields.h"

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
