// The tutorial's help panel (pages of help with their own layout animations and a "next"
// button) and the rules tutorial's camera shot (a camera slot moved to show a place). The
// tutorial task owns one of each; the scripts command them. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;

constexpr int TUTORIAL_HELP_PAGES = 250;
enum : int32_t { HELP_PAGE_BUTTON_IN = 1, HELP_PAGE_BUTTON_STAYS = 2, HELP_PAGE_OUT = 4, HELP_PAGE_OUT_B = 8 };

struct TutorialHelpPage {
    const char* title = nullptr;
    const char* const* lines = nullptr;
    int32_t line_count = 0;
    const char* comp = nullptr;  // a new chapter composition for slot 0
    uint8_t loop = 0;
    const char* markers[4] = {};
    uint8_t hold = 0;
    int32_t flags = 0;
    int32_t chapter = -1;
};
// The page table (pages 0..249); the scripts' own table replaces the built-in empty one.
const TutorialHelpPage& tutorial_help_page(int page);
void tutorial_help_set_pages(const TutorialHelpPage* pages, int count);

struct TutorialHelpPanel {
    uint8_t active = 0;
    int32_t state = 0;  // 0 idle, 1 showing, 2 closing
    int32_t page = 0;
    uint32_t layout = 0x50001;
    AetObj* slots[2] = {};  // 0 the panel, 1 the "next" button
    int32_t sub[2] = {};
    uint8_t region_enabled = 0;
    uint8_t finished = 0;
    int32_t button_delay = 0, sound_delay = 0;
    uint8_t sound_pending = 0;
    // "Next": the cabinet's input bit 0x100 or the "t_btn" region touched, no popup open
    // (null: never).
    bool (*next_pressed)() = nullptr;
    int32_t cues = 0;  // read by the tests
};

void help_panel_init(TutorialHelpPanel* p);
void help_panel_free(TutorialHelpPanel* p);
void help_panel_open(TutorialHelpPanel* p, int page);
bool help_panel_show_page(TutorialHelpPanel* p, int page);
void help_panel_close(TutorialHelpPanel* p);
bool help_panel_is_idle(TutorialHelpPanel* p);
void help_panel_stop(TutorialHelpPanel* p);
void help_panel_update(TutorialHelpPanel* p);
void help_panel_draw(TutorialHelpPanel* p);
// Layout of a page's composition: bank 5 layout 1 up to page 145, layout 4 beyond.
uint32_t help_panel_layout(int page);

struct TutorialCameraShot {
    int32_t slot = -1;
    float start[16], target[16];
    float start_fov = 1.0471976f, target_fov = 1.5707964f;
    float total = 0, remaining = 0, blend = 0, hold = 0;
    TutorialCameraShot();
};
void camera_shot_init(TutorialCameraShot* s);
void camera_shot_start(const float look_at[3], TutorialCameraShot* s, const float eye[3], float start_fov, float blend,
                       float hold);
void camera_shot_release(TutorialCameraShot* s);
