// The script-state registry, the sandboxed Lua states and the protected calls into them.
// Lua reports errors by longjmp: the C functions here that Lua may unwind keep no C++
// objects with destructors on their frames.
#include "bot/script/bot_script.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <time.h>

#include <lua.hpp>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "bot/bot_core.h"
#include "bot/bot_work.h"
#include "bot/script/bot_behaviour.h"
#include "platform/signals.h"
#include "platform/sync.h"

struct BotScriptRegistry {
    int32_t word = 0;
    std::vector<BotScriptState*> states;   // in order of creation
};

namespace {

BotScriptLimits g_limits;
BotScriptRegistry* g_registry = nullptr;
BotScriptState* g_running = nullptr;   // the state whose call runs (read by the count hook)
// The script and board of the running call: the script functions take only these.
void* g_call_self = nullptr;
void* g_call_board = nullptr;
constexpr int kHookStep = 1000;        // instructions between two hook calls

void* limited_alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* h = static_cast<BotScriptState*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        h->mem_used -= osize;
        return nullptr;
    }
    if (nsize > osize && h->mem_limit && h->mem_used - osize + nsize > h->mem_limit) return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (!p) return nullptr;
    h->mem_used = h->mem_used - osize + nsize;
    return p;
}

// The watchdog: a thread that stops the running call once it has spent its time or a quit
// signal has come. The time is the calling thread's CPU time, not the wall clock: on a loaded
// machine a call may wait long for a core, and a seeded battle must not lose a bot's call to
// that wait (the same seed then gave another battle). It cannot unwind Lua itself; it raises the state's stop flag and
// sets the count hook to fire at the next instruction (lua_sethook may be called from
// outside the running thread), and the hook fails the call.
struct Watchdog {
    std::mutex m;
    std::condition_variable cv;
    PlatThread* thread = nullptr;
    bool quit = false;
    std::vector<BotScriptState*> calls;   // the running calls, outermost first
    clockid_t cpu_clock = CLOCK_MONOTONIC;  // the calling thread's CPU clock
    int64_t deadline_ns = INT64_MAX;
    bool fired = false;
};
// Never destroyed: the thread may still wait on it while the process exits.
Watchdog& g_dog = *new Watchdog;

void count_hook(lua_State* L, lua_Debug*);

int64_t clock_ns(clockid_t c) {
    timespec ts{};
    if (clock_gettime(c, &ts) != 0) return 0;
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void watchdog_fire() {
    for (BotScriptState* h : g_dog.calls) {
        h->stop_requested.store(true);
        lua_sethook(h->L, count_hook, LUA_MASKCOUNT, 1);
    }
    g_dog.fired = true;
}

void watchdog_run() {
    std::unique_lock<std::mutex> lock(g_dog.m);
    while (!g_dog.quit) {
        g_dog.cv.wait_for(lock, std::chrono::milliseconds(20));
        if (g_dog.calls.empty() || g_dog.fired) continue;
        if (clock_ns(g_dog.cpu_clock) >= g_dog.deadline_ns || plat_quit_signalled()) watchdog_fire();
    }
}

void watchdog_start() {
    std::lock_guard<std::mutex> lock(g_dog.m);
    if (g_dog.thread) return;
    g_dog.quit = false;
    g_dog.thread = plat_thread_start(watchdog_run, -1, "bot_script_dog");
}

void watchdog_stop() {
    PlatThread* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_dog.m);
        g_dog.quit = true;
        t = g_dog.thread;
        g_dog.thread = nullptr;
    }
    g_dog.cv.notify_all();
    if (t) plat_thread_join(t);
}

// A call begins (the outermost one arms the deadline) and ends.
void watchdog_enter(BotScriptState* h) {
    std::lock_guard<std::mutex> lock(g_dog.m);
    h->stop_requested.store(false);
    h->stopped = false;
    if (g_dog.calls.empty()) {
        g_dog.fired = false;
        // A thread without a CPU clock falls back to the monotonic clock.
        if (pthread_getcpuclockid(pthread_self(), &g_dog.cpu_clock) != 0) g_dog.cpu_clock = CLOCK_MONOTONIC;
        g_dog.deadline_ns = g_limits.time_limit_ms ? clock_ns(g_dog.cpu_clock) + int64_t(g_limits.time_limit_ms) * 1000000
                                                   : INT64_MAX;
    }
    g_dog.calls.push_back(h);
    if (g_dog.fired) watchdog_fire();   // an outer call was already stopped
}

