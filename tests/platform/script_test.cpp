// Input scripts: bad lines refused with their number, events pressing the board's
// controls on the script's clock, wait-mode pausing that clock and timing out, and the
// resume point a relaunch carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/script.h"

namespace {

const std::vector<std::string> kModes = {"boot", "attract", "test menu", "GAME_LOOP", "RESULT", "result page 8"};

struct ScriptTest : ::testing::Test {
    void SetUp() override {
        plat_script_reset();
        board_jvs_clear();
        while (board_coin_take(0) > 0) {}
        while (board_service_take() > 0) {}
    }
    void TearDown() override { plat_script_reset(); }
    static BoardJvsState jvs() {
        BoardJvsState s{};
        board_jvs_read(&s);
        return s;
    }
    static bool load(const std::string& text) {
        std::string why;
        bool ok = plat_script_load_text(text, kModes, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
};

TEST_F(ScriptTest, BadLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* starts;   // the error begins with this
        const char* mentions; // and names this
    };
    const Case cases[] = {
        {"10 coin1 tap\nx start1 tap\n", "line 2:", "frame number"},
        {"# a comment\n\n5 coin9 tap\n", "line 3:", "coin9"},
        {"5 start1 press\n", "line 1:", "down, up or tap"},
        {"5 start1 tap 0\n", "line 1:", "count"},
        {"5 start1 tap 1000\n", "line 1:", "count"},
        {"5 move 0.5\n", "line 1:", "two values"},
        {"5 move 1.5 0\n", "line 1:", "-1 to 1"},
        {"5 grip nan 0\n", "line 1:", "-1 to 1"},
        {"5 touch -1 10\n", "line 1:", "pixel"},
        {"5 touch-at\n", "line 1:", "target name"},
        {"5 touch-at Map_Point 3\n", "line 1:", "target name"},
        {"5 touch-at map/point\n", "line 1:", "a-z"},
        {"5 touch-by 10\n", "line 1:", "two pixel offsets"},
        {"5 touch-by 10 x\n", "line 1:", "two pixel offsets"},
        {"5 capture\n", "line 1:", "path"},
        {"5 wait-mode lobby\n", "line 1:", "attract"},   // the known modes are listed
        {"5 wait-mode attract 0\n", "line 1:", "time-out"},
        {"5 release now\n", "line 1:", "nothing more"},
        {"20 coin1 tap\n10 coin1 tap\n", "line 2:", "before"},
        {"5\n", "line 1:", "missing"},
        {"99999999999999 coin1 tap\n", "line 1:", "frame number"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(plat_script_load_text(c.text, kModes, &why)) << c.text;
        EXPECT_EQ(why.rfind(c.starts, 0), 0u) << c.text << " -> " << why;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.text << " -> " << why;
        EXPECT_FALSE(plat_script_loaded());
    }
    // Comments, blank lines, CR-LF line ends and every spelling of a mode pass.
    EXPECT_TRUE(load("# header\r\n\r\n0 start1 tap # trailing\r\n1 wait-mode Test_Menu 5\r\n2 wait-mode game-loop\n"));
}

TEST_F(ScriptTest, EventsPressTheBoardOnTheScriptClock) {
    ASSERT_TRUE(load("0 coin1 tap 2\n"
                     "1 start1 down\n"
                     "3 start1 up\n"
                     "3 move -1 1\n"
                     "4 grip 0.5 -0.5\n"
                     "5 card down\n"
                     "5 grip-d down\n"
                     "5 test tap\n"
                     "6 service-credit tap\n"));
    // Frame 0: the first coin.
    ASSERT_TRUE(plat_script_step());
    EXPECT_EQ(board_coin_take(0), 1);
    // Frame 1: start held on panel 1 only.
    ASSERT_TRUE(plat_script_step());
    EXPECT_TRUE(jvs().player[0] & 0x01);
    EXPECT_FALSE(jvs().player[1] & 0x01);
    ASSERT_TRUE(plat_script_step());   // frame 2
    EXPECT_TRUE(jvs().player[0] & 0x01);
    // Frame 3: start released, the stick at full left and forward.
    ASSERT_TRUE(plat_script_step());
    EXPECT_FALSE(jvs().player[0] & 0x01);
    EXPECT_EQ(jvs().analog[0], 0x0000);
    EXPECT_EQ(jvs().analog[1], 0xFFFF);
    // Frame 4: the second coin of the tap pair; the grip half way.
    ASSERT_TRUE(plat_script_step());
    EXPECT_EQ(board_coin_take(0), 1);
    EXPECT_NEAR(jvs().analog[6], 0xC000, 1);
    EXPECT_NEAR(jvs().analog[7], 0x4000, 1);
    // Frame 5: card on the left grip, the fourth button on the right, TEST on the push switches.
    ASSERT_TRUE(plat_script_step());
    EXPECT_TRUE(jvs().left & 0x8000);
    EXPECT_TRUE(jvs().right & 0x800);
    EXPECT_TRUE(jvs().push & 0x1);
    ASSERT_TRUE(plat_script_step());   // frame 6
    EXPECT_EQ(board_service_take(), 1);
    ASSERT_TRUE(plat_script_step());   // frame 7: a tap lets go after its hold
    EXPECT_FALSE(jvs().push & 0x1);
    EXPECT_EQ(board_coin_take(0), 0);
}

// touch-at touches a target where it is drawn when the line comes, and nowhere once it is
// gone from the screen.
TEST_F(ScriptTest, TouchAtFollowsTheTargetWhereItIsDrawn) {
    ASSERT_TRUE(load("1 touch-at map-point-2\n2 release\n3 touch-at map-point-2\n4 touch-at map-point-3\n"));
    plat_keys_clear();
    auto touches = [] {
        std::vector<std::vector<int>> out;   // {x, y} of each press
        PlatKeyEvent e, motion;
        while (plat_keys_poll(&e)) {
            if (e.kind == PlatKeyKind::MouseMotion) motion = e;
            if (e.kind == PlatKeyKind::MouseButton && e.code == 0 && e.state == 0) out.push_back({motion.x, motion.y});
        }
        return out;
    };
    plat_script_note_target("map-point-2", true, 700, 200);
    ASSERT_TRUE(plat_script_step());   // frame 0
    plat_script_note_target("map-point-2", true, 788.4f, 264.6f);   // the map moved
    ASSERT_TRUE(plat_script_step());   // frame 1
    EXPECT_EQ(touches(), (std::vector<std::vector<int>>{{788, 264}}));
    ASSERT_TRUE(plat_script_step());   // frame 2: let go
    plat_script_note_target("map-point-2", false, 0, 0);
    ASSERT_TRUE(plat_script_step());   // frame 3: the map closed
    ASSERT_TRUE(plat_script_step());   // frame 4: never drawn
    EXPECT_TRUE(touches().empty());
}

// touch-by slides the finger held on the panel (only motion: no second press), and with no
// finger down touches nothing.
TEST_F(ScriptTest, TouchByDragsTheHeldFinger) {
    ASSERT_TRUE(load("0 touch 100 200\n1 touch-by 40 -30\n2 release\n3 touch-by 5 5\n"));
    plat_keys_clear();
    std::vector<std::vector<int>> events;   // {kind 0 motion / 1 press / 2 release, x, y}
    auto drain = [&] {
        PlatKeyEvent e;
        int x = 0, y = 0;
        while (plat_keys_poll(&e)) {
            if (e.kind == PlatKeyKind::MouseMotion) x = e.x, y = e.y, events.push_back({0, x, y});
            if (e.kind == PlatKeyKind::MouseButton && e.code == 0) events.push_back({e.state == 0 ? 1 : 2, x, y});
        }
    };
    for (int f = 0; f < 4; ++f) {
        ASSERT_TRUE(plat_script_step());
        drain();
    }
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{0, 100, 200}, {1, 100, 200}, {0, 140, 170}, {0, 140, 170}, {2, 140, 170}}));
}

