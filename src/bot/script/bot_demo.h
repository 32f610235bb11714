// The demo bot data: our own small action scripts (go to a point, attack, escape, support,
// wander) and the tables that plan with them. romtool writes it as rom/bot/bot_data.bin;
// tests and the benchmark use it directly.
#pragma once
#include "bot/script/bot_data.h"

BotData bot_data_demo();
