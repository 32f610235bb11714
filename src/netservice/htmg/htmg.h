// The game's small HTTP/1.x client: one kind of request (a POST over plain TCP), one
// non-blocking step per call on the caller's thread, the end of the connection ending
// the response. Title-server posts carry the "x-rd2-*" headers and a body compressed
// with zlib and Base64-encoded ("Pragma: DFI"); such answers are decoded in reverse
// before the listener sees them. Host names go through the name resolver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace ntrslv {
class DnsReqHandle;
}

namespace htmg {

constexpr int32_t kBufferBytes = 316492;    // request text, later the response
constexpr int32_t kReceiveBytes = 307200;   // the largest response taken
constexpr int32_t kRecvChunkBytes = 154624; // the most one receive call asks for

class HttpCallbackIF {
public:
    virtual void on_response(const char* body, unsigned length) = 0;  // body NUL-terminated
    virtual void on_error(int code) = 0;
    virtual ~HttpCallbackIF();
};

enum TransState : int32_t {
    kIdle = 0, kResolve = 1, kWaitResolve = 2, kOpen = 3, kConnect = 4,
    kSend = 5, kReceive = 6, kReceived = 7, kDone = 8, kFailed = 9,
};

struct HttpTransaction {
    uint16_t port = 0;
    char host[256] = {};
    ntrslv::DnsReqHandle* lookup = nullptr;  // owned by the name cache
    int32_t steps = 0;
    int32_t state = kIdle;
    int32_t length = 0;         // composed request; after the receive, the response
    int32_t header_length = 0;  // response bytes up to and including the blank line
    int32_t body_length = 0;
    std::unique_ptr<char[]> buffer;  // kBufferBytes
};

struct HttpConnection {
    int32_t busy = 0;
    int socket = -1;
    uint8_t addr[4] = {};
    uint16_t port = 0;
    int32_t count = 0;  // bytes moved by the current operation; -1 after an error
    std::unique_ptr<char[]> recv_area;  // kReceiveBytes
};

struct HttpRequest {
    HttpRequest();
    ~HttpRequest();
    HttpTransaction tr;
    HttpConnection conn;
    HttpCallbackIF* listener = nullptr;
    std::unique_ptr<char[]> work;  // kBufferBytes: the encoded request body, later the decoded answer
};

// The session's list of requests under way. Destroying it drops them without callbacks.
struct RequestList {
    std::list<std::shared_ptr<HttpRequest>> items;
};

}  // namespace htmg

void htmg_set_user_agent();
void htmg_post(htmg::RequestList& list, htmg::HttpCallbackIF* listener, const std::string& url, const char* text,
               size_t length);
void htmg_update(htmg::RequestList& list);
bool htmg_request_step(htmg::HttpRequest& req);

// One request used directly (the operator's network test): an empty POST.
void htmg_request_init(htmg::HttpRequest& req);
bool htmg_start_post(const char* url, htmg::HttpRequest& req);
void htmg_transaction_step(htmg::HttpRequest& req);
void htmg_request_reset(htmg::HttpRequest& req);

// Response head readers over a NUL-terminated text.
int htmg_response_status(const char* text);
// The value of header `name` (exact, case-sensitive); false when absent.
bool htmg_header_value(const char* text, const char* name, std::string* value);

// The "Pragma: DFI" coding of a body: zlib, then Base64 in lines of 72 characters.
// false when it does not fit the transaction buffer.
bool htmg_encode_body(const char* text, size_t length, std::string* out);

// Takes `data` as the complete response of a finished transaction and delivers it to
// the listener as a received answer would be (the fuzz targets and tests feed it).
void htmg_deliver_bytes(htmg::HttpRequest& req, const char* data, size_t length);

// Steps a transaction may spend in one waiting state (default 60 s of frames).
void htmg_set_step_limit(int32_t steps);
// Frees the process-wide name cache (teardown).
void htmg_clear_name_cache();
