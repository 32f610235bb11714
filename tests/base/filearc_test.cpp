// .pfa archives: lookups, raw/deflate/gzip members (ours and an independent
// tool's), damaged archives, and the stepped asynchronous reads.
#include "base/filearc.h"
#include "support/test_paths.h"

#include <cstring>

#include "base/bytes.h"
#include "base/file_test_util.h"
#include "base/heap.h"

using namespace ftest;

namespace {

// Builds small archives in a temporary folder and reads them back through two paths: a direct call
// to read_archive_member, and a stepped read started by setting the handle's state to 1. The
// fixture starts the file layer on that folder and creates the archive manager. Tests write
// archives with put, open a member handle and let frames drive the manager and the file step
// together. The state numbers the tests rely on are 0 idle, 1 and 2 in progress, 3 awaiting
// delivery and 4 loaded. Handles are closed before teardown, which then checks that no file work
// or open file remains.
class ArcTest : public ::testing::Test {
protected:
    // The file layer is given its folders before the archive manager is created. The ASSERT stops
    // the setup if no folder was made, since an empty dir would turn later paths into ones under
    // the root.
    void SetUp() override {
        dir = make_temp_dir();
        ASSERT_FALSE(dir.empty());
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        arc_manager_create();
    }
    // The manager goes first, then a flush completes what its release left pending; only after
    // that are the pending list and the open count expected to be empty. The folder is removed
    // last, once files should be closed.
    void TearDown() override {
        arc_manager_free();
        fs_flush_pending(fs_state());
        EXPECT_TRUE(fs_state()->pending.empty());
        EXPECT_EQ(fs_state()->open_count, 0);
        std::filesystem::remove_all(dir);
    }
    // Returns the full path, which the archive calls take as the archive's name. Missing parent
    // folders are created by write_file.
    std::string put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        write_file(dir + "/" + rel, bytes);
        return dir + "/" + rel;
    }
    // Steps archives and requests as the frame step does, until the read settles.
    int frames(FileArcRead* r, int max = 5000) {
        // Counts passes and gives up after max, so a read that never settles fails the caller's
        // checks instead of hanging the test. State 3 ends the loop too, which is why one more
        // manager step follows it.
        int n = 0;
        while ((r->state == 1 || r->state == 2) && n < max) {
            arc_manager_step();
            fs_step();
            fs_flush_pending(fs_state());
            plat_sleep_us(100);
            ++n;
        }
        arc_manager_step();  // delivers state 3
        return n;
    }
    std::string dir;
};

// A gzip member with a header carrying FEXTRA and FNAME.
std::vector<uint8_t> gzip_extra_name(const std::vector<uint8_t>& data) {
    // zlib writes a plain 10-byte header here, so the deflate data starts at offset 10. The
    // replacement header is 18 bytes: 10 fixed, a 2-byte extra length of 4, the bytes abcd, then
    // the name n and its NUL. The trailer stays valid because its checksum and length cover the
    // uncompressed data only.
    auto z = zlib_gzip(data);
    std::vector<uint8_t> g = {0x1F, 0x8B, 8, 0x04 | 0x08, 0, 0, 0, 0, 0, 3, 4, 0, 'a', 'b', 'c', 'd', 'n', 0};
    g.insert(g.end(), z.begin() + 10, z.end());
    return g;
}

