// The player records read their robot's matrices from a real robot model once start-up
// has linked them.
#include <gtest/gtest.h>

#include <cmath>

#include "base/mtxstack.h"
#include "base/task.h"
#include "bot/bot_manager.h"
#include "bot/bot_runner.h"
#include "field/objaccess.h"
#include "app/startup.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "player/player_move.h"
#include "player/player_system.h"

namespace {

constexpr int kOwn = 3;

Mat4 at(float x, float y, float z) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, x, y, z);
    return m;
}

TEST(PlayerRobotLinks, RecordsReadTheRobotModelsMatrices) {
    startup_install();
    mtx_init();
    motion_bodies_init();
    PlayerSystem& p = player_system();
    p.reset_all();
    ASSERT_TRUE(p.enter_local(kOwn, false, 0, "PILOT"));
    RobModel* m = p.records()[kOwn].robot_model;  // the entry built the robot
    ASSERT_NE(m, nullptr);
    ASSERT_NE(rob_body_get(m->body), nullptr);
    rob_body_get(m->body)->world[0] = at(1, 2, 3);
    rob_body_get(m->body)->world[2] = at(4, 5, 6);
    rob_body_get(m->body)->world[30] = at(7, 8, 9);
    const Mat4 base = at(10, 0, -10);
    rob_model_set_matrix(m, &base);

    const ObjHandle h = obj_handle_make(OBJ_KIND_PLAYER, kOwn);
    struct {
        const char* what;
        bool (*get)(ObjHandle, Mat4&);
        float x;
    } cases[] = {
        {"eye", [](ObjHandle, Mat4& o) { return get_player_bone0_matrix(kOwn, o); }, 1},
        {"body", [](ObjHandle, Mat4& o) { return get_player_bone2_matrix(kOwn, o); }, 4},
        {"base", [](ObjHandle, Mat4& o) { return get_player_model_matrix(kOwn, o); }, 10},
        {"part 2", [](ObjHandle h, Mat4& o) { return obj_handle_part_matrix(h, 2, &o); }, 4},
        {"part 30", [](ObjHandle h, Mat4& o) { return obj_handle_part_matrix(h, 30, &o); }, 7},
    };
    for (const auto& c : cases) {
        Mat4 out = at(-1, -1, -1);
        ASSERT_TRUE(c.get(h, out)) << c.what;
        EXPECT_EQ(out.m[3], c.x) << c.what;
    }
    Mat4 out;
    EXPECT_TRUE(obj_handle_part_matrix(h, 0, nullptr));  // the result alone
    for (int bad : {-1, 31, 1000}) EXPECT_FALSE(obj_handle_part_matrix(h, bad, &out)) << bad;
    // A record without a robot model has no matrices.
    EXPECT_FALSE(obj_handle_part_matrix(obj_handle_make(OBJ_KIND_PLAYER, kOwn + 1), 0, &out));
    EXPECT_FALSE(get_player_bone0_matrix(kOwn + 1, out));

    p.reset_all();
    EXPECT_FALSE(m->in_use);  // gone with the record
    motion_bodies_free_all();
}

// A bot's robot walks on the movement stick of the bot's first pad state; the pilot and a
// bot without a bot record get no controls from the bots.
TEST(PlayerRobotLinks, BotsSteerTheirRobotsWithTheirPadState) {
    startup_install();
    task_system_init();
    mtx_init();
    motion_bodies_init();
    ASSERT_NE(bot_task_open(), nullptr);
    PlayerSystem& p = player_system();
    p.reset_all();
    constexpr int kBot = 6, kIdleBot = 7;
    ASSERT_TRUE(p.enter_local(kOwn, false, 0, "PILOT"));
    ASSERT_TRUE(p.enter_local(kBot, true, 1, "BOT"));
    ASSERT_TRUE(p.enter_local(kIdleBot, true, 1, "IDLE"));
    BotWork* b = bot_work_take_free();
    ASSERT_NE(b, nullptr);
    bot_work_assign(kBot, 3, b);
    b->runner.pad[0].value[0] = 0.5f;
    b->runner.pad[0].value[1] = -2.0f;  // forward (a bot pushes it negative), held to the stick's range
    PlayerCtrlInput in;
    p.records()[kBot].pos = Vec3{3.0f, 1.0f, -2.0f};
    p.records()[kBot].life = 250.0f;
    p.records()[kBot].velocity = Vec3{std::nanf(""), 0.0f, 0.0f};
    ASSERT_TRUE(player_control_input(kBot, in));
    // The bot's own robot as its bot record sees it: taken from the player record.
    EXPECT_EQ(b->self.player, kBot);
    EXPECT_EQ(b->self.team, 1);
    EXPECT_FLOAT_EQ(b->self.position[0], 3.0f);
    EXPECT_FLOAT_EQ(b->self.position[2], -2.0f);
    EXPECT_FLOAT_EQ(b->self.life_ratio, 0.25f);
    EXPECT_EQ(b->self.velocity[0], 0.0f);  // a value that is not a number reads 0
    EXPECT_FLOAT_EQ(in.stick[0], 0.5f);
    EXPECT_FLOAT_EQ(in.stick[1], 1.0f);
    EXPECT_EQ(in.on, 0u);
    // The bot steers only a robot standing in the fight: not while it enters or lies down.
    EXPECT_FALSE(b->self.status & BSELF_CONTROLLABLE);
    p.records()[kBot].state = 5;
    ASSERT_TRUE(player_control_input(kBot, in));
    EXPECT_TRUE(b->self.status & BSELF_CONTROLLABLE);
    p.records()[kBot].state = 6;
    ASSERT_TRUE(player_control_input(kBot, in));
    EXPECT_FALSE(b->self.status & BSELF_CONTROLLABLE);
    for (int id : {kIdleBot, 23}) EXPECT_FALSE(player_control_input(id, in)) << id;
    // The pilot reads the cabinet's pads, untouched here: no movement, no buttons.
    ASSERT_TRUE(player_control_input(kOwn, in));
    EXPECT_EQ(in.stick[0], 0.0f);
    EXPECT_EQ(in.on, 0u);
    bot_work_release(b);
    EXPECT_FALSE(player_control_input(kBot, in));
    p.reset_all();
    close_all_tasks();
    motion_bodies_free_all();
}

}  // namespace
