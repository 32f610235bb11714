// Local-process clients over PCP (command words: docs/decisions/kulib.md).
#include "kulib/procs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "base/log.h"
#include "kulib/ku_internal.h"
#include "kulib/kulib.h"
#include "kulib/pcp.h"
#include "platform/board.h"
#include "platform/clock.h"

namespace {

struct Proc {
    explicit Proc(PcpProcess p) : client(p) {}
    PcpClient client;
    std::function<void(const PcpMessage&)> on_done;
};

std::unique_ptr<Proc> g_procs[int(PcpProcess::Count)];
std::string g_master_log_folder;

Proc* get(PcpProcess p) { return g_procs[int(p)].get(); }

int open_proc(PcpProcess p) {
    if (get(p)) return KU_ERR_ALREADY;
    auto proc = std::make_unique<Proc>(p);
    int r = proc->client.open();
    if (r != KU_OK) return r;
    g_procs[int(p)] = std::move(proc);
    return KU_OK;
}

void close_proc(PcpProcess p) { g_procs[int(p)].reset(); }

PcpMessage msg(const char* command, std::initializer_list<std::pair<const char*, std::string>> kv = {}) {
    PcpMessage m;
    m.command = command;
    for (const auto& p : kv) m.set(p.first, p.second);
    return m;
}

// A request whose answer is handled later by on_done.
int send(PcpProcess p, const PcpMessage& m, std::function<void(const PcpMessage&)> on_done = {}) {
    Proc* pr = get(p);
    if (!pr) return KU_ERR_NOT_INIT;
    if (pr->client.request(m) != 0) return 1;
    pr->on_done = std::move(on_done);
    return 0;
}

int poll(PcpProcess p) {
    Proc* pr = get(p);
    if (!pr) return KU_ERR_NOT_INIT;
    bool was = pr->client.pending();
    int r = pr->client.process();
    if (was && r == KU_OK && pr->on_done) {
        auto fn = std::move(pr->on_done);
        pr->on_done = nullptr;
        fn(pr->client.answer());
    } else if (was && r != 1) {
        pr->on_done = nullptr;
    }
    return r;
}

int result(PcpProcess p) {
    Proc* pr = get(p);
    return pr ? pr->client.result() : KU_ERR_NOT_INIT;
}

// A request answered before returning (start-up queries).
int call(PcpProcess p, const PcpMessage& m, PcpMessage* answer) {
    Proc* pr = get(p);
    if (!pr) return KU_ERR_NOT_INIT;
    if (pr->client.pending()) {
        // Finish what is in flight first, so answers do not cross.
        for (int i = 0; i < 200 && pr->client.process() == 1; ++i) plat_sleep_us(1000);
        if (pr->client.pending()) return KU_ERR_BUSY;
    }
    int r = pr->client.call(m);
    if (r == KU_OK && answer) *answer = pr->client.answer();
    return r;
}

bool int_of(const PcpMessage& a, const char* key, long lo, long hi, int* out) {
    const std::string* v = a.get(key);
    if (!v || v->empty() || v->size() > 20) return false;
    char* end = nullptr;
    long x = std::strtol(v->c_str(), &end, 0);
    if (!end || *end || x < lo || x > hi) return false;
    *out = int(x);
    return true;
}

bool hex_of(const PcpMessage& a, const char* key, uint8_t* out, size_t n) {
    const std::string* v = a.get(key);
    if (!v || v->size() != 2 * n) return false;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        int h = nib((*v)[2 * i]), l = nib((*v)[2 * i + 1]);
        if (h < 0 || l < 0) return false;
        out[i] = uint8_t(h << 4 | l);
    }
    return true;
}

bool ipv4_of(const PcpMessage& a, const char* key, uint8_t out[4]) {
    const std::string* v = a.get(key);
    unsigned b[4];
    char tail;
    if (!v || std::sscanf(v->c_str(), "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (b[i] > 255) return false;
        out[i] = uint8_t(b[i]);
    }
    return true;
}

// Network answers kept for the read calls.
int g_dhcp_status = 0;
uint8_t g_addr[4], g_mask[4];
bool g_addr_known = false;

}  // namespace

