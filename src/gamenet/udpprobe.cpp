// UDP probe task "NTTS".
#include "gamenet/udpprobe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/socket.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/util.h"
#include "core/frametiming.h"
#include "gamenet/lanchk.h"
#include "platform/net.h"

using namespace bytes;

namespace {

constexpr uint32_t kTag = make_tag("NTTS");

struct Probe {
    bool open = false;
    PlatSocket sock = PLAT_INVALID_SOCKET;
    uint32_t send_time = 0;
    float timeout = 0.0f;
    float since = -1.0f;
    int64_t addr = -1;
    int32_t word = -1;
    uint32_t dest = 0;
    uint16_t dest_port = UDPPROBE_PORT;
    UdpProbeResult last{};
};

TaskInfo* g_task = nullptr;
Probe* g_probe = nullptr;

void put_text(uint8_t* dst, size_t field, const char* s) {
    std::memset(dst, 0, field);
    if (!s) return;
    size_t n = std::strlen(s);
    if (n > field - 1) n = field - 1;
    std::memcpy(dst, s, n);
}

void open_socket(Probe& p) {
    const LanCabinetFacts f = lanchk_cabinet_facts();
    if (!f.has_address) return;   // retried at the next update
    const uint32_t addr = f.address;
    p.addr = addr;
    const PlatSocket s = lanchk_broadcast_socket();
    if (!plat_sock_valid(s)) return;
    p.dest = (addr & 0xFFFFFF00u) | 0xFFu;
    p.dest_port = UDPPROBE_PORT;
    p.sock = s;
    p.open = true;
}

void task_init(void*) {
    delete g_probe;
    g_probe = new Probe;
    open_socket(*g_probe);
}

void task_update(void*) { udpprobe_update(frame_time_factor() / 60.0f); }

void task_exit(void*) {
    if (g_probe && g_probe->open) plat_sock_close(g_probe->sock);
    delete g_probe;
    g_probe = nullptr;
    g_task = nullptr;
}

void task_draw(void*) { }

}  // namespace

bool udpprobe_parse_host(const char* host, uint32_t* addr, uint16_t* port) {
    if (!host) return false;
    char text[40];
    size_t n = std::strlen(host);
    if (n == 0 || n >= sizeof text) return false;
    std::memcpy(text, host, n + 1);
    uint16_t p = UDPPROBE_PORT;
    if (char* colon = std::strchr(text, ':')) {
        *colon = '\0';
        const char* digits = colon + 1;
        if (*digits == '\0') return false;
        unsigned long v = 0;
        for (const char* d = digits; *d; ++d) {
            if (*d < '0' || *d > '9') return false;
            v = v * 10 + unsigned(*d - '0');
            if (v > 65535) return false;
        }
        if (v == 0) return false;
        p = uint16_t(v);
    }
    if (!ipv4_parse_strict(text, addr)) return false;
    *port = p;
    return true;
}

void udpprobe_fill(uint8_t b[UDPPROBE_BYTES], uint32_t flags, uint32_t send_time) {
    const LanCabinetFacts f = lanchk_cabinet_facts();
    std::memset(b, 0, UDPPROBE_BYTES);
    put_u32le(b + 0, 1);
    put_u32le(b + 4, flags);
    put_u32le(b + 8, send_time);
    put_text(b + 12, 16, f.game_version);
    put_text(b + 28, 16, f.system_version);
    put_text(b + 44, 20, f.main_id);
    put_text(b + 64, 20, f.serial);
    put_u32le(b + 84, uint32_t(f.build_number));
    put_u32le(b + 88, uint32_t(f.frame_ticks));
    b[92] = uint8_t(f.cabinet_id);
    b[94] = uint8_t(f.game_mode);
}

void udpprobe_open() {
    if (g_task) return;
    TaskInfo* t = open_task_with(int(sizeof(void*)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "udpprobe");
    if (!t) return;
    t->flags |= TASK_SCREEN;
    g_task = t;
}

bool udpprobe_send(const char* host) {
    Probe* p = g_probe;
    if (!p || !p->open) return false;
    uint32_t addr = p->dest;
    uint16_t port = p->dest_port;
    if (host && *host && !udpprobe_parse_host(host, &addr, &port)) {
        log_print(3, "udpprobe: host \"%s\" refused\n", host);
        return false;
    }
    p->send_time = time_get_usec();
    uint8_t b[UDPPROBE_BYTES];
    udpprobe_fill(b, 0, p->send_time);
    uint8_t a[4];
    put_u32be(a, addr);
    long sent = plat_sock_sendto(p->sock, b, sizeof b, a, port);
    dbg_print("sendto:%u.%u.%u.%u -> %d/%d (t=%d fg=%08x)\n", a[0], a[1], a[2], a[3], int(sent), UDPPROBE_BYTES,
              int(p->send_time), 0u);
    if (sent != UDPPROBE_BYTES) return false;
    p->timeout = 5.0f;
    p->since = 0.0f;
    return true;
}

bool udpprobe_waiting() { return g_probe && g_probe->timeout != 0.0f; }
bool udpprobe_started() { return g_probe && g_probe->since > 0.0f; }

float udpprobe_result(UdpProbeResult* out) {
    if (!g_probe) return -1.0f;
    if (out) *out = g_probe->last;
    return g_probe->since;
}

void udpprobe_update(float step) {
    Probe* p = g_probe;
    if (!p) return;
    if (!p->open) open_socket(*p);
    p->timeout -= step;
    if (p->timeout < 0.0f) p->timeout = 0.0f;
    if (p->since >= 0.0f) p->since += step;
    if (!p->open) return;
    uint8_t ans[UDPPROBE_ANSWER_BYTES];
    uint8_t src[4];
    uint16_t port = 0;
    long n = plat_sock_recvfrom(p->sock, ans, sizeof ans, src, &port);
    if (n != UDPPROBE_ANSWER_BYTES) return;   // nothing, or not an answer
    if (get_u32le(ans + 8) != p->send_time) return;
    std::memcpy(p->last.answer, ans, sizeof ans);
    std::memcpy(p->last.source_addr, src, 4);
    p->last.source_port = port;
    p->last.round_trip = float(uint32_t(time_get_usec() - p->send_time)) * 1e-6f;
    p->timeout = 0.0f;
    dbg_print("IP addr        : %u.%u.%u.%u\n", src[0], src[1], src[2], src[3]);
    dbg_print("header.version : %u\n", unsigned(get_u32le(ans)));
    dbg_print("header.flag    : %u\n", unsigned(get_u32le(ans + 4)));
    dbg_print("header.time    : %u\n", unsigned(get_u32le(ans + 8)));
    dbg_print("elapsed        : %f\n", double(p->last.round_trip));
}
