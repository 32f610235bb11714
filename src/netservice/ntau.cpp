#include "netservice/ntau.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/datetime.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "core/platstart.h"
#include "core/syssvc.h"
#include "kulib/kulib.h"
#include "netservice/ah/ahtr.h"
#include "netservice/netservice_imports.h"
#include "netservice/nutext.h"

#include <netinet/in.h>

namespace {

constexpr int kLog = 13;  // level 5 with the time stamp
constexpr uint32_t kCompressWorkBytes = 307200;

ntau::AuthState g_state;
void* g_compress_work = nullptr;
char g_place_text[5];
std::string g_names[3];  // place router, product router, service host

ntau::DefaultHosts& hosts() {
    static ntau::DefaultHosts h;
    return h;
}

void copy_text(char* dst, size_t cap, const char* src) {
    size_t n = src ? std::strlen(src) : 0;
    if (n > cap - 1) n = cap - 1;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

std::string dotted(uint32_t net_order) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&net_order);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return buf;
}

// Strict dotted-quad check (four decimal parts 0..255), the form the upload host may take.
bool is_dotted_ipv4(const std::string& s) {
    int parts = 0;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = i;
        unsigned v = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 3) v = v * 10 + unsigned(s[j++] - '0');
        if (j == i || v > 255) return false;
        ++parts;
        if (j == s.size()) return parts == 4;
        if (s[j] != '.') return false;
        i = j + 1;
    }
    return false;
}

// The board's network settings read at start-up, and the cabinet and its router in one subnet.
bool env_ready() { return plat_state.addr_known && plat_state.same_subnet; }

int env_storage_state() { return defrag_state.state; }

bool authed() { return g_state.enabled && g_state.authenticated; }

void normalise_utc(struct tm* t) {
    const int64_t s = timegm_utc(*t);
    const time_t tt = static_cast<time_t>(s);
    struct tm out {};
    if (gmtime_r(&tt, &out)) *t = out;
}

}  // namespace

ntau::AuthState& ntau_state() { return g_state; }
int ntau_trace_start(uint32_t target) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = target;
    return ahtrStartTraceroute(&a);
}
int ntau_trace_hops() {
    int n = 0;
    return ahtrGetHops(&n) == AHTR_STATE_FINISHED ? n : 0;
}
ntau::DefaultHosts& ntau_default_hosts() { return hosts(); }

// ---- hop measurement ----

void ntau::AuthHops::release() {
    if (state >= 1 && state <= 3) {
        netservice_imports().trace_stop();
        netservice_imports().trace_exit();
    }
    if (work) mem_free(work);
    work = nullptr;
}

bool ntau::AuthHops::step(uint32_t target) {
    switch (state) {
    case 0: {
        const NetserviceImports& tr = netservice_imports();
        work = mem_alloc(work_bytes);
        bool ok = work != nullptr;
        if (ok) {
            const int r = tr.trace_init(work, work_bytes);
            ok = r == 0 || r == 2;
        }
        auto fine = [](int r) { return r == 0 || r == 4; };
        if (ok) {
            int r = tr.trace_set_max_ttl(max_ttl);
            log_print(kLog, "ahtrSetMaxTimeToLive(%d):%d\n", max_ttl, r);
            ok = fine(r);
        }
        if (ok) {
            int r = tr.trace_set_probes(probes);
            log_print(kLog, "ahtrSetProbes(%d):%d\n", probes, r);
            ok = fine(r);
        }
        if (ok) {
            int r = tr.trace_set_each_timeout(timeout_ms);
            log_print(kLog, "ahtrSetEachTimeout(%d):%d\n", timeout_ms, r);
            ok = fine(r);
        }
        if (ok) {
            int r = tr.trace_start(target);
            log_print(kLog, "ahtrStartTraceroute(%s):%d\n", dotted(target).c_str(), r);
            ok = fine(r);
        }
        if (ok) {
            state = 1;
        } else {
            log_print(kLog, "AuthHops Initialie Error!!\n");
            state = 3;
        }
        return true;
    }
    case 1: {
        const int r = netservice_imports().trace_process();
        if (r == 3) state = 2;
        else if (r != 2) state = 3;
        return true;
    }
    case 2:
        hops = netservice_imports().trace_get_hops();
        if (hops < 0) hops = 0;
        release();
        log_print(kLog, "AuthHops Success (%d)!!\n", hops);
        state = 4;
        return true;
    case 3:
        release();
        hops = 0;
        log_print(kLog, "AuthHops Failed!!\n");
        state = 4;
        return true;
    default:
        return false;
    }
}

