// Action scripts: the sandbox and its faults, the exec result, the pre-checks, and the
// script functions seen from a tiny script through a recording behaviour library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/bot_work.h"
#include "bot/bot_world_real.h"
#include "bot/script/bot_data.h"
#include "bot/script/bot_demo.h"
#include "bot/script/bot_script.h"
#include "fake_bot_behaviour.h"
#include "movectrl/robctrl.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

std::vector<std::string>* g_lines = nullptr;
bool capture(int, const char* text) {
    if (g_lines) g_lines->push_back(text);
    return true;
}

struct ScriptFixture : ::testing::Test {
    std::vector<std::string> lines;
    FakeBotBehaviour beh;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext ctx;
    BotCommand cmd[4] = {};
    BotScriptState* holder = nullptr;
    std::unique_ptr<BotActionScript> script;

    ScopedImports<BaseImports> imports_{base_imports()};
    void SetUp() override {
        g_lines = &lines;
        imports_->event_log_write = capture;
        log_set_level(5);
        use_bot_behaviour(&beh);
        bot_script_set_limits(BotScriptLimits{});
        self.status = BSELF_CONTROLLABLE;
        self.state = 5;
        self.height = 100.0f;   // not falling near the ground
        ctx.self = &self;
        ctx.view = &view;
    }
    void TearDown() override {
        script.reset();
        if (holder) bot_script_state_close(holder);
        use_bot_behaviour(nullptr);
        log_set_level(4);
        g_lines = nullptr;
    }
    bool load(const std::string& src) {
        holder = bot_script_state_create("test");
        const bool ok = bot_script_run_chunk(src.c_str(), holder);
        script = std::make_unique<BotActionScript>(holder);
        for (int i = 0; i < 4; ++i) script->cmd[i] = &cmd[i];
        return ok;
    }
    int run() {  // init, one exec, dest
        script->init(ctx);
        const int r = script->exec(ctx);
        script->dest(ctx);
        return r;
    }
    bool logged(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

const char kOk[] = "function init(s, b) end function dest(s, b) end ";

struct Fault {
    const char* name;
    std::string src;
    bool chunk_ok;
    int result;
    const char* log;
};

TEST_F(ScriptFixture, FaultsFailTheCallAndAreLogged) {
    const Fault kFaults[] = {
        {"syntax", "function exec(s, b) return 1 +", false, 2, "main chunk failed (syntax error)"},
        {"main chunk error", std::string(kOk) + "function exec() return 1 end error('boom')", false, 1, "boom"},
        {"init error", "function init() error('in init') end function exec() return 1 end function dest() end", true, 2,
         "in init"},
        {"exec error", std::string(kOk) + "function exec() local t = nil; return t.x end", true, 2, "\"exec\" failed"},
        {"dest error", "function init() end function exec() return 1 end function dest() error('in dest') end", true, 1,
         "in dest"},
        {"missing exec", kOk, true, 2, "no function \"exec\""},
        {"endless loop", std::string(kOk) + "function exec() while true do end end", true, 2, "runaway"},
        {"loop around pcall", std::string(kOk) + "function exec() while true do pcall(function() while true do end end) end end",
         true, 2, "runaway"},
        {"huge allocation", std::string(kOk) + "function exec() local s = 'x' for i = 1, 40 do s = s .. s end return 1 end",
         true, 2, "out of memory"},
        {"os.exit", std::string(kOk) + "function exec() os.exit(1) return 1 end", true, 2, "\"exec\" failed"},
        {"io.open", std::string(kOk) + "function exec() io.open('/tmp/x', 'w') return 1 end", true, 2, "\"exec\" failed"},
        {"loadstring", std::string(kOk) + "function exec() return loadstring('return 1')() end", true, 2, "\"exec\" failed"},
        {"require", std::string(kOk) + "function exec() require('os') return 1 end", true, 2, "\"exec\" failed"},
        {"forged board", std::string(kOk) + "function exec(s, b) Var.SetLife(s, 5) return 1 end", true, 2,
         "not the action's board"},
        {"global metatable", std::string(kOk) + "function exec() return 1 end setmetatable(_G, {__index = function() error('x') end})",
         true, 1, nullptr},
        // Code that Lua would run with the hooks off: a finaliser, a message handler
        // called from the count hook.
        {"finaliser loop", std::string(kOk) + "function exec() return 1 end "
         "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()",
         false, 1, "newproxy"},
        {"xpcall handler loop", std::string(kOk) +
         "function exec() xpcall(function() while true do end end, function() while true do end end) return 1 end",
         true, 2, "runaway"},
        {"xpcall handler recursion", std::string(kOk) + "function h(m) error(m, 0) end "
         "function exec() while true do xpcall(function() while true do end end, h) end end",
         true, 2, "runaway"},
    };
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.name);
        lines.clear();
        EXPECT_EQ(load(f.src), f.chunk_ok);
        EXPECT_EQ(run(), f.result);
        if (f.log) {
            EXPECT_TRUE(logged(f.log)) << (lines.empty() ? "" : lines.back());
        }
        script.reset();
        bot_script_state_close(holder);
        holder = nullptr;
    }
}

