// The bots' imports: the state selection and action table the bot core runs (the scripted
// planner over rom/bot/bot_data.bin) and the behaviour library the action scripts call. Both
// entries start as the real ones; tests put a fake in (tests/fakes/fake_bot_logic.h,
// fake_bot_behaviour.h) and restore the defaults afterwards.
#pragma once

class BotLogic;
class BotBehaviour;

struct BotImports {
    BotLogic& (*logic)();
    BotBehaviour& (*behaviour)();
};
BotImports& bot_imports();
const BotImports& bot_imports_defaults();

// Start-up: the check of each entry (bot_install.cpp).
class ImportsRows;
void bot_imports_check(ImportsRows& rows);
