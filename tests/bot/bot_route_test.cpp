// The route search states of a bot whose destination rides a moving platform: ground
// (area 1, x 0..20) and one platform (area 2, platform 7, x 50..60 in the file) with a
// 30 m gap that the platform closes when it comes over.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_links.h"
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
#include "fake_bot_stage.h"
#include "fake_player_services.h"
#include "player/player_work.h"

namespace {

float g_disp = 0;   // the platform's displacement along x

bool disp(int32_t id, float out[3]) {
    if (id != 7) return false;
    out[0] = g_disp, out[1] = 0, out[2] = 0;
    return true;
}
int32_t under(const float p[3]) {
    const float x = p[0] - g_disp;
    return x >= 49.0f && x <= 61.0f && p[2] >= -1.0f && p[2] <= 11.0f ? 7 : -1;
}
bool flat(float, float, float* y, const void*) {
    *y = 0;
    return true;
}

struct StepAction : BotAction {
    BotCommand cmds[4] = {};
    StepAction() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
};

class RouteTest : public ::testing::Test {
public:
    FakePlayerServices players;
    FakeBotStage stage;
    BotNaviSet set;
    std::unique_ptr<BotNavi> navi;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    StepAction act;

    void SetUp() override {
        install_player_services(&players);
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        game_srand(5);
        g_disp = 0;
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
        bot_navi_set_platform_links({disp, disp, under});
        area_graph_stage_setup(&set);
        navi.reset(bot_navi_create(NAVI_KIND_MESH));
        navi->setup(&set);
        BotWorldLinks links;
        links.move_speed = [](int, int) { return 0.3f; };
        bot_set_world_links(links);
        PlayerWork& pw = players.records[0];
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
        bot_set_world_links({});
        bot_navi_set_platform_links({});
        FakeBotStage::uninstall();
        install_player_services(nullptr);
    }
    void place(float x, float z) {
        self.position[0] = x, self.position[1] = 0, self.position[2] = z;
        players.records[0].pos = Vec3{x, 0, z};
    }
    void platform_at(float dx) {
        g_disp = dx;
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

}  // namespace
