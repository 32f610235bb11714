// The network test screen.
#include "testmenu/dbg_nettest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/task.h"
#include "base/util.h"
#include "gamenet/network_task.h"
#include "gamenet/udpprobe.h"
#include "input/input.h"
#include "netservice/htmg/htmg.h"
#include "netservice/ntau.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_text.h"
#include "testmenu/tm_frame.h"
#include "render/spr_shapes.h"
#include "ui2d/touch.h"

namespace {

const float kIntervals[9] = {5, 10, 15, 20, 30, 60, 120, 180, 300};
const int kScaleMinutes[7] = {30, 60, 120, 180, 360, 720, 1440};
const char* const kRequests[2] = {"http:[upload]", "tstr:[matching]"};
constexpr float kGraphX = 250, kGraphY = 50, kGraphW = 720, kGraphH = 500;

struct NetTestWork {
    CommHttp* http;
    CommTstr* tstr;
    int32_t round;
    float countdown, interval;
    int32_t interval_index, scale_index, span_minutes;
    float cursor_x;
    int64_t now, offset;
    TouchRegion* graph;
    TouchRegion* strip;
    std::vector<NetTestSeries>* live;
    std::vector<NetTestSeries>* logged;
    uint8_t log_mode;
};

int64_t span_seconds(const NetTestWork& w) { return int64_t(kScaleMinutes[w.scale_index]) * 60; }

void resolve(NetTestWork& w, NetTestSeries& s) {
    const std::string kind = s.text.substr(0, s.text.find(':'));
    s.comm = kind == "tstr" ? static_cast<CommBase*>(w.tstr) : static_cast<CommBase*>(w.http);
    if (s.text.find('[') == std::string::npos && s.text.find(']') == std::string::npos) {
        s.resolved = true;
        return;
    }
    if (s.text.find("[upload]") != std::string::npos) {
        const char* url = ntau_get_upload_uri();
        if (!url || !*url) return;
        std::string t = url;
        const size_t up = t.rfind("Upload");
        if (up != std::string::npos) t.replace(up, std::string::npos, "Alive");
        s.text = t;
        s.resolved = true;
        return;
    }
    if (s.text.find("[matching]") != std::string::npos) {
        std::string addr;
        if (!net_matching_address(&addr)) return;
        s.text = addr;
        s.resolved = true;
    }
}

void local_text(int64_t t, const char* fmt, char* out, size_t size) {
    struct tm tm{};
    out[0] = 0;
    if (time_to_local_tm(&t, &tm)) time_format(&tm, out, size, fmt);
}

void net_test_init(void* p) {
    NetTestWork& w = *static_cast<NetTestWork*>(p);
    std::memset(&w, 0, sizeof w);
    w.round = 0;
    w.countdown = w.interval = 15;
    w.interval_index = 2;
    w.scale_index = 1;
    w.span_minutes = kScaleMinutes[1];
    w.http = new CommHttp();
    w.tstr = new CommTstr();
    w.live = new std::vector<NetTestSeries>(2);
    w.logged = new std::vector<NetTestSeries>();
    for (int i = 0; i < 2; ++i) {
        (*w.live)[size_t(i)].index = i;
        (*w.live)[size_t(i)].text = kRequests[i];
        (*w.live)[size_t(i)].colour = net_series_colour(i);
    }
    touch_region_create_rect(&w.graph, kGraphX, kGraphY, kGraphW, kGraphH, 0);
    touch_region_create_rect(&w.strip, kGraphX, kGraphY + kGraphH + 1, kGraphW, 600 - (kGraphY + kGraphH + 1), 0);
    udpprobe_open();
}

void load_log(NetTestWork& w) {
    w.logged->clear();
    dbg_dir_enter();
    if (FILE* f = dbg_dir_fopen("resp.txt", "r")) {
        net_test_load_resp(f, *w.logged);
        std::fclose(f);
    }
    dbg_dir_leave();
}

void net_test_update(void* p) {
    NetTestWork& w = *static_cast<NetTestWork*>(p);
    for (NetTestSeries& s : *w.live)
        if (!s.resolved) resolve(w, s);
    w.http->poll();
    w.tstr->poll();
    // Rounds.
    if (w.round < 0) {
        w.countdown -= float(tm_frame_rate() > 0 ? 1.0 / tm_frame_rate() : 0.0);
        if (w.countdown <= 0) {
            w.round = 0;
            w.countdown = w.interval;
        }
    }
    while (w.round >= 0 && w.round < int(w.live->size())) {
        NetTestSeries& s = (*w.live)[size_t(w.round)];
        CommBase* c = s.comm;
        if (c && c->state == 1) break;  // a waiting object holds the round
        const int r = c ? c->start(&s) : -1;
        if (r == 1) break;
        ++w.round;
        if (r == 0) break;
    }
    if (w.round >= int(w.live->size())) w.round = -1;
    w.now = time_now_utc();
    for (NetTestSeries& s : *w.live) net_series_update_stats(s, w.now);
    // Time line.
    const PadState& pad = tm_sys_pad();
    if (pad.pressed & 0x800) {
        w.log_mode ^= 1;
        if (w.log_mode) load_log(w);
    }
    if (w.log_mode) {
        int64_t newest = 0;
        for (NetTestSeries& s : *w.logged) {
            net_series_update_stats(s, w.now);
            newest = std::max(newest, s.newest);
        }
        w.now = newest;
    }
    if (pad.pressed & 0x20) --w.scale_index;
    if (pad.pressed & 0x10) ++w.scale_index;
    if (w.graph && (w.graph->state & TOUCH_PRESSED)) w.scale_index = w.scale_index >= 6 ? 0 : w.scale_index + 1;
    w.scale_index = std::clamp(w.scale_index, 0, 6);
    w.span_minutes = kScaleMinutes[w.scale_index];
    const PadState& aux = input_aux_pad();
    if ((aux.held & 0xF000) == 0xF000) {
        if (aux.pressed & 0x2000000) ++w.interval_index;
        if (aux.pressed & 0x1000000) --w.interval_index;
        w.interval_index = std::clamp(w.interval_index, 0, 8);
        w.interval = kIntervals[w.interval_index];
        w.countdown = std::min(w.countdown, w.interval);
    }
    float pos[2];
    if (w.strip && (w.strip->state & TOUCH_HELD) && touch_get_position(pos))
        w.cursor_x = std::clamp(pos[0] - kGraphX, 0.f, kGraphW);
    if (w.graph && (w.graph->state & TOUCH_DRAGGING)) {
        const float dx = w.graph->motion[0];
        w.offset -= int64_t(dx * float(span_seconds(w)) / kGraphW);
    }
    w.offset = std::clamp<int64_t>(w.offset, 0, 86400 - span_seconds(w));
    if (dbg_exit_pressed()) close_current_task();
}

void net_test_exit(void* p) {
    NetTestWork& w = *static_cast<NetTestWork*>(p);
    delete w.http;
    delete w.tstr;
    delete w.live;
    delete w.logged;
    w.http = nullptr;
    w.tstr = nullptr;
    w.live = w.logged = nullptr;
    touch_region_destroy(&w.graph);
    touch_region_destroy(&w.strip);
    dbg_screen_exit(p);
}

float sample_at(const NetTestSeries& s, int64_t t, int64_t tolerance, bool* found) {
    *found = false;
    const int n = std::min(s.count, NET_TEST_RING);
    float v = 0;
    int64_t best = tolerance + 1;
    for (int i = 0; i < n; ++i) {
        const int64_t d = std::llabs(s.ring[size_t(i)].time - t);
        if (d < best) {
            best = d;
            v = s.ring[size_t(i)].value;
            *found = true;
        }
    }
    return v;
}

void net_test_draw(void* p) {
    NetTestWork& w = *static_cast<NetTestWork*>(p);
    con_locate_cell(5, 2);
    con_printf("[ NETWORK TEST ]\n");
    con_printf("\n");
    con_printf("\x02PRESS SELECT AND START BUTTON TO EXIT\n");
    char text[64];
    local_text(time_now_utc(), "%H:%M:%S", text, sizeof text);
    con_printf("%s\n", text);
    const std::vector<NetTestSeries>& list = w.log_mode ? *w.logged : *w.live;
    con_locate_cell(0, 4);
    for (const NetTestSeries& s : list) {
        con_set_color(s.colour);
        con_printf("[%d]\n", s.index);
        con_set_color(0xFFFFFFFFu);
        con_printf("%s\n", s.text.c_str());
        con_printf("cnt=%d\n", s.count);
        con_printf("ave=(%.3f, %.3f)\n", double(s.average), double(s.recent));
        con_printf("minmax=(%.3f, %.3f)\n", double(s.smallest), double(s.largest));
        local_text(s.newest, "%y-%m-%d %H:%M:%S", text, sizeof text);
        con_printf("tail=%s\n", text);
        local_text(s.oldest, "%y-%m-%d %H:%M:%S", text, sizeof text);
        con_printf("head=%s\n", text);
        con_printf("\n");
    }
    // The graph.
    const float corner[2] = {kGraphX, kGraphY}, size[2] = {kGraphW, kGraphH};
    spr_draw_rect(corner, size, 0xC0FFFFFFu, 6.f);
    for (int k = 1; k <= 5; ++k) {
        const float y = kGraphY + kGraphH - float(k) * 0.2f * kGraphH;
        const float a[2] = {kGraphX, y}, b[2] = {kGraphX + kGraphW, y};
        spr_draw_line(1, 0x1FFFFFFFu, a, b, 6.f);
    }
    const int64_t span = span_seconds(w);
    const int64_t right = w.now - w.offset, left = right - span;
    for (int k = 0; k <= 12; ++k) {
        const float x = kGraphX + float(k) * kGraphW / 12.f;
        const float a[2] = {x, kGraphY}, b[2] = {x, kGraphY + kGraphH};
        spr_draw_line(1, 0x1FFFFFFFu, a, b, 6.f);
    }
    const auto to_x = [&](int64_t t) { return kGraphX + float(t - left) * kGraphW / float(span); };
    const auto to_y = [&](float v) { return kGraphY + kGraphH - std::clamp(v, 0.f, 5.f) / 5.f * kGraphH; };
    for (const NetTestSeries& s : list) {
        const int n = std::min(s.count, NET_TEST_RING);
        std::vector<NetTestSample> shown;
        for (int i = 0; i < n; ++i)
            if (s.ring[size_t(i)].time >= left && s.ring[size_t(i)].time <= right) shown.push_back(s.ring[size_t(i)]);
        std::sort(shown.begin(), shown.end(), [](const NetTestSample& a, const NetTestSample& b) { return a.time < b.time; });
        for (size_t i = 1; i < shown.size(); ++i) {
            const float a[2] = {to_x(shown[i - 1].time), to_y(shown[i - 1].value)};
            const float b[2] = {to_x(shown[i].time), to_y(shown[i].value)};
            spr_draw_line(1, s.colour, a, b, 7.f);
        }
    }
    const float cx = kGraphX + w.cursor_x;
    const float ca[2] = {cx, kGraphY}, cb[2] = {cx, kGraphY + kGraphH};
    spr_draw_line(1, 0xFFFF0000u, ca, cb, 7.f);
    con_locate_cell(1, 40);
    const int64_t at = left + int64_t(w.cursor_x / kGraphW * float(span));
    for (const NetTestSeries& s : list) {
        bool found = false;
        const float v = sample_at(s, at, span / 720 + 1, &found);
        con_printf("[%d]:%.3f %s\n", s.index, double(v), found ? "*" : "");
    }
    con_locate_cell(1, 45);
    const int m = kScaleMinutes[w.scale_index];
    con_printf("time_scale[%d]=%d%c\n", w.scale_index, m >= 60 ? m / 60 : m, m >= 60 ? 'H' : 'M');
    con_printf("intvl=%.1f/%d\n", double(w.countdown), int(w.interval));
    con_printf("logmode=%d\n", w.log_mode);
}

}  // namespace

