// The nearest-catapult search refuses a catapult on ground when the bot stands above empty
// space, through the robots' ground probe of the collision world.
#include <gtest/gtest.h>

#include <memory>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_work.h"
#include "stgobj/stgobj.h"
#include "support/test_players.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"

namespace {

TEST(BotCatapultSearch, FromAboveEmptySpaceACatapultOnGroundIsNotFound) {
    TestPlayers players;
    BotTestStage stage;
    stage.install();
    BotTestStage::stage_objects().launchers.assign(1, StgLauncher{});
    BotTestStage::stage_objects().launchers[0].pos = Vec3{10, 0, 0};
    // Ground only where x lies above 5 or below -5.
    auto world = std::make_unique<BotTestBodies>();
    world->ground(5, 50);
    world->ground(-50, -5);
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    c.player = -1;
    c.self = &self;
    c.view = &view;
    struct Row {
        const char* what;
        float x;
        bool found;
    } rows[] = {
        {"above empty space", 0, false},
        {"on ground", 8, true},
        {"on other ground", -8, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const float from[3] = {r.x, 20, 0};
        float out[3] = {7, 7, 7};
        int32_t id = 5;
        EXPECT_EQ(bot_target_find_nearest(BTK_CATAPULT, c, from, out, &id), r.found);
        if (r.found) {
            EXPECT_EQ(id, 0);
            EXPECT_FLOAT_EQ(out[0], 10.0f);
        } else {
            EXPECT_EQ(id, -1);
            EXPECT_FLOAT_EQ(out[0], 7.0f);   // the point as it was
        }
    }
    // Without a collision world the ground is unknown and nothing is refused.
    world.reset();
    const float from[3] = {0, 20, 0};
    float out[3] = {};
    int32_t id = -1;
    EXPECT_TRUE(bot_target_find_nearest(BTK_CATAPULT, c, from, out, &id));
    BotTestStage::uninstall();
}

}  // namespace
