// Core damage: refusals, the base halving, the cap and split, the hold-off and the
// life receipt.
#include <cmath>

#include "objective_fixture.h"
#include "battle/battle_forms.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "field/happening.h"
#include "hud/battle_hud.h"

namespace {

using Core = ObjectiveFixture;

// Damage reports queued so far, as (point, damage).
std::vector<std::pair<int, float>> reports() {
    std::vector<std::pair<int, float>> out;
    for (const auto& f : objective_record().forms)
        if (f.kind == NetForm_DamageControlPoint::KIND) {
            auto& d = static_cast<const NetForm_DamageControlPoint&>(*f.copy);
            out.push_back({d.cpid, d.damage});
        }
    return out;
}

TEST_F(Core, RefusedDamage) {
    open_points();
    NetForm_ControlPoint dead;
    dead.cpid = 1;
    dead.vital = 0;
    struct Row {
        const char* what;
        int point;
        float damage;
        int attacker;
        bool dead_first;
    };
    const Row rows[] = {
        {"not a core", 2, 100, 1, false},   {"no such point", 9, 100, 0, false}, {"negative index", -1, 100, 0, false},
        {"zero", 1, 0, 0, false},           {"negative", 1, -5, 0, false},       {"not finite", 1, INFINITY, 0, false},
        {"same team", 1, 100, 1, false},    {"dead core", 1, 100, 0, true},
    };
    for (const Row& r : rows) {
        if (r.dead_first) {
            ASSERT_TRUE(ctpt_on_control_point_form(dead));
        }
        EXPECT_FALSE(ctpt_core_damage(r.point, r.damage, r.attacker, false, false)) << r.what;
    }
    frame();
    EXPECT_TRUE(reports().empty());
}

TEST_F(Core, BaseHalvesAndTheCapHolds) {
    open_points();
    // Core 0's team holds its base A: half damage, times the factor 3.
    ASSERT_TRUE(ctpt_core_damage(0, 100, 1, false, false));
    // Core 1's team has no base: full damage; 100000 raw is capped at 48000.
    ASSERT_TRUE(ctpt_core_damage(1, 100000, 0, false, false));
    frame();
    auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], std::make_pair(0, 150.0f));
    EXPECT_EQ(r[1], std::make_pair(1, 48000.0f));
    // The attackers' scores count what the cores took.
    EXPECT_FLOAT_EQ(core_damage_scored(1, 0), 150.0f);
    EXPECT_FLOAT_EQ(core_damage_scored(0, 1), 48000.0f);
    // While the cores' shields fail (a happening of kind 3 with parameter 200, factor 2)
    // the damage doubles and the cap rises to 1.5 times.
    GameRuleRecord& rule = battle_setup().rule;
    game_rule_init(&rule);
    rule.time = 600;
    rule.flags &= ~(1u << 3);  // happenings allowed
    HappeningRule shield;
    shield.slots[0] = {3, 10, 3, 6, 0, 0, 200, 0};
    shield.fewest = shield.most = 1;
    shield.chance = 100;
    happening_rule_store(shield, rule);
    happening_task_open();
    ASSERT_EQ(happening_list()->size(), 1u);
    ASSERT_TRUE(ctpt_core_damage(1, 100000, 0, false, false));
    frame();
    EXPECT_FLOAT_EQ(reports().back().second, 48000.0f) << "planned, not yet running";
    happening_list()->front().state = 1;
    happening_task_work()->active |= 1u << 3;
    ASSERT_TRUE(ctpt_core_damage(1, 100000, 0, false, false));
    frame();
    EXPECT_FLOAT_EQ(reports().back().second, 72000.0f);
    game_rule_init(&rule);
}

TEST_F(Core, SplitCarriesLargeHitsWhole) {
    open_points();
    ASSERT_TRUE(ctpt_core_damage_split(1, 30, 100000));  // an enemy: no score
    frame();
    auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].second, 300000.0f);
    for (int p = 0; p < 24; ++p) EXPECT_EQ(core_damage_scored(p, 1), 0.0f) << p;
    EXPECT_FALSE(ctpt_core_damage_split(1, 30, NAN));
    EXPECT_FALSE(ctpt_core_damage_split(2, 30, 10));
}

