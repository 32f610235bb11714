// The HTTP client: composing posts, the transaction state machine, the connection
// operations, reading the response head and delivering the body.
#include "netservice/htmg/htmg.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "base/base64.h"
#include "core/frametiming.h"
#include "netservice/ah/resolver.h"
#include "platform/net.h"

namespace {

using namespace htmg;

char g_user_agent[32] = "";
int32_t g_step_limit = 0;  // 0: 60 s of frames at the nominal rate
std::map<std::string, ntrslv::DnsReqHandle*>* g_name_cache = nullptr;

const char kLineEnd[] = "\r\n";
const char kContentType[] = "application/x-www-form-urlencoded";
const char kPlaceholder[] = "0000,0000,0000,0000";

int32_t step_limit() {
    if (g_step_limit > 0) return g_step_limit;
    const float fps = nominal_fps > 0 ? nominal_fps : 60.0f;
    return int32_t(60.0f * fps);
}

struct UrlParts {
    std::string scheme, authority, path, query;
};

UrlParts split_url(const std::string& url) {
    UrlParts p;
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return p;
    p.scheme = url.substr(0, sep);
    const size_t slash = url.find('/', sep + 3);
    if (slash == std::string::npos) {
        p.authority = url.substr(sep + 3);
        p.path = "/";
        return p;
    }
    p.authority = url.substr(sep + 3, slash - sep - 3);
    const size_t q = url.find('?', slash);
    if (q == std::string::npos) {
        p.path = url.substr(slash);
    } else {
        p.path = url.substr(slash, q - slash);
        p.query = url.substr(q + 1);
    }
    return p;
}

ntrslv::DnsReqHandle* resolve_host(const char* host) {
    if (!g_name_cache) g_name_cache = new std::map<std::string, ntrslv::DnsReqHandle*>;
    auto it = g_name_cache->find(host);
    if (it != g_name_cache->end()) return it->second;
    auto* h = new ntrslv::DnsReqHandle;
    if (!h->resolve(host)) {
        delete h;
        return nullptr;
    }
    (*g_name_cache)[host] = h;
    return h;
}

void close_socket(HttpConnection& c) {
    if (c.socket >= 0) plat_sock_close(c.socket);
    c.socket = -1;
    c.busy = 0;
    c.count = 0;
}

// Starts a transaction: false when the URL cannot be posted to or the request does
// not fit the transaction buffer.
bool start_transaction(HttpRequest& req, const std::string& url, const std::string& extra, const char* body,
                       size_t body_len) {
    const UrlParts u = split_url(url);
    if (u.scheme != "http") return false;
    HttpTransaction& t = req.tr;
    const std::string authority = u.authority.substr(0, 255);
    const size_t colon = authority.find(':');
    std::string host = authority.substr(0, colon);
    uint32_t port = 0;
    if (colon != std::string::npos) {
        const char* s = authority.c_str() + colon + 1;
        while (*s >= '0' && *s <= '9') port = (port * 10u + uint32_t(*s++ - '0')) & 0xFFFFFFFu;
        port %= 65536u;
    }
    t.port = uint16_t(port ? port : 80);
    std::snprintf(t.host, sizeof t.host, "%s", host.c_str());

    std::string head;
    const bool v11 = !u.authority.empty();
    head += "POST " + u.path + " HTTP/" + (v11 ? "1.1" : "1.0") + kLineEnd;
    if (v11) {
        head += "Host: " + u.authority + kLineEnd;
        head += std::string("Connection: close") + kLineEnd;
    }
    head += std::string("User-Agent: ") + g_user_agent + kLineEnd;
    head += std::string("Content-Type: ") + kContentType + kLineEnd;
    if (body_len) head += "Content-Length: " + std::to_string(body_len) + kLineEnd;
    head += extra;
    head += kLineEnd;
    // The original copied the head and body behind each other without looking at the
    // room: a request that does not fit fails instead.
    if (head.size() + body_len > size_t(kBufferBytes) - 1) return false;
    std::memcpy(t.buffer.get(), head.data(), head.size());
    if (body_len) std::memcpy(t.buffer.get() + head.size(), body, body_len);
    t.length = int32_t(head.size() + body_len);
    t.buffer[t.length] = 0;
    t.state = kResolve;
    t.steps = 0;
    return true;
}

// Connection operations: 0 under way, 1 finished, 2 failed. At most one socket call each.
int op_connect(HttpConnection& c, bool first) {
    if (first) {
        c.busy = 1;
        const int r = plat_sock_connect_start(c.socket, c.addr, c.port);
        return r == 0 ? 1 : r == 1 ? 0 : 2;
    }
    const int r = plat_sock_connect_poll(c.socket);
    return r == 0 ? 1 : r == 1 ? 0 : 2;
}

int op_send(HttpConnection& c, const char* data, int32_t length) {
    if (c.count < 0) return 2;
    const long n = plat_sock_send(c.socket, data + c.count, size_t(length - c.count));
    if (n < 0) {
        if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return 0;
        c.count = -1;
        return 2;
    }
    c.count += int32_t(n);
    return c.count >= length ? 1 : 0;
}

// Receives into the receive area, never past it: a response that fills the area and
// still goes on fails the transaction.
int op_receive(HttpConnection& c) {
    if (c.count < 0) return 2;
    const int32_t room = kReceiveBytes - c.count;
    char probe;
    char* dst = room > 0 ? c.recv_area.get() + c.count : &probe;
    const size_t ask = room > 0 ? size_t(room < kRecvChunkBytes ? room : kRecvChunkBytes) : 1;
    const long n = plat_sock_recv(c.socket, dst, ask);
    if (n < 0) {
        if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return 0;
        c.count = -1;
        return 2;
    }
    if (n == 0) return 1;  // the server closed: the response is complete
    if (room <= 0) {
        c.count = -1;
        return 2;
    }
    c.count += int32_t(n);
    return 0;
}

void set_lengths(HttpTransaction& t) {
    if (t.length <= 0) {
        t.length = t.header_length = t.body_length = 0;
        return;
    }
    t.buffer[t.length] = 0;
    const char* end = static_cast<const char*>(memmem(t.buffer.get(), size_t(t.length), "\r\n\r\n", 4));
    // Without the blank line the whole response counts as head and the body is empty.
    t.header_length = end ? int32_t(end - t.buffer.get()) + 4 : t.length;
    t.body_length = t.length - t.header_length;
}

void deliver(HttpRequest& req) {
    HttpTransaction& t = req.tr;
    HttpCallbackIF* l = req.listener;
    const int status = htmg_response_status(t.buffer.get());
    if (status != 200 && l) l->on_error(status);
    const char* body;
    if (t.body_length > 0) {
        body = t.buffer.get() + t.header_length;
    } else {
        const char* end = std::strstr(t.buffer.get(), "\r\n\r\n");
        body = end ? end + 4 : t.buffer.get() + std::strlen(t.buffer.get());
    }
    unsigned body_len = unsigned(t.body_length > 0 ? t.body_length : 0);
    std::string pragma;
    if (body_len && htmg_header_value(t.buffer.get(), "Pragma", &pragma) && pragma == "DFI") {
        std::unique_ptr<char[]> tmp(new char[kBufferBytes]);
        size_t raw = kBufferBytes;
        const bool decoded = base64_decode(reinterpret_cast<uint8_t*>(tmp.get()), &raw, body, body_len);
        std::memset(req.work.get(), 0, kBufferBytes);
        uLongf out_len = kBufferBytes - 1;  // room for the NUL behind the text
        if (!decoded || uncompress(reinterpret_cast<Bytef*>(req.work.get()), &out_len,
                                   reinterpret_cast<const Bytef*>(tmp.get()), uLong(raw)) != Z_OK) {
            if (l) l->on_error(status);
            return;
        }
        body = req.work.get();
        body_len = unsigned(out_len);
    }
    if (l) l->on_response(body, body_len);
}

}  // namespace

