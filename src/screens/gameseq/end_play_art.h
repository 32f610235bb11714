// Our own art for the end-play overlay: layout bank 2 scene 49 (0x20031) with the end
// button "btn_end" (a red plate with the loop markers), its grey cover "filter_btn_end"
// and the touch region "t_end", drawn with the widgets' cells of sprite bank 2 ("hud_no",
// "hud_cover"; the overlay's labels put the button's word on). romtool adds the scene to
// the common layout bank. The scene is drawn on a 320 x 240 design stretched over the
// whole 1024 x 600 screen (x by END_PLAY_ART_SX, y by END_PLAY_ART_SY); the button sits
// in the bottom-right corner, a low strip along the screen's bottom edge, where it stays
// clear of the mode select's own end button, the customise menus, the battle's panels and
// map buttons, the loading screen's ranking column and the results' last plates (which end
// above it).
#pragma once
#include <vector>

#include "ui2d/aet_write.h"

// Where the button sits in the 320 x 240 design, and its screen pixels.
constexpr float END_PLAY_ART_X = 294, END_PLAY_ART_Y = 229.6f, END_PLAY_ART_W = 24, END_PLAY_ART_H = 9.6f;
constexpr float END_PLAY_ART_SX = 3.2f, END_PLAY_ART_SY = 2.5f;
struct EndPlayArtRect {
    float x, y, w, h;
};
constexpr EndPlayArtRect END_PLAY_ART_PX = {END_PLAY_ART_X * END_PLAY_ART_SX, END_PLAY_ART_Y * END_PLAY_ART_SY,
                                            END_PLAY_ART_W * END_PLAY_ART_SX, END_PLAY_ART_H * END_PLAY_ART_SY};

AetWScene end_play_art_scene();
// The common layout bank with the scene placed at index 49 (empty scenes pad the gap).
std::vector<AetWScene> end_play_art_layout_bank(std::vector<AetWScene> scenes);
