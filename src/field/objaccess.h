// Object accessors: the questions about the object an ObjHandle names (team, aim
// point, part matrix, position, pose, turn rate, life, stage object), each answered
// by the subsystem owning the handle's kind, asked plainly: the players, the field
// equipment, the stage objects, the enemies and the stage objectives. The battle's
// subsystems ask here; the engine's scene objects ask for a part matrix through the core
// (`game_object_part_matrix`, core/gameflow.h). A missing object gives false / -1.
#pragma once
#include <cstdint>

#include "base/objhandle.h"

// Object accessors: ask the owning module; a missing object gives false / -1.
int32_t obj_handle_team(const ObjHandle& h);
bool obj_handle_is_enemy_of(const ObjHandle& h, int32_t player_id);
bool obj_handle_aim_point(const ObjHandle& h, int selector, Vec3* out);
bool obj_handle_part_matrix(const ObjHandle& h, int part, Mat4* out);
bool obj_handle_position(const ObjHandle& h, Vec3* out);
bool obj_handle_pose(const ObjHandle& h, Vec3* pos, Vec3* rot);
bool obj_handle_turn_rate(const ObjHandle& h, Vec3* out);
bool obj_handle_is_alive(const ObjHandle& h);
int32_t* obj_handle_stage_object(const ObjHandle& h, int32_t* out);

