// One headless window for the 2D tests, with the main context current, the entry points
// loaded, the render targets made for a 320x240 screen and the shader table over the demo
// set's archive (sprites draw through its programs, as in the program); file roots in a
// fresh folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

bool ui2d_gl_ready();
void ui2d_pixel(int x, int y, unsigned char out[4]);
struct RenderTarget;
// Makes `rt` current, cleared to black, with a y-down 320x240 projection.
void ui2d_begin_2d(RenderTarget* rt);
// Draws the render side's sprite layer 0 into `rt` (cleared to black) with a y-down
// 320x240 projection.
void ui2d_draw_layer0(RenderTarget* rt);
// The same with the view moved right by `left` pixels: the target shows x left..left+320,
// for art laid out beyond the first 320 columns.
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
// With the environment variable `env` set to a prefix, writes the current 320x240 target
// as <prefix><name>.ppm to look at by hand.
void ui2d_capture(const char* env, const std::string& name);
bool ui2d_install_sprite_bank(int number, const SprWriteBank& bank, const std::string& tag);

#define REQUIRE_GL_2D() \
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context"