// ---- lifecycle ----

bool ntau_setup(const ntau::AuthSetup* setup) {
    ntau::AuthState& s = g_state;
    s.hops.state = 0;
    s.hops.max_ttl = 10;
    s.hops.probes = 3;
    s.hops.timeout_ms = 5000;
    s.hops.work_bytes = 4240;
    s.hops.hops = 0;
    s.enabled = false;
    if (!setup || setup->enabled == 0 || !setup->version) return false;
    copy_text(s.game_id, sizeof s.game_id, setup->game_id ? setup->game_id : "KTRX");
    copy_text(s.net_version, sizeof s.net_version, setup->version);
    copy_text(s.serial, sizeof s.serial, setup->serial);
    s.place_address_text.clear();
    s.upload_uri.clear();
    s.upload_host.clear();
    s.country.clear();
    s.place_id = "FFFF";
    g_names[0] = setup->place_router ? setup->place_router : hosts().place_router;
    g_names[1] = setup->product_router ? setup->product_router : hosts().product_router;
    g_names[2] = setup->service_host ? setup->service_host : hosts().service_host;
    ntau_start_lookups();
    if (!s.work) s.work = mem_alloc(AH_ABEX_WORK_BYTES);
    if (!g_compress_work) g_compress_work = mem_alloc(kCompressWorkBytes);
    if (!s.work || !g_compress_work) return false;
    s.init = AhAbExInitParam{s.game_id, s.net_version, s.serial, 4, 0, 0, -1};
    s.opt_auth_mode = {1, 0, 0};
    s.opt_encode_type = {2, 0, 0};
    s.opt_retry_interval = {900000, 0, 0};
    s.opt_reval_time = {7, 0, 0};
    s.opt_auth_timeout = {60000, 60000, 60000};
    s.opt_compress_work = {reinterpret_cast<intptr_t>(g_compress_work), 0, 0};
    s.opt_callback = {reinterpret_cast<intptr_t>(&ntau_time_source),
                      reinterpret_cast<intptr_t>(&ntau_on_auth_result), 0};
    s.enabled = true;
    s.glue_state = 0;
    s.broad_band = false;
    s.given_up = false;
    s.last_error_status = 0;
    return true;
}

void ntau_start_lookups() {
    ntrslv::Resolver* r = ntrslv_get();
    if (!r) return;
    for (int i = 0; i < 3; ++i) {
        if (g_names[i].empty()) g_names[i] = i == 0 ? hosts().place_router
                                             : i == 1 ? hosts().product_router
                                                      : hosts().service_host;
        // resolve() gives the handle a fresh result record and detaches earlier requests.
        g_state.lookups[i].resolve(g_names[i].c_str());
    }
}

static bool lookup_ok(int i, uint32_t* addr) {
    const ntrslv::LookupResult* r = g_state.lookups[i].result;
    if (!r || r->state != ntrslv::LookupResult::kResolved) return false;
    if (addr) *addr = r->address;
    return true;
}

