// Small stateless numeric, colour and text helpers shared by the game modules, HUD,
// effects and debug screens: random values between bounds, rounding, range
// wrapping, a fade curve, colour packing and interpolation, case conversion, the
// split of a tick count, and a bounded byte copy.
#pragma once
#include <cstddef>
#include <cstdint>

// A random integer from b to a, both included (either order), from game_rand.
int32_t rand_range(int32_t a, int32_t b);
// b when |a - b| < 1e-5, else b + r * (a - b) / 32767 with r from game_rand.
float rand_range_float(float a, float b);
// As rand_range, drawing from a caller-held state (state * 1103515245 + 12345).
int32_t rand_range_lcg(int32_t a, uint32_t* state, int32_t b);

// A caller-held generator: `*holder` owns one heap cell with the state word.
void rng_create(uint32_t** holder, uint32_t seed);
void rng_destroy(uint32_t** holder);
// 0 without a generator; b when |a - b| < 1e-5; else b + r * (a - b) / 32767.
float rng_range_float(uint32_t** holder, float a, float b);

float round_half_away(float x);   // halves away from zero
float round_2dp(float x);         // to two decimal places
// value wrapped into [lo, hi] with the period hi - lo + step.
int32_t wrap_range(int32_t value, int32_t lo, int32_t hi, int32_t step);
bool float_is_nan(float x);
// 0 below 11, rising over 8 units to 1, falling from 180 over 10 units to 0.
float fade_in_out_curve(float x);

// Colours: float r, g, b, a in 0..1; packed as a << 24 | r << 16 | g << 8 | b.
uint32_t colour_to_argb(const float* rgba);                  // 0 for null
void colour_lerp(float* out, const float* a, const float* b, float t);
uint32_t argb_lerp(uint32_t a, uint32_t b, float t);

// Copies in to out (terminator included) through toupper/tolower; returns the
// length, 0 and no copy when either is null. out must hold strlen(in) + 1 bytes.
size_t string_to_upper(char* out, const char* in);
size_t string_to_lower(char* out, const char* in);

struct TickSplit {
    uint32_t days, hours, minutes, seconds;
    float fraction;  // of a second
};
void ticks_split(uint32_t ticks, TickSplit* out, float ticks_per_second);

// Copies min(length, capacity - 1) bytes and a zero byte after them; returns the
// bytes copied (0 for capacity 0, which writes nothing).
size_t copy_bounded(void* dst, const void* src, size_t length, size_t capacity);
