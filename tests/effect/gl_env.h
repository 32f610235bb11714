// One headless window for the GL tests of this suite (opened by the first gl_test_ready),
// with the main context current, the entry points loaded and the render targets made for a
// 320x240 screen.
#pragma once
#include <gtest/gtest.h>

bool gl_test_ready();
// Reads one pixel of the bound frame buffer as 0..255 RGBA.
void gl_test_pixel(int x, int y, unsigned char out[4]);
// Draws the square y = 0, |x|, |z| <= half through the vertex and fragment programs
// prog[0] and prog[1], and switches the programs off again.
void gl_test_program_ground(const unsigned prog[2], float half);

#define REQUIRE_GL() \
    if (!gl_test_ready()) GTEST_SKIP() << "no GL context"