TEST_F(ArcTest, LookupsAreExactAndDropDirectories) {
    const std::string p = put("three.pfa", pfa_write({pfa_member("beta.bin", pattern(10), PFA_RAW),
                                                       pfa_member("alpha.bin", pattern(20), PFA_RAW),
                                                       pfa_member("gamma.bin", pattern(30), PFA_RAW)}));
    ASSERT_TRUE(open_archive(p.c_str()));
    FileArc* a = arc_get(p.c_str(), false);
    EXPECT_EQ(arc_entry_count(a), 3u);
    // The index is the place in the directory, not the order passed to pfa_write: beta was given
    // first, yet alpha has index 0 and beta 1.
    EXPECT_EQ(arc_find_entry(a, "beta.bin"), 1);
    EXPECT_EQ(arc_find_entry(a, "alpha.bin"), 0);
    EXPECT_EQ(arc_find_entry(a, "BETA.BIN"), -1);
    EXPECT_EQ(arc_find_entry(a, "delta.bin"), -1);

    FileArcRead* r = nullptr;
    // Both kinds of slash end a folder part, so only beta.bin is kept as the name.
    ASSERT_TRUE(open_archive_member(p.c_str(), &r, "some\\dir/beta.bin"));
    EXPECT_EQ(r->name, "beta.bin");
    FileArcRead* keep = r;
    EXPECT_FALSE(open_archive_member(p.c_str(), &r, "gamma.bin"));  // handle in use
    EXPECT_EQ(r, keep);
    uint8_t* d = read_archive_member(r);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(r->state, 4);
    EXPECT_EQ(r->size, 10u);
    EXPECT_EQ(0, std::memcmp(d, pattern(10).data(), 10));
    // A read starts only from state 0. The handle is in state 4 after the first read, so a second
    // one yields null.
    EXPECT_EQ(read_archive_member(r), nullptr);  // not idle any more
    EXPECT_TRUE(close_archive_member(&r));
    EXPECT_EQ(r, nullptr);

    // Opening a handle does not look the member up, so a name in the wrong case opens fine and
    // fails only when read.
    ASSERT_TRUE(open_archive_member(p.c_str(), &r, "BETA.BIN"));
    EXPECT_EQ(read_archive_member(r), nullptr);
    close_archive_member(&r);
}

TEST_F(ArcTest, RawDeflateAndGzipMembers) {
    const auto big = pattern(200000, 3);
    const auto tool = tool_gzip(dir, big);
    ASSERT_FALSE(tool.empty());
    // The fields are name, uncompressed size and stored bytes. Building the member by hand lets
    // bytes from another packer enter the archive unchanged.
    PfaMember from_tool{"tool.gz", uint32_t(big.size()), tool};
    PfaMember flagged{"flagged", uint32_t(big.size()), gzip_extra_name(big)};
    const std::string p = put("m.pfa", pfa_write({pfa_member("raw", big, PFA_RAW), pfa_member("deflate", big, PFA_DEFLATE),
                                                   pfa_member("gzip", big, PFA_GZIP), from_tool, flagged,
                                                   pfa_member("empty", {}, PFA_GZIP)}));
    for (const char* name : {"raw", "deflate", "gzip", "tool.gz", "flagged"}) {
        for (bool async : {false, true}) {
            FileArcRead* r = nullptr;
            ASSERT_TRUE(open_archive_member(p.c_str(), &r, name));
            uint8_t* d = nullptr;
            // Setting the state to 1 is the whole request; the manager finds the handle on its
            // next step.
            if (async) {
                r->state = 1;
                frames(r);
                EXPECT_EQ(r->state, 4) << name;
                d = r->data;
            } else {
                d = read_archive_member(r);
            }
            ASSERT_NE(d, nullptr) << name << " async " << async;
            ASSERT_EQ(r->size, big.size());
            EXPECT_EQ(0, std::memcmp(d, big.data(), big.size())) << name;
            // The synchronous pass hands its read to the shared slot and closes it from there, so
            // close_archive_member must not be called on r as well. The slot is null afterwards.
            if (!async) {
                *arc_shared_read_slot() = r;
                EXPECT_EQ(arc_shared_read_size(), big.size());
                arc_shared_read_close();
                EXPECT_EQ(*arc_shared_read_slot(), nullptr);
            } else {
                close_archive_member(&r);
            }
        }
    }
    FileArcRead* r = nullptr;
    // An empty member still returns a non-null pointer with size 0, so callers can take null to
    // mean failure.
    ASSERT_TRUE(open_archive_member(p.c_str(), &r, "empty"));
    EXPECT_NE(read_archive_member(r), nullptr);
    EXPECT_EQ(r->size, 0u);
    close_archive_member(&r);
}

