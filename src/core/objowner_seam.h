// What the object accessors (core/objaccess.h) ask of the modules that own each kind of
// object; the stage objectives answer through the core's imports (core_imports.h). Each
// owning subsystem implements its interface (forwarding to its own functions of the same
// names) and installs it with objhandle_set_owners(); a missing
// owner makes every question about its objects fail (false / -1). The lookups that
// the owners do in two steps (find a record, then read it) are folded into one call
// that fails when the record is missing. Out pointers passed here are never null.
#pragma once
#include <cstdint>

#include "base/mat.h"

// Player records and robot models (player robot subsystem).
class ObjOwnerPlayersIF {
public:
    virtual ~ObjOwnerPlayersIF() = default;
    virtual int32_t get_player_team(int32_t player_id) = 0;
    // The team word of the player's record; false when there is no record.
    virtual bool player_work_team(int32_t player_id, int32_t* team) = 0;
    // robmodel_part_matrix of the player's robot model instance.
    virtual bool player_part_matrix(int32_t player_id, int part, Mat4* out) = 0;
    virtual bool get_player_bone0_matrix(int32_t player_id, Mat4* out) = 0;
    virtual bool get_player_bone2_matrix(int32_t player_id, Mat4* out) = 0;
};

// Machines, placed items and markers (field equipment subsystem).
class ObjOwnerFieldEquipIF {
public:
    virtual ~ObjOwnerFieldEquipIF() = default;
    virtual bool machine_team(uint32_t handle, int32_t* team) = 0;  // machine_find + machine_get_attr
    virtual bool machine_get_info_team(uint32_t key, int32_t* team) = 0;  // first word of the status record
    virtual int machine_type_class(uint32_t key) = 0;
    virtual bool machine_position(uint32_t key, Vec3* out) = 0;
    virtual bool machine_pose(uint32_t key, Vec3* pos, Vec3* rot) = 0;
    virtual bool machine_turn_rate(uint32_t key, Vec3* out) = 0;
    virtual bool machine_stage_is_active(uint32_t key) = 0;
    virtual int32_t machine_stage_object(uint32_t key) = 0;
    virtual bool item_find_position(uint32_t key, Vec3* out) = 0;  // item_find + item_get_position
    virtual bool item_position(uint32_t handle, Vec3* out) = 0;
    virtual bool item_pose(uint32_t handle, Vec3* pos, Vec3* rot) = 0;
    virtual bool item_part_matrix(uint32_t handle, Mat4* out) = 0;
    virtual bool marker_team(uint32_t handle, int32_t* team) = 0;  // marker_find; false: none
    virtual bool marker_get_position(uint32_t key, int selector, Vec3* out) = 0;  // marker_find + get
    virtual bool marker_part_matrix(uint32_t handle, int part, Mat4* out) = 0;
};

// Which stage object a stage-object question is about.
enum class StgObjVia { Object, Point, Unit, Spot };

// Stage objects and their points, units and spots (stages, scenes and collision).
class ObjOwnerStageIF {
public:
    virtual ~ObjOwnerStageIF() = default;
    virtual bool stgobj_get_point(int32_t index, Vec3* out) = 0;
    virtual bool stgobj_get_unit(int32_t index, Vec3* out) = 0;
    virtual bool stgobj_get_spot(uint32_t key, Vec3* out) = 0;
    // stgobj_get_object_* (via Object, by handle or index), stgobj_point_*,
    // stgobj_unit_* and stgobj_spot_*.
    virtual bool stgobj_position(StgObjVia via, uint32_t id, Vec3* out) = 0;
    virtual bool stgobj_pose(StgObjVia via, uint32_t id, Vec3* pos, Vec3* rot) = 0;
    virtual bool stgobj_turn_rate(StgObjVia via, uint32_t id, Vec3* out) = 0;
    virtual bool stgobj_is_active(StgObjVia via, uint32_t id) = 0;
    virtual int32_t stgobj_stage_object(StgObjVia via, uint32_t id) = 0;
    virtual bool stgobj_part_matrix(StgObjVia via, uint32_t id, int part, Mat4* out) = 0;
};

// Enemies (enemy subsystem).
class ObjOwnerEnemiesIF {
public:
    virtual ~ObjOwnerEnemiesIF() = default;
    virtual int32_t ene_stage_has_enemies(int32_t stage) = 0;
    virtual int32_t ene_get_kind_category(int32_t enemy_id) = 0;
    virtual bool ene_position(uint32_t handle, Vec3* out) = 0;
    virtual bool ene_part_matrix(uint32_t handle, int part, Mat4* out) = 0;
    virtual bool ene_boss_pose(Vec3* pos, Vec3* rot) = 0;
    virtual bool ene_boss_turn_rate(Vec3* out) = 0;
    virtual bool ene_zako_point(uint32_t handle, int selector, Vec3* out) = 0;    // false: not found
    virtual bool ene_object_point(uint32_t handle, int selector, Vec3* out) = 0;  // false: not found
    virtual void ene_get_main_boss_pos(Vec3* out) = 0;
    virtual void ene_get_boss_object_pos(Vec3* out) = 0;
    // ene_boss_point of ene_boss_of_object(key); false when no boss owns the part.
    virtual bool ene_boss_of_object_point(uint32_t key, int selector, Vec3* out) = 0;
    // ene_boss_part_matrix of ene_get_boss(key); false when there is no boss.
    virtual bool ene_boss_part_matrix(uint32_t key, int part, Mat4* out) = 0;
};

struct ObjOwners {
    ObjOwnerPlayersIF* players = nullptr;
    ObjOwnerFieldEquipIF* field_equip = nullptr;
    ObjOwnerStageIF* stage = nullptr;
    ObjOwnerEnemiesIF* enemies = nullptr;
};

void objhandle_set_owners(const ObjOwners& owners);
const ObjOwners& objhandle_owners();
