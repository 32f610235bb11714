/*
 * Encodes and decodes service records in a caller-supplied memory block, with integers in
 * big-endian order. A record is a 16-bit text length, the text, four 32-bit words (request id,
 * status, kind, payload size) and the payload. The reader and writer carry the position that each
 * call advances, so reads must follow the order of the writes. Integer calls transfer the whole
 * value or nothing, whereas byte calls clip to the room left and leave it to the caller to compare
 * counts.
 */
#include "venue/lfs_stream.h"

#include <cstring>

#include "base/bytes.h"

namespace lfs {

size_t lfs_stream_write_bytes(StreamWriter& w, const void* bytes, size_t count) {
    size_t n = count < w.remaining() ? count : w.remaining();
    if (n) std::memcpy(w.block + w.pos, bytes, n);
    w.pos += n;
    return n;
}

size_t lfs_stream_read_bytes(StreamReader& r, void* out, size_t count) {
    size_t n = count < r.remaining() ? count : r.remaining();
    if (n) std::memcpy(out, r.block + r.pos, n);
    r.pos += n;
    return n;
}

// Returns 0 and leaves the position alone when the value does not fit, so no half integer is ever
// written.
int lfs_stream_write_u16(uint16_t v, StreamWriter& w) {
    if (w.remaining() < 2) return 0;
    bytes::put_u16be(w.block + w.pos, v);
    w.pos += 2;
    return 2;
}
int lfs_stream_write_u32(uint32_t v, StreamWriter& w) {
    if (w.remaining() < 4) return 0;
    bytes::put_u32be(w.block + w.pos, v);
    w.pos += 4;
    return 4;
}
int lfs_stream_write_u64(uint64_t v, StreamWriter& w) {
    if (w.remaining() < 8) return 0;
    bytes::put_u64be(w.block + w.pos, v);
    w.pos += 8;
    return 8;
}
int lfs_stream_read_u16(StreamReader& r, uint16_t* out) {
    if (r.remaining() < 2) return 0;
    *out = bytes::get_u16be(r.block + r.pos);
    r.pos += 2;
    return 2;
}
int lfs_stream_read_u32(StreamReader& r, uint32_t* out) {
    if (r.remaining() < 4) return 0;
    *out = bytes::get_u32be(r.block + r.pos);
    r.pos += 4;
    return 4;
}
int lfs_stream_read_u64(StreamReader& r, uint64_t* out) {
    if (r.remaining() < 8) return 0;
    *out = bytes::get_u64be(r.block + r.pos);
    r.pos += 8;
    return 8;
}

// Returns 0 for text over 65535 bytes or no room for the prefix; empty text returns 2. If the text
// is clipped, the prefix still holds the full length, so callers must compare the result with 2 +
// size.
size_t lfs_stream_write_string(StreamWriter& w, const std::string& text) {
    if (text.size() > 0xFFFF || lfs_stream_write_u16(uint16_t(text.size()), w) != 2) return 0;
    return 2 + lfs_stream_write_bytes(w, text.data(), text.size());
}

// A text cut off by the block's end is still returned: prefix 10 with 4 bytes left gives 4
// characters and the result 6.
size_t lfs_stream_read_string(StreamReader& r, std::string& out, size_t capacity) {
    out.clear();
    uint16_t n = 0;
    if (!lfs_stream_read_u16(r, &n)) return 0;
    const size_t have = n < r.remaining() ? n : r.remaining();
    // Too long for the caller: the text is stepped over, leaving the position behind it.
    if (n > capacity) {
        r.pos += have;
        return 0;
    }
    out.assign(reinterpret_cast<const char*>(r.block + r.pos), have);
    r.pos += have;
    return 2 + have;
}

// For text "ls" and a 5-byte payload this is 2 + 2 + 16 + 5 = 25.
size_t lfs_record_encoded_size(const StreamRecord& rec) { return 2 + rec.text.size() + 16 + rec.payload_size; }

// On false the block may already hold part of the record and the position has moved, so the output
// must be dropped.
bool lfs_record_write(StreamWriter& w, const StreamRecord& rec) {
    if (rec.text.size() > kMaxRecordText) return false;
    if (lfs_stream_write_string(w, rec.text) != 2 + rec.text.size()) return false;
    if (!lfs_stream_write_u32(rec.request_id, w) || !lfs_stream_write_u32(uint32_t(rec.status), w) ||
        !lfs_stream_write_u32(rec.kind, w) || !lfs_stream_write_u32(rec.payload_size, w))
        return false;
    if (rec.payload_size == 0) return true;
    if (!rec.payload) return false;
    return lfs_stream_write_bytes(w, rec.payload, rec.payload_size) == rec.payload_size;
}

// Needs a record whose `owned` is empty; one filled by an earlier copying read is refused. With
// `borrow` the payload points into the reader's block and lives only as long as it.
int lfs_record_read(StreamReader& r, StreamRecord& rec, bool borrow) {
    if (!rec.owned.empty()) return -1;
    // A text cut short by the end of the block leaves the record's words missing too.
    const size_t start = r.pos;
    const size_t got = lfs_stream_read_string(r, rec.text, kMaxRecordText);
    // The zero test comes first because the prefix may only be read again once it is known to lie
    // within the block.
    if (got == 0 || got != 2 + size_t(bytes::get_u16be(r.block + start))) return -1;
    uint32_t status = 0;
    if (!lfs_stream_read_u32(r, &rec.request_id) || !lfs_stream_read_u32(r, &status) ||
        !lfs_stream_read_u32(r, &rec.kind) || !lfs_stream_read_u32(r, &rec.payload_size))
        return -1;
    rec.status = int32_t(status);
    rec.payload = nullptr;
    if (rec.payload_size == 0) return 0;
    // The size comes from the peer: it must lie within the bytes received.
    if (rec.payload_size > r.remaining()) return -1;
    if (borrow) {
        rec.payload = r.block + r.pos;
    } else {
        rec.owned.assign(reinterpret_cast<const char*>(r.block + r.pos), rec.payload_size);
        // The payload points into rec.owned, so changing that string invalidates it.
        rec.payload = reinterpret_cast<const uint8_t*>(rec.owned.data());
    }
    r.pos += rec.payload_size;
    return 0;
}

// An empty result means failure, since even a record without text or payload takes 18 bytes.
std::string lfs_record_encode(const StreamRecord& rec) {
    if (rec.text.size() > kMaxRecordText) return {};
    std::string out(lfs_record_encoded_size(rec), '\0');
    StreamWriter w{reinterpret_cast<uint8_t*>(out.data()), out.size(), 0};
    if (!lfs_record_write(w, rec)) return {};
    return out;
}

}  // namespace lfs
