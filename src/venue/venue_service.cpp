// The network session's venue file service over the venue task (see venue_service.h).
#include "venue/venue_service.h"

#include "gamenet/venue_seam.h"
#include "venue/lfs_client.h"
#include "venue/venue_task.h"

namespace {

// The client the session may talk to: none while the task is closed, off, or its
// service did not start.
LfsClient* live_client() { return venue_task_service_started() ? venue_task_client() : nullptr; }

// "sync_client" announcements of other cabinets arrive as pushed events of this kind.
constexpr int32_t kAnnounceKind = 1;

class TaskVenueService final : public NetVenueService {
public:
    int32_t request(const char* command, const void* payload, size_t size) override {
        LfsClient* c = live_client();
        if (!c || !command) return -1;
        return c->request(command, payload, size, 5);
    }
    int poll(int32_t id, std::string* data) override {
        LfsClient* c = live_client();
        if (!c) {
            if (data) data->clear();
            return -1;
        }
        return c->poll_response(id, data);
    }
    void release(int32_t id) override {
        if (LfsClient* c = live_client()) c->release(id);
    }
    bool request_finished(int32_t id) override {
        LfsClient* c = live_client();
        return !c || c->poll_response(id, nullptr) <= 0;
    }
    bool take_pushed(std::string* data) override {
        LfsClient* c = live_client();
        if (!c || !data) return false;
        LfsEvent e;
        // Nothing else reads the queue: other kinds are dropped so they cannot block it.
        while (c->peek_event(&e)) {
            c->pop_event();
            if (e.kind == kAnnounceKind) {
                *data = e.data;
                return true;
            }
        }
        return false;
    }
    // Ready once the task has settled: then either its service runs or there is none.
    int server_state() override { return venue_task_is_open() ? 2 : 0; }
    bool client_running() override {
        LfsClient* c = live_client();
        return c && c->is_available();
    }
    bool client_connected() override { return client_running(); }
    bool busy() override {
        LfsClient* c = live_client();
        return c && (c->phase() == 0 || c->phase() == 1);
    }
    int connection_kind() override {
        LfsClient* c = live_client();
        return c ? c->status() : 1;
    }
    // -1 (gave up) when the task is open without a service, so the check fails at once
    // instead of waiting out its time; 0 (not yet) while the task is not open.
    int peer_state() override {
        if (LfsClient* c = live_client()) return c->phase();
        return venue_task_is_open() ? -1 : 0;
    }
};

TaskVenueService g_service;

}  // namespace

NetVenueService* venue_task_net_service() { return &g_service; }
