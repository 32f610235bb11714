// Sector reader: open, size, seek, sector reads with zero-filled tails, errors.
#include "platform/adxf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/clock.h"

namespace {

// Sleeps at least 100 microseconds between looks, so 20000 tries wait two seconds or more before
// giving up. A state that never comes makes the caller's assertion fail instead of hanging the
// run.
bool wait_status(AdxfFile* f, int32_t want) {
    for (int i = 0; i < 20000; ++i) {
        if (adxf_status(f) == want) return true;
        plat_sleep_us(100);
    }
    return false;
}

TEST(Adxf, ReadsWholeSectors) {
    char tmpl[] = "/tmp/qvd_adxf_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/f.bin";
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 5000);

    EXPECT_EQ(adxf_open((dir + "/absent").c_str()), nullptr);
    EXPECT_EQ(adxf_open(nullptr), nullptr);
    AdxfFile* f = adxf_open(path.c_str());
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 20000 && !adxf_open_done(f); ++i) plat_sleep_us(100);
    ASSERT_TRUE(adxf_open_done(f));
    EXPECT_EQ(adxf_size_bytes(f), 5000u);
    // A part sector counts as a whole one: 5000 bytes are two sectors of 2048 plus 904 bytes, so
    // 3.
    EXPECT_EQ(adxf_size_sectors(f), 3u);

    // Filled with 0xEE so that the zeros expected from byte 5000 up to 6143 can only come from the
    // read itself.
    std::vector<uint8_t> buf(3 * ADXF_SECTOR, 0xEE);
    ASSERT_TRUE(adxf_read_start(f, 3, buf.data()));
    ASSERT_TRUE(wait_status(f, ADXF_STAT_READEND));
    EXPECT_EQ(adxf_sectors_read(f), 3u);
    EXPECT_EQ(0, std::memcmp(buf.data(), data.data(), 5000));
    for (size_t i = 5000; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0) << i;

    std::vector<uint8_t> one(ADXF_SECTOR);
    // Sector 2 starts at 2 * 2048 = 4096, so the one-sector read holds the file's last 904 bytes.
    ASSERT_TRUE(adxf_seek(f, 2));
    ASSERT_TRUE(adxf_read_start(f, 1, one.data()));
    ASSERT_TRUE(wait_status(f, ADXF_STAT_READEND));
    EXPECT_EQ(0, std::memcmp(one.data(), data.data() + 4096, 5000 - 4096));
    adxf_close(f);

    // A folder opens but cannot be read: the status turns to error.
    AdxfFile* d = adxf_open(dir.c_str());
    // A null handle for a folder is accepted as well; the error status is checked only when the
    // open gave one.
    if (d) {
        EXPECT_TRUE(wait_status(d, ADXF_STAT_ERROR));
        adxf_close(d);
    }
    std::filesystem::remove_all(dir);
}

// Synchronous (a seeded test run): what the next poll sees is there as soon as the open or the
// read returns, a large read (many slices of the worker) and a folder's failed read included.
TEST(Adxf, SynchronousOpensAndReadsAreDoneOnReturn) {
    char tmpl[] = "/tmp/qvd_adxf_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/big.bin";
    // 40 full sectors and 100 bytes more make 41 sectors, the last one mostly tail.
    std::vector<uint8_t> data(40 * ADXF_SECTOR + 100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 5);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));

    // Set before the open, because the open itself must already be finished when it returns.
    adxf_set_synchronous(true);
    AdxfFile* f = adxf_open(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(adxf_open_done(f));
    EXPECT_EQ(adxf_size_bytes(f), data.size());
    std::vector<uint8_t> buf(41 * ADXF_SECTOR, 0xEE);
    ASSERT_TRUE(adxf_read_start(f, 41, buf.data()));
    // One look without wait_status: polling here would hide a read that is still running.
    EXPECT_EQ(adxf_status(f), ADXF_STAT_READEND);
    EXPECT_EQ(adxf_sectors_read(f), 41u);
    EXPECT_EQ(0, std::memcmp(buf.data(), data.data(), data.size()));
    adxf_close(f);
    if (AdxfFile* d = adxf_open(dir.c_str())) {
        EXPECT_TRUE(adxf_open_done(d));
        EXPECT_EQ(adxf_status(d), ADXF_STAT_ERROR);
        adxf_close(d);
    }
    // The switch takes no handle and so is shared by the process; it goes back off for the tests
    // that follow.
    adxf_set_synchronous(false);
    std::filesystem::remove_all(dir);
}

}  // namespace
