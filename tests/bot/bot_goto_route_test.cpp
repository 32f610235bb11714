// The route search states of a bot whose destination rides a moving platform: ground
// (area 1, x 0..20) and one platform (area 2, platform 7, x 50..60 in the file) with a
// 30 m gap that the platform closes when it comes over; and the goto's choices before it
// walks (the co-operative relocation, a profit object first, the arms for a target nearly
// down) on the same ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_runner.h"
#include "bot/bot_work.h"
#include "bot/bot_team.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_area.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "objective/aether.h"
#include "stgobj/stgobj.h"
#include "bot_test_robot.h"
#include "support/test_players.h"
#include "player/player_work.h"
#include "bot_test_steps.h"

namespace {

using bottest::StepAction;
using bottest::flat;

// The platform: a moving floor of the stage-object task (owner key 7) whose scene object
// carries a floor quad over x 49..61, z -1..11 at rest, in a collision world of its own.
struct Deck {
    ColWorld world;
    StgObject* floor = nullptr;
    ColBody** body = nullptr;
    void open() {
        mtx_init();
        OsoWriteNode root;
        root.name = "DECK";
        OsoWriteDesc d;
        d.name = "BOTTEST_DECK";
        d.entries.push_back({0, {root}, {}, {}});
        const std::vector<uint8_t> img = oso_file_write({d});
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        oso_pool_init();
        colworld_attach(&world);
        StgObject o;
        o.kind = 5;
        o.owner_key = 7;
        o.oso_handle = oso_create(2u << 20, nullptr, nullptr);
        ASSERT_NE(o.oso_handle, 0u);
        body = oso_get_collision_slot(o.oso_handle);
        ASSERT_NE(body, nullptr);
        const Vec3 corners[4] = {{49, 0, -1}, {49, 0, 11}, {61, 0, 11}, {61, 0, -1}};
        ASSERT_TRUE(colbody_add_quad_corners(body, corners, 0, 0));
        StgObjWork& w = BotTestStage::stage_objects();
        w.objects.push_back(o);
        floor = &w.objects.back();
    }
    void close() {
        BotTestStage::uninstall();   // destroys the floor's scene object and its body
        colworld_attach(nullptr);
        oso_pool_exit();
    }
    void at(float dx) {
        floor->step_pos = Vec3{dx, 0, 0};
        const Vec3 p{dx, 0, 0};
        colbody_set_transform(&p, body, nullptr, nullptr);
    }
};
Deck g_deck;

class RouteTest : public ::testing::Test {
public:
    TestPlayers players;
    BotTestArms arms;
    BotTestRobot robot{arms, players.records[0]};  // shows the arms slot asked for
    BotTestStage stage;
    BotNaviSet set;
    std::unique_ptr<BotNavi> navi;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    StepAction act;
    std::unique_ptr<BotTestSpeed> speed;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        game_srand(5);
        stage.points.resize(2);
        stage.points[0].pos[0] = 5, stage.points[0].owner = 0, stage.points[0].radius = 5;
        stage.points[1].pos[0] = 55, stage.points[1].owner = 1, stage.points[1].radius = 5;
        stage.install();
        bot_team_data_reset();
        NaviWriteSet w;
        const NaviWriteSet ground = navi_triangulate(0, 0, 20, 10, 10, flat, nullptr);
        const NaviWriteSet deck = navi_triangulate(50, 0, 60, 10, 10, flat, nullptr);
        for (NaviWriteCell cell : ground.cells) {
            cell.area = 1;
            w.cells.push_back(cell);
        }
        const int32_t base = int32_t(w.cells.size());
        for (NaviWriteCell cell : deck.cells) {
            cell.area = 2;
            for (auto& id : cell.neighbours)
                if (id >= 0) id += base;
            w.cells.push_back(cell);
        }
        w.area_pairs = {{1, 2}};
        const std::vector<uint8_t> img = navi_write_mesh(w);
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
        g_deck.open();
        area_graph_stage_setup(&set);
        navi.reset(bot_navi_create(NAVI_KIND_MESH));
        navi->setup(&set);
        PlayerWork& pw = players.records[0];
        speed = std::make_unique<BotTestSpeed>(pw, 0.3f);
        pw.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
        pw.team = 0;
        pw.state = 5;
        self.player = 0;
        self.team = 0;
        self.state = 5;
        place(2, 5);
        c.player = 0;
        c.self = &self;
        c.view = &view;
        c.navi = navi.get();
        c.skill_row = 6;
        c.frame_inc = 1;
    }
    void TearDown() override {
        speed.reset();
        g_deck.close();
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
    }
    void place(float x, float z) {
        self.position[0] = x, self.position[1] = 0, self.position[2] = z;
        players.records[0].pos = Vec3{x, 0, z};
    }
    // The foe (player 1) standing at x on the ground.
    BotKnowEntry foe;
    void foe_at(float x, int life) {
        PlayerWork& r = players.records[1];
        r.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
        r.flags2 = pflag2::IN_HITS;
        r.team = 1;
        r.state = 5;
        r.life = life, r.life_max = 100;
        r.pos = Vec3{x, 0, 5};
        foe = BotKnowEntry{};
        foe.valid = 1, foe.player = 1, foe.life = 1, foe.value = 1, foe.value2 = 1;
        foe.position[0] = x, foe.position[2] = 5;
        view.var[BV_FIND_ENEMY].value = 1;
        view.var[BV_FIND_ENEMY].entry = &foe;
        view.var[BV_FIND_ENEMY_ALL].value = 1;
        view.var[BV_FIND_ENEMY_ALL].entry = &foe;
    }
    void platform_at(float dx) {
        g_deck.at(dx);
        area_graph_update(set.area_graph);
    }
    int32_t deck_cell() const { return set.cell_count - 1; }
    // Walks the route by standing on each waypoint until the route state changes.
    void walk_while(int32_t state) {
        for (int i = 0; i < 40 && c.route_state == state && (c.flags & BCTX_DEST); ++i) {
            place(c.waypoint[0], c.waypoint[2]);
            bot_check_arrival(c);
        }
    }
};

