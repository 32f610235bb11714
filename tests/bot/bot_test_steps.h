// Pieces the bots' behaviour tests share: an action whose four commands the behaviours
// write into, and a flat ground at height 0.
#pragma once
#include "bot/bot_runner.h"

namespace bottest {

struct StepAction : BotAction {
    BotCommand cmds[4] = {};
    StepAction() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
};

inline bool flat(float, float, float* y, const void*) {
    *y = 0;
    return true;
}

}  // namespace bottest
