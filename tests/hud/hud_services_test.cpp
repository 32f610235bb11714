// What other subsystems use of the HUD: the pilot's strike designation, strikes on the
// registered minimap, and their objects' target-info entries.
#include <gtest/gtest.h>

#include "base/task.h"
#include "render/screen.h"
#include "core/frame_clock.h"
#include "hud/hud_services.h"
#include "hud/map_hud.h"
#include "support/map_battle.h"
#include "hud/tgif.h"
#include "base/objhandle.h"

namespace {

TEST(HudServices, StrikeDesignationAnswersByModeDoneAndChoice) {
    struct Case {
        const char* what;
        uint32_t mode;
        uint8_t done, chosen;
        int answer;
        float x, z;  // the point written back (1, 3 untouched)
    } cases[] = {
        {"off", 0, 0, 1, -1, 1, 3},
        {"switched off by the arms", 0x4, 1, 1, -1, 1, 3},
        {"on, no point yet", 0x4, 0, 0, 0, 1, 3},
        {"on, point chosen", 0x4 | 0x1, 0, 1, 1, 7, -9},
    };
    for (const Case& c : cases) {
        hud_services_reset();
        StrikeDesignation& d = hud_strike_designation();
        d.mode = c.mode, d.done = c.done, d.chosen = c.chosen;
        d.point = {7, 50, -9};
        Vec3 p{1, 2, 3};
        EXPECT_EQ(hud_strike_point(p), c.answer) << c.what;
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, 2) << c.what;
        EXPECT_EQ(p.z, c.z) << c.what;
    }
    hud_services_reset();
}

TEST(HudServices, StrikesReachTheRegisteredMinimap) {
    MapBattle battle;
    battle.own(0);
    for (int i = 0; i < 8; ++i) battle.player(i, i < 4 ? 0 : 1);
    battle.set_kind(battle.arms(300), 28);  // a strike arms
    battle.arms_install();
    screen_set_output_size(320, 240);  // the map centres on the screen
    hud_services_reset();
    const Vec3 at{10, 0, 20};
    // No minimap: nothing to add, nothing to time.
    hud_shot_notice_add(0, 300, 1, int(obj_handle_make(0, 1)), at);
    hud_shot_notice_time(1, 300, 0);
    MapHud* map = nullptr;
    ASSERT_TRUE(map_create(&map));
    hud_set_minimap(map);
    EXPECT_EQ(hud_minimap(), map);
    hud_shot_notice_add(0, 300, 1, int(obj_handle_make(0, 1)), at);   // a team mate's strike
    hud_strike_warning_add(5, int(obj_handle_make(0, 5)), at, 300, 0);  // the other side's: not shown
    MapStrikeEntry* e = map_find_strike(map, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(map_find_strike(map, 5), nullptr);
    EXPECT_FLOAT_EQ(e->target[2], 20.0f);
    // The strike ends: its countdown restarts from the strike time (none the arms table
    // keeps yet: 0), once.
    e->countdown = 99;
    hud_shot_notice_time(1, 300, 0);
    EXPECT_EQ(e->countdown, 0);
    EXPECT_EQ(e->fixed, 1);
    EXPECT_EQ(map_find_strike(map, 1), nullptr);
    hud_services_reset();
    map_release(map);
    map_destroy(map);
}

TEST(HudServices, ObjectsTargetInfoEntries) {
    task_system_init();
    TgifData d;
    d.team = 1, d.scale = 0.5f, d.flags = 0x3;
    hud_target_set(4, 77, d);
    EXPECT_EQ(tgif_find(4, 77), nullptr) << "no target-info task";
    EXPECT_FALSE(hud_target_update(4, 77, d));
    ASSERT_TRUE(tgif_task_open());
    hud_target_set(4, 77, d);
    TargetInfo* e = tgif_find(4, 77);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->desc.team, 1);
    EXPECT_FLOAT_EQ(e->desc.life, 0.5f);
    EXPECT_EQ(e->desc.display_flags, 0x3u);
    d.scale = 0.25f;
    EXPECT_TRUE(hud_target_update(4, 77, d));
    EXPECT_FLOAT_EQ(tgif_find(4, 77)->desc.life, 0.25f);
    EXPECT_FALSE(hud_target_update(4, 78, d));
    close_all_tasks();
}

}  // namespace
