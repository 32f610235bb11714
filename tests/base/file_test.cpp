// File layer: roots and paths, synchronous loads (raw and gzip), gzip helpers,
// and asynchronous requests through the sector reader.
#include "base/file.h"

#include <sys/stat.h>
#include "base/bytes.h"
#include <utime.h>

#include <cstring>

#include "base/file_test_util.h"
#include "base/heap.h"
#include "platform/clock.h"

using namespace ftest;

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir();
        ASSERT_FALSE(dir.empty());
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::string cwd;
        fs_get_current_dir(cwd);
    }
    void TearDown() override {
        fs_state()->pending.clear();
        std::filesystem::remove_all(dir);
    }
    std::string put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        write_file(dir + "/" + rel, bytes);
        return dir + "/" + rel;
    }
    std::string dir;
};

std::vector<uint8_t> text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

std::string buffer_text(const uint8_t* p, uint32_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST_F(FileTest, RootsAreSearchedOptFirst) {
    put("opt/rom/a.bin", text("opt"));
    put("patch/rom/a.bin", text("patch"));
    put("patch/rom/b.bin", text("patchb"));
    char out[128];
    EXPECT_TRUE(fs_map_path("rom/a.bin", out));
    EXPECT_EQ(std::string(out), dir + "/opt/rom/a.bin");
    EXPECT_TRUE(fs_map_path("rom/b.bin", out));
    EXPECT_EQ(std::string(out), dir + "/patch/rom/b.bin");
    fs_state()->root0_enabled = false;
    EXPECT_TRUE(fs_map_path("rom/a.bin", out));
    EXPECT_EQ(std::string(out), dir + "/patch/rom/a.bin");
    fs_state()->root0_enabled = true;
    EXPECT_FALSE(fs_map_path("rom/none.bin", out));
    EXPECT_STREQ(out, "rom/none.bin");
    EXPECT_FALSE(fs_map_path(nullptr, out));

    uint8_t* data = load_file("rom/a.bin");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(buffer_text(data, fs_state()->file_last_size), "opt");
    mem_free(data);
}

TEST_F(FileTest, LongNamesAreCutTo127) {
    std::string name(200, 'n');
    char out[128];
    fs_map_path(name.c_str(), out);
    EXPECT_EQ(std::strlen(out), 127u);
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_prepare(&r, ("/" + name).c_str()));
    EXPECT_EQ(std::strlen(r->path), 127u);
    delete_owned(&r);
    EXPECT_EQ(r, nullptr);
}

TEST(FilePaths, Helpers) {
    struct Case { const char* in; const char* dirname; const char* basename; };
    const Case cases[] = {
        {"file.txt", ".", "file.txt"},
        {"C:\\name.bin", "C:\\", "name.bin"},
        {"/name", "/", "name"},
        {"a/b/", "a", "b"},
        {"a/b/c.txt", "a/b", "c.txt"},
        {"a//b", "a", "b"},
        {"dir\\sub\\x", "dir\\sub", "x"},
    };
    for (const Case& c : cases) {
        std::string d = c.in;
        path_dirname_string(d);
        EXPECT_EQ(d, c.dirname) << c.in;
        std::string b;
        path_basename_string(nullptr, b, c.in);
        EXPECT_EQ(b, c.basename) << c.in;
    }
    std::string b;
    path_basename_string(".txt", b, "a/c.txt");
    EXPECT_EQ(b, "c");
    path_basename_string("c.txt", b, "a/c.txt");  // not shorter than the name: kept
    EXPECT_EQ(b, "c.txt");
    path_basename_string(".TXT", b, "a/c.txt");
    EXPECT_EQ(b, "c.txt");

    EXPECT_TRUE(path_is_absolute("/x"));
    EXPECT_TRUE(path_is_absolute("\\x"));
    EXPECT_TRUE(path_is_absolute("rel/with:colon"));
    EXPECT_FALSE(path_is_absolute("rel/x"));
    EXPECT_FALSE(path_is_absolute(static_cast<const char*>(nullptr)));

    std::string s = "a\\b/c\\d/e.bin";
    path_strip_dirs(s);
    EXPECT_EQ(s, "e.bin");
    EXPECT_TRUE(file_is_gz_name("x.gz"));
    EXPECT_FALSE(file_is_gz_name("x.GZ"));
    EXPECT_FALSE(file_is_gz_name("gz"));
}

