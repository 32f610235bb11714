/*
 * Runs the game task frame by frame and checks the order of modes a credit passes through.
 * Whatever the modes ask of the outside goes through one hook, which answers from g_answers and
 * notes opened screens in g_screens. A test moves on by writing the result and running frames
 * until the expected mode appears. The hook is set before the task opens and removed only after
 * all tasks are closed, so it is there for their whole life.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "core/genparam.h"
#include "fakes/default_gen_param.h"
#include "base/heap.h"
#include "base/task.h"

namespace {
std::vector<std::string> g_screens;
std::map<int, int> g_answers;

std::string tag_text(int tag) {
    std::string s;
    // The tag packs four characters, lowest byte first, so "GSMS" has its G in bits 0 to 7.
    for (int i = 0; i < 4; ++i) s += char((uint32_t(tag) >> (8 * i)) & 0xFF);
    return s;
}

int hook(int op, int a, int) {
    if (op == GM_OPEN_SCREEN) g_screens.push_back(tag_text(a));
    // An answer set by the test wins, even for the wipe question. Otherwise that question alone
    // gets 1, so the wipe counts as covering the screen.
    auto it = g_answers.find(op);
    if (it != g_answers.end()) return it->second;
    return op == GM_Q_WIPE_COVERED ? 1 : 0;
}

class GameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        task_system_init();
        setup_init();
        g_screens.clear();
        g_answers.clear();
        game_mode_set_hook(hook);
        game_task_open();
    }
    void TearDown() override {
        close_all_tasks();
        game_mode_set_hook(nullptr);
    }
    // Runs frames until the mode is reached (or a frame budget runs out).
    bool run_until(int mode, int frames = 50) {
        for (int i = 0; i < frames; ++i) {
            // The frame runs before the check, so at least one frame passes even if the mode is
            // already the wanted one.
            run_tasks();
            if (game_flow().mode == mode) return true;
        }
        return false;
    }
};
}  // namespace

TEST_F(GameModeTest, ChangeModeToCurrentReturnsZero) {
    GameFlowState g{};
    g.mode = SELECT;
    EXPECT_EQ(game::change_mode(SELECT, &g), 0);
    EXPECT_EQ(game::change_mode(LOBBY, &g), 1);
    EXPECT_EQ(g.next_mode, LOBBY);
    EXPECT_EQ(game::change_mode(99, &g), 0);
    EXPECT_STREQ(game_mode_name(GAME_EXIT), "GAME_EXIT");
}

TEST_F(GameModeTest, CreditWithoutCardRunsToGameOverAndCloses) {
    ASSERT_TRUE(run_until(TUTORIAL));  // a rank-0 pilot is offered the tutorial first
    GameFlowState& g = game_flow();
    g.result = 2;
    ASSERT_TRUE(run_until(SELECT));
    EXPECT_FALSE(g.flags & (1u << 24));
    EXPECT_NE(std::find(g_screens.begin(), g_screens.end(), "GSMS"), g_screens.end());
    g.play_type = 3;  // solo battle
    g.result = 1;
    ASSERT_TRUE(run_until(LOBBY));
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_SETTING));
    EXPECT_TRUE(g.flags & (1u << 22));  // a session is joined
    g.result = 1;
    ASSERT_TRUE(run_until(LOADING));
    ASSERT_TRUE(run_until(GAME_START, 1000));  // loading plus the 9.5 s timer
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_LOOP));
    EXPECT_EQ(battle_setup().active, 1);
    EXPECT_EQ(battle_setup().random_values.size(), 3600u);
    g.flags |= 1u << 12;  // end of credit requested during the battle
    ASSERT_TRUE(run_until(GAME_EXIT));
    // The values are filled for the battle and must be released on the way out, even when the
    // credit ends early.
    EXPECT_TRUE(battle_setup().random_values.empty());  // GAME_LOOP's leave ran first
    for (int i = 0; i < 10 && game_task_is_running(); ++i) run_tasks();
    EXPECT_FALSE(game_task_is_running());
}

TEST_F(GameModeTest, EventOfferedAgainWhileSeveralRemain) {
    g_answers[GM_CARD_INIT] = 1;
    g_answers[GM_Q_OPEN_EVENTS] = 2;
    ASSERT_TRUE(run_until(EVENT));
    GameFlowState& g = game_flow();
    run_tasks();
    g.result = 1;
    run_tasks();
    EXPECT_EQ(g.mode, EVENT);  // two open events: the report comes again
    EXPECT_EQ(g.phase, 64);
    run_tasks();
    // The lower count does not end the offers at once: the next result still brings the report
    // back, and only the one after it leads on to TUTORIAL.
    g_answers[GM_Q_OPEN_EVENTS] = 1;
    g.result = 1;
    run_tasks();  // one left: offered once more
    EXPECT_EQ(g.phase, 64);
    run_tasks();
    g.result = 1;
    ASSERT_TRUE(run_until(TUTORIAL));
}

TEST_F(GameModeTest, AfterPlayPicksRecordWithCard) {
    GameFlowState g{};
    g.mode = SELECT;
    g.flags = 1u << 24;
    g_answers[GM_CARD_RECORD_KEPT] = 1;
    next_mode_after_play(&g);
    EXPECT_EQ(g.next_mode, GAME_RECORD);
    // The hook still says a record is kept, but without the card flag, bit 24, the way leads to
    // GAMEOVER.
    g.flags = 0;
    next_mode_after_play(&g);
    EXPECT_EQ(g.next_mode, GAMEOVER);
    g.mode = GAMEOVER;
    // Zeroed so that any write would show: from GAMEOVER no further mode is requested.
    g.next_mode = 0;
    next_mode_after_play(&g);
    EXPECT_EQ(g.next_mode, 0);
}
