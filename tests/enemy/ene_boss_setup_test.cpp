// Boss set-up choices from the battle's shared random table: two cabinets with the same
// table choose the same route, step set and part slots; another table value, another
// route; no table reads 0 (logged) and a stage without routes leaves the boss without one.
#include <vector>

#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "ene_battle_fixture.h"

namespace {

// Sets the boss up under chosen random tables, stage data and rules, and reads the resulting
// choices off its record. The stage has three routes whose step sets hold 1, 2 and 3 steps, so a
// set's size tells which route it belongs to. One `cabinet` call creates a boss, copies its
// choices out and closes it again, so two calls in a row act as two cabinets. The random table and
// its step are global, so they are saved in SetUp and put back in TearDown.
class BossSetupChoice : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        saved = battle_setup().random_values;
        saved_step = battle_setup().random_step;
        EneStageRow row;
        row.stage = 0;
        row.routes.resize(3);
        for (EneRoute& r : row.routes) r.length = 100, r.divisor = 1;
        row.has_e = true;
        row.e.resize(3);
        for (size_t n = 0; n < 3; ++n) row.e[n].steps.resize(n + 1);
        data.stages.push_back(row);
        // Installed by address: `data` is a member so that it lives until TearDown unloads it.
        ene_data_install(&data);
        ene_data_set_context_override(true, 0, 0);
    }
    void TearDown() override {
        // The boss goes before the stage data, since its route and step set are pointers. After
        // `cabinet` this is a second exit, with no boss left.
        ene_boss_task_exit();
        ene_data_set_context_override(false, 0, 0);
        ene_data_unload();
        battle_setup().random_values = saved;
        battle_setup().random_step = saved_step;
        EneBattle::TearDown();
    }
    struct Choice {
        int route;
        // Read after the boss is gone, so it has to point into the stage data and not into the
        // boss record.
        const EneStepSet* steps;
        uint32_t mask;
    };
    // One cabinet's set-up of a walker with this table.
    Choice cabinet(const std::vector<int32_t>& table) {
        battle_setup().random_values = table;
        battle_setup().random_step = 1.0f;
        BossSetup s;
        s.team = 1;
        s.kind = 1;
        ene_boss_create_and_setup(s);
        const BossRecord* b = ene_boss();
        // ASSERT cannot be used in a function that returns a value, so a missing boss is reported
        // here and the choice falls back to route -1, no steps and an empty mask.
        EXPECT_NE(b, nullptr);
        const Choice c{b ? b->route_index : -1, b ? b->step_set : nullptr, b ? b->part_mask : 0};
        ene_boss_task_exit();
        return c;
    }
    EneData data;
    std::vector<int32_t> saved;
    float saved_step = 0;
};

TEST_F(BossSetupChoice, SameTableSameChoicesOnEveryCabinet) {
    std::vector<int32_t> table(3600);
    for (size_t i = 0; i < table.size(); ++i) table[i] = int32_t((i * 7919u + 5u) % 32768u);
    const Choice a = cabinet(table), b = cabinet(table);
    // The first table value is 5, so the route is 5 % 3 = 2, and its step set has 3 steps.
    EXPECT_EQ(a.route, int(table[0] % 3));
    EXPECT_EQ(a.route, b.route);
    EXPECT_EQ(a.steps, b.steps);
    ASSERT_NE(a.steps, nullptr);
    EXPECT_EQ(a.steps->steps.size(), size_t(a.route + 1)) << "the step set of the chosen route";
    EXPECT_EQ(a.mask, b.mask);
    // Two different slots of four.
    EXPECT_EQ(__builtin_popcount(a.mask), 2);
    EXPECT_LT(a.mask, 16u);
    // Another first value, another route.
    table[0] += 1;
    // The first value is now 6: 6 % 3 = 0, the same as (2 + 1) % 3.
    EXPECT_EQ(cabinet(table).route, (a.route + 1) % 3);
}

