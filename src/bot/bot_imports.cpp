// The bots' imports: the scripted planner and the behaviour library.
#include "bot/bot_imports.h"

#include "bot/behave/bot_behave.h"
#include "bot/script/bot_script_logic.h"

const BotImports& bot_imports_defaults() {
    static const BotImports t = {bot_script_logic, bot_behaviour_real};
    return t;
}

BotImports& bot_imports() {
    static BotImports t = bot_imports_defaults();
    return t;
}
