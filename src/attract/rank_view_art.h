// Our own art for the ranking page: layout bank 7 with the national layout (scene 1,
// 0x70001), the event layout (scene 4) and the category-2 layout (scene 6), each with the
// titles, the eight-strip list, the rank panels, class plates, chip gauge and chip buttons
// and their regions, and the two sides' standings (scene 3: logos, operators, balloon,
// gauge, scores, verdict plates); sprite bank 9 with the number styles' digits, the
// rank-change arrows and the plates' colours. romtool writes both.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

// Where things sit in the 320 x 240 scene units (read by the drawing tests).
constexpr float RANK_ART_PANEL_X = 160, RANK_ART_PANEL_Y = 40;   // rank panel plate
constexpr float RANK_ART_SCORE_X = 200, RANK_ART_SCORE_Y = 60;   // panel's score node
constexpr float RANK_ART_STRIP_Y = 120;                          // list strips
constexpr uint32_t RANK_ART_PANEL = 0xFF2040A0;                  // the panel plate's colour
constexpr uint32_t RANK_ART_STRIP = 0xFF208020;                  // a strip's colour

// The attract's screen: the 320 x 240 scenes scaled 2.5 times, centred on a 1024-pixel width.
constexpr float RANK_ART_SCALE = 2.5f, RANK_ART_LEFT = 112.0f;
// Scale 1 and no shift give the scenes in their own units (the drawing tests' small target).
std::vector<AetWScene> rank_view_art_layout_bank(float scale = RANK_ART_SCALE, float left = RANK_ART_LEFT);
SprWriteBank rank_view_art_sprite_bank();
