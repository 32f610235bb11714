// The rest of the bots for the bot core's tests: scripted actions by id (each step returns
// the next result of its script, and `life` is set at init), a state selection that hands
// out a given list once, and a knowledge update that runs a test's filler. Every call is
// written to `calls` ("init 3", "exec 3", "dest 3", "select", "update", ...).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bot/bot_imports.h"
#include "bot/bot_logic.h"
#include "bot/bot_runner.h"

class FakeBotLogic;

class FakeBotAction : public BotAction {
public:
    FakeBotAction(FakeBotLogic* owner, int32_t id) : owner_(owner), id_(id) {}
    void init(BotActionContext& ctx) override;
    int exec(BotActionContext& ctx) override;
    void dest(BotActionContext& ctx) override;
    std::vector<int> results;   // one per exec; the last repeats (0 when empty)
    int32_t life = 1000;        // set at init
    std::function<void(BotActionContext&, BotCommand**)> on_exec;
    std::function<void(BotActionContext&, BotCommand**)> on_dest;
    int execs = 0;

private:
    FakeBotLogic* owner_;
    int32_t id_;
};

class FakeBotLogic : public BotLogic {
public:
    std::vector<std::string> calls;
    std::vector<int32_t> list;     // handed out by the next select while `offer` is set
    bool offer = false;
    int32_t state = 0;
    std::function<void(BotWork*)> update;

    FakeBotAction& action(int32_t id);
    int count(const std::string& call) const;

    void knowledge_build(BotWork*, BotNavi*) override { calls.push_back("build"); }
    void knowledge_clear(BotWork*) override { calls.push_back("clear"); }
    void knowledge_release(BotWork*) override { calls.push_back("release"); }
    void knowledge_update(BotWork* w) override;
    void selector_enter(BotWork*) override { calls.push_back("enter"); }
    bool selector_select(BotWork*, bool list_done, bool running) override;
    const int32_t* selector_list(BotWork*) override { return list.data(); }
    int32_t selector_state(BotWork*) override { return state; }
    BotAction* action_for(int32_t id) override;
    void selector_clear(BotWork*) override {}
    void battle_begin() override {}

private:
    std::map<int32_t, std::unique_ptr<FakeBotAction>> actions_;
};

// Puts `logic` in as the bots' logic (the imports entry); null puts the real one back.
inline void use_bot_logic(BotLogic* logic) {
    static BotLogic* current = nullptr;
    current = logic;
    bot_imports().logic = logic ? []() -> BotLogic& { return *current; } : bot_imports_defaults().logic;
}