TEST_F(BossSetupChoice, PartSlotsAreAlwaysTwoDifferentOnes) {
    for (int32_t ra = 0; ra < 4; ++ra)
        for (int32_t rb = 0; rb < 3; ++rb) {
            std::vector<int32_t> table(30, 0);
            // Entry 10 picks the first slot of four and entry 20 the second among the three left.
            // With 1 in both, reading the second as a plain slot number would set one bit twice
            // and leave a count of 1.
            table[10] = ra, table[20] = rb;
            const uint32_t m = cabinet(table).mask;
            EXPECT_EQ(__builtin_popcount(m), 2) << ra << " " << rb;
            EXPECT_TRUE(m & (1u << ra));
        }
}

TEST_F(BossSetupChoice, NoTableReadsZeroAndNoRoutesNoRoute) {
    const Choice c = cabinet({});
    EXPECT_EQ(c.route, 0);
    // The table is still the empty one `cabinet` put in place.
    EXPECT_EQ(ene_battle_rand_at_time(5), 0);
    data.stages[0].routes.clear();
    data.stages[0].e.clear();
    ene_data_install(&data);
    // A value other than 0 with no routes to choose from: taking 7 modulo the route count would
    // divide by zero, so the choice has to be skipped.
    battle_setup().random_values = {7};
    BossSetup s;
    s.kind = 1;
    ene_boss_create_and_setup(s);
    ASSERT_NE(ene_boss(), nullptr);
    EXPECT_EQ(ene_boss()->route, nullptr);
    EXPECT_EQ(ene_boss()->step_set, nullptr);
}

// The difficulty and part scales: by the rule's enemy level, or, while the rule's override
// pair is equal (and set), the level's percentage byte and the fifth one.
TEST_F(BossSetupChoice, DifficultyScaleFromTheLevelOrTheRulesPercentages) {
    const struct {
        uint8_t level;
        // The pair is compared as signed numbers: -1 and -1 match, while -1 and 255 do not,
        // although their low bytes are both 0xFF.
        int8_t pair_byte;
        int16_t pair_word;
        // Level 2 with a matching pair gives 30 / 100 = 0.3 and the fifth byte 120 / 100 = 1.2.
        // Level 5 has no percentage of its own, so both scales stay 1 even with a matching pair.
        float difficulty, part;
    } cases[] = {
        {0, 0, 0, 0.6f, 1.0f},    {1, 0, 0, 0.8f, 1.0f},   {3, 0, 0, 1.0f, 1.0f},   {5, 0, 0, 1.0f, 1.0f},
        {0, 7, 7, 0.05f, 1.2f},   {2, 7, 7, 0.3f, 1.2f},   {0, 7, 8, 0.6f, 1.0f},   {0, -1, -1, 0.05f, 1.2f},
        {0, -1, 255, 0.6f, 1.0f}, {5, 7, 7, 1.0f, 1.0f},
    };
    const GameRuleRecord saved_rule = battle_setup().rule;
    for (const auto& c : cases) {
        GameRuleRecord& r = battle_setup().rule;
        r.difficulty = c.level;
        const uint8_t pct[5] = {5, 10, 30, 40, 120};
        for (int k = 0; k < 5; ++k) r.detail[RULE_DETAIL_ENEMY_PERCENT + k] = pct[k];
        r.detail[RULE_DETAIL_ENEMY_OVERRIDE_BYTE] = uint8_t(c.pair_byte);
        // The word is stored low byte first: -1 becomes FF FF and 255 becomes FF 00.
        r.detail[RULE_DETAIL_ENEMY_OVERRIDE_WORD] = uint8_t(uint16_t(c.pair_word) & 0xFF);
        r.detail[RULE_DETAIL_ENEMY_OVERRIDE_WORD + 1] = uint8_t(uint16_t(c.pair_word) >> 8);
        BossSetup s;
        ene_boss_create_and_setup(s);
        ASSERT_NE(ene_boss(), nullptr);
        EXPECT_FLOAT_EQ(ene_boss()->difficulty_scale, c.difficulty) << int(c.level) << " " << c.pair_word;
        EXPECT_FLOAT_EQ(ene_boss()->part_scale, c.part) << int(c.level) << " " << c.pair_word;
        // Closed after each case so that the next one sets up a new boss under its own rule.
        ene_boss_task_exit();
    }
    battle_setup().rule = saved_rule;
}

}  // namespace
