// The behaviour library's objects served from the modules that hold them: field objects and
// gates of the field-object task, items, happening units and machines; the knowledge scans'
// keys of those families; the robot's travel speeds from its parameter row; the boss's
// value in the target tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "arms/armstable.h"
#include "base/task.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_world_real.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_id.h"
#include "enemy/ene_record.h"
#include "fake_field_links.h"
#include "support/test_points.h"
#include "support/test_players.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/item_table.h"
#include "movectrl/robctrl.h"
#include "movectrl/robparam.h"
#include "objective/aether.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/objective_imports.h"
#include "support/scoped_imports.h"
#include "objective/stage_info.h"

namespace {

std::vector<AetherPlacement> g_places;

AetherPlacement placed(int type, float x, float z, uint32_t flags = 0) {
    AetherPlacement p;
    p.type = type;
    p.pos = {x, 2, z};
    p.radius = 6;
    p.height_above = 10;
    p.height_below = 2;
    p.flags = flags;
    return p;
}

class BotWorldSources : public ::testing::Test {
protected:
    TestPlayers players;
    void SetUp() override {
        task_system_init();
        for (int i = 0; i < kPlayerCount; ++i) {
            players.records[size_t(i)].id = i;
            players.records[size_t(i)].team = i % 2;
        }
    }
    void TearDown() override {
        close_all_tasks();
        ctpt_data_clear();
        battle_setup().rule = GameRuleRecord{};
    }
    ScopedImports<ObjectiveImports> clock{objective_imports()};  // the field objects' clock
    // A field-object manager with a sprinkler, a closed gate and an always-open gate.
    AetherManager* open_field_objects() {
        g_places = {placed(1, 40, 0), placed(2, 0, 30, 1), placed(2, -50, 0, 4 | 2)};
        clock->clock_ms = [] { return int32_t(1000); };
        // Stage 0's placements in the stage data.
        std::vector<CtptStageData> data(1);
        data[0].aether = g_places;
        ctpt_data_install(data);
        battle_setup().rule = GameRuleRecord{};
        battle_setup().rule.battle_kind = 6;
        battle_setup().rule.detail[RULE_DETAIL_AETHER + 3] = 10;  // no crystals, no waves
        aether_task_open();
        return aether_manager();
    }
};

TEST_F(BotWorldSources, FieldObjectsByKeyAndGatesByTheirIndexInTheGateList) {
    AetherManager* m = open_field_objects();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lists[AETHER_SPRINKLER].size(), 1u);
    ASSERT_EQ(m->lists[AETHER_GATE].size(), 2u);
    AetherObj* sprinkler = m->lists[AETHER_SPRINKLER].front();
    AetherObj* closed = m->lists[AETHER_GATE].front();
    const int32_t key = sprinkler->key;

