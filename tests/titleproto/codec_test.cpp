// Text codec: escaping, percent-encoding, numbers, separators, splitting, CommandCommon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "titleproto/command_common.h"
#include "titleproto/netdata_text.h"

namespace {

struct TextCase {
    std::string plain;
    std::string encoded;
};

TEST(TitleCodec, EncodeTextTable) {
    const TextCase cases[] = {
        {"", "x"},
        {"x", "xx"},
        {"a b&c=d", "a%20b%26c%3Dd0"},
        {"del", "d0e0l"},
        {"index", "ind0e0xx"},
        {"a&b=c", "a%26b%3Dc"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"2011-05-20 13:45:10.0", "2011-05-20%2013%3A45%3A10.0"},
        {"+/%", "%2B%2F%25"},
        {std::string("\0", 1), "%00"},
        {"d0", "d00"},
        {"xx", "xxxx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(netdata_encode_text(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(netdata_decode_text(c.encoded), c.plain) << c.encoded;
        EXPECT_EQ(netdata_string_to_text(c.plain), c.encoded);
        EXPECT_EQ(netdata_text_to_string(c.encoded), c.plain);
    }
}

TEST(TitleCodec, UnescapeIsLenient) {
    EXPECT_EQ(netdata_unescape_text("x"), "");
    EXPECT_EQ(netdata_unescape_text("abc"), "abc");
    EXPECT_EQ(netdata_unescape_text("d"), "d");      // no partner: kept
    EXPECT_EQ(netdata_unescape_text("dex"), "dex");
    EXPECT_EQ(netdata_unescape_text("d0e0xx"), "dex");
    // The command name may come escaped or plain.
    EXPECT_EQ(netdata_decode_text("cap_re0que0st"), "cap_request");
    EXPECT_EQ(netdata_decode_text("cap_request"), "cap_request");
}

TEST(TitleCodec, Utf8KeepsSequencesAndFakeLeadCannotHideSeparator) {
    // A real 3-byte sequence passes whole.
    std::string jp = "\xE3\x81\x82" "de";
    EXPECT_EQ(netdata_escape_text(jp), "\xE3\x81\x82" "d0e0");
    // A lead byte followed by no continuation bytes is an ordinary byte: the d, e after
    // it are escaped, so no "del" reaches the block.
    std::string fake = "\xE0" "del";
    std::string esc = netdata_escape_text(fake);
    EXPECT_EQ(esc, "\xE0" "d0e0l");
    EXPECT_EQ(esc.find("del"), std::string::npos);
    EXPECT_EQ(netdata_unescape_text(esc), fake);
    // Truncated sequence at the end and stray continuation bytes.
    for (std::string s : {std::string("ab\xE3\x81"), std::string("\x80\x80x"), std::string("\xF0\x9F\x98\x80" "e"),
                          std::string("\xFC" "del"), std::string("\xF8\x80\x80\x80\x80" "d")}) {
        std::string e = netdata_escape_text(s);
        EXPECT_EQ(e.find("del"), std::string::npos);
        EXPECT_EQ(netdata_unescape_text(e), s);
    }
}

TEST(TitleCodec, EscapeRoundTripsEveryShortByteString) {
    // Exhaustive over two-byte strings and a pseudo-random sample of longer ones.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            std::string s{char(a), char(b)};
            std::string e = netdata_encode_text(s);
            ASSERT_EQ(netdata_decode_text(e), s);
            ASSERT_EQ(e.find("del"), std::string::npos);
        }
    uint32_t st = 12345;
    const char alphabet[] = {'d', 'e', 'l', 'x', '0', '\xE0', '\xC3', '\x80', '\xA9', '\xF0', '%', '+', ' '};
    for (int n = 0; n < 20000; ++n) {
        std::string s;
        int len = (st = st * 1103515245 + 12345) >> 28;
        for (int i = 0; i < len; ++i) s += alphabet[((st = st * 1103515245 + 12345) >> 16) % sizeof alphabet];
        std::string e = netdata_encode_text(s);
        ASSERT_EQ(netdata_decode_text(e), s);
        ASSERT_EQ(e.find("del"), std::string::npos) << s;
    }
}

TEST(TitleCodec, UrlDecodeTable) {
    const TextCase cases[] = {
        {"a bAj", "a+b%41%6a"},
        {"\xFF", "%4z"},          // bad low digit
        {"\xF4", "%z4"},          // bad high digit: 0xF0 | low
        {"%", "%"},               // too near the end: copied
        {"a%4", "a%4"},
        {"%%", "%%"},
        {"\x12", "%12"},
    };
    for (const auto& c : cases) EXPECT_EQ(netdata_url_decode(c.encoded), c.plain) << c.encoded;
    EXPECT_EQ(netdata_url_encode(netdata_url_safe_chars), netdata_url_safe_chars);
    EXPECT_EQ(netdata_url_safe_chars.size(), 67u);
}

TEST(TitleCodec, IntegerTextTable) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", 0}, {"-1", -1}, {"12abc", 12}, {"abc", 0}, {" 42", 42}, {"\t\n-7", -7}, {"+5", 5},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"3000000000", 2147483647}, {"", 0}, {"-", 0},
        {"00000000000000000000012", 12}, {"1 2", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(netdata_atoi(c.text), c.value) << c.text;
        EXPECT_EQ(netdata_text_to_int(c.text), c.value) << c.text;
    }
    EXPECT_EQ(netdata_int_text(0), "0");
    EXPECT_EQ(netdata_int_text(-1), "-1");
    EXPECT_EQ(netdata_int_text(305419896), "305419896");
    EXPECT_EQ(netdata_int64_text(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(TitleCodec, Int64StrictReaderTable) {
    const int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* text;
        int64_t value;
        bool ok;
    } cases[] = {
        {"-9223372036854775808", kMin, true}, {"9223372036854775807", kMax, true},
        {"9223372036854775808", kMax, true},  {"100000000000000000000", kMax, true},
        {"-100000000000000000000", kMin, true}, {"+12", 12, true}, {"-", 0, true}, {"", 0, true},
        {"12a", 0, false}, {" 12", 0, false}, {"99999999999999999999", kMax, true}, {"-0", 0, true},
    };
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_EQ(netdata_parse_int64(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(TitleCodec, FloatTextHasThreeDigitExponent) {
    EXPECT_EQ(netdata_float_text(1.5f), "1.5000000e%2B000");
    EXPECT_EQ(netdata_float_text(-0.25f), "-2.5000000e-001");
    EXPECT_EQ(netdata_float_text(1.0f), "1.0000000e%2B000");
    EXPECT_EQ(netdata_float_text(0.0f), "0.0000000e%2B000");
    EXPECT_EQ(netdata_float_text(3.0e38f), "3.0000000e%2B038");
    float fa[2] = {1.0f, -0.5f};
    EXPECT_EQ(netdata_float_array_block(fa, 2), "1.0000000e%2B000del-5.0000000e-001del");
    EXPECT_EQ(netdata_decode_float("1.5000000e%2B000"), 1.5f);
    EXPECT_EQ(netdata_decode_float("abc"), 0.0f);
    EXPECT_EQ(netdata_decode_float("1e999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(netdata_decode_float("-1e999"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(netdata_decode_float("1e-999"), 0.0f);
}

// Near the top of float's range a text reads as the float it rounds to; only from FLT_MAX
// plus half its last place (2^128 - 2^103, which ties away from FLT_MAX) is it infinite.
TEST(TitleCodec, FloatTextNearTheLargestFloat) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(netdata_float_text(kMax), "3.4028235e%2B038");
    EXPECT_EQ(netdata_float_text(-kMax), "-3.4028235e%2B038");
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"3.4028235e%2B038", kMax},  // the writer's own text for FLT_MAX ("3.4028235e+038")
        {"-3.4028235e%2B038", -kMax},
        {"3.4028234e%2B038", kMax},
        {"3.4028233e%2B038", std::nextafter(kMax, 0.0f)},
        {"3.402823567797336e%2B038", kMax},  // just below the rounding point
        {"-3.402823567797336e%2B038", -kMax},
        {"340282356779733661637539395458142568448", kInf},  // the rounding point itself
        {"-340282356779733661637539395458142568448", -kInf},
        {"3.4028236e%2B038", kInf},  // just above it
        {"-3.4028236e%2B038", -kInf},
    };
    for (const auto& c : cases) EXPECT_EQ(netdata_decode_float(c.text), c.value) << c.text;
}

TEST(TitleCodec, FloatTextRoundTripWithinOneUlp) {
    // Eight significant digits carry a float to within one ulp.
    uint32_t st = 99;
    for (int i = 0; i < 5000; ++i) {
        st = st * 1664525u + 1013904223u;
        uint32_t bits = st;
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) continue;
        float g = netdata_decode_float(netdata_float_text(f));
        EXPECT_LE(std::fabs(g - f), std::fabs(std::nextafter(f, 2 * f) - f)) << f;
    }
}

TEST(TitleCodec, FindSeparator) {
    EXPECT_EQ(netdata_find_separator(1, "5delxdel"), 4);
    EXPECT_EQ(netdata_find_separator(2, "5delxdel"), 8);
    EXPECT_EQ(netdata_find_separator(3, "5delxdel"), -1);
    EXPECT_EQ(netdata_find_separator(0, "5delxdel"), 0);
    EXPECT_EQ(netdata_find_separator(-3, ""), 0);
    EXPECT_EQ(netdata_nth_separator_end(2, "deldel"), 6);
    EXPECT_EQ(netdata_find_separator(2, "dedelel"), -1);  // searches do not overlap
}

TEST(TitleCodec, SplitTable) {
    struct Case {
        const char* text;
        const char* sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a&b", "&", {"a", "b"}},       {"a&b&", "&", {"a", "b"}},  {"a&&b", "&", {"a", "", "b"}},
        {"&a", "&", {"", "a"}},         {"", "&", {""}},            {"key=", "=", {"key"}},
        {"a=b=", "=", {"a", "b"}},      {"a=b=c", "=", {"a", "b", "c"}},
        {"1del2deldel", "del", {"1", "2", ""}}, {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        auto arr = split_to_shared_array(c.text, c.sep);
        ASSERT_EQ(arr.size(), int32_t(c.pieces.size())) << c.text;
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(arr[int32_t(i)], c.pieces[i]);
    }
}

TEST(TitleCodec, SharedArrayGrowsAndShares) {
    morvu_shared_array<std::string> a;
    EXPECT_EQ(a.capacity(), 8);
    for (int i = 0; i < 9; ++i) a.push_back(std::to_string(i));
    EXPECT_EQ(a.capacity(), 16);
    for (int i = 9; i < 17; ++i) a.push_back(std::to_string(i));
    EXPECT_EQ(a.capacity(), 32);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(a[i], std::to_string(i));
    EXPECT_EQ(a.reserve(4), 17);  // never below the count
    EXPECT_EQ(a.capacity(), 32);
    {
        morvu_shared_array<std::string> b = a;  // shares storage
        b.push_back("x");
        EXPECT_EQ(a.size(), 18);
    }
    EXPECT_EQ(a[17], "x");
    EXPECT_THROW(a[18], std::out_of_range);
    morvu_shared_array<std::string> z;
    z.reserve(0);
    z.push_back("y");  // a zero capacity still grows
    EXPECT_EQ(z[0], "y");
}

TEST(TitleCodec, ProtocolConstantsAndNames) {
    EXPECT_EQ(netdata_protocol_version_key(), "protocol_version");
    EXPECT_EQ(netdata_protocol_version_text(), "cf205b82");
    EXPECT_EQ(netdata_block_separator, "del");
    EXPECT_EQ(netdata_command_name(0), "advertiseinfo_request");
    EXPECT_EQ(netdata_command_name(57), "unlock_response");
    EXPECT_EQ(netdata_command_name(58), "");
    EXPECT_EQ(netdata_command_index("purchace_request"), 46);
    EXPECT_EQ(netdata_command_index("nope"), -1);
    for (int i = 0; i < netdata_command_name_count; ++i)
        EXPECT_EQ(netdata_command_index(netdata_command_name(i)), i);
}

TEST(TitleCodec, CommandCommonText) {
    CommandCommon c;
    c.request_id = 5;
    EXPECT_EQ(c.build_text(), "5delxdel");
    c.request_id = 7;
    c.time_stamp = "2011-05-20 13:45:10.0";
    EXPECT_EQ(c.class2String(), "7del2011-05-20%2013%3A45%3A10.0del");
    std::ostringstream os;
    c.dump(os);
    EXPECT_EQ(os.str(), "request_id=7&time_stamp=\"2011-05-20 13:45:10.0\"&");

    CommandCommon r;
    EXPECT_EQ(r.String2Class("7del2011-05-20%2013%3A45%3A10.0del"), 0);
    EXPECT_EQ(r.request_id, 7);
    EXPECT_EQ(r.time_stamp, "2011-05-20 13:45:10.0");

    CommandCommon half;
    EXPECT_EQ(half.parse_text("7del"), -1);
    EXPECT_EQ(half.request_id, 7);  // read before the failure
    CommandCommon ctor("7del");
    EXPECT_EQ(ctor.request_id, 0);
    EXPECT_EQ(ctor.time_stamp, "");
    CommandCommon ok("9delabcdel");
    EXPECT_EQ(ok.request_id, 9);
    EXPECT_EQ(ok.time_stamp, "abc");
}

TEST(TitleCodec, MaskSecret) {
    EXPECT_EQ(netdata_mask_secret("1234"), "****");
    EXPECT_EQ(netdata_mask_secret("01234567890123456789"), "****6789");
    EXPECT_EQ(netdata_mask_secret(""), "****");
}

}  // namespace
