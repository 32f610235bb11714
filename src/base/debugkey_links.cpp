// Stand-ins for the debug drive's neighbours until their owners are on the main
// line: each entry of the default DebugDriveLinks is meant to be pointed at the real
// call (storage_scan_step's drive byte, dip_flags, app_ctrl_flags, log_close_file,
// log_set_file_name and the log state's name, dbg_dir, log_level, the screen-capture
// task, the version and main-board texts, the game's local time).
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>

#include "base/debugkey.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

// The "SHDBG" volume is drive M: present when its folder under the storage root is.
// Asked every frame, so the folder is looked at only once a second.
char standin_mounted_drive() {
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

bool standin_dip_switch2() { return false; }  // no board yet: the switch reads off

uint32_t g_app_ctrl = 0;
uint32_t standin_app_ctrl_flags() { return g_app_ctrl; }
void standin_set_app_ctrl_bits(uint32_t bits) { g_app_ctrl |= bits; }

char g_log_name[128] = {};
std::string g_dbg_dir = "./dbg";
void standin_log_close_file() {}
void standin_log_get_file_name(char out[128]) { std::memcpy(out, g_log_name, sizeof g_log_name); }
void standin_log_set_file_name(const char* name, bool) {
    std::strncpy(g_log_name, name ? name : "qvd.log", sizeof g_log_name - 1);
    g_log_name[sizeof g_log_name - 1] = 0;
}
void standin_set_dbg_dir(const char* dir) { g_dbg_dir = dir; }
const char* standin_storage_root() { return "."; }
void standin_set_log_level(int) {}
const char* standin_startup_time_text() { return ""; }
const char* standin_title_version() { return ""; }
const char* standin_main_board_id() { return ""; }
bool standin_capture_running() { return false; }
void standin_capture_start() {}
void standin_capture_stop() {}
int64_t standin_local_time() { return plat_wall_time() + 32400; }

const DebugDriveLinks kDefaults = {
    standin_mounted_drive,     standin_dip_switch2,      standin_app_ctrl_flags,   standin_set_app_ctrl_bits,
    standin_log_close_file,    standin_log_get_file_name, standin_log_set_file_name, standin_set_dbg_dir,
    standin_storage_root,      standin_set_log_level,     standin_startup_time_text, standin_title_version,
    standin_main_board_id,     standin_capture_running,   standin_capture_start,     standin_capture_stop,
    standin_local_time,
};

DebugDriveLinks g_links = kDefaults;

}  // namespace

const DebugDriveLinks& debug_drive_default_links() { return kDefaults; }
void debug_drive_set_links(const DebugDriveLinks& links) { g_links = links; }
const DebugDriveLinks& debug_drive_links() { return g_links; }
