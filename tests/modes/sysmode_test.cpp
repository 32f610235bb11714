// The system-mode manager over the real modules it asks: the card task behind the
// reader emulator, the touch panel behind its emulated controller, the player data,
// the operator settings, the board's region and I/O link, the logo screen, the attract
// task and the card entry.
#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "attract/adv.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/task.h"
#include "card/cardbuild.h"
#include "card/cardrec.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "modes/startcheck.h"
#include "modes/sysmode.h"
#include "fake_card_reader.h"
#include "fakes/default_gen_param.h"
#include "hud/popup.h"
#include "ui2d/touch_panel.h"
#include "ui2d/touch_panel_emu.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "kulib/kulib.h"
#include "platform/board.h"
#include "platform/serial.h"
#include "render/render_core.h"
#include "screens/entry/card_entry.h"
#include "tmp_root.h"
#include "base/task.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

class SysModeTest : public ::testing::Test {
public:
    TmpRoot root;
    std::unique_ptr<FakeCardReader> reader;
    TouchControllerEmu touch_emu;

    void SetUp() override {
        load_default_gen_param();
        task_system_init();
        setup_init();
        game_flow_reset();
        launch_block_reset();
        app_ctrl_flags = 0;
        board_set_settings(BoardSettings{});   // region 1: cabinet variant 0
        board_test_inject_jvs_fault(0);
        operator_settings().startup_mode = 0;
        // The start-up check asks the devices: a cabinet without a reader (the tests that
        // want one start it) whose touch panel is the desktop's mouse.
        operator_settings().flags &= ~0x1u;
        plat_serial_set_mapping("COM2", "mouse");
        tpdev_task_open();
        pdata_unload();
        input_init();   // the board's switches and the layer's edges start clear
        input_update();
        input_exit();
        input_left_pad() = PadState{};
        if (GameInput* first = game_input_bank(0)) first->trigger = 0;
        startcheck_set_hook(nullptr);
    }
    void TearDown() override {
        close_all_tasks();
        card_task_destroy();
        reader.reset();
        plat_serial_set_mapping("CARDT", "");
        plat_serial_set_mapping("COM2", "");
        operator_settings().flags |= 0x1u;
        tpdev_set_port(nullptr);
        board_test_inject_jvs_fault(0);
        input_exit();
        pdata_unload();
        input_left_pad() = PadState{};
        launch_block_reset();
        ku_test_reset_all();
    }
    static int mode() { return sysmode_state().mode; }
    void frame() {
        run_tasks();
        if (reader) {
            card_task_step();
            usleep(200);
            reader->pump();
            usleep(200);
        }
    }
    // Runs frames, recording each mode entered, until `until` is reached or the budget runs out.
    std::vector<int> run(int until, int frames) {
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            frame();
            if (seen.empty() || seen.back() != mode()) seen.push_back(mode());
            if (mode() == until) break;
        }
        return seen;
    }
    // Opens the manager and brings it into `m` directly (skipping the boot check).
    void start_at(int m) {
        mode_manager_open();
        frame();
        sysmode_state().request = m;
        frame();
        ASSERT_EQ(mode(), m);
    }
    // The card task on a pseudo-terminal with the reader emulator at its other end.
    void reader_on() {
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        plat_serial_set_mapping("CARDT", "pty");
        card_task_create("CARDT");
        reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
        ASSERT_TRUE(reader->open());
    }
    void insert_card() {
        reader_on();
        reader->insert(fake_card(0x1234, "PILOT"));
        for (int i = 0; i < 400 && !(card_task_flags() & cardflag::ACCEPTED_ANY); ++i) {
            card_task_step();
            usleep(200);
            reader->pump();
            usleep(200);
        }
        ASSERT_TRUE(card_task_flags() & cardflag::ACCEPTED_ANY);
    }
    void touch_panel_pressed() {
        if (!tpdev_work()) {
            tpdev_set_port(&touch_emu);
            tpdev_task_open();
            frame();
        }
        TouchState s{};
        s.pressed = 1;
        s.touching = 1;
        ASSERT_TRUE(tpdev_inject_state(&s));
    }
    // A player loaded from save slot 0 (its state word non-zero), with `state` as the word.
    static void load_player(uint32_t state) {
        PlayerSaveRecord& slot = save_slot_record();
        save_record_init(slot);
        save_record_seal(slot);
        ASSERT_TRUE(save_slot_load_pdata());
        pdata_current().state = state;
    }
    // The operator's service switch held, then a grip button pressed, through the board.
    static void service_switch_with(uint32_t button) {
        input_init();
        board_jvs_set_bits(4, 0x2, true);
        input_update();
        board_jvs_set_bits(2, button, true);
        input_update();
    }
};

