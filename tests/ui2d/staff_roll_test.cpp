// The staff-roll screen over the demo layout and generated movies: a captured frame shows
// the movie with the band over it; the movie sequence, the leave button with its
// confirmation and the button's time-out run through the screen's states.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/dbhd.h"
#include "base/heap.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "fake_card_services.h"
#include "support/gl_env_2d.h"
#include "support/layout_art.h"
#include "platform/media.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "sound/movie_task.h"
#include "sound/snd_state.h"
#include "ui2d/aet.h"
#include "ui2d/movie_sprite.h"
#include "ui2d/spr.h"
#include "ui2d/spr_bank_parse.h"
#include "ui2d/spr_queue.h"
#include "ui2d/spr_write.h"
#include "ui2d/staff_roll.h"
#include "ui2d/staff_roll_demo.h"
#include "ui2d/touch.h"

namespace {
// A scripted notice window.
struct FakePopup {
    // Counts calls to popup_open, so a test can tell a new question from one that is still up.
    int opened = 0;
    std::string text;
    // -1 stands for no answer yet; the tests set 0 for "yes" and 1 for "no".
    int answer = -1;
    // Stays true in these tests, so the screen is told the window has closed as soon as it asks.
    bool closed = true;
} g_popup;

// A touch panel pressed for one frame at a point.
TestTouchPanel g_touch;

// Holds the press for exactly one run_tasks call, then clears the panel so later frames see no
// touch. The screen may react only in the following frame, so callers may have to run another one.
void press_button_once() {
    g_touch.now = TouchDeviceState{};
    g_touch.now.pressed = g_touch.now.held = 1;
    g_touch.now.x = 940;  // inside the demo button's region
    g_touch.now.y = 50;
    run_tasks();
    g_touch.now = TouchDeviceState{};
}

FakeCardServices g_card;

// The callbacks capture nothing and share g_popup, so a test steers the window by changing that
// global while the screen runs. The handle 3 is arbitrary, as the other two callbacks ignore their
// argument.
StaffRollLinks fake_links() {
    StaffRollLinks l;
    l.popup_open = [](int, uint32_t, float, float, const char* text) {
        ++g_popup.opened;
        g_popup.text = text;
        return 3;
    };
    l.popup_answer = [](int) { return g_popup.answer; };
    l.popup_closed = [](int) { return g_popup.closed; };
    return l;
}

class StaffRoll : public ::testing::Test {
protected:
    std::string movies;
    // Files are written before the calls that load them, and the fakes are in place before a test
    // opens the screen. Game-flow, card and popup state is global and outlives a test, so it is
    // set afresh here.
    void SetUp() override {
        if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        const SprWriteBank art = spr_demo_common();
        const std::vector<uint8_t> bank = spr_write_bank(art);
        // Both banks get the same art, but only bank 2 is loaded here.
        for (int b : {2, STAFF_ROLL_SPRITE_BANK}) ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(b), bank);
        DbhdEntries names;
        // A sprite's position in the art becomes its index in bank 2, so the names must be listed
        // in the same order as the bank was written.
        for (size_t i = 0; i < art.sprites.size(); ++i)
            names.emplace_back(art.sprites[i].name, int32_t(spr_make_id(2, int(i))));
        ui2d_write_rom("rom/2d/sprdb_staffroll.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_staffroll.bin"));
        ASSERT_TRUE(spr_load_bank(2));
        ui2d_write_rom("rom/2d/aet_staffroll.bin", aet_write(staff_roll_demo_scenes()));
        movies = ui2d_root() + "/opt/rom/movie/";
        std::filesystem::create_directories(movies);
        // Movies left by an earlier test would change the sequence: the second-movie test depends
        // on movie 10 being absent.
        std::filesystem::remove(movies + movie_name(10) + ".wmv");
        std::filesystem::remove(movies + movie_name(11) + ".wmv");
        ASSERT_TRUE(spr_programs_create());
        snd_setup_core(true);
        task_system_init();
        touch_region_task_open();
        g_touch.attach();
        game_flow().flags = 0;
        game_flow().mode = 0;
        game_flow().result = 0;
        g_card.pd = PlayerData{};
        g_card.loaded = true;
        install_card_services(&g_card);
        g_popup = FakePopup{};
        staff_roll_set_links(fake_links());
        movie_set_output_seam(movie_sprite_output());
    }
    // This also runs after a skipped SetUp, hence the repeated check. Tasks close first, while the
    // card services, links and movie output they may use are still installed.
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        TestTouchPanel::detach();
        install_card_services(nullptr);
        staff_roll_set_links(StaffRollLinks{});
        movie_set_output_seam(MovieOutputSeam{});
        snd_teardown_core();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void write_movie(int index, int w, int h, int frames) {
        // A failed assertion here leaves only this helper; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(media_write_demo_movie((movies + movie_name(index) + ".wmv").c_str(), w, h, frames, 30, false));
    }
    // Runs frames until `done` holds (false after the time bound).
    template <class Done>
    static bool run_until(Done done, int seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            run_tasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static bool screen_open() { return find_task_by_uid(int32_t(make_tag("STFR"))) != nullptr; }
};

