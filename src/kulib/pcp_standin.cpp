// Stand-in local processes and the loopback PCP server.
#include "kulib/pcp_standin.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "kulib/kulib.h"
#include "kulib/procs.h"
#include "platform/board.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/peer.h"
#include "platform/sync.h"

namespace {

std::mutex g_mu;
struct Standin {
    bool first_start_known = false;
    bool first_start = false;
    bool fetcher_paused = true;
    bool beacon = false;
    bool catcher_running = false;
    int mounted = -1;
};
Standin g_st;

bool parse_int(const std::string* v, long lo, long hi, long* out) {
    if (!v || v->empty() || v->size() > 20) return false;
    char* end = nullptr;
    long x = std::strtol(v->c_str(), &end, 0);
    if (!end || *end || x < lo || x > hi) return false;
    *out = x;
    return true;
}

// Handlers fill the answer's parameters and return a result code.
using Handler = int (*)(const PcpMessage& req, PcpMessage& ans);
struct Command {
    PcpProcess proc;
    const char* word;
    Handler fn;
};

int ok(const PcpMessage&, PcpMessage&) { return KU_OK; }

int master_first_start(const PcpMessage&, PcpMessage& a) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_st.first_start_known) {
        // The first start after the stand-in's marker appears counts as the first.
        std::string dir = plat_storage_root() + "/board";
        std::string marker = dir + "/master_started";
        FILE* seen = plat_fopen_regular(marker, "rb");
        g_st.first_start = seen == nullptr;
        if (seen) std::fclose(seen);
        if (g_st.first_start && plat_make_own_dirs(dir)) {
            if (FILE* f = plat_fopen_write_nofollow(marker, "w")) std::fclose(f);
        }
        g_st.first_start_known = true;
    }
    a.set("value", g_st.first_start ? "1" : "0");
    return KU_OK;
}

int master_process_count(const PcpMessage& r, PcpMessage& a) {
    long first = 0, kind = 0;
    if (!parse_int(r.get("first_start"), 0, 1, &first) || !parse_int(r.get("kind"), 0, 15, &kind))
        return KU_ERR_INVALID_PARAM;
    a.set("count", "1");
    return KU_OK;
}

int master_is_develop(const PcpMessage&, PcpMessage& a) {
    a.set("value", board_settings().develop ? "1" : "0");
    return KU_OK;
}

int master_event_log_param(const PcpMessage& r, PcpMessage&) {
    long v = 0;
    for (const char* k : {"a", "b", "c", "d"})
        if (!parse_int(r.get(k), 0, 100000, &v)) return KU_ERR_INVALID_PARAM;
    return KU_OK;
}

int master_output_log(const PcpMessage&, PcpMessage& a) {
    // The log folder: a small summary file the operator can pick up.
    std::string dir = plat_map_path("Y:/masterlog");
    if (!plat_make_own_dirs(dir)) return KU_ERR_INVALID_REQ;
    if (FILE* f = plat_fopen_write_nofollow(dir + "/master.log", "w")) {
        std::fprintf(f, "master stand-in log\nexit_kind=%d\n", board_last_exit_kind());
        std::fclose(f);
    }
    a.set("folder", "Y:/masterlog");
    return KU_OK;
}

int master_exit(const PcpMessage& r, PcpMessage&) {
    long kind = 0;
    if (!parse_int(r.get("kind"), 0, 15, &kind)) return KU_ERR_INVALID_PARAM;
    board_master_exit(int(kind));   // kind 3: the program is started again (in the program's own process)
    return KU_OK;
}

int master_reset(const PcpMessage&, PcpMessage&) {
    // Reboots nothing: the kind is recorded and the program ends.
    board_hardware_reset();
    return KU_OK;
}

int storage_count(const PcpMessage&, PcpMessage& a) {
    a.set("count", "1");
    return KU_OK;
}

int storage_info(const PcpMessage& r, PcpMessage& a) {
    long i = 0;
    if (!parse_int(r.get("index"), 0, 0, &i)) return KU_ERR_INVALID_PARAM;
    a.set("type", "1");
    a.set("present", "1");
    return KU_OK;
}

int storage_volume(const PcpMessage& r, PcpMessage& a) {
    long i = 0;
    if (!parse_int(r.get("index"), 0, 0, &i)) return KU_ERR_INVALID_PARAM;
    const char* label = std::getenv("QVD_STORAGE_LABEL");
    a.set("label", label && *label && std::strlen(label) < 32 ? label : "DATA");
    return KU_OK;
}

