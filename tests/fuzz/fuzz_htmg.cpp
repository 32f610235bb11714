// Fuzz target for the HTTP client's response handling: the bytes are a complete answer
// as the server would send it. The status and header readers and the delivery (with
// the "Pragma: DFI" decoding) must stay inside the buffers and hand the listener a
// terminated body no longer than what the client holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "netservice/htmg/htmg.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Listener : htmg::HttpCallbackIF {
    void on_response(const char* body, unsigned length) override {
        check(body != nullptr);
        check(length < unsigned(htmg::kBufferBytes));
        check(body[length] == 0);
        volatile char sink = 0;
        for (unsigned i = 0; i < length; ++i) sink = char(sink ^ body[i]);
    }
    void on_error(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static htmg::HttpRequest* req = new htmg::HttpRequest;
    static Listener listener;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)htmg_response_status(text.c_str());
    std::string value;
    (void)htmg_header_value(text.c_str(), "Pragma", &value);
    req->listener = &listener;
    htmg_deliver_bytes(*req, text.data(), text.size());
    return 0;
}