TEST_F(ArcTest, UndecodableMembersFail) {
    const auto data = pattern(5000);
    auto bit6 = zlib_gzip(data);
    // Byte 3 of a gzip header holds the flags, and bit 6 is one of those the format reserves as
    // zero.
    bit6[3] |= 0x40;
    auto z = pfa_member("x", data, PFA_DEFLATE);
    // The entry states 4000 bytes while the stream inflates to 5000, so decoding has to stop at
    // the stated size and fail.
    PfaMember too_long{"toolong", 4000, z.stored};       // stream yields more than size
    PfaMember bad_bit{"bit6", 5000, bit6};
    std::vector<uint8_t> junk(300, 0xEE);
    PfaMember garbage{"garbage", 5000, junk};
    // One byte in seven of the pattern is pseudo-random, over 700 in 5000, so the full stream is
    // well beyond 100 bytes and this cut loses data.
    PfaMember cut{"cut", 5000, std::vector<uint8_t>(z.stored.begin(), z.stored.begin() + 100)};
    const std::string p = put("bad.pfa", pfa_write({too_long, bad_bit, garbage, cut}));
    for (const char* name : {"toolong", "bit6", "garbage", "cut"}) {
        FileArcRead* r = nullptr;
        ASSERT_TRUE(open_archive_member(p.c_str(), &r, name));
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_archive_member(r), nullptr) << name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("filearc:: gzip decode failed.\n"), std::string::npos) << name;
        EXPECT_EQ(r->data, nullptr);
        r->state = 0;
        testing::internal::CaptureStderr();
        // The same handle is tried again by the stepped path, where a decode failure returns it to
        // idle with no data attached.
        r->state = 1;
        frames(r);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r->state, 0) << name;
        EXPECT_EQ(r->data, nullptr);
        close_archive_member(&r);
    }
}

