// The leveled log: filter, prefix, log file naming and lifetime, error-log
// rotation and pruning, the frame step, the event log, and several threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/base_imports.h"
#include "base/faillog.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/util.h"
#include "platform/eventlog.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "support/scoped_imports.h"

namespace {

// The fixed "now" of these tests: 2017-11-06 11:43:49 local (02:43:49 UTC).
struct tm fixed_tm() {
    struct tm t = {};
    t.tm_year = 117;
    t.tm_mon = 10;
    t.tm_mday = 6;
    t.tm_hour = 11;
    t.tm_min = 43;
    t.tm_sec = 49;
    t.tm_wday = 1;
    return t;
}
int fixed_clock(struct tm* out) {
    *out = fixed_tm();
    return 0;
}
int64_t fixed_utc() { return tm_to_time_local(fixed_tm()); }

std::string read_file(const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void set_mtime(const std::string& p, int64_t t) {
    struct timeval tv[2] = {{time_t(t), 0}, {time_t(t), 0}};
    ASSERT_EQ(utimes(p.c_str(), tv), 0) << p;
}

uint32_t g_on = 0, g_trigger = 0;
bool fake_input(uint32_t* on, uint32_t* trigger) {
    *on = g_on;
    *trigger = g_trigger;
    return true;
}
class LogTest : public ::testing::Test {
protected:
    ScopedImports<BaseImports> imports_{base_imports()};
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_log_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        saved_root_ = plat_storage_root();
        plat_set_storage_root(root_);
        imports_->network_clock = fixed_clock;
        log_open_folder("Y:");
    }
    void TearDown() override {
        log_close();
        log_set_file_name("", false);
        plat_eventlog_close();
        plat_set_storage_root(saved_root_);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dbg() const { return root_ + "/y/dbg"; }
    std::string root_, saved_root_;
};

TEST_F(LogTest, FilterByLevelAndMask) {
    struct Case {
        int32_t level;
        uint32_t mask;
        const char* pass;  // '1' per level word 0..15
    } cases[] = {
        {4, 0xFF, "1111100011111000"},
        {4, 0xF7, "1110100011101000"},
        {-1, 0xFF, "0000000000000000"},
        {7, 0xFF, "1111111111111111"},
        {7, 0x01, "1000000010000000"},
        {0, 0xFF, "1000000010000000"},
    };
    for (const auto& c : cases) {
        log_set_level(c.level);
        log_set_mask(c.mask);
        for (int lv = 0; lv < 16; ++lv) EXPECT_EQ(log_filter_pass(lv), c.pass[lv] == '1') << c.level << " " << lv;
    }
    log_set_level(7);
    log_set_mask(0xFFFFFFFFu);
    EXPECT_FALSE(log_filter_pass(16));  // bits above 3 count in the severity
    EXPECT_EQ(log_write(3, nullptr), 1);
}

TEST_F(LogTest, PrefixFormatToStderrAndFile) {
    log_set_file_name("t.log", false);
    testing::internal::CaptureStderr();
    log_print(11, "card %s\n", "error");
    log_print(3, "x\n");
    log_print(5, "dropped\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "@3[2017-11-06 11:43:49.0] card error\nx\n");
    EXPECT_EQ(read_file(dbg() + "/t.log"), "Mon Nov 06 11:43:49 2017\n@3[2017-11-06 11:43:49.0] card error\nx\n");
    EXPECT_EQ(log_write(3, "y\n"), 0);
    log_set_file_name("", false);
    log_close_file();
    EXPECT_EQ(log_write(3, "z\n"), 1);  // no name: no file
}

// Once attached (start-up), the platform layer's lines go through this log: its level filter,
// its time prefix, its file; a failure it reports is logged once per name and then counted.
TEST_F(LogTest, ThePlatformsLinesGoThroughTheLogOnceAttached) {
    log_attach_platform();
    fail_log_reset();
    log_set_file_name("p.log", false);
    testing::internal::CaptureStderr();
    plat_log(11, "board: record %08x kept\n", 7u);
    plat_log(5, "audio: dropped at level 4\n");
    EXPECT_TRUE(plat_log_failure("rom/x.adx", 3, "media: %s: missing\n", "rom/x.adx"));
    EXPECT_FALSE(plat_log_failure("rom/x.adx", 3, "media: %s: missing\n", "rom/x.adx"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "@3[2017-11-06 11:43:49.0] board: record 00000007 kept\nmedia: rom/x.adx: missing\n");
    EXPECT_EQ(read_file(dbg() + "/p.log"), "Mon Nov 06 11:43:49 2017\n" + err);
    EXPECT_EQ(fail_count("rom/x.adx"), 2u);
    fail_log_reset();
    plat_log_reset_sink();
}

TEST_F(LogTest, LongMessageIsCutTo1024) {
    log_set_file_name("long.log", false);
    std::string big(2000, 'a');
    testing::internal::CaptureStderr();
    log_print(3, "%s", big.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(1024, 'a'));
}

TEST_F(LogTest, FileNamesAndStamps) {
    struct Case {
        const char* name;
        bool stamp;
        std::string want;
    } cases[] = {
        {nullptr, false, "qvd.log"},
        {nullptr, true, "./qvd-20171106-1143.log"},
        {"logs/a.txt", true, "logs/a-20171106-1143.txt"},
        {"run", true, "./run-20171106-1143"},
        {"", true, ""},
        {"plain.log", false, "plain.log"},
        {"a.b/c.tar.gz", true, "a.b/c.tar-20171106-1143.gz"},
    };
    for (const auto& c : cases) {
        log_set_file_name(c.name, c.stamp);
        EXPECT_EQ(std::string(log_state.file_name), c.want) << (c.name ? c.name : "(null)");
    }
    std::string longname(200, 'n');
    log_set_file_name(longname.c_str(), false);
    EXPECT_EQ(std::string(log_state.file_name), std::string(127, 'n'));

    // Every name opens inside the debug folder: drive letters, absolute paths and
    // ".." (from "-logfile=", "DebugLogFile" or "AppArgs") cannot lead elsewhere.
    log_set_file_name("logs/a.txt", true);
    EXPECT_EQ(log_file_path(), dbg() + "/logs/a-20171106-1143.txt");
    struct Where { const char* name; std::string path; } where[] = {
        {"W:/x.log", dbg() + "/x.log"},
        {"/etc/x.log", dbg() + "/etc/x.log"},
        {"../../../x.log", dbg() + "/x.log"},
        {"a/../../b.log", dbg() + "/b.log"},
        {"C:\\..\\y.log", dbg() + "/y.log"},
    };
    for (const auto& w : where) {
        log_set_file_name(w.name, false);
        EXPECT_EQ(log_file_path(), w.path) << w.name;
    }
}

// Planted links: the log file is not written through one, pruning does not walk
// a linked folder, and the error log is not moved into a linked ram folder.
TEST_F(LogTest, PlantedLinksAreNotFollowed) {
    char tmpl[] = "/tmp/qvd_log_out_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string out = tmpl;
    std::ofstream(out + "/victim") << "keep";
    std::ofstream(out + "/old.log") << "old";
    set_mtime(out + "/old.log", fixed_utc() - 999999);

    ASSERT_EQ(fs_make_dirs("Y:/dbg"), 0);
    ASSERT_EQ(symlink((out + "/victim").c_str(), (dbg() + "/t.log").c_str()), 0);
    log_set_file_name("t.log", false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(log_write(3, "line\n"), 1) << "the line still reaches standard error";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(out + "/victim"), "keep");
    log_set_file_name("", false);

    // The debug folder and the ram folder are links out of the root.
    log_close();
    ASSERT_EQ(fs_remove_tree("Y:/dbg"), 0);
    ASSERT_EQ(symlink(out.c_str(), dbg().c_str()), 0);
    ASSERT_EQ(symlink(out.c_str(), (root_ + "/y/ram").c_str()), 0);
    std::ofstream(root_ + "/y/err.log") << "crash";
    log_open_folder("Y:");
    EXPECT_TRUE(fs_exists("Y:/err.log")) << "not moved out of the root";
    EXPECT_EQ(read_file(out + "/old.log"), "old") << "not pruned";
    log_set_file_name("through.log", false);
    testing::internal::CaptureStderr();
    log_write(3, "x\n");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::ifstream(out + "/through.log").good());
    log_set_file_name("", false);
    std::string cmd = "rm -rf '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(LogTest, NewNameTakesEffectAfterCloseAndCwdIsUntouched) {
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    log_set_file_name("one.log", false);
    log_print(3, "first\n");
    log_set_file_name("two.log", false);
    log_print(3, "second\n");
    EXPECT_FALSE(fs_exists("Y:/dbg/two.log"));
    EXPECT_TRUE(log_close_file());
    EXPECT_FALSE(log_close_file());
    log_print(3, "third\n");
    EXPECT_EQ(read_file(dbg() + "/one.log"), "Mon Nov 06 11:43:49 2017\nfirst\nsecond\n");
    EXPECT_EQ(read_file(dbg() + "/two.log"), "Mon Nov 06 11:43:49 2017\nthird\n");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(LogTest, UnopenableFileStillReachesStderrAndRetries) {
    ASSERT_EQ(fs_make_dirs("Y:/dbg"), 0);
    ASSERT_EQ(fs_make_dirs("Y:/dbg/blocked.log"), 0);  // a directory where the file should be
    log_set_file_name("blocked.log", false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(log_write(3, "still here\n"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "still here\n");
    ASSERT_EQ(fs_remove_tree("Y:/dbg/blocked.log"), 0);
    EXPECT_EQ(log_write(3, "now\n"), 0);
}

TEST_F(LogTest, ErrorLogRotationAndPruning) {
    log_close();
    ASSERT_EQ(fs_make_dirs("Y:/ram/dbg"), 0);
    // An error log modified at 23:30 UTC on 5 November 2017 moves to the local time 08:30 on the 6th.
    std::ofstream(root_ + "/y/err.log") << "crash";
    struct tm mod = {};
    mod.tm_year = 117;
    mod.tm_mon = 10;
    mod.tm_mday = 5;
    mod.tm_hour = 23;
    mod.tm_min = 30;
    set_mtime(root_ + "/y/err.log", timegm(&mod));
    // Old error logs: 90 days and more go, younger stay; other names are not touched.
    std::string ram = root_ + "/y/ram/dbg";
    for (const char* n : {"err-old.log", "err-young.log", "keep.txt"}) std::ofstream(ram + "/" + n) << n;
    set_mtime(ram + "/err-old.log", fixed_utc() - 7776000);
    set_mtime(ram + "/err-young.log", fixed_utc() - 7776000 + 60);
    set_mtime(ram + "/keep.txt", fixed_utc() - 9999999);
    // Debug-folder files: 3 days and more go.
    ASSERT_EQ(fs_make_dirs("Y:/dbg/sub"), 0);
    for (const char* n : {"three.log", "almost.log", "noext"}) std::ofstream(dbg() + "/" + n) << n;
    set_mtime(dbg() + "/three.log", fixed_utc() - 259200);
    set_mtime(dbg() + "/almost.log", fixed_utc() - 259200 + 3600);
    set_mtime(dbg() + "/noext", fixed_utc() - 400000);

    log_open_folder("Y:");
    EXPECT_TRUE(log_state.err_log_rotated);
    EXPECT_EQ(log_state.err_log_time.tm_mday, 6);
    EXPECT_EQ(log_state.err_log_time.tm_hour, 8);
    EXPECT_EQ(read_file(ram + "/err-20171106-0830.log"), "crash");
    EXPECT_FALSE(fs_exists("Y:/err.log"));
    EXPECT_FALSE(fs_exists("Y:/ram/dbg/err-old.log"));
    EXPECT_TRUE(fs_exists("Y:/ram/dbg/err-young.log"));
    EXPECT_TRUE(fs_exists("Y:/ram/dbg/keep.txt"));
    EXPECT_FALSE(fs_exists("Y:/dbg/three.log"));
    EXPECT_TRUE(fs_exists("Y:/dbg/almost.log"));
    EXPECT_FALSE(fs_exists("Y:/dbg/noext"));
    EXPECT_TRUE(fs_exists("Y:/dbg/sub"));  // folders are never pruned
    EXPECT_STREQ(log_state.startup_time_text, "2017-11-06 11:43:49");
    EXPECT_EQ(dbg_dir, "Y:/dbg");

    // No error log: nothing moved, the flag stays clear.
    log_open_folder("Y:");
    EXPECT_FALSE(log_state.err_log_rotated);
    EXPECT_FALSE(err_log_rotate());
}

// Two crash reports within one minute keep both; a report reached through a planted link
// (the drive folder or the report itself) is neither moved nor pruned.
TEST_F(LogTest, CrashReportsAreKeptAndNeverTakenThroughLinks) {
    log_close();
    ASSERT_EQ(fs_make_dirs("Y:/ram/dbg"), 0);
    const std::string ram = root_ + "/y/ram/dbg";
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(root_ + "/y/err.log") << text;
        set_mtime(root_ + "/y/err.log", fixed_utc() - 9 * 3600);
        EXPECT_TRUE(err_log_rotate()) << text;
    }
    EXPECT_EQ(read_file(ram + "/err-20171106-0243.log"), "first");
    EXPECT_EQ(read_file(ram + "/err-20171106-0243-2.log"), "second");
    EXPECT_EQ(read_file(ram + "/err-20171106-0243-3.log"), "third");

    char tmpl[] = "/tmp/qvd_log_out_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string out = tmpl;
    std::ofstream(out + "/err.log") << "outside";
    set_mtime(out + "/err.log", fixed_utc() - 99999999);
    // The report is a link to a file outside.
    ASSERT_EQ(symlink((out + "/err.log").c_str(), (root_ + "/y/err.log").c_str()), 0);
    EXPECT_FALSE(err_log_rotate());
    EXPECT_EQ(read_file(out + "/err.log"), "outside");
    // The drive folder itself is a link out of the root.
    const std::string cmd = "rm -rf '" + root_ + "/y'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(symlink(out.c_str(), (root_ + "/y").c_str()), 0);
    EXPECT_FALSE(err_log_rotate());
    EXPECT_EQ(read_file(out + "/err.log"), "outside");
    ASSERT_EQ(unlink((root_ + "/y").c_str()), 0);
    const std::string rm = "rm -rf '" + out + "'";
    ASSERT_EQ(std::system(rm.c_str()), 0);
}

// The debug folder keeps to its size: the oldest files go at launch, and a log file that
// would pass the bound stops with one last line while standard error goes on.
TEST_F(LogTest, DebugFolderKeepsToItsSize) {
    log_close();
    log_set_folder_cap(8192);
    ASSERT_EQ(fs_make_dirs("Y:/dbg"), 0);
    for (int i = 0; i < 4; ++i) {
        const std::string p = dbg() + "/old" + std::to_string(i) + ".log";
        std::ofstream(p) << std::string(2000, 'o');
        set_mtime(p, fixed_utc() - 3600 + i);   // young enough for the age rule
    }
    log_open_folder("Y:");
    EXPECT_FALSE(fs_exists("Y:/dbg/old0.log"));
    EXPECT_FALSE(fs_exists("Y:/dbg/old1.log"));
    EXPECT_TRUE(fs_exists("Y:/dbg/old3.log"));
    log_set_file_name("big.log", false);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) log_print(3, "line %03d of a log that runs on and on and on\n", i);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 199"), std::string::npos);
    const std::string file = read_file(dbg() + "/big.log");
    EXPECT_LE(file.size() + 4000, 8192u + 200u);
    EXPECT_NE(file.find("the debug folder is full"), std::string::npos);
    EXPECT_EQ(file.find("line 199"), std::string::npos);
    log_set_file_name("", false);
    log_set_folder_cap(uint64_t(64) << 20);
}

TEST_F(LogTest, FrameStepClosesOnTheSwitchCombination) {
    imports_->player_input = fake_input;
    dbg_recent_clear();
    log_set_file_name("f.log", false);
    log_print(3, "a\n");
    g_on = 0x7000;  // one of bits 12..15 missing
    g_trigger = 1;
    log_frame_step();
    EXPECT_TRUE(log_state.file_open);
    g_on = 0xF000;
    g_trigger = 0;
    log_frame_step();
    EXPECT_TRUE(log_state.file_open);
    g_trigger = 1;
    log_frame_step();
    EXPECT_FALSE(log_state.file_open);
    EXPECT_EQ(dbg_recent_text(), "close log-file\n");
    log_print(3, "b\n");  // the next line reopens and replaces the content
    EXPECT_EQ(read_file(dbg() + "/f.log"), "Mon Nov 06 11:43:49 2017\nb\n");
}

TEST_F(LogTest, EventLogGetsEveryWrittenLineWithItsKind) {
    ASSERT_TRUE(plat_eventlog_open("qvdtest", PlatEventLogSink::File, "Y:/ev/qvd.log"));
    log_set_level(7);
    testing::internal::CaptureStderr();
    log_print(11, "bad thing\n");
    log_print(4, "careful\n");
    log_print(6, "fine\n");
    testing::internal::GetCapturedStderr();
    plat_eventlog_close();
    log_print(3, "not journaled\n");
    std::string ev = read_file(root_ + "/y/ev/qvd.log");
    EXPECT_NE(ev.find("qvdtest error seq="), std::string::npos) << ev;
    EXPECT_NE(ev.find("cat=1 bad thing\n"), std::string::npos) << ev;
    EXPECT_NE(ev.find("warning seq="), std::string::npos) << ev;
    EXPECT_NE(ev.find("success seq="), std::string::npos) << ev;
    EXPECT_EQ(ev.find("not journaled"), std::string::npos) << ev;
    EXPECT_FALSE(plat_eventlog_write(1, 0, 0, "closed"));
}

TEST_F(LogTest, SeveralThreadsKeepLinesWhole) {
    log_set_file_name("mt.log", false);
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) log_print(11, "thread %d line %d %s\n", t, i, "payload-payload-payload");
        });
    for (auto& th : threads) th.join();
    testing::internal::GetCapturedStderr();
    std::istringstream in(read_file(dbg() + "/mt.log"));
    std::string line;
    std::getline(in, line);  // the asctime line
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.rfind("@3[2017-11-06 11:43:49.0] thread ", 0), 0u) << line;
        ASSERT_NE(line.find(" payload-payload-payload"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 800);
}

// A debug print is cut at 1023 characters; only the last 64 KB of the text are kept.
TEST_F(LogTest, DbgPrintKeepsABoundedRecentText) {
    dbg_recent_clear();
    EXPECT_EQ(dbg_print("%d-%s", 5, std::string(2000, 'q').c_str()), 0);
    EXPECT_EQ(dbg_recent_text().size(), 1023u);
    for (int i = 0; i < 100; ++i) dbg_print("%s", std::string(1000, char('a' + i % 26)).c_str());
    const std::string kept = dbg_recent_text();
    EXPECT_EQ(kept.size(), 65536u);
    EXPECT_EQ(kept.back(), char('a' + 99 % 26));
    dbg_recent_clear();
    EXPECT_TRUE(dbg_recent_text().empty());
}

}  // namespace

// The debug print keeps its last 64 KiB, oldest text first, however much went through it.
TEST(DebugRecent, KeepsTheLast64KiBInOrder) {
    dbg_recent_clear();
    for (int i = 0; i < 20000; ++i) dbg_print("line %05d\n", i);  // 11 bytes each, 220,000 in all
    const std::string text = dbg_recent_text();
    ASSERT_EQ(text.size(), 65536u);
    EXPECT_EQ(text.substr(text.size() - 11), "line 19999\n");
    // 65536 = the last 5957 whole lines (14043 on) and 9 bytes of the one before them.
    EXPECT_EQ(text.substr(0, 20), "ne 14042\nline 14043\n");
    dbg_recent_clear();
    EXPECT_EQ(dbg_recent_text(), "");
}
