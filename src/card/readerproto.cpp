// Card reader frames.
#include "card/readerproto.h"

#include "base/bytes.h"

namespace cardlink {

// Starts from 0xFFFF and takes the high bit first, with polynomial 0x1021; the ASCII digits
// 123456789 give 0x29B1.
uint16_t crc16(const uint8_t* data, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint16_t(data[i] << 8);
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

void frame_encode(const Frame& f, std::vector<uint8_t>& out) {
    // A longer payload is cut to MAX_PAYLOAD without notice, and the length field then holds the
    // cut size.
    size_t n = f.payload.size() <= MAX_PAYLOAD ? f.payload.size() : MAX_PAYLOAD;
    size_t start = out.size();
    out.resize(start + HEADER + n + 2);
    uint8_t* p = out.data() + start;
    p[0] = STX;
    bytes::put_u16le(p + 1, uint16_t(n));
    p[3] = f.cmd;
    p[4] = f.seq;
    for (size_t i = 0; i < n; ++i) p[HEADER + i] = f.payload[i];
    // The CRC leaves out STX: a 3-byte payload makes a 10-byte frame with the CRC taken over 7
    // bytes.
    bytes::put_u16le(p + HEADER + n, crc16(p + 1, HEADER - 1 + n));
}

void FrameParser::feed(const uint8_t* data, size_t n) {
    buf_.insert(buf_.end(), data, data + n);
    // Bound the buffer: more than a whole frame can only be noise before a frame.
    constexpr size_t kRoom = 2 * (HEADER + MAX_PAYLOAD + 2);
    if (buf_.size() > kRoom) {
        buf_.erase(buf_.begin(), buf_.end() - (HEADER + MAX_PAYLOAD + 2));
        ++dropped_;
    }
}

bool FrameParser::next(Frame& out) {
    for (;;) {
        size_t s = 0;
        while (s < buf_.size() && buf_[s] != STX) ++s;
        // A run of noise counts once in dropped_, however long it is.
        if (s) {
            buf_.erase(buf_.begin(), buf_.begin() + long(s));
            ++dropped_;
        }
        if (buf_.size() < HEADER) return false;
        size_t len = bytes::get_u16le(buf_.data() + 1);
        // Without this limit a false STX in noise could make the parser wait for up to 65535
        // bytes. Only that STX is dropped, since a real frame may start right behind it.
        if (len > MAX_PAYLOAD) {
            buf_.erase(buf_.begin());
            ++dropped_;
            continue;
        }
        // An incomplete frame stays in the buffer, and the next feed() continues it.
        if (buf_.size() < HEADER + len + 2) return false;
        uint16_t want = bytes::get_u16le(buf_.data() + HEADER + len);
        if (crc16(buf_.data() + 1, HEADER - 1 + len) != want) {
            // Resynchronise on the next STX: a corrupted frame is dropped whole or in part.
            buf_.erase(buf_.begin());
            ++dropped_;
            continue;
        }
        out.cmd = buf_[3];
        out.seq = buf_[4];
        out.payload.assign(buf_.begin() + HEADER, buf_.begin() + long(HEADER + len));
        buf_.erase(buf_.begin(), buf_.begin() + long(HEADER + len + 2));
        return true;
    }
}

}  // namespace cardlink
