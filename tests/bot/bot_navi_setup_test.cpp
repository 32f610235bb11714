// Navigation set-up and upkeep over a triangulated floor (the demo data's triangulator) on
// the real neighbours: control points at known cells, a lift stop pair of the stage objects,
// a barrier (a stage object's field object) and a stage unit under the floor in the collision
// world, gate cells and a gas unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_move_links.h"
#include "bot/bot_stage.h"
#include "bot/bot_navi_setup.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "base/file.h"
#include "core/battlesetup.h"
#include "model/fldmap.h"
#include "objective/plant.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "support/fldmap_images.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"
#include "bot_test_stage.h"
#include "bot_test_steps.h"
#include "support/test_paths.h"

namespace {

using bottest::flat;

constexpr int kN = 10;          // 10 x 10 squares of 10 units: 200 cells
constexpr float kGateCellCost = 0.1f;

int column(const float c[3]) { return int(c[0] / 10.0f); }

// The barrier: a field object of the under type below column 3, its stage object live.
const uint32_t kBarrier = uint32_t(plant_make_key(BOT_BARRIER_UNDER_TYPE, 1));

class NaviSetup : public ::testing::Test {
protected:
    BotTestStage stage;
    ColWorld world;
    ColBody* bodies[2] = {nullptr, nullptr};
    BotNaviSet set;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        NaviWriteSet w = navi_triangulate(0, 0, kN * 10.0f, kN * 10.0f, 10.0f, flat, nullptr);
        for (NaviWriteCell& c : w.cells) {
            if (column(c.centre) == 5) c.flags |= NAVI_CELL_GATE;
            if (column(c.centre) == 8) c.flags |= NAVI_CELL_GROUND_CHECK;
        }
        const std::string text = navi_write_text(w, true);
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &set, &why))
            << why;
        for (BotNaviCellData& c : set.cells)   // a cost the gates must give back exactly
            if (column(c.centre) == 5) c.cost = kGateCellCost;
        stage.points.resize(3);
        stage.points[0] = {{14, 0, 16}, 20.0f, 0, 0};     // covers its cell
        stage.points[1] = {{500, 0, 500}, 20.0f, 0, 1};   // off the mesh
        stage.points[2] = {{74, 0, 26}, 2.0f, 0, -1};     // found, smaller than its cell
        stage.install();
        StgObjWork& objects = BotTestStage::stage_objects();
        StgLine stop;
        stop.end[0].attach = Vec3{5, 0, 5};
        stop.end[1].attach = Vec3{95, 0, 95};
        objects.lines.push_back(stop);
        StgObject barrier;
        barrier.owner_key = int32_t(kBarrier);
        barrier.state = 2;
        objects.objects.push_back(barrier);
        objects.launchers.resize(8);   // the stage units 0..7
        // Under column 3 the barrier's body, under column 9 stage unit 7's deck.
        colworld_attach(&world);
        const float spans[2][2] = {{30, 40}, {90, 100}};
        const uint32_t owners[2] = {kBarrier, 0x60000007u};
        for (int k = 0; k < 2; ++k) {
            const float x0 = spans[k][0], x1 = spans[k][1];
            const Vec3 q[4] = {{x0, -1, 0}, {x0, -1, 100}, {x1, -1, 100}, {x1, -1, 0}};
            ASSERT_TRUE(colbody_add_quad_corners(&bodies[k], q, 0, 1));
            colbody_set_owner(&bodies[k], owners[k]);
            colbody_set_transform(nullptr, &bodies[k], nullptr, nullptr);
        }
        BotTestStage::add_gas(3);   // a vent's sphere of radius 30 about the origin
    }
    void TearDown() override {
        for (ColBody*& b : bodies) colbody_destroy(&b);
        colworld_attach(nullptr);
        bot_navi_setup_on(nullptr);   // the set-up's lists name this test's cells
        BotTestStage::uninstall();
        battle_setup().rule.battle_kind = 0;
    }
    std::vector<float> costs() const {
        std::vector<float> out;
        for (const auto& c : set.cells) out.push_back(c.cost);
        return out;
    }
};

