// The map's projection both ways, the owners' view operations, the view update and the
// stage row a stage number reads.
#include <gtest/gtest.h>

#include <cmath>

#include "render/screen.h"
#include "core/gameflow.h"
#include "hud/map_hud.h"
#include "support/map_battle.h"

namespace {

// Exercises the map's view by writing the projection fields of a live MapHud directly and checking
// what the map functions do with them. SetUp creates the map and then overwrites its scale,
// offset, scroll, centre and zoom, so the expected numbers below follow from those values rather
// than from a loaded stage. Tests change the fields further and call map_update once for each
// simulated frame. Maps made here are released first and destroyed second.
class MapView : public testing::Test {
protected:
    // A member, so it is built before SetUp creates the map and destroyed only after TearDown has
    // destroyed it.
    MapBattle battle;
    MapHud* map = nullptr;

    void SetUp() override {
        screen_set_output_size(320, 240);  // the map centres on the screen
        ASSERT_TRUE(map_create(&map));
        // A 512-pixel map (the demo stage's size) without loading its bank.
        map->width = map->height = 512;
        map->scale = 0.5f;
        // The world origin lies at map pixel 255 on both axes. Scrolling to the same pixel puts
        // the origin on the screen centre, (160, 120).
        map->offset_x = map->offset_z = 255;
        map->scroll_x = map->scroll_z = 255;
        map->centre_x = 160;
        map->centre_y = 120;
        map->zoom = 1;
        map->rotation = 0;
    }
    void TearDown() override {
        map_release(map);
        map_destroy(map);
    }
};

// The expected values follow centre + zoom * rotated(world * scale + offset - scroll). For the
// zoom row, x is 160 + 2 * (100 * 0.5) = 260 and y is 120 + 2 * (-40 * 0.5) = 80. In the last row
// the scroll differs from the offset by (-45, 55), which gives (115, 175).
TEST_F(MapView, WorldToScreenByTable) {
    const float kPi = 3.14159265f;
    struct Row {
        float scale, zoom, rot, scroll_x, scroll_z, wx, wz, sx, sy;
        const char* what;
    } rows[] = {
        {0.5f, 1, 0, 255, 255, 0, 0, 160, 120, "the scroll point's world point lands on the centre"},
        {0.5f, 1, 0, 255, 255, 100, -40, 210, 100, "scale only"},
        {0.5f, 2, 0, 255, 255, 100, -40, 260, 80, "zoom doubles the offset"},
        {0.25f, 1, 0, 255, 255, 100, -40, 185, 110, "a smaller world-to-map scale"},
        {0.5f, 1, kPi / 2, 255, 255, 100, 0, 160, 170, "a quarter turn sends east to below the centre"},
        {0.5f, 1, 0, 300, 200, 0, 0, 115, 175, "another scroll point"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        map->scale = r.scale;
        map->zoom = r.zoom;
        map->rotation = r.rot;
        map->scroll_x = r.scroll_x;
        map->scroll_z = r.scroll_z;
        float p[3] = {r.wx, 37.0f, r.wz};
        // Input and output are the same array, so world z in p[2] must be read before the zero is
        // stored there. The height of 37 has no effect on the result.
        map_world_to_screen(p, map, p);  // in place
        EXPECT_NEAR(p[0], r.sx, 1e-3f);
        EXPECT_NEAR(p[1], r.sy, 1e-3f);
        EXPECT_EQ(p[2], 0.0f);
    }
}

TEST_F(MapView, ScreenToWorldGivesBackTheWorldPointAtHeight100) {
    const float kCentres[][2] = {{160, 120}, {741, 310}};
    const float kWorld[][3] = {{0, 5, 0}, {120, -30, -75}, {-600, 900, 440}};
    for (float level_size : kMapViewSize)
        for (float rot : {0.0f, 0.7f, -2.0f})
            for (const auto& c : kCentres)
                for (const auto& w : kWorld) {
                    // The zoom at which the whole map width fills level_size pixels.
                    map->zoom = level_size / map->width;
                    map->rotation = rot;
                    map->centre_x = c[0];
                    map->centre_y = c[1];
                    float p[3];
                    map_world_to_screen(w, map, p);
                    ASSERT_TRUE(map_screen_to_world(map, p));
                    // The tolerance is wider than for screen positions because going back divides
                    // by zoom * scale. At 178 / 512 * 0.5 one screen pixel spans about 5.75 world
                    // units, and rounding errors grow with it.
                    EXPECT_NEAR(p[0], w[0], 2e-3f);
                    EXPECT_EQ(p[1], 100.0f);
                    EXPECT_NEAR(p[2], w[2], 2e-3f);
                }
}

// Either factor at zero leaves the projection without an inverse. The call must then report false
// and leave the caller's point untouched.
TEST_F(MapView, ScreenToWorldRefusesZeroZoomOrScale) {
    for (int which = 0; which < 2; ++which) {
        map->zoom = which == 0 ? 0.0f : 1.0f;
        map->scale = which == 1 ? 0.0f : 0.5f;
        float p[3] = {10, 20, 30};
        EXPECT_FALSE(map_screen_to_world(map, p));
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 30);
    }
}

TEST_F(MapView, FocusAtOnceOrEasedAndNotWithoutAMap) {
    const float point[2] = {300, 200};
    const float fit = 178.0f / 512.0f;
    // At once, the zoom becomes the plain fit, 178 / 512 or about 0.348, while the factor of 2
    // goes only into zoom_target, about 0.695.
    map_focus(&map, point, 2.0f, true);
    EXPECT_FLOAT_EQ(map->zoom, fit);
    EXPECT_FLOAT_EQ(map->zoom_target, 2 * fit);
    EXPECT_EQ(map->centre_x, 300);
    EXPECT_EQ(map->view_size, 178);

    map->flags |= MAP_EASED;
    const float zoom = map->zoom;
    const float back[2] = {160, 120};
    map_focus(&map, back, 1.0f, false);
    EXPECT_EQ(map->transition_timer, 15);
    EXPECT_EQ(map->centre_x, 300);  // nothing changes at once
    EXPECT_EQ(map->zoom, zoom);
    // The 15 frames move the centre linearly and end on the target.
    map_update(map);
    // The first frame covers a fifteenth of the 140 pixels from 300 to 160, so the centre stands
    // near 290.67.
    EXPECT_NEAR(map->centre_x, 300 - 140.0f / 15, 1e-3f);
    for (int i = 0; i < 14; ++i) map_update(map);
    EXPECT_EQ(map->centre_x, 160);
    EXPECT_EQ(map->transition_timer, 0);
    EXPECT_FLOAT_EQ(map->zoom, fit);

    map->width = 0;  // a stage without a map sprite
    map_focus(&map, point, 1.0f, true);
    map_set_zoom_factor(&map, 3.0f);
    // Both values are still those of the previous focus, so a zero width makes the two calls
    // return before they store anything.
    EXPECT_EQ(map->centre_x, 160);
    EXPECT_FLOAT_EQ(map->zoom_target, fit);

    MapHud* none = nullptr;
    map_focus(&none, point, 1.0f, true);  // an empty slot: nothing
    map_set_zoom_level(&none, 1);
}

TEST_F(MapView, EasedZoomReachesItsTargetWhenTheTimerRunsOut) {
    map->flags |= MAP_EASED;
    map->zoom = 0.5f;
    map_set_zoom_factor(&map, 2.0f);
    // View size over map width, times the requested factor: about 0.695.
    const float target = 178.0f / 512.0f * 2.0f;
    EXPECT_EQ(map->zoom_timer, 30);
    EXPECT_EQ(map->zoom, 0.5f);
    map_update(map);  // a growing fraction: 1/30 of the way first
    EXPECT_FLOAT_EQ(map->zoom, 0.5f + (target - 0.5f) / 30.0f);
    // With the update above this makes 29 of the 30 frames, so the timer is still running. The
    // thirtieth must land on the target exactly, hence EXPECT_EQ on a float.
    for (int i = 0; i < 28; ++i) map_update(map);
    EXPECT_GT(map->zoom_timer, 0);
    map_update(map);
    EXPECT_EQ(map->zoom, target);
    EXPECT_EQ(map->zoom_timer, 0);

    // Without the flag the same call changes the zoom directly, with no update needed.
    map->flags &= ~MAP_EASED;
    map_set_zoom_factor(&map, 1.0f);
    EXPECT_FLOAT_EQ(map->zoom, 178.0f / 512.0f);
}

TEST_F(MapView, ZoomLevelClampsAndHitTestOnlyInMode1) {
    map_set_zoom_level(&map, 5);
    EXPECT_EQ(map->zoom_level, 2);
    map_set_zoom_level(&map, -1);
    EXPECT_EQ(map->zoom_level, 0);

    // The hit area is a square around the centre with its edges included. At level 0 it reaches 89
    // pixels, half of 178, so 89 hits and 89.5 misses. The corner (-89, 89) hits too, which a
    // circle of that radius would reject. Modes 0 and 2 miss even at the centre itself.
    struct Row {
        int mode, level;
        float dx, dy;
        bool hit;
    } rows[] = {
        {1, 0, 89, 0, true},     {1, 0, 89.5f, 0, false}, {1, 0, -89, 89, true}, {1, 1, 182, -182, true},
        {1, 2, 300, 0, true},    {1, 2, 0, 300.5f, false}, {2, 0, 0, 0, false},  {0, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        map->mode = r.mode;
        map->zoom_level = r.level;
        const float p[2] = {map->centre_x + r.dx, map->centre_y + r.dy};
        EXPECT_EQ(map_hit_test(&map, p), r.hit) << r.mode << " " << r.level << " " << r.dx << " " << r.dy;
    }
    MapHud* none = nullptr;
    const float c[2] = {160, 120};
    EXPECT_FALSE(map_hit_test(&none, c));
    // The empty slot alone decides the answer, so the other arguments can be null.
    EXPECT_FALSE(map_project_point(&none, nullptr, nullptr));
    EXPECT_FALSE(map_cancel_own_strike(&none, 0));
}

TEST_F(MapView, FollowKeepsTheViewInsideTheMapAndCentresANarrowAxis) {
    battle.own(0);
    PlayerWork& p = battle.player(0, 0);
    // Assigned rather than or-ed in, so no other flag left by map_create affects the scroll.
    map->flags = MAP_FOLLOW;
    map->height = 100;  // narrower than the window at zoom 1 on this axis
    map->view_size = 178;
    struct Row {
        float wx, wz, sx, sz;
    } rows[] = {
        {0, 0, 255, 50},       // inside: follows on x; z stays at the sprite centre
        {-600, 300, 89, 50},   // clamped to half the window
        {600, -300, 423, 50},  // clamped to size - half
    };
    // The scroll wanted on x is wx * 0.5 + 255. For -600 that is -45, raised to 89; for 600 it is
    // 555, lowered to 512 - 89 = 423. On z the map is only 100 pixels against a window of 178, so
    // the scroll stays at 50 wherever the player goes.
    for (const Row& r : rows) {
        p.pos = {r.wx, 0, r.wz};
        map_update(map);
        EXPECT_FLOAT_EQ(map->scroll_x, r.sx);
        EXPECT_FLOAT_EQ(map->scroll_z, r.sz);
    }
}

TEST_F(MapView, StageNumbersOutsideTheTableReadRowZero) {
    for (int stage : {237, -1, 100000}) {
        game_flow().stage_id = stage;
        // A separate map for each stage number, since the row is read on creation; the fixture's
        // own map stays as it is.
        MapHud* m = nullptr;
        ASSERT_TRUE(map_create(&m));
        EXPECT_EQ(m->map_sprite, map_stage_row(0).sprite) << stage;
        EXPECT_EQ(m->flags, 0x21);
        EXPECT_EQ(m->view_size, 178);
        EXPECT_EQ(m->last_plant_state, -1);
        map_release(m);
        map_destroy(m);
    }
    // The loop leaves 100000 in the shared game flow, so the number is put back.
    game_flow().stage_id = 0;
    EXPECT_EQ(map_stage_row(0).sprite, 0x230000);
    EXPECT_EQ(map_stage_row(5).sprite, -1);  // no map of ours: width 0, view requests ignored
}

// The rows fix the precedence: showing every player wins over both flag bits, and bit 15 wins over
// bit 16 when both are set. With none of them the rule is 0.
TEST_F(MapView, DisplayRuleFromTheBattleRule) {
    struct Row {
        bool all;
        uint32_t flags;
        int rule;
    } rows[] = {{true, 1u << 15, 4}, {false, (1u << 15) | (1u << 16), 1}, {false, 1u << 16, 3}, {false, 0, 0}};
    for (const Row& r : rows) {
        battle.rule().show_every_player = r.all ? 1 : 0;
        battle.rule().flags = r.flags;
        // Runs again on the same map, so each pass must overwrite the rule left by the row before.
        map_init(0, map);
        EXPECT_EQ(map->display_rule, r.rule);
    }
}

}  // namespace
