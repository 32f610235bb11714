// The touch-panel controller's wire format: 10-byte packets (lead byte 0x55, a command
// letter, seven data bytes, a checksum) in both directions, and the receive ring the
// device task parses them from. Pure functions over bytes; no port here.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kTouchLead = 0x55;
constexpr int kTouchPacketSize = 10;
constexpr int kTouchRingSize = 256;

// (sum of bytes 0..8 + 0xAA) mod 256.
uint8_t touch_packet_checksum(const uint8_t* packet);
// "U", letter, data (seven bytes; null: zeros), checksum.
void touch_packet_build(uint8_t out[kTouchPacketSize], uint8_t letter, const uint8_t* data7);

struct TouchRing {
    uint8_t bytes[kTouchRingSize];
    int32_t size;   // capacity in use (kTouchRingSize)
    int32_t count;  // bytes waiting
    int32_t read;   // position of the oldest
};
void touch_ring_reset(TouchRing& r);
int touch_ring_room(const TouchRing& r);
// Appends up to the room; returns the bytes taken.
int touch_ring_push(TouchRing& r, const uint8_t* data, int n);

enum TouchTake { TOUCH_TAKE_NONE = 0, TOUCH_TAKE_PACKET = 1, TOUCH_TAKE_BAD = -1 };
// Takes the next packet from the ring. Bytes before a lead byte are dropped. A complete
// packet with a good checksum is copied to out and consumed (TOUCH_TAKE_PACKET). A bad
// checksum drops the lead byte only, so the next lead byte inside it is found again
// (TOUCH_TAKE_BAD). NONE when no complete packet waits. Every call that does not answer
// NONE consumes at least one byte.
TouchTake touch_ring_take(TouchRing& r, uint8_t out[kTouchPacketSize]);

// A decoded touch report (letter "T").
struct TouchReport {
    uint8_t status;  // bits 0..1: touching
    uint16_t x, y, z;
};
bool touch_packet_report(const uint8_t packet[kTouchPacketSize], TouchReport* out);
