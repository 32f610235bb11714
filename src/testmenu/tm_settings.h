// The value rules of the game settings pages (GAME ASSIGNMENTS, CLOSE SETTING,
// STARTUP MODE SETTING), kept apart from the pages so they can be checked alone.
#pragma once
#include <cstdint>

// A value stepped past either end of lo..hi wraps to the other end; a value already
// outside the range comes back inside with its first step.
int tm_wrap(int value, int lo, int hi);
// GAMEPOINT values: 10 times the step, wrapping in 10..2000.
int tm_step_price(int value, int step);
// A closing time (hour * 256 + minute, 0xFFFF ALL TIME) stepped by 15 minutes.
uint16_t tm_step_closing(uint16_t time, int step);
// The next BONUS ADDER option the mask offers (bit 0 always offered).
int tm_step_bonus_adder(int current, int step, uint32_t mask);
bool tm_bonus_offered(int option, uint32_t mask);
// Credits for a number of coins (1..9) with a BONUS ADDER option.
int tm_bonus_credits(int option, int coins);
const char* tm_bonus_text(int option, uint32_t mask);
