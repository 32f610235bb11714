// The two overlays of a credit: the end-play overlay "GSQT" (an end button for the whole
// credit, its confirmation notice and the exchange of unspent game points for materials)
// and the continue overlay "GSCT" (the notice that sells one more game-point purchase when
// the points run out). Both are plain tasks (id 80, priority 6) drawing through the popup
// notices. Main thread only.
#pragma once
#include <cstdint>

#include "score/material_lottery.h"
#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct PopupWindow;
struct SprDraw;

constexpr uint32_t GSQT_LAYOUT = 0x20031;  // bank 2, scene 49
constexpr uint32_t GSQT_TOUCH_LAYER = 0x400;

struct GsqtWork {
    AetSlot button;
    AetSlot filter;
    TouchRegion* end_region;
    int32_t countdown;  // frames
    uint8_t usable;
    uint8_t block_request;
    uint8_t notice_request;
    uint8_t by_request;
    uint8_t notice_style;
    uint8_t retry_request;
    uint8_t select_request;
    uint8_t no_limit;
    int32_t state;        // 0 initial, 1 idle, 2 dialog, 3 exchange, 4 cancelled, 5 materials, 6 closing
    int32_t button_step;
    PopupWindow* dialog;
    MaterialPair materials[3];
    uint8_t daily_limit;
    // Our own: the filter set up, touch allowed this frame, the exchange done this credit,
    // the dialog's text case and its text.
    uint8_t filter_ready;
    uint8_t touch_enabled;
    uint8_t exchanged;
    int32_t prev_countdown;  // the countdown before this frame's step
    int32_t text_case;
    char text[768];
};

struct GsctWork {
    int32_t state;  // 0 waiting for the notice, 1 counting down, 2 purchase sent, 3 finished
    int32_t last_countdown;
    int32_t timer;
    PopupWindow* notice;
    uint8_t touched;
};

TaskInfo* gsqt_open();
bool gsqt_close();
bool gsqt_is_busy();
bool gsqt_hide_once();
bool gsqt_request_notice(uint8_t style);
bool gsqt_request_from_retry();
bool gsqt_request_from_select();
GsqtWork* gsqt_work();  // null without the task

TaskInfo* gsct_open();
void gsct_close();
// The continue overlay follows the game-point code's continue phase: open while it runs.
void gsct_follow_continue(bool open);
GsctWork* gsct_work();

// The task callbacks (run by the task system; tests drive them too).
void gsqt_init(void* work);
void gsqt_update(void* work);
void gsqt_exit(void* work);
void gsqt_draw(void* work);
void gsct_init(void* work);
void gsct_update(void* work);
void gsct_exit(void* work);

// The dialog's text for a case 0..3 (with or without the exchange clause); case 3 prints
// the daily limit. Empty for other cases.
void gsqt_dialog_text(int text_case, bool exchange, int limit, char* out, int cap);
// The materials notice's lines, "<name> × <count>\n" per filled pair.
void gsqt_material_lines(const MaterialPair* pairs, char* out, int cap);
void gsqt_material_text(SprDraw* box, uintptr_t work);
