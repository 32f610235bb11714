// Our own capture gauge art: the compositions of the capture gauge (the bar, glow, badges,
// flashes, flourish, captions, check and lock marks, and the recon facilities' "_s" forms)
// as layout scenes 4 and 0x83 of layout bank 2, drawn with the HUD's demo cells. romtool
// adds them to the common layout bank; tests write them into their own roots.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"

// `scenes` padded with empty scenes up to index 0x83, with the gauge scenes at 4 and 0x83.
std::vector<AetWScene> capture_gauge_art_layout_bank(std::vector<AetWScene> scenes);