TEST_F(Core, HoldOffGroupsHits) {
    open_points();
    ASSERT_TRUE(ctpt_core_damage(1, 10, 0, true, false));
    frame(5);
    EXPECT_TRUE(reports().empty());
    // An immediate hit takes the held damage along.
    ASSERT_TRUE(ctpt_core_damage(1, 20, 0, false, false));
    frame();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FLOAT_EQ(reports()[0].second, 90.0f);
    // Held alone goes after 15 frames.
    ASSERT_TRUE(ctpt_core_damage(1, 10, 0, true, false));
    frame(14);
    EXPECT_EQ(reports().size(), 1u);
    frame();
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_FLOAT_EQ(reports()[1].second, 30.0f);
    // The core dies while damage is held: dropped.
    ASSERT_TRUE(ctpt_core_damage(1, 10, 0, true, false));
    NetForm_ControlPoint dead;
    dead.cpid = 1;
    dead.vital = 0;
    ASSERT_TRUE(ctpt_on_control_point_form(dead));
    frame(20);
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(Core, LifeReceiptSetsTheTeamsGauge) {
    battle_hud_work().team_gauge[1].gauge = -1;
    open_points();
    NetForm_ControlPoint f;
    f.cpid = 1;
    f.attacked = 1;
    f.vital = 200000;
    ASSERT_TRUE(ctpt_on_control_point_form(f));
    // The battle situation's gauge of team 1 is its core's life ratio.
    EXPECT_FLOAT_EQ(battle_hud_work().team_gauge[1].gauge, 0.25f);
    EXPECT_FLOAT_EQ(ctpt_get_core_life(1), 200000.0f);
    EXPECT_FLOAT_EQ(ctpt_get_core_life(7), 0.0f);
}

// A damaged-core report raises the core alarm: the owner team's bots note it for ten seconds;
// a report without the attacked flag raises nothing. The report comes as the session hands
// it over, through the battle's form dispatch.
TEST_F(Core, AttackedCoreAlertsItsTeamsBots) {
    open_points();
    bot_manager_set_flags(BOTMGR_ACTIVE, 0);
    bot_clear_alert_timer(0);
    bot_clear_alert_timer(1);
    NetForm_ControlPoint f;
    f.cpid = 1;
    f.vital = 300000;
    battle_hand_form(NetGameSystem::control_points, f);
    EXPECT_EQ(bot_alert_timer(1), 0);
    f.attacked = 1;
    battle_hand_form(NetGameSystem::control_points, f);
    EXPECT_EQ(bot_alert_timer(1), int32_t(nominal_fps * 10));
    EXPECT_EQ(bot_alert_timer(0), 0);
    bot_clear_alert_timer(1);
    bot_manager_set_flags(0, BOTMGR_ACTIVE);
}

// The core gauge values the co-operative results read: the last receipt per team, kept after
// the task has gone, cleared when a new task starts; a team without a receipt reads -1.
TEST_F(Core, CoreGaugeValuesOutliveTheTaskUntilTheNext) {
    open_points();
    float g[2];
    core_gauge_values(g);
    EXPECT_FLOAT_EQ(g[0], -1.0f);
    EXPECT_FLOAT_EQ(g[1], -1.0f);
    NetForm_ControlPoint f;
    f.cpid = 1;
    f.vital = 200000;
    ASSERT_TRUE(ctpt_on_control_point_form(f));
    close_all_tasks();
    run_tasks();
    core_gauge_values(g);
    EXPECT_FLOAT_EQ(g[1], 0.25f);
    EXPECT_FLOAT_EQ(g[0], -1.0f);
    open_points();
    core_gauge_values(g);
    EXPECT_FLOAT_EQ(g[1], -1.0f);
}

}  // namespace
