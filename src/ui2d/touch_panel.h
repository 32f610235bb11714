// The touch-panel device (task 36): opens the sub-monitor's touch controller on its serial
// port, brings it into its reporting mode with a short command exchange, decodes its
// touch reports every frame into one TouchState (raw and calibrated points, pressure,
// edges, taps, drag deltas, a smoothed velocity), draws a touch cursor where the finger
// lands and watches the link (5 s of silence: query, then re-initialise; an unrecoverable
// link raises system error 22). Main thread only; the port's bytes are moved by the
// input layer's serial thread.
#pragma once
#include <cstdint>

#include "ui2d/touch_panel_proto.h"
#include "ui2d/aet_obj.h"

struct TouchState {
    uint8_t pressed, touching, released, tap, double_tap, triple_tap;
    uint16_t raw[3];      // X 0..4095, Y 0..4095, Z 0..255
    float inverted[3];    // 4095 - X, 4095 - Y, Z
    float normalised[3];  // X / 4095, Y / 4095, Z / 255
    float screen[3];      // calibrated screen point, Z
    float delta[3];       // movement since the previous frame while touching
    float release_delta[3];
    float velocity[3];    // sum of the last (up to five) frame movements x 0.2
};

struct TouchPanelWork {
    uint8_t enabled;
    int32_t mode;  // 0 initialising, 1 running, 2 failed for good, 3 re-initialising
    int32_t step;
    int32_t wait;
    int32_t reply_timer;
    uint8_t ready;
    int32_t failed;
    int32_t reply_timeout;
    int32_t reported_mode;  // 1: the last "P" reply said mode 6
    int32_t baud_retried;
    uint8_t command[kTouchPacketSize];
    uint8_t awaited;
    uint8_t replied;
    int32_t command_state;  // 0 idle or replied, 1 to be sent, 2 sent and waiting, 3 failed
    int32_t watchdog;
    int32_t port;           // 0 open, -1 none
    TouchRing ring;
    int32_t silent_frames;
    uint16_t raw_x, raw_y, raw_z;
    uint8_t status;
    uint8_t touching_prev;
    int32_t press_frames, release_frames;
    int32_t tap_state, tap_timer;
    AetSlot cursor;
    int32_t cursor_state;
    uint8_t hide_cursor, hide_in_rect;
    int32_t rect[4];
    float half_width, half_height;
    TouchState state, previous_state, injected_state;
    uint8_t injected;
    uint8_t flag;
    float press_point[3];
    float deltas[5][3];
    int32_t delta_count;
    float velocity[3];
    int32_t baud_index;  // the rate last asked of the port: 0 9600, 1 19200
    uint8_t mouse;       // the port is the desktop's mouse: ready at once, nothing to watch
};

constexpr int kTouchPanelTaskId = 36;
constexpr uint32_t kTouchCursorLayout = 0x20017;  // layout bank 2 entry 23
constexpr int32_t kTouchCursorCue = 65762;

// The port the device talks through. The default is the input layer's touch-panel serial
// port (selector -2); tests install an emulated controller. A touch port set to "mouse"
// (QVD_SERIAL_COM2=mouse, the desktop program's default) has no controller: the input
// layer's touch record (the mouse, an input script's touches) is the panel.
class TouchPanelPort {
public:
    virtual ~TouchPanelPort() = default;
    virtual bool open() = 0;  // false: no port
    virtual void close() = 0;
    virtual int read(uint8_t* buf, int room) = 0;        // bytes read, 0 none
    virtual int write(const uint8_t* data, int n) = 0;   // bytes accepted
    virtual void set_baud(int index) = 0;                // 0 9600, 1 19200
};
void tpdev_set_port(TouchPanelPort* port);  // null: the serial port

void tpdev_task_open();
TouchPanelWork* tpdev_work();  // null without the task
bool tpdev_get_state(TouchState* out);
uint8_t tpdev_get_status();
uint8_t tpdev_get_tap();
int32_t tpdev_get_press_frames();
uint8_t tpdev_get_flag();
bool tpdev_is_ready();
bool tpdev_is_unusable();
bool tpdev_is_mouse();   // the desktop's mouse is the panel: no controller to adjust
bool tpdev_inject_state(const TouchState* state);
void tpdev_hide_cursor_in_rect();

// Task callbacks, for tests that drive the device without the task system.
void tpdev_init(void* work);
void tpdev_update(void* work);
void tpdev_exit(void* work);
void tpdev_draw(void* work);
// Queues a command (nine bytes are taken, the checksum computed); false while one waits.
bool tpdev_send(TouchPanelWork* w, const uint8_t* nine, uint8_t reply_letter);
// 1 done, 0 pending, -1 failed.
int tpdev_command_result(const TouchPanelWork* w);

struct TouchDeviceState;
// The touch state in the touch-region task's form (ui2d/touch.h); false without the task.
bool tpdev_device_state(TouchDeviceState& out);
