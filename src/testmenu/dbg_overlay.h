// The debug overlay (task 81, opened at start-up, runs for the whole run and while the
// game is paused): frame time and its average, tick count, clock line, frame meter, heap
// report and a one-line keyboard console. What shows is chosen by debug flag bits.
#pragma once
#include <cstdint>
#include <string>

struct DebugOverlayWork {
    // heap page view
    int32_t heap = 0;
    int32_t page = 0;
    float peak_ratio[8] = {};
    uint8_t page_view = 0;
    // frame meter
    int32_t hold = 0;
    int32_t span = 0;
    // frame-time average
    uint32_t sum = 0;
    uint32_t ring[64] = {};
    uint32_t samples = 0;
    uint32_t average = 0;
    uint8_t first_frame = 0;
    // console
    uint8_t armed = 0;
    std::string* input = nullptr;
    std::string* echo = nullptr;
    std::string* reply = nullptr;
    int32_t input_timer = 0;
    int32_t echo_timer = 0;
    uint8_t visible = 0;
};

void debug_overlay_open();
void debug_overlay_init(void* work);
void debug_overlay_update(void* work);
void debug_overlay_exit(void* work);
void debug_overlay_draw(void* work);
DebugOverlayWork* debug_overlay_work();  // null while the task is not open

// Runs the input line as a command; true when it was taken as one (the arming word the
// first time included). The arming word is the setting "DebugConsoleWord" (11 lower-case
// letters); without it the console cannot be armed.
bool console_run_command(DebugOverlayWork& w);
// One typed character (0 none), then the timers by `frames` game frames.
void console_input_char(DebugOverlayWork& w, int ch, int frames);
// 0 when the first n characters of `text` equal the whole of `literal`.
int prefix_compare(const char* literal, const char* text, int n);
// Tests set the arming word directly (empty: none).
void console_set_arming_word(const char* word);
