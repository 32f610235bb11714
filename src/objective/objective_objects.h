// The stage objectives' objects as the object accessors (field/objaccess.h) ask for them:
// control points and their repair pods, vehicles, the recon facilities of the
// stage-information table and the plant registry's field objects. Every answer fails
// (false, -1) without its task or for an object that is not there. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

// A field object of the plant registry, as the object accessors read it.
struct AetherRecord {
    int32_t class_word;  // 6: enemy boss part, 7: field object, else stage object
    int32_t kind;        // bits 12..19 of its type word
    Vec3 position;
    Vec3 rotation;       // Euler triple, applied Z-Y-X
    float life, max_life;
    int32_t team;
};

int32_t ctpt_get_point_info(int32_t index);  // the point's team, -1 none
bool ctpt_get_point(int32_t index, Vec3* out);
bool ctpt_team_core_position(int32_t team, Vec3* out);
// A repair pod by its machine handle: a reference point by selector 0..5, a part matrix.
bool ctpt_machine_point(uint32_t handle, int selector, Vec3* out);
bool ctpt_machine_part_matrix(uint32_t handle, int part, Mat4* out);
bool ctpt_part_matrix(int32_t index, int part, Mat4* out);
bool ctpt_position(int32_t index, Vec3* out);
bool ctpt_pose(int32_t index, Vec3* pos, Vec3* rot);
// The stage object a point rides on: its turn rate, whether it shows, its key (-1 none).
bool ctpt_turn_rate(int32_t index, Vec3* out);
bool ctpt_is_active(int32_t index);
int32_t ctpt_stage_object(int32_t index);
bool vehicle_point(uint32_t key, int selector, Vec3* out);
bool vehicle_part_matrix(uint32_t key, int part, Mat4* out);
// Recon facilities by index (the key of a 0x1800000 handle).
int32_t stage_info_valid_index(uint32_t key);
bool stage_info_stage_object(int32_t index, int32_t* stgobj);
int32_t stage_info_team(int32_t index);
bool stage_info_point(int32_t index, Vec3* out);
bool stage_info_part_matrix(int32_t index, int part, Mat4* out);
bool stage_info_pose(int32_t index, Vec3* pos, Vec3* rot);
// The plant registry's record of a kind-3 key; a crystal's part matrix; the point of a
// sprinkler or gate by its composite handle.
bool aether_find(uint32_t key, AetherRecord* out);
bool aether_part_matrix(uint32_t key, int part, Mat4* out);
bool aether_handle_point(uint32_t handle, Vec3* out);
