// What the network session's venue steps (start-up checks, venue clock, extend-image
// install) ask of the venue file service: requests and pushed messages, the start-up
// calls and the binary sync. The service lives in src/venue; until its session-side
// calls exist this seam stands between. The null default is a service that never runs
// (every request refused, nothing pushed, the client never running).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class NetVenueService {
public:
    virtual ~NetVenueService() = default;
    // Requests: an id, or a negative value when refused. Poll: >0 pending, 0 answered
    // (data filled), <0 failed.
    virtual int32_t request(const char* command, const void* payload, size_t size) { (void)command; (void)payload; (void)size; return -1; }
    virtual int poll(int32_t id, std::string* data) { (void)id; (void)data; return -1; }
    virtual void release(int32_t id) { (void)id; }
    virtual bool request_finished(int32_t id) { (void)id; return true; }
    // Messages pushed by other cabinets ("sync_client" announcements); one at a time.
    virtual bool take_pushed(std::string* data) { (void)data; return false; }

    virtual void set_broadcast(const char* address, int port_offset) { (void)address; (void)port_offset; }
    virtual int server_state() { return 0; }   // 2: ready to start
    virtual void start_server() { }
    virtual void start(int cabinet_id, int role) { (void)cabinet_id; (void)role; }
    virtual void set_wait_over() { }
    virtual bool client_running() { return false; }   // running and not stopped
    virtual bool client_connected() { return false; }
    virtual bool busy() { return false; }
    virtual int connection_kind() { return 1; }       // 0..6
    virtual int peer_state() { return 0; }
    virtual void set_link_check(bool on, uint32_t interval_usec) { (void)on; (void)interval_usec; }
    virtual void set_extend_image_name(const char* name) { (void)name; }
    virtual void reload() { }
    virtual void stop() { }

    // Binary sync of the extend image's parts: start a size query (kind 2) or a
    // transfer (kind 0 with option bits); poll answers 2 running (fraction set),
    // 3 done (size set for a size query), 4 error.
    virtual bool sync_start(int part, int kind, uint32_t options) { (void)part; (void)kind; (void)options; return false; }
    virtual int sync_poll(float* fraction, uint64_t* size) { (void)fraction; (void)size; return 4; }
};

NetVenueService& net_venue_service();
// Installs the service (null: the default that never runs). Not owned.
void net_venue_service_install(NetVenueService* service);