namespace htmg {

HttpCallbackIF::~HttpCallbackIF() = default;

HttpRequest::HttpRequest() {
    tr.buffer.reset(new char[kBufferBytes]);
    tr.buffer[0] = 0;
    conn.recv_area.reset(new char[kReceiveBytes]);
    work.reset(new char[kBufferBytes]);
}

HttpRequest::~HttpRequest() { htmg_request_reset(*this); }

}  // namespace htmg

void htmg_set_user_agent() { std::snprintf(g_user_agent, sizeof g_user_agent, "%s", "HaloPeak-SteelHarrow/4.5"); }
void htmg_set_step_limit(int32_t steps) { g_step_limit = steps; }

void htmg_clear_name_cache() {
    if (!g_name_cache) return;
    for (auto& e : *g_name_cache) delete e.second;
    delete g_name_cache;
    g_name_cache = nullptr;
}

void htmg_request_init(HttpRequest& req) {
    close_socket(req.conn);
    req.tr.state = kIdle;
    req.tr.steps = req.tr.length = req.tr.header_length = req.tr.body_length = 0;
    req.tr.lookup = nullptr;
    req.tr.buffer[0] = 0;
}

void htmg_request_reset(HttpRequest& req) { htmg_request_init(req); }

bool htmg_start_post(const char* url, HttpRequest& req) {
    htmg_request_init(req);
    return url && start_transaction(req, url, std::string(), nullptr, 0);
}

