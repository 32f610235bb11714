// Child processes: exit codes, a killed child, a missing program, a running child.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/clock.h"
#include "platform/process.h"

namespace {

// Polls until the child exits (bounded); the poll result and the code.
int wait_exit(int64_t pid, uint32_t* code) {
    // At most 500 polls 10 ms apart, about five seconds. A result of 0 means the child was still
    // running at the end; any other poll result, an error included, is returned at once.
    for (int i = 0; i < 500; ++i) {
        int r = plat_process_poll(pid, code);
        if (r != 0) return r;
        plat_sleep_us(10000);
    }
    return 0;
}

}  // namespace

TEST(PlatProcess, ExitCodesAndSignals) {
    struct Case {
        const char* script;
        uint32_t code;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128u + SIGTERM}};
    // The shell expands $$ to its own pid and so kills itself; death by a signal is reported as
    // 128 plus its number, 143 for SIGTERM.
    for (const Case& c : cases) {
        char sh[] = "sh", dash_c[] = "-c";
        std::string script = c.script;
        char* argv[] = {sh, dash_c, script.data(), nullptr};
        int64_t pid = plat_process_spawn(argv);
        ASSERT_GT(pid, 0) << c.script;
        // A value no case expects, so "exit 0" passes only if the poll really writes the code.
        uint32_t code = 0xDEAD;
        EXPECT_EQ(wait_exit(pid, &code), 1) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
        EXPECT_EQ(plat_process_poll(pid, &code), -1) << "reaped once: " << c.script;
    }
}

TEST(PlatProcess, RunningChildAndMissingProgram) {
    char sleep_prog[] = "sleep", secs[] = "0.3";
    char* argv[] = {sleep_prog, secs, nullptr};
    int64_t pid = plat_process_spawn(argv);
    ASSERT_GT(pid, 0);
    uint32_t code = 0;
    // Polled straight after the spawn, well within the child's 0.3 seconds, so it must still be
    // running.
    EXPECT_EQ(plat_process_poll(pid, &code), 0);
    EXPECT_EQ(wait_exit(pid, &code), 1);
    EXPECT_EQ(code, 0u);

    char missing[] = "qvd-no-such-program-here";
    char* argv2[] = {missing, nullptr};
    // The spawn itself must report the missing program, not hand back a child that fails later.
    EXPECT_EQ(plat_process_spawn(argv2), -1);
    char* empty[] = {nullptr};
    EXPECT_EQ(plat_process_spawn(empty), -1);
    EXPECT_EQ(plat_process_poll(0, &code), -1);
}
