/*
 * Runs the start-up check task frame by frame against an emulated cabinet, then compares the
 * screen text, the launch error code and detail, and the requests the check made. The check asks
 * for device states and issues commands through one hook, which answers from a shared global
 * cabinet. The fixture resets that cabinet, the task system and the launch block, so a test
 * changes the cabinet after SetUp and before opening the check. Tests that must change a device
 * midway step the tasks themselves instead of using the common run loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/opsetting.h"
#include "core/launch.h"
#include "modes/startcheck.h"
#include "base/task.h"

namespace {

// An emulated cabinet: every device the check asks about, settable per test.
struct Cabinet {
    // The defaults describe a healthy cabinet whose check ends in COMPLETE, so a test sets only
    // what it wants to differ.
    int startup_mode = 0;
    int card_in_use = 1;
    int card_reader = SC_DEV_READY;
    int touch_panel = SC_DEV_READY;
    int net_task = 1;
    // In these tests 2 gives an OK line and 3 an NG line. Item 0 drives the network line; item 3
    // drives the game server line under the connection heading.
    int items[5] = {2, 2, 2, 2, 2};
    int net_flags = 0;
    int name_flags = 0;
    int settings_checked = 0;
    int extend_present = 1;
    int install_phase = SC_INSTALL_NONE;
    int install_permille = 0;
    int install_error = 0;
    int defrag_state = 0;
    int defrag_result = 0;
    int reboots = 0;
    int install_requests = 0;
    // Object set numbers in the order of the calls, so that load order and free order can be
    // compared.
    std::vector<int> loaded, freed;
};
// Global because the hook is a plain function with no context argument through which a test could
// pass its own cabinet.
Cabinet g_cab;

// Serves both queries, which return a cabinet field, and commands, which are recorded and return
// 0. An operation not listed is also answered with 0.
int hook(int op, int a, int) {
    Cabinet& c = g_cab;
    switch (op) {
    case SCQ_EXTEND_PRESENT: return c.extend_present;
    case SC_OBJSET_LOAD: c.loaded.push_back(a); return 0;
    case SC_OBJSET_FREE: c.freed.push_back(a); return 0;
    case SCQ_DEFRAG_STATE: return c.defrag_state;
    case SCQ_DEFRAG_RESULT: return c.defrag_result;
    case SCQ_STARTUP_MODE: return c.startup_mode;
    case SCQ_CARD_READER_IN_USE: return c.card_in_use;
    case SCQ_CARD_READER: return c.card_reader;
    case SCQ_TOUCH_PANEL: return c.touch_panel;
    case SCQ_NET_TASK: return c.net_task;
    case SCQ_NET_ITEM: return (a >= 0 && a < 5) ? c.items[a] : 0;
    case SCQ_NET_FLAGS: return c.net_flags;
    case SCQ_NAME_FLAGS: return c.name_flags;
    case SCQ_NET_SETTINGS_CHECKED: return c.settings_checked;
    // Only counts the request. The install phase does not move by itself; a test has to advance
    // it.
    case SC_EXTEND_INSTALL: ++c.install_requests; return 0;
    case SCQ_INSTALL_PHASE: return c.install_phase;
    case SCQ_INSTALL_PERMILLE: return c.install_permille;
    case SCQ_INSTALL_ERROR: return c.install_error;
    case SC_REBOOT: ++c.reboots; return 0;
    default: return 0;
    }
}

class StartCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        launch_block_reset();
        // Drops whatever the previous test or table case set, including the recorded loads, frees
        // and reboots.
        g_cab = Cabinet{};
        startcheck_set_hook(hook);
    }
    void TearDown() override {
        // Tasks close while the hook is still installed, because closing the check can itself send
        // a command, such as stopping the storage tool.
        close_all_tasks();
        startcheck_set_hook(nullptr);
        launch_block_reset();
    }
    // Runs the check until its task has gone; returns the screen text as it last stood.
    std::string run_check(int budget = 4000) {
        startup_check_open();
        std::string text;
        // The budget ends the loop if the check never finishes, so callers that need the end must
        // also test that the task has gone.
        for (int i = 0; i < budget; ++i) {
            run_tasks();
            char buf[4096];
            // The work is there only while the task lives, so the text is copied every frame and
            // the last copy outlives the task.
            if (startup_check_work()) {
                startup_check_text(buf, sizeof buf);
                text = buf;
            }
            if (!task_is_alive(STARTCHECK_TASK_ID)) break;
        }
        return text;
    }
    static bool has(const std::string& text, const char* line) { return text.find(line) != std::string::npos; }
};

TEST_F(StartCheckTest, HealthyCabinetCompletes) {
    std::string t = run_check();
    EXPECT_FALSE(task_is_alive(STARTCHECK_TASK_ID));
    EXPECT_EQ(launch_block.error_code, 0);
    EXPECT_EQ(t,
              "SYSTEM STARTUP\n\n"
              "  CHECKING STORAGE ... SKIP\n\n"
              "  CHECKING IC CARD R/W ... OK\n\n"
              "  CHECKING TOUCH PANEL ... OK\n\n"
              "  CHECKING NETWORK ... OK\n\n"
              "  CHECKING EXTEND IMAGE ... OK\n\n"
              "  CHECKING CONNECTION\n\n"
              "    ARC.HUB AUTH ... OK\n\n"
              "    ARC.HUB UPLOAD ... OK\n\n"
              "    ARC.HUB GAME SERVER ... OK\n\n"
              "    LOCAL GAME SERVER ... OK\n\n"
              "COMPLETE.\n\n");
    // The resident sets were preloaded in order, and are freed in the reverse one.
    ASSERT_GE(g_cab.loaded.size(), 20u);
    // Only the two ends and a minimum count are checked, not every number between 19 and 42.
    EXPECT_EQ(g_cab.loaded.front(), 19);
    EXPECT_EQ(g_cab.loaded.back(), 42);
    // Freeing also goes through the hook, so it has to happen before TearDown removes it.
    startup_free_resident_objsets();
    ASSERT_GE(g_cab.freed.size(), 20u);
    EXPECT_EQ(g_cab.freed.front(), 42);
    EXPECT_EQ(g_cab.freed.back(), 19);
}

struct Failure {
    const char* name;
    // A plain function pointer, so the table's lambdas cannot capture and work only on the cabinet
    // handed to them.
    void (*apply)(Cabinet& c);
    const char* line;   // the line that shows the failure
    // 0 means the check is expected to complete despite the NG line; the detail is then not
    // compared.
    int code;
    int detail;
};

TEST_F(StartCheckTest, EachDeviceFailingInTurn) {
    // Network failures share code 20 and differ in the detail: a failed item 0 gives 0x80, or
    // 0x400 once the settings were checked, while flags are passed on as they are, so 0x100 |
    // 0x800 arrives as 0x900 even though the network line says OK.
    const Failure cases[] = {
        {"card reader", [](Cabinet& c) { c.card_reader = SC_DEV_FAILED; }, "  CHECKING IC CARD R/W ... NG", 23, 0},
        {"touch panel", [](Cabinet& c) { c.touch_panel = SC_DEV_FAILED; }, "  CHECKING TOUCH PANEL ... NG", 22, 1},
        {"network item 0", [](Cabinet& c) { c.items[0] = 3; }, "  CHECKING NETWORK ... NG", 20, 0x80},
        {"network settings checked", [](Cabinet& c) { c.items[0] = 3; c.settings_checked = 1; },
         "  CHECKING NETWORK ... NG", 20, 0x400},
        {"network task flag", [](Cabinet& c) { c.net_flags = 0x10; }, "  CHECKING NETWORK ... OK", 20, 0x10},
        {"names disagree", [](Cabinet& c) { c.name_flags = 0x100 | 0x800; }, "  CHECKING NETWORK ... OK", 20,
         0x900},
        {"extend image on a server", [](Cabinet& c) { c.extend_present = 0; c.startup_mode = 1; },
         "  CHECKING EXTEND IMAGE ... NG", 12, 0},
        {"extend image install fails", [](Cabinet& c) {
             // In start-up mode 0 a missing image starts an install, and the installer's own error
             // 41 becomes the code. The case above, in mode 1, fails with code 12 instead.
             c.extend_present = 0;
             c.install_phase = SC_INSTALL_FAILED;
             c.install_error = 41;
         },
         "    INSTALLING EXTEND IMAGE ... NG", 41, 0},
        {"connection item 3", [](Cabinet& c) { c.items[3] = 3; }, "    ARC.HUB GAME SERVER ... NG", 0, 0},
    };
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.name);
        // The framework runs these once per test, not per case. Without them the first case's
        // error would stay in the launch block and hide the later ones.
        TearDown();
        SetUp();
        f.apply(g_cab);
        std::string t = run_check();
        EXPECT_FALSE(task_is_alive(STARTCHECK_TASK_ID));
        EXPECT_TRUE(has(t, f.line)) << t;
        if (f.code != 0) {
            EXPECT_TRUE(has(t, "ERROR.\n\n")) << t;
            EXPECT_FALSE(has(t, "COMPLETE.")) << t;
            EXPECT_EQ(launch_block.error_code, f.code);
            EXPECT_EQ(launch_block.error_detail, f.detail);
        } else {
            // A failed connection alone, without a network flag, does not fail the check.
            EXPECT_TRUE(has(t, "COMPLETE.\n\n")) << t;
            EXPECT_EQ(launch_block.error_code, 0);
        }
    }
}

TEST_F(StartCheckTest, ConnectionFlagFailsAfterTheConnectionLines) {
    g_cab.items[2] = 3;
    g_cab.items[1] = 0;
    int frames = 0;
    startup_check_open();
    // The flag appears only once the connections are being checked.
    while (task_is_alive(STARTCHECK_TASK_ID) && frames < 4000) {
        // Fetched anew each frame, since there may be no work yet or no longer.
        const StartupCheckWork* w = startup_check_work();
        // Step 7 is the connection stage. Raising the flag any earlier would not show that flags
        // are still looked at this late.
        if (w && w->step == 7) g_cab.net_flags = 0x2;
        run_tasks();
        ++frames;
    }
    EXPECT_EQ(launch_block.error_code, 20);
    EXPECT_EQ(launch_block.error_detail, 2);
}

TEST_F(StartCheckTest, FirstErrorWins) {
    launch_block.error_code = 7;   // set by the platform start-up
    // Alone this would record code 22; the 7 already present must stay, though the screen still
    // ends in ERROR.
    g_cab.touch_panel = SC_DEV_FAILED;
    std::string t = run_check();
    EXPECT_TRUE(has(t, "ERROR."));
    EXPECT_EQ(launch_block.error_code, 7);
}

TEST_F(StartCheckTest, ModesSkipDeviceLines) {
    struct Case {
        int mode, card_in_use;
        bool card_line, touch_line;
    };
    // Modes 2 and 3 hide both device lines whatever the reader setting; in mode 0 an unused reader
    // hides only its own line.
    const Case cases[] = {{2, 1, false, false}, {3, 1, false, false}, {0, 0, false, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        g_cab.startup_mode = c.mode;
        g_cab.card_in_use = c.card_in_use;
        std::string t = run_check();
        EXPECT_EQ(has(t, "IC CARD"), c.card_line);
        EXPECT_EQ(has(t, "TOUCH PANEL"), c.touch_line);
        EXPECT_TRUE(has(t, "COMPLETE."));
    }
}

// The program's own answers: the operator settings' start-up mode and their card-reader bit
// decide which device lines the check shows.
TEST_F(StartCheckTest, TheOperatorSettingsDecideWhichDevicesAreChecked) {
    // Two questions go to the program's own answers and the rest to the emulated cabinet, so the
    // devices stay healthy while the settings vary.
    startcheck_set_hook([](int op, int a, int b) {
        if (op == SCQ_STARTUP_MODE || op == SCQ_CARD_READER_IN_USE) return startcheck_default_answer(op, a, b);
        return hook(op, a, b);
    });
    OperatorSetting& op = operator_settings();
    // The settings are global and the fixture does not reset them, so they are copied here and put
    // back after the loop.
    const OperatorSetting kept = op;
    struct Case {
        uint8_t mode;
        uint32_t flags;
        bool card_line, touch_line;
    };
    // Bit 0 of the flags is the reader bit: 0x0F and 0x01 show the card line in modes 0 and 1,
    // 0x0E hides it.
    const Case cases[] = {{0, 0x0F, true, true}, {0, 0x0E, false, true}, {1, 0x01, true, true}, {2, 0x0F, false, false},
                          {3, 0x0F, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        op.startup_mode = c.mode;
        op.flags = c.flags;
        // The fixture's SetUp is not used between cases because it would put the plain hook back
        // in place of the one above.
        close_all_tasks();
        launch_block_reset();
        const std::string t = run_check();
        EXPECT_EQ(has(t, "  CHECKING IC CARD R/W ... OK"), c.card_line) << t;
        EXPECT_EQ(has(t, "  CHECKING TOUCH PANEL ... OK"), c.touch_line) << t;
        EXPECT_TRUE(has(t, "COMPLETE.")) << t;
    }
    op = kept;
}

// Mode 2 hides the reader's line but not its failure: code 23 is recorded all the same.
TEST_F(StartCheckTest, SkippedReaderThatFailedStillFails) {
    g_cab.startup_mode = 2;
    g_cab.card_reader = SC_DEV_FAILED;
    std::string t = run_check();
    EXPECT_FALSE(has(t, "IC CARD"));
    EXPECT_EQ(launch_block.error_code, 23);
}

TEST_F(StartCheckTest, OnlyReportFlagsPass) {
    // These bits pass alone or together; 0x800 appears in a failing detail only when 0x100 is set
    // with it.
    for (int flags : {0x800, 0x1000, 0x1800}) {
        TearDown();
        SetUp();
        g_cab.name_flags = flags;
        std::string t = run_check();
        EXPECT_TRUE(has(t, "COMPLETE.")) << flags;
        EXPECT_EQ(launch_block.error_code, 0);
    }
}

TEST_F(StartCheckTest, SatelliteInstallsTheExtendImageAndReboots) {
    g_cab.extend_present = 0;
    g_cab.install_phase = SC_INSTALL_WAITING;
    startup_check_open();
    std::string seen_waiting, seen_progress;
    char buf[4096];
    for (int i = 0; i < 3000 && g_cab.reboots == 0; ++i) {
        const StartupCheckWork* w = startup_check_work();
        if (w && w->step == 6 && w->sub_step == 3) {
            startup_check_text(buf, sizeof buf);
            std::string t = buf;
            // Each phase is left only after its text was seen on screen, so the test cannot skip
            // past a display that never appeared.
            if (g_cab.install_phase == SC_INSTALL_WAITING && has(t, "WAITING")) {
                seen_waiting = t;
                g_cab.install_phase = SC_INSTALL_PROGRESS;
                // Thousandths shown as a percentage with one decimal: 423 becomes 42.3%.
                g_cab.install_permille = 423;
            } else if (g_cab.install_phase == SC_INSTALL_PROGRESS && has(t, "42.3%")) {
                seen_progress = t;
                g_cab.install_phase = SC_INSTALL_DONE;
            }
        }
        run_tasks();
    }
    EXPECT_TRUE(has(seen_waiting, "    INSTALLING EXTEND IMAGE ... WAITING\n")) << seen_waiting;
    EXPECT_TRUE(has(seen_progress, "    INSTALLING EXTEND IMAGE ... 42.3%\n")) << seen_progress;
    EXPECT_EQ(g_cab.install_requests, 1);
    EXPECT_EQ(g_cab.reboots, 1);
    startup_check_text(buf, sizeof buf);
    // The cabinet still reports 423 here, so the 100.0% comes from the finished phase and not from
    // the last progress value.
    EXPECT_TRUE(has(buf, "  CHECKING EXTEND IMAGE ... NG\n\n    INSTALLING EXTEND IMAGE ... 100.0%\n\n    REBOOT\n\n"))
        << buf;
    // The reboot is asked again every frame until the platform restarts.
    run_tasks();
    EXPECT_EQ(g_cab.reboots, 2);
    EXPECT_TRUE(task_is_alive(STARTCHECK_TASK_ID));
}

TEST_F(StartCheckTest, StorageToolShowsSecondsThenItsResult) {
    g_cab.defrag_state = 1;
    startup_check_open();
    char buf[4096];
    for (int i = 0; i < 200; ++i) run_tasks();
    startup_check_text(buf, sizeof buf);
    EXPECT_TRUE(has(buf, "  CHECKING STORAGE ...   0 sec\n")) << buf;
    // The result is set together with the finished state, before the next frame, so one run of the
    // tasks is enough to show it.
    g_cab.defrag_state = 2;
    g_cab.defrag_result = 7;   // out of range: clamped to TIMEOUT
    run_tasks();
    startup_check_text(buf, sizeof buf);
    EXPECT_TRUE(has(buf, "  CHECKING STORAGE ... TIMEOUT\n")) << buf;
}

TEST_F(StartCheckTest, ClosingWhileTheToolRunsStopsIt) {
    int stops = 0;
    // The hook cannot capture, so it reaches the local counter through a static pointer. That is
    // assigned in a separate statement because a static initialiser would run only once, even if
    // the test were repeated.
    static int* s_stops;
    s_stops = &stops;
    startcheck_set_hook([](int op, int a, int b) {
        // The tool never finishes, which keeps the check in its storage step until the tasks are
        // closed.
        if (op == SCQ_DEFRAG_STATE) return 1;
        if (op == SC_DEFRAG_STOP) ++*s_stops;
        return startcheck_default_answer(op, a, b);
    });
    startup_check_open();
    for (int i = 0; i < 10; ++i) run_tasks();
    // Closed here and not left to TearDown, because the stop command writes to a counter that
    // lives only as long as this test body.
    close_all_tasks();
    EXPECT_EQ(stops, 1);
}

}  // namespace
