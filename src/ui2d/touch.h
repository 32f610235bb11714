// Touch-panel hit regions: screens turn "region" layers of a layout (or plain rectangles
// and circles) into regions owned by the touch task, which reads the pointer once per
// frame and updates every region's state bits. Main thread only.
#pragma once
#include <cstdint>
#include <deque>

struct TouchShape {
    int32_t type;  // 0 rectangle, 1 circle, 2 projected sphere, 3 projected triangle
    int32_t serial;
    float params[6];
    float vertices[3][3];
    uint32_t spare;
};

enum : uint32_t {
    TOUCH_ATTR_DRAG_XY = 0x02, TOUCH_ATTR_NO_HITS = 0x20, TOUCH_ATTR_NO_FRONT = 0x40, TOUCH_ATTR_PRIORITY = 0x80,
    TOUCH_ATTR_DRAG_X = 0x100, TOUCH_ATTR_DRAG_Y = 0x200, TOUCH_ATTR_LIMIT = 0x400,
};
enum : uint32_t {
    TOUCH_ON = 0x1, TOUCH_ENTERED = 0x2, TOUCH_LEFT = 0x4, TOUCH_DRAGGING = 0x8,
    TOUCH_PRESSED = 0x10, TOUCH_HELD = 0x20, TOUCH_TAPPED = 0x40, TOUCH_RELEASED = 0x80, TOUCH_HELD_INSIDE = 0x100,
    TOUCH_REPEAT = 0x200, TOUCH_GROUP_OFF = 0x10000000,
};
// Bits of button k (0..2): the button-1 bit shifted by 6 x k.
constexpr uint32_t touch_button_bit(uint32_t bit, int k) { return bit << (6 * k); }

struct TouchRegion {
    std::deque<TouchShape> shapes;  // stable addresses: callers keep shape pointers
    uint32_t attr = 0;
    uint8_t spare = 1;
    uint32_t state = 0, prev_state = 0;
    int32_t repeat_count[3] = {}, repeat_phase[3] = {};
    float origin[3] = {}, grab[2] = {}, offset[2] = {}, drag[2] = {}, motion[3] = {};
    int32_t group = 0x10;
    int32_t shape_counter = 0;
    uint8_t regrab = 0;
    TouchShape limit = {};
    TouchRegion *prev = nullptr, *next = nullptr;
    char* name = nullptr;
};

// The touch-panel device as the touch task reads it (owned by the HUD's device task).
struct TouchDeviceState {
    uint8_t pressed, held, released, tap, double_tap;
    float x, y;       // calibrated, in region coordinates
    float motion[3];  // mean movement per frame while held
};
// The state is an import of the 2D layer (ui2d_imports.h).

constexpr int TOUCH_TASK_ID = 62;
void touch_region_task_open();

int touch_region_create(TouchRegion** slot, uint32_t layout_id, const char* layer_name);
TouchShape* touch_region_create_rect(TouchRegion** slot, float x, float y, float w, float h, float angle);
TouchShape* touch_region_create_circle(TouchRegion** slot, float x, float y, float radius);
bool touch_region_set_rect(TouchRegion** slot, TouchShape* shape, float x, float y, float w, float h, float angle);
TouchShape* touch_region_find_shape(TouchRegion* region, TouchShape* shape);
bool touch_region_alloc(TouchRegion** slot);
bool touch_region_destroy(TouchRegion** slot);
bool touch_region_set_origin(TouchRegion** slot, float x, float y);
bool touch_region_center(const TouchRegion* region, float out[3]);
bool touch_region_get_motion(TouchRegion** slot, float out[3]);
bool touch_get_position(float out[2]);
bool touch_get_motion(float out[3]);
bool touch_enable_buttons(bool on);
bool touch_buttons_enabled();  // false without the touch task
bool touch_restrict_groups(uint32_t groups);
bool touch_suspend_default_groups();
bool touch_group_enabled(uint32_t groups);
bool touch_show_pointer();

// For tests and the test menu: the regions front to back, and whether the pointer shows.
TouchRegion* touch_front_region();
bool touch_pointer_shown();
// The pointer hit test of one region (shapes in order, first hit counts).
bool touch_region_hit(const TouchRegion* r, float x, float y);
