// What the objectives (control points, cores, the stage-information table, plants) still
// call through links: the stage objects' matrices and the spawn spots' and ground probes.
// Every entry may be null: nothing happens and the neutral answer is taken; the probe entries
// then reach the collision world. Scoring, the battle situation's core gauges, the capture
// notices, the crystals' Aether drop and the main boss's position are plain calls; the
// sounds go through the objectives' imports.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

struct ObjectiveLinks {
    // The matrix of a stage object named by its id (false: none).
    bool (*object_matrix)(int32_t object, Mat4& out) = nullptr;
    // Whether the column of `height` above a spawn spot is free (null: the collision world).
    bool (*spot_clear)(const Vec3& pos, float height) = nullptr;
    // Whether field collision lies below a position (null: the collision world).
    bool (*over_ground)(const Vec3& pos) = nullptr;
};

void objective_set_links(const ObjectiveLinks& links);
const ObjectiveLinks& objective_links();