bool holds(const BotNaviSet& s, int32_t cell, const float p[3]) {
    if (cell < 0 || cell >= s.cell_count) return false;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const auto& v : s.cells[size_t(cell)].vertex)
        lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]), lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
    return p[0] >= lo[0] && p[0] <= hi[0] && p[2] >= lo[1] && p[2] <= hi[1];
}

TEST_F(NaviSetup, ControlPointsGetTheirCellsAndFlags) {
    struct Case {
        int kind;
        uint32_t flags[3];
    } cases[] = {
        {0, {CP_NAVI_FOUND | CP_NAVI_COVERS_CELL, 0, CP_NAVI_FOUND}},
        {5, {CP_NAVI_FOUND | CP_NAVI_COVERS_CELL, CP_NAVI_BLOCKED, CP_NAVI_FOUND}},
    };
    for (const Case& c : cases) {
        battle_setup().rule.battle_kind = c.kind;
        bot_navi_setup_on(&set);
        ASSERT_EQ(bot_navi_lists().cp_points.size(), 3u);
        for (int p = 0; p < 3; ++p) {
            const BotCpNaviPoint& e = bot_cp_navi_point_find(p, 0);
            EXPECT_EQ(e.point, p);
            EXPECT_EQ(e.flags, c.flags[p]) << "kind " << c.kind << " point " << p;
            if (e.flags & CP_NAVI_FOUND) EXPECT_TRUE(holds(set, e.cell, stage.points[size_t(p)].pos)) << p;
            else EXPECT_EQ(e.cell, -1);
        }
        EXPECT_EQ(bot_cp_navi_point_blocked(1), c.kind == 5);
        EXPECT_EQ(bot_cp_navi_point_find(0, 1).point, -1);   // no such sub-object
        const float inside[3] = {16, 0, 14}, outside[3] = {40, 0, 40};
        EXPECT_TRUE(bot_point_in_cp_area(0, inside));
        EXPECT_FALSE(bot_point_in_cp_area(0, outside));
        // The cells around point 0 carry the area flag; a far cell does not.
        EXPECT_TRUE(set.cells[size_t(bot_cp_navi_point_find(0, 0).cell)].flags & NAVI_CELL_IN_CP_AREA);
        EXPECT_FALSE(set.cells[size_t(set.cell_count - 1)].flags & NAVI_CELL_IN_CP_AREA);
        // The destination step's test: the point's piece covers its cell (point 0 only).
        const float from[3] = {50, 0, 50};
        EXPECT_TRUE(bot_cp_piece_covers_cell(0, from));
        EXPECT_FALSE(bot_cp_piece_covers_cell(1, from));
        EXPECT_FALSE(bot_cp_piece_covers_cell(2, from));
        EXPECT_FALSE(bot_cp_piece_covers_cell(7, from)) << "no such point";
    }
}

TEST_F(NaviSetup, CellListsLiftStopAndSteepness) {
    bot_navi_setup_on(&set);
    const BotNaviLists& l = bot_navi_lists();
    ASSERT_EQ(l.cells.size(), size_t(set.cell_count));
    EXPECT_EQ(l.barrier_cells.size(), 20u);
    EXPECT_EQ(l.gate_cells.size(), 20u);
    EXPECT_EQ(l.ground_cells.size(), 20u);
    for (int32_t c : l.barrier_cells) {
        EXPECT_EQ(column(set.cells[size_t(c)].centre), 3);
        EXPECT_TRUE(set.cells[size_t(c)].flags & NAVI_CELL_CLOSED);
        EXPECT_EQ(l.cells[size_t(c)].keys[0], kBarrier);
    }
    int lift_stops = 0, units = 0, steep = 0;
    for (int32_t c = 0; c < set.cell_count; ++c) {
        lift_stops += l.cells[size_t(c)].lift_stop == 0;
        units += l.cells[size_t(c)].unit == 7;
        steep += (set.cells[size_t(c)].flags & NAVI_CELL_STEEP) != 0;
    }
    EXPECT_EQ(lift_stops, 1);   // the route's first cell
    EXPECT_EQ(units, 20);
    EXPECT_EQ(steep, 0);        // a flat floor faces straight up
    // The gas unit covers the cells whose sphere (centre raised by 1, radius 4) touches the
    // vent's (radius 30 about the origin), and no other.
    ASSERT_EQ(l.gas.size(), 1u);
    std::vector<int32_t> touched;
    for (int32_t c = 0; c < set.cell_count; ++c) {
        const float* m = set.cells[size_t(c)].centre;
        if (m[0] * m[0] + (m[1] + 1) * (m[1] + 1) + m[2] * m[2] <= 34.0f * 34.0f) touched.push_back(c);
    }
    EXPECT_GT(touched.size(), 4u);
    EXPECT_EQ(l.gas[0].cells, touched);
}