TEST_F(RouteTest, TheAreaGraphIsSetUpOnceAndReadyWithTwoAreas) {
    ASSERT_TRUE(bot_path_ready(&set));
    EXPECT_EQ(set.cells[0].platform, -1);
    EXPECT_EQ(set.cells[size_t(deck_cell())].platform, 7);
    const size_t pairs = set.area_graph->pairs.size();
    area_graph_stage_setup(&set);   // a second battle on the same set adds nothing
    EXPECT_EQ(set.area_graph->pairs.size(), pairs);
    // One platform only: nothing to search between.
    int32_t cell = -2;
    uint8_t area = 0;
    EXPECT_FALSE(bot_path_search(&set, navi.get(), 0, 1, &cell, &area));
    EXPECT_FALSE(bot_route_request(1, c, 0));
    EXPECT_EQ(c.route_state, 0);
}

TEST_F(RouteTest, ADestinationOnThePlatformIsReachedThroughTheRouteStates) {
    platform_at(-5.0f);   // coming over, still 25 m away
    ASSERT_TRUE(bot_set_destination(BTK_NAVI_CELL, c, deck_cell()));
    EXPECT_EQ(c.route_state, 1);
    EXPECT_EQ(c.route_flag, 2);
    ASSERT_GE(c.route_cell, 0);
    EXPECT_EQ(set.cells[size_t(c.route_cell)].platform, -1);   // the ground's edge
    ASSERT_FALSE(c.route.cells.empty());
    EXPECT_EQ(c.route.cells.back(), c.route_cell);

    // The route ends at the edge: answered, and the bot does not walk into the gap.
    walk_while(1);
    ASSERT_EQ(c.route_state, 2);
    EXPECT_LT(self.position[0], 21.0f);
    EXPECT_TRUE(c.flags & BCTX_DEST);

    // The platform is not close yet: the bot watches a control point, asking again every
    // 120..180 frames.
    c.watch_timer = 0;
    EXPECT_TRUE(bot_route_step(c, &act));
    EXPECT_EQ(c.route_state, 2);
    EXPECT_EQ(c.target_kind, BTK_CP);
    EXPECT_TRUE(c.flags & BCTX_TARGET);
    EXPECT_GE(c.watch_timer, 120);
    EXPECT_LE(c.watch_timer, 180);
    const int32_t w = c.watch_timer;
    EXPECT_EQ(bot_goto(c, &act, BTK_NAVI_CELL, deck_cell()), 0);   // the goto's step is the route step
    EXPECT_EQ(c.watch_timer, w - 1);

    // Over the gap: the waypoint is the platform's cell where it stands now.
    platform_at(-25.0f);
    EXPECT_TRUE(bot_route_step(c, &act));
    ASSERT_EQ(c.route_state, 3);
    EXPECT_FALSE(c.flags & BCTX_TARGET);
    EXPECT_TRUE(c.flags & BCTX_ARRIVAL);
    EXPECT_GT(c.waypoint[0], 25.0f);
    EXPECT_LT(c.waypoint[0], 36.0f);
    const float d = std::hypot(c.waypoint[0] - self.position[0], c.waypoint[2] - self.position[2]);
    EXPECT_EQ(c.arrival_timer, int32_t(std::lround(d / (0.75f * 0.3f))));
    EXPECT_FALSE(bot_route_step(c, &act));   // only an answered search is consumed

    // On the platform the route is planned again from there, to the destination itself.
    place(c.waypoint[0], c.waypoint[2]);
    bot_check_arrival(c);
    EXPECT_EQ(c.route_state, 0);
    EXPECT_TRUE(c.flags & BCTX_DEST);
    EXPECT_TRUE(c.flags & BCTX_ROUTE);
    for (int32_t cell : c.route.cells) EXPECT_EQ(set.cells[size_t(cell)].platform, 7);
    bot_check_arrival(c);   // and goes on along it
    EXPECT_EQ(c.route_state, 0);
    EXPECT_TRUE(c.flags & BCTX_DEST);
}

