/*
 * Plays a short generated movie through the movie task by calling the task's own update and draw
 * functions in place of the game loop. Each test gets a fresh temporary directory as working
 * directory, and replacement upload and draw hooks count what reaches the output. The tests follow
 * the task from play to end, loop, pause and stop, then through a failed open. The last test
 * checks the six channel levels without a task.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/file.h"
#include "base/task.h"
#include "platform/media.h"
#include "sound/movie_player.h"
#include "sound/movie_task.h"
#include "sound/snd_state.h"
#include "sound/sound_imports.h"
#include "support/scoped_imports.h"

namespace {
int g_uploads = 0, g_draws = 0;

class MovieTaskFixture : public ::testing::Test {
protected:
    ScopedImports<SoundImports> out_{sound_imports()};
    std::string dir;
    std::filesystem::path old_cwd;
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_movietask_XXXXXX";
        // mkdtemp overwrites the X characters in place, so the template must be a writable array.
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::filesystem::create_directories(dir + "/opt/rom/movie");
        ASSERT_TRUE(media_write_demo_movie((dir + "/opt/rom/movie/test.wmv").c_str(), 1024, 600, 6, 30, false));
        snd_setup_core(true);
        task_system_init();
        // Both hooks only count; captureless lambdas can reach the counters because these live at
        // namespace scope.
        out_->movie_upload = [](int, const uint8_t*, const uint8_t*) { ++g_uploads; };
        out_->movie_draw = [](int, int) { ++g_draws; };
        g_uploads = g_draws = 0;
        movie_task_create();
    }
    void TearDown() override {
        // Tasks close before the sound core goes down, and the old working directory returns
        // before the temporary one is deleted.
        close_all_tasks();
        snd_teardown_core();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    static TaskInfo* task() { return find_task(29); }
    // One frame of the task: update and draw.
    static void frame() {
        TaskInfo* t = task();
        t->update(t->work);
        t->draw(t->work);
        // Real time has to pass between steps: 6 frames at 30 per second last 0.2 s, so 300 steps
        // leave at least 3 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};
}  // namespace

TEST_F(MovieTaskFixture, PlaysToItsEndThenLoops) {
    ASSERT_NE(movie_work(), nullptr);
    EXPECT_STREQ(movie_name(12), "sh_adv_movie_5");
    EXPECT_STREQ(movie_name(-5), "test");
    ASSERT_TRUE(movie_play(0, false, false));
    EXPECT_TRUE(movie_is_playing());
    int i = 0;
    for (; i < 300 && movie_work()->state != MOVIE_T_END; ++i) frame();
    EXPECT_EQ(movie_work()->state, MOVIE_T_END);
    EXPECT_GE(g_uploads, 2);
    EXPECT_GE(g_draws, 2);
    EXPECT_FALSE(movie_is_playing());

    // With loop set the movie rewinds and plays again.
    movie_work()->loop = 1;
    frame();
    EXPECT_EQ(movie_work()->state, MOVIE_T_PLAYING);
    const int before = g_uploads;
    for (i = 0; i < 100 && g_uploads == before; ++i) frame();
    EXPECT_GT(g_uploads, before);

    EXPECT_TRUE(movie_pause(-1));
    EXPECT_FALSE(movie_pause(-1));
    EXPECT_TRUE(movie_stop());
    EXPECT_EQ(movie_work()->player, nullptr);
}

TEST_F(MovieTaskFixture, AMovieThatCannotOpenEndsAndTheTaskMovesOn) {
    std::filesystem::remove(dir + "/opt/rom/movie/test.wmv");
    // Play still succeeds with the file gone; the failure only shows in later frames, which leave
    // no player and draw nothing.
    ASSERT_TRUE(movie_play(0, true, false));
    for (int i = 0; i < 100 && movie_is_playing(); ++i) frame();
    EXPECT_FALSE(movie_is_playing());
    EXPECT_EQ(movie_work()->player, nullptr);
    EXPECT_EQ(g_draws, 0);
}

TEST(MovieLevels, ByRouting) {
    float l[6];
    // Without the flag, the value passed in goes to the last two channels; with it, 0.5 is ignored
    // and the front pair gets a fixed 0.9.
    movie_levels_for(0.15f, false, l);
    const float spread[6] = {1, 1, 0, 0, 0.15f, 0.15f};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(l[c], spread[c]);
    movie_levels_for(0.5f, true, l);
    const float main[6] = {0.9f, 0.9f, 0, 0, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(l[c], main[c]);
}