void ku_procs_test_reset() {
    for (auto& p : g_procs) p.reset();
    g_master_log_folder.clear();
    g_dhcp_status = 0;
    g_addr_known = false;
}

// ---- master ----
int kuMasterInit() { return open_proc(PcpProcess::Master); }

int kuMasterGetFirstApplicationStart(int* out) {
    if (!out) return KU_ERR_ARG;
    PcpMessage a;
    int r = call(PcpProcess::Master, msg("get_first_application_start"), &a);
    if (r != KU_OK) return r;
    return int_of(a, "value", 0, 1, out) ? KU_OK : KU_ERR_PROTOCOL;
}

int kuMasterGetProcessCount(int first_start, int* out, int kind) {
    if (!out) return KU_ERR_ARG;
    PcpMessage a;
    int r = call(PcpProcess::Master,
                 msg("get_process_count", {{"first_start", first_start ? "1" : "0"}, {"kind", std::to_string(kind)}}), &a);
    if (r != KU_OK) return r;
    return int_of(a, "count", 0, 1000000, out) ? KU_OK : KU_ERR_PROTOCOL;
}

int kuMasterIsDevelop(int* out) {
    if (!out) return KU_ERR_ARG;
    PcpMessage a;
    int r = call(PcpProcess::Master, msg("is_develop"), &a);
    if (r != KU_OK) return r;
    return int_of(a, "value", 0, 1, out) ? KU_OK : KU_ERR_PROTOCOL;
}

int kuMasterSetBackupEventLogParam(int a, int b, int c, int d) {
    return call(PcpProcess::Master,
                msg("set_backup_event_log_param", {{"a", std::to_string(a)}, {"b", std::to_string(b)},
                                                   {"c", std::to_string(c)}, {"d", std::to_string(d)}}),
                nullptr);
}

void kuMasterUpdate() {
    if (get(PcpProcess::Master)) poll(PcpProcess::Master);
}

int kuMasterGetResult() { return result(PcpProcess::Master); }

int kuMasterOutputLog() {
    return send(PcpProcess::Master, msg("output_log"), [](const PcpMessage& a) {
        const std::string* f = a.get("folder");
        g_master_log_folder = (f && f->size() < 256) ? *f : std::string();
    });
}

const char* ku_master_log_folder() { return g_master_log_folder.c_str(); }

void kuMasterExitA(int exit_kind) {
    if (get(PcpProcess::Master)) {
        int r = call(PcpProcess::Master, msg("exit", {{"kind", std::to_string(exit_kind)}}), nullptr);
        if (r != KU_OK) log_print(11, "kuMasterExitA: the master process answered %d\n", r);
    } else {
        board_master_exit(exit_kind);
    }
    close_proc(PcpProcess::Master);
}

// ---- storage ----
int kuStorageInit() { return open_proc(PcpProcess::Storage); }

int kuStorageGetStorageCount(int* out) {
    if (!out) return KU_ERR_ARG;
    return send(PcpProcess::Storage, msg("get_storage_count"), [out](const PcpMessage& a) {
        if (!int_of(a, "count", 0, 16, out)) *out = 0;
    });
}

int kuStorageGetStorageInfo(int index, KuStorageInfo* out) {
    if (!out || index < 0) return KU_ERR_ARG;
    return send(PcpProcess::Storage, msg("get_storage_info", {{"index", std::to_string(index)}}),
                [out](const PcpMessage& a) {
                    if (!int_of(a, "type", 0, 255, &out->type)) out->type = 0;
                    if (!int_of(a, "present", 0, 1, &out->present)) out->present = 0;
                });
}

int kuStorageGetVolume(int index, char* label, size_t room) {
    if (!label || room == 0 || index < 0) return KU_ERR_ARG;
    return send(PcpProcess::Storage, msg("get_volume", {{"index", std::to_string(index)}}),
                [label, room](const PcpMessage& a) {
                    const std::string* l = a.get("label");
                    std::snprintf(label, room, "%s", l ? l->c_str() : "");
                });
}