TEST_F(RouteTest, TheRebuildOnlyFollowsAnAnsweredCrossing) {
    ASSERT_TRUE(bot_set_destination(BTK_NAVI_CELL, c, 1));   // same ground: no request
    EXPECT_EQ(c.route_state, 0);
    const uint32_t flags = c.flags;
    EXPECT_FALSE(bot_route_rebuild(c));
    EXPECT_EQ(c.flags, flags);
    EXPECT_FALSE(bot_route_step(c, &act));
    // Without a path search (no pairs) a far destination is routed as before.
    BotNaviSet plain;
    const NaviWriteSet g = navi_triangulate(0, 0, 20, 10, 10, flat, nullptr);
    const std::vector<uint8_t> img = navi_write_mesh(g);
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &plain, &why)) << why;
    area_graph_stage_setup(&plain);
    EXPECT_FALSE(bot_path_ready(&plain));
}

using GotoTest = RouteTest;

TEST_F(GotoTest, ACoopBotLockedOnAnEnemyOfTheOtherCategoryIsRelocated) {
    struct Row {
        const char* what;
        int play_type;
        bool base, locked;
        int dest_kind;
        bool expect;
    } rows[] = {
        {"locked, on its way to a point", 7, true, true, BTK_ENEMY_CP, true},
        {"not locked", 7, true, false, BTK_ENEMY_CP, false},
        {"on its way to the enemy core", 7, true, true, BTK_ENEMY_CORE, false},
        {"on its way to a lift", 7, true, true, BTK_LIFT, false},
        {"the team has no base", 7, false, true, BTK_ENEMY_CP, false},
        {"not a co-operative battle", 0, true, true, BTK_ENEMY_CP, false},
    };
    for (const Row& r : rows) {
        game_flow().play_type = r.play_type;
        bot_team_data_reset();
        bot_team_block(0)->has_base = r.base;
        bot_team_data().player[0].flags = r.locked ? BPE_LOCK_ENEMY : 0u;
        players.records[0].flags2 = 0;
        c.flags = 0;
        c.route_state = 0;
        c.dest_kind = r.dest_kind;
        const int result = bot_goto(c, &act, BTK_ENEMY_CP, -1);
        EXPECT_EQ((players.records[0].flags2 & 0x10000u) != 0, r.expect) << r.what;
        if (r.expect) {
            EXPECT_EQ(result, 0) << r.what;
        }
    }
}

