// The scouter probe: detection scoring and the end of the flight.
#include <gtest/gtest.h>

#include "score/score_scouter.h"
#include "score_fixture.h"

namespace {

float g_enemy[3] = {50, 0, 0};
int g_effects = 0;

class ScouterTest : public ScoreTest {
protected:
    void SetUp() override {
        ScoreTest::SetUp();
        g_effects = 0;
        ScouterLinks l;
        l.owner_here = [](int owner) { return owner == 0; };
        l.owner_shown = [](int owner) { return owner == 0; };
        l.detectable = [](int, int p, float pos[3]) {
            if (p != 2) return false;  // player 2, on the other team
            pos[0] = g_enemy[0], pos[1] = g_enemy[1], pos[2] = g_enemy[2];
            return true;
        };
        l.end_effects = [](const float*) { ++g_effects; };
        scouter_set_links(l);
    }
    void TearDown() override {
        scouter_set_links(ScouterLinks());
        ScoreTest::TearDown();
    }
    Scouter launch() {
        Scouter s;
        s.active = 1, s.owner = 0, s.lifetime = 600, s.range = 1000;
        return s;
    }
};

TEST_F(ScouterTest, AnEnemyDetectedTwiceIsScoredOnce) {
    Scouter s = launch();
    const int before = rec(0).victims[2].detections;
    scouter_update(&s);
    scouter_update(&s);
    scouter_update(&s);
    EXPECT_EQ(s.detections, 1u << 2);
    EXPECT_EQ(rec(0).victims[2].detections - before, 1);
    int shown = 0;
    for (const NoticeCall& n : score_calls().notices) shown += n.text == "索敵に成功";
    EXPECT_LE(shown, 1);
}

TEST_F(ScouterTest, LifetimeEndFadesWithTheEffect) {
    Scouter s = launch();
    s.lifetime = 1;
    scouter_update(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(g_effects, 1);
    for (int i = 0; i < 179; ++i) scouter_update(&s);
    EXPECT_EQ(s.active, 1);
    scouter_update(&s);
    EXPECT_EQ(s.active, 0);
}

TEST_F(ScouterTest, LeavingTheRangeEndsTheFlight) {
    Scouter s = launch();
    s.range = 0.01f;
    g_enemy[0] = 500;  // out of reach
    s.angles[1] = 1.0f;
    scouter_update(&s);  // climbing: still at the launch point horizontally
    for (int i = 0; i < 300 && s.state == 0; ++i) scouter_update(&s);
    EXPECT_NE(s.state, 0);
    EXPECT_EQ(s.detections, 0u);
    g_enemy[0] = 50;
}

}  // namespace