    // A sprinkler: where it stands, its kind list, pending while it warns, active erupting.
    BotObjectInfo o;
    ASSERT_TRUE(bot_world_object(BOT_OBJ_FIELD, sprinkler->key, &o));
    EXPECT_FLOAT_EQ(o.position[0], 40.0f);
    EXPECT_FLOAT_EQ(o.position[1], 2.0f);
    EXPECT_EQ(o.kind, int(AETHER_SPRINKLER));
    EXPECT_FALSE(o.active);
    EXPECT_FALSE(o.in_use);
    aether_sprinkler_warn(sprinkler, 90000);
    ASSERT_TRUE(bot_world_object(BOT_OBJ_FIELD, sprinkler->key, &o));
    EXPECT_FALSE(o.active);
    EXPECT_TRUE(o.in_use);
    sprinkler->state = 2;   // erupting
    ASSERT_TRUE(bot_world_object(BOT_OBJ_FIELD, sprinkler->key, &o));
    EXPECT_TRUE(o.active);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_FIELD, sprinkler->key + 7, &o));
    EXPECT_FALSE(bot_world_object(BOT_OBJ_FIELD, -1, &o));

    // The gates: index order of the list, the size as the value, the team of the placement.
    ASSERT_EQ(bot_world_gate_key_count(), 2);
    EXPECT_EQ(bot_world_gate_key(1), 1);
    EXPECT_EQ(bot_world_gate_key(2), -1);
    ASSERT_TRUE(bot_world_object(BOT_OBJ_GATE, 0, &o));
    EXPECT_FLOAT_EQ(o.position[2], 30.0f);
    EXPECT_FLOAT_EQ(o.value, 6.0f);
    EXPECT_EQ(o.team, 0);
    EXPECT_FALSE(o.active || o.in_use);
    ASSERT_TRUE(bot_world_object(BOT_OBJ_GATE, 1, &o));
    EXPECT_TRUE(o.active);   // always open
    EXPECT_EQ(o.team, 1);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_GATE, 2, &o));
    EXPECT_FALSE(bot_world_object(BOT_OBJ_GATE, -1, &o));

    // The bots' gates are the same list: ready while open or on standby, and the
    // gate's cylinder for "inside".
    ASSERT_EQ(bot_gate_count(), 2);
    BotGate g;
    ASSERT_TRUE(bot_gate(0, &g));
    EXPECT_FALSE(g.open_or_ready);
    aether_gate_set_state(closed, 1);
    ASSERT_TRUE(bot_gate(0, &g));
    EXPECT_TRUE(g.open_or_ready);
    ASSERT_TRUE(bot_gate(1, &g));
    EXPECT_TRUE(g.open_or_ready);
    EXPECT_FALSE(bot_gate(2, &g));
    const float inside[3] = {3, 5, 30}, outside[3] = {9, 5, 30};
    EXPECT_TRUE(bot_gate_contains(0, inside));
    EXPECT_FALSE(bot_gate_contains(0, outside));
    EXPECT_FALSE(bot_gate_contains(5, inside));

    // The knowledge scans: the sprinklers are the pick-ups, the crystals the usable objects.
    EXPECT_EQ(bot_world_source_count(BOT_SRC_PICKUP), 1);
    EXPECT_EQ(bot_world_source_key(BOT_SRC_PICKUP, 0), sprinkler->key);
    EXPECT_EQ(bot_world_source_key(BOT_SRC_PICKUP, 1), -1);
    EXPECT_EQ(bot_world_source_count(BOT_SRC_USABLE), 0);
    ASSERT_TRUE(bot_world_object(BOT_SRC_PICKUP, sprinkler->key, &o));
    EXPECT_TRUE(o.active);

    // Without the task every family answers none.
    close_all_tasks();
    EXPECT_FALSE(bot_world_object(BOT_OBJ_FIELD, key, &o));
    EXPECT_EQ(bot_world_gate_key_count(), 0);
    EXPECT_EQ(bot_gate_count(), 0);
    EXPECT_EQ(bot_world_source_count(BOT_SRC_PICKUP), 0);
}

TEST_F(BotWorldSources, ItemsByKeyWithTheirOwnersTeamKindAndTypeCode) {
    FakeFieldLinks links;
    item_table_install(item_table_demo(0));
    item_serial_reset(0);
    item_task_open();
    ItemTaskWork* t = item_task_work();
    ASSERT_NE(t, nullptr);
    ItemWork* it = item_create(item_key_make(3, 57, 4), *t, 3, 57);
    ASSERT_NE(it, nullptr);
    it->pos = Vec3{5, 1, -8};
    it->radius = 2.5f;
    it->state = 3;
    BotObjectInfo o;
    ASSERT_TRUE(bot_world_object(BOT_OBJ_ITEM, int32_t(it->key), &o));
    EXPECT_FLOAT_EQ(o.position[0], 5.0f);
    EXPECT_FLOAT_EQ(o.position[2], -8.0f);
    EXPECT_EQ(o.kind, it->kind);
    EXPECT_EQ(o.code, 57);
    EXPECT_EQ(o.owner_word, 3);
    EXPECT_EQ(o.owner_player, 3);
    EXPECT_EQ(o.team, 1);
    EXPECT_EQ(o.state, 3);
    EXPECT_FLOAT_EQ(o.radius, 2.5f);
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_ITEM), 1);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_ITEM, 0), int32_t(it->key));
    // A broken position or a dead item is no object.
    it->pos.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(bot_world_object(BOT_OBJ_ITEM, int32_t(it->key), &o));
    it->pos.x = 5;
    it->flags |= IF_DEAD;
    EXPECT_FALSE(bot_world_object(BOT_OBJ_ITEM, int32_t(it->key), &o));
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_ITEM), 0);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_ITEM, 12345, &o));
    close_all_tasks();
    item_table_clear();
}

