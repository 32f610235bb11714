// The map console: the buttons' zoom and size steps with their sounds, the large map of the
// sortie wait where only the ranking button works, the weapons' touch zoom through its five
// states, the ping regions of the large map, and what the exit leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/task.h"
#include "chat_wire.h"
#include "render/screen.h"
#include "hud/battle_hud.h"
#include "hud/chat_limits.h"
#include "hud/cmd_balloon.h"
#include "hud/console.h"
#include "hud/hud_imports.h"
#include "hud/map_hud.h"
#include "hud/overlay_env.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective/stage_info.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "ui2d/touch.h"

namespace {

class Console : public ::testing::Test {
protected:
    TestPlayers players;
    ScopedImports<HudImports> imports{hud_imports()};
    BattleHudWork w{};
    std::vector<int32_t> cues;
    inline static TouchDeviceState touch{};
    inline static bool touch_ok = false;
    ChatWire wire;  // what the chat gate sends

    void SetUp() override {
        task_system_init();
        touch_region_task_open();
        screen_set_output_size(320, 240);  // the map centres on the screen
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        // This cabinet's pilot, in the battle; the touch panel as the test sets it.
        set_local_player(0);
        players.records[0].flags |= pflag::ENTERED;
        in_battle(true);
        touch = TouchDeviceState{};
        touch_ok = false;
        imports->touch_state = [](TouchDeviceState& t) {
            t = touch;
            return touch_ok;
        };
        ChatWire::sent().clear();
        battle_hud_work() = BattleHudWork{};
        hud_console_init(&w);
        // A 512-pixel stage map (no bank loaded), its world centred on the map.
        MapHud* m = hud_console().map_obj;
        ASSERT_NE(m, nullptr);
        m->width = m->height = 512;
        m->scale = 0.5f;
        m->offset_x = m->offset_z = 255;
        // Regions the demo layout does not carry: plain circles the test taps.
        for (int i = 0; i < 4; ++i)
            if (!hud_console().button_regions[i])
                touch_region_create_circle(&hud_console().button_regions[i], 100.0f * float(i), 10, 8);
    }
    void TearDown() override {
        hud_console_exit(&w);
        ctpt_data_clear();
        hud_set_cue_sink(nullptr);
        close_all_tasks();
    }
    void in_battle(bool on) { players.records[0].state = on ? 5 : 0; }
    void update(int n = 1) {
        for (int i = 0; i < n; ++i) hud_console_update(&w);
    }
    static bool disabled(const TouchRegion* r) { return r && (r->attr & TOUCH_ATTR_NO_HITS); }
    void tap(TouchRegion* r) {
        ASSERT_NE(r, nullptr);
        r->prev_state = TOUCH_HELD_INSIDE;
        r->state = TOUCH_RELEASED;
        update();
        r->prev_state = r->state = 0;
    }
    TouchRegion* button(int i) { return hud_console().button_regions[i]; }
};

TEST_F(Console, ButtonsZoomAndSizeWithTheirSounds) {
    HudConsole& c = hud_console();
    EXPECT_NE(w.flags & (1u << 10), 0u);
    struct Step {
        int button;
        int zoom, size;
        int32_t cue;  // 0: none
        const char* what;
    } steps[] = {
        {1, 1, 0, 65750, "zoom in"},
        {1, 2, 0, 65750, "zoom in to the last step"},
        {1, 2, 0, 0, "no step beyond 2, no sound"},
        {0, 1, 0, 65750, "zoom out"},
        {2, 1, 1, 65742, "the large window"},
        {0, 1, 1, 0, "zoom out does nothing on the large window"},
        {2, 1, 0, 65765, "back to the small window"},
        {0, 0, 0, 65750, "zoom out again"},
        {0, 0, 0, 0, "no step below 0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        cues.clear();
        tap(button(s.button));
        EXPECT_EQ(c.map_zoom, s.zoom);
        EXPECT_EQ(c.map_size, s.size);
        if (s.cue) {
            ASSERT_EQ(cues.size(), 1u);
            EXPECT_EQ(cues[0], s.cue);
        } else {
            EXPECT_TRUE(cues.empty());
        }
    }
    // The ranking button is for the large map only.
    tap(button(3));
    EXPECT_NE(c.console_flags & CON_RANK_SHOWN, 0u);
    // Out of the battle no button works, and a large window goes back to small quietly.
    tap(button(2));
    ASSERT_EQ(c.map_size, 1);
    in_battle(false);
    cues.clear();
    update();
    EXPECT_EQ(c.map_size, 0);
    tap(button(1));
    EXPECT_EQ(c.map_zoom, 0);
    EXPECT_TRUE(cues.empty());
}

TEST_F(Console, SortieWaitShowsTheLargeMapWhereOnlyTheRankingWorks) {
    HudConsole& c = hud_console();
    w.flags |= HUD_SORTIE_WAIT | HUD_SORTIE_SHOWN;
    update();
    EXPECT_NE(c.console_flags & CON_LARGE, 0u);
    EXPECT_EQ(c.map_size, 1);
    EXPECT_NE(c.map_obj->flags & MAP_LARGE_OPEN, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(disabled(button(i))) << i;
    EXPECT_FALSE(disabled(button(3)));
    EXPECT_EQ(c.fade_frames, 15);
    ASSERT_NE(c.console_flags & CON_RANK_SHOWN, 0u);
    cues.clear();
    tap(button(3));  // the ranking takes the map's place
    EXPECT_EQ(c.console_flags & CON_RANK_SHOWN, 0u);
    EXPECT_EQ(cues, std::vector<int32_t>{65765});
    tap(button(3));
    EXPECT_NE(c.console_flags & CON_RANK_SHOWN, 0u);
    // The sortie: the small map again, every map button usable.
    w.flags &= ~(HUD_SORTIE_WAIT | HUD_SORTIE_SHOWN);
    update();
    EXPECT_EQ(c.console_flags & CON_LARGE, 0u);
    EXPECT_EQ(c.map_size, 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(disabled(button(i))) << i;
    EXPECT_TRUE(disabled(button(3)));
    // The fade runs over 15 frames.
    update(7);
    EXPECT_GT(c.fade, 0.4f);
    EXPECT_LT(c.fade, 0.7f);
    update(10);
    EXPECT_FLOAT_EQ(c.fade, 1.0f);
    // The small map shows again, its markers at the map's full opacity (the window takes the
    // console's fade as the map's opacity setting).
    EXPECT_NE(c.console_flags & CON_RANK_SHOWN, 0u);
    hud_console_draw(&w);
    EXPECT_FLOAT_EQ(c.map_obj->alpha_setting, 1.0f);
    map_update(c.map_obj);
    EXPECT_FLOAT_EQ(c.map_obj->alpha, 1.0f);
    // On the large map the ranking takes the whole window's place: no opacity for it.
    w.flags |= HUD_SORTIE_WAIT | HUD_SORTIE_SHOWN;
    update();
    tap(button(3));
    hud_console_draw(&w);
    EXPECT_FLOAT_EQ(c.map_obj->alpha_setting, 0.0f);
}

TEST_F(Console, TouchZoomRunsItsStatesAndGivesTheMapBack) {
    HudConsole& c = hud_console();
    tap(button(2));  // a large window: the touch zoom makes it small first
    ASSERT_EQ(c.map_size, 1);
    hud_console_request_touch_zoom(2.0f, 612);
    update();
    EXPECT_EQ(c.touch_state, 1);
    EXPECT_EQ(c.map_size, 0);
    update(30);  // the map's own transitions end
    EXPECT_EQ(c.touch_state, 2);
    EXPECT_NE(c.map_obj->flags & MAP_LARGE_OPEN, 0);
    EXPECT_EQ(c.map_obj->strike_arms, 612);
    // Buttons are held while the zoom runs.
    const int zoom = c.map_zoom;
    tap(button(1));
    EXPECT_EQ(c.map_zoom, zoom);
    update(20);
    // A touch on the map within reach of this pilot's marker.
    touch_ok = true;
    touch.pressed = 1;
    touch.x = c.map_obj->centre_x + 5;
    touch.y = c.map_obj->centre_y;
    update();
    touch.pressed = 0;
    EXPECT_EQ(c.touch_state, 3);
    EXPECT_EQ(c.touch_active, 1);
    EXPECT_EQ(c.touch_hold, 60);
    update(60);
    EXPECT_EQ(c.touch_state, 3);
    update();
    EXPECT_EQ(c.touch_state, 4);
    EXPECT_EQ(c.map_obj->flags & MAP_LARGE_OPEN, 0);
    update(30);
    EXPECT_EQ(c.touch_state, 0);
    EXPECT_EQ(c.console_flags & CON_TOUCH_ZOOM, 0u);
    // A cancel ends the next zoom at once.
    hud_console_request_touch_zoom(1.0f, 612);
    update(31);
    ASSERT_EQ(c.touch_state, 2);
    c.touch_cancel = 1;
    update(2);
    EXPECT_EQ(c.touch_state, 4);
}

TEST_F(Console, PointRegionsOnlyOnTheLargeMapOpenTheirPointsCommandMenu) {
    HudConsole& c = hud_console();
    // The demo stage's control points: the two cores, A (team 0's), B (nobody's), C (team 1's).
    ctpt_data_install(ctpt_data_demo());
    stage_info_task_open();
    ctpt_task_open();
    const int points = ctpt_point_count(kConsoleRegions);
    ASSERT_EQ(points, 5);
    update();
    EXPECT_NE(c.console_flags & CON_POINTS_HIDDEN, 0u);
    EXPECT_EQ(c.point_region_count, 0);
    w.flags |= HUD_SORTIE_SHOWN;
    update(20);
    ASSERT_EQ(c.point_region_count, points);
    EXPECT_EQ(c.console_flags & CON_POINTS_HIDDEN, 0u);
    // This pilot is of team 0: its base and plant, the enemy's base and plant, nobody's plant.
    players.records[0].team = 0;
    const int kinds[5] = {9, 10, 11, 12, 13};
    for (int i = 0; i < points; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        TouchRegion* r = c.point_regions[i];
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->shapes.empty());
        EXPECT_FALSE(disabled(r));  // its point lies on the map
        hud_menu_state() = HudMenuState{};
        r->state = TOUCH_PRESSED | TOUCH_HELD;  // a touch begins on it
        update();
        r->state = 0;
        const HudMenuState& m = hud_menu_state();
        EXPECT_EQ(m.state, 1);
        EXPECT_EQ(m.kind, kinds[i]);
        EXPECT_EQ(m.target, i);
        // Round the region's centre, where the pilot's finger came down.
        EXPECT_FLOAT_EQ(m.x, r->shapes.front().params[0]);
        EXPECT_FLOAT_EQ(m.y, r->shapes.front().params[1]);
    }
    // The press only opens: what is sent is the command the pilot lets go on (the menu's).
    EXPECT_TRUE(ChatWire::sent().empty());
    // A tap's release on a region opens nothing again.
    hud_menu_state() = HudMenuState{};
    c.point_regions[1]->prev_state = TOUCH_HELD_INSIDE;
    c.point_regions[1]->state = TOUCH_RELEASED;
    update();
    EXPECT_EQ(hud_menu_state().state, 0);
    EXPECT_TRUE(ChatWire::sent().empty());
    w.flags &= ~HUD_SORTIE_SHOWN;  // small again: the regions are switched off once
    update();
    for (int i = 0; i < points; ++i) EXPECT_TRUE(disabled(c.point_regions[i])) << i;
    // In the battle the size button's large window has them too, and its small one not.
    tap(button(2));
    ASSERT_EQ(c.map_size, 1);
    for (int i = 0; i < points; ++i) EXPECT_FALSE(disabled(c.point_regions[i])) << i;
    tap(button(2));
    for (int i = 0; i < points; ++i) EXPECT_TRUE(disabled(c.point_regions[i])) << i;
}

TEST_F(Console, NothingMovesOnceTheBattleIsOverAndTheExitReleasesEverything) {
    HudConsole& c = hud_console();
    w.flags |= HUD_BATTLE_OVER;
    tap(button(1));
    EXPECT_EQ(c.map_zoom, 0);
    w.flags &= ~HUD_BATTLE_OVER;
    w.flags |= HUD_SORTIE_SHOWN;
    update(3);
    hud_console_exit(&w);
    EXPECT_EQ(c.map_obj, nullptr);
    for (TouchRegion* r : c.button_regions) EXPECT_EQ(r, nullptr);
    for (TouchRegion* r : c.point_regions) EXPECT_EQ(r, nullptr);
    for (AetObj* o : c.console_slots) EXPECT_EQ(o, nullptr);
    EXPECT_EQ(w.flags & (1u << 10), 0u);
}

}  // namespace
