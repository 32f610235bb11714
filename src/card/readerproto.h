// The card reader's serial protocol: frames of STX, payload length (u16 LE),
// command, sequence number, payload and a CRC-16 (CCITT, over length .. payload).
// Answers carry the command with bit 7 set and the sequence of their command.
// Shared by the card task and the reader emulator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cardlink {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ANSWER = 0x80;
constexpr size_t HEADER = 5;
constexpr size_t MAX_PAYLOAD = 4200;   // a block image and its fields

enum Cmd : uint8_t { INIT = 1, STATUS = 2, READ = 3, WRITE = 4, EJECT = 5, HOLD = 6 };
// Result byte of READ, WRITE and EJECT answers.
enum Result : uint8_t { OK = 0, NO_CARD = 1, FAILED = 2 };

struct Frame {
    uint8_t cmd = 0;
    uint8_t seq = 0;
    std::vector<uint8_t> payload;
};

uint16_t crc16(const uint8_t* data, size_t n);
void frame_encode(const Frame& f, std::vector<uint8_t>& out);

// Collects bytes and hands out whole frames; skips noise, over-long and
// corrupted frames (counted), never holds more than one frame's worth of bytes.
class FrameParser {
public:
    void feed(const uint8_t* data, size_t n);
    bool next(Frame& out);
    int dropped() const { return dropped_; }
    void reset() { buf_.clear(); }

private:
    std::vector<uint8_t> buf_;
    int dropped_ = 0;
};

}  // namespace cardlink