void watchdog_leave(BotScriptState* h) {
    std::lock_guard<std::mutex> lock(g_dog.m);
    if (!g_dog.calls.empty()) g_dog.calls.pop_back();
    h->stopped = h->stop_requested.exchange(false);
}

void count_hook(lua_State* L, lua_Debug*) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    if (auto* s = static_cast<BotScriptState*>(ud); s && s->stop_requested.load()) {
        // From now on every instruction fails, as for a spent budget.
        lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
        luaL_error(L, "stopped: ran past its time");
    }
    BotScriptState* h = g_running;
    if (!h) return;
    if (!g_limits.hook) return;
    if (h->budget_left > uint64_t(kHookStep)) {
        h->budget_left -= kHookStep;
        return;
    }
    h->budget_left = 0;
    h->over_budget = true;
    // From now on every instruction fails, so a pcall inside the script cannot hold the call.
    lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
    if (L != h->L) lua_sethook(h->L, count_hook, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget exceeded");
}

void arm_budget(BotScriptState* h) {
    h->budget_left = g_limits.instruction_budget;
    h->over_budget = false;
    if (g_limits.hook) lua_sethook(h->L, count_hook, LUA_MASKCOUNT, kHookStep);
    else lua_sethook(h->L, nullptr, 0, 0);
}

// True when the running call must end now (budget spent or stopped): nothing of the
// script's may run any more.
bool call_ending(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    const auto* s = static_cast<const BotScriptState*>(ud);
    return s && (s->over_budget || s->stop_requested.load());
}

// The message handler of every call: the error text and where it happened.
int traceback(lua_State* L) {
    char buf[1536];
    const char* msg = lua_tostring(L, 1);
    int n = std::snprintf(buf, sizeof buf, "%s", msg ? msg : "(error object is not a string)");
    lua_Debug ar;
    for (int level = 1, shown = 0; n < int(sizeof buf) - 1 && lua_getstack(L, level, &ar); ++level) {
        if (++shown > 10) {
            n += std::snprintf(buf + n, sizeof buf - n, "\n\t...");
            break;
        }
        lua_getinfo(L, "Sln", &ar);
        n += std::snprintf(buf + n, sizeof buf - n, "\n\t%s:%d: in %s", ar.short_src, ar.currentline,
                           ar.name ? ar.name : (*ar.what == 'm' ? "main chunk" : "function"));
    }
    if (n >= int(sizeof buf)) n = int(sizeof buf) - 1;
    lua_pushlstring(L, buf, size_t(n));
    return 1;
}

int script_print(lua_State* L) {
    char buf[512];
    int n = 0;
    const int top = lua_gettop(L);
    for (int i = 1; i <= top && n < int(sizeof buf) - 1; ++i) {
        const char* s = lua_tostring(L, i);
        n += std::snprintf(buf + n, sizeof buf - n, "%s%s", i > 1 ? " " : "", s ? s : luaL_typename(L, i));
    }
    log_print(LOG_SEV_DETAIL, "bot script: %s\n", buf);
    return 0;
}

// xpcall(f, handler, ...): f runs protected without a message handler, and the handler is
// called with the error after the stack has unwound, as ordinary code under the count
// hook. (Lua runs a message handler with the hooks off when the error comes from a hook,
// so a script's own handler could run for ever.) When the call is ending (budget spent,
// stopped) the error goes on at once.
int script_xpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushvalue(L, 1);   // f at 3
    const int st = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (st == 0) {
        lua_pushboolean(L, 1);
        lua_replace(L, 1);
        lua_remove(L, 2);  // true, results...
        return lua_gettop(L);
    }
    if (call_ending(L) || st == LUA_ERRMEM) return lua_error(L);
    // f, handler, error: the handler is called with the error
    lua_pushvalue(L, 2);
    lua_insert(L, 3);      // f, handler, handler, err
    const int hs = lua_pcall(L, 1, 1, 0);
    if (hs != 0 && (call_ending(L) || hs == LUA_ERRMEM)) return lua_error(L);
    lua_pushboolean(L, 0);
    lua_insert(L, -2);     // false, handler's result (or its error)
    return 2;
}

