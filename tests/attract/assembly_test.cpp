// Robot assembly: reset values, golden results of the three demo robots, the parameter 1
// compression and limits, chip effect rules, set bonus, bad ids and abilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "assembly_data.h"
#include "customize/robot_assembly.h"
#include "customize/chip_table.h"

namespace {


using Assembly = AssemblyData;

// Every fixture test goes through this helper. The record comes back even when the build reports
// false, so a caller that cares about the result must pass any.
RobotAssembly build(const uint32_t parts[4], const uint16_t arms[4], const uint16_t chips[16], int loadout,
                    bool unlimited, bool* any = nullptr) {
    RobotAssembly a;
    // BadIdsAreSkipped compares whole records with memcmp, so bytes that a build leaves unwritten,
    // such as padding, must start with the same fill in each call.
    std::memset(&a, 0xCD, sizeof a);  // the build must not depend on what was there
    const bool r = robot_assembly_build(&a, parts, arms, chips, loadout, unlimited);
    if (any) *any = r;
    return a;
}

// The index is the slot: entry s holds the item id of the part for slot s. SetBonus relies on this
// when it sums demo_part_param(2, s, k) against kModel2.
const uint32_t kModel1[4] = {122, 123, 124, 125};
const uint32_t kModel2[4] = {134, 135, 136, 137};
const uint16_t kNoArms[4] = {0, 0, 0, 0};

TEST(AssemblyReset, NeutralValuesAndNullRecord) {
    EXPECT_FALSE(robot_assembly_reset(nullptr));
    RobotAssembly a;
    // The fill makes a field that the reset forgets show up as a wrong value instead of passing by
    // luck on zeroed memory.
    std::memset(&a, 0x5A, sizeof a);
    ASSERT_TRUE(robot_assembly_reset(&a));
    for (int i = 0; i < ROBOT_PARAMS; ++i) {
        EXPECT_EQ(a.base.p[i], 1.0f) << i;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a.part_params[k].p[i], 1.0f) << k << "/" << i;
    }
    EXPECT_EQ(a.frame_weight, 0.0f);
    EXPECT_EQ(a.fx88_index, -1);
    EXPECT_EQ(a.fx108_index, -1);
    EXPECT_EQ(a.ability_flags, 0u);
    // The flags are ORed together, so a single one left on makes the result nonzero and fails the
    // check.
    EXPECT_EQ(a.fx00_on | a.fx01_on | a.fx02_on | a.fx07_on | a.fx138_on, 0);
    // Multipliers neutral, additive bonuses zero.
    EXPECT_EQ(a.stealth, 1.0f);
    EXPECT_EQ(a.set_bonus_scale, 1.0f);
    EXPECT_EQ(a.arms_weight_scale, 1.0f);
    EXPECT_EQ(a.fx141, 1.0f);
    EXPECT_EQ(a.fx03_0, 0.0f);
    EXPECT_EQ(a.fx17, 0.0f);
    EXPECT_EQ(a.conquest_power, 0.0f);
    EXPECT_EQ(a.chip_kind_a, 0u);
}

// The rows of kGolden are positional initialisers and DumpGolden prints in the same order, so a
// field added or moved here has to be added or moved in both. The explosive field is a float
// although the checked member is cast for the comparison.
struct Golden {
    float base[ROBOT_PARAMS];
    float part_p1[4];
    float frame_weight;
    float fx17, fx26, fx111, fx110_0, fx110_1, hp_regen, explosive;
    uint8_t fx111_on;
};

