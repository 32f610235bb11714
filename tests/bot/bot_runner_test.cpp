// The action runner: results, life and held arms kinds by table; list order; the pads the
// robot reads; the stuck counters; the hold step between passes.
#include <cmath>
#include <cstring>

#include "bot_fixture.h"
#include "bot_test_world.h"
#include "bot/behave/bot_behave.h"
#include "input/pad_state.h"
#include "score/battle_report.h"

namespace {

class BotRunner : public BotCoreFixture {};

TEST_F(BotRunner, StepResultsByTable) {
    struct Case {
        int result;
        int32_t life;
        int arms_kind;
        int32_t life_after;
        int runner_result;
        bool a_ended;   // dest of action 5 called
        bool b_started;
        bool list_done;
    };
    const Case cases[] = {
        {0, 10, 0, 9, 0, false, false, false},   // runs on, life counts down
        {0, 1, 0, 0, 2, true, false, true},      // life 0 while running ends the list
        {1, 10, 0, 9, 1, true, true, false},     // done: the next action starts
        {1, 1, 0, 0, 1, true, true, false},      // done at life 0 stays done
        {2, 10, 0, 9, 2, true, false, true},     // list done
        {0, 1, 1, 1, 0, false, false, false},    // held arms kinds keep the life
        {0, 1, 3, 1, 0, false, false, false},
        {0, 1, 7, 1, 0, false, false, false},
        {0, 1, 11, 1, 0, false, false, false},
        {0, 1, 13, 1, 0, false, false, false},
        {0, 1, 14, 1, 0, false, false, false},
        {0, 1, 2, 0, 2, true, false, true},      // other kinds count down
        {0, 0, 1, 0, 2, true, false, true},      // no life left ends the list even so
    };
    const int32_t list[] = {5, 6, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " life " << c.life << " kind " << c.arms_kind);
        BotWork* w = bot(0);
        logic.calls.clear();
        logic.action(5).results = {c.result};
        logic.action(5).execs = 0;
        logic.action(5).life = c.life;
        logic.action(6);
        w->self.arms_kind = c.arms_kind;
        runner_start_list(list, &w->runner);
        runner_step(&w->runner);
        EXPECT_EQ(w->runner.result, c.runner_result);
        EXPECT_EQ(logic.count("dest 5"), c.a_ended ? 1 : 0);
        EXPECT_EQ(logic.count("init 6"), c.b_started ? 1 : 0);
        EXPECT_EQ(w->runner.list_done, c.list_done ? 1 : 0);
        if (!c.a_ended) {
            EXPECT_EQ(w->runner.ctx.life, c.life_after);
        }
        bot_work_release(w);
    }
}

TEST_F(BotRunner, ListOrderAndEmptyList) {
    BotWork* w = bot(0);
    logic.action(5).results = {1};
    logic.action(6).results = {1};
    const int32_t list[] = {5, 6, 0};
    runner_start_list(list, &w->runner);
    runner_step(&w->runner);
    runner_step(&w->runner);
    EXPECT_EQ(logic.calls, (std::vector<std::string>{"enter", "build", "init 5", "exec 5", "dest 5", "init 6", "exec 6",
                                                     "dest 6"}));
    // The next selection sees no finished list and no running action.
    EXPECT_EQ(w->runner.list_done, 0);
    EXPECT_EQ(w->runner.script, nullptr);

    // A list starting with id 0 starts nothing, and the bot says it idles.
    logic.calls.clear();
    const int32_t empty[] = {0};
    const uint32_t logged = w->runner.idle_logged;
    runner_start_list(empty, &w->runner);
    runner_step(&w->runner);
    EXPECT_TRUE(logic.calls.empty());
    EXPECT_EQ(w->runner.idle_logged, logged + 1);

    // An id the action table does not know runs nothing either.
    const int32_t unknown[] = {99, 0};
    runner_start_list(unknown, &w->runner);
    EXPECT_EQ(w->runner.script, nullptr);

    // An uncontrollable robot steps nothing (result 0, life kept).
    logic.action(7).life = 5;
    const int32_t seven[] = {7, 0};
    runner_start_list(seven, &w->runner);
    w->self.status &= ~BSELF_CONTROLLABLE;
    runner_step(&w->runner);
    EXPECT_EQ(logic.count("exec 7"), 0);
    EXPECT_EQ(w->runner.ctx.life, 5);
    w->self.state = 3;   // down robots still step
    runner_step(&w->runner);
    EXPECT_EQ(logic.count("exec 7"), 1);
}

