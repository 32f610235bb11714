// The nearest-catapult search refuses a catapult on ground when the bot stands above empty
// space, through the field collision's ground probe of the world links.
#include <gtest/gtest.h>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_work.h"
#include "support/test_players.h"

namespace {

TEST(BotCatapultSearch, FromAboveEmptySpaceACatapultOnGroundIsNotFound) {
    TestPlayers players;
    BotWorldLinks w;   // no ground probe: the catapult rule's own probe answers
    w.unit_count = [] { return 2; };
    w.unit = [](int i, BotUnitInfo* out) {
        *out = BotUnitInfo{};
        out->position[0] = i == 0 ? 10.0f : 40.0f;   // unit 1 is an ordinary unit, never a catapult
        out->flag = i == 1;
        return true;
    };
    // Ground only where x lies above 5 or below -5.
    w.ground_below = [](const float p[3]) { return p[0] > 5.0f || p[0] < -5.0f; };
    bot_set_world_links(w);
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
    // Without any probe nothing is refused.
    w.ground_below = nullptr;
    bot_set_world_links(w);
    const float from[3] = {0, 20, 0};
    float out[3] = {};
    int32_t id = -1;
    EXPECT_TRUE(bot_target_find_nearest(BTK_CATAPULT, c, from, out, &id));
    bot_set_world_links({});
}

}  // namespace
