// The game's 15-bit generator (see rand.h). One process-wide state, used from the
// main thread only.
#include "base/rand.h"

namespace {
uint32_t g_state = 1;  // the C library's initial seed
}

int game_rand() {
    g_state = g_state * 214013u + 2531011u;
    return int((g_state >> 16) & 0x7FFF);
}

void game_srand(uint32_t seed) { g_state = seed; }
uint32_t game_rand_state() { return g_state; }
void game_rand_set_state(uint32_t state) { g_state = state; }
