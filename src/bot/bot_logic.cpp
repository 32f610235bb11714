// The bot logic seam: the planner the start-up installs, or the null logic before it.
#include "bot/bot_logic.h"

namespace {
BotLogic g_null_logic;
BotLogic* g_logic = &g_null_logic;
}  // namespace

BotLogic& bot_logic() { return *g_logic; }
void install_bot_logic(BotLogic* logic) { g_logic = logic ? logic : &g_null_logic; }
