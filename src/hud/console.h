// The map console: the battle minimap window of the touch panel, a panel of the battle HUD.
// It owns the minimap object (its placement, zoom, size and fade), the four buttons (zoom
// out, zoom in, window size, ranking), the touch regions over control points and field
// objects that send a map ping on the large map, and the touch zoom that weapons aiming at
// a map point ask for. The minimap's drawing and markers are the map HUD's. Main thread
// only.
#pragma once
#include <cstdint>
#include <functional>

#include "ui2d/aet_obj.h"

struct BattleHudWork;
struct MapHud;
struct TouchRegion;

constexpr int kConsoleSlots = 8;
constexpr int kConsoleRegions = 20;

// Console flag bits.
enum : uint32_t {
    CON_RANK_SHOWN = 1u << 0,
    CON_LARGE = 1u << 1,
    CON_TOUCH_ZOOM = 1u << 2,
    CON_POINTS_HIDDEN = 1u << 3,
    CON_POINTS_BUILT = 1u << 4,
    CON_OBJECTS_HIDDEN = 1u << 5,
    CON_OBJECTS_BUILT = 1u << 6,
    CON_ZOOM_IN_PRESSED = 1u << 7,
    CON_ZOOM_OUT_PRESSED = 1u << 8,
    CON_RANK_TOGGLED = 1u << 9,
};

struct ConsoleObjectRegion {
    TouchRegion* region = nullptr;
    int32_t marker = 0;
    uint32_t key = 0xFFFFFFFFu;
};

struct HudConsole {
    MapHud* map_obj = nullptr;
    AetObj* console_slots[kConsoleSlots] = {};
    TouchRegion* button_regions[4] = {};  // "t_btn_b", "t_btn_c", "t_btn_size", "t_map_rank"
    TouchRegion* point_regions[kConsoleRegions] = {};
    ConsoleObjectRegion object_regions[kConsoleRegions] = {};
    int32_t map_zoom = 0;  // 0..2
    int32_t map_size = 0;  // 0 small, 1 large
    int32_t fade_frames = 0;
    float fade = 1.0f;
    int32_t point_region_count = 0, object_region_count = 0;
    int32_t touch_state = 0;  // 0..4
    int32_t touch_marker = 89;
    float touch_scale = 0;
    float touch_point[3] = {};
    int32_t touch_hold = 0;
    uint8_t touch_cancel = 0, touch_active = 0;
    uint32_t console_flags = 0;
    int32_t slot_state[kConsoleSlots] = {};
    uint32_t slot_missing = 0;  // slots whose composition the layout lacks
};
HudConsole& hud_console();

void hud_console_init(BattleHudWork* w);
void hud_console_update(BattleHudWork* w);
void hud_console_draw(BattleHudWork* w);
void hud_console_exit(BattleHudWork* w);
void hud_console_regions(BattleHudWork* w);
// A weapon aiming at a map point asks for the touch zoom (the weapon's reach factor and its
// id, shown by the minimap's focus marker).
void hud_console_request_touch_zoom(float scale, int marker);
// Installs the console into the battle HUD's panel table.

// The map placement (centre in screen pixels) and the zoom scales, by state.
constexpr float kConsoleSmall[2] = {930.0f, 422.0f};
constexpr float kConsoleLarge[2] = {837.0f, 329.0f};
constexpr float kConsoleSortie[2] = {829.0f, 351.0f};
constexpr float kConsoleZoom[3] = {1.0f, 2.0f, 4.0f};
