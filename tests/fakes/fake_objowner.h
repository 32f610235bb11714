// Owners of object-handle kinds for the handle tests: every question is answered from
// plain maps that a test fills, and every call is counted by name. Installed in the core's
// imports while it lives.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/core_imports.h"
#include "base/objhandle_records.h"

struct FakeObjWorld {
    // Players: team by id, record team by id (absent: no record), bone and part matrices.
    std::map<int32_t, int32_t> player_team, player_work;
    std::map<int32_t, Mat4> bone0, bone2, player_part;
    // Field equipment.
    std::map<uint32_t, int32_t> machine_team, marker_team;
    std::map<uint32_t, int> machine_class;
    std::map<uint32_t, Vec3> machine_pos, item_pos, marker_pos;
    std::map<uint32_t, int32_t> machine_stgobj;
    // Objectives.
    std::map<int32_t, int32_t> ctpt_team;       // ctpt_get_point_info
    std::map<int32_t, Vec3> ctpt_point, ctpt_pos, core_pos;
    std::map<uint32_t, Vec3> ctpt_machine_pt, vehicle_pt;
    std::map<uint32_t, int32_t> stage_info_index;  // key -> valid index
    std::map<int32_t, int32_t> stage_info_stgobj, stage_info_team;
    std::map<int32_t, Vec3> stage_info_pt;
    std::map<uint32_t, AetherRecord> aether;
    std::map<int, std::vector<std::pair<uint32_t, Vec3>>> lists;  // field-object lists
    // Stage objects: by (via, id).
    std::map<std::pair<int, uint32_t>, Vec3> stg_pos;
    std::map<std::pair<int, uint32_t>, int32_t> stg_index;
    std::map<int32_t, Vec3> stg_point, stg_unit;
    std::map<uint32_t, Vec3> stg_spot;
    // Enemies.
    int32_t enemy_team = 1;
    std::map<uint32_t, Vec3> zako_pt, boss_part_pt;
    Vec3 main_boss = {};
    // Calls made, by operation name.
    std::map<std::string, int> calls;
};

class FakeObjOwners {
public:
    FakeObjOwners();
    ~FakeObjOwners();
    FakeObjWorld world;
    struct Impl;

private:
    Impl* impl_;
};

