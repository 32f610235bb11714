// The base services' imports. The foundation sits below everything, so each entry is a
// lower layer reaching a higher one: the board's event log, switches and main id (kulib),
// the application's input bank, screen capture, the root task's step, the network-service
// clock, the current camera and the field's item and machine references. Defaults are the answers of a program without the
// higher layer (no log, no input, no debug drive, no camera, nothing found); start-up puts
// the real ones in (core/base_install.cpp). Tests replace the camera, the capture entries,
// the debug drive's letter and switch, the event log, the input, the network clock and the
// field references (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct GeomCamera;
struct ItemRef;
struct MachineRef;
struct tm;

struct BaseImports {
    // The platform event log (the board library's writer once it is open).
    bool (*event_log_write)(int severity, const char* text);
    // Record 0 of the per-player input bank: held and newly pressed buttons.
    bool (*player_input)(uint32_t* on, uint32_t* trigger);

    // The debug drive's neighbours.
    char (*debug_drive_letter)();            // the "SHDBG" volume's letter, 0 when none
    bool (*dip_switch2)();                   // DIP switch 2 (bit 3 of the switch word)
    const char* (*main_board_id)();
    bool (*capture_running)();
    void (*capture_start)();                 // the capture task and one shot of the screen
    void (*capture_stop)();

    // The root task's step (the application's system step).
    void (*system_step)(void* work);

    // The network-service clock: 0 with its local time, else non-zero (machine clock).
    int (*network_clock)(struct tm* out);

    // The current camera of the calling thread's render slot, for projections.
    void (*camera)(GeomCamera* out);

    // Field references: an item or machine by key.
    bool (*item_ref_find)(uint32_t key, ItemRef* ref);
    bool (*machine_ref_find)(uint32_t key, MachineRef* ref);
};

BaseImports& base_imports();
// The table with every entry at its working default.
const BaseImports& base_imports_defaults();

// Start-up (core/base_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void base_install();
void base_imports_check(ImportsRows& rows);