TEST_F(BotWorldSources, HappeningUnitsByTheirIdsAreActiveWhilePlacedAndUncollected) {
    battle_setup().rule.flags |= 8u;   // no happenings planned: the test adds its own
    happening_task_open();
    std::vector<Happening>* list = happening_list();
    ASSERT_NE(list, nullptr);
    Happening h;
    h.id = 1;
    h.kind = 4;   // repair boxes
    h.key = happening_key(1, 4);
    h.state = 1;
    h.units.resize(2);
    for (int i = 0; i < 2; ++i) {
        h.units[size_t(i)].index = i;
        h.units[size_t(i)].id = int32_t(h.key | 0x80u | uint32_t(i));
    }
    h.units[0].point = 2;
    h.units[0].state = 3;
    h.units[0].pose = Vec3{7, 0, 9};
    list->push_back(h);
    const int32_t placed_id = list->back().units[0].id, idle_id = list->back().units[1].id;

    BotObjectInfo o;
    ASSERT_TRUE(bot_world_object(BOT_OBJ_HAPPENING, placed_id, &o));
    EXPECT_EQ(o.kind, 16);   // the repair boxes' kind bit, which the profit scan asks for
    EXPECT_TRUE(o.active);
    EXPECT_FLOAT_EQ(o.position[0], 7.0f);
    EXPECT_FLOAT_EQ(o.position[2], 9.0f);
    ASSERT_TRUE(bot_world_object(BOT_OBJ_HAPPENING, idle_id, &o));
    EXPECT_FALSE(o.active);   // not placed
    EXPECT_EQ(o.kind, 0);
    list->back().units[0].state = 4;   // collected
    ASSERT_TRUE(bot_world_object(BOT_OBJ_HAPPENING, placed_id, &o));
    EXPECT_FALSE(o.active);
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_HAPPENING), 2);
    EXPECT_EQ(bot_world_source_key(BOT_OBJ_HAPPENING, 1), idle_id);
    list->back().state = 2;   // the happening is over: its units are gone
    EXPECT_FALSE(bot_world_object(BOT_OBJ_HAPPENING, placed_id, &o));
    EXPECT_EQ(bot_world_source_count(BOT_OBJ_HAPPENING), 0);
    EXPECT_FALSE(bot_world_object(BOT_OBJ_HAPPENING, -5, &o));
    close_all_tasks();
    battle_setup().rule.flags &= ~8u;
}

TEST_F(BotWorldSources, DetectorsAreTheReconFacilitiesWithTheirOwners) {
    EXPECT_EQ(bot_detector_count(), 0);   // no stage-information task
    BotDetector d;
    EXPECT_FALSE(bot_detector(0, &d));
    stage_info_task_open();
    StageInfoTaskWork* si = stage_info_work();
    ASSERT_NE(si, nullptr);
    facility_free_all(*si);
    si->facility_count = 2;
    si->facilities[0] = ReconFacility{};
    si->facilities[0].objective = 20, si->facilities[0].radius = 8, si->facilities[0].pos = Vec3{10, 1, 20};
    si->facilities[1] = ReconFacility{};
    si->facilities[1].objective = 21, si->facilities[1].radius = 6, si->facilities[1].pos = Vec3{-30, 0, 5};
    si->entries[20].owner = 1;
    si->entries[21].owner = -1;
    ASSERT_EQ(bot_detector_count(), 2);
    ASSERT_TRUE(bot_detector(0, &d));
    EXPECT_FLOAT_EQ(d.position[2], 20.0f);
    EXPECT_FLOAT_EQ(d.radius, 8.0f);
    EXPECT_EQ(d.owner, 1);
    EXPECT_EQ(d.guard, -1);
    ASSERT_TRUE(bot_detector(1, &d));
    EXPECT_EQ(d.owner, -1);
    EXPECT_FALSE(bot_detector(2, &d));
    EXPECT_FALSE(bot_detector(-1, &d));
    si->facility_count = 0;
}

