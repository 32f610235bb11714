// Fuzz target for the venue file-service wire reader: the bytes are a TCP stream as a
// peer would send it. The frame reassembly must stay inside its ring, and every data
// payload goes through the stream record reader, borrowing and copying.
#include <cstddef>
#include <cstdint>
#include <string>

#include "venue/lfs_stream.h"
#include "venue/lfs_wire.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LfsFrameReceiver rx(65536);
    auto on_frame = [](uint16_t type, const uint8_t* body, size_t n, const std::string& raw) {
        check(raw.size() == n + 16);
        const uint8_t* payload;
        size_t len;
        if (!lfs_payload_of(type, body, n, &payload, &len)) return;
        check(payload + len <= body + n);
        for (bool borrow : {true, false}) {
            lfs::StreamReader r{payload, len, 0};
            lfs::StreamRecord rec;
            if (lfs::lfs_record_read(r, rec, borrow) == 0) {
                check(rec.text.size() <= lfs::kMaxRecordText);
                check(r.pos <= len);
                if (rec.payload_size) check(rec.payload != nullptr);
                std::string again = lfs::lfs_record_encode(rec);
                check(again.size() == lfs::lfs_record_encoded_size(rec));
            }
        }
    };
    // Fed in two pieces so reassembly across reads is exercised too.
    size_t half = size / 2;
    if (rx.feed(data, half, on_frame)) rx.feed(data + half, size - half, on_frame);
    return 0;
}
