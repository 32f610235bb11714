// Helpers of the script functions (internal to bot/script). Lua unwinds these functions by
// longjmp on an error: keep C++ objects with destructors off their frames.
#pragma once
#include <cmath>
#include <cstdint>

#include <lua.hpp>

#include "base/rand.h"
#include "bot/bot_runner.h"
#include "bot/bot_work.h"
#include "bot/script/bot_behaviour.h"
#include "bot/script/bot_script.h"

namespace botbind {

constexpr float kNone = 3.4028235e38f;   // squared distance without a destination or target

// A number argument: numbers and numeric strings; anything else 0.
inline double num(lua_State* L, int i) { return lua_tonumber(L, i); }
// Truncated toward zero and held inside the int32 range (NaN gives 0).
inline int32_t to_i32(double v) {
    if (!(v == v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(v);
}
inline int32_t arg_i(lua_State* L, int i) { return to_i32(num(L, i)); }

// The board of the running call: any other value (another call's board, the script, a
// number) fails the call.
inline BotActionContext* board(lua_State* L, int i) {
    void* p = lua_touserdata(L, i);
    if (!p || p != bot_script_call_board()) luaL_error(L, "argument %d is not the action's board", i);
    return static_cast<BotActionContext*>(p);
}
inline BotActionScript* self(lua_State* L, int i) {
    void* p = lua_touserdata(L, i);
    if (!p || p != bot_script_call_self()) luaL_error(L, "argument %d is not the action's script", i);
    return static_cast<BotActionScript*>(p);
}
inline const BotSelfState& body(const BotActionContext* b) {
    static const BotSelfState kEmpty;
    return b && b->self ? *b->self : kEmpty;
}
inline uint64_t flags64(const BotActionContext* b) { return uint64_t(b->flags_hi) << 32 | b->flags; }
inline void set_flags64(BotActionContext* b, uint64_t f) { b->flags = uint32_t(f), b->flags_hi = uint32_t(f >> 32); }
inline int bit(const BotActionContext* b, int n) { return int((flags64(b) >> n) & 1u); }

inline double ask(BotRoutine r, BotActionContext* b, BotActionScript* s, std::initializer_list<double> a = {}) {
    BotCall c;
    c.board = b;
    c.self = s;
    for (double v : a)
        if (c.n < 6) c.a[c.n++] = v;
    return bot_behaviour().call(r, c);
}
inline BotActionScript* call_self() { return static_cast<BotActionScript*>(bot_script_call_self()); }

// A random integer between lo and hi (either order), from the game generator.
inline int32_t random_between(int32_t lo, int32_t hi) {
    const int64_t diff = int64_t(hi) - int64_t(lo);
    const int64_t d = diff < 0 ? -diff : diff;
    if (d == 0) return lo;
    const float r = float(game_rand());
    const int64_t k = int64_t(r * float(d + 1) * (1.0f / 32768.0f)) % (d + 1);
    return int32_t(int64_t(lo) + (diff < 0 ? -k : k));
}

inline int push_num(lua_State* L, double v) {
    lua_pushnumber(L, v);
    return 1;
}
inline int push_bool(lua_State* L, bool v) { return push_num(L, v ? 1.0 : 0.0); }

}  // namespace botbind
