// The platform's log front: each line is formatted, bounded and handed to the sink with its
// level; a failure carries its name; without a sink nothing is lost or crashes.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    int level;
    std::string name, text;
};
std::vector<Line> g_lines;

int take(int level, const char* text) {
    g_lines.push_back({level, "", text});
    return 0;
}
bool take_failure(const char* name, int level, const char* text) {
    g_lines.push_back({level, name, text});
    return true;
}

class PlatLog : public testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        plat_log_set_sink({take, take_failure});
    }
    void TearDown() override { plat_log_reset_sink(); }
};

TEST_F(PlatLog, LinesReachTheSinkFormattedWithTheirLevel) {
    plat_log(11, "board: record %08x, %s\n", 0x1234u, "kept");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].level, 11);
    EXPECT_EQ(g_lines[0].text, "board: record 00001234, kept\n");
    EXPECT_TRUE(plat_log_failure("rom/a.bin", 3, "media: %s: %s\n", "rom/a.bin", "missing"));
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[1].name, "rom/a.bin");
    EXPECT_EQ(g_lines[1].text, "media: rom/a.bin: missing\n");
}

// A line longer than the log's bound is cut at 1024 characters, never written past its buffer.
TEST_F(PlatLog, ALongLineIsCutAtTheLogsBound) {
    const std::string big(5000, 'x');
    plat_log(4, "%s", big.c_str());
    plat_log_failure(big.c_str(), 4, "%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].text, std::string(1024, 'x'));
    EXPECT_EQ(g_lines[1].text, std::string(1024, 'x'));
}

TEST_F(PlatLog, NoFormatOrNameIsNoLine) {
    plat_log(4, nullptr);
    EXPECT_FALSE(plat_log_failure(nullptr, 4, "x"));
    EXPECT_FALSE(plat_log_failure("a", 4, nullptr));
    EXPECT_TRUE(g_lines.empty());
    // Back on standard error, a line is still taken (and nothing calls the old sink).
    plat_log_reset_sink();
    plat_log(3, "platform: to standard error\n");
    EXPECT_TRUE(plat_log_failure("b", 3, "platform: failure to standard error\n"));
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace
