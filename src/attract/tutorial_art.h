// Our own art for the tutorial: layout bank 5 (the selection buttons and regions of layout
// 0, the help pages of layouts 1 and 4 with the progress bars, the goal display of layout 5,
// the stamps, fades, mode tag and "next" button of layout 6) and its sprite bank 6 of plain
// plates. romtool writes both.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

// Where things sit in the 320 x 240 scenes and their colours (read by the drawing tests).
constexpr float TUT_ART_PANEL_X = 30, TUT_ART_PANEL_Y = 150, TUT_ART_PANEL_W = 260, TUT_ART_PANEL_H = 70;
constexpr float TUT_ART_GOAL_X = 50, TUT_ART_GOAL_Y = 12;
constexpr uint32_t TUT_ART_PANEL = 0xFF304880, TUT_ART_GOAL = 0xFFE0E0E0, TUT_ART_SUCCESS = 0xFF20C040,
                   TUT_ART_TIMEOVER = 0xFFC02020, TUT_ART_MODE = 0xFF2060E0;

// The offer's buttons (layout 0): three 80 x 24 plates from (20 + 100 i, 160) of the 320 x 240
// design the sub-monitor's entry layout uses, stretched onto its 1024 x 600 as that layout is.
constexpr float TUT_ART_SELECT_SX = 3.2f, TUT_ART_SELECT_SY = 2.0f;
constexpr float TUT_ART_BUTTON_X = 20, TUT_ART_BUTTON_STEP = 100, TUT_ART_BUTTON_Y = 160, TUT_ART_BUTTON_W = 80,
                TUT_ART_BUTTON_H = 24;
constexpr float TUT_ART_PRICE_CELL = 24;  // the prices' cell on the first two buttons (screen pixels)
// On the first two buttons the tutorial's name fills the left part, the price ends
// TUT_ART_PRICE_RIGHT design units from the plate's left edge (right-aligned, TUT_ART_PRICE_Y
// down), its unit "GP" after it.
constexpr float TUT_ART_PRICE_RIGHT = 66, TUT_ART_PRICE_Y = 6;
// Button i's centre on the screen (0 basic, 1 rules, 2 on to the mode select).
constexpr int tut_art_button_x(int i) {
    return int((TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i) + TUT_ART_BUTTON_W / 2) * TUT_ART_SELECT_SX);
}
constexpr int tut_art_button_y() { return int((TUT_ART_BUTTON_Y + TUT_ART_BUTTON_H / 2) * TUT_ART_SELECT_SY); }

// The skip button's word (the name the operator's balloon gives it), centred on its plate,
// in screen pixels.
struct TextArtPlaced;
struct FitFont;
const TextArtPlaced& tutorial_art_skip_label();
// The offer's other words, in screen pixels: the header's title ("tut_lbl_title", where the
// entry frame's titles stand), the first two buttons' names ("tut_lbl_basic", "tut_lbl_rules")
// and their prices' unit ("tut_lbl_gp_basic", "tut_lbl_gp_rules").
const std::vector<TextArtPlaced>& tutorial_art_offer_labels();
const TextArtPlaced& tutorial_art_offer_label(const char* sprite);

std::vector<AetWScene> tutorial_art_layout_bank();
// The plates, and the skip button's word cut from our outline font (`font_of` gives it;
// without one the word's box stays clear and `*labels_ok` is false).
SprWriteBank tutorial_art_sprite_bank(FitFont* (*font_of)(int file) = nullptr, bool* labels_ok = nullptr);
