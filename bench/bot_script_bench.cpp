// Action-script calls: one frame of 24 bots, each running one of the demo action scripts
// through its exec (the pre-checks, then the protected call into Lua), with the
// instruction-count hook on (arg 1) and off (arg 0). Items are exec calls; the figure to
// read is items per second / 1000 = exec calls per millisecond.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bot/bot_work.h"
#include "bot/script/bot_data.h"
#include "bot/script/bot_demo.h"
#include "bot/script/bot_script.h"

namespace {

constexpr int kBots = 24;

struct Bots {
    BotSelfState self[kBots];
    BotKnowledgeView view[kBots];
    BotActionContext ctx[kBots];
    BotCommand cmd[kBots][4] = {};
    Bots() {
        bot_script_registry_create();
        bot_data_install(bot_data_demo());
        for (int i = 0; i < kBots; ++i) {
            self[i].status = BSELF_CONTROLLABLE;
            self[i].state = 5;
            self[i].height = 100.0f;
            ctx[i].self = &self[i];
            ctx[i].view = &view[i];
            ctx[i].player = i;
        }
    }
};

void BM_Exec24Bots(benchmark::State& state) {
    BotScriptLimits lim;
    lim.hook = state.range(0) != 0;
    bot_script_set_limits(lim);
    static Bots bots;
    const int n = bot_script_count();
    for (int i = 0; i < kBots; ++i) {
        BotActionScript* s = bot_action_script(i % n);
        for (int k = 0; k < 4; ++k) s->cmd[k] = &bots.cmd[i][k];
        s->init(bots.ctx[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < kBots; ++i) {
            BotActionScript* s = bot_action_script(i % n);
            for (int k = 0; k < 4; ++k) s->cmd[k] = &bots.cmd[i][k];
            benchmark::DoNotOptimize(s->exec(bots.ctx[i]));
            bots.ctx[i].life = 1000;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBots);
    bot_script_set_limits(BotScriptLimits{});
}
BENCHMARK(BM_Exec24Bots)->Arg(1)->Arg(0);

// A heavier exec (a 200-step loop, about 1,000 instructions) in one state, 24 calls a frame:
// the hook's share grows with the instructions a call runs.
void BM_ExecLoop24(benchmark::State& state) {
    BotScriptLimits lim;
    lim.hook = state.range(0) != 0;
    bot_script_set_limits(lim);
    bot_script_registry_create();
    BotScriptState* h = bot_script_state_create("bench");
    bot_script_run_chunk("function init() end function dest() end "
                         "function exec(s, b) local x = 0 for i = 1, 200 do x = x + i * 2 end "
                         "if x < 0 then return 1 end return 0 end",
                         h);
    BotActionScript s(h);
    BotSelfState self;
    self.status = BSELF_CONTROLLABLE;
    self.height = 100.0f;
    BotActionContext ctx;
    ctx.self = &self;
    BotCommand cmd[4] = {};
    for (int k = 0; k < 4; ++k) s.cmd[k] = &cmd[k];
    for (auto _ : state)
        for (int i = 0; i < kBots; ++i) benchmark::DoNotOptimize(s.exec(ctx));
    state.SetItemsProcessed(state.iterations() * kBots);
    bot_script_state_close(h);
    bot_script_set_limits(BotScriptLimits{});
}
BENCHMARK(BM_ExecLoop24)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
