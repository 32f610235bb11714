// The start-up check screen (task 2): opened by the boot mode, it preloads the
// resident object sets, runs the storage tool and checks the card reader, the
// touch panel, the network, the extend image and the service connections one
// after the other, printing "OK", "NG" or "NA" behind each line, then
// "COMPLETE." or "ERROR.". A failed check leaves a pending system error code
// (the first error wins) for the system-mode manager. Main thread only.
// Not here: the devices themselves (reached through a hook) and the text printer.
#pragma once
#include <cstdint>

#include "core/modes.h"

constexpr int STARTCHECK_MAX_LINES = 24;
constexpr int STARTCHECK_LINE_LEN = 64;

struct TextLineList {
    int32_t count;
    char line[STARTCHECK_MAX_LINES][STARTCHECK_LINE_LEN];
};

struct StartupCheckWork {
    int32_t step;       // 0..10
    int32_t sub_step;
    int32_t wait;       // frames before the next action
    TextLineList* lines;
    int32_t item;       // network item being checked
    int32_t code;       // failure code of the current check
};

void startup_check_open();
void startup_check_init(void* work);
void startup_check_update(void* work);
void startup_check_exit(void* work);
void startup_check_draw(void* work);
void startup_free_resident_objsets();

// The open check's work (null when the task is gone), for tests and tools.
const StartupCheckWork* startup_check_work();
// The screen text as drawn: every line followed by an empty line.
int startup_check_text(char* out, int room);

const char* startup_mode_name(int mode);   // "SATELLITE", "SERVER", "TITLE SERVER", "LIVE"

// Device states the hook reports for the card reader and the touch panel.
enum { SC_DEV_PENDING = 0, SC_DEV_READY = 1, SC_DEV_FAILED = 2 };
// Network item states: 0 not available, 1 in progress, 2 good, 3 failed.
// Extend-image installation phases.
enum { SC_INSTALL_NONE = -1, SC_INSTALL_WAITING = 0, SC_INSTALL_PROGRESS = 1, SC_INSTALL_DONE = 2,
       SC_INSTALL_FAILED = 3 };

// What the check asks of the devices and services around it. Queries (SCQ_*)
// return their answer; actions return 0. With no hook, startcheck_default_answer
// answers for this cabinet without a network: extend image present, the storage
// tool and the operator settings as they are, the card reader from the card task,
// the touch panel from its device task, the network's initialisation good and
// every connection "NA".
enum ScOp {
    SCQ_EXTEND_PRESENT,        // default 1
    SC_OBJSET_DEFER,           // a: 1 on / 0 off (the loader's per-set deferral bit, all sets)
    SC_OBJSET_LOAD,            // a: set
    SC_OBJSET_FREE,            // a: set
    SC_SCENE_COMMON_SETS,      // a: 1 load / 0 free
    SC_OBJSET_FINISH,          // finish every set's pending work synchronously
    SC_DEFRAG_START,
    SCQ_DEFRAG_STATE,          // 0 not started, 1 running, 2 finished
    SCQ_DEFRAG_REMAIN_S,       // whole seconds left
    SCQ_DEFRAG_RESULT,         // 0 SKIP, 1 OK, 2 NG, 3 TIMEOUT
    SC_DEFRAG_STOP,            // starts the stop command, marks the tool finished with 3
    SCQ_STARTUP_MODE,          // operator setting 0..3
    SCQ_CARD_READER_IN_USE,    // bit 0 of the operator settings' flag word (default 1)
    SCQ_CARD_READER,           // SC_DEV_*
    SCQ_TOUCH_PANEL,           // SC_DEV_*
    SCQ_NET_TASK,              // a network task exists (default 1)
    SCQ_NET_ITEM,              // a: item 0..4; its state
    SCQ_NET_FLAGS,             // the network task's own flag word
    SCQ_NET_SETTINGS_CHECKED,  // the platform obtained and checked its network settings
    SCQ_NAME_FLAGS,            // 0x800, 0x1000, 0x100 from the name resolution
    SC_EXTEND_INSTALL,
    SCQ_INSTALL_PHASE,         // SC_INSTALL_*
    SCQ_INSTALL_PERMILLE,      // progress fraction x 1000, truncated
    SCQ_INSTALL_ERROR,
    SC_REBOOT,                 // app_reboot
    SC_RESET_PARAMS,           // the reset of the game's parameter tables
    SC_OP_COUNT
};
using ScHook = int (*)(int op, int a, int b);
void startcheck_set_hook(ScHook hook);
int startcheck_default_answer(int op, int a, int b);