bool ntau_lookups_pending() {
    ntau::AuthState& s = g_state;
    int count = 0;
    uint32_t a[3] = {};
    bool ok[3];
    for (int i = 0; i < 3; ++i) {
        ok[i] = lookup_ok(i, &a[i]);
        count += ok[i];
    }
    s.service_host_resolved = ok[2] && a[2] != 0;
    s.product_router_resolved = false;
    s.broad_band = false;
    if (ok[0] && a[0] != 0) {
        s.place_address_text = dotted(a[0]);
        if (ok[1] && a[1] != 0) {
            s.product_router_resolved = true;
            s.broad_band = a[0] == a[1];
        }
    }
    return count < 3;
}

bool ntau_update() {
    ntau::AuthState& s = g_state;
    if (!s.enabled || !env_ready()) return false;
    switch (s.glue_state) {
    case 0:
        if (!ntau_lookups_pending()) s.glue_state = 1;
        break;
    case 1: {
        uint32_t place = 0;
        lookup_ok(0, &place);
        if (!s.hops.step(place)) s.glue_state = 2;
        break;
    }
    case 2:
        if (env_storage_state() == 2) s.glue_state = ntau_init_library() ? 3 : 6;
        break;
    case 3:
        ntau_poll_auth();
        break;
    case 4:
        if (!ntau_poll_dlinstr() && s.glue_state == 4) s.glue_state = 5;
        break;
    case 5:
        if (!ntau_wait_revalidation()) s.glue_state = 3;
        break;
    default:
        s.given_up = true;
        break;
    }
    if (s.library_started) ahAbExProcess();
    return true;
}

void ntau_shutdown() {
    ntau::AuthState& s = g_state;
    if (s.library_started) ahAbExExit();
    s.library_started = false;
    if (g_compress_work) mem_free(g_compress_work);
    g_compress_work = nullptr;
    if (s.work) mem_free(s.work);
    s.work = nullptr;
    s.hops.release();
    s.hops.state = 0;
    s.authenticated = false;
    s.auth_error = false;
    s.dlinstr_ready = false;
}

void ntau_add_listener(ntau::AuthEventListener* l) {
    if (l) g_state.event_source.notifier.listeners.push_back(l);
}

void ntau_remove_listener(ntau::AuthEventListener** l) {
    if (!l) return;
    auto& v = g_state.event_source.notifier.listeners;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (*it == *l) {
            v.erase(it);
            return;
        }
    }
}

// ---- the library ----

bool ntau_init_library() {
    ntau::AuthState& s = g_state;
    uint32_t place = 0, server = 0;
    lookup_ok(0, &place);
    lookup_ok(2, &server);
    s.init.place_address = place;
    s.init.server_address = server;
    s.init.hops = s.hops.hops;
    if (!s.broad_band) return false;
    if (!s.library_started) {
        const int r = ahAbExInit(s.work, &s.init);
        if (r < 0) {
            log_print(kLog, "### ahAbExInit() Error!!!!:%d\n", r);
            return false;
        }
        s.library_started = true;
    }
    const struct {
        int option;
        const AhAbExOption* value;
        const char* name;
    } opts[] = {
        {AHE_ABEX_OPT_AUTH_MODE, &s.opt_auth_mode, "AUTH_MODE"},
        {AHE_ABEX_OPT_ENCODE_TYPE, &s.opt_encode_type, "ENCODE_TYPE"},
        {AHE_ABEX_OPT_RETRY_INTERVAL, &s.opt_retry_interval, "RETRY_INTERVAL"},
        {AHE_ABEX_OPT_REVAL_TIME, &s.opt_reval_time, "REVAL_TIME"},
        {AHE_ABEX_OPT_AUTH_TIMEOUT, &s.opt_auth_timeout, "AUTH_TIMEOUT"},
        {AHE_ABEX_OPT_COMPRESS_WORK, &s.opt_compress_work, "COMPRESS_WORK"},
        {AHE_ABEX_OPT_CALLBACK_FUNC, &s.opt_callback, "CALLBACK_FUNC"},
    };
    for (const auto& o : opts) {
        const int r = ahAbExSetOption(o.option, o.value);
        if (r < 0) {
            log_print(kLog, "### ahAbExSetOption(%s) Error!!!!:%d\n", o.name, r);
            return false;
        }
    }
    log_print(kLog, "AUTH: INITIALIZE SUCCESS!!\n");
    return true;
}

