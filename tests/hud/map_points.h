// Control points for the map's tests: the real stage-information and control-point tasks
// over test points (support/test_points.h). An owner is set as the stage-information
// entry's own set-up does it; one update of the tasks then counts the plants.
#pragma once
#include <vector>

#include "base/task.h"
#include "objective/stage_info.h"
#include "support/test_points.h"

// Point i's owner (-1 neutral), then one update of the running tasks.
inline void set_point_owners(const std::vector<int>& owners) {
    for (int i = 0; i < int(owners.size()); ++i) stage_info_init_entry(owners[size_t(i)], &i);
    run_tasks();
}
