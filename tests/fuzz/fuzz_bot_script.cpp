// Fuzz target: any chunk in a sandboxed script state. The chunk's main part runs, then
// init, exec and dest as the action runner calls them; every fault must come back as a
// failed call (the process alive, nothing hanging) and exec's result stays an int.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bot/bot_work.h"
#include "bot/script/bot_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        BotScriptLimits lim;
        lim.mem_limit = 4u << 20;
        lim.instruction_budget = 200000;
        lim.time_limit_ms = 500;
        bot_script_set_limits(lim);
        bot_script_registry_create();
        return true;
    }();
    (void)once;
    BotScriptState* h = bot_script_state_create("fuzz");
    if (!h) return 0;
    bot_script_run_chunk(reinterpret_cast<const char*>(data), size, h);
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext ctx;
    ctx.self = &self;
    ctx.view = &view;
    BotCommand cmd[4] = {};
    {
        BotActionScript s(h);
        for (int i = 0; i < 4; ++i) s.cmd[i] = &cmd[i];
        s.init(ctx);
        for (int i = 0; i < 3; ++i) (void)s.exec(ctx);
        s.dest(ctx);
    }
    if (h->mem_used > (4u << 20)) std::abort();
    bot_script_state_close(h);
    return 0;
}
