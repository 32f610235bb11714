// Scene environment: file checks, phases and transitions on the scene clock, the block
// blend, forced entries and the built-in lists; scene data rows; water and weather events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/modes.h"
#include "objective/vehicle.h"
#include "objective/vehicle_table.h"
#include "stage/stage_imports.h"
#include "ui2d/layout_file.h"
#include "support/scoped_imports.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"

namespace {

ScnEnvEntry entry(int id, uint32_t weather_class, float fog_start, float light_r, int light_id = 1) {
    ScnEnvEntry e;
    e.id = id;
    e.flags = weather_class << 2;
    uint8_t* l = e.block;
    scnenv_block_set_int(l, 0, light_id);
    scnenv_block_set_float(l, 8, 0);
    scnenv_block_set_float(l, 12, -1);
    scnenv_block_set_float(l, 16, 0);
    scnenv_block_set_float(l, 32, light_r);
    scnenv_block_set_int(l, SCNENV_LIGHT, 255);
    scnenv_block_set_float(e.block, 836, fog_start);
    return e;
}

int& g_mode = sysmode_state().mode;  // the scene environment reads the system mode

class EnvTest : public ::testing::Test {
protected:
    ScopedImports<StageImports> imports{stage_imports()};
    void SetUp() override {
        std::vector<ScnEnvEntry> es = {entry(100, 0, 10, 1.0f), entry(101, 1, 30, 0.0f), entry(102, 0, 50, 0.5f, 2)};
        ScnEnvStageRecord r;
        r.stage = 3;
        r.t1_start = 10;
        r.t1_end = 20;
        r.t2_start = 40;
        r.t2_end = 40;
        r.entry[0] = 0;
        r.entry[1] = 1;
        r.entry[2] = 2;
        ScnEnvStageRecord end;
        end.stage = -1;
        const std::vector<uint8_t> img = scnenv_write(es, {r, end});
        ScnEnvFile f;
        std::string err;
        ASSERT_TRUE(scnenv_parse(img.data(), img.size(), f, err)) << err;
        scnenv_set_file(f);
        scnenv_current() = ScnEnv();
        game_flow().stage_id = 3;
        g_mode = 8;
    }
    void TearDown() override {
        scnenv_free();
        game_flow().stage_id = 0;
        g_mode = 0;
        scn_timer_set(0, 0, 0);
    }
    void at(float seconds) {
        scn_timer_set(uint32_t(seconds * 1000.0f), 0, 0);
        scnenv_update();
    }
    float fog_start() { return scnenv_block_float(scnenv_current().block, 836); }
};

TEST_F(EnvTest, PhasesAndTransitionsFollowTheSceneClock) {
    const struct {
        float t;
        int phase;
        float blend, fog;
        int id;
    } rows[] = {
        {0, 0, 0, 10, 100},     {10, 0, 0, 10, 100},   // at the start: blend 0 within the transition
        {15, 0, 0.5f, 20, 100}, {20, 0, 1, 30, 100},   // at the end: blend 1
        {30, 1, 0, 30, 101},    {40, 1, 0, 30, 101},   // zero-length transition: blend 0 at its instant
        {41, 2, 0, 50, 102},
    };
    for (const auto& r : rows) {
        at(r.t);
        EXPECT_EQ(scnenv_current().phase, r.phase) << r.t;
        EXPECT_NEAR(scnenv_current().blend, r.blend, 1e-4f) << r.t;
        EXPECT_NEAR(fog_start(), r.fog, 1e-3f) << r.t;
        EXPECT_EQ(scnenv_current().id, r.id) << r.t;
    }
}

// The battle's clock drives the scene clock while it answers; outside a battle (false) the
// clock keeps its last reading instead of jumping back to the start.
TEST_F(EnvTest, TheBattleClockSourceMovesTheSceneClock) {
    static struct {
        bool battle;
        uint32_t now, start;
        int32_t limit;
    } src;
    imports->scene_clock = [](uint32_t* now, uint32_t* start, int32_t* limit) {
        if (!src.battle) return false;
        *now = src.now, *start = src.start, *limit = src.limit;
        return true;
    };
    src = {true, 75000, 5000, 0};
    EXPECT_FLOAT_EQ(scn_timer_seconds(), 70.0f);
    src = {true, 75000, 80000, 0};  // before the start
    EXPECT_FLOAT_EQ(scn_timer_seconds(), 0.0f);
    src = {true, 500000, 5000, 300};
    EXPECT_FLOAT_EQ(scn_timer_seconds(), 300.0f);
    src.battle = false;
    EXPECT_FLOAT_EQ(scn_timer_seconds(), 300.0f);
}

TEST_F(EnvTest, CalmShareFollowsTheWeatherClassesOfTheBlend) {
    at(15);  // entry 0 (class 0) towards entry 1 (class 1) at 0.5
    EXPECT_NEAR(scnenv_calm_share(), 0.5f, 1e-4f);
    at(30);  // class 1 alone
    EXPECT_NEAR(scnenv_calm_share(), 0.0f, 1e-6f);
    at(5);
    EXPECT_NEAR(scnenv_calm_share(), 1.0f, 1e-6f);
}

TEST_F(EnvTest, LightsBlendFadeAndAppear) {
    // Entry 1 has light 1 at red 0; entry 2 only light 2. Phase 1 -> 2 is a zero-length
    // transition, so force a covered blend towards entry 2 from phase 1.
    at(30);
    scnenv_request_covered(0.25f);
    scnenv_update();
    const uint8_t* b = scnenv_current().block;
    EXPECT_EQ(scnenv_block_int(b, 0), 1);                       // light 1 fades (absent in entry 2)
    EXPECT_EQ(scnenv_block_int(b, SCNENV_LIGHT), 2);            // light 2 is appended
    EXPECT_NEAR(scnenv_block_float(b, SCNENV_LIGHT + 32), 0.5f * 0.25f, 1e-5f);  // its colour scaled by b
    EXPECT_EQ(scnenv_block_int(b, 2 * SCNENV_LIGHT), 255);
    EXPECT_NEAR(fog_start(), 30 + 0.25f * 20, 1e-3f);
    // Light 1 present in both at 0.5 of the first transition: red 1 -> 0.
    at(15);
    EXPECT_NEAR(scnenv_block_float(scnenv_current().block, 32), 0.5f, 1e-5f);
    const float dy = scnenv_block_float(scnenv_current().block, 12);
    EXPECT_NEAR(dy, -1.0f, 1e-4f);  // equal directions stay equal
}

TEST_F(EnvTest, ForcedEntriesAndBuiltInLists) {
    const int32_t forced[3] = {200, 2, 2};  // above 125 reads as entry 0
    scnenv_force_entries(forced, nullptr);
    at(50);
    EXPECT_EQ(scnenv_current().id, 2);
    at(5);
    EXPECT_EQ(scnenv_current().id, 0);
    EXPECT_NEAR(fog_start(), 10, 1e-4f);
    scnenv_clear_forced();
    g_mode = 4;  // stages 0..4 and the end record name entry 1
    game_flow().stage_id = 9;
    at(5);
    EXPECT_EQ(scnenv_current().id, 101);
    g_mode = 2;  // any other mode: entry 0
    at(5);
    EXPECT_EQ(scnenv_current().id, 100);
}

TEST_F(EnvTest, FileChecksRefuseOffsetsOutsideTheFile) {
    std::vector<uint8_t> img = scnenv_write({entry(1, 0, 1, 1)}, {});
    ScnEnvFile f;
    std::string err;
    ASSERT_TRUE(scnenv_parse(img.data(), img.size(), f, err));
    img.resize(img.size() - 1);  // the entry runs past the end
    EXPECT_FALSE(scnenv_parse(img.data(), img.size(), f, err));
    img = scnenv_write({}, {});
    img[12] = 0xF0;  // stage table far outside
    img[8] = 1;
    EXPECT_FALSE(scnenv_parse(img.data(), img.size(), f, err));
}

TEST(SceneTable, RowsRoundTripAndBadTextIsRefused) {
    ScnRow r;
    r.objset[0] = 7;
    r.fld_slot[0] = 2;
    r.stage_set[0] = 1;
    r.name = "Demo";
    r.code = "TEST01";
    r.subtitle = "sub";
    r.flags = 2;
    std::vector<uint8_t> img = scn_table_write({ScnRow(), r});
    std::vector<ScnRow> out;
    std::string err;
    ASSERT_TRUE(scn_table_parse(img.data(), img.size(), out, err)) << err;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].name, "Demo");
    EXPECT_EQ(out[1].code, "TEST01");
    EXPECT_EQ(out[1].fld_slot[0], 2);
    EXPECT_EQ(out[0].objset[0], -1);
    scn_table_set(out);
    EXPECT_STREQ(scn_stage_subtitle(1), "sub");
    EXPECT_STREQ(scn_stage_subtitle(400), "");
    // A text offset past the end, then an unterminated text.
    std::vector<uint8_t> bad = img;
    bad[8 + 64 + 44] = 0xFF;
    bad[8 + 64 + 45] = 0xFF;
    EXPECT_FALSE(scn_table_parse(bad.data(), bad.size(), out, err));
    bad = img;
    bad.pop_back();  // the last text loses its NUL
    EXPECT_FALSE(scn_table_parse(bad.data(), bad.size(), out, err));
    bad = img;
    bad[4] = 238;  // more rows than stages
    EXPECT_FALSE(scn_table_parse(bad.data(), bad.size(), out, err));
    scn_table_free();
}

