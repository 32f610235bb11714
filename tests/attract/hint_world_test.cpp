// The hint searches' families as they are read from their owners: the markers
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
#include "app/startup.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "attract/hint.h"
#include "objective/aether.h"
#include "objective/ctpt_data.h"
#include "core/gameflow.h"
#include "hud/test_happenings.h"
#include "support/test_points.h"

namespace {

// A family as the searches read it, the own team 0.
std::vector<HintTarget> g_list;
int count(int family) { return hint_family_read(family, 0, g_list); }
HintTarget read(int family, int i) {
    count(family);
    EXPECT_LT(size_t(i), g_list.size());
    return size_t(i) < g_list.size() ? g_list[size_t(i)] : HintTarget();
}

TEST(HintWorld, MarkersFromTheMarkerTask) {
    task_system_init();
    startup_install();
    MarkerTaskWork work;
    marker_set_work_override(&work);
    marker_task_init(&work);
    const int32_t key = marker_set(5, {10, 0, -20}, {0, 0, 0}, 1.0f, 2.0f, 1, 0);
    ASSERT_NE(key, -1);
    MarkerWork* m = marker_lookup(&work, uint32_t(key));
    ASSERT_NE(m, nullptr);
    m->state = m->prev_state = 2;  // in the field: class 1, 1.0 above its base
    m->team = 0;
    ASSERT_EQ(count(HINT_FAM_MARKER), 1);
    const HintTarget t = read(HINT_FAM_MARKER, 0);
    EXPECT_EQ(t.id, key);
    EXPECT_EQ(t.handle, uint32_t(key));
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.cls, 1);
    EXPECT_EQ(t.team, 0);
    EXPECT_FLOAT_EQ(t.distance, marker_goal_distance(*m));
    EXPECT_FLOAT_EQ(t.pos[0], 10.0f);
    EXPECT_FLOAT_EQ(t.pos[1], 1.0f);
    marker_task_exit(&work);
    EXPECT_EQ(count(HINT_FAM_MARKER), 0);  // no task: no markers, nothing kept
    marker_set_work_override(nullptr);
}

TEST(HintWorld, AetherListsFromTheFieldObjectTask) {
    task_system_init();
    startup_install();
    GameRuleRecord& r = battle_setup().rule;
    r = GameRuleRecord{};
    r.battle_kind = 5;
    r.time = 600;
    AetherPlacement crystal, sprinkler;
    crystal.type = 0, crystal.pos = {0, 0, -20};
    sprinkler.type = 1, sprinkler.pos = {5, 1, -20};
    // Stage 0's placements in the stage data.
    std::vector<CtptStageData> data(1);
    data[0].aether = {crystal, sprinkler};
    ctpt_data_install(data);
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(count(HINT_FAM_AETHER_1), 0);  // no coins
    ASSERT_EQ(count(HINT_FAM_AETHER_2), 1);
    HintTarget c = read(HINT_FAM_AETHER_2, 0);
    EXPECT_EQ(c.id, m->lists[AETHER_CRYSTAL].front()->key);
    EXPECT_FALSE(c.test1);  // dormant, not standing
    const int32_t plant = m->lists[AETHER_CRYSTAL].front()->get_plant_key();
    EXPECT_EQ(c.handle, plant < 0 ? 0u : uint32_t(plant));
    ASSERT_EQ(count(HINT_FAM_AETHER_3), 1);
    HintTarget s = read(HINT_FAM_AETHER_3, 0);
    EXPECT_FLOAT_EQ(s.pos[0], 5.0f);
    EXPECT_FALSE(s.test1 || s.test2 || s.test3);
    aether_sprinkler_warn(m->lists[AETHER_SPRINKLER].front(), 100000);
    ASSERT_EQ(count(HINT_FAM_AETHER_3), 1);
    s = read(HINT_FAM_AETHER_3, 0);
    EXPECT_TRUE(s.test2);  // warning: pending
    EXPECT_FALSE(s.test1);
    close_all_tasks();
    EXPECT_EQ(count(HINT_FAM_AETHER_2), 0);
    ctpt_data_clear();
    r = GameRuleRecord{};
}

