// The screens after a battle: the retry choice "GSRT" (retry, menu or end, with an
// 11-second countdown and the operator's line) and the game-over animation "GSGO". Both
// are tagged tasks (id 80, priority 6). Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct PopupWindow;

constexpr uint32_t GSRT_FRAME_LAYOUT = 0x120001;
constexpr uint32_t GSRT_BUTTON_LAYOUT = 0xA0006;
constexpr int32_t GSRT_COUNTDOWN = 660;
enum : int32_t { GSRT_RETRY = 0, GSRT_MENU = 1, GSRT_END = 2 };

// The retry info composition and the operator's voice of a battle outcome.
struct GsrtOutcome {
    const char* info;
    int32_t voice;
    bool aptitude;  // the aptitude notice comes first
};
GsrtOutcome gsrt_outcome(int outcome, bool coop, bool event, bool aether_battle);
// Button usability of an outcome and the default choice of three usability bytes.
bool gsrt_button_usable(int button, int outcome);
int gsrt_default_choice(const uint8_t usable[3]);
// The warning element (1..4, "time_count_01".."04") due at a number of seconds left, 0 none.
int gsrt_warning_of(int seconds);
// What the frame's and buttons' nodes show: the seconds left of a countdown ("%02d",
// 0..99; empty without a countdown), the co-operative tier's sprite (0 none: not
// co-operative) and the digit sprite of the materials an end now brings (0..9).
void gsrt_count_text(int32_t frames, bool countdown, char (&out)[8]);
uint32_t gsrt_difficulty_sprite(bool coop, int tier);
uint32_t gsrt_material_sprite(int count);
extern const char* const GSRT_BALLOON_TEXT;

struct GsrtButton {
    int32_t state;  // 1 usable, 0 unusable, 2 pressed
    TouchRegion* region;
    AetSlot info, button, black;
};

struct GsrtWork {
    int32_t state;  // 0 notice?, 1..2 notice, 3 choice, 4 leave, 5 end-play dialog
    int32_t countdown;
    int32_t second_timer;
    int32_t default_choice, choice;
    uint8_t aptitude;
    uint8_t no_countdown;
    int32_t outcome;
    int32_t coop_tier;
    GsrtButton buttons[3];
    AetSlot slots[13];
    AetSlot warning;
    int32_t warning_level;  // the last warning played, 0 none
    TouchRegion* op_region;
    PopupWindow* notice;
    float voice_left;  // frames
    uint8_t wipe_started;
    int32_t voice;
};


TaskInfo* gsrt_open();
GsrtWork* gsrt_work();
void gsrt_init(void* work);
void gsrt_update(void* work);
void gsrt_exit(void* work);
void gsrt_draw(void* work);
extern const char* const GSRT_APTITUDE_TEXT;

// ---- GSGO ----
constexpr uint32_t GSGO_LAYOUT = 0xD0000;
struct GsgoWork {
    int32_t state;  // 0 set up, 1 playing, 2 done
    AetObj* obj;
    uint8_t card;
    uint8_t held_sound;
};
TaskInfo* gsgo_open();
void gsgo_close();
GsgoWork* gsgo_work();
void gsgo_init(void* work);
void gsgo_update(void* work);
void gsgo_exit(void* work);
void gsgo_draw(void* work);