int open_sandbox(lua_State* L) {
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, luaopen_math);
    lua_pushstring(L, LUA_MATHLIBNAME);
    lua_call(L, 1, 0);
    // newproxy is the only way a script makes a userdata with a __gc, and finalisers run
    // with the hooks off; without it no script code runs outside the count hook's reach.
    static const char* const kRemoved[] = {"dofile",  "loadfile", "load",    "loadstring", "require",        "module",
                                           "coroutine", "getfenv", "setfenv", "newproxy", "collectgarbage", "gcinfo"};
    for (const char* name : kRemoved) {
        lua_pushnil(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    lua_pushcfunction(L, script_print);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");
    lua_pushcfunction(L, script_xpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    bot_script_register_var(L);
    bot_script_register_action(L);
    lua_settop(L, 0);
    return 0;
}

struct ChunkPack {
    const char* source;
    size_t length;
    const char* name;
    int status;
    char err[1600];
};

int chunk_body(lua_State* L) {
    auto* p = static_cast<ChunkPack*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_pushcfunction(L, traceback);
    p->status = luaL_loadbuffer(L, p->source, p->length, p->name);
    if (p->status == 0) p->status = lua_pcall(L, 0, LUA_MULTRET, 1);
    if (p->status != 0) {
        const char* m = lua_tostring(L, -1);
        std::snprintf(p->err, sizeof p->err, "%s", m ? m : "(no message)");
    }
    lua_settop(L, 0);
    return 0;
}

struct CallPack {
    BotScriptState* holder;
    const char* name;
    void* const* args;
    int nargs;
    bool want;
    bool missing;
    bool non_number;
    double result;
    int status;
    char err[1600];
};

// The function's name as a Lua string: the state's kept one, else made (and kept while
// there is room). Runs protected: making and keeping the string may fail for memory.
void push_name(lua_State* L, BotScriptState* h, const char* name) {
    for (int i = 0; i < h->kept_name_count; ++i)
        if (h->kept_names[i].name == name) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, h->kept_names[i].ref);
            return;
        }
    lua_pushstring(L, name);
    if (h->kept_name_count < BotScriptState::kKeptNames) {
        lua_pushvalue(L, -1);
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        if (ref > 0) {
            BotScriptState::KeptName& k = h->kept_names[h->kept_name_count++];
            k.name = name;
            k.ref = ref;
        }
    }
}

int call_body(lua_State* L) {
    auto* p = static_cast<CallPack*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (p->holder->traceback_ref > 0) lua_rawgeti(L, LUA_REGISTRYINDEX, p->holder->traceback_ref);
    else lua_pushcfunction(L, traceback);
    push_name(L, p->holder, p->name);
    lua_rawget(L, LUA_GLOBALSINDEX);   // no metamethod of the script's runs outside the call
    if (!lua_isfunction(L, 2)) {
        p->missing = true;
        lua_settop(L, 0);
        return 0;
    }
    for (int i = 0; i < p->nargs; ++i) lua_pushlightuserdata(L, p->args[i]);
    p->status = lua_pcall(L, p->nargs, p->want ? 1 : 0, 1);
    if (p->status != 0) {
        const char* m = lua_tostring(L, -1);
        std::snprintf(p->err, sizeof p->err, "%s", m ? m : "(no message)");
    } else if (p->want) {
        if (lua_isnumber(L, -1)) p->result = lua_tonumber(L, -1);   // numbers and numeric strings
        else p->non_number = true;
    }
    lua_settop(L, 0);
    return 0;
}

// The state's kept closures (run protected once the libraries are open).
int keep_closures(lua_State* L) {
    auto* h = static_cast<BotScriptState*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_pushcfunction(L, call_body);
    const int body = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, traceback);
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    if (body > 0 && handler > 0) h->call_body_ref = body, h->traceback_ref = handler;
    return 0;
}

