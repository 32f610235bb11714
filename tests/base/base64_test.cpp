// Base64 against RFC 4648 vectors and OpenSSL, line breaking, decoding of noisy and
// short-buffer input, and the small helpers that share its module.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/base64.h"

namespace {

// Encodes text and compares it with known strings and a second encoder, then decodes such text
// back, and checks counters, unit and BCD conversions and matrix scale with fixed numbers.
// Encoding cases that expect success go through this helper, which sizes the buffer with
// base64_encoded_size and adds four '#' bytes as a guard. The length argument carries the capacity
// in and the written length out, so len is set again before each call. The decode tests use the
// same in-and-out length and the same '#' guard.
std::string encode(const std::string& in, int line_len) {
    std::string out(base64_encoded_size(in.size(), line_len) + 4, '#');
    size_t len = out.size();
    EXPECT_TRUE(base64_encode(out.data(), &len, in.data(), in.size(), line_len));
    EXPECT_EQ(len, base64_encoded_size(in.size(), line_len));
    EXPECT_EQ(out[len], '#');  // no terminator, nothing past the text
    return out.substr(0, len);
}

}  // namespace

// The inputs end in groups of one, two and three bytes, so both padding forms and the unpadded one
// appear: "foob" leaves one byte over and gives "Yg==", "fooba" leaves two and gives "YmE=".
TEST(Base64, Rfc4648Vectors) {
    const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}};
    for (const auto& v : vectors) EXPECT_EQ(encode(v[0], 0), v[1]) << v[0];
    // The bytes FB FF BF split into the six-bit values 62, 63, 62, 63, the two alphabet entries
    // that are neither letters nor digits. The explicit length 3 keeps the string from depending
    // on a terminator.
    EXPECT_EQ(encode(std::string("\xFB\xFF\xBF", 3), 0), "+/+/");
}

TEST(Base64, MatchesOpenSslOnRandomData) {
    std::mt19937 rng(4648);
    for (size_t n = 0; n < 300; ++n) {
        std::string in(n, '\0');
        for (auto& c : in) c = char(rng());
        // EVP_EncodeBlock writes a NUL after the text, hence the extra byte. For n = 4 the text
        // takes 4 * (6 / 3) = 8 bytes and the buffer has 9.
        std::vector<unsigned char> ref(4 * ((n + 2) / 3) + 1);
        const int ref_len = EVP_EncodeBlock(ref.data(), reinterpret_cast<const unsigned char*>(in.data()), int(n));
        EXPECT_EQ(encode(in, 0), std::string(reinterpret_cast<char*>(ref.data()), size_t(ref_len))) << n;
    }
}

// The line length counts encoded characters, rounds down to a multiple of four, and every
// non-empty broken text ends in a line feed. So 57 bytes give 76 characters and one line feed, 77
// in all, while 60 bytes give 80 characters and two line feeds, 82 in all.
TEST(Base64, LineBreaks) {
    const std::string b57(57, 'x'), b60(60, 'x');
    std::string one = encode(b57, 76);
    EXPECT_EQ(one.size(), 77u);
    EXPECT_EQ(one.find('\n'), 76u);
    std::string two = encode(b60, 76);
    EXPECT_EQ(two.size(), 82u);
    EXPECT_EQ(two[76], '\n');
    EXPECT_EQ(two.substr(77), "eHh4\n");
    EXPECT_EQ(encode("foobar", 78), "Zm9vYmFy\n");   // 78 rounds down to 76
    EXPECT_EQ(encode("foobar", 4), "Zm9v\nYmFy\n");
    EXPECT_EQ(encode("foobar", 6), "Zm9v\nYmFy\n");
    EXPECT_EQ(encode("foobar", 3), "Zm9vYmFy\n");     // below 4: one line, final line feed
    // Empty input stays empty even with line breaking on; the final line feed belongs only to a
    // line that has text.
    EXPECT_EQ(encode("", 76), "");
}

