/*
 * Fetches one HTTP resource, or a byte range of it, over a fresh TCP connection for each call.
 * dlreq_split_url turns the text into a DownloadUrl, to which a caller may add a range; dlreq_get
 * builds the request from it, connects, sends and reads the reply into memory. The reply must
 * carry the expected status and a Content-Length, and exactly that many bytes. Failures come back
 * as -1 with an empty body. No state is kept between calls.
 */
#include "venue/dl_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/net.h"

namespace {
constexpr uint32_t SEND_WAIT_MS = 5000;
constexpr uint32_t RECV_WAIT_MS = 60000;
constexpr size_t HEADER_ROOM = 0x10000;

// The six-character cap keeps the value within 999999, so the sum cannot overflow an int. A sign
// is accepted, so "-80" gives -80; the range is checked in dlreq_get.
int parse_port(const std::string& s) {
    // Signed decimal; anything unparsable gives -1, which fails the connect later.
    if (s.empty() || s.size() > 6) return -1;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') { neg = s[0] == '-'; i = 1; }
    if (i >= s.size()) return -1;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

// The wait limit applies to each wait, not to the whole send. A would-block result after a
// successful wait just waits again.
int send_all(PlatSocket s, const char* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (plat_sock_wait_writable(s, SEND_WAIT_MS) <= 0) return -1;
        long r = plat_sock_send(s, data + done, n - done);
        if (r < 0) {
            if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) continue;
            return -1;
        }
        done += size_t(r);
    }
    return int(done);
}

// One receive after waiting for data: bytes, 0 when the peer closed, -1 on error.
long recv_some(PlatSocket s, char* buf, size_t room) {
    for (;;) {
        if (plat_sock_wait_readable(s, RECV_WAIT_MS) <= 0) return -1;
        long r = plat_sock_recv(s, buf, room);
        if (r < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) continue;
        return r;
    }
}

size_t find(const std::string& hay, const char* needle, size_t from) {
    size_t p = hay.find(needle, from);
    return p;
}

int recv_response(PlatSocket s, int expected, std::vector<uint8_t>& body) {
    body.clear();
    std::string head;
    char buf[4096];
    size_t hdr_end = std::string::npos;
    // Headers must arrive within the 64 KiB receive area.
    while (hdr_end == std::string::npos) {
        if (head.size() >= HEADER_ROOM) return -1;
        long r = recv_some(s, buf, std::min(sizeof buf, HEADER_ROOM - head.size()));
        if (r <= 0) return -1;
        head.append(buf, size_t(r));
        size_t line_end = find(head, "\r\n", 0);
        // Searching from the status line's own line end lets a reply without headers finish too,
        // as that line end is then the first half of the blank line.
        if (line_end != std::string::npos) hdr_end = find(head, "\r\n\r\n", line_end);
    }
    size_t line_end = find(head, "\r\n", 0);
    int status = dlreq_parse_status(head.data(), line_end + 2);
    if (status < 0 || status != expected) return -1;
    // Keeps the closing blank line. With no headers hdr_end equals line_end, and the + 4 makes the
    // length 2 instead of wrapping below zero.
    std::string headers = head.substr(line_end + 2, hdr_end + 4 - (line_end + 2));
    size_t cl = headers.find("Content-Length:");
    if (cl == std::string::npos) return -1;
    size_t p = cl + 15;
    while (p < headers.size() && (headers[p] == ' ' || headers[p] == '\t')) ++p;
    uint64_t len = 0;
    size_t digits = 0;
    while (p < headers.size() && headers[p] >= '0' && headers[p] <= '9') {
        len = len * 10 + uint64_t(headers[p] - '0');
        // Tested after each digit, so an oversized length is refused before any memory is reserved
        // for it.
        if (len > DLREQ_MAX_BODY) return -1;
        ++p, ++digits;
    }
    if (digits == 0) return -1;
    // The last header receive may already hold body bytes: with 300 bytes in head and hdr_end at
    // 250, 46 of them belong to the body.
    size_t have = head.size() - (hdr_end + 4);
    if (have > len) return -1;
    body.reserve(size_t(len));
    body.assign(head.begin() + long(hdr_end + 4), head.end());
    // Stops at the announced length without waiting for the peer to close; a length of 0 succeeds
    // with no further receive.
    while (body.size() < len) {
        long r = recv_some(s, buf, sizeof buf);
        if (r <= 0) return -1;
        if (size_t(r) > len - body.size()) return -1;
        body.insert(body.end(), buf, buf + r);
    }
    return 0;
}
}  // namespace

