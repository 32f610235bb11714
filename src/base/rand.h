// The game's random generator: the 15-bit linear congruential generator of the
// original platform's C library, so that cabinets sharing a seed compute the same
// sequence. Never use the host's rand().
#pragma once
#include <cstdint>

constexpr int GAME_RAND_MAX = 32767;

int game_rand();                 // 0..32767
void game_srand(uint32_t seed);  // as the C library's srand
uint32_t game_rand_state();      // for tests and save/restore
void game_rand_set_state(uint32_t state);
