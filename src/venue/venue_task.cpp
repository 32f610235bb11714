// The venue file service's frame task (see venue_task.h).
#include "venue/venue_task.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/config.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/socket.h"
#include "base/task.h"
#include "card/opsetting.h"
#include "core/platstart.h"
#include "kulib/kulib.h"
#include "netservice/short_code.h"
#include "platform/board.h"
#include "platform/cabinet.h"
#include "platform/paths.h"
#include "venue/lfs_client.h"
#include "venue/lfs_server.h"
#include "venue/lfs_syncjobs.h"

namespace {

// The venue file service runs here as one tagged frame task. Opening it leaves a configuration in
// g_pending; the task's init copies that into a new VenueState and starts the service, its update
// steps the server and the sync driver, and its exit takes everything down again. A serving
// cabinet holds a server and a client that probes it, another cabinet a client and a sync driver.
// The query functions at the end go through g_state and answer null, false or -1 while it or the
// object they need is absent.
constexpr uint32_t kTag = make_tag("LFSV");

// Which pointers are set tells the role: server stays null on a syncing cabinet, sync on a serving
// one, and all three when the service is disabled. An object can exist although its start failed,
// so success is read from started and not from the pointers.
struct VenueState {
    VenueTaskConfig cfg;
    std::unique_ptr<LfsServer2> server;
    std::unique_ptr<LfsClient> client;
    std::unique_ptr<LfsSyncDriver> sync;
    // Follows the server's start on a serving cabinet and the client's start on any other.
    bool started = false;
};

// Main thread only, like the task itself.
VenueState* g_state = nullptr;
// Carries the configuration from venue_task_open to task_init, which gets no argument of its own.
VenueTaskConfig g_pending;

bool dotted(const std::string& text, uint8_t out[4]) {
    uint32_t v = 0;
    if (!ipv4_parse_strict(text.c_str(), &v)) return false;
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (24 - 8 * i));
    return true;
}

// The server must be up before the client is made, because on a serving cabinet that client probes
// it. If the server fails to start, client and sync stay null.
void start_service(VenueState& s) {
    const VenueTaskConfig& c = s.cfg;
    if (c.server) {
        LfsServerConfig sc;
        sc.net = c.net;
        sc.group_id = c.group_id;
        sc.identity_word = cabinet_identity_word(system_main_id(), c.cabinet);
        op_setting_get_close_schedule(sc.closing_schedule);
        sc.share_base = plat_map_path(kVenueShareFolder);
        s.server = std::make_unique<LfsServer2>();
        s.server->set_file_sharing(c.file_sharing);
        s.started = s.server->start(sc);
        if (!s.started) return;   // the server said why; the cabinet goes on without the service
    }
    // The server cabinet's game code asks its own server like any other cabinet
    // does: its client probes the server's own address instead of the venue's.
    s.client = std::make_unique<LfsClient>();
    s.client->set_net(c.net);
    if (c.server) {
        const uint8_t* a = c.net.bind_addr;
        const bool any = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0;
        // Fits the longest dotted address, 15 characters and the terminator.
        char own[16];
        std::snprintf(own, sizeof own, "%u.%u.%u.%u", any ? 127u : a[0], any ? 0u : a[1], any ? 0u : a[2], any ? 1u : a[3]);
        s.client->set_group(c.group_id, own);
    } else {
        s.client->set_group(c.group_id, c.probe_address);
        if (!c.server_address.empty()) s.client->set_server_address(c.server_address);
        s.sync = std::make_unique<LfsSyncDriver>(*s.client);
        // The same folder the server shares, so a relative path names the same file on both
        // cabinets.
        s.sync->file_job.base = plat_map_path(kVenueShareFolder);
    }
    // The interval is in microseconds: 5 seconds.
    s.client->set_retry(true, 5000000);
    const uint8_t* b = c.net.bind_addr;
    if (c.server)
        log_print(LOG_SEV_NOTICE, "venue: this cabinet serves the venue's files on %u.%u.%u.%u:%u\n", b[0], b[1], b[2],
                  b[3], unsigned(c.net.tcp_port));
    else
        log_print(LOG_SEV_NOTICE, "venue: this cabinet syncs from the venue server at %s\n",
                  c.server_address.empty() ? c.probe_address.c_str() : c.server_address.c_str());
    const bool client_ok = s.client->start(c.cabinet, c.server ? 1 : 0);
    // A serving cabinet keeps started true even if its own client fails, since the server still
    // answers the others.
    if (!c.server) s.started = client_ok;
    if (!client_ok) log_print(LOG_SEV_ERROR, "venue: file client did not start\n");
}