TEST_F(NaviSetup, UpkeepTogglesGatesBarriersAndGas) {
    bot_navi_setup_on(&set);
    const std::vector<float> before = costs();
    const BotNaviLists& l = bot_navi_lists();
    EXPECT_FALSE(bot_navi_upkeep_on(&set));   // nothing moved
    // No stage keeps a gate switch: the gate cells keep the file's costs, the points open.
    for (int32_t c : l.gate_cells) {
        EXPECT_FALSE(set.cells[size_t(c)].flags & NAVI_CELL_COSTLY);
        EXPECT_FLOAT_EQ(set.cells[size_t(c)].cost, kGateCellCost);
    }
    EXPECT_FALSE(bot_cp_navi_point_blocked(0));

    BotTestStage::set_gas(3, 2);   // venting
    EXPECT_TRUE(bot_navi_upkeep_on(&set));
    for (int32_t c : l.gas[0].cells) EXPECT_GE(set.cells[size_t(c)].cost, 10000.0f);
    BotTestStage::set_gas(3, 0);
    EXPECT_TRUE(bot_navi_upkeep_on(&set));
    EXPECT_EQ(costs(), before);
    for (const auto& c : set.cells) EXPECT_GE(c.cost, 0.0f);

    BotTestStage::stage_objects().objects[0].life_ratio = 0.0f;   // the barrier's object is destroyed
    EXPECT_TRUE(bot_navi_upkeep_on(&set));
    for (int32_t c : l.barrier_cells) EXPECT_FALSE(set.cells[size_t(c)].flags & NAVI_CELL_CLOSED);
    EXPECT_FALSE(bot_navi_upkeep_on(&set));
}