TEST_F(SysModeTest, BootRunsTheStartupCheckThenTheNoticeThenIdle) {
    mode_manager_open();
    auto seen = run(SM_NOTICE, 3000);
    EXPECT_EQ(seen, (std::vector<int>{SM_BOOT, SM_NOTICE}));
    EXPECT_EQ(launch_block.error_code, 0);
    EXPECT_FALSE(task_is_alive(STARTCHECK_TASK_ID));
    // The notice runs ten seconds, then idle; it is shown only once.
    int frames = 0;
    while (mode() == SM_NOTICE && frames < 2000) {
        frame();
        ++frames;
    }
    EXPECT_EQ(mode(), SM_IDLE);
    EXPECT_NEAR(frames, 600, 2);
    EXPECT_EQ(sysmode_state().notice_shown, 1);
}

// The movie player's thread logs too: the test's log is kept under a lock.
std::mutex g_log_mutex;
std::string g_log;
bool log_writer(int, const char* text) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log += text;
    return true;
}
std::string log_text() {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    return g_log;
}

// With no card, no touch and no player, the cabinet cycles through idle (the logo
// screen), the attract pages, the ID overlay and the attract movie; the log tells it.
TEST_F(SysModeTest, IdleCyclesThroughTheAttractModes) {
    board_set_settings([] {
        BoardSettings b;
        b.region = 2;   // variant 1: no start-up notice
        return b;
    }());
    {
        ScopedImports<BaseImports> imp(base_imports());
        imp->event_log_write = log_writer;
        {
            std::lock_guard<std::mutex> lock(g_log_mutex);
            g_log.clear();
        }
        mode_manager_open();
        // The pages wait on the movie player's thread, which a loaded machine runs late: the
        // bound is time, not frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (log_text().find("system mode 6 (attract movie)") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            frame();
            usleep(100);
        }
    }
    const std::string log = log_text();
    const char* order[] = {"system mode 0 (boot)", "startup check: COMPLETE.", "system mode 3 (idle)",
                           "system mode 4 (attract)", "system mode 5 (attract id)", "system mode 6 (attract movie)"};
    size_t at = 0;
    for (const char* line : order) {
        size_t p = log.find(line, at);
        EXPECT_NE(p, std::string::npos) << line << "\n" << log;
        if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(log.find("error screen"), std::string::npos);
    EXPECT_EQ(launch_block.error_code, 0);
}

// The attract movie's white is its own: a movie that cannot play does not leave the
// attract pages after it on a white screen.
TEST_F(SysModeTest, TheAttractMovieGivesBackTheScreenColour) {
    mode_manager_open();
    frame();  // the boot sets its own colour
    game_display.clear_color[0] = game_display.clear_color[1] = game_display.clear_color[2] = 0.25f;
    game_display.clear_color[3] = 1.0f;
    sysmode_state().request = SM_ATTRACT_MOVIE;
    frame();
    ASSERT_EQ(mode(), SM_ATTRACT_MOVIE);
    run(SM_ATTRACT, 600);
    ASSERT_NE(mode(), SM_ATTRACT_MOVIE);
    EXPECT_FLOAT_EQ(game_display.clear_color[0], 0.25f);
    EXPECT_FLOAT_EQ(game_display.clear_color[2], 0.25f);
}