int storage_mount(const PcpMessage& r, PcpMessage&) {
    long i = 0;
    const std::string* letter = r.get("letter");
    if (!parse_int(r.get("index"), 0, 0, &i) || !letter || letter->size() != 1) return KU_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(g_mu);
    g_st.mounted = int(i);
    return KU_OK;
}

int net_dhcp(const PcpMessage& r, PcpMessage& a) {
    long i = 0;
    if (!parse_int(r.get("interface"), 0, 1, &i)) return KU_ERR_INVALID_PARAM;
    a.set("status", "3");
    return KU_OK;
}

int net_renew(const PcpMessage& r, PcpMessage&) {
    long i = 0;
    return parse_int(r.get("interface"), 0, 1, &i) ? KU_OK : KU_ERR_INVALID_PARAM;
}

int net_address(const PcpMessage& r, PcpMessage& a) {
    long i = 0;
    if (!parse_int(r.get("interface"), 0, 1, &i)) return KU_ERR_INVALID_PARAM;
    a.set("address", board_settings().address);
    a.set("netmask", board_settings().netmask);
    return KU_OK;
}

std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

int fetch_pause(const PcpMessage& r, PcpMessage&) {
    long f = 0;
    if (!parse_int(r.get("flag"), 0, 1, &f)) return KU_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(g_mu);
    g_st.fetcher_paused = f != 0;
    return KU_OK;
}

int fetch_auth(const PcpMessage& r, PcpMessage&) {
    long w = 0;
    if (!r.get("time") || !parse_int(r.get("word"), -2147483647L - 1, 2147483647L, &w) || !r.get("url"))
        return KU_ERR_INVALID_PARAM;
    return KU_OK;   // nothing is downloaded
}

int fetch_resume(const PcpMessage&, PcpMessage& a) {
    a.set("value", "0");
    return KU_OK;
}

int fetch_is_release(const PcpMessage&, PcpMessage& a) {
    a.set("value", "0");
    return KU_OK;
}

int fetch_status(const PcpMessage&, PcpMessage& a) {
    uint8_t st[kKuFetcherStatusSize] = {};
    bytes::put_u32le(st, kKuFetcherStatusSize);
    bytes::put_u32le(st + 4, 9);   // UP TO DATE
    a.set("data", hex(st, sizeof st));
    return KU_OK;
}

int deliver_start(const PcpMessage& r, PcpMessage&) {
    long p = 0, v = 0;
    if (!parse_int(r.get("period"), 1, 100000, &p) || !parse_int(r.get("value"), 0, 100000, &v))
        return KU_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(g_mu);
    g_st.beacon = true;
    return KU_OK;
}

int deliver_stop(const PcpMessage&, PcpMessage&) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_st.beacon = false;
    return KU_OK;
}

int catcher_set(const PcpMessage& r, PcpMessage&) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_st.catcher_running = r.command == "start_catcher";
    return KU_OK;
}

int catcher_is_update(const PcpMessage&, PcpMessage& a) {
    uint8_t rec[kKuCatcherRecordSize] = {};
    a.set("data", hex(rec, sizeof rec));   // no update waiting
    return KU_OK;
}

int install_app_status(const PcpMessage&, PcpMessage& a) {
    a.set("value", "0");
    return KU_OK;
}

int install_slot_status(const PcpMessage& r, PcpMessage& a) {
    long kind = 0;
    if (!parse_int(r.get("kind"), 0, 15, &kind)) return KU_ERR_INVALID_PARAM;
    uint8_t rec[kKuSlotRecordSize] = {};
    bytes::put_u32le(rec, uint32_t(kind));
    bytes::put_u32le(rec + 4, 1);    // installed
    bytes::put_u32le(rec + 12, 1);   // version
    a.set("data", hex(rec, sizeof rec));
    return KU_OK;
}

int install_appdata_status(const PcpMessage&, PcpMessage& a) {
    a.set("format", "2");   // formatted for a game
    a.set("game_id", "KTRX");
    return KU_OK;
}

int install_format(const PcpMessage& r, PcpMessage&) {
    const std::string* id = r.get("game_id");
    if (!id || id->size() != 4) return KU_ERR_INVALID_PARAM;
    return KU_OK;   // the application-data folder stays as it is
}

