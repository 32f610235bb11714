// The launch block: what the command line, the configuration file and the start-up
// decide for the whole run. One instance; main thread.
#pragma once
#include <cstdint>

struct LaunchBlock {
    uint32_t launch_flags;    // bit 0 -gdb, 1 -img, 2 -clear-backup, 3 -clear-hdd, 5 show version info
    uint32_t tick_count;
    uint32_t frame_count;
    uint32_t last_time;
    int32_t tick_acc;
    int32_t test_mode;        // 1 test menu; -1 asks the system step to quit
    uint8_t quit_flag;
    int32_t sysmode_words[2];
    int32_t cabinet_id;
    const char* name_arg;
    uint8_t full_screen;
    uint8_t capture_on;
    int32_t capture_mode;
    int32_t screen_mode;
    int32_t screen_option;
    uint8_t net_check_off;
    int32_t quiet_level;
    float window_x;
    float window_y;
    int32_t special_version;
    int32_t vblank_wait;
    int32_t error_code;
    int32_t error_detail;
    uint32_t error_word;
    int32_t error_count;
    uint8_t error_log_open;
    const char* config_file;
    int32_t download_state;
    int32_t net_words[2];
    uint32_t control_flags;   // the application's control flags (the title server pushes bits 0..15)
    int32_t gamemode_control; // the matching flag the title server hands the game-mode control
    int64_t closing_override;
    int argc;
    char** argv;
};

extern LaunchBlock launch_block;

// The network settings of the command line ("-svrmd-*", "-p", "-gsid=", "-nll="),
// -1 each until given; the network code reads them.
struct NetLaunchDefaults {
    int32_t server_mode;
    int32_t net_param;
    int32_t game_server_id;
    int32_t net_log_level;
};
extern NetLaunchDefaults net_launch_defaults;

// Puts the launch block and the network settings to their defaults.
void launch_block_reset();

// Errors the run has met (bits of the error word; some open a dated log file) and their reset.
void app_set_error_flags(uint32_t bits);
void app_clear_error_flags();
// The test menu runs or is asked for.
bool app_is_test_mode();
// The command line's quiet level is at least `level` (the feed and log lines it silences).
bool app_quiet_at_least(int level);