// Values of our own demo robots, computed once under the project's float rules.
const Golden kGolden[DEMO_ROBOT_COUNT] = {
    {{0x1.00ep+12f, 0x1.a66668p+0f, 0x1.28f5c2p+0f, 0x1p+0f, 0x1.0a3d7p+0f, 0x1.147aep+0f, 0x1.1eb85p+0f, 0x1.28f5c2p+0f, 0x1.333332p+0f, 0x1.3d70a4p+0f, 0x1.47ae14p+0f, 0x1.51eb86p+0f, 0x1.5c28f6p+0f, 0x1.666668p+0f, 0x1.70a3d8p+0f, 0x1.39999ap+0f, 0x1p+0f, 0x1.9c9p+12f, 0x1.999998p+0f, 0x1.a3d70ap+0f, 0x1.ae147ap+0f, 0x1.b851ecp+0f, 0x1.c28f5ep+0f, 0x1p+0f, 0x1.d70a3ep+0f, 0x1.e147bp+0f},
     {0x1p+1f, 0x1p+1f, 0x1p+0f, 0x1p+0f},
     0x1.f4p+11f, 0x1.999998p-3f, 0x1p+0f, 0x1p+0f, 0x1p+0f, 0x1p+0f, 0x1p+1f, 0x0p+0f, 0},  // DEMO_A
    {{0x1.0db148p+11f, 0x1.1db22ep+0f, 0x1.483128p+0f, 0x1.9020c4p+0f, 0x1.d81062p+0f, 0x1.1p+1f, 0x1.67ef9ep+0f, 0x1.7cac0ap+0f, 0x1.916872p+0f, 0x1.a624dcp+0f, 0x1.bae146p+0f, 0x1.cf9db4p+0f, 0x1.e45a1ep+0f, 0x1.e66666p+0f, 0x1.06e978p+1f, 0x1.39999ap+0f, 0x1p+0f, 0x1.a2d0eap+12f, 0x1.d1eb84p+0f, 0x1.3ac082p+1f, 0x1.451eb6p+1f, 0x1.4f7cecp+1f, 0x1.59db22p+1f, 0x1p+0f, 0x1.6e978ep+1f, 0x1.78f5c4p+1f},
     {0x1.0a7efap+0f, 0x1.174bc6p+0f, 0x1.241894p+0f, 0x1.30e56p+0f},
     0x1.f44p+10f, 0x0p+0f, 0x1.19999ap+0f, 0x1.333334p+0f, 0x1.4cccccp+0f, 0x1.666666p+0f, 0x1p+0f, 0x0p+0f, 1},  // DEMO_B
    {{0x1.d6dp+11f, 0x1.09999ap+0f, 0x1.428f5cp+0f, 0x1.266668p+0f, 0x1.3d70a4p+0f, 0x1.547aep+0f, 0x1.6b851ep+0f, 0x1.828f5ep+0f, 0x1.99999ap+0f, 0x1.b0a3d6p+0f, 0x1.c7ae12p+0f, 0x1.deb85p+0f, 0x1.f5c29p+0f, 0x1.e66666p+0f, 0x1.11eb84p+1f, 0x1.39999ap+0f, 0x1p+0f, 0x1.9c9p+12f, 0x1.d1eb84p+0f, 0x1.4b851cp+1f, 0x1.570a3cp+1f, 0x1.628f5cp+1f, 0x1.6e147cp+1f, 0x1p+0f, 0x1.851ebap+1f, 0x1.90a3d8p+1f},
     {0x1p+0f, 0x1.0cccccp+0f, 0x1.19999ap+0f, 0x1p+0f},
     0x1.bbcp+11f, 0x1.3d70a4p-3f, 0x1.19999ap+0f, 0x1.333334p+0f, 0x1.4cccccp+0f, 0x1.666666p+0f, 0x1p+0f, 0x1p+0f, 1},  // DEMO_C
};