// The control points with their owner, flags and the own team's capture test: a closed
// point and a point the team holds cannot be taken.
TEST(HintWorld, ControlPointsFromTheControlPointTask) {
    game_flow_reset();
    battle_setup().rule = GameRuleRecord{};  // a plain battle (kinds 5 and 6 take no points)
    TestPoint open_point, closed, held;
    open_point.pos = {1, 0, -20};
    closed.pos = {2, 0, -20};
    closed.flags = CPF_CLOSED;
    held.pos = {3, 0, -20};
    held.owner = 0;
    test_points_open({open_point, closed, held});
    ASSERT_EQ(count(HINT_FAM_POINT), 3);
    const HintTarget a = read(HINT_FAM_POINT, 0), b = read(HINT_FAM_POINT, 1), c = read(HINT_FAM_POINT, 2);
    EXPECT_EQ(a.id, 0);
    EXPECT_FLOAT_EQ(a.pos[0], 1.0f);
    EXPECT_EQ(a.team, -1);
    EXPECT_TRUE(a.capturable);
    EXPECT_NE(b.flags & CPF_CLOSED, 0u);
    EXPECT_FALSE(b.capturable);
    EXPECT_EQ(c.team, 0);
    EXPECT_FALSE(c.capturable);
    EXPECT_EQ(hint_family_read(HINT_FAM_POINT, 1, g_list), 3);
    EXPECT_TRUE(g_list[2].capturable);  // the other team may take it
    test_points_close();
    EXPECT_EQ(count(HINT_FAM_POINT), 0);
}

// The happenings' units of the running happenings of kinds 4 and 5 in the walk's order:
// a unit off the field, a happening of another kind and one not running are left out, and
// every unit after them is still there with its own happening's kind bit.
TEST(HintWorld, HappeningUnitsInTheWalksOrder) {
    TestHappenings happenings;
    happenings.add(4, {{{1, 0, 0}, true, 3}, {{9, 0, 0}, false, 3}, {{2, 0, 0}, true, 1}});
    happenings.add(3, {{{7, 0, 0}, true, 1}});
    happenings.add(5, {{{8, 0, 0}, true, 1}}, 0);
    happenings.add(5, {{{3, 0, 0}, true, 1}});
    ASSERT_EQ(count(HINT_FAM_HAPPENING), 3);
    const struct {
        float x;
        int kind;
        bool active;
    } want[] = {{1, 16, false}, {2, 16, true}, {3, 32, true}};
    const std::vector<Happening>& list = *happening_list();
    const int32_t ids[] = {list[0].units[0].id, list[0].units[2].id, list[3].units[0].id};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(g_list[size_t(i)].pos[0], want[i].x) << i;
        EXPECT_EQ(g_list[size_t(i)].kind, want[i].kind) << i;
        EXPECT_EQ(g_list[size_t(i)].active, want[i].active) << i;
        EXPECT_EQ(g_list[size_t(i)].id, ids[i]) << i;
    }
}

TEST(HintWorld, TheBattleHudsNoHintsFlagHoldsTheHints) {
    task_system_init();
    startup_install();
    battle_hud_work().flags &= ~0x100000u;
    EXPECT_TRUE(hint_allowed());
    battle_hud_work().flags |= 0x100000u;
    EXPECT_FALSE(hint_allowed());
    battle_hud_work().flags &= ~0x100000u;
}

}  // namespace

// A cleared world is a new one (nothing read, the defaults) whose lists keep their storage,
// so the search pass of every frame reads the families without allocating.
TEST(HintWorld, ClearedWorldIsNewAndKeepsTheListsStorage) {
    HintWorld w;
    w.fam[HINT_FAM_MACHINE].assign(40, HintTarget());
    w.family_read[HINT_FAM_MACHINE] = true;
    w.own_team = 1;
    w.own_placed = true;
    w.boss_valid[1] = true;
    w.point_owner_all = 3;
    const HintTarget* storage = w.fam[HINT_FAM_MACHINE].data();
    hint_world_clear(&w);
    const HintWorld fresh;
    for (int f = 0; f < HINT_FAMILIES; ++f) {
        EXPECT_TRUE(w.fam[f].empty()) << f;
        EXPECT_EQ(w.family_read[f], fresh.family_read[f]) << f;
    }
    EXPECT_EQ(w.own_team, fresh.own_team);
    EXPECT_EQ(w.own_placed, fresh.own_placed);
    EXPECT_EQ(w.boss_valid[1], fresh.boss_valid[1]);
    EXPECT_EQ(w.point_owner_all, fresh.point_owner_all);
    EXPECT_GE(w.fam[HINT_FAM_MACHINE].capacity(), 40u);
    w.fam[HINT_FAM_MACHINE].push_back(HintTarget());
    EXPECT_EQ(w.fam[HINT_FAM_MACHINE].data(), storage) << "the list was given new storage";
}