TEST_F(FileTest, RangeLoadsOfRawFiles) {
    const auto data = pattern(10000);
    const std::string p = put("raw.bin", data);
    FileRequest* r = nullptr;
    uint8_t* b = file_load_range(p.c_str(), &r, 100, 5000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fs_state()->file_last_size, 100u);
    EXPECT_EQ(0, std::memcmp(b, data.data() + 5000, 100));
    EXPECT_EQ(r->state, FREQ_DONE);

    b = file_load_range(p.c_str(), &r, 10, 10000);  // offset == size: zero bytes
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fs_state()->file_last_size, 0u);

    testing::internal::CaptureStderr();
    b = file_load_range(p.c_str(), &r, 10, 10001);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(err.find("offset over file size\n"), std::string::npos);
    EXPECT_EQ(fs_state()->open_count, 0);
    file_req_release(r);
    delete_owned(&r);
}

TEST_F(FileTest, GzipFilesFromZlibAndFromAnIndependentTool) {
    const auto data = pattern(300000);
    const auto ours = zlib_gzip(data);
    const auto theirs = tool_gzip(dir, data);
    ASSERT_FALSE(theirs.empty());
    // A header with FEXTRA, FNAME, FCOMMENT and FHCRC around zlib's stream.
    std::vector<uint8_t> flagged = {0x1F, 0x8B, 8, 0x04 | 0x08 | 0x10 | 0x02, 0, 0, 0, 0, 0, 3, 3, 0, 'x', 'y', 'z'};
    for (char c : std::string("name")) flagged.push_back(uint8_t(c));
    flagged.push_back(0);
    for (char c : std::string("comment")) flagged.push_back(uint8_t(c));
    flagged.push_back(0);
    flagged.push_back(0xAB);
    flagged.push_back(0xCD);
    flagged.insert(flagged.end(), ours.begin() + 10, ours.end());

    for (const std::vector<uint8_t>* gz : std::vector<const std::vector<uint8_t>*>{&ours, &theirs, &flagged}) {
        const std::string p = put("d.bin.gz", *gz);
        uint8_t* b = load_file(p.c_str());
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(fs_state()->file_last_size, data.size());
        EXPECT_EQ(0, std::memcmp(b, data.data(), data.size()));
        mem_free(b);

        FileRequest* r = nullptr;
        b = file_load_range(p.c_str(), &r, 1000, 123456);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(fs_state()->file_last_size, 1000u);
        EXPECT_EQ(0, std::memcmp(b, data.data() + 123456, 1000));
        file_req_release(r);
        delete_owned(&r);

        b = load_file_block(p.c_str(), nullptr, 500, 299000);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(0, std::memcmp(b, data.data() + 299000, 500));
        mem_free(b);
        b = load_file_block(p.c_str(), nullptr, 0, 299900);  // size 0: to the end
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(fs_state()->file_last_size, 100u);
        mem_free(b);
    }
}

