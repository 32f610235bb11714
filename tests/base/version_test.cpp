// Version strings: defaults, the two version files, the revision file, packing and
// comparison. Files live in a temporary folder reached through the path mapper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file.h"
#include "base/version.h"

namespace fs = std::filesystem;

namespace {

// Shared by the fixture's functions and set anew for each test.
std::string g_dir;

class VersionFiles : public ::testing::Test {
protected:
    // Each test starts with an empty folder of its own. version_reset comes last so that nothing
    // read under the previous paths is carried over.
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_version_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        g_dir = tmpl;
        fs::create_directories(g_dir + "/opt/rom");
        fs_init(g_dir.c_str(), (g_dir + "/extend").c_str());  // the files are found under opt/
        version_reset();
    }
    // The default paths are restored before the reset and the removal, so later tests do not look
    // for files in a folder that is gone.
    void TearDown() override {
        fs_init();
        version_reset();
        fs::remove_all(g_dir);
    }
    // Opening the stream empties an existing file, so each case of a loop replaces the one before.
    // The temporary closes at once, which puts the text on disk before the version code reads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(g_dir + "/opt/" + name, std::ios::binary) << text;
    }
};

}  // namespace

TEST_F(VersionFiles, DefaultsWithoutFiles) {
    const VersionInfo& v = version_info();
    EXPECT_STREQ(v.title, "5.7.1.0");
    EXPECT_STREQ(v.short_title, "5.7.1");
    EXPECT_STREQ(v.dvd_game, "5.07.00");
    EXPECT_STREQ(v.game, "5.07.00");
    EXPECT_STREQ(v.net_game, "");
    EXPECT_STREQ(v.user, "");
    EXPECT_EQ(v.build_number, -1);
    EXPECT_EQ(v.revision, 11957u);
    EXPECT_STREQ(v.network, "");
    // The network text is empty until this call works it out from the game version and stores it,
    // so the check for an empty value has to come first.
    EXPECT_STREQ(version_minor_text(), "5.07");
    EXPECT_STREQ(version_info().network, "5.07");
    EXPECT_EQ(version_to_int(nullptr), 0x05070100);
}

TEST_F(VersionFiles, TitleAndBuildNumber) {
    // A build number is added to a title of three groups, and the short title then includes it.
    // With four groups it replaces the last one, and the short title leaves that group out.
    // Hexadecimal is accepted: 0x10 gives 16.
    const struct {
        const char* file;
        const char* title;
        const char* short_title;
    } cases[] = {
        {"TITLE_VERSION = 6.1.2\nBUILD_NUMBER = 34\n", "6.1.2.34", "6.1.2.34"},
        {"TITLE_VERSION = 6.1.2.9\n", "6.1.2.9", "6.1.2"},
        {"TITLE_VERSION = \"6.1.2.9\"\nBUILD_NUMBER = 0x10\n", "6.1.2.16", "6.1.2"},
        {"BUILD_NUMBER = 7 // comment\n", "5.7.1.7", "5.7.1"},
    };
    for (const auto& c : cases) {
        // The reset has to come before the first question of each case, or the values of the
        // previous case would be returned.
        version_reset();
        write("rom/version.txt", c.file);
        EXPECT_STREQ(version_title_text(), c.title) << c.file;
        EXPECT_STREQ(version_info().short_title, c.short_title) << c.file;
    }
}

