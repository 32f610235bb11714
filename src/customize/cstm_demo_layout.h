// The demo customise layout bank (layout bank 9, "aet_customize"), for romtool and the
// tests: the compositions the main-monitor modes name (3 decide and back, 6 the robot
// screen, 8 the menu, 9 the material and medal view), each with its touch-region nodes
// laid out on a grid of distinct cells and a little art, 1024x600; the menu's six regions
// are its buttons' plates (a row at y 200), each with its word.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"

struct SprWriteBank;
struct TextArtPlaced;
struct FitFont;

std::vector<AetWScene> cstm_demo_layout_scenes();
// The centre of a region node of a demo composition (false when the node is not there).
bool cstm_demo_region_centre(int scene, const char* node, float* x, float* y);
// The sub-monitor's own sprites in the customise sprite bank (11): the chart's dot and
// edge (0xB03BA, 0xB03BB), white, after empty records up to them.
constexpr int CSTM_SPRITE_BANK = 11;
void cstm_demo_sub_sprites(SprWriteBank& bank);
// The menu button i's word (0..5: robot, shop, paint, character, tokens, back; sprites
// "cstm_lbl_menu_<i>") where the menu shows it, and the words' pictures appended to a bank
// (romtool appends them to the common bank last, where the layout's pictures find their
// names; clear without a font).
TextArtPlaced cstm_demo_menu_label(int i);
bool cstm_demo_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
