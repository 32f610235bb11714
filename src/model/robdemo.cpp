// Demo robot view: the demo parts on skeleton 1, walking along x in front of camera 0.
#include "model/robdemo.h"

#include <cmath>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "render/objset.h"
#include "model/robdata.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "model/motdata_write.h"
#include "render/camera/camera.h"

namespace {

struct Demo {
    RobModel* model = nullptr;
    int set = -1, props_set = -1;
    uint32_t gun = 0;
    int frame = 0;
    bool announced = false;
};
Demo g_demo;

// Camera above and in front of the origin, looking down at the robot so its lit top faces show.
// The framing was chosen for a robot 1 m tall; it grows with the demo robot.
constexpr float kFrame = kDemoRobotHeight;
constexpr float kEye[3] = {0.0f, 5.0f * kFrame, 4.0f * kFrame}, kTarget[3] = {0.0f, 0.5f * kFrame, 0.0f};

void demo_init(void*) {
    g_demo = Demo{};
    g_demo.set = objset_find_set("robot_demo");
    if (g_demo.set >= 0) objset_load(g_demo.set);
    RobModel* m = rob_model_create();
    if (!m) {
        log_print(1, "robot demo: no free model\n");
        return;
    }
    rob_model_set_kind(m, 2);
    static const char* const kParts[4] = {"X_RBA_HEAD_DEMO_A", "X_RBA_BODY_DEMO_A", "X_RBA_ARMS_DEMO_A",
                                          "X_RBA_LEGS_DEMO_A"};
    for (int slot = 0; slot < 4; ++slot) rob_model_set_part(slot, m, uint32_t(rob_part_id_from_name(kParts[slot])));
    rob_model_set_hand(0, m, 0);
    rob_model_set_hand(1, m, 0);
    m->flags |= RM_OWNER_ANGLES | RM_LOCK_X | RM_LOCK_Z | RM_NEVER_CULLED;
    m->flags &= ~RM_FADE;
    rob_model_set_pose(m, 1);  // walking
    // The demo gun in the right hand (its box comes from the "props_demo" set).
    oso_task_create(0);  // the scene-object pool that part actions' pieces live in
    g_demo.props_set = objset_find_set("props_demo");
    if (g_demo.props_set >= 0) objset_load(g_demo.props_set);
    g_demo.model = m;
}

void demo_update(void*) {
    RobModel* m = g_demo.model;
    if (!m) return;
    // The gun is taken once the scene-object pool (its pieces' instances) is up.
    if (!g_demo.gun && oso_pool_ready()) {
        g_demo.gun = rob_model_push_part(m, rob_props_index("PROPS_WP_SMG001B"), -1);
        rob_act_update_motion(g_demo.gun, true, 0);
        log_print(1, "robot demo: gun %s\n", rob_act_get_instance(g_demo.gun) ? "held" : "missing");
        // The starting set's other weapons, stowed on their mounts.
        for (const char* name : {"PROPS_WP_SWD001A", "PROPS_WP_GPM001A", "PROPS_WP_HGR001A"}) {
            const uint32_t part = rob_model_push_part(m, rob_props_index(name), -1);
            rob_act_update_motion(part, false, 0);
            rob_act_setup(part, false, 0);
        }
    }
    // Walk 1.5 robot heights to each side of the origin, turning at the ends; stand still for the
    // first two seconds so a picture of the standing pose can be taken.
    ++g_demo.frame;
    const float t = g_demo.frame < 120 ? 0.0f : float(g_demo.frame - 120) / 60.0f;
    m->position.x = 1.5f * kFrame * std::sin(t * 0.5f);
    m->angles.y = std::cos(t * 0.5f) >= 0 ? -1.5707963f : 1.5707963f;  // facing the way it walks (yaw 0 faces -z)
    // Stand on the ground the probe found under the centre (the demo ground is y = 0 without one).
    m->position.y = m->ground.hit_id[0] ? m->ground.point[0].y : 0.0f;
    m->position_out.y = m->position.y;
    camera_select(0);
    camera_set_eye_target(kEye, kTarget, 0.0f);
    if (!g_demo.announced && g_demo.frame > 30 && !rob_model_is_loading(m)) {
        g_demo.announced = true;
        log_print(1, "robot demo: shown\n");
    }
}

void demo_exit(void*) {
    rob_model_destroy(g_demo.model);
    if (g_demo.set >= 0) objset_free(g_demo.set);
    if (g_demo.props_set >= 0) objset_free(g_demo.props_set);
    g_demo = Demo{};
}

}  // namespace

void rob_demo_open() {
    TaskInfo* t = open_task_with(0, TASK_TID_TAGGED, int32_t(make_tag("RDMO")), 8,
                                 {demo_init, demo_update, demo_exit, nullptr});
    if (!t) return;
    task_init_now(t);
}