// The comparisons are exact, not within a tolerance: the hexadecimal constants hold each float bit
// for bit, so a changed order of additions in the build can already fail here.
TEST_F(Assembly, DemoRobotsGolden) {
    for (int r = 0; r < DEMO_ROBOT_COUNT; ++r) {
        const DemoRobot& d = demo_robots[r];
        bool any = false;
        RobotAssembly a = build(d.parts, d.arms, d.chips, d.loadout, false, &any);
        // The ability is applied after the build, on the finished record. The test for -1 is
        // needed because robot_assembly_add_ability treats an index outside its table as row 0,
        // which would give a robot without an ability explosive detection.
        if (d.ability != -1) robot_assembly_add_ability(&a, d.ability);
        EXPECT_TRUE(any) << d.name;
        const Golden& g = kGolden[r];
        for (int i = 0; i < ROBOT_PARAMS; ++i) EXPECT_EQ(a.base.p[i], g.base[i]) << d.name << " base " << i;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a.part_params[k].p[1], g.part_p1[k]) << d.name << " part " << k;
        EXPECT_EQ(a.frame_weight, g.frame_weight) << d.name;
        EXPECT_EQ(a.fx17, g.fx17) << d.name;
        EXPECT_EQ(a.fx26, g.fx26) << d.name;
        EXPECT_EQ(a.fx111, g.fx111) << d.name;
        EXPECT_EQ(a.fx110_0, g.fx110_0) << d.name;
        EXPECT_EQ(a.fx110_1, g.fx110_1) << d.name;
        EXPECT_EQ(a.hp_regen, g.hp_regen) << d.name;
        EXPECT_EQ(float(a.explosive_detect), g.explosive) << d.name;
        EXPECT_EQ(a.fx111_on, g.fx111_on) << d.name;
        EXPECT_EQ(a.fx00_on, 1) << d.name;
        EXPECT_EQ(a.fx01_on, 1) << d.name;
        EXPECT_EQ(a.base.p[23], 1.0f) << d.name;
    }
}

// In the running game the chip effects are the customise chip table's rows: the demo robots
// come out of the built-in table the same as of the demo rows; a chip the table does not hold
// has no row.
TEST_F(Assembly, ChipTableRowsGiveTheSameRobots) {
    for (int r = 0; r < DEMO_ROBOT_COUNT; ++r) {
        const DemoRobot& d = demo_robots[r];
        bool any = false;
        // The previous pass ended with the built-in table loaded, so the demo rows have to be put
        // back before the first of the two builds.
        use_demo_chip_rows();
        const RobotAssembly a = build(d.parts, d.arms, d.chips, d.loadout, false, &any);
        // Emptying the table first means that the second build cannot be fed by leftover demo
        // rows.
        chip_table_free();
        ASSERT_TRUE(chip_table_load_builtin());
        const RobotAssembly b = build(d.parts, d.arms, d.chips, d.loadout, false, &any);
        for (int i = 0; i < ROBOT_PARAMS; ++i) EXPECT_EQ(a.base.p[i], b.base.p[i]) << d.name << " base " << i;
        EXPECT_EQ(a.fx17, b.fx17) << d.name;
        EXPECT_EQ(a.fx00_on, b.fx00_on) << d.name;
        EXPECT_EQ(a.fx01_on, b.fx01_on) << d.name;
        EXPECT_EQ(a.fx111, b.fx111) << d.name;
    }
    // The built-in table from the last pass is still loaded here. These rows are compared field by
    // field, because the robots above only show the effects of chips they are fitted with.
    for (int chip : {0, 1, 2, 318}) {
        const ChipEffectRow* t = robot_assembly_table_chip_effect(chip);
        const ChipEffectRow* m = robot_assembly_demo_chip_effect(chip);
        ASSERT_NE(t, nullptr) << chip;
        EXPECT_EQ(t->type, m->type) << chip;
        EXPECT_EQ(t->grade, m->grade) << chip;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(t->value[k], m->value[k]) << chip << " " << k;
    }
    EXPECT_EQ(robot_assembly_table_chip_effect(-1), nullptr);
    EXPECT_EQ(robot_assembly_table_chip_effect(CHIP_EFFECT_COUNT), nullptr);
    // After this even chip 0 has no row. TearDown frees the table once more, so chip_table_free
    // has to accept a table that is already empty.
    chip_table_free();
    EXPECT_EQ(robot_assembly_table_chip_effect(0), nullptr);
}

