// The camera-control task "CMAC": follows one player robot with the game camera, picks a
// camera behaviour from the player's situation (states 0..8), and offers the shake and
// lag-filter effects every behaviour shares (its work block and the answers others read of it
// are render/camera/cmac_state.h). Main thread only.
#pragma once
#include <cstdint>

#include "render/camera/cmac_state.h"

struct TaskInfo;

// Besides the player services (the followed player's state, flags, position, aim and down
// record) the camera reads the robot's controller, the machines, the turret items, the
// sortie screen, the control points and the stage's view presets through the renderer's
// imports (render_imports.h).

// How the shared dynamic-collision query is set for one camera test.
struct CameraQueryFilter {
    int ignore_count;
    uint32_t ignore[4];
    uint32_t exclusion_mask;
    uint32_t include_categories, exclude_categories;
    uint32_t kind;
    int mode;
};

// The camera tests its lines and sweeps against the stage's static collision (fldcol);
// the owner's hit-mask bits come from the object handles.
// Prepares the shared query for one camera test and returns the settings it made.
const CameraQueryFilter& camera_collision_filter(uint32_t categories, uint32_t owner);

// Opens the task (the battle's task set and the customise screens that show the robot);
// the record, or null when no task record is free.
TaskInfo* cmac_task_open();
TaskInfo* camera_task_create();  // the same, under the name the customise drive uses
void cmac_init(CmacWork* w);
void cmac_update(CmacWork* w);
void cmac_exit(CmacWork* w);
void cmac_params_reset(CmacWork* w);

// One frame of the shake: multiplier m (1 + the robot's value), the frame step and whole
// ticks of the game clock, the camera angles and orbit distance.
void camera_shake_step(CmacWork* w, float m, float step, int ticks, float pos_offset[3], float angle_offset[3]);
void camera_shake_update(CmacWork* w, float pos_offset[3], float angle_offset[3]);

// Control bits: 1 forces lag mode, 2 resets.
void cmac_lag_filter(CmacWork* w, float p[3], uint32_t control, const CmacLagParams& q, float step, int ticks);
void cmac_angle_approach(float out[3], const float current[3], const float target[3], float f);

// The camera pulled clear of the stage: the shift of the target point (zero without a hit).
// The sight ray leaves the eye at the given pitch and yaw from the view axis (null: the axis).
void camera_collide(float out[3], const float target[3], const float robot[3], const float angles[3], float d,
                    uint32_t owner, float radius, const float* sight = nullptr);
// The aiming positions: side, height and forward offset and orbit distance for a camera
// variant (0..2) and the held weapon as the arms table describes it.
struct CameraOffsetRow {
    float side, height, forward, distance;
};
struct CameraArmsInfo {
    int32_t id;      // arms id 0..1010 (others read as 0)
    int32_t word5;   // the arms record's word 5
    uint32_t flags;  // the arms record's flag word
    int32_t group;
};
const CameraOffsetRow& camera_offset_row(int variant, const CameraArmsInfo& arms, bool by_weapon);

const CameraOffsetRow& camera_offset_table_row(int table, int variant);
CameraArmsInfo camera_arms_info(int arms_id);  // from the arms table

// The followed robot's values this frame (defaults, player services, then the link).
void cmac_robot_view(int id, CmacRobotView* out);

// State 0 once: the orbit behind the followed robot (override angles or null).
void cmac_follow_camera(CmacWork* w, const float* override_angles);
// The zoom progress of the aiming view 0..1 (1 while no zoom change runs).
extern float cmac_zoom_progress;
// The field of view that a zoom factor gives from a base field of view.
float cmac_zoom_fov(float base_fov, float zoom);
// The wide-view ramp's factor at a tick of a ramp of the given length.
float cmac_wide_view_factor(int counter, float length);
// State 4.
void cmac_overhead_camera(CmacWork* w);
void cmac_overhead_follow(CmacWork* w);
void cmac_pull_back_camera(CmacWork* w);
// Whether the player may raise the scope (see the follow camera's aiming view).
bool cmac_scope_clear(int player);

// The other states.
void cmac_down_camera(CmacWork* w);
void cmac_down_look_at_killer(CmacWork* w);
void cmac_down_killer_view(CmacWork* w);
void cmac_down_fixed_eye(CmacWork* w);
void cmac_machine_seat_camera(CmacWork* w);
void cmac_vehicle_camera(CmacWork* w);
void cmac_vehicle_reset(CmacWork* w);
void cmac_sortie_reset(CmacWork* w);
void cmac_sortie_target(CmacWork* w);
void cmac_sortie_camera(CmacWork* w);
void cmac_fixed_overview(CmacWork* w);
void cmac_attached_camera(CmacWork* w);
void cmac_turret_camera(CmacWork* w);

struct CmacSeatPreset {
    uint8_t collision, smoothing;
    float distance_rate, position_rate, rotation_rate;
    float roll_limit;
    float eye[3];
    float further;
    float tilt[3];
};
// The preset of a machine type (0..10) for a seat number; null for an unknown type.
const CmacSeatPreset* cmac_seat_preset(int type, int seat, int* index);