struct Transition {
    const char* name;
    int from;
    std::function<void(SysModeTest&)> setup;
    std::function<void(SysModeTest&)> after_start;   // once the manager is in `from`
    int test_mode;
    std::vector<int> expect;   // modes entered after `from`, in order
};

struct SysModeTransitions : SysModeTest {};

TEST_F(SysModeTransitions, TransitionTable) {
    auto region = [](int r) {
        BoardSettings b;
        b.region = uint8_t(r);
        board_set_settings(b);
    };
    const std::vector<Transition> table = {
        {"boot variant 1 goes to idle", SM_BOOT, [&](SysModeTest&) { region(2); }, nullptr, 0, {SM_IDLE}},
        {"boot title server closes (10)", SM_BOOT, [](SysModeTest&) { operator_settings().startup_mode = 2; },
         nullptr, 0, {SM_CLOSED_10}},
        {"boot live closes (9)", SM_BOOT, [](SysModeTest&) { operator_settings().startup_mode = 3; }, nullptr, 0,
         {SM_CLOSED_9}},
        {"idle: a card goes to card entry", SM_IDLE, [](SysModeTest& t) { t.insert_card(); }, nullptr, 0,
         {SM_CARD_ENTRY}},
        {"idle: a touch goes to card entry", SM_IDLE, nullptr, [](SysModeTest& t) { t.touch_panel_pressed(); }, 0,
         {SM_CARD_ENTRY}},
        {"idle: a started player goes to the game", SM_IDLE, [](SysModeTest&) { load_player(1); }, nullptr, 0,
         {SM_GAME}},
        {"idle: player state bit 6 blocks the game", SM_IDLE, [](SysModeTest&) { load_player(0x41); }, nullptr, 0,
         {SM_ATTRACT}},
        {"idle: recovery keys open card recovery", SM_IDLE, nullptr,
         [](SysModeTest&) { service_switch_with(0x200); }, 0, {SM_CARD_RECOVERY}},
        {"idle: dash alone is no recovery", SM_IDLE, nullptr,
         [](SysModeTest&) {
             input_init();
             board_jvs_set_bits(2, 0x200, true);
             input_update();
         },
         0, {SM_ATTRACT}},
        {"idle: view wanted without the control bit stays", SM_IDLE, nullptr, nullptr, 0, {SM_ATTRACT}},
        {"mode 12 without a child returns to idle", SM_UNUSED_12, nullptr, nullptr, 0, {SM_IDLE}},
    };
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        TearDown();
        SetUp();
        if (t.setup) t.setup(*this);
        launch_block.test_mode = t.test_mode;
        std::vector<int> seen;
        if (t.from < 0) {
            mode_manager_open();
        } else if (t.from == SM_BOOT) {
            mode_manager_open();
            frame();
        } else {
            start_at(t.from);
        }
        if (t.after_start) t.after_start(*this);
        for (int i = 0; i < 3000 && seen.size() < t.expect.size(); ++i) {
            int before = mode();
            frame();
            if (mode() != before || (seen.empty() && t.from < 0 && i == 0)) seen.push_back(mode());
        }
        EXPECT_EQ(seen, t.expect);
    }
}

