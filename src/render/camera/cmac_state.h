// The camera-control task's ("CMAC", cmac/cmac.h) work block and what the battle's
// subsystems read of it or ask of it: the followed robot's per-frame view values, the task's
// state, its zoom, a camera shake. They call nothing above the engine, so the weapons' sounds,
// the effects and the HUD map reach them without reaching the task's behaviours, which call
// the players, the weapons and the machines. Main thread only.
#pragma once
#include <cstdint>

#include "base/heap.h"

// The task's tag (its uid).
inline constexpr uint32_t kCmacTaskTag = make_tag('C', 'M', 'A', 'C');

// Per-frame values of the followed robot that its movement controller, arms and sight own.
// The gatherer starts from these defaults and the player services' answers.
struct CmacLagParams {
    float rate_h, rate_v, dead_zone;
    int32_t id, extra;
};
struct CmacRobotView {
    bool has_controller = false;
    float base[3] = {};           // the controller's position of the robot
    uint32_t camera_bits = 0;     // the controller's lag-filter control bits
    CmacLagParams lag{1.f, 1.f, 0.f, 0, 0};
    int variant = 0;              // camera variant 0..2
    int held_arms = -1;           // the arms id the robot holds, -1 none
    int arms_in_use = -1;         // the weapon the controller reports in use
    int current_arms = -1;        // the weapon the controller holds now
    float scope_zoom = 0.f;       // the scope's zoom while the sight is in a scope mode
    bool movable_sight = false;
    float sight_offset[2] = {};   // the sight's offset from the screen centre (pixels)
    float wide_view_ticks = 24.f; // length of the wide-view ramp
    float head_height = 1e30f;    // how far a locked target may raise the view
    bool fixed_eye_request = false;
    int down_kind = -1;           // how the robot went down, -1 when not down
    float scope_height = 1e30f;   // the height value kept in the player's record
    float weapon_height = 1e30f;  // the held weapon's height
    int turret_index = 0;
    int seat = 0;                 // this cabinet's seat in its machine
};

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

struct CmacSortieView {
    int32_t point, marker;
    float target[3];
    float angles[3];
    float distance;
    float shift[3];          // the collision shift being smoothed
    float previous[3];
    float fov;
    uint8_t drag, release;   // written by the sortie screen
    float drag_amount;
    float speed;             // the inertia speed
};

struct CmacVehicleView {
    int32_t first;           // 1 after a reset
    int32_t preset;          // -1 after a reset
    float point[3];
    float angles[3];
    float distance;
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
    CmacSortieView sortie;
    CmacVehicleView vehicle;
    float turret_eye[3], turret_angles[3];
    int32_t machine;
    int32_t cameras[24];
    int32_t wide_view;
    int32_t down_kind;       // the down kind seen last frame, -1 when not down
    float down_eye[3];       // the eye when the killer view started
    int32_t pull_back_ticks;
    float pull_back_start[3];
};
static_assert(sizeof(CmacWork) <= 600, "the camera task's work block is 600 bytes");

CmacWork* cmac_work();  // null while the task is not running
bool cmac_in_turret_view();
float cmac_zoom_factor();  // the zoom while the task follows its robot (state 0), else 0

// A camera shake of a kind at a priority by a vector for a number of frames; false when none
// was started (no task, another state than following, or a running shake of a priority not
// below it).
bool camera_shake_request(int kind, int priority, const float v[3], int duration);
void camera_shake_reset(CameraShake* s, int duration);
