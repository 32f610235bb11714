/*
 * Turns a test's short point descriptions into control-point definitions, installs them as stage
 * data and opens the objective tasks on them. The order matters: old objectives go first, the data
 * is installed before the tasks open, and the core damage limits are lifted last, once the task's
 * work exists.
 */
#include "support/test_points.h"

#include <cstdint>

#include "base/task.h"
#include "objective/ctpt.h"
#include "objective/facility.h"
#include "objective/objective.h"
#include "objective/stage_info.h"
#include "stage/scene.h"

void test_points_open(const std::vector<TestPoint>& points, const std::vector<AetherPlacement>& aether,
                      const std::vector<FacilityRow>& facilities) {
    objective_reset();
    if (!task_head()) task_system_init();
    CtptStageData stage;
    stage.aether = aether;
    stage.facilities = facilities;
    for (const TestPoint& t : points) {
        ControlPointDef d;
        d.pos = t.pos;
        d.radius = t.radius;
        // An owner other than 0 or 1 adds no team flag, so -1 leaves the point neutral.
        d.flags = t.flags | (t.owner == 0 ? CPF_TEAM0 : t.owner == 1 ? CPF_TEAM1 : 0u);
        if (t.core) d.flags |= CPF_CORE | CPF_NOT_ORDINARY;
        for (int k = 0; k < t.spots; ++k) {
            SpawnSpot sp;
            sp.pos = {t.pos.x + float(k) * 3.0f, t.pos.y, t.pos.z};
            sp.facing = t.facing;
            sp.flags = t.spot_flags;
            d.spots.push_back(sp);
        }
        if (t.base_team == 0 || t.base_team == 1) d.flags |= CPF_BASE | (t.base_team == 0 ? CPF_BASE_TEAM0 : CPF_BASE_TEAM1);
        stage.points.push_back(d);
    }
    // The task reads the stage that runs; every other stage has none.
    const int at = scn_current_stage();
    // The vector ends at the running stage: with stage 2 it has three entries and the last takes
    // the points. An index out of range gives one entry, stage 0.
    std::vector<CtptStageData> stages(size_t(at >= 0 && at < CTPT_STAGE_COUNT ? at + 1 : 1));
    stages.back() = stage;
    ctpt_data_install(stages);
    stage_info_task_open();
    ctpt_task_open();
    if (StageInfoTaskWork* w = stage_info_work(); w && !facilities.empty()) {
        w->facilities_built = 1;
        facility_build_all(*w);
    }
    // A core takes what it is dealt (no factor, no cap), so a test reads the amount passed.
    if (ControlPointTaskWork* w = ctpt_work()) {
        w->params.damage_factor = 1.0f;
        w->params.damage_cap = INT32_MAX;
    }
}

void test_points_close() { objective_reset(); }
