// The enemy objects' models over the scene-object pool, and the ground line under a hopper's
// feet. A model is named by a non-negative number; -1 (or a number whose instance has gone)
// names nothing, and every call on it does nothing or answers none.
#pragma once
#include <cstdint>

#include "base/mat.h"

// Create at a matrix (-1 none), destroy, validity, place (hidden: the root and the collision
// off), the owner of its collision body (hits then name the object).
int32_t ene_obj_model_create(uint32_t object_id, const Mat4& at);
void ene_obj_model_destroy(int32_t model);
bool ene_obj_model_valid(int32_t model);
void ene_obj_model_place(int32_t model, const Mat4& m, bool hidden);
void ene_obj_model_owner(int32_t model, uint32_t owner);
// A named motion's length in seconds (0 none); play it; whether the one-shot motion ended.
float ene_obj_model_motion_length(int32_t model, const char* name);
void ene_obj_model_motion_play(int32_t model, const char* name);
bool ene_obj_model_motion_ended(int32_t model);
// The fade: mode 8 appearing, 11 vanishing, at a level 0..1; mode 0 clears it.
void ene_obj_model_fade(int32_t model, int mode, float level);
// Nodes: a world matrix by name (false none); a number by exact name or by prefix (0 none);
// a node's local position, read and written; the node matrices refreshed; a node's world
// matrix; a node's world position set (the node is marked changed).
bool ene_obj_model_node_matrix(int32_t model, const char* name, Mat4& out);
int ene_obj_model_node_find(int32_t model, const char* name, bool prefix);
bool ene_obj_model_node_local_pos(int32_t model, int node, Vec3& out);
void ene_obj_model_node_set_local_pos(int32_t model, int node, const Vec3& p);
void ene_obj_model_nodes_refresh(int32_t model);
bool ene_obj_model_node_world(int32_t model, int node, Mat4& out);
void ene_obj_model_node_set_world_pos(int32_t model, int node, const Vec3& p);
// The field collision's line test against the field layers: the hit point (false none).
bool ene_obj_ground_line(const Vec3& from, const Vec3& to, Vec3& hit);
// The scene-object handle behind a model number (0 none, gone or reused).
uint32_t ene_obj_model_handle(int32_t model);
