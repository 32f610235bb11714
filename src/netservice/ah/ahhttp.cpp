// The authentication library's HTTP transport.
#include "netservice/ah/ahhttp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/net.h"

struct AhHttpConn {
    int32_t in_use = -1;
    int32_t state = 0;
    PlatSocket sock = PLAT_INVALID_SOCKET;
    int32_t connected = 0;
    int32_t error = 0;
    uint32_t connect_start = 0, send_start = 0, recv_start = 0;
    uint8_t addr[4] = {};
    uint16_t port = 80;
    uint32_t connect_ms = 60000, send_ms = 60000, recv_ms = 60000;
    int32_t send_sub = 0;
    int32_t sent = 0;
    std::string text;  // the composed request, at most one request area
    const AhHttpRequest* request = nullptr;
    const char* body = nullptr;
    int32_t recv_sub = 0;
    int32_t last_count = 0;
    int32_t room = AH_HTTP_BUFFER;
    char buffer[AH_HTTP_BUFFER + 1] = {};
    int32_t pos = 0;
    int32_t head_len = 0;
    AhHttpResponseHead* head = nullptr;
    AhHttpResponseBody* resp = nullptr;
};

namespace {

constexpr uint16_t kPort = 80;
constexpr int kErrBadState = 10009, kErrInvalid = 10022, kErrNoBuffer = 10055, kErrNotConn = 10057,
              kErrTimedOut = 10060;
// The request area of the original: 4096 bytes less its allocator's unit of header.
constexpr size_t kRequestArea = AH_HTTP_BUFFER - 64;

const char* const kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "OPTIONS"};
const char* const kHeaders[] = {
    "Cache-Control", "Connection", "Date", "MIME-Version", "Pragma", "Transfer-Encoding", "Upgrade", "Via",
    "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language", "Authorization", "Cookie", "From", "Host",
    "If-Modified-Since", "If-Match", "If-None-Match", "If-Range", "If-Unmodified-Since", "Max-Forwards",
    "Proxy-Authorization", "Range", "Referer", "User-Agent", "Accept-Ranges", "Age", "Proxy-Authenticate",
    "Public", "Retry-After", "Server", "Set-Cookie", "Vary", "Warning", "WWW-Authenticate", "Allow",
    "Content-Base", "Content-Encoding", "Content-Language", "Content-Length", "Content-Location", "Content-MD5",
    "Content-Range", "Content-Transfer-Encoding", "Content-Type", "Etag", "Expires", "Last-Modified", "Location",
    "URI"};

std::vector<AhHttpConn>* g_pool = nullptr;

uint32_t now_ms() { return uint32_t(plat_usec() / 1000); }

int fail(AhHttpConn* c, int code) {
    c->error = code;
    return -100;
}

