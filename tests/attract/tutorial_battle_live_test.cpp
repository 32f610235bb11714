// The tutorial's battle as the running game plays it: the real wiring, the network task
// with the local sender and the in-process game server behind it, the demo stage's ground,
// a virtual clock at 60 Hz, no GL context; the layouts of the selection buttons and of the
// confirmation window, which a finger touches. Each tutorial is chosen in turn; its
// battle must be made (computer-driven robots placed by the game server on both sides of
// this cabinet's pilot), its script must run in it, and leaving must take the battle down.
// By table, every way the battle can fail in the running game ends the tutorial with what
// was made undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "attract/hint.h"
#include "attract/tutorial_art.h"
#include "attract/tutorial.h"
#include "attract/tutorial_battle.h"
#include "attract/tutorial_script.h"
#include "base/heap.h"
#include "base/task.h"
#include "card/prices.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "app/startup.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_server.h"
#include "hud/battle_hud.h"
#include "hud/cmd_balloon.h"
#include "hud/map_art.h"
#include "hud/msg_window.h"
#include "hud/overlay_art.h"
#include "netform/forms.h"
#include "player/player_system.h"
#include "support/test_card.h"
#include "support/demo_field.h"
#include "support/layout_art.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"
#include "ui2d/touch.h"

namespace {

uint64_t g_us = 0;
int g_choice = -1;  // the button the finger touches next on the selection screen, -1 none
TestTouchPanel g_panel;

// The player's finger: a touch held four frames and lifted, at the next choice's button and
// then at the confirmation's yes.
struct Finger {
    int x = 0, y = 0, frame = -1;  // -1: off the panel
} g_finger;

bool window_asks(const TutorialWork* w) {
    const MsgWindow* m = w->msgwin;
    return m && m->state == MSGWIN_OPEN && m->choice < 0;
}

void finger_step() {
    if (g_finger.frame < 0) {
        const TutorialWork* w = tutorial_work();
        if (!w || w->phase != 0) return;
        if (g_choice >= 0 && w->select_state == 1) {
            g_finger = {tut_art_button_x(g_choice), tut_art_button_y(), 0};
            g_choice = -1;
        } else if (w->select_state == 2 && window_asks(w)) {
            g_finger = {int((160 - 220 / 4) * POPUP_ART_SX), int((60 + 96 + 8) * POPUP_ART_SY), 0};  // yes
        } else {
            return;
        }
    }
    TouchDeviceState& now = g_panel.now;
    now = TouchDeviceState{};
    now.x = float(g_finger.x);
    now.y = float(g_finger.y);
    const int f = g_finger.frame++;
    now.pressed = f == 0;
    now.held = f < 4;
    now.released = f == 4;
    if (f >= 5) {
        now = TouchDeviceState{};
        g_finger.frame = -1;
    }
}
void virtual_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

class TutorialLiveBattle : public ::testing::Test {
protected:
    DemoFieldRoot root;
    OperatorPrices prices{100, 150};  // the tutorial's game-point prices
    TestCard card;
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(root.open("qvd_tutorial_battle_", &err)) << err;
        g_us = 1000ull * 1000000ull;
        net_clock_set_base_timer(virtual_timer);
        startup_install();
        task_system_init();
        game_flow_reset();
        frame_step_scale = 1;
        card.loaded = true;
        card.pd.game_points = 500;
        net_session_task_open();
        ASSERT_NE(net_get_task(), nullptr);
        // The selection screen's buttons and the confirmation window, touched by the finger
        // (no wipe task: the screen counts as covered at once).
        root.write_bytes(std::string("rom/2d/") + kAetBankNames[5], aet_write(tutorial_art_layout_bank()));
        root.write_bytes(std::string("rom/2d/") + kAetBankNames[2],
                         aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(2));
        touch_region_task_open();
        g_panel.attach();
        g_choice = 0;
        g_finger = Finger{};
        game_flow().mode = TUTORIAL;
        game_flow().result = 0;
    }
    void TearDown() override {
        close_all_tasks();
        gsm::gs_server_remove();
        TestTouchPanel::detach();
        aet_banks_reset();
        player_system().reset_all();
        net_clock_set_base_timer(nullptr);
        root.close();
    }
    void frame() {
        finger_step();
        g_us += 16667;
        run_tasks();
    }
};

