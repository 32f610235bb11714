// Title-server text helpers, Base64 decoding and the URL helpers, by table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <ctime>
#include <string>

#include "base/base64.h"
#include "netservice/nftrace.h"
#include "netservice/nupath.h"
#include "netservice/nutext.h"
#include "netservice/urlutil.h"

// The maximum counts characters, sign included, and the rest is ignored: "12345" with 2 gives 12.
// An empty text or a lone minus is accepted as 0. 4294967297 is 2^32 + 1, so 32 bits keep only the
// 1.
TEST(NetTextTest, DecimalParser) {
    struct Case {
        const char* text;
        int max;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", 4, true, 12},     {"-3", 4, true, -3},   {"", 4, true, 0},         {"-", 4, true, 0},
        {"1x", 4, false, 77},    {"12345", 2, true, 12}, {"4294967297", 10, true, 1},  // wraps silently
    };
    for (const Case& c : cases) {
        // A refused text must leave the output alone, so the "1x" row expects this 77 back.
        int32_t v = 77;
        EXPECT_EQ(parse_decimal_n(c.text, c.max, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(NetTextTest, Base64DecodeSkipsNoiseAndStopsAtCapacity) {
    const char text[] = "AAEC\nAwQF";  // bytes 0..5 with a line feed inside
    uint8_t out[8] = {};
    size_t n = sizeof out;
    ASSERT_TRUE(base64_decode(out, &n, text, std::strlen(text)));
    ASSERT_EQ(n, 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], i);
    // On input n is the room in the output, on return the bytes written. Six bytes do not fit in
    // four, so the call reports failure but still delivers the first four.
    n = 4;
    EXPECT_FALSE(base64_decode(out, &n, text, std::strlen(text)));
    EXPECT_EQ(n, 4u);

    struct Case {
        uint32_t cap;
        uint32_t got;
    } caps[] = {{4, 4}, {6, 6}, {100, 6}, {2, 2}, {3, 3}, {5, 5}};
    for (const Case& c : caps) {
        uint8_t buf[16];
        // The filler differs from the decoded bytes 0 to 5, so the byte just after the reported
        // count shows whether the decoder wrote too far. The cap may fall inside a three-byte
        // group, as with 2, 4 and 5.
        std::memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(base64_decode_capped(buf, "AAECAwQF", 8, c.cap), c.got) << c.cap;
        EXPECT_EQ(buf[c.got], 0xEE) << "wrote past the cap " << c.cap;
    }
    uint8_t b[4];
    // Three characters never complete a group of four, so nothing is decoded, although "AAE"
    // without padding could hold two bytes.
    EXPECT_EQ(base64_decode_capped(b, "AAE", 3, 4), 0u);
}

// The scale is 16 steps per unit and fractions are cut toward zero: -0.99 * 16 = -15.84 becomes
// -15. 5000 * 16 = 80000 is held at 32768, one more than a signed 16-bit value can store.
TEST(NetTextTest, FixedPoint) {
    EXPECT_EQ(fixed16_from_float(1.5f), 24);
    EXPECT_EQ(fixed16_from_float(-0.99f), -15);
    EXPECT_EQ(fixed16_from_float(5000.0f), 32768);
    EXPECT_EQ(fixed16_from_float(-5000.0f), -32768);
}

TEST(NetTextTest, TimeTexts) {
    int64_t t = 0;
    ASSERT_TRUE(time_text_to_utc("2015-07-01 12:34:56.0", &t));
    EXPECT_EQ(t, int64_t(1435721696));  // 03:34:56 UTC that day
    // This text has the right length of 21 characters, but its one-digit month shifts the fields,
    // so the check has to look at positions and not just at the length.
    EXPECT_FALSE(time_text_to_utc("2015-7-01 12:34:56.00", &t));
    EXPECT_FALSE(time_text_to_utc("2015-07-01 12:34", &t));
    ASSERT_TRUE(time_text_to_utc("1970-01-01 08:00:00.0", &t));
    // Texts are in Japan time, nine hours ahead of UTC, so 08:00 on the first day of 1970 is one
    // hour before the epoch. A negative result is valid, and failure shows only in the return
    // value.
    EXPECT_EQ(t, -3600);
    // Far beyond 2038: 64-bit seconds all the way.
    ASSERT_TRUE(time_text_to_utc("2100-03-01 09:00:00.0", &t));
    EXPECT_EQ(t, int64_t(4107542400));
    EXPECT_EQ(utc_to_time_text(4107542400), "2100-03-01 09:00:00.0");

    struct tm tm{};
    tm.tm_year = 70;
    tm.tm_mday = 1;
    tm.tm_hour = 8;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    char out[22];
    tm_to_time_text(&tm, out);
    // 08:59:59 Japan time is one second before the UTC epoch, and this direction writes the 1900
    // text for it. One second later the value is 0 and is written normally. The buffer holds 21
    // characters and the terminator.
    EXPECT_STREQ(out, "1900-01-01 00:00:00.0");
    tm.tm_hour = 9;
    tm.tm_min = tm.tm_sec = 0;
    tm_to_time_text(&tm, out);
    EXPECT_STREQ(out, "1970-01-01 09:00:00.0");

    uint8_t mh[2];
    ASSERT_TRUE(time_text_to_month_hour("2015-07-02 03:05:00.0", mh));
    EXPECT_EQ(mh[0], 27);
    EXPECT_EQ(mh[1], 5);
    ASSERT_TRUE(time_text_to_month_hour("2015-07-11 23:00:00.0", mh));
    EXPECT_EQ(mh[0], 7);

    uint16_t pair = 0;
    ASSERT_TRUE(pair_text_to_u16("12:34", &pair));
    // The first number goes in the high byte: 12 * 256 + 34 = 3106. Both numbers need two digits,
    // so "1:34" is refused.
    EXPECT_EQ(pair, 3106);
    EXPECT_FALSE(pair_text_to_u16("1:34", &pair));
    ASSERT_TRUE(date_text_to_utc("2015-07-01", &t));
    // A date alone means midnight in Japan, which is 15:00 UTC on the day before.
    EXPECT_EQ(t, int64_t(1435676400));
}

TEST(NetTextTest, CsvFields) {
    const char text[] = "12,-3,,x";
    csvStreamReader* r = csv_reader_create(text, sizeof text - 1);
    int32_t v = 0;
    EXPECT_TRUE(r->read_number(&v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(r->read_number(&v));
    EXPECT_EQ(v, -3);
    // An empty field between two commas reads as 0 and succeeds, so a caller can't tell it from a
    // written 0. The "x" fails, and so does the read after it.
    EXPECT_TRUE(r->read_number(&v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(r->read_number(&v));
    EXPECT_FALSE(r->read_number(&v));
    // The create function hands over a heap object that the caller must delete; the readers below
    // live on the stack.
    delete r;

    const char esc[] = "a\\,b,c";
    csvStreamReader e(esc, sizeof esc - 1);
    char buf[16];
    ASSERT_TRUE(e.read_field(buf, int(sizeof buf)));
    EXPECT_STREQ(buf, "a,b");
    ASSERT_TRUE(e.read_field(buf, int(sizeof buf)));
    EXPECT_STREQ(buf, "c");

    const char longf[] = "abcde,";
    csvStreamReader l(longf, sizeof longf - 1);
    // Room for 4 means three characters and the terminator. The rest of the field is not dropped:
    // the next read returns "de". The comma at the end opens no further empty field, so the third
    // read fails.
    ASSERT_TRUE(l.read_field(buf, 4));
    EXPECT_STREQ(buf, "abc");
    ASSERT_TRUE(l.read_field(buf, 4));
    EXPECT_STREQ(buf, "de");
    EXPECT_FALSE(l.read_field(buf, 4));
}

// The result is the port as a number, or -1 without one. 99999 is limited to 65535 in the result
// while the port text keeps its digits. A colon after the first slash belongs to the path.
TEST(UrlTest, Split) {
    struct Case {
        const char* url;
        const char *scheme, *host, *port, *path, *query;
        int result;
    } cases[] = {
        {"http://h.example:8080/a/b?x=1", "http://", "h.example", "8080", "/a/b", "?x=1", 8080},
        {"h.example:81", "", "h.example", "81", "", "", 81},
        {"http://h:99999/", "http://", "h", "99999", "/", "", 65535},
        {"http://h/p:q", "http://", "h", "", "/p:q", "", -1},
        {"http://h", "http://", "h", "", "", "", -1},
    };
    for (const Case& c : cases) {
        std::string s, h, p, pa, q;
        EXPECT_EQ(url_split(&s, &h, c.url, &p, &pa, &q), c.result) << c.url;
        EXPECT_EQ(s, c.scheme) << c.url;
        EXPECT_EQ(h, c.host) << c.url;
        EXPECT_EQ(p, c.port) << c.url;
        EXPECT_EQ(pa, c.path) << c.url;
        EXPECT_EQ(q, c.query) << c.url;
    }
}

TEST(UrlTest, RebuildAndParameters) {
    std::string r;
    EXPECT_STREQ(url_set_port(81, &r, "http://h:80/p?q=1"), "http://h:81/p?q=1");
    // A port out of range removes the port from the address instead of failing.
    EXPECT_STREQ(url_set_port(70000, &r, "http://h:80/p"), "http://h/p");
    EXPECT_EQ(url_strip_port(&r, "http://h:80/p?q"), 80);
    EXPECT_EQ(r, "http://h/p?q");
    EXPECT_STREQ(url_add_param("5", "ping", &r, "http://h:1/p"), "http://h:1/p?ping=5");
    // Adding a name already present appends a second entry and leaves the first. The lookup below
    // returns the first one, 5, and it compares whole names, so "pin" does not find "ping".
    EXPECT_STREQ(url_add_param("6", "ping", &r, "http://h/p?ping=5"), "http://h/p?ping=5&ping=6");
    std::string v;
    ASSERT_TRUE(url_get_param("ping", &v, r));
    EXPECT_EQ(v, "5");
    EXPECT_FALSE(url_get_param("pin", &v, "http://h/?ping=5"));
    std::string q;
    ASSERT_TRUE(url_strip_query(&q, &r, "http://h:2/p?a=1"));
    EXPECT_EQ(r, "http://h:2/p");
    EXPECT_EQ(q, "?a=1");
    char out6[6];
    ASSERT_TRUE(url_get_ping_c(out6, "http://h/?ping=1234567"));
    // The C variant cuts to its buffer: six bytes hold five digits and the terminator.
    EXPECT_STREQ(out6, "12345");
    EXPECT_EQ(url_set_port_c(nullptr, "x", 1), nullptr);
    char out128[128];
    EXPECT_STREQ(url_add_ping_c("9", out128, "http://h"), "http://h?ping=9");
}

TEST(PathTest, PathTexts) {
    EXPECT_EQ(path_root_length("C:/x"), 2);
    // The root of a network path ends after the server name, and "//srv" is 5 characters. A single
    // leading slash does not count as a root and gives -1, like a relative path.
    EXPECT_EQ(path_root_length("//srv/share/x"), 5);
    EXPECT_EQ(path_root_length("x/y"), -1);
    EXPECT_EQ(path_root_length("/x"), -1);
    std::string out;
    ASSERT_TRUE(path_make_absolute(&out, "C:/x/../y"));
    EXPECT_EQ(out, "C:/y");
    ASSERT_TRUE(path_make_absolute(&out, "C:\\a\\.\\b\\..\\c"));
    EXPECT_EQ(out, "C:/a/c");
    ASSERT_TRUE(path_split_first("dir\\file", &out));
    EXPECT_EQ(out, "dir");
    EXPECT_FALSE(path_split_first("file", &out));
    EXPECT_EQ(path_parent("a/b/c"), "a/b");
    EXPECT_EQ(path_parent("/a"), "");
    EXPECT_EQ(path_parent("a"), "");
    // Matching ignores case. A question mark stands for exactly one character, so "a?c" needs
    // three and refuses "ac".
    EXPECT_TRUE(path_wildcard_match("*.LOG", "err.log"));
    EXPECT_TRUE(path_wildcard_match("a?c*", "abcdef"));
    EXPECT_FALSE(path_wildcard_match("a?c", "ac"));
    // The backslash is escaped too, so a literal one can't be mistaken for the start of an escape.
    EXPECT_EQ(nutext_printable("ab\ncd\\"), "ab\\x0Acd\\x5C");
}

TEST(PathTest, FolderWalkCreateCopyRemove) {
    const std::string root = ::testing::TempDir() + "nupath_walk";
    // A run that stopped early may have left the folder behind, and its files would show up in the
    // walk.
    dir_remove_tree(root);
    ASSERT_TRUE(dir_create_tree(root + "/s/t"));
    {
        FILE* f = std::fopen((root + "/f1").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("one", f);
        std::fclose(f);
    }
    // The destination comes first, the source second. The copy creates missing parents, as
    // "new/deep" in the next call shows.
    ASSERT_TRUE(file_copy_make_dirs(root + "/s/f2", root + "/f1"));
    ASSERT_TRUE(file_copy_make_dirs(root + "/new/deep/f3", root + "/f1"));
    std::vector<std::string> all;
    dir_walk_pattern(&all, root, "");
    // The order of directory entries is not fixed, so the list is sorted before comparing. Paths
    // are relative to the root, and the empty folder "s/t" is not listed.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"f1", "new/deep/f3", "s/f2"}));
    std::vector<std::string> some;
    dir_walk_pattern(&some, root, "s/*");
    EXPECT_EQ(some, std::vector<std::string>{"s/f2"});
    dir_remove_tree(root);
    std::vector<std::string> dirs, files;
    dir_list_entries(&dirs, root, &files);
    EXPECT_TRUE(dirs.empty() && files.empty());
}

TEST(NetFormTraceTest, SetUp) {
    auto rec = std::make_unique<NetFormTraceRecord>();
    net_form_trace_init(-1, rec.get());
    EXPECT_EQ(rec->timer.m_enable, 0);
    // Seconds become microseconds in an unsigned field, so -1 wraps to 2^32 - 1000000. The enable
    // flag, not this value, tells that the timer is off.
    EXPECT_EQ(rec->timer.m_time, uint32_t(-1000000));
    EXPECT_FALSE(net_form_trace_admits(*rec, 9, false, true));   // ping
    EXPECT_FALSE(net_form_trace_admits(*rec, 86, true, false));  // shot
    EXPECT_FALSE(net_form_trace_admits(*rec, 134, true, true));
    // Number 10 passes with the same two switches that 86 was refused with, so the number itself
    // decides here.
    EXPECT_TRUE(net_form_trace_admits(*rec, 10, true, false));
    rec->flags[10] = 6;  // server side receipt only
    EXPECT_TRUE(net_form_trace_admits(*rec, 10, true, false));
    EXPECT_EQ(rec->reserved_c[0], 0xFF);
    net_form_trace_init(5, rec.get());
    EXPECT_EQ(rec->timer.m_enable, 1);
    EXPECT_EQ(rec->timer.m_time, 5000000u);
}

// Entries 6 and 63 are refused without touching the text. Accepted ones are appended as
// name=value; in call order, so 22 leads and 16 follows.
TEST(NetTextTest, BookkeepingText) {
    std::string text;
    EXPECT_FALSE(bookkeep_text_append(text, 6));
    EXPECT_FALSE(bookkeep_text_append(text, 63));
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(bookkeep_text_append(text, 22));
    ASSERT_TRUE(bookkeep_text_append(text, 16));
    EXPECT_EQ(text.rfind("NumberOfStartGuest=", 0), 0u) << text;
    EXPECT_NE(text.find(";AveragePlayTime="), std::string::npos) << text;
    EXPECT_EQ(text.back(), ';');
}
