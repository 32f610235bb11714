// Shared between the scene-object files, instances, motion and drawing.
#pragma once
#include <cstdint>

#include "model/scnobj.h"

// Stage id -> the stage's own scene-object file number (0 = none); data of the stages.
int32_t* oso_stage_files();

// The pools behind the instances (null before the task's start).
OsoNode* oso_node_pool();
OsoMaterialState* oso_material_pool();
float oso_pool_default_cull();
float oso_frame_step();

// Collision shapes of the nodes of one tree (first .. end - 1 of the instance's run).
void oso_register_shapes(OsoInstance* inst, int first, int end);
void oso_unregister_shapes(OsoInstance* inst, int first, int end);
// Detaches every node's bound effect (instance freed).
void oso_detach_effects(OsoInstance* inst);
// Z-Y-X Euler angles of a matrix's rotation (its axis columns normalised first).
Vec3 oso_euler_zyx(const Mat4& m);
// Takes the root's angles left pending by its last placement from a world matrix.
void oso_settle_root(OsoInstance* inst);
// Places the nodes below the root that the last evaluation left unplaced, as it would have.
void oso_settle_worlds(OsoInstance* inst);
// Node n to change its local values or flags: a node below the root keeps what its pending
// placement needs rather than settling it when it can.
OsoNode* oso_node_for_write(OsoInstance* inst, int n);
// Node n without settling the root's angles: for its flags, world and position (the worlds
// of the nodes below the root settled when n is one of them).
OsoNode* oso_node_raw(OsoInstance* inst, int n);
// Whether node i belongs to the root or the current entry's tree.
bool oso_in_current_tree(const OsoInstance* inst, int i);
