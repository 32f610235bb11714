// The tutorial's goal display: the current goal text, its countdown and the announcement
// sequence that opens a goal. The tutorial task owns one and updates and draws it; the
// scripts command it through `active`, `goal_index`, `timer` and `goal_command`.
#pragma once
#include <cstdint>

struct AetObj;

constexpr int TUTORIAL_GOALS = 17;
enum : int32_t { GOAL_CMD_NONE = 0, GOAL_CMD_SHOW = 1, GOAL_CMD_START = 2, GOAL_CMD_STOP = 3, GOAL_CMD_HIDE = 4 };

struct TutorialGoalRow {
    uint8_t back02, back01;
    const char* text;
};
// Row 0 outside 0..16.
const TutorialGoalRow& tutorial_goal(int index);

struct TutorialGoalDisplay {
    uint8_t active = 0;
    int32_t goal_index = 0, goal_command = 0, timer = 0;
    int32_t announce = -1, announce_timer = 0;
    AetObj* objects[3] = {};  // "norma_back_01", "norma_back_02", "norma_base"
    int32_t cues = 0;         // announcement cues played (read by the tests)
    int32_t last_cue = 0;
};

void goal_display_init(TutorialGoalDisplay* d);
void goal_display_free(TutorialGoalDisplay* d);
void goal_display_update(TutorialGoalDisplay* d);
void goal_display_draw(TutorialGoalDisplay* d);
bool goal_display_is_idle(TutorialGoalDisplay* d);
void goal_display_reset(TutorialGoalDisplay* d);