// The Aether battles price the cells the scene's area map covers (fully or partly) 10000 more,
// so routes keep to the play area; other battle kinds do not.
TEST_F(NaviSetup, TheAetherBattlesPriceCellsOffThePlayArea) {
    char tmpl[] = "/tmp/qvd_navi_area_XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs_init(root.c_str(), (root + "/extend").c_str());
    FldMapImages area;   // the mesh lies in pixel (2, 2) of the map
    struct Case {
        int kind;
        float red;   // the map there: 0 open, 0.5 partly covered, 1 covered
        bool priced;
    } const cases[] = {{6, 1.0f, true}, {5, 0.5f, true}, {6, 0.0f, false}, {0, 1.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " map " << k.red);
        area.a[2][2][0] = k.red;
        ASSERT_TRUE(fldmap_reload_images(area));
        for (BotNaviCellData& c : set.cells) c.cost = column(c.centre) == 5 ? kGateCellCost : 0.0f;
        battle_setup().rule.battle_kind = k.kind;
        bot_navi_setup_on(&set);
        for (const BotNaviCellData& c : set.cells) {
            const float file = column(c.centre) == 5 ? kGateCellCost : 0.0f;
            EXPECT_FLOAT_EQ(c.cost, file + (k.priced ? 10000.0f : 0.0f));
        }
    }
    fldmap_release_bank(3);
    fldmap_reset();
    spr_db_unload();
    spr_banks_reset();
    fs_init();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST_F(NaviSetup, GateOpenAtSetUpAndSkippedRows) {
    bot_navi_setup_on(&set);
    EXPECT_FALSE(bot_navi_lists().gate_state_seen);
    for (int32_t c : bot_navi_lists().gate_cells) EXPECT_FALSE(set.cells[size_t(c)].flags & NAVI_CELL_COSTLY);
    EXPECT_FALSE(bot_navi_upkeep_on(&set));

    // A set without cells (or of the circle kind) is not annotated; nothing crashes.
    BotNaviSet empty;
    bot_navi_setup_on(&empty);
    EXPECT_TRUE(bot_navi_lists().cp_points.empty());
    EXPECT_FALSE(bot_navi_upkeep_on(&empty));
    EXPECT_FALSE(bot_navi_upkeep_on(&set));   // lists belong to the other set: refused
    bot_detector_mark_unreachable(4);
    EXPECT_TRUE(bot_detector_unreachable(4));
    EXPECT_FALSE(bot_detector_unreachable(3));
}

// The demo stage's navigation (romtool's file, with the demo stage's lift where the stage
// places it): the deck west of point A is a level of its own, joined to the ground only
// through the lift's square. The set-up follows the lift's link cells from the lift's place
// to the ground's triangle beside it (the lift-up mark: board there going up) and to the
// deck's (the lift-down mark), each naming the lift; a route from the ground to the deck
// crosses both and rides the lift up (lift mode 1), the way back rides it down (2).
TEST(NaviDemoLift, TheDeckIsReachedThroughTheLift) {
    std::ifstream in(test_binary_dir() + "/rom/bot/navi_mesh_jav.nav", std::ios::binary);
    const std::vector<uint8_t> img{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(img.empty());
    BotNaviSet set;
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
    BotTestStage stage;
    stage.install();
    constexpr int32_t kLiftKey = 0x50000003;
    StgObject lift;
    lift.kind = 5;
    lift.owner_key = kLiftKey;
    lift.pos = Vec3{-37.5f, 0, -27.5f};  // src/stage/scene_demo.cpp
    BotTestStage::stage_objects().objects.push_back(lift);
    bot_navi_setup_on(&set);
    const BotNaviLists& l = bot_navi_lists();
    std::vector<int32_t> up, down;
    for (int32_t c = 0; c < set.cell_count; ++c) {
        if (set.cells[size_t(c)].marker_a) up.push_back(c);
        if (set.cells[size_t(c)].marker_b) down.push_back(c);
    }
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(down.size(), 1u);
    const float* ground = set.cells[size_t(up[0])].centre;
    const float* deck = set.cells[size_t(down[0])].centre;
    EXPECT_FLOAT_EQ(ground[1], 0.0f);
    EXPECT_GT(ground[0], -35.0f) << "the ground east of the lift";
    EXPECT_FLOAT_EQ(deck[1], 8.0f);
    EXPECT_LT(deck[0], -40.0f) << "the deck west of it";
    EXPECT_EQ(l.cells[size_t(up[0])].lift_id, kLiftKey);
    EXPECT_EQ(l.cells[size_t(down[0])].lift_id, kLiftKey);
    std::unique_ptr<BotNavi> n(bot_navi_create(set.kind));
    n->setup(&set);
    const float on_ground[3] = {-20, 0, -27}, on_deck[3] = {-50, 8, -25};
    int32_t a = -1, b = -1;
    ASSERT_TRUE(n->locate(on_ground, 0, &a));
    ASSERT_TRUE(n->locate(on_deck, 0, &b));
    const struct {
        int32_t from, to;
        uint32_t mode;  // the route's lift mode: its flag bits 1..2
    } kWays[] = {{a, b, 1}, {b, a, 2}};
    for (const auto& w : kWays) {
        BotNaviRoute r;
        ASSERT_TRUE(n->route(&r, w.from, w.to));
        EXPECT_EQ((r.flags >> 1) & 3u, w.mode) << "from cell " << w.from;
        int links = 0;
        for (int32_t c : r.cells) links += (set.cells[size_t(c)].flags & NAVI_CELL_CONNECTOR) != 0;
        EXPECT_GE(links, 1) << "the way goes through the lift's square";
        EXPECT_NE(std::find(r.cells.begin(), r.cells.end(), up[0]), r.cells.end());
        EXPECT_NE(std::find(r.cells.begin(), r.cells.end(), down[0]), r.cells.end());
    }
    bot_navi_setup_on(nullptr);
    BotTestStage::uninstall();
}

}  // namespace
