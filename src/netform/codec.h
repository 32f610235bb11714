// The battle forms' big-endian writer and reader. Both work in place over a
// caller's buffer, check room before every value and throw their own exception
// instead of writing or reading out of bounds. They live in namespace nf so that
// they never meet the title-server codec's classes of the same names.
#pragma once
#include <cstdint>
#include <cstring>
#include <exception>

namespace nf {

class Serializer {
public:
    // Carries no message of its own: what() is std::exception's.
    struct OverFlowException : std::exception {};

    Serializer(uint8_t* buf, uint32_t capacity) : begin(buf), current(buf), capacity(capacity) {}

    uint32_t size() const { return uint32_t(current - begin); }
    uint32_t room() const { return capacity - size(); }

    Serializer& put_u8(uint8_t v) {
        need(1);
        *current++ = v;
        return *this;
    }
    Serializer& put_u16(uint16_t v) {
        need(2);
        current[0] = uint8_t(v >> 8);
        current[1] = uint8_t(v);
        current += 2;
        return *this;
    }
    Serializer& put_u32(uint32_t v) {
        need(4);
        current[0] = uint8_t(v >> 24);
        current[1] = uint8_t(v >> 16);
        current[2] = uint8_t(v >> 8);
        current[3] = uint8_t(v);
        current += 4;
        return *this;
    }
    Serializer& put_float(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return put_u32(u);
    }

    uint8_t* begin;
    uint8_t* current;
    uint32_t capacity;

private:
    void need(uint32_t n) const {
        if (n > capacity - size()) throw OverFlowException();
    }
};

class Deserializer {
public:
    struct UnderFlowException : std::exception {};

    Deserializer(const uint8_t* data, uint32_t length) : begin(data), current(data), length(length) {}

    uint32_t position() const { return uint32_t(current - begin); }
    uint32_t remaining() const { return length - position(); }
    bool at_end() const { return position() == length; }

    Deserializer& get_u8(uint8_t& out) {
        need(1);
        out = *current++;
        return *this;
    }
    Deserializer& get_u16(uint16_t& out) {
        need(2);
        out = uint16_t((current[0] << 8) | current[1]);
        current += 2;
        return *this;
    }
    Deserializer& get_u32(uint32_t& out) {
        need(4);
        out = (uint32_t(current[0]) << 24) | (uint32_t(current[1]) << 16) | (uint32_t(current[2]) << 8) |
              uint32_t(current[3]);
        current += 4;
        return *this;
    }
    Deserializer& get_float(float& out) {
        uint32_t u;
        get_u32(u);
        std::memcpy(&out, &u, 4);
        return *this;
    }
    // Steps over n bytes that must be present.
    Deserializer& skip(uint32_t n) {
        need(n);
        current += n;
        return *this;
    }

    const uint8_t* begin;
    const uint8_t* current;
    uint32_t length;

private:
    void need(uint32_t n) const {
        if (n > remaining()) throw UnderFlowException();
    }
};

}  // namespace nf
