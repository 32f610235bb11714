// The words on the buttons of the message windows (0x2002C), the popups (0x2003E), the
// touch panel's tabs and the quit button (0x2002F), the cockpit's warp and special buttons
// (0x2002A, 0x20066), the map console's buttons and the large map's bands (0x2000B), the end-play button (0x20031), the hint's prompt (0x20048), the battle's end messages and the result's
// words on the status banner (0x20003) in the demo set: put over the plates of the built common layout bank, wherever its art places
// them, and cut into sprites of the common bank (appended last, "hud_lbl_*"). romtool and
// the widget tests use both.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

// Labels every button plate of the windows, popups and tabs in `common` (layout bank 2,
// scenes 44, 62, 47, 42, 102, 11, 49, 72 and 3) and answers the placed labels, in scene pixels; a plate the bank lacks gets none.
std::vector<TextArtPlaced> overlay_art_label_buttons(std::vector<AetWScene>& common);
// The labels' pictures appended to a sprite bank; false without a font.
bool overlay_art_add_labels(SprWriteBank& bank, const std::vector<TextArtPlaced>& labels, FitFont* (*font_of)(int file));
