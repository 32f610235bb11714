// The two tutorial scripts on a virtual clock without art (every layout object counts as
// played out): untouched runs to the end, pressing next, each goal's success and failure
// paths by table, the detours with the time they leave, the robots sent and revived, and the
// rules tutorial's camera shot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "arms/arms.h"
#include "attract/tutorial.h"
#include "attract/tutorial_script.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "hud/battle_hud.h"
#include "hud/msg_comm.h"
#include "movectrl/robctrl.h"
#include "movectrl/seqmot.h"
#include "support/walk_sequences.h"
#include "support/test_players.h"
#include "netservice/pause.h"
#include "render/camera/camera.h"
#include "support/test_players.h"

namespace {

// The real records; a warp the script asks for waits in the record for the player update.
// The own robot (record 0) has a controller; a crouch puts it in the walk set's crouch
// sequence.
class Robots : public TestPlayers {
public:
    Robots() {
        records[0].robctrl = &ctrl_;
        EXPECT_TRUE(install_walk_sequences());
    }
    ~Robots() { seqmot_unload(); }
    void crouch() { ctrl_.motion.lower_seq = kWalkCrouchSeq; }
    // Whether the player's pending warp is of that mode and revive flag; taken either way.
    bool take_warp(int player, int mode, bool revive) {
        PlayerWarp& w = records[size_t(player)].warp;
        const bool match = w.pending && w.mode == mode && bool(w.revive) == revive;
        w = PlayerWarp{};
        return match;
    }
    void clear_warps() {
        for (PlayerWork& w : records) w.warp = PlayerWarp{};
    }

private:
    RobCtrl ctrl_{};
};

char g_model_sentinel;
RobModel* const kSomeModel = reinterpret_cast<RobModel*>(&g_model_sentinel);

// The own robot holding the weapon of `slot` in the real records the weapon check reads.
ArmsUnit g_held;
void hold_weapon(int slot) {
    player_system().set_local_player(0);
    PlayerWork& own = player_system().records()[0];
    own.state = 5;
    own.robot_model = kSomeModel;
    g_held = ArmsUnit{};
    g_held.slot_count = 2;
    g_held.current_slot = slot;
    g_held.current = &g_held.slots[slot];
    own.arms_unit = &g_held;
}

// The view's yaw: the current camera's, as the camera task leaves it.
void set_yaw(float yaw) {
    if (Camera* c = camera_table.current) c->angles[1] = yaw;
}
int g_pauses = 0, g_resumes = 0;
bool g_next = false;

class Script : public ::testing::Test {
protected:
    TestPlayers real;  // the hold and the record state the script reads
    Robots robots;
    TutorialWork w;
    std::vector<int> results;  // every result given, in order
    int kind = 0;

