// A finger on the touch panel that presses a layout's region by name at its centre, as a
// player does, for the mode select's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "support/layout_art.h"
#include "ui2d/touch.h"

// The layouts the mode select's regions lie on.
constexpr uint32_t MS_MENU_LAYOUT = 0x40001, MS_EXERCISE_LAYOUT = 0x40003, MS_FRAME_LAYOUT = 0x120001;

class MsFinger {
public:
    MsFinger() { panel_.attach(); }
    ~MsFinger() { TestTouchPanel::detach(); }
    MsFinger(const MsFinger&) = delete;
    MsFinger& operator=(const MsFinger&) = delete;
    // Puts the finger down on the centre of `region` of `layout` (the touch task reads it in
    // the next frame); false, with a test failure, when the loaded layout has no such region.
    bool press(uint32_t layout, const char* region) {
        TouchRegion* r = nullptr;
        float c[3] = {};
        const bool found = touch_region_create(&r, layout, region) > 0 && r && touch_region_center(r, c);
        if (r) touch_region_destroy(&r);
        EXPECT_TRUE(found) << "no region " << region;
        if (!found) return false;
        panel_.now = TouchDeviceState{};
        panel_.now.pressed = panel_.now.held = 1;
        panel_.now.x = c[0];
        panel_.now.y = c[1];
        return true;
    }
    // Keeps the finger where it is for the next frame (no new press), or lifts it.
    void hold() { panel_.now.pressed = 0; }
    void lift() { panel_.now = TouchDeviceState{}; }

private:
    TestTouchPanel panel_;
};