void ntau_poll_auth() {
    ntau::AuthState& s = g_state;
    const int status = ahAbExGetStatus();
    const bool was = s.authenticated;
    switch (status) {
    case AHE_ABEX_STAT_REVALIDATION:
        log_print(kLog, "AUTH: REVALIDATION\n");
        s.authenticated = false;
        s.auth_error = false;
        s.upload_host_is_address = false;
        if (s.opt_auth_mode.value1 == 0) {
            const int r = ahAbExAuthRequest();
            if (r != 0) log_print(kLog, "### AUTH: REVALIDATION ERROR!!!!:%d\n", r);
        }
        break;
    case AHE_ABEX_STAT_AUTH_OK:
        s.authenticated = true;
        ntau_read_auth_response();
        ntau_check_upload_host();
        s.glue_state = ntau_request_dlinstr() ? 4 : 5;
        break;
    case AHE_ABEX_STAT_RETRY_WAIT:
        log_print(kLog, "AUTH: RETRY WAIT\n");
        break;
    case AHE_ABEX_STAT_ERR_AUTH_NG:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_AUTH_NG\n");
        s.auth_error = true;
        break;
    case AHE_ABEX_STAT_ERR_AUTH_TIMEOUT:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_AUTH_TIMEOUT\n");
        s.auth_error = true;
        break;
    case AHE_ABEX_STAT_ERR_NOINIT:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_NOINIT\n");
        s.auth_error = true;
        break;
    case AHE_ABEX_STAT_ERR_SYSTEM:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_SYSTEM\n");
        s.auth_error = true;
        break;
    case AHE_ABEX_STAT_ERR_AUTH_COMMUNICATION:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_AUTH_COMMUNICATION:%d\n",
                  ahAbExGetLastError());
        s.auth_error = true;
        break;
    default:
        break;
    }
    if (status != s.last_status) {
        log_print(kLog, "AUTH STATUS:%d->%d\n", s.last_status, status);
        s.last_status = status;
    }
    if (status < 0) s.last_error_status = status;
    if (was != s.authenticated) {
        log_print(kLog, "AUTH OK:%d->%d\n", was ? 1 : 0, s.authenticated ? 1 : 0);
        if (s.authenticated) {
            net_get_server_tm(&s.auth_time);
            log_print(kLog, "AuthEvent\n");
            const ntau::AuthEvent ev = 1;
            s.event_source.notifier.on_event(&ev);
        }
    }
}

// "a#b" is shown as "ab": the first "#" only separates the venue's own two parts.
std::string ntau_join_nickname(const char* text) {
    constexpr size_t kMax = 81;
    const char* hash = std::strchr(text, '#');
    std::string out;
    if (hash) {
        std::string a(text, std::min<size_t>(size_t(hash - text), kMax));
        out = a + (hash + 1);
    } else {
        out = text;
    }
    if (out.size() > kMax) out.resize(kMax);
    return out;
}