// GoogleTest skips names that start with DISABLED_ unless told to run them too. When run, it
// prints rows in the form of kGolden, ready to replace them after an intended change of the
// results.
TEST_F(Assembly, DISABLED_DumpGolden) {
    for (int r = 0; r < DEMO_ROBOT_COUNT; ++r) {
        const DemoRobot& d = demo_robots[r];
        RobotAssembly a = build(d.parts, d.arms, d.chips, d.loadout, false);
        if (d.ability != -1) robot_assembly_add_ability(&a, d.ability);
        std::printf("    {{");
        // The conversion is %a and the f after it is a literal suffix, so the output is a
        // hexadecimal float constant. Widening to double loses nothing, which lets the printed
        // value read back as the same float.
        for (int i = 0; i < ROBOT_PARAMS; ++i) std::printf("%af%s", double(a.base.p[i]), i + 1 < ROBOT_PARAMS ? ", " : "");
        std::printf("},\n     {%af, %af, %af, %af},\n", double(a.part_params[0].p[1]), double(a.part_params[1].p[1]),
                    double(a.part_params[2].p[1]), double(a.part_params[3].p[1]));
        std::printf("     %af, %af, %af, %af, %af, %af, %af, %af, %d},  // %s\n", double(a.frame_weight), double(a.fx17),
                    double(a.fx26), double(a.fx111), double(a.fx110_0), double(a.fx110_1), double(a.hp_regen),
                    double(a.explosive_detect), a.fx111_on, d.name);
    }
}

// Parameter 1: the parts' share is compressed, chips add at full weight, the limit cuts.
TEST_F(Assembly, ParameterOneCompressionAndLimit) {
    // The other fifteen entries are zero, and item id 0 counts as no chip.
    const uint16_t chips[16] = {uint16_t(kItemChipBase + 7)};  // parameter 1 + 0.5
    const uint16_t none[16] = {};
    RobotAssembly a = build(kModel1, kNoArms, none, 0, true);
    EXPECT_FLOAT_EQ(a.base.p[1], 1.65f);
    a = build(kModel1, kNoArms, chips, 0, true);
    // The chip's 0.5 arrives whole on top of the compressed share: 1.65 + 0.5 = 2.15.
    EXPECT_FLOAT_EQ(a.base.p[1], 2.15f);
    EXPECT_FLOAT_EQ(a.part_params[0].p[1], 1.0f + 1.4f + 0.5f);  // parts not compressed
    // With the limit on, both the robot's 2.15 and the part's 2.9 are cut to exactly 2.0.
    a = build(kModel1, kNoArms, chips, 0, false);
    EXPECT_EQ(a.base.p[1], 2.0f);
    EXPECT_EQ(a.part_params[0].p[1], 2.0f);
}

TEST(AssemblyClamp, BoundsAreSinglePrecisionAndOnlyEnabledOnes) {
    RobotParamBlock b;
    // A start far below every lower bound makes each limited parameter land on its bound, while
    // one without a lower bound keeps -100.
    for (float& v : b.p) v = -100.0f;
    robot_param_block_clamp(&b);
    EXPECT_EQ(b.p[8], 1.0f + -0.6f);  // 0.39999998, not 0.4
    EXPECT_NE(b.p[8], 0.4f);
    EXPECT_EQ(b.p[11], 0.39999998f);
    EXPECT_EQ(b.p[3], 0.0f);
    EXPECT_EQ(b.p[16], 1.0f + -0.65f);  // 0.35000002
    for (int i : {0, 14, 17, 19, 23, 25}) EXPECT_EQ(b.p[i], -100.0f) << i;
    // The block is refilled because the first pass left the limited values at their lower bounds,
    // where an upper bound would never act.
    for (float& v : b.p) v = 100.0f;
    robot_param_block_clamp(&b);
    EXPECT_EQ(b.p[9], 8.0f);
    EXPECT_EQ(b.p[15], 1.225f);
    EXPECT_EQ(b.p[16], 1.0f);
    // Parameter 17 keeps its value in both passes, so it has no bound on either side.
    EXPECT_EQ(b.p[17], 100.0f);
}