// Both tutorials (the touched choice 0 basic, 1 rules): the battle is made, the script runs
// in it, the game server's robots come in (one friend, two enemies: the teams kept even),
// the rules tutorial finds its friend and enemy, and leaving takes the battle down.
class TutorialLiveBattleKind : public TutorialLiveBattle, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialLiveBattleKind, TheScriptRunsInABattleWithComputerRobotsOnBothSides) {
    const int kind = GetParam();
    g_choice = kind;
    ASSERT_NE(tutorial_task_open(), nullptr);
    int reached = -1, frames = 0;
    std::vector<int> states;
    for (; frames < 60 * 60; ++frames) {
        frame();
        const TutorialWork* w = tutorial_work();
        if (!w) break;
        if (w->phase == 1 && w->play_state > reached) reached = w->play_state;
        if (w->phase == 1 && (states.empty() || states.back() != w->play_state)) states.push_back(w->play_state);
        if (w->phase == 1 && w->play_state == 6 && w->step >= (kind == 0 ? 10 : 400)) break;
    }
    const TutorialWork* w = tutorial_work();
    ASSERT_NE(w, nullptr) << "the tutorial ended at play state " << reached << " after " << frames << " frames";
    EXPECT_EQ(w->kind, kind);
    EXPECT_EQ(w->play_state, 6);
    EXPECT_EQ(w->battle_state, TUTORIAL_BATTLE_RUNNING);
    EXPECT_EQ(battle_setup().active, 1);
    EXPECT_EQ(game_flow().stage_id, TUTORIAL_STAGE);
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // state 0 runs in the frame the phase is entered
    EXPECT_EQ(w->music, -1);                                  // the loading music faded out
    // The rule the set-up sent: the demo stage, no time limit, this cabinet and three
    // computer-driven robots, not a practice rule; the option without a time limit.
    const GameRuleRecord& rule = battle_setup().rule;
    EXPECT_EQ(rule.stage, TUTORIAL_STAGE);
    EXPECT_EQ(rule.stages[0], TUTORIAL_STAGE);
    EXPECT_EQ(rule.time, -1);
    EXPECT_EQ(rule.max_player, 4);
    EXPECT_EQ(rule.max_client, 1);
    EXPECT_EQ(rule.max_bot, 3);
    EXPECT_EQ(rule.flags & 0x8u, 0u);
    EXPECT_EQ(battle_setup().option.normal_time, -1);

