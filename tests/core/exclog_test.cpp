// Exception logger: each case runs in a forked child that installs the logger and
// faults on purpose; the parent reads the report the child left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/exclog.h"
#include "platform/paths.h"

namespace {

// A missing file reads as an empty string, so a child that left no report fails the content
// checks.
std::string read_file(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Leaves the default action in place, so the logger has no previous handler (the
// sanitizer's own handler would otherwise be the one chained to).
void reset_signals() {
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, SIG_DFL);
}

// Each test gets its own storage root, and the Y: path is mapped below it, so reports from
// different tests cannot mix.
class ExcLog : public ::testing::Test {
protected:
    std::string root;
    std::string report;
    void SetUp() override {
        // The fast style forks without starting the program again, so the child writes under the
        // root made here. A restarted child would run SetUp itself and report into another
        // directory.
        GTEST_FLAG_SET(death_test_style, "fast");
        // A writable array, as mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/qvd_exclog_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        plat_set_storage_root(root);
        report = plat_map_path("Y:/err.log");
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }
};

// The volatile write keeps the compiler from dropping the bad store, and noinline gives the fault
// a stack frame of its own.
[[gnu::noinline]] void touch(volatile int* p) { *p = 7; }

// The exit codes separate the failures: 3 means the logger did not install, 4 that the write did
// not fault. Death by SIGSEGV shows that the default action still follows the report. The address
// 0x1238 must come back as Parameter[1].
TEST_F(ExcLog, AccessViolationWritesTheWholeReport) {
    EXPECT_EXIT(
        {
            reset_signals();
            if (exception_logger_install("Y:/err.log") != 0) _exit(3);
            touch(reinterpret_cast<volatile int*>(uintptr_t(0x1238)));
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    std::string r = read_file(report);
    ASSERT_EQ(r.rfind("Exception Logger:\n\nExceptionAddress: ", 0), 0u) << r.substr(0, 200);
    EXPECT_NE(r.find("   ExceptionCode: c0000005\n"), std::string::npos);
    EXPECT_NE(r.find("NumberParameters: 2\n"), std::string::npos);
    EXPECT_NE(r.find("    Parameter[0]: 00000001\n"), std::string::npos);  // a write
    EXPECT_NE(r.find("    Parameter[1]: 0000000000001238\n"), std::string::npos);
#if defined(__x86_64__)
    EXPECT_NE(r.find("\nrax="), std::string::npos);
    EXPECT_NE(r.find("\niopl="), std::string::npos);
    EXPECT_NE(r.find("\nst0="), std::string::npos);
    EXPECT_NE(r.find("\nfpcw="), std::string::npos);
#endif
    // Modules: the test program itself is listed with its full path.
    char exe[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_NE(r.find(std::string("   ") + exe + "\n"), std::string::npos);
    // Stack: the faulting frame first, then the callers, all in one module or another.
    size_t st = r.find(" # ChildEBP");
    ASSERT_NE(st, std::string::npos);
    // The search starts at the stack heading, so a similar number earlier in the report cannot
    // match.
    EXPECT_NE(r.find("\n00 ", st), std::string::npos);
    EXPECT_NE(r.find("\n01 ", st), std::string::npos);
    // Longer than one buffer: written in several pieces, no line lost or split.
    EXPECT_GT(r.size(), 1024u);
    EXPECT_EQ(r.back(), '\n');
    EXPECT_EQ(r.find("\n\n\n"), std::string::npos);
}

TEST_F(ExcLog, FaultOnAWorkerThreadIsReported) {
    EXPECT_EXIT(
        {
            reset_signals();
            if (exception_logger_install("Y:/err.log") != 0) _exit(3);
            std::thread t([] {
                // Called by the worker itself, before it faults. The signal ends the whole
                // process, so the join above _exit(4) does not return.
                exception_logger_thread_init();
                touch(reinterpret_cast<volatile int*>(uintptr_t(0x40)));
            });
            t.join();
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    std::string r = read_file(report);
    EXPECT_EQ(r.rfind("Exception Logger:\n\nExceptionAddress: ", 0), 0u);
    EXPECT_NE(r.find("    Parameter[1]: 0000000000000040\n"), std::string::npos);
    EXPECT_NE(r.find(" # ChildEBP"), std::string::npos);
}

// Returns 42 for SIGILL and 40 for other signals, so the parent can tell that the right signal
// number was passed on.
void chained(int sig, siginfo_t*, void*) { _exit(40 + (sig == SIGILL ? 2 : 0)); }

// The handler goes in before the logger, which can only chain to what it finds when it installs.
// Exit code 42 with a report on disk shows that both ran.
TEST_F(ExcLog, PreviousHandlerGetsTheSignalAfterTheReport) {
    EXPECT_EXIT(
        {
            reset_signals();
            struct sigaction sa{};
            sa.sa_sigaction = chained;
            sa.sa_flags = SA_SIGINFO;
            sigaction(SIGILL, &sa, nullptr);
            if (exception_logger_install("Y:/err.log") != 0) _exit(3);
            __builtin_trap();
        },
        ::testing::ExitedWithCode(42), "");
    std::string r = read_file(report);
    EXPECT_EQ(r.rfind("Exception Logger:\n\n", 0), 0u);
    EXPECT_NE(r.find("   ExceptionCode: c000001d\n"), std::string::npos);
}

// The report carries the raised code c0000417 with no parameters, yet the process still ends by
// SIGABRT.
TEST_F(ExcLog, RaisedCodeIsReportedInPlaceOfTheAbort) {
    EXPECT_EXIT(
        {
            reset_signals();
            if (exception_logger_install("Y:/err.log") != 0) _exit(3);
            exception_raise(EXC_INVALID_PARAMETER);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    std::string r = read_file(report);
    EXPECT_NE(r.find("   ExceptionCode: c0000417\n"), std::string::npos);
    EXPECT_NE(r.find("NumberParameters: 0\n"), std::string::npos);
}

// The first text takes 1001 bytes, and 101 more would pass 1024, so it is written out before the
// second is stored. A text of 1024 characters leaves no room for a terminator even in an empty
// buffer and is dropped whole.
TEST_F(ExcLog, BufferFlushesBeforeOverflowAndDropsOversizedText) {
    EXPECT_EXIT(
        {
            reset_signals();
            if (exception_logger_install("Y:/err.log") != 0) _exit(3);
            exception_log_append((std::string(1000, 'a') + "\n").c_str());
            exception_log_append((std::string(100, 'b') + "\n").c_str());  // does not fit: flush first
            exception_log_append(std::string(1024, 'c').c_str());         // dropped
            exception_log_append("end\n");
            exception_log_flush();
            exception_log_flush();  // nothing buffered: nothing written
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // No header is expected, since nothing faulted, and "end" appears once although flush ran
    // twice.
    EXPECT_EQ(read_file(report), std::string(1000, 'a') + "\n" + std::string(100, 'b') + "\nend\n");
}

}  // namespace