// "foobar" needs exactly 8 characters. The array has just that size, so the second call also shows
// that no room for a terminator is asked for, and a refusal sets the length to 0.
TEST(Base64, RefusesSmallBuffer) {
    char out[8];
    size_t len = 7;
    EXPECT_FALSE(base64_encode(out, &len, "foobar", 6, 0));
    EXPECT_EQ(len, 0u);
    len = 8;
    EXPECT_TRUE(base64_encode(out, &len, "foobar", 6, 0));
    EXPECT_EQ(len, 8u);
    len = 8;
    EXPECT_FALSE(base64_encode(out, &len, "foobar", 6, 76));  // needs 9 with the line feed
    EXPECT_FALSE(base64_encode(out, nullptr, "foobar", 6, 0));
}

// Line length 8 puts a line feed after every 6 input bytes, so the decoder meets breaks far more
// often than at 76.
TEST(Base64, DecodeRoundTripsWithAndWithoutLineBreaks) {
    std::mt19937 rng(2045);
    for (size_t n = 0; n < 300; ++n) {
        std::string in(n, '\0');
        for (auto& c : in) c = char(rng());
        for (int line_len : {0, 76, 8}) {
            const std::string text = encode(in, line_len);
            // The buffer is one byte larger than the data and the decoder is told so, which means
            // back[n] stays '#' only if it stops at the end of the data and not at the capacity.
            std::string back(n + 1, '#');
            size_t len = back.size();
            ASSERT_TRUE(base64_decode(reinterpret_cast<uint8_t*>(back.data()), &len, text.data(), text.size()));
            EXPECT_EQ(back.substr(0, len), in) << n << " line " << line_len;
            EXPECT_EQ(back[n], '#');
        }
    }
}

