// The robots of a running battle move as their motion data says: every battle robot's body
// fades from one motion into the next (lower and upper halves), from the battle's start to
// its end, and the program ends the battle as usual. Frames of the field are captured on the
// way (kept with QVD_E2E_CAPTURES=DIR, to look at).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "support/picture.h"

namespace {

constexpr int kBattleSeconds = 60;

struct BodyFades {
    int body;
    unsigned lower, upper;
};

// The bodies' tallies, logged as each robot's body is freed.
std::vector<BodyFades> body_fades(const std::string& log) {
    std::vector<BodyFades> out;
    const std::string key = "robot body ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        BodyFades f{};
        if (std::sscanf(log.c_str() + at, "robot body %d: freed after %u + %u motion fades", &f.body, &f.lower, &f.upper) ==
            3)
            out.push_back(f);
    }
    return out;
}

}  // namespace

TEST(MotionBattle, EveryRobotFadesBetweenItsMotionsThroughATeamBattle) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    // From the game loop's start: one frame every two seconds of the battle's first minute.
    ScriptCaptures shots(p, "field");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(600, 120, 24);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    Picture pic;
    for (int n = 0; shots.next(&pic); ++n)
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES"))
            picture_write_ppm(std::string(dir) + "/field" + std::to_string(n) + ".ppm", pic);
    ProgramRun r = p.wait(600000);
    ASSERT_FALSE(r.timed_out) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"test battle: kind 0, 24 places (23 bots)", "change_mode(14 GAME_LOOP)",
                                 "test battle: over (result factor 1", "qvd: test battles done"}))
        << r.log;
    EXPECT_GE(shots.read(), 12) << "the field was captured through the battle";
    // The 24 robots' bodies are freed with the battle, each after fading both halves into
    // the motions it changed to: a minute of walking, dashing, jumping and shooting. The
    // snipers among the bots (a third) stand watching once at their point, so a few of them
    // fade their lower half less often (17 to 19 bodies of 24 moving in four runs).
    const size_t over = r.log.find("test battle: over");
    ASSERT_NE(over, std::string::npos);
    const std::vector<BodyFades> fades = body_fades(r.log.substr(over));
    int moving = 0;
    for (const BodyFades& f : fades) {
        if (f.lower >= 10 && f.upper >= 10) ++moving;
        EXPECT_LT(f.lower, 60u * 60u) << "body " << f.body << ": a fade a frame is a fade restarted every frame";
    }
    EXPECT_GE(moving, 15) << "of " << fades.size() << " bodies freed after the battle";
}
