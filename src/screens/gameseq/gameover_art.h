// Our own art for the game-over screen: layout bank 13, scene 0 (layout 0xD0000), one
// 1024 x 600 composition of GAMEOVER_ART_FRAMES frames: a dark panel fading in, the title
// and an accent bar, the card play's words ("card": take the card), the cardless play's
// ("nocard") and the two quest lines ("quest_success1", "quest_success2"); the screen hides
// the nodes that do not apply. Its cells and words are sprite bank 15's, by name.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"
#include "ui2d/text_art.h"

struct FitFont;
struct SprWriteBank;

constexpr int GAMEOVER_ART_FRAMES = 300;  // past frame 210, where the card reminder's sound plays
constexpr int GAMEOVER_ART_SPRITE_BANK = 15;

std::vector<AetWScene> gameover_art_layout_bank();
// The words, where the screen shows them (screen pixels), for the tests to read.
const std::vector<TextArtPlaced>& gameover_art_labels();
const TextArtPlaced& gameover_art_label(const char* sprite);
// Sprite bank 15: the panel's cells and the words; false when a word could not be drawn.
bool gameover_art_sprite_bank(SprWriteBank& bank, FitFont* (*font_of)(int file));
