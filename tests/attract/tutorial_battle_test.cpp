// The tutorial's battle with scripted neighbours: the play states in order up to the script,
// the rule it asks for, the quit overlay kept hidden while loading, and by table every way
// the battle can fail (no network, a session in the way, no game server, no answer, no
// data) ending the tutorial with exactly what was made undone once.
#include "attract/tutorial_battle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract/tutorial.h"
#include "base/task.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "core/gamerule.h"
#include "fake_card_services.h"

namespace {

// What the battle's neighbours do, scripted by the test; every call is logged by name.
struct Net {
    bool task = true, pushable = true, connects = true, answers = true, loads = true;
    int load_frames = 3;
    bool load_failed = false;
    int hides = 0, quits_in_loading = 0;
    GameRuleRecord rule{};
    GameOptionRecord option{};
    std::vector<std::string> calls;
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name;
        return n;
    }
};
Net* g_net = nullptr;

void log_call(const char* name) { g_net->calls.emplace_back(name); }

TutorialBattleLinks fake_links() {
    TutorialBattleLinks b;
    b.available = [] { return g_net->task; };
    b.push_local = [] {
        log_call("push");
        return g_net->pushable;
    };
    b.connect = [] { log_call("connect"); };
    b.connected = [] { return g_net->connects; };
    b.setup_begin = [] { log_call("setup_begin"); };
    b.send_rule = [](const GameRuleRecord& r, const GameOptionRecord& o) {
        log_call("send_rule");
        g_net->rule = r;
        g_net->option = o;
    };
    b.setup_ready = [] { return g_net->answers; };
    b.setup_end = [] { log_call("setup_end"); };
    b.loading_open = [] { log_call("loading_open"); };
    b.load_start = [] { log_call("load_start"); };
    b.load_step = [] {
        if (!g_net->loads) return true;
        if (g_net->load_frames > 0) return --g_net->load_frames, true;
        return false;
    };
    b.load_failed = [] { return g_net->load_failed; };
    b.load_release = [] { log_call("load_release"); };
    b.loading_close = [] { log_call("loading_close"); };
    b.battle_begin = [] { log_call("battle_begin"); };
    b.battle_end = [] { log_call("battle_end"); };
    b.leave_local = [] { log_call("leave_local"); };
    return b;
}

class TutorialBattle : public ::testing::Test {
protected:
    OperatorPrices prices{100, 150};  // the tutorial's game-point prices
    FakeCardServices card;
    Net net;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        install_card_services(&card);
        card.loaded = true;
        card.pd.game_points = 500;
        g_net = &net;
        TutorialLinks l;  // no window: a touch stands for yes; no wipe: covered at once
        static int touch = -1;
        touch = 0;
        l.touched = [] {
            const int t = touch;
            touch = -1;
            return t;
        };
        l.quit_overlay_hide = [] {
            ++g_net->hides;
            const TutorialWork* w = tutorial_work();
            if (w && w->phase == 1 && (w->play_state == 3 || w->play_state == 4)) ++g_net->quits_in_loading;
        };
        tutorial_set_links(l);
        tutorial_battle_set_links(fake_links());
        game_flow().mode = TUTORIAL;
        game_flow().flags = 0;
        game_flow().result = 0;
    }
    void TearDown() override {
        close_all_tasks();
        tutorial_set_links(TutorialLinks());
        tutorial_battle_set_links(TutorialBattleLinks());
        install_card_services(nullptr);
        g_net = nullptr;
    }
    // Opens the task and chooses the basic tutorial; returns once the play phase is entered.
    void choose_basic() {
        ASSERT_NE(tutorial_task_open(), nullptr);
        for (int i = 0; i < 10 && !(tutorial_work() && tutorial_work()->phase == 1); ++i) run_tasks();
        ASSERT_NE(tutorial_work(), nullptr);
        ASSERT_EQ(tutorial_work()->phase, 1);
    }
    // Runs until the task is gone or the frames are spent; the frames it took.
    int run_until_gone(int limit) {
        for (int f = 0; f < limit; ++f) {
            if (!tutorial_work()) return f;
            run_tasks();
        }
        return limit;
    }
};

