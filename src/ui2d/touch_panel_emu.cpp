// The emulated touch-panel controller.
#include "ui2d/touch_panel_emu.h"

// Plays the controller's side of the exchange in memory: write collects the host's bytes into
// packets and passes good ones to answer, which queues replies in to_host for read to hand back.
// Both rates must agree for a command to be heard, so the device's set_baud calls steer the
// conversation. Starting in mode 5, the initialisation leaves commands as "RRpPp", because the
// first query at 19200 is not heard; starting in mode 6 it leaves "pRp".
TouchControllerEmu::TouchControllerEmu(int m) : mode(m == 6 ? 6 : 5), baud(m == 6 ? 1 : 0) {}

int TouchControllerEmu::read(uint8_t* buf, int room) {
    int n = 0;
    while (n < room && n < max_read && !to_host.empty()) {
        buf[n++] = to_host.front();
        to_host.pop_front();
    }
    return n;
}

int TouchControllerEmu::write(const uint8_t* data, int n) {
    // At a rate other than its own the controller sees noise and says nothing.
    if (host_baud != baud) return n;
    from_host_.insert(from_host_.end(), data, data + n);
    while (from_host_.size() >= size_t(kTouchPacketSize)) {
        if (from_host_[0] != kTouchLead) {
            from_host_.erase(from_host_.begin());
            continue;
        }
        uint8_t p[kTouchPacketSize];
        for (int i = 0; i < kTouchPacketSize; ++i) p[i] = from_host_[size_t(i)];
        // A packet with a bad checksum is discarded whole, unlike in the receive ring.
        from_host_.erase(from_host_.begin(), from_host_.begin() + kTouchPacketSize);
        if (touch_packet_checksum(p) == p[9]) answer(p);
    }
    return n;
}

void TouchControllerEmu::answer(const uint8_t* p) {
    // Logged before the silent test, so a mute controller still shows what it was sent.
    commands.push_back(char(p[1]));
    if (silent) return;
    uint8_t out[kTouchPacketSize];
    uint8_t data[7] = {};
    switch (p[1]) {
    case 'R':
        baud = 0;
        return;
    case 'p':
        data[1] = uint8_t(mode);
        touch_packet_build(out, 'P', data);
        break;
    case 'P':
        data[1] = 6;
        touch_packet_build(out, 'P', data);
        mode = 6;
        baud = 1;
        break;
    case 'a':
        touch_packet_build(out, 'A', data);
        break;
    default:
        return;
    }
    to_host.insert(to_host.end(), out, out + kTouchPacketSize);
}

void TouchControllerEmu::report(bool touching, int x, int y, int z) {
    uint8_t data[7] = {uint8_t(touching ? 1 : 0), uint8_t(x & 0xFF), uint8_t((x >> 8) & 0xFF), uint8_t(y & 0xFF),
                       uint8_t((y >> 8) & 0xFF), uint8_t(z & 0xFF), uint8_t((z >> 8) & 0xFF)};
    uint8_t out[kTouchPacketSize];
    touch_packet_build(out, 'T', data);
    to_host.insert(to_host.end(), out, out + kTouchPacketSize);
}
