// The scouter probe: detection scoring and the end of the flight.
#include <gtest/gtest.h>

#include <cmath>

#include "score/score_scouter.h"
#include "score_fixture.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"

namespace {

class ScouterTest : public ScoreTest {
protected:
    void SetUp() override {
        ScoreTest::SetUp();
        // Player 2 (the other team) entered at (50, 0, 0); player 3 entered far away.
        enemy().flags |= pflag::ENTERED;
        enemy().pos = {50, 0, 0};
        players.records[3].flags |= pflag::ENTERED;
        players.records[3].pos = {5000, 0, 0};
    }
    PlayerWork& enemy() { return players.records[2]; }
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
    for (const NoticeCall& n : score_calls().notices()) shown += n.text.find("索敵に成功") != std::string::npos;
    EXPECT_LE(shown, 1);
}

TEST_F(ScouterTest, LifetimeEndFadesWithTheEffect) {
    Scouter s = launch();
    s.lifetime = 1;
    scouter_update(&s);
    EXPECT_EQ(s.state, 2);
    for (int i = 0; i < 179; ++i) scouter_update(&s);
    EXPECT_EQ(s.active, 1);
    scouter_update(&s);
    EXPECT_EQ(s.active, 0);
}

TEST_F(ScouterTest, LeavingTheRangeEndsTheFlight) {
    Scouter s = launch();
    s.range = 0.01f;
    enemy().pos.x = 500;  // out of reach
    s.angles[1] = 1.0f;
    scouter_update(&s);  // climbing: still at the launch point horizontally
    for (int i = 0; i < 300 && s.state == 0; ++i) scouter_update(&s);
    EXPECT_NE(s.state, 0);
    EXPECT_EQ(s.detections, 0u);
}

}  // namespace

TEST_F(ScouterTest, SteeringTurnsPushesAndEndsAtTheField) {
    DemoFieldRoot root;
    std::string err;
    ASSERT_TRUE(root.open("qvd_scouter_", &err)) << err;
    fldcol_init();
    ColWorld world;
    colworld_attach(&world);
    ColBody* field = nullptr;
    const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
    ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));  // the demo field
    ScouterInput g_input;
    Scouter s = launch();
    // Pitch change is held to 60 degrees a step; the yaw turns by stick and camera.
    g_input = ScouterInput();
    g_input.camera_y = 1.0f, g_input.stick_y = -1.0f;  // 2 + 20 = 22 degrees
    g_input.stick_x = 1.0f;                            // -20 degrees
    scouter_steer(&s, g_input);
    EXPECT_NEAR(s.angles[0], 22.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_NEAR(s.angles[1], -20.0f * 3.14159265f / 180.0f, 1e-5f);
    g_input = ScouterInput();
    g_input.camera_y = 5.0f;  // 100 degrees asked
    const float p0 = s.angles[0];
    scouter_steer(&s, g_input);
    EXPECT_NEAR(s.angles[0] - p0, 60.0f * 3.14159265f / 180.0f, 1e-5f);
    // Forward push along the heading, climb by the button.
    s.angles[1] = 0;
    g_input = ScouterInput();
    g_input.forward = true, g_input.up = true;
    scouter_steer(&s, g_input);
    EXPECT_NEAR(s.position[2], -0.1f, 1e-6f);
    EXPECT_NEAR(s.position[1], 0.025f, 1e-6f);
    // Input that is not a number steers nothing.
    g_input = ScouterInput();
    g_input.stick_x = std::nanf("");
    scouter_steer(&s, g_input);
    EXPECT_EQ(s.angles[1], 0.0f);
    // A step into the field (the box 10..20 x 0..8 x 10..20) ends the flight; the position
    // stays outside.
    Scouter wall = launch();
    wall.position[0] = 15, wall.position[1] = 4, wall.position[2] = 20.05f;
    g_input = ScouterInput();
    g_input.forward = true;
    scouter_steer(&wall, g_input);
    EXPECT_EQ(wall.valid, 0);
    EXPECT_NEAR(wall.position[2], 20.05f, 1e-6f);
    // Another cabinet's probe is not steered here.
    Scouter other = launch();
    other.owner = 2;
    scouter_steer(&other, g_input);
    EXPECT_EQ(other.position[2], 0.0f);
    colbody_destroy(&field);
    colworld_attach(nullptr);
    fldcol_shutdown();
    root.close();
}
