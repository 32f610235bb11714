// The hint task (task 67): short help windows about what is plainly in view near the sight,
// each offered at most once per battle, either directly or behind a touch prompt. Main
// thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct TouchRegion;
struct SprDraw;
struct TaskInfo;

constexpr int HINT_TASK_ID = 67;
constexpr int HINT_COUNT = 88;

struct HintRow {
    int32_t title, main, marker, flags;
};
const HintRow& hint_row(int hint);  // row 0 outside 0..87
// The search category of a hint (31: never chosen).
int hint_category(int hint);

struct HintWork {
    AetObj* slots[3] = {};  // 0 window, 1 marker, 2 prompt
    int32_t slot_state[3] = {};
    int32_t window_state = 0, prompt_state = 0, countdown = 0;
    int32_t candidate = -1, candidate_target = -1;
    uint8_t requested[HINT_COUNT] = {};
    int32_t shown = -1, shown_target = -1, pending = -1;
    uint8_t done[HINT_COUNT] = {};
    uint8_t enabled = 1, suppressed = 0, beginner = 0;
    int32_t frames = 0;
    uint8_t window_region = 0, prompt_region = 0;  // the two touch regions enabled
    TouchRegion* touch[2] = {};  // 0 the window rectangle, 1 the prompt's "t_hinfo"
    int32_t opened = 0;  // windows opened (read by the tests)
    // The field objects' eruption view: the request word and the guard that holds it off.
    int32_t eruption_view_request = 0;
    uint8_t eruption_view_guard = 0;
};

// Where the marker of the shown hint sits this frame: false when it may not draw. The
// position is in screen pixels.
bool hint_marker_place(int hint, int32_t target, float out[2]);
// The help window's texts: the title of hint `value` (below 0x10000) or its main text
// (0x10000 + hint), from string table 8 entries 2n + 1 and 2n + 2.
bool hint_text_draw(SprDraw* sprite, uintptr_t value);

// The visibility test of a point, in camera terms: the distance limit for a hint, the
// projected point's distance to the sight (pixels) and whether the line of sight is clear.
bool hint_visible(int hint, float eye_distance, bool in_front, float sight_distance_px, bool line_clear);

TaskInfo* hint_task_open();
HintWork* hint_work();
constexpr int32_t HINT_TRIGGER_NONE = 1011;  // a request that no weapon triggered
bool hint_request(int32_t trigger, int hint);
// A help window or its touch prompt is up (false without the task).
bool hint_busy();
// This cabinet's pilot used a weapon of an arms kind: asks for that weapon's hint, if any.
bool hint_weapon_used(int32_t arms_kind);
bool hint_allowed();
// While an eruption runs: sets the eruption-view request when the task is alive and its
// guard is clear; false otherwise.
bool hint_request_eruption_view();
