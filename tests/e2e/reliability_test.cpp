// The program against an unlucky operator's set-ups: a storage root it may not
// own, two starts in a row with a crash report between them, a signal at once
// after launch, and board processes that never take a link.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"

namespace fs = std::filesystem;

namespace {

// True once the process has a handler for sig (its caught-signal mask shows it).
bool catches(int pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
    return false;
}

bool wait_catches(int pid, int sig, int timeout_ms) {
    for (int i = 0; i < timeout_ms; ++i) {
        if (catches(pid, sig)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

TEST(Reliability, StorageRootThatIsNotAFolderIsRefused) {
    Program p;
    std::ofstream(p.storage_root()) << "a file, not a folder";
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.log;
    EXPECT_NE(r.log.find("refused: not a folder"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("launch set-up done"), std::string::npos) << r.log;
}

// The first start on a board clears the hard-disk data once and stamps the
// board; a crash report left before the next start survives it.
TEST(Reliability, CrashReportSurvivesTheNextStart) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    ProgramRun r = p.wait(60000);
    ASSERT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("last ran another game"), std::string::npos) << r.log;
    fs::create_directories(p.storage_root() + "/y");
    std::ofstream(p.storage_root() + "/y/err.log") << "crash report";
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    r = p.wait(60000);
    ASSERT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("last ran another game"), std::string::npos) << r.log;
    int reports = 0;
    for (const auto& e : fs::directory_iterator(p.storage_root() + "/ram/dbg")) {
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        if (e.path().filename().string().rfind("err-", 0) == 0 && ss.str() == "crash report") ++reports;
    }
    EXPECT_EQ(reports, 1);
}

// The handlers are in place before any start-up work: a SIGTERM as soon as the
// program can take one ends it through the ordered teardown.
TEST(Reliability, SignalRightAfterLaunchEndsCleanly) {
    Program p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(wait_catches(p.pid(), SIGTERM, 30000));
    const std::string early = p.output();
    p.signal(SIGTERM);
    // Longer than the program's own 60-s quit deadline, so a slow teardown shows as its
    // "ending now" line and exit status rather than as a test timeout.
    ProgramRun r = p.wait(120000);
    EXPECT_EQ(early.find("subsystems ready"), std::string::npos) << early;
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.term_signal, 0) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("qvd: exit"), std::string::npos) << r.log;
}

// Board processes whose ports accept nothing (queues full): the start-up's waits
// are bounded and a SIGTERM ends them.
TEST(Reliability, StuckBoardProcessesDoNotHoldTheStartUp) {
    std::vector<int> fds;
    int base = 0;
    for (int attempt = 0; attempt < 20 && !base; ++attempt) {
        int b = 20000 + int((getpid() * 7919 + attempt * 131) % 30000);
        std::vector<int> got;
        for (int i = 0; i < 7; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(b + i));
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 0) != 0) {
                ::close(fd);
                break;
            }
            got.push_back(fd);
            // Fill the queue: these links are never accepted.
            for (int k = 0; k < 3; ++k) {
                int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
                got.push_back(c);
            }
        }
        if (got.size() == 7 * 4) {
            base = b;
            fds = got;
        } else {
            for (int fd : got) ::close(fd);
        }
    }
    ASSERT_NE(base, 0);
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_PCP_PORT_BASE", std::to_string(base)}}));
    ASSERT_TRUE(wait_catches(p.pid(), SIGTERM, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto t0 = std::chrono::steady_clock::now();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    const auto took = std::chrono::steady_clock::now() - t0;
    for (int fd : fds) ::close(fd);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("cannot reach the master process"), std::string::npos) << r.log;
    // The teardown still reports to the processes, each report bounded.
    // Generous: under a loaded sanitizer build the bounded reports alone took 40 s.
    EXPECT_LT(took, std::chrono::seconds(55)) << r.log;
}