TEST_F(BotRunner, PadsFollowTheCommands) {
    BotWork* w = bot(0);
    FakeBotAction& a = logic.action(5);
    a.on_exec = [](BotActionContext&, BotCommand** cmd) {
        cmd[0]->value[0] = 0.5f;
        cmd[0]->value[1] = -1.0f;
        cmd[0]->buttons = BOT_BTN_BOOST | BOT_BTN_JUMP;
        cmd[0]->axis[0] = -1200;
        cmd[1]->value[0] = 0.25f;
        cmd[1]->value[1] = -0.125f;
    };
    const int32_t list[] = {5, 0};
    runner_start_list(list, &w->runner);
    runner_step(&w->runner);
    const PadState& p0 = w->runner.pad[0];
    const PadState& p1 = w->runner.pad[1];
    const uint32_t bits = pad_bits_from_command(BOT_BTN_BOOST | BOT_BTN_JUMP);
    EXPECT_EQ(p0.held, bits);
    EXPECT_EQ(p0.pressed, bits);
    EXPECT_EQ(p0.value[0], 0.5f);
    EXPECT_EQ(p0.value[1], -1.0f);
    EXPECT_EQ(int16_t(p0.axis[0]), -1200);
    EXPECT_EQ(p1.value[0], 0.25f);
    EXPECT_EQ(p1.value[1], -0.125f);
    EXPECT_EQ(p1.held, 0u);
    EXPECT_EQ(bot_pad_state(w, 0), &p0);   // what the player code reads for this bot
    EXPECT_EQ(bot_pad_state(w, 1), &p1);
    EXPECT_EQ(bot_pad_state(w, 2), nullptr);
    ASSERT_NE(bot_pad_state(nullptr, 0), nullptr);   // a place without a record: the idle pads
    EXPECT_EQ(bot_pad_state(nullptr, 0)->held, 0u);

    // Between passes the hold step keeps the held buttons and drops the released ones.
    a.on_exec = [](BotActionContext& c, BotCommand** cmd) {
        cmd[0]->buttons = BOT_BTN_BOOST;
        c.hold_mask = BOT_BTN_JUMP;
    };
    runner_step(&w->runner);
    EXPECT_EQ(w->runner.pad[0].held, pad_bits_from_command(BOT_BTN_BOOST));
    bot_work_hold(w);   // the held jump comes back and stays until the next pass or a release
    EXPECT_EQ(w->runner.pad[0].held, bits);
    EXPECT_EQ(w->runner.ctx.hold_mask, 0u);
    bot_work_hold(w);
    EXPECT_EQ(w->runner.pad[0].held, bits);
    w->runner.ctx.release_mask = BOT_BTN_BOOST;
    bot_work_hold(w);
    EXPECT_EQ(w->runner.pad[0].held, pad_bits_from_command(BOT_BTN_JUMP));
    EXPECT_EQ(w->runner.pad[0].released, pad_bits_from_command(BOT_BTN_BOOST));

    // With no action running the pads go idle.
    w->runner.script = nullptr;
    bot_work_hold(w);
    EXPECT_EQ(w->runner.pad[0].held, 0u);
    EXPECT_EQ(w->runner.pad[0].value[0], 0.0f);
}

// A press an action makes as it ends (leaving the seat it rode in) reaches the robot: with
// the next step's pads, whether the action ended by its own result (after this step's pads
// were built) or because another list took over (before the next step clears the command).
TEST_F(BotRunner, APressAtTheEndOfAnActionReachesThePads) {
    constexpr uint32_t kLeave = 0x20000u;  // the action button
    const int32_t list[] = {5, 6, 0}, other[] = {7, 0};
    for (const bool own_end : {true, false}) {
        SCOPED_TRACE(own_end ? "ended by its result" : "another list took over");
        BotWork* w = bot(0);
        logic.action(5).results = {own_end ? 1 : 0};
        logic.action(5).on_dest = [](BotActionContext&, BotCommand** cmd) { cmd[0]->buttons |= kLeave; };
        logic.action(6).results = {0};
        logic.action(7).results = {0};
        runner_start_list(list, &w->runner);
        runner_step(&w->runner);
        EXPECT_EQ(w->runner.pad[0].held & pad_bits_from_command(kLeave), 0u) << "pressed before it ended";
        if (!own_end) runner_start_list(other, &w->runner);
        runner_step(&w->runner);
        EXPECT_EQ(logic.count("dest 5"), 1);
        EXPECT_NE(w->runner.pad[0].pressed & pad_bits_from_command(kLeave), 0u) << "the leaving press was lost";
        // Once: the step after carries no press of its own.
        runner_step(&w->runner);
        EXPECT_EQ(w->runner.pad[0].held & pad_bits_from_command(kLeave), 0u);
        logic.action(5).on_dest = nullptr;
        logic.calls.clear();
        bot_work_release(w);
    }
}

