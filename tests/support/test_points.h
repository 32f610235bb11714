// Control points for the tests of their neighbours: one stage (stage 0) of points where a
// test puts them, run by the real stage-information and control-point tasks. A point's
// owner is its initial team; a core belongs to its owner; a base to `base_team`. The cores
// take damage as dealt (factor 1, no cap).
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "objective/ctpt_data.h"  // the definition flags

struct TestPoint {
    Vec3 pos{0, 0, 0};
    int owner = -1;       // 0, 1, -1 none
    bool core = false;
    int base_team = -1;   // the team whose base this point is, -1 none
    uint32_t flags = 0;   // further definition flags (closed, home)
    int spots = 0;        // spawn spots for either team at the point (3 m apart along x)
    float facing = 0.0f;  // the spots' facing
    uint32_t spot_flags = 0;  // the spots' flags (1 team 0's only, 2 team 1's only)
    float radius = 10.0f; // the point's capture radius
};

// Replaces the objectives with these points, the stage's field-object placements and its
// recon facilities (built at once; opening the task system when none runs).
void test_points_open(const std::vector<TestPoint>& points, const std::vector<AetherPlacement>& aether = {},
                      const std::vector<FacilityRow>& facilities = {});
// Back to no objectives.
void test_points_close();
