// CAD TEST: the developers' IC-card screen of the debug menu. It drives the card task's
// slot by hand (read, eject, format, blank, copies, upgrade, registration), writes the debug
// card file's records, injects faults, compares and dumps records and moves the player save
// record to and from the title server. Its text goes to the debug console.
#pragma once
#include <cstdint>

struct TaskInfo;
struct PadState;

constexpr int CARDTEST_ITEMS = 27;

struct CardTestWork {
    int32_t cursor;        // selected command 0..26
    int32_t step;          // 0 idle, 1 start, 2 and above waiting
    uint8_t show_current;  // SHOT2 held: the card task's current record instead of the blocks
    uint8_t show_versions; // THUMB_L held: version lines even for damaged blocks
    int32_t result_timer;  // frames the last result stays shown
    uint8_t result;        // 1 success, 0 failure
    int32_t dump_kind;     // DUMP IMAGE selection 0..2
    uint8_t busy;          // the card task was busy this frame
};

TaskInfo* cardtest_open();
void cardtest_init(void* work);
// One frame with the given pad (the aux pad when the task runs); returns the busy flag.
bool cardtest_step(CardTestWork& w, const PadState& pad);
void cardtest_update(void* work);
void cardtest_exit(void* work);
void cardtest_draw(void* work);
