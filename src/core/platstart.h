// The game's side of the cabinet board: what kulib starts at launch and in which
// order, the system-data checks, DIP switches, coin credit, the network status,
// the hardware monitor, the master process, the per-frame post-frame step, the
// display-resolution switch and the orderly shutdown. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "kulib/sysdata.h"

struct PlatState {
    bool net_ready;
    bool storage_ok, log_ok, hm_ok, eeprom_ok, sram_ok;
    bool develop;
    bool first_start;
    int32_t process_count;
    uint32_t dip_flags;        // bank A bits 0..1 -> 0..1, bank B bits 0..7 -> 2..9
    int32_t monitor_setting;   // bank B bits 4..6
    // network status
    int32_t net_state;
    bool net_pending;
    int32_t net_retries;
    int32_t net_error;
    bool addr_known;
    bool same_subnet;
    char ip_text[16], bcast_text[16], mask_text[16];
    // storage scan
    int32_t scan_state;
    int32_t scan_counter;
    int32_t scan_count;
    int32_t scan_index;
    bool scan_pending;
    uint8_t mounted_drive;
    char scan_label[32];
    // master step
    int32_t master_step;
    int32_t log_request;       // 1 asked, 2 running, 3 done, 4 failed
    bool log_send_failed;
    uint32_t event_seq;
    bool errlog_on;
    int32_t errlog_count;
    // extend storage and game id
    bool extend_image_present;
    bool game_id_matched;
    bool credit_save_pending;
};
extern PlatState plat_state;

// The game's copies of the system-data records.
struct PlatSysData {
    KuSysStatic st;
    KuSysCredit credit;
    KuSysNetwork net0, net1;
    KuSysHistory history;
    KuSysBackup backup;
};
extern PlatSysData plat_sysdata;

// The board's start-up comes in two parts, its post-frame step in two and its shutdown in
// one, so that the update services (venue/updsvc.h), which sit above the core, run where
// the board's order puts them: between the parts, and before the shutdown (start-up's
// board row, app/startup.cpp, makes that order).
bool net_startup();
bool platform_startup();         // up to the extend storage's first check; false without a network stack
void platform_startup_finish();  // the extend storage again, the hardware monitor, the clock, the game record
void board_post_frame_inputs();  // input, DIP switches, credit, network status
void board_post_frame_checks();  // hardware monitor, storage scan, master process
void platform_shutdown();
bool set_display_resolution(int width, int height);
bool log_to_event_log(int level, const char* text);
// The storage scan's "SHDBG" volume as a drive letter (upper case), 0 when none.
char platstart_debug_drive_letter();
// DIP switch 2 (bit 3 of the switch word).
bool platstart_dip_switch2();
void dip_read();
bool master_log_done(std::string* folder);
void master_log_request();          // the test menu asks the master process for its log
bool error_log_set(int value);
bool game_id_matches();
bool game_id_stamp();
bool net_link_ok();

// Free play of the coin accounting: the operator's setting, handed over at start-up once the
// backup records are read (the coin set-up itself always starts with it off).
void coin_credit_set_free_play(bool on);

// Steps of the post-frame step, callable alone.
void credit_save();
// Stores the credit state and counters into the backup system data now; false on a failed write.
bool credit_store_system_data();
void net_status_step();
void storage_scan_step();
void master_step();
void extend_storage_check();
bool extend_image_present();

// Tests: a network stack that fails to start, and a trace of the post-frame
// step's parts (each called with its name).
void platstart_test_fail_net_stack(bool fail);
void platstart_test_set_trace(void (*trace)(const char* step));
void platstart_trace(const char* step);  // a post-frame part of start-up's own, traced the same way
