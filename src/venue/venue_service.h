// The venue file service as the network session asks it (its start-up checks, the venue
// clock and the extend-image install): requests to the venue server, announcements other
// cabinets pushed, the client's connection state and the binary sync of a shared file.
// All of it goes to the venue task's file client (venue_task.h); while the task is closed,
// off, or its service did not start, requests are refused and the client is not running.
// The task starts its own server and client from the settings, so the session's start-up
// checks only read and adjust what the task already runs. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Requests: an id, or a negative value when refused (5 s time-out). Poll: > 0 pending,
// 0 answered (data filled), < 0 failed. A finished request still needs its release.
int32_t lfs_client_request(const char* command, const void* payload, size_t size);
int lfs_request_poll(int32_t id, std::string* data);
void lfs_request_release(int32_t id);
bool lfs_request_finished(int32_t id);
// One "sync_client" announcement another cabinet pushed; false when none is waiting.
bool lfs_pushed_message(std::string* data);

// ---- the session's start-up checks ----
int lfs_server_state();        // 2 once the task has settled (its service runs, or none)
bool lfs_client_running();     // the client holds its connection
bool lfs_client_connected();
bool lfs_busy();               // still looking for the server
int lfs_connection_kind();     // 0 connected .. 6 connected, cabinet index shared
int lfs_peer_state();          // the client's phase; -1 when the task runs without a service
// The link check: on, the client retries a lost or missing server every `interval_usec`;
// off changes nothing (the client keeps retrying at the last interval).
void lfs_set_link_check(bool on, uint32_t interval_usec);
void lfs_set_extend_image_name(const char* name);
void lfs_reload();             // the test menu's re-test: the client connects again
// The venue's LAN id: the identity word of the venue server this cabinet's client is
// greeted by (0 while it has none).
uint32_t lfs_lan_id();

// ---- binary sync of a shared file ----
// Starts the size query (kind 2) or the copy (kind 0, option bits 1 check the CRC,
// 4 resume, 8 small parts, 0x20 finish) of a file of the venue's share folder
// (kVenueShareFolder, given as a drive path inside it) into the same place here.
// False when this cabinet has no sync (the server, the task off) or the path lies
// outside the folder.
bool binary_sync_start(const char* drive_path, int kind, uint32_t options);
// 1 started, 2 running (fraction set), 3 done (size set), 4 error or none started.
int binary_sync_poll(float* fraction, uint64_t* size);
