// Repair pods at control points: machines of class 0 placed by the point definitions,
// owned by whichever team owns their point. The control-point task keeps their models,
// bodies and damage effects in place and shows their state; the machine task keeps their
// life and networking. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "field/machine.h"

struct PodDef;
struct ControlPointTaskWork;

enum : uint32_t { POD_REVIVED = 0x1, POD_DESTROYED = 0x2, POD_OPEN = 0x4, POD_REQ_PREV = 0x8, POD_REQ = 0x10 };

struct PointPod {
    int32_t pod_index = 0;
    const PodDef* pod_def = nullptr;
    int32_t pod_team = -1;
    int32_t pod_point = -1;
    int32_t pod_object = -1;  // id of the stage object it rides on, -1 none
    uint32_t pod_flags = POD_OPEN;
    Vec3 pod_pos{0, 0, 0}, pod_rot{0, 0, 0};
    int32_t pod_machine = -1;
    MachineRef pod_handle = machine_ref_none();
    float pod_life_ratio = 100.0f;
    int32_t pod_state = 0;  // 0 idle, 1 told by the machine task, 2 tracking life changes
    uint32_t pod_model = 0;
    uint32_t pod_effect = 0;  // the damage effect's id (0 none)
    uint8_t pod_effect_on = 1;  // the effect shows the pod as standing (off while destroyed)
};

constexpr uint32_t POD_OBJ_MODEL = 0x600200;

void ctpt_pods_build(ControlPointTaskWork& w);
void ctpt_pods_update(ControlPointTaskWork& w);
void ctpt_pods_free(ControlPointTaskWork& w);
void ctpt_pods_create_machines(ControlPointTaskWork& w, bool announce);
bool ctpt_pods_master_announce(ControlPointTaskWork& w);
bool ctpt_pod_on_machine_update(uint32_t key);
bool ctpt_pod_request_open(uint32_t key);
int ctpt_pod_point(uint32_t key);
bool ctpt_pod_target_point(Vec3& out, uint32_t key, int row);
bool ctpt_pod_matrix(Mat4& out, uint32_t key, int node);
// The pods of point n change hands with it.
void ctpt_pods_set_team(int n, int team);
