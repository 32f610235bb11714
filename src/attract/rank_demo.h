// Our own demo ranking answers (the 13296-byte layout the venue file service hands back):
// a full list, a half-empty list, and the rows the tests and the demo service start from.
#pragma once
#include <cstdint>
#include <vector>

// A ranking with `rows` entries (ranks 1..rows, scores falling from top_score by step),
// names "PILOT%02d", store "DEMO STORE %d" of the kind, demo robots; data marker set.
std::vector<uint8_t> rank_demo_answer(int kind, int rows, int32_t top_score = 50000, int32_t step = 1000);