struct Rgb {
    int r, g, b;
};
// Takes movie coordinates with y downwards, scales them to a 320 by 240 grid and flips the rows: y
// = 0 reads row 239. y must stay below MOVIE_TEX_H, since y equal to it would give row -1.
Rgb at(int x, int y) {
    unsigned char px[4];
    ui2d_pixel(x * 320 / MOVIE_TEX_W, 239 - y * 240 / MOVIE_TEX_H, px);
    return {px[0], px[1], px[2]};
}
}  // namespace

// Spare seconds are dropped, hours run past 24 and negative times count as zero. For example, 25 *
// 3600 + 61 leaves 61 seconds after 25 hours, which is one whole minute, padded to "01".
TEST(StaffRollText, PlayTimeInHoursAndMinutes) {
    const struct {
        int32_t seconds;
        const char* text;
    } cases[] = {{0, "0時間00分"}, {3599, "0時間59分"}, {3600, "1時間00分"}, {25 * 3600 + 61, "25時間01分"}, {-5, "0時間00分"}};
    for (const auto& c : cases) {
        char out[64];
        staff_roll_play_time_text(c.seconds, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
}

TEST_F(StaffRoll, FrameShowsTheMovieUnderTheBand) {
    write_movie(10, MOVIE_TEX_W, MOVIE_TEX_H, 30);
    ASSERT_NE(staff_roll_open(), nullptr);
    ASSERT_TRUE(run_until([] { return movie_work() && movie_work()->frame_ready; }));
    EXPECT_EQ(staff_roll_state(), 1);
    EXPECT_EQ(movie_work()->current, 10);
    EXPECT_NE(g_card.pd.status & (1u << 10), 0u);

    // Drops sprites queued while waiting for the movie, so the capture holds just the draw that
    // follows.
    spr_queue_clear();
    draw_tasks();
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one movie pixel with y downwards, which lets the probes below use movie
    // coordinates.
    glOrtho(0, MOVIE_TEX_W, MOVIE_TEX_H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    spr_render_layer(0);
    glFinish();
    // The columns at x = 640 and x = 384 are each probed at two heights: y = 300 shows the bare
    // bar and y = 560 the band covering it.
    const struct {
        int x, y;
        Rgb want;
        const char* what;
    } probes[] = {
        {640, 300, {238, 14, 14}, "red movie bar"},
        {896, 300, {16, 15, 239}, "blue movie bar"},
        {384, 300, {16, 16, 16}, "black movie bar"},
        {640, 560, {255, 255, 255}, "band over the red bar"},
        {384, 560, {255, 255, 255}, "band over the black bar"},
    };
    for (const auto& p : probes) {
        const Rgb got = at(p.x, p.y);
        // The colours have been through video encoding and decoding, so they are compared within
        // 24 levels rather than exactly.
        EXPECT_NEAR(got.r, p.want.r, 24) << p.what;
        EXPECT_NEAR(got.g, p.want.g, 24) << p.what;
        EXPECT_NEAR(got.b, p.want.b, 24) << p.what;
    }
}

TEST_F(StaffRoll, SecondMovieFollowsThenTheScreenEnds) {
    // The first movie cannot be played: the screen moves on to the second one.
    write_movie(11, 128, 64, 6);
    game_flow().flags |= 1u << 9;
    game_flow().mode = STAFFROLL;
    ASSERT_NE(staff_roll_open(), nullptr);
    ASSERT_TRUE(run_until([] { return movie_work() && movie_work()->current == 11; }));
    EXPECT_EQ(staff_roll_state(), 1);
    ASSERT_TRUE(run_until([] { return !screen_open(); }));
    // SetUp cleared the result, so the 1 was set during this run.
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_NE(g_card.pd.status & (1u << 25), 0u);
    EXPECT_EQ(movie_work(), nullptr);
}

TEST_F(StaffRoll, ButtonConfirmsBeforeLeavingAndTimesOut) {
    write_movie(10, 128, 64, 600);  // 20 s: plays throughout
    StaffRollLinks l = fake_links();
    // Static because the callback captures nothing and stays installed until TearDown, after this
    // function's locals are gone.
    static int touched;
    touched = 1;
    l.touch_status = [] { return touched; };
    staff_roll_set_links(l);
    ASSERT_NE(staff_roll_open(), nullptr);
    // Reported input starts the countdown, so touched is dropped only once it is running.
    ASSERT_TRUE(run_until([] { return movie_is_playing() && staff_roll_countdown() > 0; }));
    touched = 0;
    run_tasks();
    TouchRegion* button = touch_front_region();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->attr & TOUCH_ATTR_NO_HITS, 0u);  // the button takes touches while shown

    // A press asks first; "no" goes back to the movie and the countdown runs on.
    press_button_once();
    if (staff_roll_state() == 1) run_tasks();  // the press is seen in the frame after
    EXPECT_EQ(staff_roll_state(), 3);
    // State 3 lasts one frame here: the next one opens the window and moves to state 4, where the
    // answer is awaited.
    run_tasks();
    EXPECT_EQ(g_popup.opened, 1);
    EXPECT_EQ(g_popup.text, "ムービーの再生を終了して、ゲームモード選択へ戻ります。\nよろしいですか？");
    EXPECT_EQ(staff_roll_state(), 4);
    // Kept to show that the countdown resumes from its old value instead of restarting after "no".
    const float left = staff_roll_countdown();
    g_popup.answer = 1;
    run_tasks();
    run_tasks();
    EXPECT_EQ(staff_roll_state(), 1);
    EXPECT_LT(staff_roll_countdown(), left);
    EXPECT_GT(staff_roll_countdown(), 0.f);

    // Without input the countdown runs out: the button closes and takes no touches.
    g_popup.answer = -1;
    // With the answer back at -1, a window opened by mistake would stay in state 4 and be noticed
    // below.
    ASSERT_TRUE(run_until([] { return staff_roll_countdown() <= 0; }));
    run_tasks();
    EXPECT_NE(button->attr & TOUCH_ATTR_NO_HITS, 0u);
    // The same press that opened the window before must now change neither the state nor the
    // count.
    press_button_once();
    run_tasks();
    EXPECT_EQ(staff_roll_state(), 1);
    EXPECT_EQ(g_popup.opened, 1);

    // Input shows it again; a press answered "yes" ends the screen.
    touched = 1;
    // One frame of input is enough to bring the button back.
    run_tasks();
    touched = 0;
    run_tasks();
    EXPECT_EQ(button->attr & TOUCH_ATTR_NO_HITS, 0u);
    // The "yes" is set before the press, so it is already waiting when the window opens.
    g_popup.answer = 0;
    press_button_once();
    ASSERT_TRUE(run_until([] { return !screen_open(); }));
    // The second opening proves that the screen asked again rather than leaving on the press
    // alone.
    EXPECT_EQ(g_popup.opened, 2);
}
