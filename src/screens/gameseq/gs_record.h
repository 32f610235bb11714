// The end-of-credit screens of a play: the password wait "SPWD" (a five-second countdown
// on the debug console), the game-record save "GSCR" (a saving animation held at least
// three seconds while the player save record goes to the server) and the card promotion
// "GSCP" (a play without a card kept on a new blank card). Each is a tagged task (id 80,
// priority 6) that raises the game flow's screen result when its mode is the requested
// one and closes itself. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct PopupWindow;

// ---- SPWD ----
struct SpwdWork {
    int32_t countdown;  // updates left
};
TaskInfo* spwd_open();
void spwd_init(void* work);
void spwd_update(void* work);
void spwd_draw(void* work);

// ---- GSCR ----
constexpr uint32_t GSCR_LAYOUT = 0x120005;
constexpr int32_t GSCR_HOLD = 180;  // three seconds of animation at least
struct GscrWork {
    AetSlot objs[2];  // 0 the saving animation, 1 spare
    int32_t timer;
    int32_t state;  // 0 start the write, 1 wait, 2..3 animation out, 4..5 failure notice, 6 sealed notice, 7 leave
    PopupWindow* notice;
    uint8_t wipe_started;
    int32_t start_waits;  // frames the write has waited to start (a busy reader)
};
// The most frames the write waits for a busy reader to let it start; a card that cannot be
// used fails it at once.
constexpr int32_t GSCR_START_WAIT = 600;
TaskInfo* gscr_open();
GscrWork* gscr_work();
void gscr_init(void* work);
void gscr_update(void* work);
void gscr_exit(void* work);
void gscr_draw(void* work);
extern const char* const GSCR_SEALED_TEXT;
extern const char* const GSCR_FAILED_TEXT;

// ---- GSCP ----
constexpr uint32_t GSCP_LAYOUT = 0xF0001;
constexpr int32_t GSCP_COUNTDOWN = 1200;      // page 1: 20 s
constexpr int32_t GSCP_CARD_WAIT = 12059;     // page 2: about 200 s
// The screen result left when the task closes: nothing written, written, and (ours) a
// write that failed, so the flow does not take the play as kept on a card.
enum : int32_t { GSCP_RESULT_NONE = 1, GSCP_RESULT_WRITTEN = 2, GSCP_RESULT_FAILED = 3 };
struct GscpButton {
    uint8_t shown;
    int32_t step;
    TouchRegion* region;
};
struct GscpWork {
    AetSlot slots[11];
    int32_t countdown;
    int32_t success_timer;
    int32_t state;  // 0 ask, 1 wait for a card, 2 write, 3 success, 4 failure, 5 leave
    int32_t step;
    float priority;
    int32_t page;  // 0..2
    int32_t shown_page;
    uint8_t card_written;
    uint8_t write_failed;  // ours: the write was tried and failed
    uint8_t cancel_shown;
    GscpButton buttons[3];
    int32_t chosen;
    PopupWindow* notice;
    uint8_t wipe_started;
};
TaskInfo* gscp_open();
GscpWork* gscp_work();
void gscp_init(void* work);
void gscp_update(void* work);
void gscp_exit(void* work);
void gscp_draw(void* work);
extern const char* const GSCP_UNSUITABLE_TEXT;
extern const char* const GSCP_SEALED_TEXT;
extern const char* const GSCP_FAILED_TEXT;
// The seconds printed by "time_DM": the countdown in whole seconds, within 0..999.
int gscp_seconds_shown(int32_t countdown);
// The warning element of page 2 for the seconds left: 1..4 ("count_01".."count_04"), 0 none.
int gscp_warning_of(int32_t seconds);