// fx17 counts the parts' weight above 2000 (arms weights do not count).
TEST_F(Assembly, HeavyFrameChipUsesPartsWeightOnly) {
    const uint16_t chips[16] = {4503};  // effect 1: type 17, 0.0001
    const uint16_t heavy_arms[4] = {21, 33, 40, 46};
    RobotAssembly a = build(kModel1, heavy_arms, chips, 0, false);
    EXPECT_EQ(a.frame_weight, 4000.0f);
    // (4000 - 2000) x 0.0001 = 0.2. Had the arms counted, the weight would be 4110 and the result
    // 0.211.
    EXPECT_FLOAT_EQ(a.fx17, 0.2f);
    // Parameter 0 is the total weight, arms included: 4000 + 20.5 + 26.5 + 30 + 33 = 4110. The sum
    // expects each of these item ids to name the arms record of the same number.
    EXPECT_FLOAT_EQ(a.base.p[0], 4000.0f + demo_arms_weight(21) + demo_arms_weight(33) + demo_arms_weight(40) +
                                     demo_arms_weight(46));
    // The frame is only one unit over the threshold, so the bonus is 1 x 0.0001. This pins the
    // threshold far more tightly than the heavy frame does.
    a = build(kModel2, heavy_arms, chips, 0, false);  // 2001 with the reset value
    EXPECT_FLOAT_EQ(a.fx17, 0.0001f);
}

// The member pointer lets one loop check a different field per row. It can only point at float
// members, which is why the integer results, such as fx24 and fx88_index, are checked after the
// loop.
struct ChipCase {
    const char* what;
    uint16_t chips[3];
    int loadout;
    float RobotAssembly::*field;
    float want;
};

TEST_F(Assembly, ChipEffectRules) {
    const uint16_t c = kItemChipBase;
    const ChipCase cases[] = {
        {"type 94 off loadout 1", {uint16_t(c + 3)}, 0, &RobotAssembly::fx17, 0.0f},
        {"type 88 index out of 0..1", {uint16_t(c + 5)}, 0, &RobotAssembly::fx88_value, 0.0f},
        {"type 88 index 1", {uint16_t(c + 4)}, 0, &RobotAssembly::fx88_value, 0.7f},
        {"type 25 twice adds twice", {uint16_t(c + 9), uint16_t(c + 9)}, 0, &RobotAssembly::slot_a_amount, 1.6f},
        {"type 25 extra assigned", {uint16_t(c + 9), uint16_t(c + 9)}, 0, &RobotAssembly::slot_a_extra, 1.5f},
        {"type 6 keeps the last", {uint16_t(c + 11), uint16_t(c + 11)}, 0, &RobotAssembly::fx06, 4.0f},
        {"type 59 value", {uint16_t(c + 10)}, 0, &RobotAssembly::fx59, 0.2f},
        {"type 137 fx26", {18173}, 0, &RobotAssembly::fx26, 1.1f},
        {"type 137 fx110_1", {18173}, 0, &RobotAssembly::fx110_1, 1.4f},
    };
    for (const ChipCase& k : cases) {
        uint16_t chips[16] = {};
        // Only the three ids of the case are copied; the remaining thirteen slots stay 0 and add
        // nothing.
        std::memcpy(chips, k.chips, sizeof k.chips);
        const RobotAssembly a = build(kModel2, kNoArms, chips, k.loadout, false);
        EXPECT_FLOAT_EQ(a.*k.field, k.want) << k.what;
    }
    // Type 94 acts only on loadout 1 (parameter 1 and 17); type 88 index, 24 truncation.
    uint16_t chips[16] = {uint16_t(c + 3)};
    // Both builds run without limits, so a cut value cannot hide the difference. Subtracting them
    // cancels the parts' share and leaves just what the chip added, on the robot and on a single
    // part alike.
    RobotAssembly off = build(kModel2, kNoArms, chips, 0, true), on = build(kModel2, kNoArms, chips, 1, true);
    EXPECT_FLOAT_EQ(on.base.p[1] - off.base.p[1], 0.5f);
    EXPECT_FLOAT_EQ(on.base.p[17] - off.base.p[17], 0.25f);
    EXPECT_FLOAT_EQ(on.part_params[2].p[1] - off.part_params[2].p[1], 0.5f);
    // From here slot 0 is overwritten for each check, so each build sees one chip until slot 1 is
    // filled as well.
    chips[0] = uint16_t(c + 6);
    EXPECT_EQ(build(kModel2, kNoArms, chips, 0, false).fx24, 3);
    chips[0] = uint16_t(c + 4);
    EXPECT_EQ(build(kModel2, kNoArms, chips, 0, false).fx88_index, 1);
    chips[0] = uint16_t(c + 5);
    // A refused index leaves the -1 from the reset in place, and the value stays 0 as the case
    // list shows.
    EXPECT_EQ(build(kModel2, kNoArms, chips, 0, false).fx88_index, -1);
    // Kind codes: type 25 gives kind A 4; type 59 with grade 1 sets its flag.
    chips[0] = uint16_t(c + 9);
    chips[1] = uint16_t(c + 10);
    const RobotAssembly k = build(kModel2, kNoArms, chips, 0, false);
    EXPECT_EQ(k.chip_kind_a, 4u);
    EXPECT_EQ(k.slot_a_level, 2);
    EXPECT_EQ(k.fx59_on, 1);
}

