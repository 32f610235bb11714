// Entry points of the attract subsystem that the battle set-up calls.
#pragma once

// Opens the battle's cut-scene engine (AutoScene) and timed-entry (ATOB) tasks.
void attract_battle_tasks_open();
