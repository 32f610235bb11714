// Utility layer: bounded formatting, strings, URL escaping, file system, clocks, regex.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "base/regex.h"
#include "base/util.h"
#include "platform/paths.h"

namespace {

TEST(UtilFormat, BoundedPrintCopyAndAppend) {
    // Eight bytes hold seven characters and the terminator. A result that is cut short returns -1,
    // yet the buffer still holds the part that fits.
    char buf[8];
    EXPECT_EQ(buf_printf(buf, sizeof buf, "%s", "0123456789"), -1);
    EXPECT_STREQ(buf, "0123456");
    EXPECT_EQ(buf_printf(buf, sizeof buf, "%d", 42), 2);
    EXPECT_STREQ(buf, "42");

    char five[5];
    // The return value is the full length of the source, 9, not the 4 characters copied. A result
    // equal to or above the buffer size therefore tells the caller that text was lost.
    EXPECT_EQ(copy_cstr_bounded(sizeof five, five, "abcdefghi"), 9u);
    EXPECT_STREQ(five, "abcd");
    EXPECT_EQ(copy_cstr_bounded(0, five, "x"), 1u);  // size 0 writes nothing
    EXPECT_STREQ(five, "abcd");
    // A null source counts as empty text, so the old content is cleared.
    EXPECT_EQ(copy_cstr_bounded(sizeof five, five, nullptr), 0u);
    EXPECT_STREQ(five, "");

    char cat[8] = "abc";
    // The length returned is what the whole text would need: 3 already there plus 10 asked for. A
    // null source returns 0, not the present length, and leaves the buffer alone.
    EXPECT_EQ(strcat_bounded(sizeof cat, cat, "0123456789"), 13u);
    EXPECT_STREQ(cat, "abc0123");
    EXPECT_EQ(strcat_bounded(sizeof cat, cat, nullptr), 0u);
    EXPECT_STREQ(cat, "abc0123");

    std::string s = "keep";
    // string_printf replaces the old content, while string_append_printf adds to it.
    EXPECT_EQ(string_printf(&s, "%d-%s", 7, "x"), 3);
    EXPECT_EQ(s, "7-x");
    string_append_printf(&s, "%s", std::string(2000, 'y').c_str());
    EXPECT_EQ(s.size(), 3u + 1023u);  // the work buffer keeps 1023 characters
    EXPECT_EQ(string_printf(nullptr, "x"), 0);
}

TEST(UtilStrings, TrimAndSplit) {
    std::string t = " \t\r\nab c\f ";
    string_trim(t);
    EXPECT_EQ(t, "ab c");
    t = " \n\t";
    string_trim(t);
    EXPECT_EQ(t, "");

    std::vector<std::string> v;
    // Pieces are trimmed and an empty piece in the middle is kept, but the blank piece after the
    // last comma is dropped.
    string_split(" a , b ,, c , ", v, ",");
    EXPECT_EQ(v, (std::vector<std::string>{"a", "b", "", "c"}));
    v.clear();
    string_split("", v, ",");
    EXPECT_TRUE(v.empty());
    v.clear();
    // The separator counts as a whole string, so "::" is one separator and not two single colons.
    string_split("x::y::", v, "::");
    EXPECT_EQ(v, (std::vector<std::string>{"x", "y"}));

    // string_split_any drops what the list held before, treats each character of its last argument
    // as a separator, and joins runs of them so that no empty pieces appear.
    v = {"stale"};
    string_split_any(v, "a  b\tc", " \t");
    EXPECT_EQ(v, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(UtilStrings, StringToUlongKeeps32BitSemantics) {
    // Values above 32 bits stop at 0xFFFFFFFF even where unsigned long has 64 bits, and negative
    // numbers wrap modulo 2^32, so -2 becomes 0xFFFFFFFE. Reading stops at the first character
    // that is no digit, and text without digits gives 0.
    struct Case {
        const char* text;
        int base;
        uint32_t want;
    } cases[] = {
        {"123", 10, 123},          {"0x1F", 16, 31},         {"  42z", 10, 42},
        {"4294967295", 10, 0xFFFFFFFFu}, {"4294967296", 10, 0xFFFFFFFFu}, {"-1", 10, 0xFFFFFFFFu},
        {"-2", 10, 0xFFFFFFFEu},   {"junk", 10, 0},          {"99999999999999999999999", 10, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(string_to_ulong(c.text, c.base), c.want) << c.text;
    EXPECT_EQ(string_to_ulong(nullptr, 10), 0u);
}

TEST(UtilStrings, UrlEscaping) {
    std::string out;
    // A plus becomes a space and %41 becomes A. An escape with bad digits is dropped together with
    // its two characters.
    url_decode("a+b%41%zz", out);
    EXPECT_EQ(out, "a bA");
    url_decode("ab%4", out);  // fewer than two characters after the escape
    EXPECT_EQ(out, "ab");
    url_decode("%e3%81%82", out);
    EXPECT_EQ(out, "\xe3\x81\x82");
    // The encoder writes a space as %20 and not as a plus. It escapes the slash but leaves the
    // tilde as it is.
    url_encode("a b/~", out);
    EXPECT_EQ(out, "a%20b%2F~");
    std::string letters;
    // In ASCII a capital letter is 32 below its small one, so this collects all 52 letters, none
    // of which may be escaped.
    for (char c = 'a'; c <= 'z'; ++c) letters += c, letters += char(c - 32);
    url_encode(letters, out);
    EXPECT_EQ(out, letters);
    // The length is given because the text holds a zero byte, which would otherwise end it. The
    // byte 0xFF must come out as two digits, without sign extension.
    url_encode(std::string("\xff\x00", 2), out);
    EXPECT_EQ(out, "%FF%00");
}

TEST(UtilStrings, FixedStringAndSelfTest) {
    // The size includes the terminator, so FixedString<5> holds 4 characters. Both assigning and
    // appending cut off what does not fit.
    FixedString<5> a("abcdefghi");
    EXPECT_STREQ(a.c_str(), "abcd");
    EXPECT_EQ(a.capacity(), 4u);
    a.assign("ab").append("cdef");
    EXPECT_STREQ(a.c_str(), "abcd");
    EXPECT_TRUE(util_self_test());
}

class UtilFs : public ::testing::Test {
protected:
    // mkdtemp writes the final name into its argument, so the template has to be a local array and
    // not a literal. The old storage root is kept before the new one replaces it.
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_util_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        saved_root_ = plat_storage_root();
        plat_set_storage_root(root_);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        plat_set_storage_root(saved_root_);
    }
    // Asks the system directly with a host path, so the tests check where the mapped names really
    // end up instead of relying on the same mapping twice.
    static bool is_dir(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // next line runs. The folder must exist already.
    static void touch(const std::string& p) { std::ofstream(p) << "x"; }
    std::string root_, saved_root_;
};

TEST_F(UtilFs, MakeDirsUnderDriveAndRelative) {
    // The drive letter becomes a lower-case folder under the storage root, so Y:/ram ends up in
    // root_/y/ram. A trailing slash is accepted.
    EXPECT_EQ(fs_make_dirs("Y:/ram/dbg/"), 0);
    EXPECT_TRUE(is_dir(root_ + "/y/ram"));
    EXPECT_TRUE(is_dir(root_ + "/y/ram/dbg"));
    EXPECT_EQ(fs_make_dirs("Y:\\ram\\dbg\\x"), 0);  // already there up to x
    EXPECT_TRUE(is_dir(root_ + "/y/ram/dbg/x"));
    EXPECT_EQ(fs_make_dirs(""), 0);
    touch(root_ + "/y/file");
    EXPECT_EQ(fs_make_dirs("Y:/file/sub"), -1);  // a file in the way
    // A path that already starts at the host's root is used as it stands, without the drive
    // mapping.
    EXPECT_EQ(fs_make_dirs(root_ + "/abs/a/b"), 0);
    EXPECT_TRUE(is_dir(root_ + "/abs/a/b"));
}

TEST_F(UtilFs, RemoveTreeDeleteAndExists) {
    ASSERT_EQ(fs_make_dirs("Y:/t/a/b"), 0);
    touch(root_ + "/y/t/a/f1");
    touch(root_ + "/y/t/a/b/f2");
    // A link out of the tree is removed as a link; its target survives.
    ASSERT_EQ(fs_make_dirs("Y:/keep"), 0);
    touch(root_ + "/y/keep/precious");
    ASSERT_EQ(symlink((root_ + "/y/keep").c_str(), (root_ + "/y/t/a/link").c_str()), 0);
    EXPECT_TRUE(fs_exists("Y:/t/a/b/f2"));
    EXPECT_EQ(fs_remove_tree("Y:/t/"), 0);
    EXPECT_FALSE(fs_exists("Y:/t"));
    EXPECT_TRUE(fs_exists("Y:/keep/precious"));
    EXPECT_EQ(fs_remove_tree("Y:/t"), 0);  // missing counts as removed
    // Unlike fs_remove_tree, these two calls report an error when the path does not exist.
    EXPECT_EQ(fs_remove_dir_tree("Y:/t", 0), -1);
    EXPECT_EQ(fs_remove("Y:/t", 0), -1);

    // Paths that name a root, a whole drive, the current folder or its parent are refused, since
    // removing them would take far more than one tree. The check after the loop shows that the
    // files are still there.
    for (const char* bad : {"/", ".", "..", "", "Y:", "Y:/"}) EXPECT_EQ(fs_remove_tree(bad), -1) << bad;
    EXPECT_TRUE(fs_exists("Y:/keep/precious"));
    // A link given as the tree itself goes, not what it points at.
    ASSERT_EQ(symlink((root_ + "/y/keep").c_str(), (root_ + "/y/top").c_str()), 0);
    EXPECT_EQ(fs_remove_tree("Y:/top"), 0);
    EXPECT_TRUE(fs_exists("Y:/keep/precious"));
    EXPECT_FALSE(fs_exists("Y:/top"));

    EXPECT_EQ(fs_delete_file("Y:/keep/precious"), 0);
    EXPECT_EQ(fs_delete_file("Y:/keep/precious"), 0);  // already gone
    EXPECT_EQ(fs_delete_file("Y:/keep"), -1);          // a directory is not a file
    EXPECT_TRUE(fs_is_dot_name(".") && fs_is_dot_name("..") && !fs_is_dot_name("...") && !fs_is_dot_name(".a"));
}

TEST(UtilPaths, FileName) {
    // Slash, backslash and the drive colon all end the folder part, and a path that ends in a
    // separator has an empty file name.
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {{"a/b\\c.txt", "c.txt"}, {"C:file", "file"}, {"plain", "plain"}, {"dir/", ""}, {"", ""}};
    std::string out;
    for (const auto& c : cases) {
        path_file_name(out, c.path);
        EXPECT_EQ(out, c.want) << c.path;
    }
}

TEST(UtilClock, MicrosecondsAndTimeOfDay) {
    uint32_t a = time_get_usec();
    usleep(2000);
    uint32_t b = time_get_usec();
    // The counter has 32 bits and wraps after about 71 minutes. Unsigned subtraction still gives
    // the right distance across one wrap.
    EXPECT_GE(uint32_t(b - a), 2000u);
    EXPECT_LT(uint32_t(b - a), 2000000u);

    clock_base_init();
    int64_t sec = 0;
    // Starting at -1 makes the range check below fail if the call does not write the value.
    int32_t usec = -1;
    EXPECT_EQ(get_time_of_day(&sec, &usec), 0);
    EXPECT_LE(std::llabs(sec - int64_t(std::time(nullptr))), 1);
    EXPECT_GE(usec, 0);
    EXPECT_LT(usec, 1000000);
    EXPECT_EQ(get_time_of_day(nullptr, nullptr), 0);

    struct tm tm;
    ASSERT_NE(time_gmtime(1153207693, &tm), nullptr);
    EXPECT_EQ(tm.tm_year, 106);
    EXPECT_EQ(tm.tm_hour, 7);
    EXPECT_EQ(time_gmtime(0, nullptr), nullptr);
    ASSERT_NE(time_localtime(0, &tm), nullptr);
    EXPECT_EQ(tm.tm_hour, 9);  // the game's zone, not the machine's
    // Past 2038 the 64-bit time stays exact.
    ASSERT_NE(time_gmtime(4102444800LL, &tm), nullptr);  // 2100-01-01
    EXPECT_EQ(tm.tm_year, 200);
}

TEST(UtilRegex, SearchFullMatchAndGroups) {
    Regex re;
    // Group 6 holds the fraction's digits without the dot, because group 5 is the optional part
    // around it.
    ASSERT_TRUE(regex_compile("^(-)?([0-9]+):([0-9]+):([0-9]+)(\\.([0-9]{1,9}))?", re));
    EXPECT_TRUE(re.compiled);
    RegexMatchList m;
    ASSERT_TRUE(regex_full_match(m, "10:00:01.5", re));
    // The list has a fixed 20 entries, although this pattern fills at most 7: the whole match and
    // six groups.
    ASSERT_EQ(m.size(), 20u);
    std::string g;
    match_group(m, g, 6);
    EXPECT_EQ(g, "5");
    match_group(m, g, 1);
    EXPECT_EQ(g, "");
    // An optional group that took no part gives empty text just like one past the end of the list,
    // so the matched flag is what tells whether it was used.
    EXPECT_FALSE(m[1].matched);
    match_group(m, g, 25);
    EXPECT_EQ(g, "");

    // A full match must use up the whole text, while a search is content with the part before the
    // x.
    EXPECT_FALSE(regex_full_match(m, "10:00:01x", re));
    EXPECT_TRUE(regex_search("10:00:01x", m, re));

    Regex bad;
    EXPECT_FALSE(regex_compile("(unclosed", bad));
    // The compiled flag is set even after a failure, so the return value is the way to learn
    // whether the pattern was good.
    EXPECT_TRUE(bad.compiled);
    EXPECT_FALSE(regex_search("unclosed", m, bad));  // never matches, never crashes

    Regex names;
    ASSERT_TRUE(regex_compile("rb([0-9]+)_(arm|leg)", names));
    ASSERT_TRUE(regex_search("model rb012_leg.bin", m, names));
    match_group(m, g, 0);
    EXPECT_EQ(g, "rb012_leg");
    match_group(m, g, 2);
    EXPECT_EQ(g, "leg");
}

}  // namespace