const Command kCommands[] = {
    {PcpProcess::Master, "get_first_application_start", master_first_start},
    {PcpProcess::Master, "get_process_count", master_process_count},
    {PcpProcess::Master, "is_develop", master_is_develop},
    {PcpProcess::Master, "set_backup_event_log_param", master_event_log_param},
    {PcpProcess::Master, "update", ok},
    {PcpProcess::Master, "output_log", master_output_log},
    {PcpProcess::Master, "exit", master_exit},
    {PcpProcess::Master, "reset", master_reset},
    {PcpProcess::Storage, "get_storage_count", storage_count},
    {PcpProcess::Storage, "get_storage_info", storage_info},
    {PcpProcess::Storage, "get_volume", storage_volume},
    {PcpProcess::Storage, "request_mount", storage_mount},
    {PcpProcess::Network, "get_dhcp_status", net_dhcp},
    {PcpProcess::Network, "renew", net_renew},
    {PcpProcess::Network, "get_address", net_address},
    {PcpProcess::Network, "update", ok},
    {PcpProcess::Fetcher, "pause", fetch_pause},
    {PcpProcess::Fetcher, "set_auth_params", fetch_auth},
    {PcpProcess::Fetcher, "resume", fetch_resume},
    {PcpProcess::Fetcher, "is_release", fetch_is_release},
    {PcpProcess::Fetcher, "get_status", fetch_status},
    {PcpProcess::Deliver, "start_beacon", deliver_start},
    {PcpProcess::Deliver, "terminate_beacon", deliver_stop},
    {PcpProcess::Catcher, "stop_catcher", catcher_set},
    {PcpProcess::Catcher, "start_catcher", catcher_set},
    {PcpProcess::Catcher, "reload_info", ok},
    {PcpProcess::Catcher, "is_update", catcher_is_update},
    {PcpProcess::Install, "get_application_status", install_app_status},
    {PcpProcess::Install, "get_slot_status", install_slot_status},
    {PcpProcess::Install, "get_appdata_status", install_appdata_status},
    {PcpProcess::Install, "format_appdata", install_format},
    {PcpProcess::Install, "check_appdata", ok},
};

}  // namespace

PcpMessage pcp_standin_answer(PcpProcess p, const PcpMessage& req) {
    PcpMessage a;
    a.response = true;
    a.command = req.command;
    int rc = KU_ERR_INVALID_REQ;
    if (!req.response) {
        for (const Command& c : kCommands) {
            if (c.proc == p && req.command == c.word) {
                rc = c.fn(req, a);
                break;
            }
        }
    }
    PcpMessage out;
    out.response = true;
    out.command = req.command;
    out.set("result", pcp_result_word(rc));
    if (rc == KU_OK)
        for (const auto& kv : a.params) out.set(kv.first, kv.second);
    return out;
}

std::string pcp_standin_handle(PcpProcess p, const std::string& wire) {
    PcpMessage req;
    size_t used = 0;
    if (pcp_decode(wire.data(), wire.size(), &req, &used) != PcpParse::Complete) {
        PcpMessage bad;
        bad.response = true;
        bad.command = "error";
        bad.set("result", "invalid_request");
        return pcp_encode(bad);
    }
    return pcp_encode(pcp_standin_answer(p, req));
}

void pcp_standin_reset() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_st = Standin{};
}

// ---- loopback server ----
struct PcpServer {
    PcpProcess proc;
    PcpHandler handler;
    PlatSocket listen_fd = PLAT_INVALID_SOCKET;
    int port = 0;
    std::atomic<int> served_pid{0};
    std::atomic<bool> stop{false};
    PlatThread* thread = nullptr;
};

