// The bot task and manager: nothing runs before the control-point task lives, the
// schedule gives one bot (one per tick) its decision pass, the pool and its guards.
#include <gtest/gtest.h>

#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "support/test_points.h"
#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"

namespace {

std::vector<int> g_decided, g_held, g_started;

constexpr uint32_t kHeldButton = 0x8000u;

// One frame of the task pass, noting per assigned bot what its core steps did: its first
// start, its decision pass (the pass stamps the frame's tick sum) and its hold step between
// passes (the hold step keeps a held button only while the command still presses it, so with
// nothing pressed the held mask empties).
void frame() {
    bool started[BOT_POOL] = {};
    for (int i = 0; i < BOT_POOL; ++i) {
        BotWork* b = bot_work_at(i);
        started[i] = (b->flags & BOT_STARTED) != 0;
        b->runner.ctx.hold_mask = kHeldButton;
        b->runner.ctx.release_mask = 0;
        b->runner.cmd[0].buttons = 0;
    }
    run_tasks();
    for (int i = 0; i < BOT_POOL; ++i) {
        const BotWork* b = bot_work_at(i);
        if (!(b->flags & BOT_ASSIGNED)) continue;
        if (!started[i] && (b->flags & BOT_STARTED)) g_started.push_back(b->player);
        if ((b->flags & BOT_STARTED) && b->d.decide_stamp == bot_manager_tick_sum()) g_decided.push_back(b->player);
        else if ((b->flags & BOT_STARTED) && started[i] && b->runner.ctx.hold_mask == 0) g_held.push_back(b->player);
    }
}

void open_control_points() {
    TaskInfo* t = open_task(0, TASK_TID_TAGGED, int32_t(make_tag("CTPT")), 1);
    ASSERT_NE(t, nullptr);
    t->update = [](void*) {};
}

class BotManager : public ::testing::Test {
protected:
    void SetUp() override {
        g_decided.clear();
        g_held.clear();
        g_started.clear();
        task_system_init();
        frame_step_scale = 1.0f;
        ASSERT_NE(bot_task_open(), nullptr);
        ASSERT_TRUE(bot_manager_flags() & BOTMGR_ACTIVE);
    }
    void TearDown() override {
        close_all_tasks();
        frame_step_scale = 1.0f;
    }
    static void assign(int count) {
        for (int i = 0; i < count; ++i) {
            BotWork* w = bot_work_take_free();
            ASSERT_NE(w, nullptr);
            bot_work_assign(10 + i, 3, w);
        }
    }
};

TEST_F(BotManager, NothingRunsBeforeTheControlPointTaskLives) {
    assign(2);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(bot_manager_tick(), 0u);
    EXPECT_FALSE(bot_manager_flags() & BOTMGR_NAVI_READY);
    EXPECT_TRUE(g_decided.empty());
    open_control_points();
    run_tasks();   // the control-point task's init is still pending this pass
    run_tasks();
    EXPECT_TRUE(bot_manager_flags() & BOTMGR_NAVI_READY);
    EXPECT_GT(bot_manager_tick(), 0u);
}

TEST_F(BotManager, ScheduleByTicks) {
    open_control_points();
    run_tasks();
    run_tasks();
    g_decided.clear();
    assign(5);
    // One tick a frame: bots 0..4 decide in turn, bot 0 again on the sixth frame.
    for (int f = 0; f < 6; ++f) frame();
    EXPECT_EQ(g_decided, (std::vector<int>{10, 11, 12, 13, 14, 10}));
    EXPECT_EQ(g_started, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(g_held.size(), size_t(0 + 1 + 2 + 3 + 4 + 4));   // started bots hold in between

    // A frame of 3 ticks with 2 assigned bots marks both (the marking wraps).
    close_all_tasks();
    EXPECT_EQ(bot_work_take_free(), nullptr) << "the closed task, whose end frees what records build, gives none out";
    task_system_init();
    ASSERT_NE(bot_task_open(), nullptr);
    open_control_points();
    run_tasks();
    run_tasks();
    assign(2);
    g_decided.clear();
    frame_step_scale = 3.0f;
    const uint32_t sum = bot_manager_tick_sum();
    frame();
    EXPECT_EQ(g_decided, (std::vector<int>{10, 11}));
    EXPECT_EQ(bot_manager_tick_sum(), sum + 3);
    EXPECT_EQ(bot_run_table()[0], 1);
    EXPECT_EQ(bot_run_table()[1], 1);
}

TEST_F(BotManager, PoolAndGuards) {
    for (int i = 0; i < BOT_POOL; ++i) bot_work_assign(i, i == 0 ? 13 : 2, bot_work_take_free());
    EXPECT_EQ(bot_work_take_free(), nullptr);   // exhausted: the place reads the idle pad state
    EXPECT_EQ(bot_count_assigned(), BOT_POOL);
    EXPECT_EQ(bot_work_at(0)->level, 0);        // level 13 is stored as 0
    BotWork stranger;
    EXPECT_EQ(bot_work_validate(&stranger), nullptr);
    EXPECT_EQ(bot_work_validate(bot_work_at(3)), bot_work_at(3));
    // Addresses inside a record or just past the pool are not records.
    auto* inside = reinterpret_cast<BotWork*>(reinterpret_cast<char*>(bot_work_at(3)) + 8);
    EXPECT_EQ(bot_work_validate(inside), nullptr);
    EXPECT_EQ(bot_work_validate(bot_work_at(BOT_POOL - 1) + 1), nullptr);
    EXPECT_EQ(bot_work_validate(bot_work_at(BOT_POOL - 1)), bot_work_at(BOT_POOL - 1));
    EXPECT_EQ(bot_work_of_player(2), bot_work_at(2));
    bot_work_at(5)->player = 40;
    EXPECT_EQ(bot_work_of_player(40), bot_work_at(5));
    EXPECT_EQ(bot_work_of_player(5), nullptr);
    EXPECT_EQ(bot_work_of_player(-1), nullptr);
    bot_work_at(5)->player = 5;
    // A record given back and taken again drives its new robot with nothing of the old
    // battle's sticks and buttons.
    bot_work_at(3)->runner.cmd[0].buttons = 0x200u;
    bot_work_at(3)->runner.prev_cmd[1].value[0] = 0.5f;
    bot_work_at(3)->runner.pad[0].held = 0x100u;
    bot_work_at(3)->runner.pad[1].value[0] = -0.7f;
    bot_work_release(bot_work_at(3));
    EXPECT_EQ(bot_work_validate(bot_work_at(3)), nullptr);
    EXPECT_EQ(bot_work_take_free(), bot_work_at(3));
    // The place's grade is kept when it lies in 0..7 and starts the skill row; the grade
    // bonus of the old battle is not.
    bot_work_at(3)->grade_bonus = 3;
    bot_work_assign(3, 2, bot_work_at(3), 9);
    EXPECT_EQ(bot_work_at(3)->grade, 0);
    bot_work_release(bot_work_at(3));
    bot_work_assign(3, 2, bot_work_at(3), 5);
    EXPECT_EQ(bot_work_at(3)->grade, 5);
    EXPECT_EQ(bot_work_at(3)->grade_bonus, 0);
    const BotActionRunner& again = bot_work_at(3)->runner;
    EXPECT_EQ(again.cmd[0].buttons, 0u);
    EXPECT_EQ(again.prev_cmd[1].value[0], 0.0f);
    EXPECT_EQ(bot_pad_state(bot_work_at(3), 0)->held, 0u);
    EXPECT_EQ(bot_pad_state(bot_work_at(3), 1)->value[0], 0.0f);

    // Aim point: -1, 0 or 1 by the two bits; the output untouched unless 1.
    BotWork* w = bot_work_at(5);
    w->aim_point[0] = 7;
    float out[3] = {1, 2, 3};
    EXPECT_EQ(bot_work_get_aim_point(w, out), -1);
    w->flags |= BOT_AIM_REQUEST;
    EXPECT_EQ(bot_work_get_aim_point(w, out), 0);
    EXPECT_EQ(out[0], 1);
    w->flags |= BOT_AIM_VALID;
    EXPECT_EQ(bot_work_get_aim_point(w, out), 1);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(bot_work_get_aim_point(nullptr, out), -1);

    // Team alert: the team's bots and ten seconds of ticks.
    BotSelfState self;
    self.team = 1;
    bot_work_set_self(bot_work_at(6), self);
    bot_team_alert(1);
    EXPECT_TRUE(bot_work_at(6)->flags & BOT_TEAM_ALERT);
    EXPECT_FALSE(bot_work_at(7)->flags & BOT_TEAM_ALERT);
    EXPECT_EQ(bot_alert_timer(1), int32_t(nominal_fps * 10));

    // A team without a base is near nothing; the others by their radius.
    const float p[3] = {0, 0, 0};
    EXPECT_FALSE(bot_point_near_base(0, p));
    BotTeamBlock* t = bot_team_block(0);
    t->base_radius = 5;
    for (const float base_x : {3.0f, 6.0f}) {
        TestPoint base;   // both teams' base points at x
        base.pos = Vec3{base_x, 0, 0};
        test_points_open({base, base});
        EXPECT_EQ(bot_point_near_base(0, p), base_x < 5) << base_x;
    }
    test_points_close();
    EXPECT_EQ(bot_player_entry(24, nullptr, nullptr), -1);

    // The end frees the pool and the camera record.
    const int32_t cam = bot_manager_camera_slot();
    close_all_tasks();
    EXPECT_EQ(bot_count_assigned(), 0);
    EXPECT_FALSE(bot_manager_flags() & BOTMGR_ACTIVE);
    if (cam >= 0) {
        EXPECT_EQ(camera_table.slots[cam].in_use, 0);
    }
}

// A held lookup answers as the pool's walk does: each player's first assigned record, none
// for a player without one, and afresh once a record is assigned or released in the hold.
TEST_F(BotManager, HeldLookupsAnswerAsThePoolWalk) {
    for (int i = 0; i < 6; ++i) bot_work_assign(i, 2, bot_work_take_free());
    bot_work_at(4)->player = 1;  // two records for player 1: the first in the pool answers
    bot_work_players_hold(true);
    bot_work_players_hold(true);  // nested
    EXPECT_EQ(bot_work_of_player(1), bot_work_at(1));
    EXPECT_EQ(bot_work_of_player(4), nullptr);
    EXPECT_EQ(bot_work_of_player(9), nullptr);
    EXPECT_EQ(bot_work_of_player(-1), nullptr);
    bot_work_release(bot_work_at(1));
    EXPECT_EQ(bot_work_of_player(1), bot_work_at(4));
    bot_work_assign(9, 2, bot_work_take_free());
    EXPECT_EQ(bot_work_of_player(9), bot_work_at(1));
    bot_work_players_hold(false);
    EXPECT_EQ(bot_work_of_player(9), bot_work_at(1));  // still held once
    bot_work_players_hold(false);
    // Out of the hold a record changed by hand answers at once.
    bot_work_at(5)->player = 30;
    EXPECT_EQ(bot_work_of_player(30), bot_work_at(5));
    EXPECT_EQ(bot_work_of_player(5), nullptr);
}

}  // namespace