TEST(SceneData, OutOfRangeStageIsRefusedBeforeItIsRecorded) {
    game_flow().stage_id = 300;
    EXPECT_FALSE(load_scene_data(1));
    EXPECT_EQ(scn_loaded_stage(), SCN_NONE);
    EXPECT_EQ(free_scene_data(), 0);
    game_flow().stage_id = 0;
}

int g_group = 0;
bool g_variant = false;
int group_of(int) { return g_group; }
bool variant() { return g_variant; }

// The enemy object sets preloaded with the stage: only in co-operative battles (game mode 7
// or a rule of kind 3), the common ten and the list of the stage's enemy group and the
// rule's variant, both read from the enemy data.
TEST(SceneData, CooperativeBattlesPreloadTheirEnemyGroupsObjects) {
    ScopedImports<StageImports> imports(stage_imports());
    imports->enemy_group = group_of;
    imports->enemy_variant = variant;
    const uint32_t common = oso_id(6, 23);
    struct Case {
        int mode, kind, group;
        bool variant;
        size_t count;
        uint32_t first_of_list;
    } cases[] = {
        {1, 0, 0, false, 0, 0},
        {7, 0, 0, false, 22, oso_id(40, 0)},
        {1, 3, 1, false, 21, oso_id(40, 7)},  // group 1's lists have eleven ids
        {7, 0, 0, true, 22, oso_id(40, 25)},
        {7, 0, 1, true, 21, oso_id(40, 30)},
        {7, 0, 5, false, 22, oso_id(40, 0)},  // a group outside 0..1 reads as 0
    };
    for (const Case& c : cases) {
        game_flow().mode = c.mode;
        battle_setup().rule = GameRuleRecord{};
        battle_setup().rule.battle_kind = c.kind;
        g_group = c.group, g_variant = c.variant;
        scn_preload_stage_objects(0);
        const std::vector<uint32_t>& set = scn_enemy_preloads();
        ASSERT_EQ(set.size(), c.count) << c.mode << " " << c.kind << " " << c.group;
        if (c.count) {
            EXPECT_EQ(set[0], common);
            EXPECT_EQ(set[10], c.first_of_list);
        }
        scn_free_preloads();
    }
    game_flow().mode = 0;
    battle_setup().rule = GameRuleRecord{};
}