TEST_F(GotoTest, AProfitObjectCloseByIsFetchedFirstAndIsNoArrival) {
    stage.points[1].pos[0] = 18;   // the enemy point on the ground
    stage.install();
    // A sprinkler of the field-object task as the profit object.
    auto object_at = [&](float x) {
        stage.field_objects.assign(1, BotTestStage::FieldObject{{x, 0, 5}});
        stage.install();
        const AetherManager* m = aether_manager();
        if (!m || m->lists[AETHER_SPRINKLER].size() != 1) return int32_t(-1);
        AetherObj* o = m->lists[AETHER_SPRINKLER].front();
        o->state = 2;   // erupting: active
        return o->key;
    };
    BotKnowEntry profit;
    profit.valid = 1, profit.type = 2, profit.id = object_at(10);
    ASSERT_NE(profit.id, -1);
    view.var[BV_FIND_PROFIT_ITEM_ALL].value = 1;
    view.var[BV_FIND_PROFIT_ITEM_ALL].entry = &profit;
    bot_goto(c, &act, BTK_ENEMY_CP, -1);
    EXPECT_EQ(c.dest_kind, BTK_PROFIT_FIELD_OBJECT);
    EXPECT_EQ(c.dest_id, profit.id);
    // At the object: not an arrival at the point asked for.
    place(10, 5);
    int r = 0;
    for (int i = 0; i < 5; ++i) r = bot_goto(c, &act, BTK_ENEMY_CP, -1);
    EXPECT_NE(r, 1);
    // Picked up (gone): back to the point.
    stage.field_objects.clear();
    stage.install();
    bot_goto(c, &act, BTK_ENEMY_CP, -1);
    EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
    // Too far for its value: 40 m away, the limit is 15 m.
    profit.id = object_at(42);
    c.flags &= ~(BCTX_DEST | BCTX_ROUTE);
    bot_goto(c, &act, BTK_ENEMY_CP, -1);
    EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
}

TEST_F(GotoTest, ADangerBehindSendsTheGotoToThePointAhead) {
    stage.points[1].pos[0] = 18;
    stage.install();
    BotKnowEntry bomb;   // a bombard marker item just behind the bot
    bomb.valid = 1, bomb.type = 0, bomb.sub = 125;
    bomb.position[0] = 0, bomb.position[2] = 5;
    view.var[BV_FIND_DANGER_ITEM_ALL].value = 1;
    view.var[BV_FIND_DANGER_ITEM_ALL].entry = &bomb;
    bot_goto(c, &act, BTK_FRIEND_CORE, -1);
    EXPECT_EQ(c.dest_kind, BTK_CP);   // the escape's point ahead, not the core asked for
    EXPECT_EQ(c.dest_id, 0);
    view.var[BV_FIND_DANGER_ITEM_ALL] = BotCondVar{};
    c.flags &= ~BCTX_DANGER_DONE;
    bot_goto(c, &act, BTK_FRIEND_CORE, -1);
    EXPECT_EQ(c.dest_kind, BTK_FRIEND_CORE);
}

