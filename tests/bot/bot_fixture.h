// The bot core's test fixture: eight players in the fake player services (0..3 team 0,
// 4..7 team 1; all bots, entered and in play), the control-point task with the two team
// bases 200 units apart and one point between them, the fake bot logic, and the bot task
// open with its navigation ready.
#pragma once
#include <gtest/gtest.h>

#include "base/task.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/bot_logic.h"
#include "bot/bot_manager.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "fake_bot_logic.h"
#include "bot_test_stage.h"
#include "support/test_players.h"

class BotCoreFixture : public ::testing::Test {
protected:
    TestPlayers players;
    FakeBotLogic logic;
    BotTestStage stage;

    void SetUp() override {
        bot_team_sighting_reset();  // no report of an earlier test's bots
        use_bot_logic(&logic);
        task_system_init();
        frame_step_scale = 1.0f;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.flags = 0;
        game_flow().play_type = 0;
        stage.points.resize(3);
        stage.points[0].pos[0] = 0;     // team 0's base
        stage.points[0].owner = 0;
        stage.points[0].radius = 20;
        stage.points[0].base_team = 0;
        stage.points[1].pos[0] = 200;   // team 1's base
        stage.points[1].owner = 1;
        stage.points[1].radius = 20;
        stage.points[1].base_team = 1;
        stage.points[2].pos[0] = 100;   // a point between them
        stage.points[2].radius = 10;
        stage.install();
        for (int p = 0; p < 8; ++p) {
            PlayerWork& w = players.records[size_t(p)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.flags2 = pflag2::IN_HITS;
            w.team = p < 4 ? 0 : 1;
            w.state = 5;
            w.life = w.life_max = 100;
            w.pos = Vec3{p < 4 ? 30.0f : 170.0f, 0, float(p) * 3};
        }
        ASSERT_NE(bot_task_open(), nullptr);
    }
    void TearDown() override {
        close_all_tasks();
        BotTestStage::uninstall();
        use_bot_logic(nullptr);
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
    }
    // Assigns and starts a bot for `player`, controllable and standing where its record says.
    BotWork* bot(int player) {
        BotWork* w = bot_work_take_free();
        EXPECT_NE(w, nullptr);
        bot_work_assign(player, 3, w);
        refresh_self(w);
        bot_work_start(w, nullptr);
        w->d.elapsed = 1;
        return w;
    }
    void refresh_self(BotWork* w) {
        const PlayerWork& r = players.records[size_t(w->player)];
        BotSelfState s = w->self;
        s.player = w->player;
        s.team = r.team;
        s.state = r.state;
        s.status |= BSELF_CONTROLLABLE;
        s.position[0] = r.pos.x, s.position[1] = r.pos.y, s.position[2] = r.pos.z;
        w->self = s;
    }
};