void task_init(void*) {
    if (g_state) return;
    g_state = new VenueState;
    g_state->cfg = g_pending;
    if (g_state->cfg.enabled) start_service(*g_state);
}

void task_update(void*) {
    if (!g_state) return;
    // The client is not stepped here, as it works on its own thread.
    if (g_state->server) g_state->server->step();
    if (g_state->sync) g_state->sync->update();
}

void task_exit(void*) {
    if (!g_state) return;
    // The driver refers to the client, and both threads end before their objects go.
    g_state->sync.reset();
    // The client ends before the server because on a serving cabinet it talks to that server.
    if (g_state->client) g_state->client->stop();
    g_state->client.reset();
    if (g_state->server) g_state->server->stop();
    g_state->server.reset();
    delete g_state;
    g_state = nullptr;
}

}  // namespace

// A malformed value is logged and leaves the default. The role is settled last, because its
// fallback addresses depend on which addresses were set explicitly.
VenueTaskConfig venue_task_config_from_settings() {
    VenueTaskConfig c;
    ConfigStore** h = config_holder();
    std::string v;
    if (config_has_key(h, "VenueServiceEnable", 0)) {
        config_get_string(h, v, "VenueServiceEnable", 0);
        if (v == "true" || v == "TRUE" || v == "1") c.enabled = true;
        else if (v == "false" || v == "FALSE" || v == "0") c.enabled = false;
        else log_print(LOG_SEV_ERROR, "venue: VenueServiceEnable \"%s\" ignored (true or false)\n", v.c_str());
    }
    // A cabinet whose board wants no networking, or whose network the operator left
    // unstarted (the operator setting's IFNO byte), runs no file service: its network
    // session never checks the venue, and no other cabinet may sync from it.
    if (c.enabled && (!(board_settings().network_flags & 1u) || operator_settings().ifno != 0)) {
        log_print(LOG_SEV_NOTICE, "venue: off (this cabinet's network is not started)\n");
        c.enabled = false;
    }
    // True only for an address that parsed, which keeps the fallbacks further down from
    // overwriting it.
    bool bind_set = false;
    if (config_has_key(h, "VenueBindAddress", 0)) {
        config_get_string(h, v, "VenueBindAddress", 0);
        bind_set = dotted(v, c.net.bind_addr);
        if (!bind_set) log_print(LOG_SEV_ERROR, "venue: VenueBindAddress \"%s\" ignored\n", v.c_str());
    }
    if (config_has_key(h, "VenuePort", 0)) {
        config_get_string(h, v, "VenuePort", 0);
        char* end = nullptr;
        long port = std::strtol(v.c_str(), &end, 10);
        // Three consecutive ports: TCP, server probe, client probe.
        if (end && *end == '\0' && port >= 1 && port <= 65533) {
            // The limit of 65533 keeps the third port at 65535; with 65534 it would wrap to 0 in
            // 16 bits.
            c.net.tcp_port = uint16_t(port);
            c.net.probe_port = uint16_t(port + 1);
            c.net.client_probe_port = uint16_t(port + 2);
        } else {
            log_print(LOG_SEV_ERROR, "venue: VenuePort \"%s\" ignored\n", v.c_str());
        }
    }
    // Only checks the syntax, as the configuration keeps the address as text.
    uint8_t probe[4];
    bool probe_set = false;
    if (config_has_key(h, "VenueProbeAddress", 0)) {
        config_get_string(h, v, "VenueProbeAddress", 0);
        probe_set = dotted(v, probe);
        if (probe_set) c.probe_address = v;
        else log_print(LOG_SEV_ERROR, "venue: VenueProbeAddress \"%s\" ignored\n", v.c_str());
    }
    // Several cabinets on one machine ("-pK"): one of them serves (cabinet 1 unless
    // "VenueServerCabinet" names another), the others find it by the probe at its address.
    int server_cabinet = 1;
    if (config_has_key(h, "VenueServerCabinet", 0)) {
        config_get_string(h, v, "VenueServerCabinet", 0);
        char* end = nullptr;
        const long k = std::strtol(v.c_str(), &end, 10);
        if (end && end != v.c_str() && *end == '\0' && k >= 1 && k <= kPlatMaxCabinet) server_cabinet = int(k);
        else log_print(LOG_SEV_ERROR, "venue: VenueServerCabinet \"%s\" ignored (1..%d)\n", v.c_str(), kPlatMaxCabinet);
    }
    if (config_has_key(h, "VenueServerAddress", 0)) {
        config_get_string(h, v, "VenueServerAddress", 0);
        // "a.b.c.d:port", as the client takes it.
        const size_t colon = v.find(':');
        char* end = nullptr;
        const long port = colon == std::string::npos ? 0 : std::strtol(v.c_str() + colon + 1, &end, 10);
        // The colon test comes first because without a colon substr would return the whole text. A
        // missing number after the colon reads as port 0 and fails the range.
        if (colon != std::string::npos && dotted(v.substr(0, colon), probe) && end && *end == '\0' && port >= 1 && port <= 65535)
            c.server_address = v;
        else log_print(LOG_SEV_ERROR, "venue: VenueServerAddress \"%s\" ignored\n", v.c_str());
    }
    uint8_t w[4];
    op_setting_get_startup(w);
    c.server = op_setting_flag_on();
    if (const int k = plat_cabinet()) {
        // Both conditions count: the named cabinet still does not serve when its operator setting
        // says no.
        c.server = c.server && k == server_cabinet;
        // Each cabinet on its own address, so that their probe ports do not collide.
        if (!bind_set) bind_set = dotted(plat_cabinet_address(), c.net.bind_addr);
        if (!c.server && !probe_set) c.probe_address = "127.0.0." + std::to_string(10 + server_cabinet);
    }
    // Has to follow the block above, which may still supply a bind address.
    if (c.server && !bind_set) {
        // The file server answers on the venue's own address only: without a setting that
        // names it, on this machine alone.
        static const uint8_t kLoop[4] = {127, 0, 0, 1};
        std::memcpy(c.net.bind_addr, kLoop, 4);
        if (c.enabled)
            log_print(LOG_SEV_NOTICE, "venue: the file server listens on 127.0.0.1 only; set VenueBindAddress to "
                                      "this cabinet's venue address\n");
    }
    // The byte is read as signed, so 0xFF becomes -1 and not 255.
    c.cabinet = int32_t(int8_t(w[1]));
    c.group_id = w[2];
    c.file_sharing = extend_image_present();
    return c;
}

