// The tutorial task "TUTO" (game mode TUTORIAL): the selection screen (basic controls, game
// rules or skip, each tutorial priced in game points), the play phase that runs the chosen
// script, and the questions and action reports other subsystems send it. Main thread only.
#pragma once
#include <cstdint>

#include "attract/tutorial_goal.h"
#include "attract/tutorial_help.h"

struct TaskInfo;
struct AetObj;
struct ColBody;
struct TouchRegion;
struct MsgWindow;

constexpr int TUTORIAL_TASK_ID = 80;
constexpr int TUTORIAL_PRIORITY = 6;

// Event bits of TutorialWork::events.
enum : uint32_t {
    TUT_EV_DASH = 0x1, TUT_EV_REPAIRED = 0x4, TUT_EV_SHOT = 0x8, TUT_EV_RELOAD = 0x10,
    TUT_EV_DAMAGED = 0x20, TUT_EV_DESTROYED = 0x40, TUT_EV_CLOSE_LOCK = 0x80,
    TUT_EV_WEAPON_CHANGED = 0x100, TUT_EV_PLANT = 0x800, TUT_EV_COMM71 = 0x1000,
    TUT_EV_COMM24 = 0x2000, TUT_EV_SPOTTED = 0x4000, TUT_EV_CPU_DESTROYED = 0x8000,
};

struct TutorialWork {
    int32_t phase = -1;       // -1 before the first, 0 selection, 1 play
    int32_t next_phase = -1;  // -1 none, 2 leave
    int32_t kind = 0;         // 0 basic controls, 1 game rules
    int32_t cursor = 2;
    int32_t timer = 0;        // frames
    int32_t play_state = 0;
    int32_t step = 0;
    int32_t music = -1;
    int32_t music_asked = -1;  // the track last asked of the music player
    uint8_t wipe_pending = 0;
    int32_t result = -1;
    uint8_t held = 0;
    uint8_t decided = 0;
    int32_t select_state = 0;
    int32_t choice = -1;      // the choice the confirmation window stands for
    int32_t last_second = -1; // countdown cue: the whole seconds last heard
    uint32_t events = 0;
    int32_t cpu_friend = -1, cpu_enemy = -1;
    int32_t shot_count = 0, saved_timer = 0;
    uint8_t done[2] = {0, 0};
    uint8_t affordable[2] = {0, 0};
    int32_t area = 4;
    uint8_t battle_kind = 0;  // 1 while the tutorial battle runs (set by the play phase)
    // The goal marker: position, rotation, shape scale, reach radius, draw scale; `marker_live`
    // while its object exists.
    float marker_pos[3] = {}, marker_rot[3] = {}, marker_scale[3] = {}, marker_radius = 0;
    float marker_draw[4] = {};
    uint8_t marker_live = 0;
    // The own robot's start pose of the running chapter.
    float start_pose[6] = {};
    // The script's six layout objects and the stamps' armed flags (slots 0 and 1).
    AetObj* play_objects[6] = {};
    uint8_t stamp_armed[2] = {0, 0};
    uint8_t fade_armed = 0;       // a one-step chapter end has started its fade
    int32_t result_cued = -1;     // the result whose cue was last requested
    float turn_ref[3] = {};
    uint32_t turn_flags = 0, detour_flags = 0;
    TutorialGoalDisplay goal;
    TutorialHelpPanel help;
    TutorialCameraShot camera_shot;
    // The selection screen: its 21 layout objects, the three choice regions ("t_kihon",
    // "t_rule", "t_skip") and the operator's ("t_op"), the operator's remaining voice time
    // (frames) and the countdown warning reached (0 none, 1..4).
    AetObj* select_objects[21] = {};
    TouchRegion* select_regions[3] = {};
    TouchRegion* operator_region = nullptr;
    float voice_time = 0;
    int32_t warning = 0;
    // The confirmation window of a priced choice (made at init, null when it could not be).
    MsgWindow* msgwin = nullptr;
    // The tutorial area: its collision body (null none) and the area-edge effect (0 none).
    ColBody* area_body = nullptr;
    uint32_t area_effect = 0;
    // The player's own customise data while the tutorial plays with the starting robot.
    uint8_t saved_custom[928] = {};
    uint8_t custom_saved = 0;
    // The tutorial's battle: what has been made of it (TUT_BATTLE_* bits, undone when the
    // play phase ends), the frames spent in the current play state and the battle state
    // value (3 while it runs).
    uint32_t battle_made = 0;
    int32_t battle_frames = 0;
    int32_t battle_state = 0;
};

// What the play phase has made of its battle.
enum : uint32_t {
    TUT_BATTLE_PUSHED = 0x1, TUT_BATTLE_SETUP = 0x2, TUT_BATTLE_LOADING = 0x4, TUT_BATTLE_SCREEN = 0x8,
    TUT_BATTLE_BEGUN = 0x10,
};

TaskInfo* tutorial_task_open();
bool tutorial_query(int kind);
// The tutorial task is open, active and has its work.
bool tutorial_running();
void tutorial_note_event(uint32_t bit, int player);
// The running task's work, null without one.
TutorialWork* tutorial_work();
// The tutorial area (0..3, beyond 3 the last; 4 none): its collision body and the area guide.
constexpr int TUTORIAL_AREAS = 4;
extern const float tutorial_areas[TUTORIAL_AREAS][4];  // centre x, y, z, radius
void tutorial_set_area(TutorialWork* w, int index);
// One frame of the area guide: the edge effect shown near the area's edge.
void tutorial_area_guide(TutorialWork* w);
void tutorial_area_free(TutorialWork* w);
// The play phase's own customise data swap: the starting set with the player's avatar and
// items, and the player's data put back.
void tutorial_custom_swap_in(TutorialWork* w);
void tutorial_custom_restore(TutorialWork* w);
// The selection screen's objects, regions, operator and movie: set up, animated each frame
// after the choice logic, drawn, freed. The first touched choice region (0..2), -1 none.
void tutorial_select_setup(TutorialWork* w);
void tutorial_select_animate(TutorialWork* w);
void tutorial_select_draw(TutorialWork* w);
void tutorial_select_free(TutorialWork* w);
int tutorial_select_touched(TutorialWork* w);
// The countdown warning of the seconds left: 0 none, 1 from 10 s, 2 from 5 s, 3 from 3 s,
// 4 from 1 s.
int tutorial_select_warning(float seconds_left);

// The confirmation texts (price filled in), the seconds of the selection countdown and of the
// confirmation window's time limit.
constexpr int TUTORIAL_SELECT_SECONDS = 15;
constexpr int TUTORIAL_CONFIRM_SECONDS = 10;
extern const char* const TUTORIAL_CONFIRM_TEXT[2];

// Sound cues of the selection screen.
enum : int32_t {
    TUT_CUE_ACCEPT = 0x100CE, TUT_CUE_REFUSE = 0x100BF, TUT_CUE_START = 0x100D3,
    TUT_CUE_COUNT = 0x100E1,
};