int dlreq_default_port(const DownloadUrl& url) {
    if (url.scheme == "http") return 80;
    if (url.scheme == "https") return 443;
    return -1;
}

int dlreq_split_url(const std::string& text, DownloadUrl& out) {
    out = DownloadUrl{};
    out.url = text;
    size_t sep = text.find("://");
    if (sep == std::string::npos) return -1;
    out.scheme = text.substr(0, sep);
    size_t h = sep + 3;
    size_t path_start = text.find('/', h);
    if (path_start == std::string::npos) path_start = text.size();
    size_t colon = text.find(':', h);
    if (colon != std::string::npos && colon + 2 <= path_start) {
        out.host = text.substr(h, colon - h);
        out.port = parse_port(text.substr(colon + 1, path_start - colon - 1));
    } else {
        out.host = text.substr(h, path_start - h);
        out.port = dlreq_default_port(out);
    }
    out.path = text.substr(path_start);
    out.connect_port = out.port >= 0 ? out.port : dlreq_default_port(out);
    return 0;
}

// The length test covers every index read below, the highest being 12. "HTTP/1.1 206 Partial"
// yields 206 from positions 9 to 11.
int dlreq_parse_status(const char* line, size_t len) {
    if (len < 14 || std::memcmp(line, "HTTP/", 5) != 0) return -1;
    auto dig = [&](size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    if (!dig(5) || line[6] != '.' || !dig(7) || line[8] != ' ') return -1;
    if (!dig(9) || !dig(10) || !dig(11) || line[12] != ' ') return -1;
    return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

// An empty result means failure: no host, no agent or a request over HEADER_ROOM. The range end is
// inclusive, so offset 4096 and length 1024 give "bytes=4096-5119".
std::string dlreq_build_header(const DownloadUrl& url, const std::string& agent) {
    if (url.host.empty() || agent.empty()) return {};
    std::string h = "GET " + url.path + " HTTP/1.1\r\n";
    h += "User-Agent: " + agent + "\r\n";
    h += "Content-Type: text/plain\r\nConnection: Close\r\nPragma: DFI\r\n";
    h += "Host: " + url.host + "\r\n";
    if (url.range_length != 0) {
        char r[64];
        // The range header carries 32-bit values; files of 4 GiB and more are not served.
        std::snprintf(r, sizeof r, "Range: bytes=%u-%u\r\n", uint32_t(url.range_offset),
                      uint32_t(url.range_offset + url.range_length - 1));
        h += r;
    }
    h += "\r\n";
    if (h.size() > HEADER_ROOM) return {};
    return h;
}

int dlreq_get(const DownloadUrl& url, const std::string& agent, std::vector<uint8_t>& body) {
    body.clear();
    if (url.connect_port <= 0 || url.connect_port > 65535) return -1;
    // A range may end exactly at 4 GiB, since its last byte, 4294967295, still fits the header's
    // 32-bit field.
    if (url.range_length != 0 && url.range_offset + url.range_length > 0x100000000ull) return -1;
    std::string header = dlreq_build_header(url, agent);
    if (header.empty()) return -1;
    uint8_t addr[4];
    if (plat_resolve_ipv4(url.host.c_str(), addr) != 0) return -1;
    PlatSocket s = plat_sock_open(PlatSockKind::stream);
    if (!plat_sock_valid(s)) return -1;
    int rc = -1;
    // A ranged request accepts only 206, so a server that ignores the range and answers 200 with
    // the whole file counts as a failure.
    if (plat_sock_connect(s, addr, uint16_t(url.connect_port), RECV_WAIT_MS) == 0 &&
        send_all(s, header.data(), header.size()) >= 0)
        rc = recv_response(s, url.range_length != 0 ? 206 : 200, body);
    plat_sock_close(s);
    // recv_response can fail with part of the body stored, which must not reach the caller.
    if (rc != 0) body.clear();
    return rc;
}
