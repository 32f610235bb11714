// Little-endian field access of the scoring module's byte blocks (stats copies, result
// blocks). Fields are read and written one by one, never by casting.
#pragma once
#include <cstdint>
#include <cstring>

namespace scorebytes {

inline int32_t get_i32(const uint8_t* p, int o) {
    return int32_t(uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24);
}
inline uint32_t get_u32(const uint8_t* p, int o) { return uint32_t(get_i32(p, o)); }
inline uint16_t get_u16(const uint8_t* p, int o) { return uint16_t(p[o] | p[o + 1] << 8); }
inline int16_t get_i16(const uint8_t* p, int o) { return int16_t(get_u16(p, o)); }
inline void put_u32(uint8_t* p, int o, uint32_t v) {
    p[o] = uint8_t(v), p[o + 1] = uint8_t(v >> 8), p[o + 2] = uint8_t(v >> 16), p[o + 3] = uint8_t(v >> 24);
}
inline void put_i32(uint8_t* p, int o, int32_t v) { put_u32(p, o, uint32_t(v)); }
inline void put_u16(uint8_t* p, int o, uint16_t v) { p[o] = uint8_t(v), p[o + 1] = uint8_t(v >> 8); }
inline void put_f32(uint8_t* p, int o, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put_u32(p, o, u);
}
inline float get_f32(const uint8_t* p, int o) {
    const uint32_t u = get_u32(p, o);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace scorebytes
