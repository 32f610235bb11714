// The automatic title: after new titles were granted, the newest of them takes the player's
// title words. Main thread only.
#pragma once
#include <cstdint>

struct CustomItemWork;

// The title pair of a customise block (word 0 the first half, word 1 the second; in and out)
// against an item block: among the name halves owned there and newly owned (owned but not in
// the announced copy), for each word the candidates of the highest order byte, one of them
// picked by the game's generator; a word without candidates keeps its value. True when at least
// one word had a candidate.
bool title_pick_newest(uint16_t titles[2], const CustomItemWork& items);
// Which word a name half fills (0 first half, 1 second half); -1 for an item that is no name half.
int title_word_of(uint32_t item);
