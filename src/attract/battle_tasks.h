// GAME_START's battle: every task of the battle opened under the game task, and this
// cabinet's pilot entered. The game modes, the tutorial's battle and a take-over open it.
#pragma once

void open_battle_tasks();
