// Base64, saturating counters, unit conversions, BCD and matrix scale.
#include "base/base64.h"

#include "base/config.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int line_chars(int line_len) { return line_len >= 4 ? (line_len / 4) * 4 : 0; }



}  // namespace

size_t base64_encoded_size(size_t len, int line_len) {
    if (len == 0) return 0;
    const size_t chars = (len + 2) / 3 * 4;
    const int per_line = line_chars(line_len);
    size_t feeds = per_line ? chars / size_t(per_line) : 0;
    const bool open_line = per_line == 0 || chars % size_t(per_line) != 0;
    if (line_len > 0 && open_line) ++feeds;
    return chars + feeds;
}

bool base64_encode(char* out, size_t* out_len, const void* data, size_t len, int line_len) {
    if (!out_len) return false;
    const size_t capacity = *out_len;
    *out_len = 0;
    if (len == 0) return true;
    if (!out || !data || base64_encoded_size(len, line_len) > capacity) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    const int per_line = line_chars(line_len);
    size_t o = 0;
    int on_line = 0;
    // A line holds whole groups of four (per_line is a multiple of 4), so a line feed can
    // only follow a group.
    auto group = [&](char a, char b, char c, char d) {
        out[o] = a;
        out[o + 1] = b;
        out[o + 2] = c;
        out[o + 3] = d;
        o += 4;
        if (per_line && (on_line += 4) == per_line) {
            out[o++] = '\n';
            on_line = 0;
        }
    };
    size_t i = 0;
    for (; len - i >= 3; i += 3) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        group(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]);
    }
    if (i < len) {
        const bool two = len - i == 2;
        const uint32_t v = (uint32_t(p[i]) << 16) | (two ? uint32_t(p[i + 1]) << 8 : 0);
        group(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], two ? kAlphabet[(v >> 6) & 63] : '=', '=');
    }
    if (line_len > 0 && (per_line == 0 || on_line != 0)) out[o++] = '\n';
    *out_len = o;
    return true;
}

namespace {

// Character classes of the decoder: 0..63 the alphabet's values, kPad for "=", kSkip
// for everything else; and the values of a group's four places already shifted, with a
// bit above the 24 of a group for a character outside the alphabet.
constexpr uint8_t kSkip = 0x40, kPad = 0x80;
constexpr uint32_t kNotInGroup = 0x80000000u;
struct DecodeTable {
    uint8_t v[256];
    uint32_t at[4][256];
    constexpr DecodeTable() : v{}, at{} {
        for (uint8_t& e : v) e = kSkip;
        for (int i = 0; i < 64; ++i) v[uint8_t(kAlphabet[i])] = uint8_t(i);
        v[uint8_t('=')] = kPad;
        for (int c = 0; c < 256; ++c)
            for (int k = 0; k < 4; ++k) at[k][c] = v[c] < 64 ? uint32_t(v[c]) << (18 - 6 * k) : kNotInGroup;
    }
};
constexpr DecodeTable kDecode;

}  // namespace

bool base64_decode(uint8_t* out, size_t* out_len, const char* text, size_t len) {
    if (!out_len) return false;
    const size_t capacity = *out_len;
    *out_len = 0;
    if (!text || len == 0) return true;
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t bits = 0;
    int have = 0;
    size_t o = 0;
    size_t i = 0;
    while (i < len) {
        // Groups of four alphabet characters on a group boundary are three bytes each;
        // anything else goes one character at a time below.
        if (have == 0 && out) {
            while (len - i >= 4 && capacity - o >= 3) {
                const uint32_t v = kDecode.at[0][t[i]] | kDecode.at[1][t[i + 1]] | kDecode.at[2][t[i + 2]] |
                                   kDecode.at[3][t[i + 3]];
                if (v & kNotInGroup) break;
                out[o] = uint8_t(v >> 16);
                out[o + 1] = uint8_t(v >> 8);
                out[o + 2] = uint8_t(v);
                o += 3;
                i += 4;
            }
            if (i == len) break;
        }
        const uint8_t v = kDecode.v[t[i++]];
        if (v >= 64) {
            if (v == kPad) bits = 0, have = 0;
            continue;
        }
        bits = (bits << 6) | v;
        have += 6;
        if (have >= 8) {
            have -= 8;
            if (o >= capacity || !out) {
                *out_len = o;
                return false;
            }
            out[o++] = uint8_t(bits >> have);
            bits &= (1u << have) - 1;
        }
    }
    *out_len = o;
    return true;
}

uint32_t u32_add_saturate(uint32_t* counter, int64_t delta) {
    if (!counter) return 0;
    int64_t v = int64_t(*counter) + delta;
    if (v < 0) v = 0;
    if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;
    *counter = uint32_t(v);
    return *counter;
}

uint16_t u16_add_saturate(uint16_t* counter, int32_t delta) {
    if (!counter) return 0;
    int64_t v = int64_t(*counter) + delta;
    if (v < 0) v = 0;
    if (v > 0xFFFF) v = 0xFFFF;
    *counter = uint16_t(v);
    return *counter;
}

float unit_from_byte(uint8_t value) {
    if (value == 0) return 0.0f;
    if (value == 255) return 1.0f;
    return float(value) * (1.0f / 255.0f);
}

float unit_from_u16(uint16_t value) {
    if (value == 0) return 0.0f;
    if (value == 0xFFFF) return 1.0f;
    return float(uint32_t(value) * 65537u) * 0x1p-32f;
}

uint32_t to_bcd(uint32_t value) {
    if (value > 99999999u) return 0x99999999u;
    uint32_t out = 0;
    for (int shift = 0; value != 0; shift += 4, value /= 10) out |= (value % 10) << shift;
    return out;
}

void mat_get_scale(const float* m, float* out3) {
    if (!m || !out3) return;
    for (int j = 0; j < 3; ++j) out3[j] = std::sqrt(m[j] * m[j] + m[4 + j] * m[4 + j] + m[8 + j] * m[8 + j]);
}

float mat_get_max_scale(const float* m) {
    float s[3] = {0, 0, 0};
    mat_get_scale(m, s);
    float best = s[0];
    if (s[1] > best) best = s[1];
    if (s[2] > best) best = s[2];
    return best;
}

void mat_remove_scale(float* m) {
    if (!m) return;
    float s[3];
    mat_get_scale(m, s);
    for (int j = 0; j < 3; ++j) {
        const float k = s[j] < 1e-5f ? s[j] : 1.0f / s[j];
        m[j] *= k;
        m[4 + j] *= k;
        m[8 + j] *= k;
    }
}

int32_t config_get_int_at2(int32_t a, const char* name, ConfigStore** holder, int32_t b) {
    return config_parse_int(config_get_string_at2(holder, name, a, b));
}

float config_get_float_at2(int32_t a, const char* name, ConfigStore** holder, int32_t b) {
    return config_parse_float(config_get_string_at2(holder, name, a, b));
}
