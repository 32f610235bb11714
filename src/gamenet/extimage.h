// Two per-frame members of the network session: the extend-image install, which
// fetches the two parts of the extra data image from the venue file server through
// the venue file service's binary sync (and reboots 5 s after completion when it was
// started with an image name), and the link monitor, which watches the network
// interface that carries the connection to the venue file service (TCP port 30000).
// The interface tables and the clock are the session's imports. Main thread only. The
// session task sets both up and steps them.
#pragma once
#include <cstdint>
#include <string>

// The two part names as drive paths (mapped under the storage root). Defaults
// "E:/extend/image0.bin" and "E:/extend/image1.bin", in the venue's share folder, which
// the venue server shares and the binary sync copies into.
void extimage_set_part_paths(const char* part0, const char* part1);
void extimage_reset_part_paths();
// The option bits of a part's transfer: 1 (check the CRC) for a part of at most 10 MiB,
// 4 when forced, 0x20 for part 1, 8 with the application's download option.
uint32_t extimage_transfer_options(uint64_t size, bool forced, int part, bool download_option);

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
