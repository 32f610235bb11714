// Text encodings: the conversion rules on their edge cases, and the whole JIS X 0208
// set converted both ways and checked against the C library's own iconv tables.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"

namespace {

// Each decoded character takes at least one byte and yields one unit, so size + 2 leaves room for
// the terminator. The 0xBEEF filler keeps unwritten units from passing for zeros. A negative
// result becomes an empty vector, so a caller that must tell failure from empty text passes
// result.
std::vector<uint16_t> to_wide(const std::string& utf8, int* result = nullptr) {
    std::vector<uint16_t> w(utf8.size() + 2, 0xBEEF);
    const int n = mb_to_wide(utf8.c_str(), w.data(), int(w.size()), ENC_UTF8, ENC_UCS2);
    if (result) *result = n;
    w.resize(n < 0 ? 0 : size_t(n));
    return w;
}

std::string to_mb(std::vector<uint16_t> w, int dst, int* result = nullptr) {
    // The vector is taken by value so that the terminator wide_to_mb stops at can be added without
    // touching the caller's text.
    w.push_back(0);
    std::string out(w.size() * 4 + 1, '\x7F');
    const int n = wide_to_mb(int(out.size()), out.data(), w.data(), ENC_UCS2, dst);
    if (result) *result = n;
    // The count from wide_to_mb includes the terminator when that fits, so the length comes from
    // the first zero byte instead. Empty text and an error both come back as an empty string.
    return n > 0 ? std::string(out.c_str()) : std::string();
}

std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    // Iterating as unsigned char matters: a signed 0x82 would widen to a negative int and print as
    // FFFFFF82, which does not fit the four bytes of b.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// Host iconv as an independent oracle.
std::string host_iconv(const char* from, const char* to, const std::string& in, bool* ok) {
    // iconv_open takes the target encoding first, the reverse of this helper's parameter order.
    iconv_t cd = iconv_open(to, from);
    *ok = false;
    if (cd == iconv_t(-1)) return {};
    // iconv wants a non-const input pointer and advances it, hence the copy of the input.
    std::string src = in, out(in.size() * 4 + 8, '\0');
    char* ip = src.data();
    char* op = out.data();
    size_t il = src.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Input left over counts as failure as well, so ok means that the whole string was converted.
    if (r == size_t(-1) || il != 0) return {};
    *ok = true;
    // iconv lowers ol by what it writes. Two bytes in give a 16-byte buffer; if three bytes are
    // written, ol is 13 and the string is cut to 3.
    out.resize(out.size() - ol);
    return out;
}

}  // namespace

TEST(TextEncodings, PartEdgeCases) {
    uint32_t code = 0;
    EXPECT_EQ(enc_decode_char(&code, "\xE3\x81\x82", ENC_UTF8, ENC_UTF8), 3);
    // Multi-byte codes are packed in memory order, first byte lowest: E3 81 82 becomes 0x8281E3.
    // Shift-JIS and JIS codes in these tests have the lead byte on top instead.
    EXPECT_EQ(code, 0x8281E3u);
    EXPECT_EQ(enc_map_code(0x8281E3u, ENC_UTF8, ENC_UCS2), 0x3042u);
    EXPECT_EQ(to_mb({0x3042}, ENC_SJIS), "\x82\xA0");
    EXPECT_EQ(to_mb({0xFF71}, ENC_SJIS), "\xB1");
    EXPECT_EQ(to_mb({0x005C}, ENC_SJIS), "\x5C");
    EXPECT_EQ(to_mb({0x2460}, ENC_SJIS), " ");
    // A lead without its continuation reads as a space and takes both bytes.
    EXPECT_EQ(enc_decode_char(&code, "\xC3\x28x", ENC_UCS2, ENC_UTF8), 2);
    EXPECT_EQ(code, 0x20u);
    EXPECT_TRUE(enc_is_single_byte(0xFF));
    EXPECT_FALSE(enc_is_single_byte(0x100));
    // UTF-8 to UCS-2 keeps every ASCII byte as itself (the text printer copies them so).
    for (int c = 1; c < 0x80; ++c) {
        const char one[2] = {char(c), 0};
        EXPECT_EQ(enc_decode_char(&code, one, ENC_UCS2, ENC_UTF8), 1) << c;
        EXPECT_EQ(code, uint32_t(c)) << c;
    }
}

