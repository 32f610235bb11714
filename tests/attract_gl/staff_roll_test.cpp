// The staff-roll screen over the demo layout and generated movies: a captured frame shows
// the movie with the band over it; the movie sequence, the leave button with its
// confirmation popup and the button's time-out run through the screen's states; the card
// information the screen shows comes from the player data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "attract/staff_roll.h"
#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/heap.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "support/test_card.h"
#include "hud/popup.h"
#include "ui2d/touch_panel.h"
#include "support/scoped_imports.h"
#include "support/gl_env_2d.h"
#include "support/layout_art.h"
#include "platform/media.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "sound/movie_task.h"
#include "sound/sound_imports.h"
#include "sound/snd_state.h"
#include "ui2d/aet.h"
#include "render/movie_sprite.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/staff_roll_demo.h"
#include "ui2d/touch.h"

namespace {
// A touch panel pressed for one frame at a point (what the touch regions read).
TestTouchPanel g_touch;

// The panel's device touched (what the screen's countdown reads) in every frame while set.
bool g_device_touched = false;
void frame() {
    if (g_device_touched) {
        TouchState s{};
        s.pressed = s.touching = 1;
        tpdev_inject_state(&s);
    }
    run_tasks();
}

// The confirmation popup over the screen, null none.
PopupWindow* confirmation() { return popup_window_count() > 0 ? popup_front() : nullptr; }
// The player's answer to it, as its button takes it.
void answer(int choice) {
    PopupWindow* p = confirmation();
    ASSERT_NE(p, nullptr);
    popup_set_cursor(&p, choice);
}

void press_button_once() {
    g_touch.now = TouchDeviceState{};
    g_touch.now.pressed = g_touch.now.held = 1;
    g_touch.now.x = int(STAFF_ROLL_DEMO_BUTTON.x + STAFF_ROLL_DEMO_BUTTON.w / 2);  // inside the demo button's region
    g_touch.now.y = int(STAFF_ROLL_DEMO_BUTTON.y + STAFF_ROLL_DEMO_BUTTON.h / 2);
    frame();
    g_touch.now = TouchDeviceState{};
}

class StaffRoll : public ::testing::Test {
protected:
    ScopedImports<SoundImports> movie_out_{sound_imports()};
    TestCard pilot;
    std::string movies;
    void SetUp() override {
        if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        const SprWriteBank art = spr_demo_common();
        const std::vector<uint8_t> bank = spr_write_bank(art);
        for (int b : {2, STAFF_ROLL_SPRITE_BANK}) ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(b), bank);
        DbhdEntries names;
        for (size_t i = 0; i < art.sprites.size(); ++i)
            names.emplace_back(art.sprites[i].name, int32_t(spr_make_id(2, int(i))));
        ui2d_write_rom("rom/2d/sprdb_staffroll.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_staffroll.bin"));
        ASSERT_TRUE(spr_load_bank(2));
        ui2d_write_rom("rom/2d/aet_staffroll.bin", aet_write(staff_roll_demo_scenes()));
        movies = ui2d_root() + "/opt/rom/movie/";
        std::filesystem::create_directories(movies);
        std::filesystem::remove(movies + movie_name(10) + ".wmv");
        std::filesystem::remove(movies + movie_name(11) + ".wmv");
        ASSERT_TRUE(spr_programs_create());
        snd_setup_core(true);
        task_system_init();
        touch_region_task_open();
        popup_task_open();
        tpdev_task_open();
        g_device_touched = false;
        g_touch.attach();
        game_flow().flags = 0;
        game_flow().mode = 0;
        game_flow().result = 0;
        pilot.pd = PlayerData{};
        pilot.loaded = true;
        // The movie task's frames go to the real sprite layer.
        movie_out_->movie_create_textures = movie_sprite_create_textures;
        movie_out_->movie_upload = movie_sprite_upload;
        movie_out_->movie_draw = movie_sprite_draw;
        movie_out_->movie_release_textures = movie_sprite_release_textures;
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        TestTouchPanel::detach();
        snd_teardown_core();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void write_movie(int index, int w, int h, int frames) {
        ASSERT_TRUE(media_write_demo_movie((movies + movie_name(index) + ".wmv").c_str(), w, h, frames, 30, false));
    }
    // Runs frames until `done` holds (false after the time bound).
    template <class Done>
    static bool run_until(Done done, int seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static bool screen_open() { return find_task_by_uid(int32_t(make_tag("STFR"))) != nullptr; }
};

struct Rgb {
    int r, g, b;
};
Rgb at(int x, int y) {
    unsigned char px[4];
    ui2d_pixel(x * 320 / MOVIE_TEX_W, 239 - y * 240 / MOVIE_TEX_H, px);
    return {px[0], px[1], px[2]};
}
}  // namespace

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
    EXPECT_NE(pilot.pd.status & (1u << 10), 0u);

    spr_queue_clear();
    draw_tasks();
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, MOVIE_TEX_W, MOVIE_TEX_H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    spr_render_layer(0);
    glFinish();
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
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_NE(pilot.pd.status & (1u << 25), 0u);
    EXPECT_EQ(movie_work(), nullptr);
}

