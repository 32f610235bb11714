// Base64 and a handful of small independent helpers many subsystems call: saturating
// counters, unit-range conversions, decimal to BCD, scale queries on a 4x4 matrix.
#pragma once
#include <cstddef>
#include <cstdint>

// Base64 (RFC 4648 alphabet, "=" padding) of `len` bytes into `out`, without a
// terminator. line_len L >= 4 puts a line feed after every L rounded down to a
// multiple of 4 characters; L != 0 ends a text whose last line is open with one;
// L = 0 gives one line. `*out_len` holds the capacity of `out` on entry and the
// text's length on return; false (and length 0) when it does not fit.
bool base64_encode(char* out, size_t* out_len, const void* data, size_t len, int line_len);
size_t base64_encoded_size(size_t len, int line_len);
// The inverse: characters outside the alphabet (line feeds included) are skipped and
// "=" drops the bits gathered so far. `*out_len` holds the capacity on entry and the
// byte count on return; false when the bytes would not fit (what fitted is written).
bool base64_decode(uint8_t* out, size_t* out_len, const char* text, size_t len);

// counter + delta clamped to the counter's range; stored and returned.
uint32_t u32_add_saturate(uint32_t* counter, int64_t delta);
uint16_t u16_add_saturate(uint16_t* counter, int32_t delta);

float unit_from_byte(uint8_t value);   // 0 -> 0, 255 -> 1, else value * (1/255)
float unit_from_u16(uint16_t value);   // 0 -> 0, 0xFFFF -> 1, else value * 65537 / 2^32
uint32_t to_bcd(uint32_t value);       // 1234 -> 0x1234; above 99999999 -> 0x99999999

// Scale of a row-major 4x4 matrix (16 floats, translation in elements 3, 7, 11):
// the lengths of its first three columns.
void mat_get_scale(const float* m, float* out3);
float mat_get_max_scale(const float* m);
// Divides each of the first three columns (rows 0..2) by its length; a column
// shorter than 1e-5 is multiplied by its length instead. Null is allowed.
void mat_remove_scale(float* m);

// Element b of the list at index a under a name of a settings store, converted.
class ConfigStore;
int32_t config_get_int_at2(int32_t a, const char* name, ConfigStore** holder, int32_t b);
float config_get_float_at2(int32_t a, const char* name, ConfigStore** holder, int32_t b);
