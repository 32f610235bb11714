// URL helpers of the network-service controller.
#include "netservice/urlutil.h"

#include <cstdlib>
#include <cstring>

namespace {

struct UrlParts {
    std::string scheme, host, port, path, query;
    int port_number = -1;
};

UrlParts split(const std::string& url) {
    UrlParts p;
    p.port_number = url_split(&p.scheme, &p.host, url, &p.port, &p.path, &p.query);
    return p;
}

void copy_out(char* out, size_t size, const std::string& text) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

int url_split(std::string* scheme, std::string* host, const std::string& url, std::string* port_text,
              std::string* path, std::string* query) {
    std::string rest = url, sch, qry, pth, prt;
    size_t at = rest.find("://");
    if (at != std::string::npos) {
        sch = rest.substr(0, at + 3);
        rest = rest.substr(at + 3);
    }
    if ((at = rest.find('?')) != std::string::npos) {
        qry = rest.substr(at);
        rest.resize(at);
    }
    if ((at = rest.find('/')) != std::string::npos) {
        pth = rest.substr(at);
        rest.resize(at);
    }
    if ((at = rest.find(':')) != std::string::npos) {
        prt = rest.substr(at + 1);
        rest.resize(at);
    }
    if (scheme) *scheme = sch;
    if (host) *host = rest;
    if (port_text) *port_text = prt;
    if (path) *path = pth;
    if (query) *query = qry;
    if (prt.empty()) return -1;
    // Leading digits as atoi reads them, clamped without overflowing.
    const char* s = prt.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    long long v = 0;
    while (*s >= '0' && *s <= '9' && v <= 65535) v = v * 10 + (*s++ - '0');
    if (neg) v = -v;
    return v > 65535 ? 65535 : int(v);
}

const char* url_set_port(unsigned port, std::string* result, const std::string& url) {
    if (!result) return nullptr;
    const UrlParts p = split(url);
    *result = p.scheme + p.host;
    if (port <= 65535) *result += ":" + std::to_string(port);
    *result += p.path + p.query;
    return result->c_str();
}

char* url_set_port_c(char* out, const char* url, unsigned port) {
    if (!out || !url) return nullptr;
    std::string r;
    url_set_port(port, &r, url);
    copy_out(out, 128, r);
    return out;
}

int url_strip_port(std::string* result, const std::string& url) {
    if (!result) return -1;
    const UrlParts p = split(url);
    *result = p.scheme + p.host + p.path + p.query;
    return p.port_number;
}

int url_strip_port_c(char* out, const char* url) {
    if (!out || !url) return -1;
    std::string r;
    const int port = url_strip_port(&r, url);
    copy_out(out, 129, r);
    return port;
}

const char* url_add_param(const std::string& value, const std::string& key, std::string* result,
                          const std::string& url) {
    if (!result) return nullptr;
    const UrlParts p = split(url);
    *result = p.scheme + p.host + (p.port.empty() ? "" : ":" + p.port) + p.path + p.query;
    *result += (p.query.empty() ? "?" : "&") + key + "=" + value;
    return result->c_str();
}

char* url_add_ping_c(const char* value, char* out, const char* url) {
    if (!value || !out || !url) return nullptr;
    std::string r;
    url_add_param(value, "ping", &r, url);
    copy_out(out, 128, r);
    return out;
}

bool url_strip_query(std::string* query, std::string* result, const std::string& url) {
    if (!result) return false;
    const UrlParts p = split(url);
    *result = p.scheme + p.host + (p.port.empty() ? "" : ":" + p.port) + p.path;
    if (query) *query = p.query;
    return true;
}

bool url_strip_query_c(char* out, const char* url) {
    if (!out || !url) return false;
    std::string r;
    url_strip_query(nullptr, &r, url);
    copy_out(out, 129, r);
    return true;
}

bool url_get_param(const std::string& key, std::string* value, const std::string& url) {
    const UrlParts p = split(url);
    const std::string pattern = key + "=";
    std::string token;
    for (size_t i = 0; i <= p.query.size(); ++i) {
        const bool end = i == p.query.size();
        const char c = end ? 0 : p.query[i];
        if (end || c == '&' || c == '?') {
            if (token.compare(0, pattern.size(), pattern) == 0 && token.size() >= pattern.size()) {
                if (value) *value = token.substr(pattern.size());
                return true;
            }
            token.clear();
            continue;
        }
        token += c;
    }
    return false;
}

bool url_get_ping_c(char* out, const char* url) {
    if (!out || !url) return false;
    std::string v;
    if (!url_get_param("ping", &v, url)) return false;
    copy_out(out, 6, v);
    return true;
}