TEST_F(ScriptTest, WaitModeStopsTheClockUntilTheModeIsEntered) {
    ASSERT_TRUE(load("0 wait-mode attract\n2 start1 down\n3 wait-mode game_loop\n4 start1 up\n"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(plat_script_step());   // boot: nothing moves
    EXPECT_FALSE(jvs().player[0] & 0x01);
    plat_script_mode_entered("attract", false);
    ASSERT_TRUE(plat_script_step());   // clock 0
    ASSERT_TRUE(plat_script_step());   // clock 1
    EXPECT_FALSE(jvs().player[0] & 0x01);
    ASSERT_TRUE(plat_script_step());   // clock 2: start down
    EXPECT_TRUE(jvs().player[0] & 0x01);
    ASSERT_TRUE(plat_script_step());   // clock 3: waits for the game loop
    // A relaunch now starts the same wait again.
    EXPECT_EQ(plat_script_resume_setting(), "2:3");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plat_script_step());
    EXPECT_TRUE(jvs().player[0] & 0x01);
    // A game mode entered and left again within one frame still counts.
    plat_script_mode_entered("GAME_LOOP", true);
    plat_script_mode_entered("attract", false);
    ASSERT_TRUE(plat_script_step());
    ASSERT_TRUE(plat_script_step());
    EXPECT_FALSE(jvs().player[0] & 0x01);
    EXPECT_EQ(plat_script_resume_setting(), "4:5");
}

// Runs follow the script by its log: a wait met before it begins is logged like one that ends.
TEST_F(ScriptTest, AWaitAlreadyMetIsLoggedAsEntered) {
    ASSERT_TRUE(load("0 wait-mode attract\n1 start1 down\n"));
    plat_script_mode_entered("attract", false);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(plat_script_step());
    ASSERT_TRUE(plat_script_step());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 1: mode attract entered at frame 0"), std::string::npos) << err;
    EXPECT_TRUE(jvs().player[0] & 0x01);
}

// A screen's state (a results page) leaves its game mode waitable, and a wait that begins
// once the state shows is met at once as well: a script that falls behind a page does not
// wait for it for good.
TEST_F(ScriptTest, AScreenStateLeavesItsGameModeWaitable) {
    ASSERT_TRUE(load("2 wait-mode result 1\n3 start1 down\n4 wait-mode result-page-8 1\n5 start1 up\n"));
    plat_script_mode_entered("RESULT", true);
    plat_script_state_entered("result page 0");
    ASSERT_TRUE(plat_script_step());
    plat_script_state_entered("result page 8");
    for (int f = 1; f <= 3; ++f) ASSERT_TRUE(plat_script_step());  // frame 3: start down
    EXPECT_TRUE(jvs().player[0] & 0x01);
    ASSERT_TRUE(plat_script_step());
    ASSERT_TRUE(plat_script_step());  // frame 5: start up
    EXPECT_FALSE(jvs().player[0] & 0x01);
}

// A wait's time-out is its seconds counted in frames (60 a second): frames slower than real
// time (a loaded machine) do not end it early, and frames faster than real time (an unpaced
// run) do not end it before its seconds have passed. Once over, the script stays failed.
TEST_F(ScriptTest, WaitModeTimesOutInFramesAndTheScriptFails) {
    // Slow frames: the second is long past, but the wait ends only on its 60th frame.
    ASSERT_TRUE(load("0 wait-mode test-menu 1\n1 start1 down\n"));
    ASSERT_TRUE(plat_script_step());   // the wait begins
    plat_sleep_us(1100000);
    for (int f = 1; f <= 60; ++f) ASSERT_TRUE(plat_script_step()) << "frame " << f;
    EXPECT_FALSE(plat_script_step());
    EXPECT_FALSE(plat_script_step());   // failed for good
    EXPECT_FALSE(jvs().player[0] & 0x01);

    // Fast frames: many more than 60 frames within the second do not end it.
    ASSERT_TRUE(load("0 wait-mode test-menu 1\n1 start1 down\n"));
    const uint64_t start = plat_usec();
    ASSERT_TRUE(plat_script_step());
    for (int f = 1; f <= 300; ++f) ASSERT_TRUE(plat_script_step()) << "frame " << f;
    ASSERT_LT(plat_usec() - start, 1000000u) << "the frames took a second: nothing shown";
    plat_sleep_us(1050000 - (plat_usec() - start));
    EXPECT_FALSE(plat_script_step());
    EXPECT_FALSE(jvs().player[0] & 0x01);
}

TEST_F(ScriptTest, EveryDocumentedControlHasAName) {
    int n = 0;
    for (const char* const* name = plat_keys_control_names(); *name; ++name, ++n)
        EXPECT_NE(plat_keys_control(*name).target, CabTarget::None) << *name;
    EXPECT_EQ(n, 28);
    EXPECT_EQ(plat_keys_control("coin3").target, CabTarget::None);
}

}  // namespace
