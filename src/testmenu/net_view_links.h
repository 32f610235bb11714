// The matching-server view on the running cabinet: the input layer's frame as the view reads
// it, and whether the system modes open the view.
#pragma once
#include <cstdint>

struct NetViewInput;
struct InputLayerState;
struct TouchRecord;

// One frame of the input layer as the view reads it.
struct NetViewInputFrame {
    uint32_t pressed = 0;            // panel 1 switches pressed this frame
    uint32_t held = 0;               // panel 1 switches held
    uint32_t repeat = 0;             // 0x1000000 down, 0x2000000 up
    uint32_t start = 0;              // 0x400 while either player's START is held
    bool keyboard_drives = false;    // the input layer's application flag 0x20
    bool exit_key = false;
    bool key_up = false, key_down = false, key_enter = false, key_auto = false;   // pressed this frame
    bool key_modifier = false;       // held
    bool touching = false;
    int touch_x = 0, touch_y = 0;
};

// Edges, the drag and the timed exit combination need the frames before.
class NetViewInputReader {
public:
    static constexpr int kExitHoldFrames = 300;
    void read(const NetViewInputFrame& frame, NetViewInput* out);

private:
    bool was_touching_ = false;
    int touch_start_y_ = 0;
    int exit_hold_ = 0;
};

// The system modes ask whether the view is wanted (only while the developer setting
// allows it): it opens once per start-up.
bool net_view_wanted();
void net_view_mark_opened();
