// The LAN checker task "NTCK": one query per frame on UDP port 33334, answered to its
// source. See lanchk.h for who may ask.
#include "gamenet/lanchk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/config.h"
#include "base/debugflags.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/socket.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/version.h"
#include "card/opsetting.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "core/syssvc.h"
#include "venue/updsvc.h"
#include "gamenet/extimage.h"
#include "gamenet/gamenet_imports.h"
#include "kulib/kulib.h"
#include "platform/net.h"
#include "render/capture.h"

using namespace bytes;

namespace {

constexpr uint32_t kTag = make_tag("NTCK");
constexpr uint32_t kRunFlag = 0x2000;   // system flag word bit that lets the checker run
constexpr const char* kBuildDate = "2017-11-06 11:43:49";
// The maker's system version of our stand-in board.
constexpr const char* kSystemVersion = "1.00.00";

// The alternate server mode is the update services' role switch (a server cabinet that
// receives a release like its satellites while it is on).
bool alt_server_active() { return update_switch_active(); }

LanCheckConfig g_config;
bool g_config_given = false;

const char* text_of(const char* s) { return s ? s : ""; }

struct SockRecord {
    bool open = false;
    PlatSocket sock = PLAT_INVALID_SOCKET;
    int64_t addr = -1;
    uint32_t dest = 0;   // client: the network's broadcast address
};

struct Work {
    SockRecord* server;
    SockRecord* client;
};

TaskInfo* g_task = nullptr;
LanCheckConfig g_active;   // the configuration the live task runs with

bool cabinet_address(uint32_t* out) {
    const LanCabinetFacts f = lanchk_cabinet_facts();
    if (!f.has_address) return false;
    *out = f.address;
    return true;
}

void open_server(SockRecord& r) {
    uint32_t addr = 0;
    if (!cabinet_address(&addr)) return;   // retried at the next poll
    r.addr = addr;
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(s)) {
        dbg_print("Error: cannot create server socket\n");
        return;
    }
    if (plat_sock_bind_addr(s, g_active.bind_addr, g_active.port) != 0) {
        dbg_print("Error: server bind()\n");
        plat_sock_close(s);
        return;
    }
    r.sock = s;
    r.open = true;
}

void open_client(SockRecord& r) {
    uint32_t addr = 0;
    if (!cabinet_address(&addr)) return;
    r.addr = addr;
    const PlatSocket s = lanchk_broadcast_socket();
    if (!plat_sock_valid(s)) return;
    r.dest = (addr & 0xFFFFFF00u) | 0xFFu;
    r.sock = s;
    r.open = true;
}

void close_record(SockRecord*& r) {
    if (!r) return;
    if (r->open) plat_sock_close(r->sock);
    delete r;
    r = nullptr;
}

int cabinet_mask_roles() {
    ConfigStore** h = config_holder();
    if (!config_has_key(h, "NetCheckerClientMask", 0)) return 1;
    std::string mask;
    config_get_string(h, mask, "NetCheckerClientMask", 0);
    return lanchk_mask_roles(mask.c_str(), lanchk_cabinet_facts().cabinet_id);
}

void task_init(void* p) {
    auto* w = static_cast<Work*>(p);
    w->server = nullptr;
    w->client = nullptr;
    g_active = g_config_given ? g_config : lanchk_config_from_settings();
    if (!g_active.enabled) {
        log_print(4, "lanchk: off (NetCheckerEnable not set)\n");
        return;
    }
    int roles = cabinet_mask_roles();
    if (roles & 1) w->server = new SockRecord;
    if (roles & 2) w->client = new SockRecord;
    if (w->server) open_server(*w->server);
    if (w->client) open_client(*w->client);
}

void task_update(void* p) {
    auto* w = static_cast<Work*>(p);
    if (!w->server || !lanchk_cabinet_facts().run_allowed) return;
    SockRecord& r = *w->server;
    if (!r.open) open_server(r);
    if (!r.open) return;
    uint8_t q[LANCHK_QUERY_BYTES];
    uint8_t src[4];
    uint16_t port = 0;
    long n = plat_sock_recvfrom(r.sock, q, sizeof q, src, &port);
    if (n <= 0) return;
    uint32_t from = get_u32be(src);
    if (!lanchk_source_allowed(g_active, from)) {
        log_print(4, "lanchk: query from %u.%u.%u.%u ignored (source not allowed)\n", src[0], src[1], src[2], src[3]);
        return;
    }
    uint8_t answer[LANCHK_ANSWER_BYTES];
    uint32_t cab = r.addr >= 0 ? uint32_t(r.addr) : 0xFFFFFFFFu;
    if (!lanchk_handle_query(q, size_t(n), from, cab, answer)) return;
    plat_sock_sendto(r.sock, answer, sizeof answer, src, port);
}

