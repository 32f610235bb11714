// The one neighbour the objectives still reach through a link: the ground probe under a
// position ("over ground"), which tests replace; null (the running program): the collision
// world, a line from 0.5 above the position to 9999 below.
#pragma once

#include "base/mat.h"

struct ObjectiveLinks {
    // Whether field collision lies below a position (null: the collision world).
    bool (*over_ground)(const Vec3& pos) = nullptr;
};

void objective_set_links(const ObjectiveLinks& links);
const ObjectiveLinks& objective_links();