    // The game server's computer-driven robots come in through its dispatch forms; the
    // cabinet keeps its place (it would be dropped after 10 silent seconds).
    for (int f = 0; f < 20 * 60 && tutorial_work(); ++f) frame();
    ASSERT_NE(tutorial_work(), nullptr);
    int own = 0, own_team = -1;
    for (const PlayerWork& p : player_system().records())
        if ((p.flags & pflag::ENTERED) && (p.flags & pflag::OWN)) ++own, own_team = p.team;
    int friends = 0, enemies = 0;
    for (const PlayerWork& p : player_system().records()) {
        if (!(p.flags & pflag::ENTERED) || !(p.flags & pflag::BOT)) continue;
        (p.team == own_team ? friends : enemies) += 1;
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(friends, 1);
    EXPECT_EQ(enemies, 2);
    EXPECT_TRUE(task_is_alive(64));  // the bots' task, under the tutorial task
    ASSERT_NE(hint_work(), nullptr);
    EXPECT_EQ(hint_work()->suppressed, 1);  // no hints in the tutorial's battle
    if (kind == 1) {
        EXPECT_GE(tutorial_work()->cpu_friend, 0);
        EXPECT_GE(tutorial_work()->cpu_enemy, 0);
    }

    // The robots' actions reach the tutorial from their records: the own robot hurt, a
    // computer-driven robot downed.
    PlayerWork* me = nullptr;
    PlayerWork* bot = nullptr;
    for (PlayerWork& p : player_system().records()) {
        if ((p.flags & pflag::ENTERED) && (p.flags & pflag::OWN)) me = &p;
        if ((p.flags & pflag::ENTERED) && (p.flags & pflag::BOT) && p.state == 5 && !bot) bot = &p;
    }
    ASSERT_NE(me, nullptr);
    ASSERT_NE(bot, nullptr);
    frame();
    tutorial_work()->events = 0;
    if (me->state == 5) me->life -= 1.0f;
    bot->state = 6;
    frame();
    EXPECT_TRUE(tutorial_work()->events & TUT_EV_DAMAGED);
    EXPECT_EQ(tutorial_work()->events & (TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED), TUT_EV_DESTROYED | TUT_EV_CPU_DESTROYED);

    // The goals with other sources: the close-range lock the own robot announces, a plant
    // captured (the game server's capture event about the pilot; one about a bot counts for
    // nobody) and the command menu's three reports.
    const int me_index = int(me - player_system().records().data());
    const int bot_index = int(bot - player_system().records().data());
    tutorial_work()->events = 0;
    me->net_lockon = bot_index;
    frame();
    me->net_lockon = -1;
    EXPECT_EQ(me->state, 5);
    EXPECT_TRUE(tutorial_work()->events & TUT_EV_CLOSE_LOCK);
    NetForm_AriseEvent capture;
    capture.factor = 7;
    capture.subject = int8_t(bot_index);
    player_system().apply_net_form_arise_event(capture);
    EXPECT_EQ(tutorial_work()->events & TUT_EV_PLANT, 0u);
    capture.factor = 6;
    capture.subject = int8_t(me_index);
    EXPECT_TRUE(player_system().apply_net_form_arise_event(capture));
    EXPECT_TRUE(tutorial_work()->events & TUT_EV_PLANT);
    hud_menu_send(&battle_hud_work(), 31, -1, 71);
    hud_menu_send(&battle_hud_work(), 1, bot_index, 24);
    hud_menu_send(&battle_hud_work(), 2, bot_index, 2);
    EXPECT_EQ(tutorial_work()->events & (TUT_EV_COMM71 | TUT_EV_COMM24 | TUT_EV_SPOTTED),
              TUT_EV_COMM71 | TUT_EV_COMM24 | TUT_EV_SPOTTED);

    // Leaving: the battle's tasks closed, the set-up idle, the local sender taken off.
    TaskInfo* t = find_task_by_uid(int32_t(make_tag("TUTO")));
    ASSERT_NE(t, nullptr);
    t->flags |= TASK_CLOSING;
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_EQ(tutorial_work(), nullptr);
    EXPECT_FALSE(task_is_alive(64));
    EXPECT_FALSE(task_is_alive(kBattleHudTaskId));  // no battle HUD over the next screen
    EXPECT_FALSE(task_is_alive(HINT_TASK_ID));
    EXPECT_EQ(battle_setup().active, 0);
    EXPECT_EQ(battle_setup().setup_receiver, nullptr);
    ASSERT_NE(net_get_task(), nullptr);
    EXPECT_EQ(net_get_task()->senders.size(), 1u);
}

// The basic tutorial finished with the rules still to do: back on the selection screen, the
// rules tutorial makes a second battle in the same session.
TEST_F(TutorialLiveBattle, SecondBattleAfterTheFirst) {
    g_choice = 0;
    ASSERT_NE(tutorial_task_open(), nullptr);
    auto run_to_script = [this](int first_step) {
        for (int f = 0; f < 60 * 60; ++f) {
            frame();
            const TutorialWork* w = tutorial_work();
            if (!w) return false;
            if (w->phase == 1 && w->play_state == 6 && w->step >= first_step) return true;
        }
        return false;
    };
    ASSERT_TRUE(run_to_script(10));
    for (int f = 0; f < 5 * 60; ++f) frame();
    // The script's end: done, back to the selection screen.
    TutorialWork* w = tutorial_work();
    w->done[0] = 1;
    w->next_phase = 0;
    for (int f = 0; f < 5 && !(tutorial_work()->phase == 0); ++f) frame();
    ASSERT_EQ(tutorial_work()->phase, 0);
    EXPECT_EQ(battle_setup().active, 0);
    for (int f = 0; f < 2; ++f) frame();  // the closed tasks' exits run
    EXPECT_FALSE(task_is_alive(kBattleHudTaskId));
    EXPECT_FALSE(task_is_alive(64));
    EXPECT_EQ(net_get_task()->senders.size(), 1u);
    g_choice = 1;
    ASSERT_TRUE(run_to_script(400)) << "no second battle";
    EXPECT_EQ(tutorial_work()->kind, 1);
    EXPECT_EQ(battle_setup().active, 1);
}

// The ways the battle fails in the running game: no network task, the local game server
// already on the stack (a session in the way), the game server gone before it answers the
// set-up, the data giving up while it loads. The
// tutorial ends within the frames, the mode handler goes on, no battle begins, and what was
// made is undone: the set-up's receiver freed, the sender stack as it was, no loading left.
struct FailCase {
    const char* name;
    int max_frames;
};
// The frames count from the task's opening: the selection screen, its touch and the
// confirmation's answer take about a second.
const FailCase kFails[] = {{"NoNetworkTask", 2 * 60},
                           {"SessionInTheWay", 2 * 60},
                           {"NoAnswer", TUTORIAL_SETUP_FRAMES + 30 * 60},
                           {"DataGivesUp", 30 * 60}};

class TutorialLiveBattleFails : public TutorialLiveBattle, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TutorialLiveBattleFails, EndsTheTutorialAndUndoesWhatWasMade) {
    const std::string name = GetParam().name;
    size_t senders = 1;
    if (name == "NoNetworkTask") {
        if (TaskInfo* t = find_task(kNetTaskId)) t->flags |= TASK_CLOSING;
        frame();
        ASSERT_EQ(net_get_task(), nullptr);
    }
    if (name == "SessionInTheWay") {
        ASSERT_TRUE(net_get_task()->push_local_sender());
        senders = 2;
    }
    g_choice = 0;
    ASSERT_NE(tutorial_task_open(), nullptr);
    int frames = 0, reached = -1;
    for (; frames < GetParam().max_frames && tutorial_work(); ++frames) {
        TutorialWork* w = tutorial_work();
        if (w->phase == 1) reached = std::max(reached, w->play_state);
        // The load's own time limit run out.
        if (name == "DataGivesUp" && w->phase == 1 && w->play_state == 4) battle_setup().load_timeout = 0;
        // The in-process game server gone before it answers the set-up.
        if (name == "NoAnswer" && w->phase == 1 && w->play_state == 2) stop_game_server_task();
        EXPECT_NE(battle_setup().active, 1) << "a battle began";
        frame();
    }
    EXPECT_EQ(tutorial_work(), nullptr) << "still running after " << frames << " frames";
    EXPECT_EQ(game_flow().result, 1);
    if (name == "DataGivesUp" || name == "NoAnswer") {
        EXPECT_EQ(reached, 7);  // failed in the play phase
    }
    if (name == "NoAnswer") {
        EXPECT_GE(frames, TUTORIAL_SETUP_FRAMES);
    }
    EXPECT_EQ(battle_setup().active, 0);
    EXPECT_EQ(battle_setup().setup_receiver, nullptr);
    EXPECT_FALSE(task_is_alive(64));
    if (net_get_task()) {
        EXPECT_EQ(net_get_task()->senders.size(), senders);
    }
    if (name == "SessionInTheWay") net_get_task()->pop_senders();
}

INSTANTIATE_TEST_SUITE_P(Table, TutorialLiveBattleFails, ::testing::ValuesIn(kFails),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, TutorialLiveBattleKind, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "Basic" : "Rules"); });

}  // namespace
