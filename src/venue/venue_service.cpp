// The venue file service as the network session asks it (see venue_service.h).
#include "venue/venue_service.h"

#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "venue/lfs_client.h"
#include "venue/lfs_syncjobs.h"
#include "venue/venue_task.h"

namespace {

// The client the session may talk to: none while the task is closed, off, or its
// service did not start.
LfsClient* live_client() { return venue_task_service_started() ? venue_task_client() : nullptr; }

// "sync_client" announcements of other cabinets arrive as pushed events of this kind.
constexpr int32_t kAnnounceKind = 1;

// The binary sync the session started last (cleared when the task's driver is gone).
const LfsSyncDriver* g_sync_owner = nullptr;

// The share-folder path of a drive path inside it ("E:/extend/image0.bin" ->
// "image0.bin"); false for anything else.
bool share_relative(const char* drive_path, std::string* out) {
    if (!drive_path) return false;
    const size_t n = std::strlen(kVenueShareFolder);
    if (std::strncmp(drive_path, kVenueShareFolder, n) != 0 || drive_path[n] != '/' || drive_path[n + 1] == '\0')
        return false;
    *out = drive_path + n + 1;
    return true;
}

}  // namespace

int32_t lfs_client_request(const char* command, const void* payload, size_t size) {
    LfsClient* c = live_client();
    if (!c || !command) return -1;
    return c->request(command, payload, size, 5);
}

int lfs_request_poll(int32_t id, std::string* data) {
    LfsClient* c = live_client();
    if (!c) {
        if (data) data->clear();
        return -1;
    }
    return c->poll_response(id, data);
}

void lfs_request_release(int32_t id) {
    if (LfsClient* c = live_client()) c->release(id);
}

bool lfs_request_finished(int32_t id) {
    LfsClient* c = live_client();
    return !c || c->poll_response(id, nullptr) <= 0;
}

bool lfs_pushed_message(std::string* data) {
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
int lfs_server_state() { return venue_task_is_open() ? 2 : 0; }

bool lfs_client_running() {
    LfsClient* c = live_client();
    return c && c->is_available();
}

bool lfs_client_connected() { return lfs_client_running(); }

bool lfs_busy() {
    LfsClient* c = live_client();
    return c && (c->phase() == 0 || c->phase() == 1);
}

int lfs_connection_kind() {
    LfsClient* c = live_client();
    return c ? c->status() : 1;
}

// -1 (gave up) when the task is open without a service, so the check fails at once
// instead of waiting out its time; 0 (not yet) while the task is not open.
int lfs_peer_state() {
    if (LfsClient* c = live_client()) return c->phase();
    return venue_task_is_open() ? -1 : 0;
}

// Off leaves the retry as it was: a satellite started before its server (or whose check
// failed) must still find the server once it listens.
void lfs_set_link_check(bool on, uint32_t interval_usec) {
    if (!on) return;
    if (LfsClient* c = live_client()) c->set_retry(true, int32_t(interval_usec > 0x7FFFFFFFu ? 0x7FFFFFFFu : interval_usec));
}

// The server cabinet has no source of its own for the image: a name is noted only.
void lfs_set_extend_image_name(const char* name) {
    if (name && *name) log_print(LOG_SEV_NOTICE, "venue: extend image \"%s\" asked for\n", name);
}

uint32_t lfs_lan_id() {
    LfsClient* c = live_client();
    return c ? c->server_identity() : 0;
}

void lfs_reload() {
    if (LfsClient* c = live_client()) c->reconnect();
}

bool binary_sync_start(const char* drive_path, int kind, uint32_t options) {
    g_sync_owner = nullptr;
    LfsSyncDriver* d = live_client() ? venue_task_sync() : nullptr;
    std::string rel;
    if (!d || !share_relative(drive_path, &rel)) return false;
    // Kind 2 asks for the size only: the file job's flag 2.
    const int32_t flags = int32_t(options & (1u | 4u | 8u | 0x10u | 0x20u)) | (kind == 2 ? 2 : 0);
    if (!d->start_file(rel, flags)) return false;
    g_sync_owner = d;
    return true;
}

int binary_sync_poll(float* fraction, uint64_t* size) {
    const LfsSyncDriver* d = venue_task_sync();
    if (!d || d != g_sync_owner || d->file_job.path.empty()) return 4;
    const int32_t r = d->file_job.progress(fraction);
    if (size) *size = d->file_job.size;
    return r;
}
