// PCP codec and the non-blocking client.
#include "kulib/pcp.h"

#include <cctype>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>

#include "base/log.h"
#include "kulib/kulib.h"
#include "kulib/pcp_standin.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/signals.h"

namespace {

bool retryable(int wsa) { return wsa == PLAT_WSAEWOULDBLOCK || wsa == PLAT_WSAEINTR; }

bool key_ok(const std::string& k) {
    if (k.empty() || k.size() > kPcpMaxKey) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

bool value_ok(const std::string& v) {
    if (v.size() > kPcpMaxValue) return false;
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::atomic<bool> g_cancel_on_quit{false};
bool waits_cancelled() { return g_cancel_on_quit.load() && plat_quit_signalled(); }

std::mutex g_port_mu;
int g_ports[int(PcpProcess::Count)] = {};
bool g_ports_loaded = false;

}  // namespace

const std::string* PcpMessage::get(const std::string& key) const {
    for (const auto& kv : params)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

void PcpMessage::set(const std::string& key, const std::string& value) {
    for (auto& kv : params)
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    params.emplace_back(key, value);
}

std::string pcp_encode(const PcpMessage& m) {
    if (!key_ok(m.command) || m.params.size() > kPcpMaxParams) return {};
    std::string out = m.response ? "response=" : "request=";
    out += m.command;
    out += "\r\n";
    for (const auto& kv : m.params) {
        if (!key_ok(kv.first) || !value_ok(kv.second)) return {};
        out += kv.first;
        out += '=';
        out += kv.second;
        out += "\r\n";
    }
    out += "\r\n";
    if (out.size() > kPcpMaxMessage) return {};
    return out;
}

PcpParse pcp_decode(const char* data, size_t n, PcpMessage* out, size_t* used) {
    if (used) *used = 0;
    PcpMessage m;
    size_t pos = 0;
    bool first = true;
    size_t limit = n < kPcpMaxMessage ? n : kPcpMaxMessage;
    while (true) {
        const void* nl = std::memchr(data + pos, '\n', limit - pos);
        if (!nl) return n >= kPcpMaxMessage ? PcpParse::Malformed : PcpParse::NeedMore;
        size_t end = size_t(static_cast<const char*>(nl) - data);
        if (end == pos || data[end - 1] != '\r') return PcpParse::Malformed;   // lines end with "\r\n"
        std::string line(data + pos, end - 1 - pos);
        pos = end + 1;
        if (line.empty()) {
            if (first) return PcpParse::Malformed;
            break;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) return PcpParse::Malformed;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (!key_ok(key) || !value_ok(value)) return PcpParse::Malformed;
        if (first) {
            if (key == "request") m.response = false;
            else if (key == "response") m.response = true;
            else return PcpParse::Malformed;
            if (!key_ok(value)) return PcpParse::Malformed;
            m.command = value;
            first = false;
        } else {
            if (m.params.size() >= kPcpMaxParams || m.get(key)) return PcpParse::Malformed;
            m.params.emplace_back(key, value);
        }
    }
    if (out) *out = std::move(m);
    if (used) *used = pos;
    return PcpParse::Complete;
}

int pcp_result_code(const std::string* r) {
    if (!r) return KU_ERR_PROTOCOL;
    if (*r == "success") return KU_OK;
    if (*r == "busy") return KU_ERR_BUSY;
    if (*r == "invalid_parameter") return KU_ERR_INVALID_PARAM;
    if (*r == "invalid_request") return KU_ERR_INVALID_REQ;
    return KU_ERR_PROTOCOL;
}

const char* pcp_result_word(int code) {
    switch (code) {
    case KU_OK: return "success";
    case KU_ERR_BUSY: return "busy";
    case KU_ERR_INVALID_PARAM: return "invalid_parameter";
    default: return "invalid_request";
    }
}

const char* pcp_process_name(PcpProcess p) {
    static const char* const kNames[] = {"master", "storage", "network", "gfetcher", "gdeliver", "gcatcher", "install"};
    int i = int(p);
    return (i >= 0 && i < int(PcpProcess::Count)) ? kNames[i] : "?";
}

void pcp_set_port(PcpProcess p, int port) {
    std::lock_guard<std::mutex> lock(g_port_mu);
    g_ports_loaded = true;
    if (int(p) >= 0 && int(p) < int(PcpProcess::Count)) g_ports[int(p)] = port;
}

int pcp_port(PcpProcess p) {
    std::lock_guard<std::mutex> lock(g_port_mu);
    if (!g_ports_loaded) {
        g_ports_loaded = true;
        const char* base = std::getenv("QVD_PCP_PORT_BASE");
        long b = base ? std::strtol(base, nullptr, 10) : 0;
        if (b > 0 && b + int(PcpProcess::Count) <= 65535)
            for (int i = 0; i < int(PcpProcess::Count); ++i) g_ports[i] = int(b) + i;
    }
    int i = int(p);
    return (i >= 0 && i < int(PcpProcess::Count)) ? g_ports[i] : 0;
}

void pcp_cancel_waits_on_quit(bool on) { g_cancel_on_quit.store(on); }

PcpClient::~PcpClient() { close(); }

int PcpClient::open() {
    if (open_) return KU_ERR_ALREADY;
    int port = pcp_port(proc_);
    if (port > 0) {
        PlatSocket fd = plat_sock_open(PlatSockKind::stream);
        if (fd == PLAT_INVALID_SOCKET) return KU_ERR_OPEN;
        const uint8_t loopback[4] = {127, 0, 0, 1};
        // Connected without blocking: a process whose queue is full must not hold
        // the start-up for minutes, and a quit signal ends the wait.
        int st = plat_sock_connect_start(fd, loopback, uint16_t(port));
        if (st == 1) {
            const uint64_t deadline = plat_usec() + uint64_t(kPcpConnectMs) * 1000u;
            while (!waits_cancelled() && plat_usec() < deadline) {
                if (plat_sock_wait_writable(fd, 10) <= 0) continue;
                st = plat_sock_pending_error(fd) == 0 ? 0 : -1;
                break;
            }
        }
        if (st != 0) {
            log_print(11, "pcp: cannot reach the %s process on 127.0.0.1:%d\n", pcp_process_name(proc_), port);
            plat_sock_close(fd);
            return KU_ERR_OPEN;
        }
        plat_sock_set_nodelay(fd, true);
        fd_ = fd;
    }
    open_ = true;
    pending_ = false;
    last_ = 0;
    inbuf_.clear();
    return KU_OK;
}

void PcpClient::close() {
    if (fd_ >= 0) plat_sock_close(fd_);
    fd_ = -1;
    open_ = false;
    pending_ = false;
    inbuf_.clear();
    local_answer_.clear();
}

int PcpClient::request(const PcpMessage& m) {
    if (!open_ || pending_) return 1;
    PcpMessage req = m;
    req.response = false;
    std::string wire = pcp_encode(req);
    if (wire.empty()) return 1;
    if (fd_ < 0) {
        local_answer_ = pcp_standin_handle(proc_, wire);
    } else {
        // Requests are small; a loopback socket takes them at once, but allow a short wait.
        size_t off = 0;
        uint64_t deadline = plat_usec() + 1000000;
        while (off < wire.size()) {
            long w = plat_sock_send(fd_, wire.data() + off, wire.size() - off);
            if (w > 0) {
                off += size_t(w);
                continue;
            }
            if (w < 0 && retryable(plat_sock_last_error()) && plat_usec() < deadline && !waits_cancelled()) {
                plat_sock_wait_writable(fd_, 10);
                continue;
            }
            return 1;
        }
    }
    sent_command_ = req.command;
    pending_ = true;
    last_ = 1;
    return 0;
}

int PcpClient::process() {
    if (!pending_) return last_;
    if (fd_ < 0) {
        if (!open_) {
            pending_ = false;
            return last_ = KU_ERR_NOT_INIT;
        }
        inbuf_ = std::move(local_answer_);
        local_answer_.clear();
    } else {
        char buf[1024];
        for (;;) {
            long r = plat_sock_recv(fd_, buf, sizeof buf);
            if (r > 0) {
                inbuf_.append(buf, size_t(r));
                if (inbuf_.size() > kPcpMaxMessage) break;
                continue;
            }
            if (r == 0) {
                // The process closed the link: what arrived is all there is.
                size_t used = 0;
                PcpMessage m;
                if (pcp_decode(inbuf_.data(), inbuf_.size(), &m, &used) != PcpParse::Complete) {
                    log_print(11, "pcp: the %s process closed the link\n", pcp_process_name(proc_));
                    pending_ = false;
                    plat_sock_close(fd_);
                    fd_ = -1;
                    open_ = false;
                    return last_ = KU_ERR_OPEN;
                }
                break;
            }
            if (plat_sock_last_error() == PLAT_WSAEINTR) continue;
            break;   // would block: nothing more now
        }
    }
    size_t used = 0;
    PcpMessage m;
    PcpParse st = pcp_decode(inbuf_.data(), inbuf_.size(), &m, &used);
    if (st == PcpParse::NeedMore) return 1;
    pending_ = false;
    if (st == PcpParse::Malformed) {
        log_print(11, "pcp: malformed answer from the %s process\n", pcp_process_name(proc_));
        inbuf_.clear();
        return last_ = KU_ERR_PROTOCOL;
    }
    inbuf_.erase(0, used);
    if (!m.response || m.command != sent_command_) {
        log_print(11, "pcp: the %s process answered \"%s\" to \"%s\"\n", pcp_process_name(proc_), m.command.c_str(),
                  sent_command_.c_str());
        return last_ = KU_ERR_PROTOCOL;
    }
    answer_ = std::move(m);
    return last_ = pcp_result_code(answer_.get("result"));
}

int PcpClient::call(const PcpMessage& m, int timeout_ms) {
    if (request(m) != 0) return open_ ? KU_ERR_BUSY : KU_ERR_NOT_INIT;
    uint64_t deadline = plat_usec() + uint64_t(timeout_ms) * 1000;
    for (;;) {
        int r = process();
        if (r != 1) return r;
        if (plat_usec() >= deadline || waits_cancelled()) {
            // Give the link up: a late answer must not be taken for the next request's.
            log_print(11, "pcp: the %s process did not answer \"%s\"\n", pcp_process_name(proc_), m.command.c_str());
            PcpProcess p = proc_;
            close();
            proc_ = p;
            return last_ = KU_ERR_PROTOCOL;
        }
        if (fd_ >= 0) plat_sock_wait_readable(fd_, 10);
    }
}