void task_exit(void* p) {
    auto* w = static_cast<Work*>(p);
    close_record(w->server);
    close_record(w->client);
    g_task = nullptr;
}

void task_draw(void*) { }

bool id_matches(const char* own, const char* arg) {
    if (std::strcmp(own, arg) == 0) return true;
    char stripped[17];
    return id_strip_separator(own, stripped) && std::strcmp(stripped, arg) == 0;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

void put_text(uint8_t* dst, size_t field, const char* s) {
    std::memset(dst, 0, field);
    size_t n = std::strlen(s);
    if (n > field - 1) n = field - 1;
    std::memcpy(dst, s, n);
}

// The decimal number the text starts with equals `value`. A number beyond 32 bits never
// does (read with atoi, 28 nines wrapped to -1, a cabinet's build number without one).
bool number_is(const char* text, int32_t value) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    return end != text && v >= INT32_MIN && v <= INT32_MAX && int32_t(v) == value;
}

uint8_t alt_byte(int mode) {
    if (mode != 1 && mode != 2) return 0;
    return alt_server_active() ? 2 : 1;
}

}  // namespace

LanCabinetFacts lanchk_cabinet_facts() {
    LanCabinetFacts f;
    uint32_t a = 0;
    f.has_address = plat_state.addr_known && ipv4_parse_strict(plat_state.ip_text, &a);
    f.address = f.has_address ? a : 0;
    f.game_version = version_info().game;
    f.system_version = kSystemVersion;
    const BoardIdentityTexts ids = board_identity_texts();
    f.main_id = ids.main_id;
    f.serial = ids.serial;
    f.build_number = version_info().build_number;
    f.frame_ticks = int32_t(launch_block.tick_count);
    uint8_t w[4];
    op_setting_get_startup(w);
    f.startup_mode = w[0];
    f.cabinet_id = int(int8_t(w[1]));
    f.game_mode = game_flow().mode;
    f.run_allowed = (app_ctrl_flags & kRunFlag) != 0;
    return f;
}

void lanchk_reset_config() {
    g_config_given = false;
    g_config = LanCheckConfig{};
}

LanCheckConfig lanchk_config_from_settings() {
    LanCheckConfig c;
    ConfigStore** h = config_holder();
    std::string v;
    if (config_has_key(h, "NetCheckerEnable", 0)) {
        config_get_string(h, v, "NetCheckerEnable", 0);
        c.enabled = config_parse_bool(v.c_str());
    }
    if (config_has_key(h, "NetCheckerAllowFrom", 0)) {
        config_get_string(h, v, "NetCheckerAllowFrom", 0);
        size_t start = 0;
        while (start <= v.size()) {
            size_t end = v.find(',', start);
            if (end == std::string::npos) end = v.size();
            std::string item = v.substr(start, end - start);
            while (!item.empty() && item.front() == ' ') item.erase(0, 1);
            while (!item.empty() && item.back() == ' ') item.pop_back();
            uint32_t a = 0;
            if (item == "any") c.allow_any = true;
            else if (ipv4_parse_strict(item.c_str(), &a) && c.allowed_count < LANCHK_MAX_ALLOWED) c.allowed[c.allowed_count++] = a;
            else if (!item.empty()) log_print(3, "lanchk: NetCheckerAllowFrom entry \"%s\" ignored\n", item.c_str());
            start = end + 1;
        }
    }
    return c;
}

void lanchk_set_config(const LanCheckConfig& config) {
    g_config = config;
    g_config_given = true;
}

bool lanchk_source_allowed(const LanCheckConfig& c, uint32_t addr) {
    if (c.allow_any) return true;
    if ((addr >> 24) == 127) return true;
    for (int i = 0; i < c.allowed_count && i < LANCHK_MAX_ALLOWED; ++i)
        if (c.allowed[i] == addr) return true;
    return false;
}

int lanchk_mask_roles(const char* mask, int cabinet_id) {
    if (!mask || cabinet_id < 1) return 1;
    size_t len = std::strlen(mask);
    if (size_t(cabinet_id) > len) return 1;   // no character for this cabinet: server only
    switch (mask[cabinet_id - 1]) {
    case '1': return 2;
    case '2': return 3;
    default: return 1;
    }
}

