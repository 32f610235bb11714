// The debug camera (task 83): takes over a camera slot and flies it with the system pad,
// the mouse and the keyboard while the game runs. Three control schemes: free flight,
// orbit around an interest point, and mouse navigation in the manner of 3D editors.
#pragma once
#include <cstdint>

struct PadState;
struct KeyboardRecord;

enum : uint32_t {
    DBGCAM_STARTED = 0x1,
    DBGCAM_ON = 0x2,
    DBGCAM_INFO = 0x4,
    DBGCAM_DRIVEN = 0x8,  // set every frame while ON
    DBGCAM_FRUSTUM = 0x10,
    DBGCAM_SKIP_SYNC = 0x20,
    DBGCAM_MOUSE_MODS = 0x40,
    DBGCAM_MARKER = 0x80,
    DBGCAM_MOVED = 0x100,
    DBGCAM_HELP = 0x200,
    DBGCAM_FIXED = 0x400,
};
enum { DBGCAM_DEF = 0, DBGCAM_INT = 1, DBGCAM_MAYA = 2 };

struct DebugCameraWork {
    uint32_t flags = 0;
    int32_t slot = 2;  // 41: the camera system's current camera
    int32_t scheme = DBGCAM_DEF;
    int32_t info_layout = 0;  // 0 full, other short
    int32_t display_cycle = 0;
    float pos[3] = {};
    float rot[3] = {};  // pitch, yaw, roll (radians)
    float interest[3] = {};
    float distance = 20.f;
    float fov = 0.f;  // vertical, radians
    float near_clip = 0.f, far_clip = 0.f;
    float speed = 1.f;
    int32_t speed_index = 0;
    int32_t preset_counter = 0;
};

// Task control.
bool dbg_camera_open(int count);  // > 0 opens (true), <= 0 closes (false)
bool dbg_camera_is_open();
void dbg_camera_set_scheme(int n);  // negative: the next scheme
bool dbg_camera_is_active();        // open and ON
DebugCameraWork* dbg_camera_work();  // null while closed

// The pieces the task runs, for tests: the attached slot's values into the work, one
// frame's controls (buttons of the system pad, sticks of the pad it stands for, the
// keyboard and mouse record), and the stick dead zone.
void dbg_camera_capture(DebugCameraWork& w);
void dbg_camera_step(DebugCameraWork& w, const PadState& buttons, const PadState& sticks, const KeyboardRecord& kb);
float dbg_camera_dead_zone(float v);
extern const float dbg_camera_speeds[8];
