// Our own art for the player record window, normal kind: layout bank 2 scene 21 (0x20015)
// in a 320 x 240 scene, with the table, the column index, the team plates "blue", "red"
// and "green" (their name nodes), the friend buttons, the empty-place plates, the medal plates,
// the MVP plate and the result banners, drawn with cells of sprite bank 64
// (the results load it). romtool adds the scene to the common layout bank.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "ui2d/spr_write.h"

enum : uint32_t {
    GSRW_ART_TABLE = 0xFF202830u,
    GSRW_ART_BLUE = 0xFF3050C0u,
    GSRW_ART_RED = 0xFFC03030u,
    GSRW_ART_GREEN = 0xFF30A030u,
    GSRW_ART_FRIEND = 0xFFFFFF40u,
    GSRW_ART_MEDAL = 0xFFE0A010u,
    GSRW_ART_MVP = 0xFFE040E0u,
    GSRW_ART_WIN = 0xFF40E0E0u,
    GSRW_ART_LOSE = 0xFF707070u,
    GSRW_ART_EMPTY = 0xFF9098A0u,
};
// The medal plates sit in the plate's lower corner away from the other team, the MVP plate at
// the top, the result banners of both teams at the bottom (x, y of the left edge; w, h).
constexpr float GSRW_ART_MEDAL_SIZE = 8, GSRW_ART_BANNER_Y = 210, GSRW_ART_BANNER_W = 100, GSRW_ART_BANNER_H = 14;
// The plate of place 0 of this cabinet's team and of the other team; width and height.
constexpr float GSRW_ART_OWN_X = 8, GSRW_ART_OTHER_X = 276, GSRW_ART_Y = 36, GSRW_ART_W = 36, GSRW_ART_H = 26;

AetWScene gsrw_art_scene();
// The common layout bank with the scene at index 21 (empty scenes pad the gap).
std::vector<AetWScene> gsrw_art_layout_bank(std::vector<AetWScene> scenes);
// Sprite bank 64 with the window's cells added.
SprWriteBank gsrw_art_sprite_bank(SprWriteBank bank);
