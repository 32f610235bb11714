// The title-server binary form: big-endian cursors over a caller's buffer. Every write
// and every read tests the room left first and throws std::overflow_error /
// std::underflow_error naming the operation; nothing moves when one throws.
// Not the battle-form codec classes of the same names (those live in netform).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace netdata {

class Serializer {
public:
    Serializer(void* buffer, uint32_t size);
    uint8_t* begin;
    uint8_t* current;
    uint32_t size;

    uint32_t written() const { return static_cast<uint32_t>(current - begin); }
    Serializer& operator<<(int32_t v);
    Serializer& operator<<(uint32_t v);
    Serializer& operator<<(int64_t v);
    Serializer& operator<<(float v);
    void serialize_binary(const void* data, uint32_t count);
    void serialize_binary(uint32_t count, const char* data) { serialize_binary(static_cast<const void*>(data), count); }
    void memset(uint32_t count);
};

class Deserializer {
public:
    Deserializer(const void* buffer, uint32_t size);
    const uint8_t* begin;
    const uint8_t* current;
    uint32_t size;

    uint32_t consumed() const { return static_cast<uint32_t>(current - begin); }
    uint32_t remaining() const { return size - consumed(); }
    Deserializer& operator>>(int32_t& v);
    Deserializer& operator>>(uint32_t& v);
    Deserializer& operator>>(int64_t& v);
    Deserializer& operator>>(float& v);
};

// Fixed-width text field: the text's bytes, zero bytes up to `width`; a text of exactly
// `width` bytes has no terminator; a longer one throws.
void serialize(Serializer& out, const std::string& text, size_t width);
// The field's bytes up to the first zero (at most `width`); the cursor moves by `width`.
// Unlike the other readers' callers' assumption, it tests the room left itself.
void deserialize(Deserializer& in, std::string& text, size_t width);
inline void deserialize(size_t width, Deserializer& in, std::string& text) { deserialize(in, text, width); }

}  // namespace netdata

uint64_t netdata_host_to_net64(uint64_t v);