TEST_F(TutorialBattle, StatesInOrderThenTheScriptRunsInTheBattle) {
    choose_basic();
    std::vector<int> states;
    for (int f = 0; f < 40; ++f) {
        const TutorialWork* w = tutorial_work();
        ASSERT_NE(w, nullptr);
        if (states.empty() || states.back() != w->play_state) states.push_back(w->play_state);
        if (w->play_state == 6 && w->step >= 10) break;
        run_tasks();
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // state 0 runs in the frame the phase is entered
    const TutorialWork* w = tutorial_work();
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->step, 10);  // the basic script's first steps
    EXPECT_EQ(w->battle_state, TUTORIAL_BATTLE_RUNNING);
    EXPECT_EQ(w->music, -1);  // the loading music faded out
    EXPECT_GT(net.quits_in_loading, 0);
    const std::vector<std::string> made = {"setup_begin", "push", "connect", "send_rule", "loading_open",
                                           "load_start", "loading_close", "battle_begin"};
    EXPECT_EQ(net.calls, made);

    // The rule: the demo stage, no time limit, this cabinet and two computer-driven robots.
    EXPECT_EQ(net.rule.stage, TUTORIAL_STAGE);
    EXPECT_EQ(net.rule.stages[0], TUTORIAL_STAGE);
    EXPECT_EQ(net.rule.time, -1);
    EXPECT_EQ(net.rule.max_player, 4);
    EXPECT_EQ(net.rule.max_client, 1);
    EXPECT_EQ(net.rule.max_bot, 3);
    EXPECT_EQ(net.rule.flags & 0x8u, 0u);
    EXPECT_EQ(net.option.normal_time, -1);

    // The game must end: the battle is taken down once, in reverse.
    net.calls.clear();
    close_all_tasks();
    EXPECT_EQ(net.calls, (std::vector<std::string>{"battle_end", "load_release", "leave_local", "setup_end"}));
}

struct FailCase {
    const char* name;
    bool task, pushable, connects, answers, loads, load_failed;
    int max_frames;                  // the tutorial is gone within these frames of the play phase
    int min_frames;                  // and not before
    std::vector<std::string> undone;  // what the end undoes, in order
};

const FailCase kFails[] = {
    {"NoNetworkTask", false, true, true, true, true, false, 3, 0, {}},
    {"SessionInTheWay", true, false, true, true, true, false, 3, 0, {"setup_end"}},
    {"NoGameServer", true, true, false, true, true, false, TUTORIAL_CONNECT_FRAMES + 10, TUTORIAL_CONNECT_FRAMES,
     {"leave_local", "setup_end"}},
    {"NoAnswer", true, true, true, false, true, false, TUTORIAL_SETUP_FRAMES + 10, TUTORIAL_SETUP_FRAMES,
     {"leave_local", "setup_end"}},
    {"DataGivesUp", true, true, true, true, true, true, 20, 0,
     {"loading_close", "load_release", "leave_local", "setup_end"}},
};

class TutorialBattleFails : public TutorialBattle, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TutorialBattleFails, EndsTheTutorialAndUndoesOnlyWhatWasMade) {
    const FailCase& c = GetParam();
    net.task = c.task;
    net.pushable = c.pushable;
    net.connects = c.connects;
    net.answers = c.answers;
    net.loads = c.loads;
    net.load_failed = c.load_failed;
    choose_basic();
    const size_t made = net.calls.size();
    const int frames = run_until_gone(c.max_frames);
    EXPECT_EQ(tutorial_work(), nullptr) << "still running after " << frames << " frames";
    EXPECT_GE(frames, c.min_frames);
    EXPECT_EQ(game_flow().result, 1);  // the mode handler goes on
    EXPECT_EQ(net.count("battle_begin"), 0);
    const std::vector<std::string> undone(net.calls.begin() + std::ptrdiff_t(made), net.calls.end());
    std::vector<std::string> tail;
    for (const std::string& s : undone)
        if (s == "battle_end" || s == "load_release" || s == "leave_local" || s == "setup_end" || s == "loading_close")
            tail.push_back(s);
    EXPECT_EQ(tail, c.undone);
}

INSTANTIATE_TEST_SUITE_P(Table, TutorialBattleFails, ::testing::ValuesIn(kFails),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
