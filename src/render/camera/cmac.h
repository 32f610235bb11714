// The camera-control task "CMAC": follows one player robot with the game camera, picks a
// camera behaviour from the player's situation (states 0..8), and offers the shake and
// lag-filter effects every behaviour shares. Main thread only.
#pragma once
#include <cstdint>

// What the camera needs besides the player services (the followed player's state, flags,
// position, aim and down record come from player_services()). Installed at start-up; a null
// entry answers "none" (no machine, no sortie screen, no attached object, multiplier 1).
struct CmacTargetLinks {
    int (*own_machine)() = nullptr;                            // -1 for none
    int (*machine_class)(int machine) = nullptr;
    bool (*sortie_screen_open)() = nullptr;
    bool (*shake_assembly_value)(int id, float* value) = nullptr;
    bool (*attached_object)(int id) = nullptr;  // an attached object whose first byte is set
};
void cmac_set_target_links(const CmacTargetLinks& links);

// The stage's collision as the camera tests it. Null entries report no hit.
struct CameraCollisionLinks {
    bool (*segment)(const float from[3], const float to[3], uint32_t categories, float hit[3]) = nullptr;
    bool (*sweep)(const float from[3], const float to[3], float radius, float hit[3]) = nullptr;
    bool (*height_above)(const float p[3], float* height, uint32_t* attributes) = nullptr;
    bool (*height_below)(const float p[3], float* height) = nullptr;
};
void camera_set_collision_links(const CameraCollisionLinks& links);

struct CameraShake {
    int32_t elapsed;
    float direction[3];
    float amplitude;
    int32_t total;
    int32_t duration;
    int32_t priority;
};

struct CmacLagState {
    float previous_gap;
    float pos[3];
    float rate_h, rate_v;
    float dead_zone;
    int32_t param_id;
    int32_t extra;
};

struct CmacLagParams {
    float rate_h, rate_v, dead_zone;
    int32_t id, extra;
};

struct CmacWork {
    uint32_t flags;  // bit 0: the state changed this frame
    int32_t state, requested, previous;
    int32_t followed;
    int32_t kill_record[10];
    int32_t killer;
    uint32_t camera_flags;  // 0 has run, 1 lag mode, 2 turning, 3 snap offsets, 4 shake, 5-6 down, 7 fixed eye
    int32_t aiming;
    float angles[3];
    float tilt[3];
    float fov, base_fov;
    float zoom, zoom_start[2];
    float distance;
    float offsets[3];
    float collision[3];
    CameraShake shake;
    CmacLagState lag;
    float sight[2], saved_sight[2];
    float lens_shift[2];
    float fixed_eye[3];
    int32_t machine;
    int32_t cameras[24];
    int32_t wide_view;
    int32_t vehicle_first, vehicle_preset;
};

void cmac_task_open();
CmacWork* cmac_work();  // null while the task is not running
void cmac_init(CmacWork* w);
void cmac_update(CmacWork* w);
void cmac_exit(CmacWork* w);
void cmac_params_reset(CmacWork* w);
bool cmac_in_turret_view();
float cmac_zoom_factor();

bool camera_shake_request(int kind, int priority, const float v[3], int duration);
void camera_shake_reset(CameraShake* s, int duration);
// One frame of the shake: multiplier m (1 + the robot's value), the frame step and whole
// ticks of the game clock, the camera angles and orbit distance.
void camera_shake_step(CmacWork* w, float m, float step, int ticks, float pos_offset[3], float angle_offset[3]);
void camera_shake_update(CmacWork* w, float pos_offset[3], float angle_offset[3]);

// Control bits: 1 forces lag mode, 2 resets.
void cmac_lag_filter(CmacWork* w, float p[3], uint32_t control, const CmacLagParams& q, float step, int ticks);
void cmac_angle_approach(float out[3], const float current[3], const float target[3], float f);

// The camera pulled clear of the stage: the shift of the target point (zero without a hit).
void camera_collide(float out[3], const float target[3], const float robot[3], const float angles[3], float d,
                    float radius);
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

// State 0 once: the orbit behind the followed robot (override angles or null).
void cmac_follow_camera(CmacWork* w, const float* override_angles);
