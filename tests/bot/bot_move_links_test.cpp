// The moving bots' providers over the real neighbours: the navigation set-up's cell probes
// against bodies of the dynamic collision world, the barriers' standing test, the team base
// flags of the set-up, and the ace tackle's target in the movement controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/objhandle.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_move_links.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_team.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "support/enemy_rows.h"
#include "bot_test_stage.h"
#include "support/test_points.h"
#include "support/test_players.h"
#include "movectrl/robctrl.h"
#include "objective/plant.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "support/fldcol_fixture.h"
#include "bot_test_steps.h"

namespace {

using bottest::flat;

const uint32_t kUnder = uint32_t(plant_make_key(BOT_BARRIER_UNDER_TYPE, 7));   // a type-2 field object
const uint32_t kOver = uint32_t(plant_make_key(BOT_BARRIER_OVER_TYPE, 1));     // a type-3 field object
const uint32_t kFloor = uint32_t(plant_make_key(5, 2));                         // a moving floor
constexpr uint32_t kUnit = 0x60000005u;                                         // stage unit 5

// Bodies of the fixture stage (cells lie at height 0):
// - x 10..20: a type-2 object under the floor (its top 1 below);
// - x 20..30: a type-3 object standing on the floor, 2 high;
// - x 40..50: stage unit 5 under the floor;
// - x 60..70: a type-3 object under the floor and a moving floor over it (neither counts).
class CellProbeTest : public FldFixture {
protected:
    ColWorld world;
    std::vector<ColBody*> bodies;
    BotTestStage stage;
    void SetUp() override {
        FldFixture::SetUp();
        colworld_attach(&world);
        bodies.reserve(8);
        deck(10, 20, -1, kUnder);
        deck(20, 30, 2, kOver);
        deck(40, 50, -1, kUnit);
        deck(60, 70, -1, kOver);
        deck(60, 70, 2, kFloor);
        stage.install();
        battle_setup().rule.battle_kind = 0;
    }
    void TearDown() override {
        BotTestStage::uninstall();
        for (ColBody*& b : bodies) colbody_destroy(&b);
        colworld_attach(nullptr);
        FldFixture::TearDown();
    }
    // An upward-facing deck over x0..x1 (z 0..100) at height y, owned by `owner`.
    void deck(float x0, float x1, float y, uint32_t owner) {
        bodies.push_back(nullptr);
        ColBody** slot = &bodies.back();
        const Vec3 c[4] = {{x0, y, 0}, {x0, y, 100}, {x1, y, 100}, {x1, y, 0}};
        ASSERT_TRUE(colbody_add_quad_corners(slot, c, 0, 1));
        colbody_set_owner(slot, owner);
        colbody_set_transform(nullptr, slot, nullptr, nullptr);
    }
};

TEST_F(CellProbeTest, ProbesByTable) {
    struct Case {
        const char* what;
        float x;
        uint32_t under, over;
        int unit;
    } cases[] = {
        {"open floor", 5, 0xFFFFFFFFu, 0xFFFFFFFFu, -1},
        {"a type-2 object below", 15, kUnder, 0xFFFFFFFFu, -1},
        {"a type-3 object standing on the cell", 25, 0xFFFFFFFFu, kOver, -1},
        {"a stage unit below", 45, 0xFFFFFFFFu, 0xFFFFFFFFu, 5},
        {"types in the wrong place", 65, 0xFFFFFFFFu, 0xFFFFFFFFu, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const float centre[3] = {k.x, 0, 50};
        uint32_t keys[2] = {0, 0};
        int unit = 99;
        ASSERT_TRUE(bot_stage_cell_probe(centre, keys, &unit));
        EXPECT_EQ(keys[0], k.under);
        EXPECT_EQ(keys[1], k.over);
        EXPECT_EQ(unit, k.unit);
    }
    colworld_attach(nullptr);
    uint32_t keys[2];
    int unit;
    const float centre[3] = {15, 0, 50};
    EXPECT_FALSE(bot_stage_cell_probe(centre, keys, &unit)) << "no collision world";
    EXPECT_EQ(keys[0], 0xFFFFFFFFu);
    EXPECT_EQ(unit, -1);
    colworld_attach(&world);
}

// The set-up over a 100 m floor with the real probes: the cells over the barriers are closed
// and listed, the cells over the unit carry its index; a barrier nothing answers for any more
// (its object is gone) opens its cells at the next upkeep.
TEST_F(CellProbeTest, TheSetUpMarksBarriersAndUnitsFromTheBodies) {
    BotNaviSet set;
    const NaviWriteSet w = navi_triangulate(0, 0, 100, 100, 10, flat, nullptr);
    const std::vector<uint8_t> img = navi_write_mesh(w);
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
    bot_navi_setup_on(&set);
    const BotNaviLists& l = bot_navi_lists();
    int barriers = 0, units = 0;
    for (int32_t c = 0; c < set.cell_count; ++c) {
        const float x = set.cells[size_t(c)].centre[0];
        const bool barrier = (x > 10 && x < 20) || (x > 20 && x < 30);
        EXPECT_EQ((set.cells[size_t(c)].flags & NAVI_CELL_CLOSED) != 0, barrier) << "x " << x;
        EXPECT_EQ(l.cells[size_t(c)].unit, x > 40 && x < 50 ? 5 : -1) << "x " << x;
        barriers += barrier, units += l.cells[size_t(c)].unit == 5;
    }
    EXPECT_EQ(int(l.barrier_cells.size()), barriers);
    EXPECT_GT(units, 0);
    EXPECT_TRUE(bot_navi_upkeep_on(&set));   // no stage object and no plant holds the keys
    for (int32_t c : l.barrier_cells) EXPECT_FALSE(set.cells[size_t(c)].flags & NAVI_CELL_CLOSED);
    EXPECT_FALSE(bot_stage_object_alive(0xFFFFFFFFu));
}

// The team base flags of the set-up, by battle kind.
TEST_F(CellProbeTest, TeamBaseFlagsByBattleKind) {
    BotNaviSet set;
    const NaviWriteSet w = navi_triangulate(0, 0, 100, 100, 10, flat, nullptr);
    const std::vector<uint8_t> img = navi_write_mesh(w);
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
    EneStageRow enemy_row;
    enemy_row.enemy_team = 1;
    ScopedEnemyRows enemies(enemy_row);
    // A home point of team 0: team 1 attacks.
    TestPoint home;
    home.owner = 0, home.flags = CPF_HOME;
    test_points_open({home});
    struct Case {
        const char* what;
        int kind, play_type;
        int front;          // -1: no team has a base
        bool census_off;
    } cases[] = {
        {"ordinary battle", 0, 0, -1, false},
        {"battle kind 2: the attacking side", 2, 0, 1, false},
        {"co-operative: opposite to the enemies' team", 0, 7, 0, false},
        {"battle kind 5: census off", 5, 0, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bot_team_data_reset();
        battle_setup().rule.battle_kind = k.kind;
        game_flow().play_type = k.play_type;
        bot_navi_setup_on(&set);
        const BotTeamData& d = bot_team_data();
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(d.team[t].has_base != 0, t == k.front) << "team " << t;
            EXPECT_EQ(d.team[t].side_flag, d.team[t].has_base);
            EXPECT_EQ(d.team[t].own_census_off != 0, k.census_off);
            EXPECT_EQ(d.team[t].other_census_off != 0, k.census_off);
        }
        if (k.front >= 0) {
            EXPECT_EQ(d.front_team, k.front);
        }
    }
    game_flow().play_type = 0;
    battle_setup().rule.battle_kind = 0;
    bot_team_data_reset();
    test_points_close();
}

// The ace tackle hands the target's handle and the option to the movement controller: the
// glide attack's target and begin flags.
TEST(TackleTarget, TheControllerTakesTheTargetAndTheOption) {
    TestPlayers players;
    RobCtrl ctrl;
    players.records[3].robctrl = &ctrl;
    bot_tackle_target(3, 7, 2);
    EXPECT_EQ(ctrl.target_handle, 7);
    EXPECT_EQ(ctrl.special_arg, 2);
    bot_tackle_target(3, 9, 0);
    EXPECT_EQ(ctrl.target_handle, 9);
    EXPECT_EQ(ctrl.special_arg, 0);
    bot_tackle_target(4, 1, 2);    // no controller: nothing
    bot_tackle_target(-1, 1, 2);
    bot_tackle_target(24, 1, 2);
    EXPECT_EQ(ctrl.target_handle, 9);
}

}  // namespace
