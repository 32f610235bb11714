// Numeric, colour and text helpers. The random ranges draw from the game's own
// generator (base/rand.h) so that cabinets sharing a seed agree.
#include "base/numeric.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "base/heap.h"

namespace {

// Maps a 15-bit draw to an integer between a and b, both included. For a = 10, b = 5, r = 16384: c
// = 5, k = trunc(16384 * 6 / 32768) = 3, result 5 + 3 = 8. a and b must differ, or d / c divides
// by zero.
int32_t range_from_draw(int32_t a, int32_t b, uint32_t r) {
    // 64 bits, because the distance between two int32 values can exceed int32.
    const int64_t d = int64_t(a) - int64_t(b);
    const int64_t c = d < 0 ? -d : d;
    const float kf = std::trunc(float(r) * float(c + 1) * (1.0f / 32768.0f));
    // The modulo holds k within 0..c whatever the draw.
    int64_t k = int64_t(kf) % (c + 1);
    return int32_t(int64_t(b) + k * (d / c));
}

uint32_t lcg_draw(uint32_t* state) {
    *state = *state * 1103515245u + 12345u;
    // Drops the low 16 bits, which repeat with short periods in a generator modulo a power of two;
    // the result is 0..32767.
    return (*state >> 16) & 0x7FFF;
}

// 1/32767 as a float (0x38000100).
constexpr float kInv32767 = 1.0f / 32767.0f;

// Truncates rather than rounds: 0.5 gives 127.5 and so 127.
uint32_t channel_to_byte(float c) {
    const float v = std::trunc(c * 255.0f);
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v > 255.0f) return 255;
    return uint32_t(v);
}

}  // namespace

int32_t rand_range(int32_t a, int32_t b) {
    // Equal ends consume no draw. Callers that must stay in step on a shared seed need the same
    // arguments, not just the same number of calls.
    if (a == b) return b;
    return range_from_draw(a, b, uint32_t(game_rand()));
}

float rand_range_float(float a, float b) {
    if (std::fabs(a - b) < 1e-5f) return b;
    const float r = float(game_rand());
    // A draw of 0 gives b and one of 32767 gives a, so both ends can occur.
    return b + r * (a - b) / 32767.0f;
}

int32_t rand_range_lcg(int32_t a, uint32_t* state, int32_t b) {
    if (a == b || !state) return b;
    return range_from_draw(a, b, lcg_draw(state));
}

// The holder must be null or come from an earlier create, since its old cell is freed first. If
// the allocation fails it stays null, and rng_range_float then answers 0.
void rng_create(uint32_t** holder, uint32_t seed) {
    if (!holder) return;
    rng_destroy(holder);
    auto* cell = static_cast<uint32_t*>(mem_alloc_tagged(sizeof(uint32_t), make_tag("RAND")));
    if (!cell) return;
    *cell = 1;
    *cell = seed;
    *holder = cell;
}

void rng_destroy(uint32_t** holder) {
    if (!holder || !*holder) return;
    mem_free(*holder);
    *holder = nullptr;
}

float rng_range_float(uint32_t** holder, float a, float b) {
    if (!holder || !*holder) return 0.0f;
    if (std::fabs(a - b) < 1e-5f) return b;
    const float r = float(lcg_draw(*holder));
    return b + r * kInv32767 * (a - b);
}

// 2.5 gives 3 and -2.5 gives -3; floor(x + 0.5) alone would turn -2.5 into -2.
float round_half_away(float x) { return x < 0.0f ? std::ceil(x - 0.5f) : std::floor(x + 0.5f); }

float round_2dp(float x) {
    const float up = float(std::pow(10.0, 2.0));
    const float down = float(std::pow(10.0, -2.0));
    return round_half_away(x * up) * down;
}

// Steps as the plain loops "below lo: add the period (or land on hi)" and then
// "above hi: subtract the period (or land on lo)", but jumps whole periods at once
// so that a far value costs no more than a near one. A range without a positive
// period has nothing to wrap by: the value is clamped instead.
int32_t wrap_range(int32_t value, int32_t lo, int32_t hi, int32_t step) {
    if (lo > hi) return value;
    int64_t v = value;
    // With a step of 1 both ends count as positions: 0..9 has period 10, so 13 becomes 3 and -25
    // becomes 5.
    const int64_t period = int64_t(hi) - lo + step;
    if (period <= 0) return v < lo ? lo : (v > hi ? hi : value);
    // The jump stops within one step of the range, leaving the landing on an end to the loop
    // below: in 0..9 with step 1, a value of 10 lands on 0.
    const int64_t below = step > 0 ? int64_t(lo) - step : int64_t(lo);
    if (v < below) v += ((below - v - 1) / period + 1) * period;
    while (v < lo) v = (v - lo + step < 0) ? hi + (v - lo + step) : hi;
    const int64_t above = step > 0 ? int64_t(hi) + step : int64_t(hi);
    if (v > above) v -= ((v - above - 1) / period + 1) * period;
    while (v > hi) v = (v - hi - step > 0) ? lo + (v - hi - step) : lo;
    return int32_t(v);
}