void venue_task_open() { venue_task_open(venue_task_config_from_settings()); }

// A second call while the task exists changes nothing, even with another configuration.
void venue_task_open(const VenueTaskConfig& cfg) {
    if (find_task_by_uid(int32_t(kTag))) return;
    TaskInfo* t = open_task(0, TASK_TID_TAGGED, int32_t(kTag), 6);
    if (!t) {
        log_print(LOG_SEV_ERROR, "venue: no free task record\n");
        return;
    }
    // Set before the init callback is attached, so task_init cannot see an older configuration.
    g_pending = cfg;
    t->flags |= TASK_SCREEN;
    t->init = task_init;
    t->update = task_update;
    t->exit = task_exit;
}

bool venue_task_service_started() { return g_state && g_state->started; }
// Also true for a disabled or failed service, and already true before task_init has created
// g_state.
bool venue_task_is_open() { return find_task_by_uid(int32_t(kTag)) != nullptr; }
LfsServer2* venue_task_server() { return g_state ? g_state->server.get() : nullptr; }
// The task keeps ownership: the pointer dies in task_exit, so fetch it anew for each use.
LfsClient* venue_task_client() { return g_state ? g_state->client.get() : nullptr; }
LfsSyncDriver* venue_task_sync() { return g_state ? g_state->sync.get() : nullptr; }
bool venue_task_available() { return g_state && g_state->client && g_state->client->is_available(); }
// The id goes to venue_task_take_response; the request times out after 5 seconds.
int32_t venue_task_request(const char* command) {
    if (!g_state || !g_state->client || !command) return -1;
    return g_state->client->request(command, nullptr, 0, 5);
}
int32_t venue_task_take_response(int32_t id, std::string* answer) {
    if (!g_state || !g_state->client) return -1;
    int32_t kind = 0;
    std::string local;
    // A null answer is allowed: the text then lands in local and is dropped.
    return g_state->client->take_response(id, &kind, answer ? answer : &local);
}
bool venue_task_test_update_bit(int bit) { return g_state && g_state->client && g_state->client->test_update_bit(bit); }
void venue_task_clear_update_bit(int bit) {
    if (g_state && g_state->client) g_state->client->clear_update_bit(bit);
}