// A stage's vehicle spawns preload their vehicle type's models, through the start-up's
// row (the vehicle table's models of the spawn's type; a kind outside 0..10 reads type 0),
// each set once however many spawns name it.
TEST(SceneData, VehicleSpawnsPreloadTheirTypesModels) {
    ScopedImports<StageImports> imports(stage_imports());
    stage_install();
    vehicle_types_reset();
    vehicle_table_install(vehicle_table_demo());
    std::vector<LayoutWStage> stages(2);
    auto spawn = [](int32_t kind) {
        std::vector<uint8_t> r(48, 0);
        std::memcpy(r.data() + 24, &kind, 4);
        return r;
    };
    stages[1].lists[1] = {spawn(2), spawn(2), spawn(42)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    game_flow().stage_id = 1;
    scn_preload_stage_objects(0);
    const std::vector<uint32_t> want = {kVehicleDemoCarModel, kVehicleDemoPodModel};
    EXPECT_EQ(scn_stage_preload(), want);
    scn_free_preloads();
    // Without the vehicle table's models a spawn preloads nothing of its own.
    vehicle_types_reset();
    vehicle_table_install({});
    scn_preload_stage_objects(0);
    EXPECT_TRUE(scn_stage_preload().empty());
    scn_free_preloads();
    vehicle_types_reset();
    vehicle_table_forget();
    layout_file_free();
    game_flow().stage_id = 0;
}

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        scnev_init_all();
        ScnevPlacement p;
        p.kind = 6;
        p.variant = 0;
        ASSERT_TRUE(scnev_add_unit(p));
        p.kind = 7;
        ASSERT_TRUE(scnev_add_unit(p));
    }
    void TearDown() override {
        scnev_exit_all();
        scn_timer_set(0, 0, 0);
    }
    void at(float s) {
        scn_timer_set(uint32_t(s * 1000.0f + 0.5f), 0, 0);
        scnev_update_all();
    }
};

