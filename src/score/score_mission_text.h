// The mission panel's texts and badges (drawn by the battle HUD's layout nodes).
#pragma once
#include <cstddef>
#include <cstdint>

// The text of a mission panel node 0..8 and its colour; false when the node shows nothing.
bool mission_display_text(int node, char* buf, size_t size, uint32_t* colour);
// The badge sprite of condition 0..2 (by its reward), -1 when none.
int mission_badge_sprite(int condition);