bool iequal(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

const char* find_in(const char* data, int length, const char* what) {
    const size_t n = std::strlen(what);
    for (int i = 0; i + int(n) <= length; ++i)
        if (std::memcmp(data + i, what, n) == 0) return data + i;
    return nullptr;
}

const char* header(const AhHttpResponseHead& h, const char* name) {
    for (int i = 0; i < h.header_count; ++i)
        if (iequal(h.names[i], name)) return h.values[i];
    return nullptr;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Copies [b, e) into a slot of AH_HTTP_TEXT; false when it does not fit.
bool put(char* slot, const char* b, const char* e) {
    if (e - b >= AH_HTTP_TEXT) return false;
    std::memcpy(slot, b, size_t(e - b));
    slot[e - b] = 0;
    return true;
}

int parse_chunked(const char* data, int length, AhHttpResponseBody* body) {
    const char* p = data;
    const char* end = data + length;
    int out = 0;
    while (!(end - p >= 3 && std::memcmp(p, "0\r\n", 3) == 0)) {
        long size = 0;
        const char* q = p;
        while (q < end && std::isxdigit(static_cast<unsigned char>(*q))) {
            const char c = *q++;
            size = size * 16 + (c <= '9' ? c - '0' : (std::tolower(c) - 'a' + 10));
            if (size > AH_HTTP_BUFFER) return -301;
        }
        if (q == p || end - q < 2 || q[0] != '\r' || q[1] != '\n') return -301;
        q += 2;
        if (size > AH_HTTP_BUFFER - out || end - q < size) return -301;
        std::memcpy(body->body + out, q, size_t(size));
        out += int(size);
        q += size;
        while (q < end && (*q == '\r' || *q == '\n')) ++q;
        if (q >= end) return -301;
        p = q;
    }
    body->body_length = out;
    body->body[out] = 0;
    return 0;
}

}  // namespace

void ahHttpInit(int count) {
    ahHttpExit();
    g_pool = new std::vector<AhHttpConn>(size_t(count > 0 ? count : 1));
    for (AhHttpConn& c : *g_pool) ahHttpReset(&c);
}

void ahHttpExit() {
    if (!g_pool) return;
    for (AhHttpConn& c : *g_pool) ahHttpCloseSocket(&c);
    delete g_pool;
    g_pool = nullptr;
}

AhHttpConn* ahHttpOpen() {
    if (!g_pool) return nullptr;
    for (AhHttpConn& c : *g_pool) {
        if (c.in_use != -1) continue;
        c.in_use = 0;
        c.state = 1;
        return &c;
    }
    return nullptr;
}

void ahHttpReset(AhHttpConn* c) {
    if (!c) return;
    if (c->sock >= 0) plat_sock_close(c->sock);
    *c = AhHttpConn{};
    c->state = -1;
}

int ahHttpSetAddress(AhHttpConn* c, uint32_t ipv4) {
    if (!c) return -1;
    std::memcpy(c->addr, &ipv4, 4);
    return 0;
}

int ahHttpSetPort(AhHttpConn* c, uint16_t port) {
    if (!c) return -1;
    c->port = port ? port : kPort;
    return 0;
}

int ahHttpSetTimeouts(AhHttpConn* c, uint32_t connect_ms, uint32_t send_ms, uint32_t recv_ms) {
    if (!c) return -1;
    c->connect_ms = connect_ms;
    c->send_ms = send_ms;
    c->recv_ms = recv_ms;
    return 0;
}

int ahHttpSetRequest(AhHttpConn* c, const AhHttpRequest* req, const char* body) {
    if (!c) return -1;
    c->request = req;
    c->body = body;
    return 0;
}

int ahHttpSetResponse(AhHttpConn* c, AhHttpResponseHead* head, AhHttpResponseBody* body) {
    if (!c) return -1;
    c->head = head;
    c->resp = body;
    return 0;
}

int ahHttpParseUrl(AhHttpUrl* out, const char* url) {
    if (!out || !url || !*url || std::strlen(url) >= AH_HTTP_TEXT) return -1;
    const char* colon = std::strchr(url, ':');
    const char* at = std::strstr(url, "http://");
    if (!colon || !at) return -1;
    *out = AhHttpUrl{};
    put(out->scheme, url, colon);
    const char* host = at + 7;
    const char* slash = std::strchr(host, '/');
    const char* host_end = slash ? slash : host + std::strlen(host);
    const char* root = "/";
    const char* path = slash ? slash : root;
    put(out->path, path, path + std::strlen(path));
    put(out->host, host, host_end);
    out->port = 80;
    if (char* pc = std::strchr(out->host, ':')) {
        const long p = std::strtol(pc + 1, nullptr, 10);
        out->port = p > 4095 || p < 0 ? 80 : int32_t(p);
        *pc = 0;
    }
    return 0;
}

int ahHttpSetRequestLine(AhHttpRequest* req, int method, const AhHttpUrl* url, int version) {
    if (!req || !url || method < 0 || method > 6 || (version != 10 && version != 11)) return -200;
    if (std::strlen(url->path) >= AH_HTTP_TEXT) return -200;
    std::snprintf(req->version, sizeof req->version, "%s", version == 11 ? "1.1" : "1.0");
    std::snprintf(req->method, sizeof req->method, "%s", kMethods[method]);
    std::snprintf(req->path, sizeof req->path, "%s", url->path);
    return 0;
}

int ahHttpAddHeader(AhHttpRequest* req, int index, const char* value) {
    if (!req || !value || index < 0 || index > 50 || std::strlen(value) >= AH_HTTP_TEXT) return -200;
    if (req->header_count < 0 || req->header_count >= AH_HTTP_MAX_HEADERS) return -200;
    std::snprintf(req->names[req->header_count], AH_HTTP_TEXT, "%s", kHeaders[index]);
    std::snprintf(req->values[req->header_count], AH_HTTP_TEXT, "%s", value);
    ++req->header_count;
    return 0;
}

int ahHttpConnect(AhHttpConn* c) {
    switch (c->state) {
    case 1:
        c->sock = plat_sock_open(PlatSockKind::stream);
        if (c->sock < 0) return fail(c, plat_sock_last_error());
        c->state = 3;
        return 1;
    case 3:
        c->state = 4;  // our sockets are non-blocking from their creation
        return 1;
    case 4:
        if (plat_sock_connect_start(c->sock, c->addr, c->port) < 0) return fail(c, plat_sock_last_error());
        c->connect_start = now_ms();
        c->state = 5;
        return 1;
    case 5: {
        const int r = plat_sock_connect_poll(c->sock);
        if (r < 0) return fail(c, plat_sock_last_error());
        if (r == 0) {
            c->connected = 1;
            c->state = 6;
            return 0;
        }
        if (now_ms() - c->connect_start > c->connect_ms) return fail(c, kErrTimedOut);
        return 1;
    }
    default:
        return fail(c, kErrBadState);
    }
}

int ahHttpSend(AhHttpConn* c) {
    if (!c->connected || c->state < 6) return fail(c, kErrNotConn);
    if (!c->request || !c->body) return fail(c, kErrInvalid);
    switch (c->send_sub) {
    case 0: {
        const AhHttpRequest& r = *c->request;
        std::string t = std::string(r.method) + " " + r.path + " HTTP/" + r.version + "\r\n";
        for (int i = 0; i < r.header_count && i < AH_HTTP_MAX_HEADERS; ++i)
            t += std::string(r.names[i]) + ": " + r.values[i] + "\r\n";
        t += "\r\n";
        t += c->body;
        if (t.size() > kRequestArea) return fail(c, kErrNoBuffer);
        c->text = std::move(t);
        c->sent = 0;
        c->state = 7;
        c->send_sub = 2;
        c->send_start = now_ms();
        return 1;
    }
    case 1: {
        const long n = plat_sock_send(c->sock, c->text.data() + c->sent, c->text.size() - size_t(c->sent));
        if (n < 0) {
            if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) {
                c->send_sub = 2;
                return 1;
            }
            c->text.clear();
            return fail(c, plat_sock_last_error());
        }
        c->sent += int32_t(n);
        c->send_sub = size_t(c->sent) >= c->text.size() ? 3 : 2;
        return 1;
    }
    case 2: {
        const int r = plat_sock_wait_writable(c->sock, 0);
        if (r < 0) {
            c->text.clear();
            return fail(c, plat_sock_last_error());
        }
        if (r > 0) c->send_sub = 1;
        else if (now_ms() - c->send_start > c->send_ms) {
            c->text.clear();
            return fail(c, kErrTimedOut);
        }
        return 1;
    }
    default:
        c->text.clear();
        c->sent = 0;
        c->send_sub = 0;
        c->state = 8;
        return 0;
    }
}

