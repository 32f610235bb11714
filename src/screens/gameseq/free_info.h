// The free-information window: an "info" button that opens a window of three distributed
// pictures (bottom, centre, top) and closes it on a second touch. One static record for
// the whole program; the screen that shows it sets it up, steps it, draws its two slots
// and releases it, and asks info_window_touch_inside to ignore touches on the open
// window. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct TouchRegion;

constexpr uint32_t FREE_INFO_LAYOUT = 0x120001;
constexpr int32_t FREE_INFO_CUE = 0x100BE;

// The sprite database's free-information entry: the three pictures (-1 none) and the
// window size (0 none, 2 medium, 3 large, else small).
struct FreeInfoEntry {
    int32_t bottom = -1, centre = -1, top = -1;
    int32_t size = 0;
};
void free_info_set_entry(const FreeInfoEntry& e);
const FreeInfoEntry& free_info_entry();

struct FreeInfoWindow {
    float priority;
    uint8_t open;
    uint8_t open_request;
    uint8_t close_request;
    float rect[4];  // left, top, right, bottom
    AetSlot button;
    AetSlot window;
    int32_t button_step;
    int32_t window_step;
    TouchRegion* region;  // "t_02"
    int32_t size;
};
FreeInfoWindow& free_info_window();

void info_window_setup(float priority);
void info_window_update();
void info_window_draw();  // both slots (for screens that draw it at their own place)
void info_window_release();
bool info_window_touch_inside();
bool info_window_sprite_cb(SprDraw* node, uintptr_t sprite_id);
