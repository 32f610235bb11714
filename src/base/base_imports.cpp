// The base services' imports with their working defaults: a program without the
// higher layers writes the platform event log itself, has no input, no board, no
// capture, no root step, the machine's clock, no camera and no field.
#include "base/base_imports.h"

#include <sys/stat.h>

#include <string>

#include "base/geom_project.h"
#include "platform/clock.h"
#include "platform/eventlog.h"
#include "platform/paths.h"

namespace {

// The platform's mapping of a severity to an event kind and category.
bool event_log_write(int severity, const char* text) {
    static uint32_t seq = 0;  // called under the log's lock
    int kind = kPlatEventInformation, category = 0;
    switch (severity) {
        case 0:
        case 1: kind = kPlatEventError, category = 3; break;
        case 2: kind = kPlatEventError, category = 2; break;
        case 3: kind = kPlatEventError, category = 1; break;
        case 4: kind = kPlatEventWarning; break;
        case 6:
        case 7: kind = kPlatEventSuccess; break;
        default: break;
    }
    return plat_eventlog_write(kind, category, seq++, text);
}

bool no_input(uint32_t* on, uint32_t* trigger) {
    if (on) *on = 0;
    if (trigger) *trigger = 0;
    return false;
}

// The "SHDBG" volume is drive M: present when its folder under the storage root is.
// Asked every frame, so the folder is looked at only once a second.
char drive_m_folder() {
    static uint64_t next_check_us = 0;
    static char letter = 0;
    uint64_t now = plat_usec();
    if (now >= next_check_us) {
        next_check_us = now + 1000000;
        struct stat st{};
        std::string dir = plat_map_path("M:/");
        letter = stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 'M' : 0;
    }
    return letter;
}

bool switch_off() { return false; }
const char* no_board_id() { return ""; }
bool no_capture() { return false; }
void capture_none() {}
void no_step(void*) {}
int no_network_clock(struct tm*) { return -1; }


void no_camera(GeomCamera* out) { *out = GeomCamera{}; }
bool no_item(uint32_t, ItemRef*) { return false; }
bool no_machine(uint32_t, MachineRef*) { return false; }

BaseImports make_defaults() {
    BaseImports t{};
    t.event_log_write = event_log_write;
    t.player_input = no_input;
    t.debug_drive_letter = drive_m_folder;
    t.dip_switch2 = switch_off;
    t.main_board_id = no_board_id;
    t.capture_running = no_capture;
    t.capture_start = capture_none;
    t.capture_stop = capture_none;
    t.system_step = no_step;
    t.network_clock = no_network_clock;
    t.camera = no_camera;
    t.item_ref_find = no_item;
    t.machine_ref_find = no_machine;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const BaseImports& base_imports_defaults() {
    static const BaseImports t = make_defaults();
    return t;
}

BaseImports& base_imports() {
    static BaseImports t = base_imports_defaults();
    return t;
}