TEST_F(ArcTest, DamagedArchivesAreRefused) {
    // The offsets patched below follow this layout: a 16-byte header, then two 16-byte entries,
    // then the names from byte 48. In an entry, the name offset is at 0, the data offset at 4, the
    // size at 8 and the stored size at 12.
    const auto good = pfa_write({pfa_member("a", pattern(100), PFA_RAW), pfa_member("b", pattern(100), PFA_GZIP)});
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    // Thirty bytes keep the whole header but only 14 of the first entry's 16 bytes.
    cases.push_back({"cut directory", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    auto c1 = good; bytes::put_u32le(c1.data() + 4, 1000000);  cases.push_back({"count too large", c1});
    auto c2 = good; bytes::put_u32le(c2.data() + 8, 0xFFFFFFF0u); cases.push_back({"dir offset beyond", c2});
    auto c3 = good; bytes::put_u32le(c3.data() + 16, 3);        cases.push_back({"name before directory", c3});
    auto c4 = good; bytes::put_u32le(c4.data() + 16, 0x7FFFFFFF); cases.push_back({"name far away", c4});
    // Bytes 48 to 51 held both names with their NULs. With a directory of 36 bytes, 32 of entries
    // plus these 4, no terminator is left inside it.
    auto c5 = good; c5[16 + 32 + 0] = 'a'; c5[16 + 32 + 1] = 'a'; c5[16 + 32 + 2] = 'a'; c5[16 + 32 + 3] = 'a';
    bytes::put_u32le(c5.data() + 12, 36);  // the directory ends before the last name's NUL
    cases.push_back({"unterminated name", c5});
    for (const Case& c : cases) {
        // The pointer difference works because c refers to the vector's own element. It runs from
        // 0 to 7, giving each case its own path.
        const std::string p = put(std::string("d") + std::to_string(&c - cases.data()) + ".pfa", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(open_archive(p.c_str())) << c.what;
        FileArcRead* r = nullptr;
        ASSERT_TRUE(open_archive_member(p.c_str(), &r, "a"));
        EXPECT_EQ(read_archive_member(r), nullptr) << c.what;
        r->state = 1;
        // The low cap covers a read that stays in progress; the check below only rules out state
        // 4, a loaded member.
        frames(r, 50);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(r->state, 4) << c.what;
        close_archive_member(&r);
    }
    // Members whose bytes lie beyond the end of the file.
    auto c6 = good;
    bytes::put_u32le(c6.data() + 16 + 4, 0x10000000);
    auto c7 = good;
    bytes::put_u32le(c7.data() + 16 + 16 + 12, 0x100000);  // b's stored size beyond the file
    auto c8 = good;   // a raw member stated as 2 GiB in a small file: refused before any allocation
    // Size and stored size are set to the same value so that the entry still reads as raw.
    bytes::put_u32le(c8.data() + 16 + 8, 0x7FFFFFF0);
    bytes::put_u32le(c8.data() + 16 + 12, 0x7FFFFFF0);
    for (const auto* bytesp : {&c6, &c7, &c8}) {
        const std::string p = put(bytesp == &c6 ? "far.pfa" : bytesp == &c7 ? "long.pfa" : "huge.pfa", *bytesp);
        for (const char* name : {"a", "b"}) {
            FileArcRead* r = nullptr;
            ASSERT_TRUE(open_archive_member(p.c_str(), &r, name));
            testing::internal::CaptureStderr();
            uint8_t* d = read_archive_member(r);
            testing::internal::GetCapturedStderr();
            // A read that does succeed must report the true 100 bytes. Failure is demanded only of
            // the huge member.
            if (d) {
                EXPECT_EQ(r->size, 100u);
            }
            if (bytesp == &c8 && std::strcmp(name, "a") == 0) {
                EXPECT_EQ(d, nullptr);
            }
            close_archive_member(&r);
        }
    }
}

TEST_F(ArcTest, AsyncReadLoadsHeaderDirectoryThenMember) {
    const auto data = pattern(9000);
    const std::string p = put("as.pfa", pfa_write({pfa_member("one", data, PFA_RAW), pfa_member("two", pattern(5), PFA_RAW)}));
    FileArcRead* r = nullptr;
    ASSERT_TRUE(open_archive_member(p.c_str(), &r, "one"));
    FileArc* a = arc_get(p.c_str(), false);
    arc_manager_step();
    EXPECT_EQ(arc_dir_state(a), 0u);  // no active read: nothing happens
    int calls = 0;
    // Returning true asks for another call on a later step and false ends delivery. The first call
    // gives 1 < 2, the second 2 < 2, so two calls are expected before state 4.
    r->callback = [](void* d, void* user) {
        EXPECT_NE(d, nullptr);
        return ++*static_cast<int*>(user) < 2;
    };
    r->user = &calls;
    r->state = 1;
    std::vector<uint32_t> seen;
    // This loop replaces frames because it samples the directory state after each manager step,
    // and it runs on through state 3 until the callback has finished. Repeated values are stored
    // once.
    for (int i = 0; i < 5000 && r->state != 4; ++i) {
        arc_manager_step();
        if (seen.empty() || seen.back() != arc_dir_state(a)) seen.push_back(arc_dir_state(a));
        fs_step();
        fs_flush_pending(fs_state());
        plat_sleep_us(100);
    }
    ASSERT_EQ(r->state, 4);
    EXPECT_EQ(seen.front(), 1u);
    EXPECT_EQ(seen.back(), 4u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(0, std::memcmp(r->data, data.data(), data.size()));
    // Shrinking the loaded 9000 bytes to 100 also updates the size kept in the handle.
    uint8_t* smaller = arc_read_resize(100, r);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(r->size, 100u);
    close_archive_member(&r);

    // An absent member is reported once and its read returns to idle.
    ASSERT_TRUE(open_archive_member(p.c_str(), &r, "three"));
    r->state = 1;
    testing::internal::CaptureStderr();
    frames(r);
    // One extra step after the read has settled gives a repeated report the chance to appear; the
    // search from just past the first match must then find nothing.
    arc_manager_step();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r->state, 0);
    const std::string msg = "filearc:: can't read file 0 three\n";
    ASSERT_NE(err.find(msg), std::string::npos);
    EXPECT_EQ(err.find(msg, err.find(msg) + 1), std::string::npos);
    close_archive_member(&r);
}

TEST_F(ArcTest, ClosingFromInsideACallbackKeepsTheListIntact) {
    const std::string p = put("cb.pfa", pfa_write({pfa_member("x", pattern(50), PFA_RAW), pfa_member("y", pattern(60), PFA_RAW)}));
    FileArcRead* rx = nullptr;
    FileArcRead* ry = nullptr;
    ASSERT_TRUE(open_archive_member(p.c_str(), &rx, "x"));
    ASSERT_TRUE(open_archive_member(p.c_str(), &ry, "y"));
    // The context holds the address of ry, so the close made inside the callback clears this
    // test's own variable.
    struct Ctx { FileArcRead** other; int calls = 0; } ctx{&ry};
    rx->callback = [](void*, void* user) {
        auto* c = static_cast<Ctx*>(user);
        ++c->calls;
        close_archive_member(c->other);  // the archive is busy: the read stays listed, idle
        return false;
    };
    rx->user = &ctx;
    rx->state = 1;
    frames(rx);
    EXPECT_EQ(rx->state, 4);
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(ry, nullptr);
    // Only rx is closed here, as ry was already given up in the callback. The teardown then
    // confirms that the entry left on the list holds no file open.
    close_archive_member(&rx);
}

}  // namespace

namespace {

// romtool's packer writes archives this reader opens, with each member's storage.
TEST_F(ArcTest, RomtoolPacker) {
    const auto big = pattern(5000);
    write_file(dir + "/in/a.txt", big);
    write_file(dir + "/in/b.txt", big);
    write_file(dir + "/in/c.txt", big);
    const std::string out = dir + "/tool.pfa";
    const std::string cmd = test_romtool() + " pfa " + out + " -raw " + dir + "/in/a.txt -deflate " + dir +
                            "/in/b.txt -gzip " + dir + "/in/c.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(open_archive(out.c_str()));
    FileArc* a = arc_get(out.c_str(), false);
    ASSERT_EQ(arc_entry_count(a), 3u);
    // The archive is also read as plain bytes, so each member's storage can be judged at its
    // offset without trusting the reader.
    const auto bytes_out = read_file(out);
    for (int i = 0; i < 3; ++i) {
        const char* name = nullptr;
        uint32_t off = 0, size = 0, stored = 0;
        ASSERT_TRUE(arc_entry(a, i, &name, &off, &size, &stored));
        EXPECT_EQ(size, 5000u);
        // The raw member cannot pass for gzip by chance: the second byte of the pattern is the
        // letter h, not 0x8B.
        const bool gz = bytes_out[off] == 0x1F && bytes_out[off + 1] == 0x8B;
        const bool want_gz[] = {false, false, true};
        // Equal stored and full sizes mark a raw member, which only the first one is.
        EXPECT_EQ(stored == size, i == 0) << name;
        EXPECT_EQ(gz, want_gz[i]) << name;
        FileArcRead* r = nullptr;
        ASSERT_TRUE(open_archive_member(out.c_str(), &r, name));
        uint8_t* d = read_archive_member(r);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(0, std::memcmp(d, big.data(), 5000)) << name;
        close_archive_member(&r);
    }
}

}  // namespace
