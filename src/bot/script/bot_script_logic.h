// The bots' logic made of the bot data file: the planner selects states and plans, the
// action scripts perform the plans' actions. The knowledge sets (bot/knowledge) fill the
// condition variables. The bots' imports name it (bot/bot_imports.h).
#pragma once

class BotLogic;
struct BotPlanner;
struct BotWork;

BotLogic& bot_script_logic();
// The planner of a bot while the scripted logic drives it (null before its first start).
BotPlanner* bot_script_planner(BotWork* work);
// Re-enables scripts disabled by failures (a new battle).
void bot_scripts_rearm();
