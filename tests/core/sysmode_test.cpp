/*
 * Drives the system mode manager frame by frame and checks which modes it enters, which errors it
 * shows and what it asks of its surroundings. The manager's questions and commands go through one
 * hook, which logs them in g_calls and answers from g_answers. A test scripts answers, brings the
 * manager to a mode, runs frames and then reads the mode, the launch block or the log of calls.
 * Since these are globals, the fixture clears them before each test. The last two tests check the
 * error table and the network detail order directly, without tasks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/battlesetup.h"
#include "base/debugflags.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "core/genparam.h"
#include "fakes/default_gen_param.h"
#include "core/launch.h"
#include "core/startcheck.h"
#include "core/sysmode.h"
#include "base/task.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

// Scripted answers by operation code. An entry holds for every later call with that code until the
// test changes it, whatever the arguments are.
std::map<int, int> g_answers;
// Each hook call in order, as operation and first argument; the second argument is not kept.
std::vector<std::pair<int, int>> g_calls;

// The call is logged before the answer is looked up, so commands and questions both appear in
// g_calls. An operation with no scripted entry gets the default answer, which is why a test names
// only what it wants to differ.
int hook(int op, int a, int b) {
    g_calls.push_back({op, a});
    auto it = g_answers.find(op);
    if (it != g_answers.end()) return it->second;
    return sysmode_default_answer(op, a, b);
}

class SysModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        task_system_init();
        setup_init();
        game_flow_reset();
        launch_block_reset();
        app_ctrl_flags = 0;
        g_answers.clear();
        g_calls.clear();
        sysmode_set_hook(hook);
        startcheck_set_hook(nullptr);
    }
    // Tasks are closed while the test hook is still installed, and only then is the hook taken
    // away. TransitionTable and the error test also call this between their cases, so it must
    // leave a state that SetUp can start from again.
    void TearDown() override {
        close_all_tasks();
        sysmode_set_hook(nullptr);
        launch_block_reset();
    }
    static int mode() { return sysmode_state().mode; }
    // Runs frames, recording each mode entered, until `until` is reached or the budget runs out.
    std::vector<int> run(int until, int frames) {
        // The mode after the first frame is recorded even if it is the starting mode, so
        // seen.front() need not be a change. Later entries are added only when the mode differs
        // from the last one, and the target itself is recorded before the loop stops.
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            run_tasks();
            if (seen.empty() || seen.back() != mode()) seen.push_back(mode());
            if (mode() == until) break;
        }
        return seen;
    }
    // Opens the manager and brings it into `m` directly (skipping the boot check).
    void start_at(int m) {
        // The first frame lets the newly opened manager start; the request written after it is
        // taken up in the second. A failed ASSERT here only returns from this helper, so the
        // calling test goes on.
        mode_manager_open();
        run_tasks();
        sysmode_state().request = m;
        run_tasks();
        ASSERT_EQ(mode(), m);
    }
};

TEST_F(SysModeTest, BootRunsTheStartupCheckThenTheNoticeThenIdle) {
    g_answers[SMQ_CABINET_VARIANT] = 0;
    mode_manager_open();
    auto seen = run(SM_NOTICE, 3000);
    EXPECT_EQ(seen, (std::vector<int>{SM_BOOT, SM_NOTICE}));
    EXPECT_EQ(launch_block.error_code, 0);
    EXPECT_FALSE(task_is_alive(STARTCHECK_TASK_ID));
    // The notice runs ten seconds, then idle; it is shown only once.
    int frames = 0;
    // The ten seconds are counted as 600 frames, which is 60 a second. The frame that entered the
    // notice was already spent in run(), hence the tolerance of 2.
    while (mode() == SM_NOTICE && frames < 2000) {
        run_tasks();
        ++frames;
    }
    EXPECT_EQ(mode(), SM_IDLE);
    EXPECT_NEAR(frames, 600, 2);
    EXPECT_EQ(sysmode_state().notice_shown, 1);
}

std::string g_log;
bool log_writer(int, const char* text) {
    g_log += text;
    return true;
}

// With nothing connected, the stand-ins boot the cabinet through the check into
// the idle and attract cycle, and the log tells the story.
TEST_F(SysModeTest, StandInsBootIntoIdleAndAttract) {
    sysmode_set_hook(nullptr);
    {
        // The log writer is replaced only inside this block, around the boot and its 4000 frames;
        // the checks below work on the collected text.
        ScopedImports<BaseImports> imp(base_imports());
        imp->event_log_write = log_writer;
        g_log.clear();
        mode_manager_open();
        for (int i = 0; i < 4000; ++i) run_tasks();
    }
    const char* order[] = {"system mode 0 (boot)", "startup check: COMPLETE.", "system mode 3 (idle)",
                           "system mode 4 (attract)", "system mode 5 (attract id)", "system mode 6 (attract movie)"};
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, with other text allowed between them. A line that is missing leaves the position
    // alone, so the following ones are still checked.
    size_t at = 0;
    for (const char* line : order) {
        size_t p = g_log.find(line, at);
        EXPECT_NE(p, std::string::npos) << line << "\n" << g_log;
        if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(g_log.find("error screen"), std::string::npos);
    EXPECT_EQ(launch_block.error_code, 0);
}

// One row of the transition test. A `from` of -1 means the manager is opened but no frame is run
// before recording starts, so the very first mode counts as entered. `answers` becomes the whole
// scripted set for that row.
struct Transition {
    const char* name;
    int from;
    std::map<int, int> answers;
    int test_mode;
    std::vector<int> expect;   // modes entered after `from`, in order
};

TEST_F(SysModeTest, TransitionTable) {
    // Rows often come in pairs that differ in one answer. Player state 1 leads from idle to the
    // game, while 0x41, the same bit 0 plus bit 6, lets idle run on into attract.
    const std::vector<Transition> table = {
        {"boot variant 1 goes to idle", SM_BOOT, {{SMQ_CABINET_VARIANT, 1}}, 0, {SM_IDLE}},
        {"boot title server closes (10)", SM_BOOT, {{SMQ_STARTUP_MODE, 2}}, 0, {SM_CLOSED_10}},
        {"boot live closes (9)", SM_BOOT, {{SMQ_STARTUP_MODE, 3}}, 0, {SM_CLOSED_9}},
        {"test option starts in the test menu, then the notice", -1, {{SMQ_CABINET_VARIANT, 0}}, 1,
         {SM_TEST_MENU, SM_NOTICE}},
        {"idle: a card goes to card entry", SM_IDLE, {{SMQ_CARD_PRESENT, 1}}, 0, {SM_CARD_ENTRY}},
        {"idle: a touch goes to card entry", SM_IDLE, {{SMQ_TOUCH, 1}}, 0, {SM_CARD_ENTRY}},
        {"idle: closing time blocks card entry", SM_IDLE,
         {{SMQ_CARD_PRESENT, 1}, {SMQ_CLOSING_ALLOWS_PLAY, 0}, {SMQ_ID_OVERLAY_IDLE, 1}}, 0, {SM_ATTRACT}},
        {"idle: a started player goes to the game", SM_IDLE, {{SMQ_PLAYER_STATE, 1}}, 0, {SM_GAME}},
        {"idle: player state bit 6 blocks the game", SM_IDLE,
         {{SMQ_PLAYER_STATE, 0x41}, {SMQ_ID_OVERLAY_IDLE, 1}}, 0, {SM_ATTRACT}},
        {"idle: recovery keys open card recovery", SM_IDLE, {{SMQ_RECOVERY_KEYS, 1}}, 0, {SM_CARD_RECOVERY}},
        {"idle: the attract button", SM_IDLE, {{SMQ_ATTRACT_BUTTON, 1}, {SM_ATTRACT_ADVANCE, 0}}, 0,
         {SM_ATTRACT, SM_IDLE}},
        {"idle: view wanted without the control bit stays", SM_IDLE,
         {{SMQ_VIEW_WANTED, 1}, {SMQ_ID_OVERLAY_IDLE, 1}}, 0, {SM_ATTRACT}},
        {"attract: step 1 of page kind 0 goes to the ID overlay, then the movie", SM_ATTRACT,
         {{SMQ_ATTRACT_DONE, 1}, {SMQ_ID_OVERLAY_IDLE, 1}, {SMQ_MOVIE_PLAYING, 0}}, 0,
         {SM_ATTRACT_ID, SM_ATTRACT_MOVIE, SM_ATTRACT}},
        {"attract: page kind 2 repeats the attract mode", SM_ATTRACT,
         {{SMQ_ATTRACT_DONE, 1}, {SMQ_ATTRACT_PAGE, 2}, {SM_ATTRACT_ADVANCE, 4}}, 0, {SM_IDLE}},
        {"attract: a player defers the game by 15 frames", SM_ATTRACT, {{SMQ_PLAYER_STATE, 1}}, 0, {SM_GAME}},
        {"attract: a match offer defers idle", SM_ATTRACT, {{SMQ_NET_MATCH_OFFER, 1}}, 0, {SM_IDLE}},
        {"card entry: entry result 2 returns to idle", SM_CARD_ENTRY, {{SMQ_ENTRY_RESULT, 2}}, 0, {SM_IDLE}},
        {"card entry: entry result 1 starts the game", SM_CARD_ENTRY, {{SMQ_ENTRY_RESULT, 1}}, 0, {SM_GAME}},
        {"mode 12 without a child returns to idle", SM_UNUSED_12, {}, 0, {SM_IDLE}},
        {"debug menu without its task returns to idle", SM_DEBUG_MENU, {}, 0, {SM_IDLE}},
    };
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        // Each row gets a fresh fixture, so no task, flag or answer carries over. The answers and
        // the test mode must be set after SetUp, which clears both, and before the manager opens,
        // since boot already depends on them.
        TearDown();
        SetUp();
        g_answers = t.answers;
        launch_block.test_mode = t.test_mode;
        std::vector<int> seen;
        // Three ways to begin: before any frame, one frame into boot so that boot itself is not
        // recorded, or directly in the wanted mode through start_at.
        if (t.from < 0) {
            mode_manager_open();
        } else if (t.from == SM_BOOT) {
            mode_manager_open();
            run_tasks();
        } else {
            start_at(t.from);
        }
        // Recording stops once as many modes were seen as the row expects, so anything the manager
        // does afterwards is not checked. A row that never gets there ends after 3000 frames with
        // a shorter list, which then fails the comparison.
        for (int i = 0; i < 3000 && seen.size() < t.expect.size(); ++i) {
            int before = mode();
            run_tasks();
            // Normally a mode is recorded only when a frame changes it. For a -1 row the first
            // frame is recorded regardless: the test option row thus gets SM_TEST_MENU from frame
            // 0 and SM_NOTICE from the later change.
            if (mode() != before || (seen.empty() && t.from < 0 && i == 0)) seen.push_back(mode());
        }
        EXPECT_EQ(seen, t.expect);
    }
}

TEST_F(SysModeTest, AttractDefersTheGameAndStopsThePages) {
    start_at(SM_ATTRACT);
    g_answers[SMQ_PLAYER_STATE] = 1;
    int frames = 0;
    while (mode() == SM_ATTRACT && frames < 100) {
        run_tasks();
        ++frames;
    }
    EXPECT_EQ(mode(), SM_GAME);
    // The player state is already 1 on the first counted frame, so leaving before frame 15 would
    // mean the delay was skipped. The two extra frames leave room for the request to be carried
    // out.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 17);
    bool stopped = false, told_sound = false;
    for (auto& c : g_calls) {
        stopped |= c.first == SM_ATTRACT_STOP;
        told_sound |= c.first == SM_SOUND_PREV_CARD_ENTRY && c.second == 0;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(told_sound);
    EXPECT_TRUE(game_task_is_running());
    EXPECT_EQ(sysmode_state().attract_step, 0);
}

TEST_F(SysModeTest, AttractStepFiveReturnsToIdle) {
    start_at(SM_IDLE);
    // Step 4 is the last value before the cycle ends. Entering attract raises it to 5 in the same
    // frame, and the next frame goes back to idle instead of showing another page.
    sysmode_state().attract_step = 4;
    g_answers[SMQ_ATTRACT_DONE] = 1;
    g_answers[SMQ_ID_OVERLAY_IDLE] = 1;
    run(SM_ATTRACT, 5);
    ASSERT_EQ(mode(), SM_ATTRACT);
    EXPECT_EQ(sysmode_state().attract_step, 5);
    run_tasks();
    EXPECT_EQ(mode(), SM_IDLE);
}

TEST_F(SysModeTest, IdleSetsTheCardEntryBitAndSaveSlotMode) {
    start_at(SM_IDLE);
    bool entry_on = false, slot_on = false;
    for (auto& c : g_calls) {
        // Plain assignment rather than |= makes the last call decide: a later call with 0 would
        // turn the result false again.
        if (c.first == SM_CARD_ENTRY_BIT) entry_on = c.second == 1;
        if (c.first == SM_SAVE_SLOT_MODE) slot_on = c.second == 1;
    }
    EXPECT_TRUE(entry_on);
    EXPECT_TRUE(slot_on);
}

// `code` and `detail` are written to the launch block, while the two status values are given as
// hook answers. `text` is the full screen text and also labels the case in a failure.
struct ErrorCase {
    int code;
    int detail;
    int net_status;
    int io_status;
    const char* text;
};

TEST_F(SysModeTest, ErrorsByCodeShowTheErrorScreen) {
    // Numbers are padded to four digits, so code 21 with detail 27 reads "Error 0027", and a
    // caution row changes the first word. With code 0 the error comes from the I/O status alone:
    // -104 becomes code 16, as the game test below shows, and the table has no row for 16, so the
    // screen falls back to 1000.
    const ErrorCase cases[] = {
        {12, 0, 0, 0, "Error 0913\n\nGame Program Not Found on Storage Device"},
        {23, 0, 0, 0, "Error 5101\n\nIC Card R/W Not Found"},
        {22, 1, 0, 0, "Error 5501\n\nTouch Panel Not Found"},
        {20, 0x80, 0, 0, "Error 8304\n\nNetwork failed (GAME)"},
        {20, 0, 0x400, 0, "Error 8001\n\nNetwork address error (DHCP)"},
        {21, 8106, 0, 0, "Caution 8106\n\nARC.Hub System Caution"},
        {21, 27, 0, 0, "Error 0027\n\nLow Battery"},
        {0, 0, 0, -101, "Error 6401\n\nJVS I/O board is not connected to main board"},
        {0, 0, 0, -104, "Error 1000\n\nUnknown Application Error"},
        {99, 0, 0, 0, "Error 1000\n\nUnknown Application Error"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        g_answers[SMQ_CABINET_VARIANT] = 1;
        g_answers[SMQ_NET_STATUS] = c.net_status;
        start_at(SM_IDLE);
        g_answers[SMQ_IO_STATUS] = c.io_status;
        launch_block.error_code = c.code;
        launch_block.error_detail = c.detail;
        auto seen = run(SM_ERROR, 5);
        ASSERT_EQ(mode(), SM_ERROR);
        // run() stops in the very frame that enters the error mode; one more frame is run before
        // the screen's work is read.
        run_tasks();
        const ErrorScreenWork* e = error_screen_work();
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->text, c.text);
        // The error screen holds; nothing else leaves it.
        for (int i = 0; i < 50; ++i) run_tasks();
        EXPECT_EQ(mode(), SM_ERROR);
    }
}

TEST_F(SysModeTest, IoErrorDuringTheGameWaitsForTheCreditToEnd) {
    g_answers[SMQ_CABINET_VARIANT] = 0;
    start_at(SM_GAME);
    g_answers[SMQ_IO_STATUS] = -104;
    for (int i = 0; i < 30; ++i) run_tasks();
    // While a credit is being played, status -104 is only remembered in error_after_credit. The
    // launch block stays at 0, because a code there would be an error to show at once.
    EXPECT_EQ(mode(), SM_GAME);
    EXPECT_EQ(sysmode_state().error_after_credit, 1);
    EXPECT_EQ(launch_block.error_code, 0);
    // The credit ends: the manager leaves the game and only then shows the error.
    TaskInfo* game = find_task(GAME_TASK_ID);
    ASSERT_NE(game, nullptr);
    // Marking the game task as closing stands for the end of the credit. The first frame after it
    // still reports the game mode, and code 16 is set only on the way to the error screen.
    game->flags |= TASK_CLOSING;
    auto seen = run(SM_ERROR, 10);
    EXPECT_EQ(seen.front(), SM_GAME);
    EXPECT_EQ(mode(), SM_ERROR);
    EXPECT_EQ(launch_block.error_code, 16);
}

TEST_F(SysModeTest, OtherIoErrorInTheGameEndsTheCredit) {
    start_at(SM_GAME);
    g_answers[SMQ_IO_STATUS] = -101;
    run_tasks();
    // Unlike -104, status -101 sets bit 12 in the game flow's flags within one frame. The mode and
    // the error code are still untouched at that point, so the game can wind down first.
    EXPECT_TRUE(game_flow().flags & (1u << 12));
    EXPECT_EQ(mode(), SM_GAME);
    EXPECT_EQ(launch_block.error_code, 0);
}

TEST_F(SysModeTest, TheFirstErrorWins) {
    g_answers[SMQ_IO_STATUS] = -105;
    start_at(SM_IDLE);
    // The I/O status would raise an error of its own, but a code already in the launch block is
    // not overwritten, so the screen names the card reader.
    launch_block.error_code = 23;   // set before the I/O status is looked at
    run(SM_ERROR, 5);
    EXPECT_EQ(launch_block.error_code, 23);
    run_tasks();
    EXPECT_STREQ(error_screen_work()->text, "Error 5101\n\nIC Card R/W Not Found");
}

TEST_F(SysModeTest, NetworkErrorScreenEndsWithRecoveryKeysAndClearsTheError) {
    g_answers[SMQ_CABINET_VARIANT] = 1;
    g_answers[SMQ_NET_STATUS] = 0x100;   // detail 28
    start_at(SM_IDLE);
    launch_block.error_code = 20;
    run(SM_ERROR, 5);
    run_tasks();
    // The launch block carries no detail here; 28 is worked out from status bit 0x100, as in the
    // bit order test at the end.
    EXPECT_EQ(error_screen_work()->detail, 28);
    g_answers[SMQ_RECOVERY_KEYS] = 1;
    for (int i = 0; i < 5; ++i) run_tasks();
    EXPECT_EQ(mode(), SM_ERROR);   // the status bits are not all there yet
    // 0x700 is 0x100, 0x200 and 0x400 together. The keys alone did nothing while only 0x100 was
    // set; with all three bits they end the screen, and the error code is cleared so that idle is
    // not left for the error again.
    g_answers[SMQ_NET_STATUS] = 0x700;
    g_answers[SMQ_RECOVERY_KEYS] = 1;
    auto seen = run(SM_IDLE, 10);
    EXPECT_EQ(mode(), SM_IDLE);
    EXPECT_EQ(launch_block.error_code, 0);
    EXPECT_EQ(sysmode_state().error_after_credit, 0);
}

TEST_F(SysModeTest, UnusedGamePointsPromptAcceptedInCardEntry) {
    g_answers[SMQ_ENTRY_RESULT] = 0;
    start_at(SM_CARD_ENTRY);
    EXPECT_EQ(mmgp_flags(), 0);
    ASSERT_TRUE(mmgp_request());
    g_answers[SMQ_OPERATOR_KEYS] = 1;
    g_answers[SMQ_UNUSED_GP] = 50;
    g_answers[SMQ_POPUP_RESULT] = -1;
    run_tasks();
    g_answers[SMQ_OPERATOR_KEYS] = 0;
    // Clearing the log here means that only a popup opened in the next frame counts, the one after
    // the operator key was seen. The popup result of -1 stands for no answer yet.
    g_calls.clear();
    run_tasks();
    bool opened = false;
    for (auto& c : g_calls) opened |= c.first == SM_POPUP_OPEN && c.second == 0x2206;
    EXPECT_TRUE(opened);
    g_answers[SMQ_POPUP_RESULT] = 2;   // yes
    run_tasks();
    EXPECT_EQ(mmgp_flags(), 1);
    run_tasks();
    EXPECT_EQ(mmgp_flags(), 1);   // kept while in card entry
    // Idle clears it.
    sysmode_state().request = SM_IDLE;
    // The first frame takes up the request for idle; the flag is checked after a second one, when
    // idle has run.
    run_tasks();
    run_tasks();
    EXPECT_EQ(mmgp_flags(), 0);
}

TEST_F(SysModeTest, UnusedGamePointsWithNoneLeftShowsTheNoPointsText) {
    start_at(SM_IDLE);
    ASSERT_TRUE(mmgp_request());
    g_answers[SMQ_OPERATOR_KEYS] = 1;
    // With 0 points left the same request opens popup 0x2101 instead of 0x2206, so the player is
    // not asked to confirm anything.
    g_answers[SMQ_UNUSED_GP] = 0;
    g_answers[SMQ_POPUP_RESULT] = -1;
    g_calls.clear();
    run_tasks();
    run_tasks();
    bool kind2 = false;
    for (auto& c : g_calls) kind2 |= c.first == SM_POPUP_OPEN && c.second == 0x2101;
    EXPECT_TRUE(kind2);
}

TEST(ErrorTable, LookupRows) {
    struct Row {
        int state, sub;
        int number;
        const char* text;
        bool caution;
        bool found;
    };
    // A failed lookup still fills the row with number 1000 and the unknown-error text, so callers
    // can print it without testing the result. State 20 shows both outcomes: sub 37 finds 8304,
    // sub 99 finds nothing.
    const Row rows[] = {
        {2, 0, 901, "Wrong Platform", false, true},
        {11, 5, 911, "Wrong Horizontal / Vertical Setting", false, true},
        {13, 0, 90, "High CPU Temperature", false, true},
        {15, -102, 6402, "JVS I/O board does not fulfill the game spec", false, true},
        {15, -112, 951, "USB Device Not Found", false, true},
        {15, -1, 1000, "Unknown Application Error", false, false},
        {24, 0, 3005, "Bonus Adder error", false, true},
        {20, 36, 3001, "Cabinet ID error", false, true},
        {20, 37, 8304, "Network failed (GAME)", false, true},
        {20, 99, 1000, "Unknown Application Error", false, false},
        {35, 7, 8301, "Network error (GAME-LAN)", false, true},
        {37, 0, 8304, "Network failed (GAME)", false, true},
        {21, 25, 25, "Main board Malfunctioning", false, true},
        {21, 8103, 8103, "ARC.Hub System error (TIMEOUT)", false, true},
        {21, 8106, 8106, "ARC.Hub System Caution", true, true},
        {21, 803, 803, "Invalid Config", false, true},
        {21, 800, 800, "Unknown Error", false, true},
        {21, 5, 1000, "Unknown Application Error", false, false},
        {16, 0, 1000, "Unknown Application Error", false, false},
        {0, 0, 1000, "Unknown Application Error", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ErrorTextRow out{};
        EXPECT_EQ(error_lookup(&out, r.state, r.sub), r.found);
        EXPECT_EQ(out.code, r.number);
        EXPECT_STREQ(out.text, r.text);
        EXPECT_EQ((out.flags & ERR_ROW_CAUTION) != 0, r.caution);
    }
    int rows_in_table = 0;
    // The row with code 65535 ends the table and is not counted. Adding or removing an error text
    // means changing the 47 below.
    for (const ErrorTextRow* t = error_table(); t->code != 65535; ++t) ++rows_in_table;
    EXPECT_EQ(rows_in_table, 47);
}

TEST(ErrorTable, NetworkDetailFollowsTheBitOrder) {
    // No bit set gives 37. Each following line pairs a winning bit with the one next in rank, so
    // together they fix the whole order: 0x400 beats 0x80, 0x80 beats 2, and so on down to 0x800.
    // The rank does not follow the bit values, so the checks must not be sorted.
    EXPECT_EQ(error_net_detail(0), 37);
    EXPECT_EQ(error_net_detail(0x200 | 0x400 | 1), 27);
    EXPECT_EQ(error_net_detail(0x400 | 0x80), 26);
    EXPECT_EQ(error_net_detail(0x80 | 2), 29);
    EXPECT_EQ(error_net_detail(2 | 0x20), 36);
    EXPECT_EQ(error_net_detail(0x20 | 0x40), 35);
    EXPECT_EQ(error_net_detail(0x40 | 0x10), 34);
    EXPECT_EQ(error_net_detail(0x10 | 1), 33);
    EXPECT_EQ(error_net_detail(1 | 0x100), 32);
    EXPECT_EQ(error_net_detail(0x100 | 0x1000), 28);
    EXPECT_EQ(error_net_detail(0x1000 | 0x800), 31);
    EXPECT_EQ(error_net_detail(0x800), 30);
}

}  // namespace
