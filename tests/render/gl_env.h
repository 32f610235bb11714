// One headless window for the GL tests of this suite, with the main context current,
// the entry points loaded and the render targets made for a 320x240 screen.
#pragma once
#include <gtest/gtest.h>

bool gl_test_ready();
// Reads one pixel of the bound frame buffer as 0..255 RGBA.
void gl_test_pixel(int x, int y, unsigned char out[4]);

#define REQUIRE_GL() \
    if (!gl_test_ready()) GTEST_SKIP() << "no GL context"