TEST_F(ScriptFixture, PrecompiledChunksAreRefused) {
    EXPECT_FALSE(load(std::string("\033Lua\x51") + "junk"));
    EXPECT_TRUE(logged("precompiled"));
}

TEST_F(ScriptFixture, ExecResultsConvert) {
    struct R { const char* ret; int want; bool logs; } kCases[] = {
        {"1.7", 1, false}, {"'2'", 2, false}, {"nil", 0, true}, {"{}", 0, true}, {"-0.5", 0, false}, {"1e300", 2147483647, false},
        {"0/0", 0, false},
    };
    for (const R& c : kCases) {
        SCOPED_TRACE(c.ret);
        lines.clear();
        ASSERT_TRUE(load(std::string(kOk) + "function exec() return " + c.ret + " end"));
        EXPECT_EQ(run(), c.want);
        EXPECT_EQ(logged("returned no number"), c.logs);
        script.reset();
        bot_script_state_close(holder);
        holder = nullptr;
    }
}

// A call makes no Lua value of its own (its body, its message handler and the function's
// name are the state's from the first call): a state whose functions allocate nothing uses
// the same bytes after any number of calls. The function is still looked up by name at each
// call, beyond the names kept too.
TEST_F(ScriptFixture, CallsMakeNoLuaValuesAndFollowTheGlobalsByName) {
    ASSERT_TRUE(load("function f1() return 1 end function f2() return 2 end function f3() return 3 end "
                     "function f4() return 4 end function f5() return 5 end function f6() return 6 end "
                     "function redefine() f1 = function() return 9 end f6 = nil end"));
    const char* kNames[] = {"f1", "f2", "f3", "f4", "f5", "f6"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bot_script_call(kNames[i], holder, nullptr, 0, true), i + 1);
    const size_t used = holder->mem_used;
    for (int round = 0; round < 200; ++round)
        for (int i = 0; i < 4; ++i) ASSERT_EQ(bot_script_call(kNames[i], holder, nullptr, 0, true), i + 1);
    EXPECT_EQ(holder->mem_used, used);
    bot_script_call("redefine", holder, nullptr, 0, false);
    EXPECT_EQ(bot_script_call("f1", holder, nullptr, 0, true), 9);
    EXPECT_EQ(bot_script_call("f5", holder, nullptr, 0, true), 5);
    BotCallStatus st = BOT_CALL_OK;
    EXPECT_EQ(bot_script_call("f6", holder, nullptr, 0, true, &st), 0);
    EXPECT_EQ(st, BOT_CALL_MISSING);
}

TEST_F(ScriptFixture, ThreeFailuresInARowDisableUntilRearmed) {
    ASSERT_TRUE(load(std::string(kOk) + "n = 0 function exec() n = n + 1 if n <= 3 then error('e') end return 1 end"));
    script->init(ctx);                     // ok: streak 0
    EXPECT_EQ(script->exec(ctx), 2);       // 1
    EXPECT_EQ(script->exec(ctx), 2);       // 2
    EXPECT_FALSE(script->disabled());
    EXPECT_EQ(script->exec(ctx), 2);       // 3: disabled
    EXPECT_TRUE(script->disabled());
    EXPECT_TRUE(logged("disabled for this battle"));
    beh.calls.clear();
    EXPECT_EQ(script->exec(ctx), 0);       // not called (n stays 3): the bot prowls
    EXPECT_EQ(beh.actions(), std::vector<std::string>{"PROWL_DEFAULT"});
    script->rearm();
    EXPECT_EQ(script->exec(ctx), 1);
}

