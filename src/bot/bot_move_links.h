// What the moving bots ask of their neighbours, served by the modules that hold it: what lies
// under and over a navigation cell (barrier field objects and the stage unit a cell rides on),
// whether a barrier still stands, the lifts and their stop pairs, from the dynamic collision
// world and the stage objects; and the ace tackle's target handed to the robot's movement
// controller.
#pragma once
#include <cstdint>

// The field-object type (bits 12..19 of a field object's key) the probes look for: under a
// cell, and over it.
constexpr int BOT_BARRIER_UNDER_TYPE = 2;
constexpr int BOT_BARRIER_OVER_TYPE = 3;

// The two rays of one cell: one straight down from 0.5 below the cell's centre (a field
// object of type 2 gives keys[0], a stage unit its index in `unit`), one straight down from
// 2.5 above it (a field object of type 3 gives keys[1]). Keys are 0xFFFFFFFF and the unit
// -1 when nothing of the kind is met; false without a collision world.
bool bot_stage_cell_probe(const float centre[3], uint32_t keys[2], int* unit);
// Whether the field object behind a barrier key still stands: its stage object has life
// left (or has not come into play yet), or, without one, its field-object record is not
// destroyed; a key nothing answers for is gone.
bool bot_stage_object_alive(uint32_t key);

// The lifts are the stage's moving floors (stage objects of kind 5), named by their owner
// key, at their placed position; the lift stop pairs are the two ends of each line object
// of the stage-object point set.
int bot_stage_lift_count();
bool bot_stage_lift(int index, float pos[3], int* id);
bool bot_stage_lift_stop_pair(int index, float a[3], float b[3]);

// The ace tackle: the movement controller's special-movement target becomes the target's
// handle and its begin flags the option (2 lets the glide attack scale its turn rates).
// Nothing for a player without a controller.
void bot_tackle_target(int player, int32_t target, int option);
