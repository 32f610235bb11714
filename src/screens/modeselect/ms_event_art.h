// Our own art for the mode select's event information page: scene 4 of layout bank 16
// (0x100004), drawn on the 320 x 240 design and stretched as the main mode select is
// (ms_art.h), under the event frame (scene 2 of the same bank: its title plate, balloon and
// operator). Its cells are the event reports' cells of sprite bank 18 (by name); the
// buttons' words and the title word (sprite 0x73 of bank 18, which the frame's title node
// draws) are printed from our outline fonts. romtool writes them; the tests take the places
// from here.
#pragma once
#include <vector>

#include "screens/modeselect/ms_art.h"
#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

struct FitFont;

constexpr int MS_EVENT_TITLE_SPRITE = 0x73;  // index of the title word in bank 18

// The page's buttons (0 join, 1 back); the words where they stand on the screen (the two
// buttons', then the four display states' on the state plate); the title word where the
// frame's title node draws it.
MsArtRect ms_event_art_button(int button);
const std::vector<TextArtPlaced>& ms_event_art_labels();
const TextArtPlaced& ms_event_art_title();
// The event frame's title (this page's and the event reports', which share the frame): its
// node on the header's title plate (design units) and its words' box, 14 pixels high words
// that end before the results' next button (design x 86) on the reports' results pages.
constexpr float MS_EVENT_TITLE_X = 44, MS_EVENT_TITLE_Y = 4;
constexpr int MS_EVENT_TITLE_W = 134, MS_EVENT_TITLE_PX = 14;  // the box before the next button
// The event's name and catch line and the information rows (0 information, 1 period (two
// lines), 2 hours, 3 class, 4 map (and its subtitle under it), 5 players): titles at
// MS_EVENT_INFO_X, values at MS_EVENT_VALUE_X, row k's top at ms_event_art_info_y(k). Design
// units; the texts' cell is MS_EVENT_TEXT_CELL screen pixels.
constexpr float MS_EVENT_TEXT_CELL = 16;
constexpr float MS_EVENT_NAME_X = 8, MS_EVENT_NAME_Y = 79, MS_EVENT_CATCH_Y = 92;
constexpr float MS_EVENT_INFO_X = 8, MS_EVENT_VALUE_X = 60;
float ms_event_art_info_y(int row);
// The rule's strip under the information ("item", or "koubou" for the attack rule), design
// units; the items' strip's words (its caption and the rule's items) where the screen shows them.
constexpr MsArtRect MS_EVENT_ITEM_RECT = {4, 212, 242, 22};
const std::vector<TextArtPlaced>& ms_event_art_item_words();

// The page scene (put at index 4 of bank 16).
AetWScene ms_event_art_page_scene();
// The words' pictures appended to bank 18 and the title word put at its index; false when
// a word could not be printed.
bool ms_event_art_add_sprites(SprWriteBank& bank18, FitFont* (*font_of)(int file));
