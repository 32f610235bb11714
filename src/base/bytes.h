// Explicit-endian reads and writes of byte images (files, packets, card and backup
// records). Records are always read and written field by field through these,
// never by casting a struct over the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytes {

inline uint16_t get_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get_u64le(const uint8_t* p) { return uint64_t(get_u32le(p)) | (uint64_t(get_u32le(p + 4)) << 32); }
inline uint16_t get_u16be(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t get_u32be(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t get_u64be(const uint8_t* p) { return (uint64_t(get_u32be(p)) << 32) | uint64_t(get_u32be(p + 4)); }

inline void put_u16le(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put_u32le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void put_u64le(uint8_t* p, uint64_t v) { put_u32le(p, uint32_t(v)); put_u32le(p + 4, uint32_t(v >> 32)); }
inline void put_u16be(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void put_u32be(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline void put_u64be(uint8_t* p, uint64_t v) { put_u32be(p, uint32_t(v >> 32)); put_u32be(p + 4, uint32_t(v)); }

inline float f32_from_bits(uint32_t u) { float f; std::memcpy(&f, &u, 4); return f; }
inline uint32_t f32_bits(float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; }
inline double f64_from_bits(uint64_t u) { double d; std::memcpy(&d, &u, 8); return d; }
inline uint64_t f64_bits(double d) { uint64_t u; std::memcpy(&u, &d, 8); return u; }

inline float get_f32le(const uint8_t* p) { return f32_from_bits(get_u32le(p)); }
inline float get_f32be(const uint8_t* p) { return f32_from_bits(get_u32be(p)); }
inline void put_f32le(uint8_t* p, float f) { put_u32le(p, f32_bits(f)); }
inline void put_f32be(uint8_t* p, float f) { put_u32be(p, f32_bits(f)); }

// A bounds-checked cursor over an untrusted byte image. Every read checks the
// remaining length; a read past the end sets `ok` false and yields zero, so a
// parser can read a whole record and test `ok` once.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    Reader(const uint8_t* d, size_t n) : data(d), size(n) {}
    size_t remaining() const { return pos <= size ? size - pos : 0; }
    bool need(size_t n) {
        if (!ok || n > remaining()) { ok = false; return false; }
        return true;
    }
    uint8_t u8() { if (!need(1)) return 0; return data[pos++]; }
    uint16_t u16le() { if (!need(2)) return 0; uint16_t v = get_u16le(data + pos); pos += 2; return v; }
    uint32_t u32le() { if (!need(4)) return 0; uint32_t v = get_u32le(data + pos); pos += 4; return v; }
    uint16_t u16be() { if (!need(2)) return 0; uint16_t v = get_u16be(data + pos); pos += 2; return v; }
    uint32_t u32be() { if (!need(4)) return 0; uint32_t v = get_u32be(data + pos); pos += 4; return v; }
    float f32le() { return f32_from_bits(u32le()); }
    float f32be() { return f32_from_bits(u32be()); }
    bool raw(void* out, size_t n) {
        if (!need(n)) { std::memset(out, 0, n); return false; }
        std::memcpy(out, data + pos, n); pos += n; return true;
    }
    bool skip(size_t n) { if (!need(n)) return false; pos += n; return true; }
};

}  // namespace bytes
