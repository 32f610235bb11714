// Action scripts: one Lua 5.1 state per script of the bot data file, holding the script's
// globals "init", "exec" and "dest" and the function tables "Var", "Action" and "State".
// Every call into a script is protected: an error, a missing function, a call past the
// instruction budget or past the state's memory limit is logged with the script's name and
// a traceback, and counts as a failed call; the process goes on. A script that fails three
// calls in a row, or one call that a watchdog stops for running past its time, is disabled
// until the next battle; its action then falls back to the bots' default prowl. The states
// see only the base library (without dofile, loadfile, load, loadstring, require, module,
// coroutine, newproxy, collectgarbage; xpcall runs its handler after unwinding) and math:
// no Lua code of a script can run where the count hook does not reach.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bot/bot_runner.h"

struct lua_State;
struct BotScriptRegistry;

struct BotScriptState {
    lua_State* L = nullptr;
    BotScriptRegistry* registry = nullptr;
    std::string name;           // for log lines
    size_t mem_used = 0;
    size_t mem_limit = 0;
    uint64_t budget_left = 0;   // instruction ticks of the running call
    bool over_budget = false;
    // Set by the watchdog when the running call is past its time (or a quit signal came):
    // the count hook then fails the call at the next instruction.
    std::atomic<bool> stop_requested{false};
    bool stopped = false;       // the last call was stopped by the watchdog
    // Made once with the state, kept in its registry (references, 0 none): the call's body
    // and message handler, and the names of the functions called so far. A call then makes
    // no Lua value of its own (each closure and name was a new object and the collector's).
    int call_body_ref = 0, traceback_ref = 0;
    static constexpr int kKeptNames = 4;
    struct KeptName {
        std::string name;
        int ref = 0;
    } kept_names[kKeptNames];
    int kept_name_count = 0;
};

struct BotScriptLimits {
    size_t mem_limit = 8u << 20;              // bytes per state
    uint64_t instruction_budget = 2000000;    // Lua instructions per call
    bool hook = true;                         // the count hook (off only to measure its cost)
    // CPU-time limit of one call on its thread (0: no watchdog); time spent waiting for a core
    // does not count. Far above what a call in a 60 Hz frame takes; it catches time the
    // instruction budget does not see (slow script functions).
    uint32_t time_limit_ms = 1000;
};
void bot_script_set_limits(const BotScriptLimits& limits);
const BotScriptLimits& bot_script_limits();

void bot_script_registry_create();
void bot_script_registry_close();
bool bot_script_registry_exists();
int bot_script_registry_count();

// A new sandboxed state, listed in the registry (created on demand); null when Lua cannot
// make one.
BotScriptState* bot_script_state_create(const char* name);
// Runs a chunk's main part. Errors are logged; the state stays usable without the globals
// it failed to define. False on a load or run error. A null source does nothing (true).
bool bot_script_run_chunk(const char* source, BotScriptState* holder);
bool bot_script_run_chunk(const char* source, size_t length, BotScriptState* holder);

enum BotCallStatus { BOT_CALL_OK, BOT_CALL_ERROR, BOT_CALL_MISSING, BOT_CALL_NO_STATE, BOT_CALL_STOPPED };
// Calls the global `name` with the pointers as light userdata. With `want_result` the
// first result as a number: numbers as they are, numeric strings converted, anything else
// 0 (`*non_number` set). Errors give 0 and the status.
double bot_script_call(const char* name, BotScriptState* holder, void* const* args, int nargs, bool want_result,
                       BotCallStatus* status = nullptr, bool* non_number = nullptr);
void bot_script_state_close(BotScriptState* holder);
// The first two arguments of the running call (the script and its board); null outside.
void* bot_script_call_self();
void* bot_script_call_board();
// The library's last resort, reached only by an error outside every protected call.
int bot_script_panic(lua_State* L);

// Registers "Var", "Action" and "State" in a state (bot_script_var.cpp, bot_script_action.cpp).
void bot_script_register_var(lua_State* L);
void bot_script_register_action(lua_State* L);
int bot_script_var_count();
int bot_script_action_count();
int bot_script_state_count();

class BotActionWork {
public:
    virtual ~BotActionWork() = default;
    virtual void tick(uint32_t) {}
};

class BotAccedeRequestWork : public BotActionWork {
public:
    void tick(uint32_t frames) override {
        if (wait_active && wait_ticks > 0) wait_ticks -= int32_t(frames);
    }
    uint8_t request_seen = 0;
    int32_t request_kind = 0;
    uint8_t wait_active = 0;
    int32_t wait_ticks = 0;
    int32_t deploy_step = 0;   // 0 not begun, 1 firing, 2 done
    int32_t deploy_mark = 0;
};

// A script as an action of the runner.
class BotActionScript : public BotAction {
public:
    explicit BotActionScript(BotScriptState* holder) : holder_(holder) {}
    void init(BotActionContext& ctx) override;
    int exec(BotActionContext& ctx) override;   // the pre-checks, then the script's exec (or the fallback)
    void dest(BotActionContext& ctx) override;

    BotScriptState* holder() const { return holder_; }
    BotAccedeRequestWork accede;
    bool disabled() const { return disabled_; }
    int fail_streak() const { return fail_streak_; }
    void rearm() { disabled_ = false, fail_streak_ = 0; }
    // Calls the script's exec without the pre-checks (benchmark, tests).
    int exec_script(BotActionContext& ctx);

private:
    bool call(const char* fn, BotActionContext& ctx, bool want, double* out);
    BotScriptState* holder_;
    int fail_streak_ = 0;
    bool disabled_ = false;
    bool non_number_logged_ = false;
};
constexpr int BOT_SCRIPT_FAILS_TO_DISABLE = 3;
// Frames a disabled script's action prowls before the planner chooses again.
constexpr int32_t BOT_SCRIPT_FALLBACK_LIFE = 600;