TEST_F(BotRunner, StuckCountersPerBot) {
    BotWork* stuck = bot(0);
    BotWork* moving = bot(1);
    for (BotWork* w : {stuck, moving}) {
        logic.action(5).on_exec = [](BotActionContext&, BotCommand** cmd) { cmd[0]->value[1] = 1.0f; };
        const int32_t list[] = {5, 0};
        runner_start_list(list, &w->runner);
    }
    // The first step has no previous command yet; the second starts the interval where the robot stands.
    for (int i = 0; i < 62; ++i) {
        runner_step(&stuck->runner);
        moving->self.position[0] += 3.0f;
        runner_step(&moving->runner);
    }
    int32_t xz = 0;
    EXPECT_EQ(bot_stuck_ticks(stuck, &xz), 60);
    EXPECT_EQ(xz, 60);
    EXPECT_EQ(bot_stuck_ticks(moving, &xz), 0);
    EXPECT_EQ(stuck->runner.ctx.stuck_ticks, 60);

    // A step of more than 2 units restarts both counts; rising restarts only the 3D one.
    stuck->self.position[0] += 2.5f;
    runner_step(&stuck->runner);
    EXPECT_EQ(bot_stuck_ticks(stuck, &xz), 0);
    EXPECT_EQ(xz, 0);
    runner_step(&stuck->runner);
    stuck->self.position[1] += 2.5f;
    runner_step(&stuck->runner);
    EXPECT_EQ(bot_stuck_ticks(stuck, &xz), 0);
    EXPECT_EQ(xz, 2);
    // Out of the normal state both counters read 0.
    stuck->self.state = 3;
    runner_step(&stuck->runner);
    EXPECT_EQ(bot_stuck_ticks(stuck, &xz), 0);
    EXPECT_EQ(xz, 0);
    EXPECT_EQ(bot_stuck_ticks(nullptr, &xz), -1);
}

