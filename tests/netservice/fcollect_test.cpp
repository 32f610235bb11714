// The collected-files upload: what a pattern may select (never outside the allowed
// folders, never through a link), chunking and pacing, the state file, and an upload
// killed mid-send that resumes against the stand-in title server.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/task.h"
#include "card/opsetting.h"
#include "netservice/ah/resolver.h"
#include "netservice/fcollect.h"
#include "netservice/htmg/htmg.h"
#include "netservice/netservice_imports.h"
#include "netservice/nupl.h"
#include "support/scoped_imports.h"
#include "standin_child.h"
#include "tmp_root.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string& path, size_t size, char fill = 'x') {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int64_t g_now = 1000;
std::vector<NuplFileChunk> g_sent;
std::vector<std::string> g_data;
bool g_accept = true;
NuplFileResult g_answer{};
bool g_answered = true;

bool fake_send(const NuplFileChunk& c) {
    if (!g_accept) return false;
    g_sent.push_back(c);
    g_data.emplace_back(reinterpret_cast<const char*>(c.data), c.length);
    return true;
}
bool fake_ack(NuplFileResult* out) {
    if (!g_answered) return false;
    *out = g_answer;
    return true;
}

// A tree with allowed folders log/ and data/, a file beside them, and links out.
class Fcollect : public ::testing::Test {
protected:
    TmpRoot root;
    ScopedImports<NetserviceImports> imports{netservice_imports()};  // the test's clock
    std::string top() const { return root.path; }
    void SetUp() override {
        fcollect_reset();
        g_now = 1000;
        g_sent.clear();
        g_data.clear();
        g_accept = true;
        g_answered = true;
        imports->venue_clock = [] { return g_now; };
        fcollect_set_root(top() + "/ram");
        fcollect_set_game_folder(top());
        fcollect_set_allowed_folders({top() + "/log", top() + "/data"});
        write_file(top() + "/log/a.log", 2500, 'a');
        write_file(top() + "/log/old/b.log", 10, 'b');
        write_file(top() + "/log/empty.log", 0);
        write_file(top() + "/data/c.bin", 20, 'c');
        write_file(top() + "/secret.txt", 5, 's');
        write_file(top() + "/outside/d.txt", 5, 'd');
        fs::create_symlink(top() + "/secret.txt", top() + "/log/link.log");
        fs::create_directory_symlink(top() + "/outside", top() + "/data/dirlink");
        fcollect_start(fake_send, fake_ack);
    }
    void TearDown() override { fcollect_reset(); }
    std::vector<std::string> collect(const std::string& pattern, int id = 1) {
        fcollect_order(id, 1, pattern, 1000, 0);
        for (int i = 0; i < 3; ++i) fcollect_step();
        std::vector<std::string> names = fcollect_listed();
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(Fcollect, SelectsOnlyInsideTheAllowedFoldersAndNeverThroughALink) {
    struct Case {
        const char* pattern;
        std::vector<std::string> expect;
    } cases[] = {
        {"*", {"data/c.bin", "log/a.log", "log/empty.log", "log/old/b.log"}},
        {"log/*.log", {"log/a.log", "log/empty.log"}},
        {"data/*", {"data/c.bin"}},
        {"../*", {}},
        {"log/../../*", {}},
        {"/etc/*", {}},
        {"secret.txt", {}},
        {"outside/*", {}},
    };
    int id = 1;
    for (const Case& c : cases) EXPECT_EQ(collect(c.pattern, id++), c.expect) << c.pattern;
}

TEST_F(Fcollect, RamSourceLeavesOutTheWorkingFolder) {
    fcollect_set_allowed_folders({top() + "/ram"});
    write_file(top() + "/ram/x.dat", 3, 'x');
    collect("*", 1);  // builds the snapshot and the state file
    fcollect_order(2, 2, "*", 1000, 0);
    for (int i = 0; i < 3; ++i) fcollect_step();
    EXPECT_EQ(fcollect_listed(), std::vector<std::string>{"x.dat"});
}

TEST_F(Fcollect, ChunksPacingAndTheServersPosition) {
    collect("log/a.log");
    // The empty file and anything whose CRC-32 is 0 is not in the set.
    ASSERT_EQ(fcollect_set().entries.size(), 1u);
    g_now = 2000;
    fcollect_order(9, 1, "log/a.log", 1000, 10);
    for (int i = 0; i < 3; ++i) fcollect_step();
    for (int t = 0; t < 40; ++t) {
        fcollect_step();  // send (when due)
        // The server at once wants the next chunk, and nothing after the third.
        g_answer = g_sent.size() == 3 ? NuplFileResult{1, -1, -1} : NuplFileResult{1, 0, int32_t(g_sent.size())};
        fcollect_step();  // acknowledge
        ++g_now;
    }
    ASSERT_EQ(g_sent.size(), 3u);  // one chunk every 10 s, then the set ended
    EXPECT_EQ(g_data[0].size(), 1000u);
    EXPECT_EQ(g_data[2].size(), 500u);
    EXPECT_EQ(g_sent[2].all_count, 3);
    EXPECT_EQ(g_sent[2].index, 2);
    EXPECT_EQ(fcollect_set().id, 0);
    EXPECT_EQ(fcollect_state(), 0);
}

TEST_F(Fcollect, RefusedChunkIsOfferedAgainAndRepeatedOrderIsIgnored) {
    collect("log/a.log", 3);
    g_accept = false;
    fcollect_step();
    EXPECT_EQ(fcollect_state(), 4);
    g_accept = true;
    g_answered = false;
    fcollect_step();
    EXPECT_EQ(fcollect_state(), 5);  // waits for the answer
    EXPECT_FALSE(fcollect_request(3, 1, "*", 1000, 0));
    EXPECT_EQ(fcollect_set().pattern, "log/a.log");
}

TEST_F(Fcollect, StateFileRoundTripAndDamage) {
    FileCollectSet s;
    s.id = 5;
    s.kind = 3;
    s.pattern = "log/*";
    s.chunk_size = 1000;
    s.interval = 2;
    s.created = int64_t(1) << 33;
    s.folder = "/x";
    s.entries = {{"a.log", 2500, 0x1234}, {"old/b.log", 10, 0x99}};
    s.file_cursor = 1;
    s.chunk_cursor = 0;
    std::vector<uint8_t> image = fcollect_serialize(s);
    EXPECT_EQ(image.size(), 8 + 36 + 5 + 2 + (12 + 5) + (12 + 9) + 8u);
    FileCollectSet r;
    ASSERT_TRUE(fcollect_parse(image.data(), image.size(), &r));
    EXPECT_EQ(r.created, s.created);
    EXPECT_EQ(r.entries[1].name, "old/b.log");
    EXPECT_FALSE(fcollect_parse(image.data(), image.size() - 1, &r));  // truncated
    std::vector<uint8_t> bad = image;
    bad[0] ^= 1;
    EXPECT_FALSE(fcollect_parse(bad.data(), bad.size(), &r));  // magic
    bad = image;
    bad[20] ^= 1;
    EXPECT_FALSE(fcollect_parse(bad.data(), bad.size(), &r));  // CRC
    s.id = 0;
    image = fcollect_serialize(s);
    EXPECT_FALSE(fcollect_parse(image.data(), image.size(), &r));  // no collection
    s.id = 5;
    s.entries[0].name = "../../etc/passwd";
    image = fcollect_serialize(s);
    EXPECT_FALSE(fcollect_parse(image.data(), image.size(), &r));
}

// ---- killed mid-send, resumed against the stand-in ----

namespace {

NetUploadConfig session_config(int port) {
    NetUploadConfig c;
    c.uri = "http://127.0.0.1:" + std::to_string(port) + "/title";
    c.serial = "A7250123456";
    c.chip_serial = "A7250123456";
    c.place_id = "0123";
    c.title_version = "4.50";
    c.get_server_time = [](struct tm* out) {
        *out = {};
        out->tm_year = 126;
        out->tm_mday = 1;
        out->tm_hour = 12;
        return true;
    };
    return c;
}

void start_session(int port, const std::string& top) {
    task_system_init();
    op_setting_init_defaults(&operator_settings());
    operator_settings().flags |= 2u;
    nupl_set_intervals(300, 3000);
    fcollect_reset();
    fcollect_set_root(top + "/ram");
    fcollect_set_game_folder(top);
    fcollect_set_allowed_folders({top + "/log"});
    nupl_task_open();
    run_tasks();
    nupl_start(session_config(port));
}

// Frames until done() or the time runs out; asks for a ping whenever the line is idle
// so the order arrives early.
bool frames_until(const std::function<bool()>& done, int max_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
    while (std::chrono::steady_clock::now() < end) {
        run_tasks();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}


}  // namespace

TEST(FcollectResume, KilledMidSendResumesFromTheStateFile) {
    TmpRoot root;
    const std::string top = root.path;
    write_file(top + "/log/a.log", 4500, 'a');
    write_file(top + "/log/b.log", 1200, 'b');
    fs::create_directories(top + "/recv");
    // The stand-in's data with a file order in its ping answer: one chunk a second.
    fs::copy(test_source_dir() + "/tools/nsstand/data", top + "/standin");
    std::ofstream(top + "/standin/ping_response.txt", std::ios::app)
        << "file_command_id=7\nfile_type=1\nfile_file_name=log/*.log\nfile_unit_size=1000\nfile_interval=1\n";
    StandInChild srv;
    ASSERT_TRUE(srv.spawn_args({"--data", top + "/standin", "--files", top + "/recv"}));
    int port = 0;
    char line[256];
    ASSERT_TRUE(std::fgets(line, sizeof line, srv.out));
    ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        start_session(port, top);
        frames_until([] { return false; }, 30000);
        _exit(0);
    }
    // Kill the first cabinet after its third chunk went out. A watchdog ends the
    // stand-in (and so the wait) should that never happen.
    std::atomic<bool> seen{false};
    std::thread dog([&] {
        for (int i = 0; i < 400 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!seen) kill(srv.pid, SIGTERM);
    });
    int files = 0;
    while (files < 3 && std::fgets(line, sizeof line, srv.out))
        if (std::string(line).find("nsstand: file_request") == 0) ++files;
    seen = true;
    dog.join();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(files, 3);

    // The snapshot and the state file survived; a new start resumes where it was.
    start_session(port, top);
    EXPECT_EQ(fcollect_state(), 4);
    EXPECT_EQ(fcollect_set().id, 7);
    EXPECT_EQ(fcollect_set().entries.size(), 2u);
    EXPECT_GE(fcollect_set().file_cursor * 10 + fcollect_set().chunk_cursor, 2u);
    EXPECT_TRUE(frames_until([] { return fcollect_set().id == 0; }, 20000));
    close_all_tasks();
    htmg_clear_name_cache();
    ntrslv_shutdown();
    nupl_set_intervals(60000, 30000);

    // Every chunk reached the server; together they are the two files (in the order
    // the folder listed them).
    std::vector<std::string> got;
    for (int f = 0; f < 2; ++f) {
        std::string whole;
        for (int c = 0; fs::exists(top + "/recv/f" + std::to_string(f) + ".c" + std::to_string(c)); ++c)
            whole += read_all(top + "/recv/f" + std::to_string(f) + ".c" + std::to_string(c));
        got.push_back(whole);
    }
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == std::string(4500, 'a')) << got[0].size();
    EXPECT_TRUE(got[1] == std::string(1200, 'b')) << got[1].size();
    fcollect_reset();
}