TEST_F(WaterTest, WaterStatesStepAsThePatternTableSays) {
    const struct {
        float t;
        int moving;
        float level;
        int fall_kind;
        int32_t cue;
    } rows[] = {
        {85, 0, 0.0f, 1, 0x1028b},    // t = 0 is not above keyframe 0: keyframe -1 stays current
        {95, 1, 5.25f, 2, 0x10257},   // between 5 s (state 0) and 15 s (state 1)
        {110, 2, 10.5f, 0, -1},       // 15 s and 45 s both state 1
        {83, 0, 0.0f, 1, 0x1028b},    // before the offset the first keyframe stays current
        {85 + 170 + 10, 1, 5.25f, 2, 0x10257},  // one period later
    };
    for (const auto& r : rows) {
        at(r.t);
        EXPECT_EQ(scnev_water_moving_state(), r.moving) << r.t;
        EXPECT_NEAR(scnev_water_level(), r.level, 1e-3f) << r.t;
        EXPECT_EQ(scnev_waterfall_kind(0), r.fall_kind) << r.t;
        EXPECT_EQ(scnev_waterfall_requested_cue(), r.cue) << r.t;
    }
}

TEST(WeatherTest, FogSnowAndRainStepAsTheirTablesSay) {
    scnev_init_all();
    ScnevPlacement p;
    // Snow variant 4 follows the fog: without fog units it never shows.
    p.kind = 10;
    p.variant = 4;
    scnev_add_unit(p);
    scnev_update_all();
    EXPECT_FALSE(scnev_snow_shown());
    EXPECT_FALSE(scnev_snow_particle({0, 0, 0}, {0, 1, 0}, {0, -1, 0}, 1));
    // The fog sphere of variant 1 stays off until a source enables it.
    p.kind = 24;
    p.variant = 1;
    scnev_add_unit(p);
    scnev_update_all();
    EXPECT_EQ(scnev_fog_strength_at({0, 0, 0}), 0.0f);
    scnev_fog_set_source({0, 0, 0}, true, 1.0f);
    EXPECT_NEAR(scnev_fog_strength_at({55, 0, 0}), 0.5f, 1e-4f);  // radius 110
    scnev_update_all();  // the eye (origin) sits at the centre: full strength
    scnev_update_all();  // snow steps before fog, so it sees that strength a frame later
    EXPECT_TRUE(scnev_snow_shown());
    EXPECT_NEAR(scnev_snow_intensity(), 1.0f, 1e-5f);
    // Rain variant 0 follows the weather: full calm gives no rain.
    p.kind = 19;
    p.variant = 0;
    scnev_add_unit(p);
    scnev_update_all();
    EXPECT_NEAR(scnev_rain_strength(0), 1.0f - scnenv_calm_share(), 1e-6f);
    scnev_exit_all();
    EXPECT_EQ(scnev_unit_count(19), 0);
}

}  // namespace