TEST_F(StaffRoll, ButtonConfirmsBeforeLeavingAndTimesOut) {
    write_movie(10, 128, 64, 600);  // 20 s: plays throughout
    g_device_touched = true;
    ASSERT_NE(staff_roll_open(), nullptr);
    ASSERT_TRUE(run_until([] { return movie_is_playing() && staff_roll_countdown() > 0; }));
    g_device_touched = false;
    frame();
    TouchRegion* button = touch_front_region();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->attr & TOUCH_ATTR_NO_HITS, 0u);  // the button takes touches while shown

    // A press asks first; "no" goes back to the movie and the countdown runs on.
    press_button_once();
    if (staff_roll_state() == 1) frame();  // the press is seen in the frame after
    EXPECT_EQ(staff_roll_state(), 3);
    frame();
    EXPECT_EQ(staff_roll_state(), 4);
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(popup_window_count(), 1);
    EXPECT_STREQ(confirmation()->text, "ムービーの再生を終了して、ゲームモード選択へ戻ります。\nよろしいですか？");
    EXPECT_EQ(confirmation()->options & (POPUP_YES | POPUP_NO | POPUP_DEFAULT_NO), POPUP_YES | POPUP_NO | POPUP_DEFAULT_NO);
    const float left = staff_roll_countdown();
    answer(POPUP_ANSWER_NO);
    ASSERT_TRUE(run_until([] { return staff_roll_state() == 1; }, 5));
    EXPECT_LT(staff_roll_countdown(), left);
    EXPECT_GT(staff_roll_countdown(), 0.f);
    ASSERT_TRUE(run_until([] { return confirmation() == nullptr; }, 5));  // the window has gone

    // Without input the countdown runs out: the button closes and takes no touches.
    ASSERT_TRUE(run_until([] { return staff_roll_countdown() <= 0; }));
    frame();
    EXPECT_NE(button->attr & TOUCH_ATTR_NO_HITS, 0u);
    press_button_once();
    frame();
    EXPECT_EQ(staff_roll_state(), 1);
    EXPECT_EQ(confirmation(), nullptr);

    // Input shows it again; a press answered "yes" ends the screen.
    g_device_touched = true;
    frame();
    g_device_touched = false;
    frame();
    EXPECT_EQ(button->attr & TOUCH_ATTR_NO_HITS, 0u);
    press_button_once();
    ASSERT_TRUE(run_until([] { return confirmation() != nullptr; }, 5));
    answer(POPUP_ANSWER_YES);
    ASSERT_TRUE(run_until([] { return !screen_open(); }));
    EXPECT_EQ(confirmation(), nullptr);
}

// What the information band shows of the player: the alias (its own control bytes dropped),
// the class, the class points and the play time of the player data.
TEST(StaffRollCardInfo, FromThePlayerData) {
    TestCard card;
    card.pd = PlayerData{};
    card.loaded = true;
    std::snprintf(card.pd.nick, sizeof card.pd.nick, "ACE\x1b" "c#1\x7fPILOT");
    card.pd.stats.b[pdstats::RANK] = 12;
    bytes::put_u32le(card.pd.stats.b + 8, 3456);
    bytes::put_u32le(card.pd.stats.b + 92, 7384);
    StaffRollCard c;
    staff_roll_card(c);
    EXPECT_STREQ(c.title, "ACEc#1PILOT");
    EXPECT_EQ(c.title_color, 0xFFFFFFFFu);
    EXPECT_EQ(c.class_index, 12);
    EXPECT_EQ(c.points, 3456);
    EXPECT_EQ(c.play_seconds, 7384);
    char t[64];
    staff_roll_play_time_text(c.play_seconds, t, sizeof t);
    EXPECT_STREQ(t, "2時間03分");
}
