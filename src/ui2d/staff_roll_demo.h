// The demo staff-roll layout (layout bank 31) and its sprites (bank 222), for romtool and the
// tests.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

struct FitFont;

constexpr int STAFF_ROLL_DEMO_BANK = 222;  // the staff roll's sprite bank

// A white band across the bottom with the player's information over it (portrait, emblem,
// name, title, class, points, play time: dark text in the band), the leave button at the top
// right (a dark plate in a light edge with its word) and its touch region; 1024x600, 240 frames.
std::vector<AetWScene> staff_roll_demo_scenes();
// The leave button's place (screen pixels) and its word where the layout shows it.
struct StaffRollDemoRect {
    float x, y, w, h;
};
constexpr StaffRollDemoRect STAFF_ROLL_DEMO_BUTTON = {700, 60, 240, 60};  // below the credit panel and the status icons
const TextArtPlaced& staff_roll_demo_button_label();
// The button's plate cell and its word (named "stfr_..."), appended to the staff roll's bank.
bool staff_roll_demo_add_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file));
