// The step scripts of the two tutorials (basic controls and game rules) and the machinery
// they share: the six play objects, the chapter building blocks (help pages, goal show, start,
// check, detours, chapter end and fade), the result stamps and the search for the
// computer-driven robots. One script step runs per frame of the play phase. Main thread only.
#pragma once
#include <cstdint>

struct TutorialWork;
struct TutorialHelpPage;
struct TutorialCameraShot;

// The start poses of the tutorial stage: position x, y, z, rotation x, y, z.
struct TutorialPose {
    float pos[3], rot[3];
};
constexpr int TUTORIAL_POSES = 9;
extern const TutorialPose tutorial_poses[TUTORIAL_POSES];

// The 250 help pages of both tutorials (installed with tutorial_help_set_pages by the setups).
const TutorialHelpPage* tutorial_help_page_table();
// Display time of a shown page in frames (basic pages have three lengths, rules pages one).
int tutorial_page_frames(int page);
// A row without text: it only moves the panel's animation on.
bool tutorial_page_is_control(int page);

void tutorial_basic_setup(TutorialWork* w);
void tutorial_basic_step(TutorialWork* w);
void tutorial_basic_cleanup(TutorialWork* w);
void tutorial_rule_setup(TutorialWork* w);
void tutorial_rule_step(TutorialWork* w);
void tutorial_rule_cleanup(TutorialWork* w);
// The rules tutorial's camera shot: one frame of its blend toward the target view.
void tutorial_camera_shot_frame(TutorialCameraShot* s);