int ahHttpReceive(AhHttpConn* c) {
    if (!c->connected) return fail(c, kErrNotConn);
    if (c->state <= 7) return fail(c, kErrBadState);
    if (!c->head || !c->resp) return fail(c, kErrInvalid);
    switch (c->recv_sub) {
    case 0:
        std::memset(c->buffer, 0, sizeof c->buffer);
        c->pos = 0;
        c->room = AH_HTTP_BUFFER;
        c->state = 9;
        c->recv_sub = 2;
        c->recv_start = now_ms();
        return 1;
    case 1: {
        if (c->room <= 0) return fail(c, kErrNoBuffer);
        const long n = plat_sock_recv(c->sock, c->buffer + c->pos, size_t(c->room));
        if (n < 0) {
            if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) {
                c->recv_sub = 2;
                return 1;
            }
            return fail(c, plat_sock_last_error());
        }
        c->pos += int32_t(n);
        c->room -= int32_t(n);
        c->last_count = int32_t(n);
        c->recv_sub = 3;
        return 1;
    }
    case 2: {
        const int r = plat_sock_wait_readable(c->sock, 0);
        if (r < 0) return fail(c, plat_sock_last_error());
        if (r > 0) c->recv_sub = 1;
        else if (now_ms() - c->recv_start > c->recv_ms) return fail(c, kErrTimedOut);
        return 1;
    }
    case 3: {
        const int r = ahHttpParseHead(c->buffer, c->pos, c->last_count, c->head, &c->head_len);
        if (r < 0) return -300;
        if (r == 1) {
            c->recv_sub = 2;
        } else if (c->head->status == 100) {
            // An interim answer: drop it and what came with it, wait for the real one.
            c->pos = 0;
            c->room = AH_HTTP_BUFFER;
            std::memset(c->buffer, 0, sizeof c->buffer);
            c->recv_sub = 2;
        } else {
            c->recv_sub = 4;
        }
        return 1;
    }
    case 4: {
        const int r = ahHttpParseBody(c->buffer + c->head_len, c->pos - c->head_len, c->last_count, *c->head, c->resp);
        if (r < 0) return -301;
        c->recv_sub = r == 1 ? 2 : 5;
        return 1;
    }
    default:
        c->state = 10;
        c->recv_sub = 0;
        c->room = AH_HTTP_BUFFER;
        return 0;
    }
}

