// Our own art for the classes, drawn in code into the common sprite bank (bank 2): for each
// of the 46 classes a plate (its name on a bar in its group's colour; the cockpit, the
// staff roll) and an icon (a badge in the group's colour with a star over the name; the
// results, the mode select, customise). Each lands at the id the screens look it up by,
// past the other art, so no other sprite's id moves.
#pragma once
#include <cstdint>

#include "render/spr_write.h"

struct FitFont;

// The plate fits the 30 pixels the cockpit leaves between its class node and the name.
constexpr int CLASS_ART_PLATE_W = 28, CLASS_ART_PLATE_H = 24, CLASS_ART_PLATE_CELL = 13;
constexpr int CLASS_ART_ICON = 32, CLASS_ART_ICON_CELL = 13;
constexpr uint32_t CLASS_ART_INK = 0xFFFFFFFFu, CLASS_ART_STAR = 0xFFFFD040u;

// The plate's and the icon's id in bank 2 for class 0..45 (clamped).
uint32_t class_art_plate_id(int cls);
uint32_t class_art_icon_id(int cls);
// The colour of a class's group (D, C, B, A, S, SS, EX, ACE/AA).
uint32_t class_art_colour(int cls);
// Adds the plates and icons; false when a name could not be drawn.
bool class_art_add_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file));