// The test option starts in the operator's test menu; when the menu ends, a variant-0
// cabinet shows the start-up notice. The debug menu returns to idle when it ends.
TEST_F(SysModeTest, TestAndDebugMenusRunTheirTasksAndLeaveWhenTheyEnd) {
    launch_block.test_mode = 1;
    mode_manager_open();
    frame();
    ASSERT_EQ(mode(), SM_TEST_MENU);
    frame();
    TaskInfo* menu = find_task(TEST_MENU_TASK_ID);
    ASSERT_NE(menu, nullptr);
    menu->flags |= TASK_CLOSING;
    run(SM_NOTICE, 10);
    EXPECT_EQ(mode(), SM_NOTICE);
    launch_block.test_mode = 0;
    sysmode_state().request = SM_DEBUG_MENU;
    frame();
    frame();
    ASSERT_EQ(mode(), SM_DEBUG_MENU);
    TaskInfo* debug = find_task(DEBUG_MENU_TASK_ID);
    ASSERT_NE(debug, nullptr);
    debug->flags |= TASK_CLOSING;
    run(SM_IDLE, 10);
    EXPECT_EQ(mode(), SM_IDLE);
}

TEST_F(SysModeTest, CardEntryEndsBackInIdleWithoutGamePoints) {
    insert_card();
    start_at(SM_IDLE);
    auto seen = run(SM_CARD_ENTRY, 20);
    ASSERT_EQ(mode(), SM_CARD_ENTRY);
    EXPECT_TRUE(find_task(65) != nullptr);   // the card entry task runs
    // The entry finishes without game points: back to idle.
    CardEntryWork* w = card_entry_work();
    ASSERT_NE(w, nullptr);
    w->pending_mode = 10;
    run(SM_IDLE, 200);
    EXPECT_EQ(mode(), SM_IDLE);
}

// The card check loads the card's player data while the entry still runs (PIN, game
// points and the rest follow): the game waits for the entry's own end.
TEST_F(SysModeTest, APlayerLoadedDuringCardEntryDoesNotStartTheGame) {
    insert_card();
    start_at(SM_IDLE);
    run(SM_CARD_ENTRY, 20);
    for (int i = 0; i < 3; ++i) frame();   // the entry task has begun
    ASSERT_EQ(mode(), SM_CARD_ENTRY);
    PlayerSaveRecord& slot = save_slot_record();
    save_record_init(slot);
    save_rec_set_u32(slot, cardofs::CARD_ID, 0x4321);   // not the player data held before
    save_record_seal(slot);
    ASSERT_TRUE(save_slot_load_pdata());
    ASSERT_NE(pdata_current().state, 0u);
    run(SM_GAME, 30);
    EXPECT_EQ(mode(), SM_CARD_ENTRY);
}

TEST_F(SysModeTest, AttractDefersTheGameAndStopsThePages) {
    start_at(SM_ATTRACT);
    ASSERT_NE(adv_work(), nullptr);
    load_player(1);
    int frames = 0;
    while (mode() == SM_ATTRACT && frames < 100) {
        bool stop_seen = adv_work() && adv_work()->stop_requested;
        frame();
        ++frames;
        if (frames == 2) {
            EXPECT_TRUE(stop_seen || (adv_work() && adv_work()->stop_requested));
        }
    }
    EXPECT_EQ(mode(), SM_GAME);
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 17);
    EXPECT_TRUE(game_task_is_running());
    EXPECT_EQ(sysmode_state().attract_step, 0);
}

TEST_F(SysModeTest, AttractStepFiveReturnsToIdle) {
    start_at(SM_IDLE);
    sysmode_state().attract_step = 4;
    run(SM_ATTRACT, 600);
    ASSERT_EQ(mode(), SM_ATTRACT);
    EXPECT_EQ(sysmode_state().attract_step, 5);
    // The attract button ends the page at once; step 5 goes back to idle.
    game_input_bank(0)->trigger = 0x100;
    frame();
    frame();
    EXPECT_EQ(mode(), SM_IDLE);
}

TEST_F(SysModeTest, IdleSetsTheCardEntryBitAndSaveSlotMode) {
    reader_on();
    start_at(SM_IDLE);
    EXPECT_TRUE(card_task_flags() & cardflag::ENTRY);
    EXPECT_EQ(cardimpl::save_slot_mode(), 1);
    EXPECT_EQ(save_slot_record_index(), -1);
    sysmode_state().request = SM_ERROR;
    frame();
    frame();
    EXPECT_FALSE(card_task_flags() & cardflag::ENTRY);
    EXPECT_EQ(cardimpl::save_slot_mode(), 0);
}

