// The chapter engine the two tutorial scripts share (internal to attract/). A chapter row
// gives its first step, pages, goal and detour; the engine numbers the steps in between:
// the first step opens the panel at the first page, then one step per further page, then
// goal show, goal start and goal check, then chapter end and fade. Intro and final chapters
// end with a close step and a wait; a chapter without a goal ends in one step.
#pragma once
#include <cstdint>

struct TutorialWork;

enum : uint8_t { TUT_CH_PLAIN = 0, TUT_CH_CONT = 1, TUT_CH_INTRO = 2, TUT_CH_FINAL = 3 };
enum : int { TUT_CHECK_ON = 0, TUT_CHECK_SUCCESS = 1, TUT_CHECK_DETOUR = 2, TUT_CHECK_JUMPED = 3 };

struct TutChapter {
    int16_t first;                   // first step
    uint8_t kind;                    // TUT_CH_*
    int8_t mark;                     // chapter mark of slot 4's progress segment, 0 none
    int8_t pose;                     // own robot's chapter pose, -1 none
    int8_t area;                     // tutorial area, -1 none
    int8_t marker;                   // 0 none, 1 marker A, 2 marker B, 3 the core marker
    int16_t page_first, page_last;   // the chapter's pages
    int8_t goal;                     // -1 none
    int8_t limit_s;                  // the goal's time limit
    int16_t instr, result;           // instruction and result pages, -1 none
    int16_t detour_first, detour_last, detour_step;  // -1 none
    uint8_t ends;                    // a goal chapter with its own end and fade
    int16_t next;                    // the next chapter's first step
    int32_t voice;                   // intro and final: the voice line
};

struct TutScript {
    const TutChapter* rows;
    int count;
    int index;                // 0 basic, 1 rules: the `done` byte set at the end
    bool strict_scan;         // the rules' search for computer-driven robots
    bool detour_pauses;       // detours pause the battle (basic) or hold the robot (rules)
    bool early_skip;          // a page waits on `finished` as well as on its time
    // Hooks (any may be null).
    void (*extras)(TutorialWork*, const TutChapter&);     // after a chapter start
    bool (*show_ready)(TutorialWork*, const TutChapter&); // goal show may go ahead
    void (*goal_started)(TutorialWork*, int goal);
    int (*goal_check)(TutorialWork*, const TutChapter&);  // TUT_CHECK_*
    void (*goal_result)(TutorialWork*, int goal, int result);
    void (*faded)(TutorialWork*, const TutChapter&);      // after the chapter's fade
    bool (*special_step)(TutorialWork*);                  // steps outside the rows
};

// One frame: countdown, step, then the shared tail (robot search, result cue, stamps).
void tut_script_frame(TutorialWork* w, const TutScript& s);
void tut_script_setup(TutorialWork* w, int first_step, const char* progress_comp, uint32_t progress_layout);
void tut_script_cleanup(TutorialWork* w);

// Building blocks the scripts' hooks use.
int tut_frames(float seconds);
void tut_show_page(TutorialWork* w, int page);
void tut_open_panel(TutorialWork* w, int page);
void tut_goal_stop_for_detour(TutorialWork* w, const TutChapter& c);
void tut_send_to_pose(int player, int pose, int mode);
void tut_send_back(int player);  // to its entry pose
void tut_revive_in_place(int player);
bool tut_own_in_marker(const TutorialWork* w);
void tut_place_marker(TutorialWork* w, const float pos[3], const float scale[3], float radius);
void tut_cue(int32_t id);
void tut_cue_positioned(int32_t id);
void tut_voice(int32_t id);
int tut_check_step(const TutChapter& c);
