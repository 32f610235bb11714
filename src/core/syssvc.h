// System services of the application core: the storage roots and the scratch
// folder, the hard-disk clear request, the reboot marker, the crash-log path,
// child processes and the storage-defragment tool's bookkeeping, and the
// message-line holder task. Everything these services create or remove lies
// under the cabinet's storage root. Main thread only.
#pragma once
#include <cstdint>
#include <string>

// ---- storage roots ----
// data "Y:" / ".", extend "W:" / "./extend", ram <data>/ram, log <data>/dbg.
void storage_setup_roots(bool installed);
void storage_reset_tmp();
// Host path of a storage-service game path: drive paths map through the
// storage root's drive folders; a path relative to the working folder (the
// layout of a run that is not the installed image) lies in the storage root's
// top folder. ".." never climbs out.
std::string syssvc_host_path(const std::string& game_path);
// True when host_path (after resolving links of its parent) lies strictly
// inside the storage root.
bool syssvc_under_storage_root(const std::string& host_path);

// ---- hard-disk clear ----
bool clear_hdd_check();
void clear_hdd_remove(int flags);
bool clear_hdd_request_write(int flags);   // false only when the file could not be written
std::string clear_hdd_request_path();      // game path: <ram>/clear_hdd_req.txt
// "-clear-hdd" (launch_flags bit 3): the ram, log, patch and opt folders;
// "-clear-backup" (bit 2): the board's backup memory (SRAM record folder).
// Run in the launch set-up, before the backup memory is opened.
void launch_clear_requests();

// ---- reboot and paths ----
void app_reboot();
const char* reboot_marker_path();   // game path of the marker; one static string
const char* err_log_path();         // "Y:/err.log"

// ---- child processes ----
struct ChildProcess {
    int32_t state;       // 0 never started, 1 running, 2 exited (code known), 3 exited (code unknown)
    uint32_t exit_code;
    int64_t process;     // the process id while running, else 0
};
// The command line is split at spaces and run directly (no shell).
bool child_run(ChildProcess* p, const char* command_line);
int child_wait(ChildProcess* p, int milliseconds);   // 1 exited, 0 timed out, -1 not running or failed
bool child_reap(ChildProcess* p);

// ---- storage-defragment tool ----
struct DefragState {
    int32_t state;          // 0 not started, 1 running, 2 finished
    int32_t result;         // 0 skipped, 1 good, 2 failed, 3 timed out
    uint32_t remaining_us;
    uint8_t running;
    ChildProcess launcher;
    ChildProcess stopper;
};
extern DefragState defrag_state;  // its start by the operator setting's day: card/defrag_day.h
void defrag_step();
void defrag_stop();

// ---- start-up ----
void sysservices_init();

// ---- message-line holder (task 61) ----
struct MessageList;
struct MsgLinesWork {
    uint8_t flags[2];
    MessageList* lists[3];
    int32_t shown;
    int32_t pending_shown;   // -1 nothing pending
};
void msglines_open();
void msglines_clear();
void msglines_show(int shown);

// Tests: the reboot's one-second sleep.
void syssvc_test_set_sleep(void (*sleep_ms)(int ms));