TEST_F(FileTest, DamagedGzipFilesFailWithoutHanging) {
    const auto data = pattern(50000);
    auto gz = zlib_gzip(data);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    {  // trailer claims more than the stream holds
        auto b = gz;
        bytes::put_u32le(b.data() + b.size() - 4, uint32_t(data.size() + 10));
        cases.push_back({"long trailer", b});
    }
    {  // trailer claims less: the stream overflows its buffer
        auto b = gz;
        bytes::put_u32le(b.data() + b.size() - 4, uint32_t(data.size() - 10));
        cases.push_back({"short trailer", b});
    }
    {  // absurd decoded size
        auto b = gz;
        bytes::put_u32le(b.data() + b.size() - 4, 0xFFFFFFF0u);
        cases.push_back({"huge trailer", b});
    }
    {  // stream cut in the middle, trailer kept
        std::vector<uint8_t> b(gz.begin(), gz.begin() + long(gz.size() / 2));
        b.insert(b.end(), gz.end() - 8, gz.end());
        cases.push_back({"cut stream", b});
    }
    {  // corrupt deflate data
        auto b = gz;
        for (size_t i = 20; i < 60; ++i) b[i] ^= 0x5A;
        cases.push_back({"garbled", b});
    }
    cases.push_back({"bad magic", std::vector<uint8_t>(100, 0x42)});
    cases.push_back({"tiny", {0x1F, 0x8B}});
    cases.push_back({"empty", {}});
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const std::string p = put("bad.gz", c.bytes);
        EXPECT_EQ(load_file(p.c_str()), nullptr) << c.what;
        FileRequest* r = nullptr;
        EXPECT_EQ(file_load_range(p.c_str(), &r, 10, 49995), nullptr) << c.what;
        if (r) file_req_release(r);
        delete_owned(&r);
        uint8_t* b = load_file_block(p.c_str(), nullptr, 10, 49995);
        EXPECT_EQ(b, nullptr) << c.what;
        mem_free(b);
        // Asynchronous whole-file request of the same bytes.
        r = nullptr;
        ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
        pump(r);
        EXPECT_EQ(r->state, FREQ_FAILED) << c.what;
        file_req_cancel(r);
        file_req_release(r);
        fs_flush_pending(fs_state());
        delete_owned(&r);
        EXPECT_EQ(fs_state()->open_count, 0) << c.what;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(FileTest, BlockLoadsOfRawFiles) {
    const auto data = pattern(5000);
    const std::string p = put("blk.bin", data);
    uint8_t* b = load_file_block(p.c_str(), nullptr, 0, 1000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fs_state()->file_last_size, 4000u);
    EXPECT_EQ(0, std::memcmp(b, data.data() + 1000, 4000));
    mem_free(b);
    uint8_t mine[16];
    EXPECT_EQ(load_file_block(p.c_str(), mine, 16, 10), mine);
    EXPECT_EQ(0, std::memcmp(mine, data.data() + 10, 16));
    EXPECT_EQ(load_file_block(p.c_str(), nullptr, 10, 6000), nullptr);
    EXPECT_EQ(load_file_block(p.c_str(), nullptr, 10, 5000), nullptr);
    // A missing file: logged once (its retries are notes below the default level), and
    // asking again logs nothing more.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_file_block((dir + "/missing").c_str(), nullptr, 0, 0), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot open file(block)"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_file_block((dir + "/missing").c_str(), nullptr, 0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileTest, FileHelpers) {
    const std::string p = put("h.bin", pattern(77));
    EXPECT_TRUE(file_exists(p.c_str()));
    EXPECT_FALSE(file_exists((dir + "/nope").c_str()));
    EXPECT_EQ(file_size_of(p.c_str()), 77);
    EXPECT_EQ(file_size_of((dir + "/nope").c_str()), -1);
    EXPECT_EQ(file_size_of(nullptr), -1);
    EXPECT_TRUE(file_rename(p.c_str(), (dir + "/h2.bin").c_str()));
    EXPECT_FALSE(file_rename(nullptr, "x"));
    EXPECT_EQ(file_size_of((dir + "/h2.bin").c_str()), 77);
}

TEST_F(FileTest, DeleteOlderKeepsYoungFilesAndDirectories) {
    const std::string logs = dir + "/dbg";
    put("dbg/young.log", text("y"));
    put("dbg/old.log", text("o"));
    put("dbg/other.txt", text("t"));
    std::filesystem::create_directories(logs + "/olddir.log");
    const time_t now = time_t(plat_wall_time());
    auto age = [&](const std::string& p, time_t secs) {
        struct utimbuf t { now - secs, now - secs };
        utime(p.c_str(), &t);
    };
    age(logs + "/young.log", 259190);
    age(logs + "/old.log", 259200);
    age(logs + "/other.txt", 400000);
    age(logs + "/olddir.log", 400000);
    EXPECT_EQ(file_delete_older((logs + "/*.log").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(logs + "/young.log"));
    EXPECT_FALSE(std::filesystem::exists(logs + "/old.log"));
    EXPECT_TRUE(std::filesystem::exists(logs + "/other.txt"));
    EXPECT_TRUE(std::filesystem::exists(logs + "/olddir.log"));
}

TEST(FileGz, HeaderSizesAndMemoryInflate) {
    struct Case { std::vector<uint8_t> h; int32_t want; };
    const Case cases[] = {
        {{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}, 10},
        {{0x1F, 0x8B, 8, 0x02, 0, 0, 0, 0, 0, 3, 1, 2}, 12},
        {{0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 3, 2, 0, 9, 9}, 14},
        {{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'a', 'b', 0}, 13},
        {{0x1F, 0x8B, 8, 0x18, 0, 0, 0, 0, 0, 3, 'a', 0, 'c', 0}, 14},
        {{0x1F, 0x8B, 8, 0x20, 0, 0, 0, 0, 0, 3}, -3},
        {{0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 3}, -3},
        {{0x1F, 0x8C, 8, 0, 0, 0, 0, 0, 0, 3}, -3},
        {{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'a', 'b'}, -3},  // name runs off the end
        {{0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF}, -3},
        {{0x1F, 0x8B, 8}, -3},
    };
    for (const Case& c : cases) EXPECT_EQ(gz_header_size(c.h.data(), c.h.size()), c.want);

    const auto data = pattern(4000);
    const auto gz = zlib_gzip(data);
    std::vector<uint8_t> out(4000);
    uint32_t cap = 4000;
    EXPECT_EQ(gz_inflate_memory(uint32_t(gz.size()), gz.data(), out.data(), &cap), 0);
    EXPECT_EQ(cap, 4000u);
    EXPECT_EQ(out, data);
    cap = 3000;
    EXPECT_EQ(gz_inflate_memory(uint32_t(gz.size()), gz.data(), out.data(), &cap), -5);
    EXPECT_EQ(gz_inflate_memory(5, gz.data(), out.data(), &cap), -3);
}

// ---- asynchronous requests ----

TEST_F(FileTest, AsyncWholeAndRangeRequests) {
    const auto data = pattern(10000);
    const std::string p = put("a.bin", data);
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    EXPECT_EQ(r->state, FREQ_QUEUED);
    pump(r);
    ASSERT_EQ(r->state, FREQ_DONE);
    ASSERT_EQ(r->size, 10000u);
    EXPECT_EQ(0, std::memcmp(r->buffer, data.data(), 10000));
    EXPECT_TRUE(fs_state()->pending.empty());
    file_req_release(r);

    struct Range { uint32_t off, len, span; };
    for (Range c : {Range{5000, 100, 2048}, Range{2000, 100, 4096}, Range{0, 100, 2048}, Range{9990, 100, 2048}}) {
        EXPECT_EQ(file_sector_span(c.off, c.len < 10000 - c.off ? c.len : 10000 - c.off), c.span);
        ASSERT_TRUE(file_req_load_range_async(p.c_str(), &r, c.len, c.off));
        pump(r);
        ASSERT_EQ(r->state, FREQ_DONE);
        const uint32_t want = std::min(c.len, 10000 - c.off);
        ASSERT_EQ(r->size, want);
        if (c.off) {
            EXPECT_EQ(r->buffer_size, want);
        }
        EXPECT_EQ(0, std::memcmp(r->buffer, data.data() + c.off, want)) << c.off;
        file_req_release(r);
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(file_req_load_range_async(p.c_str(), &r, 10, 20000));
    pump(r);
    EXPECT_EQ(r->state, FREQ_FAILED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("offset over file size(asfs access)\n"), std::string::npos);
    EXPECT_NE(err.find("file access error\n"), std::string::npos);
    file_req_release(r);
    fs_flush_pending(fs_state());
    delete_owned(&r);
    EXPECT_EQ(fs_state()->open_count, 0);
}

TEST_F(FileTest, AFourthRequestWaitsForAnOpenSlot) {
    const std::string p = put("w.bin", pattern(100000));
    FileRequest* r[4] = {};
    for (auto& q : r) ASSERT_TRUE(file_req_load_async(p.c_str(), &q));
    fs_step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i]->state, FREQ_READING);
    EXPECT_EQ(r[3]->state, FREQ_QUEUED);
    EXPECT_EQ(fs_state()->open_count, 3);
    auto one_done = [&] { return r[0]->state == FREQ_DONE || r[1]->state == FREQ_DONE || r[2]->state == FREQ_DONE; };
    while (!one_done()) {
        EXPECT_EQ(r[3]->state, FREQ_QUEUED);  // no slot until one of the three closes
        fs_step();
        plat_sleep_us(100);
    }
    pump(r[3]);
    EXPECT_EQ(r[3]->state, FREQ_DONE);
    for (auto& q : r) {
        pump(q);
        file_req_release(q);
        delete_owned(&q);
    }
    fs_flush_pending(fs_state());
    EXPECT_EQ(fs_state()->open_count, 0);
}

TEST_F(FileTest, OpenFailsFourTimesThenTheRequestFails) {
    FileRequest* r = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(file_req_load_async((dir + "/absent.bin").c_str(), &r));
    for (int i = 0; i < 3; ++i) {
        fs_step();
        EXPECT_EQ(r->state, FREQ_OPENING);
    }
    fs_step();
    EXPECT_EQ(r->state, FREQ_FAILED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("file open error\n"), std::string::npos);
    EXPECT_NE(err.find("cannot open file(asfs)"), std::string::npos);
    EXPECT_EQ(fs_state()->open_count, 0);
    fs_flush_pending(fs_state());
    EXPECT_TRUE(fs_state()->pending.empty());
    delete_owned(&r);
}

TEST_F(FileTest, CallbackHoldsTheRequestInDelivery) {
    const std::string p = put("cb.bin", pattern(3000));
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    int calls = 0;
    r->callback = [](void* data, void* user) {
        EXPECT_NE(data, nullptr);
        return ++*static_cast<int*>(user) <= 3;
    };
    r->user = &calls;
    while (r->state != FREQ_DELIVER && r->state != FREQ_FAILED) {
        fs_step();
        plat_sleep_us(100);
    }
    EXPECT_EQ(calls, 1);
    fs_step();
    fs_step();
    EXPECT_EQ(r->state, FREQ_DELIVER);
    EXPECT_EQ(calls, 3);
    fs_step();  // the fourth call returns false
    EXPECT_EQ(r->state, FREQ_DONE);
    EXPECT_EQ(calls, 4);
    file_req_release(r);
    fs_flush_pending(fs_state());
    delete_owned(&r);
}

TEST_F(FileTest, CancelKeepsTheBufferOnlyInDelivery) {
    const std::string p = put("c.bin", pattern(3000));
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    r->callback = [](void*, void*) { return true; };
    while (r->state != FREQ_DELIVER && r->state != FREQ_FAILED) {
        fs_step();
        plat_sleep_us(100);
    }
    ASSERT_EQ(r->state, FREQ_DELIVER);
    file_req_cancel(r);
    EXPECT_EQ(r->state, FREQ_IDLE);
    EXPECT_NE(r->buffer, nullptr);
    EXPECT_EQ(fs_state()->open_count, 0);
    fs_flush_pending(fs_state());
    EXPECT_TRUE(fs_state()->pending.empty());
    file_req_release(r);

    const std::string big = put("big.bin", pattern(4 << 20));
    ASSERT_TRUE(file_req_load_async(big.c_str(), &r));
    fs_step();
    fs_step();
    ASSERT_EQ(r->state, FREQ_READING);
    file_req_cancel(r);
    EXPECT_EQ(r->buffer, nullptr);
    EXPECT_EQ(fs_state()->open_count, 0);
    fs_flush_pending(fs_state());
    delete_owned(&r);
}

TEST_F(FileTest, LargeGzipIsDecodedOverSeveralFrames) {
    const auto data = random_bytes(6 << 20);
    const std::string p = put("large.bin.gz", zlib_gzip(data));
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    int decode_frames = 0;
    while (r->state != FREQ_DONE && r->state != FREQ_FAILED) {
        const uint32_t before = r->consumed;
        fs_step();
        if (r->consumed != before) ++decode_frames;
        plat_sleep_us(100);
    }
    ASSERT_EQ(r->state, FREQ_DONE);
    EXPECT_GT(decode_frames, 1);
    ASSERT_EQ(r->size, data.size());
    EXPECT_EQ(0, std::memcmp(r->buffer, data.data(), data.size()));
    file_req_release(r);
    fs_flush_pending(fs_state());
    delete_owned(&r);
}

}  // namespace

#include "base/task.h"

namespace {

TEST_F(FileTest, FileTaskFlushesAndFreesThePendingList) {
    task_system_init();
    fs_open_file_task();
    TaskInfo* t = find_task(21);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->flags & TASK_RUN_PAUSED);
    EXPECT_EQ(t->work, fs_state());
    const std::string p = put("t.bin", pattern(100));
    FileRequest* r = nullptr;
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    while (r->state != FREQ_DONE && r->state != FREQ_FAILED) {
        fs_step();
        plat_sleep_us(100);
    }
    EXPECT_EQ(fs_state()->pending.size(), 1u);
    run_tasks();
    run_tasks();
    EXPECT_TRUE(fs_state()->pending.empty());
    ASSERT_TRUE(file_req_load_async(p.c_str(), &r));
    close_all_tasks();
    run_tasks();
    EXPECT_TRUE(fs_state()->pending.empty());
    fs_step();  // after teardown: nothing happens
    EXPECT_EQ(r->state, FREQ_QUEUED);
    file_req_release(r);
    delete_owned(&r);
}

}  // namespace
