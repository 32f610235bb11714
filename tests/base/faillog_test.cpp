// Failures that repeat are logged once per name and counted: a missing file asked for every
// frame leaves one log line, the count says how often it failed, and a flood of distinct
// names stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "base/faillog.h"
#include "base/file.h"
#include "base/file_test_util.h"
#include "base/heap.h"

namespace {
size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(FailLog, OncePerNameThenCounted) {
    fail_log_reset();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fail_log("rom/a.bin", 3, "cannot open %s\n", "rom/a.bin"), i == 0);
        EXPECT_EQ(fail_log("rom/b.bin", 3, "cannot open %s\n", "rom/b.bin"), i == 0);
    }
    fail_log_summary();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(log, "cannot open rom/a.bin"), 1u) << log;
    EXPECT_EQ(count_of(log, "cannot open rom/b.bin"), 1u) << log;
    EXPECT_EQ(fail_count("rom/a.bin"), 5u);
    EXPECT_EQ(fail_count("rom/c.bin"), 0u);
    EXPECT_NE(log.find("rom/a.bin failed 5 times"), std::string::npos) << log;
    EXPECT_FALSE(fail_log(nullptr, 3, "x\n"));
    fail_log_reset();
    EXPECT_EQ(fail_count("rom/a.bin"), 0u);
}

TEST(FailLog, DistinctNamesStayBounded) {
    fail_log_reset();
    testing::internal::CaptureStderr();
    int logged = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "rom/n" + std::to_string(i);
        logged += fail_log(name.c_str(), 3, "cannot open %s\n", name.c_str());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, 4096);
    EXPECT_EQ(count_of(log, "further ones are only counted"), 1u);
    EXPECT_EQ(fail_count("rom/n4999"), 0u);  // not kept
    fail_log_reset();
}

// The file layer: a missing file loaded every frame is one line in the log.
TEST(FailLog, MissingFileLoggedOnce) {
    const std::string dir = ftest::make_temp_dir();
    ASSERT_FALSE(dir.empty());
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    fail_log_reset();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_EQ(load_file("rom/never_there.bin"), nullptr);
        uint8_t* b = load_file_block("rom/never_there_either.bin", nullptr, 16, 0);
        EXPECT_EQ(b, nullptr);
        mem_free(b);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(log, "never_there.bin"), 1u) << log;
    EXPECT_EQ(count_of(log, "never_there_either.bin"), 1u) << log;
    fail_log_reset();
    std::filesystem::remove_all(dir);
}