void ntau_read_auth_response() {
    ntau::AuthState& s = g_state;
    struct Key {
        const char* key;
        const char* label;
    };
    static const Key keys[] = {
        {"uri=", "URI"}, {"host=", "HOST"}, {"name=", "NAME"}, {"nickname=", "NICKNAME"},
        {"region0=", "REGION0"}, {"region_name0=", "REGION_NAME0"},
        {"region_name1=", "REGION_NAME1"}, {"region_name2=", "REGION_NAME2"},
        {"region_name3=", "REGION_NAME3"}, {"place_id=", "PLACE_ID"},
        {"setting=", "SETTING"}, {"country=", "COUNTRY"}, {"timezone=", "TIMEZONE"},
        {"res_class=", "RES_CLASS"},
    };
    for (const Key& k : keys) {
        const char* v = nullptr;
        const int r = ahAbExGetAuthResponse(k.key, &v);
        const bool found = r >= 0 && v;
        log_print(kLog, "ahAbExGetAuthResponse(%s):%d <%s>\n", k.label, r,
                  found ? nutext_printable(v).c_str() : "");
        if (!found) continue;
        const std::string key = k.key;
        if (key == "uri=") s.upload_uri = v;
        else if (key == "host=") s.upload_host = v;
        else if (key == "place_id=") s.place_id = v;
        else if (key == "country=") s.country = v;
        else if (key == "name=") copy_text(s.venue_name, sizeof s.venue_name, v);
        else if (key == "nickname=") {
            const std::string n = ntau_join_nickname(v);
            copy_text(s.venue_nickname, sizeof s.venue_nickname, n.c_str());
        } else if (key.rfind("region_name", 0) == 0) {
            const int i = key[11] - '0';
            copy_text(s.region_name[i], sizeof s.region_name[i], v);
        }
    }
}

void ntau_check_upload_host() {
    ntau::AuthState& s = g_state;
    if (!authed() || s.upload_uri.empty()) return;
    const std::string& u = s.upload_uri;
    if (u.rfind("http://", 0) != 0) return;
    const size_t slash = u.find('/', 8);
    if (slash == std::string::npos) return;
    s.upload_host_is_address = is_dotted_ipv4(u.substr(7, slash - 7));
}

bool ntau_request_dlinstr() {
    ntau::AuthState& s = g_state;
    s.dlinstr_ready = false;
    s.dlinstr_uri.clear();
    const int r = ahAbExDlInstrRequest();
    if (r < 0) {
        log_print(kLog, "### ahAbExDlInstrRequest() Error!!!!:%d\n", r);
        return false;
    }
    log_print(kLog, "AUTH: REQUEST DOWNLOAD INSTRUCTION SUCCESS!!\n");
    return true;
}

bool ntau_poll_dlinstr() {
    ntau::AuthState& s = g_state;
    const int status = ahAbExGetStatus();
    switch (status) {
    case AHE_ABEX_STAT_ERR_DLINSTR_NG:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_DLINSTR_NG\n");
        return false;
    case AHE_ABEX_STAT_ERR_DLINSTR_TIMEOUT:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_DLINSTR_TIMEOUT\n");
        return false;
    case AHE_ABEX_STAT_ERR_DLINSTR_COMMUNICATION:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_DLINSTR_COMMUNICATION\n");
        return false;
    case AHE_ABEX_STAT_ERR_SYSTEM:
        log_print(kLog, "### AUTH: ERROR!!!! AHE_ABEX_STAT_ERR_SYSTEM\n");
        return false;
    case AHE_ABEX_STAT_REVALIDATION:
        log_print(kLog, "AUTH: REVALIDATION\n");
        s.authenticated = false;
        s.auth_error = false;
        s.glue_state = 3;
        return false;
    case AHE_ABEX_STAT_DLINSTR_REQUESTING:
        return true;
    case AHE_ABEX_STAT_DLINSTR_OK: {
        const char* uri = nullptr;
        const int r = ahAbExGetDlInstrFileUri(&uri);
        if (r >= 0 && uri) s.dlinstr_uri = uri;
        log_print(kLog, "ahAbExGetDlInstrFileUri():%d <%s>\n", r,
                  nutext_printable(s.dlinstr_uri.c_str()).c_str());
        if (s.dlinstr_uri == "null") s.dlinstr_uri.clear();
        s.dlinstr_ready = true;
        return false;
    }
    default:
        return false;
    }
}

bool ntau_wait_revalidation() {
    if (ahAbExGetStatus() != AHE_ABEX_STAT_REVALIDATION) return true;
    log_print(kLog, "AUTH: REVALIDATION\n");
    g_state.authenticated = false;
    return false;
}

// ---- callbacks ----

