/*
 * Exercises the on-disk side of the venue store: framed and plain reads, positioned and mapped
 * writes, info lists, pruning, the root's version marker, the written counter and path
 * confinement. Each test works in its own VenueDir. Several write a good file, read it back, then
 * alter its bytes through get_file and put_file and expect the reader to refuse it. Steps inside a
 * test build on each other, because later checks reuse the file an earlier step left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/crc32.h"
#include "venue/lfs_store.h"
#include "venue_util.h"

namespace fs = std::filesystem;

TEST(VenueStore, FramedFilesAndLimits) {
    VenueDir d;
    const std::string body = "hello framed world";
    ASSERT_EQ(lfs_write_file_framed(body.size(), body.data(), d / "f", -1, true), long(body.size()));
    std::string out;
    ASSERT_TRUE(lfs_read_file(d / "f", &out, 0, 0, true));
    EXPECT_EQ(out, body);

    // The frame puts 16 bytes before the body, so index 20 is body byte 4. Cutting at 16 further
    // down leaves a frame with no body.
    std::string raw = get_file(d / "f");
    raw[20] ^= 1;  // body damaged: the CRC no longer matches
    put_file(d / "bad", raw);
    EXPECT_FALSE(lfs_read_file(d / "bad", &out, 0, 0, true));
    put_file(d / "header_only", raw.substr(0, 16));
    EXPECT_FALSE(lfs_read_file(d / "header_only", &out, 0, 0, true));
    put_file(d / "empty", "");
    EXPECT_FALSE(lfs_read_file(d / "empty", &out, 0, 0, false));
    fs::create_directories(d / "folder");
    EXPECT_FALSE(lfs_read_file(d / "folder", &out, 0, 0, false));

    put_file(d / "plain", std::string(100, 'a') );
    // A limit of 0 means no limit, and a read stops at the end of the file whatever the limit: {5,
    // 90} gives min(5, 100 - 90) = 5 bytes, and {500, 0} gives 100.
    struct Case {
        uint32_t limit;
        int64_t offset;
        size_t expect;
    } cases[] = {{0, 0, 100}, {100, 0, 100}, {500, 0, 100}, {10, 0, 10}, {0, 90, 10}, {5, 90, 5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(lfs_read_file(d / "plain", &out, c.limit, c.offset, false)) << c.limit << " " << c.offset;
        EXPECT_EQ(out.size(), c.expect);
    }
    // Offset 100 is exactly the end of the file. Having nothing left to read counts as a failure,
    // not as an empty success.
    EXPECT_FALSE(lfs_read_file(d / "plain", &out, 0, 100, false));
}

// A position past the end is refused without growing the file, position 0 appends just as the
// exact end does, and -1 replaces the whole content. The size goes 500, 502, 503, then 1.
TEST(VenueStore, WriteAtPositions) {
    VenueDir d;
    put_file(d / "f", std::string(500, 'a'));
    EXPECT_EQ(lfs_write_file_at(d / "f", "b", 1, 1000), -1);
    EXPECT_EQ(fs::file_size(d / "f"), 500u);
    EXPECT_EQ(lfs_write_file_at(d / "f", "bb", 2, 500), 2);
    EXPECT_EQ(lfs_write_file_at(d / "f", "c", 1, 0), 1);
    EXPECT_EQ(get_file(d / "f"), std::string(500, 'a') + "bbc");
    EXPECT_EQ(lfs_write_file_at(d / "f", "z", 1, -1), 1);
    EXPECT_EQ(get_file(d / "f"), "z");
}

TEST(VenueStore, InfoListsRoundTripAndRejectDamage) {
    VenueDir d;
    LfsInfo info;
    info.header[0] = 3;
    info.header[7] = 60;
    // The third and fourth values are the parts total and the parts received: a.png stands at 2 of
    // 4, the second entry is complete at 1 of 1.
    info.entries.push_back({1, 11, 4, 2, 22, 0xDEADBEEF, "a.png"});
    info.entries.push_back({9, 0, 1, 1, 0, 5, std::string(255, 'n')});
    ASSERT_TRUE(lfs_info_write(d / "img", info));
    LfsInfo back;
    ASSERT_TRUE(lfs_info_read(d / "img", &back));
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.header[7], 60u);
    EXPECT_EQ(back.entries[0].parts_received, 2u);
    EXPECT_EQ(back.entries[0].parts_total, 4u);
    EXPECT_EQ(back.entries[1].name.size(), 255u);

    std::string body = lfs_info_serialise(info);
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    EXPECT_FALSE(lfs_info_parse(p, body.size() - 1, &back)) << "last name without its NUL";
    std::string more = body;
    more[32] = 3;  // the count promises an entry that does not follow
    EXPECT_FALSE(lfs_info_parse(reinterpret_cast<const uint8_t*>(more.data()), more.size(), &back));
    LfsInfo long_name;
    long_name.entries.push_back({1, 0, 0, 0, 0, 0, std::string(300, 'x')});
    std::string ln = lfs_info_serialise(long_name);
    EXPECT_FALSE(lfs_info_parse(reinterpret_cast<const uint8_t*>(ln.data()), ln.size(), &back));

    std::string raw = get_file(d / "img/.info");
    raw[12] ^= 0xFF;  // CRC word
    put_file(d / "img/.info", raw);
    EXPECT_FALSE(lfs_info_read(d / "img", &back));

    uint32_t id = 0, got = 0;
    LfsInfo other;
    other.entries.push_back({1, 0, 0, 0, 0, 0, "a.png"});
    // An entry that also appears in the last list is passed over, so a.png does not count as
    // pending here although it has only 2 of its 4 parts.
    EXPECT_FALSE(lfs_info_find_pending(info, &id, &got, info));
    info.entries[1].parts_received = 0;
    ASSERT_TRUE(lfs_info_find_pending(info, &id, &got, other));
    EXPECT_EQ(id, 9u);
}

TEST(VenueStore, PruneVersionMarkerAndWrittenMarker) {
    VenueDir d;
    // Five files are left alone, a sixth makes the oldest go. The old one is f3, in the middle of
    // the names, so the choice has to come from the write time.
    for (int n : {5, 6}) {
        std::string folder = d / ("p" + std::to_string(n));
        for (int i = 0; i < n; ++i) {
            put_file(folder + "/f" + std::to_string(i), "x");
            fs::last_write_time(folder + "/f" + std::to_string(i), fs::file_time_type::clock::now() - std::chrono::hours(i == 3 ? 48 : 1));
        }
        std::vector<LfsFileEntry> files;
        lfs_list_files(&files, folder + "/*");
        ASSERT_EQ(files.size(), size_t(n));
        lfs_prune_oldest(files);
        EXPECT_EQ(fs::exists(folder + "/f3"), n == 5);
    }

    LfsBase root{d / "lfs_client"};
    // A root without a version marker is emptied on the first check and then marked. The second
    // check finds the marker and must leave the new file alone.
    put_file(d / "lfs_client/old", "stale");
    root.check_root();
    EXPECT_FALSE(fs::exists(d / "lfs_client/old"));
    EXPECT_TRUE(root.has_version_marker());
    put_file(d / "lfs_client/new", "keep");
    root.check_root();
    EXPECT_TRUE(fs::exists(d / "lfs_client/new"));

    // Starts at 7 to show that a failed read resets the output to 0. The value stored next needs
    // more than 32 bits.
    uint64_t n = 7;
    EXPECT_FALSE(lfs_written_get(d / "data", &n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(lfs_written_set(d / "data", 123456789012ull));
    ASSERT_TRUE(lfs_written_get(d / "data", &n));
    EXPECT_EQ(n, 123456789012ull);
    std::string torn = get_file(d / "data.written");
    torn[9] ^= 1;  // the two copies disagree
    put_file(d / "data.written", torn);
    EXPECT_FALSE(lfs_written_get(d / "data", &n));
}

TEST(VenueStore, MappedAccess) {
    VenueDir d;
    put_file(d / "f", std::string(100, 'a'));
    // Writing 10 bytes at 1000 into a 100-byte file grows it to 1010, and the 900 bytes between
    // must read as zeros.
    ASSERT_EQ(mapped_write_at(10, d / "f", 1000, "0123456789", true), 10u);
    std::string f = get_file(d / "f");
    ASSERT_EQ(f.size(), 1010u);
    EXPECT_EQ(f.substr(100, 900), std::string(900, '\0'));
    char buf[100];
    // Only 1010 - 960 = 50 bytes remain, so the read is short. Reading at the end gives 0, which
    // keeps it distinct from -1 for a missing file.
    EXPECT_EQ(mapped_read_at(d / "f", 960, buf, 100), 50);
    EXPECT_EQ(mapped_read_at(d / "f", 1010, buf, 100), 0);
    EXPECT_EQ(mapped_read_at(d / "missing", 0, buf, 1), -1);
    EXPECT_TRUE(mapped_crc_matches(d / "f", 1000, 10, calc_crc32(10, "0123456789")));
    // The range 1005 to 1015 runs past the end at 1010.
    EXPECT_FALSE(mapped_crc_matches(d / "f", 1005, 10, calc_crc32(10, "0123456789")));
}

TEST(VenueStore, ConfinedPaths) {
    VenueDir d;
    fs::create_directories(d / "base/sub");
    fs::create_directories(d / "outside");
    fs::create_symlink(d / "outside", d / "base/link");
    // Backslashes count as separators, and a path must name something below the base: "sub/.." is
    // refused because it resolves to the base itself, "link" because it leads outside.
    struct Case {
        const char* rel;
        bool ok;
    } cases[] = {
        {"a.txt", true},   {"sub/a.txt", true},   {"./sub//a.txt", true},  {"sub\\a.txt", true},
        {"../x", false},   {"sub/../../x", false}, {"sub/..", false},       {"/etc/passwd", false},
        {"\\x", false},    {"C:/x", false},        {"link/x", false},       {"link", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(lfs_confine_path(d / "base", c.rel, &out), c.ok) << c.rel;
        if (c.ok) {
            EXPECT_EQ(out.rfind(d / "base/", 0), 0u) << out;
        }
    }
}
