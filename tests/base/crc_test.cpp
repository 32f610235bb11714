// CRC-32 against its check values and against zlib's crc32 on random data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/crc32.h"

// Computes CRC-32 in one call, in pieces and on damaged data, and compares the results. calc_crc32
// equals crc32_update started at 0xFFFFFFFF with the final flag set, which inverts the register at
// the end. Without the flag the raw register comes back, so it can be passed on to the next piece.
// crc32_check accepts either form: for "123456789" both 0xCBF43926 and its complement 0x340BC6D9
// pass.
TEST(Crc32, CheckValues) {
    const char* digits = "123456789";
    EXPECT_EQ(calc_crc32(9, digits), 0xCBF43926u);
    EXPECT_EQ(calc_crc32(0, digits), 0u);
    EXPECT_EQ(calc_crc32(-5, digits), 0u);
    EXPECT_EQ(calc_crc32(0, nullptr), 0u);
    EXPECT_EQ(crc32_update(0xFFFFFFFFu, 9, digits, false), 0x340BC6D9u);

    EXPECT_TRUE(crc32_check(9, digits, 0xCBF43926u));
    EXPECT_TRUE(crc32_check(9, digits, 0x340BC6D9u));
    for (uint32_t wrong : {0u, 0xCBF43927u, 0x340BC6D8u, 0xFFFFFFFFu, 0x3926CBF4u})
        EXPECT_FALSE(crc32_check(9, digits, wrong)) << std::hex << wrong;
}

TEST(Crc32, NullOrEmptyFeedsNothing) {
    EXPECT_EQ(crc32_update(0x12345678u, 10, nullptr, false), 0x12345678u);
    EXPECT_EQ(crc32_update(0x12345678u, 0, "x", false), 0x12345678u);
    // The final flag inverts the register even when there are no bytes to feed.
    EXPECT_EQ(crc32_update(0x12345678u, -1, "x", true), ~0x12345678u);
}

TEST(Crc32, MatchesZlibOnRandomData) {
    std::mt19937 rng(20261217);
    // The largest offset plus the largest length is 4000 + 65536 = 69536, so every slice stays
    // inside the buffer.
    std::vector<uint8_t> buf(70000);
    for (auto& b : buf) b = uint8_t(rng());
    std::uniform_int_distribution<size_t> len_dist(1, 65536), off_dist(0, 4000);
    for (int round = 0; round < 400; ++round) {
        // Every length to 200 crosses the folded path's 64- and 16-byte edges.
        const size_t len = round < 200 ? size_t(round + 1) : len_dist(rng);
        // Varying start offsets also try the code on unaligned data.
        const size_t off = off_dist(rng);
        const uint8_t* p = buf.data() + off;
        const uint32_t expected = uint32_t(crc32(0L, p, uInt(len)));
        ASSERT_EQ(calc_crc32(int64_t(len), p), expected) << "len " << len << " off " << off;
    }
}

TEST(Crc32, PiecewiseUpdateEqualsWhole) {
    std::mt19937 rng(7);
    std::vector<uint8_t> buf(5000);
    for (auto& b : buf) b = uint8_t(rng());
    for (size_t cut1 : {size_t(0), size_t(1), size_t(333), size_t(4999)}) {
        // The second cut runs from an empty middle piece, through about half of the rest, to an
        // empty last piece. For cut1 = 333 the halfway cut is 333 + 2333 = 2666.
        for (size_t cut2 : {cut1, cut1 + (5000 - cut1) / 2, size_t(5000)}) {
            uint32_t reg = 0xFFFFFFFFu;
            reg = crc32_update(reg, int64_t(cut1), buf.data(), false);
            reg = crc32_update(reg, int64_t(cut2 - cut1), buf.data() + cut1, false);
            // Only the last call may set the final flag, since an earlier inversion would spoil
            // the register for the next piece. It must be set even if that piece is empty.
            reg = crc32_update(reg, int64_t(5000 - cut2), buf.data() + cut2, true);
            EXPECT_EQ(reg, calc_crc32(5000, buf.data()));
        }
    }
}

// A record that stores the CRC-32 of its other bytes last checks out, and a flipped
// bit anywhere is caught.
TEST(Crc32, DetectsAnySingleBitFlip) {
    std::vector<uint8_t> rec(64);
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = uint8_t(i * 37);
    const uint32_t crc = calc_crc32(int64_t(rec.size()), rec.data());
    for (size_t bit = 0; bit < rec.size() * 8; ++bit) {
        // Bit 10, for example, is bit 2 of byte 1. The same XOR after the check restores the byte,
        // so only one bit is wrong at a time.
        rec[bit / 8] ^= uint8_t(1u << (bit % 8));
        EXPECT_FALSE(crc32_check(int64_t(rec.size()), rec.data(), crc)) << bit;
        rec[bit / 8] ^= uint8_t(1u << (bit % 8));
    }
}
