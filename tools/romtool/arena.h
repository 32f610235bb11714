// The demo arena, generated: its layout (ground, perimeter walls, buildings, cover, the two
// bases and the control points' pads), the meshes and procedural textures of its objects,
// the stage-set placements and the field collision of what is drawn. The object, stage and
// collision writers take their part from here, so what robots stand on and bump into is
// what the camera shows.
#pragma once
#include <string>
#include <vector>

#include "model/objfile_write.h"
#include "model/fldcol_write.h"
#include "stage/scene_stage_write.h"

// One solid block of the arena: its object, centre of its footprint on the ground and half
// extents (the block stands on y = 0).
struct ArenaBlock {
    std::string object;
    float x, z;
    float hx, hy, hz;
};

// Metres: the walled ground is [-kArenaHalf, kArenaHalf] square about the origin.
constexpr float kArenaHalf = 120.0f;

// The blocks robots collide with (walls, buildings, cover, the bases' walls and towers).
const std::vector<ArenaBlock>& arena_blocks();
// The arena's objects; their materials name textures first_texture.. of their set, which
// `textures` receives in that order.
void arena_objects(int first_texture, std::vector<ObjWriteObject>& objects, std::vector<TexsetTexture>& textures);
// Every placement of the arena's objects in its stage set.
std::vector<ScnsWriteObject> arena_placements();
// The collision part of the arena's blocks (the ground comes from the slot's text).
FldWriteMesh arena_collision();
