// The downloader's own small HTTP/1.1 range client: one blocking TCP connection per
// request, a fixed header block, an optional byte range, and only the status it asked
// for. No redirects, no chunked bodies; a body is at most 1 MiB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DownloadUrl {
    std::string url;
    std::string scheme, host;
    int32_t port = -1;
    std::string path;  // from the first "/" after the host, query included
    int32_t connect_port = -1;
    uint64_t range_offset = 0, range_length = 0;  // length 0: no range
};

constexpr uint32_t DLREQ_MAX_BODY = 0x100000;

int dlreq_split_url(const std::string& text, DownloadUrl& out);  // 0 or -1
int dlreq_default_port(const DownloadUrl& url);                  // 80, 443 or -1
int dlreq_parse_status(const char* line, size_t len);            // status or -1
// The header block for one request; empty when host, target line or agent is empty.
std::string dlreq_build_header(const DownloadUrl& url, const std::string& agent);
// GET the URL (with its range); 0 with body filled, or -1.
int dlreq_get(const DownloadUrl& url, const std::string& agent, std::vector<uint8_t>& body);