// Each character adds six bits and a byte comes out once eight are there. In "Zm9=YmFy" the first
// three characters hold 18 bits: "fo" is written, the two left over are dropped at "=", and "YmFy"
// starts afresh as "bar". A lone "Q" has six bits and yields nothing, which still counts as
// success.
TEST(Base64, DecodeSkipsNoiseRestartsAtPaddingAndStopsAtCapacity) {
    struct Case { const char* text; size_t capacity; bool ok; const char* bytes; };
    const Case cases[] = {
        {"Zm9v\nYmFy", 16, true, "foobar"},
        {"Zm 9vY mFy", 16, true, "foobar"},     // noise inside groups
        {"\x80Zm9v\xffYmFy\x01", 16, true, "foobar"},
        {"Zm9vYg", 16, true, "foob"},           // no padding
        {"Zm9=YmFy", 16, true, "fobar"},        // "=" drops the bits gathered so far
        {"QQ=QQ", 16, true, "AA"},
        {"Q", 16, true, ""},
        {"Zm9vYmFy", 2, false, "fo"},           // what fits is written
        {"Zm9vYmFy", 3, false, "foo"},
        {"Zm9vYmFy", 5, false, "fooba"},
        {"Zm9vYmFy", 6, true, "foobar"},
        {"", 0, true, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        size_t len = c.capacity;
        // On a false result the length still tells how many bytes were written, so the text check
        // below holds for failed cases too.
        EXPECT_EQ(base64_decode(reinterpret_cast<uint8_t*>(out), &len, c.text, std::strlen(c.text)), c.ok) << c.text;
        EXPECT_EQ(std::string(out, len), c.bytes) << c.text;
        if (len < sizeof out) {
            EXPECT_EQ(out[len], '#') << c.text;
        }
    }
    size_t len = 0;
    // With capacity 0 the first decoded byte has no room, so the call fails before the null buffer
    // matters.
    EXPECT_FALSE(base64_decode(nullptr, &len, "Zm9v", 4));
    EXPECT_FALSE(base64_decode(nullptr, nullptr, "Zm9v", 4));
}

// Results clamp at both ends instead of wrapping: 5 - 7 gives 0, and 0xFFF0 + 0x20 = 0x10010 gives
// 0xFFFF in 16 bits. The clamped value is both returned and stored.
TEST(SmallUtils, SaturatingCounters) {
    const struct {
        uint32_t start;
        int64_t delta;
        uint32_t result;
    } cases32[] = {{5, -7, 0}, {0xFFFFFFF0u, 0x20, 0xFFFFFFFFu}, {10, 5, 15}, {0, INT32_MIN, 0}, {7, 0, 7}};
    for (const auto& c : cases32) {
        uint32_t v = c.start;
        EXPECT_EQ(u32_add_saturate(&v, c.delta), c.result);
        EXPECT_EQ(v, c.result);
    }
    const struct {
        uint16_t start;
        int32_t delta;
        uint16_t result;
    } cases16[] = {{0xFFF0, 0x20, 0xFFFF}, {3, -4, 0}, {100, 1000, 1100}, {0, 0x7FFFFFFF, 0xFFFF}};
    for (const auto& c : cases16) {
        uint16_t v = c.start;
        EXPECT_EQ(u16_add_saturate(&v, c.delta), c.result);
        EXPECT_EQ(v, c.result);
    }
    EXPECT_EQ(u32_add_saturate(nullptr, 1), 0u);
}

TEST(SmallUtils, UnitConversionsAndBcd) {
    EXPECT_EQ(unit_from_byte(0), 0.0f);
    EXPECT_EQ(unit_from_byte(255), 1.0f);
    EXPECT_FLOAT_EQ(unit_from_byte(128), 128.0f / 255.0f);
    EXPECT_EQ(unit_from_u16(0), 0.0f);
    EXPECT_EQ(unit_from_u16(0xFFFF), 1.0f);
    // Multiplying by 65537 repeats the 16 bits in both halves of a 32-bit number, so 0x8000
    // becomes 0x80008000, or about 0.5000076 of 2^32, slightly above one half.
    EXPECT_FLOAT_EQ(unit_from_u16(0x8000), float(0x8000 * 65537.0 / 4294967296.0));
    // Each decimal digit takes four bits, so 32 bits hold eight digits, and anything above
    // 99999999 stays at 0x99999999.
    const uint32_t bcd[][2] = {{0, 0}, {1234, 0x1234}, {99999999, 0x99999999}, {100000000, 0x99999999},
                               {0xFFFFFFFF, 0x99999999}, {10203040, 0x10203040}, {7, 7}};
    for (const auto& c : bcd) EXPECT_EQ(to_bcd(c[0]), c[1]) << c[0];
}

TEST(SmallUtils, MatrixScale) {
    // A rotation about Y by 30 degrees, then scaled by (2, 3, 4), translated.
    const float cs = std::cos(0.5235988f), sn = std::sin(0.5235988f);
    // The matrix is stored by rows with the translation 10, 20, 30 in the last column. Scaling
    // multiplies whole columns, so the scale of an axis is the length of its column: for X, the
    // root of (2cs)^2 + (2sn)^2, which is 2.
    const float rot[16] = {cs, 0, sn, 10, 0, 1, 0, 20, -sn, 0, cs, 30, 0, 0, 0, 1};
    float m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[4 * r + c] = rot[4 * r + c] * (c == 0 ? 2.0f : c == 1 ? 3.0f : c == 2 ? 4.0f : 1.0f);
    float s[3];
    mat_get_scale(m, s);
    EXPECT_NEAR(s[0], 2.0f, 1e-5f);
    EXPECT_NEAR(s[1], 3.0f, 1e-5f);
    EXPECT_NEAR(s[2], 4.0f, 1e-5f);
    EXPECT_NEAR(mat_get_max_scale(m), 4.0f, 1e-5f);
    mat_remove_scale(m);
    // All sixteen elements are compared, so removing the scale must also leave the translation and
    // the bottom row as they were.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], rot[i], 1e-5f) << i;
    // A degenerate column is multiplied by its (tiny) length, not divided.
    float z[16] = {1e-6f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mat_remove_scale(z);
    EXPECT_FLOAT_EQ(z[0], 1e-12f);
    mat_remove_scale(nullptr);
}

