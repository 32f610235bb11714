// Small generated 2D art for drawing tests: a sprite bank of plain colour cells, layout
// layers placing them, and a touch panel the test presses by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/touch.h"

// One 16 x 16 texture cell per colour, each with an 8 x 8 sprite named names[i].
SprWriteBank colour_cells_bank(const uint32_t* argb, const char* const* names, int count, const char* texture_name);
// A picture layer of item `item` at (x, y), scaled, shown for 120 frames.
AetWLayer layout_picture(const std::string& name, int item, float x, float y, float scale = 1);
// A composition layer naming composition `item`, with its markers, for 120 frames.
AetWLayer layout_comp(const std::string& name, int item, std::vector<AetWMarker> markers = {});

// The touch panel of a test: while attached, the 2D layer's touch import reads `now`.
struct TestTouchPanel {
    TouchDeviceState now{};
    void attach();
    static void detach();  // back to the panel-less default
};
