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

}  // namespace

BENCHMARK_MAIN();
