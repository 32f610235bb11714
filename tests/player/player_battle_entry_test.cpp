// The battle's robots in the running game: the pilot's cabinet controls as controller
// input, bots the game server dispatches to this cabinet, and the battle tasks' entry of
// the pilot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arms/arms.h"
#include "arms/bullet.h"
#include "base/task.h"
#include "bot/bot_manager.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "app/startup.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "hud/battle_hud.h"
#include "hud/tgif.h"
#include "input/pad_state.h"
#include "netform/forms.h"
#include "player/player_move.h"
#include "player/player_sortie.h"
#include "player/player_system.h"

namespace {

TEST(PilotControls, CabinetPadsBecomeControllerInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint32_t left_held, left_pressed, right_held, right_pressed;
        float lx, ly, gx, gy;
        uint32_t on, trigger;
        float s0, s1, s2, s3;
    } cases[] = {
        {"idle", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"forward and right", 0, 0, 0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0.5f, 1.0f, 0, 0},
        {"jump pressed", 0x100, 0x100, 0, 0, 0, 0, 0, 0, 1u << 0, 1u << 0, 0, 0, 0, 0},
        {"dash held", 0x200, 0, 0, 0, 0, 0, 0, 0, 1u << 1, 0, 0, 0, 0, 0},
        {"grip A fires", 0, 0, 0x100, 0x100, 0, 0, 0, 0, PLAYER_BTN_FIRE, PLAYER_BTN_FIRE, 0, 0, 0, 0},
        {"grip B and C fire nothing", 0, 0, 0x600, 0x600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"action boards and leaves machines", 0x400, 0x400, 0, 0, 0, 0, 0, 0, PLAYER_BTN_ACTION, PLAYER_BTN_ACTION, 0, 0, 0, 0},
        {"card in moves nothing", 0x8000, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"grip inside its dead zone", 0, 0, 0, 0, 0, 0, 0.05f, -0.09f, 0, 0, 0, 0, 0, 0},
        {"grip right and up: turn right, look up", 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0, 0, 1.0f, -1.0f},
        {"grip past its end is held to 1", 0, 0, 0, 0, 0, 0, -3.0f, -2.0f, 0, 0, 0, 0, -1.0f, 1.0f},
        {"stick past its end and not a number", 0, 0, 0, 0, 7.0f, nan, nan, 0, 0, 0, 1.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PadState left{}, right{};
        left.held = c.left_held, left.pressed = c.left_pressed;
        right.held = c.right_held, right.pressed = c.right_pressed;
        left.value[0] = c.lx, left.value[1] = c.ly;
        right.value[6] = c.gx, right.value[7] = c.gy;
        PlayerCtrlInput in;
        in.on = 0xFFFFFFFFu;  // nothing of a previous frame is kept
        player_pilot_input(left, right, in);
        EXPECT_EQ(in.on, c.on) << c.what;
        EXPECT_EQ(in.trigger, c.trigger) << c.what;
        const float want[4] = {c.s0, c.s1, c.s2, c.s3};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(in.stick[k], want[k], 1e-6f) << c.what << " stick " << k;
    }
    // Half-way past the dead zone is half travel.
    PadState left{}, right{};
    right.value[6] = 0.55f;
    PlayerCtrlInput in;
    player_pilot_input(left, right, in);
    EXPECT_NEAR(in.stick[2], 0.5f, 1e-6f);
}

// A bot's two pad states: the first's stick moves (forward pushed negative) and its
// buttons jump, boost, fire and act, given as the bot's command bits (their pad bits are the
// command's renumbering); the second's value 0 is a turn rate (1: the body turns 8 degrees a
// frame) and value 1 is a pitch rate the look keeps from frame to frame.
TEST(BotControls, PadStatesBecomeControllerInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pitch = 8.0f * 3.14159265f / 180.0f / 0.5f;  // a pitch value of 1, in look travel
    const float turn = 8.0f * 3.14159265f / 180.0f / PLAYER_STICK_TURN;  // a turn value of 1, as the stick
    struct Case {
        const char* what;
        uint32_t held, pressed;
        float mx, my, turn, rate, look_before;
        uint32_t on, trigger;
        float s0, s1, s2, look_after;
    } cases[] = {
        {"idle", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"forward is pushed negative", 0, 0, 0.5f, -1.0f, 0, 0, 0, 0, 0, 0.5f, 1.0f, 0, 0},
        {"sticks past their ends are held to 1", 0, 0, 6.2f, -3.4f, -2.0f, 0, 0, 0, 0, 1.0f, 1.0f, -turn, 0},
        {"fire pressed", 0x200, 0x200, 0, 0, 0, 0, 0, PLAYER_BTN_FIRE, PLAYER_BTN_FIRE, 0, 0, 0, 0},
        {"boost held dashes", 0x2000, 0, 0, 0, 0, 0, 0, 1u << 1, 0, 0, 0, 0, 0},
        {"jump pressed", 0x8000, 0x8000, 0, 0, 0, 0, 0, 1u << 0, 1u << 0, 0, 0, 0, 0},
        {"action pressed boards", 0x20000, 0x20000, 0, 0, 0, 0, 0, PLAYER_BTN_ACTION, PLAYER_BTN_ACTION, 0, 0, 0, 0},
        {"other bits move nothing", 0x10000 | 0x400 | 0x4000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"turn right", 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0, 0.25f * turn, 0},
        {"pitch up adds to the kept look", 0, 0, 0, 0, 0, 0.125f, 0.1f, 0, 0, 0, 0, 0, 0.1f + 0.125f * pitch},
        {"the look stops at its travel", 0, 0, 0, 0, 0, 1.0f, 0.9f, 0, 0, 0, 0, 0, 1.0f},
        {"values that are not numbers read 0", 0, 0, nan, nan, nan, nan, 0.3f, 0, 0, 0, 0, 0, 0.3f},
        {"a kept look that is not a number starts again level", 0, 0, 0, 0, 0, 0, nan, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PadState move{}, aim{};
        move.held = pad_bits_from_command(c.held), move.pressed = pad_bits_from_command(c.pressed);
        move.value[0] = c.mx, move.value[1] = c.my;
        aim.value[0] = c.turn, aim.value[1] = c.rate;
        float look = c.look_before;
        PlayerCtrlInput in;
        in.on = 0xFFFFFFFFu;  // nothing of a previous frame is kept
        player_bot_input(move, aim, look, in);
        EXPECT_EQ(in.on, c.on) << c.what;
        EXPECT_EQ(in.trigger, c.trigger) << c.what;
        // The kept look is positive upwards; the controller's look pitch is positive downwards.
        const float want[4] = {c.s0, c.s1, c.s2, -c.look_after};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(in.stick[k], want[k], 1e-5f) << c.what << " stick " << k;
        EXPECT_NEAR(look, c.look_after, 1e-5f) << c.what;
    }
    EXPECT_NEAR(player_bot_look_angle(1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(player_bot_look_angle(-4.0f), -0.5f, 1e-6f);
}

// The bot records assigned to a player record (a bot run here has one).
int bot_records_of(int player) {
    int n = 0;
    for (int k = 0; k < kPlayerCount; ++k)
        if (const BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == player) ++n;
    return n;
}

class DispatchedBots : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        ASSERT_NE(bot_task_open(), nullptr);  // the bot records
        p().reset_all();
    }
    void TearDown() override {
        p().reset_all();
        close_all_tasks();
    }
    static PlayerSystem& p() { return player_system(); }
    // The game server's dispatch form for this cabinet (or for another one).
    static void dispatch(int bot, int kind, int team, uint32_t cabinet = net_get_sender()->own_spid()) {
        NetForm_DispatchBot f;
        f.cli_spid = cabinet;
        f.bot_pid = bot;
        f.dispatch_ = int8_t(kind);
        f.team = int8_t(team);
        p().net_apply_player_form_from(NetSource(-3), &f);
    }
};

TEST_F(DispatchedBots, EnterAsBotsRunHereAndGiveTheirBotRecordsBack) {
    dispatch(5, 0, 1);
    dispatch(6, 0, 0);
    dispatch(7, 0, 1, net_get_sender()->own_spid() + 1);  // another cabinet's bot
    dispatch(30, 0, 1);                                     // no such record
    p().update_frame();
    for (int i : {5, 6}) {
        const PlayerWork& w = p().records()[size_t(i)];
        EXPECT_TRUE((w.flags & pflag::BOT) && (w.flags & pflag::HERE) && (w.flags & pflag::ENTERED)) << i;
        EXPECT_FALSE(w.flags & pflag::OWN) << i;  // a bot never becomes this cabinet's pilot
        EXPECT_EQ(w.team, i == 5 ? 1 : 0);
        EXPECT_EQ(bot_records_of(i), 1) << i;
        EXPECT_STREQ(w.name, i == 5 ? "BOT06" : "BOT07");
    }
    EXPECT_FALSE(p().records()[7].flags & pflag::ENTERED);
    EXPECT_EQ(bot_records_of(7), 0);
    // A second join for a bot already running changes nothing.
    dispatch(5, 0, 0);
    p().update_frame();
    EXPECT_EQ(bot_records_of(5), 1);
    EXPECT_EQ(p().records()[5].team, 1);

    // The game server takes bot 5 away: it leaves and its bot record goes back, once.
    dispatch(5, 1, 1);
    for (int f = 0; f < 3; ++f) p().update_frame();
    EXPECT_FALSE(p().records()[5].flags & pflag::ENTERED);
    EXPECT_EQ(bot_records_of(5), 0);
    EXPECT_EQ(bot_records_of(6), 1);

    // The battle's end: bot 6 gives its record back and stays listed for the results.
    p().release_bots();
    EXPECT_EQ(bot_records_of(6), 0);
    EXPECT_TRUE(p().records()[6].flags & pflag::ENTERED);
}

TEST_F(DispatchedBots, ThePilotIsNeverABotsRecord) {
    ASSERT_TRUE(p().enter_local(2, false, 0, "PILOT"));
    dispatch(2, 0, 1);  // a confused dispatch onto the pilot's own record
    p().update_frame();
    const PlayerWork& w = p().records()[2];
    EXPECT_TRUE(w.flags & pflag::OWN);
    EXPECT_FALSE(w.flags & pflag::BOT);
    EXPECT_EQ(bot_records_of(2), 0);
}

// Every other robot of the battle keeps a marker in the HUD's target-info list, with its
// team, its life and its pilot's name for the name plate, and no request or targeting player
// (the list's zeros would show request icon 0 and player 0's mark); the pilot's own robot has none (its
// sight is the cockpit's); a robot gone takes its marker with it.
TEST_F(DispatchedBots, EveryOtherRobotKeepsAMarkerWithItsPilotsName) {
    ASSERT_TRUE(tgif_task_open());
    ASSERT_TRUE(p().enter_local(2, false, 0, "PILOT"));
    dispatch(5, 0, 1);
    for (int f = 0; f < 3; ++f) p().update_frame();
    tgif_task_update(nullptr);
    EXPECT_EQ(tgif_find(TGIF_ROBOT, 2), nullptr) << "the pilot's own robot";
    const TargetInfo* e = tgif_find(TGIF_ROBOT, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->desc.team, 1);
    EXPECT_FLOAT_EQ(e->desc.life, 1.0f);
    EXPECT_EQ(e->desc.display_flags & (TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN), TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN);
    EXPECT_STREQ(e->name, "BOT06");
    // It asks for nothing and names no one: no request icon, no player targeting it.
    EXPECT_EQ(e->desc.robot.request_icon, -1);
    EXPECT_EQ(e->desc.robot.targeted_player, -1);
    EXPECT_EQ(e->desc.robot.candidate, -1);
    // The game server takes the bot away: its marker goes once the record is empty.
    dispatch(5, 1, 1);
    for (int f = 0; f < 3; ++f) p().update_frame();
    tgif_task_update(nullptr);
    EXPECT_EQ(tgif_find(TGIF_ROBOT, 5), nullptr);
}

// The battle HUD's start countdown runs while this cabinet's pilot waits to sortie: before
// the start once its sortie is launched, and while it is down until its restart countdown
// ends ("preparing" when that outlasts the start). Each frame sets the mark, the frames of
// the pilot's own wait and the "preparing" mark again (the HUD clears the mark after its update).
TEST_F(DispatchedBots, ThePilotWaitsToSortieUntilTheStartOrItsRestart) {
    struct Case {
        const char* what;
        int phase;
        int32_t to_start_ms;
        bool launched;
        int32_t restart_frames;  // > 0: down with this countdown (counted down once by the update)
        bool pilot, waits, late;
        int32_t frames;
    } cases[] = {
        {"launched before the start", PHASE_WAITING, 5000, true, 0, true, true, false, 0},
        {"on the sortie screen before the start", PHASE_WAITING, 5000, false, 0, true, false, false, 0},
        {"launched, the start time passed", PHASE_WAITING, -20, true, 0, true, false, false, 0},
        {"launched, the battle runs", PHASE_RUNNING, 5000, true, 0, true, false, false, 0},
        {"the HUD not set up yet", PHASE_PREPARING, 5000, true, 0, true, false, false, 0},
        {"down in the battle", PHASE_RUNNING, -1000, true, 121, true, true, true, 120},
        {"down before the start, back before it", PHASE_WAITING, 5000, true, 121, true, true, false, 120},
        {"down, its countdown over", PHASE_RUNNING, -1000, true, 1, true, false, false, 0},
        {"no pilot here", PHASE_WAITING, 5000, false, 0, false, false, false, 0},
    };
    BattleHudWork& hud = battle_hud_work();
    const BattleHudWork saved = hud;
    for (const Case& c : cases) {
        p().reset_all();
        if (c.pilot) {
            ASSERT_TRUE(p().enter_local(2, false, 0, "PILOT"));
            if (c.launched) {
                ASSERT_TRUE(player_sortie_launch(2, 0, -1));
            }
            if (c.restart_frames > 0) {
                PlayerWork* w = get_player_work(2);
                w->state = 6;
                w->player_restart_frames = c.restart_frames;
            }
        }
        hud.phase = c.phase;
        hud.now_ms = 100000;
        hud.start_ms = uint32_t(int32_t(hud.now_ms) + c.to_start_ms);
        hud.flags &= ~(HUD_SORTIE_WAIT | HUD_SORTIE_LATE);
        hud.sortie_wait_frames = 0;
        p().update_frame();
        EXPECT_EQ((hud.flags & HUD_SORTIE_WAIT) != 0, c.waits) << c.what;
        EXPECT_EQ((hud.flags & HUD_SORTIE_LATE) != 0, c.late) << c.what;
        EXPECT_EQ(hud.sortie_wait_frames, c.frames) << c.what;
    }
    hud = saved;
}

}  // namespace

namespace {

// The battle tasks open the arms, bot and player tasks and enter the pilot with a robot
// (record 0: no player id from a game server); closing them releases the robots and keeps
// the records for the results.
TEST(BattleTasks, OpenTheRobotsTasksAndEnterThePilot) {
    startup_install();
    task_system_init();
    PlayerSystem& p = player_system();
    p.reset_all();
    GameFlowState g{};
    g.mode = GAME_START;
    g.phase = 2;
    game_mode_handler(GAME_START)(&g);
    EXPECT_NE(arms_task_work(), nullptr);
    EXPECT_TRUE(task_is_alive(64));  // the bot task
    const PlayerWork& w = p.records()[0];
    EXPECT_TRUE((w.flags & pflag::OWN) && (w.flags & pflag::HERE) && (w.flags & pflag::ENTERED));
    EXPECT_FALSE(w.flags & pflag::BOT);
    EXPECT_NE(w.robot_model, nullptr);
    EXPECT_NE(w.robctrl, nullptr);
    for (int f = 0; f < 3; ++f) run_tasks();
    EXPECT_NE(bullet_pool(), nullptr) << "no bullet task: fired rounds never leave the muzzle";
    // A second opening (the HUD's rematch path) enters nobody twice.
    RobModel* first = w.robot_model;
    g.phase = 2;
    game_mode_handler(GAME_START)(&g);
    EXPECT_EQ(p.records()[0].robot_model, first);
    BulletPool* pool = bullet_pool();
    run_tasks();
    EXPECT_EQ(bullet_pool(), pool) << "a second opening keeps the bullets in flight";
    close_all_tasks();
    EXPECT_EQ(bullet_pool(), nullptr);
    EXPECT_EQ(p.records()[0].robot_model, nullptr);
    EXPECT_TRUE(p.records()[0].flags & pflag::ENTERED);
    p.reset_all();
}

}  // namespace