TEST_F(GotoTest, AThreatNearlyDownIsFinishedWithTheBestScoringArms) {
    stage.points[1].pos[0] = 18;
    stage.install();
    // The foe stands on the way to the point; the bot holds slot 1, slot 0 cannot attack.
    foe_at(12, 100);
    PlayerWork& foe_rec = players.records[1];
    self.slot_arms_kinds[0] = 16;   // scores -1
    self.slot_arms_ids[0] = 10, self.slot_arms_ids[1] = 10;
    self.arms_slot = 1, self.arms_id = 10;
    for (int life : {100, 10}) {
        foe_rec.life = life;
        robot.clear();
        c.flags &= ~BCTX_TARGET;
        bot_goto(c, &act, BTK_ENEMY_CP, -1);
        ASSERT_TRUE(c.flags & BCTX_TARGET) << life;
        ASSERT_EQ(c.target_id, 1);
        // A healthy foe: the main arms are asked for; one nearly down: slot 1 is kept.
        EXPECT_EQ(robot.requested(), life == 100 ? 0 : -1) << life;
    }
}

TEST_F(GotoTest, TheRepairSpecialIsPutAwayOnceTheRobotIsMended) {
    stage.points[1].pos[0] = 18;
    stage.install();
    self.slot_arms_kinds[3] = 74;   // the repair special, active
    self.status |= 0x2000u;
    c.repair_level = 0.9f;
    for (float life : {0.5f, 0.95f}) {
        self.life_ratio = life;
        robot.clear();
        bot_goto(c, &act, BTK_ENEMY_CP, -1);
        EXPECT_EQ(robot.requested(), life > 0.9f ? 3 : -1) << life;
    }
    c.repair_pause = 30;   // just asked for: left alone
    robot.clear();
    bot_goto(c, &act, BTK_ENEMY_CP, -1);
    EXPECT_EQ(robot.requested(), -1);
}

// The position-taking attack on a route that needs a lift: the lift (stop 0 at x 6, its far
// end at x 14) goes first, the pair it interrupted comes back when the ride is over.
TEST_F(GotoTest, TheAttacksLiftDetourRidesAndComesBackToTheSavedPair) {
    stage.points[1].pos[0] = 18;
    stage.install();
    foe_at(16, 100);
    StgLine line;   // the stage's one lift stop pair
    line.end[0].attach = Vec3{6, 0, 5};
    line.end[1].attach = Vec3{14, 0, 5};
    BotTestStage::stage_objects().lines.push_back(line);
    for (int32_t i = 0; i < 4; ++i) set.cells[size_t(i)].flags |= NAVI_CELL_ONE_WAY;   // the ground needs the lift
    ASSERT_EQ(bot_attack(c, &act, 0, 0, BTK_ENEMY), 0);
    ASSERT_TRUE(c.flags & BCTX_DEST);
    EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
    const int32_t point = c.dest_id;
    ASSERT_EQ(c.dest_stack_count, 1);
    EXPECT_EQ(c.dest_stack[1][0], BTK_ENEMY_CP);
    EXPECT_EQ(c.detour_kind, BTK_LIFT);
    EXPECT_EQ(c.detour_id, 0);
    bot_attack(c, &act, 0, 0, BTK_ENEMY);
    EXPECT_EQ(c.dest_kind, BTK_LIFT);
    EXPECT_EQ(c.dest_id, 0);
    EXPECT_EQ(c.detour_kind, 0);
    // Riding: the step is the lift's.
    self.state = 12, self.lift_id = 0;
    for (int i = 0; i < 90; ++i) EXPECT_EQ(bot_attack(c, &act, 0, 0, BTK_ENEMY), 0) << i;
    // Off the lift: back to the point.
    self.state = 5, self.lift_id = -1;
    for (int32_t i = 0; i < 4; ++i) set.cells[size_t(i)].flags &= ~uint32_t(NAVI_CELL_ONE_WAY);
    bot_attack(c, &act, 0, 0, BTK_ENEMY);
    EXPECT_TRUE(c.flags & BCTX_DEST);
    EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
    EXPECT_EQ(c.dest_id, point);
    EXPECT_EQ(c.dest_stack_count, 0);
}

}  // namespace
