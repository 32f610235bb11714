// The screen wipe (task 69): one full-screen layout animation played in two halves around
// its marker "point". The first half covers the screen; a screen that wants to change
// polls wipe_cover once per update, swaps its contents in the one update that answers
// false (covered) and leaves the uncovering to the wipe. Drawn on layer 25, above nearly
// everything. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

enum WipeState { WIPE_IDLE = 0, WIPE_START = 1, WIPE_COVERING = 2, WIPE_COVERED = 3, WIPE_UNCOVERING = 4 };

struct WipeWork {
    int32_t state;
    AetObj* composition;
    int32_t kind;   // 1 "kirikae", 2 "kirikae_cust", anything else "wipe01"
    float layer;    // 25
    int32_t hold;   // frames during which the composition is not advanced
};

constexpr int kWipeTaskId = 69;
constexpr uint32_t kWipeLayout = 0x2001d;  // layout bank 2 entry 29
constexpr int32_t kWipeCue = 65733;
constexpr int32_t kWipeCueDelay = 20;

const char* wipe_comp_name(int kind);

void wipe_task_open();
void wipe_start(int kind);
// True while a wipe must still be waited for; false exactly in the covered update.
bool wipe_cover(int kind);
bool wipe_is_covered();
bool wipe_is_active();
void wipe_delay_draw();
WipeWork* wipe_work();  // null without the task

void wipe_init(void* work);
void wipe_update(void* work);
void wipe_exit(void* work);
void wipe_draw(void* work);
