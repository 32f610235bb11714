// String tables: loading rom/string.bin through a file request, index bounds,
// embedded blocks, and start-up that ends when the file is missing or damaged.
#include "core/strtbl.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>

#include "base/bytes.h"
#include "base/file.h"
#include "platform/clock.h"

namespace {

class StrtblTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_strtbl_XXXXXX";
        dir = mkdtemp(tmpl);
        // Names that no root holds are used as given, relative to the working folder.
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
    }
    void TearDown() override {
        strtbl_free();
        fs_flush_pending(fs_state());
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    void write_rom(const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(dir + "/opt/rom");
        std::ofstream out(dir + "/opt/rom/string.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The start-up loop: step the file requests until the poll stops.
    int load() {
        strtbl_load_begin();
        int frames = 0;
        while (strtbl_load_poll() && frames < 10000) {
            fs_step();
            fs_flush_pending(fs_state());
            plat_sleep_us(100);
            ++frames;
        }
        return frames;
    }
    std::string dir;
    std::filesystem::path old_cwd;
};

std::vector<std::vector<std::string>> sample_tables() {
    std::vector<std::vector<std::string>> t(9);
    t[1] = {"first", "second", "third"};
    t[3] = {"emblem"};
    t[5].resize(18527);
    for (size_t i = 0; i < t[5].size(); ++i) t[5][i] = "s" + std::to_string(i);
    t[7] = {"robot"};
    return t;
}

TEST_F(StrtblTest, LookupsAndBounds) {
    EXPECT_STREQ(strtbl_get(0x01000000), "");  // before loading
    write_rom(strtbl_write(sample_tables()));
    load();
    ASSERT_TRUE(strtbl_loaded());
    EXPECT_FALSE(strtbl_load_failed());
    struct Case { uint32_t id; const char* want; };
    const Case cases[] = {
        {0x01000000, "first"}, {0x01000002, "third"}, {0x01000003, ""},  // beyond the table's strings
        {0x05000000 | 18525, "s18525"}, {0x05000000 | 18526, ""},         // beyond the bound
        {0x02000000, ""},                                                  // absent table
        {0x09000000, ""}, {0xFF000001, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(strtbl_get(c.id), c.want) << std::hex << c.id;
    EXPECT_EQ(strtbl_get(0), nullptr);
    EXPECT_FALSE(strtbl_load_poll());  // already in place
}

TEST_F(StrtblTest, RegisteredBlocksReplaceATable) {
    write_rom(strtbl_write(sample_tables()));
    load();
    std::vector<uint8_t> file(100, 0xAA);  // some data file with a block at its end
    const auto block = strtbl_write_block({"arm-0", "arm-1"});
    file.insert(file.end(), block.begin(), block.end());
    strtbl_register(file.data(), file.data() + file.size(), 1);
    EXPECT_STREQ(strtbl_get(0x01000001), "arm-1");
    EXPECT_STREQ(strtbl_get(0x01000002), "");  // the block's own count, not the file's
    const auto other = strtbl_write_block({"other"});
    strtbl_register(other.data(), other.data() + other.size(), 1);
    EXPECT_STREQ(strtbl_get(0x01000000), "arm-0");  // the first registration stays

    // A marker closer than 24 bytes to the end is not found.
    std::vector<uint8_t> near(block.begin(), block.begin() + 23);
    strtbl_register(near.data(), near.data() + near.size(), 7);
    EXPECT_STREQ(strtbl_get(0x07000000), "robot");
    // A count of 0 registers nothing; a damaged block registers nothing.
    auto empty = strtbl_write_block({});
    strtbl_register(empty.data(), empty.data() + empty.size(), 7);
    EXPECT_STREQ(strtbl_get(0x07000000), "robot");
    auto bad = strtbl_write_block({"x", "y"});
    bytes::put_u32le(bad.data() + 20, 0x7FFFFFF0);
    testing::internal::CaptureStderr();
    strtbl_register(bad.data(), bad.data() + bad.size(), 7);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(strtbl_get(0x07000000), "robot");
    auto wild = strtbl_write_block({"x", "y"});
    bytes::put_u32le(wild.data() + 24 + 4, 0x7FFFFFF0);  // second string offset outside the block
    strtbl_register(wild.data(), wild.data() + wild.size(), 3);
    EXPECT_STREQ(strtbl_get(0x03000000), "x");
    EXPECT_STREQ(strtbl_get(0x03000001), "");
}

TEST_F(StrtblTest, MissingOrDamagedFileEndsTheStartUpLoop) {
    testing::internal::CaptureStderr();
    const int frames = load();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(frames, 100);
    EXPECT_TRUE(strtbl_load_failed());
    EXPECT_FALSE(strtbl_loaded());
    EXPECT_NE(err.find("strtbl: cannot load rom/string.bin"), std::string::npos);
    EXPECT_STREQ(strtbl_get(0x01000000), "");
    strtbl_free();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(strtbl_load_at_startup());
    testing::internal::GetCapturedStderr();
    strtbl_free();
    write_rom(strtbl_write(sample_tables()));
    EXPECT_TRUE(strtbl_load_at_startup());
    EXPECT_STREQ(strtbl_get(0x07000000), "robot");
    strtbl_free();

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"short header", std::vector<uint8_t>(20, 0)});
    auto wide = strtbl_write(sample_tables());
    bytes::put_u32le(wide.data() + 4, 0xFFFFFF00);  // table 1 beyond the file
    cases.push_back({"table beyond", wide});
    auto wild = strtbl_write(sample_tables());
    bytes::put_u32le(wild.data() + bytes::get_u32le(wild.data() + 4), 0x7FFFFFFF);  // string beyond
    cases.push_back({"string beyond", wild});
    auto unterminated = strtbl_write(sample_tables());
    unterminated.resize(bytes::get_u32le(unterminated.data() + 4) + 8);  // array cut before its 0
    cases.push_back({"unterminated array", unterminated});
    for (const Case& c : cases) {
        write_rom(c.bytes);
        testing::internal::CaptureStderr();
        load();
        testing::internal::GetCapturedStderr();
        for (uint32_t i = 0; i < 4; ++i) EXPECT_NE(strtbl_get(0x01000000 | i), nullptr) << c.what;
        strtbl_free();
    }
}

// Files the reader does not take: a FIFO (would block in open for ever) and
// sizes whose sector arithmetic once wrapped 32 bits (4 GiB - 1, 5 GiB, sparse).
TEST_F(StrtblTest, HostileFilesAreRefusedWithoutBlockingOrReadingPastTheBuffer) {
    std::filesystem::create_directories(dir + "/opt/rom");
    const std::string path = dir + "/opt/rom/string.bin";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(strtbl_load_at_startup());
    testing::internal::GetCapturedStderr();
    strtbl_free();
    std::filesystem::remove(path);
    for (uint64_t size : {0xFFFFFFFFull, 5ull << 30}) {
        write_rom(strtbl_write(sample_tables()));
        ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(strtbl_load_at_startup()) << size;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("file too large"), std::string::npos) << err;
        EXPECT_STREQ(strtbl_get(0x07000000), "");
        strtbl_free();
    }
}

}  // namespace