// Runs `body` protected against everything, with the budget armed. A function call's body
// runs as the state's kept closure (lua_cpcall makes a new closure for its body each time):
// the protected call of a value made before allocates nothing outside the protection.
int protected_run(BotScriptState* h, lua_CFunction body, void* pack, char* err, size_t err_size) {
    BotScriptState* outer = g_running;
    g_running = h;
    watchdog_enter(h);
    arm_budget(h);
    int st = 0;
    if (body == call_body && h->call_body_ref > 0) {
        lua_rawgeti(h->L, LUA_REGISTRYINDEX, h->call_body_ref);
        lua_pushlightuserdata(h->L, pack);
        st = lua_pcall(h->L, 1, 0, 0);
    } else {
        st = lua_cpcall(h->L, body, pack);
    }
    watchdog_leave(h);
    if (st != 0) {
        const char* m = lua_tostring(h->L, -1);
        std::snprintf(err, err_size, "%s", m ? m : "(no message)");
    }
    lua_settop(h->L, 0);
    if (h->over_budget || h->stopped) {
        if (g_limits.hook) lua_sethook(h->L, count_hook, LUA_MASKCOUNT, kHookStep);
        else lua_sethook(h->L, nullptr, 0, 0);
    }
    g_running = outer;
    return st;
}

const char* status_text(int st, const BotScriptState* h) {
    if (h->stopped) return "stopped by the watchdog";
    if (h->over_budget) return "runaway";
    switch (st) {
    case LUA_ERRSYNTAX: return "syntax error";
    case LUA_ERRMEM: return "out of memory";
    case LUA_ERRERR: return "error in the error handler";
    default: return "runtime error";
    }
}

int32_t to_result(double r) {
    if (!(r == r)) return 0;
    r = std::trunc(r);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(r);
}

}  // namespace

void* bot_script_call_self() { return g_call_self; }
void* bot_script_call_board() { return g_call_board; }

void bot_script_set_limits(const BotScriptLimits& limits) { g_limits = limits; }
const BotScriptLimits& bot_script_limits() { return g_limits; }

void bot_script_registry_create() {
    if (!g_registry) g_registry = new BotScriptRegistry;
    watchdog_start();
}

void bot_script_registry_close() {
    watchdog_stop();
    if (!g_registry) return;
    for (BotScriptState* h : g_registry->states) {
        if (h->L) lua_close(h->L);
        delete h;
    }
    delete g_registry;
    g_registry = nullptr;
}

bool bot_script_registry_exists() { return g_registry != nullptr; }
int bot_script_registry_count() { return g_registry ? int(g_registry->states.size()) : 0; }

BotScriptState* bot_script_state_create(const char* name) {
    bot_script_registry_create();
    auto* h = new BotScriptState;
    h->name = name ? name : "script";
    h->mem_limit = g_limits.mem_limit;
    h->L = lua_newstate(limited_alloc, h);
    if (!h->L) {
        log_print(LOG_SEV_ERROR, "bot script %s: no Lua state could be made\n", h->name.c_str());
        delete h;
        return nullptr;
    }
    lua_atpanic(h->L, bot_script_panic);
    h->registry = g_registry;
    g_registry->states.push_back(h);
    char err[512];
    if (protected_run(h, open_sandbox, nullptr, err, sizeof err) != 0)
        log_print(LOG_SEV_ERROR, "bot script %s: the libraries could not be opened: %s\n", h->name.c_str(), err);
    else if (protected_run(h, keep_closures, h, err, sizeof err) != 0)
        log_print(LOG_SEV_ERROR, "bot script %s: its call closures could not be kept: %s\n", h->name.c_str(), err);
    return h;
}

bool bot_script_run_chunk(const char* source, BotScriptState* holder) {
    if (!source) return true;
    return bot_script_run_chunk(source, std::strlen(source), holder);
}

bool bot_script_run_chunk(const char* source, size_t length, BotScriptState* holder) {
    if (!source) return true;
    if (!holder || !holder->L) return false;
    if (length > 0 && source[0] == LUA_SIGNATURE[0]) {
        // Precompiled chunks are not checked by the loader and could break the state.
        log_print(LOG_SEV_ERROR, "bot script %s: a precompiled chunk is refused\n", holder->name.c_str());
        return false;
    }
    const std::string chunk_name = "=" + holder->name;
    ChunkPack pack{source, length, chunk_name.c_str(), 0, {}};
    char err[1600] = {};
    const int st = protected_run(holder, chunk_body, &pack, err, sizeof err);
    if (st != 0 || pack.status != 0) {
        log_print(LOG_SEV_ERROR, "bot script %s: main chunk failed (%s): %s\n", holder->name.c_str(),
                  status_text(st ? st : pack.status, holder), st ? err : pack.err);
        return false;
    }
    return true;
}

