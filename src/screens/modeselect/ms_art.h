// Our own art for the main mode-select screen, in a 320 x 240 scene: the menu layout
// (layout bank 4, scene 1 = 0x40001) with the entries' dark overlays, the bonus badge
// objects (each with its badge node and the two up-arrow nodes) and the entry regions, and
// sprite bank 5 with the badge sprites at the ids the badge nodes draw (0x5008B..0x50092)
// and the cells the scene draws with. romtool writes them; the drawing tests write them
// into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "ui2d/spr_write.h"

enum : uint32_t {
    MS_ART_BLACK = 0xFF303030u,
    MS_ART_BADGE_PLATE = 0xFF806020u,
    MS_ART_UP1 = 0xFFFF2020u,
    MS_ART_UP2 = 0xFF2020FFu,
};
// The badge sprite of index 0x8B..0x92 (bank 5) is drawn in this colour.
uint32_t ms_art_badge_colour(uint32_t sprite_id);

// Entry e's place (0..7: two columns of four, 150 x 40) and the badge objects' plates.
struct MsArtRect {
    float x, y, w, h;
};
MsArtRect ms_art_entry_rect(int entry);
// The badge node of a badge object starts at its plate's left + 4, top + 4; sprites 16 apart.
MsArtRect ms_art_badge_rect(int object);  // 37, 40, 48, 58, 59

std::vector<AetWScene> ms_art_layout_bank();
SprWriteBank ms_art_sprite_bank();