// Four parts of one series add the series bonus scaled by set_bonus_scale; one part of
// another series removes it whole. Parameter 23 never moves.
TEST_F(Assembly, SetBonus) {
    const uint16_t none[16] = {};
    const uint16_t scale[16] = {uint16_t(kItemChipBase + 8)};  // set_bonus_scale + 0.5
    const RobotAssembly set = build(kModel2, kNoArms, none, 0, true);
    // Only slot 3 differs from kModel2, so any further change in the result comes from the lost
    // series bonus.
    const uint32_t mixed[4] = {134, 135, 136, kItemOddPart};
    const RobotAssembly odd = build(mixed, kNoArms, none, 0, true);
    const RobotAssembly scaled = build(kModel2, kNoArms, scale, 0, true);
    float parts4 = 1.0f;
    // Parameter 4 is used because the parts' share of parameter 1 is compressed in the robot's
    // total; here the parts simply add to the neutral 1.0.
    for (int s = 0; s < 4; ++s) parts4 += demo_part_param(2, s, 4);
    EXPECT_FLOAT_EQ(set.base.p[4], parts4 + demo_series_inc(2, 4));
    // The scale starts at 1.0 and the chip adds 0.5. The factor 1.5 applies to the series
    // increment alone, not to the parts' own values.
    EXPECT_FLOAT_EQ(scaled.base.p[4], parts4 + demo_series_inc(2, 4) * 1.5f);
    // Each part's own block also receives the series increment, whole and uncompressed.
    EXPECT_FLOAT_EQ(set.part_params[0].p[1], 1.0f + demo_part_param(2, 0, 1) + demo_series_inc(2, 1));
    float odd4 = 1.0f;
    for (int s = 0; s < 3; ++s) odd4 += demo_part_param(2, s, 4);
    // The odd part still counts with its own value for slot 3 of model 7; no series term follows,
    // not even for the three parts that match.
    odd4 += demo_part_param(7, 3, 4);
    EXPECT_FLOAT_EQ(odd.base.p[4], odd4);
    EXPECT_EQ(set.base.p[23], 1.0f);
    EXPECT_EQ(odd.base.p[23], 1.0f);
}