double bot_script_call(const char* name, BotScriptState* holder, void* const* args, int nargs, bool want_result,
                       BotCallStatus* status, bool* non_number) {
    if (status) *status = BOT_CALL_NO_STATE;
    if (non_number) *non_number = false;
    if (!name) return 0.0;
    if (!holder || !holder->L) return 0.0;
    CallPack pack{holder, name, args, nargs, want_result, false, false, 0.0, 0, {}};
    char err[1600] = {};
    void* const outer_self = g_call_self;
    void* const outer_board = g_call_board;
    g_call_self = nargs > 0 ? args[0] : nullptr;
    g_call_board = nargs > 1 ? args[1] : nullptr;
    const int st = protected_run(holder, call_body, &pack, err, sizeof err);
    g_call_self = outer_self;
    g_call_board = outer_board;
    if (pack.missing) {
        log_print(LOG_SEV_ERROR, "bot script %s: no function \"%s\"\n", holder->name.c_str(), name);
        if (status) *status = BOT_CALL_MISSING;
        return 0.0;
    }
    if (st != 0 || pack.status != 0) {
        log_print(LOG_SEV_ERROR, "bot script %s: \"%s\" failed (%s): %s\n", holder->name.c_str(), name,
                  status_text(st ? st : pack.status, holder), st ? err : pack.err);
        if (status) *status = holder->stopped ? BOT_CALL_STOPPED : BOT_CALL_ERROR;
        return 0.0;
    }
    if (status) *status = BOT_CALL_OK;
    if (non_number) *non_number = pack.non_number;
    return pack.result;
}

void bot_script_state_close(BotScriptState* holder) {
    if (!g_registry || !holder) return;
    auto& v = g_registry->states;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (*it != holder) continue;
        if (holder->L) lua_close(holder->L);
        delete holder;
        v.erase(it);
        return;
    }
}

int bot_script_panic(lua_State* L) {
    const char* m = lua_isnumber(L, -1) || lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
    log_print(LOG_SEV_ERROR, "bot script: unprotected Lua error: %s\n", m ? m : "(no message)");
    return 0;
}

// --- the script as an action ---

bool BotActionScript::call(const char* fn, BotActionContext& ctx, bool want, double* out) {
    if (disabled_) return false;
    void* args[2] = {this, &ctx};
    BotCallStatus st = BOT_CALL_NO_STATE;
    bool non_number = false;
    const double r = bot_script_call(fn, holder_, args, 2, want, &st, &non_number);
    if (st == BOT_CALL_STOPPED) {
        // A call that had to be stopped may do so every time: no second chance this battle.
        disabled_ = true;
        log_print(LOG_SEV_ERROR, "bot script %s: stopped by the watchdog; disabled for this battle, the bot prowls\n",
                  holder_ ? holder_->name.c_str() : "?");
        return false;
    }
    if (st != BOT_CALL_OK) {
        if (++fail_streak_ >= BOT_SCRIPT_FAILS_TO_DISABLE) {
            disabled_ = true;
            log_print(LOG_SEV_ERROR, "bot script %s: %d failed calls in a row; disabled for this battle\n",
                      holder_ ? holder_->name.c_str() : "?", fail_streak_);
        }
        return false;
    }
    fail_streak_ = 0;
    if (non_number && !non_number_logged_) {
        non_number_logged_ = true;
        log_print(LOG_SEV_NOTICE, "bot script %s: \"%s\" returned no number; taken as 0 (running)\n",
                  holder_ ? holder_->name.c_str() : "?", fn);
    }
    if (out) *out = r;
    return true;
}

void BotActionScript::init(BotActionContext& ctx) {
    if (disabled_) {
        // The fallback's action runs for a while, then the planner chooses again.
        ctx.life = BOT_SCRIPT_FALLBACK_LIFE;
        ctx.script_failed = 0;
        return;
    }
    ctx.script_failed = call("init", ctx, false, nullptr) ? 0 : 1;
}

void BotActionScript::dest(BotActionContext& ctx) { call("dest", ctx, false, nullptr); }

namespace {

// The default behaviour of a bot whose script is disabled: prowl the inspection points.
int fallback(BotActionContext& ctx, BotActionScript* self) {
    BotCall c;
    c.board = &ctx;
    c.self = self;
    const double r = bot_behaviour().call(BotRoutine::PROWL_DEFAULT, c);
    return r == 1.0 || r == 2.0 ? int(r) : 0;
}

}  // namespace