// A character with no Shift-JIS form becomes a space; the rest of the text stays.
TEST(TextEncodings, UnmappedCharacterDoesNotCutText) {
    // Two characters without a Shift-JIS form stand between ones that have it, so both a cut and a
    // dropped character would show in the result.
    const std::vector<uint16_t> name = {0x0041, 0xFF5E, 0x3042, 0x2460, 0x0042};
    EXPECT_EQ(enc_map_code(0xFF5E, ENC_UCS2, ENC_JIS), 0x20u);
    EXPECT_EQ(to_mb(name, ENC_SJIS), "A \x82\xA0 B");
    char out[256];
    ASSERT_TRUE(utf8_to_sjis_256(out, "x\xEF\xBD\x9Ey"));  // x U+FF5E y
    EXPECT_STREQ(out, "x y");
    // A UTF-8 form that decodes to U+0000 (overlong) is not a terminator either.
    EXPECT_EQ(to_wide("a\xC0\x80" "b"), (std::vector<uint16_t>{'a', ' ', 'b'}));
}

// Latin-1 code points must not reach Shift-JIS as single bytes (katakana or lead bytes).
TEST(TextEncodings, Latin1ToShiftJis) {
    const struct {
        uint16_t cp;
        const char* sjis;
    } cases[] = {
        {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"}, {0x00A7, "\x81\x98"},
        {0x00B0, "\x81\x8B"}, {0x00D7, "\x81\x7E"}, {0x00F7, "\x81\x80"}, {0x00C0, " "},
        {0x00E9, " "},        {0x0080, " "},        {0x007E, "~"},
    };
    // The trailing 'z' shows that the next character survives. Had 0xE9 gone out as a raw byte, it
    // would be a Shift-JIS lead and swallow the 'z'.
    for (const auto& c : cases) EXPECT_EQ(hex(to_mb({c.cp, 'z'}, ENC_SJIS)), hex(std::string(c.sjis) + "z")) << c.cp;
}

TEST(TextEncodings, ReadersStopAtTerminator) {
    // Exact-size buffers: reading past the terminator would trip AddressSanitizer.
    const std::vector<std::vector<char>> texts = {{'\xE3', '\x81', 0}, {'\xE3', 0}, {'\xC3', 0},
                                                  {'\xA4', 0},         {'\x8F', '\xA1', 0}};
    // Every text goes through both readers, though some are plain errors in one of them: A4 is a
    // stray continuation in UTF-8 but a lead in EUC-JP. A negative result is therefore accepted,
    // and only successful reads must give spaces and a terminator.
    for (const auto& t : texts) {
        std::vector<uint16_t> w(8, 0xBEEF);
        for (int src : {int(ENC_UTF8), int(ENC_EUCJP)}) {
            const int n = mb_to_wide(t.data(), w.data(), 8, src, ENC_UCS2);
            if (n >= 0) {
                EXPECT_EQ(w[size_t(n)], 0);
                for (int i = 0; i < n; ++i) EXPECT_EQ(w[size_t(i)], 0x20);
            }
        }
    }
    std::vector<uint16_t> w(4);
    EXPECT_EQ(mb_to_wide("\xE3\x81", w.data(), 4, ENC_UTF8, ENC_UCS2), 1);
    EXPECT_EQ(w[0], 0x20);
}

TEST(TextEncodings, ReaderAndWriterErrors) {
    uint32_t code;
    char out[8];
    uint16_t w[4];
    EXPECT_EQ(mb_to_wide("\xF0\x9F\x98\x80", w, 4, ENC_UTF8, ENC_UCS2), -1);  // 4-byte UTF-8
    EXPECT_EQ(mb_to_wide("a\x80", w, 4, ENC_UTF8, ENC_UCS2), -1);             // stray continuation
    EXPECT_EQ(mb_to_wide("\x85", w, 4, ENC_EUCJP, ENC_UCS2), -1);             // bad EUC lead
    EXPECT_EQ(enc_decode_char(&code, "a", ENC_UCS2, ENC_SJIS), -1);            // no Shift-JIS reader
    EXPECT_EQ(enc_encode_char('a', ENC_UCS2, out, ENC_UCS2), -1);              // no UCS-2 writer
    EXPECT_EQ(enc_encode_char(0x10000, ENC_UTF8_CP, out, ENC_UTF8_CP), -1);
    // Packed low byte first, 0x41C3 is the lead C3 followed by 41, which is no continuation byte.
    EXPECT_EQ(enc_encode_char(0x41C3, ENC_UTF8, out, ENC_UTF8), -1);           // bad continuation
    EXPECT_EQ(enc_encode_char(0x4141, ENC_UTF8, out, ENC_UTF8), -1);           // bytes after a 1-byte lead
    EXPECT_EQ(enc_encode_char(0x9F98F0, ENC_UTF8, out, ENC_UTF8), -1);         // 4-byte lead, 3 bytes
    // The writer accepts a complete four-byte sequence, here F0 9F 98 80, although mb_to_wide
    // refuses the same bytes when the target is UCS-2.
    EXPECT_EQ(enc_encode_char(0x80989FF0, ENC_UTF8, out, ENC_UTF8), 4);
    EXPECT_EQ(mb_to_wide(nullptr, w, 4, ENC_UTF8, ENC_UCS2), -1);
    // Out-of-range slots mean UTF-8.
    EXPECT_EQ(mb_to_wide("\xE3\x81\x82", w, 4, 42, -3), 1);
    EXPECT_EQ(w[0], 0x81E3);  // low 16 bits of the packed bytes
}

TEST(TextEncodings, CapacityAndSizeEdges) {
    uint16_t w[8];
    std::fill(std::begin(w), std::end(w), 0xBEEF);
    // Capacity counts units, and the terminator is written only if one is left over. Five letters
    // in five units return 5 and leave w[5] untouched; with six units w[5] becomes 0.
    EXPECT_EQ(mb_to_wide("abcde", w, 5, ENC_UTF8, ENC_UCS2), 5);
    EXPECT_EQ(w[4], 'e');
    EXPECT_EQ(w[5], 0xBEEF);
    EXPECT_EQ(mb_to_wide("abcde", w, 6, ENC_UTF8, ENC_UCS2), 5);
    EXPECT_EQ(w[5], 0);
    EXPECT_EQ(mb_to_wide("abc", w, 0, ENC_UTF8, ENC_UCS2), 0);

    // Each character takes three UTF-8 bytes, and the result counts the terminator if written.
    // Size 7 holds 3 + 3 + 1; size 6 has no room for the terminator; at size 5 the second
    // character does not fit, so a terminator follows the first and the result is 4.
    const uint16_t ai[] = {0x3042, 0x3044, 0};
    const struct {
        int size;
        int result;
        const char* bytes;
        size_t len;
    } cases[] = {
        {7, 7, "\xE3\x81\x82\xE3\x81\x84\0", 7},
        {6, 6, "\xE3\x81\x82\xE3\x81\x84", 6},
        {5, 4, "\xE3\x81\x82\0", 4},
        {3, 3, "\xE3\x81\x82", 3},
        {2, 1, "\0", 1},
        {0, 0, "", 0},
    };
    for (const auto& c : cases) {
        char out[8];
        std::memset(out, 0x7F, sizeof out);
        EXPECT_EQ(wide_to_mb(c.size, out, ai, ENC_UCS2, ENC_UTF8), c.result) << c.size;
        EXPECT_EQ(std::memcmp(out, c.bytes, c.len), 0) << c.size;
        // The filler just past the expected bytes must survive, which proves nothing was written
        // beyond them. The longest case is 7 bytes, so this index stays inside out.
        EXPECT_EQ(out[c.len], '\x7F') << c.size;
    }
}

// The result is the number of characters removed, counted in characters and not bytes: the mixed
// eleven-character text returns 1. Null and texts over 256 bytes return -1.
TEST(TextEncodings, CutToTenCharacters) {
    const struct {
        const char* in;
        int result;
        const char* out;
    } cases[] = {
        {"abcdefghijkl", 2, "abcdefghij"},
        {"abcdefghij", 0, "abcdefghij"},
        {"", 0, ""},
        {"あいうえおかきくけこさし", 2, "あいうえおかきくけこ"},
        {"aいbろcはdにeほf", 1, "aいbろcはdにeほ"},
    };
    for (const auto& c : cases) {
        // The cut happens in place, so each literal is copied to a writable buffer first.
        char buf[300];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_EQ(text_cut_to_10(buf), c.result) << c.in;
        EXPECT_STREQ(buf, c.out);
    }
    EXPECT_EQ(text_cut_to_10(nullptr), -1);
    std::string long_text(257, 'x');
    EXPECT_EQ(text_cut_to_10(long_text.data()), -1);
    std::string max_text(256, 'x');
    EXPECT_EQ(text_cut_to_10(max_text.data()), 246);
    // The cut only writes a terminator into the buffer, and max_text still has size 256, so the
    // comparison goes through c_str.
    EXPECT_STREQ(max_text.c_str(), "xxxxxxxxxx");
}

TEST(TextEncodings, Utf8ToShiftJis256) {
    char out[256];
    EXPECT_FALSE(utf8_to_sjis_256(nullptr, "a"));
    EXPECT_FALSE(utf8_to_sjis_256(out, nullptr));
    ASSERT_TRUE(utf8_to_sjis_256(out, "ｱｲ漢字ABC"));
    // The literal is split because A, B and C are hex digits and would otherwise be read as part
    // of the \x9A escape.
    EXPECT_EQ(hex(out), hex("\xB1\xB2\x8A\xBF\x8E\x9A" "ABC"));
    // 200 two-byte characters: cut at a character boundary within 255 bytes.
    std::string many;
    for (int i = 0; i < 200; ++i) many += "あ";
    ASSERT_TRUE(utf8_to_sjis_256(out, many.c_str()));
    // 255 bytes hold 127 whole two-byte characters, 254 bytes; the odd byte left must not receive
    // half a character.
    EXPECT_EQ(std::strlen(out), 254u);
    // A non-empty start makes the last check meaningful: a failed conversion has to clear the
    // buffer itself.
    out[0] = 'q';
    EXPECT_FALSE(utf8_to_sjis_256(out, "\xF0\x9F\x98\x80"));
    EXPECT_STREQ(out, "");
}

TEST(TextEncodings, ShiftJisAndEucArithmetic) {
    // The rows sit on the seams of the arithmetic. Trail bytes skip 0x7F (0x215F gives 0x817E,
    // 0x2160 gives 0x8180), two JIS rows share one lead (0x2221 gives 0x819F), and leads jump from
    // 0x9F to 0xE0 over the half-width katakana. EUC codes are packed first byte lowest, so
    // katakana B1, bytes 8E B1, is 0xB18E.
    const struct {
        uint32_t jis, sjis, euc;
    } cases[] = {
        {0x2121, 0x8140, 0xA1A1}, {0x215F, 0x817E, 0xDFA1}, {0x2160, 0x8180, 0xE0A1}, {0x217E, 0x819E, 0xFEA1},
        {0x2221, 0x819F, 0xA1A2}, {0x227E, 0x81FC, 0xFEA2}, {0x5E21, 0x9F9F, 0xA1DE}, {0x5F21, 0xE040, 0xA1DF},
        {0x7426, 0xEAA4, 0xA6F4}, {0x7E7E, 0xEFFC, 0xFEFE}, {0x00B1, 0x00B1, 0xB18E}, {0x0041, 0x0041, 0x0041},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jis_to_sjis(c.jis), c.sjis) << std::hex << c.jis;
        EXPECT_EQ(sjis_to_jis(c.sjis), c.jis) << std::hex << c.sjis;
        EXPECT_EQ(enc_map_code(c.jis, ENC_JIS, ENC_EUCJP), c.euc) << std::hex << c.jis;
        EXPECT_EQ(enc_map_code(c.euc, ENC_EUCJP, ENC_JIS), c.jis) << std::hex << c.euc;
    }
    // In turn: row and cell too low, cell too high, row too high, more than 16 bits, and a single
    // byte that is neither ASCII nor katakana.
    for (uint32_t bad : {0x2020u, 0x217Fu, 0x7F21u, 0x10000u, 0x90u})
        EXPECT_EQ(jis_to_sjis(bad), 0x20u) << std::hex << bad;
    // In turn: trail too low, the 0x7F gap, trail past 0xFC, a lead below 0xE0 in the katakana
    // range, a lead past 0xEF, and a lead byte alone.
    for (uint32_t bad : {0x813Fu, 0x817Fu, 0x81FDu, 0xA040u, 0xF040u, 0x85u})
        EXPECT_EQ(sjis_to_jis(bad), 0x20u) << std::hex << bad;
}

