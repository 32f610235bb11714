// The hint searches' families as the wiring reads them from their owners: the markers
// (type, display class, team, goal distance, the class's height), the Aether task's lists
// 0..2 with their tests (a warned sprinkler is pending), and a list read afresh by each
// count (a removed marker is gone at once); hints are not allowed while the battle HUD's
// no-hints flag is set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "attract/hint_search.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "core/wiring.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "attract/hint.h"
#include "objective/aether.h"

namespace {

HintTarget read(int family, int i) {
    HintTarget t;
    EXPECT_TRUE(hint_world_links().target(family, i, &t));
    return t;
}

TEST(HintWorld, MarkersFromTheMarkerTask) {
    task_system_init();
    wiring_install();
    MarkerTaskWork work;
    marker_set_work_override(&work);
    marker_task_init(&work);
    const int32_t key = marker_set(5, {10, 0, -20}, {0, 0, 0}, 1.0f, 2.0f, 1, 0);
    ASSERT_NE(key, -1);
    MarkerWork* m = marker_lookup(&work, uint32_t(key));
    ASSERT_NE(m, nullptr);
    m->state = m->prev_state = 2;  // in the field: class 1, 1.0 above its base
    m->team = 0;
    const HintWorldLinks& l = hint_world_links();
    ASSERT_NE(l.count, nullptr);
    ASSERT_EQ(l.count(HINT_FAM_MARKER), 1);
    const HintTarget t = read(HINT_FAM_MARKER, 0);
    EXPECT_EQ(t.id, key);
    EXPECT_EQ(t.handle, uint32_t(key));
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.cls, 1);
    EXPECT_EQ(t.team, 0);
    EXPECT_FLOAT_EQ(t.distance, marker_goal_distance(*m));
    EXPECT_FLOAT_EQ(t.pos[0], 10.0f);
    EXPECT_FLOAT_EQ(t.pos[1], 1.0f);
    HintTarget none;
    EXPECT_FALSE(l.target(HINT_FAM_MARKER, 1, &none));
    marker_task_exit(&work);
    EXPECT_EQ(l.count(HINT_FAM_MARKER), 0);  // no task: no markers, nothing kept
    marker_set_work_override(nullptr);
}

std::vector<AetherPlacement> g_places;

TEST(HintWorld, AetherListsFromTheFieldObjectTask) {
    task_system_init();
    wiring_install();
    GameRuleRecord& r = battle_setup().rule;
    r = GameRuleRecord{};
    r.battle_kind = 5;
    r.time = 600;
    AetherPlacement crystal, sprinkler;
    crystal.type = 0, crystal.pos = {0, 0, -20};
    sprinkler.type = 1, sprinkler.pos = {5, 1, -20};
    g_places = {crystal, sprinkler};
    AetherLinks al = aether_links();
    al.placements = [](int, int* count) -> const AetherPlacement* {
        *count = int(g_places.size());
        return g_places.data();
    };
    aether_set_links(al);
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    const HintWorldLinks& l = hint_world_links();
    EXPECT_EQ(l.count(HINT_FAM_AETHER_1), 0);  // no coins
    ASSERT_EQ(l.count(HINT_FAM_AETHER_2), 1);
    HintTarget c = read(HINT_FAM_AETHER_2, 0);
    EXPECT_EQ(c.id, m->lists[AETHER_CRYSTAL].front()->key);
    EXPECT_FALSE(c.test1);  // dormant, not standing
    const int32_t plant = m->lists[AETHER_CRYSTAL].front()->get_plant_key();
    EXPECT_EQ(c.handle, plant < 0 ? 0u : uint32_t(plant));
    ASSERT_EQ(l.count(HINT_FAM_AETHER_3), 1);
    HintTarget s = read(HINT_FAM_AETHER_3, 0);
    EXPECT_FLOAT_EQ(s.pos[0], 5.0f);
    EXPECT_FALSE(s.test1 || s.test2 || s.test3);
    aether_sprinkler_warn(m->lists[AETHER_SPRINKLER].front(), 100000);
    ASSERT_EQ(l.count(HINT_FAM_AETHER_3), 1);
    s = read(HINT_FAM_AETHER_3, 0);
    EXPECT_TRUE(s.test2);  // warning: pending
    EXPECT_FALSE(s.test1);
    close_all_tasks();
    EXPECT_EQ(l.count(HINT_FAM_AETHER_2), 0);
    aether_set_links(AetherLinks());
}

TEST(HintWorld, TheBattleHudsNoHintsFlagHoldsTheHints) {
    task_system_init();
    wiring_install();
    battle_hud_work().flags &= ~0x100000u;
    EXPECT_TRUE(hint_allowed());
    battle_hud_work().flags |= 0x100000u;
    EXPECT_FALSE(hint_allowed());
    battle_hud_work().flags &= ~0x100000u;
}

}  // namespace
