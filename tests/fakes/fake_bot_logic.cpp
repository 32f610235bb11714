/*
 * Plays back scripted actions and hands out one selection per offer. Each method logs its call to
 * the owner's list before any test hook runs, so entries a hook adds come after the call itself.
 */
#include "fake_bot_logic.h"

#include <algorithm>

void FakeBotAction::init(BotActionContext& ctx) {
    ctx.life = life;
    owner_->calls.push_back("init " + std::to_string(id_));
}

int FakeBotAction::exec(BotActionContext& ctx) {
    owner_->calls.push_back("exec " + std::to_string(id_));
    if (on_exec) on_exec(ctx, cmd);
    // The index stops at the last entry: results {1, 2} give 1, 2, 2 over three calls. The hook
    // has already run, so it may still change this step's result.
    const int r = results.empty() ? 0 : results[size_t(std::min<int>(execs, int(results.size()) - 1))];
    ++execs;
    return r;
}

void FakeBotAction::dest(BotActionContext& ctx) {
    owner_->calls.push_back("dest " + std::to_string(id_));
    if (on_dest) on_dest(ctx, cmd);
}

FakeBotAction& FakeBotLogic::action(int32_t id) {
    auto& p = actions_[id];
    if (!p) p = std::make_unique<FakeBotAction>(this, id);
    return *p;
}

int FakeBotLogic::count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

void FakeBotLogic::knowledge_update(BotWork* w) {
    calls.push_back("update");
    if (update) update(w);
}

bool FakeBotLogic::selector_select(BotWork*, bool, bool) {
    calls.push_back("select");
    // The offer is spent here; later selects answer false until the test sets it again.
    const bool r = offer;
    offer = false;
    return r;
}

BotAction* FakeBotLogic::action_for(int32_t id) {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second.get();
}
