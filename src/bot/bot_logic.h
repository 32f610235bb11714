// The rest of the bots that the core calls but does not own: the knowledge sets (they fill
// the finding variables), the state selection (it picks the next action list) and the
// action table with its script actions. The logic is the bots' imports entry
// (bot/bot_imports.h): the scripted planner (bot/script/bot_script_logic.h); tests put a
// fake in (tests/fakes/fake_bot_logic.h).
#pragma once
#include <cstdint>

struct BotWork;
class BotAction;
class BotNavi;

class BotLogic {
public:
    virtual ~BotLogic() = default;
    virtual void knowledge_build(BotWork*, BotNavi*) = 0;
    virtual void knowledge_clear(BotWork*) = 0;
    virtual void knowledge_release(BotWork*) = 0;
    virtual void knowledge_update(BotWork*) = 0;
    virtual void selector_enter(BotWork*) = 0;
    // True when a new action list is available (then `selector_list` gives it).
    virtual bool selector_select(BotWork*, bool list_done, bool running) = 0;
    virtual const int32_t* selector_list(BotWork*) = 0;   // ids ending with 0
    virtual void selector_clear(BotWork*) = 0;
    virtual int32_t selector_state(BotWork*) = 0;
    // The action of an id through the action table (null: no such action).
    virtual BotAction* action_for(int32_t id) = 0;
    // A battle begins (the bot task's manager starts).
    virtual void battle_begin() = 0;
};

BotLogic& bot_logic();