void ntau_time_source(AhAbExDate* out) {
    if (!out) return;
    KuDate d{};
    kuRtcGetContinuousTime(&d);
    *out = AhAbExDate{d.year, d.month, d.day, d.hour, d.minute, d.second};
}

bool ntau_get_rtc_server_time(AhAbExDate* out) {
    KuDate d{};
    bool set = false;
    const int64_t t = kuRtcGetServerTime(&d, &set);
    log_print(kLog, "kuRtcGetServerTime() : %s\n", set ? "True" : "False");
    if (t == -1 || !out) return false;
    *out = AhAbExDate{d.year, d.month, d.day, d.hour, d.minute, d.second};
    return true;
}

void ntau_on_auth_result(const AhAbExResult* r) {
    if (!r || r->result != 1 || !r->time_present || r->timezone_minutes == INT_MAX ||
        r->base_minutes == INT_MAX)
        return;
    AhAbExDate before{};
    ntau_get_rtc_server_time(&before);
    KuDate d{};
    d.year = static_cast<uint16_t>(r->date.year);
    d.month = static_cast<uint8_t>(r->date.month);
    d.day = static_cast<uint8_t>(r->date.day);
    d.hour = static_cast<uint8_t>(r->date.hour);
    d.minute = static_cast<uint8_t>(r->date.minute);
    d.second = static_cast<uint8_t>(r->date.second);
    kuRtcSetServerTime(0, 0, &d, -r->timezone_minutes, -r->base_minutes);
    AhAbExDate after{};
    ntau_get_rtc_server_time(&after);
}

// ---- accessors ----

bool ntau_is_authenticated() { return authed(); }
bool ntau_has_auth_error() { return g_state.enabled && g_state.auth_error; }

int ntau_network_clock(struct tm* out) {
    int64_t utc = 0;
    if (!out || !kuRtcServerTimeIfSet(&utc)) return -1;
    return time_to_local_tm(&utc, out) ? 0 : -1;
}

int ntau_get_auth_time(struct tm* out) {
    if (!out) return -1;
    if (g_state.authenticated) {
        *out = g_state.auth_time;
        return 0;
    }
    *out = tm{};
    out->tm_mday = 1;
    tm_to_time_local(*out);
    return -2;
}

int net_get_server_tm(struct tm* out) {
    if (!out) return -1;
    AhAbExDate d{};
    if (g_state.authenticated && ahAbExGetServerTime(&d) >= 0) {
        *out = tm{};
        out->tm_sec = d.second;
        out->tm_min = d.minute;
        out->tm_hour = d.hour;
        out->tm_mday = d.day;
        out->tm_mon = d.month - 1;
        out->tm_year = d.year - 1900;
        out->tm_isdst = -1;
        normalise_utc(out);
        return 0;
    }
    *out = tm{};
    out->tm_mday = 1;
    out->tm_isdst = -1;
    normalise_utc(out);
    out->tm_isdst = -1;
    return -1;
}

const char* ntau_get_upload_uri() { return authed() ? g_state.upload_uri.c_str() : nullptr; }

int32_t net_get_place_id_word() {
    if (!authed()) return -1;
    uint8_t b[4] = {};
    for (size_t i = 0; i < 4 && i < g_state.place_id.size(); ++i) b[i] = uint8_t(g_state.place_id[i]);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}

const char* net_place_id_word_to_text(int32_t word) {
    if (!authed()) return nullptr;
    const uint32_t w = static_cast<uint32_t>(word);
    for (int i = 0; i < 4; ++i) g_place_text[i] = char((w >> (8 * i)) & 0xff);
    g_place_text[4] = '\0';
    return g_place_text;
}

bool ntau_is_country_jpn() { return authed() && g_state.country == "JPN"; }

const char* ntau_get_dlinstr_uri() {
    return authed() && g_state.dlinstr_ready ? g_state.dlinstr_uri.c_str() : nullptr;
}
