/*
 * Builds small ZIP archives in memory, unpacks them into scratch folders and checks both the last
 * step result and what is left on disk. Each archive goes into its own VenueDir as x.zip and runs
 * through unpack(), where 1 means finished and -1 refused. The cases go from well-formed archives
 * with unusual layouts to damaged or hostile ones, a symlink in the destination and a bound on the
 * output size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "venue/lfs_unzip.h"
#include "venue_util.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {
// Runs the unpacker to its end; the last step result and the number of steps.
int unpack(const std::string& dest, const std::string& archive, int* steps = nullptr, uint64_t cap = uint64_t(1) << 32) {
    StreamUnArchiver* u = stream_unarchiver_create(dest, archive, cap);
    // A step returns 0 while there is more to do. The limit of 100000 turns a stuck run into a
    // result of 0, which matches neither the 1 nor the -1 the tests expect. The step that ends the
    // run is not counted.
    int r = 0, n = 0;
    while ((r = u->step()) == 0 && n < 100000) ++n;
    u->release();
    if (steps) *steps = n;
    return r;
}

std::string noise(size_t n) {
    std::string s(n, '\0');
    // The fixed seed gives the same bytes on each run, and keeping only the top byte of x gives
    // data that deflate can hardly shrink.
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return s;
}
}  // namespace

TEST(VenueUnzip, GoodArchivesUnpack) {
    const std::string big = noise(200000);  // larger than the ring: many steps
    ZipSpec desc_nosig{"d.bin", "descriptor data"};
    desc_nosig.descriptor = true;
    desc_nosig.descriptor_sig = false;
    ZipSpec desc_sig{"e.bin", "with signature"};
    desc_sig.descriptor = true;
    ZipSpec z64{"z.bin", "zip64 with a short block"};
    z64.zip64_short_extra = true;
    // An extra field longer than the ring: one large block, then a block that runs past the field.
    ZipSpec long_extra{"x.bin", "after a long extra field"};
    zip_put16(long_extra.extra, 0x5455);
    zip_put16(long_extra.extra, 50000);
    long_extra.extra.append(50000, 'e');
    zip_put16(long_extra.extra, 0x7075);
    // This block claims 9 bytes but only 3 follow. The whole field is 4 + 50000 + 4 + 3 = 50011
    // bytes, which still fits the 16-bit length of a ZIP header.
    zip_put16(long_extra.extra, 9);
    long_extra.extra.append(3, 'f');
    std::vector<ZipSpec> entries = {{"a/b.txt", "first"}, {"c.txt", "second"}, desc_nosig, desc_sig, z64,
                                    {"deep/er/big.bin", big}, {"empty.txt", ""}, long_extra,
                                    {"dir/", ""}, {"dir/in.txt", "inside a folder entry"}};
    VenueDir d;
    put_file(d / "x.zip", zip_archive(entries));
    int steps = 0;
    EXPECT_EQ(unpack(d / "out", d / "x.zip", &steps), 1);
    EXPECT_GT(steps, 6);
    for (const auto& e : entries)
        if (e.name.back() != '/') {
            EXPECT_EQ(get_file(d / ("out/" + e.name)), e.data) << e.name;
        }
    EXPECT_TRUE(fs::is_directory(d / "out/a"));
    EXPECT_TRUE(fs::is_directory(d / "out/dir"));  // made as a folder, not a file
}

TEST(VenueUnzip, BadArchivesAreRefused) {
    ZipSpec stored{"s.txt", "stored", 0};
    ZipSpec bad_crc{"c.txt", "payload", 8};
    bad_crc.crc_delta = 1;
    ZipSpec bad_desc_crc{"c.txt", "payload"};
    bad_desc_crc.descriptor = true;
    bad_desc_crc.crc_delta = 1;
    ZipSpec longer{"l.txt", "more bytes than declared"};
    longer.usize_delta = -4;
    ZipSpec shorter{"l.txt", "fewer bytes than declared"};
    shorter.usize_delta = 4;
    // Noise keeps the compressed data well above 100 bytes, so cutting 100 off the end lands
    // inside it. The cut at 20 bytes ends within the 30-byte fixed part of a local header.
    std::string good = zip_entry({"ok.txt", noise(5000)});
    struct Case {
        const char* what;
        std::string archive;
    } cases[] = {
        {"traversal", zip_archive({{"../escape.txt", "x"}})},
        {"nested traversal", zip_archive({{"a/../../escape.txt", "x"}})},
        {"absolute", zip_archive({{"/tmp/escape.txt", "x"}})},
        {"drive", zip_archive({{"C:\\escape.txt", "x"}})},
        {"stored entry", zip_archive({stored})},
        {"data in a folder entry", zip_archive({{"dir/", "not empty"}})},
        {"bad crc", zip_archive({bad_crc})},
        {"bad crc in descriptor", zip_archive({bad_desc_crc})},
        {"larger than declared", zip_archive({longer})},
        {"smaller than declared", zip_archive({shorter})},
        {"truncated data", good.substr(0, good.size() - 100)},
        {"truncated header", good.substr(0, 20)},
        {"no central directory", zip_archive({{"ok.txt", "x"}}, false)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        VenueDir d;
        put_file(d / "x.zip", c.archive);
        EXPECT_EQ(unpack(d / "out", d / "x.zip"), -1) << c.what;
        // The destination is d/out, so ../escape.txt and a/../../escape.txt would both land here
        // in d.
        EXPECT_FALSE(fs::exists(d / "escape.txt")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/escape.txt")) << c.what;
    }
}

TEST(VenueUnzip, LinkInDestinationIsNotFollowed) {
    VenueDir d;
    fs::create_directories(d / "out");
    fs::create_directories(d / "elsewhere");
    fs::create_symlink(d / "elsewhere", d / "out/sub");
    put_file(d / "x.zip", zip_archive({{"sub/f.txt", "x"}}));
    EXPECT_EQ(unpack(d / "out", d / "x.zip"), -1);
    EXPECT_FALSE(fs::exists(d / "elsewhere/f.txt"));
}

TEST(VenueUnzip, OutputBoundStopsRunawayArchives) {
    VenueDir d;
    ZipSpec bomb{"zeros.bin", std::string(4 << 20, '\0')};
    bomb.descriptor = true;  // size unknown up front
    put_file(d / "x.zip", zip_archive({bomb}));
    EXPECT_EQ(unpack(d / "out", d / "x.zip", nullptr, 1 << 20), -1);
    // file_size throws when the file is missing, so a partial output has to remain after the
    // refusal. It may pass the 1 MiB bound by at most 64 KiB.
    EXPECT_LE(fs::file_size(d / "out/zeros.bin"), uint64_t(1 << 20) + 65536);
}