// Every character of the set, read from EUC-JP, written as UTF-8 and Shift-JIS and
// read back, against the host's iconv (which reads 0x2140 as U+FF3C where this set
// uses U+005C).
TEST(TextEncodings, WholeJisX0208SetRoundTrips) {
    bool ok = false;
    // Probe the host first; without its EUC-JP table every code would look as if it were outside
    // the set.
    host_iconv("EUC-JP", "UTF-8", "\xA4\xA2", &ok);
    ASSERT_TRUE(ok) << "host iconv lacks EUC-JP";
    int count = 0;
    for (uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const uint32_t jis = row << 8 | cell;
            // EUC-JP is the JIS code with the top bit of both bytes set: 0x2422 becomes A4 A2.
            const std::string euc = {char(row | 0x80), char(cell | 0x80)};
            bool in_set = false;
            std::string utf8 = host_iconv("EUC-JP", "UTF-8", euc, &in_set);
            const uint32_t ucs = enc_map_code(jis, ENC_JIS, ENC_UCS2);
            // The set compared here ends at row 0x74, so higher rows must map to a space even if
            // the host converts them.
            if (row > 0x74) in_set = false;
            if (!in_set) {
                EXPECT_EQ(ucs, 0x20u) << std::hex << jis;
                continue;
            }
            ++count;
            if (jis == 0x2140) utf8 = "\\";
            std::vector<uint16_t> w(3);
            ASSERT_EQ(mb_to_wide(euc.c_str(), w.data(), 3, ENC_EUCJP, ENC_UCS2), 1) << std::hex << jis;
            ASSERT_EQ(w[0], ucs) << std::hex << jis;
            ASSERT_EQ(to_wide(utf8), std::vector<uint16_t>{uint16_t(ucs)}) << std::hex << jis;
            ASSERT_EQ(to_mb({uint16_t(ucs)}, ENC_UTF8), utf8) << std::hex << jis;
            // Code points below 0x100 stay themselves on the way to JIS codes.
            ASSERT_EQ(enc_map_code(ucs, ENC_UCS2, ENC_JIS), ucs < 0x100 ? ucs : jis) << std::hex << jis;

            const std::string sjis = to_mb({uint16_t(ucs)}, ENC_SJIS);
            bool sjis_ok = false;
            const std::string host_sjis = host_iconv("UTF-8", "SJIS", utf8, &sjis_ok);
            ASSERT_TRUE(sjis_ok) << std::hex << jis;
            ASSERT_EQ(hex(sjis), hex(host_sjis)) << std::hex << jis;
            // Rebuild the code with the lead byte on top, as enc_map_code expects for Shift-JIS.
            // The uint8_t casts stop sign extension. The one-byte branch serves 0x2140, which
            // comes out as 0x5C.
            uint32_t sjis_code = sjis.size() == 2 ? uint32_t(uint8_t(sjis[0])) << 8 | uint8_t(sjis[1]) : uint8_t(sjis[0]);
            ASSERT_EQ(enc_map_code(sjis_code, ENC_SJIS, ENC_UCS2), ucs) << std::hex << jis;
            ASSERT_EQ(enc_map_code(sjis_code, ENC_SJIS, ENC_UTF8), enc_map_code(ucs, ENC_UCS2, ENC_UTF8));
        }
    }
    // Codes outside the set leave the loop early, so the total guards against a host table that
    // skips too many: of 94 x 94 = 8836 codes, 1957 are passed over.
    EXPECT_EQ(count, 6879);
}

