// Our own art for the end-play overlay: layout bank 2 scene 49 (0x20031) with the end
// button "btn_end" (a red plate with the loop markers), its grey cover "filter_btn_end"
// and the touch region "t_end", drawn with the widgets' cells of sprite bank 2 ("hud_no",
// "hud_cover"). romtool adds the scene to the common layout bank.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"

// Where the button sits in the 320 x 240 scene.
constexpr float END_PLAY_ART_X = 146, END_PLAY_ART_Y = 208, END_PLAY_ART_W = 50, END_PLAY_ART_H = 28;

AetWScene end_play_art_scene();
// The common layout bank with the scene placed at index 49 (empty scenes pad the gap).
std::vector<AetWScene> end_play_art_layout_bank(std::vector<AetWScene> scenes);