struct ErrorCase {
    int code;
    int detail;
    int io_status;
    const char* text;
};

TEST_F(SysModeTest, ErrorsByCodeShowTheErrorScreen) {
    const ErrorCase cases[] = {
        {12, 0, 0, "Error 0913\n\nGame Program Not Found on Storage Device"},
        {23, 0, 0, "Error 5101\n\nIC Card R/W Not Found"},
        {22, 1, 0, "Error 5501\n\nTouch Panel Not Found"},
        {20, 0x80, 0, "Error 8304\n\nNetwork failed (GAME)"},
        {21, 8106, 0, "Caution 8106\n\nARC.Hub System Caution"},
        {21, 27, 0, "Error 0027\n\nLow Battery"},
        {0, 0, -101, "Error 6401\n\nJVS I/O board is not connected to main board"},
        {0, 0, -104, "Error 1000\n\nUnknown Application Error"},
        {99, 0, 0, "Error 1000\n\nUnknown Application Error"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        BoardSettings b;
        b.region = 2;
        board_set_settings(b);
        input_init();
        start_at(SM_IDLE);
        board_test_inject_jvs_fault(c.io_status);
        launch_block.error_code = c.code;
        launch_block.error_detail = c.detail;
        run(SM_ERROR, 5);
        ASSERT_EQ(mode(), SM_ERROR);
        frame();
        const ErrorScreenWork* e = error_screen_work();
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->text, c.text);
        // The error screen holds; nothing else leaves it.
        for (int i = 0; i < 50; ++i) frame();
        EXPECT_EQ(mode(), SM_ERROR);
    }
}

TEST_F(SysModeTest, IoErrorDuringTheGameWaitsForTheCreditToEnd) {
    input_init();
    start_at(SM_GAME);
    board_test_inject_jvs_fault(-104);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(mode(), SM_GAME);
    EXPECT_EQ(sysmode_state().error_after_credit, 1);
    EXPECT_EQ(launch_block.error_code, 0);
    // The credit ends: the manager leaves the game and only then shows the error.
    TaskInfo* game = find_task(GAME_TASK_ID);
    ASSERT_NE(game, nullptr);
    game->flags |= TASK_CLOSING;
    auto seen = run(SM_ERROR, 10);
    EXPECT_EQ(seen.front(), SM_GAME);
    EXPECT_EQ(mode(), SM_ERROR);
    EXPECT_EQ(launch_block.error_code, 16);
}

TEST_F(SysModeTest, OtherIoErrorInTheGameEndsTheCredit) {
    input_init();
    start_at(SM_GAME);
    board_test_inject_jvs_fault(-101);
    frame();
    EXPECT_TRUE(game_flow().flags & (1u << 12));
    EXPECT_EQ(mode(), SM_GAME);
    EXPECT_EQ(launch_block.error_code, 0);
}

TEST_F(SysModeTest, TheFirstErrorWins) {
    input_init();
    board_test_inject_jvs_fault(-105);
    start_at(SM_IDLE);
    launch_block.error_code = 23;   // set before the I/O status is looked at
    run(SM_ERROR, 5);
    EXPECT_EQ(launch_block.error_code, 23);
    frame();
    EXPECT_STREQ(error_screen_work()->text, "Error 5101\n\nIC Card R/W Not Found");
}

TEST_F(SysModeTest, LeavingTheErrorScreenClearsTheError) {
    BoardSettings b;
    b.region = 2;
    board_set_settings(b);
    start_at(SM_IDLE);
    launch_block.error_code = 23;
    run(SM_ERROR, 5);
    frame();
    ASSERT_NE(error_screen_work(), nullptr);
    close_child_tasks(find_task(SYSMODE_TASK_ID));   // the screen ends
    auto seen = run(SM_IDLE, 10);
    EXPECT_EQ(mode(), SM_IDLE);
    EXPECT_EQ(launch_block.error_code, 0);
    EXPECT_EQ(sysmode_state().error_after_credit, 0);
}

