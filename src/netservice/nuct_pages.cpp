// The controller's information pages (see nuct_pages.h).
#include "netservice/nuct_pages.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "netservice/ntau.h"
#include "netservice/nupl.h"
#include "ui2d/txt.h"

namespace {

// Long enough for any address, name or URI worth reading on the page; the page itself
// stays within what the printer measures.
constexpr size_t kMaxShown = 120;

// A text as the page shows it: control characters become '?', and it is cut short.
std::string shown(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (out.size() >= kMaxShown) break;
        const unsigned char u = static_cast<unsigned char>(ch);
        out.push_back(u < 0x20 || u == 0x7F ? '?' : ch);
    }
    return out;
}

// A fixed-size text field, read no further than its size even without a terminator.
template <size_t N>
std::string shown(const char (&field)[N]) {
    return shown(std::string(field, strnlen(field, N)));
}

std::string dotted_or_none(const ntrslv::DnsReqHandle& h) {
    const ntrslv::LookupResult* r = h.result;
    uint32_t a = 0xFFFFFFFFu;  // unresolved
    if (r && r->state == ntrslv::LookupResult::kResolved) a = r->address;
    const auto* b = reinterpret_cast<const unsigned char*>(&a);  // network byte order
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return buf;
}

// The classic 25-character time line, with names looked up only inside their tables:
// a record from the service with fields out of range cannot reach past them.
std::string time_line(const struct tm& t) {
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
    const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld\n", day, month, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec, 1900LL + t.tm_year);
    return buf;
}

void draw_block(float x, float y, const std::string& text) {
    int32_t rect[4];
    txt_locate(x, y);
    txt_measure(rect, text.c_str());
    txt_draw_box(rect, 4.0f, 0xC0000000u);
    txt_locate(x, y);
    txt_print(text.c_str());
}

}  // namespace

void nuct_info_texts(std::string* auth, std::string* upload) {
    if (auth) {
        const ntau::AuthState& s = ntau_state();
        const bool ok = ntau_is_authenticated();
        std::string& a = *auth;
        a = "--- AUTH INFO ---\n";
        a += "AUTH \r: " + std::string(ok ? "OK" : "NG") + " (" + std::to_string(s.last_status) + ")\n";
        a += "game id \r: " + shown(s.game_id) + "\n";
        a += "net ver \r: " + shown(s.net_version) + "\n";
        a += "serial \r: " + shown(s.serial) + "\n";
        a += "place ip \r: " + dotted_or_none(s.lookups[0]) + "\n";
        a += "auth ip \r: " + dotted_or_none(s.lookups[2]) + "\n";
        a += "broad band \r: " + std::string(s.broad_band ? "true" : "false") + "\n";
        a += "hops \r: " + std::to_string(s.hops.hops) + "\n";
        if (ok) {
            struct tm t{};
            ntau_get_auth_time(&t);
            a += "auth time \r: " + time_line(t);
            t = tm{};
            net_get_server_tm(&t);
            a += "server time \r: " + time_line(t);
            a += "region \r: " + shown(s.region_name[0]) + " " + shown(s.region_name[1]) + "\n";
            a += "place \r: " + shown(s.venue_name) + "(" + shown(s.place_id) + ")\n";
            a += "country \r: " + shown(s.country) + "\n";
            a += "upload URI \r: " + shown(s.upload_uri) + "\n";
            a += "upload host \r: " + shown(s.upload_host) + "\n";
            if (s.dlinstr_ready) {
                const char* uri = ntau_get_dlinstr_uri();
                a += "dlinstr URI \r: " + (uri ? shown(uri) : std::string()) + "\n";
            }
        }
    }
    if (upload) *upload = "--- NET UPLOAD INFO ---\nstatus \r: " + std::to_string(nupl_get_state()) + "\n";
}

void nuct_info_draw() {
    std::string auth, upload;
    nuct_info_texts(&auth, &upload);
    txt_reset(10);
    txt_set_size(12, 12);
    txt_set_priority(27);
    draw_block(320, 32, auth);
    draw_block(320, 450, upload);
}
