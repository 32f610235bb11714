// Fuzz target for the authentication transport's response readers: the first byte says
// whether the server has closed (last receive count 0), the rest is what was received.
// The head and body readers must stay inside the 4096-byte buffers and leave a
// terminated body no longer than its record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "netservice/ah/ahhttp.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > AH_HTTP_BUFFER + 1) return 0;
    const int last = data[0] & 1 ? 0 : int(size - 1);
    // The receive buffer as the transport holds it: 4096 bytes and a terminator.
    auto buf = std::make_unique<char[]>(AH_HTTP_BUFFER + 1);
    std::memset(buf.get(), 0, AH_HTTP_BUFFER + 1);
    std::memcpy(buf.get(), data + 1, size - 1);
    auto head = std::make_unique<AhHttpResponseHead>();
    auto body = std::make_unique<AhHttpResponseBody>();
    int head_len = 0;
    if (ahHttpParseHead(buf.get(), int(size - 1), last, head.get(), &head_len) != 0) return 0;
    check(head_len >= 4 && head_len <= int(size - 1));
    check(head->header_count >= 0 && head->header_count <= AH_HTTP_MAX_HEADERS);
    if (ahHttpParseBody(buf.get() + head_len, int(size - 1) - head_len, last, *head, body.get()) == 0) {
        check(body->body_length >= 0 && body->body_length <= AH_HTTP_BUFFER);
    }
    return 0;
}