TEST_F(BotWorldSources, AControlPointsFlagWordComesFromItsRecord) {
    TestPoint base, closed;
    base.flags = CPF_BASE;
    closed.flags = CPF_CLOSED;
    test_points_open({base, closed});
    EXPECT_EQ(bot_cp_flags(0), 0x20u);
    EXPECT_EQ(bot_cp_flags(1), 0x04u);
    EXPECT_EQ(bot_cp_flags(2), 0u);
    EXPECT_EQ(bot_cp_flags(-1), 0u);
    test_points_close();
}

// T is where the enemies' manager sends the unit the robot stands for (its enemy link), not
// where the enemy it has locked on goes.
TEST_F(BotWorldSources, TheTargetPointIsWhereTheRobotsOwnEnemyUnitIsSent) {
    EXPECT_EQ(bot_coop_target_point(3), -1);   // no enemy link
    ene_records_create();
    const int32_t own = ene_make_id(0, 1, 2, 0, 0, 1), locked = ene_make_id(0, 1, 3, 0, 0, 1);
    EneRecord* r = ene_record_create(own);
    EneRecord* l = ene_record_create(locked);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(l, nullptr);
    r->control_point = 4;
    l->control_point = 7;
    players.records[3].net_lockon = locked;
    EXPECT_EQ(bot_coop_target_point(3), -1) << "the lock-on is no enemy link";
    players.records[3].enemy_id = own;
    EXPECT_EQ(bot_coop_target_point(3), 4);
    r->control_point = -1;
    EXPECT_EQ(bot_coop_target_point(3), -1);
    players.records[3].enemy_id = ene_make_id(0, 1, 5, 0, 0, 1);   // no record
    EXPECT_EQ(bot_coop_target_point(3), -1);
    EXPECT_EQ(bot_coop_target_point(-1), -1);
    EXPECT_EQ(bot_coop_boss_point(), -1);   // no boss
    players.records[3].net_lockon = players.records[3].enemy_id = -1;
    ene_records_free();
}

TEST_F(BotWorldSources, APositionIsInAControlPointsAreaInsideOneOfItsZones) {
    const float origin[3] = {0, 0, 0};
    EXPECT_FALSE(bot_cp_in_area(0, origin));   // no control points
    ctpt_data_install(ctpt_data_demo());
    stage_info_task_open();
    ctpt_task_open();
    const ControlPointWork* p = ctpt_point(0);
    ASSERT_NE(p, nullptr);
    const float at[3] = {p->pos.x, p->pos.y, p->pos.z}, far[3] = {p->pos.x + 500, p->pos.y, p->pos.z};
    EXPECT_TRUE(bot_cp_in_area(0, at));
    EXPECT_FALSE(bot_cp_in_area(0, far));
    EXPECT_FALSE(bot_cp_in_area(99, at));
    EXPECT_FALSE(bot_cp_in_area(-1, at));
    float q[3];
    for (int point : {-1, 32, 99}) {
        EXPECT_FALSE(bot_cp_position(point, q)) << point;
        EXPECT_EQ(bot_cp_flags(point), 0u) << point;
        EXPECT_EQ(bot_cp_owner(point), -1) << point;
    }
    EXPECT_FALSE(bot_cp_position(bot_cp_count(), q)) << "the first point past the task's count";

    // The base areas kept through a pass of the bot task follow the robot as it moves.
    const int base0 = ctpt_team_base_point(0);
    ASSERT_GE(base0, 0);
    const ControlPointWork* b = ctpt_point(base0);
    ASSERT_NE(b, nullptr);
    PlayerWork& r = players.records[5];
    r.pos = b->pos;
    EXPECT_EQ(bot_base_area_team(5), 0);
    bot_stage_pass_begin();
    EXPECT_EQ(bot_base_area_team(5), 0);
    r.pos.x += 500;
    EXPECT_EQ(bot_base_area_team(5), -1) << "moved within the pass";
    r.pos = b->pos;
    EXPECT_EQ(bot_base_area_team(5), 0);
    bot_stage_pass_end();
    r.pos.x += 500;
    EXPECT_EQ(bot_base_area_team(5), -1);
    bot_stage_pass_begin();   // a new pass keeps nothing of the last one's
    EXPECT_EQ(bot_base_area_team(5), -1);
    r.pos = b->pos;
    EXPECT_EQ(bot_base_area_team(5), 0);
    bot_stage_pass_end();
    EXPECT_EQ(bot_base_area_team(-1), -1);
    EXPECT_EQ(bot_base_area_team(24), -1);
    close_all_tasks();
    ctpt_data_clear();
}