CommBase::~CommBase() = default;

CommHttp::CommHttp() : client(std::make_unique<htmg::HttpRequest>()) { htmg_request_init(*client); }
CommHttp::~CommHttp() { htmg_request_reset(*client); }

int CommHttp::start(NetTestSeries* s) {
    if (state == 1 || !s) return 1;
    if (!s->resolved || s->text.empty()) return -1;
    if (!htmg_start_post(s->text.c_str(), *client)) return 1;
    client_busy = true;
    series = s;
    state = 1;
    start_us = time_get_usec();
    start_stamp = time_now_utc();
    result = -1.f;
    return 0;
}

void CommHttp::poll() {
    if (!client_busy) return;
    htmg_transaction_step(*client);
    if (client->tr.state != htmg::kDone) return;
    client_busy = false;
    if (state == 1) {
        if (htmg_response_status(client->tr.buffer.get()) == 200) {
            state = 2;
            result = float(time_get_usec() - start_us) * 0.000001f;
            if (series) net_series_add_sample(*series, result, start_stamp);
        } else {
            state = 3;
        }
    }
    htmg_request_reset(*client);
}

int CommTstr::start(NetTestSeries* s) {
    if (state == 1 || !s) return 1;
    if (!s->resolved || s->text.empty()) return -1;
    if (!udpprobe_send(s->text.c_str())) return 1;
    series = s;
    state = 1;
    start_us = time_get_usec();
    start_stamp = time_now_utc();
    result = -1.f;
    return 0;
}