bool float_is_nan(float x) { return std::isnan(x); }

// Rises from 11 to 19, holds 1 until 180 and falls to 0 at 190; both 15 and 185 give 0.5.
float fade_in_out_curve(float x) {
    if (x < 11.0f) return 0.0f;
    if (x < 19.0f) return (x - 11.0f) * 0.125f;
    if (x < 180.0f) return 1.0f;
    if (x < 190.0f) return 1.0f - (x - 180.0f) * 0.1f;
    return 0.0f;
}

// Input order is red, green, blue, alpha: {1, 0, 0, 1} gives 0xFFFF0000.
uint32_t colour_to_argb(const float* c) {
    if (!c) return 0;
    return (channel_to_byte(c[3]) << 24) | (channel_to_byte(c[0]) << 16) | (channel_to_byte(c[1]) << 8) |
           channel_to_byte(c[2]);
}

// t is not limited, so values outside 0..1 extrapolate. out may be a or b, as each element is read
// before it is written.
void colour_lerp(float* out, const float* a, const float* b, float t) {
    if (!out || !a || !b) return;
    if (std::fabs(t) < 1e-5f) {
        for (int i = 0; i < 4; ++i) out[i] = a[i];
        return;
    }
    for (int i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

uint32_t argb_lerp(uint32_t a, uint32_t b, float t) {
    // Returns a bit for bit, without the trip through floats. Otherwise 0xFF000000 to 0xFFFFFFFF
    // at 0.5 gives 0xFF7F7F7F.
    if (std::fabs(t) < 1e-5f) return a;
    auto unpack = [](uint32_t p, float* c) {
        c[0] = float((p >> 16) & 0xFF) / 255.0f;
        c[1] = float((p >> 8) & 0xFF) / 255.0f;
        c[2] = float(p & 0xFF) / 255.0f;
        c[3] = float((p >> 24) & 0xFF) / 255.0f;
    };
    float ca[4], cb[4], out[4];
    unpack(a, ca);
    unpack(b, cb);
    colour_lerp(out, ca, cb, t);
    return colour_to_argb(out);
}

size_t string_to_upper(char* out, const char* in) {
    if (!out || !in) return 0;
    size_t i = 0;
    // The cast matters: toupper is undefined for negative char values. out needs room for the
    // terminator too and may be in itself.
    for (; in[i]; ++i) out[i] = char(std::toupper(uint8_t(in[i])));
    out[i] = 0;
    return i;
}

size_t string_to_lower(char* out, const char* in) {
    if (!out || !in) return 0;
    size_t i = 0;
    for (; in[i]; ++i) out[i] = char(std::tolower(uint8_t(in[i])));
    out[i] = 0;
    return i;
}

void ticks_split(uint32_t ticks, TickSplit* out, float ticks_per_second) {
    if (!out) return;
    // Checks the range before the cast, which is undefined for values that do not fit; NaN fails
    // the test too. A fractional rate is cut, so 59.94 counts as 59.
    const uint64_t b = (ticks_per_second >= 1.0f && ticks_per_second < 4294967296.0f) ? uint64_t(ticks_per_second) : 0;
    if (b == 0) {
        *out = TickSplit{0, 0, 0, 0, 0.0f};
        return;
    }
    // 64 bits keep b * 86400 from overflowing. At 60 per second, 5430 ticks give 1 minute, 30
    // seconds and a fraction of 0.5.
    const uint64_t t = ticks;
    out->days = uint32_t(t / (b * 86400));
    out->hours = uint32_t(t / (b * 3600) % 24);
    out->minutes = uint32_t(t / (b * 60) % 60);
    out->seconds = uint32_t(t / b % 60);
    out->fraction = float(t % b) / float(b);
}

// capacity includes the terminator: length 10 into capacity 8 copies 7 bytes and returns 7. A null
// src gives an empty string.
size_t copy_bounded(void* dst, const void* src, size_t length, size_t capacity) {
    if (!dst || capacity == 0) return 0;
    size_t n = length < capacity - 1 ? length : capacity - 1;
    if (!src) n = 0;
    if (n) std::memcpy(dst, src, n);
    static_cast<char*>(dst)[n] = 0;
    return n;
}