namespace {

// Each client is served on its own: one that does not read its answers is
// dropped once its unsent output passes the bound, without holding the others.
constexpr size_t kMaxClients = 16;
constexpr size_t kMaxUnsent = 4 * kPcpMaxMessage;

struct Client {
    PlatSocket fd = PLAT_INVALID_SOCKET;
    std::string in, out;
    bool closing = false;   // close once the output is sent
    bool dead = false;
};

// The reset ends the board's processes: taken only from the program served (a
// link of this user, and of the given process when one is named).
bool peer_may_reset(const PcpServer* s, int fd) {
    PlatLoopbackPeer peer;
    if (!plat_loopback_peer(fd, &peer) || !peer.same_user) return false;
    const int pid = s->served_pid.load();
    return pid == 0 || plat_process_holds_socket(pid, peer.inode);
}

std::string answer_one(PcpServer* s, int fd, const std::string& one) {
    if (s->handler) return s->handler(one);
    PcpMessage req;
    size_t used = 0;
    if (s->proc == PcpProcess::Master && pcp_decode(one.data(), one.size(), &req, &used) == PcpParse::Complete &&
        !req.response && req.command == "reset" && !peer_may_reset(s, fd)) {
        log_print(11, "pcp: a reset request from another program was refused\n");
        PcpMessage no;
        no.response = true;
        no.command = req.command;
        no.set("result", "invalid_request");
        return pcp_encode(no);
    }
    return pcp_standin_handle(s->proc, one);
}

void take_input(PcpServer* s, Client& c) {
    char tmp[1024];
    for (;;) {
        long n = plat_sock_recv(c.fd, tmp, sizeof tmp);
        if (n == 0 || (n < 0 && plat_sock_last_error() != PLAT_WSAEWOULDBLOCK)) {
            c.dead = true;
            return;
        }
        if (n < 0) break;
        c.in.append(tmp, size_t(n));
        if (c.in.size() > kPcpMaxMessage) break;
    }
    while (!c.closing && !c.in.empty()) {
        size_t used = 0;
        PcpParse st = pcp_decode(c.in.data(), c.in.size(), nullptr, &used);
        if (st == PcpParse::NeedMore) break;
        std::string one = st == PcpParse::Complete ? c.in.substr(0, used) : c.in;
        c.in.erase(0, st == PcpParse::Complete ? used : c.in.size());
        std::string answer = answer_one(s, c.fd, one);
        if (answer.empty()) {
            c.closing = true;
            break;
        }
        c.out += answer;
        if (c.out.size() > kMaxUnsent) {
            c.dead = true;
            return;
        }
    }
}

void give_output(Client& c) {
    while (!c.out.empty()) {
        long w = plat_sock_send(c.fd, c.out.data(), c.out.size());
        if (w > 0) {
            c.out.erase(0, size_t(w));
            continue;
        }
        if (w < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return;
        c.dead = true;
        return;
    }
}

void serve(PcpServer* s) {
    std::vector<Client> clients;
    std::vector<PlatSockPoll> waits;
    while (!s->stop.load()) {
        waits.clear();
        waits.push_back(PlatSockPoll{s->listen_fd, clients.size() < kMaxClients, false, false, false});
        for (const Client& c : clients) waits.push_back(PlatSockPoll{c.fd, true, !c.out.empty(), false, false});
        if (plat_sock_wait_any(waits.data(), waits.size(), 50) <= 0) continue;
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            if (waits[i + 1].readable) take_input(s, c);
            if (!c.dead) give_output(c);
            if (c.closing && c.out.empty()) c.dead = true;
        }
        for (size_t i = clients.size(); i-- > 0;)
            if (clients[i].dead) {
                plat_sock_close(clients[i].fd);
                clients.erase(clients.begin() + long(i));
            }
        if (waits[0].readable) {
            uint8_t addr[4];
            uint16_t port = 0;
            PlatSocket fd = plat_sock_accept(s->listen_fd, addr, &port);
            if (plat_sock_valid(fd)) {
                Client c;
                c.fd = fd;
                clients.push_back(std::move(c));
            }
        }
    }
    for (Client& c : clients) plat_sock_close(c.fd);
}

}  // namespace

void pcp_server_serve_pid(PcpServer* s, int pid) {
    if (s) s->served_pid.store(pid > 0 ? pid : 0);
}

PcpServer* pcp_server_start(PcpProcess p, PcpHandler handler, int port) {
    if (port < 0 || port > 65535) return nullptr;
    static const uint8_t kLoopback[4] = {127, 0, 0, 1};
    PlatSocket fd = plat_sock_open(PlatSockKind::stream);
    if (!plat_sock_valid(fd)) return nullptr;
    plat_sock_set_reuseaddr(fd, true);
    if (plat_sock_bind_addr(fd, kLoopback, uint16_t(port)) != 0 || plat_sock_listen(fd, 4) != 0 ||
        plat_sock_local_port(fd) < 0) {
        plat_sock_close(fd);
        return nullptr;
    }
    auto* s = new PcpServer;
    s->proc = p;
    s->handler = std::move(handler);
    s->listen_fd = fd;
    s->port = plat_sock_local_port(fd);
    s->thread = plat_thread_start([s] { serve(s); }, -1, "pcp-standin");
    return s;
}

int pcp_server_port(const PcpServer* s) { return s ? s->port : 0; }

void pcp_server_stop(PcpServer* s) {
    if (!s) return;
    s->stop.store(true);
    plat_thread_join(s->thread);
    plat_sock_close(s->listen_fd);
    delete s;
}
