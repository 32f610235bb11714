// The two steps every customise walk takes: frames until a condition holds, and a press on a
// region node of a demo composition, through the test's own touch panel.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "base/task.h"
#include "customize/cstm_demo_layout.h"
#include "support/layout_art.h"

struct CstmTaps {
    TestTouchPanel touch;
    // Runs frames until `done` holds; false after the limit.
    static bool until(const std::function<bool()>& done, int limit = 600) {
        for (int f = 0; f < limit; ++f) {
            if (done()) return true;
            run_tasks();
        }
        return done();
    }
    // One frame down on the node's centre, one frame up.
    void tap(int scene, const char* node) {
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(scene, node, &x, &y)) << node;
        touch.now = TouchDeviceState{};
        touch.now.pressed = touch.now.held = 1;
        touch.now.x = x;
        touch.now.y = y;
        run_tasks();
        touch.now = TouchDeviceState{};
        run_tasks();
    }
};