void CommTstr::poll() {
    if (state != 1 || udpprobe_waiting()) return;
    UdpProbeResult r{};
    const float t = udpprobe_started() ? udpprobe_result(&r) : 0.f;
    if (t > 0.f && r.round_trip > 0.f) {
        state = 2;
        result = r.round_trip;
        if (series) net_series_add_sample(*series, result, start_stamp);
    } else {
        state = 3;
    }
}

uint32_t net_series_colour(int index) {
    static const uint32_t kColours[5] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    return kColours[((index % 5) + 5) % 5];
}

void net_series_add_sample(NetTestSeries& s, float value, int64_t time) {
    s.ring[size_t(s.count % NET_TEST_RING)] = {time, value};
    if (s.count == 0) s.largest = s.smallest = value;
    s.largest = std::max(s.largest, value);
    s.smallest = std::min(s.smallest, value);
    if (s.count < 0x7FFFFFFF) ++s.count;
}

void net_series_update_stats(NetTestSeries& s, int64_t now) {
    const int n = std::min(s.count, NET_TEST_RING);
    if (n == 0) return;
    double all = 0, recent = 0;
    int recent_n = 0;
    s.oldest = INT64_MAX;
    s.newest = INT64_MIN;
    const NetTestSample* newest = nullptr;
    for (int i = 0; i < n; ++i) {
        const NetTestSample& e = s.ring[size_t(i)];
        all += e.value;
        if (e.time > now - 90) {
            recent += e.value;
            ++recent_n;
        }
        s.oldest = std::min(s.oldest, e.time);
        if (e.time >= s.newest) {
            s.newest = e.time;
            newest = &e;
        }
    }
    if (newest && newest->time <= now - 90) {  // the newest sample always counts
        recent += newest->value;
        ++recent_n;
    }
    s.average = float(all / n);
    s.recent = recent_n ? float(recent / recent_n) : 0.f;
}

