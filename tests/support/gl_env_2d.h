// One headless window for the 2D tests, with the main context current, the entry points
// loaded, the render targets made for a 320x240 screen (a fixture may ask for the
// program's 1024x600 screens instead) and the shader table over the demo set's archive (sprites draw through its programs, as in the program); file roots in a
// fresh folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

bool ui2d_gl_ready();
void ui2d_pixel(int x, int y, unsigned char out[4]);
struct RenderTarget;
// The render targets and the 2D view made for screen mode `mode`'s size: 0 the 320x240
// default, 8 the 1024x600 of the main monitor and the sub-monitor. The projections, reads and
// captures below follow; a fixture that asks for another size gives back mode 0 when done.
void ui2d_use_screen(int mode);
int ui2d_view_width();
int ui2d_view_height();
// Makes `rt` current, cleared to black, with a y-down projection of the view's size.
void ui2d_begin_2d(RenderTarget* rt);
// Draws the render side's sprite layer 0 into `rt` (cleared to black) with a y-down
// projection of the view's size.
void ui2d_draw_layer0(RenderTarget* rt);
// The same with the view moved right by `left` pixels: the target shows x left..left+width,
// for art laid out beyond the first columns.
void ui2d_draw_layer0_from(RenderTarget* rt, float left);
// The folder the file layer reads "rom/..." from (created per process).
const std::string& ui2d_root();
void ui2d_use_root();  // points the file layer at it again
void ui2d_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes);
// A clean 2D state: the file root, no sprite or layout banks, an empty draw queue, a fresh
// matrix stack.
void ui2d_reset_2d();
// Writes `bank` as sprite bank `number` ("rom/2d/spr_<tag>.bin") with a name dictionary of
// its named sprites ("rom/2d/sprdb_<tag>.bin"), loads the dictionary and the bank.
struct SprWriteBank;
// With the environment variable `env` set to a prefix, writes the current target (the
// view's size) as <prefix><name>.ppm to look at by hand.
void ui2d_capture(const char* env, const std::string& name);
bool ui2d_install_sprite_bank(int number, const SprWriteBank& bank, const std::string& tag);

#define REQUIRE_GL_2D() \
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context"
