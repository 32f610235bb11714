// The battle watch view: an observer camera for a cabinet that watches a running battle.
// Three modes: follow one player through the game's own camera (0), a free camera over
// the field steered by touch (1), and an automatic director cutting every 7 seconds
// between five kinds of shot (2). A row of touch buttons switches the modes, the debug
// camera, the HUD lock and a log-request panel. Other code finds the task by its tag.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct TaskInfo;
struct TouchRegion;
struct TouchShape;

constexpr int WATCH_BUTTONS = 19;
constexpr int WATCH_PLAYERS = 24;

struct WatchButton {
    float x, y, width, height;
    float radius;  // always 0: rectangles
    TouchRegion* region;
    char label[4];
    uint8_t enabled;
    uint32_t flags;  // 0x2 selected (filters), 0x4 panel open ("LOG")
};

struct WatchViewWork {
    WatchButton buttons[WATCH_BUTTONS];
    TouchShape* shapes[WATCH_BUTTONS];
    uint8_t regions_created;
    uint8_t hud_lock;
    int32_t mode, prev_mode, pending_mode;
    int32_t flying;
    int32_t cut_kind, prev_cut_kind;
    float cut_timer;  // frames left in the cut
    int32_t director;
    float eye[3], rot[3];
    float start_eye[3], end_eye[3], start_rot[3], end_rot[3];
    int32_t cut_length;  // seconds
    int32_t criterion, easing;
    float path_progress;
    float weights[5];
    float random_progress;
    int32_t selected;
    float markers[WATCH_PLAYERS][2];
    float fly_duration, fly_remaining;  // frames
    float anchor[3];                    // touch x, y and view depth where the drag began
    float anchor_eye[3];
    float pan_velocity[3];
    float inertia;  // frames
    uint8_t panning, knob_drag;
    int32_t knob_x, knob_y, knob_offset;
    float panel_offset;  // 0..80
    int32_t forced;      // -1 none
};

// One frame of the touch panel as the view reads it.
struct WatchTouch {
    bool began, touching, released, double_tap;
    float x, y;
};


// A stage's camera path entry: start and end eye and rotation; marker -1 in the first
// entry: no paths.
struct WatchStageCamera {
    float start_eye[3], start_rot[3], end_eye[3], end_rot[3];
    int32_t marker;
};
constexpr int WATCH_STAGES = 237;
// The entries of a stage (clamped to 0..236); count 0 when it has no paths.
const WatchStageCamera* watch_stage_cameras(int stage, int* count);

TaskInfo* watch_view_open();
bool watch_view_set_player(int player);
// The open view's work (null when none): the battle HUD reads its mode and HUD lock.
const WatchViewWork* watch_view_find();
// The view follows a free camera: the debug camera is on, or the open view flies its own
// (camera mode 1); the battle map then follows the camera rather than the own robot.
bool watch_view_follows_free_camera();
// The open view flies its own camera (mode 1), whatever the debug camera does.
bool watch_view_free_camera();

void watch_view_init(void* work);
void watch_view_update(void* work);
void watch_view_exit(void* work);
void watch_view_draw(void* work);
void watch_view_reset(WatchViewWork* w);
void watch_view_step(WatchViewWork* w);
void watch_view_follow_step(WatchViewWork* w);
void watch_view_free_step(WatchViewWork* w);
void watch_view_touch(WatchViewWork* w, const WatchTouch& t);
void watch_view_fly_step(WatchViewWork* w);
void watch_view_core_overview(WatchViewWork* w);
void watch_view_auto_step(WatchViewWork* w);
void watch_view_cut_weights(WatchViewWork* w);
int watch_change_index(const float weights[5], float r);
void watch_view_start_cut(WatchViewWork* w);
void watch_view_cut_frame(WatchViewWork* w);
void watch_view_busiest_point(WatchViewWork* w);
int watch_view_count_visible(const float eye[3], const float rot[3], bool line_of_sight);
void watch_view_buttons_update(WatchViewWork* w);
void watch_view_buttons_draw(WatchViewWork* w);
void watch_view_draw_scale();
// Whether a player is one the view shows (entered, present, local or remote-entered).
bool watch_player_shown(int player);
// The camera height of a knob position (128..384 → 25..1000).
float watch_knob_height(int knob_y);
