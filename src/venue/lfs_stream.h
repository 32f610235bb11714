// Stream records of the venue file service: a command text, four words and a
// payload, all big-endian. Every request, answer and notice travels as one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace lfs {

constexpr size_t kMaxRecordText = 511;

// Bounded cursor over a caller's block; neither owns the block.
struct StreamReader {
    const uint8_t* block = nullptr;
    size_t size = 0;
    size_t pos = 0;
    size_t remaining() const { return pos < size ? size - pos : 0; }
};
struct StreamWriter {
    uint8_t* block = nullptr;
    size_t size = 0;
    size_t pos = 0;
    size_t remaining() const { return pos < size ? size - pos : 0; }
};

// A decoded record. The payload points into `owned` when the record copied it,
// else into the caller's bytes (borrowed) which must outlive the record.
struct StreamRecord {
    std::string text;
    uint32_t request_id = 0;
    int32_t status = 0;
    uint32_t kind = 0;
    uint32_t payload_size = 0;
    const uint8_t* payload = nullptr;
    std::string owned;  // holds a copied payload

    StreamRecord() = default;
    StreamRecord(const StreamRecord& o) { *this = o; }
    StreamRecord(StreamRecord&& o) noexcept { *this = std::move(o); }
    // A copied payload moves with the record, so the pointer follows it.
    StreamRecord& operator=(const StreamRecord& o) {
        if (this == &o) return *this;
        text = o.text;
        request_id = o.request_id;
        status = o.status;
        kind = o.kind;
        payload_size = o.payload_size;
        owned = o.owned;
        payload = o.owns_payload() ? reinterpret_cast<const uint8_t*>(owned.data()) : o.payload;
        return *this;
    }
    StreamRecord& operator=(StreamRecord&& o) noexcept {
        if (this == &o) return *this;
        bool owns = o.owns_payload();
        text = std::move(o.text);
        request_id = o.request_id;
        status = o.status;
        kind = o.kind;
        payload_size = o.payload_size;
        owned = std::move(o.owned);
        payload = owns ? reinterpret_cast<const uint8_t*>(owned.data()) : o.payload;
        o.payload = nullptr;
        o.payload_size = 0;
        return *this;
    }
    bool owns_payload() const { return !owned.empty() && payload == reinterpret_cast<const uint8_t*>(owned.data()); }
};

size_t lfs_stream_write_bytes(StreamWriter& w, const void* bytes, size_t count);
size_t lfs_stream_read_bytes(StreamReader& r, void* out, size_t count);
int lfs_stream_write_u16(uint16_t v, StreamWriter& w);
int lfs_stream_write_u32(uint32_t v, StreamWriter& w);
int lfs_stream_write_u64(uint64_t v, StreamWriter& w);
int lfs_stream_read_u16(StreamReader& r, uint16_t* out);
int lfs_stream_read_u32(StreamReader& r, uint32_t* out);
int lfs_stream_read_u64(StreamReader& r, uint64_t* out);
// A u16 length, then the text: 2 plus the text bytes written (fewer when the block ends),
// 0 when the length does not fit (or the text is longer than a u16 can say).
size_t lfs_stream_write_string(StreamWriter& w, const std::string& text);
// 2 plus the text bytes read (fewer than the length when the block ends); a length above
// `capacity` skips the text and answers 0, as does a missing length.
size_t lfs_stream_read_string(StreamReader& r, std::string& out, size_t capacity);

// Bytes an encoded record takes (without the one spare byte senders add).
size_t lfs_record_encoded_size(const StreamRecord& rec);
bool lfs_record_write(StreamWriter& w, const StreamRecord& rec);
// 0 or -1. With `borrow` the payload stays in the reader's block.
int lfs_record_read(StreamReader& r, StreamRecord& rec, bool borrow);
// The record encoded into a fresh byte string; empty when the text is too long.
std::string lfs_record_encode(const StreamRecord& rec);

}  // namespace lfs
