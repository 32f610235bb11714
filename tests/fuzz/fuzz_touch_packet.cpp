// Fuzz target: the touch-panel receive ring and packet parser. The input is cut into reads
// by its own bytes; every take consumes at least one byte, a taken packet always carries a
// good checksum, the ring never reports more than it holds, and a report decodes.
#include <cstdint>
#include <cstdlib>

#include "ui2d/touch_panel_proto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TouchRing r;
    touch_ring_reset(r);
    size_t at = 0;
    while (at < size) {
        const size_t chunk = 1 + data[at] % 23;
        ++at;
        const size_t n = chunk < size - at ? chunk : size - at;
        const int before = r.count;
        const int took = touch_ring_push(r, data + at, int(n));
        if (took < 0 || took > int(n) || r.count != before + took || r.count > kTouchRingSize) std::abort();
        at += n;
        uint8_t out[kTouchPacketSize];
        for (;;) {
            const int count = r.count;
            const TouchTake k = touch_ring_take(r, out);
            if (k == TOUCH_TAKE_NONE) {
                if (r.count >= kTouchPacketSize) std::abort();  // a full packet waits unread
                break;
            }
            if (r.count >= count) std::abort();  // no progress
            if (k == TOUCH_TAKE_PACKET) {
                if (out[0] != kTouchLead || touch_packet_checksum(out) != out[9]) std::abort();
                TouchReport rep;
                if (out[1] == 'T' && !touch_packet_report(out, &rep)) std::abort();
            }
        }
    }
    return 0;
}