// Bad ids are skipped: an arms item naming arms 1011 counts arms record 0, a chip naming
// effect 319 does nothing, item ids 0, 0xFFFF and 18527+ and rows of the wrong kind count
// nothing; no valid part makes the build return false.
TEST_F(Assembly, BadIdsAreSkipped) {
    const uint16_t none[16] = {};
    const RobotAssembly plain = build(kModel2, kNoArms, none, 0, true);
    const uint16_t arms[4] = {kItemArms1011, 0xFFFF, 0, 4459};
    const RobotAssembly a = build(kModel2, arms, none, 0, true);
    // Only the first entry adds weight, 7 for record 0. The exact record matters: 7 added once
    // shows that the other three entries were skipped and not also taken as record 0.
    EXPECT_FLOAT_EQ(a.base.p[0], plain.base.p[0] + demo_arms_weight(0));
    // Items 122 and 21 exist but are of the wrong kind: the first is a part of kModel1, the second
    // an arms item.
    const uint16_t chips[16] = {kItemChip319, 0xFFFF, 0, 18600, 122, 21};
    const RobotAssembly b = build(kModel2, kNoArms, chips, 0, true);
    // Comparing the whole record also catches a skipped chip that touches a field no other test
    // looks at.
    EXPECT_EQ(std::memcmp(&b, &plain, sizeof b), 0);
    RobotAssembly m = b;
    // Calling the chip step directly shows that it reports the refusal itself and leaves the
    // record untouched.
    EXPECT_FALSE(robot_assembly_apply_chip(319, &m, 0));
    EXPECT_FALSE(robot_assembly_apply_chip(-1, &m, 0));
    EXPECT_EQ(std::memcmp(&m, &b, sizeof m), 0);
    const uint32_t bad_parts[4] = {0, 0xFFFF, 18527, 4459};
    // Starting from true proves that the false comes from the build.
    bool any = true;
    const RobotAssembly c = build(bad_parts, kNoArms, none, 0, false, &any);
    EXPECT_FALSE(any);
    // Weight starts from the neutral 1.0 like the other parameters, so a robot without valid parts
    // has weight 1, not 0.
    EXPECT_EQ(c.base.p[0], 1.0f);
    EXPECT_FALSE(robot_assembly_build(nullptr, kModel2, kNoArms, none, 0, false));
}

// A robot fitted with a search device carries it (its enemy detections are the device's);
// its weight counts like any arms'.
TEST_F(Assembly, ASearchDeviceAmongTheArmsIsCarried) {
    const uint16_t none[16] = {};
    const uint16_t plain_arms[4] = {0, 0, 0, 0};
    const uint16_t device_arms[4] = {0, 0, 0, kItemSearchDevice};
    const RobotAssembly plain = build(kModel2, plain_arms, none, 0, true);
    const RobotAssembly device = build(kModel2, device_arms, none, 0, true);
    EXPECT_EQ(plain.search_device, 0);
    EXPECT_EQ(device.search_device, 1);
    // The device is arms 253, so it adds 10 + 126.5 = 136.5.
    EXPECT_FLOAT_EQ(device.base.p[0], plain.base.p[0] + demo_arms_weight(kSearchDeviceArms));
}

// The fixture is not needed, as abilities come from a fixed table and not from the data that SetUp
// installs. A reset must come first, since adding an ability builds on the values already in the
// record.
TEST(AssemblyAbility, RowsAndOutOfRangeIndex) {
    RobotAssembly a;
    robot_assembly_reset(&a);
    robot_assembly_add_ability(&a, 4);
    robot_assembly_add_ability(&a, 11);
    // The flags of both calls are kept, 0x2 | 0x8 = 0xA, so a later ability does not replace an
    // earlier one.
    EXPECT_EQ(a.ability_flags, 0x2u | 0x8u);
    EXPECT_EQ(a.hp_regen, 2.0f);
    EXPECT_EQ(a.boost_regen, 2.0f);
    // Index 11 above is still valid and 12 is not. Indexes past the end and negative ones both
    // fall back to row 0, seen here by its flag 0x1 and by explosive_detect.
    for (int bad : {12, 0xFFFF, -1}) {
        RobotAssembly b;
        robot_assembly_reset(&b);
        robot_assembly_add_ability(&b, bad);
        EXPECT_EQ(b.explosive_detect, 1) << bad;
        EXPECT_EQ(b.ability_flags, 0x1u) << bad;
    }
    // The check compares bytes, so this source file and the one holding the table must be compiled
    // with the same text encoding.
    EXPECT_STREQ(robot_ability_table[0].name, "爆発物探知");
}

}  // namespace