void htmg_post(RequestList& list, HttpCallbackIF* listener, const std::string& url, const char* text, size_t length) {
    auto req = std::make_shared<HttpRequest>();
    req->listener = listener;
    if (!text) length = 0;
    char crc_text[9];
    std::snprintf(crc_text, sizeof crc_text, "%08lx", crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(length)));
    std::string extra = std::string("x-rd2-crc: ") + crc_text + kLineEnd;
    extra += std::string("x-rd2-wait: ") + kPlaceholder + kLineEnd;
    extra += std::string("x-rd2-size: ") + kPlaceholder + kLineEnd;
    std::string body;
    bool ok = htmg_encode_body(text, length, &body);
    extra += std::string("Pragma: DFI") + kLineEnd;
    if (ok) ok = start_transaction(*req, url, extra, body.data(), body.size());
    if (!ok) {
        if (listener) listener->on_error(-1);
        return;
    }
    list.items.push_back(std::move(req));
}

bool htmg_encode_body(const char* text, size_t length, std::string* out) {
    if (!out || length > size_t(kBufferBytes)) return false;
    std::unique_ptr<Bytef[]> tmp(new Bytef[kBufferBytes]);
    uLongf packed = kBufferBytes;
    if (compress(tmp.get(), &packed, reinterpret_cast<const Bytef*>(text ? text : ""), uLong(text ? length : 0)) != Z_OK)
        return false;
    size_t n = base64_encoded_size(packed, 72);
    if (n > size_t(kBufferBytes) - 1) return false;
    out->assign(n, '\0');
    if (!base64_encode(out->data(), &n, tmp.get(), packed, 72)) return false;
    out->resize(n);
    return true;
}

