// The game's side of the network-service authentication: resolves the venue's routers
// and the service host, measures the hops to the place router, starts and follows the
// authentication client, and keeps what the rest of the game reads about the venue.
// Main thread only; ntau_update once per frame from the network-service controller.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "netservice/ah/ahabex.h"
#include "netservice/ah/resolver.h"

namespace prj {

template <class E>
class SimpleEventListener {
public:
    virtual ~SimpleEventListener() = default;
    virtual void on_event(const E* event) = 0;
};

template <class L>
class EventNotifierBase {
public:
    std::vector<L*> listeners;
};

template <class E>
class SimpleEventNotifier : public EventNotifierBase<SimpleEventListener<E>>,
                            public SimpleEventListener<E> {
public:
    void on_event(const E* event) override {
        // A copy: a listener may remove itself while being told.
        std::vector<SimpleEventListener<E>*> list = this->listeners;
        for (SimpleEventListener<E>* l : list) l->on_event(event);
    }
};

template <class N>
class EventSource {
public:
    virtual ~EventSource() = default;
    N notifier;
};

}  // namespace prj

namespace ntau {

using AuthEvent = uint32_t;  // always 1: the cabinet became authenticated

class AuthEventListener : public prj::SimpleEventListener<AuthEvent> {
public:
    void on_event(const AuthEvent*) override {}
};

struct AuthSetup {
    int32_t enabled = 0;
    const char* version = nullptr;
    const char* game_id = nullptr;  // null: "KTRX"
    const char* serial = nullptr;
    const char* place_router = nullptr;   // null: the default setting
    const char* service_host = nullptr;   // null: the default setting
    const char* product_router = nullptr; // null: the default setting
};


struct AuthHops {
    int32_t state = 0;  // 0 not started, 1 tracing, 2 finished, 3 failed, 4 done
    int32_t max_ttl = 10;
    int32_t probes = 3;
    int32_t timeout_ms = 5000;
    void* work = nullptr;
    uint32_t work_bytes = 4240;
    int32_t hops = 0;
    bool step(uint32_t target_net_order);
    void release();
};

struct AuthState {
    bool enabled = false;
    bool library_started = false;
    bool authenticated = false;
    bool auth_error = false;
    bool dlinstr_ready = false;
    uint32_t glue_state = 0;  // 0 resolving .. 6 given up
    char game_id[9] = {};
    char net_version[6] = {};
    char serial[12] = {};
    void* work = nullptr;
    AhAbExInitParam init{};
    AhAbExOption opt_auth_mode{}, opt_encode_type{}, opt_retry_interval{}, opt_reval_time{},
        opt_auth_timeout{}, opt_compress_work{}, opt_callback{};
    char venue_name[121] = {};
    char venue_nickname[82] = {};
    char region_name[4][49] = {};
    int32_t last_status = 0;
    struct tm auth_time{};
    int32_t last_error_status = 0;
    bool given_up = false;
    bool upload_host_is_address = false;
    bool service_host_resolved = false;
    bool product_router_resolved = false;
    bool broad_band = false;
    std::string place_address_text, upload_uri, upload_host, place_id = "FFFF", country,
        dlinstr_uri;
    ntrslv::DnsReqHandle lookups[3];
    AuthHops hops;
    prj::EventSource<prj::SimpleEventNotifier<AuthEvent>> event_source;
};

// The venue-network and service names used when the setup gives none (settings).
struct DefaultHosts {
    std::string place_router = "placerouter.local";
    std::string product_router = "productrouter.local";
    std::string service_host = "nsauth.local";
};

}  // namespace ntau

ntau::AuthState& ntau_state();
// The route tracer the hop measurement drives through the network service's imports
// (trace_*: raw sockets, tests script it): the start on an IPv4 address in network order
// and the hop count once finished (0 otherwise); the other steps are the ahtr* calls.
int ntau_trace_start(uint32_t target_net_order);
int ntau_trace_hops();
ntau::DefaultHosts& ntau_default_hosts();

bool ntau_setup(const ntau::AuthSetup* setup);
bool ntau_update();
void ntau_shutdown();
void ntau_add_listener(ntau::AuthEventListener* l);
void ntau_remove_listener(ntau::AuthEventListener** l);

bool ntau_is_authenticated();
bool ntau_has_auth_error();
int ntau_get_auth_time(struct tm* out);
// The network-service clock: 0 with the local time of the server time that the
// authentication set, -1 before one was set (the machine's clock is used then).
int ntau_network_clock(struct tm* out);
int net_get_server_tm(struct tm* out);
const char* ntau_get_upload_uri();
int32_t net_get_place_id_word();
const char* net_place_id_word_to_text(int32_t word);
bool ntau_is_country_jpn();
const char* ntau_get_dlinstr_uri();

// Callbacks given to the authentication client.
void ntau_time_source(AhAbExDate* out);
void ntau_on_auth_result(const AhAbExResult* result);
bool ntau_get_rtc_server_time(AhAbExDate* out);

// Steps of the glue, visible for the controller's information pages and the tests.
void ntau_start_lookups();
bool ntau_lookups_pending();
bool ntau_init_library();
void ntau_poll_auth();
void ntau_read_auth_response();
void ntau_check_upload_host();
bool ntau_request_dlinstr();
bool ntau_poll_dlinstr();
bool ntau_wait_revalidation();
// The stored form of the venue nickname: the first "#" removed, at most 81 bytes.
std::string ntau_join_nickname(const char* text);