TEST(TextEncodings, HalfWidthKatakanaAndUtf8DirectToShiftJis) {
    for (uint32_t cp = 0xFF61; cp <= 0xFF9F; ++cp) {
        // The block maps by a fixed offset: U+FF61 gives 0xA1, U+FF71 gives 0xB1 and U+FF9F gives
        // 0xDF.
        const uint32_t b = cp - 0xFF61 + 0xA1;
        EXPECT_EQ(to_mb({uint16_t(cp)}, ENC_SJIS), std::string(1, char(b)));
        EXPECT_EQ(enc_map_code(b, ENC_SJIS, ENC_UCS2), cp);
        const uint32_t packed = enc_map_code(cp, ENC_UCS2, ENC_UTF8);
        EXPECT_EQ(enc_map_code(packed, ENC_UTF8, ENC_SJIS), b);
    }
    // Fullwidth forms keep their Shift-JIS form on the direct route.
    std::vector<uint16_t> w(4);
    // With Shift-JIS as the wide target, each unit holds one whole code, so two characters give
    // two units, not four.
    ASSERT_EQ(mb_to_wide("Ａ！", w.data(), 4, ENC_UTF8, ENC_SJIS), 2);
    EXPECT_EQ(w[0], 0x8260);
    EXPECT_EQ(w[1], 0x8149);
}