TEST_F(BotWorldSources, TravelSpeedsFromTheRobotsParameterRow) {
    robparam_setup();
    // Without a controller, the default row: the upright walk (0.15 x 0.7) and the forward
    // dash (0.3 x 0.7).
    EXPECT_NEAR(bot_world_move_speed(2, 0), 0.105f, 1e-6f);
    EXPECT_NEAR(bot_world_move_speed(2, 1), 0.21f, 1e-6f);
    EXPECT_NEAR(bot_world_move_speed(-1, 0), 0.105f, 1e-6f);
    // A controller's own row.
    RobCtrl c;
    c.params = robparam_row(0);
    c.params.at(0x028) = 0.4f, c.params.at(0x038) = 0.5f;
    c.params.at(0x058) = 0.6f, c.params.at(0x0A8) = 0.5f;
    players.records[2].robctrl = &c;
    EXPECT_NEAR(bot_world_move_speed(2, 0), 0.2f, 1e-6f);
    EXPECT_NEAR(bot_world_move_speed(2, 1), 0.3f, 1e-6f);
    // A broken or negative row gives 0, which the arrival timer guards.
    c.params.at(0x038) = std::numeric_limits<float>::quiet_NaN();
    c.params.at(0x0A8) = -1.0f;
    EXPECT_EQ(bot_world_move_speed(2, 0), 0.0f);
    EXPECT_EQ(bot_world_move_speed(2, 1), 0.0f);
    players.records[2].robctrl = nullptr;
}

TEST_F(BotWorldSources, TheBossIsNamedByItsEnemyId) {
    EXPECT_EQ(bot_boss_value(), -1);   // no boss
    ene_boss_create_and_setup(BossSetup{});
    ASSERT_NE(ene_boss(), nullptr);
    EXPECT_EQ(uint32_t(bot_boss_value()), BOSS_HANDLE);
    EXPECT_NE(bot_boss_value(), -1);   // never the "none chosen" id
    ene_boss_task_exit();
    EXPECT_EQ(bot_boss_value(), -1);
}

}  // namespace

namespace {

// The arms values of the evaluation from the arms record: the class as the range kind, the
// shock-wave radius as the blast, bit 7 of the flag word.
TEST(BotWorldArms, TheEvaluationsArmsValuesComeFromTheRecord) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& melee = img.records[40];
    melee.arms_class = 0, melee.value_a = 4.5f, melee.flags = 0x80u, melee.mag_size = 1;
    ArmsRecord& shell = img.records[41];
    shell.arms_class = 10, shell.value_a = std::numeric_limits<float>::quiet_NaN(), shell.flags = 0x4008u;
    shell.params[0] = 80, shell.params[1] = 20, shell.params[5] = 3, shell.bullet_speed = 120, shell.charge_hold = 30;
    arms_table_install(img);
    BotArmsFacts f = bot_world_arms(40);
    EXPECT_EQ(f.range_kind, 0);
    EXPECT_FLOAT_EQ(f.blast, 4.5f);
    EXPECT_TRUE(f.flag7);
    EXPECT_EQ(f.count, 1);
    f = bot_world_arms(41);
    EXPECT_EQ(f.range_kind, 10);
    EXPECT_EQ(f.blast, 0.0f);   // a broken radius is none
    EXPECT_FALSE(f.flag7);
    EXPECT_FLOAT_EQ(f.outer, 80.0f);
    EXPECT_FLOAT_EQ(f.inner, 20.0f);
    EXPECT_FLOAT_EQ(f.lock, 3.0f);
    EXPECT_FLOAT_EQ(f.launch_speed, 120.0f);
    EXPECT_EQ(f.class_bits, 0x4008u);
    EXPECT_FLOAT_EQ(f.charge_time, 30.0f);
    // Ids outside the table, and a process that loaded no table, keep the default facts.
    for (int id : {1011, -1}) {
        f = bot_world_arms(id);
        EXPECT_EQ(f.range_kind, BotArmsFacts{}.range_kind) << id;
        EXPECT_EQ(f.class_bits, 0u) << id;
    }
    arms_table_clear();
    EXPECT_EQ(bot_world_arms(40).range_kind, BotArmsFacts{}.range_kind);
}

}  // namespace