bool lanchk_handle_query(const uint8_t* q, size_t length, uint32_t source_addr, uint32_t cabinet_addr,
                         uint8_t a[LANCHK_ANSWER_BYTES]) {
    if (!q || length < LANCHK_QUERY_BYTES) {
        log_print(4, "lanchk: short query (%zu bytes) ignored\n", length);
        return false;
    }
    const uint32_t bits = get_u32le(q + 4);
    char arg[29];
    std::memcpy(arg, q + 8, 28);
    arg[28] = '\0';

    const LanCabinetFacts f = lanchk_cabinet_facts();
    const int mode = f.startup_mode;
    const int cab_id = f.cabinet_id;
    const char* game_ver = text_of(f.game_version);
    const char* sys_ver = text_of(f.system_version);
    const char* main_id = text_of(f.main_id);
    const char* serial = text_of(f.serial);
    const int32_t build = f.build_number;

    std::memset(a, 0, LANCHK_ANSWER_BYTES);
    put_u32le(a + 0, 2);
    std::memcpy(a + 8, q + 36, 8);
    put_text(a + 16, 16, game_ver);
    put_text(a + 32, 16, sys_ver);
    put_text(a + 48, 20, kBuildDate);
    put_text(a + 68, 20, main_id);
    put_text(a + 88, 20, serial);
    put_u32le(a + 108, uint32_t(build));
    put_u32le(a + 112, uint32_t(f.frame_ticks));
    a[116] = uint8_t(cab_id);
    a[117] = alt_byte(mode);
    a[118] = uint8_t(f.game_mode);
    uint32_t status = 0;

    if ((bits & 0x0002) && mode != 1) return false;
    if ((bits & 0x0004) && uint8_t(arg[0]) != uint8_t(cab_id)) return false;
    if ((bits & 0x0008) && !id_matches(main_id, arg)) return false;
    if ((bits & 0x0010) && !id_matches(serial, arg)) return false;
    if (bits & 0x0020) {
        uint32_t want = 0;
        if (!ipv4_parse_strict(arg, &want) || want != cabinet_addr) return false;
    }
    if ((bits & 0x0040) && !starts_with(arg, game_ver)) return false;
    if ((bits & 0x0080) && !number_is(arg, build)) return false;
    if ((bits & 0x0100) && !starts_with(arg, sys_ver)) return false;
    if (bits & 0x2000) {
        log_print(4, "lanchk: reboot requested\n");
        gamenet_imports().reboot();
        return false;
    }
    if (bits & 0x1000) {
        log_print(4, "lanchk: quit requested\n");
        launch_block.quit_flag = 1;
        return false;
    }
    if (bits & 0x8000) {
        char name[40];
        std::snprintf(name, sizeof name, "%u.%u.%u.%u:%d", source_addr >> 24, (source_addr >> 16) & 0xFF,
                      (source_addr >> 8) & 0xFF, source_addr & 0xFF, std::atoi(arg));
        if (!net_start_extend_image_install(name)) status |= 1;
    }
    // The alternate server mode on (0x200) or, without it, off (0x800): a request the update
    // services take up at their next step (refused unless they may switch).
    const bool server_mode = mode == 1 || mode == 2;
    if (server_mode && (bits & 0x0200)) {
        if (!alt_server_active()) update_request_switch(1);
    } else if (server_mode && (bits & 0x0800)) {
        if (alt_server_active()) update_request_switch(-1);
    }
    if ((bits & 0x0400) && !(server_mode && a[117] == 2)) return false;
    // One shot of the screen, when the capture task runs (with "-c") and is idle.
    if (bits & 0x4000) capture_one_shot();
    a[117] = alt_byte(mode);
    put_u32le(a + 4, status);
    return true;
}

void lanchk_open() {
    // A record closed before its init ran (or lost to a task-system reset) never clears
    // g_task: only a live record of ours counts as open.
    if (g_task && find_task_by_uid(int32_t(kTag)) == g_task) return;
    TaskInfo* t = open_task_with(int(sizeof(Work)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "lanchk");
    if (!t) return;
    t->flags |= TASK_SCREEN;
    g_task = t;
}

int lanchk_state() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t != g_task || !t->work) return 0;
    auto* w = static_cast<Work*>(t->work);
    return (w->server ? 1 : 0) | (w->client ? 2 : 0);
}

int lanchk_server_port() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t != g_task || !t->work) return -1;
    auto* w = static_cast<Work*>(t->work);
    if (!w->server || !w->server->open) return -1;
    return plat_sock_local_port(w->server->sock);
}

int lanchk_broadcast_socket() {
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(s)) {
        dbg_print("Error: cannot create client socket\n");
        return PLAT_INVALID_SOCKET;
    }
    if (plat_sock_set_broadcast(s, true) != 0) {
        dbg_print("Error: client setsockopt()\n");
        plat_sock_close(s);
        return PLAT_INVALID_SOCKET;
    }
    return s;
}
