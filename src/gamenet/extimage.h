// Two per-frame members of the network session: the extend-image install, which
// fetches the two parts of the extra data image from the venue file server through
// the venue file service's binary sync (and reboots 5 s after completion when it was
// started with an image name), and the link monitor, which watches the network
// interface that carries the connection to the venue file service (TCP port 30000).
// Main thread only. The session task sets both up and steps them.
#pragma once
#include <cstdint>
#include <string>

// What the install and the monitor ask of the cabinet. Null entries read as absent.
struct ExtImageHost {
    bool (*enabled)();                 // the platform's install flag byte is 0
    int (*startup_mode)();
    bool (*download_option)();         // the application's download-option query
    int (*system_screen)();            // the top-level system screen (14: start-up check)
    void (*reboot)();
    void (*draw_text)(int x, int y, const char* text);
    // Link monitor: the local address of the first TCP connection whose remote port
    // is the given one; the interface index whose first address is that address
    // (0 none); the number of interfaces; an interface's operational status
    // (4 connected, 5 operational).
    bool (*tcp_local_addr_for_port)(uint16_t port, uint8_t out[4]);
    int (*iface_index_for_addr)(const uint8_t addr[4]);
    int (*iface_count)();
    bool (*iface_oper_status)(int index, int* status);
    uint32_t (*now_ms)();              // the monitor's millisecond clock
};
const ExtImageHost& extimage_host();
void extimage_set_host(const ExtImageHost& host);
void extimage_reset_host();

// The two part names as drive paths (mapped under the storage root). Defaults
// "E:/extend/image0.bin" and "E:/extend/image1.bin".
void extimage_set_part_paths(const char* part0, const char* part1);

// True for an image name that may be handed on: 1..63 characters of letters, digits,
// '.', '_', '-' and ':', not starting with '.', without "..". Anything that could
// name a path elsewhere (separators, drive letters, parent steps) is refused.
bool extimage_name_acceptable(const char* name);
// True when a drive path maps to a file strictly inside the storage root.
bool extimage_path_confined(const char* drive_path);

// ---- install ----
void net_extend_image_setup();        // when the network is started
void net_extend_image_release();      // at teardown
void net_extend_image_step();         // per frame
void net_extend_image_draw();         // from the session's information drawing
// False unless enabled, idle (state 0) and given an acceptable name.
bool net_start_extend_image_install(const char* name);
// The session API's install without a name (no reboot at the end).
void extimage_request_forced();
// 1 waiting/measuring, 2 installing (progress set), 3 complete, 4 failed (error code
// set), 0 otherwise.
int net_get_extend_image_status(int* error_code, float* progress);
int extimage_state();                 // 0..13 (tests and the information page)

// ---- link monitor ----
void net_link_monitor_setup();        // construction of the session
void net_link_monitor_read_table();   // when the network is started
void net_link_monitor_release();
void net_link_monitor_step();         // per frame
bool link_monitor_active();
bool link_monitor_is_down();          // active and no valid entry, or status not 4/5