    // The battle HUD's team gauges: the own team full, the enemy's as given.
    static void set_enemy_gauge(float enemy) {
        battle_hud_work().team_gauge[0].gauge = 1.0f;
        battle_hud_work().team_gauge[1].gauge = enemy;
    }
    void SetUp() override {
        frame_step_scale = 1;
        nominal_fps = 60;
        task_system_init();
        set_enemy_gauge(1.0f);
        set_local_player(0);
        robots.records[0].team = 0;
        robots.records[0].state = 5;
        camera_task_init(nullptr);
        camera_select(0);
        set_yaw(0);
        g_pauses = g_resumes = 0;
        g_next = false;
        game_pause_word = PAUSE_ARMED;  // the play phase arms the pause requests
        goal_display_init(&w.goal);
        help_panel_init(&w.help);
        w.help.next_pressed = [] { return g_next; };
    }
    void TearDown() override {
        if (kind == 0) tutorial_basic_cleanup(&w);
        else tutorial_rule_cleanup(&w);
        goal_display_free(&w.goal);
        help_panel_free(&w.help);
        game_pause_word = 0;
        tutorial_help_set_pages(nullptr, 0);
        battle_hud_work() = BattleHudWork{};
    }
    void start(int k) {
        kind = k;
        if (k == 0) tutorial_basic_setup(&w);
        else tutorial_rule_setup(&w);
    }
    void add_bot(int index, int team) {
        PlayerWork& p = robots.records[size_t(index)];
        p.robot_model = kSomeModel;
        p.flags = pflag::ENTERED | pflag::BOT;
        p.state = 5;
        p.team = p.team2 = team;
    }
    void frame() {
        const int before = w.result;
        if (kind == 0) tutorial_basic_step(&w);
        else tutorial_rule_step(&w);
        goal_display_update(&w.goal);
        help_panel_update(&w.help);
        if (w.result != before && w.result >= 0) results.push_back(w.result);
        // The pause requests the script made, taken as the pause module would.
        if (game_pause_word & PAUSE_REQ_ENTER) ++g_pauses;
        if (game_pause_word & PAUSE_REQ_LEAVE) ++g_resumes;
        game_pause_word &= ~(PAUSE_REQ_ENTER | PAUSE_REQ_LEAVE);
    }
    // Runs until the predicate holds (true) or the frame budget is spent (false).
    bool run_until(const std::function<bool()>& done, int budget) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    bool reach(int step, int budget = 20000) {
        return run_until([&] { return w.step == step; }, budget);
    }
};

TEST_F(Script, BasicUntouchedTimesOutEveryGoalAndEnds) {
    start(0);
    ASSERT_TRUE(run_until([&] { return w.next_phase != -1; }, 200000));
    EXPECT_EQ(w.done[0], 1);
    EXPECT_EQ(w.next_phase, 0);  // the rules tutorial is still to do
    EXPECT_EQ(results, std::vector<int>(11, 1));  // eleven goals, each a time over; no retries
    EXPECT_FALSE(player_system().pilot_held());
}

TEST_F(Script, BasicEndsTheTaskWhenTheRulesAreDone) {
    start(0);
    w.done[1] = 1;
    w.step = 350;
    ASSERT_TRUE(run_until([&] { return w.next_phase != -1; }, 5000));
    EXPECT_EQ(w.next_phase, 2);
}

TEST_F(Script, PressingNextIsFasterThanWaitingOnEveryPage) {
    start(0);
    int untouched = 0;
    ASSERT_TRUE(run_until([&] { return w.step == 79 || (++untouched, false); }, 20000));
    w.step = 10;
    g_next = true;
    int pressed = 0;
    ASSERT_TRUE(run_until([&] { return w.step == 79 || (++pressed, false); }, 20000));
    EXPECT_LT(pressed, untouched / 2);
}

// One goal of the basic script: what the player does once the goal runs, and the result.
struct GoalCase {
    const char* name;
    int first;  // the chapter's first step
    int check;  // the goal's check step
    void (*act)(Script*, Robots&, TutorialWork&, int frame);
    int result;
};

const Vec3 kMarkerA{-68.93f, 9.86f, -107.41f};

const GoalCase kGoals[] = {
    {"TurnBothWays", 70, 79, [](Script*, Robots&, TutorialWork&, int f) { set_yaw(f < 10 ? 0.8f : 0.0f); }, 0},
    {"TurnOneWayOnly", 70, 79, [](Script*, Robots&, TutorialWork&, int) { set_yaw(0.8f); }, 1},
    {"WalkToTheMarker", 100, 109, [](Script*, Robots& r, TutorialWork&, int) { r.records[0].pos = kMarkerA; }, 0},
    {"StopJustOutsideTheMarker", 100, 109,
     [](Script*, Robots& r, TutorialWork&, int) { r.records[0].pos = {kMarkerA.x + 5.1f, kMarkerA.y, kMarkerA.z}; }, 1},
    {"TwentyOneShots", 190, 198,
     [](Script*, Robots&, TutorialWork& w, int f) { if (f < 42 && f % 2 == 0) w.events |= TUT_EV_SHOT; }, 0},
    {"TwentyShots", 190, 198,
     [](Script*, Robots&, TutorialWork& w, int f) { if (f < 40 && f % 2 == 0) w.events |= TUT_EV_SHOT; }, 1},
    {"Reload", 199, 212, [](Script*, Robots&, TutorialWork& w, int) { w.events |= TUT_EV_RELOAD; }, 0},
    {"ChangeWeapon", 280, 297, [](Script*, Robots&, TutorialWork&, int) { hold_weapon(1); }, 0},
    {"KeepTheFirstWeapon", 280, 297, [](Script*, Robots&, TutorialWork&, int) { hold_weapon(0); }, 1},
    {"DestroyWhileCrouching", 310, 320,
     [](Script*, Robots& r, TutorialWork& w, int f) {
         r.crouch();
         r.records[0].robot_model = kSomeModel;  // a stance needs a robot
         if (f == 5) w.events |= TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED;
     },
     0},
    {"RepairToFull", 321, 336, [](Script*, Robots&, TutorialWork& w, int f) { if (f == 5) w.events |= TUT_EV_REPAIRED; }, 0},
};

class BasicGoal : public Script, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(BasicGoal, GivesTheResult) {
    const GoalCase& c = GetParam();
    start(0);
    add_bot(1, 1);
    robots.records[0].pos = {0, 0, 0};
    frame();
    w.step = c.first;
    ASSERT_TRUE(reach(c.check));
    EXPECT_FALSE(player_system().pilot_held());  // released for the goal
    int f = 0;
    ASSERT_TRUE(run_until([&] {
        c.act(this, robots, w, f++);
        return w.result >= 0;
    }, 3000));
    EXPECT_EQ(w.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, BasicGoal, ::testing::ValuesIn(kGoals),
                         [](const ::testing::TestParamInfo<GoalCase>& i) { return std::string(i.param.name); });

TEST_F(Script, RepairGoalStartsAtThirtyPercent) {
    start(0);
    robots.records[0].life_max = 200;
    robots.records[0].life = 200;
    w.step = 321;
    ASSERT_TRUE(reach(336));
    EXPECT_FLOAT_EQ(robots.records[0].life, 60.0f);
}

TEST_F(Script, MarkerReachedWithoutDashSendsTheRobotBack) {
    start(0);
    w.step = 130;
    ASSERT_TRUE(reach(138));
    robots.records[0].pos = kMarkerA;
    robots.clear_warps();
    frame();
    EXPECT_TRUE(robots.take_warp(0, 2, false));
    EXPECT_EQ(w.result, -1);
    real.records[0].state = 3;  // a robot in state 3 is left where it is
    frame();
    EXPECT_FALSE(robots.take_warp(0, 2, false));  // no second warp
}

TEST_F(Script, FirstDashShowsTheBoostPagesOnceAndKeepsTheTimeLeft) {
    start(0);
    w.step = 130;
    ASSERT_TRUE(reach(138));
    for (int i = 0; i < 600; ++i) frame();  // ten seconds of the thirty gone
    const int left = w.timer;
    w.events |= TUT_EV_DASH;
    frame();
    EXPECT_EQ(w.step, 145);
    frame();
    EXPECT_EQ(g_pauses, 1);
    ASSERT_TRUE(reach(138, 10000));
    EXPECT_EQ(g_resumes, 1);
    EXPECT_NEAR(w.timer, left, 2);
    robots.records[0].pos = kMarkerA;  // the dash bit stays: reaching the marker now succeeds
    frame();
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(g_pauses, 1);  // never again
}

TEST_F(Script, DestroyedWithoutLockRevivesTheTargetInPlace) {
    start(0);
    add_bot(1, 1);
    frame();  // the robots are found
    w.step = 250;
    ASSERT_TRUE(reach(262));
    EXPECT_TRUE(robots.take_warp(1, 2, false));  // the target at its pose
    w.events |= TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED;
    frame();
    EXPECT_TRUE(robots.take_warp(1, 2, true));
    EXPECT_EQ(w.events & (TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED), 0u);
    EXPECT_EQ(w.result, -1);
    // Locking shows the lock pages once, then a locked destruction counts.
    w.events |= TUT_EV_CLOSE_LOCK;
    frame();
    EXPECT_EQ(w.step, 265);
    ASSERT_TRUE(reach(262, 10000));
    w.events |= TUT_EV_CLOSE_LOCK | TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED;
    frame();
    EXPECT_EQ(w.result, 0);
    // After the chapter's fade the target goes back to its entry pose.
    ASSERT_TRUE(reach(280, 5000));
    EXPECT_TRUE(robots.take_warp(1, 0, false));
}

TEST_F(Script, StandingUpRevivesTheTargetInsteadOfSucceeding) {
    start(0);
    add_bot(1, 1);
    frame();
    w.step = 310;
    ASSERT_TRUE(reach(320));
    w.events |= TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED;
    frame();
    EXPECT_TRUE(robots.take_warp(1, 2, true));
    EXPECT_EQ(w.result, -1);
}

TEST_F(Script, ComputerRobotsFoundByTeam) {
    start(1);
    add_bot(3, 1);
    add_bot(5, 0);
    PlayerWork& remote = robots.records[7];  // a remote bot not yet synchronised is skipped
    remote.robot_model = kSomeModel;
    remote.flags = pflag::ENTERED | pflag::BOT | pflag::REMOTE;
    remote.team = 1;
    frame();
    EXPECT_EQ(w.cpu_enemy, 3);
    EXPECT_EQ(w.cpu_friend, 5);
}

TEST_F(Script, RulesChapterOneWaitsForAFriendAndAnEnemy) {
    start(1);
    w.step = 430;
    ASSERT_TRUE(reach(443));
    for (int i = 0; i < 2000; ++i) frame();
    EXPECT_EQ(w.step, 443);
    add_bot(3, 1);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(w.step, 443);  // still no friend
    add_bot(5, 0);
    frame();
    frame();
    EXPECT_EQ(w.step, 444);
    EXPECT_TRUE(robots.take_warp(3, 2, false));
    EXPECT_TRUE(robots.take_warp(5, 2, false));
}

TEST_F(Script, CoreChapterDetoursThenCountsOnlyBelowTheMark) {
    start(1);
    w.step = 460;
    ASSERT_TRUE(reach(467));
    // Entering the core's reach first runs the camera look, before any damage counts.
    robots.records[0].pos = {-21.05f, 6.79f, 290.56f + 20.0f};
    set_enemy_gauge(0.5f);
    frame();
    EXPECT_EQ(w.step, 475);
    frame();
    EXPECT_GE(w.camera_shot.slot, 0);
    EXPECT_TRUE(player_system().pilot_held());
    ASSERT_TRUE(reach(467, 5000));
    EXPECT_EQ(w.camera_shot.slot, -1);
    EXPECT_FALSE(player_system().pilot_held());
    // The first damage below 0.99 shows the gauge pages; success only below 0.98.
    set_enemy_gauge(0.985f);
    frame();
    EXPECT_EQ(w.step, 485);
    ASSERT_TRUE(reach(467, 10000));
    frame();
    EXPECT_EQ(w.result, -1);
    set_enemy_gauge(0.975f);
    frame();
    EXPECT_EQ(w.result, 0);
}

TEST_F(Script, SpottedReportCountsAndDestructionRevives) {
    start(1);
    add_bot(3, 1);
    add_bot(5, 0);
    frame();
    w.step = 593;
    w.timer = 0;
    ASSERT_TRUE(reach(603));
    EXPECT_TRUE(robots.take_warp(3, 2, false));  // the enemy at the chapter's pose
    EXPECT_TRUE(robots.take_warp(5, 0, false));  // the friend back at its entry pose
    w.events |= TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED;
    frame();
    EXPECT_TRUE(robots.take_warp(3, 2, true));
    EXPECT_EQ(w.result, -1);
    w.events |= TUT_EV_SPOTTED;
    frame();
    EXPECT_EQ(w.result, 0);
}

// The message goal's own message 71 is forgotten at its result: the HUD's last message
// word is none again.
TEST_F(Script, MessageGoalResetsTheHudWordAtItsResult) {
    start(1);
    w.step = 570;
    ASSERT_TRUE(reach(583));
    ASSERT_TRUE(comm_send_message(71, 0, COMM_TO_ALL, 0, true, true));
    ASSERT_NE(comm_last_message_id(), -1);
    frame();
    EXPECT_NE(comm_last_message_id(), -1);  // not before the goal's result
    w.events |= TUT_EV_COMM71;
    frame();
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(comm_last_message_id(), -1);
    EXPECT_EQ(w.step, 584);
}

TEST_F(Script, RulesUntouchedEndsWithBothDone) {
    start(1);
    add_bot(3, 1);
    add_bot(5, 0);
    w.done[0] = 1;
    ASSERT_TRUE(run_until([&] { return w.next_phase != -1; }, 200000));
    EXPECT_EQ(w.done[1], 1);
    EXPECT_EQ(w.next_phase, 2);
    EXPECT_EQ(results, std::vector<int>(6, 1));
}

TEST(TutorialPages, TextsAndDisplayTimes) {
    nominal_fps = 60;
    const TutorialHelpPage* t = tutorial_help_page_table();
    EXPECT_STREQ(t[0].title, "チュートリアル開始");
    EXPECT_STREQ(t[248].lines[1], "以上でゲームルールのチュートリアルを終了します。");
    EXPECT_TRUE(tutorial_page_is_control(1));
    EXPECT_FALSE(tutorial_page_is_control(5));  // lines without a title
    EXPECT_TRUE(tutorial_page_is_control(-1));
    EXPECT_TRUE(tutorial_page_is_control(250));
    EXPECT_EQ(tutorial_page_frames(8), 168);
    EXPECT_EQ(tutorial_page_frames(11), 120);
    EXPECT_EQ(tutorial_page_frames(3), 480);
    EXPECT_EQ(tutorial_page_frames(200), 480);
}

TEST(TutorialCameraShot, BlendsToTheTargetThenGivesTheSlotBack) {
    frame_step_scale = 1;
    for (Camera& c : camera_table.slots) c.in_use = 0;
    TutorialCameraShot s;
    const float look[3] = {-10, 0, 0}, eye[3] = {5, 2, 0};
    camera_shot_start(look, &s, eye, 1.0f, 10.0f, 5.0f);
    ASSERT_GE(s.slot, 0);
    const int slot = s.slot;
    const Camera& c = camera_table.slots[slot];
    for (int i = 0; i < 6; ++i) tutorial_camera_shot_frame(&s);  // k = 0.5 on the sixth
    EXPECT_NEAR(c.eye[0], 2.5f, 1e-3f);
    EXPECT_NEAR(c.eye[1], 1.0f, 1e-3f);
    EXPECT_NEAR(c.angles[1], 3.14159265f / 4, 5e-3f);  // about half of the quarter turn
    for (int i = 0; i < 5; ++i) tutorial_camera_shot_frame(&s);
    EXPECT_NEAR(c.eye[0], 5.0f, 1e-4f);
    EXPECT_NEAR(c.angles[1], 3.14159265f / 2, 1e-4f);  // looking down -x
    EXPECT_NEAR(c.angles[0], std::atan2(-2.0f, 15.0f), 1e-4f);
    EXPECT_NEAR(c.fov_y, 1.0f, 1e-4f);
    for (int i = 0; i < 10 && s.slot >= 0; ++i) tutorial_camera_shot_frame(&s);
    EXPECT_EQ(s.slot, -1);
    EXPECT_EQ(camera_table.slots[slot].in_use, 0);
}

}  // namespace
