// Entry points of the bots module that the start-up and the teardown call: the script-state
// registry, and the bot data file with its action scripts (bot/script/).
#pragma once

void bot_bridge_init();      // creates the script-state registry
void bot_bridge_destroy();   // closes every remaining script state
void bot_scripts_load();     // loads rom/bot/bot_data.bin
void bot_scripts_free();
void bot_install();         // the bots' planner and behaviour library
