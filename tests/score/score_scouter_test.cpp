// The scouter probe: detection scoring and the end of the flight.
#include <gtest/gtest.h>

#include <cmath>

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

namespace {
ScouterInput g_input;
bool g_wall = false;
int g_drawn = 0;
}  // namespace

TEST_F(ScouterTest, SteeringTurnsPushesAndEndsAtTheField) {
    ScouterLinks l;
    l.owner_here = [](int owner) { return owner == 0; };
    l.read_input = [](int, ScouterInput* in) { return *in = g_input, true; };
    l.field_touch = [](const float*, float r) { return g_wall && r == 0.25f; };
    l.draw_model = [](const Scouter&) { ++g_drawn; };
    scouter_set_links(l);
    Scouter s = launch();
    // Pitch change is held to 60 degrees a step; the yaw turns by stick and camera.
    g_input = ScouterInput();
    g_input.camera_y = 1.0f, g_input.stick_y = -1.0f;  // 2 + 20 = 22 degrees
    g_input.stick_x = 1.0f;                            // -20 degrees
    scouter_steer(&s);
    EXPECT_NEAR(s.angles[0], 22.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_NEAR(s.angles[1], -20.0f * 3.14159265f / 180.0f, 1e-5f);
    g_input = ScouterInput();
    g_input.camera_y = 5.0f;  // 100 degrees asked
    const float p0 = s.angles[0];
    scouter_steer(&s);
    EXPECT_NEAR(s.angles[0] - p0, 60.0f * 3.14159265f / 180.0f, 1e-5f);
    // Forward push along the heading, climb by the button.
    s.angles[1] = 0;
    g_input = ScouterInput();
    g_input.forward = true, g_input.up = true;
    scouter_steer(&s);
    EXPECT_NEAR(s.position[2], -0.1f, 1e-6f);
    EXPECT_NEAR(s.position[1], 0.025f, 1e-6f);
    // Input that is not a number steers nothing.
    g_input = ScouterInput();
    g_input.stick_x = std::nanf("");
    scouter_steer(&s);
    EXPECT_EQ(s.angles[1], 0.0f);
    // A step into the field ends the flight; the position stays outside.
    g_wall = true;
    g_input.forward = true;
    scouter_steer(&s);
    EXPECT_EQ(s.valid, 0);
    EXPECT_NEAR(s.position[2], -0.1f, 1e-6f);
    g_wall = false;
    // Another cabinet's probe is not steered here.
    Scouter other = launch();
    other.owner = 2;
    scouter_steer(&other);
    EXPECT_EQ(other.position[2], 0.0f);
    // Drawn only while flying.
    g_drawn = 0;
    scouter_draw(&other);
    other.state = 2;
    scouter_draw(&other);
    scouter_draw(nullptr);
    EXPECT_EQ(g_drawn, 1);
}