int BotActionScript::exec_script(BotActionContext& ctx) {
    if (disabled_) return fallback(ctx, this);
    if (ctx.script_failed) return 2;
    double r = 0.0;
    if (!call("exec", ctx, true, &r)) return 2;
    return to_result(r);
}

namespace {

double ask(BotRoutine r, BotActionContext& ctx, BotActionScript* self, std::initializer_list<double> a) {
    BotCall c;
    c.board = &ctx;
    c.self = self;
    for (double v : a) c.a[c.n++] = v;
    return bot_behaviour().call(r, c);
}

void press_unless_held(BotCommand* now, const BotCommand* prev, uint32_t bit) {
    if (now && !(prev && (prev->buttons & bit))) now->buttons |= bit;
}

}  // namespace

int BotActionScript::exec(BotActionContext& ctx) {
    BotSelfState* s = ctx.self;
    BotCommand* A = cmd[0];
    BotCommand* B = cmd[1];
    const BotCommand* A0 = cmd[2];
    const BotCommand* B0 = cmd[3];
    if (s) {
        // 1. the assist decision, made once per action
        if (s->status & (1u << 7)) {
            uint32_t decision = (ctx.flags >> 17) & 3u;
            if (decision == 0) {
                const float r = float(game_rand());
                const float chance = bot_skill_row(ctx.skill_row).exec_chance;
                decision = chance >= r * (1.0f / 32767.0f) ? 1u : 2u;
                ctx.flags = (ctx.flags & ~BCTX_CHOICE) | (decision << 17);
            }
            if (decision == 1) {
                if (A) A->buttons |= 0x2000u;
                press_unless_held(A, A0, 0x8000u);
                return 0;
            }
        }
        // 2. falling fast close to the ground
        const float scale = float(ask(BotRoutine::Q_TIME_SCALE, ctx, this, {}));
        if (scale > 0.0f && s->climb_value <= -(s->speed_value) / scale && s->height < 15.0f)
            press_unless_held(A, A0, 0x8000u);
        // 3. no ground below a controllable robot
        if ((ctx.flags_hi & 1u) && (s->status & BSELF_CONTROLLABLE)) {
            ask(BotRoutine::REQUEST_RELOCATION, ctx, this, {});
            return 0;
        }
        // 4. an enemy robot stuck or out of its boss battle
        if (s->enemy_link != -1 && ask(BotRoutine::Q_ENEMY_READY, ctx, this, {double(s->enemy_link)}) != 0.0) {
            const int kind = int(ask(BotRoutine::Q_BATTLE_KIND, ctx, this, {}));
            const double fps = ask(BotRoutine::Q_FRAME_RATE, ctx, this, {});
            bool kind_ok = true;
            if (kind == 5 || kind == 6)
                kind_ok = !(fps * 30.0 >= ask(BotRoutine::Q_TIME_LEFT, ctx, this, {})) && !(s->status & (1u << 23));
            if (kind_ok) {
                const int boss = int(ask(BotRoutine::Q_BOSS_STATE, ctx, this, {}));
                const bool stuck = double(ctx.stuck_ticks_xz) > std::trunc(fps * 15.0);
                if (stuck || (boss != 4 && boss != 5 &&
                              ask(BotRoutine::BOSS_BATTLE_TEST, ctx, this, {double(ctx.player)}) != 0.0)) {
                    ask(BotRoutine::REQUEST_RELOCATION, ctx, this, {});
                    return 0;
                }
            }
        }
        // 5. on a marker, or inside a repair pod it may not ride
        if (ask(BotRoutine::Q_MARKER_INDEX, ctx, this, {double(ctx.player)}) != -1.0 ||
            (!(ctx.flags & (1u << 12)) && s->state == 10)) {
            press_unless_held(A, A0, 0x20000u);
            return 0;
        }
        // 6. holding a downed friend
        if ((s->motion == 31 || s->motion == 89) && s->hold_state == 2 && s->hold_sub == 0 && s->held_player >= 0 &&
            s->held_player < 32 && (s->player_mask & (1u << s->held_player)) &&
            ask(BotRoutine::Q_PLAYER_STATE, ctx, this, {double(s->held_player)}) == 6.0) {
            press_unless_held(B, B0, 0x400u);
            return 0;
        }
    }
    return exec_script(ctx);
}
