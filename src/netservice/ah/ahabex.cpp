// The network-service authentication client.
#include "netservice/ah/ahabex.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include "base/base64.h"
#include "base/localtime.h"
#include "netservice/ah/ahhttp.h"
#include "netservice/nutext.h"
#include "platform/clock.h"

namespace {

constexpr int kBuf = 4096;
constexpr int kReqBuf = 1024;
constexpr int kNodes = 8;
const char* const kEncodings[] = {"EUC-JP", "Shift_JIS", "UTF-8"};

struct Ctx {
    bool options_open = false, authenticated = false, dlinstr_received = false;
    int32_t status = AHE_ABEX_STAT_ERR_NOINIT;
    int32_t last_error = 0;
    char auth_resp[kBuf + 1] = {};
    std::string auth_req, dl_req;  // cached coded bodies
    char dl_resp[kBuf + 1] = {};
    int32_t auth_mode = 1, encode = 1;
    char game_id[8] = {}, version[8] = {}, serial[12] = {}, place[40] = {};
    int32_t hops = -1;
    uint32_t server_addr = 0;
    uint32_t t_connect = 60000, t_send = 60000, t_recv = 60000;
    AhHttpConn* conn = nullptr;
    AhHttpRequest req{};
    std::string body;
    AhHttpResponseHead head{};
    AhHttpResponseBody rbody{};
    int32_t direction = 0;
    int64_t magnitude = 0;
    uint32_t retry_ms = 300000;
    uint32_t fail_tick = 0;
    int32_t retry_jitter = 0, reval_jitter = 60;
    bool reval_due = false, reval_fired = false;
    int32_t rh = 7, rm = 0, rs = 0;
    int64_t next_reval = 0;  // 64-bit: no wrap in 2038 or 2106
    AhAbExTimeSource time_source = nullptr;
    AhAbExResultCallback callback = nullptr;
    std::deque<int> queue;  // node states, head first
    bool initialised = false;
};

Ctx* g = nullptr;
std::mutex g_lock;
std::string g_host = "nsauth.local";
uint32_t g_trusted_addr = 0;   // a stand-in the settings name (0: none)
uint16_t g_trusted_port = 0;

uint32_t tick_ms() { return uint32_t(plat_usec() / 1000); }

void local_time_source(AhAbExDate* out) {
    struct tm t{};
    nutext_seconds_to_tm(time_now_utc() + 32400, &t);
    *out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int64_t now_local_seconds() {
    AhAbExDate d{};
    (g->time_source ? g->time_source : local_time_source)(&d);
    return ahAbExDateToSeconds(d);
}

int64_t server_seconds() {
    const int64_t now = now_local_seconds();
    return g->direction == 1 ? now + g->magnitude : now - g->magnitude;
}

int map_p(int code, bool dl) {
    if ((code <= -40 && code >= -44) || (code <= -30 && code >= -33))
        return dl ? AHE_ABEX_STAT_ERR_DLINSTR_NG : AHE_ABEX_STAT_ERR_AUTH_NG;
    return AHE_ABEX_STAT_ERR_SYSTEM;
}

int map_t(int code, bool dl) {
    if (code == -100) {
        const int err = ahHttpSocketError(g->conn);
        if (err == 10060) return dl ? AHE_ABEX_STAT_ERR_DLINSTR_TIMEOUT : AHE_ABEX_STAT_ERR_AUTH_TIMEOUT;
        return dl ? AHE_ABEX_STAT_ERR_DLINSTR_COMMUNICATION : AHE_ABEX_STAT_ERR_AUTH_COMMUNICATION;
    }
    return AHE_ABEX_STAT_ERR_SYSTEM;
}

// The form of kind 0 (authentication) or 2 (download instruction), deflated and
// Base64-encoded without line breaks.
int build_body(int kind, std::string* out) {
    char form[512];
    if (kind == 0) {
        std::snprintf(form, sizeof form,
                      "game_id=%s&ver=%s&serial=%s&ip=%s&firm_ver=%01d%02d%02d&boot_ver=%02X%02X&encode=%s&"
                      "format_ver=%s&hops=%d\r\n",
                      g->game_id, g->version, g->serial, g->place, 2, 0, 7, 0, 0, kEncodings[g->encode], "2.00",
                      int(g->hops));
    } else if (kind == 2) {
        std::snprintf(form, sizeof form, "game_id=%s&ver=%s&serial=%s&encode=%s\r\n", g->game_id, g->version,
                      g->serial, kEncodings[g->encode]);
    } else {
        return -10;
    }
    Bytef packed[kReqBuf];
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return -20;
    z.next_in = reinterpret_cast<Bytef*>(form);
    z.avail_in = uInt(std::strlen(form));
    z.next_out = packed;
    z.avail_out = sizeof packed;
    const int r = deflate(&z, Z_FINISH);
    const uLong n = z.total_out;
    deflateEnd(&z);
    if (r != Z_STREAM_END) return -20;
    if (n >= 513) return -11;
    char text[kReqBuf];
    size_t len = sizeof text - 1;
    if (!base64_encode(text, &len, packed, n, 0)) return -11;
    out->assign(text, len);
    return 0;
}

int build_request(bool dl) {
    std::string& cache = dl ? g->dl_req : g->auth_req;
    if (cache.empty()) {
        const int r = build_body(dl ? 2 : 0, &cache);
        if (r != 0) return r;
    }
    g->body = cache;
    const std::string url = "http://" + g_host + (dl ? "/sys/servlet/DownloadOrder" : "/sys/servlet/PowerOn");
    AhHttpUrl u{};
    std::memset(&g->req, 0, sizeof g->req);
    if (ahHttpParseUrl(&u, url.c_str()) != 0 || ahHttpSetRequestLine(&g->req, 2, &u, 10) != 0) return -30;
    char len[16];
    std::snprintf(len, sizeof len, "%u", unsigned(g->body.size()));
    if (ahHttpAddHeader(&g->req, 1, "Close") || ahHttpAddHeader(&g->req, 4, "DFI") ||
        ahHttpAddHeader(&g->req, 25, "ARC.Hub_PC_Win2/ver1.0") || ahHttpAddHeader(&g->req, 15, u.host) ||
        ahHttpAddHeader(&g->req, 45, "application/x-www-form-urlencoded") || ahHttpAddHeader(&g->req, 40, len))
        return -30;
    return 0;
}

const char* header_value(const char* name) {
    for (int i = 0; i < g->head.header_count; ++i) {
        const char* a = g->head.names[i];
        const char* b = name;
        while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
            ++a, ++b;
        if (!*a && !*b) return g->head.values[i];
    }
    return nullptr;
}

bool iequal(const char* a, const char* b) {
    while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
        ++a, ++b;
    return !*a && !*b;
}

// Decodes the HTTP answer into `out` (4096 bytes and a terminator).
int decode_response(char* out, bool auth) {
    if (g->head.status != 200) return -31;
    if (!iequal(g->head.reason, "OK")) return -32;
    const char* pragma = header_value("Pragma");
    if (pragma && !iequal(pragma, "DFI")) return -33;
    const int n = g->rbody.body_length;
    if (n > kBuf) return -11;
    std::memset(out, 0, kBuf + 1);
    if (!pragma) {
        std::memcpy(out, g->rbody.body, size_t(n));
        return 0;
    }
    const char* b = g->rbody.body;
    const char* end = b + n;
    if (auth && !std::strstr(b, "\r\n")) return -33;
    uint8_t raw[kBuf];
    size_t have = 0;
    auto decode = [&](const char* from, const char* to) {
        // A group stops at the first character outside the alphabet ("=" included).
        const char* stop = from;
        while (stop < to && (std::isalnum(static_cast<unsigned char>(*stop)) || *stop == '+' || *stop == '/')) ++stop;
        size_t room = sizeof raw - have;
        base64_decode(raw + have, &room, from, size_t(stop - from));
        have += room;
    };
    const char* p = b;
    for (;;) {
        const char* crlf = static_cast<const char*>(memmem(p, size_t(end - p), "\r\n", 2));
        if (!crlf) break;
        decode(p, crlf);
        p = crlf + 2;
        if (p < end && *p == ' ') ++p;
    }
    if (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        decode(p, lf ? lf : end);
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -21;
    z.next_in = raw;
    z.avail_in = uInt(have);
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = kBuf;
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (r != Z_STREAM_END) {
        std::memset(out, 0, kBuf + 1);
        return -21;
    }
    return 0;
}

const char* find_key(const char* text, const char* key) {
    const char* p = std::strstr(text, key);
    return p ? p + std::strlen(key) : nullptr;
}

// stat: 0 accepted, refusals -40..-43, -44 unreadable.
int read_stat(const char* text) {
    const char* v = find_key(text, "stat=");
    if (!v) return -44;
    char* e = nullptr;
    const long s = std::strtol(v, &e, 10);
    if (e == v || (*e != '&' && *e != 0)) return -44;
    return s == 1 ? 0 : s == -1 ? -40 : s == -2 ? -41 : s == -3 ? -42 : -43;
}

bool read_int(const char* text, const char* key, int32_t* out) {
    const char* v = find_key(text, key);
    if (!v) return false;
    char* e = nullptr;
    const long n = std::strtol(v, &e, 10);
    if (e == v) return false;
    *out = int32_t(n);
    return true;
}

void url_decode_in_place(char* s) {
    char* o = s;
    for (; *s; ++s) {
        if (*s == '%' && std::isxdigit(static_cast<unsigned char>(s[1])) && std::isxdigit(static_cast<unsigned char>(s[2]))) {
            const char h[3] = {s[1], s[2], 0};
            *o++ = char(std::strtol(h, nullptr, 16));
            s += 2;
        } else {
            *o++ = *s == '+' ? ' ' : *s;
        }
    }
    *o = 0;
}

int32_t timezone_minutes(const char* v) {
    if (!v) return INT_MAX;
    if (iequal(v, "Z") || iequal(v, "UTC") || iequal(v, "GMT")) return 0;
    if (std::strlen(v) < 6 || (v[0] != '+' && v[0] != '-') || !std::isdigit(static_cast<unsigned char>(v[1])) ||
        !std::isdigit(static_cast<unsigned char>(v[2])) || v[3] != ':' ||
        !std::isdigit(static_cast<unsigned char>(v[4])) || !std::isdigit(static_cast<unsigned char>(v[5])))
        return INT_MAX;
    const int m = ((v[1] - '0') * 10 + (v[2] - '0')) * 60 + (v[4] - '0') * 10 + (v[5] - '0');
    return v[0] == '-' ? -m : m;
}

void compute_next_reval() {
    AhAbExDate d{};
    ahAbExSecondsToDate(server_seconds(), &d);
    AhAbExDate c = d;
    c.hour = g->rh;
    c.minute = g->rm;
    c.second = g->rs;
    const int64_t candidate = ahAbExDateToSeconds(c);
    const int now_tod = d.hour * 3600 + d.minute * 60 + d.second;
    const int conf_tod = g->rh * 3600 + g->rm * 60 + g->rs;
    g->next_reval = candidate + (now_tod < conf_tod ? 0 : 86400) + g->reval_jitter;
}

int parse_auth(char* text) {
    int result = read_stat(text);
    const bool stat_read = result != -44;
    if (!stat_read) return -44;
    if (result == 0 && (!find_key(text, "uri=") || !find_key(text, "host="))) result = -44;
    AhAbExDate date{};
    const bool date_ok = read_int(text, "year=", &date.year) && read_int(text, "month=", &date.month) &&
                         read_int(text, "day=", &date.day) && read_int(text, "hour=", &date.hour) &&
                         read_int(text, "minute=", &date.minute) && read_int(text, "second=", &date.second);
    const char* decoded_keys[] = {"name=", "nickname=", "region_name0=", "region_name1=", "region_name2=",
                                  "region_name3="};
    char* values[6];
    for (int i = 0; i < 6; ++i) values[i] = const_cast<char*>(find_key(text, decoded_keys[i]));
    char* tz = const_cast<char*>(find_key(text, "timezone="));
    for (char* p = text; *p; ++p)
        if (*p == '&') *p = 0;
    AhAbExResult r{};
    r.timezone_minutes = timezone_minutes(tz);
    r.base_minutes = 540;
    if (!date_ok && result == 0) result = -44;
    const int mapped = result == 0 ? 1 : result == -40 ? -1 : result == -41 ? -2 : result == -42 ? -3
                       : result == -43 ? INT_MIN : INT_MAX;
    r.result = mapped;
    if (date_ok) {
        r.time_present = 1;
        r.date = date;
        if (result == 0) {
            const int64_t local = now_local_seconds();
            const int64_t server = ahAbExDateToSeconds(date);
            g->direction = local < server ? 1 : 0;
            g->magnitude = local < server ? server - local : local - server;
        }
    }
    if (g->callback) g->callback(&r);
    for (char* v : values)
        if (v) url_decode_in_place(v);
    return result;
}

int parse_dl(char* text) {
    const int result = read_stat(text);
    if (result == -44) return -44;
    if (result != 0) return result;
    if (!find_key(text, "uri=")) return -44;
    for (char* p = text; *p; ++p)
        if (*p == '&') *p = 0;
    return 0;
}

void release_conn() {
    if (!g->conn) return;
    ahHttpCloseSocket(g->conn);
    ahHttpReset(g->conn);
    g->conn = nullptr;
}

// One action of the head node; returns its next state.
int run_node(int state) {
    const bool dl = state >= 9;
    const int base = dl ? 9 : 0;
    switch (state - base) {
    case 0:
        release_conn();
        if (dl) {
            g->dlinstr_received = false;
            g->status = AHE_ABEX_STAT_DLINSTR_REQUESTING;
        } else {
            g->status = AHE_ABEX_STAT_AUTHENTICATING;
            g->retry_ms = uint32_t(g->retry_jitter + 300) * 1000u;
        }
        return state + 1;
    case 1: {
        const int r = build_request(dl);
        if (r != 0) {
            g->status = map_p(r, dl);
            return dl ? 17 : 7;
        }
        return state + 1;
    }
    case 2:
        g->conn = ahHttpOpen();
        if (!g->conn) {
            g->status = AHE_ABEX_STAT_ERR_SYSTEM;
            return dl ? 17 : 7;
        }
        ahHttpSetAddress(g->conn, g->server_addr);
        if (g_trusted_addr != 0 && g->server_addr == g_trusted_addr) ahHttpSetPort(g->conn, g_trusted_port);
        ahHttpSetTimeouts(g->conn, g->t_connect, g->t_send, g->t_recv);
        ahHttpSetRequest(g->conn, &g->req, g->body.c_str());
        return run_node(state + 1);
    case 3:
    case 4:
    case 5: {
        const int r = state - base == 3 ? ahHttpConnect(g->conn) : state - base == 4 ? ahHttpSend(g->conn)
                                                                                   : ahHttpReceive(g->conn);
        if (r == 1) return state;
        if (r < 0) {
            g->last_error = ahHttpSocketError(g->conn);
            g->status = map_t(r, dl);
            return dl ? 17 : 7;
        }
        if (state - base == 4) ahHttpSetResponse(g->conn, &g->head, &g->rbody);
        if (state - base == 5) release_conn();
        return state + 1;
    }
    case 6: {
        char* out = dl ? g->dl_resp : g->auth_resp;
        int r = decode_response(out, !dl);
        if (r == 0) r = dl ? parse_dl(out) : parse_auth(out);
        if (r != 0) {
            g->status = map_p(r, dl);
            if (!dl && r <= -40 && r >= -43) g->retry_ms = uint32_t(g->retry_jitter + 1800) * 1000u;
            return dl ? 17 : 7;
        }
        if (dl) {
            g->dlinstr_received = true;
            g->status = AHE_ABEX_STAT_DLINSTR_OK;
            return 16;
        }
        g->authenticated = true;
        compute_next_reval();
        g->status = AHE_ABEX_STAT_AUTH_OK;
        return 18;
    }
    case 7:
        if (dl) {  // 16: done
            g->status = AHE_ABEX_STAT_AUTH_OK;
            return 18;
        }
        release_conn();
        g->fail_tick = tick_ms();
        g->status = AHE_ABEX_STAT_RETRY_WAIT;
        return 8;
    case 8:
        if (dl) {  // 17: failed
            release_conn();
            g->status = AHE_ABEX_STAT_AUTH_OK;
            return 18;
        }
        return g->status == AHE_ABEX_STAT_REVALIDATION ? 0 : 8;
    default:
        return 18;
    }
}

bool text_ok(const char* t, size_t max) { return t && std::strlen(t) <= max; }

}  // namespace

bool ahAbExAddressAcceptable(uint32_t a) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
    return b[0] != 0 && b[0] != 127 && b[0] < 240;
}

int64_t ahAbExDateToSeconds(const AhAbExDate& d) {
    static const int kCum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t y = d.year;
    const int m = d.month >= 1 && d.month <= 12 ? d.month : 1;
    int64_t days = (y - 1970) * 365 + ((y - 1) / 4 - 1969 / 4) + kCum[m - 1] + (m > 2 && y % 4 == 0) + (d.day - 1);
    return days * 86400 + int64_t(d.hour) * 3600 + int64_t(d.minute) * 60 + d.second;
}

void ahAbExSecondsToDate(int64_t s, AhAbExDate* out) {
    int64_t days = s / 86400;
    int64_t rem = s % 86400;
    if (rem < 0) rem += 86400, --days;
    int64_t y = 1970;
    for (;;) {
        const int len = y % 4 == 0 ? 366 : 365;
        if (days < len) break;
        days -= len;
        ++y;
    }
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0;
    for (; m < 11; ++m) {
        const int len = kLen[m] + (m == 1 && y % 4 == 0);
        if (days < len) break;
        days -= len;
    }
    *out = {int32_t(y), m + 1, int32_t(days + 1), int32_t(rem / 3600), int32_t(rem / 60 % 60), int32_t(rem % 60)};
}

void ahAbExSetServiceHost(const char* host) { g_host = host && *host ? host : "nsauth.local"; }

void ahAbExTrustStandIn(uint32_t addr, uint16_t port) {
    g_trusted_addr = addr;
    g_trusted_port = addr ? port : 0;
}

int ahAbExInit(void* work, const AhAbExInitParam* p) {
    if (!work) return -98;
    auto acceptable = [](uint32_t a) { return ahAbExAddressAcceptable(a) || (g_trusted_addr != 0 && a == g_trusted_addr); };
    if (!p || p->address_version != 4 || !acceptable(p->place_address) || !acceptable(p->server_address) ||
        !text_ok(p->game_id, 8) || !text_ok(p->version, 5) || !text_ok(p->serial, 11) || p->hops < -1 || p->hops > 99)
        return -97;
    std::lock_guard<std::mutex> lk(g_lock);
    delete g;
    g = new Ctx;
    ahHttpInit(1);
    std::snprintf(g->game_id, sizeof g->game_id, "%.5s", p->game_id);
    std::snprintf(g->version, sizeof g->version, "%.5s", p->version);
    std::snprintf(g->serial, sizeof g->serial, "%.11s", p->serial);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&p->place_address);
    std::snprintf(g->place, sizeof g->place, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    g->server_addr = p->server_address;
    g->hops = p->hops;
    const char* sr = g->serial;
    int s = 0;
    if (std::strlen(sr) >= 11)
        for (int i = 7; i < 11; ++i) s = s * 10 + (sr[i] - '0');
    s = s < 0 ? -s : s;
    g->reval_jitter = (s % 270) * 2 + 60;
    g->retry_jitter = (s % 60) * 2;
    g->retry_ms = uint32_t(g->retry_jitter + 300) * 1000u;
    g->status = AHE_ABEX_STAT_REVALIDATION;
    g->options_open = true;
    g->initialised = true;
    g->queue.push_back(0);
    return 0;
}

int ahAbExSetOption(int option, const AhAbExOption* v) {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (!g->options_open && option != AHE_ABEX_OPT_RETRY_INTERVAL && option != AHE_ABEX_OPT_REVAL_TIME) return -96;
    if (!v) return -97;
    switch (option) {
    case AHE_ABEX_OPT_AUTH_MODE:
        if (v->value1 != 0 && v->value1 != 1) return -97;
        g->auth_mode = int32_t(v->value1);
        return 0;
    case 2:
        return v->value1 == 0 ? 0 : -97;
    case AHE_ABEX_OPT_ENCODE_TYPE:
        if (v->value1 < 0 || v->value1 > 2) return -97;
        g->encode = int32_t(v->value1);
        return 0;
    case AHE_ABEX_OPT_RETRY_INTERVAL:
        return 0;
    case AHE_ABEX_OPT_REVAL_TIME:
        if (v->value1 < 0 || v->value1 > 23 || v->value2 < 0 || v->value2 > 59 || v->value3 < 0 || v->value3 > 59)
            return -97;
        g->rh = int32_t(v->value1);
        g->rm = int32_t(v->value2);
        g->rs = int32_t(v->value3);
        if (g->next_reval != 0) compute_next_reval();
        return 0;
    case AHE_ABEX_OPT_AUTH_TIMEOUT:
        g->t_connect = v->value1 < 60000 ? 60000 : uint32_t(v->value1);
        g->t_send = v->value2 < 60000 ? 60000 : uint32_t(v->value2);
        g->t_recv = v->value3 < 60000 ? 60000 : uint32_t(v->value3);
        return 0;
    case AHE_ABEX_OPT_COMPRESS_WORK: {
        if (!v->value1) return -97;
        g->auth_req.clear();
        g->dl_req.clear();
        if (build_body(0, &g->auth_req) != 0) g->auth_req.clear();
        if (build_body(2, &g->dl_req) != 0) {
            g->dl_req.clear();
            return -85;
        }
        return 0;
    }
    case AHE_ABEX_OPT_CALLBACK_FUNC:
        g->time_source = reinterpret_cast<AhAbExTimeSource>(v->value1);
        g->callback = reinterpret_cast<AhAbExResultCallback>(v->value2);
        return 0;
    default:
        return -97;
    }
}

int ahAbExAuthRequest() {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (g->status == AHE_ABEX_STAT_AUTHENTICATING) return -93;
    if (g->status == AHE_ABEX_STAT_RETRY_WAIT) return -92;
    if (int(g->queue.size()) >= kNodes) return -90;
    g->queue.push_back(0);
    return 0;
}

int ahAbExDlInstrRequest() {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (!g->authenticated) return -94;
    if (int(g->queue.size()) >= kNodes) return -90;
    g->queue.push_back(9);
    return 0;
}

int ahAbExProcess() {
    if (!g || !g->initialised) return 0;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return 0;
    g->options_open = false;
    if (g->authenticated) {
        const int64_t now = server_seconds();
        AhAbExDate d{};
        ahAbExSecondsToDate(now, &d);
        if (now < g->next_reval) g->reval_fired = false;
        else g->reval_due = !g->reval_fired;
        const bool other_tod = d.hour != g->rh || d.minute != g->rm || d.second != g->rs;
        if (g->reval_due && !g->reval_fired && g->queue.empty() && other_tod) {
            bool queued = true;
            if (g->auth_mode == 1) {
                if (int(g->queue.size()) < kNodes) g->queue.push_back(0);
                else queued = false;
            }
            if (queued) {
                g->status = AHE_ABEX_STAT_REVALIDATION;
                g->authenticated = false;
                g->reval_due = false;
                g->reval_fired = true;
                return 0;
            }
        }
    }
    if (!g->authenticated && g->status == AHE_ABEX_STAT_RETRY_WAIT && tick_ms() - g->fail_tick > g->retry_ms)
        g->status = AHE_ABEX_STAT_REVALIDATION;
    if (!g->queue.empty()) {
        const int next = run_node(g->queue.front());
        if (next == 18) g->queue.pop_front();
        else g->queue.front() = next;
    }
    return 0;
}

int ahAbExGetStatus() {
    if (!g || !g->initialised) return AHE_ABEX_STAT_ERR_NOINIT;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return AHE_ABEX_STAT_ERR_SYSTEM;
    return g->status;
}

int ahAbExGetLastError() {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    const int e = g->last_error;
    g->last_error = 0;
    return e;
}

int ahAbExGetAuthResponse(const char* key, const char** value) {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (!g->authenticated) return -94;
    if (!key || !value) return -97;
    const size_t n = std::strlen(key);
    if (n < 2 || key[n - 1] != '=' || std::strchr(key, '=') != key + n - 1) return -97;
    // The response holds NUL bytes where its "&" were: search the whole buffer.
    const char* buf = g->auth_resp;
    const char* hit = static_cast<const char*>(memmem(buf, kBuf, key, n));
    if (!hit) return -97;
    *value = hit + n;
    return 0;
}

int ahAbExGetDlInstrFileUri(const char** uri) {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (!g->authenticated) return -94;
    if (!g->dlinstr_received) return -84;
    if (!uri) return -97;
    const char* hit = static_cast<const char*>(memmem(g->dl_resp, kBuf, "uri=", 4));
    if (!hit) return -97;
    *uri = hit + 4;
    return 0;
}

int ahAbExGetServerTime(AhAbExDate* out) {
    if (!g || !g->initialised) return -99;
    std::unique_lock<std::mutex> lk(g_lock, std::try_to_lock);
    if (!lk.owns_lock()) return -89;
    if (!out) return -97;
    if (!g->authenticated) {
        (g->time_source ? g->time_source : local_time_source)(out);
        return -94;
    }
    ahAbExSecondsToDate(server_seconds(), out);
    return 0;
}

void ahAbExExit() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g) return;
    release_conn();
    ahHttpExit();
    delete g;
    g = nullptr;
}
