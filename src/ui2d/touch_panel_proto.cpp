// The touch-panel packet format and the receive ring.
#include "ui2d/touch_panel_proto.h"

#include <cstring>

// Builds and recognises ten-byte packets and holds received bytes in a ring until a whole one is
// there. The device pushes what it read, then calls touch_ring_take until it answers NONE and
// decodes reports with touch_packet_report. As an example of the checksum, a query 'p' with zero
// data gives 0xAA + 0x55 + 0x70 = 0x16F, stored as 0x6F.
uint8_t touch_packet_checksum(const uint8_t* p) {
    unsigned sum = 0xAA;
    for (int i = 0; i < 9; ++i) sum += p[i];
    return uint8_t(sum & 0xFF);
}

void touch_packet_build(uint8_t out[kTouchPacketSize], uint8_t letter, const uint8_t* data7) {
    out[0] = kTouchLead;
    out[1] = letter;
    for (int i = 0; i < 7; ++i) out[2 + i] = data7 ? data7[i] : 0;
    out[9] = touch_packet_checksum(out);
}

void touch_ring_reset(TouchRing& r) {
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.size = kTouchRingSize;
    r.count = 0;
    r.read = 0;
}

namespace {
// Guards the indexing and the modulo: a zero size would divide by zero.
bool ring_ok(const TouchRing& r) {
    return r.size > 0 && r.size <= kTouchRingSize && r.count >= 0 && r.count <= r.size && r.read >= 0 &&
           r.read < r.size;
}
uint8_t at(const TouchRing& r, int i) { return r.bytes[(r.read + i) % r.size]; }
void drop(TouchRing& r, int n) {
    r.read = (r.read + n) % r.size;
    r.count -= n;
}
}  // namespace

int touch_ring_room(const TouchRing& r) { return ring_ok(r) ? r.size - r.count : 0; }

int touch_ring_push(TouchRing& r, const uint8_t* data, int n) {
    if (!ring_ok(r) || !data || n <= 0) return 0;
    const int take = n < r.size - r.count ? n : r.size - r.count;
    // Writing wraps past the end: with read 250 and count 10, the next byte goes to index 4.
    for (int i = 0; i < take; ++i) r.bytes[(r.read + r.count + i) % r.size] = data[i];
    r.count += take;
    return take;
}

TouchTake touch_ring_take(TouchRing& r, uint8_t out[kTouchPacketSize]) {
    if (!ring_ok(r)) {
        // A ring with inconsistent fields has no room, so pushes fail until this reset makes it
        // usable again.
        touch_ring_reset(r);
        return TOUCH_TAKE_NONE;
    }
    while (r.count > 0 && at(r, 0) != kTouchLead) drop(r, 1);
    if (r.count < kTouchPacketSize) return TOUCH_TAKE_NONE;
    uint8_t p[kTouchPacketSize];
    for (int i = 0; i < kTouchPacketSize; ++i) p[i] = at(r, i);
    if (touch_packet_checksum(p) != p[9]) {
        drop(r, 1);
        return TOUCH_TAKE_BAD;
    }
    drop(r, kTouchPacketSize);
    std::memcpy(out, p, kTouchPacketSize);
    return TOUCH_TAKE_PACKET;
}

bool touch_packet_report(const uint8_t p[kTouchPacketSize], TouchReport* out) {
    if (!out || p[0] != kTouchLead || p[1] != 'T') return false;
    out->status = p[2];
    // Low byte first: 0xE8, 0x03 gives 1000. Values up to 65535 pass through here; handle_packet
    // limits them.
    out->x = uint16_t(p[3] | (p[4] << 8));
    out->y = uint16_t(p[5] | (p[6] << 8));
    out->z = uint16_t(p[7] | (p[8] << 8));
    return true;
}