int net_test_load_resp(FILE* f, std::vector<NetTestSeries>& out) {
    out.clear();
    if (!f) return 0;
    int used = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        const size_t len = std::strlen(line);
        if (len == sizeof line - 1 && line[len - 1] != '\n') {  // too long: skip the rest of it
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {}
            continue;
        }
        if (!std::strstr(line, "#HttpResp")) continue;
        std::vector<std::string> fields;
        std::string cur;
        for (const char* p = line; *p && *p != '\n' && *p != '\r'; ++p) {
            if (*p == ',') {
                fields.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(*p);
            }
        }
        fields.push_back(cur);
        if (fields.size() != 6) continue;
        char* end = nullptr;
        const long idx = std::strtol(fields[1].c_str(), &end, 10);
        if (end == fields[1].c_str() || idx < 0 || idx >= 5) continue;
        struct tm tm{};
        if (!parse_iso_datetime(&tm, fields[0].c_str())) continue;
        const int64_t t = tm_to_time_local(tm);
        if (t < 0) continue;
        const double v = std::strtod(fields[4].c_str(), nullptr);
        if (!std::isfinite(v) || v < 0 || v > 1e6) continue;
        while (int(out.size()) <= idx) {
            NetTestSeries s;
            s.index = int32_t(out.size());
            s.colour = net_series_colour(s.index);
            dbg_print("idx=%d\n", s.index);
            out.push_back(std::move(s));
        }
        NetTestSeries& s = out[size_t(idx)];
        if (s.text.empty()) s.text = fields[2];
        net_series_add_sample(s, float(v), t);
        ++used;
    }
    return used;
}

TaskInfo* net_test_open() {
    return dbg_screen_open({int32_t(make_tag("NETT")), 6, true, int(sizeof(NetTestWork)), net_test_init,
                            net_test_update, net_test_exit, net_test_draw});
}
