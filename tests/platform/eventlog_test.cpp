// The platform event log: file sink format, reopen appends, closed writes refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/eventlog.h"
#include "platform/paths.h"

namespace {

TEST(PlatEventLog, FileSinkAppendsOneLinePerEvent) {
    char tmpl[] = "/tmp/qvd_evlog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The root is a process-wide setting and no fixture resets it here, so the old one is kept and
    // put back at the end.
    std::string saved = plat_storage_root();
    plat_set_storage_root(tmpl);

    // The word "closed" is searched for at the end, to show that a refused write also leaves no
    // text in the file.
    EXPECT_FALSE(plat_eventlog_write(kPlatEventError, 0, 0, "closed"));
    ASSERT_TRUE(plat_eventlog_open("qvd", PlatEventLogSink::File));
    EXPECT_TRUE(plat_eventlog_is_open());
    // This message brings its own newline and "back" below does not; the file must have one after
    // each.
    EXPECT_TRUE(plat_eventlog_write(kPlatEventError, 3, 7, "disk gone\n"));
    EXPECT_FALSE(plat_eventlog_write(kPlatEventError, 3, 8, nullptr));
    plat_eventlog_close();
    // Opening the same name again must add to the file: the line with seq=7 has to survive next to
    // seq=9.
    ASSERT_TRUE(plat_eventlog_open("qvd", PlatEventLogSink::File));
    EXPECT_TRUE(plat_eventlog_write(kPlatEventInformation, 0, 9, "back"));
    plat_eventlog_close();
    EXPECT_FALSE(plat_eventlog_is_open());

    std::ifstream f(std::string(tmpl) + "/y/eventlog/qvd.log");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    // The arguments 3 and 7 appear as cat=3 and seq=7, in swapped order. The search starts at the
    // space before the name, so what stands ahead of it is not checked.
    EXPECT_NE(text.find(" qvd error seq=7 cat=3 disk gone\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" qvd information seq=9 cat=0 back\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("closed"), std::string::npos);

    setenv("QVD_EVENTLOG", "off", 1);
    EXPECT_FALSE(plat_eventlog_open_default("qvd"));
    unsetenv("QVD_EVENTLOG");

    // A link planted in place of the file is not written through.
    const std::string log = std::string(tmpl) + "/y/eventlog/qvd.log", victim = std::string(tmpl) + "/victim";
    std::ofstream(victim) << "keep";
    // The real log has to go first, because symlink fails when the name already exists.
    std::remove(log.c_str());
    ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
    EXPECT_FALSE(plat_eventlog_open("qvd", PlatEventLogSink::File));
    std::ifstream v(victim);
    std::string kept;
    v >> kept;
    EXPECT_EQ(kept, "keep");

    // The old root is restored before the folder is deleted, so the setting never names a folder
    // that is gone.
    plat_set_storage_root(saved);
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Only the return values are checked; the text goes to the system log and is not read back.
TEST(PlatEventLog, SyslogSinkOpensAndWrites) {
    ASSERT_TRUE(plat_eventlog_open("qvd-test", PlatEventLogSink::Syslog));
    EXPECT_TRUE(plat_eventlog_write(kPlatEventWarning, 0, 1, "syslog sink check"));
    plat_eventlog_close();
    EXPECT_FALSE(plat_eventlog_is_open());
}

}  // namespace