TEST_F(BotRunner, SteersAroundForbiddenGround) {
    // Water beyond x = -10; a stick straight left turns 45 degrees and keeps its length.
    BotTestField field;
    std::string err;
    ASSERT_TRUE(field.open("part floor 16\nground -100 -100 -10 100 0 8 21\nground -10 -100 100 100 0 8 1\n", &err)) << err;
    BotGroundHit h;
    const float water[3] = {-14, 1, 0}, dry[3] = {-9.9f, 1, -9.9f};
    ASSERT_TRUE(bot_ground_probe(water, &h));
    EXPECT_EQ(h.attr & (1u << 5), 1u << 5);
    ASSERT_TRUE(bot_ground_probe(dry, &h));
    EXPECT_EQ(h.attr & (1u << 5), 0u);
    BotWork* w = bot(0);
    w->self.position[0] = w->self.position[1] = w->self.position[2] = 0;
    logic.action(5).on_exec = [](BotActionContext&, BotCommand** cmd) {
        cmd[0]->value[0] = -0.8f;   // octant 6: (-1, 0)
        cmd[0]->value[1] = 0.0f;
    };
    const int32_t list[] = {5, 0};
    runner_start_list(list, &w->runner);
    runner_step(&w->runner);
    // Straight left probes x = -14 (water); the diagonal octant 7 (-1, -1) probes x = -9.9,
    // safe ground, and comes first in the order 6, 7, 5.
    const float x = w->runner.cmd[0].value[0], f = w->runner.cmd[0].value[1];
    EXPECT_NEAR(std::sqrt(x * x + f * f), 0.8f, 1e-5f);
    EXPECT_NEAR(x, -0.8f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(f, -0.8f / std::sqrt(2.0f), 1e-5f);

    // Riding, or water everywhere ahead: the stick stays as the action left it.
    w->self.status |= BSELF_RIDING;
    runner_step(&w->runner);
    EXPECT_EQ(w->runner.cmd[0].value[0], -0.8f);
    w->self.status &= ~BSELF_RIDING;
    // Second-class ground all round, the robot's own spot plain ground.
    ASSERT_TRUE(field.open("part floor 16\nground -5 -5 5 5 0 1 1\nground -100 -100 -5 100 0 8 40001\n"
                           "ground 5 -100 100 100 0 8 40001\nground -5 -100 5 -5 0 1 40001\nground -5 5 5 100 0 1 40001\n",
                           &err))
        << err;
    runner_step(&w->runner);
    EXPECT_EQ(w->runner.cmd[0].value[0], -0.8f);
    EXPECT_EQ(w->runner.cmd[0].value[1], 0.0f);
}

TEST_F(BotRunner, TheStrafeValueStartsAgainWithEachAction) {
    BotWork* w = bot(0);
    float first_seen = -9.0f, left_by_first = 0.0f;
    logic.action(5).results = {0, 0, 0, 1};
    logic.action(5).on_exec = [&](BotActionContext& c, BotCommand**) {
        c.flags |= BCTX_TARGET;
        c.target_pos[2] = -30;
        c.flags &= ~BCTX_AIM_DONE;
        bot_strafe_approach(c, nullptr);
        left_by_first = c.strafe;
    };
    logic.action(6).results = {0};
    logic.action(6).on_exec = [&](BotActionContext& c, BotCommand**) {
        if (first_seen == -9.0f) first_seen = c.strafe;
    };
    static const int32_t list[] = {5, 6, 0};
    runner_start_list(list, &w->runner);
    for (int i = 0; i < 6; ++i) runner_step(&w->runner);
    EXPECT_NE(left_by_first, 0.0f);
    EXPECT_EQ(first_seen, 0.0f);
}

// A bot that comes no nearer its goal for 15 s asks to be relocated, and the battle report,
// fed the same frames, measures the same spell: it reaches 15 s in the step before the
// bot's relocation and ends with it. The bot steps every 24 frames and holds between;
// its nearest approach counts though it came between two of its steps.
// - weaving: within 5 m of the goal at a hold frame, then back to 12 m and creeping nearer
//   by 1.5 m a step, never as near as 4 m (measured only at the steps, each creep was
//   progress and the relocation came steps later);
// - a drifting goal: the goal slides 2.9 m along x (never a new goal) while the robot
//   circles 8 m off it (the bot measured a between-steps approach to the goal its spell
//   began with and the report to the goal of the frame: the bot's spell restarted as a new
//   goal where the report's ran on, 15 s ahead of the bot's relocation).
TEST_F(BotRunner, TheBotAndTheReportMeasureOneSpellWithoutProgress) {
    struct Case {
        const char* name;
        float drift;   // metres the goal slides along x over the first 20 s
        bool weave;
    };
    const Case cases[] = {{"weaving", 0.0f, true}, {"a drifting goal", 2.9f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BotWork* w = bot(0);
        static float goal_x;
        goal_x = 60.0f;
        logic.action(5).on_exec = [](BotActionContext& c, BotCommand**) {
            c.life = 100000;   // runs the whole time
            c.flags |= BCTX_DEST;
            c.dest_pos[0] = goal_x, c.dest_pos[1] = 0.0f, c.dest_pos[2] = 0.0f;
        };
        const int32_t list[] = {5, 0};
        runner_start_list(list, &w->runner);
        w->d.elapsed = 24;
        brep_reset();
        PlayerWork& p = players.records[0];
        p.flags |= pflag::PRESENCE;   // on the field: the report measures it
        int asked_at = -1, spell_then = -1;
        for (int f = 0; f < 40 * 60 && asked_at < 0; ++f) {
            goal_x = 60.0f + k.drift * std::min(1.0f, float(f) / 1200.0f);
            if (k.weave) {
                const float off = f < 30 ? 12.0f : f == 30 ? 5.0f : std::max(6.0f, 12.0f - 1.5f * float(f / 24 - 1));
                p.pos = Vec3{60.0f - off, 0, 0};
            } else {
                const float a = float(f) * 0.05f;
                p.pos = Vec3{goal_x + 8.0f * std::cos(a), 0, 8.0f * std::sin(a)};
            }
            if (f % 24 == 0) runner_step(&w->runner);
            else runner_progress_sample(&w->runner);
            if (p.flags2 & 0x10000u) {
                asked_at = f;
                spell_then = brep_robot(0)->stuck_frames;
            }
            brep_frame(1);
        }
        p.flags2 &= ~0x10000u;
        ASSERT_GE(asked_at, 0) << "no relocation asked";
        // Past 900 ticks, at the first step after; the report's spell is the bot's.
        EXPECT_GT(w->runner.ctx.no_progress_ticks, 900);
        EXPECT_LE(w->runner.ctx.no_progress_ticks, 924);
        EXPECT_EQ(spell_then + 1, w->runner.ctx.no_progress_ticks);
        if (k.weave) EXPECT_EQ(asked_at, 936);   // the approach at frame 30, the step after its 931
        // The relocation ended both: the next frames start afresh.
        EXPECT_EQ(w->runner.progress.ticks, 0);
        runner_progress_sample(&w->runner);
        brep_frame(1);
        EXPECT_EQ(brep_robot(0)->stuck_frames, spell_then);
        bot_work_release(w);
    }
}

}  // namespace