void htmg_transaction_step(HttpRequest& req) {
    HttpTransaction& t = req.tr;
    HttpConnection& c = req.conn;
    if (t.state == kResolve) {
        uint8_t a[4];
        if (plat_parse_ipv4(t.host, a)) {
            t.state = kOpen;
        } else {
            t.lookup = resolve_host(t.host);
            t.state = kWaitResolve;
        }
        t.steps = 0;
    }
    switch (t.state) {
    case kWaitResolve: {
        if (!t.lookup) {
            t.state = kDone;
            break;
        }
        const ntrslv::LookupResult* r = t.lookup->result;
        if (r && r->state == ntrslv::LookupResult::kResolved) {
            uint8_t a[4];
            std::memcpy(a, &r->address, 4);
            plat_format_ipv4(a, t.host, sizeof t.host);
            t.state = kOpen;
            t.steps = 0;
        }
        break;
    }
    case kOpen: {
        if (!plat_parse_ipv4(t.host, c.addr)) {
            t.state = kDone;
            break;
        }
        c.port = t.port;
        c.socket = plat_sock_open(PlatSockKind::stream);
        if (c.socket < 0) {
            t.state = kDone;
            break;
        }
        c.count = 0;
        c.busy = 0;
        t.state = kConnect;
        t.steps = 0;
        break;
    }
    case kConnect:
    case kSend:
    case kReceive: {
        int r;
        if (t.state == kConnect) r = op_connect(c, c.busy == 0);
        else if (t.state == kSend) r = op_send(c, t.buffer.get(), t.length);
        else r = op_receive(c);
        if (r == 1) {
            if (t.state == kReceive) {
                std::memcpy(t.buffer.get(), c.recv_area.get(), size_t(c.count));
                t.length = c.count;
                set_lengths(t);
            }
            t.state = t.state == kConnect ? kSend : t.state == kSend ? kReceive : kReceived;
            c.count = 0;
            c.busy = t.state == kReceived ? 0 : 1;
            t.steps = 0;
        } else if (r == 2) {
            t.state = kFailed;
            t.steps = 0;
        } else if (++t.steps > step_limit()) {
            t.state = kFailed;
            t.steps = 0;
        }
        break;
    }
    case kReceived:
    case kFailed:
        close_socket(c);
        if (t.state == kFailed) t.body_length = t.header_length = 0;
        t.state = kDone;
        t.steps = 0;
        break;
    case kDone:
        close_socket(c);
        break;
    default:
        break;
    }
}

bool htmg_request_step(HttpRequest& req) {
    htmg_transaction_step(req);
    if (req.tr.state != kDone) return false;
    deliver(req);
    return true;
}

void htmg_update(RequestList& list) {
    for (auto it = list.items.begin(); it != list.items.end();) {
        std::shared_ptr<HttpRequest> keep = *it;  // a listener may clear the list
        if (htmg_request_step(*keep)) it = list.items.erase(it);
        else ++it;
    }
}

void htmg_deliver_bytes(HttpRequest& req, const char* data, size_t length) {
    HttpTransaction& t = req.tr;
    if (length > size_t(kReceiveBytes)) length = kReceiveBytes;
    if (length) std::memcpy(t.buffer.get(), data, length);
    t.length = int32_t(length);
    set_lengths(t);
    t.buffer[t.length] = 0;
    t.state = kDone;
    deliver(req);
}

int htmg_response_status(const char* text) {
    if (!text) return 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* p = text;
    while (blank(*p)) ++p;
    while (*p && !blank(*p)) ++p;  // the protocol
    while (blank(*p)) ++p;
    const char* tok = p;
    while (*p && !blank(*p)) ++p;
    const size_t n = size_t(p - tok);
    if (n == 0 || n > 254 || !blank(*p)) return 0;
    int v = 0;
    for (const char* d = tok; d < p && *d >= '0' && *d <= '9' && v < 100000000; ++d) v = v * 10 + (*d - '0');
    return v;
}

bool htmg_header_value(const char* text, const char* name, std::string* value) {
    if (!text || !name) return false;
    const size_t name_len = std::strlen(name);
    const char* line = text;
    for (;;) {
        const char* end = std::strstr(line, "\r\n");
        if (!end || end == line) return false;  // no further line end, or the blank line
        if (size_t(end - line) > name_len && std::strncmp(line, name, name_len) == 0 && line[name_len] == ':') {
            const char* b = line + name_len + 1;
            const char* e = end;
            while (b < e && *b == ' ') ++b;
            while (e > b && e[-1] == ' ') --e;
            if (value) value->assign(b, size_t(e - b));
            return true;
        }
        line = end + 2;
    }
}
