// Enemy ids: the 32-bit handle (kind 11) naming a unit by the event that asked for it,
// the spawn serial, and its group and member in the battle's current group table.
//   bits 28..31 kind 11, 23..27 event key, 15..22 serial, 8..14 group, 3..7 member,
//   0..2 unit kind 0..5 (category table {0, 1, 2, 3, 0, 4}); -1 is no enemy.
#pragma once
#include <cstdint>

#include "base/enemy_id_fields.h"

struct EneGroup;
struct EneGroupMember;
struct EneGroupTable;

// The battle's group table (chosen by the manager at the start of a battle); null: none.
void ene_set_current_group_table(const EneGroupTable* table);
const EneGroupTable* ene_current_group_table();

EnemyId ene_make_id(int member_type, int member_state, int event_key, int serial, int group, int member);
const EneGroup* ene_resolve_group(EnemyId id, const EneGroupTable* table);
const EneGroupMember* ene_find_member(EnemyId id, const EneGroupTable* table);
bool ene_member_is_ready(EnemyId id);
bool ene_is_robot_member(EnemyId id);
bool ene_is_zako_member(EnemyId id);
bool ene_is_special_robot(EnemyId id);
bool ene_is_mode0_robot(EnemyId id);
bool ene_is_mode1_robot(EnemyId id);
bool ene_is_type1_unit(EnemyId id);
int ene_get_robot_state(EnemyId id);
// The member behind an id, as the bots ask of the robot an enemy link ties them to: its
// state word and its subtype (the variant 0..3), -1 without a member; whether it is in
// state 1 or 3.
int ene_member_state(EnemyId id);
int ene_member_subtype(EnemyId id);
bool ene_member_in_state_1_or_3(EnemyId id);
// A robot member of a named sort the map marks apart: the special robot (state 1) or the
// robot of the current phase (state 7).
bool ene_member_kind_check(EnemyId id);
bool ene_is_object_id(EnemyId id);
int ene_get_marker_code(EnemyId id, bool flag);
bool ene_is_phase_marker(EnemyId id);
int ene_plain_robot_slot(bool flag, int variant);

// Battle phase 0..3: the rule's phase number in a battle of kind 3, else 0. The phase
// number is handed in by whoever holds the rule's phase (the manager at battle start).
void ene_set_battle_phase_number(int phase);
int ene_get_phase();
int ene_get_phase_slot();