int kuStorageRequestMount(int index, char letter) {
    if (index < 0 || !((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return KU_ERR_ARG;
    return send(PcpProcess::Storage,
                msg("request_mount", {{"index", std::to_string(index)}, {"letter", std::string(1, letter)}}));
}

int ku_storage_process() { return poll(PcpProcess::Storage); }
int ku_storage_result() { return result(PcpProcess::Storage); }
void ku_storage_exit() { close_proc(PcpProcess::Storage); }

// ---- network ----
int kuNetworkInit() { return open_proc(PcpProcess::Network); }
void ku_network_update() {
    if (get(PcpProcess::Network)) poll(PcpProcess::Network);
}
int ku_network_result() {
    if (!get(PcpProcess::Network)) return KU_ERR_NOT_INIT;
    return poll(PcpProcess::Network);
}

int ku_network_ask_dhcp(int iface) {
    if (iface < 0 || iface > 1) return KU_ERR_ARG;
    return send(PcpProcess::Network, msg("get_dhcp_status", {{"interface", std::to_string(iface)}}),
                [](const PcpMessage& a) {
                    if (!int_of(a, "status", 0, 15, &g_dhcp_status)) g_dhcp_status = 0;
                });
}

int ku_network_read_dhcp(int* status) {
    if (!status) return KU_ERR_ARG;
    if (!get(PcpProcess::Network)) return KU_ERR_NOT_INIT;
    *status = g_dhcp_status;
    return KU_OK;
}

int ku_network_renew(int iface) {
    if (iface < 0 || iface > 1) return KU_ERR_ARG;
    return send(PcpProcess::Network, msg("renew", {{"interface", std::to_string(iface)}}));
}

int ku_network_ask_address(int iface) {
    if (iface < 0 || iface > 1) return KU_ERR_ARG;
    return send(PcpProcess::Network, msg("get_address", {{"interface", std::to_string(iface)}}),
                [](const PcpMessage& a) {
                    g_addr_known = ipv4_of(a, "address", g_addr) && ipv4_of(a, "netmask", g_mask);
                });
}

int ku_network_read_address(uint8_t address[4], uint8_t netmask[4]) {
    if (!address || !netmask) return KU_ERR_ARG;
    if (!get(PcpProcess::Network)) return KU_ERR_NOT_INIT;
    if (!g_addr_known) return KU_ERR_PROTOCOL;
    std::memcpy(address, g_addr, 4);
    std::memcpy(netmask, g_mask, 4);
    return KU_OK;
}

void ku_network_exit() { close_proc(PcpProcess::Network); }

// ---- fetcher ----
int kuGfetcherInit() { return open_proc(PcpProcess::Fetcher); }
int kuGfetcherReqPause(int flag) { return send(PcpProcess::Fetcher, msg("pause", {{"flag", flag ? "1" : "0"}})); }

int kuGfetcherReqSetAuthParams(const KuFetcherAuth* p, int) {
    if (!p) return KU_ERR_ARG;
    std::string url(p->url, strnlen(p->url, 128));
    return send(PcpProcess::Fetcher, msg("set_auth_params", {{"time", std::to_string(p->time)},
                                                             {"word", std::to_string(p->word)},
                                                             {"url", url}}));
}

int kuGfetcherReqResume(int* out, int) {
    if (!out) return KU_ERR_ARG;
    return send(PcpProcess::Fetcher, msg("resume"), [out](const PcpMessage& a) {
        if (!int_of(a, "value", -1000, 1000, out)) *out = 0;
    });
}

int kuGfetcherReqIsRelease(int* out, int) {
    if (!out) return KU_ERR_ARG;
    return send(PcpProcess::Fetcher, msg("is_release"), [out](const PcpMessage& a) {
        if (!int_of(a, "value", -1000, 1000, out)) *out = 0;
    });
}

int kuGfetcherReqGetStatus(uint8_t* out56, int) {
    if (!out56) return KU_ERR_ARG;
    return send(PcpProcess::Fetcher, msg("get_status"), [out56](const PcpMessage& a) {
        if (!hex_of(a, "data", out56, kKuFetcherStatusSize)) std::memset(out56, 0, kKuFetcherStatusSize);
    });
}

int ku_fetcher_process() { return poll(PcpProcess::Fetcher); }
int ku_fetcher_result() { return result(PcpProcess::Fetcher); }
void ku_fetcher_close() { close_proc(PcpProcess::Fetcher); }

// ---- install ----
int kuInstallInit() { return open_proc(PcpProcess::Install); }

int kuInstallGetApplicationStatus(int* out) {
    if (!out) return KU_ERR_ARG;
    return send(PcpProcess::Install, msg("get_application_status"), [out](const PcpMessage& a) {
        if (!int_of(a, "value", 0, 0xFFFF, out)) *out = 0;
    });
}

int kuInstallGetSlotStatus(int slot_kind, uint8_t* out16) {
    if (!out16 || slot_kind < 0) return KU_ERR_ARG;
    return send(PcpProcess::Install, msg("get_slot_status", {{"kind", std::to_string(slot_kind)}}),
                [out16](const PcpMessage& a) {
                    if (!hex_of(a, "data", out16, kKuSlotRecordSize)) std::memset(out16, 0, kKuSlotRecordSize);
                });
}

int kuInstallGetAppdataStatus(int* format_state, uint8_t game_id[4]) {
    if (!format_state || !game_id) return KU_ERR_ARG;
    PcpMessage a;
    int r = call(PcpProcess::Install, msg("get_appdata_status"), &a);
    if (r != KU_OK) return r;
    const std::string* id = a.get("game_id");
    if (!int_of(a, "format", 0, 15, format_state) || !id || id->size() != 4) return KU_ERR_PROTOCOL;
    std::memcpy(game_id, id->data(), 4);
    return KU_OK;
}

int kuInstallRequestFormatAppdata(const char* game_id) {
    if (!game_id || strnlen(game_id, 5) != 4) return KU_ERR_ARG;
    return send(PcpProcess::Install, msg("format_appdata", {{"game_id", game_id}}));
}

int ku_install_check_appdata() { return send(PcpProcess::Install, msg("check_appdata")); }

void ku_install_slot_clear(uint8_t* rec16) {
    if (rec16) std::memset(rec16, 0, kKuSlotRecordSize);
}

int ku_install_process() { return poll(PcpProcess::Install); }
int ku_install_result() { return result(PcpProcess::Install); }

int ku_install_exit() {
    if (!get(PcpProcess::Install)) return KU_ERR_NOT_INIT;
    close_proc(PcpProcess::Install);
    return KU_OK;
}

// ---- catcher ----
int kuGcatcherInit() { return open_proc(PcpProcess::Catcher); }
int kuGcatcherStopCatcher(int) { return send(PcpProcess::Catcher, msg("stop_catcher")); }
int kuGcatcherReloadInfo(int) { return send(PcpProcess::Catcher, msg("reload_info")); }
int kuGcatcherStartCatcher(int) { return send(PcpProcess::Catcher, msg("start_catcher")); }

int kuGcatcherIsUpdate(uint8_t* out16, int) {
    if (!out16) return KU_ERR_ARG;
    return send(PcpProcess::Catcher, msg("is_update"), [out16](const PcpMessage& a) {
        if (!hex_of(a, "data", out16, kKuCatcherRecordSize)) std::memset(out16, 0, kKuCatcherRecordSize);
    });
}

// Record: u32 LE update-ready flag (1 ready), u32 version, 8 bytes reserved.
int ku_catcher_update_test(const uint8_t* rec16) { return (rec16 && rec16[0] == 1) ? 1 : 0; }

int ku_catcher_process() { return poll(PcpProcess::Catcher); }
int ku_catcher_result() { return result(PcpProcess::Catcher); }
void ku_catcher_close() { close_proc(PcpProcess::Catcher); }

// ---- deliverer ----
int kuGdeliverInitSelf() { return open_proc(PcpProcess::Deliver); }
int kuGdeliverSelfStartBeacon(int period, int value, int) {
    if (period <= 0 || value < 0) return KU_ERR_ARG;
    return send(PcpProcess::Deliver,
                msg("start_beacon", {{"period", std::to_string(period)}, {"value", std::to_string(value)}}));
}
int kuGdeliverSelfTerminateBeacon(int flag) {
    return send(PcpProcess::Deliver, msg("terminate_beacon", {{"flag", flag ? "1" : "0"}}));
}
int ku_deliver_process() { return poll(PcpProcess::Deliver); }
int ku_deliver_result() { return result(PcpProcess::Deliver); }
void ku_deliver_close() { close_proc(PcpProcess::Deliver); }
