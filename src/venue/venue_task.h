// The venue file service's frame task: on the venue's server cabinet it runs the
// file server and steps it each frame; on the other cabinets it runs the file
// client and its sync driver. Closing the task stops whatever it started.
#pragma once
#include <cstdint>
#include <string>

#include "venue/lfs_wire.h"

class LfsServer2;
class LfsClient;
class LfsSyncDriver;

struct VenueTaskConfig {
    // On unless the setting turns it off; off, the task runs but touches no network.
    bool enabled = true;
    bool server = false;          // this cabinet is its venue's server
    int32_t cabinet = 0;          // cabinet number of the start-up word
    uint32_t group_id = 0;
    LfsNetConfig net;
    // Where a client looks for the server: a dotted probe target (the venue's
    // broadcast address by default) or, when set, the server's "address:port".
    std::string probe_address = "255.255.255.255";
    std::string server_address;
    bool file_sharing = false;    // a complete extension image is held
};

// The settings "VenueServiceEnable" (default true), "VenueBindAddress", "VenuePort",
// "VenueProbeAddress", "VenueServerAddress" and "VenueServerCabinet", with the operator
// setting's start-up mode (server or not) and cabinet number. Of several cabinets on one
// machine ("-pK") only the server cabinet (1 by default) serves; each binds its own
// address and the others probe the server's. A bad value is logged and ignored.
// Files the venue shares and syncs (the extend image's parts) live in the folder below.
VenueTaskConfig venue_task_config_from_settings();
constexpr const char* kVenueShareFolder = "E:/extend";

void venue_task_open();
void venue_task_open(const VenueTaskConfig& cfg);
bool venue_task_is_open();
// True once the server listens (server) or the client thread runs (client).
bool venue_task_service_started();

// What the running task holds (null when closed or off). The server cabinet runs
// a client of its own server too, but no sync driver.
LfsServer2* venue_task_server();
LfsClient* venue_task_client();
LfsSyncDriver* venue_task_sync();

// The title-server client's view of this cabinet's file client (netservice/venuelink.h):
// available, a request (negative when refused), its answer (above 0 pending, 0 answered,
// below 0 failed), the server's update bits.
bool venue_task_available();
int32_t venue_task_request(const char* command);
int32_t venue_task_take_response(int32_t id, std::string* answer);
bool venue_task_test_update_bit(int bit);
void venue_task_clear_update_bit(int bit);
