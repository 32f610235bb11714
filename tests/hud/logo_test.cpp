// The logo screen against the demo art: three compositions in a row without a gap, the
// board identity only while the first one plays, the movie form ending one update after
// the movie stops, the form kept by other kinds, and the missing task.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/task.h"
#include "hud/battle_art.h"
#include "core/frame_clock.h"
#include "hud/logo.h"
#include "sound/movie_task.h"
#include "sound/snd_state.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"

namespace {
class LogoTest : public testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[3], aet_write(battle_art_logo_bank({})));
        frame_clock_reset();
        snd_setup_core(true);
        task_system_init();
    }
    void TearDown() override {
        close_all_tasks();
        snd_teardown_core();
        aet_banks_reset();
    }
    // The composition of each update (first letter; '-' none), upper case while the
    // board identity is shown, until the logo reports done.
    std::string play(int limit) {
        std::string s;
        for (int i = 0; i < limit && !logo_is_done(); ++i) {
            task_frame(0);
            LogoWork* w = logo_work();
            const AetObj* o = w ? w->composition : nullptr;
            char c = (o && o->selected && o->selected->name) ? o->selected->name[0] : '-';
            if (w && w->maker_logo) c = char(std::toupper(c));
            s += c;
        }
        return s;
    }
};

std::string run_length(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        while (j < s.size() && s[j] == s[i]) ++j;
        out += s[i] + std::to_string(j - i) + " ";
        i = j;
    }
    return out;
}

TEST_F(LogoTest, ThreeCompositionsFollowEachOtherWithTheBoardIdentityOnTheFirst) {
    ASSERT_NE(logo_start(3), nullptr);
    EXPECT_FALSE(logo_is_done());
    const std::string s = play(1000);
    ASSERT_TRUE(logo_is_done());
    // Each composition shows in 91 updates: its 90 frames and the update that sees it
    // finished and moves on while its last picture still shows; the next is set up in the
    // following update, so no update is without a logo. The identity shows in every update
    // of the first logo, and only then.
    const int n = int(kLogoFrames) + 1;
    EXPECT_EQ(run_length(s), "Z" + std::to_string(n) + " d" + std::to_string(n) + " f" + std::to_string(n) + " ")
        << s;
    EXPECT_EQ(logo_work()->step, 10);
    EXPECT_EQ(aet_bank_refs(kLogoLayoutBank), 1);
}

TEST_F(LogoTest, WithoutTheArtEveryLogoCountsAsFinished) {
    ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[3], {1, 2, 3});
    logo_start(3);
    const std::string s = play(20);
    EXPECT_TRUE(logo_is_done());
    EXPECT_LE(s.size(), 6u);
}

TEST_F(LogoTest, MovieFormEndsOneUpdateAfterTheMovieStops) {
    logo_start(5);
    // After each update: 'p' while the movie plays, '.' once it has stopped. The demo root
    // has no movie, so the player gives up after its opening thread fails.
    // The opening thread fails on its own time, which a loaded machine stretches: only a
    // generous watchdog bounds the wait.
    std::string s;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!logo_is_done() && std::chrono::steady_clock::now() < give_up) {
        task_frame(0);
        s += movie_is_playing() ? 'p' : '.';
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(logo_is_done());
    EXPECT_EQ(logo_work()->form, 0);
    // The update that sees the movie stopped moves on, the next one finishes.
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.find('.'), s.size() - 2) << s;
    EXPECT_EQ(logo_work()->composition, nullptr);
}

TEST_F(LogoTest, OtherKindsKeepTheFormAndRestartIt) {
    logo_start(3);
    play(1000);
    ASSERT_TRUE(logo_is_done());
    ASSERT_NE(logo_start(7), nullptr);
    EXPECT_EQ(logo_work()->form, 1);
    EXPECT_FALSE(logo_is_done());
    EXPECT_EQ(run_length(play(1000)).substr(0, 4), "Z91 ");
}

TEST_F(LogoTest, ExitReleasesItsBanksAndSilencesTheNextStep) {
    logo_start(3);
    task_frame(0);
    EXPECT_EQ(aet_bank_refs(kLogoLayoutBank), 1);
    close_all_tasks();
    EXPECT_EQ(aet_bank_refs(kLogoLayoutBank), 0);
}

TEST(LogoAbsent, CountsAsDone) {
    task_system_init();
    EXPECT_TRUE(logo_is_done());
    EXPECT_EQ(logo_work(), nullptr);
}
}  // namespace