TEST_F(VersionFiles, GameVersionRules) {
    // A version below the built-in 5.07.00 does not replace it. The minor text is the first two
    // groups unless NETWORK_VERSION gives one, and keys inside comments are ignored.
    const struct {
        const char* file;
        const char* game;
        const char* minor;
    } cases[] = {
        {"DVD_GAME_VERSION = 5.06.99\n", "5.07.00", "5.07"},
        {"DVD_GAME_VERSION = 5.08.01\n", "5.08.01", "5.08"},
        {"NET_GAME_VERSION = 5.10.00\n", "5.10.00", "5.10"},
        {"DVD_GAME_VERSION = 5.08.00\nORIGINAL_GAME_VERSION = 5.09.00\n", "5.09.00", "5.09"},
        {"PATCH_GAME_VERSION = 5.11.00\nNETWORK_VERSION = \"net-7\"\n", "5.11.00", "net-7"},
        {"/* DVD_GAME_VERSION = 9.0 */\n# NET_GAME_VERSION = 9.1\nUSER_VERSION = \"a b\"\n", "5.07.00", "5.07"},
    };
    for (const auto& c : cases) {
        version_reset();
        write("rom/version.txt", c.file);
        EXPECT_STREQ(version_game_text(), c.game) << c.file;
        EXPECT_STREQ(version_minor_text(), c.minor) << c.file;
    }
    // No reset follows the loop, so this still sees the last case. The quotes are removed and the
    // space inside is kept.
    EXPECT_STREQ(version_info().user, "a b");
}

TEST_F(VersionFiles, LaterFileOverridesAndRevisionNumber) {
    // The second file overrides key by key: the title changes to 6.0.5, while the build character
    // from the first file stays.
    write("rom/version.txt", "TITLE_VERSION = 6.0.0\nBUILD_CHARACTER = A\n");
    write("version.txt", "TITLE_VERSION = 6.0.5\n");
    write("rom/revision.number", "12000\nignored\n");
    const VersionInfo& v = version_info();
    EXPECT_STREQ(v.title, "6.0.5");
    EXPECT_STREQ(v.build_character, "A");
    EXPECT_EQ(v.revision, 12000u);

    // A number below the built-in one, a word, an empty file and a negative number all leave the
    // revision at 11957.
    for (const char* rev : {"100\n", "abc\n", "", "-5\n"}) {
        version_reset();
        write("rom/revision.number", rev);
        EXPECT_EQ(version_info().revision, 11957u) << rev;
    }
}

TEST(Version, SplitPackAndCompare) {
    // Each group takes one byte, the first one highest, and keeps just its low 8 bits: 300 becomes
    // 0x2C and 256 becomes 0. Letters are skipped, an empty group counts as 0, and more than four
    // groups pack to 0.
    const struct {
        const char* text;
        int32_t packed;
        int groups;
    } cases[] = {
        {"5.07.00", 0x05070000, 3}, {"1.2.3.4", 0x01020304, 4}, {"", -1, 0},
        {"A1.B2", 0x01020000, 2},   {"1.2.3.4.5", 0, 5},        {"7", 0x07000000, 1},
        {"1..3", 0x01000300, 3},    {"1.300.2.256", 0x012C0200, 4},
    };
    for (const auto& c : cases) {
        // The -9 marks show whether version_split wrote anything; with five groups the outputs
        // must stay untouched.
        int v[4] = {-9, -9, -9, -9};
        EXPECT_EQ(version_split(c.text, &v[0], &v[1], &v[2], &v[3]), c.groups) << c.text;
        EXPECT_EQ(version_to_int(c.text), c.packed) << c.text;
        if (c.groups > 4) {
            EXPECT_EQ(v[0], -9);
        }
    }
    EXPECT_EQ(version_split("1.2", nullptr, nullptr, nullptr, nullptr), 2);
    // A mask of 0 picks a default that ignores the fourth group, so 9 and 1 compare as equal here.
    // It is not used as a literal mask, since then the 5.06.99 case below would be equal too.
    EXPECT_EQ(version_compare("5.07.00.9", "5.07.00.1", 0), 0);
    EXPECT_EQ(version_compare("5.07.00.9", "5.07.00.1", 0xFFFFFFFFu), 1);
    EXPECT_EQ(version_compare("5.06.99", "5.07.00", 0), -1);
    EXPECT_EQ(version_compare("4.7", "5.0", 0xFFFF0000u), -1);
    EXPECT_EQ(version_compare("200.0", "1.0", 0), -1);  // signed: 200 << 24 is negative
}
