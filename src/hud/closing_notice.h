// The closing-time notice: four deadlines of the venue's day (closing, maintenance, end
// of national battle reception, end of data communication) turned into a notice with the
// minutes left, whether a new play may start, the game-point purchase limit, and, once
// the maintenance time has passed while nobody plays, a restart of the cabinet after a
// random delay (through the platform's reboot service). Task 72. Main thread only.
#pragma once
#include <cstdint>


constexpr int CLOSING_NOTICE_TASK = 72;
constexpr uint32_t CLOSING_NOTICE_LAYOUT = 0x2003F;

// Task (lifecycle.h: closing_notice_task_open) and its callbacks.
void closing_notice_open();
void closing_notice_close();
void closing_notice_init();
void closing_notice_update();
void closing_notice_exit();
void closing_notice_draw();

bool closing_notice_allows_play();
int closing_notice_gp_limit();
bool closing_notice_has_gp_limit();
int closing_notice_get_flags();
void closing_notice_hold(bool on);
bool closing_notice_national_closed(bool live);
void closing_notice_freeze_national();
void closing_notice_unfreeze_national();
bool closing_notice_data_stopping();

// For tests and the debug pages: what the last update decided.
struct ClosingView {
    bool open;
    bool visible;
    int kind;            // 1 normal screens, 2 card entry, 3 in a play, 0 hidden
    bool purchase_stopped;
    int type[4];         // current type per schedule (closing, maintenance, national, data)
    int reboot_frames;   // the restart count-down, -1 when none runs
    const char* text;    // the built notice text (markup included)
    const char* status;  // the in-game status text
    const char* frame;   // "waku_L", "waku_LL" or null
};
ClosingView closing_notice_view();
