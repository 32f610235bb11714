// The bot logic: the bots' imports entry (the scripted planner).
#include "bot/bot_logic.h"

#include "bot/bot_imports.h"

BotLogic& bot_logic() { return bot_imports().logic(); }