// The unused-game-points prompt over the real popup task: the operator keys open it,
// the answer yes is kept while in card entry and dropped in idle.
TEST_F(SysModeTest, UnusedGamePointsPromptOpensAPopupAndEndsWithItsAnswer) {
    popup_task_open();
    start_at(SM_IDLE);
    ASSERT_TRUE(mmgp_request());
    service_switch_with(0x400);
    frame();
    input_update();   // the press is over
    frame();
    ASSERT_EQ(popup_window_count(), 1);
    const PopupWindow* w = popup_front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->options, 0x2101u);   // nothing left: the no-points text with OK
    ASSERT_NE(w->text, nullptr);
    EXPECT_NE(std::string(w->text).find("未使用ＧＰはないため"), std::string::npos);
    popup_front()->result = POPUP_ANSWER_OK;
    for (int i = 0; i < 200 && popup_window_count() > 0; ++i) frame();
    EXPECT_EQ(mmgp_flags(), 0);
    // Without the operator's service switch the action button asks for nothing.
    board_jvs_set_bits(4, 0x2, false);
    board_jvs_set_bits(2, 0x400, false);
    input_update();
    board_jvs_set_bits(2, 0x400, true);
    input_update();
    frame();
    frame();
    EXPECT_EQ(popup_window_count(), 0);
}

// With points the previous play left, the operator's request in card entry asks whether to
// start with them; the answer yes is kept through the entry and dropped back in idle.
TEST_F(SysModeTest, UnusedGamePointsAcceptedInCardEntryAreKeptUntilIdle) {
    pdata_current().game_points = 30.0f;
    cardimpl::pdata_keep_unused_game_points();   // what the previous play left
    popup_task_open();
    insert_card();
    start_at(SM_IDLE);
    run(SM_CARD_ENTRY, 20);
    ASSERT_EQ(mode(), SM_CARD_ENTRY);
    ASSERT_TRUE(mmgp_request());
    service_switch_with(0x400);
    frame();
    input_update();
    frame();
    ASSERT_EQ(popup_window_count(), 1);
    const PopupWindow* w = popup_front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->options, 0x2206u);   // the start question with yes and no
    ASSERT_NE(w->text, nullptr);
    const std::string text = w->text;
    EXPECT_NE(text.find("●未使用ＧＰ\t30ＧＰ"), std::string::npos) << text;
    EXPECT_NE(text.find("未使用ＧＰを使ってゲームスタートしますか？"), std::string::npos) << text;
    popup_front()->result = POPUP_ANSWER_YES;
    for (int i = 0; i < 200 && popup_window_count() > 0; ++i) frame();
    EXPECT_EQ(mmgp_flags(), 1);
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_EQ(mode(), SM_CARD_ENTRY);
    EXPECT_EQ(mmgp_flags(), 1) << "kept while the entry runs";
    // The entry ends without a start: back in idle the answer is gone.
    ASSERT_NE(card_entry_work(), nullptr);
    card_entry_work()->pending_mode = 10;
    run(SM_IDLE, 200);
    ASSERT_EQ(mode(), SM_IDLE);
    frame();
    EXPECT_EQ(mmgp_flags(), 0);
    pdata_take_unused_gp();   // the cabinet's record of them, for the next test
}

TEST(ErrorTable, LookupRows) {
    struct Row {
        int state, sub;
        int number;
        const char* text;
        bool caution;
        bool found;
    };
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
    for (const ErrorTextRow* t = error_table(); t->code != 65535; ++t) ++rows_in_table;
    EXPECT_EQ(rows_in_table, 47);
}

TEST(ErrorTable, NetworkDetailFollowsTheBitOrder) {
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