// A call the instruction budget cannot end in time is stopped by its CPU time; the
// script is disabled at once and its action falls back to prowling for a while.
TEST_F(ScriptFixture, WatchdogStopsACallPastItsTime) {
    BotScriptLimits lim;
    lim.instruction_budget = uint64_t(1) << 60;
    lim.time_limit_ms = 100;
    bot_script_set_limits(lim);
    ASSERT_TRUE(load(std::string(kOk) + "function exec() while true do end end"));
    const auto t0 = std::chrono::steady_clock::now();
    script->init(ctx);
    EXPECT_EQ(script->exec(ctx), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_TRUE(logged("stopped by the watchdog"));
    EXPECT_TRUE(script->disabled());
    ctx.life = 0;
    script->init(ctx);
    EXPECT_EQ(ctx.life, BOT_SCRIPT_FALLBACK_LIFE);
    beh.calls.clear();
    EXPECT_EQ(script->exec(ctx), 0);
    EXPECT_EQ(beh.actions(), std::vector<std::string>{"PROWL_DEFAULT"});
    // The state stays usable: the next battle calls it again.
    script->rearm();
    EXPECT_EQ(bot_script_run_chunk("function exec() return 1 end", holder), true);
    EXPECT_EQ(script->exec(ctx), 1);
}

// A call whose thread waits (a loaded machine hands it no core) is not stopped: the limit
// is the thread's CPU time, so a seeded battle plays the same on a busy machine. The wait
// stands in for the scheduler's: the log line the script prints blocks its thread, well past
// the limit and the watchdog's polling, without spending CPU time.
bool stall_on_print(int, const char* text) {
    if (g_lines) g_lines->push_back(text);
    if (std::strstr(text, "stall")) std::this_thread::sleep_for(std::chrono::milliseconds(120));
    return true;
}
TEST_F(ScriptFixture, WatchdogIgnoresTimeTheCallWaitsForACore) {
    BotScriptLimits lim;
    lim.time_limit_ms = 20;
    bot_script_set_limits(lim);
    imports_->event_log_write = stall_on_print;
    ASSERT_TRUE(load(std::string(kOk) + "function exec() print('stall') return 1 end"));
    script->init(ctx);
    EXPECT_EQ(script->exec(ctx), 1);
    EXPECT_FALSE(logged("stopped by the watchdog"));
    EXPECT_FALSE(script->disabled());
}

TEST_F(ScriptFixture, XpcallRunsItsHandlerAfterTheError) {
    ASSERT_TRUE(load(std::string(kOk) +
                     "function exec() local ok, m = xpcall(function() error('x', 0) end, function(e) return e .. '!' end)"
                     " local ok2, a, b = xpcall(function() return 2, 3 end, print)"
                     " return (not ok and m == 'x!' and ok2 and a == 2 and b == 3) and 1 or 0 end"));
    EXPECT_EQ(run(), 1);
}

TEST_F(ScriptFixture, SuccessResetsTheStreak) {
    ASSERT_TRUE(load(std::string(kOk) + "n = 0 function exec() n = n + 1 if n % 3 ~= 0 then error('e') end return 1 end"));
    for (int i = 0; i < 9; ++i) script->exec(ctx);
    EXPECT_FALSE(script->disabled());
}

TEST_F(ScriptFixture, SandboxHoldsOnlyBaseAndMath) {
    ASSERT_TRUE(load(std::string(kOk) +
                     "function exec() return (os == nil and io == nil and debug == nil and package == nil and string == nil"
                     " and dofile == nil and loadfile == nil and load == nil and loadstring == nil and require == nil"
                     " and coroutine == nil and newproxy == nil and collectgarbage == nil and gcinfo == nil"
                     " and math.floor(2.5) == 2 and type(Var.SetLife) == 'function'"
                     " and type(Action.Ride) == 'function' and type(State.GetDanger) == 'function') and 1 or 0 end"));
    EXPECT_EQ(run(), 1);
}

TEST_F(ScriptFixture, ClosingAnUnlistedHolderDoesNothing) {
    BotScriptState stray;
    const int before = bot_script_registry_count();
    bot_script_state_close(&stray);
    bot_script_state_close(nullptr);
    EXPECT_EQ(bot_script_registry_count(), before);
}

TEST(ScriptTables, SizesAndOrder) {
    EXPECT_EQ(bot_script_var_count(), 134);
    EXPECT_EQ(bot_script_action_count(), 71);
    EXPECT_EQ(bot_script_state_count(), 7);
}

// --- the functions through a recording behaviour library ---

TEST_F(ScriptFixture, ActionFunctionsCallTheBehaviourLibrary) {
    struct C { const char* call; const char* expect; double answer; BotRoutine r; double want; } kCases[] = {
        {"Action.GotoBossDefault(s, b)", "GOTO_KIND 38 -1", 1, BotRoutine::GOTO_KIND, 1},
        {"Action.Jump(s, b, 2.5, 7)", "JUMP 2 7", 0, BotRoutine::JUMP, 0},
        {"Action.Jump(s, b, 'x', 7)", "JUMP 0 7", 0, BotRoutine::JUMP, 0},
        {"Action.WatchCpEnemy(s, b, 60, 120)", "WATCH_OBJECT 60 120 24", 0, BotRoutine::WATCH_OBJECT, 0},
        {"Action.WatchPlayerFriend(s, b, 1, 2)", "WATCH_PLAYER 1 2 1", 0, BotRoutine::WATCH_PLAYER, 0},
        {"Action.AttackDefaultToEnemy(s, b, 3.9, 4)", "ATTACK_DEFAULT 3 4 10", 2, BotRoutine::ATTACK_DEFAULT, 2},
        {"Action.FollowDefault(s, b, 1, 2, 3)", "FOLLOW_DEFAULT 3 1 2", 0, BotRoutine::FOLLOW_DEFAULT, 0},
        {"Action.ChangeArmsSub(b)", "CHANGE_ARMS 1", 1, BotRoutine::CHANGE_ARMS, 1},
        {"Action.AttackOptimum(s, b)", "ATTACK_OPTIMUM 15", 0, BotRoutine::ATTACK_OPTIMUM, 0},
        {"Action.RepairFriendDefault(s, b)", "REPAIR_FRIEND_DEFAULT 2 -1", 0, BotRoutine::REPAIR_FRIEND_DEFAULT, 0},
        {"Action.GotoEnemyBaseDefault(s, b)", "GOTO_KIND 14 -1", 0, BotRoutine::GOTO_KIND, 0},
        {"Var.SetDestinationToCatapult(b, 4)", "SET_DESTINATION 24 4", 0, BotRoutine::SET_DESTINATION, 0},
        {"Var.SetAttackTargetToEnemyCore(b)", "SELECT_ATTACK_TARGET 14", 0, BotRoutine::SELECT_ATTACK_TARGET, 0},
        {"Var.ShouldUseCatapultToGotoCp(b)", "SHOULD_USE_CATAPULT 13 -1", 1, BotRoutine::SHOULD_USE_CATAPULT, 1},
        {"Var.IsSightingAttackTarget(b, 5)", "IS_SIGHTING_ATTACK_TARGET 1", 1, BotRoutine::IS_SIGHTING_ATTACK_TARGET, 1},
    };
    for (const C& c : kCases) {
        SCOPED_TRACE(c.call);
        beh.calls.clear();
        beh.answers = {{c.r, c.answer}};
        ASSERT_TRUE(load(std::string(kOk) + "function exec(s, b) r = " + c.call + " return 1 end function get() return r or -99 end"));
        EXPECT_EQ(script->exec(ctx), 1);
        ASSERT_FALSE(beh.actions().empty());
        EXPECT_EQ(beh.actions().back(), c.expect);
        void* args[2] = {script.get(), &ctx};
        if (c.want != 0) {
            EXPECT_EQ(bot_script_call("get", holder, args, 2, true), c.want);
        }
        script.reset();
        bot_script_state_close(holder);
        holder = nullptr;
    }
}

TEST_F(ScriptFixture, GateAndDetectorResultsDependOnTheirVariables) {
    ASSERT_TRUE(load(std::string(kOk) + "function exec(s, b) return Action.GotoGateDefault(s, b) end "
                                         "function wait(s, b) return Action.WaitAtGateDefault(s, b) end"));
    beh.answers[BotRoutine::GOTO_KIND] = 1;
    EXPECT_EQ(script->exec(ctx), 2);   // variable 42 is 0
    view.var[42].value = 1;
    EXPECT_EQ(script->exec(ctx), 1);
    void* args[2] = {script.get(), &ctx};
    EXPECT_EQ(bot_script_call("wait", holder, args, 2, true), 1);
    view.var[41].value = 1;
    beh.calls.clear();
    EXPECT_EQ(bot_script_call("wait", holder, args, 2, true), 0);
    EXPECT_EQ(beh.actions().back(), "WATCH_OBJECT 60 120 28");
}

TEST_F(ScriptFixture, VarFunctionsReadAndWriteTheBoard) {
    ASSERT_TRUE(load(std::string(kOk) + R"(
        function exec(s, b)
            Var.SetLifeRandom(b, 5, 5)
            if Var.GetLife(b) ~= 5 then return 10 end
            Var.SetLife(b, 'x')
            if Var.GetLife(b) ~= 0 then return 11 end
            if Var.GetDestinationDistance2(b) ~= 3.4028234663852886e38 then return 12 end
            if Var.CheckArmsEmpty(b, 4) ~= 0 then return 13 end
            for i = 1, 200 do
                Var.SetTimerRandom(b, 9, 3)
                local t = Var.GetTimer(b)
                if t < 3 or t > 9 then return 14 end
            end
            Var.SetFlag(b, 2^32 + 8)
            if Var.GetFlagDestination(b) ~= 1 or Var.GetFlag(b) ~= 2^32 + 8 then return 15 end
            Var.SetArrivalTimer(b, 30)
            Var.DecTimer(b)
            Var.SetSpecialGlideUse(b, 0)
            Var.SetSpecialGlideUse(b, 1)
            return 1
        end)"));
    ctx.frame_inc = 2;
    const uint32_t seed = game_rand_state();
    ctx.timer = 0;
    EXPECT_EQ(script->exec(ctx), 1);
    EXPECT_NE(game_rand_state(), seed);   // the timer draws
    EXPECT_EQ(ctx.flags_hi, 1u);
    EXPECT_TRUE(ctx.flags & BCTX_ARRIVAL);
    EXPECT_EQ(ctx.arrival_timer, 30);
    EXPECT_TRUE(ctx.flags & (1u << 26));    // refused once stays
    EXPECT_FALSE(ctx.flags & (1u << 27));
}

TEST_F(ScriptFixture, SetLifeRandomWithEqualBoundsDrawsNothing) {
    ASSERT_TRUE(load(std::string(kOk) + "function exec(s, b) Var.SetLifeRandom(b, 5, 5) return Var.GetLife(b) end"));
    const uint32_t seed = game_rand_state();
    EXPECT_EQ(script->exec(ctx), 5);
    EXPECT_EQ(game_rand_state(), seed);
}

TEST_F(ScriptFixture, InputsAndRideThroughTheCommandBlocks) {
    ASSERT_TRUE(load(std::string(kOk) + R"(
        function exec(s, b)
            Action.Input(s, b, 0.25, -0.5)
            local x = Action.GetInput(s)
            local x2, y2 = Action.GetInput(s)
            if x ~= 0.25 or y2 ~= -0.5 then return 10 end
            Action.Ride(s)
            return 1
        end
        function dive(s, b) Action.AttackVerticalDive(s) return 1 end)"));
    EXPECT_EQ(script->exec(ctx), 1);
    EXPECT_EQ(cmd[0].buttons, 0x20000u);
    cmd[0].buttons = 0;
    cmd[2].buttons = 0x20000u;   // held last frame: not pressed again
    void* args[2] = {script.get(), &ctx};
    EXPECT_EQ(bot_script_call("dive", holder, args, 2, true), 1);
    EXPECT_EQ(cmd[0].buttons, 0u);
    cmd[2].buttons = 0;
    EXPECT_EQ(bot_script_call("dive", holder, args, 2, true), 1);
    EXPECT_EQ(cmd[0].buttons, 0x20000u);
}

TEST_F(ScriptFixture, ApproachSteersTowardTheDestinationDirection) {
    ASSERT_TRUE(load(std::string(kOk) + "function exec(s, b) Action.ApproachToDestination(s, b) return 1 end"));
    ctx.flags |= BCTX_DEST;
    ctx.dest_dir[0] = -0.6f, ctx.dest_dir[1] = -0.8f;
    EXPECT_EQ(script->exec(ctx), 1);
    EXPECT_NEAR(cmd[0].value[1], 5.0f * std::sqrt(2.0f) * 0.6f, 1e-5f);
    EXPECT_NEAR(cmd[0].value[0], -5.0f * std::sqrt(1.99999988f - 2.0f * 0.36f), 1e-5f);
    EXPECT_EQ(beh.actions().back(), "UPDATE_DESTINATION_DIRECTION");
}

TEST_F(ScriptFixture, StateFunctionsReadNamedVariables) {
    ASSERT_TRUE(load(std::string(kOk) + "function exec(s, b) return State.GetDanger(b) * 100 + State.GetFindEnemy(b) end"));
    view.var[16].value = 3;
    view.var[9].value = 7;
    EXPECT_EQ(script->exec(ctx), 307);
}

// --- pre-checks ---

TEST_F(ScriptFixture, PreChecksEndTheFrameBeforeTheScript) {
    ASSERT_TRUE(load(std::string(kOk) + "calls = 0 function exec() calls = calls + 1 return 1 end"));
    // On a marker: Ride's button, the script not run.
    beh.answers[BotRoutine::Q_MARKER_INDEX] = 3;
    EXPECT_EQ(script->exec(ctx), 0);
    EXPECT_EQ(cmd[0].buttons, 0x20000u);
    beh.answers.erase(BotRoutine::Q_MARKER_INDEX);
    // Inside a repair pod without permission.
    cmd[0].buttons = 0;
    self.state = 10;
    EXPECT_EQ(script->exec(ctx), 0);
    ctx.flags |= 1u << 12;
    EXPECT_EQ(script->exec(ctx), 1);
    self.state = 5;
    // No ground below a controllable robot: relocation.
    ctx.flags_hi = 1;
    beh.calls.clear();
    EXPECT_EQ(script->exec(ctx), 0);
    EXPECT_EQ(beh.actions().back(), "REQUEST_RELOCATION");
    ctx.flags_hi = 0;
    // The assist decision made as "do not act": the script runs.
    self.status |= 1u << 7;
    ctx.flags |= 2u << 17;
    EXPECT_EQ(script->exec(ctx), 1);
    // Decided to act: boost and jump, no script.
    ctx.flags = (ctx.flags & ~BCTX_CHOICE) | (1u << 17);
    cmd[0].buttons = 0;
    EXPECT_EQ(script->exec(ctx), 0);
    EXPECT_EQ(cmd[0].buttons, 0xA000u);
}

// The landing cushion with the self state the movement controller gives: jump is pressed
// only when the robot falls faster than its own jump speed within 15 m of the ground, never
// while it stands or sinks slowly (a robot that pressed it every other frame never landed),
// nor when it lands before the press can act (two frames on: the press became a new jump on
// the ground and the bot hopped on the spot).
TEST_F(ScriptFixture, TheLandingCushionPressesJumpOnlyWhenFallingFastNearTheGround) {
    ASSERT_TRUE(load(std::string(kOk) + "function exec() return 1 end"));
    beh.answers[BotRoutine::Q_TIME_SCALE] = 1;
    const struct {
        const char* what;
        bool on_ground;
        float height, vert_speed;
        bool pressed;
    } rows[] = {
        {"standing", true, 0, 0, false},
        {"rising", false, 3, 0.2f, false},
        {"a plain jump's fall", false, 3, -0.1f, false},
        {"falling fast near the ground", false, 10, -0.5f, true},
        {"falling fast high up", false, 40, -0.5f, false},
        {"landing within the press's two frames", false, 0.9f, -0.5f, false},
        {"landing just after them", false, 1.1f, -0.5f, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RobCtrlAssembly a;
        RobCtrl c;
        c.assembly = &a;
        c.params.jump_speed = 0.2f;
        c.on_ground = r.on_ground ? 1 : 0;
        c.pos = Vec3{0, r.height, 0};
        c.vert_speed = r.vert_speed;
        self = BotSelfState{};
        self.status = BSELF_CONTROLLABLE;
        self.state = 5;
        bot_self_robot_values(&c, self);
        cmd[0].buttons = cmd[2].buttons = 0;
        EXPECT_EQ(script->exec(ctx), 1);
        EXPECT_EQ((cmd[0].buttons & 0x8000u) != 0, r.pressed);
    }
}

// The demo goto and escape scripts look for their arrival before they move: a bot whose
// goto ends at the point it has reached is started on it again every pass, and a push and
// an obstacle check there made it hop on the spot. On a way over a lift the goto's lift step
// holds the bot while it waits for the lift or rides it: walking on, it went into the shaft.
TEST_F(ScriptFixture, TheDemoGotoScriptsStandOnceArrived) {
    const BotData demo = bot_data_demo();
    ASSERT_GT(demo.scripts.size(), 2u);
    struct Case {
        size_t script;
        bool arrived, lift;
        int result;
        bool moved;
    } const cases[] = {{0, true, false, 1, false}, {0, false, false, 0, true}, {2, true, false, 1, false},
                       {2, false, false, 0, true}, {0, false, true, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "script " << k.script << (k.arrived ? " arrived" : " on the way")
                                        << (k.lift ? " at a lift" : ""));
        script.reset();
        if (holder) bot_script_state_close(holder);
        ASSERT_TRUE(load(demo.scripts[k.script]));
        beh.calls.clear();
        beh.answers[BotRoutine::CHECK_ARRIVE_AT_DESTINATION] = k.arrived ? 1 : 0;
        beh.answers[BotRoutine::LIFT_STEP] = k.lift ? 1 : 0;
        script->init(ctx);
        ctx.flags |= BCTX_DEST;
        cmd[0] = BotCommand{};
        EXPECT_EQ(script->exec(ctx), k.result);
        const auto a = beh.actions();
        EXPECT_EQ(std::find(a.begin(), a.end(), "MOVE_TO_DESTINATION") != a.end(), k.moved);
        if (!k.moved) {
            EXPECT_EQ(cmd[0].value[0], 0.0f);
            EXPECT_EQ(cmd[0].value[1], 0.0f);
            EXPECT_EQ(cmd[0].buttons, 0u);
        }
        script->dest(ctx);
        ctx.flags = 0;
    }
}

// The demo danger fight against a boss: an appearance's object first, then the enemies' robot
// within its blade's reach, then a zako within 25 m. The zako around the robot kept the bots
// from ever turning on it while it felled them.
namespace {
float g_target_at[BOT_TARGET_KINDS];   // distance of the kind's nearest target, < 0 none
void choose_target(const BotCall& c) {
    const int kind = int(c.a[0]);
    if (kind < 0 || kind >= BOT_TARGET_KINDS || g_target_at[kind] < 0.0f) return;   // none: the flag stays
    c.board->flags |= BCTX_TARGET;
    c.board->target_dist = g_target_at[kind];
}
}  // namespace
TEST_F(ScriptFixture, TheDemoDangerFightTurnsOnTheEnemyRobotInItsBladesReach) {
    const BotData demo = bot_data_demo();
    ASSERT_GT(demo.scripts.size(), 5u);
    ASSERT_TRUE(load(demo.scripts[5]));
    beh.answers[BotRoutine::Q_IS_COOP] = 1;
    beh.effects[BotRoutine::SELECT_ATTACK_TARGET] = choose_target;
    const struct {
        const char* what;
        float boss, object, robot, zako;   // the boss's core ratio; distances, < 0 none
        const char* fought;                // the attack routine run
    } rows[] = {
        {"the robot close by, a zako nearer than 25 m", 0.5f, -1, 8, 10, "ATTACK_OPTIMUM 15"},
        {"the robot out of its blade's reach", 0.5f, -1, 20, 10, "ATTACK_DANGER_ITEM_DEFAULT"},
        {"no robot in sight", 0.5f, -1, -1, 10, "ATTACK_DANGER_ITEM_DEFAULT"},
        {"an appearance's object before the robot", 0.5f, 30, 5, 10, "SHOT 10 5 1 0"},
        {"no boss: the plain danger attack", 0.0f, -1, 5, 10, "ATTACK_DANGER_ITEM_DEFAULT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::fill(std::begin(g_target_at), std::end(g_target_at), -1.0f);
        g_target_at[BTK_DANGER_ENEMY_OBJECT] = row.object;
        g_target_at[BTK_ENEMY] = row.robot;
        g_target_at[BTK_DANGER_ZAKO] = row.zako;
        beh.answers[BotRoutine::Q_BOSS_CORE_RATIO] = row.boss;
        beh.calls.clear();
        ctx.flags = 0;
        script->init(ctx);
        script->exec(ctx);
        const auto a = beh.actions();
        EXPECT_NE(std::find(a.begin(), a.end(), row.fought), a.end()) << testing::PrintToString(a);
        for (const char* other : {"ATTACK_OPTIMUM 15", "ATTACK_DANGER_ITEM_DEFAULT", "SHOT 10 5 1 0"})
            if (std::string(other) != row.fought) {
                EXPECT_EQ(std::find(a.begin(), a.end(), other), a.end()) << other;
            }
        script->dest(ctx);
    }
}

// The demo pod script: a worn bot walks to its pod; inside, it stays while the pod mends it
// and leaves by the action button once its life is whole, or after five seconds at most.
TEST_F(ScriptFixture, ThePodScriptStaysUntilTheRobotIsWhole) {
    const BotData demo = bot_data_demo();
    ASSERT_GT(demo.scripts.size(), 6u);
    ASSERT_TRUE(load(demo.scripts[6]));
    beh.answers[BotRoutine::Q_TIME_SCALE] = 1;
    beh.effects[BotRoutine::SET_DESTINATION] = [](const BotCall& c) { c.board->flags |= BCTX_DEST; };
    ctx.frame_inc = 1;
    self.vital = 0.5f;
    self.state = 5;
    beh.answers[BotRoutine::USE_REPAIRPOD] = 0;
    script->init(ctx);
    script->exec(ctx);
    const auto a = beh.actions();
    EXPECT_NE(std::find(a.begin(), a.end(), "SET_DESTINATION 7 -1"), a.end());
    // In the pod: mended a little each frame, no press until whole.
    self.state = 10;
    beh.answers[BotRoutine::USE_REPAIRPOD] = 1;
    const auto frame = [&] {
        cmd[0].buttons = cmd[2].buttons = 0;
        EXPECT_EQ(script->exec(ctx), 0);
        return (cmd[0].buttons & 0x20000u) != 0;
    };
    int whole_at = -1;
    for (int f = 0; f < 250 && whole_at < 0; ++f) {
        self.vital = std::min(1.0f, 0.5f + 0.0025f * float(f));
        const bool pressed = frame();
        ASSERT_EQ(pressed, self.vital >= 0.999f) << "frame " << f << " life " << self.vital;
        if (pressed) whole_at = f;
    }
    EXPECT_EQ(whole_at, 200);
    self.state = 5;
    beh.answers[BotRoutine::USE_REPAIRPOD] = 2;
    EXPECT_EQ(script->exec(ctx), 1);
    script->dest(ctx);
    // A pod that mends nothing lets the robot go after five seconds.
    script->init(ctx);
    self.vital = 0.5f;
    self.state = 10;
    beh.answers[BotRoutine::USE_REPAIRPOD] = 1;
    int presses_at = -1;
    for (int f = 0; f < 400 && presses_at < 0; ++f)
        if (frame()) presses_at = f;
    EXPECT_GE(presses_at, 290);
    EXPECT_LE(presses_at, 300);
    script->dest(ctx);
}

}  // namespace
