/*
 * Checks how a main id and a clock time are packed into integers and joined into a ten-character
 * text, with inputs whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "netservice/short_code.h"

// The four digits after the second letter count hundreds and the two before it units: 12 and 3456
// give 3456 * 100 + 12 = 345612. The letters count from A: C adds 2 at bit 25, B adds 1 at bit 20.
TEST(ShortCode, MainIdToCode) {
    struct Case {
        const char* id;
        uint32_t code;
    } cases[] = {
        {"XXXAX00A0000", 0},
        {"XXXBX00C0000", (2u << 25) | (1u << 20)},
        {"XXXAX12A3456", 345612},
        {"XXXAX9xA12", 1200 + 9},  // a non-digit ends a group; a short text ends the other
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(main_id_to_code(c.id), c.code) << c.id;
}

// The venue identity word: the code below, the cabinet id's two bits on top.
TEST(ShortCode, CabinetIdentityWord) {
    const uint32_t code = main_id_to_code("XXXBX12C3456");
    const struct {
        int cabinet;
        uint32_t top;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 2}, {4, 3}, {6, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(cabinet_identity_word("XXXBX12C3456", c.cabinet), c.top << 30 | code) << c.cabinet;
}

TEST(ShortCode, ShortCodeTimes) {
    struct tm base = {};
    base.tm_year = 106;
    base.tm_mday = 1;
    EXPECT_EQ(short_code_time_word(base), 0u);
    char out[11];
    ASSERT_EQ(short_code_make(base, "XXXAX00A0000", out, false), 0);
    EXPECT_EQ(std::string(out), "0000000000");

    struct tm later = base;
    later.tm_mday = 2;
    later.tm_sec = 5;
    EXPECT_EQ(short_code_time_word(later), 86405u);
    ASSERT_EQ(short_code_make(later, "XXXAX00A0000", out, true), 0);
    EXPECT_EQ(std::string(out).size(), 10u);
    EXPECT_NE(std::string(out + 5), "00000");

    // 2^29 seconds after the base wraps to 0.
    struct tm wrap = base;
    wrap.tm_sec = 0;
    // 2^29 seconds are 6213 days and 67712 seconds, so day 6214 and second 67712 lie outside the
    // usual field ranges and the time word has to carry them over.
    wrap.tm_mday = 1 + (1 << 29) / 86400;
    wrap.tm_sec = (1 << 29) % 86400;
    EXPECT_EQ(short_code_time_word(wrap), 0u);
}