int ahHttpCloseSocket(AhHttpConn* c) {
    if (!c) return -1;
    const int r = c->sock >= 0 ? plat_sock_close(c->sock) : 0;
    c->sock = PLAT_INVALID_SOCKET;
    c->connected = 0;
    return r == 0 ? 0 : -1;
}

int ahHttpSocketError(const AhHttpConn* c) { return c ? c->error : 0; }

int ahHttpParseHead(const char* data, int length, int last_count, AhHttpResponseHead* h, int* head_len) {
    const char* end = find_in(data, length, "\r\n\r\n");
    if (!end) return last_count != 0 ? 1 : -300;
    *h = AhHttpResponseHead{};
    const char* p = data;
    while (p < end && blank(*p)) ++p;
    if (end - p < 4 || !(std::tolower(p[0]) == 'h' && std::tolower(p[1]) == 't' && std::tolower(p[2]) == 't' &&
                         std::tolower(p[3]) == 'p'))
        return -300;
    const char* line_end = find_in(p, int(end - p) + 2, "\r\n");
    const char* v = find_in(p, int(line_end - p), "1.1");
    h->version = 11;
    if (!v) {
        v = find_in(p, int(line_end - p), "1.0");
        h->version = 10;
    }
    if (!v) return -300;
    p = v + 3;
    while (p < line_end && blank(*p)) ++p;
    if (line_end - p < 3 || !std::isdigit(static_cast<unsigned char>(p[0])) ||
        !std::isdigit(static_cast<unsigned char>(p[1])) || !std::isdigit(static_cast<unsigned char>(p[2])))
        return -300;
    h->status = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    p += 3;
    if (p < line_end && !blank(*p)) return -300;
    while (p < line_end && blank(*p)) ++p;
    put(h->reason, p, p + (line_end - p < AH_HTTP_TEXT ? line_end - p : AH_HTTP_TEXT - 1));
    p = line_end;
    for (;;) {
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        while (p < end && blank(*p)) ++p;
        if (p >= end) break;
        if (h->header_count >= AH_HTTP_MAX_HEADERS) return -300;
        const char* le = find_in(p, int(end - p) + 2, "\r\n");
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(le - p)));
        if (!colon || !put(h->names[h->header_count], p, colon)) return -300;
        const char* val = colon + 1;
        while (val < le && blank(*val)) ++val;
        if (!put(h->values[h->header_count], val, val + (le - val < AH_HTTP_TEXT ? le - val : AH_HTTP_TEXT - 1)))
            return -300;
        ++h->header_count;
        p = le;
    }
    *head_len = int(end - data) + 4;
    return 0;
}

int ahHttpParseBody(const char* data, int length, int last_count, const AhHttpResponseHead& h,
                    AhHttpResponseBody* b) {
    *b = AhHttpResponseBody{};
    if (const char* conn = header(h, "Connection")) {
        if (!iequal(conn, "close")) return -301;
        b->connection_close = 1;
    }
    const char* cl = header(h, "Content-Length");
    const long n = cl ? std::strtol(cl, nullptr, 10) : 0;
    if (n != 0) {
        if (n < 0 || n > AH_HTTP_BUFFER) return -301;
        b->content_length = int32_t(n);
        if (b->connection_close && last_count != 0) return 1;
        if (length < n) return 1;
        std::memcpy(b->body, data, size_t(n));
        b->body_length = int32_t(n);
        return 0;
    }
    if (const char* te = header(h, "Transfer-Encoding")) {
        if (!iequal(te, "chunked")) return -301;
        if (!find_in(data, length, "0\r\n") || (b->connection_close && last_count != 0)) return 1;
        return parse_chunked(data, length, b);
    }
    if (length > AH_HTTP_BUFFER) return -301;
    if (last_count != 0) return 1;
    std::memcpy(b->body, data, size_t(length > 0 ? length : 0));
    b->body_length = length > 0 ? length : 0;
    return 0;
}
