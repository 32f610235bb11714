// Title-server binary cursors.
#include "titleproto/netdata_binary.h"

#include <cstring>
#include <stdexcept>

#include "base/bytes.h"

namespace netdata {

namespace {
// Writes and reads numbers, floats and fixed-width text as big-endian bytes in a buffer the caller
// owns. Each cursor keeps the buffer start, the next byte and the total size, so the bytes used
// are the distance between the two pointers. An operation asks room() first, then touches memory,
// then advances current. The text functions build on the same cursors: one writes through the
// Serializer's members, the other moves the Deserializer's cursor itself.
const char kWriteInt[] = "Serializer::operator<<(#T) ";
const char kReadInt[] = "Deserializer::operator>>(#T)";

// The sum is taken in 64 bits because a 32-bit one could wrap: used 16 plus len 0xFFFFFFF8 would
// come out as 8 and seem to fit a 32-byte buffer.
bool room(uint32_t size, uint32_t used, uint64_t len) { return uint64_t(size) >= uint64_t(used) + len; }
}  // namespace

Serializer::Serializer(void* buffer, uint32_t sz)
    : begin(static_cast<uint8_t*>(buffer)), current(static_cast<uint8_t*>(buffer)), size(sz) {}

Serializer& Serializer::operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }

Serializer& Serializer::operator<<(uint32_t v) {
    if (!room(size, written(), 4)) throw std::overflow_error(kWriteInt);
    bytes::put_u32be(current, v);
    current += 4;
    return *this;
}

Serializer& Serializer::operator<<(int64_t v) {
    if (!room(size, written(), 8)) throw std::overflow_error(kWriteInt);
    bytes::put_u64be(current, static_cast<uint64_t>(v));
    current += 8;
    return *this;
}

Serializer& Serializer::operator<<(float v) {
    if (!room(size, written(), 4)) throw std::overflow_error("Serializer::operator<<(float)");
    bytes::put_u32be(current, bytes::f32_bits(v));
    current += 4;
    return *this;
}

void Serializer::serialize_binary(const void* data, uint32_t count) {
    if (!room(size, written(), count)) throw std::overflow_error("Serializer::serialize_binary()");
    // A zero count skips the copy, since memcpy must not be given a null pointer even for zero
    // bytes.
    if (count) std::memcpy(current, data, count);
    current += count;
}

void Serializer::memset(uint32_t count) {
    if (!room(size, written(), count)) throw std::overflow_error("Serializer::memset()");
    // The std:: prefix matters: the member function of the same name hides the library one here.
    if (count) std::memset(current, 0, count);
    current += count;
}

Deserializer::Deserializer(const void* buffer, uint32_t sz)
    : begin(static_cast<const uint8_t*>(buffer)), current(static_cast<const uint8_t*>(buffer)), size(sz) {}

Deserializer& Deserializer::operator>>(int32_t& v) {
    uint32_t u;
    *this >> u;
    // Reading through a temporary leaves v unchanged if the unsigned read throws; the bytes FF FF
    // FF FF become -1.
    v = static_cast<int32_t>(u);
    return *this;
}

Deserializer& Deserializer::operator>>(uint32_t& v) {
    if (!room(size, consumed(), 4)) throw std::underflow_error(kReadInt);
    v = bytes::get_u32be(current);
    current += 4;
    return *this;
}

Deserializer& Deserializer::operator>>(int64_t& v) {
    if (!room(size, consumed(), 8)) throw std::underflow_error(kReadInt);
    v = static_cast<int64_t>(bytes::get_u64be(current));
    current += 8;
    return *this;
}

Deserializer& Deserializer::operator>>(float& v) {
    if (!room(size, consumed(), 4)) throw std::underflow_error("Deserializer::operator>>(float)");
    v = bytes::f32_from_bits(bytes::get_u32be(current));
    current += 4;
    return *this;
}

void serialize(Serializer& out, const std::string& text, size_t width) {
    // Checked before any write: the first test keeps width - text.size() from wrapping, the second
    // keeps both casts to 32 bits lossless.
    if (width < text.size() || width > UINT32_MAX)
        throw std::overflow_error("serialize(Serializer&, const std::string&, size_t)");
    out.serialize_binary(text.data(), static_cast<uint32_t>(text.size()));
    out.memset(static_cast<uint32_t>(width - text.size()));
}

void deserialize(Deserializer& in, std::string& text, size_t width) {
    if (!room(in.size, in.consumed(), width))
        throw std::underflow_error("deserialize(Deserializer&, std::string&, size_t)");
    // The search stops at width, so a field filled to the last byte doesn't run on into the next
    // one.
    const void* zero = std::memchr(in.current, 0, width);
    size_t len = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - in.current) : width;
    text.assign(reinterpret_cast<const char*>(in.current), len);
    // Moves by the whole width, not by len: in an 8-byte field holding "ab" and zeros, the text is
    // 2 bytes but the next field starts 8 bytes on.
    in.current += width;
}

}  // namespace netdata

// Stores the value as big-endian bytes and reloads them in host order. A little-endian host turns
// 0x0102030405060708 into 0x0807060504030201, a big-endian one returns it unchanged, and a second
// call restores the input.
uint64_t netdata_host_to_net64(uint64_t v) {
    uint8_t b[8];
    bytes::put_u64be(b, v);
    uint64_t r;
    std::memcpy(&r, b, 8);
    return r;
}
