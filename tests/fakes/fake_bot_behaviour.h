// The bots' behaviour library for the script-function tests: every call is written to
// `calls` as "NAME a b ..." (the numbers after the board and the script, as %g) and
// answered from `answers` (by routine) or with the null answer.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bot/bot_imports.h"
#include "bot/script/bot_behaviour.h"

class FakeBotBehaviour : public BotBehaviour {
public:
    std::vector<std::string> calls;
    std::map<BotRoutine, double> answers;
    std::map<BotRoutine, void (*)(const BotCall&)> effects;   // e.g. set a board flag

    double call(BotRoutine r, const BotCall& c) override {
        std::string s = bot_routine_name(r);
        for (int i = 0; i < c.n; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %g", c.a[i]);
            s += buf;
        }
        calls.push_back(s);
        auto e = effects.find(r);
        if (e != effects.end()) e->second(c);
        auto it = answers.find(r);
        return it != answers.end() ? it->second : bot_routine_null_answer(r);
    }
    // Calls of routines other than the neighbour facts (Q_...).
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const std::string& s : calls)
            if (s.rfind("Q_", 0) != 0) out.push_back(s);
        return out;
    }
};

// Puts `b` in as the bots' behaviour library (the imports entry); null puts the real one back.
inline void use_bot_behaviour(BotBehaviour* b) {
    static BotBehaviour* current = nullptr;
    current = b;
    bot_imports().behaviour = b ? []() -> BotBehaviour& { return *current; } : bot_imports_defaults().behaviour;
}
