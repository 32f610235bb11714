#include "bot_test_stage.h"

#include <cstring>

#include <gtest/gtest.h>

#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "core/gameflow.h"
#include "objective/aether.h"
#include "objective/ctpt_data.h"
#include "objective/objective_imports.h"
#include "stage/scnev.h"
#include "stgobj/stgobj.h"
#include "support/test_points.h"

namespace {
std::vector<AetherPlacement> g_gates;
int32_t (*g_clock_before)() = nullptr;  // the objectives' clock while the gates stand in for it

// The field-object task alone (the other tasks stay).
void close_task(int uid) {
    if (TaskInfo* t = find_task_by_uid(uid); t && t->tid == uid) {
        if (!(t->flags & TASK_INIT_PENDING) && t->exit) t->exit(t->work);
        t->exit = nullptr;
        del_task_info(t);
    }
}

void close_field_objects() {
    close_task(AETHER_TID);
    if (g_clock_before) objective_imports().clock_ms = g_clock_before;
    g_clock_before = nullptr;
    g_gates.clear();
}
}  // namespace

void BotTestStage::install() {
    std::vector<TestPoint> real;
    for (const Point& p : points) {
        TestPoint t;
        t.pos = Vec3{p.pos[0], p.pos[1], p.pos[2]};
        t.radius = p.radius;
        t.flags = p.flags;
        t.owner = p.owner;
        t.base_team = p.base_team;
        t.core = p.core;
        real.push_back(t);
    }
    // The gates are the field-object task's placements of type 2 (bits 1 and 2: always open).
    close_field_objects();
    for (const Gate& g : gates) {
        AetherPlacement a;
        a.type = 2;
        a.pos = {g.pos[0], g.pos[1], g.pos[2]};
        a.radius = g.radius;
        a.height_above = 10;
        a.height_below = 0;
        a.flags = g.open ? (4u | 2u) : 0u;
        g_gates.push_back(a);
    }
    for (const FieldObject& o : field_objects) {
        AetherPlacement a;
        a.type = o.type;
        a.pos = {o.pos[0], o.pos[1], o.pos[2]};
        a.radius = 6;
        a.height_above = 10;
        g_gates.push_back(a);
    }
    test_points_open(real, g_gates);
    // The test clock stands at 0: the battle ends `time_left` seconds from now.
    game_flow().battle_end_time = int32_t(time_left * 1000.0f);
    if (g_gates.empty()) return;
    // The field objects' clock stands at 1000.
    g_clock_before = objective_imports().clock_ms;
    objective_imports().clock_ms = [] { return int32_t(1000); };
    // The field objects come with the field-object battles only.
    const int kind = battle_setup().rule.battle_kind;
    uint8_t* aether = battle_setup().rule.detail + RULE_DETAIL_AETHER;
    const uint8_t bytes[4] = {aether[0], aether[1], aether[2], aether[3]};
    battle_setup().rule.battle_kind = 6;
    aether[0] = aether[1] = aether[2] = 0, aether[3] = 10;  // no crystals, no waves
    aether_task_open();
    battle_setup().rule.battle_kind = kind;
    std::memcpy(aether, bytes, 4);
}

StgObjWork& BotTestStage::stage_objects() {
    if (!stgobj_work()) {
        if (!task_head()) task_system_init();
        stgobj_task_create();
    }
    return *stgobj_work();
}

void BotTestStage::add_gas(int variant) {
    stage_objects();   // the task opens the scene events
    ScnevPlacement p;
    p.kind = 8;
    p.variant = variant;
    ASSERT_TRUE(scnev_add_unit(p));
}

void BotTestStage::set_gas(int variant, int state) { scnev_gas_set_by_variant(variant, state, Vec3{0, 0, 0}); }

void BotTestStage::uninstall() {
    if (stgobj_work()) close_task(STGOBJ_TID);
    close_field_objects();
    test_points_close();
    game_flow().battle_end_time = 0;
}
